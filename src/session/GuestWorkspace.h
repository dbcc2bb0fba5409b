#pragma once

#include "model/Activity.h"
#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/Date.h"
#include "model/MemberGroup.h"
#include "model/PayeeProfile.h"

#include <QList>
#include <QString>

#include <functional>

class WorkspaceStore;

// The guest demonstration workspace: three people, two member groups, five
// budgets in two budget groups, twenty claims (one draft) with their
// documents, payouts, a reported batch, a returned batch and a short activity
// feed. Everything is dated from the moment of entry: calendar days from its
// Hong Kong day, activity times from the instant itself.
//
// Pure values, built on the caller's thread; nothing here touches a file.

// What a guest store holds once the demonstration is built, field by field.
// There are no review records: a guest store keeps its empty list.
struct GuestWorkspace {
    PayeeProfile profile;
    // The guest, member one, member two.
    QList<PayeeProfile> members;
    QList<MemberGroup> memberGroups;
    QList<Budget> budgets;
    QList<BudgetGroup> groups;
    QList<Claim> claims;
    QList<Activity> activities;
    // Seconds since 1970; activities after it are unread.
    double activitySeenAt = 0;
};

// Days of the demonstration, as offsets from the Hong Kong day of `now`.
class GuestDemoCalendar {
public:
    explicit GuestDemoCalendar(const Date &now);

    [[nodiscard]] const Date &now() const { return m_now; }
    // 00:00 of the Hong Kong day `days` days from today (negative: past);
    // `now` itself when no such day can be formed.
    [[nodiscard]] Date day(int days) const;
    // 23:59:00 of that day.
    [[nodiscard]] Date endOfDay(int days) const;
    // `now` in seconds since 1970 less `seconds`: the time of an activity.
    [[nodiscard]] double secondsSince1970Ago(double seconds) const;

private:
    Date m_now;
    QDate m_today;
};

// 00:00 of the Hong Kong day `days` days from the calendar's today.
[[nodiscard]] Date guestDemoDate(int days, const GuestDemoCalendar &calendar);

// The folder of guest workspace files: the user's runtime folder when there
// is one that only the user may enter (mode 0700), else the temporary folder.
[[nodiscard]] QString guestWorkspaceFolder();
// A new guest workspace file: in guestWorkspaceFolder(), "selvaranthe-guest-",
// a new UUID in upper case and ".json". Nothing is created here.
[[nodiscard]] QString newGuestWorkspaceFilePath();

// The guest demonstration built from what a store opened with the loaded
// flag starts with: its sample profile and its sample budgets (the first two
// become the semester budgets, every field not set here kept).
[[nodiscard]] GuestWorkspace buildGuestWorkspace(const PayeeProfile &sampleProfile,
                                                 const QList<Budget> &sampleBudgets,
                                                 const Date &now = Clock::now());

// Turns a store opened with the loaded flag into the guest demonstration:
// marks it a guest store and replaces its profile, members, member groups,
// budgets, groups, claims, activities and seen mark through the observed
// setters, built from the profile and budgets it starts with. Writes no file:
// the store's first save creates it. Reviews, team and flags stay as the
// store starts them.
void fillGuestStore(WorkspaceStore &store, const Date &now = Clock::now());

// The demonstration team's budgets, budget group, claims and activities,
// appended to `workspace` (activities and the seen mark replaced). Called by
// buildGuestWorkspace between the semester content and its finishing steps.
void addDemoTeamContent(GuestWorkspace &workspace, const QList<PayeeProfile> &people,
                        const PayeeProfile &memberOne, const PayeeProfile &memberTwo,
                        const std::function<Date(int)> &day, const GuestDemoCalendar &calendar);

// One demonstration claim: HKD at rate 1, dated two days before it was
// submitted `daysAgo` days back, with a fresh receipt and statement.
[[nodiscard]] Claim demoClaim(const Budget &budget, const QString &title, const PayeeProfile &payee,
                              int amount, ClaimStatus status, int daysAgo,
                              const QString &reviewNote, const std::function<Date(int)> &day);

// Whether claims[a] was submitted before claims[b]; both must have a
// submission time.
[[nodiscard]] bool guestClaimsBySubmission(qsizetype a, qsizetype b, const QList<Claim> &claims);

// "AI tools", "Conference travel" or "Lab supplies", from words of the title.
[[nodiscard]] QString demoCategory(const QString &title);

// "VR", the Hong Kong year and month of submission as "yyMM", "-" and the
// place in submission order as four digits: "VR2503-0007".
[[nodiscard]] QString guestReferenceNumber(const Date &submittedAt, int place);
