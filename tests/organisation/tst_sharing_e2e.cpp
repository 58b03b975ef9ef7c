// Sharing against the local backend with three users: the owner creates, edits and deletes a
// collection through the edit dialog's state (a refused save keeps the dialog's input), shares it
// with a second user as viewer, who sees it arrive by the realtime membership signal and may not
// change its cards until promoted to editor; a third user joins by an invite link; a public link
// shows the cards to a signed-out visitor until it is switched off; removing a member and
// deleting the collection take it away from the others without a reload.

#include "backend_test_support.h"
#include "cards/core/selection/bulk_card_actions.h"
#include "common/qml/snack_bar_controller.h"
#include "data/auth/auth_service.h"
#include "data/auth/auth_state_provider.h"
#include "data/data_providers.h"
#include "data/sharing/sharing_providers.h"
#include "organisation/core/collection_edit_dialog_state.h"
#include "organisation/sharing/collaborators_section_state.h"
#include "organisation/sharing/collection_page_state.h"
#include "organisation/sharing/invite_link_section_state.h"
#include "organisation/sharing/invite_page_state.h"
#include "organisation/sharing/public_collection_page_state.h"
#include "organisation/sharing/share_dialog_state.h"
#include "platform/backend/rest_builder.h"
#include "platform/preferences.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Base address the share, invite and public-link states build links from; the tests check that
// links start with this base plus "/invite/" or "/public/" and treat the rest of the link as the
// token or slug.
const QUrl kSiteBase(u"https://tavrin.example"_s);

// One signed-in user with the application's providers on top of their client.
struct Member {
    // Owns the test account and its BackendClient, which every later provider takes by reference;
    // members are destroyed in reverse declaration order, so the account goes last.
    std::unique_ptr<TestAccount> account;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<AuthStateProvider> authState;
    std::unique_ptr<CurrentUserProvider> user;
    std::unique_ptr<DataProviders> data;
    std::unique_ptr<SharingProviders> sharing;
    std::unique_ptr<SnackBarController> snackBars;
    // Text of each snack bar the member was shown, appended by the handler set up in create();
    // tests compare messages.last() or the list's size.
    QStringList messages;

    // Builds the provider chain in dependency order: auth and data on the account's client,
    // authState on auth, user on authState and auth, and sharing on the client, user and data's
    // collection list. Each step needs the earlier objects to exist already.
    static std::unique_ptr<Member> create(const LocalBackend &backend, const QString &tag) {
        auto member = std::make_unique<Member>();
        member->account = TestAccount::create(backend, tag);
        BackendClient &client = member->account->client();
        member->auth = std::make_unique<AuthService>(client, QUrl());
        member->authState = std::make_unique<AuthStateProvider>(*member->auth);
        member->user = std::make_unique<CurrentUserProvider>(*member->authState, *member->auth);
        member->data = std::make_unique<DataProviders>(client);
        member->sharing =
            std::make_unique<SharingProviders>(client, *member->user, member->data->collectionList());
        member->snackBars = std::make_unique<SnackBarController>(nullptr);
        // The controller is also the connection's context, so the handler goes away with it; text
        // is recorded only while the bar is visible, so hiding it adds nothing.
        QObject::connect(member->snackBars.get(), &SnackBarController::currentChanged,
                         member->snackBars.get(), [m = member.get()] {
                             if (m->snackBars->visible()) {
                                 m->messages << m->snackBars->text();
                             }
                         });
        return member;
    }

    // Releases sharing, then data, before the remaining members are destroyed. Sharing holds
    // data's collection list and the user provider, so it goes while both, the snack bar
    // controller and the auth chain still exist.
    ~Member() {
        sharing.reset();
        data.reset();
    }

