/*
 * Tests payout figures read from a guest workspace store. Covered are PayoutIndex rows per batch
 * and per member, PayoutFigures' approval notices, reported totals and seen-batch tracking in
 * QSettings, TransferList's CSV bytes, file names and writes, and CumulativePayoutChart's daily
 * points and hover-card placement. init fixes the clock in Hong Kong, opens a new local workspace
 * file, writes an admin and two members, and prepares a batch already transferred to payout. Each
 * test writes budgets and claims through WorkspaceRecordWriter before reading the figures; cleanup
 * releases the store and clears the fixed clock.
 */
#include "model/Formatters.h"
#include "payouts/CumulativePayoutChart.h"
#include "payouts/PayoutFigures.h"
#include "payouts/TransferList.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/WorkspaceFixtures.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Decimal dec(const char *text)
{
    // value() requires the parse to succeed; every caller passes a literal decimal.
    return Decimal::fromString(QByteArray(text)).value();
}

Payout payout(const QUuid &payee, const char *amount, double date = 800000000)
{
    Payout result;
    result.payeeID = payee;
    result.amount = dec(amount);
    result.date = Date(date);
    return result;
}

// Every row gets the same fixture profile; only the due and paid amounts vary.
PayoutRow row(const char *due, const char *paid)
{
    PayoutRow result;
    result.profile = Fixtures::person(u"x"_s);
    result.due = dec(due);
    result.paid = dec(paid);
    return result;
}

// Hong Kong is UTC+8 all year.
Date hongKong(int year, int month, int day, int hour = 0)
{
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone(8 * 3600)));
}

} // namespace

