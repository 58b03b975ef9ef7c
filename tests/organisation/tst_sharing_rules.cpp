// The rules of sharing as tables: who may change a card, what the collection page offers to the
// owner, an editor, a viewer and a stranger, when a public link is on, the texts of the links
// handed out and what their copy and share buttons do, the choices of the share dialog, and what
// the collection edit dialog offers and saves.

#include "common/qml/snack_bar_controller.h"
#include "data/sharing/sharing_rules.h"
#include "organisation/core/collection_edit_form.h"
#include "organisation/sharing/collaborators_section_state.h"
#include "organisation/sharing/collection_page_rights.h"
#include "organisation/sharing/invite_link_section_state.h"
#include "organisation/sharing/invite_page_state.h"
#include "organisation/sharing/public_collection_page_state.h"
#include "organisation/sharing/share_targets.h"

#include <QTest>
#include <map>

using namespace tavrin;
using namespace Qt::StringLiterals;

// Table-driven Qt tests of the sharing rules. Each *_data slot adds named rows of inputs and the
// expected answer, and its partner slot fetches one row, calls the rule once and compares.
// Collections are built by the local collection helper, which fills only id, owner, a derived name
// and an optional parent; tests that need more set the fields themselves. The slots without a
// table check fixed labels, default choices and the small state objects directly. The metatype
// declaration here is what lets an optional role be a test column.
Q_DECLARE_METATYPE(std::optional<tavrin::CollaboratorRole>)

namespace {

// Only id, userId, name and parentId are set; every other field keeps its default. For example,
// collection("b", "me", "a") is a child of "a" owned by "me", named "Коллекция b".
Collection collection(std::string id, std::string owner, std::optional<std::string> parent = std::nullopt) {
    Collection c;
    c.id = std::move(id);
    c.userId = std::move(owner);
    c.name = "Коллекция " + c.id;
    c.parentId = std::move(parent);
    return c;
}

// A function-local static, so the pointer handed to canEditCardRule stays valid for every row.
// "mine" belongs to "me" and "theirs" to "other".
const std::vector<Collection> &sampleList() {
    static const std::vector<Collection> list{collection("mine", "me"), collection("theirs", "other")};
    return list;
}

} // namespace

class TstSharingRules : public QObject {
    Q_OBJECT

private slots:
    void canEditCard_data();
    void canEditCard();
    void writable_data();
    void writable();
    void pageRights_data();
    void pageRights();
    void publicLink_data();
    void publicLink();
    void links_data();
    void links();
    void linkHandoff_data();
    void linkHandoff();
    void choices();
    void inviteSignIn();
    void parentOptions_data();
    void parentOptions();
    void formResult();
};

