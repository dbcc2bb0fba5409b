/*
 * Runs the member group sheet, where a group is created, viewed, edited, deleted or opened to
 * invitations. The constructor copies the group into a draft and records the name and member list
 * the sheet opened with. Renaming, picking members, granting or withdrawing the administrator role
 * and removing people who left the team all change only the draft. The store is written only by
 * save. Save merges the draft into the group as the store holds it at that moment, so any field
 * the user left alone keeps the stored value. Each store change either rebuilds all the content,
 * when edit rights or stored state changed, or refreshes only the member panel and the list of
 * departed members.
 */
#include "people/MemberGroupEditor.h"

#include "model/PeopleRules.h"
#include "people/MemberPermissionsPanel.h"
#include "people/PeoplePicker.h"
#include "people/PeopleWidgets.h"
#include "people/TeamInvitationSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/PaintedButton.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Keeps the first occurrence of each ID, in the original order: [a, b, a, c] gives [a, b, c].
QList<QUuid> withoutRepeats(const QList<QUuid> &ids)
{
    QList<QUuid> kept;
    QSet<QUuid> seen;
    for (const QUuid &id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            kept.append(id);
        }
    return kept;
}

// Listed members first in their order, then administrators not listed.
QList<QUuid> allMembersListed(const MemberGroup &group)
{
    // Repeats are dropped first, so an administrator who is already listed is not appended again.
    // For example, members [a, a, b] with effective administrators [c, b] give [a, b, c].
    QList<QUuid> members = withoutRepeats(group.memberIDs);
    for (const QUuid &id : effectiveAdministratorIDs(group))
        if (!members.contains(id))
            members.append(id);
    return members;
}
} // namespace

// Only the ID and the owner are set. canEdit checks the owner while the group is not yet stored,
// so its creator may edit it.
MemberGroup MemberGroupEditor::newGroup(const WorkspaceStore &store)
{
    MemberGroup group;
    group.id = QUuid::createUuid();
    group.ownerID = store.profile().accountID;
    return group;
}

MemberGroupEditor::MemberGroupEditor(WorkspaceStore *store, const MemberGroup &group,
                                     QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_draft(group)
    , m_layout(new QVBoxLayout(this))
{
    // From here on the draft carries an explicit administrator list without repeats, taken from
    // the group's effective administrators.
    m_draft.administratorIDs = withoutRepeats(effectiveAdministratorIDs(group));
    const QSet<QUuid> all = allMemberIDs(group);
    // Listed members first in their order, then administrators not listed.
    m_draft.memberIDs = allMembersListed(group);
    // Debug builds check that the listed members plus the administrators are exactly
    // allMemberIDs(group), no more and no fewer.
    Q_ASSERT(QSet<QUuid>(m_draft.memberIDs.cbegin(), m_draft.memberIDs.cend()) == all);
    // save compares against these snapshots. An unchanged name is replaced by the stored one, and
    // membersToSave applies only the difference between the opened list and the edited list.
    m_openedMembers = m_draft.memberIDs;
    m_openedName = m_draft.name;

    setFixedSize(sheetWidth, sheetHeight);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, [this] {
            // A change in the account's rights, or in whether the store holds the group, changes
            // which widgets the sheet shows (an editable name or read-only text, a footer or a
            // close bar). Only then is everything rebuilt. Otherwise only the member rows are
            // refreshed, and the name field stays in place.
            if (canEdit() != m_builtCanEdit || isStored() != m_builtStored)
                rebuild();
            else
                refreshMembers();
        });
    rebuild();
}

MemberGroupEditor *MemberGroupEditor::present(WorkspaceStore *store, const MemberGroup &group,
                                              QWidget *parent)
{
    // The pointer is returned so that the caller can follow the sheet until it closes.
    auto *editor = new MemberGroupEditor(store, group, parent);
    editor->open();
    return editor;
}

bool MemberGroupEditor::isStored() const
{
    // The draft counts as stored once the store lists a group with its ID. After a first save this
    // turns true, and the next store change rebuilds the sheet with its delete button.
    if (!m_store)
        return false;
    for (const MemberGroup &group : m_store->memberGroups())
        if (group.id == m_draft.id)
            return true;
    return false;
}

bool MemberGroupEditor::canEdit() const
{
    if (!m_store)
        return false;
    const QUuid me = m_store->profile().accountID;
    for (const MemberGroup &group : m_store->memberGroups())
        if (group.id == m_draft.id)
            return effectiveAdministratorIDs(group).contains(me);
    return m_draft.ownerID == me;
}

