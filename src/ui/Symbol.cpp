/*
 * Resolves symbol names to drawings and paints them in any colour at any size. A fixed table maps
 * each name to one of four sources: a theme icon, an SVG in the resources, a base with a cleared
 * badge circle, or a filled shape with a glyph cut out. Composite entries are built from other
 * table entries by recursing through maskFor. maskFor renders an alpha-only mask at an exact
 * device-pixel size and caches it by name and size. At draw time tinted recolours a copy, so one
 * cached mask serves every colour. paint, pixmap and the icon engine all reach the drawings
 * through that pair.
 */
#include "ui/Symbol.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <variant>

// Q_INIT_RESOURCE has to be used outside any namespace, hence this file-level wrapper called from
// inside Symbol.
static void initSymbolResources()
{
    Q_INIT_RESOURCE(symbols);
}

namespace {
// A symbolic icon of the Adwaita theme, by its theme name.
struct ThemeIcon {
    const char *iconName;
};
// One of our own drawings under :/ui/symbols/<name>.svg.
struct OwnDrawing {};
// `base` with a circle cleared in its lower right corner holding `badge`.
struct Badged {
    // Both fields are names in the same table, so the base and the badge can each be any kind of
    // entry, themselves composite or theme-drawn.
    const char *base;
    const char *badge;
};
// `shape` (a filled shape) with `glyph` cut out of its middle at `scale`.
struct CutOut {
    const char *shape;
    const char *glyph;
    // The glyph's side as a fraction of the shape's side.
    qreal scale;
};
using Source = std::variant<ThemeIcon, OwnDrawing, Badged, CutOut>;

const QHash<QString, Source> &table()
{
    // Built on first use and never changed. A name missing from this table is unknown to every
    // function below, including isKnown and knownNames.
    static const QHash<QString, Source> symbols = {
        // Pages and navigation
        {"waveform.path.ecg", OwnDrawing{}},
        {"tray.full", OwnDrawing{}},
        {"chart.pie", OwnDrawing{}},
        {"wallet.bifold", OwnDrawing{}},
        {"checklist", OwnDrawing{}},
        {"tray.and.arrow.up", OwnDrawing{}},
        {"banknote", OwnDrawing{}},
        {"doc.text.magnifyingglass", Badged{"doc.text", "magnifyingglass"}},
        {"person.2", ThemeIcon{"system-users-symbolic"}},
        {"person.3", OwnDrawing{}},
        {"shield.lefthalf.filled", ThemeIcon{"security-medium-symbolic"}},
        {"chevron.up.chevron.down", OwnDrawing{}},
        {"chevron.up", ThemeIcon{"go-up-symbolic"}},
        {"chevron.down", ThemeIcon{"go-down-symbolic"}},
        {"chevron.left", ThemeIcon{"go-previous-symbolic"}},
        {"chevron.right", ThemeIcon{"go-next-symbolic"}},
        {"arrow.right", OwnDrawing{}},
        {"arrow.right.circle", OwnDrawing{}},
        {"arrow.clockwise", ThemeIcon{"view-refresh-symbolic"}},
        {"arrow.uturn.backward", ThemeIcon{"edit-undo-symbolic"}},
        {"arrow.triangle.2.circlepath", ThemeIcon{"emblem-synchronizing-symbolic"}},
        {"arrow.trianglehead.counterclockwise", ThemeIcon{"object-rotate-left-symbolic"}},
        {"arrow.up.left.and.arrow.down.right", ThemeIcon{"view-fullscreen-symbolic"}},
        {"square.and.arrow.up", ThemeIcon{"send-to-symbolic"}},

        // Documents
        {"doc", ThemeIcon{"text-x-generic-symbolic"}},
        {"doc.text", ThemeIcon{"x-office-document-symbolic"}},
        {"doc.on.doc", ThemeIcon{"edit-copy-symbolic"}},
        {"doc.zipper", OwnDrawing{}},
        {"arrow.down.doc", OwnDrawing{}},
        {"arrow.up.doc", ThemeIcon{"document-send-symbolic"}},
        {"doc.checkmark", Badged{"doc", "checkmark"}},
        {"doc.xmark", Badged{"doc", "xmark"}},
        {"doc.clock", Badged{"doc", "clock"}},
        {"doc.pencil", Badged{"doc", "pencil"}},
        {"doc.warning", Badged{"doc", "exclamationmark.triangle"}},
        {"doc.questionmark", Badged{"doc", "questionmark"}},
        {"doc.badge.ellipsis", Badged{"doc", "ellipsis"}},
        {"folder", ThemeIcon{"folder-symbolic"}},
        {"tablecells", OwnDrawing{}},
        {"archivebox", OwnDrawing{}},
        {"shippingbox", ThemeIcon{"package-x-generic-symbolic"}},
        {"trash", ThemeIcon{"user-trash-symbolic"}},
        {"pencil", ThemeIcon{"document-edit-symbolic"}},

        // Time
        {"calendar", ThemeIcon{"x-office-calendar-symbolic"}},
        {"calendar.clock", Badged{"calendar", "clock"}},
        {"calendar.xmark", Badged{"calendar", "xmark"}},
        {"calendar.checkmark", Badged{"calendar", "checkmark"}},
        {"clock", ThemeIcon{"document-open-recent-symbolic"}},

        // Marks and states
        {"checkmark", ThemeIcon{"object-select-symbolic"}},
        {"checkmark.circle", ThemeIcon{"selection-mode-symbolic"}},
        {"checkmark.circle.fill", ThemeIcon{"emblem-default-symbolic"}},
        {"checkmark.seal", OwnDrawing{}},
        {"checkmark.shield", OwnDrawing{}},
        {"checkmark.square.fill", CutOut{"square.fill", "checkmark", 0.72}},
        {"minus.square.fill", CutOut{"square.fill", "minus", 0.72}},
        {"square", OwnDrawing{}},
        {"square.fill", OwnDrawing{}},
        {"circle", OwnDrawing{}},
        {"circle.fill", OwnDrawing{}},
        {"xmark", ThemeIcon{"process-stop-symbolic"}},
        {"xmark.circle.fill", CutOut{"circle.fill", "xmark", 0.55}},
        {"plus", ThemeIcon{"list-add-symbolic"}},
        {"minus", ThemeIcon{"list-remove-symbolic"}},
        {"ellipsis", ThemeIcon{"view-more-horizontal-symbolic"}},
        {"questionmark", OwnDrawing{}},
        {"info.circle", ThemeIcon{"help-about-symbolic"}},
        {"exclamationmark.circle", OwnDrawing{}},
        {"exclamationmark.circle.fill", ThemeIcon{"emblem-important-symbolic"}},
        {"exclamationmark.triangle", OwnDrawing{}},
        {"exclamationmark.triangle.fill", ThemeIcon{"dialog-warning-symbolic"}},
        {"exclamationmark.shield", OwnDrawing{}},
        {"lock", ThemeIcon{"changes-prevent-symbolic"}},
        {"lock.open", ThemeIcon{"changes-allow-symbolic"}},
        {"lock.shield", OwnDrawing{}},
        {"sparkle", OwnDrawing{}},
        {"wand.and.stars", OwnDrawing{}},
        {"pause", ThemeIcon{"media-playback-pause-symbolic"}},
        {"pause.circle", OwnDrawing{}},
        {"play", ThemeIcon{"media-playback-start-symbolic"}},

        // People, places, things
        {"person.fill", ThemeIcon{"avatar-default-symbolic"}},
        {"person.badge.plus", ThemeIcon{"contact-new-symbolic"}},
        {"person.crop.circle", OwnDrawing{}},
        {"person.crop.circle.badge.checkmark", Badged{"person.crop.circle", "checkmark"}},
        {"person.crop.circle.badge.clock", Badged{"person.crop.circle", "clock"}},
        {"person.crop.circle.badge.questionmark", Badged{"person.crop.circle", "questionmark"}},
        {"person.crop.circle.badge.arrow.trianglehead.counterclockwise",
         Badged{"person.crop.circle", "arrow.trianglehead.counterclockwise"}},
        {"building.2", OwnDrawing{}},
        {"envelope", ThemeIcon{"mail-unread-symbolic"}},
        {"at", ThemeIcon{"goa-panel-symbolic"}},
        {"bell", ThemeIcon{"preferences-system-notifications-symbolic"}},
        {"ticket", OwnDrawing{}},
        {"link", OwnDrawing{}},
        {"link.badge.plus", Badged{"link", "plus"}},
        {"keyboard", ThemeIcon{"input-keyboard-symbolic"}},
        {"magnifyingglass", ThemeIcon{"edit-find-symbolic"}},
        {"plus.magnifyingglass", OwnDrawing{}},
        {"minus.magnifyingglass", OwnDrawing{}},
        {"line.3.horizontal.decrease.circle", OwnDrawing{}},
        {"slider.horizontal.3", OwnDrawing{}},
        {"externaldrive", ThemeIcon{"drive-harddisk-symbolic"}},
        {"externaldrive.badge.exclamationmark",
         Badged{"externaldrive", "exclamationmark.circle.fill"}},
        {"cylinder.split.1x2", OwnDrawing{}},
        {"network", ThemeIcon{"network-wired-symbolic"}},
    };
    return symbols;
}

const Source *find(const QString &name)
{
    const auto &symbols = table();
    const auto it = symbols.constFind(name);
    // The table is static and never modified, so the returned pointer stays valid. It is null for
    // an unknown name.
    return it == symbols.constEnd() ? nullptr : &it.value();
}

QImage blankMask(int pixels)
{
    // Premultiplied ARGB cleared to transparent, so any pixel the drawing does not touch has zero
    // alpha and drops out when tinted.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Declared ahead because renderBadged and renderCutOut recurse into it for their parts.
QImage maskFor(const QString &name, int pixels);

QImage renderTheme(const char *iconName, int pixels)
{
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(iconName));
    // A name the current theme lacks gives a null image. maskFor does not cache null images, so
    // the lookup is tried again on the next call.
    if (icon.isNull())
        return {};
    QImage image = blankMask(pixels);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, pixels, pixels));
    return image;
}

