#pragma once

#include <QList>

class QWidget;

// The controls under `root` that the Tab key reaches, in reading order: the
// order of the layouts (top to bottom, left to right; grids row by row), the
// content of a scroll area where it sits, widgets outside any layout after
// the rest by position. Hidden and disabled controls, and those that hand
// their focus to another widget, are left out.
[[nodiscard]] QList<QWidget *> tabStopsInReadingOrder(QWidget *root);

// The same with the disabled controls that show among them: the controls
// that Tab reaches once they are enabled.
[[nodiscard]] QList<QWidget *> shownControlsInReadingOrder(QWidget *root);

// The control Tab (`next`) or Backtab reaches from `from` among `root`'s
// tab stops in reading order, round from the last to the first. `from` may
// be a control Tab passes over (disabled or hidden while it held the
// keyboard): the stop beside its place in the reading is meant. Null when
// `root` has no stop, or `from` is not a control under it.
[[nodiscard]] QWidget *adjacentTabStop(QWidget *root, QWidget *from, bool next);

// Scrolls each scroll area between `target` and `root`, innermost first, so
// that `target` shows in it.
void scrollIntoView(QWidget *target, const QWidget *root);

// Whether `event` is a press of Tab (`next` set true) or of Backtab,
// Shift+Tab included (`next` set false), as a widget moves the focus on it.
[[nodiscard]] bool isTabKeyPress(const QEvent *event, bool *next);

// Chains the Tab order of `root`'s controls in reading order, disabled and
// hidden ones included, so that each is reached in its place once it is
// enabled or shown; a
// wrapper that hands its focus to the one field it holds moves with it.
void applyReadingTabOrder(QWidget *root);

// The first control of `root` that takes typed input (a text field, a text
// editor, a spin box or an editable list), in reading order; null if none.
[[nodiscard]] QWidget *firstInputField(QWidget *root);

// The first field of `root` in reading order: a control that takes typed
// input, or any control inside a labelled field block (a menu, a date
// picker); buttons that stand on their own are no fields. Null if none.
[[nodiscard]] QWidget *firstField(QWidget *root);

// Marks `area` as a region of its window that the focus keeps to when the
// control holding it goes away (a page's column beside the sidebar): a
// control outside it that the focus was handed to meanwhile is no choice.
void markFocusRegion(QWidget *area);

// The nearest region marked around `widget`, else its window.
[[nodiscard]] QWidget *focusRegionOf(QWidget *widget);
