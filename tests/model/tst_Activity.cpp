/*
 * Tests Activity::fromJson and toJson through decodeJson. The from and to keys decode as dates,
 * amounts or limit objects depending on the kind. Lenient fields with the wrong type are dropped
 * while strict fields fail the whole activity. Required keys report the failing key as the error
 * path. Decoding then encoding reproduces the input.
 */
#include "model/Activity.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds an activity text from its members after "id", "kind" and "createdAt".
QByteArray activityJson(const QByteArray &kind, const QByteArray &members)
{
    QByteArray text =
        R"({"id":"0D9E8F7A-6B5C-4D3E-8F1A-2B3C4D5E6F70","kind":"KIND","createdAt":1760000000.125 MORE})";
    return text.replace("KIND", kind).replace(" MORE", members);
}

Expected<Activity, JsonError> read(const QByteArray &text)
{
    return decodeJson<Activity>(text, Activity::fromJson);
}

// Error text for QVERIFY2 messages. It is empty when the decode succeeded.
QByteArray failure(const Expected<Activity, JsonError> &result)
{
    return result ? QByteArray() : result.error().text().toUtf8();
}

} // namespace

class TestActivity : public QObject {
    Q_OBJECT

private slots:
    // For budget.deadline, from and to are read as dates, including 0. The amount and limit slots
    // stay empty.
    void deadlineChangeReadsDates()
    {
        const auto activity =
            read(activityJson("budget.deadline", R"(,"from":790000000.5,"to":0)"));
        QVERIFY2(activity, failure(activity).constData());
        QCOMPARE(activity->fromDate, Date(790000000.5));
        QCOMPARE(activity->toDate, Date(0));
        QVERIFY(!activity->fromLimit && !activity->toLimit);
        QVERIFY(!activity->fromAmount && !activity->toAmount);
        QCOMPARE(activity->createdAt, 1760000000.125);
    }

    // For claim.allowance the same keys are read as amounts. 1200.5 is compared against a decimal
    // parsed from text, not a double.
    void allowanceChangeReadsAmounts()
    {
        const auto activity = read(activityJson("claim.allowance", R"(,"from":1200.5,"to":800)"));
        QVERIFY2(activity, failure(activity).constData());
        QCOMPARE(activity->fromAmount, Decimal::fromString(QByteArray("1200.5")));
        QCOMPARE(activity->toAmount, std::optional(Decimal(800)));
        QVERIFY(!activity->fromDate && !activity->toDate);
    }

    // For budget.limit, from and to are objects. {"unlimited":true} with no amount gives a limit
    // with no amount.
    void limitChangeReadsCaps()
    {
        const auto activity = read(
            activityJson("budget.limit",
                         R"(,"from":{"unlimited":true},"to":{"amount":3000,"unlimited":false})"));
        QVERIFY2(activity, failure(activity).constData());
        QCOMPARE(activity->fromLimit, (ActivityLimit{std::nullopt, true}));
        QCOMPARE(activity->toLimit, (ActivityLimit{Decimal(3000), false}));
        QVERIFY(!activity->fromDate && !activity->toDate);
        QVERIFY(!activity->fromAmount && !activity->toAmount);
    }

