#pragma once

// The team's name, size and people with their roles. A team manager renames
// the team, chooses its administrators, removes people, issues invitation
// codes and dissolves the team; anyone else sees it read-only and may leave.

#include "ui/SheetDialog.h"

#include <QPointer>
#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>

class EditorFooter;
class MemberRowsView;
class ProfileField;
class QHBoxLayout;
class QVBoxLayout;
class WorkspaceStore;

class TeamManagementSheet : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 720;
    static constexpr int sheetHeight = 720;
    static inline const QString nameMissingMessage = QStringLiteral("请填写团队名称。");

    TeamManagementSheet(WorkspaceStore *store, QWidget *parent = nullptr);
    static TeamManagementSheet *present(WorkspaceStore *store, QWidget *parent);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] const QSet<QUuid> &administrators() const { return m_administrators; }
    [[nodiscard]] bool isEditingAdministrators() const { return m_editingAdministrators; }
    [[nodiscard]] bool isRemoving() const { return m_removing; }
    [[nodiscard]] const QSet<QUuid> &selectedForRemoval() const { return m_selectedForRemoval; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    [[nodiscard]] MemberRowsView *rowsView() const { return m_rows; }

    void setAdministrator(const QUuid &id, bool administrator);
    void setSelectedForRemoval(const QUuid &id, bool selected);
    void setEditingAdministrators(bool editing);
    void setRemoving(bool removing);

    // "保存": the name as typed, and the administrators only when they were
    // changed here, so another manager's change made meanwhile stands.
    void saveAction();
    QCoro::Task<std::optional<QString>> removeAction();
    QCoro::Task<std::optional<QString>> leaveAction();
    void openRemovalConfirmation();
    void openLeaveConfirmation();
    void openDissolve();
    void openInvitation();

private:
    QCoro::Task<> runSave();
    void rebuild();
    void rebuildMembers();

    QPointer<WorkspaceStore> m_store;
    QString m_name;
    // The name as loaded from the store, to tell whether the user changed it.
    QString m_loadedName;
    QSet<QUuid> m_administrators;
    // The set as loaded from the store, to tell whether the user changed it.
    QSet<QUuid> m_loadedAdministrators;
    bool m_editingAdministrators = false;
    bool m_removing = false;
    QSet<QUuid> m_selectedForRemoval;
    bool m_busy = false;
    QString m_error;
    bool m_showsErrors = false;
    bool m_builtManager = false;

    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    ProfileField *m_nameField = nullptr;
    QHBoxLayout *m_modeButtons = nullptr;
    MemberRowsView *m_rows = nullptr;
    EditorFooter *m_footer = nullptr;
};
