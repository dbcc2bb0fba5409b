/*
 * Loads the first snapshot of a fixture file and checks it decodes. For each row, edited damages
 * one key path in a copy: it removes the key, sets it to null, or gives a wrong kind or
 * out-of-range value. The copy is written to text and decoded, which must fail with exactly that
 * path and a message holding the row's reason word. Malformed documents must fail with an empty
 * path and a message, for two record types. Compression policies and review records are checked
 * for the key paths their errors name.
 */
#include "model/Activity.h"
#include "model/CompressionPolicy.h"
#include "model/ReviewRecord.h"
#include "model/WorkspaceSnapshot.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Bad input of every kind fails the whole document with the offending key
// path named; nothing is partly read and nothing crashes.

namespace {

QJsonObject fixtureSnapshot()
{
    QFile file(QFINDTESTDATA("model/fixtures/workspace.json"));
    // Any failure gives an empty object, which initTestCase then rejects.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto document = Json::parseObject(file.readAll());
    // A missing snapshots array or first entry also ends in an empty object, because Qt gives an
    // undefined value for an index past the end, and that turns into an empty object.
    return document ? document->value("snapshots"_L1).toArray().at(0).toObject() : QJsonObject();
}

// Replaces (or, with an undefined value, removes) the value at a path such
// as "claims[2].payee.phone".
QJsonValue edited(const QJsonValue &node, QStringList steps, const QJsonValue &replacement)
{
    // The greedy first group takes everything up to the last bracket, so "entries[1]" gives key
    // "entries" and index 1; a step holds at most one index.
    static const QRegularExpression indexed(u"^(.*)\\[(\\d+)\\]$"_s);
    // steps is taken by value, so each recursion level works on its own shorter list.
    const QString step = steps.takeFirst();
    const auto match = indexed.match(step);
    const QString key = match.hasMatch() ? match.captured(1) : step;
    // QJsonObject and QJsonArray are value types, so each level edits a copy and returns it, and
    // the caller inserts it back; that is why every branch ends in an insert.
    QJsonObject object = node.toObject();
    if (match.hasMatch()) {
        QJsonArray array = object.value(key).toArray();
        const qsizetype index = match.captured(2).toLongLong();
        if (steps.isEmpty()) {
            // An undefined replacement means deletion, so removal rows delete the key or element
            // and never store undefined.
            if (replacement.isUndefined())
                array.removeAt(index);
            else
                array.replace(index, replacement);
        } else {
            array.replace(index, edited(array.at(index), steps, replacement));
        }
        object.insert(key, array);
    } else if (steps.isEmpty()) {
        if (replacement.isUndefined())
            object.remove(key);
        else
            object.insert(key, replacement);
    } else {
        // Plain object steps also reach map entries, such as "usernameOwners.bob".
        object.insert(key, edited(object.value(key), steps, replacement));
    }
    return object;
}

// Passed as a row's value to ask edited to delete the key.
const QJsonValue removed = QJsonValue(QJsonValue::Undefined);

} // namespace

class TestRecordBadInput : public QObject {
    Q_OBJECT

private:
    // The fixture snapshot, set once; edited never changes its input, so each row starts from the
    // same object.
    QJsonObject m_snapshot;

private slots:
    void initTestCase()
    {
        m_snapshot = fixtureSnapshot();
        QVERIFY(!m_snapshot.isEmpty());
        // The unedited fixture must decode, so each failure below comes from the one edit alone.
        QVERIFY(decodeJsonObject<WorkspaceSnapshot>(m_snapshot, WorkspaceSnapshot::fromJson));
    }

    void snapshotFailsNamingTheKey_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        // A word that must appear in the error message, not the whole message.
        QTest::addColumn<QString>("reason");

        // Missing or null required keys, at every depth.
        QTest::newRow("no claims") << u"claims"_s << removed << u"missing"_s;
        QTest::newRow("no profile phone") << u"profile.phone"_s << removed << u"missing"_s;
        QTest::newRow("no payee phone") << u"claims[1].payee.phone"_s << removed << u"missing"_s;
        QTest::newRow("no overAllowance")
            << u"claims[0].overAllowance"_s << removed << u"missing"_s;
        QTest::newRow("no paidWithAppleGiftCard")
            << u"claims[2].paidWithAppleGiftCard"_s << removed << u"missing"_s;
        QTest::newRow("no payouts") << u"budgets[1].payouts"_s << removed << u"missing"_s;
        QTest::newRow("no memberIDs") << u"budgets[0].memberIDs"_s << removed << u"missing"_s;
        QTest::newRow("no group total") << u"groups[0].total"_s << removed << u"missing"_s;
        QTest::newRow("no report entry code")
            << u"budgets[0].report.versions[0].entries[1].code"_s << removed << u"missing"_s;
        QTest::newRow("no attachment category")
            << u"claims[0].attachments[2].category"_s << removed << u"missing"_s;
        QTest::newRow("no event note") << u"claims[0].history[1].note"_s << removed << u"missing"_s;
        QTest::newRow("null title")
            << u"claims[0].title"_s << QJsonValue(QJsonValue::Null) << u"null"_s;

