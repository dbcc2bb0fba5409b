/*
 * Exercises ClaimQuery's filtering of claims by search text, exact person and date interval, and
 * the claim-ledger sort comparators, through Qt Test slots, most of them data-driven. Each case
 * builds a claim with makeClaim, adjusts its fields, sets fields on a query from
 * ClaimQuery::starting and checks matches, dateInterval, isCustomRangeValid or isActive. Date
 * cases pin the clock with Clock::setNow, and cleanup clears it after every slot. Sort cases check
 * that claimsAreInIncreasingOrder is a strict order that breaks ties by id, and that sorting by
 * precomputed ClaimSortKey values gives the same order.
 */
#include "ledger/ClaimQuery.h"
#include "ledger/LedgerData.h"
#include "model/Formatters.h"
#include "support/WorkspaceFixtures.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// Registering these enums as metatypes lets QTest::addColumn and QFETCH carry them as data
// columns.
Q_DECLARE_METATYPE(DateRangePreset)
Q_DECLARE_METATYPE(ClaimDateBasis)
Q_DECLARE_METATYPE(ClaimLedgerSort)

namespace {

// Unwraps the parse result with value(), so it is meant only for well-formed decimal literals.
Decimal dec(const char *text)
{
    return Decimal::fromString(QByteArray(text)).value();
}

// An instant of a Hong Kong wall-clock time.
Date hk(int y, int m, int d, int hour = 0, int minute = 0)
{
    // Using hongKongTimeZone here lets tests name Hong Kong days whatever zone the suite itself
    // runs in.
    return Date::fromDateTime(QDateTime(QDate(y, m, d), QTime(hour, minute), hongKongTimeZone()));
}

// Amount and rate are decimal text; the default rate of 1 makes the HKD amount equal the stored
// amount. Remarks are cleared so only the title and the amounts can match a search.
Claim makeClaim(const char *amount, const char *rate = "1")
{
    Claim claim =
        Fixtures::claim(Fixtures::person(u"amy"_s), QUuid::createUuid(), ClaimStatus::submitted);
    claim.title = u"Lunch"_s;
    claim.remarks = QString();
    claim.amount = dec(amount);
    claim.rate = dec(rate);
    return claim;
}

} // namespace

class TestClaimQuery : public QObject {
    Q_OBJECT

private slots:
    // Clears the pinned clock after each slot so a time set by one test never leaks into the next.
    void cleanup() { Clock::setNow(std::nullopt); }

    void search_data();
    void search();
    void personIsExact();
    void interval_data();
    void interval();
    void submissionBasisAndMissingDates();
    void invertedCustomRange();
    void isActive_data();
    void isActive();
    void sortTies_data();
    void sortTies();
    void preparedSortAgreesWithComparator();
    void titlesRoundTrip();
};

// Each row gives the search text, the claim's amount and rate, its title, and whether the query
// should match. A number-like search, with HK$ and commas dropped, is matched as a leading part of
// the amount or the HKD amount (100 at rate 7.8 gives 780), while text fields are matched as
// substrings after trimming, case folding and diacritic folding.
void TestClaimQuery::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("matches");

    QTest::newRow("grouped HK$ amount, exact") << u"HK$1,234"_s << "1234"
                                               << "1"
                                               << "x" << true;
    QTest::newRow("grouped HK$ amount, fraction") << u"HK$1,234"_s << "1234.50"
                                                  << "1"
                                                  << "x" << true;
    QTest::newRow("grouped HK$ amount, longer") << u"HK$1,234"_s << "12340"
                                                << "1"
                                                << "x" << true;
    QTest::newRow("grouped HK$ in the title") << u"HK$1,234"_s << "5"
                                              << "1"
                                              << "Paid HK$1,234" << true;
    // 12 leads 120.00 but not 1.20, so the point in the amount is kept when comparing.
    QTest::newRow("12 prefixes 120.00") << u"12"_s << "120.00"
                                        << "1"
                                        << "x" << true;
    QTest::newRow("12 not in 1.20") << u"12"_s << "1.20"
                                    << "1"
                                    << "x" << false;
    QTest::newRow("12 in the title") << u"12"_s << "1.20"
                                     << "1"
                                     << "Room 12" << true;
    QTest::newRow("80.0 does not prefix 80") << u"80.0"_s << "80"
                                             << "1"
                                             << "x" << false;
    QTest::newRow("80.0 in a text field") << u"80.0"_s << "80"
                                          << "1"
                                          << "Fee 80.05" << true;
    QTest::newRow("HKD text of a foreign claim") << u"780"_s << "100"
                                                 << "7.8"
                                                 << "x" << true;
    QTest::newRow("stored amount of a foreign claim") << u"100"_s << "100"
                                                      << "7.8"
                                                      << "x" << true;
    // 1.005 at rate 1 rounds half away from zero to an HKD amount of 1.01, which the search then
    // finds.
    QTest::newRow("HKD text is rounded half away") << u"1.01"_s << "1.005"
                                                   << "1"
                                                   << "x" << true;
    // A search that is only a comma is not reduced to nothing; it is looked for as text.
    QTest::newRow("only a comma searches for a comma") << u","_s << "5"
                                                       << "1"
                                                       << "a, b" << true;
    QTest::newRow("only a comma, absent") << u","_s << "5"
                                          << "1"
                                          << "ab" << false;
    QTest::newRow("only HK$ searches for HK$") << u"HK$"_s << "5"
                                               << "1"
                                               << "HK$ 5" << true;
    QTest::newRow("trimmed text, case folded") << u"  LUNCH \n"_s << "5"
                                               << "1"
                                               << "lunch" << true;
    QTest::newRow("diacritics ignored") << u"cafe"_s << "5"
                                        << "1"
                                        << "Café Lumière" << true;
    // A search of only a line break matches a claim titled x, though isActive_data counts the same
    // search as active.
    QTest::newRow("only a line break passes") << u"\n"_s << "5"
                                              << "1"
                                              << "x" << true;
    // The comma-stripped form 15 is compared only with amounts: the title 15 is not found by 1,5,
    // and the amount 9 does not start with 15.
    QTest::newRow("normalised text is not used for text") << u"1,5"_s << "9"
                                                          << "1"
                                                          << "15" << false;
}

