#include "ui/SheetPresentation.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// The darkened layer laid over the host window's contents. It takes no
// input of its own: the sheet is window-modal, so the window gets none.
class SheetDimmer : public QWidget {
public:
    explicit SheetDimmer(QWidget *host)
        : QWidget(host)
    {
        setObjectName(QStringLiteral("sheetDimmer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(host->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const SheetPresentationMetrics &m = SheetPresentation::metrics();
        QPainter painter(this);
        QColor shade(Qt::black);
        shade.setAlphaF(Appearance::isDark() ? m.darkDim : m.lightDim);
        painter.fillRect(rect(), shade);
    }
};

} // namespace

SheetPresentation::SheetPresentation(QWidget *dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->installEventFilter(this);
}

const SheetPresentationMetrics &SheetPresentation::metrics()
{
    static const SheetPresentationMetrics m;
    return m;
}

QWidget *SheetPresentation::hostWindow() const
{
    QWidget *parent = m_dialog->parentWidget();
    return parent ? parent->window() : nullptr;
}

QRect SheetPresentation::target() const
{
    QWidget *host = hostWindow();
    if (!host)
        return {};
    const QRect frame = host->geometry();
    QRect target(QPoint(0, 0), m_dialog->size());
    target.moveCenter(frame.center());
    if (const QScreen *screen = host->screen()) {
        const QRect available = screen->availableGeometry();
        if (target.bottom() > available.bottom())
            target.moveBottom(available.bottom());
        if (target.right() > available.right())
            target.moveRight(available.right());
        if (target.top() < available.top())
            target.moveTop(available.top());
        if (target.left() < available.left())
            target.moveLeft(available.left());
    }
    return target;
}

void SheetPresentation::place()
{
    const QRect wanted = target();
    if (!wanted.isValid())
        return;
    if (wanted.topLeft() != m_placed) {
        m_placed = wanted.topLeft();
        m_corrections = 0;
    }
    m_dialog->move(wanted.topLeft());
}

void SheetPresentation::reported()
{
    // Where the window system has the sheet. A position read while the
    // window manager was still making its frame (the screen's corner) is
    // kept by Qt's window without a word to the sheet, which goes on
    // believing its own place, while popups and assistive technology go by
    // the window's. The place is asked for again: the window manager moves
    // the sheet there or answers where it keeps it, and either way Qt's idea
    // of the place is the real one. One that keeps the sheet elsewhere is
    // not asked for ever.
    QWindow *window = m_dialog->windowHandle();
    if (!window || !m_dialog->isVisible() || window->position() == m_placed ||
        m_corrections >= metrics().placementRetries)
        return;
    ++m_corrections;
    window->setPosition(m_placed);
}

bool SheetPresentation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog) {
        switch (event->type()) {
        case QEvent::Show:
            shown();
            break;
        case QEvent::Hide:
            hidden();
            break;
        case QEvent::Resize:
            if (m_dialog->isVisible())
                place();
            break;
        case QEvent::Move:
            if (m_dialog->isVisible() && event->spontaneous())
                reported();
            break;
        default:
            break;
        }
    } else if (watched == m_dialog->windowHandle()) {
        if (event->type() == QEvent::Expose || event->type() == QEvent::Move)
            reported();
    } else if (watched == m_host) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            if (m_dimmer)
                m_dimmer->setGeometry(m_host->rect());
            place();
        }
    }
    return QObject::eventFilter(watched, event);
}

void SheetPresentation::shown()
{
    QWidget *host = hostWindow();
    if (host != m_host) {
        if (m_host)
            m_host->removeEventFilter(this);
        m_host = host;
        if (m_host)
            m_host->installEventFilter(this);
    }
    // Sent before the sheet is mapped: it is put in its place before the
    // window manager first sees it.
    m_corrections = 0;
    place();
    if (QWindow *window = m_dialog->windowHandle())
        window->installEventFilter(this);
    if (m_host && !m_dimmer) {
        m_dimmer = new SheetDimmer(m_host);
        m_dimmer->raise();
        m_dimmer->show();
    }
}

void SheetPresentation::hidden()
{
    if (m_dimmer)
        m_dimmer->deleteLater();
    m_dimmer = nullptr;
}

void paintSheetBorder(QWidget *sheet)
{
    QPainter painter(sheet);
    painter.setPen(QPen(Palette::border(), SheetPresentation::metrics().borderWidth));
    painter.drawRect(QRectF(sheet->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
