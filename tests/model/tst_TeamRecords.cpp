/*
 * Tests reading and writing of team records: full teams with join applications, team summaries and
 * team mutations. Team literals come from one template, and team() fills its APPS and MORE
 * placeholders, so each row varies only the applications and any trailing members. Round-trip rows
 * compare the written record with the canonical writing of the input. Other slots check
 * normalisation and defaults, the JSON path reported for a missing or mistyped required key, and
 * that a mutation writes only the fields that were set.
 */
#include "model/CloudTeam.h"
#include "model/TeamMutation.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The team id is a plain string, not a uuid. The "numeric id" row depends on the exact text
// "team-7" in this literal.
const QByteArray teamText =
    R"({"id":"team-7","name":"Lab","administratorIDs":["5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11"],
    "canManage":true,"membershipStatus":"active","applications":[APPS] MORE})";

QByteArray team(const QByteArray &applications, const QByteArray &more = {})
{
    // more must begin with a comma, since it replaces " MORE" together with its leading space.
    return QByteArray(teamText).replace("APPS", applications).replace(" MORE", more);
}

template <typename T> QByteArray failure(const Expected<T, JsonError> &result)
{
    return result ? QByteArray() : result.error().text().toUtf8();
}

} // namespace

class TestTeamRecords : public QObject {
    Q_OBJECT

private slots:
    void teamRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no applications, no personal flag") << team({});
        QTest::newRow("personal space") << team({}, R"(,"isPersonalSpace":true)");
        QTest::newRow("bare application") << team(
            R"({"userID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","status":"pending","createdAt":0})");
        QTest::newRow("full application")
            << team(R"({"userID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E",
                "groupID":"33333333-2222-4333-8444-555555555555","status":"rejected","createdAt":1760000000.5,
                "profile":{"firstName":"Ka Ho","lastName":"Lee","studentNumber":"123456","phone":"51234567",
                  "username":"kaho","accountID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","fpsName":"LEE KA HO"}})");
    }
    void teamRoundTrips()
    {
        QFETCH(QByteArray, text);
        const auto decoded = decodeJson<CloudTeam>(text, CloudTeam::fromJson);
        QVERIFY2(decoded, failure(decoded).constData());
        // Parsing and rewriting the input gives the canonical form the written team must equal.
        QCOMPARE(Json::write(decoded->toJson()), Json::write(*Json::parseObject(text)));
    }

    void teamDefaultsAndNormalisation()
    {
        // Null groupID reads as absent. The nested profile is normalised like a payee profile: "KA
        // HO" becomes "Ka Ho", " KaHo " becomes "kaho", and an fpsName of "lee" becomes "LEE".
        const auto decoded = decodeJson<CloudTeam>(
            team(
                R"({"userID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","status":"pending","createdAt":0,
                "groupID":null,"profile":{"firstName":"KA HO","lastName":"lee","studentNumber":"1",
                "phone":"2","username":" KaHo ","fpsName":"lee"}})"),
            CloudTeam::fromJson);
        QVERIFY2(decoded, failure(decoded).constData());
        // The text has no isPersonalSpace, so the optional is empty or false.
        QVERIFY(!decoded->isPersonalSpace.value_or(false));
        QCOMPARE(decoded->membershipStatus, u"active"_s);
        const JoinApplication &application = decoded->applications.at(0);
        QVERIFY(!application.groupID);
        QCOMPARE(application.profile->firstName, u"Ka Ho"_s);
        QCOMPARE(application.profile->username, u"kaho"_s);
        QCOMPARE(application.profile->fpsName, u"LEE"_s);
        QCOMPARE(application.createdAt, 0.0);
    }

    void teamRequiredKeys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failingKey");
        // Each row breaks one required member and expects the error path to name it. Nested
        // failures use an indexed path, for example applications[0].createdAt.
        QTest::newRow("no canManage")
            << QByteArray(team({})).replace("\"canManage\":true,", "") << u"canManage"_s;
        QTest::newRow("no applications")
            << QByteArray(team({})).replace("\"applications\":[]", "\"x\":1") << u"applications"_s;
        // A number where the string id is expected fails with the same path as a missing key
        // would.
        QTest::newRow("numeric id") << QByteArray(team({})).replace("\"team-7\"", "7") << u"id"_s;
        QTest::newRow("application without createdAt")
            << team(R"({"userID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","status":"pending"})")
            << u"applications[0].createdAt"_s;
    }
    void teamRequiredKeys()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, failingKey);
        const auto decoded = decodeJson<CloudTeam>(text, CloudTeam::fromJson);
        QVERIFY(!decoded);
        // Only the path is compared, so the wording of error messages can change without breaking
        // these rows.
        QCOMPARE(decoded.error().path, failingKey);
    }

    void summaryRoundTrips()
    {
        const QByteArray text =
            R"({"id":"t","name":"Lab","status":"pending","isAdministrator":false})";
        const auto summary = decodeJson<CloudTeamSummary>(text, CloudTeamSummary::fromJson);
        QVERIFY2(summary, failure(summary).constData());
        QCOMPARE(Json::write(summary->toJson()), Json::write(*Json::parseObject(text)));
        // isAdministrator is required, so the same summary without it must fail to read.
        QVERIFY(!decodeJson<CloudTeamSummary>(R"({"id":"t","name":"Lab","status":"pending"})",
                                              CloudTeamSummary::fromJson));
    }

    void mutationWritesOnlyPresentFields()
    {
        // A default mutation has every field unset and writes an empty object.
        QCOMPARE(Json::write(TeamMutation().toJson()), QByteArray("{}"));

        TeamMutation leave;
        leave.revision = 12;
        QCOMPARE(Json::write(leave.toJson()), QByteArray(R"({"revision":12})"));

        TeamMutation review;
        review.userID = QUuid::fromString(u"0a1b2c3d-4e5f-4061-8728-394a5b6c7d8e"_s);
        review.approve = false;
        // false is written rather than dropped, because unset and false differ. Keys come out
        // sorted, and the lower-case uuid is written in upper case.
        QCOMPARE(
            Json::write(review.toJson()),
            QByteArray(R"({"approve":false,"userID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E"})"));

        TeamMutation remove;
        remove.userIDs = QList<QUuid>();
        // A list that is set but empty is written as [], which differs from an unset list.
        QCOMPARE(Json::write(remove.toJson()), QByteArray(R"({"userIDs":[]})"));

        TeamMutation settings;
        settings.name = u"Lab"_s;
        settings.administratorIDs =
            QList<QUuid>{*Json::parseUuid(u"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11"_s)};
        settings.teamID = u"t"_s;
        settings.confirmation = u"Lab"_s;
        settings.code = u"ABC123"_s;
        // Reading the written text back must give an equal mutation. This covers its string, list
        // and uuid fields together.
        const auto back =
            decodeJson<TeamMutation>(Json::write(settings.toJson()), TeamMutation::fromJson);
        QVERIFY2(back, failure(back).constData());
        QCOMPARE(*back, settings);
    }
};

QTEST_GUILESS_MAIN(TestTeamRecords)
#include "tst_TeamRecords.moc"