QImage renderOwn(const QString &name, int pixels)
{
    // The path is built from the table key itself, so an OwnDrawing entry's name must match its
    // file name. A missing or invalid file gives a null image.
    QSvgRenderer renderer(QStringLiteral(":/ui/symbols/%1.svg").arg(name));
    if (!renderer.isValid())
        return {};
    QImage image = blankMask(pixels);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

QImage renderBadged(const Badged &parts, int pixels)
{
    // Both parts are fetched at the full size, and the badge is scaled down as it is drawn. If
    // either part fails, the whole symbol fails.
    QImage base = maskFor(QString::fromLatin1(parts.base), pixels);
    const QImage badge = maskFor(QString::fromLatin1(parts.badge), pixels);
    if (base.isNull() || badge.isNull())
        return {};
    const qreal s = pixels;
    // The badge takes the lower-right 53 per cent. At 32 pixels that is a 16.96 square starting at
    // (15.04, 15.04).
    const QRectF badgeBox(s * 0.47, s * 0.47, s * 0.53, s * 0.53);
    QPainter painter(&base);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // DestinationOut with an opaque brush erases the base inside a circle enlarged by 3 per cent
    // of the side on every edge. This leaves a transparent ring between the base and the badge.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const qreal clearance = s * 0.03;
    painter.drawEllipse(badgeBox.adjusted(-clearance, -clearance, clearance, clearance));
    // Normal blending is restored so the badge is drawn over the cleared hole rather than erasing
    // more.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(badgeBox, badge);
    return base;
}

QImage renderCutOut(const CutOut &parts, int pixels)
{
    QImage shape = maskFor(QString::fromLatin1(parts.shape), pixels);
    const QImage glyph = maskFor(QString::fromLatin1(parts.glyph), pixels);
    if (shape.isNull() || glyph.isNull())
        return {};
    // For xmark.circle.fill at 32 pixels, the glyph box is 17.6 wide at (7.2, 7.2).
    const qreal side = pixels * parts.scale;
    const QRectF box((pixels - side) / 2, (pixels - side) / 2, side, side);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // DestinationOut removes the shape's alpha wherever the glyph has alpha. The glyph then shows
    // as a hole whatever colour is applied later.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(box, glyph);
    return shape;
}

// The symbol's shape as alpha at `pixels` device pixels square, colour
// ignored. Shapes are cached by size; colours never are.
QImage maskFor(const QString &name, int pixels)
{
    // Keyed by name and exact pixel size. Entries are never removed, so each distinct size drawn
    // adds one mask per name.
    static QHash<QPair<QString, int>, QImage> cache;
    const auto key = qMakePair(name, pixels);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();

    const Source *source = find(name);
    // Unknown names and sizes of zero or less return a null image before the theme is set up or
    // anything is rendered.
    if (!source || pixels <= 0)
        return {};
    // Called before any render, so that the resources, search paths and theme name are in place
    // even when the first request comes from pixmap or the icon engine.
    Symbol::ensureIconTheme();
    // Dispatches on the entry's kind. OwnDrawing carries no data, so the lookup name is passed
    // along to locate its file.
    QImage image = std::visit(
        [&](const auto &s) -> QImage {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, ThemeIcon>)
                return renderTheme(s.iconName, pixels);
            else if constexpr (std::is_same_v<T, OwnDrawing>)
                return renderOwn(name, pixels);
            else if constexpr (std::is_same_v<T, Badged>)
                return renderBadged(s, pixels);
            else
                return renderCutOut(s, pixels);
        },
        *source);
    if (!image.isNull())
        cache.insert(key, image);
    return image;
}

