#include "ui/AfterFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
// How long a window that paints nothing keeps a retired widget.
constexpr int fallbackMS = 250;

class RetiredWidget : public QObject {
public:
    RetiredWidget(QWidget *retired, QWidget *window)
        : QObject(window)
        , m_retired(retired)
    {
        window->installEventFilter(this);
        QTimer::singleShot(fallbackMS, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The frame is painted while this request is handled; a call
        // queued now runs on the loop's next turn, after it.
        if (event->type() == QEvent::UpdateRequest && !m_queued) {
            m_queued = true;
            QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        // Deleted later still: a nested event loop (a keychain read waits in
        // one) may be running with the retired widget's code under it.
        if (m_retired)
            m_retired->deleteLater();
        deleteLater();
    }

    QPointer<QWidget> m_retired;
    bool m_queued = false;
    bool m_finished = false;
};
} // namespace

void deleteAfterNextFrame(QWidget *retired, QWidget *window)
{
    if (!retired)
        return;
    if (!window || window == retired) {
        retired->deleteLater();
        return;
    }
    new RetiredWidget(retired, window);
}
