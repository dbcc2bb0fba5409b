/*
 * Shows a titled list of members under a row of mode buttons, and turns every press into a
 * callback on the arguments instead of changing data itself. The panel has three modes: plain,
 * where roles are shown; administrator editing, with a tick per member for the role; and removal,
 * with a tick per member to remove. Only the removal flag and the removal selection are local.
 * Members, administrators and the editing flag arrive from the host through setState, and every
 * change to any of them ends in rebuild, which redraws the buttons and the rows together.
 */
#include "people/MemberPermissionsPanel.h"

#include "model/PeopleRules.h"
#include "people/MemberRowsList.h"
#include "people/PeopleWidgets.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/Headings.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MemberPermissionsPanel::MemberPermissionsPanel(MemberPermissionsArguments arguments,
                                               QWidget *parent)
    : Panel(QString(), parent)
    , m_arguments(std::move(arguments))
{
    setAccessibleName(m_arguments.title);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new SectionHeading(m_arguments.title, this), 1);
    heading->addSpacing(12);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(10);
    heading->addLayout(m_buttons);
    addLayout(heading);
    addWidget(peopleSecondaryText(m_arguments.description, 11, this));
    m_rows = new MemberRowsView(this);
    // In removal mode a tick only changes the local selection. Otherwise it goes to the host, and
    // the row changes only when the host's new administrators come back through setState.
    connect(m_rows, &MemberRowsView::toggled, this, [this](const QUuid &id, bool on) {
        if (m_removing) {
            if (on)
                m_selectedForRemoval.insert(id);
            else
                m_selectedForRemoval.remove(id);
            rebuild();
        } else if (m_arguments.setAdministrator) {
            m_arguments.setAdministrator(id, on);
        }
    });
    addWidget(m_rows);
    rebuild();
}

void MemberPermissionsPanel::setState(const QList<PayeeProfile> &members,
                                      const QSet<QUuid> &administrators, bool editingAdministrators)
{
    m_arguments.members = members;
    m_arguments.administrators = administrators;
    m_arguments.editingAdministrators = editingAdministrators;
    rebuild();
}

// Locks the tick of the sole administrator, so the role is never left empty: with administrators
// {A}, A is locked; with {A, B}, neither is.
bool MemberPermissionsPanel::administratorLocked(const QSet<QUuid> &administrators, const QUuid &id)
{
    return administrators.size() == 1 && administrators.contains(id);
}

// Keeps at least one administrator unselected. With administrators {A, B} and nothing selected,
// both are free. Once A is selected, B is locked because only B would remain, while A stays free
// so it can be unticked. Non-administrators are never locked.
bool MemberPermissionsPanel::removalLocked(const QSet<QUuid> &administrators,
                                           const QSet<QUuid> &selected, const QUuid &id)
{
    return administrators.contains(id) && !selected.contains(id) &&
           (administrators - selected).size() <= 1;
}

