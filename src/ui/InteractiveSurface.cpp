#include "ui/InteractiveSurface.h"

#include "ui/ImageBlur.h"
#include "ui/Palette.h"
#include "ui/ShadowLayer.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QChildEvent>
#include <QFocusFrame>
#include <QGraphicsEffect>
#include <QImage>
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
        // A surface disabled under the keyboard fades, its ring does not:
        // the control that holds or awaits the keyboard shows it as any
        // disabled button does.
        if (auto *surface = qobject_cast<InteractiveSurface *>(parent());
            surface && surface->hasVisibleFocus()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            surface->paintFocusRing(*painter);
            painter->restore();
        }
    }
};

InteractiveSurface::InteractiveSurface(qreal cornerRadius, bool raised, QWidget *parent)
    : PaintedButton(parent)
    , m_cornerRadius(cornerRadius)
    , m_raised(raised)
{
}

const InteractiveSurfaceMetrics &InteractiveSurface::metrics()
{
    static const InteractiveSurfaceMetrics m;
    return m;
}

InteractiveSurface::~InteractiveSurface() = default;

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
    if (hasVisibleFocus())
        paintFocusRing(painter);
}

void InteractiveSurface::paintFocusRing(QPainter &painter) const
{
    const InteractiveSurfaceMetrics &m = metrics();
    painter.setPen(QPen(Palette::accent(), m.focusBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(QRectF(rect()), m_cornerRadius, m.focusBorderWidth));
}

void InteractiveSurface::resizeEvent(QResizeEvent *event)
{
    PaintedButton::resizeEvent(event);
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

void InteractiveSurface::childEvent(QChildEvent *event)
{
    PaintedButton::childEvent(event);
    // Content added later must stay below the tint.
    if (event->type() == QEvent::ChildAdded && m_overlay && event->child() != m_overlay)
        m_overlay->raise();
}

void InteractiveSurface::showOverlay()
{
    // Shown only while it has something to draw: the surfaces of a page
    // are many, and those at rest add no widget to paint.
    const bool draws = tintOpacity() > 0 || hasVisibleFocus();
    if (!m_overlay) {
        if (!draws)
            return;
        m_overlay = new Overlay(this);
        m_overlay->setGeometry(rect());
        m_overlay->raise();
    }
    if (m_overlay->isVisibleTo(this) != draws)
        m_overlay->setVisible(draws);
    else
        m_overlay->update();
}

void InteractiveSurface::stateChanged()
{
    updateLook();
    showOverlay();
    update();
    // Content that follows buttonSurfaceHovered() repaints with the surface.
    const auto children = findChildren<QWidget *>();
    for (QWidget *child : children)
        child->update();
}

void InteractiveSurface::castShadow()
{
    // The shadow's shape blurred, as far out as the blur reaches, moved by
    // the offset: a layer under the surface, made on the first hover and
    // kept while the surface stays where it is in the widget tree.
    const InteractiveSurfaceMetrics &m = metrics();
    const int extent = qCeil(m.shadowBlurRadius);
    const QPoint offset = m.shadowOffset.toPoint();
    const QMargins reach(extent - offset.x(), extent - offset.y(), extent + offset.x(),
                         extent + offset.y());
    const qreal blur = m.shadowBlurRadius;
    m_shadow = new ShadowLayer(
        this, reach, [this, blur, extent, offset](QPainter &painter, QPoint origin) {
            const qreal opacity = shadowOpacity();
            if (opacity <= 0)
                return;
            painter.setOpacity(opacity);
            painter.drawPixmap(origin + offset - QPoint(extent, extent),
                               surfaceShadow(size(), m_cornerRadius, blur, extent,
                                             painter.device()->devicePixelRatioF(),
                                             Palette::accent()));
        });
}

void InteractiveSurface::updateLook()
{
    // Neither the shadow nor the fade is ever deleted here: this runs from
    // the leave Qt sends while it hides the page that holds the surface.
    if (m_shadow)
        m_shadow->update();
    else if (shadowOpacity() > 0 && parentWidget() && isVisible())
        castShadow();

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
