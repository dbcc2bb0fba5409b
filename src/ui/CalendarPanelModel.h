#pragma once

#include "model/Date.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The instants a picker may choose, both ends included.
struct CalendarRange {
    Date lower;
    Date upper;
};

enum class CalendarMode {
    Days,   // the day grid of the shown month
    Months, // the twelve months of the shown year
    Years,  // a page of twelve years
};

struct CalendarDayCell {
    Date day; // 00:00 Hong Kong time
    int dayOfMonth = 0;
    bool inShownMonth = false;
    bool selected = false;
    bool today = false;
    bool selectable = false;
    QString accessibleName;

    [[nodiscard]] qreal opacity() const;
};

// One cell of the month grid (value 1...12) or of the year grid (the year).
struct CalendarPageCell {
    int value = 0;
    Date date; // the first instant of the month, or of the year's shown month
    QString title;
    bool selected = false;
    bool current = false;
    bool selectable = false;
};

// Everything the calendar panel knows and does, without widgets: the shown
// month and grid, the typed-date entry, and every pick, clamped into the
// allowed range. All calendar arithmetic is Gregorian in Hong Kong time, with
// weeks running Monday to Sunday.
class CalendarPanelModel : public QObject {
    Q_OBJECT

public:
    CalendarPanelModel(const Date &selection, std::optional<CalendarRange> range, bool includesTime,
                       QObject *parent = nullptr);

    [[nodiscard]] static QStringList weekdays();

    [[nodiscard]] Date selection() const { return m_selection; }
    [[nodiscard]] const std::optional<CalendarRange> &range() const { return m_range; }
    [[nodiscard]] bool includesTime() const { return m_includesTime; }
    [[nodiscard]] Date month() const { return m_month; }
    [[nodiscard]] CalendarMode mode() const { return m_mode; }
    [[nodiscard]] QString typed() const { return m_typed; }
    [[nodiscard]] bool typedInvalid() const { return m_typedInvalid; }

    // A new value from outside the grids (the time row); the shown month stays.
    void setSelection(const Date &selection);

    [[nodiscard]] Date clamp(const Date &date) const;
    // Whether any instant of the Hong Kong day holding `day` lies in the range.
    [[nodiscard]] bool isSelectable(const Date &day) const;
    [[nodiscard]] static Date startOfMonth(const Date &date);
    // The last second of the month holding `date`.
    [[nodiscard]] static Date endOfMonth(const Date &date);

    // `day`'s date with the selection's time of day, clamped; shows its month.
    void pickDay(const Date &day, bool close);
    void pickToday();
    void pickMonth(const Date &month);
    void pickYear(int year);
    void toggleYears();
    void toggleMonths();
    void showMonth(const Date &target);

    // Six weeks from the Monday on or before the first of the shown month.
    [[nodiscard]] QList<CalendarDayCell> dayCells() const;
    [[nodiscard]] QList<CalendarPageCell> monthCells() const;
    [[nodiscard]] QList<CalendarPageCell> yearCells() const;
    [[nodiscard]] QList<int> yearPage() const;
    [[nodiscard]] bool yearPageIsSelectable(int year) const;

    // The page buttons: step -1 is the previous page, +1 the next.
    [[nodiscard]] Date pageTarget(int step) const;
    [[nodiscard]] bool isPageEnabled(int step) const;

    [[nodiscard]] QString yearButtonTitle() const;
    [[nodiscard]] QString monthButtonTitle() const;
    [[nodiscard]] bool isTodaySelectable() const;

    // The user's edit of the typed-date field; a red mark stays until a
    // date is accepted or the selection changes.
    void setTyped(const QString &text);
    void submitTypedDate();

signals:
    void selectionChanged(const Date &selection);
    // The shown month or the mode changed: the grid shows another page.
    void pageChanged();
    void typedChanged();
    void closeRequested();

private:
    void pickDayShowing(const Date &day, bool close, CalendarMode mode);
    bool assignSelectionSilently(const Date &selection);
    bool assignPageSilently(const Date &month, CalendarMode mode);
    void setPage(const Date &month, CalendarMode mode);
    void refreshTypedText();

    Date m_selection;
    std::optional<CalendarRange> m_range;
    bool m_includesTime = false;
    Date m_month;
    CalendarMode m_mode = CalendarMode::Days;
    QString m_typed;
    bool m_typedInvalid = false;
};
