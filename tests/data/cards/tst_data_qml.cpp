// The QML face of the data layer: the singletons CardList and CardSelection are the scope's own
// objects (not copies QML made for itself), and the list model's roles read by name.

#include "backend_test_support.h"
#include "data/data_providers.h"
#include "platform/preferences.h"
#include "platform/state/provider_scope.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built data module into the test binary, so that `import Tavrin.Data` in the
// inline QML resolves without a plugin on disk.
Q_IMPORT_QML_PLUGIN(Tavrin_DataPlugin)

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;

class TstDataQml : public QObject {
    Q_OBJECT

private slots:
    void singletonsAreTheScopesObjects();
};

void TstDataQml::singletonsAreTheScopesObjects() {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(u"prefs.ini"_s));
    BackendClient::Options options;
    // The backend address is a local port, and refreshing is switched off; none of the checks
    // below wait on an answer from it.
    options.config.baseUrl = QUrl(u"http://127.0.0.1:9"_s);
    options.config.anonKey = u"anon"_s;
    options.autoRefresh = false;
    BackendClient client(options, preferences, std::make_unique<MemorySecretStore>());
    ProviderScope scope;
    // The scope is the parent, so it owns DataProviders. provideTo hands the providers' objects to
    // that scope, and the QML singletons must resolve to those same objects.
    auto *data = new DataProviders(client, &scope);
    data->provideTo(scope);
    Card card;
    card.id = "c-1";
    card.title = "Заголовок";
    card.tags = {"a", "b"};
    // One card goes straight into the model, so `rows` reads 1 and the role lookups at the end
    // have a row at index 0.
    data->cardList().items()->insert(0, card);

    QQmlEngine engine;
    // qrc:/qt/qml is the default resource prefix under which Qt 6 places QML modules; without it
    // the import fails and create() returns null.
    engine.addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Tavrin.Data
        QtObject {
            property var list: CardList
            property var selection: CardSelection
            property bool loading: CardList.status === CardList.Loading
            property int rows: CardList.items.count
            property bool selecting: CardSelection.selectionMode
        }
    )",
                      QUrl(u"qrc:/test.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // Comparing pointers proves that QML sees the very object the scope holds, not a second
    // instance.
    QCOMPARE(object->property("list").value<QObject *>(), &data->cardList());
    QCOMPARE(object->property("selection").value<QObject *>(), &data->cardSelection());
    // No load has been run, so the status is still Loading. This also shows that the enum value
    // can be read from QML.
    QVERIFY(object->property("loading").toBool());
    QCOMPARE(object->property("rows").toInt(), 1);
    // `selecting` is a binding, so it turning true shows that QML follows a change made on the C++
    // object.
    data->cardSelection().toggleCardSelection(u"c-1"_s);
    QVERIFY(object->property("selecting").toBool());

    // Roles are looked up by name through roleNames(), so the checks do not depend on the numbers
    // the model assigns to them.
    const QHash<int, QByteArray> roles = data->cardList().items()->roleNames();
    const QModelIndex first = data->cardList().items()->index(0);
    QCOMPARE(first.data(roles.key("cardId")).toString(), u"c-1"_s);
    QCOMPARE(first.data(roles.key("tags")).toStringList(), (QStringList{u"a"_s, u"b"_s}));
    // The QML object is destroyed here while the engine and the scope are still alive.
    object.reset();
}

QTEST_MAIN(TstDataQml)
#include "tst_data_qml.moc"