void TestClaimQuery::search()
{
    QFETCH(QString, search);
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    QFETCH(QString, title);
    QFETCH(bool, matches);
    // toLatin1 is enough because every amount and rate in the rows is ASCII digits and a point.
    Claim claim = makeClaim(amount.toLatin1().constData(), rate.toLatin1().constData());
    claim.title = title;
    // A fresh starting query per row means only the search field set below differs between rows.
    ClaimQuery query = ClaimQuery::starting(ClaimDateBasis::submission);
    query.search = search;
    QCOMPARE(query.matches(claim), matches);
}

void TestClaimQuery::personIsExact()
{
    Claim amy = makeClaim("5");
    Claim bob = makeClaim("5");
    // Only the payee username differs, so a failed match can come from the person filter alone.
    bob.payee.username = u"bob"_s;
    ClaimQuery query = ClaimQuery::starting(ClaimDateBasis::submission);
    query.person = u"amy"_s;
    query.search = u"5"_s;
    QVERIFY(query.matches(amy));
    QVERIFY(!query.matches(bob));
    // The person is compared exactly: unlike search text, the capitalised Amy does not match the
    // username amy.
    query.person = u"Amy"_s;
    QVERIFY(!query.matches(amy));
}

// Rows give a pinned now, a preset and, for custom, a start and an end, then the expected
// half-open interval in Hong Kong midnights. last7 at 10:00 on 9 March gives 3 March to 10 March,
// seven whole days counting today; last30 gives 8 February, and last90 gives 10 December.
void TestClaimQuery::interval_data()
{
    QTest::addColumn<Date>("now");
    QTest::addColumn<DateRangePreset>("preset");
    QTest::addColumn<Date>("customStart");
    QTest::addColumn<Date>("customEnd");
    QTest::addColumn<Date>("start");
    QTest::addColumn<Date>("end");

    // Monday 2026-03-09, 10:00 in Hong Kong (still Sunday in the suite's zone).
    const Date monday = hk(2026, 3, 9, 10);
    QTest::newRow("last 7 days") << monday << DateRangePreset::last7 << Date() << Date()
                                 << hk(2026, 3, 3) << hk(2026, 3, 10);
    QTest::newRow("last 30 days") << monday << DateRangePreset::last30 << Date() << Date()
                                  << hk(2026, 2, 8) << hk(2026, 3, 10);
    QTest::newRow("last 90 days") << monday << DateRangePreset::last90 << Date() << Date()
                                  << hk(2025, 12, 10) << hk(2026, 3, 10);
    // At 00:05 on 1 April, thisMonth ends at the next midnight, 2 April, so it reaches only
    // through today, not to the month's end.
    QTest::newRow("this month on its first day")
        << hk(2026, 4, 1, 0, 5) << DateRangePreset::thisMonth << Date() << Date() << hk(2026, 4, 1)
        << hk(2026, 4, 2);
    // Exactly at Hong Kong midnight the day already counts as 9 March, giving the same interval as
    // at 10:00.
    QTest::newRow("just after Hong Kong midnight")
        << hk(2026, 3, 9, 0, 0) << DateRangePreset::last7 << Date() << Date() << hk(2026, 3, 3)
        << hk(2026, 3, 10);
    // A custom start at 23:30 and an end at 01:00 on the same day still yield that whole day, 5
    // March to 6 March, and dateInterval returns a value.
    QTest::newRow("custom, one day, late in it")
        << monday << DateRangePreset::custom << hk(2026, 3, 5, 23, 30) << hk(2026, 3, 5, 1)
        << hk(2026, 3, 5) << hk(2026, 3, 6);
}

