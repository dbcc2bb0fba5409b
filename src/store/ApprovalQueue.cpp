/*
 * Converts approval queues to and from their titles. The titles also serve as the stored text. The
 * reverse lookup goes through approvalQueueTitle, so both directions use the same strings.
 */
#include "store/ApprovalQueue.h"

QString approvalQueueTitle(ApprovalQueue queue)
{
    switch (queue) {
    case ApprovalQueue::review:
        return QStringLiteral("待审核");
    case ApprovalQueue::changes:
        return QStringLiteral("待补件");
    case ApprovalQueue::membership:
        return QStringLiteral("加入申请");
    case ApprovalQueue::history:
        return QStringLiteral("审核历史");
    }
    return {};
}

std::optional<ApprovalQueue> approvalQueueFromTitle(const QString &title)
{
    // Each queue's title is compared in tab order. Text with a different spelling or extra spaces
    // matches nothing and gives nullopt.
    for (ApprovalQueue queue : allApprovalQueues()) {
        if (approvalQueueTitle(queue) == title)
            return queue;
    }
    return std::nullopt;
}

const QList<ApprovalQueue> &allApprovalQueues()
{
    // Built once, on the first call; the returned reference stays valid for the life of the
    // program.
    static const QList<ApprovalQueue> all{ApprovalQueue::review, ApprovalQueue::changes,
                                          ApprovalQueue::membership, ApprovalQueue::history};
    return all;
}
