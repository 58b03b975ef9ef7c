// The local AI engine on real article texts in Russian and English: summaries quote the text and
// open with its lead, tags are terms of the text (Russian ones in dictionary form, no verbs),
// answers are whole sentences that carry the question's key term. Also sentence splitting around
// abbreviations and titles, the Russian morphology, the reading of the application's prompts and
// the edge cases of hostile or empty input.
#include "extractive_engine.h"
#include "prompt_reader.h"
#include "russian_morphology.h"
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

// Reads from the directory fixed at build time by `TAVRIN_AI_TEST_DATA`. A missing file aborts the
// whole run through `qFatal` instead of failing one row.
QString article(const QString &name) {
    QFile file(QStringLiteral(TAVRIN_AI_TEST_DATA) + u"/"_s + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(file.fileName()));
    }
    return QString::fromUtf8(file.readAll());
}

// The sentences of an engine answer, each found in the source (both with white space made single).
bool everySentenceIsQuoted(const QString &answer, const QString &source, QString *missing) {
    // Uses the same analyser as the engine, so sentence borders here match the engine's own.
    Stemmer stemmer;
    const QString normalisedSource = source.simplified();
    const AnalysedText parts = analyseText(answer, stemmer);
    for (const Sentence &sentence : parts.sentences) {
        QString text = parts.textOf(sentence);
        // A trailing ellipsis is cut off first, so a sentence shortened by the engine counts when
        // its start appears in the source.
        if (text.endsWith(u'\u2026')) {
            text.chop(1);
        }
        if (!normalisedSource.contains(text)) {
            *missing = text;
            return false;
        }
    }
    // An answer with no sentences fails; `missing` is written only when a sentence is not found.
    return !parts.sentences.empty();
}

