/*
 * Checks the demonstration workspace a guest enters: the fixed-byte demo PDFs and attachments, the
 * guest file path, and every person, budget, group, claim, payout, report, history and activity
 * that buildGuestWorkspace derives from a sample profile and budgets at a given instant. Helpers
 * in the anonymous namespace build Hong Kong dates at a fixed UTC+8 offset, take the sample from a
 * WorkspaceStore opened with the loaded flag, and look claims and budgets up by name, ending the
 * run when a lookup fails. init sets Clock to the entry instant before every test and cleanup
 * clears it, so anything read from the clock agrees with the now passed to build. Most tests build
 * a fresh workspace and compare it with literal tables. The last ones round-trip it through the
 * workspace JSON and fill a real guest store, checking the signals it emits and that no file is
 * written.
 */
#include "model/ClaimValidation.h"
#include "model/Formatters.h"
#include "model/WorkspaceSnapshot.h"
#include "session/DemoDocuments.h"
#include "session/GuestWorkspace.h"
#include "store/WorkspaceStore.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Only qpdf's current interface, without its PointerHolder compatibility.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>

using namespace Qt::StringLiterals;

namespace {

// Hong Kong is UTC+8 all year; the expectations use the fixed offset so that
// they do not lean on the zone database the code under test reads.
const QTimeZone hongKongOffset(8 * 3600);

// Turns a Hong Kong wall-clock time into a Date through the fixed UTC+8 offset. For example,
// hongKong(2025, 3, 1) is 16:00 on 28 February in UTC, which is how the reference-number tests can
// tell the two months apart.
Date hongKong(int y, int mo, int d, int h = 0, int mi = 0)
{
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), hongKongOffset));
}

// 10:00 on 10 March 2025 in Hong Kong: still 9 March in the suite's own zone.
const Date entry = hongKong(2025, 3, 10, 10, 0);

// 00:00 Hong Kong time `days` days from the entry's Hong Kong day.
Date day(int days)
{
    // Days are added to the calendar date before the time and offset are attached. For example,
    // day(-9) is 00:00 on 1 March in Hong Kong, which is 16:00 on 28 February in UTC.
    return Date::fromDateTime(
        QDateTime(QDate(2025, 3, 10).addDays(days), QTime(0, 0), hongKongOffset));
}

// Counts days the same way as day, but lands at 23:59 Hong Kong time, the form budget deadlines
// take. For example, endOfDayFromEntry(-20) is 23:59 on 18 February 2025.
Date endOfDayFromEntry(int days)
{
    return Date::fromDateTime(
        QDateTime(QDate(2025, 3, 10).addDays(days), QTime(23, 59), hongKongOffset));
}

// What a store opened with the loaded flag starts with, the profile given
// an e-mail address that the guest must keep.
struct SampleStart {
    PayeeProfile profile;
    QList<Budget> budgets;
};

// Opens a store with no file path and the loaded flag set, then copies its profile and budgets. It
// also sets an e-mail address, so the tests can see the guest profile carry over a value the
// builder does not set itself.
SampleStart sampleStart()
{
    const WorkspaceStore store(std::nullopt, true);
    SampleStart start{store.profile(), store.budgets()};
    start.profile.email = u"tai.man@example.com"_s;
    return start;
}

// The default arguments are evaluated again on each call, so build() reads a new sample store and
// uses the fixed entry instant. Tests that compare against the sample keep one SampleStart and
// pass that same value to build.
GuestWorkspace build(const SampleStart &start = sampleStart(), const Date &now = entry)
{
    return buildGuestWorkspace(start.profile, start.budgets, now);
}

// Returns the first claim with the given title, limited to the named budget when budgetName is not
// empty. Two claims share the title Conference registration fee, so callers name Sem1 or H1 to
// pick one. qFatal ends the whole run when nothing matches, instead of returning a reference to
// nothing.
const Claim &claimNamed(const GuestWorkspace &w, const QString &title,
                        const QString &budgetName = {})
{
    for (const Claim &claim : w.claims) {
        if (claim.title != title)
            continue;
        if (!budgetName.isEmpty()) {
            const auto budget =
                std::find_if(w.budgets.begin(), w.budgets.end(),
                             [&](const Budget &b) { return b.id == claim.budgetID; });
            // A claim whose budget ID matches no budget is skipped, as is a claim in a different
            // budget.
            if (budget == w.budgets.end() || budget->name != budgetName)
                continue;
        }
        return claim;
    }
    qFatal("no claim %s", qPrintable(title));
}

// Looks a budget up by exact name and ends the run with qFatal when none matches.
const Budget &budgetNamed(const GuestWorkspace &w, const QString &name)
{
    for (const Budget &budget : w.budgets) {
        if (budget.name == name)
            return budget;
    }
    qFatal("no budget %s", qPrintable(name));
}

// Unlike the two lookups above, an unknown budget ID gives an empty name instead of stopping. A
// comparison against an expected name then simply fails.
QString budgetNameOf(const GuestWorkspace &w, const Claim &claim)
{
    for (const Budget &budget : w.budgets) {
        if (budget.id == claim.budgetID)
            return budget.name;
    }
    return {};
}

// Maps report entries back to claim titles in entry order. An entry whose claimID matches no claim
// becomes ?, so the list still lines up position by position with the expectation.
QStringList titles(const GuestWorkspace &w, const QList<ReportEntry> &entries)
{
    QStringList result;
    for (const ReportEntry &entry : entries) {
        const auto claim = std::find_if(w.claims.begin(), w.claims.end(),
                                        [&](const Claim &c) { return c.id == entry.claimID; });
        result.append(claim == w.claims.end() ? u"?"_s : claim->title);
    }
    return result;
}

// Joins each entry's code and category with one space; for example, code 1.1 and category AI tools
// become 1.1 AI tools.
QStringList codes(const QList<ReportEntry> &entries)
{
    QStringList result;
    for (const ReportEntry &entry : entries)
        result.append(entry.code + u' ' + entry.category);
    return result;
}

