// The card selection: each operation's new value, run as scripts from the initial value.

#include "data/selection/card_selection_notifier.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;

class TstCardSelection : public QObject {
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void copyKeepsOrReplacesIds();
};

// A script is a list of steps: "t:<id>" toggle, "a:<id,id,...>" select all, "s" start,
// "c" clear.
void TstCardSelection::operations_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<bool>("mode");
    QTest::addColumn<int>("changes");
    QTest::addRow("initial value") << QString() << QString() << false << 0;
    QTest::addRow("toggle while off selects and turns the mode on") << u"t:a"_s << u"a"_s << true << 1;
    QTest::addRow("toggle of the only id ends the mode") << u"t:a t:a"_s << u""_s << false << 2;
    QTest::addRow("toggle adds and removes") << u"t:a t:b t:a"_s << u"b"_s << true << 3;
    QTest::addRow("select all with an empty list ends the mode") << u"s t:a a:"_s << u""_s << false << 3;
    QTest::addRow("select all takes a repeated id once") << u"a:x,y,x"_s << u"x,y"_s << true << 1;
    QTest::addRow("select all replaces the ids") << u"t:a a:b,c"_s << u"b,c"_s << true << 2;
    QTest::addRow("start alone: mode without ids") << u"s"_s << u""_s << true << 1;
    QTest::addRow("start twice changes nothing the second time") << u"s s"_s << u""_s << true << 1;
    QTest::addRow("clear, start, then toggle") << u"a:a c s t:b"_s << u"b"_s << true << 4;
    QTest::addRow("clear empties and ends") << u"a:a,b c"_s << u""_s << false << 2;
}

void TstCardSelection::operations() {
    QFETCH(QString, script);
    QFETCH(QString, ids);
    QFETCH(bool, mode);
    QFETCH(int, changes);
    CardSelectionNotifier selection(nullptr);
    QSignalSpy changed(&selection, &ProviderBase::changed);
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QString argument = step.mid(2);
        switch (step.at(0).toLatin1()) {
        case 't':
            selection.toggleCardSelection(argument);
            break;
        case 'a':
            selection.selectAllCards(argument.split(u',', Qt::SkipEmptyParts));
            break;
        case 's':
            selection.startCardSelection();
            break;
        case 'c':
            selection.clearCardSelection();
            break;
        default:
            QFAIL("unknown step");
        }
    }
    QCOMPARE(selection.selectedIds().join(u','), ids);
    QCOMPARE(selection.selectionMode(), mode);
    QCOMPARE(changed.count(), changes);
}

void TstCardSelection::copyKeepsOrReplacesIds() {
    const CardSelection start{{"a", "b"}, false};
    QCOMPARE(copyCardSelectionWith(start, true), (CardSelection{{"a", "b"}, true}));
    QCOMPARE(copyCardSelectionWith(start, false, std::set<std::string>{}), (CardSelection{{}, false}));
}

QTEST_GUILESS_MAIN(TstCardSelection)
#include "tst_card_selection.moc"