    CollectionListNotifier &collections() const { return data->collectionList(); }
    QString id() const { return account->userId(); }
    QString email() const { return account->email(); }
    // Reads the member's current collection list only; changes arrive asynchronously, so tests
    // poll this through waitFor instead of reading it once.
    bool sees(const std::string &collectionId) const { return collections().find(collectionId).has_value(); }
    // Both handlers append the text to copied, and share then returns false. The tests read
    // copied.last() to get the link a section state handed over.
    ShareTargets targets() {
        ShareTargets targets;
        targets.copy = [this](const QString &text) { copied << text; };
        targets.share = [this](const QString &text, const QString &) {
            copied << text;
            return false;
        };
        return targets;
    }
    // Every text given to the copy or share handler of targets(), in order.
    QStringList copied;
    // The ids the move dialog of the selection bar offers.
    QStringList moveTargetIds() {
        // A fresh BulkCardActions on each call, so the result follows the member's collection list
        // and canEditCard at that moment; after a membership change the answer can differ between
        // calls.
        BulkCardActions actions({.collections = &collections(), .canEdit = &sharing->canEditCard()});
        QStringList ids;
        for (const QVariant &target : actions.moveTargets()) {
            ids << target.toMap().value(u"id"_s).toString();
        }
        return ids;
    }
};

// Sources is filled positionally, so these pointers must follow the order its fields are declared
// in.
CollectionPageState::Sources pageSources(Member &m) {
    return {&m.collections(),         &m.sharing->sharedWithMe(),    m.user.get(),
            &m.sharing->repository(), &m.data->collectionViewMode(), m.snackBars.get()};
}

} // namespace

// QtTest runs the private slots in the order they are declared, and they build on each other's
// state. The first test creates the collection and its cards. The second user is a viewer before
// being promoted and is later removed. Removal expects two collaborators because the third user
// joined through the invite link.
class TstSharingE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialogCreatesEditsAndKeepsARefusedSave();
    void dialogOpenedDuringAReloadEditsItsCollection();
    void viewerSeesTheCollectionArriveAndMayNotEdit();
    void promotedToEditorMayEdit();
    void inviteOfAnUnknownAddressFallsBackToALink();
    void inviteLinkAcceptedByAThirdUser();
    void publicLinkShowsCardsSignedOutUntilSwitchedOff();
    void removedMemberLosesTheCollection();
    void memberLeavesTheCollection();
    void deletedCollectionLeavesEveryMember();

private:
    // Assigned in initTestCase from the environment; every Member's account is created against it.
    LocalBackend m_backend;
    std::unique_ptr<Member> m_owner;
    std::unique_ptr<Member> m_second;
    std::unique_ptr<Member> m_third;
    // Id of the collection created in the first test, taken from the saved signal, and used by
    // every later test.
    std::string m_collectionId;
    // Ids of the three cards inserted into the collection; the viewer and editor tests try to
    // update the first one.
    std::vector<std::string> m_cardIds;
};

// Creates the three users and then, for each, acquires and reads the collection list and the
// shared-with-me list. A second loop waits until each user's membership channel is subscribed and
// their collection list holds a value. Later tests can then expect shares to arrive without a
// manual reload.
void TstSharingE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_owner = Member::create(m_backend, u"share-owner"_s);
    m_second = Member::create(m_backend, u"share-second"_s);
    m_third = Member::create(m_backend, u"share-third"_s);
    for (Member *m : {m_owner.get(), m_second.get(), m_third.get()}) {
        m->collections().acquire();
        m->collections().value();
        // The side panel watches the shared collections for the whole run.
        m->sharing->sharedWithMe().acquire();
        m->sharing->sharedWithMe().value();
    }
    for (Member *m : {m_owner.get(), m_second.get(), m_third.get()}) {
        QVERIFY(waitFor([m] {
            return m->sharing->myMembershipChanges().isSubscribed() && m->collections().peek().hasValue();
        }));
        // The channel name is built from the user's own id, so each user listens only for changes
        // to their own memberships.
        QCOMPARE(m->sharing->myMembershipChanges().channelName(), u"collab_me_"_s + m->id());
    }
}

