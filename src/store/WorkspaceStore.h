#pragma once

#include "cloud/CloudEnvelope.h"
#include "model/Activity.h"
#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/CloudTeam.h"
#include "model/CompressionPolicy.h"
#include "model/Decimal.h"
#include "model/MemberGroup.h"
#include "model/PayeeProfile.h"
#include "model/ReviewRecord.h"
#include "model/TeamMutation.h"
#include "model/WorkspaceSnapshot.h"
#include "store/AppNotice.h"
#include "store/ApprovalQueue.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspacePage.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AccountService;
class CloudAPI;
class CloudError;
class WorkspacePersistence;

// The one open workspace in memory, confined to the main thread.
//
// Every field has a getter. Screens change the records only through the
// operations below; the setters of the records and of what the backend adds
// are private, open to the store's own code, to WorkspaceRecordWriter (the
// guest-workspace builder and tests) and to nothing else. The few fields a
// screen writes itself (the error text, the notice, notification state, the
// account's pending deletion) keep public setters, and where the window is
// and where it is asked to go lives in navigation().
//
// Observed fields notify through their own signal and through changed(): a
// write of an equal value notifies nobody, except for the profile, the record
// lists, the team, the team list and the notice, whose writes always notify.
// Unobserved fields (counters, the backend client) have no signal.
//
// Operations that change the records follow one pattern:
//
//     if (!co_await waitForSaves()) co_return false;   // store dropped
//     guards;
//     co_return co_await changeAndSave(lists it changes, [&] { change them; });
//
// changeAndSave() is the one write path: it copies the named lists, runs the
// change, saves, and when the save fails puts back exactly those lists.
//
// Without a backend, saves may not overlap anything: waitForSaves() holds an
// operation back until the saves before it (and their restores) are done,
// so a restore never undoes another operation's change. With a backend it
// returns at once, and save() itself refuses a second save.
class WorkspaceStore : public QObject {
    Q_OBJECT

public:
    // `filePath` is the workspace file; absent means the default location.
    // `loaded` true means there is nothing to read from the file.
    explicit WorkspaceStore(std::optional<QString> filePath = std::nullopt, bool loaded = false,
                            QObject *parent = nullptr);
    ~WorkspaceStore() override;

    // Holds back changed() until the outermost batch ends, then emits it once
    // if anything changed. Per-field signals are not held back.
    class ChangeBatch {
    public:
        explicit ChangeBatch(WorkspaceStore &store);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch &) = delete;
        ChangeBatch &operator=(const ChangeBatch &) = delete;

