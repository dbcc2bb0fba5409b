#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <type_traits>
#include <utility>

// The one way to start a task that nobody awaits.
//
// The task runs up to its first suspension at once and on its own after
// that; its frame goes when it ends. A task started for an owner gets the
// owner's guard: it does not start once the owner is gone, and it checks the
// guard (a member coroutine, its own QPointer to `this`) after every
// co_await before it touches the owner again.

// A body of a task of `Owner`: called once with the owner's guard.
template <typename Body, typename Owner>
concept DetachedTaskBody =
    std::derived_from<Owner, QObject> && !std::is_member_function_pointer_v<Body> &&
    std::is_invocable_r_v<QCoro::Task<>, Body &, const QPointer<Owner> &>;

// A task that holds everything it needs itself.
inline void startDetached(QCoro::Task<> task)
{
    // Dropping the handle of a running task leaves the task to finish alone.
    QCoro::Task<> running = std::move(task);
    Q_UNUSED(running);
}

// `body(guard)` as a task of `owner`.
template <typename Owner, DetachedTaskBody<Owner> Body> void startDetached(Owner *owner, Body body)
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
void startDetached(Owner *owner, QCoro::Task<> (Owner::*coroutine)(Params...), Args... args)
{
    static_assert(std::derived_from<Owner, QObject>);
    startDetached(owner,
                  [coroutine, ... args = std::move(args)](const QPointer<Owner> &guard) mutable
                  -> QCoro::Task<> { return (guard.data()->*coroutine)(std::move(args)...); });
}