// Tears the users down in reverse order of creation, while m_backend still exists.
void TstSharingE2e::cleanupTestCase() {
    m_third.reset();
    m_second.reset();
    m_owner.reset();
}

void TstSharingE2e::dialogCreatesEditsAndKeepsARefusedSave() {
    CollectionEditDialogState dialog(&m_owner->collections(), m_owner->user.get());
    QSignalSpy saved(&dialog, &CollectionEditDialogState::saved);
    // An empty id puts the dialog in create mode, which the title and save label reflect.
    dialog.setCollectionId(QString());
    QCOMPARE(dialog.title(), u"Новая коллекция"_s);
    QCOMPARE(dialog.saveLabel(), u"Создать"_s);

    // Blank: nothing happens.
    dialog.setName(u"   "_s);
    // value_or(true) makes the check fail when saveAsync yields no value, so a blank name must
    // give an explicit false, emit nothing and set no error text.
    QVERIFY(!runToEnd(dialog.saveAsync()).value.value_or(true));
    QCOMPARE(saved.count(), 0);
    QVERIFY(dialog.errorText().isEmpty());

    // A parent the backend refuses: the dialog keeps what was typed and says why.
    dialog.setName(u"Общая папка"_s);
    dialog.setDescription(u"Для чтения"_s);
    dialog.setColorText(u"#10b981"_s);
    dialog.setIconName(u"school"_s);
    dialog.setParentId(u"00000000-0000-4000-8000-000000000000"_s);
    QVERIFY(!runToEnd(dialog.saveAsync()).value.value_or(true));
    QCOMPARE(saved.count(), 0);
    QVERIFY2(dialog.errorText().startsWith(u"Не удалось создать коллекцию."_s),
             qPrintable(dialog.errorText()));
    // After the refused save the typed fields are unchanged and saving is false again, so the same
    // dialog can retry once the parent is cleared.
    QCOMPARE(dialog.name(), u"Общая папка"_s);
    QCOMPARE(dialog.description(), u"Для чтения"_s);
    QVERIFY(!dialog.saving());

    dialog.setParentId(QString());
    // Here value_or(false) requires an explicit true; saved then carries the new collection's id
    // as its first argument.
    QVERIFY(runToEnd(dialog.saveAsync()).value.value_or(false));
    QCOMPARE(saved.count(), 1);
    m_collectionId = saved.at(0).at(0).toString().toStdString();
    QVERIFY(!m_collectionId.empty());
    // The list already holds the new collection, so color and icon can be checked at once.
    const std::optional<Collection> created = m_owner->collections().find(m_collectionId);
    QVERIFY(created);
    QCOMPARE(created->color, std::string("#10b981"));
    QCOMPARE(created->icon, std::string("school"));

    // Editing through the dialog: the list follows.
    CollectionEditDialogState edit(&m_owner->collections(), m_owner->user.get());
    // Setting an existing id switches the dialog to edit mode and fills the name from the list.
    edit.setCollectionId(QString::fromStdString(m_collectionId));
    QCOMPARE(edit.title(), u"Изменить коллекцию"_s);
    QCOMPARE(edit.name(), u"Общая папка"_s);
    // The collection itself is never its own parent.
    for (const QVariant &option : edit.parentOptionList()) {
        QVERIFY(option.toMap().value(u"id"_s).toString() != QString::fromStdString(m_collectionId));
    }
    edit.setName(u"Общее чтение"_s);
    QVERIFY(runToEnd(edit.saveAsync()).value.value_or(false));
    QCOMPARE(m_owner->collections().find(m_collectionId)->name, std::string("Общее чтение"));

    // Three rows from cardRow are tied to the new collection; insertCards returns their ids, in
    // the owner's account.
    Json rows = Json::array();
    for (int i = 0; i < 3; ++i) {
        Json row = cardRow(i, "shared card " + std::to_string(i));
        row["collection_id"] = m_collectionId;
        rows.push_back(row);
    }
    m_cardIds = m_owner->account->insertCards(rows);
    QCOMPARE(m_cardIds.size(), std::size_t(3));
    // The owner's own collection is editable without any sharing entry.
    QVERIFY(m_owner->sharing->canEditCard().canEditCardIn(m_collectionId));
}