    private:
        WorkspaceStore &m_store;
    };

    // --- Workspace records (what a snapshot holds) ---
    [[nodiscard]] const PayeeProfile &profile() const { return m_profile; }
    [[nodiscard]] const QList<Budget> &budgets() const { return m_budgets; }
    [[nodiscard]] const QList<Claim> &claims() const { return m_claims; }
    [[nodiscard]] const QList<BudgetGroup> &groups() const { return m_groups; }
    [[nodiscard]] const QList<MemberGroup> &memberGroups() const { return m_memberGroups; }
    [[nodiscard]] const QMap<QString, QUuid> &usernameOwners() const { return m_usernameOwners; }
    [[nodiscard]] const QList<Budget> &deletedBudgets() const { return m_deletedBudgets; }

    // The seven record fields as one snapshot; optional lists and the map
    // are always present.
    [[nodiscard]] WorkspaceSnapshot snapshot() const;

    // --- What the backend adds ---
    [[nodiscard]] const QList<PayeeProfile> &members() const { return m_members; }
    [[nodiscard]] bool isAdministrator() const { return m_isAdministrator; }
    [[nodiscard]] bool isGuest() const { return m_isGuest; }
    [[nodiscard]] bool isDeveloper() const { return m_isDeveloper; }
    [[nodiscard]] bool canInviteMembers() const { return m_canInviteMembers; }
    [[nodiscard]] const std::optional<CloudTeam> &team() const { return m_team; }
    [[nodiscard]] const QList<CloudTeamSummary> &teams() const { return m_teams; }
    [[nodiscard]] const QString &localTeamName() const { return m_localTeamName; }
    [[nodiscard]] const QSet<QUuid> &localTeamAdmins() const { return m_localTeamAdmins; }
    [[nodiscard]] bool accountDeletionPending() const { return m_accountDeletionPending; }
    void setAccountDeletionPending(bool value);
    // Asks whoever opened this workspace to close it and sign out, as after
    // the account's deletion was requested: the client then holds no token,
    // so nothing in the workspace can reach the backend any more.
    void requestSignOut() { emit signOutRequested(); }
    [[nodiscard]] const std::optional<QString> &teamID() const { return m_teamID; }
    [[nodiscard]] bool cloudAttachmentsEnabled() const { return m_cloudAttachmentsEnabled; }
    [[nodiscard]] const CompressionPolicy &compression() const { return m_compression; }
    [[nodiscard]] const QHash<QUuid, Decimal> &committedTotals() const { return m_committedTotals; }
    [[nodiscard]] const QList<ReviewRecord> &reviews() const { return m_reviews; }
    [[nodiscard]] qint64 cloudRevision() const { return m_cloudRevision; }
    // Notifies through refreshingChanged() only, never changed(): a poll that
    // finds nothing new redraws nothing.
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    // The backend client of a cloud session; set once, by attachCloud().
    [[nodiscard]] const std::shared_ptr<CloudAPI> &cloudAPI() const { return m_cloudAPI; }
    // The accounts kept on this computer, which updateProfile() writes the
    // edited profile into before it saves. None unless set.
    [[nodiscard]] const std::shared_ptr<AccountService> &accountService() const
    {
        return m_accountService;
    }
    void setAccountService(std::shared_ptr<AccountService> service)
    {
        m_accountService = std::move(service);
    }

    // --- What the window shows ---
    [[nodiscard]] const std::optional<QString> &persistenceError() const
    {
        return m_persistenceError;
    }
    void setPersistenceError(const std::optional<QString> &value);
    [[nodiscard]] const std::optional<AppNotice> &notice() const { return m_notice; }
    void setNotice(std::optional<AppNotice> value);

    // --- Where the window is and where it is asked to go ---
    [[nodiscard]] WorkspaceNavigation &navigation() { return *m_navigation; }
    [[nodiscard]] const WorkspaceNavigation &navigation() const { return *m_navigation; }
    [[nodiscard]] const QSet<QString> &seenPayoutBatches() const { return m_seenPayoutBatches; }
    void setSeenPayoutBatches(const QSet<QString> &value);

    // --- Notification state ---
    [[nodiscard]] const QList<Activity> &activities() const { return m_activities; }
    // Seconds since 1970, as activities carry them.
    [[nodiscard]] double activitySeenAt() const { return m_activitySeenAt; }
    void setActivitySeenAt(double value);
    [[nodiscard]] const QSet<QString> &dismissedNotifications() const
    {
        return m_dismissedNotifications;
    }
    void setDismissedNotifications(const QSet<QString> &value);
    [[nodiscard]] const QSet<QString> &readNotifications() const { return m_readNotifications; }
    void setReadNotifications(const QSet<QString> &value);

    // --- Load and save state ---
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isSaving() const { return m_isSaving; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] bool didLoad() const { return m_didLoad; }
    // The window's retry sets it back to false before loading again.
    void setDidLoad(bool value);
    [[nodiscard]] qint64 saveRevision() const { return m_saveRevision; }
    [[nodiscard]] int pendingSaves() const { return m_pendingSaves; }
    [[nodiscard]] WorkspacePersistence &persistence() const { return *m_persistence; }

    // --- Lookups ---
    // Every person of the workspace, one per username, the profile winning,
    // sorted by full name (natural order, letter case ignored).
    [[nodiscard]] QList<PayeeProfile> allProfiles() const;
    // The profile allProfiles() gives first for each account id, found
    // without making and sorting that list: rows that show a payee look
    // their avatar up here.
    [[nodiscard]] QHash<QUuid, PayeeProfile> profilesByAccount() const;
    [[nodiscard]] Decimal committedTotal(const QUuid &budgetID,
                                         const std::optional<QUuid> &excludingClaimID = {},
                                         const std::optional<QString> &username = {}) const;
    [[nodiscard]] std::optional<BudgetGroup> groupContainingBudget(const QUuid &budgetID) const;
    [[nodiscard]] Decimal
    groupCommittedTotal(const BudgetGroup &group, const std::optional<QString> &username = {},
                        const std::optional<QUuid> &excludingClaimID = {}) const;
    [[nodiscard]] bool canManageTeam() const;

    // Stable sorts by the natural, case-insensitive order of the UI locale.
    static void sortProfilesByName(QList<PayeeProfile> &profiles);
    static void sortMemberGroupsByName(QList<MemberGroup> &groups);

    // --- Load, save ---
    // Reads the workspace file once per store (again after setDidLoad(false)).
    QCoro::Task<> load();
    // True when the change is stored. Restores nothing: the calling
    // operation puts back its own change when this returns false.
    QCoro::Task<bool> save();
    // The lists of the store that an operation's change writes, and so what
    // a failed save of it puts back.
    enum class RecordList : unsigned {
        profile = 1u << 0,
        budgets = 1u << 1,
        claims = 1u << 2,
        groups = 1u << 3,
        memberGroups = 1u << 4,
        usernameOwners = 1u << 5,
        deletedBudgets = 1u << 6,
        members = 1u << 7,
        reviews = 1u << 8,
        localTeamAdmins = 1u << 9,
    };
    Q_DECLARE_FLAGS(RecordLists, RecordList)

    // In a local workspace: resolves once no save is in flight, so that an
    // operation's change and its restore cover only its own change. True
    // while the store is alive; false when it was dropped while waiting (the
    // caller must then touch nothing of it).
    QCoro::Task<bool> waitForSaves();

    // --- The backend ---
    // Makes this fresh store a cloud session: `envelope` is the client's
    // first reply, already its baseline. The store is ready at once.
    void attachCloud(std::shared_ptr<CloudAPI> api, CloudEnvelope envelope);
    // Polls the backend for a newer workspace and applies it. Does nothing
    // without a client, while a save or another refresh runs, or while the
    // account's deletion is pending.
    QCoro::Task<> refresh();
    // Copies one backend reply into the store. An older reply of the same
    // team changes nothing.
    void apply(CloudEnvelope envelope);

    // --- Claim operations and allowance queries (WorkspaceStoreClaims.cpp) ---
    // Stores the user's own claim as a draft or submits it, by its status. A
    // new claim goes to the front; a stored one is replaced where it stands.
    // Refusals are silent, except a closed budget, a failed claim check and a
    // used-up allowance, whose texts go to persistenceError.
    QCoro::Task<bool> saveClaim(Claim claim);
    // An administrator's correction of a stored claim; the status stays.
    QCoro::Task<bool> updateClaim(Claim claim);
    // The user's own submitted or sent-back claim back to draft.
    QCoro::Task<bool> withdrawClaim(QUuid claimID);
    // Removes own claims, all or none.
    QCoro::Task<bool> deleteClaims(QSet<QUuid> claimIDs);

    // Whether an approved claim may still change: not once its batch moved
    // to payout or its payee was paid in it.
    [[nodiscard]] bool canChangeClaim(const Claim &claim) const;
    // Other counting claims of the same payee with the same HKD value on the
    // same Hong Kong day, in store order. The claim need not be stored.
    [[nodiscard]] QList<Claim> possibleDuplicates(const Claim &claim) const;
    // The user's cap in the budget minus what the user has committed there
    // (may be negative); nothing when the user has no cap.
    [[nodiscard]] std::optional<Decimal>
    remainingBudgetAllowance(const Budget &budget,
                             const std::optional<QUuid> &excludingClaimID = {}) const;
    // The part of `amount` that the user's budget and group caps still cover.
    [[nodiscard]] Decimal availableAllowance(const Budget &budget,
                                             const std::optional<QUuid> &excludingClaimID,
                                             const Decimal &amount) const;
    // Why the claim may not be submitted for want of allowance, or nothing.
    [[nodiscard]] std::optional<QString> allowanceExhaustedMessage(const Claim &claim) const;
    [[nodiscard]] Decimal approvedTotal(const QSet<QUuid> &budgetIDs,
                                        const std::optional<QString> &username = {}) const;
    struct PendingSummary {
        qsizetype count = 0;
        Decimal total;
    };
    // Submitted and sent-back claims.
    [[nodiscard]] PendingSummary pendingSummary(const QSet<QUuid> &budgetIDs,
                                                const std::optional<QString> &username = {}) const;
    // The claim a typed report code ("3.2") or claim number ("VR2501-0007",
    // "2501-0007", "7") names: report codes of the budget first, then claim
    // numbers across the workspace.
    [[nodiscard]] std::optional<Claim> claimMatchingReference(const Budget &budget,
                                                              const QString &text) const;
    // `reference` is trimmed, upper-cased and without its "VR" or "VR-".
    [[nodiscard]] static bool claimNumberMatches(const Claim &claim, const QString &reference);

