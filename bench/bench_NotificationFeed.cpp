/*
 * Times the notification feed over a large generated workspace, once built from scratch and once
 * read from the store's shared copy for a redraw. feedStore reshapes a generated snapshot so every
 * budget, claim and activity belongs to the signed-in profile and falls within recent days. It
 * then writes the snapshot into a new store through WorkspaceRecordWriter and sets the activity
 * seen mark. Each benchmark builds its own store once, outside its timed loop.
 */
#include "WorkspaceGenerator.h"

#include "notifications/NotificationFeed.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Both the reserve and the loop that makes the activities use this count.
constexpr int activityCount = 5000;

// 20,000 claims over 200 budgets and 5,000 activities, all of them the
// signed-in user's and all within the feed's 90 days: every claim under
// review makes an item, every budget a deadline, every activity an item
// (a fifth of them in merged bursts).
std::unique_ptr<WorkspaceStore> feedStore()
{
    WorkspaceShape shape;
    shape.claims = 20000;
    shape.budgets = 200;
    shape.attachmentsPerClaim = 0;
    WorkspaceSnapshot snapshot = generateWorkspace(shape);
    const PayeeProfile me = snapshot.profile;
    const Date now = Clock::now();

    for (int b = 0; b < snapshot.budgets.size(); ++b) {
        Budget &budget = snapshot.budgets[b];
        // Adding the profile as a member of every budget and clearing both end markers keeps each
        // budget live and visible to the user.
        budget.memberIDs.append(me.accountID);
        budget.archived.reset();
        budget.endedEarlyAt.reset();
        // Deadlines spread over twenty days around now: b = 0 lands ten days ago, b = 10 today, b
        // = 19 nine days ahead, and b = 20 starts the cycle again.
        budget.deadline = now.addingSeconds((b % 20 - 10) * 86400.0);
        // Every fourth budget (0, 4, 8, …) was transferred to payout a day ago; the rest never
        // were.
        budget.transferredToPayoutAt =
            b % 4 == 0 ? std::optional<Date>(now.addingSeconds(-86400)) : std::nullopt;
    }
    for (int c = 0; c < snapshot.claims.size(); ++c) {
        Claim &claim = snapshot.claims[c];
        claim.payee = me;
        // Claim c is submitted c % 80 days back plus an hour, and its one review event (below) is
        // stamped exactly an hour later, so nothing is older than 79 days.
        claim.submittedAt = now.addingSeconds(-(c % 80) * 86400.0 - 3600);
        ClaimEvent reviewed;
        reviewed.date = now.addingSeconds(-(c % 80) * 86400.0);
        // The review text follows the generated status, with a third text for every status other
        // than approved or rejected.
        reviewed.action = claim.status == ClaimStatus::approved   ? QStringLiteral("Approved")
                          : claim.status == ClaimStatus::rejected ? QStringLiteral("Rejected")
                                                                  : QStringLiteral("待补件");
        // The whole history is replaced, so each claim carries exactly this one event.
        claim.history = QList<ClaimEvent>{reviewed};
    }

    // Eight kinds taken in turn by i % 8, though every fifth activity is forced to budget.joined
    // below (i = 5 would be budget.deadline, for example).
    static const char *const kinds[] = {
        "budget.joined", "budget.limit",    "claim.allowance", "claim.edited",
        "team.joined",   "budget.deadline", "payout.received", "memberGroup.joined",
    };
    QList<Activity> activities;
    activities.reserve(activityCount);
    const PayeeProfile &actor = snapshot.profile;
    for (int i = 0; i < activityCount; ++i) {
        const Budget &budget = snapshot.budgets[i % snapshot.budgets.size()];
        Activity a;
        a.kind = QString::fromLatin1(kinds[i % 8]);
        a.actorID = actor.accountID;
        // Five activities share each hour, going back from now: i = 0..4 are now, i = 4999 is 999
        // hours (about 41 days) ago.
        a.createdAt = now.secondsSince1970() - (i / 5) * 3600.0;
        a.budgetID = budget.id;
        a.budgetName = budget.name;
        if (i % 5 == 0) {
            a.kind = QStringLiteral("budget.joined");
            // Only the last byte varies, so the grouped activities share at most seven group IDs:
            // i = 0 and i = 35 both get byte 0.
            a.groupID = QUuid(0x1234, 0, 0, 0, 0, 0, 0, 0, 0, 0, quint8(i % 7));
            a.groupName = QStringLiteral("Group");
        }
        a.fromAmount = Decimal(100);
        a.toAmount = Decimal(90);
        a.fromDate = budget.deadline;
        a.toDate = budget.deadline.addingSeconds(86400);
        activities.append(a);
    }

    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    WorkspaceRecordWriter writer(*store);
    writer.setProfile(snapshot.profile);
    writer.setBudgets(snapshot.budgets);
    writer.setGroups(snapshot.groups.value_or(QList<BudgetGroup>{}));
    writer.setClaims(snapshot.claims);
    writer.setActivities(activities);
    // The seen mark sits three days back, so the activities, which reach about 41 days back, fall
    // on both sides of it.
    store->setActivitySeenAt(Clock::now().secondsSince1970() - 86400 * 3);
    return store;
}

// One change of the store: the whole feed built again.
void BM_NotificationFeedAfterAChange(benchmark::State &state)
{
    const auto store = feedStore();
    qsizetype items = 0;
    for (auto _ : state) {
        // The feed is rebuilt on every round, and its unread count is passed to DoNotOptimize so
        // that count is worked out too.
        const QList<AppNotification> feed = NotificationFeed::build(*store, Clock::now());
        items = feed.size();
        benchmark::DoNotOptimize(NotificationFeed::unreadCount(feed));
    }
    // Only the last round's size is reported, which is the same each round because the store never
    // changes.
    state.counters["items"] = double(items);
}
BENCHMARK(BM_NotificationFeedAfterAChange)->Unit(benchmark::kMillisecond);

// A redraw of the badge or the page without a change: the shared feed.
void BM_NotificationBadgeOnRedraw(benchmark::State &state)
{
    const auto store = feedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(NotificationFeed::unreadCount(*NotificationFeed::of(*store)));
}
BENCHMARK(BM_NotificationBadgeOnRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object outlives every benchmark, including each store they build.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
