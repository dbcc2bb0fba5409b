/*
 * Tests the allowance engine, which sets an allowed amount on each claim from per-member caps kept
 * in budget pools and group pools. The helpers build member limits, payees, budgets, groups and
 * claims; each test passes them to applyAllowances, computeAllowances, sortClaimsForAllowance or
 * allowancePoolKeys. It then compares the allowed amounts, the frozen flags and the remaining pool
 * values, which poolText reads by payee account and pool key. Traced together, the cases show the
 * charging order: approved claims of a budget moved to payout can be charged before the rest. All
 * other claims are taken by submission time, then by id text, and each one draws on its budget
 * pool and on the pool of the first group holding that budget.
 */
#include "model/AllowanceEngine.h"
#include "model/Json.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// Lets QList<MemberLimit> serve as a QTest data column in caps_data and caps.
Q_DECLARE_METATYPE(MemberLimit)

namespace {

// Seconds in one day; Date takes seconds since its reference date, so Date(3 * day) lies three
// days after it.
constexpr double day = 86400;

// Both flags stay absent unless given; as the "budget cap" row of caps shows, an entry with absent
// flags counts as assigned and capped.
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

// Only the username is set; accountID keeps its default, and pools are keyed by account, so copies
// of one profile share pools.
PayeeProfile member(const QString &username)
{
    PayeeProfile profile;
    profile.username = username;
    return profile;
}

// With transferred set, transferredToPayoutAt becomes day 10, which marks the budget as moved to
// payout; its approved claims can then be charged before pending ones.
Budget budget(const QString &name, QList<MemberLimit> limits, bool transferred = false)
{
    Budget result;
    result.name = name;
    result.memberLimits = std::move(limits);
    if (transferred)
        result.transferredToPayoutAt = Date(10 * day);
    return result;
}

// The group caps each listed member across all its budgets together, on top of each budget's own
// cap.
BudgetGroup group(QList<QUuid> budgetIDs, QList<MemberLimit> limits)
{
    BudgetGroup result;
    result.budgetIDs = std::move(budgetIDs);
    result.memberLimits = std::move(limits);
    return result;
}

// A claim of `amount` HKD; `submittedDay` absent leaves `submittedAt` absent.
Claim claim(const PayeeProfile &payee, const QUuid &budgetID, int amount, ClaimStatus status,
            std::optional<double> submittedDay = {})
{
    Claim result;
    result.payee = payee;
    result.budgetID = budgetID;
    result.title = u"Expense"_s;
    result.amount = Decimal(amount);
    result.status = status;
    // Without submittedDay the claim has no submission time, and the engine orders it as if
    // submitted at the reference date (see submissionOrder).
    if (submittedDay)
        result.submittedAt = Date(*submittedDay * day);
    return result;
}

QString allowedText(const Claim &claim)
{
    // The "-" marks a claim the engine left without an allowed amount, such as a draft or a
    // rejected claim.
    return claim.allowedAmount ? claim.allowedAmount->toString() : u"-"_s;
}

// The allowed amounts of the claims in order, "-" for none.
QStringList allowedTexts(const QList<Claim> &claims)
{
    QStringList texts;
    for (const Claim &claim : claims)
        texts << allowedText(claim);
    return texts;
}

// An absent flag appears as {} in the expected lists, so "not frozen" and "never set" stay
// distinct from false.
QList<std::optional<bool>> frozenFlags(const QList<Claim> &claims)
{
    QList<std::optional<bool>> flags;
    for (const Claim &claim : claims)
        flags << claim.allowanceFrozen;
    return flags;
}

// Gives one of three texts: "missing" when the payee has no pool under key, "no cap" for a pool
// stored as absent (unlimited), or else the remaining amount, which can be negative.
QString poolText(const AllowancePoolTable &table, const PayeeProfile &payee, const QString &key)
{
    const AllowancePools pools = table.value(payee.accountID);
    if (!pools.contains(key))
        return u"missing"_s;
    const std::optional<Decimal> remaining = pools.value(key);
    return remaining ? remaining->toString() : u"no cap"_s;
}

// Fixed ids let submissionOrder control the id-text tie-break.
QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1StringView(text));
}

} // namespace

