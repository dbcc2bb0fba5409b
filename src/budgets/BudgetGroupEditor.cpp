/*
 * Edits a budget group in a sheet with three tabs: basic details, linked budgets and member
 * allowances. All edits go into a copy of the group (m_draft), which the shown code hands to the
 * store only from runSave. Each tab page is thrown away and rebuilt from the draft whenever the
 * tab changes or a budget tile is toggled. The typed total text and the last readable total live
 * in fields so they survive those rebuilds. MemberLimitsEditor edits the draft's memberLimits list
 * by reference and rebuilds its own rows after an add, a removal or a mode change. Saving checks
 * the draft, jumps to the tab of the first problem, then locks the sheet while the store's
 * coroutine runs and closes it on success.
 */
#include "budgets/BudgetGroupEditor.h"

#include "budgets/BudgetFormControls.h"
#include "claims/ClaimAllowance.h"
#include "people/PeoplePicker.h"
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
#include "ui/SectionTabs.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"

#include <QApplication>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Pixel sizes for the sheet and the spacing of its pages and tool rows.
struct GroupEditorMetrics {
    QSize size{780, 760};
    int padding = 24;
    int spacing = 24;
    int columnSpacing = 20;
    int rowSpacing = 16;
    int tileSpacing = 12;
    int toolSpacing = 10;
    int toolHeight = 36;
    int emptyPaddingY = 6;
};

// One static instance, built on the first call and shared by every editor.
const GroupEditorMetrics &groupEditorMetrics()
{
    static const GroupEditorMetrics m;
    return m;
}
} // namespace

// --- MemberLimitsEditor ---

MemberLimitsEditor::MemberLimitsEditor(WorkspaceStore &store, QList<MemberLimit> &limits,
                                       Usage usage, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_limits(limits)
    , m_usage(std::move(usage))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The first build draws the tool row and the rows for the limits already in the list.
    rebuild();
}

// Limits are matched by username, but the picker marks people by accountID, so usernames are
// mapped through the workspace's profiles. A username with no profile adds nothing to the existing
// set.
void MemberLimitsEditor::openPicker()
{
    QSet<QString> usernames;
    for (const MemberLimit &limit : m_limits)
        usernames.insert(limit.username);
    PickerSetup setup;
    for (const PayeeProfile &person : m_store.allProfiles())
        if (usernames.contains(person.username))
            setup.existing.insert(person.accountID);
    setup.allowsGroups = true;
    // The choice arrives through a callback, possibly after this editor is gone, so the QPointer
    // is checked before adding.
    PeoplePicker::present(
        &m_store, std::move(setup),
        [self = QPointer<MemberLimitsEditor>(this)](const QList<PayeeProfile> &people) {
            if (self)
                self->addMembers(people);
        },
        window());
}

void MemberLimitsEditor::addMembers(const QList<PayeeProfile> &people)
{
    // The list belongs to the caller, so edited is emitted before the rows are redrawn from it.
    BudgetDrafts::addGroupMembers(m_limits, people);
    emit edited();
    rebuild();
}