// Builds, byte for byte, the one-page PDF the demo documents must match. It has five objects, a
// cross-reference table with one line per object offset, and a trailer whose startxref holds xref.
// The stream Length is computed from the content, so a longer title only grows object 5 and the
// bytes after it.
QByteArray expectedPDF(const QByteArray &title, const QList<int> &offsets, int xref)
{
    const QByteArray content = "BT /F1 18 Tf 40 740 Td (" + title +
                               ") Tj 0 -30 Td /F1 10 Tf (DEMO ONLY - NOT VALID FOR "
                               "REIMBURSEMENT) Tj ET";
    QByteArray pdf = "%PDF-1.4\n"
                     "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                     "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                     "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                     "<< /Font << /F1 4 0 R >> >> /Contents 5 0 R >>\nendobj\n"
                     "4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n"
                     "5 0 obj\n<< /Length " +
                     QByteArray::number(content.size()) + " >>\nstream\n" + content +
                     "\nendstream\nendobj\n"
                     "xref\n0 6\n0000000000 65535 f \n";
    // Each offset is zero-padded to ten digits; for example, 9 becomes 0000000009 followed by
    // 00000 n, a space and a newline, which is 20 bytes in all.
    for (const int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies rows for the slot of the same
// name without that suffix, and QTest runs that slot once per row.
class GuestWorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    // Sets Clock to the entry instant before every test, so any code that reads the current time
    // agrees with the now that build passes. cleanup passes nullopt so the setting does not carry
    // into the next test.
    void init() { Clock::setNow(entry); }
    void cleanup() { Clock::setNow(std::nullopt); }

    void demoPDFHasFixedBytes_data();
    void demoPDFHasFixedBytes();
    void demoPDFOpensAsOnePageWithoutRepair_data();
    void demoPDFOpensAsOnePageWithoutRepair();
    void demoAttachmentsAreFreshReceiptAndStatement();

    void guestFileNameIsNewEachTimeAndNotCreated();
    void peopleAndMemberGroups();
    void budgetsAndGroups();
    void claimsInStoreOrder();
    void claimRuleFields();
    void draftHasNoSubmissionNumberOrDocuments();
    void referenceNumbersFollowSubmissionInHongKongMonths();
    void categories_data();
    void categories();
    void payoutStateOfFirstSemester();
    void allowancesAreApplied();
    void submittedClaimsPassTheClaimCheck();
    void reportedAndReturnedBatches();
    void claimHistories();
    void activitiesAndUnreadMarks();
    void datesFollowTheHongKongDayOfEntry();
    void twoEntriesShareNoIdentifiers();
    void workspaceSurvivesTheWorkspaceFile();
    void guestStoreHoldsTheDemonstration();
};

void GuestWorkspaceTest::demoPDFHasFixedBytes_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("size");
    // Both rows share object offsets 9, 58, 115, 241 and 311, because the 9-byte header comes
    // first and only object 5, the last, holds the title. The two extra letters of STATEMENT over
    // RECEIPT move startxref from 464 to 466 and the size from 647 to 649.
    QTest::newRow("receipt") << u"RECEIPT"_s << expectedPDF("RECEIPT", {9, 58, 115, 241, 311}, 464)
                             << 647;
    QTest::newRow("statement") << u"STATEMENT"_s
                               << expectedPDF("STATEMENT", {9, 58, 115, 241, 311}, 466) << 649;
}

void GuestWorkspaceTest::demoPDFHasFixedBytes()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, expected);
    QFETCH(int, size);
    // demoPDFData is compared both with the full expected bytes and with a literal length, so a
    // change to either the builder above or the generator shows up here.
    const QByteArray pdf = demoPDFData(title);
    QCOMPARE(pdf, expected);
    QCOMPARE(pdf.size(), size);
    // The file must use bare LF and printable ASCII only. A CR would add a byte to each line and
    // shift every offset that follows it.
    QVERIFY(!pdf.contains('\r'));
    for (const char byte : pdf)
        QVERIFY(byte == '\n' || (byte >= 0x20 && byte < 0x7F));

    // Every recorded offset points at its object, and startxref at "xref".
    const qsizetype xref = pdf.indexOf("\nxref\n") + 1;
    // Skips the ten bytes of startxref and its newline, then chops the seven trailing bytes:
    // newline, %%EOF and newline. What remains is just the number, 464 for the receipt.
    QCOMPARE(pdf.mid(pdf.lastIndexOf("startxref\n") + 10).chopped(7).toLongLong(), xref);
    const QList<QByteArray> lines = pdf.mid(xref).split('\n');
    for (int object = 1; object <= 5; ++object) {
        // lines[0] is xref, lines[1] is the 0 6 subsection header and lines[2] is the free entry
        // for object 0, so object n sits at lines[2 + n]. Splitting dropped the newline, so it is
        // added back before the 20-byte check.
        const QByteArray entry = lines.at(2 + object) + '\n';
        QCOMPARE(entry.size(), 20);
        const qsizetype offset = entry.left(10).toLongLong();
        // Each recorded offset must land on the start of its object line; for example, 58 must
        // land on 2 0 obj.
        QVERIFY(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n"));
    }
}

void GuestWorkspaceTest::demoPDFOpensAsOnePageWithoutRepair_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("receipt") << u"RECEIPT"_s;
    QTest::newRow("statement") << u"STATEMENT"_s;
}

// Reads the generated bytes twice. Qt's PDF reader checks the page count, the 612 by 792 point
// page and the extractable text. qpdf checks that the cross-reference table is read as written.
void GuestWorkspaceTest::demoPDFOpensAsOnePageWithoutRepair()
{
    QFETCH(QString, title);
    QByteArray pdf = demoPDFData(title);

    // The buffer reads pdf in place rather than holding a copy, and both stay alive until the end
    // of the test.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QCOMPARE(document.status(), QPdfDocument::Status::Ready);
    QCOMPARE(document.pageCount(), 1);
    QCOMPARE(document.pagePointSize(0), QSizeF(612, 792));
    const QString text = document.getAllText(0).text();
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY2(text.contains(u"DEMO ONLY - NOT VALID FOR REIMBURSEMENT"_s), qPrintable(text));

    // A damaged cross-reference table makes qpdf warn while it rebuilds one.
    QPDF checker;
    // Suppressing only stops warnings from being printed; anyWarnings still reports them, so the
    // check below fails if qpdf had to rebuild the table.
    checker.setSuppressWarnings(true);
    // processMemoryFile parses straight from pdf's bytes; the name only labels qpdf's messages.
    checker.processMemoryFile("demo.pdf", pdf.constData(), size_t(pdf.size()));
    QCOMPARE(checker.getAllPages().size(), size_t(1));
    QVERIFY(!checker.anyWarnings());
}

void GuestWorkspaceTest::demoAttachmentsAreFreshReceiptAndStatement()
{
    // The two calls must give the same bytes but four distinct attachment IDs. This is what lets
    // every submitted claim get documents of its own.
    const QList<ClaimAttachment> first = demoAttachments();
    const QList<ClaimAttachment> second = demoAttachments();
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0].name, u"收据.pdf"_s);
    QCOMPARE(first[0].category, u"Receipt"_s);
    QCOMPARE(first[0].data, demoPDFData(u"RECEIPT"_s));
    // The byte counts are the PDF sizes fixed in demoPDFHasFixedBytes, 647 and 649.
    QCOMPARE(first[0].byteCount, std::optional<qint64>(647));
    QCOMPARE(first[1].name, u"信用卡账单.pdf"_s);
    QCOMPARE(first[1].category, u"Credit Card Statement"_s);
    QCOMPARE(first[1].data, demoPDFData(u"STATEMENT"_s));
    QCOMPARE(first[1].byteCount, std::optional<qint64>(649));
    // Neither attachment has a storage key; the bytes travel in data.
    QVERIFY(!first[0].storageKey && !first[1].storageKey);

    QCOMPARE(second[0].data, first[0].data);
    QCOMPARE(second[1].data, first[1].data);
    const QSet<QUuid> ids = {first[0].id, first[1].id, second[0].id, second[1].id};
    QCOMPARE(ids.size(), 4);
}