void TstSharingRules::canEditCard_data() {
    QTest::addColumn<QString>("collectionId"); // "" for a card without collection
    QTest::addColumn<QString>("cardOwner");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("listLoaded");
    QTest::addColumn<std::optional<CollaboratorRole>>("role");
    QTest::addColumn<bool>("expected");

    // none means no role is known for the collection; viewer and editor are the two roles a share
    // can grant.
    const std::optional<CollaboratorRole> none;
    const std::optional<CollaboratorRole> viewer = CollaboratorRole::viewer;
    const std::optional<CollaboratorRole> editor = CollaboratorRole::editor;
    // A card with no collection is editable whatever the user or list, even signed out, as the
    // next row shows.
    QTest::addRow("no collection") << u""_s << u"other"_s << u"me"_s << true << none << true;
    QTest::addRow("no collection, signed out") << u""_s << u"other"_s << u""_s << false << none << true;
    QTest::addRow("signed out, collection card")
        << u"mine"_s << u"other"_s << u""_s << true << editor << false;
    // Ownership read from the loaded list grants editing with no role, and the next row shows it
    // outranks a viewer role.
    QTest::addRow("own collection") << u"mine"_s << u"other"_s << u"me"_s << true << none << true;
    QTest::addRow("own collection, even when the role says viewer")
        << u"mine"_s << u"other"_s << u"me"_s << true << viewer << true;
    // With no list, the rule cannot see that "mine" is the user's, so only the role counts, and no
    // role means false.
    QTest::addRow("own collection while the list loads: role decides")
        << u"mine"_s << u"other"_s << u"me"_s << false << none << false;
    QTest::addRow("shared as viewer") << u"theirs"_s << u"other"_s << u"me"_s << true << viewer << false;
    QTest::addRow("shared as editor") << u"theirs"_s << u"other"_s << u"me"_s << true << editor << true;
    QTest::addRow("shared, role unknown") << u"theirs"_s << u"other"_s << u"me"_s << true << none << false;
    QTest::addRow("shared as editor, list not loaded")
        << u"theirs"_s << u"other"_s << u"me"_s << false << editor << true;
    // An id missing from a loaded list is judged by the role alone: editor yes, no role no.
    QTest::addRow("collection not in the list, editor")
        << u"elsewhere"_s << u"other"_s << u"me"_s << true << editor << true;
    QTest::addRow("collection not in the list, no role")
        << u"elsewhere"_s << u"other"_s << u"me"_s << true << none << false;
    // The card's own author may edit it even as a viewer of the collection, and the next row shows
    // this needs no list. An empty user id still denies it.
    QTest::addRow("own card in a shared collection, now a viewer")
        << u"theirs"_s << u"me"_s << u"me"_s << true << viewer << true;
    QTest::addRow("own card while the list loads")
        << u"mine"_s << u"me"_s << u"me"_s << false << none << true;
    QTest::addRow("own card, signed out") << u"mine"_s << u"me"_s << u""_s << true << none << false;
}

void TstSharingRules::canEditCard() {
    QFETCH(QString, collectionId);
    QFETCH(QString, cardOwner);
    QFETCH(QString, userId);
    QFETCH(bool, listLoaded);
    QFETCH(std::optional<CollaboratorRole>, role);
    QFETCH(bool, expected);
    // An empty column becomes nullopt, so the rule sees a card with no collection rather than a
    // collection with an empty id.
    const std::optional<std::string> id =
        collectionId.isEmpty() ? std::nullopt : std::optional<std::string>(collectionId.toStdString());
    // nullptr is how a list that has not loaded yet reaches the rule.
    QCOMPARE(canEditCardRule(id, cardOwner.toStdString(), userId, listLoaded ? &sampleList() : nullptr, role),
             expected);
}

void TstSharingRules::writable_data() {
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("roles"); // "<collection id>=<viewer|editor>", comma separated
    QTest::addColumn<QStringList>("expected");

    // With nothing shared, only the user's own collections come back, in list order.
    QTest::addRow("own only, nothing shared") << u"me"_s << u""_s << QStringList{u"mine"_s, u"mine/child"_s};
    QTest::addRow("shared as viewer: left out")
        << u"me"_s << u"theirs=viewer,other=viewer"_s << QStringList{u"mine"_s, u"mine/child"_s};
    QTest::addRow("shared as editor: offered in list order")
        << u"me"_s << u"other=editor"_s << QStringList{u"mine"_s, u"other"_s, u"mine/child"_s};
    QTest::addRow("editor of one, viewer of the other")
        << u"me"_s << u"theirs=viewer,other=editor"_s << QStringList{u"mine"_s, u"other"_s, u"mine/child"_s};
    // An empty roles column leaves roleOf answering nullopt for every id, so shared collections
    // without a known role are left out.
    QTest::addRow("shared, roles not loaded: left out")
        << u"me"_s << u""_s << QStringList{u"mine"_s, u"mine/child"_s};
    QTest::addRow("own collection a role calls viewer stays")
        << u"me"_s << u"mine=viewer"_s << QStringList{u"mine"_s, u"mine/child"_s};
    // An empty user id yields an empty result even when a role says editor.
    QTest::addRow("signed out: none") << u""_s << u"theirs=editor"_s << QStringList{};
    // Seen as "other", both of that user's collections come back and "mine" stays out despite the
    // viewer role.
    QTest::addRow("another user's view")
        << u"other"_s << u"mine=viewer"_s << QStringList{u"theirs"_s, u"other"_s};
}

