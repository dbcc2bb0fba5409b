/*
 * Checks the budget, claim, people and choice-list rules, which are free functions, mostly through
 * QTest data tables. Each _data slot lists rows, and its matching slot fetches them, builds a
 * Budget, Claim, group or profile, and compares each rule's result with the row. Time-dependent
 * rules read Clock, so budgetEnd pins it for every row and cleanup clears the override after every
 * row. Optional results are turned into text with "-" for nothing, so rows can state them as
 * strings. Where a slot or fetched column has the same name as a rule, the rule is called as
 * ::name to reach the free function.
 */
#include "model/BudgetRules.h"
#include "model/ChoiceLists.h"
#include "model/ClaimRules.h"
#include "model/PeopleRules.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Registers these types with the meta-type system so QTest data columns can carry them inside
// QVariant; addColumn needs this for each column type.
Q_DECLARE_METATYPE(MemberLimit)
Q_DECLARE_METATYPE(ClaimStatus)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

Decimal dec(const QString &text)
{
    // Dereferences the parse result without checking it, so the text must be a number
    // Decimal::fromString accepts; the tables pass only numeric literals.
    return *Decimal::fromString(QStringView(text));
}

// An instant given as Hong Kong wall-clock time.
Date hongKong(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Building the wall-clock time in hongKongTimeZone() keeps results independent of the
    // machine's zone; 23:59 on 31 March here is 15:59 UTC.
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), hongKongTimeZone()));
}

// Leaves each flag std::nullopt unless one is given, so rows can cover the case where absent
// isAssigned and isUnlimited behave as assigned and capped.
MemberLimit limit(const QString &username, int amount, std::optional<bool> isAssigned = {},
                  std::optional<bool> isUnlimited = {})
{
    MemberLimit entry;
    entry.username = username;
    entry.amount = Decimal(amount);
    entry.isAssigned = isAssigned;
    entry.isUnlimited = isUnlimited;
    return entry;
}

// Renders an absent result as "-", the marker the tables use for nothing, so optional Decimal and
// QString results compare as plain strings; a present Decimal uses its own toString, for example
// 50.
QString optionalText(const std::optional<Decimal> &value)
{
    return value ? value->toString() : u"-"_s;
}

QString optionalText(const std::optional<QString> &value)
{
    // value_or keeps a present but empty string apart from the "-" marker.
    return value.value_or(u"-"_s);
}

// Sets only action and date, the two fields lastSubmittedAt is checked against.
ClaimEvent historyEvent(const QString &action, const Date &date)
{
    ClaimEvent entry;
    entry.action = action;
    entry.date = date;
    return entry;
}

} // namespace

// Each private slot is a test function, and a slot with a _data twin runs once for each row of
// that table.
class TestClaimRules : public QObject {
    Q_OBJECT

private slots:
    // QTest calls cleanup after every test function and every data row. Clearing the override
    // returns Clock to real time, so a now pinned by budgetEnd cannot reach later slots.
    void cleanup() { Clock::setNow(std::nullopt); }

