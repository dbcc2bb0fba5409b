/*
 * Tests the notification state helpers against a fake backend for a store signed in as one user.
 * Dismissals change the store at once and go to the backend in slices of up to 500 ids; a failed
 * slice keeps its ids and the later ones unsent until the next successful request. Read marks and
 * activity-seen marks send a request only when they change something, and the seen instant is kept
 * in whole seconds. A guest store takes every change locally and sends nothing.
 */
#include "notifications/NotificationState.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Ids come back in order, such as activity-0, activity-1, activity-2 for a count of 3. The slice
// checks compare against ranges of this list, so they rely on that order.
QStringList newIDs(int count, const QString &prefix = u"activity"_s)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << u"%1-%2"_s.arg(prefix).arg(i);
    return ids;
}

// Reads the "ids" array from a recorded request's JSON body, keeping its order; a body without
// that key yields an empty list.
QStringList bodyIDs(const RecordedRequest &request)
{
    QStringList ids;
    for (const QJsonValue &id : request.json().value(u"ids"_s).toArray())
        ids << id.toString();
    return ids;
}

} // namespace

class TestNotificationState : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<WorkspaceStore> m_store;

    // Every recorded POST to the dismiss endpoint, which the tests index in the order the slices
    // were sent.
    [[nodiscard]] QList<RecordedRequest> dismissals() const
    {
        return m_backend->requests(u"POST"_s, u"v1/notifications/dismiss"_s);
    }