class TestAllowanceEngine : public QObject {
    Q_OBJECT

private slots:
    // Trace: A is moved to payout, so its approved 600 is charged first and frozen, leaving A 400
    // and G 900. Then B's 500 (day 1) takes min(500, 1000, 900) = 500, leaving B 500 and G 400.
    // Finally B's 800 (day 2) gets min(800, 500, 400) = 400.
    void groupSharedAcrossBatches()
    {
        // Budgets A and B in group G: 1,000 in each budget, 1,500 across G.
        const PayeeProfile alice = member(u"alice"_s);
        const Budget a = budget(u"A"_s, {limit(u"alice"_s, 1000)}, true);
        const Budget b = budget(u"B"_s, {limit(u"alice"_s, 1000)});
        const BudgetGroup g = group({a.id, b.id}, {limit(u"alice"_s, 1500)});
        const QList<Claim> claims{
            claim(alice, b.id, 800, ClaimStatus::submitted, 2),
            claim(alice, a.id, 600, ClaimStatus::approved, 5),
            claim(alice, b.id, 500, ClaimStatus::submitted, 1),
        };

        // The result keeps the input order, not the charging order.
        const QList<Claim> result = applyAllowances(claims, {a, b}, {g});
        QCOMPARE(allowedTexts(result), (QStringList{u"400"_s, u"600"_s, u"500"_s}));
        // Only the approved claim in the moved budget A comes back frozen; the submitted ones stay
        // unset.
        QCOMPARE(frozenFlags(result), (QList<std::optional<bool>>{{}, true, {}}));
        // Only the two engine fields change, and the order stays.
        for (qsizetype i = 0; i < claims.size(); ++i) {
            // Copies the input and takes over just the two engine fields, so any other changed
            // field fails the comparison.
            Claim expected = claims[i];
            expected.allowedAmount = result[i].allowedAmount;
            expected.allowanceFrozen = result[i].allowanceFrozen;
            QCOMPARE(result[i], expected);
        }

        // computeAllowances exposes the allowed amount per claim id and the pools left after
        // charging, which applyAllowances does not return.
        const AllowanceComputation computed = computeAllowances(claims, {a, b}, {g});
        QCOMPARE(computed.allowed.value(claims[1].id).toString(), u"600"_s);
        // Spelling the key out pins budgetPoolKey to "b:" followed by the id text.
        QCOMPARE(poolText(computed.pools, alice, u"b:"_s + Json::uuidText(a.id)), u"400"_s);
        QCOMPARE(poolText(computed.pools, alice, budgetPoolKey(b.id)), u"100"_s);
        QCOMPARE(poolText(computed.pools, alice, groupPoolKey(g.id)), u"0"_s);
        // Three pools, one each for A, B and G; no others are created for this payee.
        QCOMPARE(computed.pools.value(alice.accountID).size(), 3);
    }

    // The 150 approved in the moved budget is charged in full despite the cap of 100, leaving the
    // pool at -50. The later submitted 30 is then clamped to 0, never below.
    void committedClaimDrivesPoolNegative()
    {
        const PayeeProfile bob = member(u"bob"_s);
        const Budget sem1 = budget(u"Sem1"_s, {limit(u"bob"_s, 100)}, true);
        const QList<Claim> claims{
            claim(bob, sem1.id, 150, ClaimStatus::approved, 1),
            claim(bob, sem1.id, 30, ClaimStatus::submitted, 2),
        };
        const AllowanceComputation computed = computeAllowances(claims, {sem1}, {});
        QCOMPARE(computed.allowed.value(claims[0].id).toString(), u"150"_s);
        QCOMPARE(computed.allowed.value(claims[1].id).toString(), u"0"_s);
        QCOMPARE(poolText(computed.pools, bob, budgetPoolKey(sem1.id)), u"-50"_s);
    }

