/*
 * Applies the user's read, dismissed and seen changes to the store at once and tells the backend
 * in detached coroutines. Failed dismissals are parked in a DismissalOutbox, a child QObject of
 * the store found by its object name, so the list lives exactly as long as the store. Any later
 * request that succeeds (a read, a seen mark or a first-time dismissal slice) calls resendUnsent,
 * which moves the whole outbox into one resend task. The `resending` flag keeps a second resend
 * from starting while one runs. Every coroutine holds the store through a QPointer and stops once
 * the store is gone.
 */
#include "notifications/NotificationState.h"

#include "cloud/CloudAPI.h"
#include "model/Date.h"
#include "model/DetachedTask.h"
#include "model/Json.h"
#include "store/WorkspaceStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace NotificationState {

namespace {

// Dismissals that failed to reach the backend, kept with the store for the
// rest of the session.
class DismissalOutbox : public QObject {
public:
    // Parenting to the store deletes the outbox with it; the store needs no field for it.
    explicit DismissalOutbox(WorkspaceStore &store)
        : QObject(&store)
    {
        setObjectName(objectNameText());
    }
    static QString objectNameText() { return u"dismissalOutbox"_s; }

    // Only a direct child with this object name counts.
    static DismissalOutbox *find(const WorkspaceStore &store)
    {
        return store.findChild<DismissalOutbox *>(objectNameText(), Qt::FindDirectChildrenOnly);
    }
    // Creates the outbox on the first failure; `find` never creates one.
    static DismissalOutbox &of(WorkspaceStore &store)
    {
        DismissalOutbox *outbox = find(store);
        return outbox ? *outbox : *new DismissalOutbox(store);
    }

    // Ids waiting to be sent again, oldest first; duplicates are dropped whenever a failure
    // appends.
    QStringList unsent;
    // A resend is under way; its ids are out of `unsent` meanwhile.
    bool resending = false;
};

QCoro::Task<> sendDismissals(QPointer<WorkspaceStore> store, std::shared_ptr<CloudAPI> api,
                             QStringList ids, bool resend);

// After any request that went through: the kept dismissals go out again.
void resendUnsent(WorkspaceStore &store, const std::shared_ptr<CloudAPI> &api)
{
    DismissalOutbox *outbox = DismissalOutbox::find(store);
    if (!outbox || outbox->resending || outbox->unsent.isEmpty())
        return;
    // The ids leave `unsent` before the task starts; a failing resend appends what is left back
    // and clears the flag itself.
    outbox->resending = true;
    QStringList ids = std::exchange(outbox->unsent, {});
    startDetached(sendDismissals(&store, api, std::move(ids), true));
}

// Sends the ids in slices of dismissSliceSize, each awaited before the next: 1200 ids go out as
// 500, 500 and 200. `finishResend` clears the flag only for a resend task and only while the store
// lives.
QCoro::Task<> sendDismissals(QPointer<WorkspaceStore> store, std::shared_ptr<CloudAPI> api,
                             QStringList ids, bool resend)
{
    const auto finishResend = [&] {
        if (resend && store) {
            if (DismissalOutbox *outbox = DismissalOutbox::find(*store))
                outbox->resending = false;
        }
    };
    for (qsizetype start = 0; start < ids.size(); start += dismissSliceSize) {
        const QStringList slice = ids.mid(start, dismissSliceSize);
        QJsonObject body;
        body.insert(u"ids"_s, QJsonArray::fromStringList(slice));
        const auto reply = co_await api->request(u"v1/notifications/dismiss"_s, u"POST"_s,
                                                 Json::write(body), u"application/json"_s);
        // The store went away during the request: there is nothing left to keep or resend.
        if (!store)
            co_return;
        if (!reply) {
            // This slice and the ones after it wait for the next success.
            DismissalOutbox &outbox = DismissalOutbox::of(*store);
            // Keeps the failed slice and every later one: with 1200 ids and the second slice
            // failing, ids 500 to 1199 (700 ids) are kept.
            outbox.unsent.append(ids.mid(start));
            outbox.unsent.removeDuplicates();
            finishResend();
            co_return;
        }
        // A first-time dismissal that succeeds lets older failures go out again; a resend skips
        // this, since its flag is still set.
        if (!resend)
            resendUnsent(*store, api);
    }
    // The flag is cleared before the last resendUnsent, so ids that other tasks parked meanwhile
    // go out now.
    finishResend();
    if (store)
        resendUnsent(*store, api);
}

QCoro::Task<> sendRead(QPointer<WorkspaceStore> store, std::shared_ptr<CloudAPI> api, QString id)
{
    QStringList ids;
    ids.append(id);
    const auto reply = co_await api->markNotificationsRead(std::move(ids));
    // Only a reply that tests true counts as a success that triggers a resend.
    if (store && reply)
        resendUnsent(*store, api);
}

QCoro::Task<> sendSeen(QPointer<WorkspaceStore> store, std::shared_ptr<CloudAPI> api, double seen)
{
    const auto reply = co_await api->markActivitySeen(Date::fromSecondsSince1970(seen));
    if (store && reply)
        resendUnsent(*store, api);
}

} // namespace

// Only ids not yet dismissed are stored and sent, so repeated dismissals of one item cost no
// request.
void dismissNotifications(WorkspaceStore &store, const QStringList &ids)
{
    QStringList kept;
    for (const QString &id : ids) {
        if (!store.dismissedNotifications().contains(id))
            kept.append(id);
    }
    if (kept.isEmpty())
        return;
    QSet<QString> dismissed = store.dismissedNotifications();
    for (const QString &id : std::as_const(kept))
        dismissed.insert(id);
    store.setDismissedNotifications(dismissed);
    // A store without a CloudAPI only changes locally.
    if (std::shared_ptr<CloudAPI> api = store.cloudAPI())
        startDetached(sendDismissals(&store, std::move(api), std::move(kept), false));
}

void markNotificationsRead(WorkspaceStore &store, const QString &id)
{
    // An id already read changes nothing and sends nothing.
    if (store.readNotifications().contains(id))
        return;
    QSet<QString> read = store.readNotifications();
    read.insert(id);
    store.setReadNotifications(read);
    if (std::shared_ptr<CloudAPI> api = store.cloudAPI())
        startDetached(sendRead(&store, std::move(api), id));
}

void markActivitySeen(WorkspaceStore &store)
{
    // Whole seconds: 12.7 becomes 12.
    const double seen = std::floor(Clock::now().secondsSince1970());
    // Written as a negated comparison so that a NaN also returns; the seen instant only ever moves
    // forward.
    if (!(seen > store.activitySeenAt()))
        return;
    store.setActivitySeenAt(seen);
    if (std::shared_ptr<CloudAPI> api = store.cloudAPI())
        startDetached(sendSeen(&store, std::move(api), seen));
}

QStringList unsentDismissals(const WorkspaceStore &store)
{
    const DismissalOutbox *outbox = DismissalOutbox::find(store);
    return outbox ? outbox->unsent : QStringList{};
}

} // namespace NotificationState
