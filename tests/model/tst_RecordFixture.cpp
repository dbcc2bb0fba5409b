/*
 * Round-trips every record list in a shared workspace fixture and checks how well the fixture
 * covers optional keys. initTestCase loads the fixture once into m_fixture, and both data-driven
 * tests read it from there. collect walks a dotted path to gather the JSON objects to test. For
 * each row, recode decodes an object as one record type, writes it with two writers and reads the
 * result again; the test then compares those bytes with the canonical writing of the fixture
 * object. The second test counts how many of the reached objects carry each listed key, and fails
 * unless that count lies strictly between zero and the number of objects.
 */
#include "model/Activity.h"
#include "model/CloudTeam.h"
#include "model/CompressionPolicy.h"
#include "model/ReviewRecord.h"
#include "model/TeamMutation.h"
#include "model/WorkspaceSnapshot.h"

#include <QFile>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// A realistic workspace with every record kind, read and written back: the
// written text must equal the fixture's own canonical text byte for byte,
// and the fixture must hold every optional key both present and absent.

namespace {

using Recode = std::function<Expected<QByteArray, JsonError>(const QJsonObject &)>;

// Succeeds only if three steps agree: decoding the object, writing the record by both routes to
// identical bytes, and reading those bytes back into a record equal to the first. Each failure
// becomes a JsonError with an empty path, so the caller sees only the message.
template <typename T> Expected<QByteArray, JsonError> recode(const QJsonObject &object)
{
    auto record = decodeJsonObject<T>(object, T::fromJson);
    if (!record)
        return record.error();
    const QByteArray written = Json::write(record->toJson());
    // The streaming writer gives the same bytes as Qt's writer over toJson().
    if (Json::write(*record) != written)
        return JsonError{QString(), u"the streaming writer differs: "_s +
                                        QString::fromUtf8(Json::write(*record))};
    // Reading the written text again gives the same record.
    auto again = decodeJson<T>(written, T::fromJson);
    // Relies on operator== of T. A field that toJson writes but fromJson ignores, or reads back
    // with another value, makes the reread record unequal and fails here.
    if (!again || !(*again == *record))
        return JsonError{QString(), u"the written text reads back differently"_s};
    return written;
}

QJsonObject loadFixture()
{
    // QFINDTESTDATA looks the relative path up near the test's source and build directories. A
    // file that cannot be opened yields an empty object, which initTestCase rejects.
    QFile file(QFINDTESTDATA("model/fixtures/workspace.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Json::parseObject(file.readAll()).value();
}

// The objects found along `path`: "a[]" steps into every element of the
// list under "a", "a" into the object under "a".
QList<QJsonObject> collect(const QJsonObject &root, const QString &path)
{
    // Each step replaces the working set. For example, "snapshots[].claims[]" first yields every
    // snapshot object, then the claim objects of all snapshots, flattened into one list.
    QList<QJsonObject> current{root};
    for (const QString &step : path.split(u'.')) {
        QList<QJsonObject> next;
        const bool isList = step.endsWith(u"[]"_s);
        // chopped(2) removes the "[]" marker, so the step "claims[]" looks up the key "claims".
        const QString key = isList ? step.chopped(2) : step;
        for (const QJsonObject &object : current) {
            const QJsonValue value = object.value(key);
            if (isList) {
                // A missing or non-array value gives an empty array and adds nothing. Elements
                // that are not objects are added as empty objects.
                for (const QJsonValue &element : value.toArray())
                    next.append(element.toObject());
            } else if (value.isObject()) {
                next.append(value.toObject());
            }
        }
        current = next;
    }
    return current;
}

// Returns an empty array on success, so the result can be appended to a message without checking
// first.
QByteArray failure(const Expected<QByteArray, JsonError> &result)
{
    return result ? QByteArray() : result.error().text().toUtf8();
}

} // namespace

class TestRecordFixture : public QObject {
    Q_OBJECT

private:
    // Filled once in initTestCase and only read afterwards. Every row walks it again through
    // collect.
    QJsonObject m_fixture;

private slots:
    void initTestCase()
    {
        m_fixture = loadFixture();
        // An empty object means the file was missing or unreadable. A failure in initTestCase
        // stops the whole test case before any row runs.
        QVERIFY(!m_fixture.isEmpty());
    }

    void everyRecordRoundTripsByteForByte_data()
    {
        QTest::addColumn<QString>("path");
        // Recode is a type-erased std::function, so each row can carry the recode instantiation
        // for a different record type.
        QTest::addColumn<Recode>("recode");
        QTest::newRow("snapshots") << u"snapshots[]"_s << Recode(recode<WorkspaceSnapshot>);
        QTest::newRow("reviews") << u"reviews[]"_s << Recode(recode<ReviewRecord>);
        QTest::newRow("activities") << u"activities[]"_s << Recode(recode<Activity>);
        QTest::newRow("teams") << u"teams[]"_s << Recode(recode<CloudTeam>);
        // Each row pairs a top-level list of the fixture with the record type its elements decode
        // as.
        QTest::newRow("team summaries") << u"teamSummaries[]"_s << Recode(recode<CloudTeamSummary>);
        QTest::newRow("team mutations") << u"teamMutations[]"_s << Recode(recode<TeamMutation>);
        QTest::newRow("compression policies")
            << u"compressionPolicies[]"_s << Recode(recode<CompressionPolicy>);
    }
    void everyRecordRoundTripsByteForByte()
    {
        QFETCH(QString, path);
        QFETCH(Recode, recode);
        const QList<QJsonObject> objects = collect(m_fixture, path);
        // An empty list would let the loop below pass with nothing checked, so a missing fixture
        // section fails here.
        QVERIFY(!objects.isEmpty());
        for (qsizetype i = 0; i < objects.size(); ++i) {
            const auto written = recode(objects[i]);
            // The message names the path and the element index, for example "reviews[] 2: "
            // followed by the JsonError text.
            QVERIFY2(written, qPrintable(u"%1 %2: "_s.arg(path).arg(i) + failure(written)));
            // The expected bytes come from writing the parsed fixture object rather than from the
            // file text, so the file's own spacing and key order do not matter.
            QCOMPARE(*written, Json::write(objects[i]));
        }
    }

    // Guards the fixture itself: a key that is never absent (or never
    // present) would leave a reading or writing path untested.
    void fixtureHasEveryOptionalKeyPresentAndAbsent_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("keys");
        // Claims appear both in snapshot claim lists and as the single claim inside each review.
        // Both sources are pooled into one count.
        const QStringList claims{u"snapshots[].claims[]"_s, u"reviews[].claim"_s};
        const QStringList budgets{u"snapshots[].budgets[]"_s, u"snapshots[].deletedBudgets[]"_s};
        // A profile is reached from each snapshot, from each claim's payee and from each join
        // application. Presence and absence may come from different sources, since all objects are
        // counted together.
        QTest::newRow("PayeeProfile")
            << QStringList{u"snapshots[].profile"_s, u"snapshots[].claims[].payee"_s,
                           u"teams[].applications[].profile"_s}
            << QStringList{u"avatarStorageKey"_s, u"avatarData"_s, u"email"_s};
        QTest::newRow("MemberLimit") << QStringList{u"snapshots[].budgets[].memberLimits[]"_s,
                                                    u"snapshots[].groups[].memberLimits[]"_s}
                                     << QStringList{u"isAssigned"_s, u"isUnlimited"_s};
        QTest::newRow("Budget") << budgets
                                << QStringList{u"total"_s,
                                               u"endedEarlyAt"_s,
                                               u"archived"_s,
                                               u"fundingReceivedAmount"_s,
                                               u"fundingReceivedAt"_s,
                                               u"transferredToPayoutAt"_s,
                                               u"reportedAmount"_s,
                                               u"report"_s,
                                               u"lastExport"_s,
                                               u"creatorID"_s};
        QTest::newRow("BatchReport")
            << QStringList{u"snapshots[].budgets[].report"_s}
            << QStringList{u"returnedAt"_s, u"returnedBy"_s, u"returnNote"_s};
        QTest::newRow("MemberGroup")
            << QStringList{u"snapshots[].memberGroups[]"_s} << QStringList{u"administratorIDs"_s};
        QTest::newRow("Claim")
            << claims
            << QStringList{u"refNo"_s,          u"overGroupAllowance"_s,    u"overBudgetTotal"_s,
                           u"overGroupTotal"_s, u"groupNameAtSubmission"_s, u"history"_s,
                           u"submittedAt"_s,    u"allowedAmount"_s,         u"allowanceFrozen"_s,
                           u"category"_s};
        QTest::newRow("ClaimAttachment") << QStringList{u"snapshots[].claims[].attachments[]"_s}
                                         << QStringList{u"byteCount"_s, u"storageKey"_s};
        QTest::newRow("ReviewRecord")
            << QStringList{u"reviews[]"_s}
            << QStringList{u"groupName"_s, u"ownLimit"_s, u"groupApproved"_s, u"groupLimit"_s};
        QTest::newRow("WorkspaceSnapshot") << QStringList{u"snapshots[]"_s}
                                           << QStringList{u"groups"_s, u"memberGroups"_s,
                                                          u"usernameOwners"_s, u"deletedBudgets"_s};
        QTest::newRow("Activity") << QStringList{u"activities[]"_s}
                                  << QStringList{
                                         u"teamID"_s,     u"actorID"_s,         u"teamName"_s,
                                         u"budgetID"_s,   u"budgetName"_s,      u"groupID"_s,
                                         u"groupName"_s,  u"memberGroupName"_s, u"amount"_s,
                                         u"admin"_s,      u"limit"_s,           u"from"_s,
                                         u"to"_s,         u"deadline"_s,        u"claimID"_s,
                                         u"claimTitle"_s, u"category"_s,        u"changes"_s};
        // The limit, from and to members of an activity are the same kind of object, so their
        // amount keys are counted together.
        QTest::newRow("ActivityLimit")
            << QStringList{u"activities[].limit"_s, u"activities[].from"_s, u"activities[].to"_s}
            << QStringList{u"amount"_s};
        QTest::newRow("CloudTeam")
            << QStringList{u"teams[]"_s} << QStringList{u"isPersonalSpace"_s};
        QTest::newRow("JoinApplication")
            << QStringList{u"teams[].applications[]"_s} << QStringList{u"groupID"_s, u"profile"_s};
        QTest::newRow("TeamMutation")
            << QStringList{u"teamMutations[]"_s}
            << QStringList{u"name"_s,   u"administratorIDs"_s, u"revision"_s,     u"userIDs"_s,
                           u"userID"_s, u"teamID"_s,           u"confirmation"_s, u"code"_s,
                           u"approve"_s};
    }
    void fixtureHasEveryOptionalKeyPresentAndAbsent()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, keys);
        QList<QJsonObject> objects;
        // The objects from all paths are concatenated before counting. A key therefore passes if
        // it appears in one source and is missing in another.
        for (const QString &path : paths)
            objects += collect(m_fixture, path);
        QVERIFY(!objects.isEmpty());
        for (const QString &key : keys) {
            // contains ignores the value, so a key that holds null still counts as present.
            const auto present =
                std::count_if(objects.cbegin(), objects.cend(),
                              [&](const QJsonObject &object) { return object.contains(key); });
            QVERIFY2(present > 0, qPrintable(key + u" is never present"_s));
            // The count must be strictly below the total: 4 of 5 objects carrying a key passes, 5
            // of 5 fails.
            QVERIFY2(present < objects.size(), qPrintable(key + u" is never absent"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordFixture)
#include "tst_RecordFixture.moc"
