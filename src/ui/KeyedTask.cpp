/*
 * Each run's token keeps the generation it started with; cancel and nextRun bump the shared
 * counter, so only the latest uncancelled run stays current.
 */
#include "ui/KeyedTask.h"

#include "model/ClockSleep.h"

bool TaskToken::isCurrent() const
{
    if (!m_owner)
        return false;
    // The counter expires once the task is destroyed.
    const auto generation = m_generation.lock();
    return generation && *generation == m_value;
}

QCoro::Task<bool> sleepWhileCurrent(TaskToken token, std::chrono::milliseconds duration)
{
    co_await sleepOnClock(duration);
    co_return token.isCurrent();
}

KeyedTaskBase::KeyedTaskBase(QObject *owner)
    : m_owner(owner)
{
}

void KeyedTaskBase::cancel()
{
    ++*m_generation;
}

TaskToken KeyedTaskBase::token() const
{
    return TaskToken(m_owner, m_generation, m_latestRun);
}

TaskToken KeyedTaskBase::nextRun()
{
    m_latestRun = ++*m_generation;
    return token();
}
