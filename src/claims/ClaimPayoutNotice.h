#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class WorkspaceStore;

// What approving these claims adds to payouts already under way: none unless
// one of them belongs to a batch transferred to payout; else the text the
// reviewer confirms before approving.
[[nodiscard]] std::optional<QString> payoutApprovalNotice(const WorkspaceStore &store,
                                                          const QList<QUuid> &claimIDs);