void TstSharingRules::writable() {
    QFETCH(QString, userId);
    QFETCH(QString, roles);
    QFETCH(QStringList, expected);
    // The same four collections serve every row. Expected ids follow this order, which is why
    // "other" lands between "mine" and "mine/child".
    const std::vector<Collection> list{collection("mine", "me"), collection("theirs", "other"),
                                       collection("other", "other"), collection("mine/child", "me", "mine")};
    std::map<std::string, CollaboratorRole> known;
    // SkipEmptyParts turns "" into an empty map. Each entry splits at '=', and any role text but
    // "editor" counts as viewer. For example, "theirs=viewer,other=editor" maps theirs to viewer
    // and other to editor.
    for (const QString &entry : roles.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u'=');
        known[parts.at(0).toStdString()] =
            parts.at(1) == u"editor"_s ? CollaboratorRole::editor : CollaboratorRole::viewer;
    }
    // The lambda holds known by reference, so it is only valid inside this slot.
    const RoleOf roleOf = [&known](const std::string &id) -> std::optional<CollaboratorRole> {
        const auto found = known.find(id);
        return found == known.end() ? std::nullopt : std::optional<CollaboratorRole>(found->second);
    };
    QStringList ids;
    for (const Collection &c : writableCollections(list, userId, roleOf)) {
        ids << QString::fromStdString(c.id);
    }
    QCOMPARE(ids, expected);
}

void TstSharingRules::pageRights_data() {
    // who is one of "owner", "editor", "viewer", "stranger" or "signedOut"; the test body turns it
    // into the owner, role and user.
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("manage"); // share, edit, delete
    QTest::addColumn<bool>("leave");
    QTest::addColumn<bool>("editCards"); // plus button, selection bar, card actions, reorder

    QTest::addRow("owner") << u"owner"_s << true << true << false << true;
    QTest::addRow("editor") << u"editor"_s << true << false << true << true;
    QTest::addRow("viewer") << u"viewer"_s << true << false << true << false;
    // A found collection the user neither owns nor has a role in can still be left, but not
    // managed or edited.
    QTest::addRow("stranger whose list holds it") << u"stranger"_s << true << false << true << false;
    QTest::addRow("id in no list") << u"stranger"_s << false << false << false << false;
    // Card editing follows the editor role even when the collection is not in the list, while
    // leaving needs the collection to be found.
    QTest::addRow("editor of a collection the list lacks") << u"editor"_s << false << false << false << true;
    QTest::addRow("viewer of a collection the list lacks") << u"viewer"_s << false << false << false << false;
    // With no user, a found collection grants nothing.
    QTest::addRow("signed out") << u"signedOut"_s << true << false << false << false;
}

void TstSharingRules::pageRights() {
    QFETCH(QString, who);
    QFETCH(bool, found);
    QFETCH(bool, manage);
    QFETCH(bool, leave);
    QFETCH(bool, editCards);
    const std::optional<Collection> shown =
        found ? std::optional<Collection>(collection("k", who == u"owner"_s ? "me" : "other")) : std::nullopt;
    // A role is set only for editor and viewer; owner, stranger and signedOut carry none.
    std::optional<CollaboratorRole> role;
    if (who == u"editor"_s) {
        role = CollaboratorRole::editor;
    } else if (who == u"viewer"_s) {
        role = CollaboratorRole::viewer;
    }
    // signedOut passes an empty QString as the user; every other row is "me".
    const QString user = who == u"signedOut"_s ? QString() : QStringLiteral("me");
    const CollectionPageRights rights = collectionPageRights(shown, user, role);
    QCOMPARE(rights.manage, manage);
    // owner is checked against the manage column, so every row expects the two flags to be equal.
    QCOMPARE(rights.owner, manage);
    QCOMPARE(rights.leave, leave);
    QCOMPARE(rights.editCards, editCards);
}

