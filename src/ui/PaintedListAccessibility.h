#pragma once

#include <QAccessible>
#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QString>

#include <functional>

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
    // Read out after the name ("已勾选"); empty for none.
    QString value;
    // What pressing it through assistive technology does; none: it cannot
    // be pressed.
    std::function<void()> press;
};

// The state of a row that is itself a control (a person that a press ticks).
struct PaintedRowState {
    bool checkable = false;
    bool checked = false;
    bool selected = false;
    bool enabled = true;
    QString value;
};

// Implemented by an item view that paints its rows. Each row is reported
// as a list item named by the model's Qt::AccessibleTextRole (else its
// display text) and described by Qt::AccessibleDescriptionRole; the parts
// given here are its children.
class PaintedRowParts {
public:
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

// Teaches accessibility clients the rows and parts of every item view that
// implements PaintedRowParts. Safe to call more than once.
void installPaintedListAccessibility();
