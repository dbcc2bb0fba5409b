/*
 * Tests the claim-combination search: each rule (at most, at least, nearest, exact, below, above,
 * range) is run over a small lettered fixture, and further cases cover ties, the combination
 * order, the cap on kept sums, cancellation, conversion to cents and the rule texts. Claims are
 * built by helpers that fix their date and id, so both orders are known. Each result is turned
 * into letter strings with Lettered::describe and compared with the expected text. Targets and
 * bounds are in cents.
 */
#include "model/Formatters.h"
#include "packaging/AmountMatch.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Date day(int d)
{
    // Noon in the Hong Kong time zone on day d of one fixed month, so a larger d is always a later
    // date.
    return Date::fromDateTime(QDateTime(QDate(2024, 3, d), QTime(12, 0), hongKongTimeZone()));
}

// A fixed id whose text sorts by `n`.
QUuid idNumber(int n)
{
    // The number is zero-padded to 12 decimal digits, so the id text orders like n for any n below
    // 10^12.
    return QUuid(u"00000000-0000-0000-0000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

// The rate defaults to 1, so the amount in cents is just the amount unless a rate is given.
Claim claim(int idNo, const Date &date, Decimal amount, Decimal rate = Decimal(1))
{
    Claim c;
    c.id = idNumber(idNo);
    c.documentDate = date;
    c.amount = amount;
    c.rate = rate;
    return c;
}

Decimal cents(qint64 value)
{
    // Two decimal places, so cents(500) is 5.00.
    return Decimal(value, 2);
}

// Claims named by letters, A earliest. The fixture of the rule table:
// A 100.00, B 250.00, C 400.00, D 50.50 and E worth 0.00 once rounded. Every
// subset of A to D has its own sum. They are passed out of date order.
struct Lettered {
    QList<Claim> claims;
    // Maps each id to its letter; describe writes '?' for an id not added here.
    QHash<QUuid, QChar> letters;

    void add(QChar letter, const Claim &c)
    {
        claims.append(c);
        letters.insert(c.id, letter);
    }

    // "AB;C": the combinations, letters in the order returned.
    QString describe(const ExportMatchResult &result) const
    {
        QStringList combinations;
        for (const QList<QUuid> &ids : result.combinations) {
            QString text;
            for (const QUuid &id : ids)
                text += letters.value(id, u'?');
            combinations.append(text);
        }
        return combinations.join(u';');
    }
};

Lettered ruleFixture()
{
    Lettered f;
    f.add(u'C', claim(3, day(3), Decimal(400)));
    f.add(u'A', claim(1, day(1), Decimal(100)));
    // 0.004 rounds to 0 cents, so E adds nothing to any sum and never shows in the expected
    // results.
    f.add(u'E', claim(5, day(5), *Decimal::fromString(u"0.004")));
    f.add(u'D', claim(4, day(4), *Decimal::fromString(u"50.5")));
    // 50 at rate 5 gives B its 250.00, i.e. 25000 cents.
    f.add(u'B', claim(2, day(2), Decimal(50), Decimal(5)));
    return f;
}

ExportMatchResult search(const QList<Claim> &claims, qint64 target, qint64 upper,
                         AmountMatchRule rule)
{
    // No stop token is passed here, so a missing value aborts the whole test run.
    auto result = findAmountCombinations(claims, target, upper, rule);
    if (!result)
        qFatal("the search was cancelled");
    return result.value();
}

} // namespace

// Lets the enum serve as a QTest data column and be read by QFETCH.
Q_DECLARE_METATYPE(AmountMatchRule)

class TestAmountMatch : public QObject {
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<AmountMatchRule>("rule");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("upper");
        QTest::addColumn<QString>("expected");

        using R = AmountMatchRule;
        // In cents A is 10000, B 25000, C 40000 and D 5050. At most 40000 gives C 40000, AB 35000,
        // BD 30050, B 25000 and AD 15050, so at most five combinations come back, nearest first.
        QTest::newRow("at most: nearest sums below, the exact one first")
            << R::atMost << qint64(40000) << qint64(0) << u"C;AB;BD;B;AD"_s;
        QTest::newRow("at least: nearest sums above")
            << R::atLeast << qint64(40000) << qint64(0) << u"C;ABD;CD;AC;ACD"_s;
        // C (40000) and ABD (40050) are both 25 away, and C has fewer claims. AB (35000) and CD
        // (45050) are both 5025 away with two claims, so the smaller sum AB comes first.
        QTest::newRow("nearest: equal distance, fewer claims, then smaller sum")
            << R::nearest << qint64(40025) << qint64(0) << u"C;ABD;AB;CD;BD"_s;
        QTest::newRow("exact") << R::exact << qint64(35000) << qint64(0) << u"AB"_s;
        QTest::newRow("exact without a match") << R::exact << qint64(12345) << qint64(0) << u""_s;
        QTest::newRow("below never returns the equal sum")
            << R::below << qint64(40000) << qint64(0) << u"AB;BD;B;AD;A"_s;
        QTest::newRow("above never returns the equal sum")
            << R::above << qint64(40000) << qint64(0) << u"ABD;CD;AC;ACD;BC"_s;
        // BD 30050 is 50 above the lower bound and AB 35000 is 5000 above it. No other sum lies in
        // 30000 to 36000.
        QTest::newRow("range: nearest the lower bound")
            << R::range << qint64(30000) << qint64(36000) << u"BD;AB"_s;
        QTest::newRow("range with equal bounds")
            << R::range << qint64(35000) << qint64(35000) << u"AB"_s;
        QTest::newRow("target 0 at most: nothing") << R::atMost << qint64(0) << qint64(0) << u""_s;
        QTest::newRow("target 0 below: nothing") << R::below << qint64(0) << qint64(0) << u""_s;
        // The empty combination is not returned, so the smallest sums start at D 5050.
        QTest::newRow("target 0 at least: the five smallest sums")
            << R::atLeast << qint64(0) << qint64(0) << u"D;A;AD;B;BD"_s;
        QTest::newRow("target 0 above: the five smallest sums")
            << R::above << qint64(0) << qint64(0) << u"D;A;AD;B;BD"_s;
    }
    void rules()
    {
        QFETCH(AmountMatchRule, rule);
        QFETCH(qint64, target);
        QFETCH(qint64, upper);
        QFETCH(QString, expected);
        const Lettered f = ruleFixture();
        const ExportMatchResult result = search(f.claims, target, upper, rule);
        QCOMPARE(f.describe(result), expected);
        // Five claims give at most 2^5 sums, far below the cap, so every rule searches all of
        // them.
        QVERIFY(result.exhaustive);
    }

    void noClaimsGiveNothingExhaustively()
    {
        // 100 cents is 1.00; with no claims there is no combination, yet the search counts as
        // complete.
        const ExportMatchResult result = search({}, 100, 0, AmountMatchRule::nearest);
        QVERIFY(result.combinations.isEmpty());
        QVERIFY(result.exhaustive);
    }

    // One sum reached two ways keeps the combination of the earliest claims.
    void tiesKeepTheEarliestClaims_data()
    {
        QTest::addColumn<QList<qint64>>("amounts"); // cents, claims A, B, ... by date
        QTest::addColumn<QList<int>>("dates");      // day of each claim
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("equal values: the earlier date")
            << QList<qint64>{500, 500} << QList<int>{2, 1} << qint64(500) << u"B"_s;
        QTest::newRow("equal values and dates: the smaller id text")
            << QList<qint64>{500, 500} << QList<int>{1, 1} << qint64(500) << u"A"_s;
        // A400 D200 and B100 C500 both make 600. A is the earliest claim, so AD wins.
        QTest::newRow("a later pair replaces a pair without the first claim")
            << QList<qint64>{400, 100, 500, 200} << QList<int>{1, 2, 3, 4} << qint64(600)
            << u"AD"_s;
        // A100 B500 and C400 D200 both make 600, and AB keeps the earliest claim.
        QTest::newRow("a later pair does not replace a pair with the first claim")
            << QList<qint64>{100, 500, 400, 200} << QList<int>{1, 2, 3, 4} << qint64(600)
            << u"AB"_s;
        // B alone and A with C both make 500. The position list {0, 2} is earlier than {1}, so the
        // pair wins.
        QTest::newRow("a pair replaces a single later claim")
            << QList<qint64>{100, 500, 400, 200} << QList<int>{1, 2, 3, 4} << qint64(500)
            << u"AC"_s;
    }
    void tiesKeepTheEarliestClaims()
    {
        QFETCH(QList<qint64>, amounts);
        QFETCH(QList<int>, dates);
        QFETCH(qint64, target);
        QFETCH(QString, expected);
        Lettered f;
        for (qsizetype i = 0; i < amounts.size(); ++i)
            f.add(QChar(char16_t(u'A' + i)), claim(int(i + 1), day(dates[i]), cents(amounts[i])));
        // The exact rule yields at most one combination per sum, the one kept by the tie rules.
        const ExportMatchResult result = search(f.claims, target, 0, AmountMatchRule::exact);
        // Letters come back in date order, so sort them for the comparison.
        QString found = f.describe(result);
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expected);
    }

    void earlierCombinations_data()
    {
        QTest::addColumn<QList<qsizetype>>("a");
        QTest::addColumn<QList<qsizetype>>("b");
        QTest::addColumn<bool>("earlier");
        QTest::newRow("smaller first position")
            << QList<qsizetype>{0, 3} << QList<qsizetype>{1, 2} << true;
        QTest::newRow("larger first position")
            << QList<qsizetype>{1, 2} << QList<qsizetype>{0, 3} << false;
        QTest::newRow("a proper prefix") << QList<qsizetype>{0} << QList<qsizetype>{0, 1} << true;
        QTest::newRow("longer than its prefix")
            << QList<qsizetype>{0, 1} << QList<qsizetype>{0} << false;
        QTest::newRow("equal") << QList<qsizetype>{2, 4} << QList<qsizetype>{2, 4} << false;
    }
    void earlierCombinations()
    {
        QFETCH(QList<qsizetype>, a);
        QFETCH(QList<qsizetype>, b);
        QFETCH(bool, earlier);
        // Position lists compare element by element, a proper prefix counts as earlier, and equal
        // lists are not earlier.
        QCOMPARE(isEarlierCombination(a, b), earlier);
    }

    void combinationsListClaimsInDateOrder()
    {
        const Lettered f = ruleFixture();
        const ExportMatchResult result = search(f.claims, 80050, 0, AmountMatchRule::exact);
        QCOMPARE(f.describe(result), u"ABCD"_s);
    }

    // Powers of two reach every sum below their total; one more claim of
    // value c on top of 2^15 such sums gives exactly 2^15 + c sums.
    void stateCap_data()
    {
        QTest::addColumn<qint64>("last");
        QTest::addColumn<bool>("exhaustive");
        // 27232 plus the sums 0 to 32767 gives every sum 0 to 60000 minus one, 60,000 in all,
        // which the cap still allows.
        QTest::newRow("exactly 60,000 sums") << qint64(60000 - 32768) << true;
        // One cent more gives 60,001 sums, one past the cap, so the search is cut.
        QTest::newRow("60,001 sums") << qint64(60001 - 32768) << false;
    }
    void stateCap()
    {
        QFETCH(qint64, last);
        QFETCH(bool, exhaustive);
        QList<Claim> claims;
        for (int bit = 0; bit < 15; ++bit)
            claims.append(claim(bit + 1, day(1), cents(qint64(1) << bit)));
        claims.append(claim(100, day(2), cents(last)));
        // The full sum 32767 + last is at distance 0 under the nearest rule, so the combination of
        // all claims ranks first.
        const qint64 total = 32767 + last;
        const ExportMatchResult result = search(claims, total, 0, AmountMatchRule::nearest);
        QCOMPARE(result.exhaustive, exhaustive);
        // The full sum is among the nearest kept either way.
        QCOMPARE(result.combinations.first().size(), claims.size());

        // Once cut, a later claim that leaves fewer sums does not make the
        // search exhaustive again.
        if (!exhaustive) {
            // 2^40 cents lies far beyond the target, so under at most no new sum with this claim
            // is kept. The earlier cut still makes the result incomplete.
            claims.append(claim(101, day(3), cents(qint64(1) << 40)));
            QVERIFY(!search(claims, total, 0, AmountMatchRule::atMost).exhaustive);
        }
    }

    // The cut keeps the 40,000 sums nearest the target and the 20,000
    // smallest; a sum dropped in between is gone for good. After a last claim
    // of 27,233 the sums are 0 … 60,000 and the cut around 60,001 drops
    // 20,000, the one sum from which a claim of 400.01 reaches the target.
    void stateCapDropsTheSumsInBetween_data()
    {
        QTest::addColumn<qint64>("last");
        QTest::addColumn<int>("found");
        // Here the 60,000 sums survive whole, so 20000 + 40001 = 60001 is formed before any cut.
        // The cut that follows the last claim still makes the result incomplete.
        QTest::newRow("cut only after the last claim") << qint64(60000 - 32768) << 1;
        QTest::newRow("cut before the last claim") << qint64(60001 - 32768) << 0;
    }
    void stateCapDropsTheSumsInBetween()
    {
        QFETCH(qint64, last);
        QFETCH(int, found);
        QList<Claim> claims;
        for (int bit = 0; bit < 15; ++bit)
            claims.append(claim(bit + 1, day(1), cents(qint64(1) << bit)));
        claims.append(claim(100, day(2), cents(last)));
        claims.append(claim(101, day(3), cents(40001)));
        const ExportMatchResult result = search(claims, 60001, 0, AmountMatchRule::exact);
        QCOMPARE(result.combinations.size(), found);
        QVERIFY(!result.exhaustive);
    }

    void cancellationStopsTheSearch()
    {
        const Lettered f = ruleFixture();
        std::stop_source stop;
        // The stop is requested before the call, so the search must see it at its first check.
        stop.request_stop();
        const auto cancelled =
            findAmountCombinations(f.claims, 100, 0, AmountMatchRule::nearest, stop.get_token());
        // A cancelled search returns no value rather than a partial result.
        QVERIFY(!cancelled.hasValue());
        // Nothing to poll: no claims, no cancellation.
        QVERIFY(findAmountCombinations({}, 100, 0, AmountMatchRule::nearest, stop.get_token())
                    .hasValue());
    }

    void hkdCents_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("expected"); // -1: no value
        QTest::newRow("whole") << u"12"_s << qint64(1200);
        // Half a cent rounds away from zero: 12.345 gives 1235.
        QTest::newRow("half a cent rounds up") << u"12.345"_s << qint64(1235);
        QTest::newRow("below half a cent") << u"0.004"_s << qint64(0);
        // A negative amount that rounds to 0 cents is accepted as 0.
        QTest::newRow("negative rounding to zero") << u"-0.004"_s << qint64(0);
        // Any amount still negative after rounding gives no value.
        QTest::newRow("negative") << u"-0.01"_s << qint64(-1);
        // 0x1FFFFFFFFFFFFFFF is 2^61 - 1 = 2305843009213693951 cents, the largest amount accepted.
        QTest::newRow("the limit") << u"23058430092136939.51"_s << qint64(0x1FFFFFFFFFFFFFFFLL);
        QTest::newRow("beyond the limit") << u"23058430092136939.52"_s << qint64(-1);
        QTest::newRow("far beyond the limit") << u"1e30"_s << qint64(-1);
    }
    void hkdCents()
    {
        QFETCH(QString, amount);
        QFETCH(qint64, expected);
        const auto value = AmountMatch::hkdCents(*Decimal::fromString(amount));
        QCOMPARE(value.value_or(-1), expected);
        // NaN also gives no value.
        QVERIFY(!AmountMatch::hkdCents(Decimal::nan()));
    }

    void rulesRoundTripTheirTexts()
    {
        // Each rule's raw text must map back to the same rule.
        for (AmountMatchRule rule : allAmountMatchRules())
            QCOMPARE(amountMatchRuleFromRawValue(rawValue(rule)), std::optional(rule));
        // A text that matches no rule gives nullopt.
        QCOMPARE(amountMatchRuleFromRawValue(u"合计必须等于目标金额 "_s), std::nullopt);
        QCOMPARE(rawValue(AmountMatchRule::nearest), u"合计最接近目标金额，允许高于或低于"_s);
    }

    void duplicateIdsKeepTheFirstClaim()
    {
        const Claim first = claim(1, day(1), Decimal(10));
        Claim second = claim(1, day(2), Decimal(20));
        // Both claims share id 1. Only the first is kept, so 10.00 is the nearest reachable sum to
        // 3000 cents. The 30.00 the second claim would give never forms.
        const ExportMatchResult result = search({first, second}, 3000, 0, AmountMatchRule::nearest);
        QCOMPARE(result.combinations, (QList<QList<QUuid>>{{first.id}}));
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestAmountMatch)
#include "tst_AmountMatch.moc"
