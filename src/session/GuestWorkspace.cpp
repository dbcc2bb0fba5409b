/*
 * Builds the guest demonstration workspace in memory and writes it into a WorkspaceStore.
 * buildGuestWorkspace starts from the store's sample profile and budgets and turns them into a
 * guest and two invented members. It adds semester budgets and a team of further budgets with
 * claims, activities, payouts and reports, then sets categories, allowances and reference numbers.
 * Every date comes from one GuestDemoCalendar made from the given moment, counted in days back or
 * forward from its today. fillGuestStore hands the finished records to the store under one change
 * batch.
 */
#include "session/GuestWorkspace.h"

#include "model/AllowanceEngine.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "reporting/ReportPackage.h"
#include "session/DemoDocuments.h"
#include "store/RecordLookups.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Seconds in the activity times below.
constexpr double secondsPerHour = 3600;
constexpr double secondsPerDay = 24 * secondsPerHour;

// Takes the student number and phone from the sample but gets a fresh account id, no avatar and no
// e-mail. The payment name is upper-cased whatever case is passed.
PayeeProfile demoMember(const PayeeProfile &sample, const QString &lastName,
                        const QString &username, const QString &fpsName)
{
    PayeeProfile member;
    member.firstName = u"Member"_s;
    member.lastName = lastName;
    member.studentNumber = sample.studentNumber;
    member.phone = sample.phone;
    member.username = username;
    member.accountID = QUuid::createUuid();
    member.avatarStorageKey.reset();
    member.avatarData.reset();
    member.email.reset();
    member.fpsName = fpsName.toUpper();
    return member;
}

// One limit per person, keyed by username with a fresh id; an empty list of people gives an empty
// list.
QList<MemberLimit> limitsFor(const QList<PayeeProfile> &people, const Decimal &amount,
                             std::optional<bool> isAssigned, std::optional<bool> isUnlimited)
{
    QList<MemberLimit> limits;
    for (const PayeeProfile &person : people)
        limits.append({QUuid::createUuid(), person.username, amount, isAssigned, isUnlimited});
    return limits;
}

QList<QUuid> accountIDs(const QList<PayeeProfile> &people)
{
    QList<QUuid> ids;
    for (const PayeeProfile &person : people)
        ids.append(person.accountID);
    return ids;
}

// The lookup keeps its own copy of the budget list, so later changes to the caller's list don't
// reach it; an unknown id gives an empty name.
ReportPackage::BudgetNameLookup budgetNames(const QList<Budget> &budgets)
{
    return [budgets](const QUuid &id) {
        const Budget *budget = RecordLookups::findBudget(budgets, id);
        return budget ? budget->name : QString();
    };
}

// The entries a first export of these claims would record.
QList<ReportEntry> reportEntries(const QList<Claim> &claims, const QList<Budget> &budgets)
{
    return ReportPackage::entries(ReportPackage::plans(claims, budgetNames(budgets)));
}

