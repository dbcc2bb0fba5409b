/*
 * Shows one budget's claims for the current member: a page heading with date and status notes and
 * a new-claim action, the member's allowances, and a tabbed, searchable claim list. The list has a
 * selection mode for deleting several claims at once. Data comes from WorkspaceStore through
 * MyBudgetClaimsData; each store change re-reads it and updates the widgets in place, rebuilding
 * them only when the budget appears or disappears. m_tab, m_search, m_selecting and m_selectedIDs
 * hold the view state, and refreshList and refreshSelectionBar push it into the model and controls
 * after each change. Deletion goes through a confirmation sheet whose confirm step awaits the
 * store and returns an error text or nothing.
 */
#include "claims/MyBudgetClaims.h"

#include "budgets/BudgetCards.h"
#include "claims/ClaimAllowance.h"
#include "claims/ClaimDetails.h"
#include "claims/ClaimListModel.h"
#include "claims/NeedsActionPanel.h"
#include "model/BudgetRules.h"
#include "model/Date.h"
#include "model/Formatters.h"
#include "store/ClaimDeletion.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FormField.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/SectionTabs.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Returns a lambda that reads the palette each time it is called, rather than a colour fixed now.
ColorSource orange()
{
    return [] {
        return Palette::systemOrange();
    };
}

ColorSource red()
{
    return [] {
        return Palette::systemRed();
    };
}

bool endedEarly(const Budget &budget)
{
    // An end recorded on or after the deadline does not count as early, and a budget with no
    // endedEarlyAt never does.
    return budget.endedEarlyAt && *budget.endedEarlyAt < budget.deadline;
}

// Returns the budget by value, so later store changes need a new lookup.
std::optional<Budget> findBudget(const WorkspaceStore &store, const QUuid &id)
{
    for (const Budget &budget : store.budgets()) {
        if (budget.id == id)
            return budget;
    }
    return std::nullopt;
}

} // namespace

MyBudgetClaims::MyBudgetClaims(WorkspaceStore *store, const QUuid &budgetID,
                               std::function<void(const ComposerRequest &)> compose,
                               QString backTitle, std::function<void()> back, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_budgetID(budgetID)
    , m_compose(std::move(compose))
    , m_backTitle(std::move(backTitle))
    , m_back(std::move(back))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(metrics().spacing);
    // Without a store no budget is found, so build shows the inaccessible-budget view, and no
    // change signal is connected.
    if (store) {
        m_budget = findBudget(*store, budgetID);
        m_data = MyBudgetClaimsData::of(*store, budgetID);
        connect(store, &WorkspaceStore::changed, this, &MyBudgetClaims::storeChanged);
    }
    build();
}

const MyBudgetClaimsMetrics &MyBudgetClaims::metrics()
{
    static const MyBudgetClaimsMetrics m;
    return m;
}

QList<HeadingNote> MyBudgetClaims::dateNotes(const Budget &budget)
{
    QList<HeadingNote> notes;
    // Notes come in a fixed order: the earliest document date, then the deadline or early end,
    // then at most one red warning.
    notes.append({u"calendar"_s,
                  u"单据日期 "_s + formatDate(budget.earliestDocumentDate) + u" 及以后"_s,
                  orange()});
    // An early end replaces the deadline note with a lock note whose text comes from deadlineText.
    if (endedEarly(budget))
        notes.append({u"lock"_s, deadlineText(budget), orange()});
    else
        notes.append({u"clock"_s, u"提交截止 "_s + formatDateTime(budget.deadline), orange()});
    // Archiving takes priority, so an archived budget that is also past its end shows only the
    // archive warning.
    if (budget.archived.value_or(false)) {
        notes.append(
            {u"exclamationmark.triangle.fill"_s, u"此预算已归档，不再接受报销单。"_s, red()});
    } else if (effectiveEnd(budget) < Clock::now()) {
        notes.append({u"exclamationmark.triangle.fill"_s,
                      (endedEarly(budget) ? u"已提前结束"_s : u"已截止"_s) +
                          u"，不能新建报销单；待补件的报销单仍可修改后重新提交。"_s,
                      red()});
    }
    return notes;
}

