/*
 * Builds the notification feed for the signed-in account from a WorkspaceStore: review decisions
 * on the user's claims, payout batches moved to payout, budget deadlines and activity records,
 * each turned into an AppNotification whose id is built from its source's UUID and, for some
 * sources, a time stamp. build() makes the shared lookups once and passes them, with one
 * Collector, through the four add functions, which drop dismissed and too-old items before any
 * text is made, and then sorts the result newest first. of() keeps the built feed in a FeedCache
 * child of the store; store signals clear it, and it is rebuilt when the store's lists are
 * replaced or the clock reaches nextChange(). The remaining helpers format limits, dates and day
 * labels in Hong Kong time.
 */
#include "notifications/NotificationFeed.h"

#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/Json.h"
#include "model/PeopleRules.h"
#include "model/ServerTime.h"
#include "payouts/PayoutFigures.h"
#include "store/WorkspaceStore.h"

#include <QHash>
#include <QObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace NotificationFeed {

namespace {

// The largest magnitude (seconds) that still converts to a 64-bit integer.
constexpr double int64Limit = 9.2e18;

// The whole seconds of a stamp; none when they do not fit in 64 bits.
std::optional<qint64> stampSeconds(const Date &date)
{
    // Rounds to the nearest whole second, halves away from zero: 1.5 gives 2 and -1.5 gives -2.
    const double seconds = std::round(date.secondsSinceReferenceDate());
    // isfinite is needed because NaN would pass the size test, as every comparison with NaN is
    // false; 9.2e18 sits just under 2^63, about 9.22e18, so the cast below stays in range.
    if (!std::isfinite(seconds) || std::abs(seconds) >= int64Limit)
        return std::nullopt;
    return static_cast<qint64>(seconds);
}

// "<prefix><UUID>:<stamp>" (no stamp: "<prefix><UUID>") with the UUID in
// upper case, as Json::uuidText writes it, built in one allocation.
QString stampedID(QLatin1StringView prefix, const QUuid &id, std::optional<qint64> stamp)
{
    // Upper-case digits so the ids match Json::uuidText character for character.
    static constexpr char digits[] = "0123456789ABCDEF";
    // 24 bytes hold any 64-bit number in decimal, the longest being the 20 characters of the most
    // negative value with its sign, so to_chars cannot run out of room.
    char number[24];
    const char *end = number;
    if (stamp)
        end = std::to_chars(number, number + sizeof number, *stamp).ptr;
    // 36 is the UUID's 32 hex digits plus its 4 hyphens; a stamp adds the colon and its digits.
    // Example: prefix "review:" (7) and stamp 12345 (5 digits) give 7 + 36 + 1 + 5 = 49.
    const qsizetype length = prefix.size() + 36 + (stamp ? 1 + (end - number) : 0);
    // Left uninitialized because every position is written below; the length above must match the
    // writes exactly, or unwritten characters would stay in the string.
    QString text(length, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (char c : prefix)
        *out++ = char16_t(c);
    // Writes `count` hex digits from the most significant nibble down, padding with zeros: data2 =
    // 0x1A with count 4 writes "001A".
    const auto hex = [&](quint64 value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4)
            *out++ = char16_t(digits[(value >> shift) & 0xF]);
    };
    hex(id.data1, 8);
    *out++ = u'-';
    hex(id.data2, 4);
    *out++ = u'-';
    hex(id.data3, 4);
    *out++ = u'-';
    // The 8-4-4-4-12 layout: the first two bytes of data4 make the fourth group, the remaining six
    // the last twelve digits.
    hex(id.data4[0], 2);
    hex(id.data4[1], 2);
    *out++ = u'-';
    for (int i = 2; i < 8; ++i)
        hex(id.data4[i], 2);
    if (stamp) {
        *out++ = u':';
        for (const char *c = number; c != end; ++c)
            *out++ = char16_t(*c);
    }
    return text;
}

// The bare 36-character UUID, no braces, upper case; used for activity ids and merge keys.
QString uuidText(const QUuid &id)
{
    return stampedID(QLatin1StringView(), id, std::nullopt);
}

// A place in the app a feed item opens: `page`, on the budget `openID`.
LedgerOrigin placeOn(WorkspacePage page, const std::optional<QUuid> &openID)
{
    LedgerOrigin origin;
    origin.page = page;
    origin.openID = openID;
    return origin;
}

// Collects items, dropping at once what the post-pass would drop anyway, so
// that old and dismissed items cost no texts.
class Collector {
public:
    // m_dismissed and m_read are references, so the store must outlive the Collector. m_seen is
    // the time the user last viewed the activity list, and m_oldest the earliest time an item may
    // have and still be kept.
    Collector(const WorkspaceStore &store, const Date &now)
        : m_dismissed(store.dismissedNotifications())
        , m_read(store.readNotifications())
        , m_seen(Date::fromSecondsSince1970(store.activitySeenAt()))
        , m_oldest(now.addingSeconds(-keptSeconds))
    {
        // At most one item per claim and activity and two per budget.
        m_items.reserve(store.claims().size() + 2 * store.budgets().size() +
                        store.activities().size());
    }

