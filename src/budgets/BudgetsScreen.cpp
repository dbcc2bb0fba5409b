/*
 * Builds the managed-budgets page: cards for groups and budgets, with a drill-down to one group's
 * or one budget's detail. Store changes are merged into one rebuild per turn of the event loop;
 * while the page is hidden, the rebuild waits for the next showEvent. A rebuild keeps the archived
 * section's open state, the scroll position and the focus. The open detail id is copied into the
 * store's navigation. A return request for this page chooses the first detail and its back target,
 * and is consumed on first show. Cards are built in stages, those in sight first.
 */
#include "budgets/BudgetsScreen.h"

#include "budgets/BudgetCards.h"
#include "budgets/BudgetDetailScreen.h"
#include "budgets/BudgetDrafts.h"
#include "budgets/BudgetEditor.h"
#include "budgets/BudgetFormControls.h"
#include "budgets/BudgetGroupEditor.h"
#include "budgets/BudgetUsage.h"
#include "budgets/ManagedCards.h"
#include "budgets/PageFocus.h"
#include "budgets/StagedColumn.h"
#include "model/BudgetRules.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspacePage.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/CollapsibleSection.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PageHeading.h"
#include "ui/ScrollablePage.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct BudgetsScreenMetrics {
    int spacing = 24;
    int cardSpacing = 16;
    int emptyMinimumHeight = 300;
    int emptyActionSpacing = 10;
    // The least height a card takes, for building those in sight first: a
    // group's heading and each row of its tiles, and a lone budget's card.
    int groupCardEstimate = 100;
    int tileRowEstimate = 105;
    int budgetCardEstimate = 100;
};

const BudgetsScreenMetrics &budgetsScreenMetrics()
{
    static const BudgetsScreenMetrics m;
    return m;
}

// The back title of a detail page the user may have arrived at from
// another page.
QString backTitleFor(const std::optional<LedgerOrigin> &arrival, const QUuid &id,
                     const QString &fallback)
{
    // Only when the arrival opened this very id and named a page to go back to.
    if (arrival && arrival->openID == id && arrival->returnTo)
        return workspacePageTitle(*arrival->returnTo);
    return fallback;
}

} // namespace

void openNewBudgetEditor(WorkspaceStore *store, bool batched, QWidget *parent)
{
    if (!store)
        return;
    // The editor is parented to the caller's window, not the caller, so it does not depend on a
    // list widget that a rebuild may delete.
    auto *editor = new BudgetEditor(store, BudgetDrafts::newBudgetDraft(*store), batched,
                                    parent ? parent->window() : nullptr);
    editor->open();
}