QList<Claim> MyBudgetClaims::deletableClaims() const
{
    QList<Claim> claims;
    if (!m_store)
        return claims;
    // Only claims the store would delete: a check box never promises a
    // deletion that the store then refuses for the whole selection.
    for (const Claim &claim : m_visible) {
        // A claim for which claimDeletionBlocker returns a true value would be refused by the
        // store, so it is left out.
        if (!claimDeletionBlocker(*m_store, claim))
            claims.append(claim);
    }
    return claims;
}

void MyBudgetClaims::storeChanged()
{
    if (!m_store)
        return;
    const std::optional<Budget> budget = findBudget(*m_store, m_budgetID);
    // Widgets are rebuilt only when the budget becomes reachable or unreachable. Otherwise they
    // are updated in place, which keeps the search field and list as they are.
    const bool rebuild = budget.has_value() != m_budget.has_value();
    m_budget = budget;
    m_data = MyBudgetClaimsData::of(*m_store, m_budgetID);
    if (rebuild) {
        build();
        return;
    }
    // If the budget is still missing, the inaccessible view from the last build stays as it is.
    if (!m_budget)
        return;
    refreshHeading();
    // Uses the same inputs as build gives the allowance panel, passed again with the updated
    // budget.
    MemberAllowances::Inputs inputs;
    inputs.budget = *m_budget;
    inputs.pendingLabel = u"本次"_s;
    inputs.blocksSubmission = true;
    inputs.showsFigures = true;
    m_allowances->setInputs(std::move(inputs));
    refreshList();
}

