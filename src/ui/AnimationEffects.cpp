/*
 * Fades and slides widgets in and out. Fading in puts a MotionEffect on the widget plus a child
 * Animation named fadeDriverName, whose steps set the effect's opacity and offset and remove the
 * effect at the end. Fading out leaves a MotionGhost, a grabbed picture set over the widget that
 * fades to nothing and then deletes itself, so the widget can be hidden or changed at once.
 * MotionHandover marks a root being replaced so that ghosts of its descendants go beside it.
 * MotionLook fades in widgets shown after a switch, and the inert-page property lets a disabled
 * page's controls still look enabled.
 */
#include "ui/AnimationEffects.h"

#include <QPainter>

#include <utility>

namespace {
const char *const fadeDriverName = "motionFade";
const char *const inertPageName = "motionInertPage";

// The offset is one full width or height toward the edge. Under right-to-left layout the leading
// edge is on the right, so x is positive.
QPointF travel(const QWidget *widget, MotionEdge edge)
{
    switch (edge) {
    case MotionEdge::none:
        return {};
    case MotionEdge::leading: {
        const qreal x = widget->width();
        return {widget->layoutDirection() == Qt::RightToLeft ? x : -x, 0};
    }
    case MotionEdge::top:
        return {0, -qreal(widget->height())};
    case MotionEdge::bottom:
        return {0, qreal(widget->height())};
    }
    return {};
}

bool moves(const QWidget *widget)
{
    // A ghost needs a widget that is visible and has area, with motion not reduced.
    return !Animations::reducedMotion() && widget && widget->isVisible() &&
           !widget->size().isEmpty();
}

bool entersScreen(const QWidget *widget)
{
    return !Animations::reducedMotion() && widget && Animations::entersScreen(widget);
}

Animation *fadeDriver(QWidget *widget)
{
    // Direct children only, so a fade driver on a nested widget is never taken for this widget's.
    return widget->findChild<Animation *>(QLatin1StringView(fadeDriverName),
                                          Qt::FindDirectChildrenOnly);
}

void stopFadeIn(QWidget *widget)
{
    if (Animation *driver = fadeDriver(widget))
        driver->finish();
}

// The roots of the widgets that rebuilding screens are replacing right now.
QList<QPointer<QWidget>> &handedOver()
{
    static QList<QPointer<QWidget>> roots;
    return roots;
}

// Where the picture of a widget about to go is left: beside the root being
// replaced, which goes with it, else beside the widget itself.
QWidget *ghostHost(QWidget *widget)
{
    // The first handed-over root that is or contains the widget wins. The ghost goes to that
    // root's parent, so it outlives the root's deletion.
    for (const QPointer<QWidget> &root : std::as_const(handedOver())) {
        if (root && (root == widget || root->isAncestorOf(widget)))
            return root->parentWidget();
    }
    return widget->parentWidget();
}
} // namespace

MotionEffect::MotionEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
}

void MotionEffect::setLook(qreal opacity, QPointF shift)
{
    if (opacity == m_opacity && shift == m_shift)
        return;
    m_opacity = opacity;
    m_shift = shift;
    updateBoundingRect();
    update();
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    // Covers both the unshifted and the shifted area, so a slide is not clipped at the source's
    // bounds.
    return rect.united(rect.translated(m_shift));
}

void MotionEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    // Fully opaque and unshifted draws the source directly, with no pixmap.
    if (m_opacity >= 1 && m_shift.isNull()) {
        drawSource(painter);
        return;
    }
    const Qt::CoordinateSystem system =
        sourceIsPixmap() ? Qt::LogicalCoordinates : Qt::DeviceCoordinates;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(system, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    // A device-coordinate pixmap is drawn with the world transform reset, so `offset` lands in
    // device pixels.
    if (system == Qt::DeviceCoordinates)
        painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(QPointF(offset) + m_shift, pixmap);
    painter->restore();
}

MotionGhost::MotionGhost(QWidget *of, MotionCurve curve, MotionEdge edge)
    : MotionGhost(of, of->parentWidget(), std::move(curve), edge)
{
}

// The picture is grabbed here, before the caller hides or changes the widget. The fade starts from
// the widget's current effect opacity, so a half-faded widget does not brighten.
MotionGhost::MotionGhost(QWidget *of, QWidget *host, MotionCurve curve, MotionEdge edge)
    : QWidget(host)
    , m_picture(of->grab())
    , m_travel(travel(of, edge))
    , m_fade(new Animation(this, std::move(curve), Motion::opacity(of)))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(QRect(of->mapTo(host, QPoint(0, 0)), of->size()));
    // The ghost deletes itself only on arriving at 0. A jump to 0, under reduced motion or a
    // hidden host, also calls arrive, so the ghost goes then too.
    m_fade->setOnFinished([this] {
        if (m_fade->value() <= 0)
            deleteLater();
    });
    show();
    raise();
    m_fade->setTarget(0);
}

qreal MotionGhost::opacity() const
{
    return m_fade->value();
}

void MotionGhost::paintEvent(QPaintEvent *)
{
    const qreal t = m_fade->value();
    QPainter painter(this);
    painter.setOpacity(t);
    // As t falls from its start toward 0, the picture slides from the widget's place toward
    // `m_travel`.
    painter.drawPixmap(m_travel * (1 - t), m_picture);
}

