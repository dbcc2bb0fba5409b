/*
 * Holds the open workspace in memory and defines its construction, raw setters, change batching
 * and local save queue. Every observed setter goes through assign() or replace() into notify().
 * notify() emits the field's signal and then noteChanged(); while a ChangeBatch is open,
 * noteChanged() only marks the batch, and the outermost batch's destructor emits changed() once.
 * The constructor seeds two sample budgets and, for a store that starts loaded, makes the profile
 * their creator, administrator and member with per-budget caps. Operations park in waitForSaves()
 * on m_waiters until wakeWaiters() resumes them from the event loop; the destructor also calls
 * wakeWaiters(), so parked coroutines learn that the store is gone.
 */
#include "store/WorkspaceStore.h"

#include "cloud/CloudAPI.h"
#include "model/Formatters.h"
#include "model/WorkspacePersistence.h"

#include <QSettings>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Read once, by the constructor, through a default-constructed QSettings, which uses the
// application's organisation and name.
const auto seenPayoutBatchesKey = "payouts.seenBatches"_L1;

// The two budgets a new workspace starts with.
QList<Budget> sampleBudgets()
{
    Budget software;
    software.name = u"软件订阅"_s;
    software.total = Decimal(20000);
    software.earliestDocumentDate = startOfDay(-60);
    software.deadline = endOfDay(30);

    Budget conferences;
    conferences.name = u"会议费用"_s;
    conferences.total = Decimal(40000);
    conferences.earliestDocumentDate = startOfDay(-60);
    conferences.deadline = endOfDay(60);
    // Only names, totals and dates are set here; the constructor fills ownership and caps only
    // when the store starts loaded.
    return {software, conferences};
}

// The stored list of seen payout batches. The settings file cannot tell a
// one-element list from a single text, so a lone text counts as one batch;
// any other kind of value counts as none.
QSet<QString> readSeenPayoutBatches()
{
    const QVariant value = QSettings().value(seenPayoutBatchesKey);
    switch (value.typeId()) {
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        return QSet<QString>(list.begin(), list.end());
    }
    case QMetaType::QString:
        // An empty text means no batch, not one batch with an empty id.
        if (!value.toString().isEmpty())
            return {value.toString()};
        return {};
    case QMetaType::QVariantList: {
        QSet<QString> result;
        for (const QVariant &element : value.toList()) {
            // One non-text element discards the whole list, e.g. ["a", 3] yields an empty set
            // rather than {"a"}.
            if (element.typeId() != QMetaType::QString)
                return {};
            result.insert(element.toString());
        }
        return result;
    }
    default:
        // A missing key gives an invalid QVariant, which lands here as an empty set.
        return {};
    }
}

} // namespace

// With loaded true the store starts ready, not loading and with didLoad set; otherwise load()
// still has the file to read.
WorkspaceStore::WorkspaceStore(std::optional<QString> filePath, bool loaded, QObject *parent)
    : QObject(parent)
    , m_budgets(sampleBudgets())
    , m_seenPayoutBatches(readSeenPayoutBatches())
    , m_isLoading(!loaded)
    , m_persistence(std::make_unique<WorkspacePersistence>(std::move(filePath)))
    , m_didLoad(loaded)
{
    // Created in the body, after every member is initialised, and parented to this store, so it
    // lives as long as the store does.
    m_navigation = new WorkspaceNavigation(*this);
    if (loaded) {
        // caps is indexed by budget position, so sampleBudgets() must return no more than two
        // budgets.
        const Decimal caps[] = {Decimal(4000), Decimal(8000)};
        for (qsizetype i = 0; i < m_budgets.size(); ++i) {
            Budget &budget = m_budgets[i];
            // m_profile is still default-constructed here, so the budgets take its account id and
            // username as they stand at construction.
            budget.creatorID = m_profile.accountID;
            budget.administratorIDs = {m_profile.accountID};
            budget.memberIDs = {m_profile.accountID};
            MemberLimit limit;
            limit.username = m_profile.username;
            limit.amount = caps[i];
            budget.memberLimits = {limit};
        }
    }
}

WorkspaceStore::~WorkspaceStore()
{
    // Coroutines parked on this store resume later, find it gone and end.
    wakeWaiters();
}

WorkspaceStore::ChangeBatch::ChangeBatch(WorkspaceStore &store)
    : m_store(store)
{
    // The depth count allows nesting; only the outermost destructor may emit.
    ++m_store.m_batchDepth;
}