// The `count` most frequent content stems of a text.
QSet<QString> frequentStems(const QString &source, int count) {
    // Counts only content words. The sort is by count alone, so the order of ties, and which tied
    // stems make the cut, are unspecified.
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

// Unlike `frequentStems`, this keeps the stems of every word, content or not.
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
    // Each row gives a source file, a question, a term the answer must hold, a tag expected among
    // the suggestions, and words the summary must contain.
    void articles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("keyTerm");
        QTest::addColumn<QString>("expectedTag");
        QTest::addColumn<QString>("leadWords"); // the summary holds a sentence of the lead with these
        QTest::addRow("ru: food blogs") << u"ru_food_blogs.txt"_s << u"Какие рецепты публикует блог?"_s
                                        << u"рецепты"_s << u"кухня"_s << u"фудблогеры"_s;
        QTest::addRow("en: Europa plumes")
            << u"en_europa_plumes.txt"_s << u"What did scientists detect above Europa?"_s << u"Europa"_s
            << u"Europa"_s << u"Europa"_s;
        QTest::addRow("en: bubonic plague") << u"en_bubonic_plague.txt"_s << u"What did the hunter eat?"_s
                                            << u"hunter"_s << u"plague"_s << u"plague"_s;
        QTest::addRow("en: feather duvet")
            << u"en_feather_duvet.txt"_s << u"What caused the man's lung disease?"_s << u"lung"_s << u"lung"_s
            << u"duvet"_s;
        QTest::addRow("en: Syria refugees")
            << u"en_syria_refugees.txt"_s << u"Who is blocking the refugees?"_s << u"refugees"_s << u"camp"_s
            << u"joint statement"_s;
    }
    // Checks summary, tags and answer on one article. Each bound is a range rather than an exact
    // text, so tuning the engine does not break the rows.
    void articles() {
        QFETCH(QString, file);
        QFETCH(QString, question);
        QFETCH(QString, keyTerm);
        QFETCH(QString, expectedTag);
        QFETCH(QString, leadWords);
        const QString text = article(file);
        // Guards against an empty or truncated data file passing trivially.
        QVERIFY(text.size() > 1000);
        ExtractiveEngine engine;
        QString missing;

        const QString summary = engine.summarize(text);
        QVERIFY2(summary.size() >= 60 && summary.size() <= 1000, qPrintable(summary));
        QVERIFY2(everySentenceIsQuoted(summary, text, &missing), qPrintable(missing));
        Stemmer stemmer;
        const auto summarySentences = analyseText(summary, stemmer).sentences.size();
        // Sentences are counted with the analyser, so an abbreviation inside a sentence does not
        // raise the count.
        QVERIFY2(summarySentences >= 2 && summarySentences <= 4, qPrintable(summary));
        QVERIFY2(summary.contains(leadWords), qPrintable(summary));

        const QStringList tags = engine.suggestTags(text, {});
        QVERIFY2(tags.size() >= 3 && tags.size() <= 6, qPrintable(tags.join(u" | "_s)));
        // Terms of the text: Russian ones as the dictionary writes them, none of them a verb.
        const QSet<QString> ofText = frequentStems(text, 100000);
        RussianMorphology morphology(RussianDictionary::standard());
        for (const QString &tag : tags) {
            QVERIFY2(tag.size() <= 30, qPrintable(tag));
            // Every word of a tag must stem to a content word of the text, so a tag holding a
            // function word fails here.
            for (const QString &stem : stemsOf(tag)) {
                QVERIFY2(ofText.contains(stem), qPrintable(tag + u" is not a term of the text"_s));
            }
            // A phrase's adjective agrees with its noun; the noun stands in dictionary form.
            for (const QString &word : {tag.section(u' ', -1)}) {
                const std::vector<Lemma> lemmas = morphology.lemmas(word);
                // Words the dictionary does not know, English ones for instance, yield no lemmas
                // and pass.
                QVERIFY2(
                    lemmas.empty() || std::any_of(lemmas.begin(), lemmas.end(),
                                                  [&](const Lemma &l) {
                                                      // The word passes when it is itself a listed
                                                      // dictionary form, compared ignoring case, that is
                                                      // not a verb.
                                                      return l.form.compare(word, Qt::CaseInsensitive) == 0 &&
                                                             l.kind != WordClass::Verb;
                                                  }),
                    qPrintable(tags.join(u", "_s) + u": "_s + word + u" is no dictionary form of a name"_s));
            }
        }
        QVERIFY2(tags.contains(expectedTag), qPrintable(tags.join(u", "_s)));
        // The card's own tags, in any letter case, are not proposed again.
        const QStringList again = engine.suggestTags(text, {tags.front().toUpper()});
        QVERIFY(!again.contains(tags.front()));
        QVERIFY(again.size() >= 3);

        const QString answer = engine.answer(text, question);
        QVERIFY2(everySentenceIsQuoted(answer, text, &missing), qPrintable(missing));
        // The match falls back to stems so an inflected form of the term also passes. The key
        // terms are single words, so `begin()` is their only stem.
        QVERIFY2(answer.contains(keyTerm, Qt::CaseInsensitive) ||
                     stemsOf(answer).contains(*stemsOf(keyTerm).begin()),
                 qPrintable(answer));
        // A question of words absent from the text yields the fixed no-answer message, not the
        // nearest sentence.
        QCOMPARE(engine.answer(text, u"Сколько стоит квантовый синхрофазотрон zyxwvut?"_s),
                 ExtractiveEngine::noAnswerMessage());
    }

    void questionWithoutTermsGetsTheGist() {
        const QString text = article(u"en_europa_plumes.txt"_s);
        ExtractiveEngine engine;
        // A question with no terms to search for is answered with the summary itself.
        QCOMPARE(engine.answer(text, u"О чём это?"_s), engine.summarize(text));
    }

    void emptyAndHostileTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << QString();
        QTest::addRow("white space") << u" \n\t \n"_s;
        QTest::addRow("punctuation only") << u"... !!! ??? ---"_s;
        // 30 000 words with no sentence end at all.
        QTest::addRow("one endless line") << QString(u"слово "_s).repeated(30000);
        // A single word of 100 000 letters.
        QTest::addRow("one giant word") << QString(100000, u'я');
        QTest::addRow("many line breaks") << QString(50000, u'\n');
        // A NUL, a control character and a zero-width space. The next line overwrites the second
        // of the two spaces before `z` with a lone high surrogate.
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
        // Every row must respect the same size limits as real articles: 1000 characters for text,
        // six tags of at most 30 characters.
        QVERIFY(summary.size() <= 1000);
        QVERIFY(answer.size() <= 1000);
        QVERIFY(tags.size() <= 6);
        for (const QString &tag : tags) {
            QVERIFY(tag.size() <= 30);
        }
        // Trimming to nothing covers the empty, white-space and line-break rows. Those three get
        // the no-text message for both summary and answer, and no tags.
        if (text.trimmed().isEmpty()) {
            QCOMPARE(summary, ExtractiveEngine::noTextMessage());
            QCOMPARE(answer, ExtractiveEngine::noTextMessage());
            QVERIFY(tags.isEmpty());
        }
    }

    // Sentences end where a reader ends them: not after an abbreviation or an initial, and a title
    // without a full stop stands alone.
    void splitsSentences_data() {
        QTest::addColumn<QString>("text");
        // The expected sentences are compared exactly, including order and the punctuation each
        // sentence keeps.
        QTest::addColumn<QStringList>("sentences");
        QTest::addRow("т. е.") << u"Ледник тает, т. е. теряет лёд. Учёные встревожены."_s
                               << QStringList{u"Ледник тает, т. е. теряет лёд."_s, u"Учёные встревожены."_s};
        QTest::addRow("т. е. before a name") << u"Победил младший, т. е. Иван. Он рад."_s
                                             << QStringList{u"Победил младший, т. е. Иван."_s, u"Он рад."_s};
        QTest::addRow("и т. д. closing a sentence")
            << u"Брали муку, сахар и т. д. Потом пекли."_s
            << QStringList{u"Брали муку, сахар и т. д."_s, u"Потом пекли."_s};
        QTest::addRow("year then lower case")
            << u"В 1904 г. открылось движение. Это важно."_s
            << QStringList{u"В 1904 г. открылось движение."_s, u"Это важно."_s};
        QTest::addRow("year closing a sentence")
            << u"Стройка началась в 1899 г. Работали вручную."_s
            << QStringList{u"Стройка началась в 1899 г."_s, u"Работали вручную."_s};
        QTest::addRow("г. before a town")
            << u"Музей в г. Казань открыт. Вход свободный."_s
            << QStringList{u"Музей в г. Казань открыт."_s, u"Вход свободный."_s};
        QTest::addRow("street and money")
            << u"Станция на ул. Тукая стоила 9 млрд руб. Её ждали давно."_s
            << QStringList{u"Станция на ул. Тукая стоила 9 млрд руб."_s, u"Её ждали давно."_s};
        QTest::addRow("initials") << u"Поэт А. С. Пушкин родился в Москве. Это известно."_s
                                  << QStringList{u"Поэт А. С. Пушкин родился в Москве."_s,
                                                 u"Это известно."_s};
        QTest::addRow("U.S. before a name") << u"The U.S. Attorney spoke. He left."_s
                                            << QStringList{u"The U.S. Attorney spoke."_s, u"He left."_s};
        QTest::addRow("U.S. closing a sentence")
            << u"Troops stay in the U.S. The base stays too."_s
            << QStringList{u"Troops stay in the U.S."_s, u"The base stays too."_s};
        QTest::addRow("titles and dates")
            << u"Rep. Ilhan Omar spoke on Feb. 14 to Dr. Smith. It rained."_s
            << QStringList{u"Rep. Ilhan Omar spoke on Feb. 14 to Dr. Smith."_s, u"It rained."_s};
        QTest::addRow("title without a full stop")
            << u"Ледники Алтая тают\nУчёные сравнили снимки. Вывод ясен."_s
            << QStringList{u"Ледники Алтая тают"_s, u"Учёные сравнили снимки."_s, u"Вывод ясен."_s};
        // The line break inside the sentence comes back as a single space.
        QTest::addRow("hard-wrapped prose")
            << u"Исследователи сравнили спутниковые снимки двух лет с данными\nполевых экспедиций. Итог ясен."_s
            << QStringList{
                   u"Исследователи сравнили спутниковые снимки двух лет с данными полевых экспедиций."_s,
                   u"Итог ясен."_s};
        // Unlike the hard-wrapped row above, these lines come back as three separate sentences,
        // with no full stop added.
        QTest::addRow("short lines stay apart")
            << u"Список покупок\nмолоко\nхлеб"_s << QStringList{u"Список покупок"_s, u"молоко"_s, u"хлеб"_s};
        QTest::addRow("question and exclamation")
            << u"Что дальше? Ждём! Всё."_s << QStringList{u"Что дальше?"_s, u"Ждём!"_s, u"Всё."_s};
    }
    void splitsSentences() {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        Stemmer stemmer;
        const AnalysedText analysed = analyseText(text, stemmer);
        QStringList got;
        for (const Sentence &sentence : analysed.sentences) {
            got.append(analysed.textOf(sentence));
        }
        QCOMPARE(got, sentences);
    }

    // Answers open at a sentence's start even where the old cut fell inside one.
    void answersWithWholeSentences_data() {
        // The expected answer is compared exactly, so it must begin and end at sentence borders.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addRow("т. е.")
            << u"Ледники Алтая тают быстрее прогнозов\nСредняя температура выросла, т. е. ледник "
               u"теряет больше льда. Озёра растут."_s
            << u"Почему ледник теряет лёд?"_s
            << u"Средняя температура выросла, т. е. ледник теряет больше льда."_s;
        QTest::addRow("U.S.")
            << u"Carlineo faces 10 years. He called the U.S. Rep. Ilhan Omar a terrorist. He "
               u"pleaded guilty."_s
            << u"What did he call Omar?"_s << u"He called the U.S. Rep. Ilhan Omar a terrorist."_s;
        // The reply keeps its leading dash and both of its sentences.
        QTest::addRow("interview reply")
            << u"О чём ваша книга?\n\n— Это история трёх поколений одной семьи. Роман о "
               u"памяти.\n\nЧто вы читаете?\n\n— Шергина."_s
            << u"О чём книга?"_s << u"— Это история трёх поколений одной семьи. Роман о памяти."_s;
    }
    void answersWithWholeSentences() {
        QFETCH(QString, text);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        ExtractiveEngine engine;
        QCOMPARE(engine.answer(text, question), answer);
    }

    // Dictionary forms and classes through hunspell-ru, and adjectives agreeing with their noun.
    void readsRussianWords_data() {
        // The word class travels as an `int` column and is compared as an `int`.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("lemma");
        QTest::addColumn<int>("kind");
        QTest::addRow("noun") << u"клуба"_s << u"клуб"_s << int(WordClass::Noun);
        QTest::addRow("noun with ё") << u"мёда"_s << u"мёд"_s << int(WordClass::Noun);
        QTest::addRow("feminine noun") << u"странице"_s << u"страница"_s << int(WordClass::Noun);
        QTest::addRow("name") << u"Москвы"_s << u"Москва"_s << int(WordClass::Name);
        QTest::addRow("verb") << u"любите"_s << u"любить"_s << int(WordClass::Verb);
        QTest::addRow("adjective") << u"красивого"_s << u"красивый"_s << int(WordClass::Adjective);
        QTest::addRow("sentence-initial noun") << u"Кухню"_s << u"кухня"_s << int(WordClass::Noun);
        QTest::addRow("stressed ё listed apart") << u"пчёлы"_s << u"пчела"_s << int(WordClass::Noun);
    }
    void readsRussianWords() {
        QFETCH(QString, word);
        QFETCH(QString, lemma);
        QFETCH(int, kind);
        RussianMorphology morphology(RussianDictionary::standard());
        const std::vector<Lemma> lemmas = morphology.lemmas(word);
        // An ambiguous word passes when any one of its readings matches both the form and the
        // class.
        QVERIFY2(std::any_of(lemmas.begin(), lemmas.end(),
                             [&](const Lemma &l) { return l.form == lemma && int(l.kind) == kind; }),
                 qPrintable(word));
    }

    // `agree` puts the adjective into the form that matches the noun, as in "новый" with "окно"
    // giving "новое".
    void adjectivesAgree_data() {
        QTest::addColumn<QString>("adjective");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("agreed");
        QTest::addRow("feminine") << u"железный"_s << u"дорога"_s << u"железная"_s;
        QTest::addRow("masculine") << u"новый"_s << u"дом"_s << u"новый"_s;
        QTest::addRow("neuter") << u"новый"_s << u"окно"_s << u"новое"_s;
        QTest::addRow("after к") << u"русский"_s << u"кухня"_s << u"русская"_s;
        QTest::addRow("after ш, neuter") << u"хороший"_s << u"дело"_s << u"хорошее"_s;
        QTest::addRow("soft") << u"синий"_s << u"море"_s << u"синее"_s;
        QTest::addRow("stressed ending") << u"большой"_s << u"станция"_s << u"большая"_s;
        QTest::addRow("feminine in ь") << u"новый"_s << u"жизнь"_s << u"новая"_s;
        QTest::addRow("masculine in ь") << u"новый"_s << u"писатель"_s << u"новый"_s;
    }
    void adjectivesAgree() {
        QFETCH(QString, adjective);
        QFETCH(QString, noun);
        QFETCH(QString, agreed);
        const RussianMorphology morphology(RussianDictionary::standard());
        QCOMPARE(morphology.agree(adjective, noun), agreed);
    }

    // Russian tags are nouns and names in dictionary form, characteristic ones before frequent
    // general words.
    void russianTags_data() {
        // Only the listed tags are checked; other suggestions may appear freely.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // among the tags
        QTest::addColumn<QStringList>("refused");  // never among them
        QTest::addRow("inflected forms")
            << u"Пасека клуба\nВ клубе мёда много. Члены клуба собирают мёд из ульев. "
               u"Зимой ульи клуба стоят в омшанике. Мёд клуба продают друзьям."_s
            << QStringList{u"клуб"_s, u"мёд"_s, u"пасека"_s}
            << QStringList{u"клуба"_s, u"мёда"_s, u"собирают"_s, u"друг"_s};
        QTest::addRow("phrase in agreement")
            << u"Кругобайкальская железная дорога\nСтроители железной дороги пробили тоннели. По железной "
               u"дороге "
               u"ходит поезд. Дорогу любят туристы."_s
            << QStringList{u"железная дорога"_s} << QStringList{u"железной дороги"_s, u"пробили"_s};
        QTest::addRow("function words in any form")
            << u"Какую кухню любите? Какую кухню готовите? Какой кухне верите? Кухня у каждого своя, и у "
               u"каждого "
               u"повара свой рецепт."_s
            << QStringList{u"кухня"_s} << QStringList{u"какая кухня"_s, u"какой"_s, u"каждый"_s};
        QTest::addRow("general words last")
            << u"Выставка Айвазовского\nВыставка открылась в галерее. Год назад выставку готовили. Каждый "
               u"год "
               u"люди ждут выставку, и в этот год картины привезли из Феодосии, где Айвазовский жил."_s
            << QStringList{u"выставка"_s, u"Айвазовский"_s} << QStringList{u"год"_s, u"Айвазовского"_s};
    }
    void russianTags() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, refused);
        ExtractiveEngine engine;
        const QStringList tags = engine.suggestTags(text, {});
        for (const QString &tag : expected) {
            QVERIFY2(tags.contains(tag), qPrintable(tags.join(u", "_s)));
        }
        for (const QString &tag : refused) {
            QVERIFY2(!tags.contains(tag), qPrintable(tags.join(u", "_s)));
        }
    }

    // Each prompt the application builds must read back into the matching alternative, with its
    // text, question or existing tags unchanged.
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
        // A text of 7000 characters comes back with 6000, the length the builder kept.
        QCOMPARE(std::get<SummaryPrompt>(readPrompt(buildSummaryPrompt(longText))).text.size(), 6000);
    }

    // Each row is a real prompt cut short, or free text; none may be mistaken for a known prompt.
    void otherPromptsAreNotRecognised_data() {
        QTest::addColumn<QString>("prompt");
        QTest::addRow("free text") << u"Напиши стихотворение о весне"_s;
        QTest::addRow("empty") << QString();
        QTest::addRow("ask without text mark")
            << buildAskPrompt(u"т"_s, u"в"_s).section(u"\n\nТекст:"_s, 0, 0);
        QTest::addRow("summary head cut short") << buildSummaryPrompt(u"т"_s).left(40);
        const QString tags = buildTagsPrompt(u"т"_s, {u"a"_s});
        // Cuts the tags prompt just before the full stop that ends its tags line.
        QTest::addRow("tags line without end") << tags.left(tags.indexOf(u".\n\nТекст"_s));
    }
    void otherPromptsAreNotRecognised() {
        QFETCH(QString, prompt);
        // Any prompt that cannot be read fully falls into the `UnknownPrompt` alternative.
        QVERIFY(std::holds_alternative<UnknownPrompt>(readPrompt(prompt)));
    }
};

// No application object is created; the engine tests run without an event loop.
QTEST_APPLESS_MAIN(TstAiEngine)
#include "tst_ai_engine.moc"
