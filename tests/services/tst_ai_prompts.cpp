// The three prompts byte for byte, the clip of long source texts and the clean-up of answers.
#include "services/ai/ai_prompts.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrin;

namespace {

// Written out independently of the code, the dashes as code points: an em dash (U+2014) in the
// question prompt, en dashes (U+2013) in "1–2" and "2–3".
const QString askHead =
    u"Ответь на вопрос кратко и по-русски, опираясь ТОЛЬКО на текст ниже. Если ответа в тексте нет \u2014 так и скажи.\n\nВопрос: "_s;
// With no existing tags, the head is followed straight by "\nТекст:\n", so the blank line before
// the text comes from the head's own trailing line break. With tags, a sentence listing them sits
// between the two.
const QString tagsHead =
    u"Предложи от 3 до 6 коротких тегов (1\u20132 слова каждый) для текста ниже. Ответь только тегами через запятую, на русском, без символа #, без нумерации и пояснений.\n"_s;
// The space after the sentence ending in the closing guillemet, before the two line breaks, is
// part of the expected bytes, so trimming or reformatting this head in the code would fail the
// comparison.
const QString summaryHead =
    u"Кратко перескажи суть текста ниже на русском языке в 2\u20133 предложениях. Только содержание, без вступлений вроде \u00abв этом тексте\u00bb. \n\nТекст:\n"_s;

} // namespace

