#pragma once

#include "ui/KeptFocus.h"

#include <QWidget>

// Where the keyboard goes when a budget screen is built anew under it: the
// same control built anew (found by its focus key).

// Whether `widget` draws its keyboard ring now (focus that came by keyboard).
[[nodiscard]] bool showsKeyboardFocus(const QWidget *widget);

// The focus under `root` as it stands, its ring as the budget screens'
// own controls tell it.
[[nodiscard]] KeptFocus keepPageFocus(QWidget *root, QWidget *within = nullptr);
