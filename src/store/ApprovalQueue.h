#pragma once

#include <QList>
#include <QString>

#include <optional>

// The four queues of the approval inbox, in tab order.
enum class ApprovalQueue {
    review,
    changes,
    membership,
    history,
};

// The queue's title, which is also its stored text ("待审核", "待补件" ...).
[[nodiscard]] QString approvalQueueTitle(ApprovalQueue queue);
// Exact match of a title only.
[[nodiscard]] std::optional<ApprovalQueue> approvalQueueFromTitle(const QString &title);
// Every queue in declared order.
[[nodiscard]] const QList<ApprovalQueue> &allApprovalQueues();