void addSemesterContent(GuestWorkspace &workspace, const PayeeProfile &memberOne,
                        const PayeeProfile &memberTwo, const GuestDemoCalendar &calendar)
{
    // Day offsets from the calendar's today: negative is past, positive is future.
    const auto dayOf = [&](int days) {
        return guestDemoDate(days, calendar);
    };
    const PayeeProfile &guest = workspace.profile;

    const std::array<QString, 2> names = {u"Sem1"_s, u"Sem2"_s};
    const std::array<int, 2> deadlines = {-20, 60};
    // At most the first two budgets become Sem1 and Sem2. Each loses its total, accepts documents
    // from 150 days back, and gives every member a zero limit flagged as assigned and unlimited.
    // Sem1's deadline ended 20 days ago; Sem2's is 60 days ahead.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, workspace.budgets.size()); ++i) {
        Budget &budget = workspace.budgets[i];
        budget.name = names[i];
        budget.total.reset();
        budget.earliestDocumentDate = dayOf(-150);
        budget.deadline = calendar.endOfDay(deadlines[i]);
        budget.memberIDs = accountIDs(workspace.members);
        budget.memberLimits = limitsFor(workspace.members, Decimal(0), true, true);
    }

    // The group takes every budget present at this call. Coming from buildGuestWorkspace, these
    // are only the sample ones, since the team budgets are added afterwards.
    BudgetGroup semesters;
    semesters.id = QUuid::createUuid();
    semesters.name = u"26-27 Equipment Budget, Item #120"_s;
    for (const Budget &budget : workspace.budgets)
        semesters.budgetIDs.append(budget.id);
    semesters.memberLimits = limitsFor(workspace.members, Decimal(3000), {}, {});
    semesters.total = Decimal(44000);
    workspace.groups = {semesters};

    // With no budgets the semester group still exists, but no claims or payouts are made.
    if (workspace.budgets.isEmpty())
        return;
    // Both are copies. With a single budget, Sem1 and Sem2 are that same budget and every semester
    // claim goes to it.
    const Budget sem1 = workspace.budgets.first();
    const Budget sem2 = workspace.budgets.last();
    const QString none;
    workspace.claims = {
        demoClaim(sem1, u"Figma annual subscription"_s, guest, 1200, ClaimStatus::approved, 80,
                  none, dayOf),
        demoClaim(sem1, u"Lab equipment accessories"_s, memberOne, 1500, ClaimStatus::approved, 70,
                  none, dayOf),
        demoClaim(sem1, u"Conference registration fee"_s, memberTwo, 900, ClaimStatus::approved, 60,
                  none, dayOf),
        demoClaim(sem1, u"Printer supplies"_s, memberTwo, 300, ClaimStatus::rejected, 55,
                  u"收据金额与填写金额不一致，请重新提交。"_s, dayOf),
        demoClaim(sem2, u"Travel and transport"_s, memberOne, 1100, ClaimStatus::approved, 12, none,
                  dayOf),
        demoClaim(sem2, u"Reference books"_s, guest, 400, ClaimStatus::changesRequested, 10,
                  u"请补充付款截图。"_s, dayOf),
        demoClaim(sem2, u"Data service subscription"_s, guest, 650, ClaimStatus::submitted, 5, none,
                  dayOf),
        demoClaim(sem2, u"Software licence"_s, memberTwo, 1800, ClaimStatus::submitted, 3, none,
                  dayOf),
    };

    // Made like the others, then given yesterday as document date, no attachments and no
    // submission time. numberBySubmission therefore gives it no reference number. It is prepended,
    // so it comes first in the list.
    Claim draft = demoClaim(sem2, u"Cloud storage plan (draft)"_s, guest, 200, ClaimStatus::draft,
                            0, none, dayOf);
    draft.documentDate = dayOf(-1);
    draft.attachments.clear();
    draft.submittedAt.reset();
    workspace.claims.prepend(draft);

    // reportedAmount 3600 equals Sem1's three approved claims, 1200 + 1500 + 900. The payouts give
    // the guest 500 + 300 = 800 and the first member 1500. The 500 and 300 payouts, 11 and 4 days
    // back, line up with the two payout activities of addDemoTeamContent.
    Budget &first = workspace.budgets.first();
    first.transferredToPayoutAt = dayOf(-18);
    first.reportedAmount = Decimal(3600);
    first.fundingReceivedAmount = Decimal(3600);
    first.fundingReceivedAt = dayOf(-12);
    first.payouts = {
        {QUuid::createUuid(), guest.accountID, Decimal(500), dayOf(-11), u"FPS-0101"_s},
        {QUuid::createUuid(), memberOne.accountID, Decimal(1500), dayOf(-11), u"FPS-0102"_s},
        {QUuid::createUuid(), guest.accountID, Decimal(300), dayOf(-4), u"FPS-0103"_s},
    };
}

// Numbers claims by submission time across all budgets. Ties keep list order because the sort is
// stable. Claims without a submission time keep whatever refNo they have. Of the semester and team
// claims, the guest's semester claim submitted 80 days back is the earliest, so it gets place 1.
void numberBySubmission(QList<Claim> &claims)
{
    QList<qsizetype> submitted;
    for (qsizetype i = 0; i < claims.size(); ++i) {
        if (claims[i].submittedAt)
            submitted.append(i);
    }
    std::stable_sort(submitted.begin(), submitted.end(), [&](qsizetype a, qsizetype b) {
        return guestClaimsBySubmission(a, b, claims);
    });
    for (qsizetype place = 0; place < submitted.size(); ++place) {
        Claim &claim = claims[submitted[place]];
        claim.refNo = guestReferenceNumber(*claim.submittedAt, int(place + 1));
    }
}

