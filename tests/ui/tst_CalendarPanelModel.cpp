/*
 * Tests CalendarPanelModel, the state behind a date-picker panel, with every instant read as Hong
 * Kong wall time. The clock is pinned to 10:00 on 15 March 2026 before each test and released
 * afterwards, so "today" is fixed. Each test builds a model from a selected Date, an optional
 * CalendarRange and a boolean flag, then drives it through picks, mode toggles, paging and typed
 * text. It checks the selection, the shown month, the day, month and year cells, the typed text,
 * and the closeRequested, selectionChanged and pageChanged signals.
 */
#include "model/Formatters.h"
#include "ui/CalendarPanelModel.h"

#include <QSignalSpy>
#include <QTest>

// Failures print the instant in Hong Kong time.
char *toString(const Date &date)
{
    // QTest looks up this overload, so a failing Date comparison prints the instant as a Hong Kong
    // date-time.
    return QTest::toString(date.toDateTime().toTimeZone(hongKongTimeZone()));
}

namespace {
Date hongKong(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Builds the instant from Hong Kong wall-clock fields, whatever the zone the tests run in.
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), hongKongTimeZone()));
}

QDateTime wall(const Date &date)
{
    return date.toDateTime().toTimeZone(hongKongTimeZone());
}

CalendarRange range(const Date &lower, const Date &upper)
{
    return CalendarRange{lower, upper};
}

const CalendarDayCell &cellFor(const QList<CalendarDayCell> &cells, const QDate &day)
{
    // Cells are matched by their Hong Kong calendar day, not by the exact instant. A day missing
    // from the grid aborts the run.
    for (const CalendarDayCell &cell : cells) {
        if (hongKongDay(cell.day) == day)
            return cell;
    }
    qFatal("no cell for %s", qPrintable(day.toString(Qt::ISODate)));
}
} // namespace