    void submissionOrder()
    {
        const PayeeProfile carol = member(u"carol"_s);
        const Budget x = budget(u"X"_s, {limit(u"carol"_s, 100)});
        // Equal submission instants go by id text: "…9" before "…A".
        Claim later = claim(carol, x.id, 80, ClaimStatus::submitted, 3);
        // Id text compares as upper-case text, where '9' sorts before 'A', so the claim listed
        // second is charged first: 80 from the 100, leaving 20 for the other.
        later.id = uuid("00000000-0000-0000-0000-00000000000a");
        Claim earlier = claim(carol, x.id, 80, ClaimStatus::submitted, 3);
        earlier.id = uuid("00000000-0000-0000-0000-000000000009");
        QCOMPARE(allowedTexts(applyAllowances({later, earlier}, {x}, {})),
                 (QStringList{u"20"_s, u"80"_s}));

        // A claim without a submission time counts as submitted in 2001.
        const Claim submitted = claim(carol, x.id, 80, ClaimStatus::submitted, 1);
        // The changesRequested claim still competes; with no submission time it sorts at the
        // reference date, before day 1, so it takes 80 and the day-1 claim gets 20.
        const Claim unsent = claim(carol, x.id, 80, ClaimStatus::changesRequested);
        QCOMPARE(allowedTexts(applyAllowances({submitted, unsent}, {x}, {})),
                 (QStringList{u"20"_s, u"80"_s}));
    }

    // Checks the sort against a stable sort by submission time (absent counting as the reference
    // date), then by id text.
    void sortMatchesTimeThenIdText()
    {
        QList<Claim> claims;
        auto *random = QRandomGenerator::global();
        for (int i = 0; i < 200; ++i) {
            Claim c;
            // Every seventh claim has no submission time, so it ties with the claims placed at day
            // 0.
            if (i % 7 != 0)
                c.submittedAt = Date(double(random->bounded(4)) * day);
            claims << c;
        }
        QList<Claim> expected = claims;
        std::stable_sort(expected.begin(), expected.end(), [](const Claim &l, const Claim &r) {
            const double lt = l.submittedAt.value_or(Date()).secondsSinceReferenceDate();
            const double rt = r.submittedAt.value_or(Date()).secondsSinceReferenceDate();
            if (lt != rt)
                return lt < rt;
            return Json::uuidText(l.id) < Json::uuidText(r.id);
        });
        // Sorts the list in place.
        sortClaimsForAllowance(claims);
        QCOMPARE(claims, expected);
    }

    // Each row runs one submitted claim of 300 by dave against budget X, and optionally a group
    // holding only X.
    void caps_data()
    {
        QTest::addColumn<QList<MemberLimit>>("budgetLimits");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QList<MemberLimit>>("groupLimits");
        QTest::addColumn<QString>("allowed"); // of one pending claim of 300

        const QList<MemberLimit> none;
        // With no cap entry the member gets nothing, not an unlimited amount.
        QTest::newRow("no entry in the budget") << none << false << none << u"0"_s;
        QTest::newRow("entry for someone else")
            << QList{limit(u"erin"_s, 500)} << false << none << u"0"_s;
        // Unlimited ignores the entry's amount of 10, so the whole 300 is allowed.
        QTest::newRow("unlimited, no group")
            << QList{limit(u"dave"_s, 10, {}, true)} << false << none << u"300"_s;
        QTest::newRow("budget cap") << QList{limit(u"dave"_s, 200)} << false << none << u"200"_s;
        // The first entry is skipped as unassigned; the second entry's 50 applies.
        QTest::newRow("unassigned, then assigned")
            << QList{limit(u"dave"_s, 1000, false), limit(u"dave"_s, 50)} << false << none
            << u"50"_s;
        // An unassigned group entry caps the claim at 0 even though the budget allows 1000.
        QTest::newRow("group entry unassigned") << QList{limit(u"dave"_s, 1000)} << true
                                                << QList{limit(u"dave"_s, 1000, false)} << u"0"_s;
        // A group with no entry for dave adds no cap, so the budget's 1000 leaves the 300 whole.
        QTest::newRow("no group entry: no group cap")
            << QList{limit(u"dave"_s, 1000)} << true << none << u"300"_s;
        // An unlimited group entry ignores its amount of 0; the budget's 250 is the only limit.
        QTest::newRow("group unlimited") << QList{limit(u"dave"_s, 250)} << true
                                         << QList{limit(u"dave"_s, 0, {}, true)} << u"250"_s;
        // The budget is unlimited, so the group's 120 alone limits the claim.
        QTest::newRow("group cap below an unlimited budget")
            << QList{limit(u"dave"_s, 0, {}, true)} << true << QList{limit(u"dave"_s, 120)}
            << u"120"_s;
    }
    void caps()
    {
        QFETCH(QList<MemberLimit>, budgetLimits);
        QFETCH(bool, inGroup);
        QFETCH(QList<MemberLimit>, groupLimits);
        QFETCH(QString, allowed);

        // Caps are looked up by the trimmed, lower-cased username.
        const PayeeProfile dave = member(u" Dave\n"_s);
        const Budget x = budget(u"X"_s, budgetLimits);
        QList<BudgetGroup> groups;
        if (inGroup)
            groups << group({x.id}, groupLimits);
        const QList<Claim> result =
            applyAllowances({claim(dave, x.id, 300, ClaimStatus::submitted, 1)}, {x}, groups);
        QCOMPARE(allowedText(result.first()), allowed);
    }