// Marks the first budget as reported 20 days back by the guest, with one report version. Its
// entries come only from that budget's approved claims. Because buildGuestWorkspace calls this
// after applyAllowances, the entries reflect the claims as allowances left them.
void reportFirstBudget(GuestWorkspace &workspace, const GuestDemoCalendar &calendar)
{
    if (workspace.budgets.isEmpty())
        return;
    const QUuid budgetID = workspace.budgets.first().id;
    QList<Claim> approved;
    for (const Claim &claim : workspace.claims) {
        if (claim.budgetID == budgetID && claim.status == ClaimStatus::approved)
            approved.append(claim);
    }
    const QList<ReportEntry> entries = reportEntries(approved, workspace.budgets);
    const Date reportedAt = guestDemoDate(-20, calendar);
    const QUuid guestID = workspace.profile.accountID;

    Budget &budget = workspace.budgets.first();
    budget.lastExport = ReportExport{reportedAt, guestID, entries};
    BatchReport report;
    report.state = BatchReport::State::reported;
    report.versions = {ReportVersion{1, reportedAt, guestID, entries}};
    budget.report = report;
}

// Finds the first budget named H1 and does nothing if there is none. The report lists H1's
// approved claims plus the conference dinner, so the returned batch still contains the claim that
// was sent back.
void returnBatchH1(GuestWorkspace &workspace, const GuestDemoCalendar &calendar)
{
    const auto h1 = std::find_if(workspace.budgets.begin(), workspace.budgets.end(),
                                 [](const Budget &budget) { return budget.name == u"H1"_s; });
    if (h1 == workspace.budgets.end())
        return;
    // Matched by exact title; renaming the dinner claim in addDemoTeamContent would leave it out
    // of the report and without history.
    const QString dinnerTitle = u"Conference dinner"_s;
    QList<Claim> reported;
    for (const Claim &claim : workspace.claims) {
        if (claim.budgetID == h1->id &&
            (claim.status == ClaimStatus::approved || claim.title == dinnerTitle))
            reported.append(claim);
    }
    const QList<ReportEntry> entries = reportEntries(reported, workspace.budgets);
    const QUuid guestID = workspace.profile.accountID;

    const auto dinner =
        std::find_if(workspace.claims.begin(), workspace.claims.end(), [&](const Claim &claim) {
            return claim.budgetID == h1->id && claim.title == dinnerTitle;
        });
    if (dinner != workspace.claims.end()) {
        // Replaces any history the dinner had: approved 8 days back, then changes requested 1 day
        // back. These match the report sent 2 days back and returned 1 day back.
        dinner->history = QList<ClaimEvent>{
            {QUuid::createUuid(), guestDemoDate(-8, calendar), u"Approved"_s, u"Guest"_s, {}},
            {QUuid::createUuid(), guestDemoDate(-1, calendar), u"Changes Requested"_s, u"Guest"_s,
             u"上级要求补充分项收据。"_s},
        };
    }

    const Date reportedAt = guestDemoDate(-2, calendar);
    h1->lastExport = ReportExport{reportedAt, guestID, entries};
    BatchReport report;
    report.state = BatchReport::State::returned;
    report.versions = {ReportVersion{1, reportedAt, guestID, entries}};
    report.returnedAt = guestDemoDate(-1, calendar);
    report.returnedBy = guestID;
    report.returnNote = u"晚宴那张缺少分项收据，补齐后重新提交。"_s;
    h1->report = report;
}

