/*
 * Builds the member's payout screen: a heading over a PayoutOverview, inside a DrillDownPages
 * stack that opens a MyBatchPayoutPage for a chosen batch. PayoutOverview rebuilds its whole
 * content on each store signal. The content is a summary ring of received against waiting, batches
 * in payout by budget group followed by ungrouped cards, and a trend chart with the record list.
 * MyPayoutsScreen collects batches newly in payout into m_fresh and marks them seen in the store;
 * opening a batch drops its mark. A return request aimed at this page opens its batch at
 * construction and sends back to the page that asked.
 */
#include "payouts/MyPayoutsScreen.h"

#include "budgets/BudgetCards.h"
#include "model/Formatters.h"
#include "payouts/CumulativePayoutChart.h"
#include "payouts/MyBatchPayoutPage.h"
#include "payouts/PayoutFigures.h"
#include "payouts/PayoutWidgets.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspacePage.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/AnimationEffects.h"
#include "ui/ContentUnavailableView.h"
#include "ui/EditorHeader.h"
#include "ui/Headings.h"
#include "ui/KeptFocus.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ScrollablePage.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString receivedTag = u"已到账"_s;
const QString newTag = u"新"_s;

// Cards, group panels and tiles share one set of labels; isGroup and showsFigures are passed
// through unchanged.
PayoutProgressArguments payoutProgress(const Decimal &received, const Decimal &due, bool isGroup,
                                       bool showsFigures)
{
    PayoutProgressArguments figures;
    figures.used = received;
    figures.limit = due;
    figures.usedLabel = u"已到账"_s;
    figures.limitLabel = u"应到账"_s;
    figures.remainingLabel = u"待到账"_s;
    figures.completeText = u"已全部到账"_s;
    figures.isGroup = isGroup;
    figures.showsFigures = showsFigures;
    return figures;
}

// What the corner of a batch's card or tile says: the received tag, else
// "新" on a batch newly in payout, else nothing.
QString cornerText(const MyBatchPayout &entry, bool isNew)
{
    // A completed batch shows the received tag even when it is also new.
    if (entry.isCompleted())
        return receivedTag;
    return isNew ? newTag : QString();
}

// A batch's card or tile is found again by its batch on the next build.
QString batchFocusKey(const QUuid &budgetID)
{
    // Group tiles below get the same key as cards, so a batch's focus is matched whichever form it
    // is drawn in.
    return u"batch:"_s + budgetID.toString(QUuid::WithoutBraces);
}

// A batch of no group, as a card that opens it.
QWidget *batchCard(const MyBatchPayout &entry, bool isNew, std::function<void()> open,
                   QWidget *parent)
{
    const PayoutOverviewMetrics &m = PayoutOverview::metrics();
    auto *card = new InteractiveSurface(m.cardRadius, true, parent);
    setFocusKey(card, batchFocusKey(entry.budget.id));
    card->setAccessibleName(entry.budget.name);
    card->setAccessibleDescription(cornerText(entry, isNew));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new Panel(QString(), card);
    // The panel lets mouse events through, so the surface behind it receives the click and emits
    // clicked.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *header = new QHBoxLayout;
    header->setSpacing(m.cardSpacing);
    header->addWidget(new BudgetLabel(entry.budget.name, m.cardNamePixelSize, panel), 0,
                      Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(
        new CardCorner(entry.isCompleted() ? std::optional(receivedTag) : std::nullopt,
                       roleColor(PaletteRole::accent), true, isNew, panel),
        0, Qt::AlignVCenter);
    panel->addLayout(header);
    panel->addWidget(
        new PayoutProgressSummary(payoutProgress(entry.received, entry.due, false, false), panel));
    layout->addWidget(panel);
    // A new batch is drawn already selected, with the highlight following the card's surface.
    if (isNew) {
        auto *highlight = new SelectionHighlight(m.cardRadius, card);
        highlight->setSurface(card);
        highlight->setSelected(true);
    }
    QObject::connect(card, &QAbstractButton::clicked, card, [open = std::move(open)] { open(); });
    return card;
}

} // namespace

// --- PayoutOverview ---

PayoutOverview::PayoutOverview(WorkspaceStore &store, Arguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_arguments(std::move(arguments))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &WorkspaceStore::changed, this, [this] { rebuild(); });
    connect(&store, &WorkspaceStore::budgetsChanged, this, [this] { rebuild(); });
    connect(&store, &WorkspaceStore::claimsChanged, this, [this] { rebuild(); });
    rebuild();
}