void TstSharingRules::publicLink_data() {
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<QString>("slug"); // "-" for none
    QTest::addColumn<bool>("on");

    // The link is on only when the collection is public and has a slug: a slug left on a private
    // collection, or a public one without a slug, gives false.
    QTest::addRow("private, no slug") << false << u"-"_s << false;
    QTest::addRow("private, slug left from before") << false << u"old-slug"_s << false;
    QTest::addRow("public, slug not given yet") << true << u"-"_s << false;
    QTest::addRow("public with a slug") << true << u"AbC-_9"_s << true;
}

void TstSharingRules::publicLink() {
    QFETCH(bool, isPublic);
    QFETCH(QString, slug);
    QFETCH(bool, on);
    Collection c = collection("mine", "me");
    c.isPublic = isPublic;
    // "-" leaves publicSlug unset.
    if (slug != u"-"_s) {
        c.publicSlug = slug.toStdString();
    }
    QCOMPARE(publicLinkOn(c), on);
}

void TstSharingRules::links_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("invite");
    QTest::addColumn<QString>("published");

    // The value is appended after an invite or public segment.
    QTest::addRow("plain base") << u"https://tavrin.example"_s << u"AbC-_9"_s
                                << u"https://tavrin.example/invite/AbC-_9"_s
                                << u"https://tavrin.example/public/AbC-_9"_s;
    // A trailing slash on the base does not double the separator.
    QTest::addRow("slash ending the base")
        << u"https://tavrin.example/"_s << u"t1"_s << u"https://tavrin.example/invite/t1"_s
        << u"https://tavrin.example/public/t1"_s;
    // A path already in the base is kept and the segments go after it.
    QTest::addRow("base with a path")
        << u"https://example.org/app"_s << u"t1"_s << u"https://example.org/app/invite/t1"_s
        << u"https://example.org/app/public/t1"_s;
    // The value is percent-encoded as a single segment: '/' becomes %2F, '?' %3F and '#' %23,
    // while the dots stay as they are.
    QTest::addRow("a value cannot add a path or query")
        << u"https://tavrin.example"_s << u"../x?y#z"_s << u"https://tavrin.example/invite/..%2Fx%3Fy%23z"_s
        << u"https://tavrin.example/public/..%2Fx%3Fy%23z"_s;
}

void TstSharingRules::links() {
    QFETCH(QString, base);
    QFETCH(QString, value);
    QFETCH(QString, invite);
    QFETCH(QString, published);
    // Both builders take the same base and value; only the segment between them differs.
    QCOMPARE(inviteLinkUrl(QUrl(base), value), invite);
    QCOMPARE(publicLinkUrl(QUrl(base), value), published);
}

void TstSharingRules::linkHandoff_data() {
    QTest::addColumn<bool>("share"); // the share button; the copy button otherwise
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("shareSheet"); // a share sheet takes the link, not the clipboard
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QStringList>("shared");
    QTest::addColumn<QString>("message");

    // copiedText is the snack bar message every row expects once the link has reached the
    // clipboard.
    const QString link = u"https://tavrin.example/invite/t1"_s;
    const QString copiedText = u"Ссылка скопирована"_s;
    QTest::addRow("copy") << false << link << false << QStringList{link} << QStringList{} << copiedText;
    // With an empty link nothing is copied or shared and no message shows.
    QTest::addRow("copy without a link")
        << false << u""_s << false << QStringList{} << QStringList{} << u""_s;
    QTest::addRow("share without a share sheet goes to the clipboard")
        << true << link << false << QStringList{link} << QStringList{} << copiedText;
    // When the share sheet accepts the link, nothing goes to the clipboard and no message shows.
    QTest::addRow("share through a share sheet says nothing")
        << true << link << true << QStringList{} << QStringList{link} << u""_s;
    QTest::addRow("share without a link")
        << true << u""_s << false << QStringList{} << QStringList{} << u""_s;
}

