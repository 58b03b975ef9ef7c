// The organisation's shared data against the local backend: the collection list and its patches
// (a refused write keeps the list and is reported), the expanded set in the preferences, the tag
// procedures behind the tags page, the rule list, auto-tags on a new card, and applying all rules
// (one call per matching rule, never onto another user's card).

#include "card_list_fixture.h"
#include "data/auto_tags/apply_rules.h"
#include "support/run_to_end.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;
using namespace tavrin::test;
using Json = nlohmann::ordered_json;

namespace {

// Each rule that is applied shows up as one request on this RPC, which is how the last test counts
// calls per rule.
const QByteArray kAppend = QByteArrayLiteral("POST /rest/v1/rpc/append_tags_to_bookmarks");

// The collection has no id; the tests read the stored id from what the create call returns.
Collection newCollection(const std::string &name, std::optional<std::string> parent = std::nullopt) {
    Collection c;
    c.name = name;
    c.parentId = std::move(parent);
    return c;
}

// Reads peek().value() without checking it, so the list must already be loaded.
QStringList names(const CollectionListNotifier &list) {
    QStringList out;
    for (const Collection &c : list.peek().value()) {
        out << QString::fromStdString(c.name);
    }
    return out;
}

AutoTagRule domainRule(const std::string &name, const std::string &domain, std::vector<std::string> tags) {
    AutoTagRule rule;
    rule.name = name;
    rule.conditions = {{RuleField::domain, RuleOperator::equals, domain}};
    rule.tags = std::move(tags);
    return rule;
}

// Reads one row's tags. A failed read gives an empty vector, which looks the same as a card with
// no tags.
std::vector<std::string> tagsOf(BackendClient &client, const std::string &id) {
    const auto rows = runToEnd(client.from(QStringLiteral("bookmarks"))
                                   .select(QStringLiteral("tags"))
                                   .eq(QStringLiteral("id"), QString::fromStdString(id))
                                   .single());
    return rows.value ? rows.value->at("tags").get<std::vector<std::string>>() : std::vector<std::string>{};
}

} // namespace

class TstOrganisationDataE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void collectionWritesPatchTheList();
    void collectionsKeepTheirOrderAfterAnEdit();
    void refusedWritesKeepTheListAndAreReported();
    void publishingSetsAndClearsTheSlug();
    void expandedSetIsStored();
    void tagsRenameAndDelete();
    void failedTagWriteIsTheErrorStateUntilReload();
    void ruleListWrites();
    void newCardGetsAutoTagsEvenBeforeRulesLoaded();
    void applyAllRulesTouchesOnlyOwnCards();

private:
    LocalBackend m_backend;
};

void TstOrganisationDataE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
}

void TstOrganisationDataE2e::collectionWritesPatchTheList() {
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-collections"), 0);
    CollectionListNotifier &list = fixture->data->collectionList();
    // acquire() and value() come before the wait, which ends once peek() is no longer loading.
    // release() at the end pairs with acquire().
    list.acquire();
    list.value();
    QVERIFY(waitFor([&list] { return !list.peek().isLoading(); }));
    QVERIFY(!list.peek().hasError());
    // An account with no collections yields an empty list that is not in the error state.
    QVERIFY(list.peek().value().empty()); // no collections is data, not an error

    const auto parent = runToEnd(list.createCollection(newCollection("Работа")));
    // The outer value means the call completed; the inner optional holds the created collection,
    // and it is empty when the backend refused the write (see the refused create below).
    QVERIFY(parent.value && *parent.value);
    const auto child = runToEnd(list.createCollection(newCollection("Проекты", (*parent.value)->id)));
    QVERIFY(child.value && *child.value);
    QCOMPARE(names(list), (QStringList{u"Работа"_s, u"Проекты"_s}));
    // The child is patched into the list with its parent's id, second after the parent.
    QCOMPARE(list.peek().value()[1].parentId, std::optional<std::string>((*parent.value)->id));

    Collection renamed = **child.value;
    renamed.name = "Проекты 2026";
    QVERIFY(runToEnd(list.updateCollection(renamed)).value);
    // The rename is patched in place: the child keeps its position.
    QCOMPARE(names(list), (QStringList{u"Работа"_s, u"Проекты 2026"_s}));

    // Deleting the parent lifts its child to the top level, as the backend does.
    const auto deleted = runToEnd(list.deleteCollection((*parent.value)->id));
    QVERIFY(deleted.value && *deleted.value);
    QCOMPARE(names(list), (QStringList{u"Проекты 2026"_s}));
    QVERIFY(!list.peek().value()[0].parentId);
    // Reloading from the backend gives the same name and no parent, so the local patch matches
    // what the backend stored.
    runTask(list.loadCollectionsAsync());
    QCOMPARE(names(list), (QStringList{u"Проекты 2026"_s}));
    QVERIFY(!list.peek().value()[0].parentId);
    list.release();
}

