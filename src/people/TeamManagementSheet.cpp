/*
 * Lets a team member view the team and, when the store says they can manage it, rename it, choose
 * administrators, remove members, issue invitations or dissolve the team; anyone else can only
 * leave or close. Name and administrator edits are held in the sheet and compared with the values
 * loaded from the store, so a save sends only what differs. The whole content is rebuilt when the
 * store's manager permission flips, and only the member rows and mode buttons otherwise. The
 * member list has three exclusive modes (plain, administrator editing, removal) that decide what a
 * row checkbox means, and destructive actions go through confirmation sheets that call back into
 * coroutines returning an error text or nothing.
 */
#include "people/TeamManagementSheet.h"

#include "model/PeopleRules.h"
#include "people/MemberRowsList.h"
#include "people/PeopleWidgets.h"
#include "people/TeamInvitationSheet.h"
#include "signin/DissolveTeamSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/Headings.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Fixed width of the read-only member count field beside the stretching name field.
constexpr int sizeFieldWidth = 180;
} // namespace

TeamManagementSheet::TeamManagementSheet(WorkspaceStore *store, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_layout(new QVBoxLayout(this))
{
    // The loaded copies are the baseline runSave compares against; without a store both stay empty
    // and rebuild builds nothing.
    if (m_store) {
        m_name = m_store->teamDisplayName();
        m_loadedName = m_name;
        m_administrators = m_store->teamAdministratorIDs();
        m_loadedAdministrators = m_administrators;
    }
    setFixedSize(sheetWidth, sheetHeight);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, [this] {
            // A flip in whether the user may manage the team needs different widgets (editable
            // name, footer, mode buttons), so the whole content is rebuilt; any other store change
            // only redoes the rows and mode buttons.
            if (m_store && m_store->canManageTeam() != m_builtManager)
                rebuild();
            else
                rebuildMembers();
        });
    rebuild();
}

TeamManagementSheet *TeamManagementSheet::present(WorkspaceStore *store, QWidget *parent)
{
    // The sheet is opened rather than executed, so this returns at once with the open sheet.
    auto *sheet = new TeamManagementSheet(store, parent);
    sheet->open();
    return sheet;
}

void TeamManagementSheet::setName(const QString &name)
{
    m_name = name;
    // The field is written only when its text differs, so a field that already matches is left
    // alone.
    if (m_nameField && m_nameField->text() != name)
        m_nameField->setText(name);
}

void TeamManagementSheet::setAdministrator(const QUuid &id, bool administrator)
{
    // Adding is always allowed; removing happens only while two or more are administrators, so the
    // set is never emptied: with {A, B}, unchecking A leaves {B}, and unchecking B then does
    // nothing.
    if (administrator)
        m_administrators.insert(id);
    else if (m_administrators.size() >= 2)
        m_administrators.remove(id);
    rebuildMembers();
}

void TeamManagementSheet::setSelectedForRemoval(const QUuid &id, bool selected)
{
    if (selected)
        m_selectedForRemoval.insert(id);
    else
        m_selectedForRemoval.remove(id);
    // Redrawing the rows also updates whether the remove button is enabled.
    rebuildMembers();
}

void TeamManagementSheet::setEditingAdministrators(bool editing)
{
    // Administrator editing and removal are exclusive; entering editing leaves removal, while
    // turning editing off leaves removal as it was.
    m_editingAdministrators = editing;
    if (editing)
        m_removing = false;
    rebuildMembers();
}

void TeamManagementSheet::setRemoving(bool removing)
{
    m_removing = removing;
    // The selection is dropped both on entering and on leaving removal mode, so each removal
    // starts empty.
    m_selectedForRemoval.clear();
    if (removing)
        m_editingAdministrators = false;
    rebuildMembers();
}

void TeamManagementSheet::saveAction()
{
    // A second press while a save is in flight is ignored.
    if (m_busy)
        return;
    // From now on the name field's change handler re-checks the name on every keystroke, and a
    // rebuilt field starts with the error shown.
    m_showsErrors = true;
    const bool missing = m_name.trimmed().isEmpty();
    if (m_nameField)
        m_nameField->setError(missing ? std::optional<QString>(nameMissingMessage) : std::nullopt);
    // A name of only spaces counts as missing; the error goes to the field and the footer and
    // nothing is sent.
    if (missing) {
        m_error = nameMissingMessage;
        if (m_footer)
            m_footer->setError(m_error);
        return;
    }
    runSave();
}

