#pragma once

#include <QString>

class QWidget;

// A tooltip that shows `text` exactly as typed. A tooltip is read as markup
// whenever it looks like markup, so text escaped on its own would show its
// escapes ("&amp;") and markup in a name would be drawn; this wraps the
// escaped text in a block that always reads as markup and keeps its spaces.
[[nodiscard]] QString plainToolTip(const QString &text);

// Sets `widget`'s tooltip to `text` as typed. Assistive technology reads a
// tooltip as the description, markup and all, so the plain text is given
// as the description too.
void setPlainToolTip(QWidget *widget, const QString &text);