class TestCalendarPanelModel : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // 10:00 on 15 March 2026 in Hong Kong; 02:00 UTC, the evening before in the
        // suite's own zone.
        Clock::setNow(hongKong(2026, 3, 15, 10, 0));
    }
    // Clearing the pinned clock keeps the fixed "now" from outlasting the test that used it.
    void cleanup() { Clock::setNow(std::nullopt); }

    void dayGridHasSixWeeksFromMonday_data()
    {
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // February 2027 begins on a Monday, so the grid starts on 1 February and its 42nd cell is
        // 41 days later, 14 March.
        QTest::newRow("month starting on a Monday")
            << QDate(2027, 2, 10) << QDate(2027, 2, 1) << QDate(2027, 3, 14);
        // 1 March 2026 is a Sunday, so the grid backs up six days to Monday 23 February and ends
        // 41 days later on 5 April.
        QTest::newRow("month starting on a Sunday")
            << QDate(2026, 3, 20) << QDate(2026, 2, 23) << QDate(2026, 4, 5);
        QTest::newRow("month starting on a Wednesday")
            << QDate(2025, 1, 31) << QDate(2024, 12, 30) << QDate(2025, 2, 9);
        // 1 January 1900 is a Monday, so the grid of the earliest year starts on that day itself.
        QTest::newRow("first year of typed dates")
            << QDate(1900, 1, 1) << QDate(1900, 1, 1) << QDate(1900, 2, 11);
    }
    void dayGridHasSixWeeksFromMonday()
    {
        QFETCH(QDate, shown);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // 00:30 in Hong Kong is still the previous day in UTC and in Los Angeles.
        const CalendarPanelModel model(hongKong(shown.year(), shown.month(), shown.day(), 0, 30),
                                       std::nullopt, false);
        const QList<CalendarDayCell> cells = model.dayCells();
        // 42 cells are six full weeks of seven days, whatever the length of the month.
        QCOMPARE(cells.size(), 42);
        QCOMPARE(hongKongDay(cells.first().day), first);
        QCOMPARE(hongKongDay(cells.last().day), last);
        QCOMPARE(first.dayOfWeek(), int(Qt::Monday));
        for (int i = 0; i < cells.size(); ++i) {
            QCOMPARE(wall(cells[i].day).date(), first.addDays(i));
            // Each cell holds midnight Hong Kong time of its day, not the selection's time of day.
            QCOMPARE(wall(cells[i].day).time(), QTime(0, 0));
            QCOMPARE(cells[i].dayOfMonth, first.addDays(i).day());
            QCOMPARE(cells[i].inShownMonth, first.addDays(i).month() == shown.month());
        }
        QCOMPARE(wall(model.month()),
                 QDateTime(QDate(shown.year(), shown.month(), 1), QTime(0, 0), hongKongTimeZone()));
    }

    void dayCellsMarkSelectionTodayAndNeighbours()
    {
        const CalendarPanelModel model(hongKong(2026, 3, 20, 9, 0), std::nullopt, false);
        const QList<CalendarDayCell> cells = model.dayCells();
        const CalendarDayCell &selected = cellFor(cells, QDate(2026, 3, 20));
        QVERIFY(selected.selected);
        // The pinned "today" is 15 March, so the selected 20 March is not marked as today.
        QVERIFY(!selected.today);
        QCOMPARE(selected.accessibleName, QStringLiteral("2026年3月20日"));
        const CalendarDayCell &today = cellFor(cells, QDate(2026, 3, 15));
        QVERIFY(today.today);
        QVERIFY(!today.selected);
        QCOMPARE(today.opacity(), 1.0);
        // Days from the neighbouring months are drawn at 0.4 opacity, while days of the shown
        // month are at 1.0.
        QCOMPARE(cellFor(cells, QDate(2026, 2, 28)).opacity(), 0.4);
        QCOMPARE(cellFor(cells, QDate(2026, 4, 1)).opacity(), 0.4);
        int selectedCount = 0;
        for (const CalendarDayCell &cell : cells)
            selectedCount += cell.selected ? 1 : 0;
        QCOMPARE(selectedCount, 1);
    }

    void lowerBoundInsideADay()
    {
        CalendarPanelModel model(hongKong(2026, 3, 20, 9, 0),
                                 range(hongKong(2026, 3, 10, 15, 0), hongKong(2026, 12, 31)),
                                 false);
        const QList<CalendarDayCell> cells = model.dayCells();
        const CalendarDayCell &before = cellFor(cells, QDate(2026, 3, 9));
        QVERIFY(!before.selectable);
        // Days outside the range get 0.22, dimmer than the 0.4 given to days outside the shown
        // month.
        QCOMPARE(before.opacity(), 0.22);
        // The lower bound falls at 15:00 on 10 March, yet that day stays selectable because part
        // of it lies in the range.
        QVERIFY(cellFor(cells, QDate(2026, 3, 10)).selectable);
        model.pickDay(cellFor(cells, QDate(2026, 3, 10)).day, false);
        // Picking 10 March with the kept time 09:00 would land before the bound, so the selection
        // is clamped up to 15:00.
        QCOMPARE(model.selection(), hongKong(2026, 3, 10, 15, 0));
    }

    void upperBoundAtMidnight()
    {
        const Date upper = hongKong(2026, 3, 20);
        CalendarPanelModel model(hongKong(2026, 3, 5, 9, 0), range(hongKong(2026, 1, 1), upper),
                                 false);
        // The upper bound is 00:00 on 20 March, but 18:00 that day still counts as selectable. The
        // check goes by Hong Kong day, not by instant.
        QVERIFY(model.isSelectable(hongKong(2026, 3, 20, 18, 0)));
        QVERIFY(!model.isSelectable(hongKong(2026, 3, 21)));
        model.pickDay(hongKong(2026, 3, 20), false);
        // The kept time of 09:00 on 20 March would pass the midnight bound, so the pick is clamped
        // to the bound itself.
        QCOMPARE(model.selection(), upper);
    }

    void clamp_data()
    {
        QTest::addColumn<Date>("date");
        QTest::addColumn<Date>("clamped");
        QTest::newRow("inside") << hongKong(2026, 5, 1, 12) << hongKong(2026, 5, 1, 12);
        QTest::newRow("below") << hongKong(2026, 1, 1) << hongKong(2026, 3, 10, 15);
        // A date above the range clamps to the upper bound, including its 18:30 time of day.
        QTest::newRow("above") << hongKong(2027, 1, 1) << hongKong(2026, 6, 30, 18, 30);
        QTest::newRow("on the lower bound")
            << hongKong(2026, 3, 10, 15) << hongKong(2026, 3, 10, 15);
    }
    void clamp()
    {
        QFETCH(Date, date);
        QFETCH(Date, clamped);
        const CalendarPanelModel limited(
            date, range(hongKong(2026, 3, 10, 15), hongKong(2026, 6, 30, 18, 30)), false);
        QCOMPARE(limited.clamp(date), clamped);
        const CalendarPanelModel open(date, std::nullopt, false);
        // With no range, clamp returns any date unchanged.
        QCOMPARE(open.clamp(date), date);
    }

    void pickDayKeepsTimeOfDayAndShowsItsMonth()
    {
        // Fractions of a second are not carried over.
        const Date start = hongKong(2026, 3, 5, 9, 15, 42).addingSeconds(0.5);
        CalendarPanelModel model(start, std::nullopt, true);
        QSignalSpy closed(&model, &CalendarPanelModel::closeRequested);
        QSignalSpy changed(&model, &CalendarPanelModel::selectionChanged);
        model.pickDay(hongKong(2026, 4, 2), false);
        // The picked day takes the previous selection's 09:15:42 but not its half second.
        QCOMPARE(model.selection(), hongKong(2026, 4, 2, 9, 15, 42));
        // After a pick the grid shows the month of the picked day, starting at Hong Kong midnight
        // on its first.
        QCOMPARE(model.month(), hongKong(2026, 4, 1));
        // The typed text is rewritten as an ISO date with no time.
        QCOMPARE(model.typed(), QStringLiteral("2026-04-02"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(closed.count(), 0);
        // Only a pick with the second argument true asks the panel to close. The earlier pick with
        // false emitted none.
        model.pickDay(hongKong(2026, 4, 3), true);
        QCOMPARE(closed.count(), 1);
    }

    void pageButtonsInDayGrid()
    {
        CalendarPanelModel model(hongKong(2026, 3, 15),
                                 range(hongKong(2026, 2, 28, 23, 59), hongKong(2026, 4, 1)), false);
        // pageTarget gives the first of the previous or next month, counted from the shown month.
        QCOMPARE(model.pageTarget(-1), hongKong(2026, 2, 1));
        QCOMPARE(model.pageTarget(1), hongKong(2026, 4, 1));
        QVERIFY(model.isPageEnabled(-1));
        QVERIFY(model.isPageEnabled(1));
        // From April, the next page would be May, which begins after the upper bound of 1 April
        // 00:00.
        model.showMonth(model.pageTarget(1));
        // May begins after the upper bound.
        QVERIFY(!model.isPageEnabled(1));
        model.showMonth(hongKong(2026, 2, 1));
        // January ends before the lower bound.
        QVERIFY(!model.isPageEnabled(-1));

        const CalendarPanelModel open(hongKong(2026, 3, 15), std::nullopt, false);
        QVERIFY(open.isPageEnabled(-1));
        QVERIFY(open.isPageEnabled(1));
    }

    void yearPages_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("first");
        // Each row fits pages that begin at the multiple of 12 at or below the year. 2026 and 2027
        // share the page from 2016, 2028 starts a new one, and 1900 falls on the page from 1896.
        QTest::newRow("2016") << 2016 << 2016;
        QTest::newRow("2026") << 2026 << 2016;
        QTest::newRow("2027") << 2027 << 2016;
        QTest::newRow("2028") << 2028 << 2028;
        QTest::newRow("1900") << 1900 << 1896;
    }
    void yearPages()
    {
        QFETCH(int, year);
        QFETCH(int, first);
        CalendarPanelModel model(hongKong(year, 6, 1), std::nullopt, false);
        model.toggleYears();
        QCOMPARE(model.mode(), CalendarMode::Years);
        QCOMPARE(model.yearPage().first(), first);
        QCOMPARE(model.yearPage().last(), first + 11);
        // The year title names the first and last year of the page, joined by an en dash and
        // followed by the year suffix.
        QCOMPARE(model.yearButtonTitle(), QStringLiteral("%1–%2年").arg(first).arg(first + 11));
    }

    void yearPageButtonsAndCells()
    {
        CalendarPanelModel model(hongKong(2026, 11, 21),
                                 range(hongKong(2020, 1, 1), hongKong(2030, 6, 30)), false);
        // In day mode the buttons show the single year and month, each with its suffix.
        QCOMPARE(model.yearButtonTitle(), QStringLiteral("2026年"));
        QCOMPARE(model.monthButtonTitle(), QStringLiteral("11月"));
        model.toggleYears();
        QCOMPARE(model.yearButtonTitle(), QStringLiteral("2016–2027年"));
        QVERIFY(model.isPageEnabled(1));
        QVERIFY(!model.isPageEnabled(-1)); // 2004-2015 holds nothing selectable
        // The year cells run in order from the page's first year, so index i is 2016 + i.
        const QList<CalendarPageCell> years = model.yearCells();
        QCOMPARE(years.size(), 12);
        QVERIFY(!years[3].selectable); // 2019
        QVERIFY(years[4].selectable);  // 2020
        QVERIFY(years[10].selected);   // 2026
        QVERIFY(years[10].current);
        QCOMPARE(years[10].title, QStringLiteral("2026"));

        model.showMonth(model.pageTarget(1));
        QCOMPARE(model.yearButtonTitle(), QStringLiteral("2028–2039年"));
        // The page from 2028 to 2039 holds 2028 to 2030 of the range, but the page after it would
        // hold nothing selectable.
        QVERIFY(!model.isPageEnabled(1));
    }

    void modeTransitions()
    {
        CalendarPanelModel model(hongKong(2026, 11, 21, 8, 0), std::nullopt, false);
        QSignalSpy pages(&model, &CalendarPanelModel::pageChanged);
        // Each toggle switches between its own mode and Days. Toggling Years while in Months mode
        // goes straight to Years.
        model.toggleMonths();
        QCOMPARE(model.mode(), CalendarMode::Months);
        model.toggleMonths();
        QCOMPARE(model.mode(), CalendarMode::Days);
        model.toggleMonths();
        model.toggleYears();
        QCOMPARE(model.mode(), CalendarMode::Years);
        model.toggleYears();
        QCOMPARE(model.mode(), CalendarMode::Days);
        model.toggleYears();

        // A year keeps the month number and shows the month grid of that year.
        model.pickYear(2031);
        QCOMPARE(model.mode(), CalendarMode::Months);
        // pickYear keeps the shown month number, so November 2026 becomes November 2031.
        QCOMPARE(model.month(), hongKong(2031, 11, 1));
        QCOMPARE(model.yearButtonTitle(), QStringLiteral("2031年"));
        const QList<CalendarPageCell> months = model.monthCells();
        QCOMPARE(months.size(), 12);
        QCOMPARE(months[1].title, QStringLiteral("2月"));
        QVERIFY(!months[10].selected); // the selection is in 2026

        model.pickMonth(months[1].date);
        QCOMPARE(model.mode(), CalendarMode::Days);
        QCOMPARE(model.month(), hongKong(2031, 2, 1));
        QCOMPARE(model.selection(), hongKong(2026, 11, 21, 8, 0));
        // Each of the eight calls since the spy was made changed the page and emitted pageChanged
        // once: five toggles before pickYear, pickYear itself, the toggle after it, and pickMonth.
        QCOMPARE(pages.count(), 8);

        // Browsing alone never touches the selection or the typed text.
        QCOMPARE(model.typed(), QStringLiteral("2026-11-21"));
    }

    void monthCellsFollowRange()
    {
        CalendarPanelModel model(hongKong(2026, 3, 20),
                                 range(hongKong(2026, 3, 31, 23, 0), hongKong(2026, 9, 1)), false);
        model.toggleMonths();
        const QList<CalendarPageCell> months = model.monthCells();
        // February ends before the lower bound at 23:00 on 31 March, while March's last hour lies
        // within it.
        QVERIFY(!months[1].selectable); // February ends before the lower bound
        QVERIFY(months[2].selectable);  // March's last hour is inside
        QVERIFY(months[2].selected);
        QVERIFY(months[2].current);
        QVERIFY(months[8].selectable); // September 1 00:00 is the upper bound
        QVERIFY(!months[9].selectable);
        // In month mode the pages are years, and both 2025 and 2027 lie wholly outside the range.
        QVERIFY(!model.isPageEnabled(1)); // 2027 lies outside
        QVERIFY(!model.isPageEnabled(-1));
    }

    void today()
    {
        CalendarPanelModel model(hongKong(2025, 7, 1, 18, 45), std::nullopt, true);
        model.toggleYears();
        QVERIFY(model.isTodaySelectable());
        model.pickToday();
        QCOMPARE(model.mode(), CalendarMode::Days);
        // pickToday moves to the pinned day, 15 March 2026, but keeps the selection's 18:45 rather
        // than the clock's 10:00.
        QCOMPARE(model.selection(), hongKong(2026, 3, 15, 18, 45));
        QCOMPARE(model.month(), hongKong(2026, 3, 1));

        const CalendarPanelModel later(hongKong(2026, 5, 1),
                                       range(hongKong(2026, 3, 16), hongKong(2026, 12, 31)), false);
        // A lower bound on 16 March excludes the pinned today of 15 March.
        QVERIFY(!later.isTodaySelectable());
        // A bound late on today's Hong Kong day still leaves today selectable.
        const CalendarPanelModel edge(hongKong(2026, 5, 1),
                                      range(hongKong(2026, 3, 15, 23, 59), hongKong(2026, 12, 31)),
                                      false);
        // A lower bound at 23:59 still leaves part of 15 March in range, so today stays
        // selectable.
        QVERIFY(edge.isTodaySelectable());
    }

    void todayClosesWithoutTime()
    {
        CalendarPanelModel model(hongKong(2025, 7, 1), std::nullopt, false);
        QSignalSpy closed(&model, &CalendarPanelModel::closeRequested);
        // With the third constructor argument false, pickToday asks to close once.
        model.pickToday();
        QCOMPARE(closed.count(), 1);
    }

    void acceptedTypedDate()
    {
        CalendarPanelModel model(hongKong(2026, 3, 5, 14, 30), std::nullopt, false);
        QSignalSpy closed(&model, &CalendarPanelModel::closeRequested);
        model.toggleYears();
        // Slashes are accepted as separators, and on submit the text is rewritten in the ISO form
        // with dashes.
        model.setTyped(QStringLiteral("2026/11/21"));
        model.submitTypedDate();
        QVERIFY(!model.typedInvalid());
        QCOMPARE(model.typed(), QStringLiteral("2026-11-21"));
        // The typed date keeps the selection's time of day, 14:30.
        QCOMPARE(model.selection(), hongKong(2026, 11, 21, 14, 30));
        QCOMPARE(model.mode(), CalendarMode::Days);
        QCOMPARE(model.month(), hongKong(2026, 11, 1));
        QCOMPARE(closed.count(), 1);
    }

    void returnOnUntouchedFieldPicksAgain()
    {
        CalendarPanelModel model(hongKong(2026, 3, 5, 14, 30), std::nullopt, false);
        QSignalSpy closed(&model, &CalendarPanelModel::closeRequested);
        // Submitting the untouched text, which holds the selection's own date, reselects it and
        // closes.
        model.submitTypedDate();
        QCOMPARE(model.selection(), hongKong(2026, 3, 5, 14, 30));
        QCOMPARE(closed.count(), 1);
    }

    void refusedTypedDate_data()
    {
        QTest::addColumn<QString>("typed");
        // A day-first date is not read as a date at all.
        QTest::newRow("unreadable") << "21/11/2026";
        QTest::newRow("empty") << "";
        QTest::newRow("outside the range") << "2027-01-01";
        // 9 March is the whole day before the lower bound of 15:00 on 10 March, so it is refused,
        // unlike 10 March itself.
        QTest::newRow("the day before the lower bound") << "2026-03-09";
    }
    void refusedTypedDate()
    {
        QFETCH(QString, typed);
        const Date start = hongKong(2026, 3, 20, 9, 0);
        CalendarPanelModel model(start, range(hongKong(2026, 3, 10, 15), hongKong(2026, 12, 31)),
                                 false);
        model.toggleMonths();
        QSignalSpy closed(&model, &CalendarPanelModel::closeRequested);
        model.setTyped(typed);
        model.submitTypedDate();
        QVERIFY(model.typedInvalid());
        QCOMPARE(model.typed(), typed);
        QCOMPARE(model.selection(), start);
        // A refused submit changes nothing else: the mode stays Months, the month and selection
        // are unchanged, and the text is kept exactly as typed.
        QCOMPARE(model.mode(), CalendarMode::Months);
        QCOMPARE(model.month(), hongKong(2026, 3, 1));
        QCOMPARE(closed.count(), 0);

        // Typing more keeps the mark; a pick clears it and shows the day.
        model.setTyped(typed + QStringLiteral("1"));
        QVERIFY(model.typedInvalid());
        model.pickDay(hongKong(2026, 3, 25), false);
        QVERIFY(!model.typedInvalid());
        QCOMPARE(model.typed(), QStringLiteral("2026-03-25"));
    }

    void timeChangesRefreshTypedText()
    {
        CalendarPanelModel model(hongKong(2026, 3, 20, 9, 0), std::nullopt, true);
        model.setTyped(QStringLiteral("nonsense"));
        model.submitTypedDate();
        QVERIFY(model.typedInvalid());
        // Setting the selection directly clears the invalid mark and rewrites the text from the
        // new date.
        model.setSelection(hongKong(2026, 3, 20, 10, 0));
        QVERIFY(!model.typedInvalid());
        QCOMPARE(model.typed(), QStringLiteral("2026-03-20"));
        // The time leaves the shown month alone.
        model.showMonth(hongKong(2026, 8, 1));
        model.setSelection(hongKong(2026, 3, 20, 11, 0));
        // Changing only the time of the selection leaves the browsed month at August.
        QCOMPARE(model.month(), hongKong(2026, 8, 1));
    }
};

QTEST_GUILESS_MAIN(TestCalendarPanelModel)
#include "tst_CalendarPanelModel.moc"
