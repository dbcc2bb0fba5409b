/*
 * Builds the member's claims home: a page heading above a sections column holding the needs-action
 * panel, current budgets as group cards and single budget cards, and a collapsible archived
 * section. refresh recomputes MyClaimsHomeData on each store change and always hands the waiting
 * lists to the panel, but rebuilds the sections only when their data differs from the last build.
 * Current cards are built in stages through StagedColumn, enough at once to cover the visible
 * height. Archived cards are built all at once the first time their section is open. Clicking a
 * card or a tile passes the budget's id to the open callback.
 */
#include "claims/MyClaimsHome.h"

#include "budgets/BudgetCards.h"
#include "budgets/BudgetDrafts.h"
#include "budgets/StagedColumn.h"
#include "claims/ClaimAllowance.h"
#include "claims/ClaimRowDelegate.h"
#include "claims/NeedsActionPanel.h"
#include "model/BudgetRules.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/CollapsibleSection.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Empties a layout item by item. Each nested layout is emptied first and then deleted as its own
// item, and widgets are only scheduled for deletion.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // deleteLater defers the deletion to the event loop, so the widget stays valid until the
        // current event returns.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

// --- MyBudgetGroupCard ---

MyBudgetGroupCard::MyBudgetGroupCard(const MyGroupCard &card,
                                     std::function<void(const QUuid &)> open, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
{
    const MyClaimsHomeMetrics &m = MyClaimsHome::metrics();
    setAccessibleName(card.group.name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new Panel(QString(), this);
    // A card with a limit gets an allowance summary as its header; a card without one shows only
    // the group's name.
    if (card.limit) {
        ClaimAllowanceSummaryArguments header;
        header.title = card.group.name;
        header.used = card.used;
        header.limit = card.limit;
        // The home has no amount in progress, so pending is zero; the figures are hidden, leaving
        // the bar with used and waiting against the limit.
        header.pending = Decimal();
        header.waiting = card.waiting;
        header.waitingLabel = u"审核中/待补件"_s;
        header.isGroup = true;
        header.titleSize = m.groupNamePixelSize;
        header.hardLimit = true;
        header.usedLabel = u"已用"_s;
        header.limitLabel = u"上限"_s;
        header.pendingLabel = u"本次"_s;
        header.remainingLabel = u"剩余"_s;
        header.barHeight = m.groupBarHeight;
        header.showsFigures = false;
        panel->addWidget(new ClaimAllowanceSummary(std::move(header), panel));
    } else {
        panel->addWidget(new BudgetGroupLabel(card.group.name, m.groupNamePixelSize, panel));
    }
    // The tile builder keeps its own copy of the card and the callback, so it needs neither this
    // nor the caller's card later on.
    const MyGroupCard shown = card;
    const auto tile = [shown, open](const Budget &batch, QWidget *parent) -> QWidget * {
        BudgetTileArguments arguments;
        arguments.name = BudgetDrafts::shortBudgetName(batch.name, shown.group.name);
        arguments.budget = batch;
        const QUuid id = batch.id;
        // open is checked on each click, since an empty std::function may have been passed.
        arguments.open = [open, id] {
            if (open)
                open(id);
        };
        arguments.showsSchedule = true;
        // Only batches with a bar entry, those where the member has a cap, get a progress bar as
        // their detail.
        if (const auto bar = shown.bars.constFind(batch.id); bar != shown.bars.cend()) {
            const MyGroupCard::BatchBar amounts = *bar;
            arguments.detail = [amounts](QWidget *parent) -> QWidget * {
                auto *progress = new AllowanceProgress(parent);
                progress->setBarHeight(MyClaimsHome::metrics().batchBarHeight);
                progress->setShowsOverflow(false);
                progress->setAmounts(
                    AllowanceAmounts{amounts.used, amounts.limit, Decimal(), amounts.waiting});
                return progress;
            };
        }
        return new BudgetTile(std::move(arguments), parent);
    };
    panel->addWidget(new BudgetTileGrid(card.batches, tile, panel));
    layout->addWidget(panel);
}

// --- MyClaimsHome ---

MyClaimsHome::MyClaimsHome(WorkspaceStore *store, std::function<void(const QUuid &)> open,
                           std::function<void(const Claim &)> edit, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_open(std::move(open))
    , m_edit(std::move(edit))
{
    // The page heading is added once here and survives every rebuild; only the contents of
    // m_sections are replaced.
    const MyClaimsHomeMetrics &m = metrics();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);
    PageHeadingArguments heading;
    heading.title = u"我的报销"_s;
    column->addWidget(new PageHeading(std::move(heading), this));
    m_sections = new QVBoxLayout;
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(m.spacing);
    // The panel is created once but not placed here; rebuildSections inserts it into m_sections on
    // every rebuild.
    m_needsAction = new NeedsActionPanel(
        store, true,
        [this](const Claim &claim) {
            if (m_edit)
                m_edit(claim);
        },
        this);
    column->addLayout(m_sections);
    // Without a store nothing connects and refresh returns at once, so the page shows only its
    // heading.
    if (store)
        connect(store, &WorkspaceStore::changed, this, &MyClaimsHome::refresh);
    refresh();
}

const MyClaimsHomeMetrics &MyClaimsHome::metrics()
{
    // Built on first use and shared by every caller, including the tile lambdas that run later.
    static const MyClaimsHomeMetrics m;
    return m;
}

QList<InteractiveSurface *> MyClaimsHome::budgetCards() const
{
    QList<InteractiveSurface *> cards;
    for (InteractiveSurface *card : findChildren<InteractiveSurface *>()) {
        // Only surfaces carrying the budgetID property that budgetCard sets count; findChildren
        // searches all descendants.
        if (card->property("budgetID").isValid())
            cards.append(card);
    }
    return cards;
}

void MyClaimsHome::refresh()
{
    if (!m_store)
        return;
    MyClaimsHomeData data = MyClaimsHomeData::of(*m_store);
    // Cards are made anew only when what they show changed; a change to a
    // waiting claim or elsewhere in the workspace leaves them as they are.
    const bool sectionsChanged = !m_built || data.hasBudgets != m_data.hasBudgets ||
                                 data.archivedCount != m_data.archivedCount ||
                                 data.current != m_data.current || data.archived != m_data.archived;
    // m_data must hold the new data before rebuildSections, which reads only m_data.
    m_data = std::move(data);
    m_needsAction->setLists(m_data.needsAction);
    if (sectionsChanged)
        rebuildSections();
}

void MyClaimsHome::rebuildSections()
{
    const MyClaimsHomeMetrics &m = metrics();
    // Remembers whether the archived section was open before it is destroyed, so its replacement
    // opens the same way.
    if (m_archived)
        m_archivedExpanded = m_archived->isExpanded();
    // The needs-action panel lives on; everything around it is made anew.
    m_sections->removeWidget(m_needsAction);
    // Cards still waiting to be built are not built any more.
    delete m_staged;
    m_staged = nullptr;
    // Runs after the panel was taken out of the layout, so clearLayout never schedules the panel
    // for deletion.
    clearLayout(m_sections);
    m_empty = nullptr;
    m_archived = nullptr;
    m_built = true;

    // The empty state goes above the needs-action panel when the member belongs to no budget at
    // all.
    if (!m_data.hasBudgets) {
        m_empty = new ContentUnavailableView(u"暂无可报销预算"_s, u"folder"_s,
                                             u"管理员把你加入预算后，预算会显示在这里。"_s, this);
        m_empty->setMinimumHeight(m.emptyMinimumHeight);
        m_sections->addWidget(m_empty);
    }
    m_sections->addWidget(m_needsAction);
    if (!m_data.current.isEmpty()) {
        m_sections->addWidget(new SectionHeading(u"我的预算"_s, this));
        // What the user sees first: the top of the page, or as far down as
        // it was scrolled before a rebuild.
        int scrolled = 0;
        // Walks up to the nearest scroll area; with none, scrolled stays 0 and the top of the page
        // is covered.
        for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
                scrolled = area->verticalScrollBar()->value();
                break;
            }
        }
        // With a minimum row height of 60, 300 scrolled, 800 visible and 5 waiting rows give 300 +
        // 800 - 300 = 800 to cover; a negative result clamps to 0.
        const int cover = std::max(0, scrolled + visiblePageHeight(this) - heightAboveCards());
        // The cards go straight into the home's column, which is painted
        // whenever the page shows: the cards not built at once follow its
        // first frame.
        auto *cards = new QVBoxLayout;
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(m.cardSpacing);
        m_sections->addLayout(cards);
        // m_staged keeps the column so the next rebuild can delete it and drop cards not built
        // yet.
        m_staged = stageCards(m_data.current, cards, this);
        m_staged->start(cover);
    }
    if (!m_data.archived.isEmpty()) {
        // The folded cards are made when the section first opens.
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        // fill runs at most once per holder: a non-empty holder layout means the cards are already
        // there.
        const auto fill = [this, holder, holderLayout] {
            if (holderLayout->count() > 0)
                return;
            auto *content = new QWidget(holder);
            auto *cards = new QVBoxLayout(content);
            cards->setContentsMargins(0, 0, 0, 0);
            cards->setSpacing(metrics().cardSpacing);
            // All at once: the section was opened to be looked at.
            stageCards(m_data.archived, cards, content)->finish();
            holderLayout->addWidget(content);
            // At once, not a turn later as a layout shows a new child.
            content->show();
        };
        // A section that was open before the rebuild is filled before it is made, so it opens with
        // its cards.
        if (m_archivedExpanded)
            fill();
        m_archived = new CollapsibleSection(u"已归档的预算（"_s +
                                                QString::number(m_data.archivedCount) + u"）"_s,
                                            m_archivedExpanded, holder, this);
        connect(m_archived, &CollapsibleSection::expandedChanged, this,
                [this, fill](bool expanded) {
                    m_archivedExpanded = expanded;
                    if (expanded)
                        fill();
                });
        m_sections->addWidget(m_archived);
    }
}