// The edit dialog opened while the list is read again edits its collection once the list is in;
// it never turns into "Новая коллекция" and never creates a second one.
void TstSharingE2e::dialogOpenedDuringAReloadEditsItsCollection() {
    CollectionListNotifier &collections = m_owner->collections();
    // The size before the reload later proves that the save edited the collection and created
    // none.
    const std::size_t before = collections.value().value().size();
    const std::string name = collections.find(m_collectionId)->name;
    // Starts a reload; the list reports loading until it returns, which is the window the dialog
    // is opened in.
    collections.loadCollectionsAsync();
    QVERIFY(collections.value().isLoading());

    CollectionEditDialogState edit(&collections, m_owner->user.get());
    edit.setCollectionId(QString::fromStdString(m_collectionId));
    QCOMPARE(edit.title(), u"Изменить коллекцию"_s);
    QVERIFY(!runToEnd(edit.saveAsync()).value.value_or(true)); // nothing to save from yet
    QTRY_VERIFY(!collections.value().isLoading());
    // Once loading ends, the dialog picks up the name from the list without its id being set
    // again.
    QCOMPARE(edit.name(), QString::fromStdString(name));
    edit.setName(QString::fromStdString(name) + u" 2"_s);
    QVERIFY(runToEnd(edit.saveAsync()).value.value_or(false));
    QCOMPARE(collections.value().value().size(), before);
    QCOMPARE(collections.find(m_collectionId)->name, name + " 2");
    // Restores the name, because later tests expect the title "Общее чтение".
    edit.setName(QString::fromStdString(name));
    QVERIFY(runToEnd(edit.saveAsync()).value.value_or(false));
}

void TstSharingE2e::viewerSeesTheCollectionArriveAndMayNotEdit() {
    QVERIFY(!m_second->sees(m_collectionId));
    QVERIFY(!m_second->sharing->canEditCard().canEditCardIn(m_collectionId));

    // The owner's collaborator section uses the owner's snack bars and copy targets, so messages
    // and links land in m_owner.
    CollaboratorsSectionState members({m_owner->sharing.get(), &m_owner->collections(),
                                       m_owner->snackBars.get(), kSiteBase, m_owner->targets()});
    members.setCollectionId(QString::fromStdString(m_collectionId));
    QVERIFY(waitFor([&] { return members.status() == CollaboratorsSectionState::Ready; }));
    // A freshly created collection lists no collaborators, so the count starts at zero.
    QCOMPARE(members.collaborators().size(), 0);
    // Waits for the collection's collaborator stream to subscribe, so the row added by the invite
    // is seen through it.
    QVERIFY(waitFor([&] {
        const auto *stream =
            m_owner->sharing->findCollaboratorChanges(QString::fromStdString(m_collectionId));
        return stream && stream->isSubscribed();
    }));

    // The address is padded with spaces; the snack text shows it bare, so the invite trims the
    // input.
    members.setEmail(u"  "_s + m_second->email() + u" "_s);
    // Index 0 gives the viewer role, as the role label checked below shows; index 1 gives editor
    // in the next test.
    members.setRoleIndex(0);
    runTask(members.inviteAsync());
    QCOMPARE(m_owner->messages.last(), u"Приглашён: "_s + m_second->email());
    // A successful invite clears the email field and ends busy before inviteAsync's task finishes.
    QVERIFY(members.email().isEmpty());
    QVERIFY(!members.busy());
    QVERIFY(waitFor([&] { return members.collaborators().size() == 1; }));
    QCOMPARE(members.collaborators().at(0).toMap().value(u"roleLabel"_s).toString(), u"читатель"_s);

    // No reload by hand: the membership signal brings it.
    QVERIFY(waitFor([&] { return m_second->sees(m_collectionId); }));
    QVERIFY(waitFor([&] {
        return m_second->sharing->sharedWithMe().roleOf(m_collectionId) == CollaboratorRole::viewer;
    }));
    // The viewer may not edit cards in the shared collection, while cards outside any collection
    // stay editable.
    QVERIFY(!m_second->sharing->canEditCard().canEditCardIn(m_collectionId));
    QVERIFY(m_second->sharing->canEditCard().canEditCardIn(std::nullopt));
    // A viewer is not offered the collection to move cards into; "Без коллекции" stays.
    QVERIFY(!m_second->moveTargetIds().contains(QString::fromStdString(m_collectionId)));
    QVERIFY(m_second->moveTargetIds().contains(QString()));
    QVERIFY(m_owner->moveTargetIds().contains(QString::fromStdString(m_collectionId)));

    // The second user's page finds the collection through their own lists: they may leave but not
    // manage or edit it.
    CollectionPageState page(pageSources(*m_second));
    page.setCollectionId(QString::fromStdString(m_collectionId));
    QVERIFY(page.found());
    QVERIFY(!page.canManage());
    QVERIFY(page.canLeave());
    QVERIFY(!page.mayEdit());
    QCOMPARE(page.title(), u"Общее чтение"_s);

    // The backend agrees: a viewer's change of a card does not happen.
    const auto patched =
        runToEnd(m_second->account->client()
                     .from(u"bookmarks"_s)
                     .update(Json{{"sort_order", 99}})
                     .eq(u"id"_s, rest::FilterValue(QString::fromStdString(m_cardIds.front())))
                     .select(u"id"_s)
                     .execute());
    QVERIFY(!patched.value || patched.value->empty());
}