QCoro::Task<> TeamManagementSheet::runSave()
{
    // Guarded pointers, because the sheet or the store may be destroyed while the request is
    // awaited.
    QPointer<TeamManagementSheet> self(this);
    QPointer<WorkspaceStore> store = m_store;
    if (!store)
        co_return;
    // Only what the user changed is sent, so that a rename or an
    // administrator change another manager made meanwhile stands.
    TeamMutation mutation;
    if (m_name != m_loadedName)
        mutation.name = m_name;
    if (m_administrators != m_loadedAdministrators)
        mutation.administratorIDs =
            QList<QUuid>(m_administrators.cbegin(), m_administrators.cend());
    // While saving, the sheet cannot be dismissed and its controls are disabled, so the edits
    // cannot change under the request.
    m_busy = true;
    setDismissible(false);
    DisabledFocus::setPartEnabled(this, false);
    if (m_footer)
        m_footer->setBusy(true);
    const bool saved = co_await store->performTeamAction(u"settings"_s, std::move(mutation));
    // Nothing on the sheet may be touched once it is gone.
    if (!self)
        co_return;
    setDismissible(true);
    // On success the sheet closes at once without clearing the busy state.
    if (saved) {
        accept();
        co_return;
    }
    m_busy = false;
    DisabledFocus::setPartEnabled(this, true);
    // The store's own error is preferred; the generic text covers a store that is gone or reported
    // none.
    m_error =
        store && store->persistenceError() ? *store->persistenceError() : u"保存失败，请重试。"_s;
    if (m_footer) {
        m_footer->setBusy(false);
        m_footer->setError(m_error);
    }
}

// Called from the removal confirmation; returns the text it should show on failure, or nothing on
// success.
QCoro::Task<std::optional<QString>> TeamManagementSheet::removeAction()
{
    QPointer<TeamManagementSheet> self(this);
    QPointer<WorkspaceStore> store = m_store;
    if (m_selectedForRemoval.isEmpty())
        co_return u"请先选择需要移除的成员。"_s;
    if (!store)
        co_return u"移除失败，请重试。"_s;
    TeamMutation mutation;
    // All selected IDs go out in one request.
    mutation.userIDs = QList<QUuid>(m_selectedForRemoval.cbegin(), m_selectedForRemoval.cend());
    const bool removed = co_await store->performTeamAction(u"remove"_s, std::move(mutation));
    if (!removed) {
        if (store && store->persistenceError())
            co_return *store->persistenceError();
        co_return u"移除失败，请重试。"_s;
    }
    // If the sheet and store survived, the administrator set is reloaded from the store, since
    // removed members may have been administrators, and becomes the new baseline, replacing any
    // unsaved administrator edits.
    if (self && store) {
        m_administrators = store->teamAdministratorIDs();
        m_loadedAdministrators = m_administrators;
        m_selectedForRemoval.clear();
        m_removing = false;
        rebuildMembers();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TeamManagementSheet::leaveAction()
{
    // Only the store is kept across the await: this sheet is not touched afterwards, and closing
    // it is left to the confirmation's completed callback.
    QPointer<WorkspaceStore> store = m_store;
    if (!store)
        co_return u"退出失败，请重试。"_s;
    const bool left = co_await store->performTeamAction(u"leave"_s, TeamMutation{});
    if (left)
        co_return std::nullopt;
    if (store && store->persistenceError())
        co_return *store->persistenceError();
    co_return u"退出失败，请重试。"_s;
}

void TeamManagementSheet::openRemovalConfirmation()
{
    DestructiveConfirmationArguments confirmation;
    // The title counts the members to remove, e.g. three selected gives "移除 3 位团队成员".
    confirmation.title = u"移除 %1 位团队成员"_s.arg(m_selectedForRemoval.size());
    confirmation.warning = u"所选成员将失去团队访问权限"_s;
    confirmation.message =
        u"所选成员的账户和原有报销记录保留。若有人尚需交接预算或成员组管理权限，本次移除不会执行。"_s;
    confirmation.confirmationPrompt = u"请输入以下名称确认："_s;
    confirmation.confirmationPlaceholder = u"完整输入名称"_s;
    confirmation.buttonTitle = u"移除成员"_s;
    QPointer<TeamManagementSheet> self(this);
    // The typed confirmation text is ignored here; a sheet destroyed while the confirmation is
    // open yields the failure text instead of a call on a dead object.
    confirmation.confirm = [self](QString) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return u"移除失败，请重试。"_s;
        co_return co_await self->removeAction();
    };
    DestructiveConfirmationSheet::present(std::move(confirmation), this);
}

void TeamManagementSheet::openLeaveConfirmation()
{
    DestructiveConfirmationArguments confirmation;
    confirmation.title = u"退出团队"_s;
    confirmation.warning = u"你将失去团队资料访问权限"_s;
    confirmation.message = u"退出后将无法查看该团队资料，账号和原有报销记录会保留。"_s;
    confirmation.confirmationPrompt = u"请输入以下名称确认："_s;
    confirmation.confirmationPlaceholder = u"完整输入名称"_s;
    confirmation.buttonTitle = u"退出团队"_s;
    QPointer<TeamManagementSheet> self(this);
    confirmation.confirm = [self](QString) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return u"退出失败，请重试。"_s;
        co_return co_await self->leaveAction();
    };
    // After leaving, this sheet closes too if it still exists.
    confirmation.completed = [self] {
        if (self)
            self->accept();
    };
    DestructiveConfirmationSheet::present(std::move(confirmation), this);
}