void MemberLimitsEditor::setManaging(bool managing)
{
    m_managing = managing;
    // Entering or leaving manage mode always starts with nothing selected.
    m_selected.clear();
    // Deferred to the next event-loop turn so that the button whose click led here has returned
    // before the tool row is rebuilt.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void MemberLimitsEditor::removeSelected()
{
    // Removes from the caller's list by id. Leaving manage mode afterwards clears the selection
    // and rebuilds the rows.
    m_limits.removeIf([this](const MemberLimit &limit) { return m_selected.contains(limit.id); });
    emit edited();
    setManaging(false);
}

// Both pointers are reset at the start of every rebuild and set only in manage mode, so outside it
// this does nothing.
void MemberLimitsEditor::refreshSelectionTools()
{
    if (m_selectedCount)
        m_selectedCount->setText(u"已选择 "_s + QString::number(m_selected.size()) + u" 人"_s);
    if (m_removeSelected)
        m_removeSelected->setEnabled(!m_selected.isEmpty());
}

void MemberLimitsEditor::confirmRemoval()
{
    // The title counts the current selection, so three ticked members put 3 in it.
    DestructiveConfirmationArguments a;
    a.title = u"移除 "_s + QString::number(m_selected.size()) + u" 位成员的额度"_s;
    a.warning = u"所选成员的额度分配将被移除"_s;
    a.message =
        u"仅移除所选成员在此预算组中的个人额度设置，账号与已有报销记录保留。未设置预算组限额的成员将不受此项限制。保存预算组设置后生效。"_s;
    a.confirmationPrompt = u"请输入以下名称确认："_s;
    a.confirmationPlaceholder = u"完整输入名称"_s;
    a.buttonTitle = u"移除额度设置"_s;
    a.completed = [] {
    };
    // Removal happens inside the confirm coroutine, guarded in case the editor was deleted while
    // the sheet was open. It returns no value.
    a.confirm = [self = QPointer<MemberLimitsEditor>(this)](
                    QString) -> QCoro::Task<std::optional<QString>> {
        if (self)
            self->removeSelected();
        co_return std::nullopt;
    };
    DestructiveConfirmationSheet::present(std::move(a), this);
}

// Builds a whole new content widget each call from m_limits, m_managing and m_selected.
void MemberLimitsEditor::rebuild()
{
    const GroupEditorMetrics &m = groupEditorMetrics();
    const MotionHandover handover(m_content);
    // Cleared first so that in normal mode refreshSelectionTools cannot reach labels from an
    // earlier build.
    m_selectedCount = nullptr;
    m_removeSelected = nullptr;
    auto *content = new QWidget(this);
    m_content = content;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *toolRow = new QWidget(content);
    toolRow->setMinimumHeight(m.toolHeight);
    auto *tools = new QHBoxLayout(toolRow);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(m.toolSpacing);
    // Entering or leaving manage mode cross-fades the left item and the check boxes.
    m_managingLook.build(m_managing);
    // Manage mode shows the count, a cancel link and a danger button. Normal mode shows add and
    // enter-manage buttons instead.
    if (m_managing) {
        auto *count = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText), uiFont(13),
                                       TextWrap::singleLine, toolRow);
        m_selectedCount = count;
        tools->addWidget(count);
        m_managingLook.show(count);
        tools->addStretch(1);
        auto *cancel = new TextLink(u"取消选择"_s, toolRow);
        cancel->setAccessibleName(u"取消选择"_s);
        connect(cancel, &QAbstractButton::clicked, this, [this] { setManaging(false); });
        tools->addWidget(cancel);
        auto *remove = new AppButton(u"移除所选成员"_s, {AppButtonKind::danger, false}, toolRow);
        remove->setRole(ButtonRole::destructive);
        remove->setAccessibleName(u"移除所选成员"_s);
        m_removeSelected = remove;
        connect(remove, &QAbstractButton::clicked, this, [this] { confirmRemoval(); });
        tools->addWidget(remove);
        // Runs only after both pointers are set. Because setManaging has just cleared the
        // selection, the count starts at 0 and the remove button starts disabled.
        refreshSelectionTools();
    } else {
        auto *add = new AppButton(u"添加成员"_s, toolRow);
        add->setSymbol(u"person.badge.plus"_s);
        add->setAccessibleName(u"添加成员"_s);
        connect(add, &QAbstractButton::clicked, this, [this] { openPicker(); });
        tools->addWidget(add);
        m_managingLook.show(add);
        tools->addStretch(1);
        auto *remove = new AppButton(u"移除成员"_s, toolRow);
        remove->setAccessibleName(u"移除成员"_s);
        // With no limits the manage button is disabled, so manage mode can't be entered on an
        // empty list.
        remove->setEnabled(!m_limits.isEmpty());
        connect(remove, &QAbstractButton::clicked, this, [this] { setManaging(true); });
        tools->addWidget(remove);
    }
    layout->addWidget(toolRow);

    if (m_limits.isEmpty()) {
        auto *empty =
            new PaletteLabel(u"还没有成员设置预算组额度。"_s, roleColor(PaletteRole::secondaryText),
                             uiFont(13), TextWrap::wrap, content);
        empty->setContentsMargins(0, m.emptyPaddingY, 0, m.emptyPaddingY);
        layout->addWidget(empty);
    }
    // One row per limit, with a divider only between rows. With three limits, dividers follow rows
    // 0 and 1.
    for (qsizetype i = 0; i < m_limits.size(); ++i) {
        // Taken by value because the row and the lambdas keep it while the list itself may change.
        const MemberLimit limit = m_limits[i];
        QWidget *selection = nullptr;
        if (m_managing) {
            // Each box starts from m_selected, so a rebuild keeps the ticks already made.
            auto *control =
                new MemberSelectionControl(u"选择移除 @"_s + limit.username, systemRedColor(),
                                           m_selected.contains(limit.id), content);
            // Ticking changes the tool row where it stands, so the focus stays on the box.
            connect(control, &QAbstractButton::toggled, this, [this, id = limit.id](bool on) {
                if (on)
                    m_selected.insert(id);
                else
                    m_selected.remove(id);
                refreshSelectionTools();
            });
            selection = control;
            m_managingLook.show(control);
        }
        // Without a usage function, both figures are value-initialized Decimals.
        const auto [approved, waiting] =
            m_usage ? m_usage(limit.username) : std::pair<Decimal, Decimal>{};
        auto *row =
            new MemberLimitRow(m_store, limit, approved, waiting, nullptr, selection, content);
        // The change is matched by id rather than index. If no entry has that id, nothing is
        // written and edited is not emitted.
        connect(row, &MemberLimitRow::limitChanged, this,
                [this, id = limit.id](const MemberLimit &changed) {
                    // The row redraws its own state line; the list stays as it is.
                    for (MemberLimit &entry : m_limits) {
                        if (entry.id != id)
                            continue;
                        entry = changed;
                        emit edited();
                        return;
                    }
                });
        layout->addWidget(row);
        if (i + 1 < m_limits.size())
            layout->addWidget(new Divider(content));
    }
    m_layout->addWidget(content);
}