namespace Motion {
void fadeIn(QWidget *widget, MotionCurve curve, MotionEdge edge)
{
    // A fade still under way ends where it was going first.
    if (Animation *running = fadeDriver(widget)) {
        // finish runs the driver's last step at t = 1, which removes the effect, before the driver
        // is deleted.
        running->finish();
        delete running;
    }
    if (!entersScreen(widget))
        return;
    auto *effect = qobject_cast<MotionEffect *>(widget->graphicsEffect());
    if (!effect) {
        // A widget that paints through an effect of its own keeps it.
        if (widget->graphicsEffect())
            return;
        effect = new MotionEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    auto *driver = new Animation(widget, std::move(curve), 0);
    driver->setMovesBeforeShown(true);
    driver->setObjectName(QLatin1StringView(fadeDriverName));
    const QPointF from = travel(widget, edge);
    // Captures the raw widget pointer. The driver is the widget's child, so it is deleted with the
    // widget.
    driver->setOnStep([widget, driver, from] {
        const qreal t = driver->value();
        auto *look = qobject_cast<MotionEffect *>(widget->graphicsEffect());
        if (!look)
            return;
        if (t >= 1)
            widget->setGraphicsEffect(nullptr);
        else
            look->setLook(t, from * (1 - t));
    });
    // The jump applies the first look at once: opacity 0, shifted by the full travel. This happens
    // before the motion toward 1 begins.
    driver->jumpTo(0);
    driver->setTarget(1);
}

void fadeOut(QWidget *widget, MotionCurve curve, MotionEdge edge)
{
    // Without a parent there is no host for the ghost.
    if (!moves(widget) || !widget->parentWidget())
        return;
    new MotionGhost(widget, std::move(curve), edge);
}

void setVisible(QWidget *widget, bool visible, MotionCurve curve, MotionEdge edge)
{
    // A widget nobody has shown or hidden yet takes the state it is given.
    if (widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && visible == !widget->isHidden())
        return;
    if (visible) {
        widget->setVisible(true);
        fadeIn(widget, std::move(curve), edge);
        return;
    }
    // Finishing a fade-in removes its effect, so the ghost grabs the widget as fully drawn and
    // starts at opacity 1.
    stopFadeIn(widget);
    fadeOut(widget, std::move(curve), edge);
    widget->setVisible(false);
}

void crossFade(QWidget *widget, MotionCurve curve, const std::function<void()> &change)
{
    if (!moves(widget)) {
        change();
        return;
    }
    stopFadeIn(widget);
    // The ghost holds the old look while change() runs; the changed widget then fades in beneath
    // it.
    fadeOut(widget, curve);
    change();
    fadeIn(widget, std::move(curve));
}

qreal opacity(const QWidget *widget)
{
    if (const auto *effect = qobject_cast<const MotionEffect *>(widget->graphicsEffect()))
        return effect->opacity();
    return 1;
}

void setInert(QWidget *page, bool inert)
{
    // Marked first: what the page holds reads the mark when it hears that
    // it was disabled.
    page->setProperty(inertPageName, inert ? QVariant(true) : QVariant());
    page->setEnabled(!inert);
}

bool looksEnabled(const QWidget *widget)
{
    // A null widget counts as looking enabled.
    if (!widget || widget->isEnabled())
        return true;
    // Out of use by an inert page alone: nothing between the control and the
    // page was disabled, and what holds the page looks enabled.
    for (const QWidget *page = widget; page; page = page->parentWidget()) {
        if (page->property(inertPageName).toBool())
            return (page == widget || widget->isEnabledTo(page)) &&
                   looksEnabled(page->parentWidget());
        // The walk stops at the window, so a mark outside it is never read.
        if (page->isWindow())
            break;
    }
    return false;
}
} // namespace Motion

MotionHandover::MotionHandover(QWidget *old)
    : m_old(old)
{
    if (old)
        handedOver().append(old);
}

MotionHandover::~MotionHandover()
{
    // Drops this root and any destroyed ones, then deletes the old root. Ghosts placed beside it
    // in its parent stay.
    handedOver().removeIf([this](const QPointer<QWidget> &root) { return !root || root == m_old; });
    delete m_old.data();
}

void MotionLook::begin(bool switched, const MotionCurve &curve)
{
    // Each begin takes the previous round's widgets and starts a fresh list.
    const QList<QPointer<QWidget>> shown = std::exchange(m_shown, {});
    m_switching.reset();
    // With no switch or with reduced motion, m_switching stays empty and show() only records
    // widgets.
    if (!switched || Animations::reducedMotion())
        return;
    m_switching = curve;
    for (const QPointer<QWidget> &old : shown) {
        // Widgets already destroyed, hidden or without area leave no ghost.
        if (!old || !moves(old))
            continue;
        if (QWidget *host = ghostHost(old)) {
            stopFadeIn(old);
            new MotionGhost(old, host, curve, MotionEdge::none);
        }
    }
}

void MotionLook::show(QWidget *widget)
{
    m_shown.append(widget);
    // Widgets are faded in only while a switch is under way.
    if (m_switching)
        Motion::fadeIn(widget, *m_switching);
}