    // Offsets are seconds relative to a 23:59 Hong Kong deadline. In the first row the early end
    // at -3600 becomes the effective end. Now, at -1800, lies after it, so the budget is closed
    // and refuses ordinary claims but still takes a resubmission that ignores the deadline. An
    // early end at or after the deadline leaves the effective end at the deadline. Now exactly at
    // the effective end still counts as open. Archiving closes the budget even with the deadline
    // thirty days away, and then even the deadline-ignoring path refuses.
    void budgetEnd_data()
    {
        QTest::addColumn<std::optional<int>>("endedEarly"); // seconds from the deadline
        QTest::addColumn<std::optional<bool>>("archived");
        QTest::addColumn<int>("now"); // seconds from the deadline
        QTest::addColumn<int>("effectiveEnd");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<bool>("acceptsIgnoringDeadline");

        QTest::newRow("early end an hour before the deadline")
            << std::optional(-3600) << std::optional<bool>() << -1800 << -3600 << true << false
            << true;
        QTest::newRow("early end after the deadline is ignored")
            << std::optional(3600) << std::optional<bool>() << -1 << 0 << false << true << true;
        QTest::newRow("early end at the deadline is ignored")
            << std::optional(0) << std::optional<bool>() << -1 << 0 << false << true << true;
        QTest::newRow("exactly at the effective end")
            << std::optional<int>() << std::optional<bool>() << 0 << 0 << false << true << true;
        QTest::newRow("one second after the deadline")
            << std::optional<int>() << std::optional(false) << 1 << 0 << true << false << true;
        QTest::newRow("archived with the deadline next month")
            << std::optional<int>() << std::optional(true) << -30 * 86400 << 0 << true << false
            << false;
    }
    // Builds the budget from the row, pins now, then checks the effective end, closure and both
    // acceptance paths against that same instant.
    void budgetEnd()
    {
        QFETCH(std::optional<int>, endedEarly);
        QFETCH(std::optional<bool>, archived);
        QFETCH(int, now);
        QFETCH(int, effectiveEnd);
        QFETCH(bool, closed);
        QFETCH(bool, accepts);
        QFETCH(bool, acceptsIgnoringDeadline);

        Budget budget;
        budget.deadline = hongKong(2026, 3, 31, 23, 59);
        // endedEarlyAt stays unset when the row gives no early end, so in those rows the deadline
        // alone decides.
        if (endedEarly)
            budget.endedEarlyAt = budget.deadline.addingSeconds(*endedEarly);
        budget.archived = archived;
        // Pinning the clock makes isClosed and acceptsClaims deterministic; cleanup undoes it
        // after the row.
        Clock::setNow(budget.deadline.addingSeconds(now));

        // The fetched int named effectiveEnd hides the free function, hence the :: qualification.
        QCOMPARE(::effectiveEnd(budget), budget.deadline.addingSeconds(effectiveEnd));
        QCOMPARE(isClosed(budget), closed);
        QCOMPARE(acceptsClaims(budget), accepts);
        // A claim sent back for changes is resubmitted ignoring the deadline.
        QCOMPARE(acceptsClaims(budget, true), acceptsIgnoringDeadline);
    }

    // deadlineText shows the deadline unless an early end comes before it. An early end on 1
    // April, after the 31 March deadline, is ignored. One on 20 March replaces the text and is
    // printed in Hong Kong time with a two-digit hour and minute, 08:05. isTransferredToPayout
    // depends only on whether transferredToPayoutAt is set, so even the epoch Date(0) counts as
    // transferred.
    void deadlineTextInHongKongTime()
    {
        Budget budget;
        budget.deadline = hongKong(2026, 3, 31, 23, 59);
        QCOMPARE(deadlineText(budget), u"截止 2026年3月31日 23:59"_s);
        budget.endedEarlyAt = hongKong(2026, 4, 1, 9, 0);
        QCOMPARE(deadlineText(budget), u"截止 2026年3月31日 23:59"_s);
        budget.endedEarlyAt = hongKong(2026, 3, 20, 8, 5);
        QCOMPARE(deadlineText(budget), u"提前结束于 2026年3月20日 08:05"_s);
        QVERIFY(!isTransferredToPayout(budget));
        budget.transferredToPayoutAt = Date(0);
        QVERIFY(isTransferredToPayout(budget));
    }