void TstSharingRules::linkHandoff() {
    QFETCH(bool, share);
    QFETCH(QString, link);
    QFETCH(bool, shareSheet);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, shared);
    QFETCH(QString, message);
    QStringList gotCopied;
    QStringList gotShared;
    // The fake share target plays both platforms: without a share sheet it appends to gotCopied,
    // as a clipboard would, and returns false; with one it records into gotShared and returns
    // true. Its second argument is ignored.
    ShareTargets targets;
    targets.copy = [&gotCopied](const QString &text) { gotCopied << text; };
    targets.share = [&gotCopied, &gotShared, shareSheet](const QString &text, const QString &) {
        (shareSheet ? gotShared : gotCopied) << text;
        return shareSheet;
    };
    // The bar has no parent. Its visible() and text() are read at the end, and a hidden bar counts
    // as an empty message.
    SnackBarController snackBars(nullptr);
    if (share) {
        shareLinkAndTell(targets, &snackBars, link);
    } else {
        copyLinkAndTell(targets, &snackBars, link);
    }
    QCOMPARE(gotCopied, copied);
    QCOMPARE(gotShared, shared);
    QCOMPARE(snackBars.visible() ? snackBars.text() : QString(), message);
}

void TstSharingRules::choices() {
    // The role labels are the same strings the sections later offer as roleChoices.
    QCOMPARE(roleLabel(CollaboratorRole::viewer), u"читатель"_s);
    QCOMPARE(roleLabel(CollaboratorRole::editor), u"редактор"_s);
    // Invite lifetimes are exactly 1, 7, 30 and 90 days, in this order, and each one gets a label.
    QCOMPARE(inviteLifetimeDays(), (std::vector<int>{1, 7, 30, 90}));
    QStringList labels;
    for (const int days : inviteLifetimeDays()) {
        labels << inviteLifetimeLabel(days);
    }
    QCOMPARE(labels, (QStringList{u"1 день"_s, u"7 дней"_s, u"30 дней"_s, u"90 дней"_s}));

    // Built from empty Sources. The defaults are 7 days, which is index 1 of the lifetimes, and
    // role index 0, the first entry of roleChoices.
    InviteLinkSectionState links(InviteLinkSectionState::Sources{});
    QCOMPARE(links.lifetimeDays(), 7);
    QCOMPARE(links.roleIndex(), 0);
    QCOMPARE(links.createLabel(), u"Создать ссылку"_s);
    links.setLifetimeIndex(7); // out of range: unchanged
    QCOMPARE(links.lifetimeDays(), 7);
    // Index 3 is the last lifetime, 90 days.
    links.setLifetimeIndex(3);
    QCOMPARE(links.lifetimeDays(), 90);
    QCOMPARE(links.roleChoices(), (QStringList{u"читатель"_s, u"редактор"_s}));

    // The collaborators section also starts on role index 0, with the same two choices.
    CollaboratorsSectionState members(CollaboratorsSectionState::Sources{});
    QCOMPARE(members.roleIndex(), 0);
    QCOMPARE(members.roleChoices(), (QStringList{u"читатель"_s, u"редактор"_s}));
    // The letter is the uppercased first character, Cyrillic included, and "?" for an empty
    // address.
    QCOMPARE(avatarLetterOf(u"anna@example.test"_s), u"A"_s);
    QCOMPARE(avatarLetterOf(u"ёж@example.test"_s), u"Ё"_s);
    QCOMPARE(avatarLetterOf(u""_s), u"?"_s);
    // The share subject wraps the collection name in guillemets.
    QCOMPARE(inviteShareSubject(u"Чтение"_s), u"Приглашение в «Чтение»"_s);
    QCOMPARE(publicCountLine(0), u"Публичная коллекция · 0 закладок"_s);
    QCOMPARE(publicCountLine(1), u"Публичная коллекция · 1 закладок"_s);
    // A used one-time invite maps to its own notice text.
    QCOMPARE(inviteNoticeText(InviteStatus::used),
             u"Ссылка уже использована. Одноразовое приглашение нельзя принять повторно."_s);
}