void GuestWorkspaceTest::guestFileNameIsNewEachTimeAndNotCreated()
{
    // Two calls must give different paths, neither path may exist yet, and both sit directly in
    // the runtime location.
    const QString first = newGuestWorkspaceFilePath();
    const QString second = newGuestWorkspaceFilePath();
    QVERIFY(first != second);
    const QFileInfo info(first);
    // In the user's runtime folder, which nobody else may enter.
    const QFileInfo runtime(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    QVERIFY(runtime.isDir());
    QCOMPARE(info.absolutePath(), runtime.absoluteFilePath());
    // Masking out the current-user bits leaves the owner, group and other bits. These must be
    // exactly read, write and execute for the owner, so the folder grants nothing to group or
    // others.
    QCOMPARE(runtime.permissions() &
                 ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The name embeds a UUID in uppercase hex with 8-4-4-4-12 grouping, which is what lets each
    // call produce a different path.
    static const QRegularExpression name(
        u"^selvaranthe-guest-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$"_s);
    QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
    QVERIFY(!info.exists());
}

void GuestWorkspaceTest::peopleAndMemberGroups()
{
    // The sample start is kept so the guest's account ID, student number, phone and e-mail can be
    // checked against it, while the names and username are replaced.
    const SampleStart start = sampleStart();
    const GuestWorkspace w = build(start);

    QCOMPARE(w.profile.firstName, u"Guest"_s);
    QCOMPARE(w.profile.lastName, QString());
    QCOMPARE(w.profile.username, u"guest"_s);
    QCOMPARE(w.profile.fpsName, u"GUEST"_s);
    QCOMPARE(w.profile.accountID, start.profile.accountID);
    QCOMPARE(w.profile.studentNumber, start.profile.studentNumber);
    QCOMPARE(w.profile.phone, start.profile.phone);
    QCOMPARE(w.profile.email, start.profile.email);

    // members[0] is the guest profile itself. It is followed by two made-up members who reuse the
    // guest's student number and phone but have their own account IDs and no e-mail or avatar.
    QCOMPARE(w.members.size(), 3);
    QCOMPARE(w.members[0], w.profile);
    const PayeeProfile &one = w.members[1];
    const PayeeProfile &two = w.members[2];
    QCOMPARE(one.firstName + u' ' + one.lastName, u"Member One"_s);
    QCOMPARE(two.firstName + u' ' + two.lastName, u"Member Two"_s);
    QCOMPARE(one.username, u"member.one"_s);
    QCOMPARE(two.username, u"member.two"_s);
    QCOMPARE(one.fpsName, u"ONE MEMBER"_s);
    QCOMPARE(two.fpsName, u"TWO MEMBER"_s);
    for (const PayeeProfile &member : {one, two}) {
        QCOMPARE(member.studentNumber, start.profile.studentNumber);
        QCOMPARE(member.phone, start.profile.phone);
        QVERIFY(!member.email && !member.avatarData && !member.avatarStorageKey);
        QVERIFY(member.accountID != w.profile.accountID);
    }
    QVERIFY(one.accountID != two.accountID);

    // Group 1 pairs the guest with member one, and Group 2 pairs the two members. The guest owns
    // both groups, and neither group has an administrator list.
    QCOMPARE(w.memberGroups.size(), 2);
    QCOMPARE(w.memberGroups[0].name, u"Group 1"_s);
    QCOMPARE(w.memberGroups[0].memberIDs, QList<QUuid>({w.profile.accountID, one.accountID}));
    QCOMPARE(w.memberGroups[1].name, u"Group 2"_s);
    QCOMPARE(w.memberGroups[1].memberIDs, QList<QUuid>({one.accountID, two.accountID}));
    for (const MemberGroup &group : w.memberGroups) {
        QCOMPARE(group.ownerID, w.profile.accountID);
        QVERIFY(!group.administratorIDs);
    }
}

void GuestWorkspaceTest::budgetsAndGroups()
{
    const SampleStart start = sampleStart();
    const GuestWorkspace w = build(start);
    // people and usernames follow member order, which is also the order of every memberLimits list
    // checked below.
    const QList<QUuid> people = {w.members[0].accountID, w.members[1].accountID,
                                 w.members[2].accountID};
    const QStringList usernames = {u"guest"_s, u"member.one"_s, u"member.two"_s};
    const QList<QUuid> guestOnly = {w.profile.accountID};

    QStringList names;
    for (const Budget &budget : w.budgets)
        names.append(budget.name);
    // Budget order is fixed: the two semester budgets taken from the sample come first, then the
    // three made up for the guest.
    QCOMPARE(names,
             QStringList({u"Sem1"_s, u"Sem2"_s, u"H1"_s, u"H2"_s, u"Software Subscriptions"_s}));

    // The semester budgets are the sample budgets with their fields overwritten.
    for (int i = 0; i < 2; ++i) {
        const Budget &semester = w.budgets[i];
        QCOMPARE(semester.id, start.budgets[i].id);
        // The semester budgets have no total of their own; the group over them carries 44000.
        QVERIFY(!semester.total);
        // day(-150) is 00:00 on 11 October 2024 in Hong Kong.
        QCOMPARE(semester.earliestDocumentDate, day(-150));
        QCOMPARE(semester.memberIDs, people);
        QCOMPARE(semester.creatorID, start.budgets[i].creatorID);
        QCOMPARE(semester.administratorIDs, guestOnly);
        QCOMPARE(semester.memberLimits.size(), 3);
        for (int p = 0; p < 3; ++p) {
            // Each person gets an assigned, unlimited limit whose amount stays 0.
            const MemberLimit &limit = semester.memberLimits[p];
            QCOMPARE(limit.username, usernames[p]);
            QCOMPARE(limit.amount, Decimal(0));
            QCOMPARE(limit.isAssigned, std::optional<bool>(true));
            QCOMPARE(limit.isUnlimited, std::optional<bool>(true));
        }
    }
    // Sem1's deadline passed 20 days before entry and Sem2's is 60 days ahead. Only Sem2 has not
    // been moved to payout or reported.
    QCOMPARE(w.budgets[0].deadline, endOfDayFromEntry(-20));
    QCOMPARE(w.budgets[1].deadline, endOfDayFromEntry(60));
    QVERIFY(!w.budgets[1].transferredToPayoutAt && !w.budgets[1].report);

    // One row per made-up budget. It holds the total, the earliest document date and the deadline
    // in days from the entry's Hong Kong day, the per-person limit, and the day the budget ended
    // early, if it did. H1 ended 3 days before entry even though its deadline is 40 days away.
    struct Team {
        const char *name;
        int total, earliest, deadline, limit;
        std::optional<int> endedEarly;
    };
    const QList<Team> team = {{"H1", 5000, -120, 40, 1500, -3},
                              {"H2", 5000, -30, 200, 1500, {}},
                              {"Software Subscriptions", 6000, -90, 2, 2000, {}}};
    for (const Team &expected : team) {
        const Budget &budget = budgetNamed(w, QString::fromLatin1(expected.name));
        QCOMPARE(budget.total, std::optional<Decimal>(expected.total));
        QCOMPARE(budget.earliestDocumentDate, day(expected.earliest));
        QCOMPARE(budget.deadline, endOfDayFromEntry(expected.deadline));
        QCOMPARE(budget.endedEarlyAt, expected.endedEarly
                                          ? std::optional<Date>(day(*expected.endedEarly))
                                          : std::nullopt);
        QCOMPARE(budget.creatorID, std::optional<QUuid>(w.profile.accountID));
        QCOMPARE(budget.administratorIDs, guestOnly);
        QCOMPARE(budget.memberIDs, people);
        // None of these budgets is archived, paid out or moved to payout. Their limits are plain
        // amounts, neither assigned nor unlimited.
        QVERIFY(!budget.archived && budget.payouts.isEmpty() && !budget.transferredToPayoutAt);
        QCOMPARE(budget.memberLimits.size(), 3);
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(budget.memberLimits[p].username, usernames[p]);
            QCOMPARE(budget.memberLimits[p].amount, Decimal(expected.limit));
            QVERIFY(!budget.memberLimits[p].isAssigned && !budget.memberLimits[p].isUnlimited);
        }
    }
    // H1 is not checked here because it carries the returned report checked in
    // reportedAndReturnedBatches.
    QVERIFY(!budgetNamed(w, u"H2"_s).report);
    QVERIFY(!budgetNamed(w, u"Software Subscriptions"_s).report);

    // Sem1 and Sem2 share the equipment group, with 3000 per person out of 44000. H1 and H2 share
    // the travel fund of 10000 with no per-person limits. Software Subscriptions is listed in
    // neither group.
    QCOMPARE(w.groups.size(), 2);
    const BudgetGroup &semesters = w.groups[0];
    QCOMPARE(semesters.name, u"26-27 Equipment Budget, Item #120"_s);
    QCOMPARE(semesters.budgetIDs, QList<QUuid>({w.budgets[0].id, w.budgets[1].id}));
    QCOMPARE(semesters.total, Decimal(44000));
    QCOMPARE(semesters.memberLimits.size(), 3);
    for (int p = 0; p < 3; ++p) {
        QCOMPARE(semesters.memberLimits[p].username, usernames[p]);
        QCOMPARE(semesters.memberLimits[p].amount, Decimal(3000));
        QVERIFY(!semesters.memberLimits[p].isAssigned && !semesters.memberLimits[p].isUnlimited);
    }
    const BudgetGroup &travel = w.groups[1];
    QCOMPARE(travel.name, u"Conference Travel Fund"_s);
    QCOMPARE(travel.budgetIDs, QList<QUuid>({w.budgets[2].id, w.budgets[3].id}));
    QVERIFY(travel.memberLimits.isEmpty());
    QCOMPARE(travel.total, Decimal(10000));
}

void GuestWorkspaceTest::claimsInStoreOrder()
{
    const GuestWorkspace w = build();
    // payee indexes w.members: 0 is the guest, 1 is member one and 2 is member two. daysAgo counts
    // back from the entry's Hong Kong day to the submission. The draft's -1 is never read, because
    // drafts skip the date checks.
    struct Expected {
        const char *budget;
        const char *title;
        int payee;
        int amount;
        ClaimStatus status;
        int daysAgo;
        QString note;
    };
    using S = ClaimStatus;
    // The rows follow the store order the demo produces, which is sorted neither by budget nor by
    // date; for example, the H1 visa fee comes after the Software Subscriptions claims.
    const QList<Expected> expected = {
        {"Sem2", "Cloud storage plan (draft)", 0, 200, S::draft, -1, {}},
        {"Sem1", "Figma annual subscription", 0, 1200, S::approved, 80, {}},
        {"Sem1", "Lab equipment accessories", 1, 1500, S::approved, 70, {}},
        {"Sem1", "Conference registration fee", 2, 900, S::approved, 60, {}},
        {"Sem1", "Printer supplies", 2, 300, S::rejected, 55,
         u"收据金额与填写金额不一致，请重新提交。"_s},
        {"Sem2", "Travel and transport", 1, 1100, S::approved, 12, {}},
        {"Sem2", "Reference books", 0, 400, S::changesRequested, 10, u"请补充付款截图。"_s},
        {"Sem2", "Data service subscription", 0, 650, S::submitted, 5, {}},
        {"Sem2", "Software licence", 2, 1800, S::submitted, 3, {}},
        {"H1", "Flight to Singapore for the annual conference", 0, 1200, S::approved, 40, {}},
        {"H1", "Workshop hotel, two nights", 1, 1650, S::approved, 6, {}},
        {"H1", "Conference registration fee", 2, 800, S::approved, 30, {}},
        {"H2", "Train tickets for site visit", 0, 350, S::submitted, 2, {}},
        {"Software Subscriptions",
         "ChatGPT subscription for two people (Dr. P Q and Mr. R S)",
         0,
         320,
         S::approved,
         25,
         {}},
        {"Software Subscriptions",
         "Adobe Creative Cloud annual plan",
         2,
         1900,
         S::submitted,
         4,
         {}},
        {"Software Subscriptions", "Reference manager storage upgrade", 1, 180, S::changesRequested,
         8, u"Please attach the invoice."_s},
        {"H1", "Visa application fee", 1, 100, S::approved, 35, {}},
        {"H1", "Conference dinner", 2, 300, S::changesRequested, 9, u"上级要求补充分项收据。"_s},
        {"H2", "Airport transfer", 0, 200, S::submitted, 1, {}},
        {"Software Subscriptions", "Grammarly annual plan", 1, 250, S::approved, 20, {}},
    };
    // Twenty claims in total.
    QCOMPARE(w.claims.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Claim &claim = w.claims[i];
        const Expected &e = expected[i];
        // where labels each failure with the row index and title.
        const QByteArray where = QByteArray::number(i) + ": " + e.title;
        QVERIFY2(claim.title == QString::fromUtf8(e.title), where);
        QVERIFY2(budgetNameOf(w, claim) == QString::fromUtf8(e.budget), where);
        QVERIFY2(claim.payee.accountID == w.members[e.payee].accountID, where);
        QVERIFY2(claim.amount == Decimal(e.amount), where);
        QVERIFY2(claim.status == e.status, where);
        QVERIFY2(claim.reviewNote == e.note, where);
        if (e.status != S::draft) {
            // A claim submitted daysAgo days back carries a document dated two days earlier. For
            // example, 80 gives a submission on day(-80), 20 December 2024, and a document on
            // day(-82).
            QVERIFY2(claim.submittedAt == day(-e.daysAgo), where);
            QVERIFY2(claim.documentDate == day(-(e.daysAgo + 2)), where);
        }
    }
    int drafts = 0;
    for (const Claim &claim : w.claims)
        drafts += claim.status == S::draft;
    QCOMPARE(drafts, 1);
}

void GuestWorkspaceTest::claimRuleFields()
{
    const GuestWorkspace w = build();
    QSet<QUuid> ids;
    QSet<QUuid> attachmentIDs;
    // Every claim is in HKD at rate 1 with no over-limit flags and no group name recorded at
    // submission.
    for (const Claim &claim : w.claims) {
        ids.insert(claim.id);
        QCOMPARE(claim.currency, u"HKD"_s);
        QCOMPARE(claim.rate, Decimal(1));
        QCOMPARE(claim.remarks, QString());
        QCOMPARE(claim.overAllowance, false);
        QVERIFY(!claim.overGroupAllowance && !claim.overBudgetTotal && !claim.overGroupTotal);
        QVERIFY(!claim.groupNameAtSubmission);
        QCOMPARE(claim.paidWithAppleGiftCard, false);
        // The payee is a copy of the person as the demonstration sets it up.
        const auto person = std::find_if(w.members.begin(), w.members.end(), [&](const auto &p) {
            return p.accountID == claim.payee.accountID;
        });
        QVERIFY(person != w.members.end());
        // The payee must equal the member record with the same account ID, field for field.
        QCOMPARE(claim.payee, *person);
        if (claim.status == ClaimStatus::draft)
            continue;
        // What the claim check asks of the documents of an HKD claim paid by card.
        QCOMPARE(claim.attachments.size(), 2);
        QCOMPARE(claim.attachments[0].category, u"Receipt"_s);
        QCOMPARE(claim.attachments[1].category, u"Credit Card Statement"_s);
        for (const ClaimAttachment &attachment : claim.attachments) {
            // The demo documents are 647 and 649 bytes, well under one million.
            QVERIFY(*attachment.byteCount < 1000000);
            QVERIFY(!attachment.storageKey);
            attachmentIDs.insert(attachment.id);
        }
    }
    // There are 20 distinct claim IDs. The 19 non-draft claims with two documents each give 38
    // distinct attachment IDs, so no attachment is shared between claims.
    QCOMPARE(ids.size(), 20);
    QCOMPARE(attachmentIDs.size(), 38);
}

void GuestWorkspaceTest::draftHasNoSubmissionNumberOrDocuments()
{
    const GuestWorkspace w = build();
    // The draft is first in store order. It has a category and a document date one day before
    // entry, but no submission, reference number, allowance or documents.
    const Claim &draft = w.claims.first();
    QCOMPARE(draft.title, u"Cloud storage plan (draft)"_s);
    QCOMPARE(draft.status, ClaimStatus::draft);
    QVERIFY(draft.attachments.isEmpty());
    QVERIFY(!draft.submittedAt);
    QVERIFY(!draft.refNo);
    QVERIFY(!draft.allowedAmount && !draft.allowanceFrozen);
    QCOMPARE(draft.documentDate, day(-1));
    QCOMPARE(draft.category, std::optional<QString>(u"AI tools"_s));
    QCOMPARE(draft.reviewNote, QString());
}

void GuestWorkspaceTest::referenceNumbersFollowSubmissionInHongKongMonths()
{
    const GuestWorkspace w = build();
    // Entry on 10 March 2025: 9 days back is 1 March in Hong Kong (still
    // 28 February in UTC and in the suite's zone).
    const QList<std::pair<QString, QString>> expected = {
        {u"Figma annual subscription"_s, u"VR2412-0001"_s},
        {u"Lab equipment accessories"_s, u"VR2412-0002"_s},
        {u"Conference registration fee@Sem1"_s, u"VR2501-0003"_s},
        {u"Printer supplies"_s, u"VR2501-0004"_s},
        {u"Flight to Singapore for the annual conference"_s, u"VR2501-0005"_s},
        {u"Visa application fee"_s, u"VR2502-0006"_s},
        {u"Conference registration fee@H1"_s, u"VR2502-0007"_s},
        {u"ChatGPT subscription for two people (Dr. P Q and Mr. R S)"_s, u"VR2502-0008"_s},
        {u"Grammarly annual plan"_s, u"VR2502-0009"_s},
        {u"Travel and transport"_s, u"VR2502-0010"_s},
        {u"Reference books"_s, u"VR2502-0011"_s},
        {u"Conference dinner"_s, u"VR2503-0012"_s},
        {u"Reference manager storage upgrade"_s, u"VR2503-0013"_s},
        {u"Workshop hotel, two nights"_s, u"VR2503-0014"_s},
        {u"Data service subscription"_s, u"VR2503-0015"_s},
        {u"Adobe Creative Cloud annual plan"_s, u"VR2503-0016"_s},
        {u"Software licence"_s, u"VR2503-0017"_s},
        {u"Train tickets for site visit"_s, u"VR2503-0018"_s},
        {u"Airport transfer"_s, u"VR2503-0019"_s},
    };
    // Sequence numbers run across every budget in order of submission, oldest first, and the month
    // part is the Hong Kong month of submission; for example, 80 days back is 20 December 2024,
    // hence VR2412-0001. A key of the form title@budget names the budget for a title used twice.
    // parts.value(1) gives an empty string when there is no @, which claimNamed treats as any
    // budget.
    for (const auto &[key, refNo] : expected) {
        const QStringList parts = key.split(u'@');
        const Claim &claim = claimNamed(w, parts[0], parts.value(1));
        QCOMPARE(claim.refNo, std::optional<QString>(refNo));
    }

    // 00:00 on 1 March in Hong Kong is still February in UTC, yet it gives 2503, and 7 is padded
    // to 0007. One minute earlier gives 2502, and a sequence longer than four digits is written in
    // full rather than cut.
    QCOMPARE(guestReferenceNumber(hongKong(2025, 3, 1), 7), u"VR2503-0007"_s);
    QCOMPARE(guestReferenceNumber(hongKong(2025, 2, 28, 23, 59), 12345), u"VR2502-12345"_s);
}

void GuestWorkspaceTest::categories_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("category");
    // The rows pin the keyword rules. Both spellings of licence, in any case, give AI tools. A
    // title holding a tools word and a travel word gives AI tools. An empty title falls back to
    // Lab supplies.
    const QString tools = u"AI tools"_s;
    const QString travel = u"Conference travel"_s;
    const QString lab = u"Lab supplies"_s;
    QTest::newRow("travel and transport") << u"Travel and transport"_s << travel;
    QTest::newRow("visa") << u"Visa application fee"_s << travel;
    QTest::newRow("licence") << u"Software licence"_s << tools;
    QTest::newRow("license spelling") << u"SOFTWARE LICENSE"_s << tools;
    QTest::newRow("draft plan") << u"Cloud storage plan (draft)"_s << tools;
    QTest::newRow("upgrade") << u"Reference manager storage upgrade"_s << tools;
    QTest::newRow("tools before travel") << u"Conference travel subscription"_s << tools;
    QTest::newRow("inside a word") << u"Airplane"_s << tools;
    QTest::newRow("lab equipment") << u"Lab equipment accessories"_s << lab;
    QTest::newRow("printer") << u"Printer supplies"_s << lab;
    QTest::newRow("books") << u"Reference books"_s << lab;
    QTest::newRow("empty") << QString() << lab;
}

