#pragma once

#include "store/WorkspacePage.h"

#include <QString>
#include <QUuid>

#include <optional>

// Where a jump into the claim ledger or into a claim came from, so that
// "back" can restore that place.
struct LedgerOrigin {
    WorkspacePage page = WorkspacePage::overview;
    // The item that was open on that page.
    std::optional<QUuid> openID;
    std::optional<QUuid> claimID;
    // The claim was open in a sheet.
    bool inSheet = false;
    // Stored text of an ApprovalQueue.
    std::optional<QString> queue;
    // The page to go back to afterwards.
    std::optional<WorkspacePage> returnTo;

    friend bool operator==(const LedgerOrigin &, const LedgerOrigin &) = default;
};