void TstSharingRules::inviteSignIn() {
    // Empty Sources means no repository, so loading the invite cannot succeed.
    InvitePageState page(InvitePageState::Sources{});
    page.setToken(u"tok-EN_1.x~"_s);
    // next carries "/invite/" plus the token, percent-encoded: '/' becomes %2F, while '-', '_',
    // '.' and '~' in the token stay as they are.
    QCOMPARE(page.signInLocation(), u"/login?next=%2Finvite%2Ftok-EN_1.x~"_s);
    QCOMPARE(page.closeLocation(), u"/login"_s);
    QVERIFY(!page.signedIn());
    // QTRY_COMPARE polls because the status reaches Failed only after the token starts an
    // asynchronous load.
    QTRY_COMPARE(page.status(), InvitePageState::Failed); // no repository
    page.setToken(u"other"_s);                            // the page keeps its first token
    QCOMPARE(page.token(), u"tok-EN_1.x~"_s);
}

void TstSharingRules::parentOptions_data() {
    QTest::addColumn<QString>("editing"); // "" for a new collection
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("offered");

    // a ─ b ─ c, d (root), x (someone else's), r1 ⇄ r2 (a ring written elsewhere)
    QTest::addRow("new collection: every own one")
        << u""_s << u"me"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"r1"_s, u"r2"_s};
    // Editing root "a" removes "a" and its descendants "b" and "c"; "x" is a child of "a" but is
    // never offered to "me" because its owner is someone else.
    QTest::addRow("root: not itself, nor anything below")
        << u"a"_s << u"me"_s << QStringList{u"d"_s, u"r1"_s, u"r2"_s};
    // Editing "b" removes "b" and "c", but its own parent "a" stays available.
    QTest::addRow("middle: its parent stays")
        << u"b"_s << u"me"_s << QStringList{u"a"_s, u"d"_s, u"r1"_s, u"r2"_s};
    QTest::addRow("leaf: all but itself")
        << u"c"_s << u"me"_s << QStringList{u"a"_s, u"b"_s, u"d"_s, u"r1"_s, u"r2"_s};
    // Editing "r1" leaves out both ring members, and the walk over descendants must finish even
    // though the parents loop back to "r1".
    QTest::addRow("a ring ends") << u"r1"_s << u"me"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // With an empty user every collection counts as one's own, so "x" appears; the order is the
    // list order.
    QTest::addRow("nobody signed in: owners not told apart")
        << u""_s << u""_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"x"_s, u"r1"_s, u"r2"_s};
}

void TstSharingRules::parentOptions() {
    QFETCH(QString, editing);
    QFETCH(QString, user);
    QFETCH(QStringList, offered);
    const std::vector<Collection> list{
        collection("a", "me"),        collection("b", "me", "a"),    collection("c", "me", "b"),
        collection("d", "me"),        collection("x", "other", "a"), collection("r1", "me", "r2"),
        collection("r2", "me", "r1"),
    };
    std::optional<Collection> edited;
    // An empty editing column matches no id, so edited stays nullopt and the call is for a new
    // collection.
    for (const Collection &c : list) {
        if (QString::fromStdString(c.id) == editing) {
            edited = c;
        }
    }
    QStringList ids;
    // The tavrin:: qualifier is needed because inside this member the name parentOptions would
    // find the test slot.
    for (const ParentOption &option : tavrin::parentOptions(&list, edited, user)) {
        ids << option.id;
    }
    QCOMPARE(ids, offered);
    QVERIFY(tavrin::parentOptions(nullptr, edited, user).empty()); // list loading: only "Нет"
}

