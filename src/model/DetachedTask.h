#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <utility>

// The one way to start a task that nobody awaits.
//
// The task runs up to its first suspension at once and on its own after
// that; its frame goes when it ends. A task started for an owner gets the
// owner's guard: it does not start once the owner is gone, and it checks the
// guard (a member coroutine, its own QPointer to `this`) after every
// co_await before it touches the owner again.

// A task that holds everything it needs itself.
inline void startDetached(QCoro::Task<> task)
{
    // Dropping the handle of a running task leaves the task to finish alone.
    QCoro::Task<> running = std::move(task);
    Q_UNUSED(running);
}

// `body(guard)` as a task of `owner`.
template <typename Owner, typename Body>
requires std::derived_from<Owner, QObject> && std::invocable < Body &, const QPointer<Owner>
& > void startDetached(Owner *owner, Body body)
{
    auto run = [](QPointer<Owner> guard, Body body) -> QCoro::Task<> {
        if (!guard)
            co_return;
        QCoro::Task<> task = body(guard);
        co_await std::move(task);
    };
    startDetached(run(QPointer<Owner>(owner), std::move(body)));
}

// The member coroutine `coroutine` of `owner` with `args`.
template <typename Owner, typename... Params, typename... Args>
requires std::derived_from<Owner, QObject>
void startDetached(Owner *owner, QCoro::Task<> (Owner::*coroutine)(Params...), Args... args)
{
    startDetached(owner,
                  [coroutine, ... args = std::move(args)](const QPointer<Owner> &guard) mutable
                  -> QCoro::Task<> { return (guard.data()->*coroutine)(std::move(args)...); });
}