// Collections of the same sort order come in the order they were made, however the rows were
// edited since (an edited row moves in the table, so a read ordered by sort order alone moved it).
void TstOrganisationDataE2e::collectionsKeepTheirOrderAfterAnEdit() {
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-order"), 0);
    const CollectionRepository &repository = fixture->data->collectionRepository();
    QStringList made;
    std::vector<Collection> created;
    // None of these sets a sort order, so all four share one, and only creation order can decide
    // between them.
    for (const char *name : {"Первая", "Вторая", "Третья", "Четвёртая"}) {
        const auto stored = runToEnd(repository.createCollection(newCollection(name)));
        QVERIFY2(stored.value, stored.error.c_str());
        created.push_back(*stored.value);
        made << QString::fromUtf8(name);
    }
    // The first and third collections are edited, so that a read moving edited rows would visibly
    // change the order.
    for (const std::size_t edited : {std::size_t(0), std::size_t(2)}) {
        Collection renamed = created[edited];
        renamed.description = "изменено";
        QVERIFY(runToEnd(repository.updateCollection(renamed)).value);
    }
    const auto read = runToEnd(repository.fetchCollections());
    QVERIFY2(read.value, read.error.c_str());
    QStringList order;
    for (const Collection &c : *read.value) {
        order << QString::fromStdString(c.name);
    }
    // The read order matches the creation order despite the two edits.
    QCOMPARE(order, made);
}

void TstOrganisationDataE2e::refusedWritesKeepTheListAndAreReported() {
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-refused"), 0);
    CollectionListNotifier &list = fixture->data->collectionList();
    QStringList reported;
    // Every failed write is reported through this callback; the test collects the texts to check
    // their count and wording.
    list.setFailureReporter([&reported](const QString &text) { reported << text; });
    runTask(list.loadCollectionsAsync());
    QVERIFY(runToEnd(list.createCollection(newCollection("Одна"))).value);

    // A parent that does not exist, an id that does not exist.
    const auto refusedCreate =
        runToEnd(list.createCollection(newCollection("Сирота", "00000000-0000-4000-8000-000000000001")));
    // The create did not fail as a task, but came back empty, and it is reported rather than put
    // into the list.
    QVERIFY(refusedCreate.value && !*refusedCreate.value);
    Collection ghost = newCollection("Призрак");
    ghost.id = "00000000-0000-4000-8000-000000000002";
    const auto refusedUpdate = runToEnd(list.updateCollection(ghost));
    QVERIFY(refusedUpdate.value && !*refusedUpdate.value);

    // Refused writes leave the list out of the error state and unchanged, with only the first
    // collection in it.
    QVERIFY(!list.peek().hasError());
    QCOMPARE(names(list), (QStringList{u"Одна"_s}));
    // Exactly one report per refused write.
    QCOMPARE(reported.size(), 2);
    QVERIFY2(reported[0].startsWith(QStringLiteral("Не удалось создать коллекцию")), qPrintable(reported[0]));
    // Under the row rules an id that does not exist and one the user may not change look alike.
    QCOMPARE(reported[1], QStringLiteral("Нет прав на это изменение: оно не сохранено."));

    // A failed load is the error state; loading again brings the list back.
    fixture->relay->addRule({QByteArrayLiteral("GET /rest/v1/collections"), {}, true});
    runTask(list.loadCollectionsAsync());
    QVERIFY(list.peek().hasError());
    fixture->relay->clearRules();
    // With the rule cleared, a new load replaces the error state with the list.
    runTask(list.loadCollectionsAsync());
    QCOMPARE(names(list), (QStringList{u"Одна"_s}));
}