// Appends an edit by the first member, 25 days back, to the annual-subscription claim's history,
// keeping earlier events. It also records a matching claim.edited activity on the first budget and
// on its group, when a group holds that budget. This must run after addDemoTeamContent, which
// replaces the whole activity list and would drop this activity. It does nothing when the claim or
// any budget is missing.
void recordFigmaEdit(GuestWorkspace &workspace, const PayeeProfile &memberOne,
                     const GuestDemoCalendar &calendar)
{
    const auto figma =
        std::find_if(workspace.claims.begin(), workspace.claims.end(), [](const Claim &claim) {
            return claim.title == u"Figma annual subscription"_s;
        });
    if (figma == workspace.claims.end() || workspace.budgets.isEmpty())
        return;
    const QString changes = u"金额 HKD 1250.00 → HKD 1200.00；附件新增 1 个"_s;

    QList<ClaimEvent> history = figma->history.value_or(QList<ClaimEvent>());
    history.append({QUuid::createUuid(), guestDemoDate(-25, calendar), u"管理员修改"_s,
                    fullName(memberOne), changes});
    figma->history = history;

    const Budget &first = workspace.budgets.first();
    Activity edited;
    edited.id = QUuid::createUuid();
    edited.kind = u"claim.edited"_s;
    // 25 days back to the second, while the history event above sits at the start of the day 25
    // days back.
    edited.createdAt = calendar.secondsSince1970Ago(25 * secondsPerDay);
    edited.actorID = memberOne.accountID;
    edited.budgetID = first.id;
    edited.budgetName = first.name;
    if (const BudgetGroup *group =
            RecordLookups::groupContainingBudget(workspace.groups, first.id)) {
        edited.groupID = group->id;
        edited.groupName = group->name;
    }
    edited.category = u"AI tools"_s;
    edited.changes = changes;
    workspace.activities.append(edited);
}

} // namespace

GuestDemoCalendar::GuestDemoCalendar(const Date &now)
    : m_now(now)
    , m_today(hongKongDay(now))
{
}

// An offset leaving QDate's range gives an invalid date. day then falls back to the current
// moment, and endOfDay falls back to the end of today.
Date GuestDemoCalendar::day(int days) const
{
    const QDate shifted = m_today.addDays(days);
    return shifted.isValid() ? startOfHongKongDay(shifted) : m_now;
}

Date GuestDemoCalendar::endOfDay(int days) const
{
    const QDate shifted = m_today.addDays(days);
    return endOfHongKongDay(shifted.isValid() ? shifted : m_today);
}

// Plain seconds arithmetic: passing 48 * 3600 gives the moment two days before now.
double GuestDemoCalendar::secondsSince1970Ago(double seconds) const
{
    return m_now.secondsSince1970() - seconds;
}

Date guestDemoDate(int days, const GuestDemoCalendar &calendar)
{
    return calendar.day(days);
}

// A fresh uuid gives a new path at each call, so guest sessions started one after another get
// different files.
QString newGuestWorkspaceFilePath()
{
    return QDir(QDir::tempPath())
        .filePath(u"selvaranthe-guest-"_s + Json::uuidText(QUuid::createUuid()) + u".json"_s);
}

// Every demo claim is in HKD at rate 1, carries both demo PDFs, and is dated two days before its
// submission. daysAgo 40 gives a document date 42 days back and a submission 40 days back.
Claim demoClaim(const Budget &budget, const QString &title, const PayeeProfile &payee, int amount,
                ClaimStatus status, int daysAgo, const QString &reviewNote,
                const std::function<Date(int)> &day)
{
    Claim claim;
    claim.id = QUuid::createUuid();
    claim.budgetID = budget.id;
    claim.title = title;
    claim.payee = payee;
    claim.documentDate = day(-(daysAgo + 2));
    claim.currency = u"HKD"_s;
    claim.amount = Decimal(amount);
    claim.rate = Decimal(1);
    claim.attachments = demoAttachments();
    claim.status = status;
    claim.overAllowance = false;
    claim.reviewNote = reviewNote;
    claim.paidWithAppleGiftCard = false;
    claim.submittedAt = day(-daysAgo);
    return claim;
}