void MyBudgetClaims::build()
{
    // Old widgets are deleted later rather than at once, so any event or signal still running for
    // them can finish first.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Every pointer is reset, so refreshHeading, refreshList and refreshSelectionBar return early
    // until build recreates the widgets they use.
    m_heading = nullptr;
    m_allowances = nullptr;
    m_tabs = nullptr;
    m_searchField = nullptr;
    m_manage = nullptr;
    m_selectionBar = nullptr;
    m_selectAll = nullptr;
    m_selectionText = nullptr;
    m_delete = nullptr;
    m_model = nullptr;
    m_list = nullptr;
    m_empty = nullptr;

    // Without a budget, the page shows only a heading with the back action and a lock placeholder.
    if (!m_budget) {
        PageHeadingArguments heading;
        heading.title = u"预算"_s;
        heading.backTitle = m_backTitle;
        heading.back = m_back;
        m_heading = new PageHeading(std::move(heading), this);
        m_layout->addWidget(m_heading);
        m_empty = new ContentUnavailableView(u"无法访问此预算"_s, u"lock"_s, QString(), this);
        m_layout->addWidget(m_empty);
        m_layout->addStretch(1);
        return;
    }

    const MyBudgetClaimsMetrics &m = metrics();
    // The heading starts empty; refreshHeading fills in the title, notes and action.
    m_heading = new PageHeading(PageHeadingArguments{}, this);
    m_layout->addWidget(m_heading);
    refreshHeading();

    auto *allowance = new Panel(u"我的额度"_s, this);
    MemberAllowances::Inputs inputs;
    inputs.budget = *m_budget;
    inputs.pendingLabel = u"本次"_s;
    inputs.blocksSubmission = true;
    inputs.showsFigures = true;
    m_allowances = new MemberAllowances(m_store, std::move(inputs), allowance);
    allowance->addWidget(m_allowances);
    m_layout->addWidget(allowance);

    auto *records = new Panel(u"报销记录"_s, this);
    m_tabs = new SectionTabs(records);
    m_tabs->setAccessibleName(u"报销单状态"_s);
    connect(m_tabs, &SectionTabs::currentIndexChanged, this,
            [this](int index) { setTab(allMyClaimsTabs.at(size_t(index))); });
    records->addWidget(m_tabs);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(m.rowSpacing);
    m_searchField = new UniformTextField(records);
    m_searchField->setPlaceholderText(u"搜索描述"_s);
    m_searchField->setAccessibleName(u"搜索描述"_s);
    m_searchField->setMinimumWidth(m.searchMinimumWidth);
    // The field is seeded before the connection below, so restoring the search after a rebuild
    // does not go through setSearch.
    m_searchField->setText(m_search);
    connect(m_searchField, &QLineEdit::textChanged, this, &MyBudgetClaims::setSearch);
    searchRow->addWidget(m_searchField, 1);
    m_manage = new AppButton(u"管理"_s, records);
    connect(m_manage, &QAbstractButton::clicked, this, &MyBudgetClaims::toggleSelecting);
    searchRow->addWidget(m_manage);
    records->addLayout(searchRow);

    m_selectionBar = new QWidget(records);
    auto *bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(m.rowSpacing);
    m_selectAll = new TextLink(u"全选"_s, m_selectionBar);
    connect(m_selectAll, &QAbstractButton::clicked, this, &MyBudgetClaims::toggleSelectAll);
    bar->addWidget(m_selectAll, 0, Qt::AlignVCenter);
    m_selectionText =
        new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                         uiFont(textStyles().caption), TextWrap::wrap, m_selectionBar);
    bar->addWidget(m_selectionText, 1, Qt::AlignVCenter);
    m_delete =
        new AppButton(u"删除所选"_s, AppButtonStyle{AppButtonKind::danger, false}, m_selectionBar);
    m_delete->setRole(ButtonRole::destructive);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { confirmDeletion(); });
    bar->addWidget(m_delete, 0, Qt::AlignVCenter);
    records->addWidget(m_selectionBar);

    ClaimRowOptions options;
    options.showsDocumentDate = true;
    m_model = new ClaimListModel(m_store, options, this);
    m_list = new FittedClaimList(records);
    m_list->setAccessibleName(u"报销记录"_s);
    m_list->rowDelegate()->setDividers(ClaimRowDelegate::Dividers::afterEveryRow);
    m_list->setClaimModel(m_model);
    // The list refits its height to its rows after every model reset.
    connect(m_model, &QAbstractItemModel::modelReset, m_list, &FittedClaimList::fitToRows);
    connect(m_list, &ClaimListView::toggleRequested, this, &MyBudgetClaims::toggleSelection);
    // The row is looked up again by ID, and a claim that is no longer in the model is ignored.
    connect(m_list, &ClaimListView::openClaimRequested, this, [this](const QUuid &id) {
        if (const std::optional<Claim> claim = m_model->claimAt(m_model->rowOf(id)))
            tapRow(*claim);
    });
    records->addWidget(m_list);
    // A placeholder whose texts are fixed; refreshList swaps in a new one when the list turns out
    // empty.
    m_empty = new ContentUnavailableView(QString(), u"doc.text"_s, QString(), records);
    m_empty->setMinimumHeight(m.emptyMinimumHeight);
    records->addWidget(m_empty);
    m_layout->addWidget(records);
    m_layout->addStretch(1);
    refreshList();
}

void MyBudgetClaims::refreshHeading()
{
    if (!m_heading || !m_budget || !m_store)
        return;
    auto [title, notes] = budgetHeadingTitle(*m_budget, *m_store);
    PageHeadingArguments heading;
    heading.title = title;
    heading.notes = notes + dateNotes(*m_budget);
    heading.backTitle = m_backTitle;
    heading.back = m_back;
    heading.actionTitle = u"新建报销单"_s;
    heading.actionDisabled = isClosed(*m_budget);
    heading.actionShortcut = QKeySequence(Qt::CTRL | Qt::Key_N);
    heading.action = [this] {
        newClaim();
    };
    heading.titleStyle = HeadingTitleStyle::budget;
    m_heading->setArguments(std::move(heading));
}