void TestClaimQuery::interval()
{
    QFETCH(Date, now);
    QFETCH(DateRangePreset, preset);
    QFETCH(Date, customStart);
    QFETCH(Date, customEnd);
    QFETCH(Date, start);
    QFETCH(Date, end);
    Clock::setNow(now);
    // Document basis makes matches test documentDate, which the probes below set.
    ClaimQuery query = ClaimQuery::starting(ClaimDateBasis::document);
    query.datePreset = preset;
    // Only custom rows set explicit dates; other presets derive from the pinned clock.
    if (preset == DateRangePreset::custom) {
        query.startDate = customStart;
        query.endDate = customEnd;
    }
    const auto interval = query.dateInterval();
    // dateInterval returns an optional; every row here expects one.
    QVERIFY(interval);
    QCOMPARE(interval->start, start);
    QCOMPARE(interval->end, end);

    // Half-open at Hong Kong midnight.
    Claim claim = makeClaim("5");
    claim.documentDate = start;
    QVERIFY(query.matches(claim));
    claim.documentDate = start.addingSeconds(-1);
    QVERIFY(!query.matches(claim));
    claim.documentDate = end.addingSeconds(-1);
    QVERIFY(query.matches(claim));
    claim.documentDate = end;
    QVERIFY(!query.matches(claim));
}

// Under submission basis, a claim without submittedAt passes while no range is set, fails once
// last90 is set, and passes again when given a submission time inside that range.
void TestClaimQuery::submissionBasisAndMissingDates()
{
    Clock::setNow(hk(2026, 3, 9, 10));
    Claim draftLike = makeClaim("5");
    draftLike.submittedAt.reset();
    ClaimQuery query = ClaimQuery::starting(ClaimDateBasis::submission);
    QVERIFY(query.matches(draftLike));
    query.datePreset = DateRangePreset::last90;
    QVERIFY(!query.matches(draftLike));
    draftLike.submittedAt = hk(2026, 3, 9, 9);
    QVERIFY(query.matches(draftLike));
    // Under review basis the result no longer depends on submittedAt, so clearing it keeps the
    // match.
    query.dateBasis = ClaimDateBasis::review;
    draftLike.submittedAt.reset();
    QVERIFY(query.matches(draftLike));
}

// With the custom start after the end, isCustomRangeValid is false and no document date matches,
// at either endpoint or between them; once the preset is all, the check reports valid again.
void TestClaimQuery::invertedCustomRange()
{
    Clock::setNow(hk(2026, 3, 9, 10));
    ClaimQuery query = ClaimQuery::starting(ClaimDateBasis::document);
    query.datePreset = DateRangePreset::custom;
    query.startDate = hk(2026, 3, 5, 12);
    query.endDate = hk(2026, 3, 3, 12);
    QVERIFY(!query.isCustomRangeValid());
    Claim claim = makeClaim("5");
    for (const Date &date : {hk(2026, 3, 3, 12), hk(2026, 3, 4), hk(2026, 3, 5, 12)}) {
        claim.documentDate = date;
        QVERIFY(!query.matches(claim));
    }
    query.datePreset = DateRangePreset::all;
    QVERIFY(query.isCustomRangeValid());
}

// Spaces or tabs alone count as no search but a line break does not, and the date basis alone
// never makes a query active, while a person or a preset does.
void TestClaimQuery::isActive_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("person");
    QTest::addColumn<DateRangePreset>("preset");
    QTest::addColumn<ClaimDateBasis>("basis");
    QTest::addColumn<bool>("active");
    QTest::newRow("starting") << QString() << QString() << DateRangePreset::all
                              << ClaimDateBasis::submission << false;
    QTest::newRow("a single space")
        << u" "_s << QString() << DateRangePreset::all << ClaimDateBasis::submission << false;
    QTest::newRow("a tab") << u"\t"_s << QString() << DateRangePreset::all
                           << ClaimDateBasis::submission << false;
    QTest::newRow("a space and a person")
        << u" "_s << u"amy"_s << DateRangePreset::all << ClaimDateBasis::submission << true;
    QTest::newRow("basis alone") << QString() << QString() << DateRangePreset::all
                                 << ClaimDateBasis::document << false;
    QTest::newRow("a line break") << u"\n"_s << QString() << DateRangePreset::all
                                  << ClaimDateBasis::submission << true;
    QTest::newRow("a preset") << QString() << QString() << DateRangePreset::thisMonth
                              << ClaimDateBasis::submission << true;
}

