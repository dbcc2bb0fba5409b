#include "ui/PaintedSurfaces.h"

#include "ui/Animation.h"
#include "ui/AnimationEffects.h"
#include "ui/InteractiveSurface.h"
#include "ui/Palette.h"
#include "ui/Shapes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace SurfaceTint {

qreal opacity(bool enabled, bool pressed, qreal hoverLevel)
{
    if (!enabled)
        return 0;
    const InteractiveSurfaceMetrics &m = InteractiveSurface::metrics();
    return pressed ? m.pressedTint : m.hoverTint * hoverLevel;
}

void paint(QPainter &painter, const QPainterPath &shape, qreal opacity)
{
    if (opacity <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, Palette::tint(PaletteRole::accent, opacity));
    painter.restore();
}

void paint(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal opacity)
{
    if (opacity > 0)
        paint(painter, Shapes::continuousRoundedRect(rect, cornerRadius), opacity);
}

qreal activeLevel(bool enabled, bool pressed, qreal hoverLevel)
{
    if (!enabled)
        return 0;
    return pressed ? 1.0 : hoverLevel;
}

QColor arrowColor(qreal activeLevel)
{
    return Palette::mix(Palette::secondaryText(), Palette::accent(), activeLevel);
}

} // namespace SurfaceTint

namespace {
// The window each one follows the pointer for.
QHash<const QWidget *, RestingPointer *> &restingPointers()
{
    static QHash<const QWidget *, RestingPointer *> all;
    return all;
}
} // namespace

void RestingPointer::watch(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return;
    RestingPointer *&rest = restingPointers()[window];
    if (!rest)
        rest = new RestingPointer(window);
    // A window gets its handle as it first shows, and another one when
    // it is made anew.
    rest->watchHandle();
}

RestingPointer::RestingPointer(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // Its repaints: a widget has moved, or been shown or hidden.
    window->installEventFilter(this);
}

RestingPointer::~RestingPointer()
{
    restingPointers().remove(m_window);
}

void RestingPointer::watchHandle()
{
    QWindow *handle = m_window->windowHandle();
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    m_placed = false;
    m_under = nullptr;
    // What the window system tells of the pointer comes to the handle.
    if (handle)
        handle->installEventFilter(this);
}

QWidget *RestingPointer::widgetAt(QPointF position) const
{
    QWidget *child = m_window->childAt(position.toPoint());
    return child ? child : m_window;
}

void RestingPointer::pointerAt(QPointF position, QPointF global)
{
    m_placed = true;
    m_position = position;
    m_global = global;
    // Where the window delivers it now.
    m_under = widgetAt(position);
}

bool RestingPointer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::UpdateRequest)
            follow();
        return false;
    }
    if (watched != m_handle)
        return false;
    switch (event->type()) {
    case QEvent::Enter: {
        const auto *enter = static_cast<QEnterEvent *>(event);
        pointerAt(enter->position(), enter->globalPosition());
        break;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        pointerAt(mouse->position(), mouse->globalPosition());
        break;
    }
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        pointerAt(wheel->position(), wheel->globalPosition());
        break;
    }
    case QEvent::Leave:
        m_placed = false;
        m_under = nullptr;
        break;
    default:
        break;
    }
    return false;
}

void RestingPointer::follow()
{
    // Asked only of a pointer the window heard enter and not leave, with
    // no button held (the widget pressed keeps the pointer) and no popup
    // taking it.
    if (!m_placed || !m_handle || !m_window->underMouse() ||
        QGuiApplication::mouseButtons() != Qt::NoButton || QWidget::mouseGrabber() ||
        QApplication::activePopupWidget())
        return;
    if (widgetAt(m_position) == m_under)
        return;
    QMouseEvent move(QEvent::MouseMove, m_position, m_position, m_global, Qt::NoButton,
                     Qt::NoButton, QGuiApplication::keyboardModifiers(),
                     Qt::MouseEventSynthesizedByApplication);
    QCoreApplication::sendEvent(m_handle, &move);
}

PaintedSurfaces::PaintedSurfaces(QWidget *painted)
    : QObject(painted)
    , m_painted(painted)
{
}

PaintedSurfaces::~PaintedSurfaces() = default;

void PaintedSurfaces::setHoverAt(std::function<void(const QPoint &)> hoverAt)
{
    const bool first = !m_hoverAt;
    m_hoverAt = std::move(hoverAt);
    if (!first || !m_painted)
        return;
    m_painted->installEventFilter(this);
    // A view moved within its page moves its rows too.
    if (QWidget *view = m_painted->parentWidget())
        view->installEventFilter(this);
    watchScrolling();
    watchRows();
}

void PaintedSurfaces::watchScrolling()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_scrolling))
        disconnect(connection);
    m_scrolling.clear();
    if (!m_painted)
        return;
    // The widget's own scroll bars, and those of the pages around it.
    for (QWidget *inside = m_painted; inside; inside = inside->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(inside->parentWidget());
        if (!area || area->viewport() != inside)
            continue;
        // The scroll area has moved its contents already. (A scroll dragged
        // on the bar leaves the pointer on the bar, over no surface.)
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            m_scrolling.append(
                connect(bar, &QAbstractSlider::valueChanged, this, [this] { followPointer(); }));
    }
}