    void draftsAndRejectedAreCleared()
    {
        const PayeeProfile erin = member(u"erin"_s);
        const Budget x = budget(u"X"_s, {limit(u"erin"_s, 100)}, true);
        QList<Claim> claims{
            claim(erin, x.id, 90, ClaimStatus::draft),
            claim(erin, x.id, 90, ClaimStatus::rejected, 1),
            claim(erin, x.id, 90, ClaimStatus::submitted, 2),
        };
        // Values are preset so the test shows the engine clears them rather than merely not
        // setting them.
        for (Claim &c : claims) {
            c.allowedAmount = Decimal(90);
            c.allowanceFrozen = true;
        }
        const QList<Claim> result = applyAllowances(claims, {x}, {});
        // The draft and the rejected claim neither keep values nor use the pool.
        QCOMPARE(allowedTexts(result), (QStringList{u"-"_s, u"-"_s, u"90"_s}));
        // The submitted claim is not frozen either, even in a moved budget; in these tests only
        // approved claims in a moved budget are frozen.
        QCOMPARE(frozenFlags(result), (QList<std::optional<bool>>{{}, {}, {}}));
    }

    // Each row uses a cap of 150, an approved claim of 100 submitted on day 2 and a submitted
    // claim of 80 on day 1; the rows vary how the approved claim was stored.
    void approvedClaims_data()
    {
        QTest::addColumn<bool>("transferred");
        QTest::addColumn<std::optional<int>>("storedAllowed");
        QTest::addColumn<std::optional<bool>>("storedFrozen");
        QTest::addColumn<QStringList>("allowed"); // approved (100, day 2), submitted (80, day 1)
        QTest::addColumn<std::optional<bool>>("frozen");

        // Cap 150 in the budget.
        QTest::newRow("moved to payout, no allowed amount yet: charged first")
            << true << std::optional<int>() << std::optional<bool>()
            << QStringList{u"100"_s, u"50"_s} << std::optional(true);
        // The frozen 40 is charged as it is, leaving 110, so the 80 is allowed in full.
        QTest::newRow("frozen amount carried over as it is")
            << true << std::optional(40) << std::optional(true) << QStringList{u"40"_s, u"80"_s}
            << std::optional(true);
        // Not frozen, so the 80 from day 1 goes first, leaving 70 for the approved claim, which is
        // then frozen.
        QTest::newRow("allowed amount without freeze is recomputed in order")
            << true << std::optional(40) << std::optional<bool>() << QStringList{u"70"_s, u"80"_s}
            << std::optional(true);
        QTest::newRow("freeze false counts as not frozen")
            << true << std::optional(40) << std::optional(false) << QStringList{u"70"_s, u"80"_s}
            << std::optional(true);
        // Without the move to payout the stored values do not count and nothing is frozen; the
        // claims share the 150 by time, 80 then 70.
        QTest::newRow("not moved to payout: competes by submission time")
            << false << std::optional(100) << std::optional(true) << QStringList{u"70"_s, u"80"_s}
            << std::optional<bool>();
    }
    void approvedClaims()
    {
        QFETCH(bool, transferred);
        QFETCH(std::optional<int>, storedAllowed);
        QFETCH(std::optional<bool>, storedFrozen);
        QFETCH(QStringList, allowed);
        QFETCH(std::optional<bool>, frozen);

        const PayeeProfile fay = member(u"fay"_s);
        const Budget x = budget(u"X"_s, {limit(u"fay"_s, 150)}, transferred);
        Claim approved = claim(fay, x.id, 100, ClaimStatus::approved, 2);
        if (storedAllowed)
            approved.allowedAmount = Decimal(*storedAllowed);
        approved.allowanceFrozen = storedFrozen;
        const QList<Claim> first =
            applyAllowances({approved, claim(fay, x.id, 80, ClaimStatus::submitted, 1)}, {x}, {});
        QCOMPARE(allowedTexts(first), allowed);
        QCOMPARE(first[0].allowanceFrozen, frozen);
        // The submitted claim never comes back frozen.
        QCOMPARE(first[1].allowanceFrozen, std::nullopt);
        // A second run over its own output is stable.
        QCOMPARE(applyAllowances(first, {x}, {}), first);
    }