    // Whether an item with this id and time stays in the feed.
    [[nodiscard]] bool keeps(const QString &id, const Date &time) const
    {
        // Only items strictly older than m_oldest go, so an item exactly keptSeconds old stays.
        // Dismissal matches the id string exactly, so any change in how ids are built brings
        // dismissed items back.
        return !m_dismissed.contains(id) && !(time < m_oldest);
    }

    // Starts an item (its first five fields) that keeps() accepted.
    AppNotification &add(QString id, QString symbol, const Date &time, QString title)
    {
        AppNotification item;
        // An item exactly at the seen time counts as read; a newer one is unread unless its id was
        // marked read on its own.
        item.unread = time > m_seen && !m_read.contains(id);
        item.id = std::move(id);
        item.symbol = std::move(symbol);
        item.time = time;
        item.title = std::move(title);
        m_items.append(std::move(item));
        // The reference points into m_items and is only good until the next add(), since an append
        // may move the list's storage; callers finish the item first.
        return m_items.last();
    }

    // Moves the list out, leaving the Collector empty.
    QList<AppNotification> take() { return std::move(m_items); }

private:
    const QSet<QString> &m_dismissed;
    const QSet<QString> &m_read;
    Date m_seen;
    Date m_oldest;
    QList<AppNotification> m_items;
};

// Lookups built once per feed.
struct Lookups {
    // Pointers into store.budgets(); they stay good only while that list is not replaced during
    // the build.
    QHash<QUuid, const Budget *> budgets;
    // Full names by account id, first person of allProfiles() winning.
    QHash<QUuid, QString> actorNames;
    // Names are gathered only when the first named actor is needed, so a feed without such
    // activities never scans allProfiles().
    bool actorNamesBuilt = false;
    // The user's payout positions by batch id.
    QHash<QUuid, MyBatchPayout> payouts;
    // Places by budget id, each worked out once.
    QHash<QUuid, FeedPlace> places;