void MemberPermissionsPanel::rebuild()
{
    // A button pressed from the keyboard is replaced by the next mode's.
    const KeptFocus focus = focusWithin(m_buttons);
    clearLayoutLater(m_buttons);
    const bool editing = m_arguments.editingAdministrators;
    // Without canEdit no buttons are added, and the rows below show roles only.
    if (m_arguments.canEdit) {
        if (m_removing) {
            auto *cancel = new TextLink(u"取消选择"_s, this);
            connect(cancel, &QAbstractButton::clicked, this, [this] {
                m_removing = false;
                m_selectedForRemoval.clear();
                rebuild();
            });
            m_buttons->addWidget(cancel);
            auto *remove = new AppButton(u"移除所选成员"_s, {AppButtonKind::danger, false}, this);
            remove->setRole(ButtonRole::destructive);
            // The button stays disabled until at least one row is ticked.
            remove->setEnabled(!m_selectedForRemoval.isEmpty());
            connect(remove, &QAbstractButton::clicked, this, [this] { openRemovalConfirmation(); });
            m_buttons->addWidget(remove);
        } else {
            auto *mode = new AppButton(editing ? u"完成设置"_s : u"设置管理员"_s, this);
            // The new mode is stored locally before the host is told, so the rebuild below already
            // shows it even if the host never calls setState.
            connect(mode, &QAbstractButton::clicked, this, [this] {
                const bool next = !m_arguments.editingAdministrators;
                m_arguments.editingAdministrators = next;
                if (m_arguments.setEditingAdministrators)
                    m_arguments.setEditingAdministrators(next);
                rebuild();
            });
            m_buttons->addWidget(mode);
            // While administrators are being edited, removal and member selection are hidden,
            // leaving only the button that ends the mode.
            if (!editing) {
                if (m_arguments.removeMembers) {
                    auto *remove = new AppButton(u"移除成员"_s, this);
                    connect(remove, &QAbstractButton::clicked, this, [this] {
                        m_removing = true;
                        m_selectedForRemoval.clear();
                        rebuild();
                    });
                    m_buttons->addWidget(remove);
                }
                auto *select = new AppButton(m_arguments.selectMembersTitle, this);
                connect(select, &QAbstractButton::clicked, this, [this] {
                    if (m_arguments.selectMembers)
                        m_arguments.selectMembers();
                });
                m_buttons->addWidget(select);
            }
        }
    }

    keepFocusAfterRebuild(this, m_buttons, focus);

    const QSet<QUuid> &admins = m_arguments.administrators;
    QList<MemberRow> rows;
    for (const PayeeProfile &member : m_arguments.members) {
        const QUuid id = member.accountID;
        MemberRow row;
        row.member = member;
        row.administrator = admins.contains(id);
        // Removal is tested before editing, so a panel with both flags set shows removal ticks.
        if (m_arguments.canEdit && m_removing) {
            row.accessory = MemberRow::Accessory::checkBox;
            row.checked = m_selectedForRemoval.contains(id);
            row.enabled = !removalLocked(admins, m_selectedForRemoval, id);
            row.danger = true;
            row.label = u"选择移除 "_s + fullName(member);
        } else if (m_arguments.canEdit && editing) {
            row.accessory = MemberRow::Accessory::checkBox;
            row.checked = admins.contains(id);
            row.enabled = !administratorLocked(admins, id);
            row.label = u"设置 "_s + fullName(member) + u" 为管理员"_s;
        }
        // Outside both modes, only the member and the administrator flag are set on the row.
        rows.append(row);
    }
    m_rows->setRows(rows);
}

std::optional<QString> MemberPermissionsPanel::confirmRemoval()
{
    // If every administrator is selected, the message is returned and the selection is kept, so
    // the user can change it.
    if ((m_arguments.administrators - m_selectedForRemoval).isEmpty())
        return keepAdministratorMessage;
    // The selection is copied before it is cleared. The panel leaves removal mode and rebuilds
    // before the host runs, so a setState made from removeMembers lands on the plain mode.
    const QSet<QUuid> selected = m_selectedForRemoval;
    m_selectedForRemoval.clear();
    m_removing = false;
    rebuild();
    if (m_arguments.removeMembers)
        m_arguments.removeMembers(selected);
    return std::nullopt;
}

void MemberPermissionsPanel::openRemovalConfirmation()
{
    DestructiveConfirmationArguments confirmation;
    confirmation.title = u"移除 %1 位成员"_s.arg(m_selectedForRemoval.size());
    confirmation.warning = u"所选成员的访问权限将被移除"_s;
    confirmation.message =
        u"将移除所选成员在此处的权限和额度，账号与已有报销记录保留。保存设置后生效。"_s;
    confirmation.buttonTitle = u"移除成员"_s;
    // The confirmation can outlive the panel. The guarded pointer makes a late confirm report no
    // error instead of touching a destroyed panel.
    QPointer<MemberPermissionsPanel> self(this);
    confirmation.confirm = [self](QString) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return std::nullopt;
        co_return self->confirmRemoval();
    };
    DestructiveConfirmationSheet::present(std::move(confirmation), this);
}
