#pragma once

// The local AI engine: it answers from the text it is given and never makes anything up. A
// summary is the text's most central sentences, tags are its most characteristic terms (words
// and two-word phrases, compared by their stems), and an answer is made of the sentences that
// best match the question's terms. Everything it returns is the text's own wording.

#include "stemmer.h"

#include <QString>
#include <QStringList>

namespace tavrin::ai {

class ExtractiveEngine {
public:
    // Two or three sentences of the text in their order; the text itself when it has no sentence
    // fit to quote.
    QString summarize(const QString &text);
    // Three to six tags, none of them one of `existingTags` (by letter case or stem).
    QStringList suggestTags(const QString &text, const QStringList &existingTags);
    // One to three sentences that best match the question, or a sentence saying the text does not
    // answer it.
    QString answer(const QString &text, const QString &question);

    // What the engine says when the text holds nothing to work on.
    static QString noTextMessage();
    static QString noAnswerMessage();

private:
    Stemmer m_stemmer;
};

} // namespace tavrin::ai