        // Wrong types and forms.
        QTest::newRow("amount as text")
            << u"claims[0].amount"_s << QJsonValue(u"12.34"_s) << u"decimal"_s;
        QTest::newRow("date as ISO text")
            << u"budgets[0].deadline"_s << QJsonValue(u"2025-01-01T00:00:00Z"_s) << u"date"_s;
        QTest::newRow("Bool as number")
            << u"claims[1].overAllowance"_s << QJsonValue(0) << u"true or false"_s;
        QTest::newRow("list as object")
            << u"budgets[0].memberIDs"_s << QJsonValue(QJsonObject()) << u"list"_s;
        QTest::newRow("record as list")
            << u"claims[0].payee"_s << QJsonValue(QJsonArray()) << u"object"_s;
        // Replaces a whole claim, so the error path is the list element itself.
        QTest::newRow("claim as number") << u"claims[3]"_s << QJsonValue(3) << u"object"_s;
        QTest::newRow("fractional version number")
            << u"budgets[0].report.versions[1].number"_s << QJsonValue(2.5) << u"whole number"_s;
        QTest::newRow("status in another case")
            << u"claims[0].status"_s << QJsonValue(u"approved"_s) << u"status"_s;
        QTest::newRow("status by case name")
            << u"claims[2].status"_s << QJsonValue(u"changesRequested"_s) << u"status"_s;
        QTest::newRow("report state capitalised")
            << u"budgets[0].report.state"_s << QJsonValue(u"Reported"_s) << u"reported"_s;

        // Numbers out of range.
        QTest::newRow("date of 1e300")
            << u"claims[0].documentDate"_s << QJsonValue(1e300) << u"date"_s;
        QTest::newRow("date of -1e300")
            << u"budgets[2].earliestDocumentDate"_s << QJsonValue(-1e300) << u"date"_s;
        QTest::newRow("amount of 1e300")
            << u"budgets[0].payouts[0].amount"_s << QJsonValue(1e300) << u"decimal"_s;
        QTest::newRow("byte count beyond 64 bits")
            << u"claims[0].attachments[1].byteCount"_s << QJsonValue(1.8446744073709552e19)
            << u"64 bits"_s;

        // Identifiers and bytes.
        QTest::newRow("id not a UUID")
            << u"budgets[0].id"_s << QJsonValue(u"budget-1"_s) << u"identifier"_s;
        QTest::newRow("id with braces")
            << u"claims[0].id"_s << QJsonValue(u"{0000001E-0000-4000-8000-0000000399C2}"_s)
            << u"identifier"_s;
        QTest::newRow("id without hyphens")
            << u"claims[0].budgetID"_s << QJsonValue(u"0000000A000040008000000000013556"_s)
            << u"identifier"_s;
        QTest::newRow("id as number") << u"profile.accountID"_s << QJsonValue(7) << u"identifier"_s;
        QTest::newRow("bad id in a list")
            << u"budgets[0].memberIDs[1]"_s << QJsonValue(u"x"_s) << u"identifier"_s;
        QTest::newRow("bad owner id")
            << u"usernameOwners.bob"_s << QJsonValue(u"not-an-id"_s) << u"identifier"_s;
        QTest::newRow("bytes not base64")
            << u"claims[0].attachments[0].data"_s << QJsonValue(u"%%%%"_s) << u"base64"_s;
        QTest::newRow("base64 with a line break")
            << u"profile.avatarData"_s << QJsonValue(u"/9j/\n4AAQ"_s) << u"base64"_s;
        QTest::newRow("base64 without padding")
            << u"claims[0].attachments[2].data"_s << QJsonValue(u"iVBORw0KGgoAAAANSUhEUg"_s)
            << u"base64"_s;

