/*
 * Tests NotificationFeed, which turns a WorkspaceStore's claims, budgets and activity records into
 * a newest-first list of AppNotification items for the current user. Each test starts from a fresh
 * guest store with the clock pinned at noon Hong Kong time, one profile, one administrator, one
 * budget and one group, then writes records through WorkspaceRecordWriter and reads the feed
 * through build or the shared of. Checks cover item ids (a source prefix, the record's uuid and a
 * rounded seconds stamp), ordering and ties, texts per source and activity kind, read, seen and
 * dismissed state, the 90-day cut-off, merging of bursts, date labels, and how long the shared
 * feed stays valid.
 */
#include "app/WorkspaceWindowRules.h"
#include "model/Formatters.h"
#include "model/Json.h"
#include "notifications/NotificationFeed.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/WorkspaceFixtures.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Shorthand for decimal literals in test data; the text is assumed to parse.
Decimal dec(const char *text)
{
    return Decimal::fromString(QByteArray(text)).value();
}

// Hong Kong is UTC+8 all year.
Date hongKong(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Uses a fixed offset of eight hours rather than a named zone, so results don't depend on the
    // machine's zone settings.
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(8 * 3600)));
}

// Unwraps the stamp used inside item ids; the stamps test pins down its rounding.
QString stamp(const Date &date)
{
    return NotificationFeed::notificationStamp(date).value();
}

// Collects ids in feed order, so a whole ordering can be checked in one comparison.
QStringList ids(const QList<AppNotification> &feed)
{
    QStringList result;
    for (const AppNotification &item : feed)
        result << item.id;
    return result;
}

// A history entry with only an action text and a time. The action text decides whether the entry
// dates a review item.
ClaimEvent reviewEvent(const QString &action, const Date &date)
{
    ClaimEvent e;
    e.action = action;
    e.date = date;
    return e;
}

} // namespace

