// Every view shows data as plain text. Qt's Text, Label and the controls' labels guess rich text
// by default, so a collection named "Фото <img src=…>" would be drawn as markup (it crashed the
// drop-down that listed it, and would fetch the image). This scans every QML file of the
// application: an element of those types whose text is not a fixed literal must say
// `textFormat: Text.PlainText` (or, for a control, draw its own contentItem), and a ComboBox
// must draw its own delegate.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList kTextTypes{u"Text"_s, u"Label"_s};
const QStringList kControlTypes{u"MenuItem"_s,    u"ItemDelegate"_s,   u"CheckBox"_s,      u"RadioButton"_s,
                                u"Button"_s,      u"TabButton"_s,      u"RoundButton"_s,   u"ToolButton"_s,
                                u"Switch"_s,      u"SwitchDelegate"_s, u"CheckDelegate"_s, u"RadioDelegate"_s,
                                u"MenuBarItem"_s, u"DelayButton"_s};

// The text of an element's own properties: its block without the nested blocks.
QString ownProperties(const QString &source, qsizetype open, qsizetype *end) {
    int depth = 0;
    QString own;
    qsizetype i = open;
    for (; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == u'{') {
            ++depth;
            continue;
        }
        if (c == u'}') {
            if (--depth == 0) {
                break;
            }
            continue;
        }
        if (depth == 1) {
            own.append(c);
        }
    }
    *end = i;
    return own;
}

// The faults of one file, each "file:line Type".
QStringList faultsIn(const QString &path, const QString &source) {
    QStringList faults;
    static const QRegularExpression element(u"(?<![\\w.])([A-Z]\\w*)\\s*\\{"_s);
    static const QRegularExpression textBinding(u"(?:^|[;\\n])\\s*text\\s*:\\s*([^\\n;]+)"_s);
    static const QRegularExpression literal(u"^\\s*(\"[^\"]*\"|qsTr\\(\"[^\"]*\"\\))\\s*$"_s);
    for (auto match = element.globalMatch(source); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString type = found.captured(1);
        const bool isText = kTextTypes.contains(type);
        const bool isControl = kControlTypes.contains(type);
        if (!isText && !isControl && type != u"ComboBox"_s) {
            continue;
        }
        qsizetype end = 0;
        const QString own = ownProperties(source, found.capturedEnd() - 1, &end);
        const int line = static_cast<int>(source.left(found.capturedStart()).count(u'\n')) + 1;
        const QString where = path + u':' + QString::number(line) + u' ' + type;
        if (type == u"ComboBox"_s) {
            if (!own.contains(u"delegate:"_s)) {
                faults.append(where + u" (no delegate of its own)"_s);
            }
            continue;
        }
        const QRegularExpressionMatch text = textBinding.match(own);
        if (!text.hasMatch() || literal.match(text.captured(1)).hasMatch()) {
            continue;
        }
        const bool plain =
            own.contains(u"Text.PlainText"_s) || (isControl && own.contains(u"contentItem:"_s));
        if (!plain) {
            faults.append(where + u" shows "_s + text.captured(1).trimmed());
        }
    }
    return faults;
}

} // namespace

class TstQmlPlainText : public QObject {
    Q_OBJECT

private slots:
    void scannerFindsWhatItShould_data();
    void scannerFindsWhatItShould();
    void everyViewShowsDataAsPlainText();
};

void TstQmlPlainText::scannerFindsWhatItShould_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("faults");
    QTest::addRow("data in a Text") << u"Text { text: model.name }"_s << 1;
    QTest::addRow("plain Text") << u"Text {\n text: model.name\n textFormat: Text.PlainText\n}"_s << 0;
    QTest::addRow("literal") << u"Label { text: \"Отмена\" }"_s << 0;
    QTest::addRow("menu item with data") << u"MenuItem { text: modelData.name; onTriggered: go() }"_s << 1;
    QTest::addRow("menu item drawing its own text")
        << u"MenuItem { text: modelData.name\n contentItem: Text { text: parent.text; textFormat: Text.PlainText } }"_s
        << 0;
    QTest::addRow("nested format does not count")
        << u"Label { text: name\n Item { Text { text: \"x\"; textFormat: Text.PlainText } } }"_s << 1;
    QTest::addRow("combo box without delegate") << u"ComboBox { model: names }"_s << 1;
    QTest::addRow("combo box with delegate") << u"ComboBox { model: names; delegate: Row {} }"_s << 0;
}

void TstQmlPlainText::scannerFindsWhatItShould() {
    QFETCH(QString, source);
    QFETCH(int, faults);
    QCOMPARE(faultsIn(u"x.qml"_s, source).size(), faults);
}

void TstQmlPlainText::everyViewShowsDataAsPlainText() {
    QStringList faults;
    int files = 0;
    QDirIterator it(QStringLiteral(TAVRIN_SOURCE_DIR), {u"*.qml"_s}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        faults += faultsIn(path.mid(QStringLiteral(TAVRIN_SOURCE_DIR).size() + 1),
                           QString::fromUtf8(file.readAll()));
        ++files;
    }
    QVERIFY(files > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_APPLESS_MAIN(TstQmlPlainText)
#include "tst_qml_plain_text.moc"