class TstAiPrompts : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a prompt built by the code with one assembled here from the heads. The ask
    // prompt puts the question before the text, and the tags prompt lists the existing tags in the
    // given order and case, joined by ", " and closed with a full stop.
    void promptsAreExact_data() {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("expected");
        QTest::addRow("ask") << buildAskPrompt(u"Текст статьи."_s, u"О чём это?"_s)
                             << askHead + u"О чём это?\n\nТекст:\nТекст статьи."_s;
        QTest::addRow("tags, card without tags")
            << buildTagsPrompt(u"Текст."_s, {}) << tagsHead + u"\nТекст:\nТекст."_s;
        QTest::addRow("tags, card with tags")
            << buildTagsPrompt(u"Текст."_s, {u"наука"_s, u"Космос"_s})
            << tagsHead + u"Не предлагай уже существующие теги: наука, Космос.\n\nТекст:\nТекст."_s;
        QTest::addRow("summary") << buildSummaryPrompt(u"Текст."_s) << summaryHead + u"Текст."_s;
    }
    void promptsAreExact() {
        QFETCH(QString, prompt);
        QFETCH(QString, expected);
        QCOMPARE(prompt, expected);
        // The UTF-8 bytes too: the service sees bytes.
        QCOMPARE(prompt.toUtf8(), expected.toUtf8());
    }

    // The clip keeps at most 6,000 UTF-16 units and backs off one unit rather than keep a lone
    // high surrogate. With 5,999 'a's the emoji takes indices 5,999 and 6,000, so a cut at 6,000
    // would split it and 5,999 units remain. With 5,998 'a's it takes 5,998 and 5,999, ends
    // exactly at the cut, and all 6,000 stay.
    void clipsLongSourceTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("clippedLength");
        QTest::addRow("empty") << QString() << qsizetype(0);
        QTest::addRow("6,000 units: whole") << QString(6000, u'а') << qsizetype(6000);
        QTest::addRow("6,001 units: first 6,000") << QString(6001, u'а') << qsizetype(6000);
        QTest::addRow("100,000 units") << QString(100000, u'b') << qsizetype(6000);
        // An emoji across the cut would leave half a character behind.
        QTest::addRow("surrogate pair across the cut")
            << QString(5999, u'a') + u"\U0001F600"_s + u"z"_s << qsizetype(5999);
        QTest::addRow("surrogate pair ending at the cut")
            << QString(5998, u'a') + u"\U0001F600"_s + u"z"_s << qsizetype(6000);
    }
    // Every source text goes into the builders unclipped, yet each prompt must end in the clipped
    // text, so the builders apply clipSourceText themselves. The startsWith check shows the clip
    // is a prefix and never rewrites characters.
    void clipsLongSourceTexts() {
        QFETCH(QString, text);
        QFETCH(qsizetype, clippedLength);
        const QString clipped = clipSourceText(text);
        QCOMPARE(clipped.size(), clippedLength);
        QVERIFY(text.startsWith(clipped));
        // The prompts carry exactly the clipped text at their end.
        QVERIFY(buildSummaryPrompt(text).endsWith(u"Текст:\n"_s + clipped));
        QVERIFY(buildAskPrompt(text, u"?"_s).endsWith(u"Текст:\n"_s + clipped));
        QVERIFY(buildTagsPrompt(text, {u"x"_s}).endsWith(u"Текст:\n"_s + clipped));
    }

    // Only the first line is examined. It is dropped when, trimmed, it ends in a colon and is at
    // most 40 units long: 39 'x' plus the colon passes, 40 plus the colon does not. The rest is
    // then trimmed. An empty first line, a colon not at the end or a single line leaves the answer
    // as it was, and an answer that is only the lead-in becomes empty.
    void stripsLeadInLine_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addRow("short lead-in")
            << u"Ответ:\nКошки спят много.\nИ долго."_s << u"Кошки спят много.\nИ долго."_s;
        QTest::addRow("lead-in with spaces around")
            << u"  Вот краткий пересказ:  \n\n Суть. "_s << u"Суть."_s;
        QTest::addRow("lead-in of 40 units") << QString(39, u'x') + u":\nтекст"_s << u"текст"_s;
        QTest::addRow("first line of 41 units stays")
            << QString(40, u'x') + u":\nтекст"_s << QString(40, u'x') + u":\nтекст"_s;
        QTest::addRow("only the lead-in") << u"Ответ:"_s << QString();
        QTest::addRow("no colon at the end") << u"Ответ: да\nпотому что"_s << u"Ответ: да\nпотому что"_s;
        QTest::addRow("empty first line") << u"\nОтвет:\nтекст"_s << u"\nОтвет:\nтекст"_s;
        QTest::addRow("one line answer") << u"Кошки спят."_s << u"Кошки спят."_s;
        QTest::addRow("empty") << QString() << QString();
    }
    void stripsLeadInLine() {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QCOMPARE(stripLeadInLine(answer), expected);
    }

    // The answer splits at commas and line breaks, and a leading list mark such as "1.", "2)", "-"
    // or "*" is removed along with every "#". Pieces are compared without regard to case, so the
    // first spelling wins, and tags the card already has in any case are dropped. Pieces longer
    // than 30 characters or left empty are skipped and do not count towards the limit of eight.
    void parsesSuggestedTags_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("cardTags");
        QTest::addColumn<QStringList>("expected");
        const QString repeated = u"1. Наука, #наука, - НАУКА\nКосмос"_s;
        QTest::addRow("one word three times, then a second")
            << repeated << QStringList{} << QStringList{u"Наука"_s, u"Космос"_s};
        QTest::addRow("the card has the second word in another case")
            << repeated << QStringList{u"космос"_s} << QStringList{u"Наука"_s};
        QTest::addRow("nine tags: the first eight")
            << u"a1, b, c, d, e, f, g, h, i"_s << QStringList{}
            << QStringList{u"a1"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s};
        QTest::addRow("31 characters are skipped, 30 taken")
            << QString(31, u'я') + u", "_s + QString(30, u'ю') << QStringList{}
            << QStringList{QString(30, u'ю')};
        QTest::addRow("skipped pieces do not count towards eight")
            << u"#, , 1., a, b, c, d, e, f, g, h, i"_s << QStringList{}
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s};
        QTest::addRow("list marks and inner #")
            << u"* машинное #обучение\n2) данные\n- #ИИ#"_s << QStringList{}
            << QStringList{u"машинное обучение"_s, u"данные"_s, u"ИИ"_s};
        // Leading digits are taken as a list mark even with no dot after them, so "3D-печать"
        // loses its "3", and "2024" is left empty and skipped.
        QTest::addRow("a leading number is a list mark")
            << u"3D-печать, 2024"_s << QStringList{} << QStringList{u"D-печать"_s};
        QTest::addRow("empty answer") << QString() << QStringList{} << QStringList{};
        // When every suggestion is already on the card, the result is an empty list, not an error.
        QTest::addRow("everything known")
            << u"кошки, Собаки"_s << QStringList{u"КОШКИ"_s, u"собаки"_s} << QStringList{};
    }
    void parsesSuggestedTags() {
        QFETCH(QString, answer);
        QFETCH(QStringList, cardTags);
        QFETCH(QStringList, expected);
        QCOMPARE(parseSuggestedTags(answer, cardTags), expected);
    }
};

// QTEST_APPLESS_MAIN creates no application object; these tests run without one.
QTEST_APPLESS_MAIN(TstAiPrompts)
#include "tst_ai_prompts.moc"
