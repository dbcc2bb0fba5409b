#pragma once

#include "model/ClockSleep.h"
#include "model/Date.h"

#include <QCoreApplication>
#include <QString>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class WorkspaceStore;

namespace TestSupport {
// Folder named by VESTRANO_TEST_SHOTS, or empty when screenshots are off.
QString shotsFolder();

// Runs the event loop until every call and event posted before this one
// has been delivered (a rebuild the last step put off to a later turn of the
// event loop, say): a call posted now arrives after them. For checks that
// something the last step could have scheduled did not happen. False when
// that call has not arrived within `timeout`.
[[nodiscard]] bool waitForPostedWork(std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Whether nothing of `store` is in flight: no save running or queued, no
// team action sent, no refresh fetching.
[[nodiscard]] bool storeIsIdle(const WorkspaceStore &store);

// Runs the event loop until `store` is idle and stays so once the
// operations that a finished save woke have had their turn; by then every
// save started before has ended, its write in the file or its push answered
// by the backend, and the caller's own code after the save has run. False
// when that has not come within `timeout`.
[[nodiscard]] bool waitForStoreIdle(const WorkspaceStore &store,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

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

    // Moves the clock on and lets the waits that came due run: returns once
    // each has woken and run on to its next wait.
    void advance(std::chrono::milliseconds by)
    {
        Clock::setNow(Date::fromSecondsSince1970(Clock::now().secondsSince1970() +
                                                 double(by.count()) / 1000.0));
        if (!QTest::qWaitFor([] { return !clockSleepsDue(); }))
            qWarning("a wait on the pinned clock never woke");
    }
};
} // namespace TestSupport