void PaintedSurfaces::watchRows()
{
    auto *view = m_painted ? qobject_cast<QAbstractItemView *>(m_painted->parentWidget()) : nullptr;
    QAbstractItemModel *model = view && view->viewport() == m_painted ? view->model() : nullptr;
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_rows))
        disconnect(connection);
    m_rows.clear();
    m_model = model;
    if (!model)
        return;
    // The view has taken in each change before this hears of it (it
    // connected first); its layout may wait for the event loop.
    using Model = QAbstractItemModel;
    const auto replaced = [this] {
        rowsReplaced();
    };
    m_rows.append(connect(model, &Model::modelReset, this, replaced));
    m_rows.append(connect(model, &Model::layoutChanged, this, replaced));
    m_rows.append(connect(model, &Model::rowsInserted, this, replaced));
    m_rows.append(connect(model, &Model::rowsRemoved, this, replaced));
    m_rows.append(connect(model, &Model::rowsMoved, this, replaced));
    // Changed rows may change their size, or what in them can be hovered.
    m_rows.append(connect(model, &Model::dataChanged, this, [this] { followPointerSoon(); }));
}

void PaintedSurfaces::rowsReplaced()
{
    reset();
    followPointerSoon();
}

void PaintedSurfaces::followPointerSoon()
{
    if (std::exchange(m_followPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_followPending = false;
        followPointer();
    });
}

void PaintedSurfaces::followPointer()
{
    if (!m_hoverAt || !m_painted || !m_painted->isVisible())
        return;
    // Only while the pointer is in the widget as the window system told it
    // (so that the view hears the pointer leave), and no open popup takes
    // it; the pointer's place is asked only then.
    const QWidget *popup = QApplication::activePopupWidget();
    if (!m_painted->underMouse() || (popup && popup != m_painted->window()))
        return;
    const QPoint at = m_painted->mapFromGlobal(QCursor::pos());
    // Only the part of the widget in sight counts, not one a scrolling page
    // has moved out of its view.
    m_hoverAt(m_painted->visibleRegion().contains(at) ? at : QPoint(-1, -1));
}

bool PaintedSurfaces::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Put into other pages (or other models) while hidden.
        if (watched == m_painted) {
            watchScrolling();
            watchRows();
            RestingPointer::watch(m_painted);
        }
        break;
    case QEvent::Enter:
        if (watched == m_painted)
            watchRows();
        break;
    case QEvent::Resize:
    case QEvent::Move:
        followPointerSoon();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PaintedSurfaces::repaint(Key key)
{
    if (!key.isValid() || !m_painted)
        return;
    if (m_repaint)
        m_repaint(key.row);
    else
        m_painted->update();
}

Animation *PaintedSurfaces::hoverOf(Key key)
{
    const std::pair<int, int> id(key.row, key.part);
    Animation *&slot = m_hover[id];
    if (!slot) {
        slot = new Animation(m_painted, MotionCurve::hover());
        // Kept with the tracker, not the widget: it ends with it.
        slot->setParent(this);
        slot->setOnStep([this, key] { repaint(key); });
    }
    return slot;
}

void PaintedSurfaces::setHovered(Key key)
{
    m_pointer = key.isValid() ? key : Key();
    follow();
}

void PaintedSurfaces::follow()
{
    const Key key = !m_pressed.isValid() || m_pointer == m_pressed ? m_pointer : Key();
    if (key == m_hovered)
        return;
    // Surfaces that have faded out entirely are forgotten.
    for (auto it = m_hover.begin(); it != m_hover.end();) {
        Animation *hover = it.value();
        if (hover->target() == 0 && hover->value() == 0 && !hover->isRunning()) {
            delete hover;
            it = m_hover.erase(it);
        } else {
            ++it;
        }
    }
    const Key left = std::exchange(m_hovered, key);
    if (left.isValid()) {
        hoverOf(left)->setTarget(0);
        repaint(left);
    }
    if (key.isValid()) {
        hoverOf(key)->setTarget(1);
        repaint(key);
    }
}

void PaintedSurfaces::press(Key key)
{
    if (!key.isValid())
        key = Key();
    if (key == m_pressed)
        return;
    const Key before = std::exchange(m_pressed, key);
    repaint(before);
    repaint(key);
    follow();
}

bool PaintedSurfaces::release(Key at)
{
    const Key pressed = std::exchange(m_pressed, Key());
    repaint(pressed);
    setHovered(at);
    return pressed.isValid() && pressed == at;
}

void PaintedSurfaces::reset()
{
    const std::pair<int, int> kept(m_hovered.row, m_hovered.part);
    for (auto it = m_hover.begin(); it != m_hover.end();) {
        if (it.key() == kept) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_hover.erase(it);
    }
    m_pressed = Key();
    if (m_painted)
        m_painted->update();
}

qreal PaintedSurfaces::hoverLevel(Key key) const
{
    if (!key.isValid())
        return 0;
    const Animation *hover = m_hover.value(std::pair(key.row, key.part));
    return hover ? hover->value() : 0;
}

qreal PaintedSurfaces::tintOpacity(Key key, bool enabled) const
{
    return SurfaceTint::opacity(enabled && m_painted && Motion::looksEnabled(m_painted),
                                isPressed(key), hoverLevel(key));
}

qreal PaintedSurfaces::activeLevel(Key key, bool enabled) const
{
    return SurfaceTint::activeLevel(enabled && m_painted && Motion::looksEnabled(m_painted),
                                    isPressed(key), hoverLevel(key));
}

void PaintedSurfaces::paintTint(QPainter &painter, Key key, const QPainterPath &shape,
                                bool enabled) const
{
    SurfaceTint::paint(painter, shape, tintOpacity(key, enabled));
}

void PaintedSurfaces::paintTint(QPainter &painter, Key key, const QRectF &rect, qreal cornerRadius,
                                bool enabled) const
{
    SurfaceTint::paint(painter, rect, cornerRadius, tintOpacity(key, enabled));
}
