#include "extractive_engine.h"

#include "stop_words.h"
#include "tag_suggestion.h"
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
// The terms a summary should cover: this many of the text's weightiest.
constexpr std::size_t kMainTerms = 10;
// The opening sentences usually state the point; the first most of all.
constexpr std::size_t kLeadSentences = 3;
constexpr double kFirstSentenceBoost = 1.6;
constexpr double kLeadBoost = 1.25;
// The lead: the first few sentences fit to quote.
constexpr std::size_t kLeadCandidates = 3;
// Quoted speech and dialogue lines carry a voice rather than the gist.
constexpr double kSpeechWorth = 0.8;
// A main term already covered by a chosen sentence counts this much for the next.
constexpr double kCoveredWorth = 0.3;
// A question in the text (an interview's, a heading's) asks; it answers nothing.
constexpr double kQuestionWorth = 0.3;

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

} // namespace

QString ExtractiveEngine::noTextMessage() {
    return QStringLiteral("Нет текста для анализа.");
}

QString ExtractiveEngine::noAnswerMessage() {
    return QStringLiteral("В тексте нет ответа на этот вопрос.");
}

ExtractiveEngine::ExtractiveEngine(std::shared_ptr<const RussianDictionary> dictionary)
    : m_morphology(std::move(dictionary)) {}

QString ExtractiveEngine::summarize(const QString &source) {
    const AnalysedText text = analyseText(source, m_stemmer);
    if (text.sentences.empty()) {
        return noTextMessage();
    }
    // The main terms: what the text repeats, its lead counting more, the nouns of every article
    // counting less.
    QHash<QString, double> termWeight;
    QHash<QString, int> frequency;
    for (std::size_t i = 0; i < text.sentences.size(); ++i) {
        for (const Word &word : text.sentences[i].words) {
            if (word.content) {
                ++frequency[word.stem];
                termWeight[word.stem] +=
                    (i <= kLeadSentences ? 1.5 : 1.0) * (isGeneralWord(word.lower) ? 0.35 : 1.0);
            }
        }
    }
    std::vector<std::pair<double, QString>> ranked;
    for (auto it = termWeight.constBegin(); it != termWeight.constEnd(); ++it) {
        if (frequency.value(it.key()) >= 2) {
            ranked.emplace_back(it.value(), it.key());
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QHash<QString, double> mainTerms;
    for (std::size_t i = 0; i < ranked.size() && i < kMainTerms; ++i) {
        mainTerms.insert(ranked[i].second, ranked[i].first);
    }
    // Candidates: proper sentences; failing those, any line that is not a heading; failing that,
    // any line at all.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < text.sentences.size(); ++i) {
        const Sentence &sentence = text.sentences[i];
        const auto words = int(sentence.words.size());
        if (!sentence.heading && !sentence.listItem && !sentence.question && words >= kMinSummaryWords &&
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
    // A sentence's worth: the main terms it covers (and, more faintly, the other repeated ones)
    // for its length, the lead first.
    std::vector<double> placeWorth;
    std::vector<QSet<QString>> stemsOf;
    for (std::size_t rank = 0; rank < candidates.size(); ++rank) {
        const std::size_t index = candidates[rank];
        const Sentence &sentence = text.sentences[index];
        double worth = 1.0;
        if (rank == 0 && index <= kLeadSentences) {
            worth = kFirstSentenceBoost;
        } else if (index <= kLeadSentences) {
            worth = kLeadBoost;
        }
        const QChar first = text.source.at(sentence.start);
        if (first == u'\u2014' || first == u'\u2013' || first == u'-' || first == u'\u00ab' ||
            first == u'"') {
            worth *= kSpeechWorth;
        }
        placeWorth.push_back(worth / std::sqrt(double(std::max(1, sentence.contentWords))));
        stemsOf.push_back(contentStems(sentence));
    }
    const std::size_t wanted = candidates.size() >= 8 ? 3 : std::min<std::size_t>(2, candidates.size());
    std::vector<std::size_t> chosen;
    std::vector<QSet<QString>> chosenStems;
    std::vector<bool> taken(candidates.size(), false);
    while (chosen.size() < wanted) {
        double bestScore = -1;
        std::size_t best = candidates.size();
        // The gist opens the summary: the first pick comes from the lead, whatever the body
        // repeats (a list page's steps, an interview's answers).
        const std::size_t searched =
            chosen.empty() ? std::min(candidates.size(), kLeadCandidates) : candidates.size();
        for (std::size_t rank = 0; rank < searched; ++rank) {
            if (taken[rank]) {
                continue;
            }
            double weight = 0;
            for (const QString &stem : stemsOf[rank]) {
                if (const auto main = mainTerms.constFind(stem); main != mainTerms.constEnd()) {
                    weight += *main;
                } else if (frequency.value(stem) >= 2) {
                    weight += 0.25 * std::log(1.0 + frequency.value(stem));
                }
            }
            const double score = weight * placeWorth[rank];
            if (score > bestScore) {
                bestScore = score;
                best = rank;
            }
        }
        if (best == candidates.size()) {
            break;
        }
        taken[best] = true;
        const QSet<QString> &stems = stemsOf[best];
        const bool repeats =
            std::any_of(chosenStems.begin(), chosenStems.end(),
                        [&stems](const QSet<QString> &other) { return overlap(stems, other) >= 0.6; });
        if (repeats) {
            continue;
        }
        chosen.push_back(candidates[best]);
        chosenStems.push_back(stems);
        for (const QString &stem : stems) {
            if (auto main = mainTerms.find(stem); main != mainTerms.end()) {
                *main *= kCoveredWorth;
            }
        }
    }
    return quote(text, chosen);
}

QStringList ExtractiveEngine::suggestTags(const QString &source, const QStringList &existingTags) {
    return tavrin::ai::suggestTags(analyseText(source, m_stemmer), existingTags, m_stemmer, m_morphology);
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
        // A heading names a topic, a list item of a few words is mostly a link: neither answers.
        if (sentence.heading || (sentence.listItem && int(sentence.words.size()) < kMinSummaryWords)) {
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
    const auto top = std::max_element(scored.begin(), scored.end(),
                                      [](const auto &a, const auto &c) { return a.first < c.first; });
    // An interview's own question that matches answers with the reply after it.
    if (text.sentences[top->second].question) {
        std::vector<std::size_t> reply;
        for (std::size_t i = top->second + 1; i < text.sentences.size() && reply.size() < 2; ++i) {
            if (text.sentences[i].question || text.sentences[i].heading) {
                break;
            }
            reply.push_back(i);
        }
        if (!reply.empty()) {
            return quote(text, reply);
        }
    }
    for (auto &[score, index] : scored) {
        if (text.sentences[index].question) {
            score *= kQuestionWorth;
        }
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