void TstOrganisationDataE2e::publishingSetsAndClearsTheSlug() {
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-publish"), 0);
    CollectionListNotifier &list = fixture->data->collectionList();
    runTask(list.loadCollectionsAsync());
    const auto created = runToEnd(list.createCollection(newCollection("Открытая")));
    const std::string id = (*created.value)->id;
    const auto slug = runToEnd(list.makeCollectionPublic(id));
    // The returned slug must not be empty; the list entry is then patched with the same slug and
    // marked public.
    QVERIFY2(slug.value && !slug.value->empty(), slug.error.c_str());
    QVERIFY(list.find(id)->isPublic);
    QCOMPARE(list.find(id)->publicSlug, std::optional<std::string>(*slug.value));
    // Calls that run through runTask return an error string, which is empty on success.
    QVERIFY(runTask(list.makeCollectionPrivate(id)).empty());
    QVERIFY(!list.find(id)->isPublic);
    QVERIFY(!list.find(id)->publicSlug);
    // Failures reach the caller and change nothing.
    const std::string failure = runTask(list.makeCollectionPrivate("00000000-0000-4000-8000-000000000003"));
    QVERIFY2(
        QString::fromStdString(failure).startsWith(QStringLiteral("Failed to make collection private: ")),
        failure.c_str());
}

void TstOrganisationDataE2e::expandedSetIsStored() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
        Preferences preferences(file);
        ExpandedCollectionsNotifier expanded(preferences);
        QVERIFY(expanded.value().isEmpty());
        runTask(expanded.toggleExpanded(QStringLiteral("a")));
        runTask(expanded.toggleExpanded(QStringLiteral("b")));
        runTask(expanded.toggleExpanded(QStringLiteral("a")));
        runTask(expanded.toggleExpanded(QStringLiteral("a")));
        // Toggling a, b, a, a adds a, adds b, removes a and adds a again; a re-added id goes to
        // the end, so the result is b then a.
        QCOMPARE(expanded.value(), (QStringList{u"b"_s, u"a"_s}));
    }
    {
        Preferences preferences(file);
        ExpandedCollectionsNotifier expanded(preferences);
        // The second notifier loads from the same file, and the test waits until the stored pair
        // shows up.
        QVERIFY(waitFor([&expanded] { return !expanded.value().isEmpty(); }));
        QCOMPARE(expanded.value(), (QStringList{u"b"_s, u"a"_s}));
        runTask(expanded.collapseAll());
        QVERIFY(expanded.value().isEmpty());
    }
    Preferences preferences(file);
    // The "?" fallback tells a missing key apart from a stored empty list; the comparison shows
    // that collapseAll wrote an empty list.
    QCOMPARE(preferences.getStringList(QStringLiteral("expanded_collections")).value_or(QStringList{u"?"_s}),
             QStringList());
}