    // Rows feed one list to both a budget and a group. The queried name is trimmed and
    // lower-cased, so " User01 " and "USER01\n" find "user01". Stored names are compared as
    // stored, so "User01" never matches. The budget lookup passes over entries marked unassigned
    // or unlimited and uses the next matching cap: 50 in the first row and 70 in the unlimited
    // row. The group lookup uses the first matching entry: unassigned gives 0, unlimited gives
    // nothing, and otherwise it gives the amount.
    void capLookups_data()
    {
        QTest::addColumn<QList<MemberLimit>>("limits");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("unlimited");
        QTest::addColumn<QString>("budgetLimit"); // "-": nothing
        QTest::addColumn<QString>("groupLimit");

        QTest::newRow("unassigned entry skipped by the budget, decides the group")
            << QList{limit(u"user01"_s, 100, false), limit(u"user01"_s, 50, true)} << u" User01 "_s
            << false << u"50"_s << u"0"_s;
        QTest::newRow("no entry") << QList{limit(u"user02"_s, 100)} << u"user01"_s << false
                                  << u"-"_s << u"-"_s;
        QTest::newRow("first entry unlimited")
            << QList{limit(u"user01"_s, 100, {}, true), limit(u"user01"_s, 70)} << u"user01"_s
            << true << u"70"_s << u"-"_s;
        QTest::newRow("absent flags count as assigned and capped")
            << QList{limit(u"user01"_s, 30)} << u"USER01\n"_s << false << u"30"_s << u"30"_s;
        QTest::newRow("explicitly capped") << QList{limit(u"user01"_s, 40, true, false)}
                                           << u"user01"_s << false << u"40"_s << u"40"_s;
        QTest::newRow("only unassigned")
            << QList{limit(u"user01"_s, 100, false)} << u"user01"_s << false << u"-"_s << u"0"_s;
        QTest::newRow("stored name is not normalised")
            << QList{limit(u"User01"_s, 100)} << u"user01"_s << false << u"-"_s << u"-"_s;
    }
    // isUnlimited is checked only against the budget, while memberLimit is called once with the
    // budget and once with the group over the same entries.
    void capLookups()
    {
        QFETCH(QList<MemberLimit>, limits);
        QFETCH(QString, username);
        QFETCH(bool, unlimited);
        QFETCH(QString, budgetLimit);
        QFETCH(QString, groupLimit);

        Budget budget;
        budget.memberLimits = limits;
        BudgetGroup group;
        group.memberLimits = limits;
        QCOMPARE(isUnlimited(budget, username), unlimited);
        QCOMPARE(optionalText(memberLimit(budget, username)), budgetLimit);
        QCOMPARE(optionalText(memberLimit(group, username)), groupLimit);
    }

