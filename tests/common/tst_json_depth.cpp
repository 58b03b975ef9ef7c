/*
 * Tests `jsonDepthWithin`, which reports whether bracket nesting stays within a limit. Brackets
 * inside strings are not counted.
 */
#include "common/json_depth.h"

#include <QTest>

using namespace tavrin;

class TestJsonDepth : public QObject {
    Q_OBJECT

private slots:
    void depth_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<bool>("within");

        QTest::newRow("flat object") << QByteArray("{\"a\": 1}") << 1 << true;
        QTest::newRow("at the limit") << QByteArray("{\"a\": [[1]]}") << 3 << true;
        QTest::newRow("one past") << QByteArray("{\"a\": [[[1]]]}") << 3 << false;
        // Depth is the deepest open nesting, not a total: three siblings at depth 2 plus one
        // object-array at depth 3 give 3.
        QTest::newRow("siblings do not add up") << QByteArray("[[1], [2], {\"b\": [3]}]") << 3 << true;
        QTest::newRow("brackets in strings") << QByteArray("{\"a\": \"[[[[{{{{\"}") << 1 << true;
        QTest::newRow("escaped quote keeps the string open")
            << QByteArray("{\"a\": \"\\\"[[[[\", \"b\": 1}") << 1 << true;
        // The two backslashes end in an escaped backslash, so the quote after them closes the
        // string. The array `[[1]]` then sits at depth 3, which is over 2.
        QTest::newRow("escaped backslash closes it")
            << QByteArray("{\"a\": \"\\\\\", \"b\": [[1]]}") << 2 << false;
        QTest::newRow("deep array bomb") << QByteArray(100000, '[') << 200 << false;
        // Leading closers do not lower the count, so the three openers still reach depth 3.
        QTest::newRow("stray closers buy no depth") << QByteArray("]]]][[[") << 2 << false;
        // Empty input has depth 0, which is within a limit of 0.
        QTest::newRow("empty") << QByteArray() << 0 << true;
    }

    void depth() {
        QFETCH(QByteArray, text);
        QFETCH(int, maxDepth);
        QFETCH(bool, within);
        QCOMPARE(jsonDepthWithin(text, maxDepth), within);
    }
};

QTEST_APPLESS_MAIN(TestJsonDepth)
#include "tst_json_depth.moc"