void TstOrganisationDataE2e::tagsRenameAndDelete() {
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-tags"), 0);
    Json rows = Json::array();
    // These rows set only title, url and tags; the second row shares "qt" with the first, so it
    // counts twice.
    rows.push_back({{"title", "one"}, {"url", "https://a.test/1"}, {"tags", {"qt", "c++"}}});
    rows.push_back({{"title", "two"}, {"url", "https://a.test/2"}, {"tags", {"qt"}}});
    rows.push_back({{"title", "three"}, {"url", "https://a.test/3"}, {"tags", {"old"}}});
    const auto ids = fixture->account->insertCards(rows);
    TagUsageNotifier &tags = fixture->data->tagUsage();
    // Building the notifier leaves it loading; nothing is read until loadTagsAsync runs.
    QVERIFY(tags.value().isLoading()); // building fetches nothing
    runTask(tags.loadTagsAsync());
    QCOMPARE(tags.value().value(), (std::vector<TagUsage>{{"qt", 2}, {"c++", 1}, {"old", 1}}));

    const std::optional<QString> target = tagRenameTarget(QStringLiteral("old"), QStringLiteral("  new  "));
    // The new name is trimmed of surrounding spaces before it is used.
    QCOMPARE(target, std::optional<QString>(QStringLiteral("new")));
    runTask(tags.renameTagAsync("old", target->toStdString()));
    // The renamed tag keeps its count of 1 and its place after "c++", and the card itself now
    // carries "new".
    QCOMPARE(tags.value().value(), (std::vector<TagUsage>{{"qt", 2}, {"c++", 1}, {"new", 1}}));
    QCOMPARE(tagsOf(fixture->account->client(), ids[2]), std::vector<std::string>{"new"});

    runTask(tags.deleteTagAsync("qt"));
    QCOMPARE(tags.value().value(), (std::vector<TagUsage>{{"c++", 1}, {"new", 1}}));
    // Deleting "qt" removes it from both cards; the first card keeps only "c++".
    QCOMPARE(tagsOf(fixture->account->client(), ids[0]), std::vector<std::string>{"c++"});
}

void TstOrganisationDataE2e::failedTagWriteIsTheErrorStateUntilReload() {
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-tags-fail"), 0);
    TagUsageNotifier &tags = fixture->data->tagUsage();
    runTask(tags.loadTagsAsync());
    QVERIFY(!tags.value().hasError());
    fixture->relay->addRule({QByteArrayLiteral("/rpc/delete_tag"), {}, true});
    runTask(tags.deleteTagAsync("x"));
    // A failed tag write puts the notifier into the error state with a Russian message prefix, and
    // only a reload leaves that state.
    QVERIFY(tags.value().hasError());
    QVERIFY(tags.value().errorText().startsWith(QStringLiteral("Не удалось удалить тег: ")));
    fixture->relay->clearRules();
    runTask(tags.loadTagsAsync());
    QVERIFY(!tags.value().hasError());
}

void TstOrganisationDataE2e::ruleListWrites() {
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-rules"), 0);
    AutoTagRuleListNotifier &rules = fixture->data->autoTagRuleList();
    runTask(rules.loadAutoTagRulesAsync());
    QVERIFY(rules.peek().value().empty());
    AutoTagRule rule = domainRule("Qt", "qt.io", {"qt"});
    // The rule is saved under the account's own user id.
    rule.userId = fixture->account->userId().toStdString();
    QVERIFY(runTask(rules.saveNewRule(rule)).empty());
    QCOMPARE(rules.peek().value().size(), std::size_t(1));
    const std::string id = rules.peek().value()[0].id;
    QVERIFY(!id.empty());
    // The enabled-rules view follows the list: one rule now, none after it is switched off.
    QCOMPARE(fixture->data->enabledAutoTagRules().value().size(), std::size_t(1));

    QVERIFY(runTask(rules.toggleRuleEnabled(id)).empty());
    QVERIFY(!rules.peek().value()[0].enabled);
    QVERIFY(fixture->data->enabledAutoTagRules().value().empty());
    // An unknown id returns the text "rule not found" as the error.
    QCOMPARE(runTask(rules.toggleRuleEnabled("no-such-rule")), std::string("rule not found"));

    AutoTagRule edited = rules.peek().value()[0];
    edited.name = "Qt docs";
    QVERIFY(runTask(rules.saveEditedRule(edited)).empty());
    QCOMPARE(rules.peek().value()[0].name, std::string("Qt docs"));
    QVERIFY(runTask(rules.deleteRule(id)).empty());
    QVERIFY(rules.peek().value().empty());
    runTask(rules.loadAutoTagRulesAsync());
    // Reloading from the backend confirms that the delete was stored, not only patched locally.
    QVERIFY(rules.peek().value().empty());
}

