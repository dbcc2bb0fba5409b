#include "ui/InteractiveSurface.h"

#include "ui/ImageBlur.h"
#include "ui/Palette.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QFocusFrame>
#include <QGraphicsEffect>
#include <QImage>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

// Paints the tint above the content; it takes no clicks. A focus frame,
// which assistive technology is not told of: it is only the surface's look.
class InteractiveSurface::Overlay : public QFocusFrame {
public:
    explicit Overlay(InteractiveSurface *surface)
        : QFocusFrame(surface)
        , m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_surface->paintOverlay(painter);
    }

private:
    InteractiveSurface *m_surface;
};

namespace {
// The shadow a surface of `size` casts, in `color` at full strength: its
// shape blurred by `blurRadius`, on a canvas `extent` points larger on every
// side. Kept per size and colour: the cards of a grid share one.
QPixmap surfaceShadow(QSizeF size, qreal radius, qreal blurRadius, qreal extent, qreal ratio,
                      QColor color)
{
    const QString key = QStringLiteral("surface-shadow:%1x%2:%3:%4:%5:%6:%7")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(blurRadius)
                            .arg(extent)
                            .arg(ratio)
                            .arg(color.rgba(), 0, 16);
    QPixmap shadow;
    if (QPixmapCache::find(key, &shadow))
        return shadow;
    const QSize pixels = ((size + QSizeF(2 * extent, 2 * extent)) * ratio).toSize();
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.fillPath(
            Shapes::continuousRoundedRect(QRectF(QPointF(extent, extent), size), radius), color);
    }
    shadow = QPixmap::fromImage(blurredImage(shape, blurRadius * ratio));
    shadow.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, shadow);
    return shadow;
}
} // namespace

namespace {
// Whether `widget` is a scroll area's viewport.
bool isViewport(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// Whether `widget` is a scroll area's viewport or what it scrolls: the
// viewport clips what lies inside.
bool clipsLikeAViewport(const QWidget *widget)
{
    return isViewport(widget) || (widget->parentWidget() && isViewport(widget->parentWidget()));
}
} // namespace

// The hover shadow of a raised surface: a widget of its own under the
// surface, as large as the shadow reaches. A hover repaints the surface and
// the area of its shadow, nothing more, and the surface itself paints
// straight onto the window as before. It takes no clicks or focus and draws
// nothing while the surface casts no shadow; made on the first hover and
// kept while the surface stays where it is in the widget tree.
//
// A card is often held by a widget of its own size (a cell of a column, a
// tile's frame), which would clip the shadow at the card's edge. The shadow
// is cast in the nearest ancestor with room for it, stacked just under the
// ancestor's child that holds the surface; never beyond what a scroll area
// scrolls, so that its viewport clips the shadow as it clips the card, nor
// beyond the window. It follows the surface as the widgets between them
// move.
//
// Built on a focus frame, which assistive technology is not told of: the
// shadow is the surface's look, no element beside it.
class InteractiveSurface::Shadow : public QFocusFrame {
public:
    explicit Shadow(InteractiveSurface *surface)
        : QFocusFrame(hostFor(surface))
        , m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // The widgets between the surface and the host: their moves move
        // the surface in the host.
        for (QWidget *w = surface->parentWidget(); w != parentWidget(); w = w->parentWidget()) {
            w->installEventFilter(this);
            m_between.append(w);
        }
        follow();
        restack();
        show();
    }

    [[nodiscard]] InteractiveSurface *surface() const { return m_surface; }

    // The surface is gone or moved elsewhere: nothing more is drawn, and
    // what was drawn is painted over.
    void forget()
    {
        m_surface = nullptr;
        for (const QPointer<QWidget> &w : std::as_const(m_between))
            if (w)
                w->removeEventFilter(this);
        m_between.clear();
        update();
    }

    // Takes the place the surface's shadow falls on.
    void follow()
    {
        if (!m_surface)
            return;
        setGeometry(reach(m_surface).translated(m_surface->mapTo(parentWidget(), QPoint(0, 0))));
    }