// --- BudgetGroupEditor ---

BudgetGroupEditor::BudgetGroupEditor(WorkspaceStore *store, BudgetGroup draft, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_draft(std::move(draft))
    , m_totalText(typedAmountText(m_draft.total))
    , m_barTotal(m_draft.total.isNaN() ? Decimal(0) : m_draft.total)
{
    // The initializer list sets m_barTotal to 0 when the draft's total is NaN, so the usage bar
    // always has a number.
    const GroupEditorMetrics &m = groupEditorMetrics();
    setFixedSize(m.size);
    setAccessibleName(u"预算组设置"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // m_header is still null here, so the header is inserted at index 0, above the tabs, scroll
    // area and footer added next.
    refreshHeader();
    // Index 0 matches the default m_tab, basic.
    m_tabs = new EditorTabs({groupSettingsTabTitle(GroupSettingsTab::basic),
                             groupSettingsTabTitle(GroupSettingsTab::budgets),
                             groupSettingsTabTitle(GroupSettingsTab::allowances)},
                            0, u"预算组设置"_s, this);
    connect(m_tabs, &EditorTabs::currentIndexChanged, this,
            [this](int index) { setTab(GroupSettingsTab(index)); });
    m_layout->addWidget(m_tabs);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollablePage::styleScrollBar(m_scroll->verticalScrollBar());
    m_scroll->viewport()->setAutoFillBackground(false);
    // Stretch 1 gives the scroll area all the height the header, tabs and footer don't use.
    m_layout->addWidget(m_scroll, 1);
    EditorFooterArguments footer;
    footer.buttonTitle = u"保存"_s;
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        save();
    };
    m_footer = new EditorFooter(footer, this);
    m_layout->addWidget(m_footer);
    // Builds the first page, the basic tab.
    buildTab();
}

// A group counts as new when there is no store or when no stored group has the draft's id.
bool BudgetGroupEditor::isNew() const
{
    if (!m_store)
        return true;
    for (const BudgetGroup &group : m_store->groups())
        if (group.id == m_draft.id)
            return false;
    return true;
}

// Waiting is committed minus approved, floored at zero. Committed 500 and approved 300 give (300,
// 200). Committed 250 and approved 300 give (300, 0).
std::pair<Decimal, Decimal> BudgetGroupEditor::memberUsage(const QString &username) const
{
    if (!m_store)
        return {Decimal(0), Decimal(0)};
    const QSet<QUuid> ids(m_draft.budgetIDs.cbegin(), m_draft.budgetIDs.cend());
    const Decimal approved = m_store->approvedTotal(ids, username);
    const Decimal committed = m_store->groupCommittedTotal(m_draft, username);
    const Decimal waiting = committed - approved;
    return {approved, waiting > Decimal(0) ? waiting : Decimal(0)};
}

void BudgetGroupEditor::setTab(GroupSettingsTab tab)
{
    m_tab = tab;
    m_tabs->setCurrentIndex(int(tab));
    // The page is rebuilt on the next turn, after the tab click or save() that called this has
    // returned.
    QTimer::singleShot(0, this, [this] { buildTab(); });
}

// A new header is built on each call and swapped into the old one's place in the layout, so it
// stays at the top.
void BudgetGroupEditor::refreshHeader()
{
    EditorHeaderArguments a;
    a.title = isNew() ? u"新建预算组"_s : m_draft.name;
    a.titleStyle = HeadingTitleStyle::group;
    auto *header = new EditorHeader(a, this);
    if (m_header) {
        m_layout->replaceWidget(m_header, header);
        delete m_header;
    } else {
        m_layout->insertWidget(0, header);
    }
    m_header = header;
}

// Without a store this returns at once, and the scroll area keeps whatever page it had.
void BudgetGroupEditor::buildTab()
{
    if (!m_store)
        return;
    const GroupEditorMetrics &m = groupEditorMetrics();
    // A tab chosen by a click leaves the focus in the page it replaces; it
    // goes to the tab bar then, not on to the footer.
    QWidget *focused = QApplication::focusWidget();
    // Focus counts as in the page when a page exists and either nothing has focus or the focused
    // widget lies inside it.
    const bool focusInPage =
        m_scroll->widget() && (!focused || m_scroll->widget()->isAncestorOf(focused));
    // Only the basic tab of an existing group recreates the summary. Clearing it makes
    // refreshUsage do nothing on other tabs.
    m_usage = nullptr;
    QPointer<QWidget> refocus;
    auto *content = new EditorPageContent;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    layout->setSpacing(m.spacing);
    const QSet<QUuid> ids(m_draft.budgetIDs.cbegin(), m_draft.budgetIDs.cend());
    switch (m_tab) {
    case GroupSettingsTab::basic: {
        auto *panel = new Panel(u"基本信息"_s, content);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(m.columnSpacing);
        grid->setVerticalSpacing(m.rowSpacing);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // Recreated on each build of the basic tab. The QPointer becomes null once the page is
        // deleted, so refreshFieldErrors skips it on other tabs.
        m_nameField = new ProfileField(u"预算组名称"_s, m_draft.name, true, std::nullopt, panel);
        m_nameField->textField()->setAccessibleName(u"预算组名称"_s);
        connect(m_nameField, &ProfileField::textChanged, this, [this](const QString &text) {
            m_draft.name = text;
            refreshFieldErrors();
            if (!isNew())
                refreshHeader();
        });
        // Filled from m_totalText rather than the draft's Decimal, so unreadable text typed
        // earlier comes back after a tab switch.
        m_totalField = new AmountField(u"预算组总额"_s, true, m_totalText, panel);
        // Approved is read once per build and captured, so the hint below compares each edit
        // against the same figure.
        const Decimal approved = m_store->approvedTotal(ids);
        auto *below = new FormHint(
            u"新总额低于已通过的金额，保存后将显示超额，历史报销记录会保留。"_s, true, panel);
        m_belowApproved = below;
        // The draft takes every value, NaN included, but the bar only takes readable ones. Typing
        // "12a" leaves the bar at the last readable total.
        connect(m_totalField, &AmountField::valueEdited, this,
                [this, below, approved](const Decimal &value) {
                    m_totalText = m_totalField->input()->text();
                    m_draft.total = value;
                    if (!value.isNaN())
                        m_barTotal = value;
                    refreshFieldErrors();
                    // Shown only for a readable total below approved. With 800 approved, typing
                    // 500 shows it and typing 900 hides it.
                    below->setVisible(!value.isNaN() && value < approved);
                    refreshUsage();
                });
        grid->addWidget(m_nameField, 0, 0, Qt::AlignTop);
        grid->addWidget(m_totalField, 0, 1, Qt::AlignTop);
        panel->addLayout(grid);
        // A group not yet in the store has no usage, so it gets no summary.
        if (!isNew()) {
            m_usage = new ClaimAllowanceSummary(usageArguments(), panel);
            panel->addWidget(m_usage);
        }
        panel->addWidget(new FormHint(
            u"组内所有预算共享此总额，作为提醒，可以超出；各笔预算可以另外设置自己的总额。"_s,
            false, panel));
        panel->addWidget(below);
        // The same rule as the edit handler, applied to the value the page opened with.
        below->setVisible(!m_draft.total.isNaN() && m_draft.total < approved);
        layout->addWidget(panel);
        refreshFieldErrors();
        break;
    }
    case GroupSettingsTab::budgets: {
        auto *panel = new Panel(u"关联预算"_s, content);
        auto *grid = new QGridLayout;
        grid->setSpacing(m.tileSpacing);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // Two tiles per row: index 0 goes to (0,0), index 1 to (0,1) and index 2 to (1,0).
        const QList<Budget> offered = BudgetDrafts::offeredBudgets(m_draft, *m_store);
        for (qsizetype i = 0; i < offered.size(); ++i) {
            const Budget &budget = offered[i];
            auto *tile = new SelectableBudgetTile(
                budget.name, budget, m_draft.budgetIDs.contains(budget.id),
                BudgetDrafts::takenByName(budget.id, m_draft, *m_store), panel);
            connect(tile, &QAbstractButton::clicked, this, [this, tile, id = budget.id] {
                // The rebuild deletes this tile, so only its id is remembered for putting the
                // focus back.
                BudgetDrafts::toggleBudget(m_draft, id);
                // A tile toggled from the keyboard has the focus again once
                // the grid is redrawn.
                if (tile->hasFocus())
                    m_focusBudget = id;
                QTimer::singleShot(0, this, [this] { buildTab(); });
            });
            // Only the tile remembered from the last keyboard toggle gets the focus back.
            if (m_focusBudget == budget.id)
                refocus = tile;
            grid->addWidget(tile, int(i / 2), int(i % 2));
        }
        panel->addLayout(grid);
        // No error shows until a save attempt has set m_showsErrors.
        panel->addWidget(new FieldErrorText(
            m_showsErrors ? BudgetDrafts::groupBudgetsError(m_draft) : std::nullopt, panel));
        panel->addWidget(
            new FormHint(u"请选择至少两笔预算。每笔预算只能加入一个预算组。"_s, false, panel));
        layout->addWidget(panel);
        break;
    }
    case GroupSettingsTab::allowances: {
        auto *panel = new Panel(u"成员的预算组额度"_s, content);
        // The editor writes straight into m_draft.memberLimits, and usage figures come from
        // memberUsage for each row.
        auto *limits = new MemberLimitsEditor(
            *m_store, m_draft.memberLimits,
            [this](const QString &username) { return memberUsage(username); }, panel);
        panel->addWidget(limits);
        panel->addWidget(new Divider(panel));
        panel->addWidget(new FormHint(
            u"成员在组内各预算的报销合计不能超过预算组额度；未添加的成员不受此限制。组总额只作提醒，可以超出。"_s,
            false, panel));
        layout->addWidget(panel);
        break;
    }
    }
    layout->addStretch(1);
    // takeWidget hands back the previous page, which is deleted here. On the first build it is
    // null.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_tabs->placePageAfter(content);
    // Cleared after every build, so the remembered tile only gets the focus in the rebuild that
    // follows its toggle.
    m_focusBudget.reset();
    // The remembered tile wins. Otherwise the focus goes to the current tab button, but only if it
    // was in the old page and no save is running.
    if (refocus) {
        refocus->setFocus(Qt::TabFocusReason);
    } else if (focusInPage && !m_busy) {
        const QList<SectionTab *> shown = m_tabs->tabs()->tabs();
        const int index = int(m_tab);
        if (index >= 0 && index < shown.size())
            shown[index]->setFocus(Qt::OtherFocusReason);
    }
}

// Figures cover every budget linked in the draft and are zero without a store. The limit is
// m_barTotal rather than the draft's total.
ClaimAllowanceSummaryArguments BudgetGroupEditor::usageArguments() const
{
    const QSet<QUuid> ids(m_draft.budgetIDs.cbegin(), m_draft.budgetIDs.cend());
    ClaimAllowanceSummaryArguments a;
    a.used = m_store ? m_store->approvedTotal(ids) : Decimal(0);
    // While the typed total does not read as an amount the bar keeps the
    // last one that did.
    a.limit = m_barTotal;
    a.waiting = m_store ? m_store->pendingSummary(ids).total : Decimal(0);
    a.isGroup = true;
    a.limitLabel = u"总额"_s;
    return a;
}

void BudgetGroupEditor::refreshUsage()
{
    if (m_usage)
        m_usage->setArguments(usageArguments());
}

// Errors stay hidden until the first save. After that, every name or total edit re-checks both
// fields.
void BudgetGroupEditor::refreshFieldErrors()
{
    if (m_nameField)
        m_nameField->setError(m_showsErrors ? BudgetDrafts::groupNameError(m_draft) : std::nullopt);
    if (m_totalField)
        m_totalField->setError(m_showsErrors ? BudgetDrafts::groupTotalError(m_draft)
                                             : std::nullopt);
}

// While busy, the sheet can't be dismissed. Every direct child except the footer is disabled, and
// the footer shows its own busy state.
void BudgetGroupEditor::setBusy(bool busy)
{
    m_busy = busy;
    setDismissible(!busy);
    m_footer->setBusy(busy);
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != m_footer)
            DisabledFocus::setPartEnabled(child, !busy);
}