QList<PayeeProfile> MemberGroupEditor::members() const
{
    QList<PayeeProfile> found;
    if (!m_store)
        return found;
    // The result follows the store's profile order, not the draft's order. IDs without a profile
    // are left to departedMembers.
    const QSet<QUuid> ids(m_draft.memberIDs.cbegin(), m_draft.memberIDs.cend());
    for (const PayeeProfile &person : m_store->allProfiles())
        if (ids.contains(person.accountID))
            found.append(person);
    return found;
}

QList<QUuid> MemberGroupEditor::departedMembers() const
{
    QList<QUuid> departed;
    if (!m_store)
        return departed;
    QSet<QUuid> people;
    for (const PayeeProfile &person : m_store->allProfiles())
        people.insert(person.accountID);
    for (const QUuid &id : m_draft.memberIDs)
        if (!people.contains(id))
            departed.append(id);
    return departed;
}

QSet<QUuid> MemberGroupEditor::administrators() const
{
    const QList<QUuid> ids = effectiveAdministratorIDs(m_draft);
    return {ids.cbegin(), ids.cend()};
}

QString MemberGroupEditor::departedName(const QUuid &id) const
{
    // Claims keep a copy of their payee, so a person who left can often
    // still be named.
    if (m_store)
        for (const Claim &claim : m_store->claims())
            if (claim.payee.accountID == id) {
                const QString name = fullName(claim.payee);
                return name.isEmpty() ? u"@"_s + claim.payee.username : name;
            }
    return u"未知成员"_s;
}

QString MemberGroupEditor::storedName() const
{
    // The stored name is used, not the draft's, so the delete confirmation asks for the name the
    // store holds even after an unsaved rename.
    if (m_store)
        for (const MemberGroup &group : m_store->memberGroups())
            if (group.id == m_draft.id)
                return group.name;
    return m_draft.name;
}

void MemberGroupEditor::setName(const QString &name)
{
    m_draft.name = name;
}

void MemberGroupEditor::setAdministrator(const QUuid &id, bool administrator)
{
    // The last administrator cannot be withdrawn: with one administrator, the request returns
    // without changing or refreshing anything. For example, with administrators {a, b},
    // withdrawing b leaves {a}, and then withdrawing a is ignored.
    QSet<QUuid> admins = administrators();
    if (administrator)
        admins.insert(id);
    else if (admins.size() > 1)
        admins.remove(id);
    else
        return;
    // Only a real change sets the edited flag, so granting the role to someone who already holds
    // it keeps the stored administrators on save. The list is rebuilt from a set, so its order is
    // not kept.
    if (admins != administrators()) {
        m_draft.administratorIDs = QList<QUuid>(admins.cbegin(), admins.cend());
        m_administratorsEdited = true;
    }
    refreshMembers();
}

void MemberGroupEditor::takeMembers(const QList<PayeeProfile> &chosen)
{
    // Administrators the user did not choose again lose the role. For example, with administrators
    // {a, b} and the choice [b, c], the members become [b, c], the administrators become {b}, and
    // the administrators count as edited. If every administrator is kept, the flag stays as it
    // was.
    const QSet<QUuid> before = administrators();
    QList<QUuid> ids;
    for (const PayeeProfile &person : chosen)
        ids.append(person.accountID);
    m_draft.memberIDs = ids;
    // The whole list is replaced and counted as edited, even when the picker returned the same
    // people. membersToSave then applies only the actual additions and removals.
    m_membersEdited = true;
    const QSet<QUuid> kept = before & QSet<QUuid>(ids.cbegin(), ids.cend());
    m_draft.administratorIDs = QList<QUuid>(kept.cbegin(), kept.cend());
    if (kept != before)
        m_administratorsEdited = true;
    refreshMembers();
}

void MemberGroupEditor::removeDepartedMember(const QUuid &id)
{
    m_draft.memberIDs.removeAll(id);
    m_membersEdited = true;
    // The administrator list is optional, so its presence is checked before it is searched.
    if (m_draft.administratorIDs && m_draft.administratorIDs->contains(id)) {
        m_draft.administratorIDs->removeAll(id);
        m_administratorsEdited = true;
    }
    refreshMembers();
}