private slots:
    // Gives this test binary its own settings store, so stored state from other test programs
    // cannot leak in.
    void initTestCase() { TestSupport::useOwnSettings(u"tst_NotificationState"_s); }

    // Each test starts with a new fake backend holding the single user amy and a store signed in
    // as her, so request logs and store contents never carry over from one test to the next.
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"amy"_s, u"secret-pass"_s);
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, u"amy"_s,
                                                           TestSupport::SignInRequests::clear);
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
    }

    // The store is dropped before the backend it was opened against, and the clock override is
    // lifted so a fixed time cannot reach the next test.
    void cleanup()
    {
        m_store.reset();
        m_backend.reset();
        Clock::setNow(std::nullopt);
    }

    void dismissalGoesOutInSlices()
    {
        const QStringList ids = newIDs(1201);
        NotificationState::dismissNotifications(*m_store, ids);
        // The change is local at once.
        QCOMPARE(m_store->dismissedNotifications().size(), 1201);
        // 1201 ids make three slices: ids 0–499, 500–999 and the 201 left over from 1000.
        QTRY_COMPARE(dismissals().size(), 3);
        const QList<RecordedRequest> sent = dismissals();
        QCOMPARE(bodyIDs(sent.at(0)), ids.mid(0, 500));
        QCOMPARE(bodyIDs(sent.at(1)), ids.mid(500, 500));
        QCOMPARE(bodyIDs(sent.at(2)), ids.mid(1000));
        // Only the first slice's header is checked; the content type is expected to be JSON.
        QCOMPARE(sent.at(0).header("content-type"), QByteArray("application/json"));

        // Only ids not yet dismissed count; none left: no request.
        m_backend->clearRequests();
        NotificationState::dismissNotifications(*m_store, ids.mid(0, 10));
        // After a whole exchange with the backend, a new id dismissed is the
        // first dismissal the backend hears of.
        NotificationState::markNotificationsRead(*m_store, u"exchange"_s);
        QTRY_COMPARE(m_backend->requests(u"POST"_s, u"v1/notifications/read"_s).size(), 1);
        NotificationState::dismissNotifications(*m_store, {u"later"_s});
        QTRY_VERIFY(!dismissals().isEmpty());
        QCOMPARE(bodyIDs(dismissals().first()), QStringList{u"later"_s});
        // A count of exactly one shows that re-dismissing the first ten ids produced no request,
        // not even a late one.
        QCOMPARE(dismissals().size(), 1);
    }

    // A failed slice stops the ones after it; the unsent ids go out after
    // the next request that succeeds, in the same session.
    void failedSlicesAreSentAfterTheNextSuccess()
    {
        const QStringList ids = newIDs(1201);
        // The first request goes through; of the next dismissal, the first
        // slice fails.
        NotificationState::dismissNotifications(*m_store, ids.mid(0, 500));
        // Waiting for the first slice to be recorded makes sure the scripted failure falls on the
        // second dismissal and not on this one.
        QTRY_COMPARE(dismissals().size(), 1);
        m_backend->fail(u"POST"_s, u"v1/notifications/dismiss"_s,
                        FakeReply(500, R"({"message":"服务暂不可用"})"), 1);
        NotificationState::dismissNotifications(*m_store, ids.mid(500));
        // 701 is 1201 − 500, the whole of ids.mid(500). The failed first slice keeps its own 500
        // ids and the 201 that were never tried. The long timeout leaves room for the failed reply
        // to settle.
        QTRY_COMPARE_WITH_TIMEOUT(NotificationState::unsentDismissals(*m_store).size(), 701, 20000);
        // The sending stopped at the failure and has ended.
        QVERIFY(TestSupport::waitForPostedWork());
        // The failed slice was tried; the last one was not sent.
        QCOMPARE(dismissals().size(), 2);
        QCOMPARE(m_store->dismissedNotifications().size(), 1201);
        // The kept ids keep the order in which they were dismissed.
        QCOMPARE(NotificationState::unsentDismissals(*m_store), ids.mid(500));

        // Opening an item succeeds: the kept ids follow, in slices.
        m_backend->clearRequests();
        NotificationState::markNotificationsRead(*m_store, u"review:x:1"_s);
        // The 701 kept ids go out as 500 and then 201, in the same order as before.
        QTRY_COMPARE(dismissals().size(), 2);
        QCOMPARE(bodyIDs(dismissals().at(0)), ids.mid(500, 500));
        QCOMPARE(bodyIDs(dismissals().at(1)), ids.mid(1000));
        QTRY_VERIFY(NotificationState::unsentDismissals(*m_store).isEmpty());
        // The read mark that triggered the resend is itself sent only once.
        QCOMPARE(m_backend->requests(u"POST"_s, u"v1/notifications/read"_s).size(), 1);
    }

    void readAndSeenSendOnlyChanges()
    {
        NotificationState::markNotificationsRead(*m_store, u"a"_s);
        // The same id marked read a second time changes nothing, so only one read request may
        // appear.
        NotificationState::markNotificationsRead(*m_store, u"a"_s);
        QTRY_COMPARE(m_backend->requests(u"POST"_s, u"v1/notifications/read"_s).size(), 1);
        QCOMPARE(bodyIDs(m_backend->requests(u"POST"_s, u"v1/notifications/read"_s).first()),
                 QStringList{u"a"_s});

        Clock::setNow(Date::fromSecondsSince1970(1'800'000'000.4));
        NotificationState::markActivitySeen(*m_store);
        Clock::setNow(Date::fromSecondsSince1970(1'800'000'000.9));
        NotificationState::markActivitySeen(*m_store);
        // The seen instant is stored in whole seconds: both 1'800'000'000.4 and 1'800'000'000.9
        // become 1'800'000'000. The second mark therefore changes nothing and sends nothing.
        QCOMPARE(m_store->activitySeenAt(), 1'800'000'000.0);
        QTRY_COMPARE(m_backend->requests(u"POST"_s, u"v1/activity/seen"_s).size(), 1);
        QCOMPARE(m_backend->requests(u"POST"_s, u"v1/activity/seen"_s)
                     .first()
                     .json()
                     .value(u"seenAt"_s)
                     .toInteger(),
                 1'800'000'000);
        // A later second, marked once the first has reached the backend, is
        // the next request: nothing came between them.
        Clock::setNow(Date::fromSecondsSince1970(1'800'000'001.2));
        NotificationState::markActivitySeen(*m_store);
        QTRY_VERIFY(m_backend->requests(u"POST"_s, u"v1/activity/seen"_s).size() >= 2);
        const QList<RecordedRequest> seen = m_backend->requests(u"POST"_s, u"v1/activity/seen"_s);
        QCOMPARE(seen.at(1).json().value(u"seenAt"_s).toInteger(), 1'800'000'001);
        // Exactly two requests: the second-long step from 1'800'000'000 to 1'800'000'001 is a
        // change and sends one, and nothing else was queued between them.
        QCOMPARE(seen.size(), 2);

        // A reply with an older seen instant leaves the local one.
        CloudEnvelope older;
        older.activitySeenAt = 1'700'000'000.0;
        older.dismissedNotifications = QStringList{u"from-backend"_s};
        older.teamID = m_store->teamID().value_or(QString());
        // The envelope carries the store's own team and the revision after the store's current
        // one.
        older.revision = m_store->cloudRevision() + 1;
        m_store->apply(older);
        // The backend's 1'700'000'000 is older than the local 1'800'000'001, so the local value
        // stays. The backend's dismissed id is still taken into the set.
        QCOMPARE(m_store->activitySeenAt(), 1'800'000'001.0);
        QVERIFY(m_store->dismissedNotifications().contains(u"from-backend"_s));
    }

    void guestChangesTheStoreOnly()
    {
        TestSupport::LocalWorkspaceFile file;
        auto guest = file.openGuestStore();
        m_backend->clearRequests();
        // The duplicate id collapses to a single dismissed entry.
        NotificationState::dismissNotifications(*guest, {u"x"_s, u"x"_s});
        NotificationState::markNotificationsRead(*guest, u"y"_s);
        NotificationState::markActivitySeen(*guest);
        QCOMPARE(guest->dismissedNotifications(), QSet<QString>{u"x"_s});
        QCOMPARE(guest->readNotifications(), QSet<QString>{u"y"_s});
        // The clock is not fixed here, so the test only checks that some seen instant was set.
        QVERIFY(guest->activitySeenAt() > 0);
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(TestSupport::waitForStoreIdle(*guest));
        // After the log was cleared and all posted work and store activity finished, no request of
        // any kind was recorded.
        QVERIFY(m_backend->requests().isEmpty());
    }
};

QTEST_MAIN(TestNotificationState)
#include "tst_NotificationState.moc"