void GuestWorkspaceTest::categories()
{
    QFETCH(QString, title);
    QFETCH(QString, category);
    // A title no demo claim uses only tests demoCategory. Titles some claims use also check that
    // each of those claims carries the same category.
    QCOMPARE(demoCategory(title), category);
    const GuestWorkspace w = build();
    for (const Claim &claim : w.claims) {
        if (claim.title == title)
            QCOMPARE(claim.category, std::optional<QString>(category));
    }
}

void GuestWorkspaceTest::payoutStateOfFirstSemester()
{
    const GuestWorkspace w = build();
    const Budget &sem1 = w.budgets.first();
    // Sem1 was moved to payout 18 days before entry, two days after its report, and funding
    // arrived 12 days back. The reported 3600 is the sum of its approved claims: 1200 + 1500 +
    // 900.
    QCOMPARE(sem1.transferredToPayoutAt, std::optional<Date>(day(-18)));
    QCOMPARE(sem1.reportedAmount, std::optional<Decimal>(3600));
    QCOMPARE(sem1.fundingReceivedAmount, std::optional<Decimal>(3600));
    QCOMPARE(sem1.fundingReceivedAt, std::optional<Date>(day(-12)));
    QCOMPARE(sem1.payouts.size(), 3);
    const QUuid guest = w.profile.accountID;
    const QUuid one = w.members[1].accountID;
    // Each row is payee, amount, date in days from the entry's day, and payout reference, in
    // payout order.
    const QList<std::tuple<QUuid, int, int, QString>> expected = {
        {guest, 500, -11, u"FPS-0101"_s},
        {one, 1500, -11, u"FPS-0102"_s},
        {guest, 300, -4, u"FPS-0103"_s},
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const auto &[payee, amount, date, reference] = expected[i];
        QCOMPARE(sem1.payouts[i].payeeID, payee);
        QCOMPARE(sem1.payouts[i].amount, Decimal(amount));
        QCOMPARE(sem1.payouts[i].date, day(date));
        QCOMPARE(sem1.payouts[i].reference, reference);
    }

    // Due against paid: the guest partly paid, member one settled, member
    // two (whose rejected claim does not count) still waiting.
    QMap<QUuid, Decimal> due, paid;
    for (const Claim &claim : w.claims) {
        if (claim.budgetID == sem1.id && claim.status == ClaimStatus::approved)
            due[claim.payee.accountID] += claim.amount;
    }
    for (const Payout &payout : sem1.payouts)
        paid[payout.payeeID] += payout.amount;
    // The guest is due 1200 and was paid 500 + 300 = 800. Member one was paid the full 1500.
    // Member two is due 900 and has no payout.
    QCOMPARE(due.value(guest), Decimal(1200));
    QCOMPARE(paid.value(guest), Decimal(800));
    QCOMPARE(due.value(one), Decimal(1500));
    QCOMPARE(paid.value(one), Decimal(1500));
    QCOMPARE(due.value(w.members[2].accountID), Decimal(900));
    QCOMPARE(paid.value(w.members[2].accountID), Decimal(0));
}