void MemberGroupEditor::save()
{
    // Ignored while a save runs, so a second request sends nothing.
    if (m_busy || !m_store)
        return;
    MemberGroup group = m_draft;
    // A group the store does not hold yet is sent as the draft stands. The merge below applies
    // only to a stored group.
    for (const MemberGroup &stored : m_store->memberGroups())
        if (stored.id == group.id) {
            // What the user left alone keeps what the store holds now, so
            // that a change another administrator made meanwhile stands.
            if (group.name == m_openedName)
                group.name = stored.name;
            // Clearing the optional leaves the administrators out of what is sent.
            if (!m_administratorsEdited)
                group.administratorIDs.reset();
            group.memberIDs =
                membersToSave(stored, m_openedMembers,
                              m_membersEdited ? std::optional(m_draft.memberIDs) : std::nullopt);
            break;
        }
    runSave(std::move(group));
}

QList<QUuid> MemberGroupEditor::membersToSave(const MemberGroup &current,
                                              const QList<QUuid> &opened,
                                              const std::optional<QList<QUuid>> &edited)
{
    // The result starts from the stored list with its administrators appended, so every
    // administrator is named as a member even when nothing else changes.
    QList<QUuid> members = allMembersListed(current);
    if (!edited)
        return members;
    // For example, take opened [a, b], edited [b, c] and current [a, b, d]. The user removed a, so
    // it is dropped, giving [b, d]. The user added c, so it is appended, giving [b, d, c]. d was
    // added by someone else in the meantime, and it stays.
    const QSet<QUuid> before(opened.cbegin(), opened.cend());
    const QSet<QUuid> after(edited->cbegin(), edited->cend());
    members.removeIf([&](const QUuid &id) { return before.contains(id) && !after.contains(id); });
    for (const QUuid &id : *edited)
        if (!before.contains(id) && !members.contains(id))
            members.append(id);
    return members;
}

QCoro::Task<> MemberGroupEditor::runSave(MemberGroup group)
{
    // The sheet may be closed and deleted while the store works, so self is checked after the
    // await before any member is touched.
    QPointer<MemberGroupEditor> self(this);
    QPointer<WorkspaceStore> store = m_store;
    // The sheet is disabled while the save runs, which takes the focus
    // away; a refusal gives it back.
    const QPointer<QWidget> from = focusWidget();
    const auto *pressed = qobject_cast<const PaintedButton *>(from.data());
    // A button that showed its focus ring gets the focus back with Qt::TabFocusReason after a
    // refusal. Any other origin gets Qt::OtherFocusReason.
    const Qt::FocusReason reason =
        pressed && pressed->hasVisibleFocus() ? Qt::TabFocusReason : Qt::OtherFocusReason;
    // Until the store answers, the sheet cannot be dismissed, its parts are disabled and the
    // footer shows it is busy. m_busy also makes save ignore further requests.
    m_busy = true;
    setDismissible(false);
    DisabledFocus::setPartEnabled(this, false);
    m_footer->setBusy(true);
    const bool saved = co_await store->saveMemberGroup(std::move(group));
    if (!self)
        co_return;
    // On success the sheet closes with accept. m_busy stays set, so the sheet starts no further
    // save.
    setDismissible(true);
    if (saved) {
        accept();
        co_return;
    }
    m_busy = false;
    DisabledFocus::setPartEnabled(this, true);
    // If members who left the team are still listed, the refusal is put down to them. Otherwise
    // the message names a blank name or a missing administrator.
    m_error = departedMembers().isEmpty() ? refusedMessage : departedMessage;
    m_footer->setBusy(false);
    m_footer->setError(m_error);
    // A blank name is the field at fault; otherwise the keyboard stays
    // where the save was asked for ("保存", also when a shortcut asked).
    QWidget *back = from && from->isVisible() && from->isEnabled()
                        ? from.data()
                        : static_cast<QWidget *>(m_footer->confirmButton());
    if (m_nameField && m_draft.name.trimmed().isEmpty()) {
        m_nameField->setFocus(Qt::OtherFocusReason);
    } else if (back) {
        back->setFocus(reason);
    }
}

void MemberGroupEditor::openPicker()
{
    if (!m_store)
        return;
    const QSet<QUuid> admins = administrators();
    PickerSetup setup;
    setup.existing = QSet<QUuid>(m_draft.memberIDs.cbegin(), m_draft.memberIDs.cend());
    setup.allowsGroups = false;
    setup.editsExisting = true;
    // A sole administrator is protected in the picker, and every administrator must stay selected.
    // For example, administrators {a} give protected {a} and required {a}. Administrators {a, b}
    // give required {a, b} and no protected IDs.
    if (admins.size() == 1)
        setup.protectedIDs = admins;
    setup.requiredSelectionIDs = admins;
    // The picker's callback may run after the sheet is gone, so it reaches the sheet only through
    // a QPointer.
    QPointer<MemberGroupEditor> self(this);
    PeoplePicker::present(
        m_store, setup,
        [self](const QList<PayeeProfile> &chosen) {
            if (self)
                self->takeMembers(chosen);
        },
        this);
}