    // Works out feedPlace() once per budget id. The returned reference lives in the hash, which a
    // later insert may rehash, so callers copy it before the next call.
    const FeedPlace &placeOf(const WorkspaceStore &store, const Budget &budget)
    {
        auto found = places.find(budget.id);
        if (found == places.end())
            found = places.insert(budget.id, feedPlace(store, budget));
        return *found;
    }
};

// One item per claim paid to the user whose status is a decision (approved, rejected or changes
// requested), dated by the newest history entry that records that same decision.
void addReviewResults(const WorkspaceStore &store, Lookups &lookups, Collector &items)
{
    const QUuid me = store.profile().accountID;
    for (const Claim &claim : store.claims()) {
        if (claim.payee.accountID != me)
            continue;
        QString symbol;
        QString title;
        // Any other status hits `continue`, which inside the switch moves on to the next claim.
        switch (claim.status) {
        case ClaimStatus::approved:
            symbol = u"doc.checkmark"_s;
            title = u"报销单已通过"_s;
            break;
        case ClaimStatus::rejected:
            symbol = u"doc.xmark"_s;
            title = u"报销单未通过"_s;
            break;
        case ClaimStatus::changesRequested:
            symbol = u"doc.pencil"_s;
            title = u"报销单需要补件"_s;
            break;
        default:
            continue;
        }
        std::optional<Date> time;
        if (claim.history) {
            // Walks the history from the end so the latest matching decision wins: approved, then
            // rejected, then approved again dates the item at the second approval.
            for (auto it = claim.history->crbegin(); it != claim.history->crend(); ++it) {
                const QString &action = it->action;
                // The decisions this app records carry the Chinese titles;
                // records from elsewhere may carry the stored status names.
                const bool matches =
                    claim.status == ClaimStatus::approved
                        ? action == u"已通过"_s || action == "Approved"_L1
                    : claim.status == ClaimStatus::rejected
                        ? action == u"未通过"_s || action == "Rejected"_L1
                        : action == u"待补件"_s || action == "Changes Requested"_L1;
                if (matches) {
                    time = it->date;
                    break;
                }
            }
        }
        // Without a matching history entry the submission time stands in; a claim with neither
        // makes no item.
        if (!time)
            time = claim.submittedAt;
        if (!time)
            continue;
        const std::optional<qint64> stamp = stampSeconds(*time);
        if (!stamp)
            continue;
        // The decision time is part of the id, so a decision recorded at a new time makes a new
        // id, and a new unread item, even if the earlier one was dismissed or read.
        QString id = stampedID("review:"_L1, claim.id, *stamp);
        // Checked before the note, figure and place are worked out, so dropped items cost no
        // formatting.
        if (!items.keeps(id, *time))
            continue;
        // The reviewer's note is added to the title only for rejections and requests for changes;
        // the id does not depend on it.
        if (claim.status != ClaimStatus::approved && !claim.reviewNote.isEmpty())
            title += u"："_s + claim.reviewNote;
        AppNotification &item = items.add(std::move(id), symbol, *time, title);
        if (claim.status == ClaimStatus::approved)
            item.figure = formatHKD(effectiveHKDAmount(claim));
        item.note = resolvedCategory(claim);
        // A claim whose budget is not in the store still appears, without place or location.
        if (const Budget *budget = lookups.budgets.value(claim.budgetID)) {
            item.place = lookups.placeOf(store, *budget);
            item.location = placeOn(WorkspacePage::overview, budget->id);
        }
    }
}

// One item per batch in which the user is owed more than zero, dated when the budget was moved to
// payout.
void addPayoutBatches(const WorkspaceStore &store, const QList<MyBatchPayout> &payouts,
                      Lookups &lookups, Collector &items)
{
    for (const MyBatchPayout &entry : payouts) {
        const Budget &budget = entry.budget;
        if (!budget.transferredToPayoutAt || !(entry.due > Decimal(0)))
            continue;
        const Date time = *budget.transferredToPayoutAt;
        const std::optional<qint64> stamp = stampSeconds(time);
        if (!stamp)
            continue;
        QString id = stampedID("transfer:"_L1, budget.id, *stamp);
        if (!items.keeps(id, time))
            continue;
        AppNotification &item = items.add(std::move(id), u"banknote"_s, time, u"已转入待发放"_s);
        item.figure = formatHKD(entry.due);
        item.place = lookups.placeOf(store, budget);
        // Anything received that reaches the amount due counts as fully arrived; less means still
        // waiting.
        item.note = entry.received < entry.due ? u"等待到账"_s : u"已全部到账"_s;
        item.location = placeOn(WorkspacePage::payouts, budget.id);
    }
}

// For each budget the user belongs to that is neither archived nor ended early: a "closing soon"
// item once the closing window has opened, and a "closed" item once the deadline has passed.
void addDeadlines(const WorkspaceStore &store, const Date &now, Lookups &lookups, Collector &items)
{
    const QUuid me = store.profile().accountID;
    for (const Budget &budget : store.budgets()) {
        if (!budget.memberIDs.contains(me) || budget.archived.value_or(false) ||
            budget.endedEarlyAt)
            continue;
        // The soon item is dated at the start of the window, not at now, so it sorts where the
        // window opened.
        const Date soon = budget.deadline.addingSeconds(-closingSoonSeconds);
        if (now < soon)
            continue;
        // Both ids carry the deadline's stamp, so moving the deadline yields fresh items that the
        // old dismissals do not cover.
        const std::optional<qint64> stamp = stampSeconds(budget.deadline);
        if (!stamp)
            continue;
        const auto fill = [&](AppNotification &item) {
            item.place = lookups.placeOf(store, budget);
            item.location = placeOn(WorkspacePage::overview, budget.id);
        };
        QString soonID = stampedID("soon:"_L1, budget.id, *stamp);
        // The soon item stays after the deadline passes, so both items can appear together.
        if (items.keeps(soonID, soon)) {
            AppNotification &item =
                items.add(std::move(soonID), u"calendar.clock"_s, soon, u"预算即将截止"_s);
            item.note = u"截止 "_s + formatDateTime(budget.deadline);
            fill(item);
        }
        if (now < budget.deadline)
            continue;
        QString closedID = stampedID("closed:"_L1, budget.id, *stamp);
        if (items.keeps(closedID, budget.deadline)) {
            AppNotification &item = items.add(std::move(closedID), u"calendar.xmark"_s,
                                              budget.deadline, u"预算已截止"_s);
            item.note = u"不再接受新的报销单"_s;
            fill(item);
        }
    }
}

// Bursts of like budget activities (one action over every batch of a
// batched budget) share a key and make one item.
QString mergeKey(const Activity &activity)
{
    // Only budget.joined and budget.admin records carrying a group id merge. The key is kind,
    // group UUID, actor UUID (empty when there is none) and the whole minute of createdAt; minutes
    // are counted from zero, not from each record, so records at 120.5 s and 170 s merge (minute
    // 2) while 179.9 s and 180.0 s do not.
    const bool merges = activity.groupID &&
                        (activity.kind == "budget.joined"_L1 || activity.kind == "budget.admin"_L1);
    // Every other record keys by its own id and so never merges.
    if (!merges)
        return uuidText(activity.id);
    const QString actor = activity.actorID ? uuidText(*activity.actorID) : QString();
    // activityTime() accepted createdAt, so the minute fits easily.
    const auto minute = static_cast<qint64>(std::trunc(activity.createdAt / 60));
    return activity.kind + uuidText(*activity.groupID) + actor + QString::number(minute);
}

// Strips `prefix` only when the name starts with it: "Trip · March" with prefix "Trip · " gives
// "March".
QString withoutPrefix(const QString &name, const QString &prefix)
{
    return name.startsWith(prefix) ? name.mid(prefix.size()) : name;
}

// Two passes: the first groups records by mergeKey in store order, keeping the first record and a
// count; the second turns each group into one item built from that first record.
void addActivities(const WorkspaceStore &store, Lookups &lookups, Collector &items)
{
    // The group's first record gives the item its id, time and texts; later records only raise
    // count.
    struct Group {
        const Activity *first;
        Date time;
        int count;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> byKey;
    groups.reserve(store.activities().size());
    byKey.reserve(store.activities().size());
    for (const Activity &activity : store.activities()) {
        // A time the workspace cannot hold would only break the arithmetic
        // below; such a record is left out, the rest of the feed stays.
        const std::optional<Date> time = activityTime(activity.createdAt);
        // Records whose time cannot be held are skipped before grouping, so they neither form nor
        // join a group.
        if (!time)
            continue;
        const QString key = mergeKey(activity);
        const auto found = byKey.constFind(key);
        if (found != byKey.cend()) {
            // Later members of a group add only to the count; their own ids play no part, so
            // dismissing the item dismisses the first record's id.
            ++groups[*found].count;
            continue;
        }
        byKey.insert(key, groups.size());
        groups.append({&activity, *time, 1});
    }

    const QUuid me = store.profile().accountID;
    // Records without an actor, or with an actor not found among the profiles, get the generic
    // administrator title.
    const auto actorName = [&](const std::optional<QUuid> &actorID) -> QString {
        if (!actorID)
            return u"管理员"_s;
        if (!lookups.actorNamesBuilt) {
            // When an account id repeats, the first profile's name is kept.
            for (const PayeeProfile &person : store.allProfiles()) {
                if (!lookups.actorNames.contains(person.accountID))
                    lookups.actorNames.insert(person.accountID, fullName(person));
            }
            lookups.actorNamesBuilt = true;
        }
        const auto found = lookups.actorNames.constFind(*actorID);
        return found == lookups.actorNames.cend() ? u"管理员"_s : *found;
    };

    for (const Group &group : std::as_const(groups)) {
        const Activity &a = *group.first;
        const QString &kind = a.kind;
        QString id = uuidText(a.id);
        // The group is kept or dropped on its first record's id and time.
        if (!items.keeps(id, group.time))
            continue;
        const auto byLine = [&](const QString &verb) {
            return u"由 "_s + actorName(a.actorID) + u' ' + verb;
        };
        std::optional<FeedPlace> place;
        if (a.budgetID) {
            FeedPlace p;
            p.groupName = a.groupName;
            // Two or more merged records show a count of budgets in place of a name; one record
            // shows its budget name with the leading "<group> · " removed.
            p.budgetName = group.count >= 2
                               ? QString::number(group.count) + u" 笔预算"_s
                               : withoutPrefix(a.budgetName.value_or(QString()),
                                               a.groupName.value_or(QString()) + u" · "_s);
            place = p;
        }
        const Budget *budget = a.budgetID ? lookups.budgets.value(*a.budgetID) : nullptr;
        // Links go to the budget only while the user is still a member; the administrator link
        // goes to the budgets page if the user administers it, and otherwise falls back to the
        // member link.
        std::optional<LedgerOrigin> member;
        if (budget && budget->memberIDs.contains(me))
            member = placeOn(WorkspacePage::overview, budget->id);
        std::optional<LedgerOrigin> administrator = member;
        if (budget && budget->administratorIDs.contains(me))
            administrator = placeOn(WorkspacePage::budgets, budget->id);
        const QString teamName = a.teamName.value_or(u"团队"_s);
        const QString memberGroupName = a.memberGroupName.value_or(u"成员组"_s);
        const bool admin = a.admin.value_or(false);

        QString title;
        QString symbol;
        std::optional<QString> detail;
        QString note;
        std::optional<QString> figure;
        std::optional<LedgerOrigin> location;
        // Team and member-group items clear `placed` below, so their item gets no place even when
        // the record has a budget.
        bool placed = true;
        if (kind == "team.joined"_L1) {
            title = u"你已加入团队"_s;
            symbol = u"building.2"_s;
            detail = teamName;
            if (a.memberGroupName)
                note = u"成员组 "_s + *a.memberGroupName + u"，"_s;
            note += byLine(u"同意"_s);
            placed = false;
        } else if (kind == "team.rejected"_L1) {
            title = u"加入申请未通过"_s;
            symbol = u"building.2"_s;
            detail = teamName;
            note = byLine(u"处理"_s);
            placed = false;
        } else if (kind == "team.admin"_L1 || kind == "team.adminRemoved"_L1) {
            title = kind == "team.admin"_L1 ? u"你已成为团队管理员"_s : u"你不再是团队管理员"_s;
            symbol = u"building.2"_s;
            detail = teamName;
            note = byLine(u"设置"_s);
            placed = false;
        } else if (kind == "team.removed"_L1) {
            title = u"你已被移出团队"_s;
            symbol = u"building.2"_s;
            detail = teamName;
            note = byLine(u"操作"_s);
            placed = false;
        } else if (kind == "memberGroup.joined"_L1 || kind == "memberGroup.admin"_L1) {
            // A join recorded with the admin flag reads as becoming an administrator.
            const bool becameAdmin = kind == "memberGroup.admin"_L1 || admin;
            title = becameAdmin ? u"你已成为成员组管理员"_s : u"你已加入成员组"_s;
            symbol = u"person.2"_s;
            detail = memberGroupName;
            note = byLine(becameAdmin ? u"设置"_s : u"添加"_s);
            placed = false;
            location = placeOn(WorkspacePage::people, std::nullopt);
        } else if (kind == "budget.joined"_L1) {
            title = admin ? u"你已成为预算管理员"_s : u"你已加入预算"_s;
            symbol = u"wallet.bifold"_s;
            note = activityLimitText(a.limit);
            location = admin ? administrator : member;
        } else if (kind == "budget.left"_L1) {
            title = u"你已被移出预算"_s;
            symbol = u"wallet.bifold"_s;
            note = u"已有报销记录保留"_s;
            location = member;
        } else if (kind == "budget.admin"_L1) {
            title = u"你已成为预算管理员"_s;
            symbol = u"wallet.bifold"_s;
            note = byLine(u"设置"_s);
            location = administrator;
        } else if (kind == "budget.adminRemoved"_L1) {
            title = u"你不再是预算管理员"_s;
            symbol = u"wallet.bifold"_s;
            note = byLine(u"设置"_s);
            location = member;
        } else if (kind == "budget.limit"_L1 || kind == "group.limit"_L1) {
            const bool isGroup = kind == "group.limit"_L1;
            title = isGroup ? u"你的预算组额度已调整"_s : u"你的额度已调整"_s;
            symbol = isGroup ? u"link"_s : u"wallet.bifold"_s;
            note = limitChangeText(a.fromLimit) + u" → "_s + limitChangeText(a.toLimit);
            if (isGroup) {
                // A group-limit change shows only the group's name and links nowhere.
                place = FeedPlace{a.groupName, QString()};
            } else {
                location = member;
            }
        } else if (kind == "claim.allowance"_L1) {
            title = u"核定金额已调整"_s;
            symbol = u"doc.text"_s;
            // The before-and-after note needs both amounts; the figure needs only the new one.
            if (a.fromAmount && a.toAmount)
                note = u"原核定 "_s + formatHKD(*a.fromAmount) + u" → 新核定 "_s +
                       formatHKD(*a.toAmount);
            if (a.toAmount)
                figure = formatHKD(*a.toAmount);
            location = member;
        } else if (kind == "claim.edited"_L1) {
            title = u"报销单已被管理员修改"_s;
            symbol = u"doc.pencil"_s;
            if (a.category)
                note = *a.category + u"，"_s;
            note += a.changes.value_or(QString());
            location = member;
        } else if (kind == "budget.ended"_L1) {
            title = u"预算已提前结束"_s;
            symbol = u"calendar.xmark"_s;
            note = byLine(u"操作"_s);
            location = member;
        } else if (kind == "budget.reopened"_L1) {
            title = u"预算已恢复收集"_s;
            symbol = u"calendar.checkmark"_s;
            if (a.deadline)
                note = u"截止 "_s + formatDateTime(*a.deadline);
            location = member;
        } else if (kind == "budget.deadline"_L1) {
            title = u"截止时间已修改"_s;
            symbol = u"calendar"_s;
            if (a.fromDate && a.toDate)
                note = monthDayText(*a.fromDate) + u" → "_s + monthDayText(*a.toDate);
            location = member;
        } else if (kind == "payout.received"_L1) {
            title = u"到账"_s;
            symbol = u"banknote"_s;
            if (a.budgetID) {
                // Looks up the user's payout position by the record's budget id, the same key the
                // payouts lookup was filled under in build().
                const auto found = lookups.payouts.constFind(*a.budgetID);
                if (found != lookups.payouts.cend())
                    note = u"应到 "_s + formatHKD(found->due) + u"，已到 "_s +
                           formatHKD(found->received);
                location = placeOn(WorkspacePage::payouts, *a.budgetID);
            }
            if (a.amount)
                figure = formatHKD(*a.amount);
        } else {
            // Unknown kinds make no item.
            continue;
        }
        AppNotification &item = items.add(std::move(id), symbol, group.time, title);
        item.detail = detail;
        item.figure = figure;
        item.place = placed ? place : std::nullopt;
        item.note = note;
        item.location = location;
    }
}

// Drops the cached feed when a field it reads changes.
class FeedCache : public QObject {
public:
    // Parented to the store, so it is deleted with it, and found again under a fixed object name;
    // any of the listed signals drops the built feed.
    explicit FeedCache(WorkspaceStore &store)
        : QObject(&store)
    {
        setObjectName(objectNameText());
        for (auto signal : {&WorkspaceStore::profileChanged, &WorkspaceStore::claimsChanged,
                            &WorkspaceStore::budgetsChanged, &WorkspaceStore::groupsChanged,
                            &WorkspaceStore::membersChanged, &WorkspaceStore::activitiesChanged,
                            &WorkspaceStore::activitySeenAtChanged,
                            &WorkspaceStore::dismissedNotificationsChanged,
                            &WorkspaceStore::readNotificationsChanged})
            connect(&store, signal, this, [this] { feed.reset(); });
    }
    static QString objectNameText() { return u"notificationFeedCache"_s; }

    // A shared pointer to a const list: callers still holding a feed keep it unchanged when the
    // cache drops or replaces it.
    std::shared_ptr<const QList<AppNotification>> feed;
    Date builtAt;
    // The first instant at which the feed built at `builtAt` may read
    // otherwise with nothing in the store changed.
    Date validUntil;
    // The lists the feed was built from: a list the store replaces has
    // storage of its own, so a slot that runs before ours still sees the
    // change.
    const void *claims = nullptr;
    const void *budgets = nullptr;
    const void *activities = nullptr;
};

} // namespace

// Builds the feed at `now` from scratch, without the cache.
QList<AppNotification> build(const WorkspaceStore &store, const Date &now)
{
    Lookups lookups;
    lookups.budgets.reserve(store.budgets().size());
    // When budget ids repeat, the first budget wins, here and in the payouts lookup below.
    for (const Budget &budget : store.budgets()) {
        if (!lookups.budgets.contains(budget.id))
            lookups.budgets.insert(budget.id, &budget);
    }
    const QList<MyBatchPayout> payouts =
        PayoutIndex::of(store)->myBatchPayouts(store.profile().accountID);
    for (const MyBatchPayout &entry : payouts) {
        if (!lookups.payouts.contains(entry.budget.id))
            lookups.payouts.insert(entry.budget.id, entry);
    }

    Collector items(store, now);
    // The order of these calls fixes the collection order, which decides between items with equal
    // times.
    addReviewResults(store, lookups, items);
    addPayoutBatches(store, payouts, lookups, items);
    addDeadlines(store, now, lookups, items);
    addActivities(store, lookups, items);

    // Sorted by time through an index, so each item moves once; equal
    // times keep their collection order.
    QList<AppNotification> collected = items.take();
    // Pairs of time and index sorted newest first: times 5, 9, 5 at indexes 0, 1, 2 give (9,1),
    // (5,0), (5,2).
    std::vector<std::pair<double, qsizetype>> order;
    order.reserve(size_t(collected.size()));
    for (qsizetype i = 0; i < collected.size(); ++i)
        order.emplace_back(collected.at(i).time.secondsSinceReferenceDate(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return b.first < a.first; });
    QList<AppNotification> feed;
    feed.reserve(collected.size());
    for (const auto &[time, index] : order)
        feed.append(std::move(collected[index]));
    return feed;
}

// Returns the earliest instant after `now` at which a rebuild could read differently with the
// store unchanged: the next Hong Kong midnight, an item's expiry, or a qualifying budget's window
// opening or deadline, whichever comes first.
Date nextChange(const WorkspaceStore &store, const QList<AppNotification> &feed, const Date &now)
{
    // The day labels and the times' texts turn at Hong Kong midnight.
    Date next = startOfHongKongDay(hongKongDay(now).addDays(1));
    // Only instants strictly after now count, and the earliest wins.
    const auto consider = [&](const Date &at) {
        if (now < at && at < next)
            next = at;
    };
    // An item leaves the feed the moment it is more than 90 days old.
    for (const AppNotification &item : feed)
        consider(
            Date(std::nextafter(item.time.addingSeconds(keptSeconds).secondsSinceReferenceDate(),
                                std::numeric_limits<double>::infinity())));
    // A budget's deadline items appear three days before and at the deadline.
    const QUuid me = store.profile().accountID;
    // The same filter as addDeadlines(); the two must stay in step, or deadline items would appear
    // late.
    for (const Budget &budget : store.budgets()) {
        if (!budget.memberIDs.contains(me) || budget.archived.value_or(false) ||
            budget.endedEarlyAt)
            continue;
        consider(budget.deadline.addingSeconds(-closingSoonSeconds));
        consider(budget.deadline);
    }
    return next;
}

std::shared_ptr<const QList<AppNotification>> of(const WorkspaceStore &store)
{
    // The cast is needed because the cache is kept as a child object of the store.
    auto &mutableStore = const_cast<WorkspaceStore &>(store);
    auto *cache = mutableStore.findChild<FeedCache *>(FeedCache::objectNameText(),
                                                      Qt::FindDirectChildrenOnly);
    if (!cache)
        cache = new FeedCache(mutableStore);
    const Date now = Clock::now();
    // Kept until the store changes or the clock reaches the next instant at
    // which the feed reads otherwise (or goes back before it was built).
    const bool current = cache->feed && cache->claims == store.claims().constData() &&
                         cache->budgets == store.budgets().constData() &&
                         cache->activities == store.activities().constData() &&
                         !(now < cache->builtAt) && now < cache->validUntil;
    if (!current) {
        // A new shared list replaces the old one rather than changing it, so copies already handed
        // out stay as they were.
        cache->feed = std::make_shared<const QList<AppNotification>>(build(store, now));
        cache->builtAt = now;
        cache->validUntil = nextChange(store, *cache->feed, now);
        cache->claims = store.claims().constData();
        cache->budgets = store.budgets().constData();
        cache->activities = store.activities().constData();
    }
    return cache->feed;
}

int unreadCount(const QList<AppNotification> &feed)
{
    // Counts the items whose unread flag is set.
    return int(std::count_if(feed.cbegin(), feed.cend(),
                             [](const AppNotification &item) { return item.unread; }));
}

std::optional<QString> notificationStamp(const Date &date)
{
    // The decimal whole seconds, rounded as in the ids' stamps, so a text made here equals the
    // stamp part of a stamped id.
    const std::optional<qint64> seconds = stampSeconds(date);
    if (!seconds)
        return std::nullopt;
    return QString::number(*seconds);
}

std::optional<Date> activityTime(double createdAt)
{
    // None when the server time cannot be held as a Date; addActivities() then leaves the record
    // out.
    return serverTimeDate(createdAt);
}

// A budget in a group shows the group's name and its own name without the "<group> · " prefix; a
// budget outside any group keeps its full name and has no group name.
FeedPlace feedPlace(const WorkspaceStore &store, const Budget &budget)
{
    FeedPlace place;
    place.budgetName = budget.name;
    if (const std::optional<BudgetGroup> group = store.groupContainingBudget(budget.id)) {
        place.groupName = group->name;
        place.budgetName = withoutPrefix(budget.name, group->name + u" · "_s);
    }
    return place;
}

QString activityLimitText(const std::optional<ActivityLimit> &limit)
{
    // No limit, or a limit without an amount, reads as unlimited only if flagged so, and otherwise
    // as still to be allocated; a limit with an amount and the unlimited flag also reads as
    // unlimited.
    if (!limit || !limit->amount)
        return limit && limit->unlimited ? u"不限额"_s : u"额度待分配"_s;
    if (limit->unlimited)
        return u"不限额"_s;
    return u"额度 "_s + formatHKD(*limit->amount);
}

QString limitChangeText(const std::optional<ActivityLimit> &limit)
{
    // Unlike activityLimitText(), the unlimited flag is checked before the amount, so an unlimited
    // limit without an amount reads as unlimited.
    if (!limit)
        return u"待分配"_s;
    if (limit->unlimited)
        return u"不限额"_s;
    if (!limit->amount)
        return u"待分配"_s;
    return formatHKD(*limit->amount);
}

QString monthDayText(const Date &date)
{
    const QDate day = hongKongDay(date);
    // Month and day of the Hong Kong calendar day, without zero padding.
    return u"%1月%2日"_s.arg(day.month()).arg(day.day());
}

QString notificationDateTimeText(const Date &date, const Date &now)
{
    // Today in Hong Kong shows hours and minutes; another day in the current year shows month and
    // day; a day in another year adds the year in front.
    const QDateTime local = date.toDateTime().toTimeZone(hongKongTimeZone());
    const QDate today = hongKongDay(now);
    if (local.date() == today)
        return QString::asprintf("%02d:%02d", local.time().hour(), local.time().minute());
    const QString monthDay = monthDayText(date);
    if (local.date().year() != today.year())
        return QString::number(local.date().year()) + u"年"_s + monthDay;
    return monthDay;
}

QString dayLabel(const Date &date, const Date &now)
{
    // Compares Hong Kong calendar days: today, the day before, or else the catch-all label.
    const QDate day = hongKongDay(date);
    const QDate today = hongKongDay(now);
    if (day == today)
        return u"今天"_s;
    if (day == today.addDays(-1))
        return u"昨天"_s;
    return u"更早"_s;
}

} // namespace NotificationFeed
