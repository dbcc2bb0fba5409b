/*
 * Checks that CloudEnvelope::decode reads a large backend reply exactly as decodeJson does when it
 * reads the whole JSON tree. largeReply builds an indented reply with 700 claims and 600 reviews,
 * some of whose texts imitate the surrounding JSON. Data rows alter that reply with one text
 * replacement each and expect either a matching decode or an error whose text starts with a given
 * path. difference compares the two outcomes field by field. Further tests check exact long
 * decimals, record order, shared username storage and sixty randomly mangled replies.
 */
#include "cloud/CloudEnvelope.h"
#include "support/WorkspaceFixtures.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Enough claims and review records for a reply to be read record by record.
constexpr int manyClaims = 700;
// Must not exceed manyClaims, since review i takes claims.at(i).
constexpr int manyReviews = 600;

// A large reply: claims of three people, some with texts that look like the
// JSON around them, review records of them, members and totals.
QByteArray largeReply()
{
    // The payee is picked by i % 3, so claims 0, 3, 6 and so on are alice's.
    const QList<PayeeProfile> people{Fixtures::person(u"alice"_s), Fixtures::person(u"bob"_s),
                                     Fixtures::person(u"chen.wei"_s)};
    const Budget budget = Fixtures::budget(u"Travel"_s);
    QList<Claim> claims;
    for (int i = 0; i < manyClaims; ++i) {
        Claim claim =
            Fixtures::claim(people.at(i % people.size()), budget.id,
                            i % 2 ? ClaimStatus::approved : ClaimStatus::submitted,
                            {Fixtures::attachment(u"r%1.pdf"_s.arg(i), {}, u"files/%1"_s.arg(i))});
        // Claims 7, 57, 107 and so on get titles with quotes, brackets, a fake claims key, a
        // backslash and non-ASCII text. Escaped text must not be taken for structure.
        if (i % 50 == 7)
            claim.title = u"a \"quoted\" ]}, {\"claims\": [ \\ 出租车 %1"_s.arg(i);
        // Claims 3, 93, 183 and so on get remarks made of brackets, control characters and
        // escapes.
        if (i % 90 == 3)
            claim.remarks = u"{[\n\t]}\\\""_s;
        claims.append(claim);
    }
    QList<ReviewRecord> reviews;
    for (int i = 0; i < manyReviews; ++i) {
        ReviewRecord review;
        // Each review holds a copy of claim i, so reviews[i].claim must equal claims[i] after
        // decoding.
        review.claim = claims.at(i);
        review.claimID = review.claim.id;
        review.claimantID = review.claim.payee.accountID;
        review.reviewerID = people.first().accountID;
        review.reviewedAt = Date(810000000 + i);
        review.budgetName = budget.name;
        // Reviews 5, 45, 85 and so on get a note that imitates the reviews key.
        review.note = i % 40 == 5 ? u"]} \"reviews\": ["_s : u"ok"_s;
        reviews.append(review);
    }
    QJsonObject snapshot{
        {u"profile"_s, people.first().toJson()},
        {u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget})},
        {u"claims"_s, Fixtures::jsonArray(claims)},
    };
    const QJsonObject envelope{
        {u"revision"_s, 9},
        {u"teamID"_s, u"team-1"_s},
        {u"attachmentsEnabled"_s, true},
        {u"snapshot"_s, snapshot},
        {u"members"_s, Fixtures::jsonArray(people)},
        {u"committedTotals"_s, QJsonObject{{Json::uuidText(budget.id), 12.5}}},
        {u"notice"_s, u"\"claims\": []"_s},
        {u"reviews"_s, Fixtures::jsonArray(reviews)},
    };
    // Indented output matters: the rows match its spacing, such as "\"claims\": [" and the newline
    // and indent between claims.
    return QJsonDocument(envelope).toJson(QJsonDocument::Indented);
}

// The reply read as one JSON tree, the reference every decode must match.
Expected<CloudEnvelope, JsonError> decodeWhole(const QByteArray &body)
{
    return decodeJson<CloudEnvelope>(body, CloudEnvelope::fromJson);
}

