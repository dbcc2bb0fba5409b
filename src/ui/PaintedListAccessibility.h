#pragma once

#include <QAccessible>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractItemView;

// One part of a painted row that assistive technology must know of: a
// control drawn inside the row (a selection toggle) or a mark that carries
// meaning (a warning symbol). Rows of a painted list have no widgets, so the
// view describes these parts when asked.
struct PaintedRowPart {
    QAccessible::Role role = QAccessible::StaticText;
    QString name;
    QString description;
    // Where it is drawn, in the view's viewport.
    QRect rect;
    bool checkable = false;
    bool checked = false;
    // Told as selected: a ticked choice, or the button of a chosen row.
    bool selected = false;
    bool enabled = true;
    // Read out after the name ("已勾选"); empty for none. Where the part has
    // no description of its own, the value is told as its description too:
    // the desktop's accessibility bus carries values only for numbers.
    QString value;
    // What pressing it through assistive technology does; none: it cannot
    // be pressed.
    std::function<void()> press;
    // The keyboard stops on the part itself (a second button of a row), and
    // is on it now.
    bool focusable = false;
    bool focused = false;
};

// The state of a row that is itself a control (a person that a press ticks).
struct PaintedRowState {
    bool checkable = false;
    bool checked = false;
    bool selected = false;
    bool enabled = true;
    QString value;
    // Whether the keyboard stops on the row and a press does something; a
    // row that only shows things does neither. A row is a keyboard stop only
    // while its view also takes focus.
    bool focusable = true;
    bool pressable = true;
};

// Implemented by an item view that paints its rows. Each row is reported
// as a list item named by the model's Qt::AccessibleTextRole (else its
// display text) and described by Qt::AccessibleDescriptionRole; the parts
// given here are its children. The row is told focused while the keyboard
// is on it and on none of its parts.
//
// Constructing it teaches accessibility clients these views, before the
// view's own constructor runs: whatever names or fills the view there
// already meets the painted rows, not a plain list cached for good.
class PaintedRowParts {
public:
    PaintedRowParts();
    virtual ~PaintedRowParts() = default;

    [[nodiscard]] virtual QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const = 0;
    // What the row itself is told to be; a plain item by default.
    [[nodiscard]] virtual PaintedRowState accessibleRowState(const QModelIndex &index) const
    {
        Q_UNUSED(index);
        return {};
    }
    // Pressing the row itself, as a click on it would.
    virtual void activateAccessibleRow(const QModelIndex &index) { Q_UNUSED(index); }
    // The row is the one shown beside the list (reported as selected).
    [[nodiscard]] virtual bool isAccessibleRowSelected(const QModelIndex &index) const
    {
        Q_UNUSED(index);
        return false;
    }
};

// Implemented by a widget that paints parts of itself (a chart's sectors,
// the texts of a card): assistive technology is told the widget, its child
// widgets and then the parts, as children. A PaintedButton keeps its role,
// value, state and press action. Constructing it teaches accessibility
// clients these widgets, as PaintedRowParts does for views.
class PaintedWidgetParts {
public:
    PaintedWidgetParts();
    virtual ~PaintedWidgetParts() = default;

    // The parts, in the order told, where they are drawn in the widget's
    // own coordinates.
    [[nodiscard]] virtual QList<PaintedRowPart> accessibleParts() const = 0;
    // What the widget itself is told to be when it is no PaintedButton.
    [[nodiscard]] virtual QAccessible::Role paintedWidgetRole() const
    {
        return QAccessible::Client;
    }
    // The part at `point` (widget coordinates), -1 for none; by default the
    // first whose rectangle holds it.
    [[nodiscard]] virtual int accessiblePartAt(const QPoint &point) const;
};

// Teaches accessibility clients the rows and parts of every item view that
// implements PaintedRowParts and every widget that implements
// PaintedWidgetParts. Safe to call more than once.
void installPaintedListAccessibility();

// Tells assistive technology that the keyboard moved to the row `index` of
// `view` (part -1) or to the part `part` of that row, when the keyboard
// moves within the view without the view's current row changing (or after
// it changed, to a part). Nothing while the view has no focus.
void tellPaintedFocus(QAbstractItemView *view, const QModelIndex &index, int part = -1);

// For a view's focus-in handler: tells the row the keyboard is on (and the
// part `part` gives then, -1 or none for the row itself) once the focus now
// arriving at `view` has been told. The view itself is told focused after
// its focus-in handler ran, and a screen reader reads out the last focus it
// heard, so a row told from the handler would go unheard.
void tellPaintedFocusOnArrival(QAbstractItemView *view, std::function<int()> part = {});