void GuestWorkspaceTest::allowancesAreApplied()
{
    const GuestWorkspace w = build();
    for (const Claim &claim : w.claims) {
        const QString where = claim.title + u" in "_s + budgetNameOf(w, claim);
        // Only drafts and rejected claims lack an allowed amount. For the hotel claim, 1650 is
        // asked against the 1500 - 100 = 1400 still left.
        const bool counts =
            claim.status != ClaimStatus::draft && claim.status != ClaimStatus::rejected;
        if (!counts) {
            QVERIFY2(!claim.allowedAmount, qPrintable(where));
        } else if (claim.title == u"Workshop hotel, two nights"_s) {
            // Member one's visa fee, submitted earlier, took 100 of the 1500 in H1.
            QCOMPARE(claim.allowedAmount, std::optional<Decimal>(1400));
        } else {
            QVERIFY2(claim.allowedAmount == claim.amount, qPrintable(where));
        }
        // Only the approved claims of the batch already moved to payout are frozen.
        const bool frozen =
            claim.status == ClaimStatus::approved && budgetNameOf(w, claim) == u"Sem1"_s;
        // Claims that are not frozen must have no value at all, not false.
        QVERIFY2(claim.allowanceFrozen == (frozen ? std::optional<bool>(true) : std::nullopt),
                 qPrintable(where));
    }
}

