/*
 * Stems a lower-case word with libstemmer's Russian or English Snowball stemmer and keeps a
 * per-instance cache of the results. The constructor creates both stemmers, and the Deleter frees
 * them. stem() first checks the cache. On a miss it picks a stemmer by script, folds "ё" to "е",
 * stems the UTF-8 bytes and caches the answer under the word as given.
 */
#include "stemmer.h"

#include <libstemmer.h>

namespace tavrin::ai {

namespace {

enum class Script { Cyrillic, Latin, Other };

// Digits and punctuation are skipped, so the first Cyrillic or Latin letter decides: "2024год" is
// Cyrillic.
Script scriptOf(const QString &word) {
    for (const QChar c : word) {
        if (c.script() == QChar::Script_Cyrillic) {
            return Script::Cyrillic;
        }
        if (c.script() == QChar::Script_Latin) {
            return Script::Latin;
        }
    }
    // Such words skip stemming and come back unchanged.
    return Script::Other;
}

// The cache only serves repeats within one text's worth of words.
constexpr qsizetype kMaxCachedWords = 200000;

} // namespace

void Stemmer::Deleter::operator()(sb_stemmer *stemmer) const {
    sb_stemmer_delete(stemmer);
}

Stemmer::Stemmer()
    : m_russian(sb_stemmer_new("russian", "UTF_8"))
    , m_english(sb_stemmer_new("english", "UTF_8")) {}

Stemmer::~Stemmer() = default;

QString Stemmer::stem(const QString &lowerWord) {
    // The key is the word before "ё" folding, so "ёлка" and "елка" are cached apart.
    if (const auto cached = m_cache.constFind(lowerWord); cached != m_cache.constEnd()) {
        return *cached;
    }
    sb_stemmer *stemmer = nullptr;
    switch (scriptOf(lowerWord)) {
    case Script::Cyrillic:
        stemmer = m_russian.get();
        break;
    case Script::Latin:
        stemmer = m_english.get();
        break;
    case Script::Other:
        break;
    }
    QString result = lowerWord;
    if (stemmer) {
        // Russian texts write "ё" and "е" alike; the stemmer knows only "е".
        QString word = lowerWord;
        word.replace(u'ё', u'е');
        const QByteArray bytes = word.toUtf8();
        const sb_symbol *stemmed = sb_stemmer_stem(
            stemmer, reinterpret_cast<const sb_symbol *>(bytes.constData()), int(bytes.size()));
        if (stemmed) {
            result = QString::fromUtf8(reinterpret_cast<const char *>(stemmed), sb_stemmer_length(stemmer));
        }
    }
    // At the cap the whole cache is dropped rather than trimmed, so it never passes 200000
    // entries.
    if (m_cache.size() >= kMaxCachedWords) {
        m_cache.clear();
    }
    m_cache.insert(lowerWord, result);
    return result;
}

} // namespace tavrin::ai
