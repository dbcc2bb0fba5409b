#include "model/ClockSleep.h"

#include "model/Date.h"

#include <QList>
#include <QMutex>

#include <qcoro/qcorotimer.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {
// The ends of the waits running on a pinned clock, in seconds since 1970.
struct PinnedWaits {
    QMutex mutex;
    QList<double> ends;
};

PinnedWaits &pinnedWaits()
{
    static PinnedWaits waits;
    return waits;
}

// Lists a wait's end for as long as the wait runs.
class PinnedWait {
public:
    explicit PinnedWait(double end)
        : m_end(end)
    {
        const QMutexLocker lock(&pinnedWaits().mutex);
        pinnedWaits().ends.append(m_end);
    }
    ~PinnedWait()
    {
        const QMutexLocker lock(&pinnedWaits().mutex);
        pinnedWaits().ends.removeOne(m_end);
    }
    PinnedWait(const PinnedWait &) = delete;
    PinnedWait &operator=(const PinnedWait &) = delete;

private:
    double m_end;
};
} // namespace

QCoro::Task<> sleepOnClock(std::chrono::milliseconds duration)
{
    if (!clockIsPinned()) {
        if (duration.count() > 0)
            co_await QCoro::sleepFor(duration);
        co_return;
    }
    // A pinned clock moves only when a test moves it; look again shortly.
    const double end = Clock::now().secondsSince1970() + double(duration.count()) / 1000.0;
    const PinnedWait listed(end);
    while (clockIsPinned() && Clock::now().secondsSince1970() < end)
        co_await QCoro::sleepFor(5ms);
}

bool clockSleepsDue()
{
    if (!clockIsPinned())
        return false;
    const double now = Clock::now().secondsSince1970();
    const QMutexLocker lock(&pinnedWaits().mutex);
    return std::any_of(pinnedWaits().ends.cbegin(), pinnedWaits().ends.cend(),
                       [now](double end) { return end <= now; });
}