ManagedBudgetsEmptyState::ManagedBudgetsEmptyState(WorkspaceStore *store, const QString &symbol,
                                                   const QString &message, QWidget *parent)
    : QWidget(parent)
{
    const BudgetsScreenMetrics &m = budgetsScreenMetrics();
    setMinimumHeight(m.emptyMinimumHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ContentUnavailableView(u"暂无我管理的预算"_s, symbol, message, this);
    layout->addWidget(view, 1);
    // Only team managers get the two create actions; everyone else sees a caption instead.
    if (store && store->canManageTeam()) {
        AppButton *single = view->addAction(u"新建预算"_s);
        single->setSymbol(u"plus"_s);
        single->setAccessibleName(u"新建预算"_s);
        AppButton *batched = view->addAction(u"新建预算组"_s);
        batched->setSymbol(u"plus"_s);
        batched->setKind(AppButtonKind::primary);
        batched->setAccessibleName(u"新建预算组"_s);
        // If the store is destroyed before a click, the QPointer passes null, and
        // openNewBudgetEditor then returns without doing anything.
        const QPointer<WorkspaceStore> guarded(store);
        connect(single, &QAbstractButton::clicked, this,
                [this, guarded] { openNewBudgetEditor(guarded, false, this); });
        connect(batched, &QAbstractButton::clicked, this,
                [this, guarded] { openNewBudgetEditor(guarded, true, this); });
    } else {
        auto *caption = new PaletteLabel(
            u"只有团队管理员可以创建预算。请联系团队管理员创建预算，并把你设为预算管理员。"_s,
            roleColor(PaletteRole::secondaryText), uiFont(textStyles().caption), TextWrap::wrap,
            this);
        caption->setTextAlignment(Qt::AlignHCenter);
        layout->addWidget(caption);
    }
}

// --- BudgetsScreen ---

BudgetsScreen::BudgetsScreen(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    // A pending return request for this page sets the detail to open at once and is kept for the
    // back title and back action.
    if (m_store && m_store->navigation().returnRequest() &&
        m_store->navigation().returnRequest()->page == WorkspacePage::budgets) {
        m_arrival = m_store->navigation().returnRequest();
        m_openBudgetID = m_arrival->openID;
    }
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    // DrillDownPages calls detailPage with the destination's id each time it needs a detail built.
    m_pages = new DrillDownPages(
        m_list, [this](const QVariant &destination) { return detailPage(destination.toUuid()); },
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, &BudgetsScreen::scheduleRebuild);
    rebuildList();
    if (m_openBudgetID)
        m_pages->setDestination(QVariant::fromValue(*m_openBudgetID));
    // Publishes the open id, or none, to the store's navigation.
    writeOpenDestination();
}

void BudgetsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
    // The request is consumed once, on first show, after the constructor has read it; detailPage
    // keeps using the copy in m_arrival.
    if (!m_consumed && m_store) {
        m_consumed = true;
        m_store->navigation().consumeReturnRequest(WorkspacePage::budgets);
    }
}

void BudgetsScreen::setOpenBudgetID(std::optional<QUuid> id)
{
    // The same id is ignored, so the detail page is not rebuilt.
    if (id == m_openBudgetID)
        return;
    m_openBudgetID = id;
    m_pages->setDestination(id ? std::optional(QVariant::fromValue(*id)) : std::nullopt);
    writeOpenDestination();
}

void BudgetsScreen::writeOpenDestination()
{
    if (m_store)
        m_store->navigation().setOpenDestination(WorkspacePage::budgets, m_openBudgetID);
}

void BudgetsScreen::createBudget()
{
    openNewBudgetEditor(m_store, false, this);
}

void BudgetsScreen::createBatchedBudget()
{
    openNewBudgetEditor(m_store, true, this);
}

void BudgetsScreen::linkBudgets()
{
    if (!m_store)
        return;
    const QList<Budget> ungrouped =
        BudgetDrafts::ungroupedBudgets(BudgetDrafts::activeBudgets(*m_store), *m_store);
    auto *editor = new BudgetGroupEditor(m_store, BudgetDrafts::newGroupDraft(ungrouped), window());
    editor->open();
}

void BudgetsScreen::scheduleRebuild()
{
    // Any number of store signals in one turn of the event loop lead to a single rebuild.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        // A page out of sight catches up when it is shown again.
        if (isVisible())
            refresh();
        else
            m_stale = true;
    });
}

void BudgetsScreen::refresh()
{
    m_stale = false;
    // Focus is captured before the list is replaced. It is restored into the root page only when
    // no detail page is showing.
    const KeptFocus kept = keepPageFocus(m_pages);
    rebuildList();
    // A detail page whose record went away or changed kind is built anew.
    if (m_openBudgetID && detailKind(*m_openBudgetID) != m_shownKind)
        m_pages->renewDetail();
    if (!m_pages->detailPage())
        kept.restore(m_pages->rootPage());
}