int MyClaimsHome::heightAboveCards() const
{
    // Rows are never lower than their tile; the rest above is left out, so
    // that the cards built at once cover the screen at least.
    return int(m_data.needsAction.sentBack.size() + m_data.needsAction.drafts.size()) *
           ClaimRowDelegate::minimumRowHeight();
}

StagedColumn *MyClaimsHome::stageCards(const MyBudgetSection &section, QVBoxLayout *column,
                                       QObject *owner)
{
    const MyClaimsHomeMetrics &m = metrics();
    const auto open = [this](const QUuid &id) {
        if (m_open)
            m_open(id);
    };
    QWidget *parent = column->parentWidget();
    auto *cards = new StagedColumn(column, owner);
    for (const MyGroupCard &card : section.groups) {
        // Tile rows at two tiles per row, rounded up: 3 batches give (3 + 1) / 2 = 2 rows, added
        // to the card's estimate.
        const int rows = int(card.batches.size() + 1) / 2;
        cards->append([card, open,
                       parent]() -> QWidget * { return new MyBudgetGroupCard(card, open, parent); },
                      m.groupCardEstimate + rows * m.tileRowEstimate);
    }
    for (qsizetype i = 0; i < section.budgets.size(); ++i) {
        // Captures copies of the budget and its figures, since the factory may run after the
        // section data has been replaced.
        cards->append([this, budget = section.budgets.at(i), figures = section.figures.at(i),
                       parent]() -> QWidget * { return budgetCard(budget, figures, parent); },
                      m.budgetCardEstimate);
    }
    return cards;
}

