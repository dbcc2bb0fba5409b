#pragma once

#include "store/WorkspaceStore.h"

#include <utility>

// The door to a store's raw setters: the records, what the backend adds and
// the load and save flags, written as they are, with none of the checks or
// the save of the store's operations. For code that fills a store without
// being a screen: the guest-workspace builder, and tests that set up a
// workspace. Screens change records only through the store's operations.
class WorkspaceRecordWriter {
public:
    explicit WorkspaceRecordWriter(WorkspaceStore &store)
        : m_store(store)
    {
    }

    void setProfile(PayeeProfile profile) const { m_store.setProfile(std::move(profile)); }
    void setBudgets(QList<Budget> budgets) const { m_store.setBudgets(std::move(budgets)); }
    void setClaims(QList<Claim> claims) const { m_store.setClaims(std::move(claims)); }
    void setGroups(QList<BudgetGroup> groups) const { m_store.setGroups(std::move(groups)); }
    void setMemberGroups(QList<MemberGroup> memberGroups) const
    {
        m_store.setMemberGroups(std::move(memberGroups));
    }
    void setUsernameOwners(QMap<QString, QUuid> usernameOwners) const
    {
        m_store.setUsernameOwners(std::move(usernameOwners));
    }
    void setDeletedBudgets(QList<Budget> deletedBudgets) const
    {
        m_store.setDeletedBudgets(std::move(deletedBudgets));
    }
    void setMembers(QList<PayeeProfile> members) const { m_store.setMembers(std::move(members)); }
    void setIsAdministrator(bool value) const { m_store.setIsAdministrator(value); }
    void setIsGuest(bool value) const { m_store.setIsGuest(value); }
    void setIsDeveloper(bool value) const { m_store.setIsDeveloper(value); }
    void setCanInviteMembers(bool value) const { m_store.setCanInviteMembers(value); }
    void setTeam(std::optional<CloudTeam> team) const { m_store.setTeam(std::move(team)); }
    void setTeams(QList<CloudTeamSummary> teams) const { m_store.setTeams(std::move(teams)); }
    void setLocalTeamName(const QString &value) const { m_store.setLocalTeamName(value); }
    void setLocalTeamAdmins(const QSet<QUuid> &value) const { m_store.setLocalTeamAdmins(value); }
    void setTeamID(const std::optional<QString> &value) const { m_store.setTeamID(value); }
    void setCloudAttachmentsEnabled(bool value) const { m_store.setCloudAttachmentsEnabled(value); }
    void setCompression(const CompressionPolicy &value) const { m_store.setCompression(value); }
    void setCommittedTotals(const QHash<QUuid, Decimal> &value) const
    {
        m_store.setCommittedTotals(value);
    }
    void setReviews(QList<ReviewRecord> reviews) const { m_store.setReviews(std::move(reviews)); }
    void setCloudRevision(qint64 value) const { m_store.setCloudRevision(value); }
    void setRefreshing(bool value) const { m_store.setRefreshing(value); }
    void setActivities(QList<Activity> activities) const
    {
        m_store.setActivities(std::move(activities));
    }
    void setIsLoading(bool value) const { m_store.setIsLoading(value); }
    void setIsSaving(bool value) const { m_store.setIsSaving(value); }
    void setLoadFailed(bool value) const { m_store.setLoadFailed(value); }

private:
    WorkspaceStore &m_store;
};