void TeamManagementSheet::openDissolve()
{
    QPointer<TeamManagementSheet> self(this);
    // The dissolve sheet reports success through this callback, which closes this sheet if it
    // still exists.
    DissolveTeamSheet::present(
        m_store,
        [self] {
            if (self)
                self->accept();
        },
        this);
}

void TeamManagementSheet::openInvitation()
{
    // Only a team-wide invitation is made here: the group and team name stay unset, and the API
    // comes from the store; the button that calls this is built only when the store has one.
    if (!m_store)
        return;
    TeamInvitationArguments arguments;
    arguments.api = m_store->cloudAPI();
    arguments.targetName = m_store->teamDisplayName();
    TeamInvitationSheet::present(std::move(arguments), this);
}

void TeamManagementSheet::rebuild()
{
    // The old content is hidden at once and deleted after the current event, so a rebuild started
    // from inside one of its handlers does not delete a widget still in use.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Pointers into the old content are cleared so later calls do not reach widgets being deleted;
    // m_rows and m_modeButtons are replaced below.
    m_nameField = nullptr;
    m_footer = nullptr;
    if (!m_store)
        return;
    const bool manager = m_store->canManageTeam();
    // Recorded so the store-change handler can tell when the role flips, and so rebuildMembers
    // lays out for the role actually built.
    m_builtManager = manager;
    setAccessibleName(manager ? u"管理团队"_s : u"团队详情"_s);
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    EditorHeaderArguments header;
    // The accessible name doubles as the header title.
    header.title = accessibleName();
    column->addWidget(new EditorHeader(header, m_content));

    auto *page = new ScrollablePage(m_content);
    auto *info = new Panel(u"团队信息"_s);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(20);
    if (manager) {
        // The missing-name error appears on a rebuilt field only after a save was attempted,
        // matching saveAction.
        m_nameField = new ProfileField(u"团队名称"_s, m_name, true,
                                       m_showsErrors && m_name.trimmed().isEmpty()
                                           ? std::optional<QString>(nameMissingMessage)
                                           : std::nullopt);
        connect(m_nameField, &ProfileField::textChanged, this, [this](const QString &text) {
            m_name = text;
            if (m_showsErrors)
                m_nameField->setError(text.trimmed().isEmpty()
                                          ? std::optional<QString>(nameMissingMessage)
                                          : std::nullopt);
        });
        fields->addWidget(m_nameField, 1, Qt::AlignTop);
    } else {
        // Non-managers see the store's current name, not the sheet's edit.
        fields->addWidget(
            new FormField(u"团队名称"_s, new InactiveField(m_store->teamDisplayName())), 1,
            Qt::AlignTop);
    }
    // The count covers every profile the store lists.
    auto *size =
        new FormField(u"团队成员"_s,
                      new InactiveField(QString::number(m_store->allProfiles().size()) + u" 人"_s));
    size->setFixedWidth(sizeFieldWidth);
    fields->addWidget(size, 0, Qt::AlignTop);
    info->addLayout(fields);
    // Invitations need the cloud API, so a workspace without one gets no invite row.
    if (manager && m_store->cloudAPI()) {
        info->addWidget(new Divider);
        auto *invite = new QHBoxLayout;
        invite->setSpacing(16);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new PaletteLabel(u"邀请新成员"_s, roleColor(PaletteRole::primaryText),
                                          uiFont(13, QFont::Medium)));
        texts->addWidget(peopleSecondaryText(u"邀请码申请须经团队管理员通过。"_s, 12));
        invite->addLayout(texts, 1);
        auto *button = new AppButton(u"生成团队邀请码"_s);
        button->setSymbol(u"ticket"_s);
        connect(button, &QAbstractButton::clicked, this, [this] { openInvitation(); });
        invite->addWidget(button);
        info->addLayout(invite);
    }
    page->addWidget(info);

    auto *members = new Panel(QString());
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new SectionHeading(u"团队成员与管理员"_s), 1);
    m_modeButtons = new QHBoxLayout;
    m_modeButtons->setSpacing(10);
    head->addLayout(m_modeButtons);
    members->addLayout(head);
    m_rows = new MemberRowsView;
    // A row toggle selects for removal in removal mode and changes administrators in editing mode;
    // in plain mode it does nothing.
    connect(m_rows, &MemberRowsView::toggled, this, [this](const QUuid &id, bool on) {
        if (m_removing)
            setSelectedForRemoval(id, on);
        else if (m_editingAdministrators)
            setAdministrator(id, on);
    });
    members->addWidget(m_rows);
    members->addWidget(peopleSecondaryText(
        u"至少保留一名管理员。移除成员前，需交接其唯一管理的预算或成员组；原有报销记录会保留。"_s,
        12));
    page->addWidget(members);
    column->addWidget(page, 1);

    if (manager) {
        EditorFooterArguments footer;
        // The footer starts from the current error and busy state, so a rebuild during a save
        // keeps showing them.
        footer.error = m_error;
        footer.busy = m_busy;
        footer.buttonTitle = u"保存"_s;
        footer.destructiveTitle = u"解散团队"_s;
        footer.destructive = [this] {
            openDissolve();
        };
        footer.cancel = [this] {
            reject();
        };
        footer.save = [this] {
            saveAction();
        };
        m_footer = new EditorFooter(footer, m_content);
        column->addWidget(m_footer);
    } else {
        // Non-managers get only leave and close.
        auto *bar = new SheetActionBar(m_content);
        auto *leave = new AppButton(u"退出团队"_s, bar);
        leave->setRole(ButtonRole::destructive);
        connect(leave, &QAbstractButton::clicked, this, [this] { openLeaveConfirmation(); });
        bar->addWidget(leave);
        bar->addStretch();
        auto *close = new AppButton(u"关闭"_s, bar);
        connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
        bar->addWidget(close);
        column->addWidget(bar);
    }
    m_layout->addWidget(m_content);
    rebuildMembers();
}