private:
    // The counting claims grouped by payee, Hong Kong day and HKD value,
    // built for one version of the claims list and rebuilt when it changes.
    struct DuplicateIndex;
    [[nodiscard]] const DuplicateIndex &duplicateIndex() const;
    mutable std::shared_ptr<const DuplicateIndex> m_duplicateIndex;

public:
    // --- Review decisions (WorkspaceStoreReviews.cpp) ---
    // Approves, sends back (changesRequested) or rejects the claims, all or
    // none. The note is trimmed; sending back and rejecting need one. Without
    // a backend a review record of each decision goes to the front of
    // reviews(); with one the backend writes them.
    QCoro::Task<bool> reviewClaims(QList<QUuid> claimIDs, ClaimStatus decision, QString note);
    // The claims whose budget the user administers, in store order, with one
    // of `statuses`; only those budgets when `budgetIDs` is given.
    [[nodiscard]] QList<Claim> managedClaims(const std::optional<QSet<QUuid>> &budgetIDs,
                                             const QSet<ClaimStatus> &statuses) const;
    // The decision on `claim` (as stored before it) with the figures it was
    // taken on.
    [[nodiscard]] ReviewRecord makeReviewRecord(const Claim &claim, ClaimStatus decision,
                                                const QString &note, const Date &reviewedAt) const;
    // The approved effective amounts of the claim's payee in those budgets.
    [[nodiscard]] Decimal payeeApprovedTotal(const QList<QUuid> &budgetIDs,
                                             const Claim &claim) const;

    // --- Budgets and budget groups (WorkspaceStoreBudgets.cpp) ---
    // Creates or edits one budget; only its creator is kept from the stored one.
    QCoro::Task<bool> saveBudget(Budget budget);
    // Archiving needs the effective end to have passed; restoring clears the flag.
    QCoro::Task<bool> setBudgetArchived(QUuid budgetID, bool archived);
    // True unless the budget is transferred to payout or holds payouts.
    [[nodiscard]] bool canDeleteBudget(const QUuid &budgetID) const;
    // Removes the budget, its claims, and groups left with fewer than two budgets.
    QCoro::Task<bool> deleteBudget(QUuid budgetID);
    // Ends early (or resumes) every listed budget the user administers.
    QCoro::Task<bool> setBudgetsEndedEarly(QSet<QUuid> budgetIDs, bool endedEarly);
    QCoro::Task<bool> saveBudgetGroup(BudgetGroup group);
    // Adds the batches of a new batched budget together with the group that
    // holds them, in one save; both lists are put back when it fails. The
    // batches must be new and created by the user, the group new and naming
    // exactly those batches.
    QCoro::Task<bool> addBatchedBudget(QList<Budget> batches, BudgetGroup group);
    QCoro::Task<bool> dissolveBudgetGroup(QUuid groupID);
    // The user administers every budget that the group lists (and it lists some).
    [[nodiscard]] bool canEditBudgetGroup(const BudgetGroup &group) const;
    [[nodiscard]] QList<BudgetGroup> editableBudgetGroups() const;
    // Groups listing at least one budget that the user administers.
    [[nodiscard]] QList<BudgetGroup> managedBudgetGroups() const;
    // Usernames unique once normalised and valid; amounts non-negative with at
    // most two places; unassigned and unlimited caps at 0; the sum within a
    // present total.
    [[nodiscard]] static bool memberLimitsAreValid(const QList<MemberLimit> &limits,
                                                   const std::optional<Decimal> &total);
    [[nodiscard]] bool administers(const Budget &budget) const;

    // --- Reports and payouts (WorkspaceStoreReports.cpp) ---
    // Applies `change` to the stored budget when the user administers it. The
    // change runs at once and must not suspend; nothing it does is checked.
    QCoro::Task<bool> updateBudget(QUuid budgetID, std::function<void(Budget &)> change);
    // The report changes for updateBudget().
    static void recordExportChange(Budget &budget, const QUuid &exporterID,
                                   const QList<ReportEntry> &entries);
    static void markReportedChange(Budget &budget, const QUuid &reporterID);
    static void markReturnedChange(Budget &budget, const QUuid &returnedBy, const QString &note);
    QCoro::Task<bool> markBatchReturned(QUuid budgetID, QString note);
    QCoro::Task<bool> transferToPayout(QUuid budgetID, Decimal reportedAmount);
    // Refused, with a message, while the batch holds payouts.
    QCoro::Task<bool> undoTransferToPayout(QUuid budgetID);
    // The payee's approved amounts of a transferred batch; 0 otherwise.
    [[nodiscard]] Decimal payoutDue(const QUuid &budgetID, const QUuid &payeeID) const;
    [[nodiscard]] Decimal payoutReceived(const QUuid &budgetID, const QUuid &payeeID) const;
    // Also of a deleted budget; "已删除预算" for an id held nowhere.
    [[nodiscard]] QString budgetName(const QUuid &budgetID) const;
    // The name a budget is reported under: its group's name, else its own
    // name (also among deleted budgets), else "已删除预算".
    [[nodiscard]] QString reportBudgetName(const QUuid &budgetID) const;

    // --- Profile and member groups (WorkspaceStoreProfile.cpp) ---
    // Saves the user's own profile, normalised; a new username is carried
    // into the claims and caps that named the old one. With an account
    // service, the profile is written into it first; its refusal stops the
    // update.
    QCoro::Task<bool> updateProfile(PayeeProfile profile);
    QCoro::Task<bool> saveMemberGroup(MemberGroup group);
    QCoro::Task<bool> deleteMemberGroup(QUuid groupID);
    // All of them for the guest and for team managers; else the user's own.
    [[nodiscard]] QList<MemberGroup> visibleMemberGroups() const;

    // --- Team actions (WorkspaceStoreTeams.cpp) ---
    // One team action: sent to the backend in a cloud session (the reply
    // becomes the workspace); applied to the local team otherwise. On false
    // `persistenceError` says why.
    QCoro::Task<bool> performTeamAction(QString action, TeamMutation mutation);
    // Sends an action with the store's revision and applies the reply, holding
    // isSaving meanwhile. The failure's text, or nothing on success.
    QCoro::Task<std::optional<QString>> sendTeamMutation(std::shared_ptr<CloudAPI> api,
                                                         QString action, TeamMutation mutation);
    [[nodiscard]] QSet<QUuid> teamAdministratorIDs() const;
    [[nodiscard]] bool hasActiveTeam() const;
    [[nodiscard]] QString teamDisplayName() const;
    // Pending applications of others that the user may decide.
    [[nodiscard]] QList<JoinApplication> reviewableJoinApplications() const;

