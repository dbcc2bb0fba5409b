/*
 * Holds the calendar panel's state (the selection, the shown month and mode, and the typed text)
 * and changes it through private helpers that assign without signalling and report whether
 * anything moved, so each public pick emits every signal at most once and in a fixed order. The
 * day, month and year grids are rebuilt on request from m_month and m_selection, with each cell
 * marked against the optional range. Every calendar step goes through Hong Kong wall time, and a
 * step the calendar cannot form falls back to an unchanged date rather than an invalid one.
 */
#include "ui/CalendarPanelModel.h"

#include "model/Formatters.h"
#include "ui/DatePickerStyle.h"
#include "ui/TypedDate.h"

namespace {
// The instant as Hong Kong wall-clock time, so that the QDateTime day, month and year arithmetic
// below follows the Hong Kong calendar.
QDateTime inHongKong(const Date &date)
{
    return date.toDateTime().toTimeZone(hongKongTimeZone());
}

// `date` moved by whole calendar units in Hong Kong time; `date` itself when
// the calendar cannot form the result.
Date addingDays(const Date &date, int days)
{
    const QDateTime moved = inHongKong(date).addDays(days);
    return moved.isValid() ? Date::fromDateTime(moved) : date;
}

// QDate's month rule applies to the wall date: a day past the end of a shorter month becomes its
// last day, so 31 January plus one month gives the last day of February.
Date addingMonths(const Date &date, int months)
{
    const QDateTime moved = inHongKong(date).addMonths(months);
    return moved.isValid() ? Date::fromDateTime(moved) : date;
}

Date addingYears(const Date &date, int years)
{
    const QDateTime moved = inHongKong(date).addYears(years);
    return moved.isValid() ? Date::fromDateTime(moved) : date;
}

// Midnight on the first of the month in Hong Kong; nullopt when QDate rejects the year or month,
// or the zone yields no valid start for that day.
std::optional<Date> firstOfMonth(int year, int month)
{
    const QDateTime start = QDate(year, month, 1).startOfDay(hongKongTimeZone());
    if (!start.isValid())
        return std::nullopt;
    return Date::fromDateTime(start);
}

int yearOf(const Date &date)
{
    return hongKongDay(date).year();
}

// Pages start at multiples of 12: 2025 % 12 = 9, so its page starts at 2016. For negative years
// C++ gives a negative remainder, so 12 is added: -5 % 12 = -5 becomes 7, and the page starts at
// -12.
int pageStart(int year)
{
    int remainder = year % 12;
    if (remainder < 0)
        remainder += 12;
    return year - remainder;
}
} // namespace

// An unselectable day is dimmed whichever month it belongs to; only selectable days from the
// neighbouring months get the lighter neighbour opacity.
qreal CalendarDayCell::opacity() const
{
    if (!selectable)
        return DatePickerMetrics::unselectableDayOpacity;
    return inShownMonth ? 1.0 : DatePickerMetrics::neighbourMonthOpacity;
}

// The shown month starts at the selection's month, the typed text at the selection's day text, and
// the mode at Days.
CalendarPanelModel::CalendarPanelModel(const Date &selection, std::optional<CalendarRange> range,
                                       bool includesTime, QObject *parent)
    : QObject(parent)
    , m_selection(selection)
    , m_range(range)
    , m_includesTime(includesTime)
    , m_month(startOfMonth(selection))
    , m_typed(dayText(selection))
{
}

