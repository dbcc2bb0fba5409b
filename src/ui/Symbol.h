#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// Named symbols: the one place that turns a symbol name ("tray.full",
// "chevron.right") into a drawing. Each name maps to a symbolic icon of the
// Adwaita theme, to a small drawing of our own in the resources, or to one of
// those with a badge in its corner. Symbols are single-colour shapes tinted
// with whatever colour the caller passes at the moment of drawing.
//
// An unknown name draws nothing; isKnown tells it apart up front.
namespace Symbol {
[[nodiscard]] bool isKnown(const QString &name);
// Every name the table holds, sorted.
[[nodiscard]] QStringList knownNames();

// Draws `name` centred in `rect` (as a square of the smaller side), tinted
// with `color`. Returns false, drawing nothing, for an unknown name.
bool paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color);

// The symbol as a tinted pixmap of `size` × `size` logical pixels; a null
// pixmap for an unknown name.
[[nodiscard]] QPixmap pixmap(const QString &name, const QColor &color, int size,
                             qreal devicePixelRatio = 1.0);

// An icon for widgets that take a QIcon. The colour function runs each time
// the icon is drawn (pass a Palette role getter so it follows the appearance).
// A null icon for an unknown name.
[[nodiscard]] QIcon icon(const QString &name, std::function<QColor()> color);

// Makes the Adwaita theme reachable through QIcon; called by the functions
// above, harmless to call again.
void ensureIconTheme();
} // namespace Symbol
