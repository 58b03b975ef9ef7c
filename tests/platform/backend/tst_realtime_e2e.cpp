// Realtime channels of the backend client against the local backend: membership changes reach
// the subscribers whose filters and rights they match, through a token refresh, a dropped
// connection and a channel's removal.

#include "backend_test_support.h"
#include "platform/backend/realtime_channel.h"
#include "platform/backend/realtime_client.h"
#include "platform/preferences.h"
#include "support/run_to_end.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// What one channel heard.
struct Heard {
    // Changes are kept in arrival order, so front() is the first delivery this channel's handler
    // received.
    std::vector<realtime::PostgresChange> changes;
    // Every status the subscribe callback reported, in order; a rejoin appends another Subscribed
    // rather than replacing the first.
    std::vector<RealtimeChannel::Status> statuses;

    // Tells whether the status was reported at any point, not whether it is the latest one.
    bool has(RealtimeChannel::Status status) const {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    // Matches eventType by exact, case-sensitive comparison, so the arguments must be spelled as
    // the server sends them, e.g. "INSERT".
    std::size_t count(const QString &type) const {
        return std::size_t(std::count_if(changes.begin(), changes.end(),
                                         [&type](const auto &change) { return change.eventType == type; }));
    }
};

// Members are destroyed in reverse order of declaration, so client is destroyed before the
// preferences object it was constructed with.
struct User {
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<BackendClient> client;
    // The signed-up user's id; the tests build channel names and the user_id filters from it.
    QString id;
};

} // namespace

class TstRealtimeE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void membershipChangesReachBothSides();
    void heartbeatsKeepTheConnection();
    void reconnectAndRejoinAfterTheServerComesBack();

private:
    User user(const QString &tag, const BackendConfig &config, RealtimeClient::Timings timings = {});
    RealtimeChannel *subscribe(BackendClient &client, const QString &name, const QString &filter,
                               Heard &heard, const QString &event = u"*"_s);
    QString newCollection(User &owner);
    QString inviteToken(User &owner, const QString &collection);

    LocalBackend m_backend;
    QTemporaryDir m_dir;
    // Counter that gives each created user its own settings file in m_dir: 1.ini, 2.ini and so on.
    int m_users = 0;
};

void TstRealtimeE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
}

// Each call makes a fresh client with its own settings file and an in-memory secret store,
// initializes it, then signs up a unique email; the returned User owns both objects.
User TstRealtimeE2e::user(const QString &tag, const BackendConfig &config, RealtimeClient::Timings timings) {
    User result;
    result.preferences =
        std::make_unique<Preferences>(m_dir.filePath(QString::number(++m_users) + u".ini"_s));
    BackendClient::Options options = clientOptions(m_backend);
    options.config = config;
    options.realtime = timings;
    result.client = std::make_unique<BackendClient>(std::move(options), *result.preferences,
                                                    std::make_unique<MemorySecretStore>());
    runTask(result.client->initialize());
    const auto signedUp = runToEnd(result.client->auth().signUp(uniqueEmail(tag), u"secret-pass-1"_s));
    // Sign-up can return a value without a session; either case aborts the whole run through
    // qFatal, since every later step needs a signed-in user.
    if (!signedUp.value || !signedUp.value->session) {
        qFatal("sign-up failed: %s", signedUp.error.c_str());
    }
    result.id = signedUp.value->session->user.id;
    return result;
}

// The change handler is attached before subscribe() so the binding is part of the channel when it
// joins; heard is captured by reference and must stay alive while the channel can deliver to it.
RealtimeChannel *TstRealtimeE2e::subscribe(BackendClient &client, const QString &name, const QString &filter,
                                           Heard &heard, const QString &event) {
    realtime::ChangeBinding binding;
    binding.event = event;
    binding.table = u"collection_collaborators"_s;
    binding.filter = filter;
    RealtimeChannel *channel = client.realtime().channel(name);
    channel->onPostgresChanges(
        binding, [&heard](const realtime::PostgresChange &change) { heard.changes.push_back(change); });
    channel->subscribe(
        [&heard](RealtimeChannel::Status status, const QString &) { heard.statuses.push_back(status); });
    return channel;
}

