/*
 * Sends the workspace back to a page and works out the back title of an item screen. Both return
 * functions set the navigation's return request first and the page switch second.
 */
#include "store/LedgerNavigation.h"

#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceStore.h"

namespace LedgerNavigation {

void returnToPage(WorkspaceStore &store, WorkspacePage page)
{
    // Only page is set; every other origin field keeps its default, which gives the page's default
    // state.
    LedgerOrigin request;
    request.page = page;
    store.navigation().setReturnRequest(request);
    store.navigation().setNavigationRequest(page);
}

void returnToOrigin(WorkspaceStore &store, const LedgerOrigin &origin)
{
    store.navigation().setReturnRequest(origin);
    store.navigation().setNavigationRequest(origin.page);
}

QString backTitle(const std::optional<LedgerOrigin> &origin, const QUuid &shownID,
                  const QString &defaultTitle)
{
    // Example: an origin with openID X and returnTo set gives that page's title while X is shown.
    // Showing another item, or an origin with no returnTo, gives defaultTitle.
    if (origin && origin->openID && *origin->openID == shownID && origin->returnTo)
        return workspacePageTitle(*origin->returnTo);
    return defaultTitle;
}

} // namespace LedgerNavigation
