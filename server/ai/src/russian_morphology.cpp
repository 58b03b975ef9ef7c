/*
 * Reads the dictionary's entry list into a table of affix flags once, then wraps a Hunspell
 * instance per owner around the same files to turn written words into dictionary forms. classOf
 * and genderOf consult only that table, while lemmas asks Hunspell for analyses and classifies
 * each stem through classOf. agree rebuilds adjective endings from the noun's gender and needs no
 * Hunspell.
 */
#include "russian_morphology.h"

#include <QFile>
#include <hunspell/hunspell.hxx>
#include <string>

namespace tavrin::ai {

namespace {

// The inflection classes of hunspell-ru's affix file, by the forms they make.
constexpr QLatin1StringView kAdjectiveFlags{"AESXZ"};
constexpr QLatin1StringView kVerbFlags{"BDLMPQRTUVWY"};
constexpr QLatin1StringView kNounFlags{"FGHIJKNO"};
// Masculine nouns in soft sign decline with this class ("писатель" -> "писателя"); feminine ones
// ("жизнь") do not.
constexpr char kMasculineSoftFlag = 'K';
// The class that makes an adverb of an adjective ("полный" -> "полно").
constexpr char kAdverbFlag = 'Z';
// Hunspell refuses longer words anyway; no Russian word comes near.
constexpr qsizetype kMaxWordLength = 60;

// An empty flag list gives false.
bool hasAny(const QByteArray &flags, QLatin1StringView set) {
    for (const char flag : flags) {
        if (set.contains(QLatin1Char(flag))) {
            return true;
        }
    }
    return false;
}

// The value of one field ("st:", "fl:") of a Hunspell analysis, or "".
std::string field(const std::string &analysis, const char *name) {
    // The name may match anywhere and the first match wins; the value starts three characters on.
    // E.g. " st:пчела fl:G" with "st:" finds it at 1, reads from 4 to the space and gives "пчела".
    const std::size_t at = analysis.find(name);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + 3;
    const std::size_t end = analysis.find_first_of(" \t", from);
    return analysis.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

} // namespace

std::shared_ptr<const RussianDictionary> RussianDictionary::load(const QString &basePath) {
    QFile dic(basePath + QStringLiteral(".dic"));
    // The .aff file only has to exist while the .dic must open; the entries are read here, and the
    // affix rules only when Hunspell is built.
    if (!QFile::exists(basePath + QStringLiteral(".aff")) || !dic.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    auto dictionary = std::make_shared<RussianDictionary>();
    dictionary->m_affPath = QFile::encodeName(basePath + QStringLiteral(".aff"));
    dictionary->m_dicPath = QFile::encodeName(dic.fileName());
    dic.readLine(); // the entry count
    while (!dic.atEnd()) {
        // Each line is an entry, optionally followed by a slash and flags: "писатель/K" stores
        // "писатель" -> "K", a line without a slash stores empty flags, and a later duplicate
        // entry overwrites the earlier one.
        const QByteArray line = dic.readLine().trimmed();
        const qsizetype slash = line.indexOf('/');
        const QString entry = QString::fromUtf8(slash < 0 ? line : line.left(slash));
        if (!entry.isEmpty()) {
            dictionary->m_flags.insert(entry, slash < 0 ? QByteArray() : line.mid(slash + 1));
        }
    }
    return dictionary;
}

std::shared_ptr<const RussianDictionary> RussianDictionary::standard() {
    // Initialised on the first call only, even with concurrent callers; a failed load stays
    // nullptr for the life of the process.
    static const std::shared_ptr<const RussianDictionary> dictionary =
        load(QStringLiteral("/usr/share/hunspell/ru_RU"));
    return dictionary;
}

// Checks run in order, so an entry with both verb and noun classes counts as a verb. A word
// missing from the table has no flags and falls to Name or Invariable by capitalisation alone.
WordClass RussianDictionary::classOf(const QString &entry) const {
    const QByteArray flags = m_flags.value(entry);
    const bool capitalised = !entry.isEmpty() && entry.front().isUpper();
    if (flags.contains('A')) {
        return WordClass::Adjective;
    }
    if (hasAny(flags, kVerbFlags)) {
        return WordClass::Verb;
    }
    if (hasAny(flags, kNounFlags)) {
        return capitalised ? WordClass::Name : WordClass::Noun;
    }
    if (hasAny(flags, kAdjectiveFlags)) {
        return WordClass::Adjective;
    }
    return capitalised ? WordClass::Name : WordClass::Invariable;
}

// Decided by the ending; only a final soft sign consults the flags. E.g. "дорога" -> 'f', "поле"
// -> 'n', "дом" -> 'm'.
char RussianDictionary::genderOf(const QString &noun) const {
    if (noun.endsWith(QStringLiteral("мя"))) {
        return 'n'; // время, имя, знамя
    }
    const QChar last = noun.isEmpty() ? QChar() : noun.back();
    if (last == u'а' || last == u'я') {
        return 'f';
    }
    if (last == u'о' || last == u'е' || last == u'ё') {
        return 'n';
    }
    if (last == u'ь') {
        return m_flags.value(noun).contains(kMasculineSoftFlag) ? 'm' : 'f';
    }
    return 'm';
}

RussianMorphology::RussianMorphology(std::shared_ptr<const RussianDictionary> dictionary)
    : m_dictionary(std::move(dictionary)) {
    // Without a dictionary no Hunspell is built, and lemmas then returns nothing for every word.
    if (m_dictionary) {
        m_hunspell = std::make_unique<Hunspell>(m_dictionary->affPath().constData(),
                                                m_dictionary->dicPath().constData());
    }
}

RussianMorphology::~RussianMorphology() = default;

std::vector<Lemma> RussianMorphology::lemmas(const QString &written) {
    std::vector<Lemma> result;
    if (!m_hunspell || written.isEmpty() || written.size() > kMaxWordLength) {
        return result;
    }
    bool inflected = false; // some reading is a form made by an inflection class
    // Appends each distinct pair of stem and class from Hunspell's analyses; with onlyInflected it
    // keeps only readings where an affix class was applied.
    const auto read = [&](const QString &word, bool onlyInflected) {
        for (const std::string &analysis : m_hunspell->analyze(word.toStdString())) {
            const std::string stem = field(analysis, "st:");
            const std::string applied = field(analysis, "fl:");
            if (stem.empty() || (onlyInflected && applied.empty())) {
                continue;
            }
            inflected = inflected || !applied.empty();
            Lemma lemma;
            lemma.form = QString::fromStdString(stem);
            // A reading made by the adverb class alone is an adverb, whatever the stem's own
            // class.
            lemma.kind = applied.size() == 1 && applied.front() == kAdverbFlag
                             ? WordClass::Adverb
                             : m_dictionary->classOf(lemma.form);
            const bool seen = std::any_of(result.begin(), result.end(), [&lemma](const Lemma &other) {
                return other.form == lemma.form && other.kind == lemma.kind;
            });
            if (!seen) {
                result.push_back(std::move(lemma));
            }
        }
    };
    read(written, false);
    // The dictionary lists some forms with a stressed "ё" as entries of their own ("пчёлы",
    // "пчёл"); spelt with "е" they are forms of their word ("пчела").
    if (!inflected && (written.contains(u'ё') || written.contains(u'Ё'))) {
        QString plain = written;
        plain.replace(u'ё', u'е').replace(u'Ё', u'Е');
        const std::size_t before = result.size();
        read(plain, true);
        // Readings of the е spelling replace those of the ё spelling only when there are any;
        // otherwise the first readings stand.
        if (result.size() > before) {
            result.erase(result.begin(), result.begin() + std::ptrdiff_t(before));
        }
    }
    return result;
}

QString RussianMorphology::agree(const QString &adjective, const QString &noun) const {
    // Without a dictionary every noun counts as masculine, so the adjective comes back unchanged.
    const char gender = m_dictionary ? m_dictionary->genderOf(noun) : 'm';
    if (gender == 'm' || adjective.size() < 3) {
        return adjective;
    }
    const QString ending = adjective.right(2);
    const QString base = adjective.left(adjective.size() - 2);
    const QChar before = base.isEmpty() ? QChar() : base.back();
    // E.g. "синий": ending "ий" after н is soft, so a feminine noun gives "син" + "яя" = "синяя".
    const bool soft = ending == QStringLiteral("ий") && before == u'н'; // синий, летний
    if (ending == QStringLiteral("ый") || ending == QStringLiteral("ой") ||
        (ending == QStringLiteral("ий") && !soft)) {
        // Spelling keeps "и" after г, к, х, ж, ш, ч, щ in the masculine only: "русская".
        const bool hushing = QStringLiteral("жшчщ").contains(before);
        if (gender == 'f') {
            return base + QStringLiteral("ая");
        }
        return base +
               (hushing && ending == QStringLiteral("ий") ? QStringLiteral("ее") : QStringLiteral("ое"));
    }
    if (soft) {
        return base + (gender == 'f' ? QStringLiteral("яя") : QStringLiteral("ее"));
    }
    // Any other ending is returned as given.
    return adjective;
}

} // namespace tavrin::ai
