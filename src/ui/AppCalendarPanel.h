#pragma once

#include "ui/CalendarPanelModel.h"

#include <QList>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLineEdit;
class QStackedLayout;
class Animation;
class PickerCellButton;
class PickerGlyphButton;
class PickerHeaderButton;
class TextLink;
class AppButton;
class TimeRow;
class TypedDateRow;
class CalendarGridSnapshot;

// The content of the date picker's popup: the typed-date row, the header
// with the year and month buttons and the page buttons, the day, month or
// year grid, the time row when the value has a time of day, and the footer
// with "今天" (and "完成" with a time of day). It edits a copy of the value
// and reports every change through selectionChanged. It paints no
// background: the popover it lies in does.
class AppCalendarPanel : public QWidget {
    Q_OBJECT

public:
    AppCalendarPanel(const Date &selection, std::optional<CalendarRange> range, bool includesTime,
                     QWidget *parent = nullptr);

    [[nodiscard]] CalendarPanelModel *model() const { return m_model; }
    // The grid's fade between pages; at rest when none runs.
    [[nodiscard]] const Animation *pageFade() const { return m_fade; }

signals:
    void selectionChanged(const Date &selection);
    void closeRequested();

private:
    QWidget *buildHeader();
    QWidget *buildGridArea();
    QWidget *buildDayPage();
    QWidget *buildPageGrid(QList<PickerCellButton *> &cells, bool years);
    QWidget *buildFooter();

    void refreshHeader();
    void refreshGrid();
    void refreshTyped();
    void refreshFooter();
    void fadeToNewPage();

    CalendarPanelModel *m_model = nullptr;

    TypedDateRow *m_typedRow = nullptr;
    QLineEdit *m_typedField = nullptr;
    PickerHeaderButton *m_yearButton = nullptr;
    PickerHeaderButton *m_monthButton = nullptr;
    PickerGlyphButton *m_previousPage = nullptr;
    PickerGlyphButton *m_nextPage = nullptr;

    QWidget *m_gridArea = nullptr;
    QWidget *m_gridPages = nullptr;
    QStackedLayout *m_gridStack = nullptr;
    QWidget *m_dayPage = nullptr;
    QWidget *m_monthPage = nullptr;
    QWidget *m_yearPage = nullptr;
    QList<PickerCellButton *> m_dayCells;
    QList<CalendarDayCell> m_dayCellData;
    QList<PickerCellButton *> m_monthCells;
    QList<CalendarPageCell> m_monthCellData;
    QList<PickerCellButton *> m_yearCells;
    QList<CalendarPageCell> m_yearCellData;

    // The old grid, drawn over the new one while it fades out.
    CalendarGridSnapshot *m_fadeOverlay = nullptr;
    QGraphicsOpacityEffect *m_fadeIn = nullptr;
    Animation *m_fade = nullptr;

    TimeRow *m_timeRow = nullptr;
    TextLink *m_todayButton = nullptr;
    AppButton *m_doneButton = nullptr;
};