    // Just under the host's child that holds the surface.
    void restack()
    {
        if (!m_surface)
            return;
        QWidget *top = m_between.isEmpty() ? m_surface.data() : m_between.constLast().data();
        if (top)
            stackUnder(top);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
            follow();
            break;
        case QEvent::ZOrderChange:
            if (!m_between.isEmpty() && watched == m_between.constLast())
                restack();
            break;
        case QEvent::ParentChange:
            // Moved elsewhere in the tree: the next hover casts anew.
            if (m_surface)
                m_surface->dropShadow();
            break;
        default:
            break;
        }
        return QFocusFrame::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_surface || !m_surface->isVisible())
            return;
        const qreal opacity = m_surface->shadowOpacity();
        if (opacity <= 0)
            return;
        QPainter painter(this);
        painter.setOpacity(opacity);
        painter.drawPixmap(QPointF(0, 0),
                           surfaceShadow(m_surface->size(), m_surface->cornerRadius(),
                                         metrics().shadowBlurRadius,
                                         qCeil(metrics().shadowBlurRadius), devicePixelRatioF(),
                                         Palette::accent()));
    }

private:
    // Where the shadow of `surface` falls, in the surface's own coordinates.
    static QRect reach(const InteractiveSurface *surface)
    {
        const InteractiveSurfaceMetrics &m = metrics();
        const int extent = qCeil(m.shadowBlurRadius);
        return surface->rect()
            .translated(m.shadowOffset.toPoint())
            .adjusted(-extent, -extent, extent, extent);
    }

    // The nearest ancestor of `surface` that holds its whole shadow, or the
    // content of a scroll area or the window, whichever comes first.
    static QWidget *hostFor(const InteractiveSurface *surface)
    {
        QWidget *host = surface->parentWidget();
        QRect area = reach(surface).translated(surface->pos());
        while (!host->rect().contains(area) && !host->isWindow() && !clipsLikeAViewport(host) &&
               host->parentWidget()) {
            area.translate(host->pos());
            host = host->parentWidget();
        }
        return host;
    }

    QPointer<InteractiveSurface> m_surface;
    QList<QPointer<QWidget>> m_between;
};

// Fades a disabled surface as a whole. Made the first time it is needed and
// then only switched on and off, never deleted: the look changes from the
// leave Qt sends while it hides the page holding the surface, and that hide
// is still walking the surface's children, the effect among them.
class InteractiveSurface::Fade : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

protected:
    void draw(QPainter *painter) override
    {
        // The widget draws straight onto the device, past the painter's
        // opacity: it is faded as a picture.
        const Qt::CoordinateSystem system =
            sourceIsPixmap() ? Qt::LogicalCoordinates : Qt::DeviceCoordinates;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(system, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        painter->save();
        if (system == Qt::DeviceCoordinates)
            painter->setWorldTransform(QTransform());
        painter->setOpacity(painter->opacity() * metrics().disabledOpacity);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }
};

InteractiveSurface::InteractiveSurface(qreal cornerRadius, bool raised, QWidget *parent)
    : PaintedButton(parent)
    , m_cornerRadius(cornerRadius)
    , m_raised(raised)
{
    m_overlay = new Overlay(this);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

const InteractiveSurfaceMetrics &InteractiveSurface::metrics()
{
    static const InteractiveSurfaceMetrics m;
    return m;
}

InteractiveSurface::~InteractiveSurface()
{
    // The shadow lives in an ancestor, which may be deleting its children
    // right now: it draws nothing more at once and goes once that is over.
    if (m_shadow) {
        m_shadow->forget();
        m_shadow->deleteLater();
    }
}

void InteractiveSurface::dropShadow()
{
    if (!m_shadow)
        return;
    m_shadow->forget();
    m_shadow->hide();
    m_shadow->deleteLater();
    m_shadow = nullptr;
}

void InteractiveSurface::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    if (m_shadow)
        m_shadow->update();
    update();
}

void InteractiveSurface::setRaised(bool raised)
{
    m_raised = raised;
    updateLook();
}

qreal InteractiveSurface::tintOpacity() const
{
    if (!looksEnabled())
        return 0;
    const InteractiveSurfaceMetrics &m = metrics();
    if (isPressed())
        return m.pressedTint;
    return m.hoverTint * hoverLevel();
}

qreal InteractiveSurface::shadowOpacity() const
{
    if (!m_raised || !looksEnabled())
        return 0;
    // Pressing alone (pointer dragged off) raises nothing.
    return metrics().shadowOpacity * hoverLevel();
}

qreal InteractiveSurface::drawnOpacity() const
{
    return m_fade && m_fade->isEnabled() ? metrics().disabledOpacity : 1.0;
}

