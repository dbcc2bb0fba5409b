#pragma once

// The members of a group or a budget with their roles, and the controls an
// entitled user changes them with. The panel changes no data: every action
// calls back into its host, which changes its working copy and hands the
// panel the new state.

#include "model/PayeeProfile.h"
#include "ui/Panel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class MemberRowsView;
class QHBoxLayout;
class QVBoxLayout;

struct MemberPermissionsArguments {
    QString title;
    QList<PayeeProfile> members;
    QSet<QUuid> administrators;
    // The host's administrator mode, and how the panel changes it.
    bool editingAdministrators = false;
    std::function<void(bool)> setEditingAdministrators;
    bool canEdit = false;
    QString description;
    QString selectMembersTitle;
    std::function<void()> selectMembers;
    std::function<void(QUuid, bool)> setAdministrator;
    // Absent: removal is not offered.
    std::function<void(QSet<QUuid>)> removeMembers;
};

class MemberPermissionsPanel : public Panel {
    Q_OBJECT

public:
    static inline const QString keepAdministratorMessage =
        QStringLiteral("至少保留一位管理员，请重新选择。");

    explicit MemberPermissionsPanel(MemberPermissionsArguments arguments,
                                    QWidget *parent = nullptr);

    // The host's working copy changed.
    void setState(const QList<PayeeProfile> &members, const QSet<QUuid> &administrators,
                  bool editingAdministrators);

    [[nodiscard]] bool isRemoving() const { return m_removing; }
    [[nodiscard]] const QSet<QUuid> &selectedForRemoval() const { return m_selectedForRemoval; }
    [[nodiscard]] const QSet<QUuid> &administrators() const { return m_arguments.administrators; }
    [[nodiscard]] MemberRowsView *rowsView() const { return m_rows; }
    // Whether the row control of `id` may change now (administrator or removal mode).
    [[nodiscard]] static bool administratorLocked(const QSet<QUuid> &administrators,
                                                  const QUuid &id);
    [[nodiscard]] static bool removalLocked(const QSet<QUuid> &administrators,
                                            const QSet<QUuid> &selected, const QUuid &id);
    // The removal confirmation's step: refuses when no administrator would
    // stay, else hands the selection to the host and leaves removal mode.
    std::optional<QString> confirmRemoval();

private:
    void rebuild();
    void openRemovalConfirmation();

    MemberPermissionsArguments m_arguments;
    bool m_removing = false;
    QSet<QUuid> m_selectedForRemoval;
    QHBoxLayout *m_buttons;
    MemberRowsView *m_rows;
};