void TeamManagementSheet::rebuildMembers()
{
    if (!m_store || !m_rows)
        return;
    // A mode button pressed from the keyboard is replaced by the next mode's.
    const KeptFocus focus = focusWithin(m_modeButtons);
    clearLayoutLater(m_modeButtons);
    // The role the content was built for is used, not the store's current one, so the buttons
    // match the widgets on screen.
    const bool manager = m_builtManager;
    if (manager) {
        if (m_removing) {
            auto *cancel = new TextLink(u"取消选择"_s);
            connect(cancel, &QAbstractButton::clicked, this, [this] { setRemoving(false); });
            m_modeButtons->addWidget(cancel);
            auto *remove = new AppButton(u"移除所选成员"_s);
            remove->setRole(ButtonRole::destructive);
            // Removal cannot be confirmed with nothing selected.
            remove->setEnabled(!m_selectedForRemoval.isEmpty());
            connect(remove, &QAbstractButton::clicked, this, [this] { openRemovalConfirmation(); });
            m_modeButtons->addWidget(remove);
        } else if (m_editingAdministrators) {
            auto *done = new AppButton(u"完成设置"_s);
            connect(done, &QAbstractButton::clicked, this,
                    [this] { setEditingAdministrators(false); });
            m_modeButtons->addWidget(done);
        } else {
            auto *admins = new AppButton(u"设置管理员"_s);
            connect(admins, &QAbstractButton::clicked, this,
                    [this] { setEditingAdministrators(true); });
            m_modeButtons->addWidget(admins);
            auto *remove = new AppButton(u"移除成员"_s);
            connect(remove, &QAbstractButton::clicked, this, [this] { setRemoving(true); });
            m_modeButtons->addWidget(remove);
        }
    }
    keepFocusAfterRebuild(this, m_modeButtons, focus);
    const QUuid me = m_store->profile().accountID;
    QList<MemberRow> rows;
    for (const PayeeProfile &person : m_store->allProfiles()) {
        const QUuid id = person.accountID;
        MemberRow row;
        row.member = person;
        row.administrator = m_administrators.contains(id);
        if (m_removing) {
            row.accessory = MemberRow::Accessory::checkBox;
            row.checked = m_selectedForRemoval.contains(id);
            // The user's own row is disabled, so they cannot select themselves for removal.
            row.enabled = id != me;
            row.danger = true;
            row.label = u"选择移除 "_s + fullName(person);
        } else if (manager && m_editingAdministrators) {
            row.accessory = MemberRow::Accessory::checkBox;
            row.checked = m_administrators.contains(id);
            // The sole administrator's box is disabled so the last one cannot be unchecked: with
            // administrators {A}, A's row is locked; once B is added, both rows are enabled.
            row.enabled = !(m_administrators.size() == 1 && m_administrators.contains(id));
            row.label = u"设置 "_s + fullName(person) + u" 为管理员"_s;
        }
        // In plain mode a row keeps its defaults and only shows whether the member is an
        // administrator.
        rows.append(row);
    }
    m_rows->setRows(rows);
}