const PayoutOverviewMetrics &PayoutOverview::metrics()
{
    static const PayoutOverviewMetrics m;
    return m;
}

void PayoutOverview::setFresh(const QSet<QUuid> &fresh)
{
    // An equal set changes nothing and skips the rebuild.
    if (fresh == m_fresh)
        return;
    // Passing a set to contains tests whether every id in it is already present, so grows is true
    // only when at least one id is new. For example, going from {a} to {a,b} fades, while going
    // from {a,b} to {a} only rebuilds.
    const bool grows = !m_fresh.contains(fresh);
    m_fresh = fresh;
    // New highlights ease in over 0.3 s: the page as it was fades out over
    // the page with them, so what stays does not flicker.
    if (grows)
        Motion::fadeOut(this, MotionCurve::easeOut(300));
    rebuild();
}

void PayoutOverview::rebuild()
{
    if (!m_store)
        return;
    const WorkspaceStore &store = *m_store;
    const PayoutOverviewMetrics &m = metrics();
    // Entries and records are read again on every build, filtered by the overview's payee and
    // budgets.
    const QList<MyBatchPayout> entries =
        PayoutIndex::of(store)->myBatchPayouts(m_arguments.payeeID, m_arguments.budgets);
    const QList<PayoutRecord> records =
        PayoutFigures::payoutRecords(store, m_arguments.payeeID, m_arguments.budgets);

    // Each build replaces the last whole. The keyboard on a card of the old
    // build goes straight on to the same card in the new one (to the first
    // control when that card is gone); only then does the old build leave.
    // So the focus never rests on a card about to go, nor on nothing.
    QWidget *old = m_content;
    const KeptFocus kept(old);
    // The new content is built beside the old one and swapped into the same spot in the layout.
    m_content = new QWidget(this);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(m.spacing);
    if (old)
        layout()->replaceWidget(old, m_content);
    else
        layout()->addWidget(m_content);
    // The guard runs on every exit, including the early return for the empty state, so the old
    // content always leaves.
    const auto leave = qScopeGuard([&] {
        if (!old)
            return;
        // The new content is forced visible and laid out only when focus was held in the old
        // content, so the focus can be placed in it.
        if (kept.isHeld()) {
            // Shown and laid out now: the focus is found by where controls are.
            m_content->show();
            layout()->activate();
            kept.restore(m_content);
        }
        old->hide();
        old->deleteLater();
    });
    // Cleared so m_ring never points at the old build's ring; the empty state leaves it null.
    m_ring = nullptr;
    if (entries.isEmpty()) {
        auto *empty = new Panel(QString(), m_content);
        empty->setMinimumHeight(m.emptyMinimumHeight);
        empty->addWidget(new ContentUnavailableView(u"暂无到账信息"_s, u"banknote"_s,
                                                    m_arguments.emptyText, empty));
        m_column->addWidget(empty);
        return;
    }

    Decimal totalReceived(0);
    Decimal totalWaiting(0);
    QList<MyBatchPayout> inPayout;
    // Received adds up over all entries, but waiting counts only batches already transferred to
    // payout and only their positive remainder. For example, due 500 with 300 received adds 200,
    // while due 500 with 600 received adds 0.
    for (const MyBatchPayout &entry : entries) {
        totalReceived += entry.received;
        if (!entry.budget.transferredToPayoutAt)
            continue;
        inPayout.append(entry);
        const Decimal left = entry.due - entry.received;
        if (left > Decimal(0))
            totalWaiting += left;
    }

    auto *summary = new Panel(QString(), m_content);
    auto *row = new QHBoxLayout;
    row->setSpacing(m.summarySpacing);
    m_ring = new PayoutRing(summary);
    m_ring->setFixedSize(m.ringSize, m.ringSize);
    m_ring->setAmounts(totalReceived, totalWaiting);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(m.figuresSpacing);
    auto *total = new QVBoxLayout;
    total->setSpacing(m.totalSpacing);
    total->addWidget(new PaletteLabel(u"累计已到账"_s, roleColor(PaletteRole::secondaryText),
                                      uiFont(textStyles().callout), TextWrap::singleLine, summary));
    auto *received =
        new PaletteLabel(formatHKD(totalReceived), roleColor(PaletteRole::primaryText),
                         uiFont(m.totalPixelSize, QFont::DemiBold), TextWrap::singleLine, summary);
    total->addWidget(received);
    figures->addLayout(total);
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(m.figureSpacing);
    // This counts payout records, not batches.
    amounts->addWidget(
        new AmountFigure(u"到账笔数"_s, QString::number(records.size()) + u" 笔"_s, summary));
    amounts->addWidget(new AmountFigure(u"等待到账"_s, formatHKD(totalWaiting), summary));
    amounts->addStretch(1);
    figures->addLayout(amounts);
    row->addLayout(figures);
    row->addStretch(1);
    summary->addLayout(row);
    m_column->addWidget(summary);

    if (!inPayout.isEmpty()) {
        m_column->addWidget(new SectionHeading(m_arguments.sectionTitle, m_content));
        const auto openBudget = [this](const Budget &budget) {
            if (m_arguments.open)
                m_arguments.open(budget);
        };
        // Groups are walked in store order, and each shows only its batches in payout; a group
        // with none is skipped.
        for (const BudgetGroup &group : store.groups()) {
            QList<MyBatchPayout> groupEntries;
            for (const MyBatchPayout &entry : inPayout)
                if (group.budgetIDs.contains(entry.budget.id))
                    groupEntries.append(entry);
            if (groupEntries.isEmpty())
                continue;
            Decimal groupReceived(0);
            Decimal groupDue(0);
            bool allDone = true;
            QList<Budget> budgets;
            for (const MyBatchPayout &entry : groupEntries) {
                groupReceived += entry.received;
                groupDue += entry.due;
                // A group shows the completed tag only when every one of its shown batches is
                // completed.
                allDone = allDone && entry.isCompleted();
                budgets.append(entry.budget);
            }
            auto *panel = new Panel(QString(), m_content);
            panel->addWidget(new BudgetGroupHeader(
                group.name, allDone ? std::optional(u"已完成"_s) : std::nullopt, false, panel));
            panel->addWidget(new PayoutProgressSummary(
                payoutProgress(groupReceived, groupDue, true, false), panel));
            // The grid calls this builder per budget; a budget with no entry in this group gets
            // nullptr instead of a tile.
            const auto tile = [groupEntries, group, openBudget,
                               this](const Budget &budget, QWidget *parent) -> QWidget * {
                const auto entry =
                    std::find_if(groupEntries.cbegin(), groupEntries.cend(),
                                 [&](const MyBatchPayout &e) { return e.budget.id == budget.id; });
                if (entry == groupEntries.cend())
                    return nullptr;
                BudgetTileArguments arguments;
                arguments.name = EditorHeader::budgetShortName(budget, group);
                arguments.budget = budget;
                arguments.open = [openBudget, budget] {
                    openBudget(budget);
                };
                arguments.tag = entry->isCompleted() ? std::optional(receivedTag) : std::nullopt;
                // The new mark reads m_fresh at the moment the grid calls the builder.
                arguments.isNew = m_fresh.contains(budget.id);
                const Decimal used = entry->received;
                const Decimal limit = entry->due;
                // The tile's detail bar treats received as used and due as the limit.
                arguments.detail = [used, limit](QWidget *parent) -> QWidget * {
                    auto *bar = new AllowanceProgress(parent);
                    bar->setBarHeight(8);
                    bar->setShowsOverflow(false);
                    bar->setAmounts(AllowanceAmounts{used, limit, Decimal(0), Decimal(0)});
                    return bar;
                };
                auto *made = new BudgetTile(std::move(arguments), parent);
                // The focus key goes on the tile's button when it has one, so a rebuild can find
                // the same batch again.
                if (made->button())
                    setFocusKey(made->button(), batchFocusKey(budget.id));
                return made;
            };
            panel->addWidget(new BudgetTileGrid(budgets, tile, panel));
            m_column->addWidget(panel);
        }
        // Batches in no group come after all groups, as cards in entry order.
        for (const MyBatchPayout &entry : inPayout) {
            if (store.groupContainingBudget(entry.budget.id))
                continue;
            const Budget budget = entry.budget;
            m_column->addWidget(batchCard(
                entry, m_fresh.contains(budget.id), [openBudget, budget] { openBudget(budget); },
                m_content));
        }
    }

    // The chart and the list appear only when there is at least one record.
    if (!records.isEmpty()) {
        QList<Payout> payouts;
        for (const PayoutRecord &record : records)
            payouts.append(record.payout);
        auto *trend = new Panel(u"到账趋势"_s, m_content);
        trend->addWidget(new CumulativePayoutChart(payouts, trend));
        m_column->addWidget(trend);
        auto *list = new Panel(u"到账记录"_s, m_content);
        list->addWidget(new PayoutRecordList(records, true, list));
        m_column->addWidget(list);
    }
}