void TstSharingE2e::promotedToEditorMayEdit() {
    // The page stays open through the change: the membership signal reloads the lists, and the
    // page keeps its title and buttons meanwhile instead of blanking.
    CollectionPageState page(pageSources(*m_second));
    page.setCollectionId(QString::fromStdString(m_collectionId));
    QVERIFY(page.found());
    QVERIFY(!page.mayEdit());
    // Counts every changed emission and, among them, those where the page lost its found state,
    // title or leave button.
    int blanked = 0;
    int changes = 0;
    connect(&page, &CollectionPageState::changed, this, [&] {
        ++changes;
        if (!page.found() || page.title() != u"Общее чтение"_s || !page.canLeave()) {
            ++blanked;
        }
    });
    CollaboratorsSectionState members({m_owner->sharing.get(), &m_owner->collections(),
                                       m_owner->snackBars.get(), kSiteBase, m_owner->targets()});
    members.setCollectionId(QString::fromStdString(m_collectionId));
    members.setEmail(m_second->email());
    // Inviting an existing member with index 1 changes their role to editor.
    members.setRoleIndex(1);
    runTask(members.inviteAsync());
    QVERIFY(waitFor([&] {
        return m_second->sharing->sharedWithMe().roleOf(m_collectionId) == CollaboratorRole::editor;
    }));
    QVERIFY(m_second->sharing->canEditCard().canEditCardIn(m_collectionId));
    // The membership change reloads the collection list; the dialog offers it once that is back.
    QVERIFY(
        waitFor([&] { return m_second->moveTargetIds().contains(QString::fromStdString(m_collectionId)); }));
    QVERIFY(waitFor([&] { return page.mayEdit(); }));
    QVERIFY(!page.canManage());
    // The page emitted at least one change during the promotion, and none of them blanked it.
    QVERIFY(changes > 0);
    QCOMPARE(blanked, 0);

    // The same update that was refused before now returns exactly one row; on failure the error
    // text is shown.
    const auto patched =
        runToEnd(m_second->account->client()
                     .from(u"bookmarks"_s)
                     .update(Json{{"sort_order", 5}})
                     .eq(u"id"_s, rest::FilterValue(QString::fromStdString(m_cardIds.front())))
                     .select(u"id"_s)
                     .execute());
    QVERIFY2(patched.value && patched.value->size() == 1, patched.error.c_str());
}

