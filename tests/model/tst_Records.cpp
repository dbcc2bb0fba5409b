/*
 * Tests the JSON reading and writing of single model records and several of their rules. A table
 * keyed by name maps to recode functions, so one data-driven test can decode a literal as any
 * listed record type. It writes the record back through toJson and requires the canonical form of
 * the input, so each row checks that nothing is added, dropped or reformatted. Other slots check
 * profile normalisation and fallbacks, attachment byte counts, upper-case id output, exact decimal
 * amounts, claim status texts and transitions, report entry hashing, rounding of the HKD amount
 * and the defaults of new records. defaultsOfNewRecords sets a fixed clock and clears it at its
 * end.
 */
#include "model/BatchReport.h"
#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/ClaimAttachment.h"
#include "model/ClaimEvent.h"
#include "model/ClaimStatus.h"
#include "model/CompressionPolicy.h"
#include "model/MemberGroup.h"
#include "model/MemberLimit.h"
#include "model/PayeeProfile.h"
#include "model/Payout.h"
#include "model/ReviewRecord.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Reads a record from text and writes it back; the error text on failure.
using Recode = std::function<Expected<QByteArray, JsonError>(const QByteArray &)>;

// A decoding error is passed through unchanged, so the row's failure message shows the JsonError
// text.
template <typename T> Expected<QByteArray, JsonError> recode(const QByteArray &text)
{
    auto record = decodeJson<T>(text, T::fromJson);
    if (!record)
        return record.error();
    return Json::write(record->toJson());
}

const QHash<QString, Recode> &codecs()
{
    // A function-local static built on first use. QHash::value gives an empty std::function for an
    // unknown key, so every kind named in roundTripsUnchanged_data must have an entry here.
    static const QHash<QString, Recode> table{
        {u"PayeeProfile"_s, recode<PayeeProfile>},
        {u"MemberLimit"_s, recode<MemberLimit>},
        {u"Budget"_s, recode<Budget>},
        {u"BudgetGroup"_s, recode<BudgetGroup>},
        {u"MemberGroup"_s, recode<MemberGroup>},
        {u"Payout"_s, recode<Payout>},
        {u"ReportEntry"_s, recode<ReportEntry>},
        {u"ReportVersion"_s, recode<ReportVersion>},
        {u"BatchReport"_s, recode<BatchReport>},
        {u"ReportExport"_s, recode<ReportExport>},
        {u"Claim"_s, recode<Claim>},
        {u"ClaimAttachment"_s, recode<ClaimAttachment>},
        {u"ClaimEvent"_s, recode<ClaimEvent>},
        {u"ReviewRecord"_s, recode<ReviewRecord>},
        {u"CompressionPolicy"_s, recode<CompressionPolicy>},
    };
    return table;
}

template <typename T> QByteArray failure(const Expected<T, JsonError> &result)
{
    return result ? QByteArray() : result.error().text().toUtf8();
}

// The canonical writing of a JSON text (sorted keys, compact).
QByteArray canonical(const QByteArray &text)
{
    // Input that is not an object gives a marker that no written record can equal, so the
    // comparison fails and shows a readable value.
    const auto object = Json::parseObject(text);
    return object ? Json::write(*object) : QByteArray("<not an object>");
}

// Carries every optional profile key, so its row proves that each one is read and written back.
const QByteArray fullProfile =
    R"({"firstName":"Mary Ann","lastName":"Wong","studentNumber":"3035123456",
 "phone":"61234567","username":"mary.wong","accountID":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11",
 "avatarData":"/9j/4AAQ","avatarStorageKey":"avatars/5E2C","fpsName":"WONG MARY ANN",
 "email":"mary@example.com"})";
// Leaves out avatarData, avatarStorageKey and email and has an empty fpsName. This covers both the
// absent-key path and the empty-string path.
const QByteArray bareProfile = R"({"firstName":"Ka Ho","lastName":"Lee","studentNumber":"123456",
 "phone":"51234567","username":"kaho","accountID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","fpsName":""})";

