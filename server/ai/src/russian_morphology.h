#pragma once

// Russian dictionary forms through Hunspell and the distribution's Russian dictionary
// (hunspell-ru): an inflected word becomes the dictionary's entries it can be a form of, each with
// its part of speech. The dictionary marks no parts of speech; they follow from the inflection
// classes an entry carries (nouns, adjectives and verbs decline with different affix classes).

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class Hunspell;

namespace tavrin::ai {

enum class WordClass : quint8 {
    Noun,
    Name,      // a proper noun: the dictionary writes it capitalised
    Adjective, // adjectives and participles
    Verb,
    Adverb,
    Invariable, // an entry without inflection: indeclinable nouns, adverbs, particles, abbreviations
};

struct Lemma {
    QString form; // the dictionary form: nominative singular, masculine for adjectives, infinitive
    WordClass kind = WordClass::Noun;
};

// The classes of the dictionary's entries, read once and shared read-only by every analyser.
class RussianDictionary {
public:
    // `basePath` names the pair basePath.aff / basePath.dic; nullptr when either is unreadable.
    static std::shared_ptr<const RussianDictionary> load(const QString &basePath);
    // The distribution's dictionary (/usr/share/hunspell/ru_RU), loaded on first use.
    static std::shared_ptr<const RussianDictionary> standard();

    const QByteArray &affPath() const { return m_affPath; }
    const QByteArray &dicPath() const { return m_dicPath; }
    // The entry's class; Invariable for an entry without inflection classes.
    WordClass classOf(const QString &entry) const;
    // A noun's gender as its adjectives agree with it: 'm', 'f' or 'n'.
    char genderOf(const QString &noun) const;

private:
    QByteArray m_affPath;
    QByteArray m_dicPath;
    QHash<QString, QByteArray> m_flags; // entry -> its affix classes
};

// Not thread-safe (Hunspell keeps state between calls): one per thread.
class RussianMorphology {
public:
    explicit RussianMorphology(std::shared_ptr<const RussianDictionary> dictionary);
    ~RussianMorphology();
    RussianMorphology(const RussianMorphology &) = delete;
    RussianMorphology &operator=(const RussianMorphology &) = delete;

    // The entries a word as written can be a form of; none for a word the dictionary lacks.
    std::vector<Lemma> lemmas(const QString &written);
    // A masculine dictionary-form adjective made to agree with a noun (nominative singular):
    // "железный" + "дорога" -> "железная".
    QString agree(const QString &adjective, const QString &noun) const;

private:
    std::shared_ptr<const RussianDictionary> m_dictionary;
    std::unique_ptr<Hunspell> m_hunspell;
};

} // namespace tavrin::ai