    // Each row states whether a status may be edited, may be withdrawn, and has its allowed amount
    // counted. changesRequested is the only status with all three, draft is only editable, and
    // rejected has none.
    void statusSets_data()
    {
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("withdraw");
        QTest::addColumn<bool>("counts");
        QTest::newRow("draft") << ClaimStatus::draft << true << false << false;
        QTest::newRow("submitted") << ClaimStatus::submitted << false << true << true;
        QTest::newRow("changes requested") << ClaimStatus::changesRequested << true << true << true;
        QTest::newRow("approved") << ClaimStatus::approved << false << false << true;
        QTest::newRow("rejected") << ClaimStatus::rejected << false << false << false;
    }
    void statusSets()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(bool, editable);
        QFETCH(bool, withdraw);
        QFETCH(bool, counts);
        QCOMPARE(isEditable(status), editable);
        QCOMPARE(canWithdraw(status), withdraw);
        QCOMPARE(countsAllowedAmount(status), counts);
    }

    // The effective amount is amount times rate, rounded to two decimal places, so 10.005 becomes
    // 10.01. For statuses that count the allowed amount, a set allowed amount gives the result
    // instead: 500 at rate 1 becomes 400 and is marked capped. Draft and rejected claims ignore
    // the allowed amount. A claim flagged over a total is capped even when nothing was cut, as in
    // the last row. The effective column uses Decimal::toString, so 782.5 has no trailing zero,
    // while the summary always prints two decimals.
    void effectiveAmount_data()
    {
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("allowed"); // "-": none
        QTest::addColumn<bool>("overTotals");
        QTest::addColumn<QString>("effective");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<QString>("summary");

        QTest::newRow("submitted, reduced")
            << ClaimStatus::submitted << u"500"_s << u"1"_s << u"400"_s << false << u"400"_s << true
            << u"提交 HK$500.00 → 核定 HK$400.00"_s;
        QTest::newRow("rejected ignores the allowed amount")
            << ClaimStatus::rejected << u"500"_s << u"1"_s << u"100"_s << false << u"500"_s << false
            << u"提交 HK$500.00 → 核定 HK$500.00"_s;
        QTest::newRow("draft ignores the allowed amount")
            << ClaimStatus::draft << u"80"_s << u"1"_s << u"0"_s << false << u"80"_s << false
            << u"提交 HK$80.00 → 核定 HK$80.00"_s;
        QTest::newRow("approved without allowed amount")
            << ClaimStatus::approved << u"10.005"_s << u"1"_s << u"-"_s << false << u"10.01"_s
            << false << u"提交 HK$10.01 → 核定 HK$10.01"_s;
        QTest::newRow("changes requested, fully allowed, foreign currency")
            << ClaimStatus::changesRequested << u"100"_s << u"7.825"_s << u"782.5"_s << false
            << u"782.5"_s << false << u"提交 HK$782.50 → 核定 HK$782.50"_s;
        QTest::newRow("over a total")
            << ClaimStatus::approved << u"100"_s << u"1"_s << u"100"_s << true << u"100"_s << true
            << u"提交 HK$100.00 → 核定 HK$100.00"_s;
    }
    void effectiveAmount()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, allowed);
        QFETCH(bool, overTotals);
        QFETCH(QString, effective);
        QFETCH(bool, capped);
        QFETCH(QString, summary);

        Claim claim;
        claim.status = status;
        claim.amount = dec(amount);
        claim.rate = dec(rate);
        // The "-" marker leaves allowedAmount unset, which differs from the zero allowance in the
        // draft row.
        if (allowed != u"-")
            claim.allowedAmount = dec(allowed);
        // overGroupTotal stays unset in the other rows, so there isCapped depends only on the
        // allowed amount.
        if (overTotals)
            claim.overGroupTotal = true;
        QCOMPARE(effectiveHKDAmount(claim).toString(), effective);
        QCOMPARE(isCapped(claim), capped);
        QCOMPARE(amountSummaryText(claim), summary);
        // Checks again with only overBudgetTotal set after clearing overGroupTotal, then with it
        // false, showing that neither an unset nor a false flag caps the claim.
        if (overTotals) {
            // Either total flag alone marks the claim.
            claim.overGroupTotal = std::nullopt;
            claim.overBudgetTotal = true;
            QVERIFY(isCapped(claim));
            claim.overBudgetTotal = false;
            QVERIFY(!isCapped(claim));
        }
    }

    // Rows cover modificationBlocker and returnBlocker. Each gives nothing when the action may go
    // ahead, or a message saying why not. Without a budget both refuse, even for an approved
    // claim. Modification needs submitted, changesRequested or approved, and sending back needs
    // approved; a rejected claim in a transferred batch still gets the status message, so status
    // is checked first. A transfer to payout blocks ahead of a reported batch, as the row with
    // both shows, and a report in the returned state blocks nothing.
    void blockers_data()
    {
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<bool>("hasBudget");
        QTest::addColumn<bool>("transferred");
        QTest::addColumn<std::optional<bool>>("reported"); // report state; absent: no report
        QTest::addColumn<QString>("modification");         // "-": nothing
        QTest::addColumn<QString>("sendBack");

        const QString notSubmitted = u"只能修改已提交的报销单。"_s;
        const QString notApproved = u"只能退回已通过的报销单。"_s;
        const QString inPayout = u"本批已转入待发放，请先在“上报管理”中撤销转入待发放。"_s;
        const QString reported = u"本批已上报，请先在“上报管理”中点“上级要求修改”。"_s;
        const std::optional<bool> noReport;

        QTest::newRow("no budget")
            << ClaimStatus::approved << false << false << noReport << notSubmitted << notApproved;
        QTest::newRow("draft") << ClaimStatus::draft << true << false << noReport << notSubmitted
                               << notApproved;
        QTest::newRow("rejected in a batch moved to payout")
            << ClaimStatus::rejected << true << true << noReport << notSubmitted << notApproved;
        QTest::newRow("submitted")
            << ClaimStatus::submitted << true << false << noReport << u"-"_s << notApproved;
        QTest::newRow("changes requested in a batch moved to payout")
            << ClaimStatus::changesRequested << true << true << noReport << inPayout << notApproved;
        QTest::newRow("approved") << ClaimStatus::approved << true << false << noReport << u"-"_s
                                  << u"-"_s;
        QTest::newRow("approved, moved to payout and reported")
            << ClaimStatus::approved << true << true << std::optional(true) << inPayout << inPayout;
        QTest::newRow("approved, reported") << ClaimStatus::approved << true << false
                                            << std::optional(true) << reported << reported;
        QTest::newRow("approved, report returned")
            << ClaimStatus::approved << true << false << std::optional(false) << u"-"_s << u"-"_s;
    }
    // Each row's flags become budget fields, and a null budget pointer stands for a claim with no
    // budget.
    void blockers()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(bool, hasBudget);
        QFETCH(bool, transferred);
        QFETCH(std::optional<bool>, reported);
        QFETCH(QString, modification);
        QFETCH(QString, sendBack);

        Budget budget;
        // Any set instant marks the batch as transferred, as deadlineTextInHongKongTime shows with
        // Date(0).
        if (transferred)
            budget.transferredToPayoutAt = Date(1000);
        // A report is attached only when the row gives a state: true maps to reported and false to
        // returned.
        if (reported) {
            budget.report = BatchReport{};
            budget.report->state =
                *reported ? BatchReport::State::reported : BatchReport::State::returned;
        }
        Claim claim;
        claim.status = status;
        const Budget *given = hasBudget ? &budget : nullptr;
        QCOMPARE(optionalText(modificationBlocker(claim, given)), modification);
        QCOMPARE(optionalText(returnBlocker(claim, given)), sendBack);
    }

    // An absent, empty or whitespace-only category resolves to "AI tools", and any other value
    // comes back trimmed.
    void resolvedCategory_data()
    {
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("missing") << std::optional<QString>() << u"AI tools"_s;
        QTest::newRow("empty") << std::optional(QString()) << u"AI tools"_s;
        QTest::newRow("only spaces") << std::optional(u"   "_s) << u"AI tools"_s;
        QTest::newRow("trimmed") << std::optional(u" Travel\n"_s) << u"Travel"_s;
    }
    void resolvedCategory()
    {
        QFETCH(std::optional<QString>, category);
        QFETCH(QString, resolved);
        Claim claim;
        claim.category = category;
        QCOMPARE(::resolvedCategory(claim), resolved);
    }

    // With history absent or empty, the result falls back to submittedAt. Once history has entries
    // it decides even over submittedAt: the third case returns day1 while submittedAt is day4. The
    // latest submission or resubmission event wins, and later events with other actions are passed
    // over. Actions must match exactly, so the entry with a trailing space does not count and day2
    // wins. With no submission event and no submittedAt the result is empty.
    void lastSubmittedAt()
    {
        const Date day1(86400), day2(2 * 86400), day3(3 * 86400), day4(4 * 86400);
        Claim claim;
        claim.submittedAt = day4;
        QCOMPARE(::lastSubmittedAt(claim), std::optional(day4)); // no history

        claim.history = QList<ClaimEvent>{};
        QCOMPARE(::lastSubmittedAt(claim), std::optional(day4));

        claim.history = QList{historyEvent(u"提交申请"_s, day1), historyEvent(u"待补件"_s, day2),
                              historyEvent(u"补件后重新提交"_s, day3)};
        QCOMPARE(::lastSubmittedAt(claim), std::optional(day3));

        claim.history = QList{historyEvent(u"提交申请"_s, day1), historyEvent(u"已通过"_s, day2),
                              historyEvent(u"管理员修改"_s, day3)};
        QCOMPARE(::lastSubmittedAt(claim), std::optional(day1));

        claim.history =
            QList{historyEvent(u"提交报销单"_s, day2), historyEvent(u"提交报销单 "_s, day3)};
        QCOMPARE(::lastSubmittedAt(claim), std::optional(day2));

        claim.history = QList{historyEvent(u"撤回申请"_s, day1)};
        claim.submittedAt = std::nullopt;
        QCOMPARE(::lastSubmittedAt(claim), std::optional<Date>());
    }

    // Only the four exact English category names get a display title. Matching is case-sensitive,
    // so any other value, including lower-case receipt, comes back unchanged.
    void categoryTitle_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::newRow("receipt") << u"Receipt"_s << u"收据"_s;
        QTest::newRow("statement") << u"Credit Card Statement"_s << u"信用卡账单"_s;
        QTest::newRow("rate evidence") << u"Exchange Rate Evidence"_s << u"汇率证明"_s;
        QTest::newRow("other") << u"Other"_s << u"其他"_s;
        QTest::newRow("lower case unchanged") << u"receipt"_s << u"receipt"_s;
        QTest::newRow("unknown unchanged") << u"Invoice"_s << u"Invoice"_s;
    }
    void categoryTitle()
    {
        QFETCH(QString, category);
        QFETCH(QString, title);
        ClaimAttachment attachment;
        attachment.category = category;
        QCOMPARE(::categoryTitle(attachment), title);
    }

    // Each word of both names is capitalised with the rest lower-cased, and the two parts are
    // joined by one space. A missing part is skipped with no stray space, and with neither part
    // the result is empty.
    void fullName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("full");
        QTest::newRow("capitalised word by word")
            << u"mARY ann"_s << u"CHAN"_s << u"Mary Ann Chan"_s;
        QTest::newRow("first name only") << u"member"_s << QString() << u"Member"_s;
        QTest::newRow("last name only") << QString() << u"one"_s << u"One"_s;
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void fullName()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, full);
        PayeeProfile profile;
        profile.firstName = first;
        profile.lastName = last;
        QCOMPARE(::fullName(profile), full);
    }

    // Without administratorIDs, the owner is the only effective administrator and allMemberIDs
    // adds the owner to the members. Once administratorIDs is set, it takes the owner's place in
    // both results, so the owner drops out of allMemberIDs. The record's own field is left as
    // stored.
    void memberGroupPeople()
    {
        const QUuid owner = QUuid::createUuid(), admin = QUuid::createUuid(),
                    member = QUuid::createUuid();
        MemberGroup group;
        group.ownerID = owner;
        group.memberIDs = {member, admin};
        QCOMPARE(effectiveAdministratorIDs(group), QList{owner});
        QCOMPARE(allMemberIDs(group), (QSet{owner, member, admin}));

        group.administratorIDs = QList{admin};
        QCOMPARE(effectiveAdministratorIDs(group), QList{admin});
        QCOMPARE(allMemberIDs(group), (QSet{member, admin}));
        // The stored record keeps its own administrators.
        QCOMPARE(group.administratorIDs, std::optional(QList{admin}));
    }

    // Pins the display order and the exact raw value of every preset, sort and amount rule.
    // Parsing accepts only exact raw values, so dropping the spaces or using ASCII parentheses
    // returns nothing. The last check shows that a ClaimLedgerSort hashes like its raw value under
    // the same seed.
    void choiceLists()
    {
        QStringList presets;
        for (DateRangePreset preset : allDateRangePresets())
            presets << rawValue(preset);
        QCOMPARE(presets, (QStringList{u"全部时间"_s, u"最近 7 天"_s, u"最近 30 天"_s,
                                       u"最近 90 天"_s, u"本月"_s, u"自定义"_s}));

        QStringList sorts;
        for (ClaimLedgerSort sort : allClaimLedgerSorts())
            sorts << rawValue(sort);
        QCOMPARE(sorts, (QStringList{u"提交日期（新→旧）"_s, u"提交日期（旧→新）"_s,
                                     u"单据日期（新→旧）"_s, u"单据日期（旧→新）"_s,
                                     u"金额（高→低）"_s, u"金额（低→高）"_s}));

        QStringList rules;
        for (AmountMatchRule rule : allAmountMatchRules())
            rules << rawValue(rule);
        QCOMPARE(rules, (QStringList{
                            u"合计不超过目标金额，并尽量接近"_s,
                            u"合计不低于目标金额，并尽量接近"_s,
                            u"合计最接近目标金额，允许高于或低于"_s,
                            u"合计必须等于目标金额"_s,
                            u"合计必须小于目标金额，并尽量接近"_s,
                            u"合计必须大于目标金额，并尽量接近"_s,
                            u"合计在指定区间内，并尽量接近下限"_s,
                        }));

        QCOMPARE(dateRangePresetFromRawValue(u"最近 30 天"_s), DateRangePreset::last30);
        QCOMPARE(dateRangePresetFromRawValue(u"最近30天"_s), std::nullopt);
        QCOMPARE(claimLedgerSortFromRawValue(u"金额（低→高）"_s), ClaimLedgerSort::amountLowest);
        QCOMPARE(claimLedgerSortFromRawValue(u"金额(低→高)"_s), std::nullopt);
        QCOMPARE(amountMatchRuleFromRawValue(u"合计必须等于目标金额"_s), AmountMatchRule::exact);
        QCOMPARE(qHash(ClaimLedgerSort::documentOldest, 7), qHash(u"单据日期（旧→新）"_s, 7));
    }
};

// Generates a main that runs the tests under a QCoreApplication with no GUI. The moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestClaimRules)
#include "tst_ClaimRules.moc"
