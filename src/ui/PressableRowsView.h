#pragma once

#include "ui/PaintedListAccessibility.h"

#include <QListView>

// A painted list whose rows (or each row's one control) are pressed like
// buttons: Tab and Up/Down go from one row that can be pressed to the next,
// Tab then goes on past the list, Space (and Return, where set) presses, and
// the focus ring shows for keyboard focus only.
class PressableRowsView : public QListView, public PaintedRowParts {
    Q_OBJECT

public:
    explicit PressableRowsView(QWidget *parent = nullptr);

    // Whether the row shows keyboard focus.
    [[nodiscard]] bool showsFocus(int row) const;

protected:
    [[nodiscard]] virtual bool rowTakesFocus(int row) const = 0;
    virtual void pressRow(int row) = 0;
    void setReturnPresses(bool presses) { m_returnPresses = presses; }

    // The next row from `from` in `step` that takes focus; -1 for none.
    [[nodiscard]] int focusableRow(int from, int step) const;
    void focusRow(int row);

    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_focusVisible = false;
    bool m_returnPresses = false;
};