    // Lenient fields drop what does not read; strict ones fail the activity.
    void lenientAndStrictFields_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("failingKey"); // empty: reads
        // The rows up to the date far out of range are lenient: the bad value is dropped and the
        // activity still reads. From the team ID on, the rows are strict and must fail at the
        // named key.
        QTest::newRow("string under from")
            << QByteArray("budget.deadline") << QByteArray(R"(,"from":"yesterday")") << QString();
        QTest::newRow("string under from, allowance")
            << QByteArray("claim.allowance") << QByteArray(R"(,"from":"1")") << QString();
        QTest::newRow("bad actor id")
            << QByteArray("team.joined") << QByteArray(R"(,"actorID":"not-an-id")") << QString();
        QTest::newRow("number as claim title")
            << QByteArray("claim.edited") << QByteArray(R"(,"claimTitle":5)") << QString();
        QTest::newRow("limit without unlimited")
            << QByteArray("budget.joined") << QByteArray(R"(,"limit":{"amount":5})") << QString();
        QTest::newRow("limit as number")
            << QByteArray("budget.joined") << QByteArray(R"(,"limit":5)") << QString();
        QTest::newRow("amount as text")
            << QByteArray("payout.received") << QByteArray(R"(,"amount":"5")") << QString();
        QTest::newRow("date far out of range")
            << QByteArray("budget.reopened") << QByteArray(R"(,"deadline":1e300)") << QString();
        QTest::newRow("number as team id")
            << QByteArray("team.joined") << QByteArray(R"(,"teamID":5)") << u"teamID"_s;
        QTest::newRow("text as admin")
            << QByteArray("budget.joined") << QByteArray(R"(,"admin":"yes")") << u"admin"_s;
        QTest::newRow("number as team name")
            << QByteArray("team.joined") << QByteArray(R"(,"teamName":1)") << u"teamName"_s;
        QTest::newRow("list as budget name")
            << QByteArray("budget.left") << QByteArray(R"(,"budgetName":[])") << u"budgetName"_s;
        QTest::newRow("bool as group name")
            << QByteArray("group.limit") << QByteArray(R"(,"groupName":true)") << u"groupName"_s;
        QTest::newRow("number as member group")
            << QByteArray("memberGroup.joined") << QByteArray(R"(,"memberGroupName":2)")
            << u"memberGroupName"_s;
    }
    void lenientAndStrictFields()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, members);
        QFETCH(QString, failingKey);
        const auto activity = read(activityJson(kind, members));
        // A lenient row must decode with every optional field empty, which shows the bad value was
        // dropped rather than coerced.
        if (failingKey.isEmpty()) {
            QVERIFY2(activity, failure(activity).constData());
            QVERIFY(!activity->fromDate && !activity->fromAmount && !activity->fromLimit);
            QVERIFY(!activity->actorID && !activity->claimTitle && !activity->limit);
            QVERIFY(!activity->amount && !activity->deadline);
        } else {
            QVERIFY(!activity);
            QCOMPARE(activity.error().path, failingKey);
        }
    }

    // A missing createdAt, a null kind, an id that is not a UUID and a createdAt given as text
    // each fail, with that key as the error path.
    void requiredKeys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failingKey");
        QTest::newRow("no createdAt")
            << QByteArray(R"({"id":"0D9E8F7A-6B5C-4D3E-8F1A-2B3C4D5E6F70","kind":"x"})")
            << u"createdAt"_s;
        QTest::newRow("null kind")
            << QByteArray(
                   R"({"id":"0D9E8F7A-6B5C-4D3E-8F1A-2B3C4D5E6F70","kind":null,"createdAt":1})")
            << u"kind"_s;
        QTest::newRow("bad id") << QByteArray(R"({"id":"x","kind":"k","createdAt":1})") << u"id"_s;
        QTest::newRow("createdAt as text")
            << QByteArray(
                   R"({"id":"0D9E8F7A-6B5C-4D3E-8F1A-2B3C4D5E6F70","kind":"k","createdAt":"1"})")
            << u"createdAt"_s;
    }
    void requiredKeys()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, failingKey);
        const auto activity = read(text);
        QVERIFY(!activity);
        QCOMPARE(activity.error().path, failingKey);
    }

    void roundTrips_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("bare") << activityJson("team.removed", {});
        // Every optional key at once, with limits as from and to. The line breaks inside the raw
        // string are just JSON whitespace.
        QTest::newRow("every key, caps") << activityJson(
            "budget.limit", R"(,"teamID":"t-1","actorID":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11",
                "teamName":"Lab","budgetID":"11111111-2222-4333-8444-555555555555","budgetName":"Spring",
                "groupID":"22222222-2222-4333-8444-555555555555","groupName":"Year",
                "memberGroupName":"AI","amount":12.5,"admin":false,"limit":{"amount":10,"unlimited":false},
                "from":{"unlimited":true},"to":{"amount":0.5,"unlimited":false},"deadline":799999999.75,
                "claimID":"9B0F6A3E-2D44-4C1B-8E7F-5A6B7C8D9E0F","claimTitle":"GPU","category":"Cloud",
                "changes":"amount")");
        QTest::newRow("dates") << activityJson("budget.deadline", R"(,"from":1.5,"to":2)");
        QTest::newRow("amounts") << activityJson("claim.allowance", R"(,"from":1.25,"to":0)");
    }
    void roundTrips()
    {
        QFETCH(QByteArray, text);
        const auto activity = read(text);
        QVERIFY2(activity, failure(activity).constData());
        // Both sides go through Json::write, so whitespace and layout in the input text do not
        // affect the comparison, only the keys and values.
        QCOMPARE(Json::write(activity->toJson()), Json::write(*Json::parseObject(text)));
        // Re-reading the written text must give an activity equal to the first decode.
        const auto again = read(Json::write(activity->toJson()));
        QVERIFY(again);
        QCOMPARE(*again, *activity);
    }
};

QTEST_GUILESS_MAIN(TestActivity)
#include "tst_Activity.moc"
