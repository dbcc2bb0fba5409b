#pragma once

#include "store/LedgerOrigin.h"
#include "store/WorkspacePage.h"

#include <QString>
#include <QUuid>

#include <optional>

class WorkspaceStore;

namespace LedgerNavigation {

// Goes to `page` in its default state: a return request carrying nothing
// but the page, then the page switch.
void returnToPage(WorkspaceStore &store, WorkspacePage page);

// Goes back to where a jump into the ledger came from: the origin as it was
// recorded becomes the return request, then its page is shown.
void returnToOrigin(WorkspaceStore &store, const LedgerOrigin &origin);

// The back title of an item screen that may have been opened on arrival: the
// title of the arrival's page to return to when the arrival opened this very
// item, else `defaultTitle`.
[[nodiscard]] QString backTitle(const std::optional<LedgerOrigin> &origin, const QUuid &shownID,
                                const QString &defaultTitle);

} // namespace LedgerNavigation