// --- MyPayoutsScreen ---

MyPayoutsScreen::MyPayoutsScreen(WorkspaceStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
{
    // A pending return request for this page names a batch to open at once; it is kept as
    // m_arrival so back can return to the page that sent it.
    if (store.navigation().returnRequest() &&
        store.navigation().returnRequest()->page == WorkspacePage::payouts) {
        m_arrival = store.navigation().returnRequest();
        m_budgetID = m_arrival->openID;
    }
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PayoutOverview::metrics().spacing);
    PageHeadingArguments heading;
    heading.title = u"我的到账"_s;
    column->addWidget(new PageHeading(std::move(heading), root));
    PayoutOverview::Arguments arguments;
    arguments.payeeID = store.profile().accountID;
    arguments.sectionTitle = u"我的待发放"_s;
    arguments.emptyText = u"报销单通过、所在批次转入待发放后，会在这里显示到账进度。"_s;
    arguments.open = [this](const Budget &budget) {
        open(budget);
    };
    m_overview = new PayoutOverview(store, std::move(arguments), root);
    column->addWidget(m_overview);
    column->addStretch(1);

    m_pages = new DrillDownPages(
        root,
        [this](const QVariant &destination) -> QWidget * {
            if (!m_store)
                return nullptr;
            const QUuid id = destination.toUuid();
            // The back button carries this screen's title, except on the batch named by a return
            // request that has a returnTo page, where it carries that page's title.
            QString backTitle = u"我的到账"_s;
            if (m_arrival && m_arrival->openID == id && m_arrival->returnTo)
                backTitle = workspacePageTitle(*m_arrival->returnTo);
            auto *page = new MyBatchPayoutPage(*m_store, id, backTitle, [this] { back(); });
            connect(page, &MyBatchPayoutPage::openClaimRequested, this,
                    &MyPayoutsScreen::openClaimRequested);
            return page;
        },
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // The requested batch is set as the destination before the first show, so the screen opens
    // straight on its page.
    if (m_budgetID)
        m_pages->setDestination(QVariant::fromValue(*m_budgetID));

    // New batches are taken on store changes only after the first show, so none is marked seen
    // before the screen has appeared.
    connect(&store, &WorkspaceStore::changed, this, [this] {
        if (m_appeared)
            takeFresh();
    });
}

void MyPayoutsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // This runs once in the screen's life; later shows do nothing.
    if (m_appeared || !m_store)
        return;
    m_appeared = true;
    // The return request is consumed on first show rather than at construction; m_arrival keeps
    // its own copy for back.
    m_store->navigation().consumeReturnRequest(WorkspacePage::payouts);
    takeFresh();
}

