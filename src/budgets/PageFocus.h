#pragma once

#include "ui/KeptFocus.h"

#include <QWidget>

// Where the keyboard goes when a budget screen changes under it. An action
// that hides or rebuilds the control holding the focus hands the focus on
// to the natural next control of the same screen: the opened page's first
// control, the control the page was opened from, or the same control built
// anew (found by its focus key). It never goes to the sidebar, nor to
// nothing.

// Whether `widget` draws its keyboard ring now (focus that came by keyboard).
[[nodiscard]] bool showsKeyboardFocus(const QWidget *widget);

// Gives the focus to the first control under `root` that Tab reaches, its
// ring showing when `shows`. False when there is none.
bool focusFirstControl(QWidget *root, bool shows);

// The focus under `root` as it stands, its ring as the budget screens'
// own controls tell it.
[[nodiscard]] KeptFocus keepPageFocus(QWidget *root, QWidget *within = nullptr);

// After `opener` (a list of budgets inside a page with a detail page over
// it) opened a page: when the keyboard was on the list and the list is no
// longer reachable, the focus goes to the opened page's first control.
void focusOpenedPage(QWidget *opener, const KeptFocus &kept);