void GuestWorkspaceTest::submittedClaimsPassTheClaimCheck()
{
    const GuestWorkspace w = build();
    int checked = 0;
    for (const Claim &claim : w.claims) {
        // Only submitted claims are checked, which is every claim except the draft: 19 in total.
        if (!claim.submittedAt)
            continue;
        const Budget &budget = budgetNamed(w, budgetNameOf(w, claim));
        const std::optional<QString> error = validationError(claim, budget, true);
        // When the check fails, the claim's title is printed with the error text.
        QVERIFY2(!error, qPrintable(claim.title + u": "_s + error.value_or(QString())));
        ++checked;
    }
    QCOMPARE(checked, 19);
}

void GuestWorkspaceTest::reportedAndReturnedBatches()
{
    const GuestWorkspace w = build();
    const QUuid guest = w.profile.accountID;

    const Budget &sem1 = w.budgets.first();
    // Sem1's report has one version holding exactly the last exported entries, reported by the
    // guest 20 days back and never returned.
    QVERIFY(sem1.lastExport && sem1.report);
    const QList<ReportEntry> semEntries = sem1.lastExport->entries;
    QCOMPARE(titles(w, semEntries),
             QStringList({u"Figma annual subscription"_s, u"Conference registration fee"_s,
                          u"Lab equipment accessories"_s}));
    // Each code is a category number followed by a position within that category. Sem1 has one
    // entry in each of three categories, hence 1.1, 2.1 and 3.1, while the five H1 entries share
    // one category and run from 1.1 to 1.5.
    QCOMPARE(codes(semEntries),
             QStringList({u"1.1 AI tools"_s, u"2.1 Conference travel"_s, u"3.1 Lab supplies"_s}));
    QCOMPARE(sem1.lastExport->exportedAt, day(-20));
    QCOMPARE(sem1.lastExport->exportedBy, guest);
    QCOMPARE(sem1.report->state, BatchReport::State::reported);
    QCOMPARE(sem1.report->versions.size(), 1);
    QCOMPARE(sem1.report->versions[0].number, 1);
    QCOMPARE(sem1.report->versions[0].reportedAt, day(-20));
    QCOMPARE(sem1.report->versions[0].reportedBy, guest);
    QCOMPARE(sem1.report->versions[0].entries, semEntries);
    QVERIFY(!sem1.report->returnedAt && !sem1.report->returnedBy && !sem1.report->returnNote);

    // The returned batch also holds the dinner the superior sent back.
    const Budget &h1 = budgetNamed(w, u"H1"_s);
    QVERIFY(h1.lastExport && h1.report);
    const QList<ReportEntry> h1Entries = h1.lastExport->entries;
    // The H1 entries run in submission order: 40, 35, 30, 9 and 6 days back.
    QCOMPARE(titles(w, h1Entries),
             QStringList({u"Flight to Singapore for the annual conference"_s,
                          u"Visa application fee"_s, u"Conference registration fee"_s,
                          u"Conference dinner"_s, u"Workshop hotel, two nights"_s}));
    QCOMPARE(codes(h1Entries), QStringList({u"1.1 Conference travel"_s, u"1.2 Conference travel"_s,
                                            u"1.3 Conference travel"_s, u"1.4 Conference travel"_s,
                                            u"1.5 Conference travel"_s}));
    // The dinner stays in the returned report while its own status is changes requested.
    QCOMPARE(claimNamed(w, u"Conference dinner"_s).status, ClaimStatus::changesRequested);
    QCOMPARE(h1.lastExport->exportedAt, day(-2));
    QCOMPARE(h1.lastExport->exportedBy, guest);
    QCOMPARE(h1.report->state, BatchReport::State::returned);
    QCOMPARE(h1.report->versions.size(), 1);
    QCOMPARE(h1.report->versions[0].number, 1);
    QCOMPARE(h1.report->versions[0].reportedAt, day(-2));
    QCOMPARE(h1.report->versions[0].reportedBy, guest);
    QCOMPARE(h1.report->versions[0].entries, h1Entries);
    // H1 was reported 2 days back and returned by the guest the day before entry, with a note.
    QCOMPARE(h1.report->returnedAt, std::optional<Date>(day(-1)));
    QCOMPARE(h1.report->returnedBy, std::optional<QUuid>(guest));
    QCOMPARE(h1.report->returnNote,
             std::optional<QString>(u"晚宴那张缺少分项收据，补齐后重新提交。"_s));
}

void GuestWorkspaceTest::claimHistories()
{
    const GuestWorkspace w = build();
    int withHistory = 0;
    for (const Claim &claim : w.claims)
        withHistory += claim.history.has_value();
    // Only three claims carry a history; the rest have none at all rather than an empty list.
    QCOMPARE(withHistory, 3);

    const QList<ClaimEvent> chatbot =
        claimNamed(w, u"ChatGPT subscription for two people (Dr. P Q and Mr. R S)"_s)
            .history.value_or(QList<ClaimEvent>());
    QCOMPARE(chatbot.size(), 1);
    // 10800 seconds is three hours before the entry instant, so this date follows the clock time,
    // not the Hong Kong day.
    QCOMPARE(chatbot[0].date, entry.addingSeconds(-10800));
    QCOMPARE(chatbot[0].action, u"Approved"_s);
    QCOMPARE(chatbot[0].actorName, u"Member One"_s);
    QCOMPARE(chatbot[0].note, QString());

    const QList<ClaimEvent> dinner =
        claimNamed(w, u"Conference dinner"_s).history.value_or(QList<ClaimEvent>());
    QCOMPARE(dinner.size(), 2);
    // The dinner was approved 8 days back and sent back the day before entry; the second event's
    // note matches the claim's review note.
    QCOMPARE(dinner[0].date, day(-8));
    QCOMPARE(dinner[0].action, u"Approved"_s);
    QCOMPARE(dinner[0].actorName, u"Guest"_s);
    QCOMPARE(dinner[0].note, QString());
    QCOMPARE(dinner[1].date, day(-1));
    QCOMPARE(dinner[1].action, u"Changes Requested"_s);
    QCOMPARE(dinner[1].actorName, u"Guest"_s);
    QCOMPARE(dinner[1].note, u"上级要求补充分项收据。"_s);
    QVERIFY(dinner[0].id != dinner[1].id);

    const QList<ClaimEvent> figma =
        claimNamed(w, u"Figma annual subscription"_s).history.value_or(QList<ClaimEvent>());
    QCOMPARE(figma.size(), 1);
    // The admin edit on the first Sem1 claim is dated 25 days back. Its note is the same change
    // text the claim.edited activity carries.
    QCOMPARE(figma[0].date, day(-25));
    QCOMPARE(figma[0].action, u"管理员修改"_s);
    QCOMPARE(figma[0].actorName, u"Member One"_s);
    QCOMPARE(figma[0].note, u"金额 HKD 1250.00 → HKD 1200.00；附件新增 1 个"_s);
}