void TstSharingE2e::inviteOfAnUnknownAddressFallsBackToALink() {
    CollaboratorsSectionState members({m_owner->sharing.get(), &m_owner->collections(),
                                       m_owner->snackBars.get(), kSiteBase, m_owner->targets()});
    members.setCollectionId(QString::fromStdString(m_collectionId));
    // Nobody has this address: the direct invite fails, a link is made, and since the backend does
    // not mail links of another site, the link is handed over by hand and the address stays.
    const QString unknown = uniqueEmail(u"nobody"_s);
    members.setEmail(unknown);
    runTask(members.inviteAsync());
    QCOMPARE(m_owner->messages.last(), u"Email недоступен — отправьте ссылку вручную"_s);
    // The link went through the copy or share handler, so copied.last() holds it.
    QVERIFY2(m_owner->copied.last().startsWith(u"https://tavrin.example/invite/"_s),
             qPrintable(m_owner->copied.last()));
    QCOMPARE(members.email(), unknown);
    QVERIFY(!members.busy());

    // Blanks do nothing at all.
    const qsizetype shown = m_owner->messages.size();
    members.setEmail(u"   "_s);
    runTask(members.inviteAsync());
    QCOMPARE(m_owner->messages.size(), shown);

    // A collection that is not the user's: no invite and no link.
    CollaboratorsSectionState foreign({m_owner->sharing.get(), &m_owner->collections(),
                                       m_owner->snackBars.get(), kSiteBase, m_owner->targets()});
    // An id that is not in the owner's collection list, so the section has nothing to invite into.
    foreign.setCollectionId(u"00000000-0000-4000-8000-000000000001"_s);
    foreign.setEmail(m_second->email());
    runTask(foreign.inviteAsync());
    QCOMPARE(m_owner->messages.last(), u"Не удалось пригласить."_s);
    QVERIFY(!foreign.busy());
}

void TstSharingE2e::inviteLinkAcceptedByAThirdUser() {
    InviteLinkSectionState links(
        {&m_owner->sharing->repository(), m_owner->snackBars.get(), kSiteBase, m_owner->targets()});
    links.setCollectionId(QString::fromStdString(m_collectionId));
    // Index 2 picks one of the section's lifetime choices; the test does not depend on which.
    links.setLifetimeIndex(2);
    runTask(links.createAsync());
    const QString prefix = u"https://tavrin.example/invite/"_s;
    QVERIFY2(links.link().startsWith(prefix), qPrintable(links.link()));
    // After a link exists, the create button's label changes to offer making a new one.
    QCOMPARE(links.createLabel(), u"Создать новую"_s);
    links.copyLink();
    QCOMPARE(m_owner->copied.last(), links.link());
    QCOMPARE(m_owner->messages.last(), u"Ссылка скопирована"_s);
    // The token is the part of the link after the invite prefix.
    const QString token = links.link().mid(prefix.size());

    // Everything on the invite page comes from the third user, who accepts it.
    InvitePageState::Sources sources{&m_third->sharing->repository(), m_third->user.get(),
                                     &m_third->sharing->sharedWithMe(), &m_third->collections(),
                                     m_third->snackBars.get()};
    InvitePageState page(sources);
    QSignalSpy accepted(&page, &InvitePageState::accepted);
    page.setToken(token);
    QVERIFY(waitFor([&] { return page.status() == InvitePageState::Found; }));
    QCOMPARE(page.collectionName(), u"Общее чтение"_s);
    // The link was made without a role choice and invites as reader.
    QCOMPARE(page.roleLine(), u"Вас приглашают как читатель"_s);
    QCOMPARE(page.inviteStatus(), u"valid"_s);
    // The third user has a session, so the page offers accepting instead of signing in.
    QVERIFY(page.signedIn());
    runTask(page.acceptAsync());
    QCOMPARE(accepted.count(), 1);
    // accepted carries the collection's id as its first argument.
    QCOMPARE(accepted.at(0).at(0).toString().toStdString(), m_collectionId);
    QVERIFY(page.accepting()); // the page is left now
    QVERIFY(waitFor([&] { return m_third->sees(m_collectionId); }));
    QVERIFY(waitFor(
        [&] { return m_third->sharing->sharedWithMe().roleOf(m_collectionId) == CollaboratorRole::viewer; }));

    // The link is spent: a second visit shows it used, and accepting again fails with a message.
    InvitePageState again(sources);
    again.setToken(token);
    QVERIFY(waitFor([&] { return again.status() == InvitePageState::Found; }));
    QCOMPARE(again.inviteStatus(), u"used"_s);
    InvitePageState unknown(sources);
    unknown.setToken(u"no-such-token"_s);
    // A token the backend does not know ends in NotFound, not Found.
    QVERIFY(waitFor([&] { return unknown.status() == InvitePageState::NotFound; }));
}

