/*
 * GUI-less tests of SpendingSummary::build and the slice and colour helpers around it. They cover
 * which claims count toward a scope, how allowed amounts replace claimed ones, ranking and colour
 * indices, folding members past the seventh into a pair of others slices, colour lookup by
 * username, and mapping a cumulative value back to a member. Two budgets let a claim be placed
 * outside the scope.
 */
#include "ledger/SpendingSummary.h"
#include "support/WorkspaceFixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QUuid budgetA = QUuid::createUuid();
const QUuid budgetB = QUuid::createUuid();

// Makes a fixture claim for username with a whole-number amount. By default it is approved and on
// budget A.
Claim spend(const QString &username, int amount, ClaimStatus status = ClaimStatus::approved,
            const QUuid &budget = budgetA)
{
    Claim claim = Fixtures::claim(Fixtures::person(username), budget, status);
    claim.amount = Decimal(amount);
    return claim;
}

} // namespace

class TestSpendingSummary : public QObject {
    Q_OBJECT

private slots:
    void countsOnlyLiveClaimsOfTheScope();
    void allowedAmountsCount();
    void rankingAndColours();
    void othersSlices();
    void memberColourLookup();
    void sliceLookup_data();
    void sliceLookup();
};

// "Amy " submitted merges into amy, so usernames match regardless of case and surrounding spaces.
// Drafts and rejected claims are not counted, and bob's claim on budget B is out of scope. That
// leaves 100 approved plus 50 waiting, a total of 150.
void TestSpendingSummary::countsOnlyLiveClaimsOfTheScope()
{
    const QList<Claim> claims{
        spend(u"amy"_s, 100),
        spend(u"Amy "_s, 50, ClaimStatus::submitted),
        spend(u"amy"_s, 1000, ClaimStatus::draft),
        spend(u"amy"_s, 1000, ClaimStatus::rejected),
        spend(u"bob"_s, 1000, ClaimStatus::approved, budgetB),
    };
    const SpendingSummary summary = SpendingSummary::build(claims, {budgetA});
    QCOMPARE(summary.total, Decimal(150));
    QCOMPARE(summary.members.size(), 1);
    QCOMPARE(summary.members[0].id, u"amy"_s);
    QCOMPARE(summary.members[0].approved, Decimal(100));
    QCOMPARE(summary.members[0].waiting, Decimal(50));
    // An empty scope yields no members, and no members yield no slices.
    QCOMPARE(SpendingSummary::build(claims, {}).members.size(), 0);
    QCOMPARE(spendingSlices({}).size(), 0);
}

// Where an allowed amount is set it replaces the claimed amount. amy's cap of 0 removes her
// entirely, and bob counts 80 instead of 500.
void TestSpendingSummary::allowedAmountsCount()
{
    Claim capped = spend(u"amy"_s, 500, ClaimStatus::submitted);
    capped.allowedAmount = Decimal(0);
    Claim allowed = spend(u"bob"_s, 500, ClaimStatus::approved);
    allowed.allowedAmount = Decimal(80);
    const SpendingSummary summary = SpendingSummary::build({capped, allowed}, {budgetA});
    QCOMPARE(summary.total, Decimal(80));
    QCOMPARE(summary.members.size(), 1);
    QCOMPARE(summary.members[0].id, u"bob"_s);
}

// cat's 30, though only submitted, ranks first. amy and bob tie at 10 and come out with amy ahead,
// even though bob's claim is listed first. Colour indices follow rank.
void TestSpendingSummary::rankingAndColours()
{
    const SpendingSummary summary = SpendingSummary::build(
        {spend(u"bob"_s, 10), spend(u"amy"_s, 10), spend(u"cat"_s, 30, ClaimStatus::submitted)},
        {budgetA});
    QCOMPARE(summary.members.size(), 3);
    QCOMPARE(summary.members[0].id, u"cat"_s);
    QCOMPARE(summary.members[1].id, u"amy"_s);
    QCOMPARE(summary.members[2].id, u"bob"_s);
    QCOMPARE(summary.members[2].colorIndex, 2);
    // Only-waiting members give only their waiting slice.
    const QList<SpendingSlice> slices = spendingSlices(summary.members);
    QCOMPARE(slices.size(), 3);
    QCOMPARE(slices[0].identity(), u"cat-waiting"_s);
}

