#pragma once

#include "ui/DestructiveConfirmationSheet.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class WorkspaceStore;

// Confirms the permanent dissolution of the current team: the user types the
// team's name as the workspace shows it, then the store dissolves the team.
// A configuration of the shared type-to-confirm sheet, with no state of its
// own.
class DissolveTeamSheet {
public:
    static inline const QString title = QStringLiteral("解散团队");
    static inline const QString warning = QStringLiteral("此操作无法恢复");
    static inline const QString message =
        QStringLiteral("将永久删除本团队的全部成员组、预算、预算组、报销单和关联附件。"
                       "所有成员的账号及其他团队会保留。");
    static inline const QString prompt = QStringLiteral("请输入团队名称确认：");
    static inline const QString placeholder = QStringLiteral("完整输入团队名称");
    static inline const QString buttonTitle = QStringLiteral("永久解散团队");
    // Shown when the store failed without saying why.
    static inline const QString failureMessage = QStringLiteral("解散失败，请重试。");

    // The confirmation sheet's configuration; `completed` runs after a
    // successful dissolution, once the sheet has closed.
    [[nodiscard]] static DestructiveConfirmationArguments
    arguments(WorkspaceStore *store, std::function<void()> completed);

    // Makes the sheet over `parent`'s window and opens it (window-modal); it
    // deletes itself when closed.
    static DestructiveConfirmationSheet *present(WorkspaceStore *store,
                                                 std::function<void()> completed, QWidget *parent);

    // The confirm step: asks the store to dissolve the team with the typed
    // text; nothing on success, else the message to show.
    static QCoro::Task<std::optional<QString>> dissolve(QPointer<WorkspaceStore> store,
                                                        QString confirmation);
};
