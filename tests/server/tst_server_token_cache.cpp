// The memory of verified tokens: it answers exactly as a fresh verification would (expiry and
// leeway included), never for another secret or a changed token, and stays within its bounds.
#include "jwt/verified_token_cache.h"

#include <QTest>

using namespace tavrin::server;

namespace {

// Every token here is signed with this secret; only the cross-secret check at the start of the
// forgery test uses another one.
const QByteArray kSecret = "a-secret-of-at-least-thirty-two-characters";
// A fixed exp value in seconds. Each check passes its own `now` relative to it, so no test depends
// on the clock.
constexpr qint64 kExpiry = 1'800'000'000;

// With std::nullopt the exp claim is left out entirely, which gives the token without expiry used
// in the last test.
QByteArray token(const QByteArray &subject, std::optional<qint64> expiry = kExpiry) {
    Json claims = {{"sub", subject.toStdString()}, {"role", "authenticated"}};
    if (expiry)
        claims["exp"] = *expiry;
    return signJwt(claims, kSecret);
}

} // namespace

class TstServerTokenCache : public QObject {
    Q_OBJECT

private slots:
    // Worked rows: at kExpiry + 5 with a leeway of 30 the token is 5 seconds late, which is within
    // 30, so there is no fault. At kExpiry + 31 it is 31 late, past 30, so it has expired. At
    // exactly kExpiry with no leeway it is still valid.
    void answersLikeAFreshVerification_data() {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("leeway");
        QTest::addColumn<int>("fault");
        QTest::newRow("well before expiry") << kExpiry - 3000 << qint64(0) << int(JwtFault::None);
        QTest::newRow("at expiry") << kExpiry << qint64(0) << int(JwtFault::None);
        QTest::newRow("just past expiry") << kExpiry + 5 << qint64(0) << int(JwtFault::Expired);
        QTest::newRow("past expiry, within leeway") << kExpiry + 5 << qint64(30) << int(JwtFault::None);
        QTest::newRow("past expiry and leeway") << kExpiry + 31 << qint64(30) << int(JwtFault::Expired);
        QTest::newRow("long past expiry") << kExpiry + 100000 << qint64(30) << int(JwtFault::Expired);
    }

    // The token is first verified (and remembered) well before its expiry; the later check at
    // `now` must agree with verifyJwt itself.
    void answersLikeAFreshVerification() {
        QFETCH(qint64, now);
        QFETCH(qint64, leeway);
        QFETCH(int, fault);
        VerifiedTokenCache cache;
        const QByteArray t = token("alice");
        // Verifying once an hour before expiry fills the cache, so the check at `now` below is
        // answered from the remembered entry and has to re-apply expiry and leeway itself.
        QVERIFY(cache.verify(t, kSecret, kExpiry - 3600).ok());
        QCOMPARE(cache.size(), 1);

        const JwtCheck remembered = cache.verify(t, kSecret, now, leeway);
        const JwtCheck fresh = verifyJwt(t, kSecret, now, leeway);
        QCOMPARE(int(remembered.fault), fault);
        QCOMPARE(int(fresh.fault), fault);
        // The cached answer must also report the same overdue amount and claims as a fresh
        // verification, not only the same fault.
        QCOMPARE(remembered.expiredFor, fresh.expiredFor);
        QVERIFY(remembered.claims == fresh.claims);
    }

    void neverAnswersForAnotherSecretOrAChangedToken() {
        VerifiedTokenCache cache;
        const QByteArray t = token("alice");
        QVERIFY(cache.verify(t, kSecret, kExpiry - 60).ok());

        // The token is already cached under kSecret, yet another secret must still give
        // BadSignature.
        QCOMPARE(int(cache.verify(t, "another-secret-of-at-least-32-characters", kExpiry - 60).fault),
                 int(JwtFault::BadSignature));
        // The claims of bob's token with alice's signature.
        const QList<QByteArray> alice = t.split('.');
        const QList<QByteArray> bob = token("bob").split('.');
        // Alice's header and signature around Bob's claims: the signature does not cover these
        // claims, so a cache that matched on the signature alone would wrongly accept it.
        const QByteArray forged = alice[0] + '.' + bob[1] + '.' + alice[2];
        QCOMPARE(int(cache.verify(forged, kSecret, kExpiry - 60).fault), int(JwtFault::BadSignature));
        QCOMPARE(int(cache.verify(t.left(t.size() - 2), kSecret, kExpiry - 60).fault),
                 int(JwtFault::BadSignature));
        // Refusals are not remembered.
        QCOMPARE(cache.size(), 1);
        QCOMPARE(cache.verify(t, kSecret, kExpiry - 60).claims.at("sub").get<std::string>(), "alice");
    }

    void expiredTokensAreNotRemembered() {
        VerifiedTokenCache cache;
        // At kExpiry + 10 the token has expired, and size 0 shows that a result which is not ok is
        // not stored.
        QCOMPARE(int(cache.verify(token("alice"), kSecret, kExpiry + 10).fault), int(JwtFault::Expired));
        QCOMPARE(cache.size(), 0);
    }

    void staysWithinItsCapacity() {
        VerifiedTokenCache cache(3);
        // Two tokens that expire soon, then live ones: the expired entries make room first.
        QVERIFY(cache.verify(token("old-1", kExpiry - 1000), kSecret, kExpiry - 2000).ok());
        QVERIFY(cache.verify(token("old-2", kExpiry - 1000), kSecret, kExpiry - 2000).ok());
        QVERIFY(cache.verify(token("live-1"), kSecret, kExpiry - 500).ok());
        QCOMPARE(cache.size(), 3);
        QVERIFY(cache.verify(token("live-2"), kSecret, kExpiry - 500).ok());
        // Trace: the two old tokens expire at kExpiry - 1000, before the current now of kExpiry -
        // 500. Adding live-2 to the full cache drops both of them, leaving live-1 and live-2.
        QCOMPARE(cache.size(), 2);
        // None of these ten tokens have expired, so staying at or under 3 means live entries are
        // also pushed out, while each token still verifies with its own subject.
        for (int i = 0; i < 10; ++i) {
            const QByteArray t = token("many-" + QByteArray::number(i));
            const JwtCheck check = cache.verify(t, kSecret, kExpiry - 500);
            QVERIFY(check.ok());
            QCOMPARE(check.claims.at("sub").get<std::string>(), "many-" + std::to_string(i));
            QVERIFY(cache.size() <= 3);
        }
    }

    void tokensWithoutExpiryAreAcceptedAndBounded() {
        VerifiedTokenCache cache;
        const QByteArray t = token("service", std::nullopt);
        QVERIFY(cache.verify(t, kSecret, 1000).ok());
        // A token without exp is still accepted after kNoExpiryLifetimeSeconds have passed, and
        // the size stays at 1, so checking it again does not add a second entry.
        QVERIFY(cache.verify(t, kSecret, 1000 + VerifiedTokenCache::kNoExpiryLifetimeSeconds + 1).ok());
        QCOMPARE(cache.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstServerTokenCache)
#include "tst_server_token_cache.moc"