// Empty when both agree; else what differs.
QString difference(const Expected<CloudEnvelope, JsonError> &decoded,
                   const Expected<CloudEnvelope, JsonError> &whole)
{
    // One decoder succeeded and the other did not.
    if (bool(decoded) != bool(whole))
        return decoded ? u"decoded a reply that does not decode whole"_s
                       : u"refused a reply that decodes whole: "_s + decoded.error().text();
    // Both failed, so their error texts must match exactly.
    if (!whole)
        return decoded.error().text() == whole.error().text()
                   ? QString()
                   : decoded.error().text() + u" instead of "_s + whole.error().text();
    // Both succeeded; the snapshot and the backend's fields must be equal.
    if (decoded->snapshot != whole->snapshot)
        return u"the snapshots differ"_s;
    if (decoded->members != whole->members || decoded->committedTotals != whole->committedTotals ||
        decoded->revision != whole->revision || decoded->teamID != whole->teamID ||
        decoded->notice != whole->notice || decoded->reviews != whole->reviews)
        return u"the backend's fields differ"_s;
    return {};
}

// `body` with the first `before` (from `from` on) replaced by `after`.
QByteArray replaced(QByteArray body, const QByteArray &before, const QByteArray &after,
                    qsizetype from = 0)
{
    // from lets a replacement target the first match after a point. A pattern that is absent
    // aborts with qFatal instead of silently testing the unchanged body.
    const qsizetype at = body.indexOf(before, from);
    if (at < 0)
        qFatal("the reply holds no %s", before.constData());
    return body.replace(at, before.size(), after);
}

} // namespace