// Appends three team budgets, a travel group holding H1 and H2 with a total of 10000, eleven
// claims, and a fresh activity list that replaces any earlier one. Claims are appended, so any
// semester claims stay in front.
void addDemoTeamContent(GuestWorkspace &workspace, const QList<PayeeProfile> &people,
                        const PayeeProfile &memberOne, const PayeeProfile &memberTwo,
                        const std::function<Date(int)> &day, const GuestDemoCalendar &calendar)
{
    const QUuid guestID = workspace.profile.accountID;
    const PayeeProfile &guest = workspace.profile;

    // earliest and deadline are day offsets; the deadline runs to the end of its day. Each budget
    // gives every person the same limit, and the guest is its creator and only administrator.
    const auto teamBudget = [&](const QString &name, int total, int earliest, int deadline,
                                int limit) {
        Budget budget;
        budget.id = QUuid::createUuid();
        budget.name = name;
        budget.total = Decimal(total);
        budget.earliestDocumentDate = day(earliest);
        budget.deadline = calendar.endOfDay(deadline);
        budget.memberLimits = limitsFor(people, Decimal(limit), {}, {});
        budget.creatorID = guestID;
        budget.administratorIDs = {guestID};
        budget.memberIDs = accountIDs(people);
        return budget;
    };
    Budget h1 = teamBudget(u"H1"_s, 5000, -120, 40, 1500);
    // H1 ended early 3 days back, before its deadline 40 days ahead.
    h1.endedEarlyAt = day(-3);
    const Budget h2 = teamBudget(u"H2"_s, 5000, -30, 200, 1500);
    const Budget software = teamBudget(u"Software Subscriptions"_s, 6000, -90, 2, 2000);
    workspace.budgets += QList<Budget>{h1, h2, software};

    BudgetGroup travel;
    travel.id = QUuid::createUuid();
    travel.name = u"Conference Travel Fund"_s;
    travel.budgetIDs = {h1.id, h2.id};
    travel.total = Decimal(10000);
    workspace.groups.append(travel);

    const QString none;
    workspace.claims += QList<Claim>{
        demoClaim(h1, u"Flight to Singapore for the annual conference"_s, guest, 1200,
                  ClaimStatus::approved, 40, none, day),
        demoClaim(h1, u"Workshop hotel, two nights"_s, memberOne, 1650, ClaimStatus::approved, 6,
                  none, day),
        demoClaim(h1, u"Conference registration fee"_s, memberTwo, 800, ClaimStatus::approved, 30,
                  none, day),
        demoClaim(h2, u"Train tickets for site visit"_s, guest, 350, ClaimStatus::submitted, 2,
                  none, day),
        demoClaim(software, u"ChatGPT subscription for two people (Dr. P Q and Mr. R S)"_s, guest,
                  320, ClaimStatus::approved, 25, none, day),
        demoClaim(software, u"Adobe Creative Cloud annual plan"_s, memberTwo, 1900,
                  ClaimStatus::submitted, 4, none, day),
        demoClaim(software, u"Reference manager storage upgrade"_s, memberOne, 180,
                  ClaimStatus::changesRequested, 8, u"Please attach the invoice."_s, day),
        demoClaim(h1, u"Visa application fee"_s, memberOne, 100, ClaimStatus::approved, 35, none,
                  day),
        demoClaim(h1, u"Conference dinner"_s, memberTwo, 300, ClaimStatus::changesRequested, 9,
                  u"上级要求补充分项收据。"_s, day),
        demoClaim(h2, u"Airport transfer"_s, guest, 200, ClaimStatus::submitted, 1, none, day),
        demoClaim(software, u"Grammarly annual plan"_s, memberOne, 250, ClaimStatus::approved, 20,
                  none, day),
    };

    // Only the first claim whose title starts with this text gets the approval event, 3 hours
    // before now, by the first member.
    for (Claim &claim : workspace.claims) {
        if (claim.title.startsWith(u"ChatGPT subscription"_s)) {
            claim.history = QList<ClaimEvent>{{QUuid::createUuid(),
                                               calendar.now().addingSeconds(-3 * secondsPerHour),
                                               u"Approved"_s,
                                               fullName(memberOne),
                                               {}}};
            break;
        }
    }

    // Taken after the last append to groups and budgets here, so the pointers stay valid while the
    // activities are built. Coming from buildGuestWorkspace, firstGroup is the semester group,
    // lastGroup is the travel fund and firstBudget is Sem1.
    const BudgetGroup *firstGroup =
        workspace.groups.isEmpty() ? nullptr : &workspace.groups.first();
    const BudgetGroup *lastGroup = workspace.groups.isEmpty() ? nullptr : &workspace.groups.last();
    const Budget *firstBudget = workspace.budgets.isEmpty() ? nullptr : &workspace.budgets.first();

    // Every activity is by the first member and dated secondsBack before now.
    const auto activity = [&](const QString &kind, double secondsBack) {
        Activity item;
        item.id = QUuid::createUuid();
        item.actorID = memberOne.accountID;
        item.kind = kind;
        item.createdAt = calendar.secondsSince1970Ago(secondsBack);
        return item;
    };
    const auto setBudget = [](Activity &item, const Budget *budget) {
        if (budget) {
            item.budgetID = budget->id;
            item.budgetName = budget->name;
        }
    };
    const auto setGroup = [](Activity &item, const BudgetGroup *group) {
        if (group) {
            item.groupID = group->id;
            item.groupName = group->name;
        }
    };

    Activity joined = activity(u"budget.joined"_s, 5 * secondsPerHour);
    setBudget(joined, &software);
    joined.limit = ActivityLimit{Decimal(2000), false};

    Activity groupLimit = activity(u"group.limit"_s, 28 * secondsPerHour);
    setGroup(groupLimit, firstGroup);
    groupLimit.fromLimit = ActivityLimit{Decimal(2000), false};
    groupLimit.toLimit = ActivityLimit{Decimal(3000), false};

    Activity recentPayout = activity(u"payout.received"_s, 4 * secondsPerDay);
    setBudget(recentPayout, firstBudget);
    setGroup(recentPayout, firstGroup);
    recentPayout.amount = Decimal(300);

    Activity admin = activity(u"budget.admin"_s, 9 * secondsPerDay);
    admin.budgetID = h1.id;
    admin.budgetName = u"H1"_s;
    setGroup(admin, lastGroup);

    Activity earlierPayout = activity(u"payout.received"_s, 11 * secondsPerDay);
    setBudget(earlierPayout, firstBudget);
    setGroup(earlierPayout, firstGroup);
    earlierPayout.amount = Decimal(500);

    Activity groupAdmin = activity(u"memberGroup.admin"_s, 30 * secondsPerDay);
    groupAdmin.memberGroupName = u"Group 2"_s;

    Activity groupJoined = activity(u"memberGroup.joined"_s, 45 * secondsPerDay);
    groupJoined.memberGroupName = u"Group 1"_s;

    Activity teamJoined = activity(u"team.joined"_s, 60 * secondsPerDay);
    teamJoined.teamName = u"Lab"_s;

    // Newest first: 5 hours, 28 hours, then 4, 9, 11, 30, 45 and 60 days back.
    workspace.activities = {joined,        groupLimit, recentPayout, admin,
                            earlierPayout, groupAdmin, groupJoined,  teamJoined};
    // The seen mark falls 48 hours back, so only the first two activities, at 5 and 28 hours, are
    // newer than it.
    workspace.activitySeenAt = calendar.secondsSince1970Ago(48 * secondsPerHour);
}