void BudgetsScreen::rebuildList()
{
    const BudgetsScreenMetrics &m = budgetsScreenMetrics();
    bool archivedExpanded = false;
    // The archived section's open state is read from the old content before that content is
    // deleted, so the rebuilt section opens the same way.
    if (m_listContent)
        if (auto *section = m_listContent->findChild<CollapsibleSection *>())
            archivedExpanded = section->isExpanded();
    // This deletes every card and every staged column, since they are parented to the old content.
    delete m_listContent;
    auto *content = new QWidget(m_list);
    m_listContent = content;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    m_listLayout->addWidget(content);
    content->show();
    // With no store, the page is left as the bare content widget.
    if (!m_store)
        return;
    WorkspaceStore &store = *m_store;

    const QList<Budget> managed = BudgetDrafts::managedBudgets(store);
    const QList<Budget> active = BudgetDrafts::activeBudgets(store);
    const QList<Budget> archived = BudgetDrafts::archivedBudgets(store);
    const QList<Budget> ungroupedActive = BudgetDrafts::ungroupedBudgets(active, store);

    PageHeadingArguments heading;
    heading.title = u"预算管理"_s;
    // The heading offers the create actions only when there are cards; the empty state has its own
    // buttons.
    if (store.canManageTeam() && !managed.isEmpty()) {
        heading.actionTitle = u"新建预算组"_s;
        heading.action = [this] {
            createBatchedBudget();
        };
        heading.secondaryActionTitle = u"新建预算"_s;
        heading.secondaryAction = [this] {
            createBudget();
        };
    }
    layout->addWidget(new PageHeading(std::move(heading), content));

    if (managed.isEmpty())
        layout->addWidget(new ManagedBudgetsEmptyState(
            m_store, u"wallet.bifold"_s, u"新建一笔预算，设置金额、成员额度和日期范围。"_s,
            content));

    auto open = [this](QUuid id) {
        setOpenBudgetID(id);
    };
    // The cards are built as the page needs them: those at the top at once,
    // the rest on the next turns of the event loop.
    const std::shared_ptr<const BudgetUsage> usage = BudgetUsage::current(store);
    // Captures by reference because it runs only during this call. Each queued factory captures by
    // value, including the shared usage, so cards built on later turns show the same figures.
    auto queueCards = [&](StagedColumn *column, QWidget *parent, const QList<Budget> &budgets,
                          const QList<BudgetGroup> &groups) {
        for (const BudgetGroup &group : groups) {
            const QList<Budget> shown = BudgetDrafts::budgetsOfGroup(group, budgets);
            // A group with none of its budgets in this list is skipped, so it shows in the active
            // or archived part only where it has budgets.
            if (shown.isEmpty())
                continue;
            // Tiles sit two to a row, rounded up: 3 budgets give (3 + 1) / 2 = 2 rows, an estimate
            // of 100 + 2 × 105 = 310.
            const int rows = int(shown.size() + 1) / 2;
            column->append(
                [usage, group, shown, open, parent]() -> QWidget * {
                    // The group heading opens the group itself, while each tile passes its own
                    // budget's id to open.
                    return new ManagedGroupCard(
                        *usage, group, shown, [open, id = group.id] { open(id); }, open, parent);
                },
                m.groupCardEstimate + rows * m.tileRowEstimate);
        }
        for (const Budget &budget : BudgetDrafts::budgetsShownAlone(budgets, store))
            column->append(
                [usage, budget, open, parent]() -> QWidget * {
                    return new ManagedBudgetCard(
                        *usage, budget, [open, id = budget.id] { open(id); }, parent);
                },
                m.budgetCardEstimate);
    };
    auto *cards = new QVBoxLayout;
    cards->setSpacing(m.cardSpacing);
    layout->addLayout(cards);
    auto *activeCards = new StagedColumn(cards, content);
    // The starting height is the current scroll offset plus one page's height, so a rebuilt page
    // first builds the cards the user was looking at.
    queueCards(activeCards, content, active, store.editableBudgetGroups());
    // What the user sees first: the top of the page, or as far down as it
    // was scrolled before a rebuild.
    activeCards->start(m_pages->rootPage()->verticalScrollBar()->value() + visiblePageHeight(this));

    // The link for joining budgets into a group appears only when there are at least two ungrouped
    // active budgets.
    if (ungroupedActive.size() >= 2) {
        auto *link = new TextLink(u"把多笔预算关联为预算组…"_s, content);
        link->setSymbol(u"link.badge.plus"_s);
        link->setAccessibleName(u"把多笔预算关联为预算组…"_s);
        connect(link, &QAbstractButton::clicked, this, &BudgetsScreen::linkBudgets);
        layout->addWidget(link, 0, Qt::AlignLeft);
    }

    if (!archived.isEmpty()) {
        // Only groups holding archived budgets get cards in the archived section.
        QList<BudgetGroup> archivedGroups;
        for (const BudgetGroup &group : store.editableBudgetGroups())
            if (!BudgetDrafts::budgetsOfGroup(group, archived).isEmpty())
                archivedGroups.append(group);
        auto *archivedContent = new QWidget;
        auto *archivedLayout = new QVBoxLayout(archivedContent);
        archivedLayout->setContentsMargins(0, 0, 0, 0);
        archivedLayout->setSpacing(m.cardSpacing);
        auto *archivedCards = new StagedColumn(archivedLayout, archivedContent);
        queueCards(archivedCards, archivedContent, archived, archivedGroups);
        auto *section =
            new CollapsibleSection(u"已归档的预算（"_s + QString::number(archived.size()) + u"）"_s,
                                   archivedExpanded, archivedContent, content);
        // The archived cards are built once the section first opens.
        const auto startArchived = [this, archivedCards] {
            // Starts from one page's height with no scroll offset, since the section's first cards
            // are what comes into view.
            archivedCards->start(visiblePageHeight(this));
        };
        if (archivedExpanded)
            startArchived();
        else
            connect(section, &CollapsibleSection::expandedChanged, archivedCards,
                    [startArchived](bool expanded) {
                        if (expanded)
                            startArchived();
                    });
        layout->addWidget(section);
    }
    layout->addStretch(1);
}