class TestNotificationFeed : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Opened on m_file in init and released in cleanup, before the pinned clock is cleared.
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_me;
    // Actor of the activities and a member of the workspace, so notes can show a name.
    PayeeProfile m_admin;
    Budget m_budget;
    BudgetGroup m_group;
    // The instant that init installs as Clock's now, so every relative time in the tests is
    // measured from it.
    Date m_now;

    // Builds from Clock::now(), which is m_now unless a test moves the clock.
    [[nodiscard]] QList<AppNotification> feed() const
    {
        return NotificationFeed::build(*m_store, Clock::now());
    }

    // A claim of the user with the given status and history, submitted five days (432000 s) before
    // now. A claim with an empty history is dated by this submission time.
    Claim reviewed(ClaimStatus status, QList<ClaimEvent> history, const QUuid &budgetID)
    {
        Claim claim = Fixtures::claim(m_me, budgetID, status);
        claim.amount = dec("100.005");
        claim.rate = Decimal(1);
        claim.history = std::move(history);
        claim.submittedAt = m_now.addingSeconds(-86400 * 5);
        return claim;
    }

    // An activity by the administrator on the test budget and group, created secondsAgo before
    // now. createdAt is a plain double of seconds, so tests can also store future, infinite or NaN
    // times in it.
    Activity activity(const QString &kind, double secondsAgo)
    {
        Activity a;
        a.kind = kind;
        a.createdAt = m_now.secondsSince1970() - secondsAgo;
        a.actorID = m_admin.accountID;
        a.budgetID = m_budget.id;
        a.budgetName = u"Travel · March"_s;
        a.groupID = m_group.id;
        a.groupName = u"Travel"_s;
        return a;
    }

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_NotificationFeed"_s); }

    // Every test gets a new file and store, so read, dismissed and seen state never carries over.
    void init()
    {
        m_now = hongKong(2026, 3, 10, 12);
        // The clock is pinned before the store opens, so anything the store stamps uses the test's
        // instant.
        Clock::setNow(m_now);
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"amy"_s);
        m_admin = Fixtures::person(u"boss"_s);
        // Mixed case on purpose. Notes in kindsTable expect each part with only its first letter
        // upper-case, first name first.
        m_admin.firstName = u"wANG"_s;
        m_admin.lastName = u"li"_s;
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        WorkspaceRecordWriter(*m_store).setMembers({m_admin});
        m_budget = Fixtures::budget(u"Travel · March"_s);
        // Deadline and activity items need the user to be a member; the deadlines test clears this
        // for its outsider row.
        m_budget.memberIDs = {m_me.accountID};
        // Thirty days out is beyond the three-day closing-soon window, so the base budget adds no
        // deadline item of its own.
        m_budget.deadline = m_now.addingSeconds(86400 * 30);
        m_group.id = QUuid::createUuid();
        m_group.name = u"Travel"_s;
        m_group.budgetIDs = {m_budget.id};
        WorkspaceRecordWriter(*m_store).setBudgets({m_budget});
        WorkspaceRecordWriter(*m_store).setGroups({m_group});
    }

    void cleanup()
    {
        m_store.reset();
        Clock::setNow(std::nullopt);
    }

    // With no budgets and no other records the feed is empty, and the badge count built from the
    // store is zero.
    void emptyStoreHasNoItems()
    {
        WorkspaceRecordWriter(*m_store).setBudgets({});
        QVERIFY(feed().isEmpty());
        QCOMPARE(WorkspaceWindowRules::unreadNotificationCount(*m_store), 0);
    }

    // Each source's id, title and figure, and the newest-first order in
    // which items of the same time keep their collection order.
    void idsAndOrder()
    {
        // Two approvals an hour apart, with a request for changes between them. The expected id
        // stamps the later approval, so the latest decision dates the item.
        const Date approvedFirst = m_now.addingSeconds(-7200);
        const Date approvedAgain = m_now.addingSeconds(-3600);
        Claim approved =
            reviewed(ClaimStatus::approved,
                     {reviewEvent(u"Approved"_s, approvedFirst),
                      reviewEvent(u"Changes Requested"_s, approvedFirst.addingSeconds(60)),
                      reviewEvent(u"Approved"_s, approvedAgain)},
                     m_budget.id);
        approved.allowedAmount = dec("80");
        // Points at a budget the store doesn't know, so the item has neither place nor location.
        Claim sentBack = reviewed(ClaimStatus::changesRequested,
                                  {reviewEvent(u"待补件"_s, approvedAgain)}, QUuid::createUuid());
        sentBack.reviewNote = u"缺发票"_s;
        // An empty history, so the expected id stamps the submission time instead.
        Claim rejected = reviewed(ClaimStatus::rejected, {}, m_budget.id);
        // Another person's claim and a draft must give no item; neither id appears in the expected
        // list.
        Claim others = Fixtures::claim(m_admin, m_budget.id, ClaimStatus::approved);
        others.history = QList<ClaimEvent>{reviewEvent(u"Approved"_s, approvedAgain)};
        Claim draft = reviewed(ClaimStatus::draft, {}, m_budget.id);
        // No submission time and no history leave nothing to date the item by, so it is left out.
        Claim noTime = reviewed(ClaimStatus::rejected, {}, m_budget.id);
        noTime.submittedAt.reset();
        WorkspaceRecordWriter(*m_store).setClaims(
            {approved, sentBack, rejected, others, draft, noTime});

        // A closed budget with money due in payout at the same time as the
        // approval; and a budget closing in two days.
        Budget closed = Fixtures::budget(u"Closed"_s);
        closed.memberIDs = {m_me.accountID};
        // Deadline and transfer to payout both fall at approvedAgain, so its closed and transfer
        // items tie in time with the approval.
        closed.deadline = approvedAgain;
        closed.transferredToPayoutAt = approvedAgain;
        // Approved ten days ago in the closed budget. Its 12.5 is also expected as the transfer
        // item's figure, being the only approved claim in that budget.
        Claim paid =
            reviewed(ClaimStatus::approved,
                     {reviewEvent(u"Approved"_s, m_now.addingSeconds(-86400 * 10))}, closed.id);
        paid.amount = dec("12.5");
        Budget soon = Fixtures::budget(u"Soon"_s);
        soon.memberIDs = {m_me.accountID};
        soon.deadline = m_now.addingSeconds(86400 * 2);
        WorkspaceRecordWriter(*m_store).setBudgets({m_budget, closed, soon});
        WorkspaceRecordWriter(*m_store).setClaims(
            {approved, sentBack, rejected, others, draft, noTime, paid});
        Activity joined = activity(u"budget.joined"_s, 3600);
        // With no group, this activity cannot merge with anything.
        joined.groupID.reset();
        WorkspaceRecordWriter(*m_store).setActivities({joined});

        // Expected ids are a source prefix, the record's uuid text, and the stamp of the time the
        // item is dated by.
        const QString approvedID =
            "review:"_L1 + Json::uuidText(approved.id) + u':' + stamp(approvedAgain);
        const QString sentBackID =
            "review:"_L1 + Json::uuidText(sentBack.id) + u':' + stamp(approvedAgain);
        const QString transferID =
            "transfer:"_L1 + Json::uuidText(closed.id) + u':' + stamp(approvedAgain);
        const QString closedID =
            "closed:"_L1 + Json::uuidText(closed.id) + u':' + stamp(approvedAgain);
        // The id stamps the deadline, yet the item sorts after the hour-old ones and before the
        // three-day-old one. That order matches it being timed when the three-day window opened, a
        // day before now.
        const QString soonID = "soon:"_L1 + Json::uuidText(soon.id) + u':' + stamp(soon.deadline);
        const QString closedSoonID =
            "soon:"_L1 + Json::uuidText(closed.id) + u':' + stamp(approvedAgain);
        const QString rejectedID =
            "review:"_L1 + Json::uuidText(rejected.id) + u':' + stamp(*rejected.submittedAt);
        const QString paidID =
            "review:"_L1 + Json::uuidText(paid.id) + u':' + stamp(m_now.addingSeconds(-86400 * 10));

        const QList<AppNotification> items = feed();
        // Newest first; at the same time: reviews, payout, deadline, activity.
        const QStringList expected{
            approvedID, sentBackID,   transferID, closedID, Json::uuidText(joined.id),
            soonID,     closedSoonID, rejectedID, paidID};
        QCOMPARE(ids(items), expected);

        const AppNotification &a = items.at(0);
        QCOMPARE(a.title, u"报销单已通过"_s);
        QCOMPARE(a.symbol, u"doc.checkmark"_s);
        // The figure is the allowed amount of 80, not the claimed 100.005.
        QCOMPARE(a.figure, std::optional<QString>(formatHKD(dec("80"))));
        // The place splits "Travel · March" into the group name and the budget name without the
        // group prefix.
        QCOMPARE(a.place, (std::optional<FeedPlace>(FeedPlace{u"Travel"_s, u"March"_s})));
        QCOMPARE(a.location->page, WorkspacePage::overview);
        QCOMPARE(a.location->openID, std::optional<QUuid>(m_budget.id));
        // The review note is appended to the title of a claim that was sent back.
        QCOMPARE(items.at(1).title, u"报销单需要补件：缺发票"_s);
        // Its budget is unknown: no place, no location.
        QVERIFY(!items.at(1).place && !items.at(1).location);
        // The transfer item opens the payouts page and carries the amount due.
        QCOMPARE(items.at(2).title, u"已转入待发放"_s);
        QCOMPARE(items.at(2).note, u"等待到账"_s);
        QCOMPARE(items.at(2).figure, std::optional<QString>(formatHKD(dec("12.5"))));
        QCOMPARE(items.at(2).location->page, WorkspacePage::payouts);
        QCOMPARE(items.at(3).note, u"不再接受新的报销单"_s);
        QCOMPARE(items.at(7).title, u"报销单未通过"_s);
        // Rounded HKD value without an allowed amount.
        QCOMPARE(items.at(8).figure, std::optional<QString>(formatHKD(dec("12.5"))));
        // The closing-soon note is a fixed prefix followed by the formatted deadline.
        QCOMPARE(items.at(5).note, u"截止 "_s + formatDateTime(soon.deadline));
        // Everything is newer than the seen instant 0, so all are unread.
        QCOMPARE(NotificationFeed::unreadCount(items), items.size());
    }

    // The decisions this app's reviewers record date their items, so a
    // decision made after the user last looked at the feed is news to them.
    void ownDecisionsDateTheReviewItem_data()
    {
        // Each row pairs a decision's action text with the claim status and the title expected for
        // it.
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("approved") << ClaimStatus::approved << u"已通过"_s << u"报销单已通过"_s;
        QTest::newRow("rejected") << ClaimStatus::rejected << u"未通过"_s << u"报销单未通过"_s;
        QTest::newRow("sent back")
            << ClaimStatus::changesRequested << u"待补件"_s << u"报销单需要补件"_s;
    }

    void ownDecisionsDateTheReviewItem()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(QString, action);
        QFETCH(QString, title);
        // Decided an hour ago. History also starts with a submission event, which must not be the
        // one that dates the item.
        const Date decided = m_now.addingSeconds(-3600);
        Claim claim = reviewed(status, {}, m_budget.id);
        claim.history = QList<ClaimEvent>{reviewEvent(u"提交报销单"_s, *claim.submittedAt),
                                          reviewEvent(action, decided)};
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        // Seen after the submission, before the decision.
        m_store->setActivitySeenAt(m_now.secondsSince1970() - 86400);

        const QList<AppNotification> items = feed();
        QCOMPARE(items.size(), 1);
        const AppNotification &item = items.first();
        QCOMPARE(item.title, title);
        QCOMPARE(item.id, "review:"_L1 + Json::uuidText(claim.id) + u':' + stamp(decided));
        QCOMPARE(item.time, decided);
        QVERIFY(item.unread);
    }

    // age and seenAgo are seconds before now for the activity and for the seen instant. "seen"
    // shows an item exactly at the seen instant counts as read. 7776000 s is 90 days: an item of
    // exactly that age stays, one a second older is dropped. Dismissal drops an item even if it is
    // also read. A future item stays unread.
    void postPass_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("seenAgo");
        QTest::addColumn<int>("expected"); // -1 dropped, 0 read, 1 unread
        QTest::newRow("kept unread") << 60.0 << false << false << 3600.0 << 1;
        QTest::newRow("dismissed") << 60.0 << true << false << 3600.0 << -1;
        QTest::newRow("dismissed and read") << 60.0 << true << true << 3600.0 << -1;
        QTest::newRow("opened") << 60.0 << false << true << 3600.0 << 0;
        QTest::newRow("seen") << 60.0 << false << false << 60.0 << 0;
        QTest::newRow("exactly 90 days") << 7776000.0 << false << false << 1e9 << 1;
        QTest::newRow("90 days and a second") << 7776001.0 << false << false << 1e9 << -1;
        QTest::newRow("future") << -86400.0 << false << false << 0.0 << 1;
    }
    void postPass()
    {
        QFETCH(double, age);
        QFETCH(bool, dismissed);
        QFETCH(bool, read);
        QFETCH(double, seenAgo);
        QFETCH(int, expected);
        Activity a = activity(u"budget.left"_s, age);
        const QString id = Json::uuidText(a.id);
        WorkspaceRecordWriter(*m_store).setActivities({a});
        // The read and dismissed sets are keyed by item id, which for an activity is its uuid
        // text.
        m_store->setActivitySeenAt(m_now.secondsSince1970() - seenAgo);
        if (dismissed)
            m_store->setDismissedNotifications({id});
        if (read)
            m_store->setReadNotifications({id});
        const QList<AppNotification> items = feed();
        if (expected < 0) {
            QVERIFY(items.isEmpty());
            return;
        }
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().unread, expected == 1);
    }

    // untilDeadline is seconds from now. 259200 s (three days) still gives a closing-soon item and
    // one second more gives none. A passed deadline gives both a closed and a closing-soon item.
    // Archived, ended-early or non-member budgets give nothing.
    void deadlines_data()
    {
        QTest::addColumn<double>("untilDeadline");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("prefixes");
        QTest::newRow("three days") << 259200.0 << QString() << QStringList{u"soon"_s};
        QTest::newRow("a second more") << 259201.0 << QString() << QStringList{};
        QTest::newRow("passed") << -1.0 << QString() << QStringList{u"closed"_s, u"soon"_s};
        QTest::newRow("archived") << -1.0 << u"archived"_s << QStringList{};
        QTest::newRow("ended early") << -1.0 << u"ended"_s << QStringList{};
        QTest::newRow("not a member") << -1.0 << u"outsider"_s << QStringList{};
    }
    void deadlines()
    {
        QFETCH(double, untilDeadline);
        QFETCH(QString, change);
        QFETCH(QStringList, prefixes);
        Budget budget = m_budget;
        budget.deadline = m_now.addingSeconds(untilDeadline);
        if (change == u"archived"_s)
            budget.archived = true;
        if (change == u"ended"_s)
            budget.endedEarlyAt = m_now.addingSeconds(-86400);
        if (change == u"outsider"_s)
            budget.memberIDs.clear();
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QStringList found;
        for (const AppNotification &item : feed())
            found << item.id.section(u':', 0, 0);
        QCOMPARE(found, prefixes);
    }

    void mergesActivitiesWithinAMinute()
    {
        // Three batches joined in one action (same group, actor, minute).
        const double minuteStart = std::floor(m_now.secondsSince1970() / 60) * 60 - 600;
        QList<Activity> burst;
        for (int i = 0; i < 3; ++i) {
            Activity a = activity(u"budget.joined"_s, 0);
            a.createdAt = minuteStart + i * 10;
            a.budgetName = u"Travel · Batch %1"_s.arg(i + 1);
            burst << a;
        }
        WorkspaceRecordWriter(*m_store).setActivities(burst);
        QList<AppNotification> items = feed();
        QCOMPARE(items.size(), 1);
        // The merged item keeps the first activity's id, and its place shows the group with a
        // count of the merged budgets instead of a budget name.
        QCOMPARE(items.first().id, Json::uuidText(burst.first().id));
        QCOMPARE(items.first().place,
                 (std::optional<FeedPlace>(FeedPlace{u"Travel"_s, u"3 笔预算"_s})));
        QCOMPARE(items.first().note, u"额度待分配"_s);

        // One minute apart: three items, each with its own batch name.
        for (int i = 0; i < 3; ++i)
            burst[i].createdAt = minuteStart + i * 60;
        WorkspaceRecordWriter(*m_store).setActivities(burst);
        items = feed();
        QCOMPARE(items.size(), 3);
        // Newest first puts batch 1 last, and its place drops the group prefix from the budget
        // name.
        QCOMPARE(items.last().place->budgetName, u"Batch 1"_s);

        // Without a group nothing merges.
        for (int i = 0; i < 3; ++i) {
            burst[i].createdAt = minuteStart;
            burst[i].groupID.reset();
        }
        WorkspaceRecordWriter(*m_store).setActivities(burst);
        QCOMPARE(feed().size(), 3);
    }

    // One row per activity kind: expected title, symbol, note, page (−1 for no location) and
    // whether a place is set. Team kinds have neither place nor location. Member-group kinds open
    // the people page. Budget and claim kinds open the overview. A group limit has a place but no
    // location. A received payout opens payouts with an empty note.
    void kindsTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("page"); // -1: no location
        QTest::addColumn<bool>("placed");
        const int none = -1;
        using enum WorkspacePage;
        QTest::newRow("team.joined") << u"team.joined"_s << u"你已加入团队"_s << u"building.2"_s
                                     << u"成员组 Design，由 Wang Li 同意"_s << none << false;
        QTest::newRow("team.rejected") << u"team.rejected"_s << u"加入申请未通过"_s
                                       << u"building.2"_s << u"由 Wang Li 处理"_s << none << false;
        QTest::newRow("team.admin") << u"team.admin"_s << u"你已成为团队管理员"_s << u"building.2"_s
                                    << u"由 Wang Li 设置"_s << none << false;
        QTest::newRow("team.adminRemoved")
            << u"team.adminRemoved"_s << u"你不再是团队管理员"_s << u"building.2"_s
            << u"由 Wang Li 设置"_s << none << false;
        QTest::newRow("team.removed") << u"team.removed"_s << u"你已被移出团队"_s << u"building.2"_s
                                      << u"由 Wang Li 操作"_s << none << false;
        QTest::newRow("memberGroup.joined")
            << u"memberGroup.joined"_s << u"你已加入成员组"_s << u"person.2"_s
            << u"由 Wang Li 添加"_s << int(people) << false;
        QTest::newRow("memberGroup.admin")
            << u"memberGroup.admin"_s << u"你已成为成员组管理员"_s << u"person.2"_s
            << u"由 Wang Li 设置"_s << int(people) << false;
        QTest::newRow("budget.joined")
            << u"budget.joined"_s << u"你已加入预算"_s << u"wallet.bifold"_s << u"不限额"_s
            << int(overview) << true;
        QTest::newRow("budget.left")
            << u"budget.left"_s << u"你已被移出预算"_s << u"wallet.bifold"_s
            << u"已有报销记录保留"_s << int(overview) << true;
        QTest::newRow("budget.admin")
            << u"budget.admin"_s << u"你已成为预算管理员"_s << u"wallet.bifold"_s
            << u"由 Wang Li 设置"_s << int(overview) << true;
        QTest::newRow("budget.adminRemoved")
            << u"budget.adminRemoved"_s << u"你不再是预算管理员"_s << u"wallet.bifold"_s
            << u"由 Wang Li 设置"_s << int(overview) << true;
        QTest::newRow("budget.limit")
            << u"budget.limit"_s << u"你的额度已调整"_s << u"wallet.bifold"_s
            << u"待分配 → 不限额"_s << int(overview) << true;
        QTest::newRow("group.limit") << u"group.limit"_s << u"你的预算组额度已调整"_s << u"link"_s
                                     << u"待分配 → 不限额"_s << none << true;
        QTest::newRow("claim.allowance")
            << u"claim.allowance"_s << u"核定金额已调整"_s << u"doc.text"_s
            << u"原核定 "_s + formatHKD(dec("50")) + u" → 新核定 "_s + formatHKD(dec("40"))
            << int(overview) << true;
        QTest::newRow("claim.edited")
            << u"claim.edited"_s << u"报销单已被管理员修改"_s << u"doc.pencil"_s << u"Taxi，金额"_s
            << int(overview) << true;
        QTest::newRow("budget.ended")
            << u"budget.ended"_s << u"预算已提前结束"_s << u"calendar.xmark"_s
            << u"由 Wang Li 操作"_s << int(overview) << true;
        QTest::newRow("budget.reopened")
            << u"budget.reopened"_s << u"预算已恢复收集"_s << u"calendar.checkmark"_s
            << u"截止 "_s + formatDateTime(hongKong(2026, 4, 1, 18)) << int(overview) << true;
        QTest::newRow("budget.deadline")
            << u"budget.deadline"_s << u"截止时间已修改"_s << u"calendar"_s << u"3月3日 → 4月1日"_s
            << int(overview) << true;
        QTest::newRow("payout.received") << u"payout.received"_s << u"到账"_s << u"banknote"_s
                                         << QString() << int(payouts) << true;
    }
    void kindsTable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, note);
        QFETCH(int, page);
        QFETCH(bool, placed);
        // One activity carries every optional field any kind might read, so each row tests only
        // which fields its kind uses.
        Activity a = activity(kind, 60);
        a.memberGroupName = u"Design"_s;
        a.limit = ActivityLimit{dec("10"), true};
        a.toLimit = ActivityLimit{std::nullopt, true};
        a.fromAmount = dec("50");
        a.toAmount = dec("40");
        a.category = u"Taxi"_s;
        a.changes = u"金额"_s;
        a.deadline = hongKong(2026, 4, 1, 18);
        a.fromDate = hongKong(2026, 3, 3, 9);
        a.toDate = hongKong(2026, 4, 1, 18);
        // An activity of kind claim.deleted is written alongside; the single expected item shows
        // the feed leaves it out.
        Activity unknown = activity(u"claim.deleted"_s, 30);
        WorkspaceRecordWriter(*m_store).setActivities({a, unknown});
        const QList<AppNotification> items = feed();
        QCOMPARE(items.size(), 1);
        const AppNotification &item = items.first();
        QCOMPARE(item.title, title);
        QCOMPARE(item.symbol, symbol);
        QCOMPARE(item.note, note);
        QCOMPARE(item.location ? int(item.location->page) : -1, page);
        QCOMPARE(bool(item.place), placed);
        // Team items also carry a fixed detail text.
        if (kind.startsWith(u"team."_s))
            QCOMPARE(item.detail, std::optional<QString>(u"团队"_s));
        if (kind == u"group.limit"_s)
            QCOMPARE(item.place, (std::optional<FeedPlace>(FeedPlace{u"Travel"_s, QString()})));
        if (kind == u"claim.allowance"_s)
            QCOMPARE(item.figure, std::optional<QString>(formatHKD(dec("40"))));
    }

    // The user administers the budget but is not a member of it, which decides the locations.
    void activityLocationsFollowTheUsersRole()
    {
        Budget administered = m_budget;
        administered.administratorIDs = {m_me.accountID};
        administered.memberIDs.clear();
        WorkspaceRecordWriter(*m_store).setBudgets({administered});
        // A join flagged admin is expected to read with the becoming-admin title and open the
        // budgets page.
        Activity admin = activity(u"budget.joined"_s, 60);
        admin.admin = true;
        Activity member = activity(u"budget.joined"_s, 60);
        member.groupID.reset();
        // The budget and actor are both unknown. The item has no location, and its note uses a
        // generic word for the administrator in place of a name.
        Activity missing = activity(u"budget.admin"_s, 60);
        missing.budgetID = QUuid::createUuid();
        missing.groupID.reset();
        missing.actorID = QUuid::createUuid();
        WorkspaceRecordWriter(*m_store).setActivities({admin, member, missing});
        const QList<AppNotification> items = feed();
        // All three share one time, so they keep the order they were written in.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).title, u"你已成为预算管理员"_s);
        QCOMPARE(items.at(0).location->page, WorkspacePage::budgets);
        // Administered only, not a member: no member location.
        QVERIFY(!items.at(1).location);
        QVERIFY(!items.at(2).location);
        QCOMPARE(items.at(2).note, u"由 管理员 设置"_s);
    }

    // One record with a time the workspace cannot hold is skipped; the
    // rest of the feed stays.
    void skipsTimesOutOfRange_data()
    {
        QTest::addColumn<double>("createdAt");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("huge") << 1e300;
        QTest::newRow("huge negative") << -1e300;
    }
    // The bad record is dropped while the good one stays, and notificationStamp yields nothing for
    // the same time.
    void skipsTimesOutOfRange()
    {
        QFETCH(double, createdAt);
        Activity bad = activity(u"budget.joined"_s, 0);
        bad.createdAt = createdAt;
        Activity good = activity(u"budget.left"_s, 60);
        WorkspaceRecordWriter(*m_store).setActivities({bad, good});
        QCOMPARE(ids(feed()), QStringList{Json::uuidText(good.id)});
        QVERIFY(!NotificationFeed::notificationStamp(Date(createdAt)));
    }

    // Stamps round half away from zero: 12.5 gives 13, −12.5 gives −13, and 12.49 gives 12.
    void stamps()
    {
        QCOMPARE(stamp(Date(12.5)), u"13"_s);
        QCOMPARE(stamp(Date(-12.5)), u"-13"_s);
        QCOMPARE(stamp(Date(12.49)), u"12"_s);
    }

    void dateTexts()
    {
        using NotificationFeed::dayLabel;
        using NotificationFeed::notificationDateTimeText;
        // The same Hong Kong day shows only the time. An earlier day this year shows month and
        // day. An earlier year adds the year.
        QCOMPARE(notificationDateTimeText(hongKong(2026, 3, 10, 9, 5), m_now), u"09:05"_s);
        QCOMPARE(notificationDateTimeText(hongKong(2026, 3, 3, 9), m_now), u"3月3日"_s);
        QCOMPARE(notificationDateTimeText(hongKong(2025, 3, 3, 9), m_now), u"2025年3月3日"_s);
        QCOMPARE(dayLabel(hongKong(2026, 3, 10, 0), m_now), u"今天"_s);
        // Yesterday in Hong Kong, though less than 24 hours ago.
        QCOMPARE(dayLabel(hongKong(2026, 3, 9, 23), m_now), u"昨天"_s);
        QCOMPARE(dayLabel(hongKong(2026, 3, 8, 23), m_now), u"更早"_s);
        // An hour after now but on the next day is still labelled as earlier.
        QCOMPARE(dayLabel(hongKong(2026, 3, 11, 1), m_now), u"更早"_s);
        // The limit-change text is just the HKD amount, while the activity limit text adds a label
        // before it.
        QCOMPARE(NotificationFeed::limitChangeText(ActivityLimit{dec("5"), false}),
                 formatHKD(dec("5")));
        QCOMPARE(NotificationFeed::activityLimitText(ActivityLimit{dec("5"), false}),
                 u"额度 "_s + formatHKD(dec("5")));
    }

    // The badge and the page share one feed per change of the store.
    void sharedFeedIsBuiltOncePerChange()
    {
        WorkspaceRecordWriter(*m_store).setActivities({activity(u"budget.left"_s, 60)});
        // While the store is unchanged, of returns the same shared feed. The unread badge is
        // expected to read from that feed too.
        const auto first = NotificationFeed::of(*m_store);
        QCOMPARE(NotificationFeed::of(*m_store), first);
        QCOMPARE(WorkspaceWindowRules::unreadNotificationCount(*m_store), 1);
        // Marking the item read changes the store, so the next call must build a new feed with no
        // unread items.
        m_store->setReadNotifications({first->first().id});
        const auto second = NotificationFeed::of(*m_store);
        QVERIFY(second != first);
        QCOMPARE(WorkspaceWindowRules::unreadNotificationCount(*m_store), 0);
    }

    // The shared feed lasts until the next instant at which it reads
    // otherwise, and not a moment past it: a deadline item appears, an item
    // grows older than 90 days, the day labels turn at Hong Kong midnight.
    void sharedFeedEndsAtTheNextChange_data()
    {
        // itemsChange says whether the rebuilt feed's items differ, or whether only the cache
        // turns over, as at midnight when just the day labels change.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("itemsChange");
        QTest::newRow("deadline passes") << u"deadline"_s << true;
        QTest::newRow("closing soon begins") << u"soon"_s << true;
        QTest::newRow("item turns 90 days old") << u"old"_s << true;
        QTest::newRow("Hong Kong midnight") << u"midnight"_s << false;
    }
    void sharedFeedEndsAtTheNextChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, itemsChange);
        // By default the boundary is the next Hong Kong midnight, twelve hours after noon.
        Date boundary = hongKong(2026, 3, 11);
        if (change == u"deadline"_s || change == u"soon"_s) {
            // For "soon", the deadline is placed closingSoonSeconds plus 5 s ahead, so the window
            // opens 5 s from now. For "deadline", the deadline itself is 5 s ahead.
            const double lead = change == u"soon"_s ? NotificationFeed::closingSoonSeconds : 0;
            m_budget.deadline = m_now.addingSeconds(lead + 5);
            boundary = m_now.addingSeconds(5);
            WorkspaceRecordWriter(*m_store).setBudgets({m_budget});
        } else if (change == u"old"_s) {
            // An item keptSeconds − 5 old passes the keep limit 5 s from now.
            WorkspaceRecordWriter(*m_store).setActivities(
                {activity(u"budget.left"_s, NotificationFeed::keptSeconds - 5)});
            boundary = m_now.addingSeconds(5);
        }
        const auto first = NotificationFeed::of(*m_store);
        // nextChange must come no later than one second past the boundary; the clock moves below
        // then show the cache lasts until it.
        QVERIFY(NotificationFeed::nextChange(*m_store, *first, m_now) < boundary.addingSeconds(1));

        // One second before the boundary the feed is still the shared one; one second after, it
        // must be rebuilt and match a fresh build.
        Clock::setNow(boundary.addingSeconds(-1));
        QCOMPARE(NotificationFeed::of(*m_store), first);
        Clock::setNow(boundary.addingSeconds(1));
        const auto later = NotificationFeed::of(*m_store);
        QVERIFY(later != first);
        QCOMPARE(*later, NotificationFeed::build(*m_store, Clock::now()));
        // At midnight the feed is rebuilt, but its items match the old ones.
        QCOMPARE(*later != *first, itemsChange);
    }
};

QTEST_MAIN(TestNotificationFeed)
#include "tst_NotificationFeed.moc"