void TstSharingE2e::publicLinkShowsCardsSignedOutUntilSwitchedOff() {
    ShareDialogState share(
        {&m_owner->collections(), m_owner->snackBars.get(), kSiteBase, m_owner->targets()});
    share.setCollectionId(QString::fromStdString(m_collectionId));
    QVERIFY(share.found());
    QVERIFY(!share.linkOn());
    // Switching the link on completes within the awaited task, so linkOn and busy can be read
    // right after.
    runTask(share.togglePublicLinkAsync());
    QVERIFY(share.linkOn());
    QVERIFY(!share.busy());
    const QString prefix = u"https://tavrin.example/public/"_s;
    QVERIFY2(share.publicLink().startsWith(prefix), qPrintable(share.publicLink()));
    // The slug is the part of the public link after the public prefix.
    const QString slug = share.publicLink().mid(prefix.size());

    // A visitor without an account.
    QTemporaryDir dir;
    // A preferences file in a temporary directory and an in-memory secret store keep this client
    // apart from the users' stored sessions.
    Preferences preferences(dir.filePath(u"prefs.ini"_s));
    BackendClient anonymous(clientOptions(m_backend), preferences, std::make_unique<MemorySecretStore>());
    QCOMPARE(runTask(anonymous.initialize()), std::string());
    QVERIFY(!anonymous.hasSession());
    // The public page reads through a repository on the client without a session.
    const CollectionRepository repository(anonymous);
    std::vector<QUrl> opened;
    // The URL handler records each URL it receives and reports success, so the tests can count
    // what was handed on.
    PublicCollectionPageState::Sources sources{&repository, nullptr,
                                               [&opened](const QUrl &url, UrlLaunchMode) {
                                                   opened.push_back(url);
                                                   return true;
                                               }};
    PublicCollectionPageState page(sources);
    page.setSlug(slug);
    // Waits until loading ends, then requires Found instead of accepting any final state.
    QVERIFY(waitFor([&] { return page.status() != PublicCollectionPageState::Loading; }));
    QCOMPARE(page.status(), PublicCollectionPageState::Found);
    QCOMPARE(page.name(), u"Общее чтение"_s);
    QCOMPARE(page.cards().size(), 3);
    // The three cards inserted in the first test are all visible to the signed-out visitor.
    QCOMPARE(page.countLine(), u"Публичная коллекция · 3 закладок"_s);
    // Opening the first card's URL reports true and passes it to the handler once.
    QVERIFY(runToEnd(page.openCardAsync(page.cards().at(0).toMap().value(u"url"_s).toString()))
                .value.value_or(false));
    QCOMPARE(opened.size(), std::size_t(1));
    // A link of another scheme is never handed on.
    QVERIFY(!runToEnd(page.openCardAsync(u"file:///etc/passwd"_s)).value.value_or(true));
    QCOMPARE(opened.size(), std::size_t(1));

    // Switching the link off clears publicLink; a page opened afterwards with the old slug finds
    // nothing.
    runTask(share.togglePublicLinkAsync());
    QVERIFY(!share.linkOn());
    QVERIFY(share.publicLink().isEmpty());
    PublicCollectionPageState after(sources);
    after.setSlug(slug);
    QVERIFY(waitFor([&] { return after.status() != PublicCollectionPageState::Loading; }));
    QCOMPARE(after.status(), PublicCollectionPageState::NotFound);
}

