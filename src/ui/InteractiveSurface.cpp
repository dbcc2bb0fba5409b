#include "ui/InteractiveSurface.h"

#include "ui/Palette.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QChildEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

// Paints the tint above the content; it takes no clicks.
class InteractiveSurface::Overlay : public QWidget {
public:
    explicit Overlay(InteractiveSurface *surface)
        : QWidget(surface)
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

// Casts the hover shadow of an enabled surface, or fades a disabled one as a
// whole; the two never show together.
class InteractiveSurface::Effect : public QGraphicsDropShadowEffect {
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

    [[nodiscard]] qreal fadedOpacity() const { return m_fadedOpacity; }
    void setFadedOpacity(qreal opacity)
    {
        if (opacity == m_fadedOpacity)
            return;
        m_fadedOpacity = opacity;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        if (m_fadedOpacity >= 1.0) {
            QGraphicsDropShadowEffect::draw(painter);
            return;
        }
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
        painter->setOpacity(painter->opacity() * m_fadedOpacity);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal m_fadedOpacity = 1.0;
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

void InteractiveSurface::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void InteractiveSurface::setRaised(bool raised)
{
    m_raised = raised;
    updateEffect();
}

qreal InteractiveSurface::tintOpacity() const
{
    if (!isEnabled())
        return 0;
    const InteractiveSurfaceMetrics &m = metrics();
    if (isPressed())
        return m.pressedTint;
    return m.hoverTint * hoverLevel();
}

qreal InteractiveSurface::shadowOpacity() const
{
    if (!m_raised || !isEnabled())
        return 0;
    // Pressing alone (pointer dragged off) raises nothing.
    return metrics().shadowOpacity * hoverLevel();
}

qreal InteractiveSurface::drawnOpacity() const
{
    return m_effect && m_effect->isEnabled() ? m_effect->fadedOpacity() : 1.0;
}

qreal InteractiveSurface::activeLevel() const
{
    if (!isEnabled())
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
    updateEffect();
    m_overlay->update();
    update();
    // Content that follows buttonSurfaceHovered() repaints with the surface.
    const auto children = findChildren<QWidget *>();
    for (QWidget *child : children)
        child->update();
}

void InteractiveSurface::updateEffect()
{
    // The one effect is made once and then only changed, never replaced or
    // removed: this runs from the leave event Qt sends while it hides the
    // page that holds the surface, and that hide is still walking the
    // surface's children, the effect among them.
    const bool fading = !isEnabled();
    const qreal opacity = fading ? 0.0 : shadowOpacity();
    if (!m_effect) {
        if (!fading && opacity <= 0)
            return;
        const InteractiveSurfaceMetrics &m = metrics();
        m_effect = new Effect(this);
        m_effect->setBlurRadius(m.shadowBlurRadius);
        m_effect->setOffset(m.shadowOffset);
        setGraphicsEffect(m_effect);
    }
    m_effect->setFadedOpacity(fading ? metrics().disabledOpacity : 1.0);
    m_effect->setColor(Palette::tint(PaletteRole::accent, opacity));
    m_effect->setEnabled(fading || opacity > 0);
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
