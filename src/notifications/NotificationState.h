#pragma once

#include <QString>
#include <QStringList>

class WorkspaceStore;

// The user's read, dismissed and seen state of the notification feed. Each
// operation changes the store at once and then tells the backend (cloud
// sessions only) in a task nobody waits for; the backend's replies only
// ever add ids and raise the seen instant, so the order in which requests
// arrive does not matter.
namespace NotificationState {

// The most ids one dismissal request carries.
inline constexpr qsizetype dismissSliceSize = 500;

// Removes the items from the feed. The new ids go to the backend in slices,
// one after the other. When a slice fails, it and the slices after it are
// kept and sent again after the next request of this session that succeeds.
void dismissNotifications(WorkspaceStore &store, const QStringList &ids);
// Marks one item read.
void markNotificationsRead(WorkspaceStore &store, const QString &id);
// Marks everything up to now (whole seconds) seen; never moves back.
void markActivitySeen(WorkspaceStore &store);

// Dismissed ids the backend has not been told of yet, oldest first.
[[nodiscard]] QStringList unsentDismissals(const WorkspaceStore &store);

} // namespace NotificationState
