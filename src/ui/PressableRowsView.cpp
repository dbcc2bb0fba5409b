/*
 * Keeps a list view's keyboard navigation on the rows that a subclass says take focus.
 * focusableRow finds the next such row, and focusRow makes it current and scrolls to it; the key,
 * Tab and focus handlers all move through these two. m_focusVisible, read by showsFocus, is raised
 * by keyboard use and set or cleared from focusShowsFor when focus changes.
 */
#include "ui/PressableRowsView.h"

#include "ui/PaintedButton.h"

#include <QFocusEvent>
#include <QKeyEvent>

PressableRowsView::PressableRowsView(QWidget *parent)
    : QListView(parent)
{
}

bool PressableRowsView::showsFocus(int row) const
{
    return hasFocus() && m_focusVisible && currentIndex().isValid() && currentIndex().row() == row;
}

int PressableRowsView::focusableRow(int from, int step) const
{
    const int count = model() ? model()->rowCount() : 0;
    // The scan starts one step past `from`: from -1 with step 1, row 0 is checked first; from
    // rowCount with step -1, the last row. With no model or no match the result is -1.
    for (int row = from + step; row >= 0 && row < count; row += step)
        if (rowTakesFocus(row))
            return row;
    return -1;
}

void PressableRowsView::focusRow(int row)
{
    if (row < 0 || !model())
        return;
    setCurrentIndex(model()->index(row, 0));
    scrollTo(currentIndex());
    viewport()->update();
}

bool PressableRowsView::focusNextPrevChild(bool next)
{
    // Tab goes from row to row, as it would between buttons, then on to
    // what follows the list.
    if (hasFocus()) {
        const int row = focusableRow(currentIndex().row(), next ? 1 : -1);
        if (row >= 0) {
            m_focusVisible = true;
            focusRow(row);
            return true;
        }
    }
    // With no further row in that direction, the default moves focus out of the list.
    return QListView::focusNextPrevChild(next);
}

void PressableRowsView::focusInEvent(QFocusEvent *event)
{
    // Tab enters at the first row that takes focus, Backtab at the last.
    const int current = currentIndex().row();
    if (event->reason() == Qt::TabFocusReason)
        focusRow(focusableRow(-1, 1));
    else if (event->reason() == Qt::BacktabFocusReason)
        focusRow(focusableRow(model() ? model()->rowCount() : 0, -1));
    else if (current < 0 || focusableRow(current - 1, 1) != current)
        focusRow(focusableRow(-1, 1));
    m_focusVisible = focusShowsFor(event->reason()).value_or(m_focusVisible);
    QListView::focusInEvent(event);
    viewport()->update();
}

void PressableRowsView::focusOutEvent(QFocusEvent *event)
{
    // Any reason for which focusShowsFor returns a value hides the ring, whatever that value is.
    if (focusShowsFor(event->reason()))
        m_focusVisible = false;
    QListView::focusOutEvent(event);
    viewport()->update();
}

void PressableRowsView::keyPressEvent(QKeyEvent *event)
{
    const int current = currentIndex().row();
    const bool presses =
        event->key() == Qt::Key_Space ||
        (m_returnPresses && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter));
    if (presses) {
        // An auto-repeated key does not press again, but it is still accepted and shows the ring.
        if (!event->isAutoRepeat())
            pressRow(current);
        m_focusVisible = true;
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int row = focusableRow(current, event->key() == Qt::Key_Down ? 1 : -1);
        m_focusVisible = true;
        if (row >= 0)
            focusRow(row);
        event->accept();
        return;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ignored rather than passed to QListView, so Tab moves between rows only through
        // focusNextPrevChild.
        event->ignore();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}