void MemberGroupEditor::openInvitation()
{
    if (!m_store)
        return;
    TeamInvitationArguments arguments;
    arguments.api = m_store->cloudAPI();
    arguments.groupID = m_draft.id;
    // The invitation carries the draft's name, which may be an unsaved rename.
    arguments.targetName = m_draft.name;
    arguments.teamName = m_store->teamDisplayName();
    TeamInvitationSheet::present(std::move(arguments), this);
}

void MemberGroupEditor::confirmDelete()
{
    DestructiveConfirmationArguments confirmation;
    confirmation.title = u"删除成员组"_s;
    confirmation.warning = u"此操作无法恢复"_s;
    confirmation.message =
        u"只删除这个成员组，成员账号、已有报销记录和已经导入预算的名单会保留。"_s;
    // The user must type the name the store holds, not a rename in progress.
    confirmation.confirmationText = storedName();
    confirmation.confirmationPrompt = u"请输入成员组名称确认："_s;
    confirmation.confirmationPlaceholder = u"完整输入成员组名称"_s;
    confirmation.buttonTitle = u"删除成员组"_s;
    QPointer<MemberGroupEditor> self(this);
    QPointer<WorkspaceStore> store = m_store;
    const QUuid id = m_draft.id;
    // The confirm step captures the store and the ID rather than the sheet. It yields no text on
    // success and the store's persistence error when there is one. Otherwise, including when the
    // store is gone, it yields deleteFailedMessage.
    confirmation.confirm = [store, id](QString) -> QCoro::Task<std::optional<QString>> {
        if (!store)
            co_return deleteFailedMessage;
        QPointer<WorkspaceStore> guarded = store;
        const bool deleted = co_await guarded->deleteMemberGroup(id);
        if (deleted)
            co_return std::nullopt;
        if (guarded && guarded->persistenceError())
            co_return *guarded->persistenceError();
        co_return deleteFailedMessage;
    };
    // Once the confirmation succeeds, the editor closes itself too, if it still exists.
    confirmation.completed = [self] {
        if (self)
            self->accept();
    };
    DestructiveConfirmationSheet::present(std::move(confirmation), this);
}

