#include "extractive_engine.h"

#include "text_analysis.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tavrin::ai {

namespace {

// A sentence worth quoting in a summary: a real sentence, neither a fragment nor a wall of text.
constexpr int kMinSummaryWords = 6;
constexpr int kMaxSummaryWords = 60;
constexpr int kMinSummaryContentWords = 3;
// Summaries and answers stay short whatever the text.
constexpr qsizetype kMaxQuotedChars = 900;
constexpr int kMaxTags = 6;
constexpr int kMinTags = 3;
// A two-word tag is made only of words among this many of the text's most frequent terms.
constexpr std::size_t kPhraseWordRank = 15;

QSet<QString> contentStems(const Sentence &sentence) {
    QSet<QString> stems;
    for (const Word &word : sentence.words) {
        if (word.content) {
            stems.insert(word.stem);
        }
    }
    return stems;
}

double overlap(const QSet<QString> &a, const QSet<QString> &b) {
    if (a.isEmpty() || b.isEmpty()) {
        return 0;
    }
    qsizetype shared = 0;
    for (const QString &stem : a) {
        shared += b.contains(stem) ? 1 : 0;
    }
    return double(shared) / double(std::min(a.size(), b.size()));
}

// The chosen sentences (best first) as long as they stay within the quoting limit, in the text's
// order. The best one is always taken, cut at a word when it alone is past the limit.
QString quote(const AnalysedText &text, const std::vector<std::size_t> &bestFirst) {
    std::vector<std::pair<std::size_t, QString>> taken;
    qsizetype length = 0;
    for (const std::size_t index : bestFirst) {
        QString sentence = text.textOf(text.sentences[index]);
        if (taken.empty() && sentence.size() > kMaxQuotedChars) {
            const qsizetype cut = sentence.lastIndexOf(u' ', kMaxQuotedChars);
            sentence = sentence.left(cut > 0 ? cut : kMaxQuotedChars) + u'\u2026';
        }
        if (!taken.empty() && length + sentence.size() > kMaxQuotedChars) {
            continue;
        }
        length += sentence.size() + 1;
        taken.emplace_back(index, std::move(sentence));
    }
    std::sort(taken.begin(), taken.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList parts;
    for (auto &[index, sentence] : taken) {
        parts.append(std::move(sentence));
    }
    return parts.join(u' ');
}

struct TermStats {
    int count = 0;
    qsizetype firstSeen = 0;
    int capitalisedCount = 0;
    QHash<QString, int> lowerForms;
    QHash<QString, int> writtenForms;
};

// "NASA's" as a tag is "NASA".
QString withoutPossessive(QString word) {
    if (word.size() > 3 && (word.endsWith(QLatin1String("'s"), Qt::CaseInsensitive) ||
                            word.endsWith(QStringLiteral("\u2019s"), Qt::CaseInsensitive))) {
        word.chop(2);
    }
    return word;
}

QString mostFrequent(const QHash<QString, int> &forms) {
    QString best;
    int bestCount = -1;
    for (auto it = forms.constBegin(); it != forms.constEnd(); ++it) {
        if (it.value() > bestCount || (it.value() == bestCount && it.key() < best)) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

// A term as a tag: as the text mostly writes it when it is mostly capitalised (a name), else in
// lower case.
QString displayForm(const TermStats &stats) {
    return stats.capitalisedCount * 5 > stats.count * 3 ? mostFrequent(stats.writtenForms)
                                                        : mostFrequent(stats.lowerForms);
}

} // namespace

QString ExtractiveEngine::noTextMessage() {
    return QStringLiteral("Нет текста для анализа.");
}

QString ExtractiveEngine::noAnswerMessage() {
    return QStringLiteral("В тексте нет ответа на этот вопрос.");
}

QString ExtractiveEngine::summarize(const QString &source) {
    const AnalysedText text = analyseText(source, m_stemmer);
    if (text.sentences.empty()) {
        return noTextMessage();
    }
    QHash<QString, int> frequency;
    for (const Sentence &sentence : text.sentences) {
        for (const Word &word : sentence.words) {
            if (word.content) {
                ++frequency[word.stem];
            }
        }
    }
    // Candidates: proper sentences; failing those, any line that is not a heading; failing that,
    // any line at all.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < text.sentences.size(); ++i) {
        const Sentence &sentence = text.sentences[i];
        const auto words = int(sentence.words.size());
        if (!sentence.heading && !sentence.listItem && words >= kMinSummaryWords &&
            words <= kMaxSummaryWords && sentence.contentWords >= kMinSummaryContentWords) {
            candidates.push_back(i);
        }
    }
    for (int relax = 0; candidates.empty() && relax < 2; ++relax) {
        for (std::size_t i = 0; i < text.sentences.size(); ++i) {
            if (relax == 1 || !text.sentences[i].heading) {
                candidates.push_back(i);
            }
        }
    }
    // Centrality: how much of what the whole text keeps repeating a sentence carries, for its
    // length; the opening sentences of an article usually state its point, so they gain a little.
    std::vector<std::pair<double, std::size_t>> scored;
    scored.reserve(candidates.size());
    for (std::size_t rank = 0; rank < candidates.size(); ++rank) {
        const std::size_t index = candidates[rank];
        const QSet<QString> stems = contentStems(text.sentences[index]);
        double weight = 0;
        for (const QString &stem : stems) {
            const int count = frequency.value(stem);
            if (count >= 2) {
                weight += std::log(1.0 + count);
            }
        }
        double score = weight / std::sqrt(double(std::max(1, text.sentences[index].contentWords)));
        if (rank < 3) {
            score *= 1.15;
        }
        scored.emplace_back(score, index);
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    const std::size_t wanted = candidates.size() >= 8 ? 3 : std::min<std::size_t>(2, candidates.size());
    std::vector<std::size_t> chosen;
    std::vector<QSet<QString>> chosenStems;
    for (const auto &[score, index] : scored) {
        if (chosen.size() >= wanted) {
            break;
        }
        const QSet<QString> stems = contentStems(text.sentences[index]);
        const bool repeats =
            std::any_of(chosenStems.begin(), chosenStems.end(),
                        [&stems](const QSet<QString> &other) { return overlap(stems, other) >= 0.6; });
        if (repeats) {
            continue;
        }
        chosen.push_back(index);
        chosenStems.push_back(stems);
    }
    return quote(text, chosen);
}

QStringList ExtractiveEngine::suggestTags(const QString &source, const QStringList &existingTags) {
    const AnalysedText text = analyseText(source, m_stemmer);
    QSet<QString> excludedForms;
    QSet<QString> excludedStems;
    for (const QString &tag : existingTags) {
        excludedForms.insert(tag.trimmed().toLower());
        const std::vector<Word> words = analyseWords(tag, m_stemmer);
        if (words.size() == 1) {
            excludedStems.insert(words.front().stem);
        }
    }
    QHash<QString, TermStats> terms;   // by stem
    QHash<QString, TermStats> phrases; // by "stem stem"
    qsizetype position = 0;
    for (const Sentence &sentence : text.sentences) {
        const Word *previous = nullptr;
        for (const Word &word : sentence.words) {
            ++position;
            if (!word.content) {
                previous = nullptr;
                continue;
            }
            const QString written = withoutPossessive(text.source.mid(word.start, word.length));
            TermStats &stats = terms[word.stem];
            if (stats.count++ == 0) {
                stats.firstSeen = position;
            }
            ++stats.lowerForms[withoutPossessive(word.lower)];
            ++stats.writtenForms[written];
            stats.capitalisedCount += word.capitalised ? 1 : 0;
            if (previous && previous->stem != word.stem) {
                TermStats &pair = phrases[previous->stem + u' ' + word.stem];
                if (pair.count++ == 0) {
                    pair.firstSeen = position;
                }
                ++pair.lowerForms[withoutPossessive(previous->lower) + u' ' + withoutPossessive(word.lower)];
                ++pair.writtenForms[withoutPossessive(text.source.mid(previous->start, previous->length)) +
                                    u' ' + withoutPossessive(text.source.mid(word.start, word.length))];
                pair.capitalisedCount += previous->capitalised && word.capitalised ? 1 : 0;
            }
            previous = &word;
        }
    }
    struct Candidate {
        double score;
        qsizetype firstSeen;
        QStringList stems;
        QString display;
        int count;
    };
    std::vector<Candidate> candidates;
    for (auto it = terms.constBegin(); it != terms.constEnd(); ++it) {
        candidates.push_back({double(it->count), it->firstSeen, {it.key()}, displayForm(*it), it->count});
    }
    const auto byRank = [](const Candidate &a, const Candidate &b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        return a.firstSeen < b.firstSeen;
    };
    std::sort(candidates.begin(), candidates.end(), byRank);
    // A phrase the text repeats names its subject better than either word alone, as long as both
    // its words are among the text's leading terms (not a recurring formula such as a caption).
    QSet<QString> leading;
    for (std::size_t i = 0; i < candidates.size() && i < kPhraseWordRank; ++i) {
        leading.insert(candidates[i].stems.front());
    }
    for (auto it = phrases.constBegin(); it != phrases.constEnd(); ++it) {
        const QStringList stems = it.key().split(u' ');
        if (it->count >= 2 && leading.contains(stems.front()) && leading.contains(stems.back())) {
            candidates.push_back({it->count * 2.0, it->firstSeen, stems, displayForm(*it), it->count});
        }
    }
    std::sort(candidates.begin(), candidates.end(), byRank);
    QStringList tags;
    QSet<QString> usedStems;
    QSet<QString> usedForms;
    auto take = [&](int minimumCount) {
        for (const Candidate &candidate : candidates) {
            if (tags.size() >= kMaxTags) {
                return;
            }
            if (candidate.count < minimumCount || candidate.display.size() > 30) {
                continue;
            }
            const QString lower = candidate.display.toLower();
            const bool used =
                std::any_of(candidate.stems.begin(), candidate.stems.end(), [&](const QString &stem) {
                    return usedStems.contains(stem) || excludedStems.contains(stem);
                });
            if (used || usedForms.contains(lower) || excludedForms.contains(lower)) {
                continue;
            }
            tags.append(candidate.display);
            usedForms.insert(lower);
            for (const QString &stem : candidate.stems) {
                usedStems.insert(stem);
            }
        }
    };
    take(2);
    if (tags.size() < kMinTags) {
        // A short text repeats little: its single terms make up the rest, in the order above.
        const int before = int(tags.size());
        take(1);
        while (tags.size() > std::max(before, kMinTags)) {
            tags.removeLast();
        }
    }
    return tags;
}

QString ExtractiveEngine::answer(const QString &source, const QString &question) {
    const AnalysedText text = analyseText(source, m_stemmer);
    if (text.sentences.empty()) {
        return noTextMessage();
    }
    QSet<QString> queryStems;
    for (const Word &word : analyseWords(question, m_stemmer)) {
        if (word.content) {
            queryStems.insert(word.stem);
        }
    }
    // "О чём текст?" names no term: the text's gist answers it.
    if (queryStems.isEmpty()) {
        return summarize(source);
    }
    // Okapi BM25 over sentences.
    constexpr double k1 = 1.2;
    constexpr double b = 0.75;
    const auto sentenceCount = double(text.sentences.size());
    QHash<QString, int> sentencesWith;
    double totalLength = 0;
    for (const Sentence &sentence : text.sentences) {
        totalLength += double(sentence.words.size());
        QSet<QString> seen;
        for (const Word &word : sentence.words) {
            if (queryStems.contains(word.stem) && !seen.contains(word.stem)) {
                seen.insert(word.stem);
                ++sentencesWith[word.stem];
            }
        }
    }
    const double averageLength = std::max(1.0, totalLength / sentenceCount);
    std::vector<std::pair<double, std::size_t>> scored;
    for (std::size_t i = 0; i < text.sentences.size(); ++i) {
        const Sentence &sentence = text.sentences[i];
        // A heading names a topic; it answers nothing.
        if (sentence.heading) {
            continue;
        }
        QHash<QString, int> counts;
        for (const Word &word : sentence.words) {
            if (queryStems.contains(word.stem)) {
                ++counts[word.stem];
            }
        }
        double score = 0;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
            const double n = sentencesWith.value(it.key());
            const double idf = std::log(1.0 + (sentenceCount - n + 0.5) / (n + 0.5));
            const double tf = it.value();
            score +=
                idf * tf * (k1 + 1) / (tf + k1 * (1 - b + b * double(sentence.words.size()) / averageLength));
        }
        if (score > 0) {
            scored.emplace_back(score, i);
        }
    }
    if (scored.empty()) {
        return noAnswerMessage();
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &c) { return a.first > c.first; });
    std::vector<std::size_t> chosen;
    const double best = scored.front().first;
    for (const auto &[score, index] : scored) {
        if (chosen.size() >= 3 || score < best * 0.5) {
            break;
        }
        chosen.push_back(index);
    }
    return quote(text, chosen);
}

} // namespace tavrin::ai