signals:
    // Any observed field changed.
    void changed();

    void profileChanged();
    void budgetsChanged();
    void claimsChanged();
    void groupsChanged();
    void memberGroupsChanged();
    void usernameOwnersChanged();
    void deletedBudgetsChanged();
    void membersChanged();
    void isAdministratorChanged();
    void isGuestChanged();
    void isDeveloperChanged();
    void canInviteMembersChanged();
    void teamChanged();
    void teamsChanged();
    void localTeamNameChanged();
    void localTeamAdminsChanged();
    void accountDeletionPendingChanged();
    void teamIDChanged();
    void cloudAttachmentsEnabledChanged();
    void compressionChanged();
    void committedTotalsChanged();
    void reviewsChanged();
    void cloudRevisionChanged();
    void refreshingChanged();
    void persistenceErrorChanged();
    void noticeChanged();
    void seenPayoutBatchesChanged();
    void activitiesChanged();
    void activitySeenAtChanged();
    void dismissedNotificationsChanged();
    void readNotificationsChanged();
    void isLoadingChanged();
    void isSavingChanged();
    void loadFailedChanged();
    // See requestSignOut().
    void signOutRequested();

private:
    friend class WorkspaceRecordWriter;
    friend class WorkspaceNavigation;

    // The raw setters (see WorkspaceRecordWriter).
    void setProfile(PayeeProfile profile);
    void setBudgets(QList<Budget> budgets);
    void setClaims(QList<Claim> claims);
    void setGroups(QList<BudgetGroup> groups);
    void setMemberGroups(QList<MemberGroup> memberGroups);
    void setUsernameOwners(QMap<QString, QUuid> usernameOwners);
    void setDeletedBudgets(QList<Budget> deletedBudgets);
    void setMembers(QList<PayeeProfile> members);
    void setIsAdministrator(bool value);
    void setIsGuest(bool value);
    void setIsDeveloper(bool value);
    void setCanInviteMembers(bool value);
    void setTeam(std::optional<CloudTeam> team);
    void setTeams(QList<CloudTeamSummary> teams);
    void setLocalTeamName(const QString &value);
    void setLocalTeamAdmins(const QSet<QUuid> &value);
    void setTeamID(const std::optional<QString> &value);
    void setCloudAttachmentsEnabled(bool value);
    void setCompression(const CompressionPolicy &value);
    void setCommittedTotals(const QHash<QUuid, Decimal> &value);
    void setReviews(QList<ReviewRecord> reviews);
    void setCloudRevision(qint64 value);
    void setRefreshing(bool value);
    void setActivities(QList<Activity> activities);
    void setIsLoading(bool value);
    void setIsSaving(bool value);
    void setLoadFailed(bool value);

    // Emits changed(), or leaves it to the end of the running batch.
    void noteChanged();

    using Signal = void (WorkspaceStore::*)();

    // Writes an observed field of a type with equality; silent when equal.
    template <typename T, typename V> void assign(T &field, V &&value, Signal signal)
    {
        if (field == value)
            return;
        field = std::forward<V>(value);
        notify(signal);
    }
    // Writes an observed field that always notifies.
    template <typename T, typename V> void replace(T &field, V &&value, Signal signal)
    {
        field = std::forward<V>(value);
        notify(signal);
    }
    void notify(Signal signal);

    [[nodiscard]] bool hasCloud() const;
    [[nodiscard]] QCoro::Task<bool> saveToFile(QPointer<WorkspaceStore> self, qint64 revision);
    [[nodiscard]] QCoro::Task<bool> saveToCloud(QPointer<WorkspaceStore> self);
    // Takes a fetched envelope when nothing moved under the fetch: the
    // check, the baseline and the apply happen together, without a pause.
    void takeFetched(CloudEnvelope envelope, const std::optional<QString> &notedTeamID);
    // Applies the client's baseline when it is ahead of what this store last
    // applied: a failed push in steps may have landed its first steps.
    void catchUpWithBaseline();
    // After a failed exchange that may have reached the backend, shows at
    // once what the backend holds.
    void refreshIfCutOff(const CloudError &error, const std::shared_ptr<CloudAPI> &api);
    void finishSave(bool ok, const std::optional<QString> &failure);
    // Keeps `lists` as they are, runs `change` as one batch of changes (it
    // must not suspend and should write only those lists), and saves. When
    // the save fails, the kept lists are written back, and without a backend
    // the claims too, whose allowed amounts the save recomputed: the store
    // is as it was before the change, unless a push in steps landed part
    // of it: the store then takes what the backend holds. The save's
    // result; false also when the store was dropped meanwhile.
    [[nodiscard]] QCoro::Task<bool> changeAndSave(RecordLists lists, std::function<void()> change);
    struct RecordCopy;
    void restoreLists(RecordLists lists, const RecordCopy &kept);
    // Resumes every coroutine parked in waitForSaves() or the local save
    // queue, from the event loop, so that whatever runs right after a save
    // (the caller's restore) comes first.
    void wakeWaiters();

    // Parks the awaiting coroutine until the next wakeWaiters().
    struct Wake {
        WorkspaceStore *store;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { store->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    friend struct Wake;

    // 1-7: the records
    PayeeProfile m_profile;
    QList<Budget> m_budgets;
    QList<Claim> m_claims;
    QList<BudgetGroup> m_groups;
    QList<MemberGroup> m_memberGroups;
    QMap<QString, QUuid> m_usernameOwners;
    QList<Budget> m_deletedBudgets;
    // 8-24: the backend's side
    QList<PayeeProfile> m_members;
    bool m_isAdministrator = true;
    bool m_isGuest = false;
    bool m_isDeveloper = false;
    bool m_canInviteMembers = false;
    std::optional<CloudTeam> m_team;
    QList<CloudTeamSummary> m_teams;
    QString m_localTeamName = QStringLiteral("Lab");
    QSet<QUuid> m_localTeamAdmins;
    bool m_accountDeletionPending = false;
    std::optional<QString> m_teamID;
    bool m_cloudAttachmentsEnabled = false;
    CompressionPolicy m_compression{.pdf = true, .images = true, .imageTargetBytes = 200000};
    QHash<QUuid, Decimal> m_committedTotals;
    QList<ReviewRecord> m_reviews;
    qint64 m_cloudRevision = -1;
    bool m_refreshing = false;
    std::shared_ptr<CloudAPI> m_cloudAPI;
    std::shared_ptr<AccountService> m_accountService;
    // 26-40: the window, navigation, notifications
    std::optional<QString> m_persistenceError;
    std::optional<AppNotice> m_notice;
    QSet<QString> m_seenPayoutBatches;
    QList<Activity> m_activities;
    double m_activitySeenAt = 0;
    QSet<QString> m_dismissedNotifications;
    QSet<QString> m_readNotifications;
    // Navigation requests, the current page and the window's sheets.
    WorkspaceNavigation *m_navigation = nullptr;
    // 41-47: load and save
    bool m_isLoading = true;
    bool m_isSaving = false;
    bool m_loadFailed = false;
    std::unique_ptr<WorkspacePersistence> m_persistence;
    bool m_didLoad = false;
    qint64 m_saveRevision = 0;
    int m_pendingSaves = 0;

    // A local save is writing (the others queue behind it).
    bool m_localWriteBusy = false;
    std::vector<std::coroutine_handle<>> m_waiters;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WorkspaceStore::RecordLists)
