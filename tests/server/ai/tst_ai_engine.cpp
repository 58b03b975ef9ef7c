// The local AI engine on real article texts in Russian and English: summaries quote the text,
// tags are among its frequent terms, answers carry the question's key term. Also the reading of
// the application's prompts and the edge cases of hostile or empty input.
#include "extractive_engine.h"
#include "prompt_reader.h"
#include "services/ai/ai_prompts.h"
#include "stemmer.h"
#include "text_analysis.h"

#include <QFile>
#include <QHash>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tavrin;
using namespace tavrin::ai;

namespace {

QString article(const QString &name) {
    QFile file(QStringLiteral(TAVRIN_AI_TEST_DATA) + u"/"_s + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(file.fileName()));
    }
    return QString::fromUtf8(file.readAll());
}

// The sentences of an engine answer, each found in the source (both with white space made single).
bool everySentenceIsQuoted(const QString &answer, const QString &source, QString *missing) {
    Stemmer stemmer;
    const QString normalisedSource = source.simplified();
    const AnalysedText parts = analyseText(answer, stemmer);
    for (const Sentence &sentence : parts.sentences) {
        QString text = parts.textOf(sentence);
        if (text.endsWith(u'\u2026')) {
            text.chop(1);
        }
        if (!normalisedSource.contains(text)) {
            *missing = text;
            return false;
        }
    }
    return !parts.sentences.empty();
}

// The `count` most frequent content stems of a text.
QSet<QString> frequentStems(const QString &source, int count) {
    Stemmer stemmer;
    const AnalysedText text = analyseText(source, stemmer);
    QHash<QString, int> frequency;
    for (const Sentence &sentence : text.sentences) {
        for (const Word &word : sentence.words) {
            if (word.content) {
                ++frequency[word.stem];
            }
        }
    }
    std::vector<std::pair<int, QString>> ranked;
    for (auto it = frequency.constBegin(); it != frequency.constEnd(); ++it) {
        ranked.emplace_back(it.value(), it.key());
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QSet<QString> stems;
    for (int i = 0; i < count && i < int(ranked.size()); ++i) {
        stems.insert(ranked[std::size_t(i)].second);
    }
    return stems;
}

QSet<QString> stemsOf(const QString &text) {
    Stemmer stemmer;
    QSet<QString> stems;
    for (const Word &word : analyseWords(text, stemmer)) {
        stems.insert(word.stem);
    }
    return stems;
}

} // namespace

