#pragma once

// The sheet in which a member group is created, viewed, edited, deleted and
// opened to invitations. Nothing reaches the store before "保存".

#include "model/MemberGroup.h"
#include "model/PayeeProfile.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QSet>

#include <optional>

#include <qcoro/qcorotask.h>

class EditorFooter;
class MemberPermissionsPanel;
class QVBoxLayout;
class WorkspaceStore;

class MemberGroupEditor : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 680;
    static constexpr int sheetHeight = 700;
    static inline const QString refusedMessage =
        QStringLiteral("请填写组名，并确保组内至少有一位管理员。");
    static inline const QString departedMessage =
        QStringLiteral("组内有已离开团队的成员，请先将其移出本组后再保存。");
    static inline const QString deleteFailedMessage = QStringLiteral("删除失败，请重试。");

    MemberGroupEditor(WorkspaceStore *store, const MemberGroup &group, QWidget *parent = nullptr);
    static MemberGroupEditor *present(WorkspaceStore *store, const MemberGroup &group,
                                      QWidget *parent);
    // A new group owned by the current account.
    [[nodiscard]] static MemberGroup newGroup(const WorkspaceStore &store);

    [[nodiscard]] const MemberGroup &draft() const { return m_draft; }
    [[nodiscard]] bool isStored() const;
    [[nodiscard]] bool canEdit() const;
    // The draft's members the workspace holds a profile for, by name.
    [[nodiscard]] QList<PayeeProfile> members() const;
    // Members the workspace no longer holds a profile for (people who left).
    [[nodiscard]] QList<QUuid> departedMembers() const;
    [[nodiscard]] QSet<QUuid> administrators() const;
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    [[nodiscard]] MemberPermissionsPanel *membersPanel() const { return m_panel; }

    void setName(const QString &name);
    // The panel's callback: grants or withdraws the role; the last
    // administrator stays.
    void setAdministrator(const QUuid &id, bool administrator);
    // The picker's result: the whole member list, in the picker's order.
    void takeMembers(const QList<PayeeProfile> &chosen);
    void removeDepartedMember(const QUuid &id);
    // What a save sends as the member list: `current` (the stored group as
    // it is now) when the user left the members alone, else the user's
    // additions and removals since the editor opened (`opened` to `edited`)
    // applied to it, so people others added meanwhile stay.
    [[nodiscard]] static QList<QUuid> membersToSave(const MemberGroup &current,
                                                    const QList<QUuid> &opened,
                                                    const std::optional<QList<QUuid>> &edited);
    void save();
    void openPicker();
    void openInvitation();
    void confirmDelete();

private:
    QCoro::Task<> runSave(MemberGroup group);
    void rebuild();
    void refreshMembers();
    [[nodiscard]] QString departedName(const QUuid &id) const;
    [[nodiscard]] QString storedName() const;

    QPointer<WorkspaceStore> m_store;
    MemberGroup m_draft;
    // Whether the user changed the administrators; otherwise they are not
    // sent and the stored ones stay, whoever changed them meanwhile.
    bool m_administratorsEdited = false;
    // The member list as the editor opened it, and whether the user changed
    // it since.
    QList<QUuid> m_openedMembers;
    // The name the sheet opened with, to tell whether the user changed it.
    QString m_openedName;
    bool m_membersEdited = false;
    bool m_editingAdministrators = false;
    bool m_busy = false;
    QString m_error;
    bool m_builtCanEdit = false;
    bool m_builtStored = false;

    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QPointer<QWidget> m_nameField;
    MemberPermissionsPanel *m_panel = nullptr;
    QVBoxLayout *m_departed = nullptr;
    EditorFooter *m_footer = nullptr;
};
