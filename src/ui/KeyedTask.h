#pragma once

#include "model/DetachedTask.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Timed and networked work that belongs to a widget and to one value: the
// username being checked, the captcha on screen, the seconds left before a
// resend. Changing the value starts the work again for the new value; the run
// for the old value is cancelled. Coroutines cannot be stopped from outside,
// so cancelling means that the old run's token stops being current: the run
// checks its token after every co_await and drops whatever it was about to
// do. A token also stops being current when the widget (or the KeyedTask
// itself) is destroyed, so a current token guarantees that the owner lives.

// The handle of one run.
class TaskToken {
public:
    TaskToken() = default;

    // The run has not been cancelled, its owner lives, and so does the task.
    [[nodiscard]] bool isCurrent() const;
    explicit operator bool() const { return isCurrent(); }

private:
    friend class KeyedTaskBase;
    TaskToken(QPointer<QObject> owner, std::weak_ptr<const quint64> generation, quint64 value)
        : m_owner(std::move(owner))
        , m_generation(std::move(generation))
        , m_value(value)
    {
    }

    QPointer<QObject> m_owner;
    std::weak_ptr<const quint64> m_generation;
    quint64 m_value = 0;
};

// Sleeps `duration` on the app's clock (sleepOnClock: real time unless a
// test has pinned the clock), then tells whether `token` is still current. A
// cancelled run wakes at its time and stops there.
[[nodiscard]] QCoro::Task<bool> sleepWhileCurrent(TaskToken token,
                                                  std::chrono::milliseconds duration);

// The part of a keyed task that does not depend on the key's type.
class KeyedTaskBase {
public:
    explicit KeyedTaskBase(QObject *owner);
    KeyedTaskBase(const KeyedTaskBase &) = delete;
    KeyedTaskBase &operator=(const KeyedTaskBase &) = delete;

    // Cancels the running body, if any; the key is kept.
    void cancel();
    // The token of the latest run (not current after a cancel).
    [[nodiscard]] TaskToken token() const;

protected:
    // Cancels the running body and hands out the token of a new run.
    [[nodiscard]] TaskToken nextRun();

private:
    QPointer<QObject> m_owner;
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(1);
    // The generation handed to the latest run; 0 (never current) before the first.
    quint64 m_latestRun = 0;
};

// A body started for a key, restarted whenever the key changes. The body is
// usually a member coroutine of the owner:
//
//     m_check(this, [this](TaskToken token) { return checkName(token); })
//
// and must not touch the owner after a co_await unless the token is current.
template <typename Key> class KeyedTask : public KeyedTaskBase {
public:
    using Body = std::function<QCoro::Task<>(TaskToken)>;

    KeyedTask(QObject *owner, Body body)
        : KeyedTaskBase(owner)
        , m_body(std::move(body))
    {
    }

    [[nodiscard]] const std::optional<Key> &key() const { return m_key; }

    // Starts the body for `key` unless it was started for an equal key before
    // (and not cancelled since); any earlier run is cancelled first.
    void setKey(const Key &key)
    {
        if (m_key && *m_key == key && token().isCurrent())
            return;
        m_key = key;
        start();
    }

    // Starts the body again for the current key.
    void restart()
    {
        if (m_key)
            start();
    }

private:
    void start()
    {
        // The body checks its token, which covers the owner.
        startDetached(m_body(nextRun()));
    }

    Body m_body;
    std::optional<Key> m_key;
};
