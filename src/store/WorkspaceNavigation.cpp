/*
 * Holds the workspace window's navigation state for its owning store. Observed fields go through
 * assign(), which skips equal writes and otherwise emits the field's own signal and then the
 * store's noteChanged(), so an open ChangeBatch defers the store's changed(). The other fields are
 * written with no signal at all. openMemberLedger() records where a jump came from before asking
 * for the claim ledger, and consumeReturnRequest() lets a page take a pending return request.
 */
#include "store/WorkspaceNavigation.h"

#include "store/WorkspaceStore.h"

// Parented to the store, so Qt's teardown of the store deletes this object; m_store is that same
// store, used for noteChanged().
WorkspaceNavigation::WorkspaceNavigation(WorkspaceStore &store)
    : QObject(&store)
    , m_store(store)
{
}

void WorkspaceNavigation::notify(Signal signal)
{
    // Calls the signal through its member pointer; the store is told second, so per-field
    // listeners run before changed() or its batching.
    emit(this->*signal)();
    m_store.noteChanged();
}

void WorkspaceNavigation::setNavigationRequest(const std::optional<WorkspacePage> &value)
{
    assign(m_navigationRequest, value, &WorkspaceNavigation::navigationRequestChanged);
}

void WorkspaceNavigation::setApprovalQueueRequest(const std::optional<ApprovalQueue> &value)
{
    m_approvalQueueRequest = value;
}

void WorkspaceNavigation::setLedgerMemberRequest(const std::optional<QString> &value)
{
    assign(m_ledgerMemberRequest, value, &WorkspaceNavigation::ledgerMemberRequestChanged);
}

void WorkspaceNavigation::setKeepsUnreadOnLeave(bool value)
{
    m_keepsUnreadOnLeave = value;
}

void WorkspaceNavigation::setCurrentPage(const std::optional<WorkspacePage> &value)
{
    m_currentPage = value;
}

void WorkspaceNavigation::setOpenDestinations(const QMap<WorkspacePage, QUuid> &value)
{
    m_openDestinations = value;
}

void WorkspaceNavigation::setOpenDestination(WorkspacePage page, const std::optional<QUuid> &id)
{
    // An absent id erases the page's entry, so openDestinations() holds no placeholder for a page
    // with nothing open.
    if (id)
        m_openDestinations.insert(page, *id);
    else
        m_openDestinations.remove(page);
}

void WorkspaceNavigation::setLedgerOrigin(const std::optional<LedgerOrigin> &value)
{
    m_ledgerOrigin = value;
}

void WorkspaceNavigation::setReturnRequest(const std::optional<LedgerOrigin> &value)
{
    m_returnRequest = value;
}

void WorkspaceNavigation::setShowingProfile(bool value)
{
    assign(m_showingProfile, value, &WorkspaceNavigation::showingProfileChanged);
}

void WorkspaceNavigation::setTeamAction(const std::optional<TeamAccountAction> &value)
{
    assign(m_teamAction, value, &WorkspaceNavigation::teamActionChanged);
}

void WorkspaceNavigation::openMemberLedger(const QString &username,
                                           const std::optional<QUuid> &claimID, bool inSheet)
{
    // A jump from no page, or from the claim ledger itself, keeps no origin, so a ledger-to-ledger
    // jump offers no return into the ledger.
    if (!m_currentPage || *m_currentPage == WorkspacePage::claimLedger) {
        m_ledgerOrigin.reset();
    } else {
        LedgerOrigin origin;
        origin.page = *m_currentPage;
        const auto open = m_openDestinations.constFind(*m_currentPage);
        // A page with nothing open leaves openID unset.
        if (open != m_openDestinations.cend())
            origin.openID = *open;
        origin.claimID = claimID;
        origin.inSheet = inSheet;
        m_ledgerOrigin = origin;
    }
    // Both requests are written inside one batch, so the store's changed() fires once for the
    // pair; the per-field signals still fire in turn, ledger member first, so the member is
    // already set when the navigation request is handled.
    WorkspaceStore::ChangeBatch batch(m_store);
    // Normalised by trimming and lower-casing, e.g. "  Alice " becomes "alice"; an equal request
    // already pending emits nothing.
    setLedgerMemberRequest(username.trimmed().toLower());
    setNavigationRequest(WorkspacePage::claimLedger);
}

bool WorkspaceNavigation::consumeReturnRequest(WorkspacePage page)
{
    // With no pending request the page keeps its own state, hence true.
    if (!m_returnRequest)
        return true;
    // A request naming another page stays pending for that page, yet this caller still gets false.
    if (m_returnRequest->page == page)
        m_returnRequest.reset();
    return false;
}