void TstOrganisationDataE2e::newCardGetsAutoTagsEvenBeforeRulesLoaded() {
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-autotag"), 0);
    BackendClient &client = fixture->account->client();
    // The rule is written through the client directly, so the rule-list notifier has never read
    // it.
    Json rule = autoTagRuleToJson(domainRule("Qt", "qt.io", {"qt", "docs"}));
    rule["user_id"] = fixture->account->userId().toStdString();
    QVERIFY(runToEnd(client.from(QStringLiteral("auto_tag_rules")).insert(rule).execute()).error.empty());

    // The rule list has never been read: adding the card waits for it.
    QVERIFY(fixture->data->autoTagRuleList().peek().isLoading());
    Card card;
    card.url = "https://www.qt.io/download";
    card.title = "Download";
    card.tags = {"docs", "mine"};
    const auto added = runToEnd(fixture->list().addCardAsync(card));
    QVERIFY2(added.value && *added.value, added.error.c_str());
    // The card keeps its own tags in order, "qt" is appended, and "docs", which the card already
    // has, is not added twice.
    QCOMPARE((*added.value)->tags, (std::vector<std::string>{"docs", "mine", "qt"}));
}

void TstOrganisationDataE2e::applyAllRulesTouchesOnlyOwnCards() {
    // Another user shares a collection with this one, as editor, and keeps a matching card in it.
    const auto owner = TestAccount::create(m_backend, QStringLiteral("org-apply-owner"));
    const auto fixture = CardListFixture::create(m_backend, QStringLiteral("org-apply"), 0);
    // The collection belongs to the other account, which then invites this account's email as an
    // editor.
    const std::string sharedId = owner->insertCollection("Общая");
    const auto invited = runToEnd(owner->client()
                                      .rpc(QStringLiteral("invite_collaborator"),
                                           Json{{"p_collection_id", sharedId},
                                                {"p_email", fixture->account->email().toStdString()},
                                                {"p_role", "editor"}})
                                      .execute());
    QVERIFY2(invited.value, invited.error.c_str());
    // The foreign card's url is on qt.io, so the "qt" rule would match it if cards of other users
    // were considered.
    const auto foreign = owner->insertCards(
        Json::array({{{"title", "Qt"}, {"url", "https://qt.io/x"}, {"collection_id", sharedId}}}));

    Json rows = Json::array();
    for (int i = 0; i < 5; ++i) {
        // Cards 0, 2 and 4 are on qt.io and cards 1 and 3 on kde.org; all five already carry
        // "keep".
        rows.push_back({{"title", "card " + std::to_string(i)},
                        {"url", i % 2 == 0 ? "https://qt.io/" + std::to_string(i) : "https://kde.org/"},
                        {"tags", {"keep"}}});
    }
    const auto own = fixture->account->insertCards(rows);
    std::vector<AutoTagRule> ruleList{domainRule("none", "nowhere.test", {"n"}),
                                      domainRule("qt", "qt.io", {"qt"}),
                                      domainRule("any", "kde.org", {"kde", "keep"})};
    // The "none" rule is enabled but matches no card.
    ruleList[0].enabled = true;
    const int before = fixture->relay->countRequests(kAppend);
    const auto applied = runToEnd(applyRulesToUserCards(fixture->data->cardRepository(),
                                                        fixture->data->autoTagRuleRepository(), ruleList,
                                                        fixture->account->userId()));
    QVERIFY2(applied.value, applied.error.c_str());
    // 2 and 5 agree with two rules finding cards and 3 + 2 = 5 of the user's cards being matched.
    QCOMPARE(*applied.value, (RulesAppliedCount{2, 5}));
    // Only the two rules with matches reach the append RPC; the rule with no match makes no call.
    QCOMPARE(fixture->relay->countRequests(kAppend) - before, 2);
    QCOMPARE(tagsOf(fixture->account->client(), own[0]), (std::vector<std::string>{"keep", "qt"}));
    // The kde.org card already had "keep", so only "kde" is added.
    QCOMPARE(tagsOf(fixture->account->client(), own[1]), (std::vector<std::string>{"keep", "kde"}));
    // The shared card of the other user, read through its owner, has still no tags.
    QCOMPARE(tagsOf(owner->client(), foreign[0]), std::vector<std::string>{});
}

QTEST_GUILESS_MAIN(TstOrganisationDataE2e)
#include "tst_organisation_data_e2e.moc"