void GuestWorkspaceTest::activitiesAndUnreadMarks()
{
    const GuestWorkspace w = build();
    const double now = entry.secondsSince1970();
    // activitySeenAt is 172800 seconds, two days, before entry; only activities newer than that
    // count as unread.
    QCOMPARE(w.activitySeenAt, now - 172800);

    struct Expected {
        const char *kind;
        double secondsBack;
    };
    // Each row gives a kind and how many seconds before entry it was created. The list is in store
    // order, not newest first: claim.edited, at 25 days, comes last after entries up to 60 days
    // old.
    const QList<Expected> expected = {
        {"budget.joined", 18000},        {"group.limit", 100800},
        {"payout.received", 345600},     {"budget.admin", 777600},
        {"payout.received", 950400},     {"memberGroup.admin", 2592000},
        {"memberGroup.joined", 3888000}, {"team.joined", 5184000},
        {"claim.edited", 2160000},
    };
    QCOMPARE(w.activities.size(), expected.size());
    QSet<QUuid> ids;
    QStringList unread;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Activity &a = w.activities[i];
        QCOMPARE(a.kind, QString::fromLatin1(expected[i].kind));
        QCOMPARE(a.createdAt, now - expected[i].secondsBack);
        // Every activity is attributed to member one and leaves the team, admin, claim, date
        // range, deadline and amount-change fields empty.
        QCOMPARE(a.actorID, std::optional<QUuid>(w.members[1].accountID));
        QVERIFY(!a.teamID && !a.admin && !a.claimID && !a.claimTitle && !a.fromDate && !a.toDate &&
                !a.deadline && !a.fromAmount && !a.toAmount);
        ids.insert(a.id);
        if (a.createdAt > w.activitySeenAt)
            unread.append(a.kind);
    }
    QCOMPARE(ids.size(), expected.size());
    // Only the 5-hour and 28-hour entries fall inside the two days, so only budget.joined and
    // group.limit are unread.
    QCOMPARE(unread, QStringList({u"budget.joined"_s, u"group.limit"_s}));

    const Budget &sem1 = w.budgets[0];
    const Budget &h1 = budgetNamed(w, u"H1"_s);
    const Budget &software = budgetNamed(w, u"Software Subscriptions"_s);
    const BudgetGroup &semesters = w.groups[0];
    const BudgetGroup &travel = w.groups[1];

    const Activity &joined = w.activities[0];
    QCOMPARE(joined.budgetID, std::optional<QUuid>(software.id));
    QCOMPARE(joined.budgetName, std::optional<QString>(software.name));
    // The join notice carries the 2000 per-person limit of Software Subscriptions, marked as not
    // unlimited.
    QCOMPARE(joined.limit, std::optional<ActivityLimit>(ActivityLimit{Decimal(2000), false}));
    QVERIFY(!joined.groupID && !joined.amount);

    const Activity &limit = w.activities[1];
    QCOMPARE(limit.groupID, std::optional<QUuid>(semesters.id));
    QCOMPARE(limit.groupName, std::optional<QString>(semesters.name));
    // The limit change goes from 2000 to 3000, the equipment group's current per-person limit.
    QCOMPARE(limit.fromLimit, std::optional<ActivityLimit>(ActivityLimit{Decimal(2000), false}));
    QCOMPARE(limit.toLimit, std::optional<ActivityLimit>(ActivityLimit{Decimal(3000), false}));
    QVERIFY(!limit.budgetID && !limit.limit);

    // Index 2 is 4 days back with 300, and index 4 is 11 days back with 500. These match the Sem1
    // payouts dated day(-4) and day(-11).
    for (const auto &[index, amount] : {std::pair{2, 300}, std::pair{4, 500}}) {
        const Activity &payout = w.activities[index];
        QCOMPARE(payout.budgetID, std::optional<QUuid>(sem1.id));
        QCOMPARE(payout.budgetName, std::optional<QString>(u"Sem1"_s));
        QCOMPARE(payout.groupID, std::optional<QUuid>(semesters.id));
        QCOMPARE(payout.groupName, std::optional<QString>(semesters.name));
        QCOMPARE(payout.amount, std::optional<Decimal>(amount));
    }

    const Activity &admin = w.activities[3];
    QCOMPARE(admin.budgetID, std::optional<QUuid>(h1.id));
    QCOMPARE(admin.budgetName, std::optional<QString>(u"H1"_s));
    QCOMPARE(admin.groupID, std::optional<QUuid>(travel.id));
    QCOMPARE(admin.groupName, std::optional<QString>(u"Conference Travel Fund"_s));

    // Only the two member-group notices name a member group, and only team.joined names a team.
    // That team is Lab, the local team name the store reports.
    QCOMPARE(w.activities[5].memberGroupName, std::optional<QString>(u"Group 2"_s));
    QCOMPARE(w.activities[6].memberGroupName, std::optional<QString>(u"Group 1"_s));
    QCOMPARE(w.activities[7].teamName, std::optional<QString>(u"Lab"_s));
    for (int i = 0; i < 7; ++i)
        QVERIFY(!w.activities[i].teamName);

    // The edit notice on Sem1 carries the AI tools category and the same change text as the first
    // Sem1 claim's history entry.
    const Activity &edited = w.activities[8];
    QCOMPARE(edited.budgetID, std::optional<QUuid>(sem1.id));
    QCOMPARE(edited.budgetName, std::optional<QString>(u"Sem1"_s));
    QCOMPARE(edited.groupID, std::optional<QUuid>(semesters.id));
    QCOMPARE(edited.groupName, std::optional<QString>(semesters.name));
    QCOMPARE(edited.category, std::optional<QString>(u"AI tools"_s));
    QCOMPARE(edited.changes,
             std::optional<QString>(u"金额 HKD 1250.00 → HKD 1200.00；附件新增 1 个"_s));
    QVERIFY(!edited.memberGroupName && !edited.amount && !edited.limit);
}