void TstSharingRules::formResult() {
    // A fixed now lets createdAt and updatedAt be compared exactly.
    const DateTime now = parseDateTime("2024-06-01T12:00:00");
    // A new collection.
    CollectionForm form = collectionFormFor(std::nullopt);
    // A new form starts with the "folder" icon, the first palette colour and an empty description.
    QCOMPARE(form.icon, u"folder"_s);
    QCOMPARE(form.color, u"#6366f1"_s);
    QCOMPARE(form.description, u""_s);
    // A name of only spaces gives nullopt, so nothing is saved.
    form.name = u"   "_s;
    QVERIFY(!collectionFromForm(form, std::nullopt, u"me"_s, now)); // blanks do not save
    // The name is trimmed, and a description of only spaces is saved as an empty string rather
    // than nullopt.
    form.name = u"  Чтение  "_s;
    form.description = u"  "_s;
    std::optional<Collection> created = collectionFromForm(form, std::nullopt, u"me"_s, now);
    QVERIFY(created);
    // A new collection gets an empty id, the given user as owner, sortOrder 0, private, list view,
    // createdAt = now and no parent.
    QCOMPARE(created->id, std::string(""));
    QCOMPARE(created->userId, std::string("me"));
    QCOMPARE(created->name, std::string("Чтение"));
    QCOMPARE(created->description, std::optional<std::string>(""));
    QCOMPARE(created->sortOrder, 0);
    QVERIFY(!created->isPublic);
    QCOMPARE(created->viewMode, ViewMode::list);
    QCOMPARE(created->createdAt, now);
    QVERIFY(!created->parentId);

    // Editing a public sub-collection: choosing "Нет" makes it a root, the rest is kept.
    Collection stored = collection("b", "me", "a");
    stored.isPublic = true;
    stored.publicSlug = "slug";
    stored.sortOrder = 4;
    stored.viewMode = ViewMode::grid;
    stored.color = "#123456"; // outside the palette: kept unless a swatch is chosen
    stored.icon = "rocket";
    stored.createdAt = parseDateTime("2024-01-01T00:00:00");
    // The form shows the stored parent id as a QString and an absent description as an empty
    // field.
    form = collectionFormFor(stored);
    QCOMPARE(form.parentId, std::optional<QString>(u"a"_s));
    QCOMPARE(form.description, u""_s); // no description: an empty field
    form.parentId.reset();
    // The user passed in is ignored on edit: userId stays the stored "me". Clearing parentId makes
    // the collection a root, while the slug, public flag, order, view mode, colour, icon and
    // createdAt are carried over. Only updatedAt takes now, and the description is saved as "".
    const std::optional<Collection> edited = collectionFromForm(form, stored, u"someone-else"_s, now);
    QVERIFY(edited);
    QCOMPARE(edited->id, std::string("b"));
    QCOMPARE(edited->userId, std::string("me"));
    QVERIFY(!edited->parentId);
    QCOMPARE(edited->publicSlug, std::optional<std::string>("slug"));
    QVERIFY(edited->isPublic);
    QCOMPARE(edited->sortOrder, 4);
    QCOMPARE(edited->viewMode, ViewMode::grid);
    QCOMPARE(edited->color, std::string("#123456"));
    QCOMPARE(edited->icon, std::string("rocket"));
    QCOMPARE(edited->createdAt, stored.createdAt);
    QCOMPARE(edited->updatedAt, now);
    QCOMPARE(edited->description, std::optional<std::string>(""));

    // The palette has ten colours, and its first one is the default that a new form starts with.
    QCOMPARE(collectionColorPalette().size(), 10);
    QCOMPARE(collectionColorPalette().first(), u"#6366f1"_s);
    // "folder", the default icon of a new form, heads the ten icon choices.
    QCOMPARE(collectionIconChoices(),
             (QStringList{u"folder"_s, u"star"_s, u"bookmark"_s, u"work"_s, u"code"_s, u"music"_s, u"movie"_s,
                          u"shopping_cart"_s, u"school"_s, u"travel"_s}));
}

QTEST_GUILESS_MAIN(TstSharingRules)
#include "tst_sharing_rules.moc"
