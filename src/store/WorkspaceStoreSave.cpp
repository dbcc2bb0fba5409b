#include "model/AllowanceEngine.h"
#include "model/WorkspacePersistence.h"
#include "store/WorkspaceStore.h"

using namespace Qt::StringLiterals;

namespace {

const QString loadFailureText = u"无法载入本机数据，请检查数据文件是否完整以及是否具有读取权限。"_s;
const QString localSaveFailureText = u"无法保存本机数据，请检查剩余存储空间和文件写入权限。"_s;
const QString saveInFlightText = u"正在保存上一项操作，请稍后重试。"_s;

} // namespace

QCoro::Task<> WorkspaceStore::load()
{
    if (m_didLoad)
        co_return;
    m_didLoad = true;
    {
        ChangeBatch batch(*this);
        setIsLoading(true);
        setLoadFailed(false);
    }

    QPointer<WorkspaceStore> self(this);
    auto result = co_await m_persistence->load();
    if (!self)
        co_return;

    ChangeBatch batch(*this);
    if (!result) {
        // The reason stays out of the message: it names files and offsets
        // that help nobody at this point.
        setLoadFailed(true);
        setPersistenceError(loadFailureText);
        setIsLoading(false);
        co_return;
    }
    if (std::optional<WorkspaceSnapshot> &found = *result) {
        WorkspaceSnapshot &snapshot = *found;
        QMap<QString, QUuid> owners = snapshot.usernameOwners.value_or(QMap<QString, QUuid>());
        owners.insert(snapshot.profile.username, snapshot.profile.accountID);
        setProfile(std::move(snapshot.profile));
        setBudgets(std::move(snapshot.budgets));
        setClaims(std::move(snapshot.claims));
        setGroups(snapshot.groups.value_or(QList<BudgetGroup>()));
        setMemberGroups(snapshot.memberGroups.value_or(QList<MemberGroup>()));
        setDeletedBudgets(snapshot.deletedBudgets.value_or(QList<Budget>()));
        setUsernameOwners(std::move(owners));
    }
    setIsLoading(false);
}

QCoro::Task<bool> WorkspaceStore::save()
{
    if (m_isLoading || m_loadFailed)
        co_return false;
    if (hasCloud() && m_isSaving) {
        setPersistenceError(saveInFlightText);
        co_return false;
    }
    const qint64 revision = ++m_saveRevision;
    ++m_pendingSaves;
    setIsSaving(true);

    QPointer<WorkspaceStore> self(this);
    bool ok = false;
    if (hasCloud())
        ok = co_await saveToCloud(self);
    else
        ok = co_await saveToFile(self, revision);
    co_return ok && !self.isNull();
}

QCoro::Task<bool> WorkspaceStore::saveToFile(QPointer<WorkspaceStore> self, qint64 revision)
{
    // One write at a time, in the order the saves were started: each one
    // snapshots the records only when its turn comes, after whatever the
    // save before it (and that save's caller) did to them.
    while (m_localWriteBusy) {
        co_await Wake{this};
        if (!self)
            co_return false;
    }
    m_localWriteBusy = true;

    setClaims(applyAllowances(m_claims, m_budgets, m_groups));
    const auto written = co_await m_persistence->save(snapshot(), revision);
    if (!self)
        co_return false;
    m_localWriteBusy = false;
    if (written) {
        finishSave(true, std::nullopt);
        co_return true;
    }
    finishSave(false, localSaveFailureText);
    co_return false;
}

void WorkspaceStore::finishSave(bool ok, const std::optional<QString> &failure)
{
    ChangeBatch batch(*this);
    if (!ok && failure)
        setPersistenceError(failure);
    --m_pendingSaves;
    setIsSaving(m_pendingSaves > 0);
    wakeWaiters();
}

// What changeAndSave() keeps; every member shares its data with the store's
// list until one of the two changes, so keeping all of them costs little.
struct WorkspaceStore::RecordCopy {
    PayeeProfile profile;
    QList<Budget> budgets;
    QList<Claim> claims;
    QList<BudgetGroup> groups;
    QList<MemberGroup> memberGroups;
    QMap<QString, QUuid> usernameOwners;
    QList<Budget> deletedBudgets;
    QList<PayeeProfile> members;
    QList<ReviewRecord> reviews;
    QSet<QUuid> localTeamAdmins;
};

QCoro::Task<bool> WorkspaceStore::changeAndSave(RecordLists lists, std::function<void()> change)
{
    QPointer<WorkspaceStore> self(this);
    const RecordCopy kept{
        .profile = m_profile,
        .budgets = m_budgets,
        .claims = m_claims,
        .groups = m_groups,
        .memberGroups = m_memberGroups,
        .usernameOwners = m_usernameOwners,
        .deletedBudgets = m_deletedBudgets,
        .members = m_members,
        .reviews = m_reviews,
        .localTeamAdmins = m_localTeamAdmins,
    };
    {
        ChangeBatch batch(*this);
        change();
    }
    const bool saved = co_await save();
    if (!self)
        co_return false;
    // A local save recomputes the allowed amounts of every claim before it
    // writes; they were computed for the lists now put back, so the claims
    // go back with them.
    if (!saved) {
        restoreLists(hasCloud() ? lists : lists | RecordList::claims, kept);
        catchUpWithBaseline();
    }
    co_return saved;
}

void WorkspaceStore::restoreLists(RecordLists lists, const RecordCopy &kept)
{
    ChangeBatch batch(*this);
    if (lists.testFlag(RecordList::profile))
        setProfile(kept.profile);
    if (lists.testFlag(RecordList::budgets))
        setBudgets(kept.budgets);
    if (lists.testFlag(RecordList::claims))
        setClaims(kept.claims);
    if (lists.testFlag(RecordList::groups))
        setGroups(kept.groups);
    if (lists.testFlag(RecordList::memberGroups))
        setMemberGroups(kept.memberGroups);
    if (lists.testFlag(RecordList::usernameOwners))
        setUsernameOwners(kept.usernameOwners);
    if (lists.testFlag(RecordList::deletedBudgets))
        setDeletedBudgets(kept.deletedBudgets);
    if (lists.testFlag(RecordList::members))
        setMembers(kept.members);
    if (lists.testFlag(RecordList::reviews))
        setReviews(kept.reviews);
    if (lists.testFlag(RecordList::localTeamAdmins))
        setLocalTeamAdmins(kept.localTeamAdmins);
}
