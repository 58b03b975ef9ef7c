#pragma once

// The local AI engine: it answers from the text it is given and never makes anything up. A
// summary is the lead and the sentences that cover the text's main terms, tags are its most
// characteristic nouns and names in dictionary form, and an answer is made of the whole sentences
// that best match the question's terms. Summaries and answers are the text's own wording.

#include "russian_morphology.h"
#include "stemmer.h"

#include <QString>
#include <QStringList>

namespace tavrin::ai {

class ExtractiveEngine {
public:
    // Russian words are read with `dictionary`; without one, tags are the words as written.
    explicit ExtractiveEngine(
        std::shared_ptr<const RussianDictionary> dictionary = RussianDictionary::standard());

    // Two or three sentences of the text in their order; the text itself when it has no sentence
    // fit to quote.
    QString summarize(const QString &text);
    // Three to six tags, none of them one of `existingTags` (by letter case or stem).
    QStringList suggestTags(const QString &text, const QStringList &existingTags);
    // One to three sentences that best match the question, or a sentence saying the text does not
    // answer it.
    QString answer(const QString &text, const QString &question);

    // Drops what the engine remembers of the last texts, so that a request's memory goes back.
    void forgetCaches() { m_stemmer.forgetCache(); }

    // What the engine says when the text holds nothing to work on.
    static QString noTextMessage();
    static QString noAnswerMessage();

private:
    Stemmer m_stemmer;
    RussianMorphology m_morphology;
};

} // namespace tavrin::ai
