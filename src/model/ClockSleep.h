#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

// Waits measured on the clock of Clock::now(). While the clock runs free
// that is real time; while a test has pinned the clock, a wait ends only once
// the test moves the clock past its end (or lets it run free again), so no
// test waits in real time for a timer.
[[nodiscard]] QCoro::Task<> sleepOnClock(std::chrono::milliseconds duration);

// Whether Clock::setNow has pinned "now".
[[nodiscard]] bool clockIsPinned();

// Whether a wait on the pinned clock has reached its end but not yet woken
// (it notices on a later turn of the event loop): a test that moves the
// clock can tell when every wait it ended has run on.
[[nodiscard]] bool clockSleepsDue();
