/*
 * Waits for asynchronous work in tests. waitForPostedWork posts a queued call and runs the event
 * loop until it lands. waitForStoreIdle alternates that with polling a store's save and refresh
 * state, all under one deadline.
 */
#include "support/TestSupport.h"

#include "store/WorkspaceStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QTest>

namespace TestSupport {
QString shotsFolder()
{
    const QString folder = qEnvironmentVariable("VESTRANO_TEST_SHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

bool waitForPostedWork(std::chrono::milliseconds timeout)
{
    QObject marker;
    bool arrived = false;
    QMetaObject::invokeMethod(
        &marker, [&arrived] { arrived = true; }, Qt::QueuedConnection);
    // A queued call is delivered after everything posted before it, so its arrival shows that
    // those have run.
    return QTest::qWaitFor([&arrived] { return arrived; }, int(timeout.count()));
}

bool storeIsIdle(const WorkspaceStore &store)
{
    return !store.isSaving() && store.pendingSaves() == 0 && !store.refreshing();
}

bool waitForStoreIdle(const WorkspaceStore &store, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The QPointer notices if the store is destroyed while the loop spins, so the store's state is
    // not read after it is gone.
    const QPointer<const WorkspaceStore> alive(&store);
    const auto remaining = [&deadline] {
        return int(std::max<qint64>(deadline.remainingTime(), 0));
    };
    for (;;) {
        // The remaining time shrinks on each pass and is clamped at 0, so the loop cannot outlast
        // the single deadline.
        if (!QTest::qWaitFor([&] { return !alive || storeIsIdle(store); }, remaining()) || !alive)
            return false;
        // A local save that ends wakes the operations parked behind it from
        // a call it posts; one of them may start the next save.
        if (!waitForPostedWork(std::chrono::milliseconds(remaining())) || !alive)
            return false;
        if (storeIsIdle(store))
            return true;
    }
}
} // namespace TestSupport