// Inserts a collection owned by the user and reads back only its id as a single row; any failure
// yields an empty string, which the callers check.
QString TstRealtimeE2e::newCollection(User &owner) {
    const auto created = runToEnd(owner.client->from(u"collections"_s)
                                      .insert(Json{{"user_id", owner.id.toStdString()}, {"name", "Team"}})
                                      .select(u"id"_s)
                                      .single());
    return created.value ? QString::fromStdString((*created.value)["id"].get<std::string>()) : QString();
}

// The function returns the token as a JSON string; an error or any other JSON type gives an empty
// string, which makes the following accept_invite fail its QVERIFY2.
QString TstRealtimeE2e::inviteToken(User &owner, const QString &collection) {
    const auto token =
        runToEnd(owner.client
                     ->rpc(u"create_invite_link"_s, Json{{"p_collection_id", collection.toStdString()},
                                                         {"p_role", "editor"},
                                                         {"p_ttl_days", 1}})
                     .execute());
    return token.value && token.value->is_string() ? QString::fromStdString(token.value->get<std::string>())
                                                   : QString();
}

// Three channels: the member's own rows of any event, the owner's rows of the collection for any
// event, and the owner's rows restricted to DELETE.
void TstRealtimeE2e::membershipChangesReachBothSides() {
    User owner = user(u"owner"_s, m_backend.config);
    User member = user(u"member"_s, m_backend.config);
    const QString collection = newCollection(owner);
    QVERIFY(!collection.isEmpty());

    Heard mine;
    Heard owners;
    Heard ownersDeletes;
    RealtimeChannel *memberChannel =
        subscribe(*member.client, u"collab_me_"_s + member.id, u"user_id=eq."_s + member.id, mine);
    subscribe(*owner.client, u"collab_owner_"_s + collection, u"collection_id=eq."_s + collection, owners);
    subscribe(*owner.client, u"collab_owner_deletes_"_s + collection, u"collection_id=eq."_s + collection,
              ownersDeletes, u"DELETE"_s);
    // All three joins must be confirmed first, otherwise changes made before a join could be
    // missed and the counts below would be wrong.
    QVERIFY(waitFor([&] {
        return mine.has(RealtimeChannel::Status::Subscribed) &&
               owners.has(RealtimeChannel::Status::Subscribed) &&
               ownersDeletes.has(RealtimeChannel::Status::Subscribed);
    }));
    QVERIFY(member.client->realtime().isConnected());

    // Another user's membership must not reach this member.
    User stranger = user(u"stranger"_s, m_backend.config);
    const auto strangerJoined = runToEnd(
        stranger.client
            ->rpc(u"accept_invite"_s, Json{{"p_token", inviteToken(owner, collection).toStdString()}})
            .execute());
    QVERIFY2(strangerJoined.value, strangerJoined.error.c_str());

    const auto joined = runToEnd(
        member.client
            ->rpc(u"accept_invite"_s, Json{{"p_token", inviteToken(owner, collection).toStdString()}})
            .execute());
    QVERIFY2(joined.value, joined.error.c_str());
    // The owner's channel sees two inserts (the stranger's and the member's), while the member's
    // filter lets only the member's own row through.
    QVERIFY(waitFor([&] { return mine.count(u"INSERT"_s) == 1 && owners.count(u"INSERT"_s) == 2; }));
    // Safe to read the first change because mine held exactly one INSERT and the stranger's row
    // never matched its filter.
    const realtime::PostgresChange &insert = mine.changes.front();
    QCOMPARE(insert.table, u"collection_collaborators"_s);
    QVERIFY(insert.record["user_id"] == Json(member.id.toStdString()));
    // The DELETE-only binding ignored both inserts even though its filter matched them.
    QVERIFY(ownersDeletes.changes.empty());

    // New tokens go to the joined channels; the subscription goes on with them.
    const auto refreshed = runToEnd(member.client->auth().refreshSession());
    QVERIFY2(refreshed.value, refreshed.error.c_str());
    // The refresh must push the new access token into the realtime client, and the later DELETE
    // shows the channel kept delivering after it.
    QCOMPARE(member.client->realtime().accessToken(), refreshed.value->accessToken);

    const auto left = runToEnd(
        member.client->rpc(u"leave_collaboration"_s, Json{{"p_collection_id", collection.toStdString()}})
            .execute());
    QVERIFY2(left.value, left.error.c_str());
    // Leaving deletes the member's row: one DELETE reaches the member and one reaches the owner's
    // DELETE-only channel.
    QVERIFY(waitFor([&] { return mine.count(u"DELETE"_s) == 1 && ownersDeletes.count(u"DELETE"_s) == 1; }));
    // Exactly two changes, one INSERT and one DELETE, so nothing was delivered twice.
    QCOMPARE(mine.changes.size(), std::size_t(2));

    // Removed: nothing more arrives, and the last channel takes the connection with it.
    member.client->realtime().removeChannel(memberChannel);
    QVERIFY(waitFor([&] { return !member.client->realtime().isConnected(); }));
    QVERIFY(member.client->realtime().channels().isEmpty());
    const auto rejoined = runToEnd(
        member.client
            ->rpc(u"accept_invite"_s, Json{{"p_token", inviteToken(owner, collection).toStdString()}})
            .execute());
    QVERIFY2(rejoined.value, rejoined.error.c_str());
    // A third INSERT on the owner's side (stranger, member, member again) proves the rejoin
    // happened before checking that the member heard nothing.
    QVERIFY(waitFor([&] { return owners.count(u"INSERT"_s) == 3; }));
    // waitFor returning false here means the member's change count stayed at 2 for the whole 300
    // ms window.
    QVERIFY(!waitFor([&] { return mine.changes.size() > 2; }, 300ms));
}