// The mask is taken by value, so painting on it detaches it from the cached copy, which stays
// untouched. SourceIn keeps each pixel's alpha and replaces its colour with `color`.
QImage tinted(QImage mask, const QColor &color)
{
    QPainter painter(&mask);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(mask.rect(), color);
    return mask;
}

// An icon engine that draws the named symbol on every request. It asks the `color` function each
// time, so the colour can change after the icon is made. Without a function it draws in black.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, std::function<QColor()> color)
        : m_name(std::move(name))
        , m_color(std::move(color))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color ? m_color() : QColor(Qt::black);
        // Disabled mode scales the colour's alpha to 40 per cent. Every other mode and every state
        // draw the same.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        Symbol::paint(painter, rect, m_name, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is exactly `size` pixels. No device pixel ratio is set on it here.
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return result;
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("VestranoSymbol"); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
    std::function<QColor()> m_color;
};
} // namespace

namespace Symbol {
void ensureIconTheme()
{
    // The lambda runs once per process, on the first render. The flag exists only to hold the
    // static that makes it run once.
    static const bool done = [] {
        initSymbolResources();
        QStringList paths = QIcon::themeSearchPaths();
        // Appends the two system icon folders when they are missing, leaving the existing entries
        // and their order as they were.
        for (const QString &dir :
             {QStringLiteral("/usr/share/icons"), QStringLiteral("/usr/local/share/icons")}) {
            if (!paths.contains(dir))
                paths.append(dir);
        }
        QIcon::setThemeSearchPaths(paths);
        // This sets the application-wide theme, so it affects every QIcon::fromTheme call, not
        // only the ones here.
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

bool isKnown(const QString &name)
{
    return find(name) != nullptr;
}

QStringList knownNames()
{
    QStringList names = table().keys();
    // Sorted because QHash gives its keys in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

bool paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color)
{
    // Unknown names and empty rects draw nothing and return false, so callers can detect the
    // failure.
    if (!isKnown(name) || rect.isEmpty())
        return false;
    // The symbol is a square of the rect's shorter side, centred in the rect.
    const qreal side = std::min(rect.width(), rect.height());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QTransform &world = painter->worldTransform();
    const qreal scale = std::max(std::abs(world.m11()), std::abs(world.m22()));
    // The mask is rendered at the number of pixels that will reach the screen. A 16-point rect on
    // a 2× device under a 1.5 world scale asks for a 48-pixel mask. The minimum of 1 keeps tiny
    // sizes from being rejected.
    const int pixels = std::max(1, qRound(side * ratio * scale));
    const QImage mask = maskFor(name, pixels);
    if (mask.isNull())
        return false;
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Tinting happens on every draw; only the uncoloured mask is cached.
    painter->drawImage(target, tinted(mask, color));
    painter->restore();
    return true;
}

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    // There is no minimum here. A size that rounds to 0 pixels makes maskFor return null, and so
    // the pixmap is null.
    const int pixels = qRound(size * devicePixelRatio);
    const QImage mask = maskFor(name, pixels);
    if (mask.isNull())
        return {};
    QPixmap result = QPixmap::fromImage(tinted(mask, color));
    // The ratio lets the pixmap lay out at `size` points while holding size × ratio pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(const QString &name, std::function<QColor()> color)
{
    // Unknown names give a null QIcon instead of an engine whose paint would draw nothing.
    if (!isKnown(name))
        return {};
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(name, std::move(color)));
}
} // namespace Symbol
