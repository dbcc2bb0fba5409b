#pragma once

#include "store/ApprovalQueue.h"
#include "store/LedgerOrigin.h"
#include "store/TeamAccountAction.h"
#include "store/WorkspacePage.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class WorkspaceStore;

// Where the workspace window is and where it is asked to go: the page shown,
// the item open on each page, the requests through which one screen asks the
// window or another screen to open a place, and the window's profile and
// team sheets. Owned by its store, which stays its parent.
//
// Observed fields notify through their own signal and through the store's
// changed(); a write of an equal value notifies nobody. The other fields are
// plain storage that their consumers read when they are created.
class WorkspaceNavigation : public QObject {
    Q_OBJECT

public:
    explicit WorkspaceNavigation(WorkspaceStore &store);

    // A page the window is asked to show; the window shows it and clears the
    // request. Observed.
    [[nodiscard]] const std::optional<WorkspacePage> &navigationRequest() const
    {
        return m_navigationRequest;
    }
    void setNavigationRequest(const std::optional<WorkspacePage> &value);
    // The queue the approval inbox opens (and clears) when it is created.
    [[nodiscard]] const std::optional<ApprovalQueue> &approvalQueueRequest() const
    {
        return m_approvalQueueRequest;
    }
    void setApprovalQueueRequest(const std::optional<ApprovalQueue> &value);
    // Username whose ledger the claim ledger is asked to open. Observed.
    [[nodiscard]] const std::optional<QString> &ledgerMemberRequest() const
    {
        return m_ledgerMemberRequest;
    }
    void setLedgerMemberRequest(const std::optional<QString> &value);
    // When the notifications page closes: leave the activities unseen.
    [[nodiscard]] bool keepsUnreadOnLeave() const { return m_keepsUnreadOnLeave; }
    void setKeepsUnreadOnLeave(bool value);
    // The page the window shows, as the window writes it.
    [[nodiscard]] const std::optional<WorkspacePage> &currentPage() const { return m_currentPage; }
    void setCurrentPage(const std::optional<WorkspacePage> &value);
    // For each page, the id of the item open on it.
    [[nodiscard]] const QMap<WorkspacePage, QUuid> &openDestinations() const
    {
        return m_openDestinations;
    }
    void setOpenDestinations(const QMap<WorkspacePage, QUuid> &value);
    // Sets or (with no id) removes the open item of one page.
    void setOpenDestination(WorkspacePage page, const std::optional<QUuid> &id);
    // Where the last jump into the claim ledger came from.
    [[nodiscard]] const std::optional<LedgerOrigin> &ledgerOrigin() const { return m_ledgerOrigin; }
    void setLedgerOrigin(const std::optional<LedgerOrigin> &value);
    // A place that a page is asked to restore when it opens.
    [[nodiscard]] const std::optional<LedgerOrigin> &returnRequest() const
    {
        return m_returnRequest;
    }
    void setReturnRequest(const std::optional<LedgerOrigin> &value);
    // The window shows the profile sheet while this is set. Observed.
    [[nodiscard]] bool showingProfile() const { return m_showingProfile; }
    void setShowingProfile(bool value);
    // The window shows the sheet of this team action while it is set.
    // Observed.
    [[nodiscard]] const std::optional<TeamAccountAction> &teamAction() const
    {
        return m_teamAction;
    }
    void setTeamAction(const std::optional<TeamAccountAction> &value);

    // Asks the claim ledger to open one member's ledger, remembering where
    // the jump came from.
    void openMemberLedger(const QString &username, const std::optional<QUuid> &claimID,
                          bool inSheet);
    // Clears the return request when it names `page`. True when no request
    // was pending at the call.
    bool consumeReturnRequest(WorkspacePage page);

signals:
    void navigationRequestChanged();
    void ledgerMemberRequestChanged();
    void showingProfileChanged();
    void teamActionChanged();

private:
    using Signal = void (WorkspaceNavigation::*)();
    template <typename T, typename V> void assign(T &field, V &&value, Signal signal)
    {
        if (field == value)
            return;
        field = std::forward<V>(value);
        notify(signal);
    }
    void notify(Signal signal);

    WorkspaceStore &m_store;
    std::optional<WorkspacePage> m_navigationRequest;
    std::optional<ApprovalQueue> m_approvalQueueRequest;
    std::optional<QString> m_ledgerMemberRequest;
    bool m_keepsUnreadOnLeave = false;
    std::optional<WorkspacePage> m_currentPage;
    QMap<WorkspacePage, QUuid> m_openDestinations;
    std::optional<LedgerOrigin> m_ledgerOrigin;
    std::optional<LedgerOrigin> m_returnRequest;
    bool m_showingProfile = false;
    std::optional<TeamAccountAction> m_teamAction;
};
