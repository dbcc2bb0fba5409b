#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QLineEdit;
class QPainter;
class QWidget;

// Colours of the date field, the calendar panel and the time row: the app's
// palette roles and fixed control colours, resolved at paint time and never
// cached. Every colour the picker draws comes from here.
struct DatePickerColors {
    QColor accent;
    QColor background;
    QColor surface;
    QColor primaryText;
    QColor secondaryText;
    QColor border;
    QColor errorRed;
    QColor onAccent;
    QColor primaryButtonFill;

    [[nodiscard]] static DatePickerColors forWidget(const QWidget *widget);
};

// A plain line edit of the picker draws its text from its own QPalette;
// this brings that in line with `colors`. Call it from the paint event of
// the field's container, which is drawn just before the field.
void syncFieldColors(QLineEdit *field, const DatePickerColors &colors);

// `color` at `opacity` times its own alpha.
[[nodiscard]] QColor withOpacity(QColor color, qreal opacity);
// Linear blend from `from` (t = 0) to `to` (t = 1).
[[nodiscard]] QColor blended(const QColor &from, const QColor &to, qreal t);

// Geometry of the picker, in device-independent pixels.
namespace DatePickerMetrics {
// The field button.
inline constexpr int fieldPaddingX = 11;
inline constexpr int fieldMinHeight = 40;
inline constexpr int fieldSpacing = 9;
inline constexpr int fieldMinGap = 6;
inline constexpr qreal fieldRadius = 8;
inline constexpr int fieldFontSize = 14;
inline constexpr int fieldSymbolSize = 13;
inline constexpr int fieldChevronSize = 10;
inline constexpr int openAnimationMs = 150;
inline constexpr int popupGap = 4;

// The panel.
inline constexpr int panelWidth = 292;
inline constexpr int panelPadding = 14;
inline constexpr int panelSpacing = 12;
inline constexpr int gridAreaHeight = 226;
inline constexpr int modeFadeMs = 150;

// Typed-date row.
inline constexpr int typedRowHeight = 32;
inline constexpr int typedRowPaddingX = 10;
inline constexpr int typedRowSpacing = 8;
inline constexpr qreal typedRowRadius = 7;
inline constexpr int typedRowFontSize = 13;
inline constexpr int typedRowSymbolSize = 12;
inline constexpr int typedLinkFontSize = 12;

// Header row.
inline constexpr int headerSpacing = 2;
inline constexpr int headerButtonHeight = 28;
inline constexpr int headerButtonPaddingX = 6;
inline constexpr int headerButtonGap = 4;
inline constexpr qreal headerButtonRadius = 7;
inline constexpr int headerTitleFontSize = 15;
inline constexpr int headerChevronSize = 9;
inline constexpr int pageButtonSize = 28;
inline constexpr int pageSymbolSize = 12;

// Day grid.
inline constexpr int dayColumnWidth = 36;
inline constexpr int dayGridSpacing = 2;
inline constexpr int weekdayHeight = 22;
inline constexpr int weekdayFontSize = 11;
inline constexpr int dayCellWidth = 34;
inline constexpr int dayCellHeight = 32;
inline constexpr qreal dayCellRadius = 8;
inline constexpr int dayFontSize = 13;
inline constexpr qreal neighbourMonthOpacity = 0.4;
inline constexpr qreal unselectableDayOpacity = 0.22;

// Month and year grids.
inline constexpr int bigGridSpacing = 6;
inline constexpr int bigCellHeight = 50;
inline constexpr qreal bigCellRadius = 9;
inline constexpr int bigCellFontSize = 14;
inline constexpr qreal unselectableBigCellOpacity = 0.25;

// Footer.
inline constexpr int footerFontSize = 13;

// Time row.
inline constexpr int timeRowSpacing = 8;
inline constexpr int timeLabelFontSize = 13;
inline constexpr int timeColonFontSize = 15;
inline constexpr int timeComponentHeight = 34;
inline constexpr int timeComponentPaddingLeading = 6;
inline constexpr int timeComponentPaddingTrailing = 2;
inline constexpr qreal timeComponentRadius = 7;
inline constexpr int timeFieldWidth = 28;
inline constexpr int timeFieldFontSize = 14;
inline constexpr int stepperWidth = 16;
inline constexpr int stepperHeight = 15;
inline constexpr qreal stepperRadius = 4;
inline constexpr int stepperSymbolSize = 8;
inline constexpr int lastMinuteFontSize = 12;

// Looks of the picker's own (the buttons take theirs from the shared
// controls).
inline constexpr qreal markedOutlineOpacity = 0.5;
inline constexpr qreal focusOpacity = 0.6;
inline constexpr qreal activeHeaderFill = 0.1;
} // namespace DatePickerMetrics

// A font of the system family at `pixelSize` and `weight`.
[[nodiscard]] QFont pickerFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// Line drawings standing in for the named symbols the picker shows; each
// fills the square of side `size` centred in `box`.
namespace DatePickerGlyphs {
enum class Chevron { Up, Down, Left, Right };
void drawChevron(QPainter &painter, const QRectF &box, qreal size, Chevron direction,
                 const QColor &color, qreal lineWidth, qreal rotationDegrees = 0);
void drawCalendar(QPainter &painter, const QRectF &box, qreal size, const QColor &color);
void drawKeyboard(QPainter &painter, const QRectF &box, qreal size, const QColor &color);
} // namespace DatePickerGlyphs