    // Trace: gus and hal each have their own pool of 100 in X, so both get 80. Y's 80 leaves the
    // group 120 - 80 = 40, and Z's 80 is cut to that 40.
    void poolsArePerPayee()
    {
        const PayeeProfile gus = member(u"gus"_s);
        const PayeeProfile hal = member(u"hal"_s);
        const Budget x = budget(u"X"_s, {limit(u"gus"_s, 100), limit(u"hal"_s, 100)});
        const Budget y = budget(u"Y"_s, {limit(u"gus"_s, 100)});
        const Budget z = budget(u"Z"_s, {limit(u"gus"_s, 100)});
        const BudgetGroup g = group({y.id, z.id}, {limit(u"gus"_s, 120)});
        const QList<Claim> claims{
            claim(gus, x.id, 80, ClaimStatus::submitted, 1),
            claim(hal, x.id, 80, ClaimStatus::submitted, 2),
            claim(gus, y.id, 80, ClaimStatus::submitted, 3),
            claim(gus, z.id, 80, ClaimStatus::submitted, 4),
        };
        // X is apart from the group; Y and Z meet in it.
        QCOMPARE(allowedTexts(applyAllowances(claims, {x, y, z}, {g})),
                 (QStringList{u"80"_s, u"80"_s, u"80"_s, u"40"_s}));
    }

    void capIsReadOncePerPayeeAndPool()
    {
        // The same account under another username in a later copy of the
        // payee keeps the pool created for the first claim.
        PayeeProfile ivy = member(u"ivy"_s);
        // The limit names only "ivy"; the cap under "ivy2" would be 0.
        const Budget x = budget(u"X"_s, {limit(u"ivy"_s, 100)});
        PayeeProfile renamed = ivy;
        renamed.username = u"ivy2"_s;
        const QList<Claim> claims{
            claim(ivy, x.id, 30, ClaimStatus::submitted, 1),
            claim(renamed, x.id, 30, ClaimStatus::submitted, 2),
        };
        // The second claim still gets 30 because the pool made for the account on the first claim
        // (100 - 30 = 70) is reused, not re-read under the new username.
        QCOMPARE(allowedTexts(applyAllowances(claims, {x}, {})), (QStringList{u"30"_s, u"30"_s}));
    }

