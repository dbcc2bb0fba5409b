#include "model/ClockSleep.h"

#include "model/Date.h"

#include <QCoreApplication>
#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace {

// Announces each move of a pinned clock on the main thread.
class ClockNotifier : public QObject {
    Q_OBJECT

public:
    static ClockNotifier &instance()
    {
        static ClockNotifier *notifier = [] {
            auto *created = new ClockNotifier;
            if (QCoreApplication *app = QCoreApplication::instance())
                created->moveToThread(app->thread());
            return created;
        }();
        return *notifier;
    }

signals:
    void moved();
};

} // namespace

QCoro::Task<> sleepOnClock(std::chrono::milliseconds duration)
{
    if (!clockIsPinned()) {
        if (duration.count() > 0)
            co_await QCoro::sleepFor(duration);
        co_return;
    }
    const double end = Clock::now().secondsSince1970() + double(duration.count()) / 1000.0;
    ClockNotifier &notifier = ClockNotifier::instance();
    while (clockIsPinned() && Clock::now().secondsSince1970() < end)
        co_await qCoro(&notifier, &ClockNotifier::moved);
}

void clockMoved()
{
    ClockNotifier &notifier = ClockNotifier::instance();
    QMetaObject::invokeMethod(
        &notifier, [&notifier] { emit notifier.moved(); }, Qt::QueuedConnection);
}

#include "ClockSleep.moc"