// Builds a complete claim with the bare profile as payee. extra must begin with a comma because it
// replaces " EXTRA" together with its leading space. For example, R"(,"refNo":"C-0012")" lands
// just before the closing brace, while empty extra leaves the literal ending in "true}". The
// status text is also the target that claimStatusTexts replaces.
QByteArray claimJson(const QByteArray &extra)
{
    // Placeholders keep every brace of the literal balanced.
    return QByteArray(R"({"id":"9B0F6A3E-2D44-4C1B-8E7F-5A6B7C8D9E0F",
      "budgetID":"11111111-2222-4333-8444-555555555555","title":"GPU hours","payee":PAYEE,
      "documentDate":790000000.25,"currency":"USD","amount":12.34,"rate":7.825,
      "remarks":"","attachments":[],"status":"Changes Requested","overAllowance":false,
      "reviewNote":"","paidWithAppleGiftCard":true EXTRA})")
        .replace("PAYEE", bareProfile)
        .replace(" EXTRA", extra);
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void roundTripsUnchanged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("profile, every key") << u"PayeeProfile"_s << fullProfile;
        QTest::newRow("profile, optionals absent") << u"PayeeProfile"_s << bareProfile;
        // Flags that are given, including false, must be written back. The next row checks that
        // absent flags stay absent instead of being written as defaults.
        QTest::newRow("limit, flags set")
            << u"MemberLimit"_s
            << QByteArray(R"({"id":"6F1D2C3B-4A59-4687-9A6B-5C4D3E2F1A0B","username":"kaho",
                "amount":1500.5,"isAssigned":false,"isUnlimited":true})");
        QTest::newRow("limit, flags absent")
            << u"MemberLimit"_s
            << QByteArray(
                   R"({"id":"6F1D2C3B-4A59-4687-9A6B-5C4D3E2F1A0B","username":"kaho","amount":0})");
        // Passes only if the amount and the fractional date are written with the same digits the
        // canonical writer gives for the parsed input.
        QTest::newRow("payout") << u"Payout"_s
                                << QByteArray(R"({"id":"7A7A7A7A-0000-4000-8000-000000000001",
                "payeeID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","amount":99.9,
                "date":791234567.891,"reference":"FPS 12"})");
        QTest::newRow("budget, optionals absent")
            << u"Budget"_s
            << QByteArray(R"({"id":"11111111-2222-4333-8444-555555555555","name":"Spring",
                "earliestDocumentDate":789000000,"deadline":799000000.5,"memberLimits":[],
                "payouts":[],"administratorIDs":[],"memberIDs":[]})");
        QTest::newRow("budget, every key")
            << u"Budget"_s
            << QByteArray(R"({"id":"11111111-2222-4333-8444-555555555555","name":"Spring",
                "total":20000,"earliestDocumentDate":789000000,"deadline":799000000.5,
                "endedEarlyAt":798000000,"archived":false,
                "memberLimits":[{"id":"6F1D2C3B-4A59-4687-9A6B-5C4D3E2F1A0B","username":"kaho","amount":300}],
                "payouts":[{"id":"7A7A7A7A-0000-4000-8000-000000000001",
                  "payeeID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","amount":99.9,"date":791234567,
                  "reference":"x"}],
                "fundingReceivedAmount":12000.75,"fundingReceivedAt":798500000,
                "transferredToPayoutAt":798600000,"reportedAmount":11999.99,
                "report":{"state":"returned","versions":[{"number":1,"reportedAt":798100000,
                  "reportedBy":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E",
                  "entries":[{"claimID":"9B0F6A3E-2D44-4C1B-8E7F-5A6B7C8D9E0F","code":"1.1","category":"AI tools"}]}],
                  "returnedAt":798200000,"returnedBy":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11",
                  "returnNote":"Missing receipt"},
                "lastExport":{"exportedAt":798300000,"exportedBy":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11",
                  "entries":[]},
                "creatorID":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11",
                "administratorIDs":["5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11"],
                "memberIDs":["0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11"]})");
        // 5e4 uses exponent notation. canonical() reads it through the same parser, so the row
        // requires the record to write the total exactly as the canonical writer does.
        QTest::newRow("budget group")
            << u"BudgetGroup"_s
            << QByteArray(R"({"id":"22222222-2222-4333-8444-555555555555","name":"Year",
                "budgetIDs":["11111111-2222-4333-8444-555555555555"],"memberLimits":[],"total":5e4})");
        // Absent administrators and empty administrators are separate rows. The second row proves
        // that an empty list is written back rather than dropped.
        QTest::newRow("member group without administrators")
            << u"MemberGroup"_s
            << QByteArray(R"({"id":"33333333-2222-4333-8444-555555555555","name":"Lab",
                "ownerID":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11","memberIDs":[]})");
        QTest::newRow("member group with administrators")
            << u"MemberGroup"_s
            << QByteArray(R"({"id":"33333333-2222-4333-8444-555555555555","name":"Lab",
                "ownerID":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11","memberIDs":[],"administratorIDs":[]})");
        QTest::newRow("batch report, reported")
            << u"BatchReport"_s << QByteArray(R"({"state":"reported","versions":[]})");
        // The escaped slashes in storageKey are valid JSON. canonical() parses the input again, so
        // the comparison is on the unescaped value, not the raw literal.
        QTest::newRow("attachment, data and key")
            << u"ClaimAttachment"_s
            << QByteArray(R"({"id":"44444444-2222-4333-8444-555555555555","name":"r.pdf",
                "category":"Receipt","data":"JVBERg==","byteCount":4,"storageKey":"local:\/\/a\/b"})");
        // The data string is empty but byteCount is nonzero. The stated count must be kept, not
        // replaced by the data length.
        QTest::newRow("attachment held by the backend")
            << u"ClaimAttachment"_s
            << QByteArray(R"({"id":"44444444-2222-4333-8444-555555555555","name":"r.pdf",
                "category":"Other","data":"","byteCount":123456,"storageKey":"files/abc"})");
        // The non-ASCII action text must come back as the same UTF-8 bytes the canonical writer
        // produces.
        QTest::newRow("event")
            << u"ClaimEvent"_s
            << QByteArray(R"({"id":"55555555-2222-4333-8444-555555555555","date":790000001.5,
                "action":"提交报销单","actorName":"Lee Ka Ho","note":""})");
        QTest::newRow("claim, optionals absent") << u"Claim"_s << claimJson({});
        QTest::newRow("claim, every key")
            << u"Claim"_s
            << claimJson(R"(,"refNo":"C-0012","overGroupAllowance":true,"overBudgetTotal":false,
                "overGroupTotal":false,"groupNameAtSubmission":"Year","history":[],
                "submittedAt":790000100,"allowedAmount":96.56,"allowanceFrozen":true,
                "category":"Cloud")");
        // A review embeds a whole claim, substituted for CLAIM, so this round trip also covers
        // writing the nested claim.
        QTest::newRow("review record, optionals absent")
            << u"ReviewRecord"_s
            << QByteArray(R"({"id":"66666666-2222-4333-8444-555555555555",
                "claimID":"9B0F6A3E-2D44-4C1B-8E7F-5A6B7C8D9E0F",
                "claimantID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E",
                "reviewerID":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11","reviewedAt":790000200,
                "decision":"Approved","note":"ok","claim":CLAIM,"budgetName":"Spring","ownApproved":0,"ownUnlimited":true})")
                   .replace("CLAIM", claimJson({}));
        QTest::newRow("review record, every key")
            << u"ReviewRecord"_s
            << QByteArray(R"({"id":"66666666-2222-4333-8444-555555555555",
                "claimID":"9B0F6A3E-2D44-4C1B-8E7F-5A6B7C8D9E0F",
                "claimantID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E",
                "reviewerID":"5E2C7A10-1B9F-4E55-9A2D-0C6B7F3A9E11","reviewedAt":790000200,
                "decision":"Rejected","note":"","claim":CLAIM,"budgetName":"Spring","groupName":"Year","ownApproved":120.5,
                "ownLimit":500,"ownUnlimited":false,"groupApproved":300.25,"groupLimit":800})")
                   .replace("CLAIM", claimJson({}));
        QTest::newRow("compression policy")
            << u"CompressionPolicy"_s
            << QByteArray(R"({"pdf":true,"images":false,"imageTargetBytes":750000})");
    }
    void roundTripsUnchanged()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        const auto written = codecs().value(kind)(json);
        QVERIFY2(written.hasValue(), failure(written).constData());
        // canonical(json) rewrites the input with sorted keys and no spacing, which lets the
        // literals above be laid out freely.
        QCOMPARE(*written, canonical(json));
    }

    void profileIsNormalisedOnReading()
    {
        // Reading capitalises the first letter of each space-separated word and lowers the rest:
        // "o'BRIEN-smith" becomes "O'brien-smith". Username is trimmed and lower-cased, fpsName is
        // upper-cased without trimming, and studentNumber stays as given.
        const auto profile = decodeJson<PayeeProfile>(
            "{\"firstName\":\"mARY ann\",\"lastName\":\"o'BRIEN-smith\",\"studentNumber\":\" 12 \","
            "\"phone\":\"x\",\"username\":\"  Ab.Cd \\n\",\"fpsName\":\"ab cd \"}",
            PayeeProfile::fromJson);
        QVERIFY(profile);
        QCOMPARE(profile->firstName, u"Mary Ann"_s);
        QCOMPARE(profile->lastName, u"O'brien-smith"_s);
        QCOMPARE(profile->studentNumber, u" 12 "_s);
        QCOMPARE(profile->username, u"ab.cd"_s);
        QCOMPARE(profile->fpsName, u"AB CD "_s);
        // The text has no accountID, so reading assigns a new non-null one.
        QVERIFY(!profile->accountID.isNull());
        // The fresh id stays with the record once read.
        const QByteArray written = Json::write(profile->toJson());
        // uuidText gives the written form of the id. Finding it proves that toJson writes the id
        // generated on reading rather than making yet another one.
        QVERIFY(written.contains(Json::uuidText(profile->accountID).toLatin1()));
    }

    void profileFallbacks()
    {
        // Null username, accountID and fpsName are accepted and replaced. Username becomes
        // sampleUsername(), accountID becomes a new id, and fpsName becomes an empty string that
        // is still written. An absent email stays absent on writing.
        const QByteArray text = R"({"firstName":"A","lastName":"B","studentNumber":"1",
            "phone":"2","username":null,"accountID":null,"fpsName":null})";
        const auto first = decodeJson<PayeeProfile>(text, PayeeProfile::fromJson);
        const auto second = decodeJson<PayeeProfile>(text, PayeeProfile::fromJson);
        QVERIFY(first && second);
        QCOMPARE(first->username, PayeeProfile::sampleUsername());
        // Two reads of the same text give different ids, so the fallback id is created on each
        // read, not derived from the content.
        QVERIFY(first->accountID != second->accountID);
        QCOMPARE(first->fpsName, QString());
        QCOMPARE(first->toJson().value("fpsName"_L1), QJsonValue(u""_s));
        QVERIFY(!first->toJson().contains("email"_L1));
    }

    void attachmentByteCount_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<qint64>("byteCount"); // -1: absent
        QTest::addColumn<qsizetype>("dataSize");
        QTest::addColumn<QByteArray>("writtenData");
        // Each row gives the extra members, the expected count, the expected size of the decoded
        // data and the data member expected in the output. With data but no byteCount, the count
        // equals the data size (3 in the third row). An explicit byteCount of 10 is kept even
        // though the data holds 3 bytes.
        QTest::newRow("neither data nor count")
            << QByteArray() << qint64(-1) << qsizetype(0) << QByteArray("\"data\":\"\"");
        // Null data reads as empty and is written back as an empty string with no byteCount.
        QTest::newRow("null data") << QByteArray(R"(,"data":null)") << qint64(-1) << qsizetype(0)
                                   << QByteArray("\"data\":\"\"");
        QTest::newRow("count from data") << QByteArray(R"(,"data":"YWJj")") << qint64(3)
                                         << qsizetype(3) << QByteArray("\"data\":\"YWJj\"");
        QTest::newRow("count kept when it differs")
            << QByteArray(R"(,"data":"YWJj","byteCount":10)") << qint64(10) << qsizetype(3)
            << QByteArray("\"data\":\"YWJj\"");
    }
    void attachmentByteCount()
    {
        QFETCH(QByteArray, members);
        QFETCH(qint64, byteCount);
        QFETCH(qsizetype, dataSize);
        QFETCH(QByteArray, writtenData);
        // members replaces " MORE" together with its leading space. An empty value therefore
        // leaves a properly closed object, and a value such as R"(,"data":null)" adds one member.
        const auto attachment = decodeJson<ClaimAttachment>(
            QByteArray(
                R"({"id":"44444444-2222-4333-8444-555555555555","name":"a","category":"Other" MORE})")
                .replace(" MORE", members),
            ClaimAttachment::fromJson);
        QVERIFY2(attachment, failure(attachment).constData());
        QCOMPARE(attachment->byteCount.value_or(-1), byteCount);
        QCOMPARE(attachment->data.size(), dataSize);
        const QByteArray written = Json::write(attachment->toJson());
        QVERIFY(written.contains(writtenData));
        // byteCount is written exactly when it is known, whether it was given or derived from
        // nonempty data.
        QCOMPARE(written.contains("byteCount"), byteCount >= 0);
    }

    void readsLowerCaseIdsAndWritesUpperCase()
    {
        // Lower-case hex in the id is accepted on reading. Writing uses the upper-case form, like
        // every id literal in the round-trip rows.
        const auto event = decodeJson<ClaimEvent>(
            R"({"id":"55555555-aaaa-4bbb-8ccc-dddddddddddd","date":0,"action":"a","actorName":"b","note":""})",
            ClaimEvent::fromJson);
        QVERIFY(event);
        QCOMPARE(event->toJson().value("id"_L1).toString(),
                 u"55555555-AAAA-4BBB-8CCC-DDDDDDDDDDDD"_s);
        QCOMPARE(event->date, Date(0));
    }

    void amountsStayExact()
    {
        const auto payout = decodeJson<Payout>(
            R"({"id":"7A7A7A7A-0000-4000-8000-000000000001","payeeID":"7A7A7A7A-0000-4000-8000-000000000001",
                "amount":12.34,"date":1,"reference":""})",
            Payout::fromJson);
        QVERIFY(payout);
        // Compared both as text and against a Decimal parsed from text, so the read amount must
        // keep exactly the literal's digits.
        QCOMPARE(payout->amount.toString(), u"12.34"_s);
        QCOMPARE(payout->amount, *Decimal::fromString(QByteArray("12.34")));
    }

    void claimStatusTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status"); // -1: not a status
        QTest::newRow("draft") << u"Draft"_s << int(ClaimStatus::draft);
        QTest::newRow("submitted") << u"Submitted"_s << int(ClaimStatus::submitted);
        QTest::newRow("changes requested")
            << u"Changes Requested"_s << int(ClaimStatus::changesRequested);
        QTest::newRow("approved") << u"Approved"_s << int(ClaimStatus::approved);
        QTest::newRow("rejected") << u"Rejected"_s << int(ClaimStatus::rejected);
        // Only the exact display texts parse. The enumerator spelling, other letter case, doubled
        // spaces and trailing spaces are all rejected.
        QTest::newRow("case name") << u"changesRequested"_s << -1;
        QTest::newRow("lower case") << u"approved"_s << -1;
        QTest::newRow("other case") << u"Changes requested"_s << -1;
        QTest::newRow("double space") << u"Changes  Requested"_s << -1;
        QTest::newRow("trailing space") << u"Draft "_s << -1;
    }
    void claimStatusTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        const auto parsed = claimStatusFromText(text);
        QCOMPARE(parsed ? int(*parsed) : -1, status);
        // For every accepted text, claimStatusText must return that same text, so parsing and
        // printing undo each other.
        if (parsed)
            QCOMPARE(claimStatusText(*parsed), text);
        // The claim that holds the text reads exactly when the text is a status.
        const QByteArray json = claimJson({}).replace("Changes Requested", text.toUtf8());
        // The replacement targets the status member of claimJson's literal, the only place that
        // text occurs there.
        QCOMPARE(decodeJson<Claim>(json, Claim::fromJson).hasValue(), status >= 0);
    }

    void reviewTransitions()
    {
        using S = ClaimStatus;
        // These are the six allowed moves. All other pairs must be refused: any move out of draft
        // or rejected, any move into draft, and any status to itself.
        const QList<std::pair<S, S>> allowed{
            {S::submitted, S::changesRequested}, {S::submitted, S::approved},
            {S::submitted, S::rejected},         {S::changesRequested, S::approved},
            {S::changesRequested, S::rejected},  {S::approved, S::changesRequested},
        };
        // Pinning the full list keeps the loop below exhaustive over all 25 pairs. A new status
        // fails here instead of leaving its transitions unchecked.
        QCOMPARE(allClaimStatuses(),
                 (QList<S>{S::draft, S::submitted, S::changesRequested, S::approved, S::rejected}));
        for (S from : allClaimStatuses()) {
            for (S to : allClaimStatuses())
                QCOMPARE(canTransition(from, to), allowed.contains({from, to}));
        }
    }

    void reportEntriesWorkInSets()
    {
        const QUuid id = QUuid::createUuid();
        // Entries with equal id, code and category collapse into one element. The two identical
        // entries count once, and the entry with a different code makes the size 2.
        QSet<ReportEntry> set{
            {id, u"1.1"_s, u"A"_s}, {id, u"1.1"_s, u"A"_s}, {id, u"1.2"_s, u"A"_s}};
        QCOMPARE(set.size(), 2);
        // stateFromText accepts the lower-case state name only, as written in the batch report
        // rows.
        QCOMPARE(BatchReport::stateFromText(u"Reported"_s), std::nullopt);
        QCOMPARE(BatchReport::stateFromText(u"returned"_s), BatchReport::State::returned);
    }

    void hkdAmountRoundsHalfAwayFromZero()
    {
        Claim claim;
        claim.amount = *Decimal::fromString(QByteArray("10.005"));
        claim.rate = 1;
        // 10.005 at rate 1 lies exactly halfway between 10.00 and 10.01. Rounding half away from
        // zero gives 10.01, whereas rounding half to even would give 10.00.
        QCOMPARE(claim.hkdAmount().toString(), u"10.01"_s);
    }

    void defaultsOfNewRecords()
    {
        // A fixed clock lets the default event date be compared exactly. setNow(std::nullopt) at
        // the end returns to the real clock.
        Clock::setNow(Date(800000000.5));
        const ClaimEvent event;
        QCOMPARE(event.date, Date(800000000.5));
        QVERIFY(!event.id.isNull());
        // Each default-constructed event gets its own fresh id.
        QVERIFY(ClaimEvent().id != event.id);
        const Budget budget;
        // A new budget's earliestDocumentDate is startOfDay(0), not a value taken from the clock
        // set above.
        QCOMPARE(budget.earliestDocumentDate, startOfDay(0));
        QVERIFY(!budget.total && !budget.report && !budget.archived);
        const Claim claim;
        QVERIFY(!claim.submittedAt && !claim.allowedAmount);
        QVERIFY(PayeeProfile().accountID != PayeeProfile().accountID);
        Clock::setNow(std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_Records.moc"