// The guest keeps the sample profile's other fields, its account id among them, and is also the
// first of the three members. Group 1 holds the guest and the first member; Group 2 holds both
// invented members.
GuestWorkspace buildGuestWorkspace(const PayeeProfile &sampleProfile,
                                   const QList<Budget> &sampleBudgets, const Date &now)
{
    GuestWorkspace workspace;
    workspace.profile = sampleProfile;
    workspace.profile.firstName = u"Guest"_s;
    workspace.profile.lastName = QString();
    workspace.profile.username = u"guest"_s;
    workspace.profile.fpsName = u"GUEST"_s;

    const PayeeProfile memberOne =
        demoMember(sampleProfile, u"One"_s, u"member.one"_s, u"ONE MEMBER"_s);
    const PayeeProfile memberTwo =
        demoMember(sampleProfile, u"Two"_s, u"member.two"_s, u"TWO MEMBER"_s);
    workspace.members = {workspace.profile, memberOne, memberTwo};

    const QUuid guestID = workspace.profile.accountID;
    workspace.memberGroups = {
        {QUuid::createUuid(), u"Group 1"_s, guestID, {guestID, memberOne.accountID}, {}},
        {QUuid::createUuid(),
         u"Group 2"_s,
         guestID,
         {memberOne.accountID, memberTwo.accountID},
         {}},
    };

    // The calendar lives on this frame. The day lambda below captures it by reference, which holds
    // because addDemoTeamContent uses it only during the call.
    const GuestDemoCalendar calendar(now);
    workspace.budgets = sampleBudgets;
    // Semester content comes first: it replaces the group and claim lists, and the team content
    // then appends to them. In the reverse order, the team's records would be overwritten.
    addSemesterContent(workspace, memberOne, memberTwo, calendar);

    addDemoTeamContent(
        workspace, workspace.members, memberOne, memberTwo,
        [&calendar](int days) { return guestDemoDate(days, calendar); }, calendar);

    // Categories come from titles before allowances are applied, and allowances before numbering
    // and reports. The reports built below therefore see the claims as allowances left them.
    for (Claim &claim : workspace.claims)
        claim.category = demoCategory(claim.title);
    workspace.claims = applyAllowances(workspace.claims, workspace.budgets, workspace.groups);
    numberBySubmission(workspace.claims);
    reportFirstBudget(workspace, calendar);
    returnBatchH1(workspace, calendar);
    recordFigmaEdit(workspace, memberOne, calendar);
    return workspace;
}

