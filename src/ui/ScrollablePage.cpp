#include "ui/ScrollablePage.h"

#include "ui/Animation.h"
#include "ui/AnimationEffects.h"
#include "ui/KeptFocus.h"
#include "ui/ModalFocus.h"
#include "ui/Palette.h"
#include "ui/ReadingOrder.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The scroll area's inner widget: transparent, so that the page background
// shows, and centring a column of limited width.
class PageCanvas : public QWidget {
public:
    PageCanvas(int maximumColumnWidth)
        : m_maximumColumnWidth(maximumColumnWidth)
    {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(0);
    }

    QHBoxLayout *row() const { return m_row; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        const int side = std::max(0, (width() - m_maximumColumnWidth) / 2);
        m_row->setContentsMargins(side, 0, std::max(0, width() - m_maximumColumnWidth - side), 0);
        QWidget::resizeEvent(event);
    }

private:
    int m_maximumColumnWidth;
    QHBoxLayout *m_row;
};

void setOpacity(QWidget *widget, qreal opacity)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (opacity >= 1.0) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}
} // namespace

ScrollablePage::ScrollablePage(QWidget *parent)
    : QScrollArea(parent)
{
    const ScrollablePageMetrics &m = metrics();
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // The page is no stop of the Tab key: it would show no focus of its own.
    setFocusPolicy(Qt::NoFocus);

    auto *canvas = new PageCanvas(m.maximumColumnWidth);
    m_column = new QWidget(canvas);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    m_layout->setSpacing(m.spacing);
    // Content stays at the top; the stretch after it takes spare height.
    m_layout->addStretch(1);
    canvas->row()->addWidget(m_column);
    setWidget(canvas);
    // The scroll area fills its widget by default; the page colour shows instead.
    canvas->setAutoFillBackground(false);

    applyScrollBarLook();
    connect(Appearance::instance(), &Appearance::changed, this,
            &ScrollablePage::applyScrollBarLook);
}

void ScrollablePage::applyScrollBarLook()
{
    styleScrollBar(verticalScrollBar());
}

void ScrollablePage::styleScrollBar(QScrollBar *bar)
{
    // A slim handle without arrows or track, in the secondary text colour.
    const ScrollablePageMetrics &m = metrics();
    const auto rgba = [](QColor c) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(c.alphaF());
    };
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: %2px; }"
                       "QScrollBar::handle:vertical { background: %3; border-radius: %4px;"
                       " min-height: %5px; }"
                       "QScrollBar::handle:vertical:hover { background: %6; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                       " { height: 0px; border: none; background: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                       " { background: none; }")
            .arg(m.scrollBarWidth)
            .arg(m.scrollBarMargin)
            .arg(rgba(Palette::tint(PaletteRole::secondaryText, m.scrollHandleOpacity)))
            .arg((m.scrollBarWidth - 2 * m.scrollBarMargin) / 2)
            .arg(m.scrollHandleMinimumLength)
            .arg(rgba(Palette::tint(PaletteRole::secondaryText, m.scrollHandleHoverOpacity))));
}

const ScrollablePageMetrics &ScrollablePage::metrics()
{
    static const ScrollablePageMetrics m;
    return m;
}

void ScrollablePage::addWidget(QWidget *widget, int stretch)
{
    m_layout->insertWidget(m_layout->count() - 1, widget, stretch);
}

void ScrollablePage::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Palette::background());
    QScrollArea::paintEvent(event);
}

DrillDownPages::DrillDownPages(QWidget *rootContent, DetailBuilder detail, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(detail))
    , m_root(new ScrollablePage(this))
    , m_fade(new Animation(this, MotionCurve::selection(), 1.0))
{
    if (rootContent)
        m_root->addWidget(rootContent);
    m_fade->setOnStep([this] { stepFade(); });
    // Tells which changes the keyboard made.
    ModalFocus::watch();
}

