/*
 * Tests that a keyed task starts its body once for each new key and tells earlier runs they are
 * stale through their tokens. Owner builds the task with a body that reads the current key,
 * records the start and its token, sleeps while the token stays current, and records a finish only
 * if it still is. The tests drive the task through setKey, cancel and restart, and delete the
 * owner while a run sleeps.
 */
#include "support/TestSupport.h"
#include "ui/KeyedTask.h"

#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;

namespace {
// A widget that runs one keyed body: it waits, then records the key it was
// started for, unless it was cancelled meanwhile.
class Owner : public QWidget {
public:
    explicit Owner(std::chrono::milliseconds wait)
        : m_wait(wait)
        , m_task(this, [this](TaskToken token) { return run(token); })
    {
    }

    KeyedTask<QString> &task() { return m_task; }
    QStringList started;
    QStringList finished;
    QList<TaskToken> tokens;

private:
    QCoro::Task<> run(TaskToken token)
    {
        // The key is copied before the first suspension, because later setKey calls change the
        // task's key and the finish must name the key this run began with.
        const QString key = *m_task.key();
        started.append(key);
        tokens.append(token);
        auto sleeping = sleepWhileCurrent(token, m_wait);
        // A false result means the token went stale during the sleep, so the run returns without
        // touching the owner's lists.
        if (!co_await std::move(sleeping))
            co_return;
        finished.append(key);
    }

    std::chrono::milliseconds m_wait;
    KeyedTask<QString> m_task;
};
} // namespace

class TestKeyedTask : public QObject {
    Q_OBJECT

private slots:
    void aBurstOfKeysFinishesOnlyTheLast()
    {
        TestSupport::PinnedClock clock;
        // The clock is pinned, so the three setKey calls each start a run at once and only the
        // third token stays current.
        Owner owner(60ms);
        owner.task().setKey("a");
        owner.task().setKey("ab");
        owner.task().setKey("abc");
        QCOMPARE(owner.started, QStringList({"a", "ab", "abc"}));
        QVERIFY(!owner.tokens.at(0).isCurrent());
        QVERIFY(!owner.tokens.at(1).isCurrent());
        QVERIFY(owner.tokens.at(2).isCurrent());
        // Every run wakes; only the last goes on.
        clock.advance(60ms);
        // Once the clock passes 60 ms all three sleeps end; "a" and "ab" find their tokens stale
        // and record nothing.
        QCOMPARE(owner.finished, QStringList({"abc"}));
    }

    void anEqualKeyDoesNotRestart()
    {
        Owner owner(10ms);
        owner.task().setKey("a");
        owner.task().setKey("a");
        QCOMPARE(owner.started.size(), 1);
        owner.task().cancel();
        QVERIFY(!owner.task().token().isCurrent());
        // Cancelled: the same key starts it again.
        owner.task().setKey("a");
        QCOMPARE(owner.started.size(), 2);
        // restart starts a run for the key even though it is unchanged, and the run it replaces
        // goes stale, so only one "a" finishes.
        owner.task().restart();
        QCOMPARE(owner.started.size(), 3);
        QTRY_COMPARE(owner.finished, QStringList({"a"}));
    }

    void aGoneOwnerEndsEveryRun()
    {
        TestSupport::PinnedClock clock;
        auto *owner = new Owner(30ms);
        owner->task().setKey("a");
        const TaskToken token = owner->tokens.first();
        QVERIFY(token.isCurrent());
        delete owner;
        // Deleting the owner makes the token stale at once, before the run wakes.
        QVERIFY(!token.isCurrent());
        // The suspended run wakes, finds its token stale and touches nothing.
        clock.advance(30ms);
        QVERIFY(!clockSleepsDue());
    }

    void aTokenIsNeverCurrentBeforeTheFirstRun()
    {
        Owner owner(10ms);
        // Before any setKey the task's token is not current, and neither is a default-built token.
        QVERIFY(!owner.task().token().isCurrent());
        QVERIFY(!TaskToken().isCurrent());
    }
};

QTEST_MAIN(TestKeyedTask)
#include "tst_KeyedTask.moc"