    // Two budgets share one id and two groups hold it; only the first of each counts. The 100 gets
    // min(100, 500, 50) = 50, and the second group gets no pool at all.
    void firstBudgetAndFirstGroupCount()
    {
        const PayeeProfile jo = member(u"jo"_s);
        const Budget x = budget(u"X"_s, {limit(u"jo"_s, 500)});
        Budget shadow = budget(u"X again"_s, {limit(u"jo"_s, 5)});
        shadow.id = x.id;
        const BudgetGroup first = group({x.id}, {limit(u"jo"_s, 50)});
        const BudgetGroup second = group({x.id}, {limit(u"jo"_s, 10)});
        const QList<Claim> claims{claim(jo, x.id, 100, ClaimStatus::submitted, 1)};
        const AllowanceComputation computed =
            computeAllowances(claims, {x, shadow}, {first, second});
        QCOMPARE(computed.allowed.value(claims[0].id).toString(), u"50"_s);
        QCOMPARE(poolText(computed.pools, jo, budgetPoolKey(x.id)), u"450"_s);
        QCOMPARE(poolText(computed.pools, jo, groupPoolKey(first.id)), u"0"_s);
        QCOMPARE(poolText(computed.pools, jo, groupPoolKey(second.id)), u"missing"_s);
    }

    // The first claim's budget is missing from the budget list but sits in group g; the second
    // claim's budget is in neither list.
    void claimOutsideTheBudgetList()
    {
        const PayeeProfile kit = member(u"kit"_s);
        const QUuid gone = QUuid::createUuid();
        const BudgetGroup g = group({gone}, {limit(u"kit"_s, 60)});
        const QList<Claim> claims{
            claim(kit, gone, 100, ClaimStatus::approved, 1),
            claim(kit, QUuid::createUuid(), 100, ClaimStatus::approved, 2),
        };
        // Without its budget the approved claim is pending; only the group limits it.
        const QList<Claim> result = applyAllowances(claims, {}, {g});
        // The first is cut only by the group's 60; the second, with no budget and no group, is
        // allowed its full 100.
        QCOMPARE(allowedTexts(result), (QStringList{u"60"_s, u"100"_s}));
        QCOMPARE(frozenFlags(result), (QList<std::optional<bool>>{{}, {}}));
    }

    // allowancePoolKeys returns the pool keys for a claim, budget first and then group, and
    // creates missing pools in the table from the caps.
    void poolKeys()
    {
        const PayeeProfile lee = member(u"lee"_s);
        const Budget x = budget(u"X"_s, {limit(u"lee"_s, 100)});
        const BudgetGroup g = group({x.id}, {limit(u"lee"_s, 0, {}, true)});
        const Claim c = claim(lee, x.id, 10, ClaimStatus::submitted, 1);

        AllowancePoolTable table;
        QCOMPARE(allowancePoolKeys(c, table, {x}, {g}),
                 (QStringList{u"b:"_s + Json::uuidText(x.id), u"g:"_s + Json::uuidText(g.id)}));
        QCOMPARE(poolText(table, lee, budgetPoolKey(x.id)), u"100"_s);
        // The unlimited group entry is stored as an absent value, shown as "no cap".
        QCOMPARE(poolText(table, lee, groupPoolKey(g.id)), u"no cap"_s);

        // An existing entry, even one without a cap, is never recomputed.
        table[lee.accountID][budgetPoolKey(x.id)] = std::nullopt;
        table[lee.accountID][groupPoolKey(g.id)] = Decimal(7);
        (void)allowancePoolKeys(c, table, {x}, {g});
        QCOMPARE(poolText(table, lee, budgetPoolKey(x.id)), u"no cap"_s);
        QCOMPARE(poolText(table, lee, groupPoolKey(g.id)), u"7"_s);

        // Keys are upper-case even for an id written in lower case.
        QCOMPARE(budgetPoolKey(uuid("0000000a-0000-0000-0000-00000000000b")),
                 u"b:0000000A-0000-0000-0000-00000000000B"_s);
    }
};

// The engine tests need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestAllowanceEngine)
#include "tst_AllowanceEngine.moc"
