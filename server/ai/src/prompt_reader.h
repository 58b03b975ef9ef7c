#pragma once

// Reads the application's three prompts (question, tags, summary) back into their parts: the
// service recognises them by their fixed wording and answers each from the text it carries.

#include <QString>
#include <QStringList>
#include <variant>

namespace tavrin::ai {

struct AskPrompt {
    QString question;
    QString text;
};
struct TagsPrompt {
    QStringList existingTags;
    QString text;
};
struct SummaryPrompt {
    QString text;
};
struct UnknownPrompt {};

using Prompt = std::variant<AskPrompt, TagsPrompt, SummaryPrompt, UnknownPrompt>;

Prompt readPrompt(const QString &prompt);

} // namespace tavrin::ai
