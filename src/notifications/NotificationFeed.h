#pragma once

#include "model/Activity.h"
#include "model/Budget.h"
#include "model/Date.h"
#include "store/LedgerOrigin.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class WorkspaceStore;

// The budget (and budget group) a feed item belongs to.
struct FeedPlace {
    // Absent when the budget belongs to no group.
    std::optional<QString> groupName;
    // Without the group's "<group> · " prefix.
    QString budgetName;

    friend bool operator==(const FeedPlace &, const FeedPlace &) = default;
};

// One item of the notification feed. Ids are stable: the same event gives
// the same id on every build, so read and dismissed state can name it.
struct AppNotification {
    QString id;
    QString symbol;
    Date time;
    bool unread = false;
    QString title;
    // An HKD text shown beside the title.
    std::optional<QString> figure;
    std::optional<QString> detail;
    std::optional<FeedPlace> place;
    QString note;
    // Where a click on the item leads; absent: nowhere.
    std::optional<LedgerOrigin> location;

    friend bool operator==(const AppNotification &, const AppNotification &) = default;
};

// What the user is told about: review results of their own claims, payout
// batches owing them money, deadlines of their budgets and the backend's
// activity items, newest first.
namespace NotificationFeed {

// Items older than this (seconds) leave the feed.
inline constexpr double keptSeconds = 7776000;
// A budget's "closing soon" item appears this long (seconds) before its deadline.
inline constexpr double closingSoonSeconds = 259200;

// Builds the feed of the store as it is at `now`. Main thread; changes nothing.
[[nodiscard]] QList<AppNotification> build(const WorkspaceStore &store, const Date &now);

// The feed of the store's current state, built once per change of what it
// reads and again when the clock passes the next instant at which it reads
// otherwise: a deadline item's appearance, an item's 90 days, Hong Kong
// midnight (its "今天" and "昨天"). The badge and the screen share it. Main
// thread only.
[[nodiscard]] std::shared_ptr<const QList<AppNotification>> of(const WorkspaceStore &store);
// That next instant for the feed built at `now`.
[[nodiscard]] Date nextChange(const WorkspaceStore &store, const QList<AppNotification> &feed,
                              const Date &now);

[[nodiscard]] int unreadCount(const QList<AppNotification> &feed);

// The whole seconds since 2001 of `date`, halves away from zero; none for a
// time that is not finite or does not fit in 64 bits (such an event makes
// no item).
[[nodiscard]] std::optional<QString> notificationStamp(const Date &date);
// The instant of an activity's "createdAt"; none when it is not finite or
// lies outside the dates the workspace can hold.
[[nodiscard]] std::optional<Date> activityTime(double createdAt);

// The place of a budget: its group's name, and its name without the
// group's "<group> · " prefix.
[[nodiscard]] FeedPlace feedPlace(const WorkspaceStore &store, const Budget &budget);

// Text helpers of the feed's rows.
[[nodiscard]] QString activityLimitText(const std::optional<ActivityLimit> &limit);
[[nodiscard]] QString limitChangeText(const std::optional<ActivityLimit> &limit);
// "3月3日" in Hong Kong days.
[[nodiscard]] QString monthDayText(const Date &date);
// "09:05" today, "3月3日" this year, "2025年3月3日" before.
[[nodiscard]] QString notificationDateTimeText(const Date &date, const Date &now);
// "今天", "昨天" or "更早" (future days too).
[[nodiscard]] QString dayLabel(const Date &date, const Date &now);

} // namespace NotificationFeed