// Nine members with 100 down to 92, plus a 1 changesRequested claim for m8. The first seven get
// colour indices 0..6. m7 and m8 get none and merge into an others approved slice of 93+92 and an
// others waiting slice of 1, giving 7 + 2 = 9 slices.
void TestSpendingSummary::othersSlices()
{
    QList<Claim> claims;
    for (int i = 0; i < 9; ++i)
        claims.append(spend(u"m%1"_s.arg(i), 100 - i));
    claims.append(spend(u"m8"_s, 1, ClaimStatus::changesRequested));
    SpendingSummary summary = SpendingSummary::build(claims, {budgetA});
    QCOMPARE(summary.members.size(), 9);
    QCOMPARE(summary.members[6].colorIndex, 6);
    QCOMPARE(summary.members[7].colorIndex, std::nullopt);
    const QList<SpendingSlice> slices = spendingSlices(summary.members);
    QCOMPARE(slices.size(), 9);
    QCOMPARE(slices[7].identity(), u"__others-approved"_s);
    QCOMPARE(slices[7].amount, Decimal(93 + 92));
    QCOMPARE(slices[8].identity(), u"__others-waiting"_s);
    QCOMPARE(slices[8].amount, Decimal(1));

    // Dropping m8's two claims and m7's claim leaves exactly seven members, so no others slice
    // appears.
    claims.removeLast();
    claims.removeLast();
    claims.removeLast();
    summary = SpendingSummary::build(claims, {budgetA});
    QCOMPARE(summary.members.size(), 7);
    QVERIFY(!spendingSlices(summary.members).last().memberID.startsWith(u"__"_s));
}

// bob's 1000 ranks first and gets palette[0], and " Bob" still finds him. m2 ranks fourth and gets
// palette[3]. m7 ranks ninth and falls into others, the same as a name that is not in the summary.
void TestSpendingSummary::memberColourLookup()
{
    QList<Claim> claims;
    for (int i = 0; i < 8; ++i)
        claims.append(spend(u"m%1"_s.arg(i), 100 - i));
    claims.append(spend(u"bob"_s, 1000));
    const SpendingSummary summary = SpendingSummary::build(claims, {budgetA});
    QCOMPARE(memberColor(u" Bob"_s, summary.members), memberColorPalette()[0]);
    QCOMPARE(memberColor(u"m2"_s, summary.members), memberColorPalette()[3]);
    QCOMPARE(memberColor(u"m7"_s, summary.members), othersMemberColor());
    QCOMPARE(memberColor(u"nobody"_s, summary.members), othersMemberColor());
    QCOMPARE(spendingColor(9), memberColorPalette()[2]);
}

void TestSpendingSummary::sliceLookup_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("member");
    // The values are cumulative in rank order: amy covers [0, 100) and bob [100, 150). A value at
    // the total or below zero belongs to no one.
    QTest::newRow("start") << 0.0 << u"amy"_s;
    QTest::newRow("inside the first") << 99.9 << u"amy"_s;
    QTest::newRow("exact boundary belongs to the next") << 100.0 << u"bob"_s;
    QTest::newRow("inside the second") << 149.9 << u"bob"_s;
    QTest::newRow("the end") << 150.0 << QString();
    QTest::newRow("negative") << -1.0 << QString();
}

void TestSpendingSummary::sliceLookup()
{
    QFETCH(double, value);
    QFETCH(QString, member);
    const SpendingSummary summary =
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"bob"_s, 50)}, {budgetA});
    QCOMPARE(sliceMemberID(value, summary.members).value_or(QString()), member);
    // With no value there is no member.
    QCOMPARE(sliceMemberID(std::nullopt, summary.members), std::nullopt);
}

QTEST_GUILESS_MAIN(TestSpendingSummary)
#include "tst_SpendingSummary.moc"