// Monday first, matching the grid built in dayCells.
QStringList CalendarPanelModel::weekdays()
{
    return {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
            QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
}

// The value is not clamped and the page stays put; the typed text is reset to the new day and any
// invalid mark is cleared before both signals fire.
void CalendarPanelModel::setSelection(const Date &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    refreshTypedText();
    emit selectionChanged(m_selection);
    emit typedChanged();
}

Date CalendarPanelModel::clamp(const Date &date) const
{
    if (!m_range)
        return date;
    return std::min(std::max(date, m_range->lower), m_range->upper);
}

// The whole day [start, next) is compared with the range. If lower is 15:00 on the 3rd, the 3rd is
// still selectable because next (00:00 on the 4th) is after lower. If upper is 00:00 on the 10th,
// the 10th is selectable because its start is not after upper.
bool CalendarPanelModel::isSelectable(const Date &day) const
{
    if (!m_range)
        return true;
    const Date start = startOfHongKongDay(hongKongDay(day));
    const Date next = addingDays(start, 1);
    return next > m_range->lower && !(start > m_range->upper);
}

Date CalendarPanelModel::startOfMonth(const Date &date)
{
    const QDate day = hongKongDay(date);
    return firstOfMonth(day.year(), day.month()).value_or(date);
}

// One second before the next month's start. If the next month cannot be formed, the result is one
// second before `date` instead.
Date CalendarPanelModel::endOfMonth(const Date &date)
{
    const Date start = startOfMonth(date);
    const QDateTime next = inHongKong(start).addMonths(1);
    const Date end = next.isValid() ? Date::fromDateTime(next) : date;
    return end.addingSeconds(-1);
}

void CalendarPanelModel::pickDay(const Date &day, bool close)
{
    pickDayShowing(day, close, m_mode);
}

// The selection's time of day, to whole seconds, is kept on the picked date, so a date-and-time
// picker changes only the date. If that combination is invalid, `day` is used as it is. The result
// is then clamped, and the page follows the clamped selection's month rather than the clicked
// day's month.
void CalendarPanelModel::pickDayShowing(const Date &day, bool close, CalendarMode mode)
{
    const QTime wall = inHongKong(m_selection).time();
    const QDateTime candidate(hongKongDay(day), QTime(wall.hour(), wall.minute(), wall.second()),
                              hongKongTimeZone());
    const bool selectionMoved =
        assignSelectionSilently(clamp(candidate.isValid() ? Date::fromDateTime(candidate) : day));
    const bool pageMoved = assignPageSilently(startOfMonth(m_selection), mode);
    // Any pick, even of the selected day again, shows the canonical text.
    refreshTypedText();
    // The page first, so that the grid can still picture the old page.
    if (pageMoved)
        emit pageChanged();
    if (selectionMoved)
        emit selectionChanged(m_selection);
    emit typedChanged();
    if (close)
        emit closeRequested();
}

// The panel closes at once only when it has no time row to adjust afterwards.
void CalendarPanelModel::pickToday()
{
    pickDayShowing(Clock::now(), !m_includesTime, CalendarMode::Days);
}

void CalendarPanelModel::pickMonth(const Date &month)
{
    setPage(month, CalendarMode::Days);
}

// The shown month number is carried into the picked year and the month grid opens. If that first
// of the month cannot be formed, the page stays on m_month.
void CalendarPanelModel::pickYear(int year)
{
    const int month = hongKongDay(m_month).month();
    setPage(firstOfMonth(year, month).value_or(m_month), CalendarMode::Months);
}

void CalendarPanelModel::toggleYears()
{
    setPage(m_month, m_mode == CalendarMode::Years ? CalendarMode::Days : CalendarMode::Years);
}

void CalendarPanelModel::toggleMonths()
{
    setPage(m_month, m_mode == CalendarMode::Months ? CalendarMode::Days : CalendarMode::Months);
}

void CalendarPanelModel::showMonth(const Date &target)
{
    setPage(target, m_mode);
}

// 42 cells are six weeks, enough for any month: a 31-day month starting on a Sunday needs 6 + 31 =
// 37. A date whose midnight is invalid in the zone is skipped, so the list can hold fewer than 42
// cells.
QList<CalendarDayCell> CalendarPanelModel::dayCells() const
{
    const QDate first = hongKongDay(m_month);
    const QDate selected = hongKongDay(m_selection);
    const QDate today = hongKongDay(Clock::now());
    // Monday on or before the first of the month.
    const QDate start = first.addDays(-(first.dayOfWeek() - 1));
    QList<CalendarDayCell> cells;
    cells.reserve(42);
    for (int i = 0; i < 42; ++i) {
        const QDate date = start.addDays(i);
        const QDateTime midnight = date.startOfDay(hongKongTimeZone());
        if (!midnight.isValid())
            continue;
        CalendarDayCell cell;
        cell.day = Date::fromDateTime(midnight);
        cell.dayOfMonth = date.day();
        cell.inShownMonth = date.year() == first.year() && date.month() == first.month();
        cell.selected = date == selected;
        cell.today = date == today;
        cell.selectable = isSelectable(cell.day);
        cell.accessibleName = formatDate(cell.day);
        cells.append(cell);
    }
    return cells;
}

// A month is selectable when it overlaps the range: its last second is not before lower and its
// first instant is not after upper.
QList<CalendarPageCell> CalendarPanelModel::monthCells() const
{
    const int year = yearOf(m_month);
    const QDate selected = hongKongDay(m_selection);
    const QDate now = hongKongDay(Clock::now());
    QList<CalendarPageCell> cells;
    for (int number = 1; number <= 12; ++number) {
        CalendarPageCell cell;
        cell.value = number;
        cell.date = firstOfMonth(year, number).value_or(m_month);
        cell.title = QStringLiteral("%1月").arg(number);
        cell.selected = selected.year() == year && selected.month() == number;
        const QDate cellDay = hongKongDay(cell.date);
        cell.current = cellDay.year() == now.year() && cellDay.month() == now.month();
        cell.selectable = !m_range || (!(endOfMonth(cell.date) < m_range->lower) &&
                                       !(cell.date > m_range->upper));
        cells.append(cell);
    }
    return cells;
}

// Each year cell carries the shown month's number in that year, so picking a year keeps the month.
// A year is selectable when it lies between the range's years, both ends included.
QList<CalendarPageCell> CalendarPanelModel::yearCells() const
{
    const int selectedYear = yearOf(m_selection);
    const int currentYear = yearOf(Clock::now());
    const int month = hongKongDay(m_month).month();
    QList<CalendarPageCell> cells;
    for (const int year : yearPage()) {
        CalendarPageCell cell;
        cell.value = year;
        cell.date = firstOfMonth(year, month).value_or(m_month);
        cell.title = QString::number(year);
        cell.selected = year == selectedYear;
        cell.current = year == currentYear;
        cell.selectable =
            !m_range || (yearOf(m_range->lower) <= year && year <= yearOf(m_range->upper));
        cells.append(cell);
    }
    return cells;
}

QList<int> CalendarPanelModel::yearPage() const
{
    const int first = pageStart(yearOf(m_month));
    QList<int> years;
    for (int i = 0; i < 12; ++i)
        years.append(first + i);
    return years;
}

// The twelve-year page of `year` must overlap the range's years. For a range of 2019 to 2030, the
// page of 2015 runs 2004 to 2015 and is disabled, because 2015 < 2019.
bool CalendarPanelModel::yearPageIsSelectable(int year) const
{
    if (!m_range)
        return true;
    const int first = pageStart(year);
    const int lower = yearOf(m_range->lower);
    const int upper = yearOf(m_range->upper);
    return first <= upper && first + 11 >= lower;
}

// One step is a month in Days, a year in Months and twelve years in Years; the trailing return
// only covers a value outside the enum.
Date CalendarPanelModel::pageTarget(int step) const
{
    switch (m_mode) {
    case CalendarMode::Days:
        return addingMonths(m_month, step);
    case CalendarMode::Months:
        return addingYears(m_month, step);
    case CalendarMode::Years:
        return addingYears(m_month, 12 * step);
    }
    return m_month;
}

// Going back in Days stays enabled while the target month's last second is not before lower. Going
// forward stays enabled while the target's first instant is not after upper.
bool CalendarPanelModel::isPageEnabled(int step) const
{
    if (!m_range)
        return true;
    const Date target = pageTarget(step);
    switch (m_mode) {
    case CalendarMode::Days:
        if (step < 0)
            return !(endOfMonth(target) < m_range->lower);
        return !(target > m_range->upper);
    case CalendarMode::Months: {
        const int year = yearOf(target);
        return yearOf(m_range->lower) <= year && year <= yearOf(m_range->upper);
    }
    case CalendarMode::Years:
        return yearPageIsSelectable(yearOf(target));
    }
    return true;
}

// In Years mode the button shows the page's span, for example "2016–2027年".
QString CalendarPanelModel::yearButtonTitle() const
{
    if (m_mode == CalendarMode::Years) {
        const QList<int> page = yearPage();
        return QStringLiteral("%1–%2年").arg(page.first()).arg(page.last());
    }
    return QStringLiteral("%1年").arg(yearOf(m_month));
}

QString CalendarPanelModel::monthButtonTitle() const
{
    return QStringLiteral("%1月").arg(hongKongDay(m_month).month());
}

bool CalendarPanelModel::isTodaySelectable() const
{
    return isSelectable(Clock::now());
}

// The text is only stored; it is parsed when submitTypedDate runs.
void CalendarPanelModel::setTyped(const QString &text)
{
    if (text == m_typed)
        return;
    m_typed = text;
    emit typedChanged();
}

// Rejected text is kept and marked invalid. An accepted date goes through the same pick as a grid
// click in Days mode, which rewrites the text in canonical form.
void CalendarPanelModel::submitTypedDate()
{
    const std::optional<Date> date = parseTypedDate(m_typed);
    if (!date || !isSelectable(*date)) {
        m_typedInvalid = true;
        emit typedChanged();
        return;
    }
    m_typedInvalid = false;
    pickDayShowing(*date, !m_includesTime, CalendarMode::Days);
}

// True only when the value differs, which tells the caller whether to emit selectionChanged.
bool CalendarPanelModel::assignSelectionSilently(const Date &selection)
{
    if (selection == m_selection)
        return false;
    m_selection = selection;
    return true;
}

// Both fields are always assigned; the result is true when either the month or the mode differs.
bool CalendarPanelModel::assignPageSilently(const Date &month, CalendarMode mode)
{
    const bool moved = !(month == m_month) || mode != m_mode;
    m_month = month;
    m_mode = mode;
    return moved;
}

void CalendarPanelModel::setPage(const Date &month, CalendarMode mode)
{
    if (assignPageSilently(month, mode))
        emit pageChanged();
}

// No signal is emitted here; every caller emits typedChanged itself.
void CalendarPanelModel::refreshTypedText()
{
    m_typed = dayText(m_selection);
    m_typedInvalid = false;
}
