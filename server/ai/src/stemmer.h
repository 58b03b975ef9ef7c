#pragma once

// Word stems through the Snowball stemmers (libstemmer): Russian for Cyrillic words, English for
// Latin ones, the lower-case word itself for anything else. Not thread-safe: one per thread.

#include <QHash>
#include <QString>
#include <memory>

struct sb_stemmer;

namespace tavrin::ai {

class Stemmer {
public:
    Stemmer();
    ~Stemmer();
    Stemmer(const Stemmer &) = delete;
    Stemmer &operator=(const Stemmer &) = delete;

    // The stem of a lower-case word.
    QString stem(const QString &lowerWord);
    void forgetCache() { m_cache = {}; }

private:
    struct Deleter {
        void operator()(sb_stemmer *stemmer) const;
    };
    std::unique_ptr<sb_stemmer, Deleter> m_russian;
    std::unique_ptr<sb_stemmer, Deleter> m_english;
    // Articles repeat their words; each is stemmed once.
    QHash<QString, QString> m_cache;
};

} // namespace tavrin::ai