WorkspaceStore::ChangeBatch::~ChangeBatch()
{
    // The flag is cleared before emitting, so a write from a changed() slot emits on its own
    // instead of leaving the flag set.
    if (--m_store.m_batchDepth == 0 && m_store.m_batchChanged) {
        m_store.m_batchChanged = false;
        emit m_store.changed();
    }
}

void WorkspaceStore::notify(Signal signal)
{
    // The per-field signal fires at once even inside a batch; only changed() is deferred.
    emit(this->*signal)();
    noteChanged();
}

void WorkspaceStore::noteChanged()
{
    // Example: two setters inside one batch both set m_batchChanged, and one changed() follows at
    // the end of the batch.
    if (m_batchDepth > 0)
        m_batchChanged = true;
    else
        emit changed();
}

// --- Setters ---

void WorkspaceStore::setProfile(PayeeProfile profile)
{
    replace(m_profile, std::move(profile), &WorkspaceStore::profileChanged);
}

void WorkspaceStore::setBudgets(QList<Budget> budgets)
{
    replace(m_budgets, std::move(budgets), &WorkspaceStore::budgetsChanged);
}

void WorkspaceStore::setClaims(QList<Claim> claims)
{
    replace(m_claims, std::move(claims), &WorkspaceStore::claimsChanged);
}

void WorkspaceStore::setGroups(QList<BudgetGroup> groups)
{
    replace(m_groups, std::move(groups), &WorkspaceStore::groupsChanged);
}

void WorkspaceStore::setMemberGroups(QList<MemberGroup> memberGroups)
{
    replace(m_memberGroups, std::move(memberGroups), &WorkspaceStore::memberGroupsChanged);
}

void WorkspaceStore::setUsernameOwners(QMap<QString, QUuid> usernameOwners)
{
    // The map uses assign() while the record lists use replace(), so an equal map write is silent,
    // whereas an equal list write still notifies.
    assign(m_usernameOwners, std::move(usernameOwners), &WorkspaceStore::usernameOwnersChanged);
}

void WorkspaceStore::setDeletedBudgets(QList<Budget> deletedBudgets)
{
    replace(m_deletedBudgets, std::move(deletedBudgets), &WorkspaceStore::deletedBudgetsChanged);
}

void WorkspaceStore::setMembers(QList<PayeeProfile> members)
{
    replace(m_members, std::move(members), &WorkspaceStore::membersChanged);
}

void WorkspaceStore::setIsAdministrator(bool value)
{
    assign(m_isAdministrator, value, &WorkspaceStore::isAdministratorChanged);
}

void WorkspaceStore::setIsGuest(bool value)
{
    assign(m_isGuest, value, &WorkspaceStore::isGuestChanged);
}

void WorkspaceStore::setIsDeveloper(bool value)
{
    assign(m_isDeveloper, value, &WorkspaceStore::isDeveloperChanged);
}

void WorkspaceStore::setCanInviteMembers(bool value)
{
    assign(m_canInviteMembers, value, &WorkspaceStore::canInviteMembersChanged);
}

void WorkspaceStore::setTeam(std::optional<CloudTeam> team)
{
    replace(m_team, std::move(team), &WorkspaceStore::teamChanged);
}

void WorkspaceStore::setTeams(QList<CloudTeamSummary> teams)
{
    replace(m_teams, std::move(teams), &WorkspaceStore::teamsChanged);
}

void WorkspaceStore::setLocalTeamName(const QString &value)
{
    assign(m_localTeamName, value, &WorkspaceStore::localTeamNameChanged);
}

void WorkspaceStore::setLocalTeamAdmins(const QSet<QUuid> &value)
{
    assign(m_localTeamAdmins, value, &WorkspaceStore::localTeamAdminsChanged);
}

void WorkspaceStore::setAccountDeletionPending(bool value)
{
    assign(m_accountDeletionPending, value, &WorkspaceStore::accountDeletionPendingChanged);
}

void WorkspaceStore::setTeamID(const std::optional<QString> &value)
{
    assign(m_teamID, value, &WorkspaceStore::teamIDChanged);
}

void WorkspaceStore::setCloudAttachmentsEnabled(bool value)
{
    assign(m_cloudAttachmentsEnabled, value, &WorkspaceStore::cloudAttachmentsEnabledChanged);
}