// Decoding the backend's reply, large replies included.
class TestCloudEnvelope : public QObject {
    Q_OBJECT

private slots:
    void aLargeReplyDecodesAsItWouldWhole_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Where the reply fails (the start of the error text); empty: it decodes.
        QTest::addColumn<QString>("failure");
        const QByteArray body = largeReply();
        const QByteArray claimsKey = "\"claims\": [";
        // Somewhere in the middle of the claims (the snapshot's profile follows them).
        const qsizetype claimsStart = body.indexOf(claimsKey);
        // Halfway between the claims key and the profile key that follows it, so a replacement
        // searched from here hits a claim near the middle, which the title row expects to be claim
        // 350.
        const qsizetype middle = (claimsStart + body.indexOf("\"profile\"", claimsStart)) / 2;
        const QString malformed = u"malformed JSON"_s;
        QTest::newRow("as sent") << body << QString();
        QTest::newRow("compact") << QJsonDocument::fromJson(body).toJson(QJsonDocument::Compact)
                                 << QString();
        QTest::newRow("claims key with an escape")
            << replaced(body, claimsKey, "\"cl\\u0061ims\": [") << QString();
        // This inserts a second, empty claims key before budgets. The record reader must settle
        // the duplicate the same way the whole decode does.
        QTest::newRow("claims key twice")
            << replaced(body, "\"budgets\"", "\"claims\": [],\n\"budgets\"") << QString();
        QTest::newRow("claims not a list")
            << replaced(body, claimsKey, "\"claims\": 1, \"x\": [") << u"snapshot.claims:"_s;
        QTest::newRow("a claim missing its title")
            << replaced(body, "\"title\": \"Taxi", "\"titles\": \"Taxi", middle)
            << u"snapshot.claims[350].title"_s;
        // Removing the colon after "rate" leaves text that is not JSON.
        QTest::newRow("a broken claim")
            << replaced(body, "\"rate\":", "\"rate\" ", middle) << malformed;
        QTest::newRow("a list element that is no object")
            << replaced(body, claimsKey, claimsKey + "3,") << u"snapshot.claims[0]"_s;
        QTest::newRow("a stray comma between claims")
            << replaced(body, "\n            },\n            {", "\n            },,\n            {",
                        middle)
            << malformed;
        QTest::newRow("a review missing its note")
            << replaced(body, "\"note\": \"ok\"", "\"notes\": \"ok\"") << u"reviews[0].note"_s;
        QTest::newRow("reviews not a list")
            << replaced(body, "\"reviews\": [", "\"reviews\": {}, \"x\": [") << u"reviews:"_s;
        // The inserted value takes the amount key, and the original value moves to amount0, so the
        // object stays valid.
        QTest::newRow("a long decimal")
            << replaced(body,
                        "\"amount\": ", "\"amount\": 1234567890.123456789, \"amount0\": ", middle)
            << QString();
        QTest::newRow("an amount beyond the decimal type")
            << replaced(body, "\"amount\": ", "\"amount\": 1e50, \"amount0\": ", middle)
            << u"snapshot.claims["_s;
        // The search starts at the reviews key, so the change lands in a review's embedded claim
        // and the path must start with reviews.
        QTest::newRow("a review's amount beyond the decimal type")
            << replaced(body, "\"amount\": ", "\"amount\": 0.1e-38, \"amount0\": ",
                        body.indexOf("\"reviews\""))
            << u"reviews["_s;
        QTest::newRow("a damaged number")
            << replaced(body, "\"rate\": ", "\"rate\": 1.2.", middle) << malformed;
        // 1e999 does not fit a double, and both decoders must reject it as malformed.
        QTest::newRow("a number beyond a double")
            << replaced(body, "\"rate\": ", "\"rate\": 1e999, \"rate0\": ", middle) << malformed;
        QTest::newRow("text after the document") << body + "{}" << malformed;
        QTest::newRow("cut short") << body.left(body.size() * 2 / 3) << malformed;
    }
    void aLargeReplyDecodesAsItWouldWhole()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        const auto decoded = CloudEnvelope::decode(body);
        const QString differs = difference(decoded, decodeWhole(body));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Only the first failure.size() characters are compared; an empty failure means the decode
        // must succeed.
        QCOMPARE(decoded ? QString() : decoded.error().text().left(failure.size()), failure);
    }

    void aLargeReplyKeepsLongDecimalsExactly()
    {
        QByteArray body = largeReply();
        body =
            replaced(body, "\"amount\": ", "\"amount\": -98765432109876543210.0123456789, \"x\": ",
                     body.indexOf("\"reviews\""));
        const auto envelope = CloudEnvelope::decode(body);
        QVERIFY(envelope);
        QVERIFY(envelope->reviews);
        QCOMPARE(envelope->reviews->at(0).claim.amount.toString(),
                 u"-98765432109876543210.0123456789"_s);
    }

    void aLargeReplyKeepsEveryRecordInOrderAndSharesRepeatedTexts()
    {
        const auto envelope = CloudEnvelope::decode(largeReply());
        QVERIFY(envelope);
        const QList<Claim> &claims = envelope->snapshot.claims;
        QCOMPARE(claims.size(), manyClaims);
        for (int i = 0; i < manyClaims; ++i)
            QCOMPARE(claims.at(i).attachments.at(0).name, u"r%1.pdf"_s.arg(i));
        QVERIFY(envelope->reviews);
        QCOMPARE(envelope->reviews->size(), manyReviews);
        for (int i = 0; i < manyReviews; ++i)
            QCOMPARE(envelope->reviews->at(i).claim, claims.at(i));
        // Every third claim is alice's: her username is held once, not per claim.
        QCOMPARE(claims.at(3).payee.username, claims.at(0).payee.username);
        // Equal data pointers show that the two usernames share storage rather than holding
        // separate copies.
        QCOMPARE(claims.at(3).payee.username.constData(), claims.at(0).payee.username.constData());
    }

    void mangledLargeRepliesDecodeAsTheyWouldWhole()
    {
        const QByteArray valid = largeReply();
        // A fixed seed makes every round reproducible.
        QRandomGenerator random(20261213);
        for (int round = 0; round < 60; ++round) {
            QByteArray mangled = valid;
            // Each round overwrites one to three bytes with structural JSON characters, digits or
            // a backslash. The result need not be valid; both decoders only have to agree on it.
            const int changes = 1 + random.bounded(3);
            for (int i = 0; i < changes; ++i) {
                const qsizetype at = random.bounded(mangled.size());
                static const char alphabet[] = "{}[]\":,0123456789 \\";
                // sizeof alphabet - 1 leaves out the terminating null.
                mangled[at] = alphabet[random.bounded(int(sizeof alphabet - 1))];
            }
            const QString differs =
                difference(CloudEnvelope::decode(mangled), decodeWhole(mangled));
            QVERIFY2(differs.isEmpty(), qPrintable(u"round %1: "_s.arg(round) + differs));
        }
    }
};

QTEST_GUILESS_MAIN(TestCloudEnvelope)
#include "tst_CloudEnvelope.moc"