void TestClaimQuery::isActive()
{
    QFETCH(QString, search);
    QFETCH(QString, person);
    QFETCH(DateRangePreset, preset);
    QFETCH(ClaimDateBasis, basis);
    QFETCH(bool, active);
    ClaimQuery query = ClaimQuery::starting(ClaimDateBasis::submission);
    query.search = search;
    query.person = person;
    query.datePreset = preset;
    query.dateBasis = basis;
    QCOMPARE(query.isActive(), active);
}

void TestClaimQuery::sortTies_data()
{
    QTest::addColumn<ClaimLedgerSort>("sort");
    // One row per sort, named by its display title.
    for (ClaimLedgerSort sort : allClaimLedgerSorts())
        QTest::newRow(claimLedgerSortTitle(sort).toUtf8().constData()) << sort;
}

void TestClaimQuery::sortTies()
{
    QFETCH(ClaimLedgerSort, sort);
    // Equal keys under every sort: the same amount, dates and a missing
    // submission time; only the ids differ.
    Claim low = makeClaim("10");
    Claim high = makeClaim("10");
    low.id = QUuid(u"0A000000-0000-0000-0000-000000000000"_s);
    high.id = QUuid(u"A0000000-0000-0000-0000-000000000000"_s);
    low.submittedAt.reset();
    high.submittedAt.reset();
    // Under equal keys the id decides, low before high in every sort including descending ones,
    // and a claim is never ordered before itself, as std::sort requires.
    QVERIFY(claimsAreInIncreasingOrder(sort, low, high));
    QVERIFY(!claimsAreInIncreasingOrder(sort, high, low));
    QVERIFY(!claimsAreInIncreasingOrder(sort, low, low));

    // A never-submitted claim is the earliest.
    Claim submitted = makeClaim("10");
    // Date(0) is a real submission time set against low's missing one: the missing time ends up
    // last in submittedNewest and first in submittedOldest.
    submitted.submittedAt = Date(0);
    if (sort == ClaimLedgerSort::submittedNewest)
        QVERIFY(claimsAreInIncreasingOrder(sort, submitted, low));
    if (sort == ClaimLedgerSort::submittedOldest)
        QVERIFY(claimsAreInIncreasingOrder(sort, low, submitted));
}

// Sorting the same claims by the comparator and by keys built once with ClaimSortKey::of must give
// identical id orders under every sort, including the ties between the equal amounts and between
// the shared submission times.
void TestClaimQuery::preparedSortAgreesWithComparator()
{
    // The capped claim sorts by its full HKD amount, not its allowed amount.
    QList<Claim> claims;
    for (const char *amount : {"10", "10", "9.995", "300", "0.5"})
        claims.append(makeClaim(amount));
    claims[3].allowedAmount = dec("1");
    // claims[3] and claims[4] share submission time 5, so the submitted sorts must fall back to
    // later keys for them.
    claims[3].submittedAt = Date(5);
    claims[4].submittedAt = Date(5);
    for (ClaimLedgerSort sort : allClaimLedgerSorts()) {
        QList<Claim> byClaims = claims;
        std::sort(byClaims.begin(), byClaims.end(), [sort](const Claim &a, const Claim &b) {
            return claimsAreInIncreasingOrder(sort, a, b);
        });
        QList<Claim> byKeys = claims;
        std::sort(byKeys.begin(), byKeys.end(), [sort](const Claim &a, const Claim &b) {
            return sortKeysAreInIncreasingOrder(sort, ClaimSortKey::of(a), ClaimSortKey::of(b));
        });
        QCOMPARE(Fixtures::claimIDs(byKeys), Fixtures::claimIDs(byClaims));
    }
    QList<Claim> highest = claims;
    std::sort(highest.begin(), highest.end(), [](const Claim &a, const Claim &b) {
        return claimsAreInIncreasingOrder(ClaimLedgerSort::amountHighest, a, b);
    });
    QCOMPARE(highest.first().id, claims[3].id);
}

// Checks two known titles, that every sort title maps back to its own sort, and that a status
// title with a trailing space is not accepted.
void TestClaimQuery::titlesRoundTrip()
{
    QCOMPARE(claimLedgerSortTitle(ClaimLedgerSort::amountLowest), u"金额（低→高）"_s);
    QCOMPARE(dateRangePresetTitle(DateRangePreset::last7), u"最近 7 天"_s);
    for (ClaimLedgerSort sort : allClaimLedgerSorts())
        QCOMPARE(claimLedgerSortFromTitle(claimLedgerSortTitle(sort)), sort);
    QCOMPARE(ledgerStatusFilterFromTitle(u"未通过 "_s), std::nullopt);
}

QTEST_GUILESS_MAIN(TestClaimQuery)
#include "tst_ClaimQuery.moc"