void MyBudgetClaims::refreshList()
{
    if (!m_list || !m_store)
        return;
    QStringList labels;
    for (const MyClaimsTab tab : allMyClaimsTabs)
        labels.append(m_data.tabLabel(tab));
    // Options are replaced only when some label differs, so a store update that changes no label
    // leaves the tabs alone.
    if (m_tabs->options() != labels) {
        m_tabs->setOptions(labels);
    }
    // The enum's value is used as the tab index, so MyClaimsTab's order must match
    // allMyClaimsTabs.
    m_tabs->setCurrentIndex(int(m_tab));

    m_visible = m_data.visible(m_tab, m_search);
    // Claims the store would refuse to delete are marked unselectable in the model.
    QSet<QUuid> fixed;
    for (const Claim &claim : std::as_const(m_visible)) {
        if (claimDeletionBlocker(*m_store, claim))
            fixed.insert(claim.id);
    }
    m_model->setUnselectable(std::move(fixed));
    // nullopt tells the model that selection mode is off; otherwise the model gets the selected
    // IDs.
    m_model->setSelection(m_selecting ? std::optional(m_selectedIDs) : std::nullopt);
    m_model->setClaims(m_visible);

    const bool empty = m_visible.isEmpty();
    m_list->setVisible(!empty);
    if (empty) {
        // hidden is true when the budget has claims but the tab or search filters all of them out.
        // That picks the adjust-filters text over the start-a-claim text.
        const bool hidden = !m_data.claims.isEmpty();
        // The empty view's texts are fixed at creation; make it anew.
        auto *replacement = new ContentUnavailableView(
            hidden ? u"没有符合条件的报销单"_s : u"暂无报销单"_s, u"doc.text"_s,
            hidden ? u"请调整页签或搜索内容。"_s : u"点击右上角“新建报销单”开始报销。"_s,
            m_empty->parentWidget());
        replacement->setMinimumHeight(metrics().emptyMinimumHeight);
        // The new placeholder takes the old one's slot in the same layout, so it keeps its place
        // under the list.
        m_empty->parentWidget()->layout()->replaceWidget(m_empty, replacement);
        m_empty->deleteLater();
        m_empty = replacement;
    }
    m_empty->setVisible(empty);
    refreshSelectionBar();
}

void MyBudgetClaims::refreshSelectionBar()
{
    if (!m_manage)
        return;
    m_manage->setText(m_selecting ? u"完成"_s : u"管理"_s);
    const QList<Claim> deletable = deletableClaims();
    // Manage stays enabled while selecting so the user can leave the mode; otherwise it is enabled
    // only when some shown claim can be deleted.
    m_manage->setEnabled(m_selecting || !deletable.isEmpty());
    m_selectionBar->setVisible(m_selecting);
    // With 3 deletable claims and 3 selected, the link offers to deselect all; with 2 selected, it
    // offers to select all. toggleSelectAll uses the same comparison.
    m_selectAll->setText(m_selectedIDs.size() == deletable.size() ? u"取消全选"_s : u"全选"_s);
    m_selectionText->setText(u"已选择 "_s + QString::number(m_selectedIDs.size()) +
                             u" 张；已转入待发放的报销单不能删除"_s);
    m_delete->setEnabled(!m_selectedIDs.isEmpty());
}

void MyBudgetClaims::setTab(MyClaimsTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    // Selection is cleared whenever the tab or search changes the shown claims, so no hidden claim
    // stays selected.
    m_selectedIDs.clear();
    refreshList();
}

void MyBudgetClaims::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    // The field is written only when the change came from elsewhere, so text already in the field
    // is not set again.
    if (m_searchField && m_searchField->text() != search)
        m_searchField->setText(search);
    // Cleared for the same reason as in setTab.
    m_selectedIDs.clear();
    refreshList();
}

void MyBudgetClaims::newClaim()
{
    if (!m_budget || !m_compose)
        return;
    ComposerRequest request;
    request.budget = *m_budget;
    m_compose(request);
}

