#include "ui/ScrollReveal.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

ScrollReveal::ScrollReveal(QScrollArea *area, MotionCurve curve)
    : QObject(area)
    , m_area(area)
    , m_motion(new Animation(area, std::move(curve)))
{
    QScrollBar *bar = area->verticalScrollBar();
    m_motion->setOnStep([this, bar] {
        if (!m_placingMotion)
            bar->setValue(qRound(m_motion->value()));
    });
    // Whatever moved while the bar did is caught up with once it arrives.
    m_motion->setOnFinished([this] {
        if (!m_placingMotion)
            aimLater();
    });
    // The range follows the content's height last of all.
    connect(bar, &QAbstractSlider::rangeChanged, this, [this] { aimLater(); });
    // Only the user's own scrolling triggers an action; the motion sets the
    // value.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] {
        if (isHolding())
            cancel();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isHolding() && now != m_holder)
            cancel();
    });
}

ScrollReveal::~ScrollReveal()
{
    delete m_motion;
}

void ScrollReveal::reveal(QWidget *place, QWidget *holder)
{
    cancel();
    if (!m_area || !place || !m_area->widget() || !m_area->widget()->isAncestorOf(place))
        return;
    m_place = place;
    m_holder = holder;
    // Every widget whose move or resize moves the place in the content; the
    // content itself only by its height (it moves as the area scrolls).
    for (QWidget *w = place; w && w != m_area->widget(); w = w->parentWidget())
        watch(w);
    watch(m_area->widget());
    watch(m_area->viewport());
    if (holder && !m_watched.contains(holder))
        watch(holder);
    aim();
}

void ScrollReveal::cancel()
{
    m_place = nullptr;
    m_holder = nullptr;
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    stopMotion();
}

bool ScrollReveal::eventFilter(QObject *watched, QEvent *event)
{
    if (!isHolding())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
        // Typing or clicking in the control: the user has taken over, and
        // the page no longer moves under the caret.
        if (watched == m_holder)
            cancel();
        break;
    case QEvent::Move:
        if (watched != m_area->widget())
            aimLater();
        break;
    case QEvent::Resize:
        aimLater();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

int ScrollReveal::goal() const
{
    QScrollBar *bar = m_area->verticalScrollBar();
    const int top = m_place->mapTo(m_area->widget(), QPoint(0, 0)).y();
    const int middle = top + m_place->height() / 2 - m_area->viewport()->height() / 2;
    return std::clamp(middle, bar->minimum(), bar->maximum());
}

void ScrollReveal::aim()
{
    if (!isHolding() || !m_area || !m_motion)
        return;
    if (!m_place->isVisibleTo(m_area->widget())) {
        cancel();
        return;
    }
    // A motion under way runs to its end first and aims again there: set
    // anew on every step of a part that grows over a moment, it would only
    // start over slowly each time.
    if (m_motion->isRunning())
        return;
    const int target = goal();
    QScrollBar *bar = m_area->verticalScrollBar();
    if (target == bar->value())
        return;
    {
        const QScopedValueRollback placing(m_placingMotion, true);
        m_motion->jumpTo(bar->value());
    }
    m_motion->setTarget(target);
}

void ScrollReveal::aimLater()
{
    // Once the change that called has been taken in: a resize reaches the
    // filter before the layout moves the children.
    if (!isHolding() || m_aimPosted)
        return;
    m_aimPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_aimPosted = false;
            aim();
        },
        Qt::QueuedConnection);
}

void ScrollReveal::stopMotion()
{
    if (!m_area || !m_motion || !m_motion->isRunning())
        return;
    const QScopedValueRollback placing(m_placingMotion, true);
    m_motion->jumpTo(m_area->verticalScrollBar()->value());
}

void ScrollReveal::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    m_watched.append(widget);
}
