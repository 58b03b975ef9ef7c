#include "tag_suggestion.h"

#include "stop_words.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace tavrin::ai {

namespace {

constexpr int kMaxTags = 6;
constexpr int kMinTags = 3;
constexpr qsizetype kMaxTagLength = 30;
// A phrase is offered only when its noun is among this many of the text's leading terms.
constexpr std::size_t kPhraseHeadRank = 15;
// Where a term stands: the title counts thrice, the lead (first sentences) half as much again.
constexpr double kTitleWeight = 3.0;
constexpr double kLeadWeight = 1.5;
constexpr std::size_t kLeadSentences = 3;
// How much a kind of word is worth as a tag; adjectives, verbs and adverbs make none alone.
constexpr double kUnknownWorth = 0.9;
constexpr double kInvariableWorth = 0.5;
constexpr double kGeneralWorth = 0.35;
constexpr double kNameBoost = 1.25;
constexpr double kPhraseBoost = 1.3;
constexpr double kFirstNameWorth = 0.3;
constexpr std::size_t kMinListSentenceWords = 6;
constexpr double kShortListWeight = 0.4;
constexpr std::size_t kMinLineWords = 3;
// An English word in "-ed" is mostly a verb's past ("killed", "announced").
constexpr double kPastFormWorth = 0.3;
// A phrase its noun mostly stands in ("железная дорога") takes the noun's place.
constexpr double kPhraseShare = 0.4;

bool hasDigit(const QString &word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

bool isCyrillic(const QString &word) {
    for (const QChar c : word) {
        if (c.isLetter()) {
            return c.script() == QChar::Script_Cyrillic;
        }
    }
    return false;
}

// "NASA's" as a tag is "NASA".
QString withoutPossessive(QString word) {
    if (word.size() > 3 && (word.endsWith(QLatin1String("'s"), Qt::CaseInsensitive) ||
                            word.endsWith(QStringLiteral("\u2019s"), Qt::CaseInsensitive))) {
        word.chop(2);
    }
    return word;
}

// Endings of Russian case forms other than the nominative: "Айвазовского", "Воронцовой".
bool looksOblique(const QString &word) {
    for (const QString &ending :
         {QStringLiteral("ого"), QStringLiteral("его"), QStringLiteral("ому"), QStringLiteral("ему"),
          QStringLiteral("ым"), QStringLiteral("им"), QStringLiteral("ую"), QStringLiteral("юю"),
          QStringLiteral("ом"), QStringLiteral("ем"), QStringLiteral("ах"), QStringLiteral("ях"),
          QStringLiteral("ой"), QStringLiteral("ей"), QStringLiteral("у"), QStringLiteral("ю"),
          QStringLiteral("е"), QStringLiteral("ы"), QStringLiteral("и")}) {
        if (word.endsWith(ending)) {
            return true;
        }
    }
    return false;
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

// One word of the text as a term: its dictionary form when the dictionary knows it.
struct Reading {
    QString key;                   // what its occurrences are counted under
    QString display;               // how the term reads as a tag
    std::optional<WordClass> kind; // none: a word no dictionary here knows
};

struct Term {
    QString key;
    std::optional<WordClass> kind;
    QHash<QString, int> displays;
    QStringList parts; // the keys of a phrase's words; the key alone for a word
    int count = 0;
    double weight = 0;
    int inside = 0;      // occurrences not opening their sentence
    int capitalised = 0; // of those, written with a capital
    int beforeName = 0;  // times a capitalised word follows it: a first name before a surname
    bool hasDigit = false;
    qsizetype lastSentence = -1;
    int sentences = 0;
    qsizetype first = 0;

    void add(const QString &display, double placeWeight, qsizetype sentence, qsizetype position, bool opening,
             bool isCapitalised) {
        if (count++ == 0) {
            first = position;
        }
        ++displays[display];
        weight += placeWeight;
        if (!opening) {
            ++inside;
            capitalised += isCapitalised ? 1 : 0;
        }
        if (sentence != lastSentence) {
            lastSentence = sentence;
            ++sentences;
        }
    }
    bool mostlyCapitalised() const { return inside > 0 && capitalised * 5 > inside * 3; }
};

class Collector {
public:
    Collector(const AnalysedText &text, Stemmer &stemmer, RussianMorphology &morphology)
        : m_text(text)
        , m_stemmer(stemmer)
        , m_morphology(morphology) {}

    std::vector<Term> collect(std::vector<Term> &phrases) {
        voteForLemmas();
        QHash<QString, std::size_t> index;
        QHash<QString, std::size_t> phraseIndex;
        std::vector<Term> terms;
        qsizetype position = 0;
        for (std::size_t s = 0; s < m_text.sentences.size(); ++s) {
            const Sentence &sentence = m_text.sentences[s];
            const double place = placeWeight(s);
            const Word *previous = nullptr;
            std::optional<Reading> previousReading;
            for (std::size_t w = 0; w < sentence.words.size(); ++w) {
                const Word &word = sentence.words[w];
                ++position;
                if (!word.content) {
                    previous = nullptr;
                    continue;
                }
                const Reading reading = read(word);
                // A form of a function word ("какую" of "какой") says no more than the word.
                if (reading.kind && isStopWord(reading.key)) {
                    previous = nullptr;
                    continue;
                }
                const bool opening = w == 0;
                const bool followedByName =
                    w + 1 < sentence.words.size() && sentence.words[w + 1].capitalised && word.capitalised;
                auto it = index.constFind(reading.key);
                if (it == index.constEnd()) {
                    it = index.insert(reading.key, terms.size());
                    terms.push_back(Term{reading.key, reading.kind, {}, {reading.key}});
                }
                terms[it.value()].add(reading.display, place, qsizetype(s), position, opening,
                                      word.capitalised);
                terms[it.value()].beforeName += followedByName ? 1 : 0;
                terms[it.value()].hasDigit = terms[it.value()].hasDigit || hasDigit(word.lower);
                if (previous && previousReading && previousReading->key != reading.key) {
                    if (std::optional<QString> display =
                            phraseDisplay(*previous, *previousReading, word, reading)) {
                        const QString key = previousReading->key + u' ' + reading.key;
                        auto pit = phraseIndex.constFind(key);
                        if (pit == phraseIndex.constEnd()) {
                            pit = phraseIndex.insert(key, phrases.size());
                            phrases.push_back(
                                Term{key, reading.kind, {}, {previousReading->key, reading.key}});
                        }
                        Term &phrase = phrases[pit.value()];
                        phrase.add(*display, place, qsizetype(s), position, false,
                                   previous->capitalised && word.capitalised);
                        phrase.hasDigit =
                            phrase.hasDigit || hasDigit(previous->lower) || hasDigit(word.lower);
                    }
                }
                previous = &word;
                previousReading = reading;
            }
        }
        return terms;
    }

private:
    double placeWeight(std::size_t sentenceIndex) const {
        const Sentence &sentence = m_text.sentences[sentenceIndex];
        if (sentenceIndex == 0 && (sentence.heading || sentence.contentWords <= 12)) {
            return kTitleWeight; // a title, marked or not
        }
        // Lists and lines of a few words are mostly a page's links ("• Share on Facebook").
        if ((sentence.listItem && sentence.words.size() < kMinListSentenceWords) ||
            (!sentence.heading && sentence.words.size() < kMinLineWords)) {
            return kShortListWeight;
        }
        return sentenceIndex <= kLeadSentences ? kLeadWeight : 1.0;
    }

    const std::vector<Lemma> &lemmasOf(const Word &word) {
        const QString written = m_text.source.mid(word.start, word.length);
        auto it = m_lemmas.find(written);
        if (it == m_lemmas.end()) {
            it = m_lemmas.insert(written,
                                 isCyrillic(written) ? m_morphology.lemmas(written) : std::vector<Lemma>{});
        }
        return *it;
    }

    // Each dictionary form gains a vote from every word that may be one of its forms, so that an
    // ambiguous word ("стекла": "стекло" or "стечь") takes the reading the rest of the text
    // supports.
    void voteForLemmas() {
        for (const Sentence &sentence : m_text.sentences) {
            for (const Word &word : sentence.words) {
                if (word.content) {
                    for (const Lemma &lemma : lemmasOf(word)) {
                        ++m_votes[lemma.form.toLower()];
                    }
                }
            }
        }
    }

    static int worthAsTerm(WordClass kind) {
        switch (kind) {
        case WordClass::Noun:
        case WordClass::Name:
            return 3;
        case WordClass::Invariable:
            return 2;
        case WordClass::Adjective:
            return 1;
        case WordClass::Verb:
        case WordClass::Adverb:
            break;
        }
        return 0;
    }

    Reading read(const Word &word) {
        const std::vector<Lemma> &lemmas = lemmasOf(word);
        if (lemmas.empty()) {
            // "Санкт-Петербурге": the last part declines, the rest stays.
            const QString whole = m_text.source.mid(word.start, word.length);
            const qsizetype hyphen = whole.lastIndexOf(u'-');
            if (hyphen > 0 && hyphen + 2 < whole.size() && isCyrillic(whole)) {
                const std::vector<Lemma> last = m_morphology.lemmas(whole.mid(hyphen + 1));
                if (!last.empty()) {
                    const QString form = whole.left(hyphen + 1) + last.front().form;
                    return {form.toLower(), form, last.front().kind};
                }
            }
            const QString written = withoutPossessive(m_text.source.mid(word.start, word.length));
            return {u'~' + m_stemmer.stem(withoutPossessive(word.lower)), written, std::nullopt};
        }
        // A capital inside a sentence asks for a name ("Путина" is Путин, not "путина").
        const bool wantsName = word.capitalised;
        const Lemma *best = nullptr;
        auto rank = [&](const Lemma &lemma) {
            return std::tuple(wantsName && lemma.kind == WordClass::Name, m_votes.value(lemma.form.toLower()),
                              worthAsTerm(lemma.kind), lemma.form.toLower() == word.lower);
        };
        for (const Lemma &lemma : lemmas) {
            if (!best || rank(lemma) > rank(*best)) {
                best = &lemma;
            }
        }
        return {best->form.toLower(), best->form, best->kind};
    }

    // "железной дороги" as "железная дорога"; two neighbouring words of a Latin-script text as the
    // text writes them. Other pairs make no phrase.
    std::optional<QString> phraseDisplay(const Word &first, const Reading &firstReading, const Word &second,
                                         const Reading &secondReading) const {
        if (firstReading.kind && secondReading.kind) {
            if (*firstReading.kind == WordClass::Adjective &&
                (*secondReading.kind == WordClass::Noun || *secondReading.kind == WordClass::Name)) {
                return m_morphology.agree(firstReading.display, secondReading.display) + u' ' +
                       secondReading.display;
            }
            return std::nullopt;
        }
        if (!firstReading.kind && !secondReading.kind && !isCyrillic(first.lower) &&
            !isCyrillic(second.lower)) {
            return firstReading.display + u' ' + secondReading.display;
        }
        return std::nullopt;
    }

    const AnalysedText &m_text;
    Stemmer &m_stemmer;
    RussianMorphology &m_morphology;
    QHash<QString, std::vector<Lemma>> m_lemmas;
    QHash<QString, int> m_votes;
};

double worth(const Term &term) {
    // "19-летний" says how old, not what about; "Анна" of "Анна Воронцова" is the lesser half.
    if (term.hasDigit) {
        return 0;
    }
    if (term.kind == WordClass::Name && term.beforeName * 2 > term.count) {
        return kFirstNameWorth;
    }
    if (!term.kind) {
        if (!term.mostlyCapitalised() && term.key.size() >= 5 && !isCyrillic(term.key) &&
            std::all_of(term.displays.keyBegin(), term.displays.keyEnd(), [](const QString &form) {
                return form.endsWith(QLatin1String("ed"), Qt::CaseInsensitive);
            })) {
            return kPastFormWorth;
        }
        return kUnknownWorth * (term.mostlyCapitalised() ? kNameBoost : 1.0);
    }
    switch (*term.kind) {
    case WordClass::Name:
        return kNameBoost;
    case WordClass::Noun:
        return 1.0;
    case WordClass::Invariable:
        return kInvariableWorth;
    case WordClass::Adjective:
    case WordClass::Verb:
    case WordClass::Adverb:
        break;
    }
    return 0;
}

// A word unknown to the dictionary is shown as the text mostly writes it, in the nominative when
// the text has that form too ("Айвазовский" rather than "Айвазовского"), with its capital when
// it mostly has one (a name), else in lower case.
QString displayOf(const Term &term) {
    QString written = mostFrequent(term.displays);
    if (!term.kind && isCyrillic(written) && looksOblique(written)) {
        QHash<QString, int> nominative;
        for (auto it = term.displays.constBegin(); it != term.displays.constEnd(); ++it) {
            if (!looksOblique(it.key())) {
                nominative.insert(it.key(), it.value());
            }
        }
        if (!nominative.isEmpty()) {
            written = mostFrequent(nominative);
        }
    }
    if (term.kind || term.mostlyCapitalised()) {
        return written;
    }
    return written.toLower();
}

struct Candidate {
    double score;
    qsizetype first;
    QStringList parts;
    QString display;
    double weight; // its occurrences, weighted by place
};

} // namespace

QStringList suggestTags(const AnalysedText &text, const QStringList &existingTags, Stemmer &stemmer,
                        RussianMorphology &morphology) {
    QSet<QString> excludedForms;
    QSet<QString> excludedStems;
    for (const QString &tag : existingTags) {
        excludedForms.insert(tag.trimmed().toLower());
        const std::vector<Word> words = analyseWords(tag, stemmer);
        if (words.size() == 1) {
            excludedStems.insert(words.front().stem);
        }
    }
    std::vector<Term> phrases;
    const std::vector<Term> terms = Collector(text, stemmer, morphology).collect(phrases);

    std::vector<Candidate> candidates;
    std::vector<std::pair<int, QString>> byCount;
    for (const Term &term : terms) {
        const double termWorth = worth(term);
        if (termWorth <= 0) {
            continue;
        }
        const QString display = displayOf(term);
        double score = term.weight * termWorth;
        if (isGeneralWord(display.toLower())) {
            score *= kGeneralWorth;
        }
        // Repeated within one sentence only, a word is that sentence's, not the text's.
        if (term.count >= 2 && term.sentences == 1) {
            score *= 0.7;
        }
        candidates.push_back({score, term.first, term.parts, display, term.weight});
        byCount.emplace_back(term.count, term.key);
    }
    std::sort(byCount.begin(), byCount.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QSet<QString> leading;
    for (std::size_t i = 0; i < byCount.size() && i < kPhraseHeadRank; ++i) {
        leading.insert(byCount[i].second);
    }
    QHash<QString, std::pair<double, double>> single; // key -> (score, weight)
    for (const Candidate &candidate : candidates) {
        single.insert(candidate.parts.front(), {candidate.score, candidate.weight});
    }
    for (const Term &phrase : phrases) {
        if (phrase.count >= 2 && !phrase.hasDigit && leading.contains(phrase.parts.back())) {
            double score = phrase.weight * kPhraseBoost;
            const auto noun = single.value(phrase.parts.back());
            if (phrase.weight >= kPhraseShare * noun.second) {
                score = std::max(score, noun.first * 1.05);
            }
            candidates.push_back(
                {score, phrase.first, phrase.parts, mostFrequent(phrase.displays), phrase.weight});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        return a.first < b.first;
    });

    QStringList tags;
    QSet<QString> usedParts;
    QSet<QString> usedForms;
    auto take = [&](double minimumWeight) {
        for (const Candidate &candidate : candidates) {
            if (tags.size() >= kMaxTags) {
                return;
            }
            if (candidate.weight < minimumWeight || candidate.display.size() > kMaxTagLength) {
                continue;
            }
            const QString lower = candidate.display.toLower();
            bool used = usedForms.contains(lower) || excludedForms.contains(lower) ||
                        std::any_of(candidate.parts.begin(), candidate.parts.end(),
                                    [&](const QString &part) { return usedParts.contains(part); });
            for (const Word &word : analyseWords(candidate.display, stemmer)) {
                used = used || excludedStems.contains(word.stem);
            }
            if (used) {
                continue;
            }
            tags.append(candidate.display);
            usedForms.insert(lower);
            for (const QString &part : candidate.parts) {
                usedParts.insert(part);
            }
        }
    };
    // Twice in the text, or once in its title.
    take(2.0);
    if (tags.size() < kMinTags) {
        // A short text repeats little: its single terms make up the rest, in the order above.
        const int before = int(tags.size());
        take(0.0);
        while (tags.size() > std::max(before, kMinTags)) {
            tags.removeLast();
        }
    }
    return tags;
}

} // namespace tavrin::ai
