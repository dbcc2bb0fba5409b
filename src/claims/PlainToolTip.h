#pragma once

#include <QString>

// A tooltip that shows `text` exactly as typed. A tooltip is read as markup
// whenever it looks like markup, so text escaped on its own would show its
// escapes ("&amp;") and markup in a name would be drawn; this wraps the
// escaped text in a block that always reads as markup and keeps its spaces.
[[nodiscard]] QString plainToolTip(const QString &text);