void GuestWorkspaceTest::datesFollowTheHongKongDayOfEntry()
{
    // 23:30 and 00:30 in Hong Kong are 08:30 and 09:30 on the same day in
    // the suite's zone: only the Hong Kong day may move the dates.
    const Date late = hongKong(2025, 6, 14, 23, 30);
    const Date early = hongKong(2025, 6, 15, 0, 30);
    // The two entries are one hour apart but fall on different Hong Kong days.
    const GuestWorkspace before = build(sampleStart(), late);
    const GuestWorkspace after = build(sampleStart(), early);

    const double oneDay = 86400;
    QCOMPARE(before.claims.size(), after.claims.size());
    for (qsizetype i = 0; i < before.claims.size(); ++i) {
        // Every day-based date moves by one whole day between the two builds.
        QCOMPARE(after.claims[i].documentDate.secondsSince(before.claims[i].documentDate), oneDay);
        if (before.claims[i].submittedAt)
            QCOMPARE(after.claims[i].submittedAt->secondsSince(*before.claims[i].submittedAt),
                     oneDay);
    }
    for (qsizetype i = 0; i < before.budgets.size(); ++i)
        QCOMPARE(after.budgets[i].deadline.secondsSince(before.budgets[i].deadline), oneDay);
    // Activities and the seen mark are offsets from the instant itself, so they move by only the
    // one hour.
    for (qsizetype i = 0; i < before.activities.size(); ++i)
        QCOMPARE(after.activities[i].createdAt - before.activities[i].createdAt, 3600.0);
    QCOMPARE(after.activitySeenAt - before.activitySeenAt, 3600.0);

    // Worked from 14 June: 80 days back is 26 March, and Sem1's deadline 20 days back is 25 May at
    // 23:59. Sem2's deadline 60 days ahead is 13 August. After midnight the Sem1 deadline moves to
    // 26 May.
    QCOMPARE(before.claims[1].submittedAt, std::optional<Date>(hongKong(2025, 3, 26)));
    QCOMPARE(before.budgets[0].deadline, hongKong(2025, 5, 25, 23, 59));
    QCOMPARE(after.budgets[0].deadline, hongKong(2025, 5, 26, 23, 59));
    QCOMPARE(before.budgets[1].deadline, hongKong(2025, 8, 13, 23, 59));
}

void GuestWorkspaceTest::twoEntriesShareNoIdentifiers()
{
    const SampleStart start = sampleStart();
    const GuestWorkspace first = build(start);
    const GuestWorkspace second = build(start);
    QSet<QUuid> firstIDs;
    for (const Claim &claim : first.claims)
        firstIDs.insert(claim.id);
    // Sem1, Sem2 and the guest's account ID come from the sample, and the same start is used
    // twice, so they are left out. Everything made up must be new on each build.
    for (qsizetype i = 2; i < first.budgets.size(); ++i)
        firstIDs.insert(first.budgets[i].id);
    firstIDs.insert(first.members[1].accountID);
    firstIDs.insert(first.members[2].accountID);
    for (const Claim &claim : second.claims)
        QVERIFY(!firstIDs.contains(claim.id));
    for (qsizetype i = 2; i < second.budgets.size(); ++i)
        QVERIFY(!firstIDs.contains(second.budgets[i].id));
    QVERIFY(!firstIDs.contains(second.members[1].accountID));
}

void GuestWorkspaceTest::workspaceSurvivesTheWorkspaceFile()
{
    const GuestWorkspace w = build();
    // Only the parts a snapshot holds are copied; members and activities are not part of this
    // round trip.
    WorkspaceSnapshot snapshot;
    snapshot.profile = w.profile;
    snapshot.budgets = w.budgets;
    snapshot.claims = w.claims;
    snapshot.groups = w.groups;
    snapshot.memberGroups = w.memberGroups;
    const QByteArray json = Json::write(snapshot.toJson());
    // The demo documents are written into the JSON as base64 of their bytes.
    QVERIFY(json.contains(demoPDFData(u"RECEIPT"_s).toBase64()));
    const auto decoded = decodeJson<WorkspaceSnapshot>(json, WorkspaceSnapshot::fromJson);
    // On failure, the decode error's text is shown.
    QVERIFY2(decoded, qPrintable(decoded ? QString() : decoded.error().text()));
    QCOMPARE(decoded->claims, w.claims);
    QCOMPARE(decoded->budgets, w.budgets);
    QCOMPARE(decoded->profile, w.profile);
}

void GuestWorkspaceTest::guestStoreHoldsTheDemonstration()
{
    const QString path = newGuestWorkspaceFilePath();
    // The store is opened on a new guest path with the loaded flag, so it starts like the sample.
    // The sample's profile and budget IDs are recorded before filling.
    WorkspaceStore store(path, true);
    const PayeeProfile sample = store.profile();
    QList<QUuid> sampleBudgetIDs;
    for (const Budget &budget : store.budgets())
        sampleBudgetIDs.append(budget.id);
    QSignalSpy changed(&store, &WorkspaceStore::changed);
    QSignalSpy claimsChanged(&store, &WorkspaceStore::claimsChanged);
    QSignalSpy seenChanged(&store, &WorkspaceStore::activitySeenAtChanged);

    // Filling must emit changed, claimsChanged and activitySeenAtChanged exactly once each,
    // however many records it adds.
    fillGuestStore(store, entry);

    QCOMPARE(changed.size(), 1);
    QCOMPARE(claimsChanged.size(), 1);
    QCOMPARE(seenChanged.size(), 1);
    QVERIFY(store.isGuest());
    // The guest keeps the sample's account ID. The first two budgets keep the sample's IDs but
    // take the semester names.
    QCOMPARE(store.profile().accountID, sample.accountID);
    QCOMPARE(store.profile().firstName, u"Guest"_s);
    QCOMPARE(store.profile().username, u"guest"_s);
    QCOMPARE(store.members().size(), 3);
    QCOMPARE(store.members().first(), store.profile());
    QCOMPARE(store.memberGroups().size(), 2);
    QCOMPARE(store.budgets().size(), 5);
    QCOMPARE(store.budgets()[0].id, sampleBudgetIDs[0]);
    QCOMPARE(store.budgets()[1].id, sampleBudgetIDs[1]);
    QCOMPARE(store.budgets()[0].name, u"Sem1"_s);
    QCOMPARE(store.budgets()[1].name, u"Sem2"_s);
    QCOMPARE(store.groups().size(), 2);
    QCOMPARE(store.claims().size(), 20);
    QCOMPARE(store.claims().first().status, ClaimStatus::draft);
    QCOMPARE(store.activities().size(), 9);
    QCOMPARE(store.activitySeenAt(), entry.secondsSince1970() - 172800);
    qsizetype payouts = 0;
    for (const Budget &budget : store.budgets())
        payouts += budget.payouts.size();
    // The three payouts are the ones held by Sem1.
    QCOMPARE(payouts, 3);
    // Sem1 resolves to the equipment group.
    QCOMPARE(store.groupContainingBudget(store.budgets()[0].id)->name,
             u"26-27 Equipment Budget, Item #120"_s);

    // Everything else stays as a store opened with the loaded flag starts.
    QVERIFY(store.reviews().isEmpty());
    QVERIFY(store.isAdministrator());
    QVERIFY(!store.isDeveloper() && !store.canInviteMembers());
    QVERIFY(!store.team() && store.teams().isEmpty() && !store.teamID());
    QCOMPARE(store.localTeamName(), u"Lab"_s);
    QVERIFY(store.didLoad() && !store.isLoading() && !store.loadFailed());
    QVERIFY(!store.persistenceError());
    // Entering writes nothing; the first save creates the file.
    QVERIFY(!QFileInfo::exists(path));
}

// QTEST_MAIN supplies main. The moc include is needed because the class with Q_OBJECT is declared
// in this .cpp file.
QTEST_MAIN(GuestWorkspaceTest)
#include "tst_GuestWorkspace.moc"