void MyBudgetClaims::toggleSelecting()
{
    // Entering or leaving selection mode always starts from an empty selection.
    m_selecting = !m_selecting;
    m_selectedIDs.clear();
    refreshList();
}

void MyBudgetClaims::toggleSelectAll()
{
    const QList<Claim> deletable = deletableClaims();
    // If every deletable claim is selected, all are deselected; otherwise the selection becomes
    // exactly the deletable shown claims. With nothing deletable, both sizes are 0 and the
    // selection is simply cleared.
    if (m_selectedIDs.size() == deletable.size()) {
        m_selectedIDs.clear();
    } else {
        m_selectedIDs.clear();
        for (const Claim &claim : deletable)
            m_selectedIDs.insert(claim.id);
    }
    m_model->setSelection(m_selecting ? std::optional(m_selectedIDs) : std::nullopt);
    refreshSelectionBar();
}

void MyBudgetClaims::toggleSelection(const QUuid &claimID)
{
    // QSet::remove reports whether the ID was present, so this one call decides between removing
    // and adding.
    if (!m_selectedIDs.remove(claimID))
        m_selectedIDs.insert(claimID);
    if (m_model)
        m_model->setSelection(m_selecting ? std::optional(m_selectedIDs) : std::nullopt);
    refreshSelectionBar();
}

void MyBudgetClaims::tapRow(const Claim &claim)
{
    if (!m_store)
        return;
    // In selection mode, a deletable claim's row toggles its selection, while a blocked claim's
    // row still opens its details.
    if (m_selecting && !claimDeletionBlocker(*m_store, claim)) {
        toggleSelection(claim.id);
        return;
    }
    ClaimDetailsOptions options;
    options.isAdmin = false;
    options.readOnly = false;
    options.dismissesAfterReview = false;
    m_details = ClaimDetails::present(m_store, claim.id, options, this);
}

DestructiveConfirmationSheet *MyBudgetClaims::confirmDeletion()
{
    // An already open sheet is returned instead of opening a second one. With nothing selected, no
    // sheet opens and m_deletion, possibly null, is returned.
    if (m_deletion || m_selectedIDs.isEmpty())
        return m_deletion;
    DestructiveConfirmationArguments arguments;
    arguments.title = u"删除所选报销单"_s;
    arguments.warning = u"删除后无法恢复"_s;
    arguments.message = u"将删除所选的 "_s + QString::number(m_selectedIDs.size()) +
                        u" 张报销单及其附件，占用的个人及预算组额度会归还。"_s;
    arguments.buttonTitle = u"删除报销单"_s;
    arguments.completed = [] {
    };
    // The sheet may confirm after this page is gone; the QPointer turns that case into no message
    // instead of a call on a deleted object.
    QPointer<MyBudgetClaims> self(this);
    arguments.confirm = [self](QString) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->deleteSelectedTask();
    };
    m_deletion = DestructiveConfirmationSheet::present(std::move(arguments), this);
    return m_deletion;
}

QCoro::Task<std::optional<QString>> MyBudgetClaims::deleteSelectedTask()
{
    // Both this page and the store are guarded, because either could be destroyed while
    // deleteClaims is awaited.
    QPointer<MyBudgetClaims> self(this);
    QPointer<WorkspaceStore> store = m_store;
    if (!store)
        co_return u"删除失败，请重试。"_s;
    // The IDs are taken from m_selectedIDs at the moment of confirmation.
    const bool deleted = co_await store->deleteClaims(m_selectedIDs);
    // If the page is gone, nothing more is touched and no message is returned.
    if (!self)
        co_return std::nullopt;
    // Success leaves selection mode and refreshes the list; nullopt means there is no error for
    // the sheet to show.
    if (deleted) {
        m_selectedIDs.clear();
        m_selecting = false;
        refreshList();
        co_return std::nullopt;
    }
    // The store's persistence error, when it has one, is shown instead of the generic retry text.
    if (store && store->persistenceError())
        co_return *store->persistenceError();
    co_return u"删除失败，请重试。"_s;
}