// 0 means neither, 1 a group, 2 a budget. Groups are checked first, so an id that matches both
// counts as a group.
int BudgetsScreen::detailKind(const QUuid &id) const
{
    if (!m_store)
        return 0;
    for (const BudgetGroup &group : m_store->editableBudgetGroups())
        if (group.id == id)
            return 1;
    for (const Budget &budget : BudgetDrafts::managedBudgets(*m_store))
        if (budget.id == id)
            return 2;
    return 0;
}

QWidget *BudgetsScreen::detailPage(const QUuid &id)
{
    if (!m_store)
        return nullptr;
    // Recorded so that refresh can see when the record behind the open page changes kind or
    // disappears.
    m_shownKind = detailKind(id);
    const QString backTitle = backTitleFor(m_arrival, id, u"全部预算"_s);
    const bool returns = m_arrival && m_arrival->openID == id && m_arrival->returnTo;
    std::function<void()> back;
    // A page reached from another page goes back by setting a return request and a navigation
    // request for that page. Otherwise, back just closes the detail.
    if (returns) {
        back = [store = m_store, page = *m_arrival->returnTo] {
            if (!store)
                return;
            LedgerOrigin origin;
            origin.page = page;
            store->navigation().setReturnRequest(origin);
            store->navigation().setNavigationRequest(page);
        };
    } else {
        // The QPointer covers a back action that runs after this screen is gone.
        back = [self = QPointer<BudgetsScreen>(this)] {
            if (self)
                self->setOpenBudgetID(std::nullopt);
        };
    }
    for (const BudgetGroup &group : m_store->editableBudgetGroups())
        if (group.id == id)
            return new BudgetGroupDetailScreen(m_store, id, backTitle, back);
    for (const Budget &budget : BudgetDrafts::managedBudgets(*m_store))
        if (budget.id == id)
            return new BudgetDetailScreen(m_store, id, backTitle, back);

    // An id that is neither an editable group nor a managed budget gets a locked placeholder,
    // whose back always returns to the list.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    PageHeadingArguments heading;
    heading.title = u"预算管理"_s;
    heading.backTitle = u"全部预算"_s;
    heading.back = [self = QPointer<BudgetsScreen>(this)] {
        if (self)
            self->setOpenBudgetID(std::nullopt);
    };
    layout->addWidget(new PageHeading(std::move(heading), page));
    layout->addWidget(new ContentUnavailableView(u"无法访问此预算"_s, u"lock"_s, QString(), page));
    return page;
}
