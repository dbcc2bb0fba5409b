#include "model/ClockSleep.h"

#include "model/Date.h"

#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

QCoro::Task<> sleepOnClock(std::chrono::milliseconds duration)
{
    if (!clockIsPinned()) {
        if (duration.count() > 0)
            co_await QCoro::sleepFor(duration);
        co_return;
    }
    // A pinned clock moves only when a test moves it; look again shortly.
    const double end = Clock::now().secondsSince1970() + double(duration.count()) / 1000.0;
    while (clockIsPinned() && Clock::now().secondsSince1970() < end)
        co_await QCoro::sleepFor(5ms);
}