void MyPayoutsScreen::takeFresh()
{
    if (!m_store)
        return;
    const QSet<QUuid> ids = PayoutFigures::freshPayoutBatchIDs(*m_store);
    // With no new ids, neither m_fresh nor the store changes.
    if (ids.isEmpty())
        return;
    // New ids join m_fresh, whose highlights last until each batch is opened, and are then marked
    // seen in the store.
    m_fresh.unite(ids);
    m_overview->setFresh(m_fresh);
    PayoutFigures::markPayoutBatchSeen(*m_store, ids);
}

void MyPayoutsScreen::open(const Budget &budget)
{
    // Opening a batch drops its new highlight before its page shows.
    m_fresh.remove(budget.id);
    m_overview->setFresh(m_fresh);
    setBudgetID(budget.id);
}

void MyPayoutsScreen::back()
{
    // Back from the batch named by a return request sets a return request for the sending page and
    // asks navigation to go there, leaving this stack as it is. Back from any other batch returns
    // to the overview.
    if (m_arrival && m_budgetID && m_arrival->openID == m_budgetID && m_arrival->returnTo &&
        m_store) {
        LedgerOrigin request;
        request.page = *m_arrival->returnTo;
        m_store->navigation().setReturnRequest(request);
        m_store->navigation().setNavigationRequest(*m_arrival->returnTo);
        return;
    }
    setBudgetID(std::nullopt);
}

void MyPayoutsScreen::setBudgetID(std::optional<QUuid> budgetID)
{
    m_budgetID = budgetID;
    m_pages->setDestination(budgetID ? std::optional(QVariant::fromValue(*budgetID))
                                     : std::nullopt);
}