void MemberGroupEditor::rebuild()
{
    if (m_content) {
        // The old content is hidden at once, so it never shows beside the new content. It is
        // deleted later, which keeps its widgets valid for events still being delivered to them.
        m_content->hide();
        m_content->deleteLater();
    }
    // The store-change handler compares against these snapshots to choose between a full rebuild
    // and a member refresh.
    m_builtCanEdit = canEdit();
    m_builtStored = isStored();
    const bool editable = m_builtCanEdit;
    const bool stored = m_builtStored;
    m_content = new QWidget(this);
    // A read-only sheet is named as details, a stored group as editing and a new group as
    // creation. The header takes the same title.
    setAccessibleName(!editable ? u"成员组详情"_s : stored ? u"编辑成员组"_s : u"新建成员组"_s);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    EditorHeaderArguments header;
    header.title = accessibleName();
    column->addWidget(new EditorHeader(header, m_content));

    auto *page = new ScrollablePage(m_content);
    page->column()->layout()->setContentsMargins(24, 24, 24, 24);
    auto *basics = new Panel(u"基本信息"_s);
    if (editable) {
        auto *name = new ProfileField(u"成员组名称"_s, m_draft.name, false);
        // This is the field in the new content. runSave puts the keyboard here when the name is
        // blank.
        m_nameField = name->textField();
        connect(name, &ProfileField::textChanged, this,
                [this](const QString &text) { setName(text); });
        basics->addWidget(name);
    } else {
        basics->addWidget(new FormField(u"成员组名称"_s, new InactiveField(m_draft.name)));
    }
    page->addWidget(basics);
    // Invitations need edit rights, a stored group and a cloud API from the store.
    if (editable && stored && m_store && m_store->cloudAPI()) {
        auto *invite = new Panel(u"邀请与审核"_s);
        auto *button = new AppButton(u"生成成员组邀请码"_s);
        button->setSymbol(u"ticket"_s);
        connect(button, &QAbstractButton::clicked, this, [this] { openInvitation(); });
        invite->addWidget(button);
        invite->addWidget(
            peopleSecondaryText(u"通过邀请码注册的成员须经管理员审核，才会加入团队和本组。"_s, 11));
        page->addWidget(invite);
    }
    MemberPermissionsArguments panel;
    panel.title = u"组内成员"_s;
    panel.members = members();
    panel.administrators = administrators();
    // The administrator editing mode lives on the sheet, so a rebuild shows the panel in the same
    // mode.
    panel.editingAdministrators = m_editingAdministrators;
    panel.setEditingAdministrators = [this](bool on) {
        m_editingAdministrators = on;
    };
    panel.canEdit = editable;
    panel.description = editable ? u"已有成员已勾选，取消勾选即可移除；至少保留一位管理员。"_s
                                 : u"你可以查看名单；组名、人员和管理员由成员组管理员维护。"_s;
    panel.selectMembersTitle = u"选择成员"_s;
    panel.selectMembers = [this] {
        openPicker();
    };
    panel.setAdministrator = [this](QUuid id, bool on) {
        setAdministrator(id, on);
    };
    m_panel = new MemberPermissionsPanel(std::move(panel));
    page->addWidget(m_panel);
    // The departed list has its own holder below the member panel, so refreshMembers can clear and
    // refill it without touching the rest of the page.
    auto *departedHolder = new QWidget;
    m_departed = new QVBoxLayout(departedHolder);
    m_departed->setContentsMargins(0, 0, 0, 0);
    page->addWidget(departedHolder);
    page->addWidget(peopleSecondaryText(
        u"成员组变更不会自动改变已经导入预算的名单。管理员可以增设管理员，或在交接后取消自己的管理员身份。"_s,
        11));
    column->addWidget(page, 1);

    if (editable) {
        EditorFooterArguments footer;
        // The error and busy state carry over into the new footer, so a rebuild during a save or
        // after a refusal shows the same state.
        footer.error = m_error;
        footer.busy = m_busy;
        footer.buttonTitle = u"保存"_s;
        // Only a group the store holds can be deleted.
        if (stored) {
            footer.destructiveTitle = u"删除成员组"_s;
            footer.destructive = [this] {
                confirmDelete();
            };
        }
        footer.cancel = [this] {
            reject();
        };
        footer.save = [this] {
            save();
        };
        m_footer = new EditorFooter(footer, m_content);
        column->addWidget(m_footer);
    } else {
        m_footer = nullptr;
        // A read-only sheet can only be closed, and closing it rejects.
        auto *bar = new SheetActionBar(m_content);
        bar->addStretch();
        auto *close = new AppButton(u"关闭"_s, bar);
        connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
        bar->addWidget(close);
        column->addWidget(bar);
    }
    m_layout->addWidget(m_content);
    // Fills the departed list, whose holder is built empty above.
    refreshMembers();
}

void MemberGroupEditor::refreshMembers()
{
    if (m_panel)
        m_panel->setState(members(), administrators(), m_editingAdministrators);
    if (!m_departed)
        return;
    // The previous departed rows are cleared first, so each refresh shows the current list once.
    // With no departed members the holder stays empty.
    clearLayoutLater(m_departed);
    const QList<QUuid> departed = departedMembers();
    if (departed.isEmpty())
        return;
    auto *panel = new Panel(u"已离开团队的成员"_s);
    panel->addWidget(peopleSecondaryText(u"这些成员已不在团队中，保存前请将其移出本组。"_s, 11));
    for (const QUuid &id : departed) {
        auto *row = new QHBoxLayout;
        row->addWidget(new PaletteLabel(departedName(id), roleColor(PaletteRole::primaryText),
                                        uiFont(14, QFont::Medium), TextWrap::singleLine),
                       1);
        // Removal buttons appear only for someone who may edit the group as the store holds it
        // now. Each button is named for assistive technology after the person it removes.
        if (canEdit()) {
            auto *remove = new AppButton(u"移出本组"_s);
            remove->setAccessibleName(u"移出 "_s + departedName(id));
            connect(remove, &QAbstractButton::clicked, this,
                    [this, id] { removeDepartedMember(id); });
            row->addWidget(remove);
        }
        panel->addLayout(row);
    }
    m_departed->addWidget(panel);
}
