#pragma once

#include "model/Date.h"

#include <QCoreApplication>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace TestSupport {
// Folder named by VESTRANO_TEST_SHOTS, or empty when screenshots are off.
QString shotsFolder();

namespace detail {
template <typename T> QCoro::Task<void> store(QCoro::Task<T> task, std::optional<T> *result)
{
    result->emplace(co_await std::move(task));
}
} // namespace detail

// Runs an event loop until the task is done and returns its result; unlike
// QCoro::waitFor it takes results that cannot be default-constructed.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor(detail::store(std::move(task), &result));
    return std::move(*result);
}
inline void await(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

// Pins Clock::now() for its lifetime, so that timed waits of the app (the
// ones measured by sleepOnClock) end only when the test moves the clock.
class PinnedClock {
public:
    PinnedClock() { Clock::setNow(Clock::now()); }
    ~PinnedClock() { Clock::setNow(std::nullopt); }
    PinnedClock(const PinnedClock &) = delete;
    PinnedClock &operator=(const PinnedClock &) = delete;

    // Moves the clock on and lets the waits that came due run.
    void advance(std::chrono::milliseconds by)
    {
        Clock::setNow(Date::fromSecondsSince1970(Clock::now().secondsSince1970() +
                                                 double(by.count()) / 1000.0));
        QCoreApplication::processEvents();
    }
};
} // namespace TestSupport