QWidget *MyClaimsHome::budgetCard(const Budget &budget, const AllowanceFigures &figures,
                                  QWidget *parent)
{
    const MyClaimsHomeMetrics &m = metrics();
    auto *card = new InteractiveSurface(m.cardRadius, true, parent);
    card->setAccessibleName(budget.name);
    card->setAccessibleDescription(budgetCardDescription(budget));
    // budgetCards finds the cards by this property.
    card->setProperty("budgetID", budget.id);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new Panel(QString(), card);
    // The panel lets mouse events through, so clicks anywhere on the card reach the surface
    // beneath and emit clicked.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->addWidget(new BudgetCardHeader(budget, std::nullopt, false, panel));
    AllowanceBars::Inputs inputs;
    inputs.figures = figures;
    inputs.pending = Decimal();
    inputs.pendingLabel = u"本次"_s;
    inputs.blocksSubmission = true;
    inputs.showsFigures = false;
    panel->addWidget(new AllowanceBars(std::move(inputs), panel));
    panel->addWidget(new PaletteLabel(deadlineText(budget), roleColor(PaletteRole::secondaryText),
                                      uiFont(m.deadlinePixelSize), TextWrap::wrap, panel));
    layout->addWidget(panel);
    const QUuid id = budget.id;
    connect(card, &QAbstractButton::clicked, this, [this, id] {
        if (m_open)
            m_open(id);
    });
    return card;
}