void DrillDownPages::setDestination(std::optional<QVariant> destination, bool animated)
{
    if (destination == m_destination)
        return;
    const Leaving leaving = leave();
    // Back to a level shown before: the keyboard returns to what opened the
    // next one. On to a new level: this one is remembered as its opener.
    std::optional<KeptFocus> opener;
    const auto earlier = std::find_if(m_openers.crbegin(), m_openers.crend(), [&](const Opener &o) {
        return o.destination == destination;
    });
    if (earlier != m_openers.crend()) {
        const qsizetype level = std::distance(earlier, m_openers.crend()) - 1;
        opener = m_openers.at(level).focus;
        m_openers.resize(level);
    } else {
        m_openers.append(Opener{m_destination, leaving.focus});
    }

    m_destination = std::move(destination);
    ScrollablePage *outgoing = m_detail ? m_detail : m_root;
    m_detail = m_destination ? makeDetail() : nullptr;
    ScrollablePage *incoming = m_detail ? m_detail : m_root;
    startTransition(incoming, outgoing, animated);
    if (leaving.follows) {
        QWidget *target = opener ? opener->find(incoming) : nullptr;
        if (!target)
            target = tabStopsInReadingOrder(incoming).value(0);
        giveFocus(target, leaving.keyboard);
    }
    emit destinationChanged();
}

void DrillDownPages::renewDetail()
{
    if (!m_destination || !m_detail)
        return;
    const Leaving leaving = leave();
    ScrollablePage *outgoing = m_detail;
    m_detail = makeDetail();
    startTransition(m_detail, outgoing, false);
    if (!leaving.follows)
        return;
    if (QWidget *same = leaving.focus.find(m_detail)) {
        if (leaving.focus.wasTextEntry())
            leaving.focus.restore(m_detail, false);
        else
            giveFocus(same, leaving.shown);
        return;
    }
    giveFocus(tabStopsInReadingOrder(m_detail).value(0), leaving.shown);
}

DrillDownPages::Leaving DrillDownPages::leave()
{
    Leaving leaving;
    if (!isVisible())
        return leaving;
    QWidget *focused = window()->focusWidget();
    const bool here = focused && isAncestorOf(focused);
    const bool nowhere = !focused || focused == window() || !focused->isVisible();
    // Elsewhere (the sidebar): the user put it there.
    if (!here && !nowhere)
        return leaving;
    leaving.follows = true;
    leaving.focus = KeptFocus(m_detail ? m_detail : m_root);
    leaving.keyboard = here && ModalFocus::lastActionByKeyboard();
    leaving.shown = here && ModalFocus::focusShows(focused);
    // Parked here while the pages change: a page hidden or disabled under
    // the focus would hand it on down the Tab chain, out of the pages.
    if (here)
        setFocus(Qt::OtherFocusReason);
    return leaving;
}

ScrollablePage *DrillDownPages::makeDetail()
{
    auto *page = new ScrollablePage(this);
    if (m_build) {
        if (QWidget *content = m_build(*m_destination))
            page->addWidget(content);
    }
    page->setGeometry(rect());
    return page;
}

void DrillDownPages::startTransition(ScrollablePage *incoming, ScrollablePage *outgoing,
                                     bool animated)
{
    // A transition still under way ends where it was going first.
    if (m_fade->isRunning())
        m_fade->finish();

    if (outgoing)
        m_outgoing.append(outgoing);
    m_incoming = incoming;
    Motion::setInert(incoming, false);
    incoming->show();
    incoming->raise();
    setOpacity(incoming, 0.0);
    m_fade->jumpTo(0.0);
    m_fade->setTarget(1.0);
    if (!animated)
        m_fade->finish();
    if (outgoing == m_root && m_fade->isRunning()) {
        // Inert while it fades, yet drawn as it was; hidden (and so gone for
        // assistive technology) once faded; its state stays as it was. A list hidden
        // at once is not disabled first: that alone visits every widget of
        // a long list, and again when it comes back.
        Motion::setInert(m_root, true);
    }
}

void DrillDownPages::stepFade()
{
    const qreal t = m_fade->value();
    if (m_incoming)
        setOpacity(m_incoming, t);
    if (t < 1.0) {
        for (ScrollablePage *page : std::as_const(m_outgoing))
            setOpacity(page, 1.0 - t);
        return;
    }
    // Pages that have faded out are hidden below without first taking an
    // opacity effect they would only lose again.
    const QList<ScrollablePage *> done = std::exchange(m_outgoing, {});
    for (ScrollablePage *page : done) {
        if (page == m_root) {
            if (m_incoming != m_root)
                m_root->hide();
            setOpacity(m_root, 1.0);
        } else {
            page->hide();
            page->deleteLater();
        }
    }
    m_incoming = nullptr;
}

void DrillDownPages::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background());
}

void DrillDownPages::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_root->setGeometry(rect());
    if (m_detail)
        m_detail->setGeometry(rect());
    for (ScrollablePage *page : std::as_const(m_outgoing))
        page->setGeometry(rect());
}