class TestPayoutFigures : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_admin;
    PayeeProfile m_amy;
    PayeeProfile m_ben;
    Budget m_batch;

    // The rate is set to 1, so the due amounts the tests expect are plain sums of the claim
    // amounts, for example 40 + 60 = 100.
    Claim approved(const PayeeProfile &payee, const char *amount, const Budget &batch,
                   std::optional<double> submittedAt = std::nullopt)
    {
        Claim claim = Fixtures::claim(payee, batch.id, ClaimStatus::approved);
        claim.amount = dec(amount);
        claim.rate = Decimal(1);
        if (submittedAt)
            claim.submittedAt = Date(*submittedAt);
        return claim;
    }

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_PayoutFigures"_s); }

    void init()
    {
        // Clears settings left by an earlier test, such as the seen-batch list that
        // myBatchPayoutsAndSeenBatches checks.
        QSettings().clear();
        // Fixed at noon on 10 March 2026, Hong Kong time; the chart tests count their days back
        // from 10 March.
        Clock::setNow(hongKong(2026, 3, 10, 12));
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        m_store = m_file->openGuestStore();
        m_admin = Fixtures::person(u"admin"_s);
        m_amy = Fixtures::person(u"amy"_s);
        m_amy.firstName = u"Amy"_s;
        m_ben = Fixtures::person(u"ben"_s);
        m_ben.firstName = u"Ben"_s;
        WorkspaceRecordWriter(*m_store).setProfile(m_admin);
        WorkspaceRecordWriter(*m_store).setMembers({m_amy, m_ben});
        m_batch = Fixtures::budget(u"Spring"_s);
        m_batch.administratorIDs = {m_admin.accountID};
        m_batch.memberIDs = {m_amy.accountID, m_ben.accountID};
        // Setting this puts the batch in payout, so its approved claims count as due.
        m_batch.transferredToPayoutAt = Date(800000000);
    }

    void cleanup()
    {
        m_store.reset();
        Clock::setNow(std::nullopt);
    }

    void statusTable_data()
    {
        // The rules are checked in order: paid above due gives the over-paid label and the warning
        // tint, even when nothing is due; equal nonzero amounts are settled; both zero means
        // nothing due; some but not all paid is partly paid; nothing paid is due.
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tint");
        QTest::newRow("over-paid")
            << u"100"_s << u"150"_s << u"多发"_s << int(PaletteRole::warning);
        QTest::newRow("paid without anything due")
            << u"0"_s << u"50"_s << u"多发"_s << int(PaletteRole::warning);
        QTest::newRow("settled") << u"100"_s << u"100"_s << u"已结清"_s
                                 << int(PaletteRole::success);
        QTest::newRow("nothing due")
            << u"0"_s << u"0"_s << u"无应发"_s << int(PaletteRole::success);
        QTest::newRow("partly paid")
            << u"100"_s << u"0.01"_s << u"部分发放"_s << int(PaletteRole::accent);
        QTest::newRow("due") << u"100"_s << u"0"_s << u"待发放"_s
                             << int(PaletteRole::secondaryText);
    }
    void statusTable()
    {
        QFETCH(QString, due);
        QFETCH(QString, paid);
        QFETCH(QString, label);
        QFETCH(int, tint);
        const PayoutRow r = row(due.toUtf8().constData(), paid.toUtf8().constData());
        QCOMPARE(r.statusLabel(), label);
        QCOMPARE(int(r.statusTint()), tint);
    }

    void rowsTakeTheNewestSubmittedDetailsAndKnownPayees()
    {
        // The store keeps new claims at the front: the older claim stands
        // last, and its FPS details are outdated.
        PayeeProfile oldAmy = m_amy;
        oldAmy.fpsName = u"AMY OLD"_s;
        oldAmy.phone = u"60000000"_s;
        PayeeProfile newAmy = m_amy;
        newAmy.fpsName = u"AMY NEW"_s;
        newAmy.phone = u"98765432"_s;
        const PayeeProfile stranger = Fixtures::person(u"ghost"_s);
        // The stranger's payout of 99 has no known profile, so it yields no row.
        m_batch.payouts = {payout(m_ben.accountID, "30"), payout(stranger.accountID, "99")};
        WorkspaceRecordWriter(*m_store).setBudgets({m_batch});
        Claim rejected = approved(m_ben, "500", m_batch);
        rejected.status = ClaimStatus::rejected;
        WorkspaceRecordWriter(*m_store).setClaims({approved(newAmy, "40", m_batch, 2000),
                                                   approved(oldAmy, "60", m_batch, 1000),
                                                   rejected});

        // Amy's two approved claims give 40 + 60 = 100 due, with the FPS details taken from the
        // claim submitted later (2000), not from the one that stands later in the store. Ben's
        // rejected 500 counts for nothing.
        const QList<PayoutRow> rows = PayoutIndex::of(*m_store)->payoutRows(m_batch);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].profile.fpsName, u"AMY NEW"_s);
        QCOMPARE(rows[0].due, Decimal(100));
        QCOMPARE(rows[0].paid, Decimal(0));
        // Ben has payouts and nothing approved: a row with nothing due.
        QCOMPARE(rows[1].profile.accountID, m_ben.accountID);
        QCOMPARE(rows[1].due, Decimal(0));
        QCOMPARE(rows[1].statusLabel(), u"多发"_s);

        // Not in payout: only payees with payouts, nothing due.
        m_batch.transferredToPayoutAt.reset();
        WorkspaceRecordWriter(*m_store).setBudgets({m_batch});
        const QList<PayoutRow> before = PayoutIndex::of(*m_store)->payoutRows(m_batch);
        QCOMPARE(before.size(), 1);
        QCOMPARE(before[0].profile.accountID, m_ben.accountID);
    }

    void rowsSortNaturallyByName()
    {
        PayeeProfile ten = m_amy;
        ten.firstName = u"Member"_s;
        ten.lastName = u"10"_s;
        PayeeProfile two = m_ben;
        two.firstName = u"member"_s;
        two.lastName = u"2"_s;
        WorkspaceRecordWriter(*m_store).setBudgets({m_batch});
        WorkspaceRecordWriter(*m_store).setClaims(
            {approved(ten, "1", m_batch), approved(two, "1", m_batch)});
        // Names compare without regard to case and with numbers taken as numbers, so "member 2"
        // sorts before "Member 10".
        const QList<PayoutRow> rows = PayoutIndex::of(*m_store)->payoutRows(m_batch);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].profile.accountID, two.accountID);
    }

    void indexFollowsStoreChanges()
    {
        WorkspaceRecordWriter(*m_store).setBudgets({m_batch});
        WorkspaceRecordWriter(*m_store).setClaims({approved(m_amy, "10", m_batch)});
        // While the store is unchanged, of() returns the same index object; after setClaims it
        // returns a new one.
        const auto first = PayoutIndex::of(*m_store);
        QCOMPARE(PayoutIndex::of(*m_store), first);
        WorkspaceRecordWriter(*m_store).setClaims(
            {approved(m_amy, "10", m_batch), approved(m_amy, "5", m_batch)});
        QVERIFY(PayoutIndex::of(*m_store) != first);
        // 10 + 5 = 15, and the index agrees with the store's own payoutDue.
        QCOMPARE(PayoutIndex::of(*m_store)->due(m_batch.id, m_amy.accountID), Decimal(15));
        QCOMPARE(PayoutIndex::of(*m_store)->due(m_batch.id, m_amy.accountID),
                 m_store->payoutDue(m_batch.id, m_amy.accountID));
    }

    void approvalNotice()
    {
        Budget open = Fixtures::budget(u"Open"_s);
        Budget second = m_batch;
        second.id = QUuid::createUuid();
        second.name = u"Autumn"_s;
        WorkspaceRecordWriter(*m_store).setBudgets({m_batch, second, open});
        const Claim inPayout = approved(m_amy, "100", m_batch);
        const Claim other = approved(m_ben, "20.5", second);
        const Claim notInPayout = approved(m_ben, "7", open);
        WorkspaceRecordWriter(*m_store).setClaims({inPayout, other, notInPayout});

        // None of the ids belongs to a transferred batch (one is in an open batch, the other is
        // unknown), so there is no notice.
        QCOMPARE(
            PayoutFigures::payoutApprovalNotice(*m_store, {notInPayout.id, QUuid::createUuid()}),
            std::nullopt);
        // With one claim in a transferred batch, the notice names that batch, its amount and its
        // member; the claim from the open batch is ignored.
        QCOMPARE(PayoutFigures::payoutApprovalNotice(*m_store, {notInPayout.id, inPayout.id}),
                 std::optional(u"Spring 已转入待发放。通过后，这张报销单的 "_s +
                               formatHKD(Decimal(100)) +
                               u" 会计入 Amy User 的应发金额，出现在“发放管理”中。"_s));
        // With two claims, the notice gives their count, the batch names sorted (Autumn before
        // Spring) and the total 100 + 20.5 = 120.5.
        QCOMPARE(PayoutFigures::payoutApprovalNotice(*m_store, {inPayout.id, other.id}),
                 std::optional(u"其中 2 张属于已转入待发放的批次（Autumn、Spring）。通过后共 "_s +
                               formatHKD(dec("120.5")) +
                               u" 会计入成员的应发金额，出现在“发放管理”中。"_s));
    }

    void reportedTotalCountsTransferredBatchesOnly()
    {
        m_batch.reportedAmount = Decimal(300);
        Budget notTransferred = Fixtures::budget(u"Later"_s);
        notTransferred.reportedAmount = Decimal(50);
        WorkspaceRecordWriter(*m_store).setBudgets({m_batch, notTransferred});
        // Only the transferred batch's 300 counts; the 50 of the batch not yet transferred is
        // ignored, and an empty id set gives 0.
        QCOMPARE(PayoutFigures::transferredReportedTotal(*m_store, {m_batch.id, notTransferred.id}),
                 Decimal(300));
        QCOMPARE(PayoutFigures::transferredReportedTotal(*m_store, {}), Decimal(0));
    }

    void myBatchPayoutsAndSeenBatches()
    {
        // Amy becomes the current profile; seen-batch keys and fresh batches are computed for her.
        WorkspaceRecordWriter(*m_store).setProfile(m_amy);
        Budget waiting = Fixtures::budget(u"Waiting"_s);
        waiting.memberIDs = {m_amy.accountID};
        waiting.deadline = Date(100);
        Budget left = m_batch;
        left.id = QUuid::createUuid();
        // Amy is not a member of this batch, and although it holds a payout of 5 for her, it
        // yields no entry.
        left.memberIDs = {};
        left.payouts = {payout(m_amy.accountID, "5")};
        m_batch.payouts = {payout(m_amy.accountID, "30")};
        WorkspaceRecordWriter(*m_store).setBudgets({m_batch, waiting, left});
        WorkspaceRecordWriter(*m_store).setClaims({approved(m_amy, "100", m_batch),
                                                   approved(m_amy, "8", waiting),
                                                   approved(m_ben, "1", waiting)});

        const QList<MyBatchPayout> entries =
            PayoutIndex::of(*m_store)->myBatchPayouts(m_amy.accountID);
        QCOMPARE(entries.size(), 2);
        // Sorted by deadline. The waiting batch is not transferred, so Amy's 8 shows as approved
        // but not in payout, while Ben's 1 is left out.
        QCOMPARE(entries[0].budget.id, waiting.id); // earlier deadline
        QCOMPARE(entries[0].due, Decimal(0));
        QCOMPARE(entries[0].approvedNotInPayout, Decimal(8));
        QCOMPARE(entries[1].due, Decimal(100));
        QCOMPARE(entries[1].received, Decimal(30));
        // 30 received of 100 due, so the batch is not completed.
        QVERIFY(!entries[1].isCompleted());

        const QString key = PayoutFigures::seenBatchKey(m_amy.accountID, m_batch.id);
        // Two 36-character UUIDs without braces, joined by "|": 36 + 1 + 36 = 73.
        QCOMPARE(key.size(), 73);
        QCOMPARE(key, m_amy.accountID.toString(QUuid::WithoutBraces).toUpper() + u'|' +
                          m_batch.id.toString(QUuid::WithoutBraces).toUpper());
        // Before anything is marked, the batch Amy received money from counts as fresh.
        QCOMPARE(PayoutFigures::freshPayoutBatchIDs(*m_store), QSet<QUuid>{m_batch.id});

        QSignalSpy seen(m_store.get(), &WorkspaceStore::seenPayoutBatchesChanged);
        PayoutFigures::markPayoutBatchSeen(*m_store, {m_batch.id});
        PayoutFigures::markPayoutBatchSeen(*m_store, {m_batch.id});
        // The second call changes nothing, so only the first emits seenPayoutBatchesChanged.
        QCOMPARE(seen.count(), 1);
        QVERIFY(PayoutFigures::freshPayoutBatchIDs(*m_store).isEmpty());
        // Seen batches are kept in QSettings as a list of these keys.
        QCOMPARE(QSettings().value(u"payouts.seenBatches"_s).toStringList(), QStringList{key});
        // A new store of the same computer starts from the settings.
        WorkspaceStore reopened(std::nullopt, true);
        QVERIFY(reopened.seenPayoutBatches().contains(key));

        // An empty requirement is always met, while an empty set cannot contain a batch id.
        QVERIFY(PayoutFigures::uuidSetContainsAll({m_batch.id}, {}));
        QVERIFY(!PayoutFigures::uuidSetContainsAll({}, {m_batch.id}));
    }

    void transferListBytes()
    {
        PayoutRow amy = row("1200", "350.5");
        amy.profile.firstName = u"amy"_s;
        amy.profile.lastName = u"chan"_s;
        amy.profile.fpsName = u"CHAN \"AMY\""_s;
        amy.profile.phone = u"91234567"_s;
        PayoutRow ben = row("10", "0");
        ben.profile.firstName = u"=1+1"_s;
        ben.profile.lastName = QString();
        ben.profile.fpsName = u"+SUM(A1)"_s;
        ben.profile.phone = QString();
        // The settled (100/100) and over-paid (100/120) rows do not appear in the expected bytes;
        // only Amy and Ben are listed.
        const QList<PayoutRow> rows{amy, row("100", "100"), row("100", "120"), ben};
        // UTF-8 byte-order mark, then a quoted header. Fields are quoted with inner quotes
        // doubled, names are title-cased, phones get a (+852) prefix, and the last column is due
        // minus paid (1200 - 350.5 = 849.5). Fields starting with = or + get an apostrophe, so
        // spreadsheets show them as text. Rows end in CRLF, with none after the last row.
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "\"\xE5\xA7\x93\xE5\x90\x8D\",\"FPS \xE6\x94\xB6\xE6\xAC\xBE\xE5\xA7\x93\xE5\x90\x8D\","
            "\"FPS \xE6\x89\x8B\xE6\x9C\xBA\xE5\x8F\xB7\xE7\xA0\x81\",\"\xE5\xBA\x94\xE5\x8F\x91\","
            "\"\xE5\xB7\xB2\xE5\x8F\x91\",\"\xE5\xBE\x85\xE5\x8F\x91\"\r\n"
            "\"Amy Chan\",\"CHAN \"\"AMY\"\"\",\"(+852) 91234567\",\"1200\",\"350.5\",\"849.5\"\r\n"
            "\"'=1+1\",\"'+SUM(A1)\",\"\",\"10\",\"0\",\"10\"";
        QCOMPARE(TransferList::csv(rows), expected);
        // A list whose only row is settled gives the header alone.
        QCOMPARE(
            TransferList::csv({row("5", "5")}),
            QByteArray("\xEF\xBB\xBF\"\xE5\xA7\x93\xE5\x90\x8D\",\"FPS \xE6\x94\xB6\xE6\xAC\xBE"
                       "\xE5\xA7\x93\xE5\x90\x8D\",\"FPS \xE6\x89\x8B\xE6\x9C\xBA\xE5\x8F\xB7"
                       "\xE7\xA0\x81\",\"\xE5\xBA\x94\xE5\x8F\x91\",\"\xE5\xB7\xB2\xE5\x8F\x91\","
                       "\"\xE5\xBE\x85\xE5\x8F\x91\""));
        // Names are trimmed, slashes and colons become dashes, a name left with nothing falls back
        // to the package name, and direction and other format characters are dropped.
        QCOMPARE(TransferList::suggestedFileName(u" A/B:C "_s), u"A-B-C 转账清单.csv"_s);
        QCOMPARE(TransferList::suggestedFileName(u" / "_s), u"- 转账清单.csv"_s);
        QCOMPARE(TransferList::suggestedFileName(u"  "_s), u"报销包 转账清单.csv"_s);
        // A right-to-left override would show the name as "Tripexe.csv".
        QCOMPARE(TransferList::suggestedFileName(u"Trip\u202Evsc.exe"_s),
                 u"Tripvsc.exe 转账清单.csv"_s);
    }

    void transferListWriteIsAllOrNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"list.csv"_s);
        QVERIFY(TransferList::writeAtomically(path, "abc"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("abc"));
        // A missing folder makes the write fail and return false, without creating the folder.
        QVERIFY(!TransferList::writeAtomically(dir.filePath(u"missing/list.csv"_s), "abc"));
    }

    void chartPointsInHongKongDays()
    {
        const QUuid me = QUuid::createUuid();
        // 17:00 UTC on 1 March is 01:00 on 2 March in Hong Kong.
        const Date lateFirst =
            Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(17, 0), QTimeZone::utc()));
        Payout a = payout(me, "100");
        a.date = lateFirst;
        Payout b = payout(me, "50");
        b.date = hongKong(2026, 3, 2, 20);
        Payout c = payout(me, "25");
        c.date = hongKong(2026, 3, 5, 9);
        const Date today = hongKong(2026, 3, 10);
        // Payouts are grouped by Hong Kong day, whatever their input order. The two on 2 March
        // make 150, 5 March adds 25 for 175, and an extra today point carries 175 forward.
        const auto points = CumulativePayoutChart::points({c, a, b}, today);
        QCOMPARE(points.size(), 3);
        QCOMPARE(points[0].date, hongKong(2026, 3, 2));
        QCOMPARE(points[0].total, 150.0);
        QCOMPARE(points[1].date, hongKong(2026, 3, 5));
        QCOMPARE(points[1].total, 175.0);
        QVERIFY(points[2].isToday);
        QCOMPARE(points[2].date, today);
        QCOMPARE(points[2].total, 175.0);

        // Payouts only today: one point, not the carried one.
        const auto onlyToday = CumulativePayoutChart::points({c}, hongKong(2026, 3, 5));
        QCOMPARE(onlyToday.size(), 1);
        QVERIFY(!onlyToday[0].isToday);
        QVERIFY(CumulativePayoutChart::points({}, today).isEmpty());

        // The hover takes the latest real day at or before the pointer.
        QCOMPARE(CumulativePayoutChart::selectedPoint(points, std::nullopt), std::nullopt);
        // A pointer before the first point selects the first; 4 March selects 2 March (150); 11
        // March selects the last real day, 5 March, not the carried today point.
        QCOMPARE(CumulativePayoutChart::selectedPoint(points, hongKong(2026, 3, 1))->date,
                 points[0].date);
        QCOMPARE(CumulativePayoutChart::selectedPoint(points, hongKong(2026, 3, 4))->total, 150.0);
        QCOMPARE(CumulativePayoutChart::selectedPoint(points, hongKong(2026, 3, 11))->date,
                 points[1].date);
        // The label uses the Hong Kong day, 2 March, not the UTC date 1 March.
        QCOMPARE(CumulativePayoutChart::monthDayText(lateFirst), u"3月2日"_s);
    }

    // Wherever the pointer is, the hover card stays inside the chart and
    // covers neither the line with its points nor any axis label.
    void chartHoverCardClearsLineAndLabels_data()
    {
        QTest::addColumn<QStringList>("amounts"); // one payout a day, ending today
        QTest::addColumn<int>("width");
        QTest::newRow("rising, default width")
            << QStringList{u"100"_s, u"250"_s, u"80"_s, u"400"_s, u"1200"_s} << 480;
        QTest::newRow("rising, narrower")
            << QStringList{u"100"_s, u"250"_s, u"80"_s, u"400"_s, u"1200"_s} << 360;
        QTest::newRow("one large first payment")
            << QStringList{u"9000"_s, u"10"_s, u"10"_s, u"10"_s} << 480;
        QTest::newRow("a single payout today") << QStringList{u"350"_s} << 480;
        QTest::newRow("a single payout, narrowest") << QStringList{u"350"_s} << 200;
    }
    void chartHoverCardClearsLineAndLabels()
    {
        QFETCH(QStringList, amounts);
        QFETCH(int, width);
        const QUuid me = QUuid::createUuid();
        QList<Payout> payouts;
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            Payout p = payout(me, amounts[i].toLatin1().constData());
            // The last payout falls on 10 March, the fixed today, and each earlier one a day
            // before.
            p.date = hongKong(2026, 3, 10 - int(amounts.size() - 1 - i), 9);
            payouts.append(p);
        }
        CumulativePayoutChart chart(payouts);
        chart.resize(width, CumulativePayoutChart::metrics().height);
        // No card exists until hoverAt is called.
        QVERIFY(!chart.annotationRect());
        const QPainterPath line = chart.lineShape();
        const QList<QRectF> labels = chart.axisLabelRects();
        QVERIFY(!line.isEmpty());
        QVERIFY(!labels.isEmpty());
        // Every third pixel across the width; at each, the card must lie inside the chart rect and
        // touch neither the line nor any axis label.
        for (int x = 0; x < width; x += 3) {
            chart.hoverAt(x);
            const auto card = chart.annotationRect();
            QVERIFY(card);
            const QByteArray where = "x = " + QByteArray::number(x);
            QVERIFY2(QRectF(chart.rect()).contains(*card), where);
            QVERIFY2(!line.intersects(*card), where);
            for (const QRectF &label : labels)
                QVERIFY2(!label.intersects(*card), where);
        }
        chart.clearHover();
        QVERIFY(!chart.annotationRect());
    }

    // The card goes above the point when there is room there, else beside
    // or below it.
    void chartHoverCardPlacementOrder()
    {
        const QSizeF size(80, 40);
        const QRectF bounds(0, 0, 400, 200);
        QPainterPath flat; // a line along the bottom
        flat.addRect(QRectF(0, 180, 400, 4));
        // There is room above the point, so the card is centred over it with an 8-pixel gap: x =
        // 200 - 40 = 160, y = 150 - 8 - 40 = 102.
        QCOMPARE(CumulativePayoutChart::placeAnnotation(size, QPointF(200, 150), bounds, flat, {}),
                 QRectF(160, 150 - 8 - 40, 80, 40));
        // Near the top edge: no room above, so beside it, lower down.
        QCOMPARE(CumulativePayoutChart::placeAnnotation(size, QPointF(200, 10), bounds, flat, {}),
                 QRectF(208, 18, 80, 40));
        // In the top right corner, below it on its left.
        QCOMPARE(CumulativePayoutChart::placeAnnotation(size, QPointF(390, 5), bounds, flat, {}),
                 QRectF(302, 13, 80, 40));
        // With labels on both sides below it, straight below it.
        const QList<QRectF> labels{QRectF(215, 20, 10, 10), QRectF(370, 20, 10, 10)};
        QCOMPARE(
            CumulativePayoutChart::placeAnnotation(size, QPointF(300, 5), bounds, flat, labels),
            QRectF(260, 13, 80, 40));
    }
};

QTEST_MAIN(TestPayoutFigures)
#include "tst_PayoutFigures.moc"