void BudgetGroupEditor::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(error);
}

void BudgetGroupEditor::save()
{
    // A second press while a save is running is ignored.
    if (m_busy || !m_store)
        return;
    BudgetDrafts::normalizeGroupLimits(m_draft);
    // Once set, errors stay visible for the rest of the sheet's life.
    m_showsErrors = true;
    refreshFieldErrors();
    // Each press names the first problem, or leaves the last text in place
    // while the store works; edits between presses change only the fields'
    // own errors.
    if (const auto problem = BudgetDrafts::checkGroupDraft(m_draft)) {
        setError(problem->message);
        // Jumps to the tab that holds the first problem.
        setTab(problem->tab);
        return;
    }
    setBusy(true);
    // The coroutine is started but not awaited, so save returns at once while the store works.
    runSave();
}

QCoro::Task<> BudgetGroupEditor::runSave()
{
    // Both are guarded because the sheet or the store can be destroyed during the co_await.
    const QPointer<BudgetGroupEditor> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    bool saved = false;
    if (store)
        saved = co_await store->saveBudgetGroup(m_draft);
    // If the sheet is gone when the save resumes, no member is touched.
    if (!self)
        co_return;
    if (saved) {
        accept();
        co_return;
    }
    const std::optional<QString> reason = store ? store->persistenceError() : std::nullopt;
    // The store's own error wins. The generic failure text is used when the store gives none or is
    // gone.
    setError(reason ? *reason : BudgetDrafts::groupSaveFailed);
    // Unlocking only on failure leaves the sheet locked until accept closes it after a success.
    setBusy(false);
}