void WorkspaceStore::setCompression(const CompressionPolicy &value)
{
    assign(m_compression, value, &WorkspaceStore::compressionChanged);
}

void WorkspaceStore::setCommittedTotals(const QHash<QUuid, Decimal> &value)
{
    assign(m_committedTotals, value, &WorkspaceStore::committedTotalsChanged);
}

void WorkspaceStore::setReviews(QList<ReviewRecord> reviews)
{
    replace(m_reviews, std::move(reviews), &WorkspaceStore::reviewsChanged);
}

void WorkspaceStore::setCloudRevision(qint64 value)
{
    assign(m_cloudRevision, value, &WorkspaceStore::cloudRevisionChanged);
}

void WorkspaceStore::setRefreshing(bool value)
{
    if (m_refreshing == value)
        return;
    m_refreshing = value;
    emit refreshingChanged();
}

void WorkspaceStore::setPersistenceError(const std::optional<QString> &value)
{
    assign(m_persistenceError, value, &WorkspaceStore::persistenceErrorChanged);
}

void WorkspaceStore::setNotice(std::optional<AppNotice> value)
{
    replace(m_notice, std::move(value), &WorkspaceStore::noticeChanged);
}

void WorkspaceStore::setSeenPayoutBatches(const QSet<QString> &value)
{
    assign(m_seenPayoutBatches, value, &WorkspaceStore::seenPayoutBatchesChanged);
}

void WorkspaceStore::setActivities(QList<Activity> activities)
{
    replace(m_activities, std::move(activities), &WorkspaceStore::activitiesChanged);
}

void WorkspaceStore::setActivitySeenAt(double value)
{
    assign(m_activitySeenAt, value, &WorkspaceStore::activitySeenAtChanged);
}

void WorkspaceStore::setDismissedNotifications(const QSet<QString> &value)
{
    assign(m_dismissedNotifications, value, &WorkspaceStore::dismissedNotificationsChanged);
}

void WorkspaceStore::setReadNotifications(const QSet<QString> &value)
{
    assign(m_readNotifications, value, &WorkspaceStore::readNotificationsChanged);
}

void WorkspaceStore::setIsLoading(bool value)
{
    assign(m_isLoading, value, &WorkspaceStore::isLoadingChanged);
}

void WorkspaceStore::setIsSaving(bool value)
{
    assign(m_isSaving, value, &WorkspaceStore::isSavingChanged);
}

void WorkspaceStore::setLoadFailed(bool value)
{
    assign(m_loadFailed, value, &WorkspaceStore::loadFailedChanged);
}

void WorkspaceStore::setDidLoad(bool value)
{
    // No signal and no changed(): the flag only decides whether load() reads the file again.
    m_didLoad = value;
}

WorkspaceSnapshot WorkspaceStore::snapshot() const
{
    // Copies the seven record fields; backend, window and load state stay out of the snapshot.
    return WorkspaceSnapshot{
        .profile = m_profile,
        .budgets = m_budgets,
        .claims = m_claims,
        .groups = m_groups,
        .memberGroups = m_memberGroups,
        .usernameOwners = m_usernameOwners,
        .deletedBudgets = m_deletedBudgets,
    };
}

// --- Parking coroutines ---

void WorkspaceStore::wakeWaiters()
{
    // With nothing parked, no timer is posted.
    if (m_waiters.empty())
        return;
    std::vector<std::coroutine_handle<>> handles;
    // Swapping empties m_waiters before any resume, so a coroutine that parks again lands in the
    // fresh list for the next wake-up.
    handles.swap(m_waiters);
    // No context object: the wake-up must run even when the store is gone.
    QTimer::singleShot(0, [handles] {
        for (std::coroutine_handle<> handle : handles)
            handle.resume();
    });
}

QCoro::Task<bool> WorkspaceStore::waitForSaves()
{
    QPointer<WorkspaceStore> self(this);
    // Re-checked after each wake, because several waiters wake together and one may start a save
    // before the others run; with a client attached, the loop is skipped and true returns at once.
    while (!hasCloud() && m_pendingSaves > 0) {
        co_await Wake{this};
        // The QPointer is null once the store is destroyed; false tells the caller to touch
        // nothing of it.
        if (!self)
            co_return false;
    }
    co_return true;
}

bool WorkspaceStore::hasCloud() const
{
    return m_cloudAPI != nullptr;
}