// The store's current profile and budgets are the sample the guest workspace is built from. All
// records go in through one WorkspaceRecordWriter while a single ChangeBatch on the store is held
// for the whole function.
void fillGuestStore(WorkspaceStore &store, const Date &now)
{
    GuestWorkspace workspace = buildGuestWorkspace(store.profile(), store.budgets(), now);
    const WorkspaceStore::ChangeBatch batch(store);
    const WorkspaceRecordWriter records(store);
    records.setIsGuest(true);
    records.setProfile(std::move(workspace.profile));
    records.setMembers(std::move(workspace.members));
    records.setMemberGroups(std::move(workspace.memberGroups));
    records.setBudgets(std::move(workspace.budgets));
    records.setGroups(std::move(workspace.groups));
    records.setClaims(std::move(workspace.claims));
    records.setActivities(std::move(workspace.activities));
    store.setActivitySeenAt(workspace.activitySeenAt);
}

// Both claims must have a submission time; numberBySubmission passes only indexes of claims that
// do.
bool guestClaimsBySubmission(qsizetype a, qsizetype b, const QList<Claim> &claims)
{
    return *claims.at(a).submittedAt < *claims.at(b).submittedAt;
}

// Case-insensitive, and the tools words are tried first. So "Travel plan" would get "AI tools",
// "Travel and transport" gets "Conference travel", and "Reference books" matches neither list.
QString demoCategory(const QString &title)
{
    static const QRegularExpression tools(u"subscription|plan|licen[cs]e|upgrade"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression travel(
        u"flight|hotel|registration|train|visa|dinner|airport|travel"_s,
        QRegularExpression::CaseInsensitiveOption);
    if (tools.match(title).hasMatch())
        return u"AI tools"_s;
    if (travel.match(title).hasMatch())
        return u"Conference travel"_s;
    return u"Lab supplies"_s;
}

// The zone is resolved once, falling back to the system zone when Asia/Hong_Kong is unavailable.
// The month is formatted as yyMM in the C locale, and the place is zero-padded to four digits, so
// place 7 ends in "-0007". A place above 9999 just takes more digits.
QString guestReferenceNumber(const Date &submittedAt, int place)
{
    static const QTimeZone zone = [] {
        QTimeZone hongKong(QByteArrayLiteral("Asia/Hong_Kong"));
        return hongKong.isValid() ? hongKong : QTimeZone::systemTimeZone();
    }();
    const QString month =
        QLocale::c().toString(submittedAt.toDateTime().toTimeZone(zone), u"yyMM"_s);
    return u"VR"_s + month + u'-' + QStringLiteral("%1").arg(place, 4, 10, QLatin1Char('0'));
}