class TstAiEngine : public QObject {
    Q_OBJECT

private slots:
    void articles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("keyTerm");
        QTest::addRow("ru: food blogs")
            << u"ru_food_blogs.txt"_s << u"Какие рецепты публикует блог?"_s << u"рецепты"_s;
        QTest::addRow("en: Europa plumes")
            << u"en_europa_plumes.txt"_s << u"What did scientists detect above Europa?"_s << u"Europa"_s;
        QTest::addRow("en: bubonic plague")
            << u"en_bubonic_plague.txt"_s << u"What did the hunter eat?"_s << u"hunter"_s;
        QTest::addRow("en: feather duvet")
            << u"en_feather_duvet.txt"_s << u"What caused the man's lung disease?"_s << u"lung"_s;
        QTest::addRow("en: Syria refugees")
            << u"en_syria_refugees.txt"_s << u"Who is blocking the refugees?"_s << u"refugees"_s;
    }
    void articles() {
        QFETCH(QString, file);
        QFETCH(QString, question);
        QFETCH(QString, keyTerm);
        const QString text = article(file);
        QVERIFY(text.size() > 1000);
        ExtractiveEngine engine;
        QString missing;

        const QString summary = engine.summarize(text);
        QVERIFY2(summary.size() >= 60 && summary.size() <= 1000, qPrintable(summary));
        QVERIFY2(everySentenceIsQuoted(summary, text, &missing), qPrintable(missing));
        Stemmer stemmer;
        const auto summarySentences = analyseText(summary, stemmer).sentences.size();
        QVERIFY2(summarySentences >= 2 && summarySentences <= 4, qPrintable(summary));

        const QStringList tags = engine.suggestTags(text, {});
        QVERIFY2(tags.size() >= 3 && tags.size() <= 6, qPrintable(tags.join(u" | "_s)));
        const QSet<QString> frequent = frequentStems(text, 25);
        for (const QString &tag : tags) {
            QVERIFY2(tag.size() <= 30, qPrintable(tag));
            for (const QString &stem : stemsOf(tag)) {
                QVERIFY2(frequent.contains(stem), qPrintable(tag + u" is not a frequent term"_s));
            }
        }
        // The card's own tags, in any letter case, are not proposed again.
        const QStringList again = engine.suggestTags(text, {tags.front().toUpper()});
        QVERIFY(!again.contains(tags.front()));
        QVERIFY(again.size() >= 3);

        const QString answer = engine.answer(text, question);
        QVERIFY2(everySentenceIsQuoted(answer, text, &missing), qPrintable(missing));
        QVERIFY2(answer.contains(keyTerm, Qt::CaseInsensitive) ||
                     stemsOf(answer).contains(*stemsOf(keyTerm).begin()),
                 qPrintable(answer));
        QCOMPARE(engine.answer(text, u"Сколько стоит квантовый синхрофазотрон zyxwvut?"_s),
                 ExtractiveEngine::noAnswerMessage());
    }

    void questionWithoutTermsGetsTheGist() {
        const QString text = article(u"en_europa_plumes.txt"_s);
        ExtractiveEngine engine;
        QCOMPARE(engine.answer(text, u"О чём это?"_s), engine.summarize(text));
    }

    void emptyAndHostileTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << QString();
        QTest::addRow("white space") << u" \n\t \n"_s;
        QTest::addRow("punctuation only") << u"... !!! ??? ---"_s;
        QTest::addRow("one endless line") << QString(u"слово "_s).repeated(30000);
        QTest::addRow("one giant word") << QString(100000, u'я');
        QTest::addRow("many line breaks") << QString(50000, u'\n');
        QString lone = u"a\u0000b\u0001.\u200b  z"_s;
        lone[lone.size() - 2] = QChar(0xd800); // half a surrogate pair, as broken input carries
        QTest::addRow("control characters and a lone surrogate") << lone;
    }
    void emptyAndHostileTexts() {
        QFETCH(QString, text);
        ExtractiveEngine engine;
        const QString summary = engine.summarize(text);
        const QString answer = engine.answer(text, u"слово?"_s);
        const QStringList tags = engine.suggestTags(text, {});
        QVERIFY(summary.size() <= 1000);
        QVERIFY(answer.size() <= 1000);
        QVERIFY(tags.size() <= 6);
        for (const QString &tag : tags) {
            QVERIFY(tag.size() <= 30);
        }
        if (text.trimmed().isEmpty()) {
            QCOMPARE(summary, ExtractiveEngine::noTextMessage());
            QCOMPARE(answer, ExtractiveEngine::noTextMessage());
            QVERIFY(tags.isEmpty());
        }
    }

    void readsTheApplicationsPrompts() {
        const QString text = u"Первая строка.\n\nТекст:\nещё строка"_s;
        const Prompt summary = readPrompt(buildSummaryPrompt(text));
        QCOMPARE(std::get<SummaryPrompt>(summary).text, text);

        const Prompt ask = readPrompt(buildAskPrompt(text, u"Что здесь?"_s));
        QCOMPARE(std::get<AskPrompt>(ask).question, u"Что здесь?"_s);
        QCOMPARE(std::get<AskPrompt>(ask).text, text);

        const Prompt plainTags = readPrompt(buildTagsPrompt(text, {}));
        QCOMPARE(std::get<TagsPrompt>(plainTags).text, text);
        QVERIFY(std::get<TagsPrompt>(plainTags).existingTags.isEmpty());

        const Prompt tags = readPrompt(buildTagsPrompt(text, {u"наука"_s, u"Космос"_s}));
        QCOMPARE(std::get<TagsPrompt>(tags).existingTags, (QStringList{u"наука"_s, u"Космос"_s}));
        QCOMPARE(std::get<TagsPrompt>(tags).text, text);

        // The source text is clipped by the application; the reader takes whatever comes.
        const QString longText(7000, u'ж');
        QCOMPARE(std::get<SummaryPrompt>(readPrompt(buildSummaryPrompt(longText))).text.size(), 6000);
    }

    void otherPromptsAreNotRecognised_data() {
        QTest::addColumn<QString>("prompt");
        QTest::addRow("free text") << u"Напиши стихотворение о весне"_s;
        QTest::addRow("empty") << QString();
        QTest::addRow("ask without text mark")
            << buildAskPrompt(u"т"_s, u"в"_s).section(u"\n\nТекст:"_s, 0, 0);
        QTest::addRow("summary head cut short") << buildSummaryPrompt(u"т"_s).left(40);
        const QString tags = buildTagsPrompt(u"т"_s, {u"a"_s});
        QTest::addRow("tags line without end") << tags.left(tags.indexOf(u".\n\nТекст"_s));
    }
    void otherPromptsAreNotRecognised() {
        QFETCH(QString, prompt);
        QVERIFY(std::holds_alternative<UnknownPrompt>(readPrompt(prompt)));
    }
};

QTEST_APPLESS_MAIN(TstAiEngine)
#include "tst_ai_engine.moc"