        // Optional keys are strict about what they hold.
        QTest::newRow("optional total as text")
            << u"budgets[0].total"_s << QJsonValue(u"20000"_s) << u"decimal"_s;
        QTest::newRow("optional history as object")
            << u"claims[0].history"_s << QJsonValue(QJsonObject()) << u"list"_s;
        QTest::newRow("deleted budget without name")
            << u"deletedBudgets[0].name"_s << removed << u"missing"_s;
    }
    void snapshotFailsNamingTheKey()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(QString, reason);
        // The path is split on '.', so each step is a key or one indexed key.
        const QJsonObject bad = edited(m_snapshot, path.split(u'.'), value).toObject();
        // A path absent from the fixture would leave the object unchanged and test nothing; this
        // rules that out.
        QVERIFY(bad != m_snapshot);
        const auto decoded =
            decodeJson<WorkspaceSnapshot>(Json::write(bad), WorkspaceSnapshot::fromJson);
        QVERIFY(!decoded.hasValue());
        // The error path must equal the edited path, with list indices in brackets, naming the
        // innermost key and not a parent.
        QCOMPARE(decoded.error().path, path);
        QVERIFY2(decoded.error().message.contains(reason), qPrintable(decoded.error().text()));
    }

    void malformedDocuments_data()
    {
        // Rows fail before any record is read: empty or blank text, a cut-off object, non-object
        // roots, trailing bytes, overflow, NaN, single quotes, bad UTF-8 and 100000-deep nesting.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("white space") << QByteArray(" \n ");
        QTest::newRow("truncated") << QByteArray(R"({"profile":{"firstName":"A")");
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("string") << QByteArray(R"("profile")");
        QTest::newRow("trailing garbage") << QByteArray(R"({"profile":{}} x)");
        QTest::newRow("number overflow") << QByteArray(R"({"a":1e400})");
        QTest::newRow("NaN literal") << QByteArray(R"({"a":NaN})");
        QTest::newRow("single quotes") << QByteArray(R"({'a':1})");
        QTest::newRow("bad UTF-8") << QByteArray("{\"a\":\"\xff\xfe\"}");
        QTest::newRow("deep nesting") << QByteArray(100000, '[') + QByteArray(100000, ']');
    }
    void malformedDocuments()
    {
        QFETCH(QByteArray, text);
        const auto decoded = decodeJson<WorkspaceSnapshot>(text, WorkspaceSnapshot::fromJson);
        QVERIFY(!decoded.hasValue());
        // Failures of the document itself carry no key path.
        QVERIFY(decoded.error().path.isEmpty());
        QVERIFY(!decoded.error().message.isEmpty());
        // A second record type also refuses every row, so the failure does not depend on the
        // record.
        QVERIFY(!decodeJson<Activity>(text, Activity::fromJson).hasValue());
    }

    void otherRecordsNameTheirKeys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("path");
        QTest::newRow("policy without imageTargetBytes")
            << QByteArray(R"({"pdf":true,"images":true})") << u"imageTargetBytes"_s;
        // The size has 20 digits, past 64 bits, and is refused at its own key.
        QTest::newRow("policy size beyond 64 bits")
            << QByteArray(R"({"pdf":true,"images":true,"imageTargetBytes":99999999999999999999})")
            << u"imageTargetBytes"_s;
        // The nested claim fails at its id, and the path joins the outer key and the inner one
        // with a dot.
        QTest::newRow("review whose claim fails")
            << QByteArray(
                   R"({"id":"00000191-0000-4000-8000-000000C1A9E1","claimID":"00000191-0000-4000-8000-000000C1A9E1",
                "claimantID":"00000191-0000-4000-8000-000000C1A9E1","reviewerID":"00000191-0000-4000-8000-000000C1A9E1",
                "reviewedAt":1,"decision":"Approved","note":"","claim":{"id":"x"},"budgetName":"b",
                "ownApproved":0,"ownUnlimited":false})")
            << u"claim.id"_s;
        // This row lacks note, claim and the later keys, yet expects the error at decision, so
        // decision must be checked before those keys are found missing.
        QTest::newRow("review with unknown decision")
            << QByteArray(
                   R"({"id":"00000191-0000-4000-8000-000000C1A9E1","claimID":"00000191-0000-4000-8000-000000C1A9E1",
                "claimantID":"00000191-0000-4000-8000-000000C1A9E1","reviewerID":"00000191-0000-4000-8000-000000C1A9E1",
                "reviewedAt":1,"decision":"Withdrawn"})")
            << u"decision"_s;
    }
    void otherRecordsNameTheirKeys()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, path);
        std::optional<JsonError> error;
        // The record type is picked by whether the text mentions the pdf key.
        if (text.contains("\"pdf\"")) {
            const auto policy = decodeJson<CompressionPolicy>(text, CompressionPolicy::fromJson);
            QVERIFY(!policy);
            error = policy.error();
        } else {
            const auto review = decodeJson<ReviewRecord>(text, ReviewRecord::fromJson);
            QVERIFY(!review);
            error = review.error();
        }
        // error holds a value here, since each branch stores it after asserting that decoding
        // failed.
        QCOMPARE(error->path, path);
    }
};

QTEST_GUILESS_MAIN(TestRecordBadInput)
#include "tst_RecordBadInput.moc"