void TstRealtimeE2e::heartbeatsKeepTheConnection() {
    RealtimeClient::Timings quick;
    // A 150 ms heartbeat gives about eight beats in the 1200 ms window below, 1200 / 150 = 8.
    quick.heartbeat = 150ms;
    User member = user(u"beat"_s, m_backend.config, quick);
    Heard heard;
    subscribe(*member.client, u"collab_me_"_s + member.id, u"user_id=eq."_s + member.id, heard);
    QVERIFY(waitFor([&] { return heard.has(RealtimeChannel::Status::Subscribed); }));
    // The spy starts after the join, so any later connected-state change, such as a drop judged by
    // missed replies, fails the test.
    QSignalSpy connection(&member.client->realtime(), &RealtimeClient::connectedChanged);
    // Many heartbeats go out and are answered: the connection is never judged dead.
    QVERIFY(!waitFor([&] { return !connection.isEmpty(); }, 1200ms));
    QVERIFY(member.client->realtime().isConnected());
}

void TstRealtimeE2e::reconnectAndRejoinAfterTheServerComesBack() {
    // The member reaches the backend through this extra server and the owner connects directly, so
    // stopping the server cuts only the member's connection.
    ExtraServer server(m_backend, ExtraServer::Confirmation::AtOnce);
    User owner = user(u"owner2"_s, m_backend.config);
    User member = user(u"member2"_s, server.config());
    const QString collection = newCollection(owner);
    Heard mine;
    subscribe(*member.client, u"collab_me_"_s + member.id, u"user_id=eq."_s + member.id, mine);
    QVERIFY(waitFor([&] { return mine.has(RealtimeChannel::Status::Subscribed); }));

    server.stop();
    QVERIFY(waitFor([&] { return !member.client->realtime().isConnected(); }));
    // Joins are counted because has() is already true from the first join; only a larger count
    // shows a rejoin.
    const std::size_t joinsBefore = std::size_t(
        std::count(mine.statuses.begin(), mine.statuses.end(), RealtimeChannel::Status::Subscribed));
    server.start();
    QVERIFY(waitFor(
        [&] {
            return std::size_t(std::count(mine.statuses.begin(), mine.statuses.end(),
                                          RealtimeChannel::Status::Subscribed)) > joinsBefore;
        },
        20s));

    const auto joined = runToEnd(
        member.client
            ->rpc(u"accept_invite"_s, Json{{"p_token", inviteToken(owner, collection).toStdString()}})
            .execute());
    QVERIFY2(joined.value, joined.error.c_str());
    // The insert reaching the member after reconnecting shows the rejoin restored the change
    // binding, not only the socket.
    QVERIFY(waitFor([&] { return mine.count(u"INSERT"_s) == 1; }));
}

QTEST_GUILESS_MAIN(TstRealtimeE2e)
#include "tst_realtime_e2e.moc"