qreal InteractiveSurface::activeLevel() const
{
    if (!looksEnabled())
        return 0;
    return isPressed() ? 1.0 : hoverLevel();
}

InteractiveSurface *InteractiveSurface::enclosing(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *surface = qobject_cast<InteractiveSurface *>(const_cast<QWidget *>(w)))
            return surface;
    }
    return nullptr;
}

QPainterPath InteractiveSurface::hitShape() const
{
    return Shapes::continuousRoundedRect(QRectF(rect()), m_cornerRadius);
}

void InteractiveSurface::paintEvent(QPaintEvent *)
{
    // The content draws itself; the overlay draws the tint above it.
}

void InteractiveSurface::paintOverlay(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = hitShape();
    const qreal tint = tintOpacity();
    if (tint > 0)
        painter.fillPath(shape, Palette::tint(PaletteRole::accent, tint));
    if (hasVisibleFocus()) {
        const InteractiveSurfaceMetrics &m = metrics();
        painter.setPen(QPen(Palette::accent(), m.focusBorderWidth));
        painter.drawPath(Shapes::innerStroke(QRectF(rect()), m_cornerRadius, m.focusBorderWidth));
    }
}

void InteractiveSurface::resizeEvent(QResizeEvent *event)
{
    PaintedButton::resizeEvent(event);
    m_overlay->setGeometry(rect());
    if (m_shadow)
        m_shadow->follow();
}

void InteractiveSurface::moveEvent(QMoveEvent *event)
{
    PaintedButton::moveEvent(event);
    if (m_shadow)
        m_shadow->follow();
}

bool InteractiveSurface::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // A shadow cast in another part of the tree: a new one comes with
        // the next hover.
        dropShadow();
        break;
    case QEvent::ZOrderChange:
        if (m_shadow)
            m_shadow->restack();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // Shown or hidden with an ancestor too: the shadow, beside it,
        // draws or clears its area.
        if (m_shadow)
            m_shadow->update();
        break;
    default:
        break;
    }
    return PaintedButton::event(event);
}

void InteractiveSurface::childEvent(QChildEvent *event)
{
    PaintedButton::childEvent(event);
    // Content added later must stay below the tint.
    if (event->type() == QEvent::ChildAdded && m_overlay && event->child() != m_overlay)
        m_overlay->raise();
}

void InteractiveSurface::stateChanged()
{
    updateLook();
    m_overlay->update();
    update();
    // Content that follows buttonSurfaceHovered() repaints with the surface.
    const auto children = findChildren<QWidget *>();
    for (QWidget *child : children)
        child->update();
}

void InteractiveSurface::updateLook()
{
    // Neither the shadow nor the fade is ever deleted here: this runs from
    // the leave Qt sends while it hides the page that holds the surface.
    if (m_shadow)
        m_shadow->update();
    else if (shadowOpacity() > 0 && parentWidget() && isVisible())
        m_shadow = new Shadow(this);

    const bool fades = !looksEnabled();
    if (!m_fade) {
        // A widget that paints through another effect (a fade of its own
        // motion, say) keeps it; the disabled look follows once it is gone.
        if (!fades || graphicsEffect())
            return;
        m_fade = new Fade(this);
        setGraphicsEffect(m_fade);
    }
    // Switched only when the look changes: an effect switched on or off
    // repaints the surface's whole parent.
    if (m_fade->isEnabled() != fades)
        m_fade->setEnabled(fades);
}

bool buttonSurfaceHovered(const QWidget *widget)
{
    const InteractiveSurface *surface = InteractiveSurface::enclosing(widget);
    return surface && surface->isActive();
}

SurfaceArrow::SurfaceArrow(const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

const SurfaceArrowMetrics &SurfaceArrow::metrics()
{
    static const SurfaceArrowMetrics m;
    return m;
}

void SurfaceArrow::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

QColor SurfaceArrow::color() const
{
    const InteractiveSurface *surface = InteractiveSurface::enclosing(this);
    const qreal level = surface ? surface->activeLevel() : 0.0;
    return Palette::mix(Palette::secondaryText(), Palette::accent(), level);
}

QSize SurfaceArrow::sizeHint() const
{
    const int side = metrics().symbolSize;
    return {side, side};
}

void SurfaceArrow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbol::paint(&painter, QRectF(rect()), m_symbol, color());
}