void TstSharingE2e::removedMemberLosesTheCollection() {
    QVERIFY(m_second->sees(m_collectionId));
    CollaboratorsSectionState members({m_owner->sharing.get(), &m_owner->collections(),
                                       m_owner->snackBars.get(), kSiteBase, m_owner->targets()});
    members.setCollectionId(QString::fromStdString(m_collectionId));
    // Two collaborators: the second user, now an editor, and the third user, who joined by the
    // link.
    QVERIFY(waitFor([&] { return members.collaborators().size() == 2; }));
    // removeAsync takes the member's user id, not their email.
    runTask(members.removeAsync(m_second->id()));
    QVERIFY(waitFor([&] { return members.collaborators().size() == 1; }));
    // The removed user loses the collection, their role and the right to edit it, with no reload
    // made for them.
    QVERIFY(waitFor([&] { return !m_second->sees(m_collectionId); }));
    QVERIFY(waitFor([&] { return !m_second->sharing->sharedWithMe().roleOf(m_collectionId).has_value(); }));
    QVERIFY(!m_second->sharing->canEditCard().canEditCardIn(m_collectionId));
}

void TstSharingE2e::memberLeavesTheCollection() {
    QVERIFY(m_third->sees(m_collectionId));
    CollectionPageState page(pageSources(*m_third));
    page.setCollectionId(QString::fromStdString(m_collectionId));
    QVERIFY(page.canLeave());
    QSignalSpy left(&page, &CollectionPageState::left);
    // leaveAsync reports true, emits left once and clears leaving when done.
    QVERIFY(runToEnd(page.leaveAsync()).value.value_or(false));
    QCOMPARE(left.count(), 1);
    QVERIFY(!page.leaving());
    QVERIFY(waitFor([&] { return !m_third->sees(m_collectionId); }));
    QVERIFY(waitFor([&] { return !m_third->sharing->sharedWithMe().roleOf(m_collectionId).has_value(); }));
}

void TstSharingE2e::deletedCollectionLeavesEveryMember() {
    // Back in as viewer, by the owner's invite.
    const auto invited = runToEnd(m_owner->sharing->repository().inviteCollaborator(
        m_collectionId, m_third->email().toStdString(), CollaboratorRole::viewer));
    QVERIFY2(invited.value, invited.error.c_str());
    QVERIFY(waitFor([&] { return m_third->sees(m_collectionId); }));
    CollectionPageState page(pageSources(*m_owner));
    page.setCollectionId(QString::fromStdString(m_collectionId));
    // Only the owner's page may manage the collection, which deleteCollection needs.
    QVERIFY(page.canManage());
    // deleteCollection returns without a task, so its effects are checked only by waiting on each
    // member's lists.
    page.deleteCollection();
    QVERIFY(waitFor([&] { return !m_owner->sees(m_collectionId); }));
    // The third user, a member again, loses the collection and their role through the membership
    // signal alone.
    QVERIFY(waitFor([&] { return !m_third->sees(m_collectionId); }));
    QVERIFY(waitFor([&] { return !m_third->sharing->sharedWithMe().roleOf(m_collectionId).has_value(); }));
}

// Creates the application object and runs the slots in order. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstSharingE2e)
#include "tst_sharing_e2e.moc"
