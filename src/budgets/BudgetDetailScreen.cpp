/*
 * Builds the detail page for one budget and the detail page for a budget group. Each screen keeps
 * a store and an id, looks its budget or group up again on every use, and rebuilds its whole
 * content when the store changes, with several changes in one turn of the event loop folded into
 * one rebuild. Archive and resume run as coroutines that set `m_busy` while they wait and leave
 * any silent refusal in `m_refusal`, which the next build shows as a hint. Early end, deletion and
 * dissolving go through confirmation sheets. One `SpendingSection` per screen outlives the
 * rebuilds and is moved into each new content, and the keyboard focus is parked before a build and
 * put back after it by focus keys.
 */
#include "budgets/BudgetDetailScreen.h"

#include "budgets/BudgetCards.h"
#include "budgets/BudgetDrafts.h"
#include "budgets/BudgetEditor.h"
#include "budgets/BudgetFormControls.h"
#include "budgets/BudgetGroupEditor.h"
#include "budgets/BudgetUsage.h"
#include "budgets/PageFocus.h"
#include "claims/ClaimAllowance.h"
#include "ledger/MemberSpendingChart.h"
#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/DisabledFocus.h"
#include "ui/Headings.h"
#include "ui/PageHeading.h"
#include "ui/Panel.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Sizes and spacings shared by both screens and by the spending section.
struct DetailMetrics {
    int spacing = 24;
    int actionSpacing = 12;
    int bannerPixelSize = 13;
    int budgetLabelSize = 14;
    int rowSpacing = 8;
    int groupTitleSize = 15;
};

// One instance, built on first use and shared by every caller.
const DetailMetrics &detailMetrics()
{
    static const DetailMetrics m;
    return m;
}

// The accessible name is set to the title, so a screen reader reads the label rather than the
// symbol.
AppButton *actionButton(const QString &title, const QString &symbol, QWidget *parent)
{
    auto *button = new AppButton(title, parent);
    button->setSymbol(symbol);
    button->setAccessibleName(title);
    return button;
}

// The focus keys of the action row, the same on every build of the page
// whatever the buttons read.
namespace DetailFocusKeys {
// `remove` tags the delete button on the budget page and the dissolve button on the group page, so
// either page restores focus to its own destructive button.
const QString settings = QStringLiteral("settings");
const QString earlyEnd = QStringLiteral("earlyEnd");
const QString archive = QStringLiteral("archive");
const QString remove = QStringLiteral("remove");
} // namespace DetailFocusKeys

// After a rebuild: the control the focus was on, built anew; when it went
// (a button the budget no longer offers), "编辑设置", which only opens the
// settings, rather than the way back that Space would take off the page.
void restorePageFocus(QWidget *page, const KeptFocus &kept)
{
    FocusRestoreOptions options;
    // When the focused control is not built again, "编辑设置" is the fallback.
    options.fallbacks = {findFocusKey(page, DetailFocusKeys::settings)};
    kept.restore(page, options);
}

// A grey line with an archive-box symbol, used for the archived notes of both pages.
QWidget *banner(const QString &text, QWidget *parent)
{
    return new SymbolLabel(SymbolLabelParts{.symbol = u"archivebox"_s,
                                            .text = text,
                                            .color = roleColor(PaletteRole::secondaryText),
                                            .font = uiFont(detailMetrics().bannerPixelSize)},
                           parent);
}

// Keeps the members whose limit caps their claims. A missing `isAssigned` counts as assigned and a
// missing `isUnlimited` as capped. So a limit with neither set is kept, while one with `isAssigned
// == false` or `isUnlimited == true` is dropped.
QList<MemberLimitLine> cappedLimits(const QList<MemberLimit> &limits)
{
    QList<MemberLimitLine> result;
    for (const MemberLimit &limit : limits)
        if (limit.isAssigned.value_or(true) && !limit.isUnlimited.value_or(false))
            result.append({limit.username, limit.amount});
    return result;
}

void placeSpending(SpendingSection *section, QVBoxLayout *layout, const QSet<QUuid> &budgetIDs,
                   const QList<MemberLimitLine> &limits)
{
    // The section is made before the page it closes and kept across the
    // page's rebuilds, and a move within one window keeps a widget's place in
    // its Tab chain: taken out of the window and put back, it joins the
    // chain at its end, after the page's heading and figures.
    section->setParent(nullptr);
    // The section is added after everything else in the layout, so it always ends the page.
    layout->addWidget(section);
    // The scope is set once the section sits in the new layout; `setScope` rebuilds the limits
    // panel inside the section.
    section->setScope(budgetIDs, limits);
    // `build` hid the section while it moved it out of the old content; it is shown only once it
    // has its new place.
    section->show();
}

// A shared allowance of a group or one budget, as both pages show it.
ClaimAllowanceSummary *allowanceOf(const QString &title, const BudgetUsage::Figures &figures,
                                   std::optional<Decimal> total, bool isGroup, int titleSize,
                                   QWidget *parent)
{
    // Approved claims count as used and waiting ones are shown apart. The limit may be none when
    // there is no total.
    ClaimAllowanceSummaryArguments a;
    a.title = title;
    a.used = figures.approved;
    a.limit = total;
    a.waiting = figures.waiting;
    a.isGroup = isGroup;
    a.titleSize = titleSize;
    a.usedLabel = u"已通过"_s;
    a.limitLabel = u"总额"_s;
    return new ClaimAllowanceSummary(a, parent);
}

} // namespace

// --- SpendingSection ---

SpendingSection::SpendingSection(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    // The chart panel is built once, with an empty summary. The member limits panel is added below
    // it by each `setScope`.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(detailMetrics().spacing);
    m_chartPanel = new Panel(QString(), this);
    m_chart = new MemberSpendingChart(SpendingSummary{}, true, m_chartPanel);
    m_chartPanel->addWidget(m_chart);
    layout->addWidget(m_chartPanel);
    // Clicking a member opens that member's ledger; without a store the click does nothing.
    connect(m_chart, &MemberSpendingChart::openMember, this, [this](const QString &memberID) {
        if (m_store)
            m_store->navigation().openMemberLedger(memberID, std::nullopt, false);
    });
}

// Replaces the limits panel and refreshes the chart for a new set of budgets. The claims come from
// the store's current `BudgetUsage` and are filtered to `budgetIDs`. The chart widget itself
// stays, so its hover and selection survive; only its summary changes. Without a store nothing
// changes.
void SpendingSection::setScope(const QSet<QUuid> &budgetIDs, const QList<MemberLimitLine> &limits)
{
    if (!m_store)
        return;
    SpendingSummary summary =
        SpendingSummary::build(BudgetUsage::current(*m_store)->claimsIn(*m_store, budgetIDs));
    delete m_limits;
    // Each call adds a new panel to the end of the section's layout, below the chart.
    m_limits = new MemberLimitsPanel(m_store, summary, budgetIDs, limits, this);
    layout()->addWidget(m_limits);
    // The summary goes to the chart only after the limits panel has been built from it.
    m_chart->setSummary(std::move(summary));
}

// --- EarlyEndButton ---

EarlyEndButton::EarlyEndButton(QList<Budget> budgets, bool isGroup, QWidget *parent)
    : AppButton(parent)
{
    // "Accepting" budgets can be ended early; the ids of "resumable" ones are kept for the resume
    // signal.
    const QList<Budget> accepting = BudgetDrafts::acceptingBudgets(budgets);
    for (const Budget &budget : BudgetDrafts::resumableBudgets(budgets))
        m_resumable.insert(budget.id);
    m_accepting = !accepting.isEmpty();
    // With no budget accepting claims and none resumable, the button stays hidden.
    setVisible(m_accepting || !m_resumable.isEmpty());
    // The button keeps the width of the wider of its two labels, so the row
    // does not shift when the label changes.
    int widest = 0;
    // Each label is set in turn only to measure it; the real label is set below.
    for (const auto &[label, symbol] :
         {std::pair{u"提前结束"_s, u"lock"_s}, std::pair{u"恢复收集"_s, u"lock.open"_s}}) {
        setText(label);
        setSymbol(symbol);
        widest = std::max(widest, sizeHint().width());
    }
    setMinimumWidth(widest);
    // Accepting wins: a group with one accepting and one resumable budget shows "提前结束", and a
    // click asks to confirm the end.
    if (m_accepting) {
        setText(u"提前结束"_s);
        setSymbol(u"lock"_s);
        setToolTip(isGroup ? u"组内仍在接受申请的预算立即停止接受新的报销单。"_s
                           : u"立即停止接受新的报销单，不必等到截止时间。"_s);
    } else {
        setText(u"恢复收集"_s);
        setSymbol(u"lock.open"_s);
        setToolTip(u"撤销提前结束，成员可以继续提交报销单，直到原定截止时间。"_s);
    }
    setAccessibleName(text());
    // `m_accepting` is fixed at construction. A page rebuild makes a new button, so after a store
    // change the click follows the new state.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_accepting)
            emit confirmRequested();
        else
            emit resumeRequested(m_resumable);
    });
}

// Builds the sheet that ends the accepting budgets among `budgets`. The ids are taken when the
// sheet is built, not when it is confirmed.
DestructiveConfirmationArguments
earlyEndConfirmation(WorkspaceStore *store, const QList<Budget> &budgets, const QString &title)
{
    const QList<Budget> accepting = BudgetDrafts::acceptingBudgets(budgets);
    QSet<QUuid> ids;
    for (const Budget &budget : accepting)
        ids.insert(budget.id);
    DestructiveConfirmationArguments a;
    a.title = title;
    a.warning = u"成员将不能再提交新的报销单"_s;
    QString message;
    // The count sentence only appears for two or more budgets. With 3 accepting it reads "仍在接受申请的
    // 3 笔预算会立即结束。", followed by the common text.
    if (accepting.size() >= 2)
        message =
            u"仍在接受申请的 "_s + QString::number(accepting.size()) + u" 笔预算会立即结束。"_s;
    a.message =
        message +
        u"已提交的报销单照常审核，待补件的报销单仍可修改后重新提交，已有记录全部保留。截止时间之前可以随时恢复收集。"_s;
    a.confirmationPrompt = u"请输入以下名称确认："_s;
    a.confirmationPlaceholder = u"完整输入名称"_s;
    a.buttonTitle = u"提前结束"_s;
    // The store is captured as a `QPointer`, so the coroutine can tell after each await whether
    // the store is gone. Returning `std::nullopt` means success; any text is the error the sheet
    // shows.
    a.confirm = [store = QPointer<WorkspaceStore>(store),
                 ids](QString) -> QCoro::Task<std::optional<QString>> {
        if (!store)
            co_return BudgetDetailTexts::operationFailed;
        const bool ended = co_await store->setBudgetsEndedEarly(ids, true);
        if (ended)
            co_return std::nullopt;
        // The store is checked again because it may have been destroyed while the call was
        // pending. Its persistence error, when it has one, is preferred over the generic text.
        if (store && store->persistenceError())
            co_return *store->persistenceError();
        co_return BudgetDetailTexts::operationFailed;
    };
    return a;
}

// --- BudgetDetailScreen ---

BudgetDetailScreen::BudgetDetailScreen(WorkspaceStore *store, QUuid budgetID, QString backTitle,
                                       std::function<void()> back, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_id(budgetID)
    , m_backTitle(std::move(backTitle))
    , m_back(std::move(back))
    , m_layout(new QVBoxLayout(this))
{
    // Rebuilds are hooked to store changes before the first synchronous build, so no change can
    // slip in between.
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, &BudgetDetailScreen::scheduleRebuild);
    rebuild();
}

// A linear search by id on each call, so callers always see the store's latest copy. Returns none
// once the budget has been deleted or the store is gone.
std::optional<Budget> BudgetDetailScreen::budget() const
{
    if (!m_store)
        return std::nullopt;
    for (const Budget &budget : m_store->budgets())
        if (budget.id == m_id)
            return budget;
    return std::nullopt;
}

// Folds bursts of changes into one rebuild at the next turn of the event loop. The timer uses
// `this` as context, so it does not fire after the screen is destroyed.
void BudgetDetailScreen::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

// The rebuild redraws the buttons enabled or disabled for the new busy state.
void BudgetDetailScreen::setBusy(bool busy)
{
    m_busy = busy;
    scheduleRebuild();
}

void BudgetDetailScreen::noteResult(bool ok)
{
    // The store refuses some changes without a text (a member the workspace
    // no longer lists, say); the page must not stay silent then.
    if (ok || !m_store || m_store->persistenceError()) {
        // A success, or a failure the store explains with its own persistence error, leaves no
        // refusal text.
        m_refusal.clear();
    } else {
        const std::optional<Budget> current = budget();
        // The unknown-member text is chosen when the current budget lists members the store does
        // not know; otherwise the generic silent-refusal text is used.
        m_refusal = current && !BudgetDrafts::unknownMembers(*current, *m_store).isEmpty()
                        ? BudgetDetailTexts::refusedUnknownMember
                        : BudgetDetailTexts::refusedSilently;
    }
    scheduleRebuild();
}

void BudgetDetailScreen::openEditor()
{
    const std::optional<Budget> current = budget();
    if (!current || !m_store)
        return;
    // The editor gets the window as parent, so it does not depend on the page's content, which
    // rebuilds.
    auto *editor = new BudgetEditor(m_store, *current, false, window());
    editor->open();
}

// Flips the archived state; a missing `archived` counts as not archived. The busy check keeps a
// second click from starting a second run.
void BudgetDetailScreen::toggleArchived()
{
    const std::optional<Budget> current = budget();
    if (m_busy || !current)
        return;
    setBusy(true);
    runArchive(!current->archived.value_or(false));
}

QCoro::Task<> BudgetDetailScreen::runArchive(bool archived)
{
    // The page may be destroyed while the store works, so `this` is only touched again if `self`
    // still lives.
    const QPointer<BudgetDetailScreen> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    bool ok = false;
    if (store)
        ok = co_await store->setBudgetArchived(m_id, archived);
    if (!self)
        co_return;
    // Both calls schedule a rebuild, but the pending flag folds them into one.
    noteResult(ok);
    setBusy(false);
}

// `ids` are the resumable budgets the early-end button collected when it was built.
void BudgetDetailScreen::resume(QSet<QUuid> ids)
{
    if (m_busy)
        return;
    setBusy(true);
    runResume(std::move(ids));
}

QCoro::Task<> BudgetDetailScreen::runResume(QSet<QUuid> ids)
{
    const QPointer<BudgetDetailScreen> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    bool ok = false;
    if (store)
        ok = co_await store->setBudgetsEndedEarly(std::move(ids), false);
    if (!self)
        co_return;
    noteResult(ok);
    setBusy(false);
}

void BudgetDetailScreen::confirmDeletion()
{
    const std::optional<Budget> current = budget();
    if (!current)
        return;
    DestructiveConfirmationArguments a;
    a.title = u"删除预算"_s;
    a.warning = u"此操作无法恢复"_s;
    a.message =
        u"此预算及其全部报销单和附件将永久删除。预算组会移除此预算，若不足两笔则解散。若只是不再使用，请改为归档。"_s;
    // The user must type the budget's full name before the delete button acts.
    a.confirmationText = current->name;
    a.confirmationPrompt = u"请输入预算名称确认："_s;
    a.confirmationPlaceholder = u"完整输入预算名称"_s;
    a.buttonTitle = u"删除预算"_s;
    // Captures a copy of `back`, not the screen, because the page leaves once the budget is gone.
    a.completed = [back = m_back] {
        if (back)
            back();
    };
    // The store and id are captured when the sheet is built. On failure the store's persistence
    // error is preferred over the generic delete text.
    a.confirm = [store = m_store, id = m_id](QString) -> QCoro::Task<std::optional<QString>> {
        if (!store)
            co_return BudgetDetailTexts::deleteFailed;
        const bool deleted = co_await store->deleteBudget(id);
        if (deleted)
            co_return std::nullopt;
        if (store && store->persistenceError())
            co_return *store->persistenceError();
        co_return BudgetDetailTexts::deleteFailed;
    };
    DestructiveConfirmationSheet::present(std::move(a), this);
}

void BudgetDetailScreen::confirmEnd()
{
    // While an archive or resume runs the button's figures may be stale.
    const std::optional<Budget> current = budget();
    // A missing budget also stops the sheet, so nothing is confirmed for a budget that no longer
    // exists.
    if (m_busy || !current)
        return;
    DestructiveConfirmationSheet::present(
        earlyEndConfirmation(m_store, {*current}, u"提前结束预算"_s), this);
}

void BudgetDetailScreen::rebuild()
{
    // A store change rebuilds the page under the keyboard: the focus waits
    // on the page meanwhile and comes back to the same control (the chart
    // is kept), or to the one built in its place.
    const KeptFocus kept = keepPageFocus(this, m_spending);
    kept.park(this);
    build();
    // A build that found no budget still leaves an empty content widget, which is shown too.
    if (m_content)
        m_content->show();
    restorePageFocus(this, kept);
}

// Builds a fresh content widget and adds it to the screen layout. The heading, the action row, the
// refusal and archive notes, the usage panel and finally the spending section are stacked in that
// order. When the budget or the store is gone, the content stays empty and the spending section
// stays hidden.
void BudgetDetailScreen::build()
{
    const DetailMetrics &m = detailMetrics();
    // The spending section outlives the page's rebuilds, so the chart keeps
    // its hover and selection.
    if (!m_spending)
        m_spending = new SpendingSection(m_store, this);
    // Hidden and taken back as a child of the screen, the section is no longer a child of the old
    // content while that content is handed over below.
    m_spending->hide();
    m_spending->setParent(this);
    // The old content goes to a `MotionHandover` before `m_content` moves to the new widget.
    const MotionHandover handover(m_content);
    // These pointed into the old content. The group allowance is only set again when the budget
    // belongs to a group.
    m_groupAllowance = nullptr;
    m_usageBar = nullptr;
    auto *content = new QWidget(this);
    m_content = content;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    m_layout->addWidget(content);
    const std::optional<Budget> found = budget();
    if (!found || !m_store)
        return;
    const Budget &b = *found;

    PageHeadingArguments heading;
    auto [title, notes] = budgetHeadingTitle(b, *m_store);
    heading.title = title;
    heading.notes = notes;
    heading.backTitle = m_backTitle;
    heading.back = m_back;
    heading.titleStyle = HeadingTitleStyle::budget;
    layout->addWidget(new PageHeading(std::move(heading), content));

    const bool archived = b.archived.value_or(false);
    // Whether the budget has ended decides the archive button's tooltip and its enabled state.
    const bool closed = isClosed(b);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(m.actionSpacing);
    auto *settings = actionButton(u"编辑设置"_s, u"slider.horizontal.3"_s, content);
    setFocusKey(settings, DetailFocusKeys::settings);
    connect(settings, &QAbstractButton::clicked, this, &BudgetDetailScreen::openEditor);
    actions->addWidget(settings);
    // An early-end button for this budget alone; its tooltip is the single-budget text.
    auto *early = new EarlyEndButton({b}, false, content);
    connect(early, &EarlyEndButton::confirmRequested, this, &BudgetDetailScreen::confirmEnd);
    connect(early, &EarlyEndButton::resumeRequested, this, &BudgetDetailScreen::resume);
    // While an archive or a resume runs, what it would refuse is shown
    // disabled; the keyboard waits on it.
    DisabledFocus::setPartEnabled(early, !m_busy);
    setFocusKey(early, DetailFocusKeys::earlyEnd);
    actions->addWidget(early);
    m_closedLook.crossFade(closed, early);
    actions->addStretch(1);
    // The label follows the archived state: "恢复预算" when archived, "归档预算" otherwise.
    AppButton *archive = archived ? actionButton(u"恢复预算"_s, u"tray.and.arrow.up"_s, content)
                                  : actionButton(u"归档预算"_s, u"archivebox"_s, content);
    // Archived budgets offer a restore. Closed ones can be archived, and open ones explain that
    // they must end first.
    archive->setToolTip(archived ? u"取消归档，预算回到列表中。"_s
                        : closed ? u"归档后移到已归档，已有记录全部保留。"_s
                                 : u"预算结束后才能归档，可以先提前结束。"_s);
    DisabledFocus::setBusyEnabled(archive, m_busy, closed);
    connect(archive, &QAbstractButton::clicked, this, &BudgetDetailScreen::toggleArchived);
    setFocusKey(archive, DetailFocusKeys::archive);
    actions->addWidget(archive);
    m_closedLook.show(archive);
    // The store decides whether a budget can be deleted; the tooltip explains the refusal.
    const bool deletable = m_store->canDeleteBudget(b.id);
    auto *remove = new AppButton(u"删除预算"_s, {AppButtonKind::danger, false}, content);
    remove->setRole(ButtonRole::destructive);
    remove->setAccessibleName(u"删除预算"_s);
    DisabledFocus::setBusyEnabled(remove, m_busy, deletable);
    remove->setToolTip(deletable ? u"永久删除预算及其报销单"_s
                                 : u"本批已转入待发放或有发放记录，只能归档。"_s);
    connect(remove, &QAbstractButton::clicked, this, &BudgetDetailScreen::confirmDeletion);
    setFocusKey(remove, DetailFocusKeys::remove);
    actions->addWidget(remove);
    layout->addLayout(actions);

    // Shows the refusal left by the last archive or resume, until an action succeeds or the store
    // reports its own error.
    if (!m_refusal.isEmpty())
        layout->addWidget(new FormHint(m_refusal, true, content));
    if (archived)
        layout->addWidget(
            banner(u"此预算已归档，不再接受新的报销单，已有记录全部保留。"_s, content));

    // The shared pointer keeps the figures alive for every use below in this build.
    const std::shared_ptr<const BudgetUsage> shared = BudgetUsage::current(*m_store);
    const BudgetUsage &figures = *shared;
    const BudgetUsage::Figures own = figures.of(b.id);
    auto *usage = new Panel(u"使用概况"_s, content);
    m_usageBar = new BudgetUsageBar(own.approved, own.waiting, b.total, false, usage);
    usage->addWidget(m_usageBar);
    usage->addWidget(
        new LabeledRow(u"单据日期"_s, formatDate(b.earliestDocumentDate) + u" 及以后"_s, usage));
    // An early end shows its time along with the original deadline; otherwise only the deadline is
    // shown.
    const bool endedEarly = BudgetDrafts::hasEndedEarly(b);
    auto *deadlineRow = endedEarly
                            ? new LabeledRow(u"提前结束"_s,
                                             formatDateTime(*b.endedEarlyAt) + u"（原定截止 "_s +
                                                 formatDateTime(b.deadline) + u"）"_s,
                                             usage)
                            : new LabeledRow(u"提交截止"_s, formatDateTime(b.deadline), usage);
    usage->addWidget(deadlineRow);
    m_endedEarlyLook.crossFade(endedEarly, deadlineRow);
    // For a budget in a group, the group's shared allowance is shown too, summed over every budget
    // id in the group against the group's total.
    if (const auto group = m_store->groupContainingBudget(b.id)) {
        usage->addWidget(new Divider(usage));
        const QSet<QUuid> ids(group->budgetIDs.cbegin(), group->budgetIDs.cend());
        m_groupAllowance =
            allowanceOf(group->name, figures.of(ids), group->total, true, m.groupTitleSize, usage);
        usage->addWidget(m_groupAllowance);
    }
    layout->addWidget(usage);

    // The spending chart covers this budget alone, with the member limits that cap claims.
    placeSpending(m_spending, layout, {b.id}, cappedLimits(b.memberLimits));
}

// --- BudgetGroupDetailScreen ---

BudgetGroupDetailScreen::BudgetGroupDetailScreen(WorkspaceStore *store, QUuid groupID,
                                                 QString backTitle, std::function<void()> back,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_id(groupID)
    , m_backTitle(std::move(backTitle))
    , m_back(std::move(back))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, &BudgetGroupDetailScreen::scheduleRebuild);
    rebuild();
}

// Looked up by id each time; none once the group is dissolved or the store is gone.
std::optional<BudgetGroup> BudgetGroupDetailScreen::group() const
{
    if (!m_store)
        return std::nullopt;
    for (const BudgetGroup &group : m_store->groups())
        if (group.id == m_id)
            return group;
    return std::nullopt;
}

// Only budgets that both belong to the group and list the current account as an administrator, in
// the store's order. So the actions on this page reach only the budgets this account administers.
QList<Budget> BudgetGroupDetailScreen::groupBudgets() const
{
    const std::optional<BudgetGroup> found = group();
    if (!found || !m_store)
        return {};
    QList<Budget> result;
    for (const Budget &budget : m_store->budgets())
        if (budget.administratorIDs.contains(m_store->profile().accountID) &&
            found->budgetIDs.contains(budget.id))
            result.append(budget);
    return result;
}

void BudgetGroupDetailScreen::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void BudgetGroupDetailScreen::setBusy(bool busy)
{
    m_busy = busy;
    scheduleRebuild();
}

void BudgetGroupDetailScreen::openEditor()
{
    const std::optional<BudgetGroup> found = group();
    if (!found || !m_store)
        return;
    auto *editor = new BudgetGroupEditor(m_store, *found, window());
    editor->open();
}

void BudgetGroupDetailScreen::archiveTapped()
{
    if (m_busy)
        return;
    const QList<Budget> budgets = groupBudgets();
    // An empty list counts as not all archived, so a tap then asks to archive, and the loop has
    // nothing to do.
    const bool allArchived =
        !budgets.isEmpty() && std::all_of(budgets.cbegin(), budgets.cend(), [](const Budget &b) {
            return b.archived.value_or(false);
        });
    setBusy(true);
    setAllArchived(!allArchived);
}

// Archives or restores the group's budgets one at a time, each call awaited before the next. The
// list is read once before any await. Budgets already in the target state are skipped: with three
// budgets of which one is archived, archiving makes two calls. The loop stops if the store goes
// away.
QCoro::Task<> BudgetGroupDetailScreen::setAllArchived(bool archived)
{
    const QPointer<BudgetGroupDetailScreen> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    const QList<Budget> budgets = groupBudgets();
    bool silentRefusal = false;
    for (const Budget &budget : budgets) {
        if (budget.archived.value_or(false) == archived)
            continue;
        if (!store)
            break;
        const bool ok = co_await store->setBudgetArchived(budget.id, archived);
        // A failure counts as silent only when the store gives no persistence error of its own.
        if (!ok && store && !store->persistenceError())
            silentRefusal = true;
    }
    if (!self)
        co_return;
    m_refusal = silentRefusal ? BudgetDetailTexts::refusedSilently : QString();
    // After a silent failure the budgets are read again, post-await; any with unknown members
    // switches the text to the unknown-member one.
    if (silentRefusal && store)
        for (const Budget &budget : groupBudgets())
            if (!BudgetDrafts::unknownMembers(budget, *store).isEmpty())
                m_refusal = BudgetDetailTexts::refusedUnknownMember;
    setBusy(false);
}

void BudgetGroupDetailScreen::resume(QSet<QUuid> ids)
{
    if (m_busy)
        return;
    setBusy(true);
    runResume(std::move(ids));
}

QCoro::Task<> BudgetGroupDetailScreen::runResume(QSet<QUuid> ids)
{
    const QPointer<BudgetGroupDetailScreen> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    bool ok = false;
    if (store)
        ok = co_await store->setBudgetsEndedEarly(std::move(ids), false);
    if (!self)
        co_return;
    // Only the generic refusal text is used here; this path does not check for unknown members.
    m_refusal =
        ok || !store || store->persistenceError() ? QString() : BudgetDetailTexts::refusedSilently;
    setBusy(false);
}

void BudgetGroupDetailScreen::confirmDissolve()
{
    const std::optional<BudgetGroup> found = group();
    if (!found)
        return;
    DestructiveConfirmationArguments a;
    a.title = u"解散预算组"_s;
    a.warning = u"预算组共享额度将被解除"_s;
    a.message = u"解散这个预算组后，预算和已有报销记录会保留，之后仅按各笔预算分别检查额度。"_s;
    // The user must type the group's full name before it is dissolved.
    a.confirmationText = found->name;
    a.confirmationPrompt = u"请输入预算组名称确认："_s;
    a.confirmationPlaceholder = u"完整输入预算组名称"_s;
    a.buttonTitle = u"解散预算组"_s;
    // The group no longer exists once dissolved, so the page leaves through the captured `back`.
    a.completed = [back = m_back] {
        if (back)
            back();
    };
    a.confirm = [store = m_store, id = m_id](QString) -> QCoro::Task<std::optional<QString>> {
        if (!store)
            co_return BudgetDetailTexts::dissolveFailed;
        const bool dissolved = co_await store->dissolveBudgetGroup(id);
        if (dissolved)
            co_return std::nullopt;
        if (store && store->persistenceError())
            co_return *store->persistenceError();
        co_return BudgetDetailTexts::dissolveFailed;
    };
    DestructiveConfirmationSheet::present(std::move(a), this);
}

void BudgetGroupDetailScreen::confirmEnd()
{
    if (m_busy)
        return;
    // The budgets are read now; `earlyEndConfirmation` keeps only those still accepting claims.
    DestructiveConfirmationSheet::present(
        earlyEndConfirmation(m_store, groupBudgets(), u"提前结束预算组"_s), this);
}

void BudgetGroupDetailScreen::rebuild()
{
    // A store change rebuilds the page under the keyboard: the focus waits
    // on the page meanwhile and comes back to the same control (the chart
    // is kept), or to the one built in its place.
    const KeptFocus kept = keepPageFocus(this, m_spending);
    kept.park(this);
    build();
    if (m_content)
        m_content->show();
    restorePageFocus(this, kept);
}

// Builds the group page like the budget page. In addition it lists each budget that has its own
// total under the usage panel. The busy and administered-budget rules decide which actions are
// offered.
void BudgetGroupDetailScreen::build()
{
    const DetailMetrics &m = detailMetrics();
    // The spending section outlives the page's rebuilds, so the chart keeps
    // its hover and selection.
    if (!m_spending)
        m_spending = new SpendingSection(m_store, this);
    m_spending->hide();
    m_spending->setParent(this);
    const MotionHandover handover(m_content);
    m_usageBar = nullptr;
    auto *content = new QWidget(this);
    m_content = content;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    m_layout->addWidget(content);
    const std::optional<BudgetGroup> found = group();
    if (!found || !m_store)
        return;
    const BudgetGroup &g = *found;
    const QList<Budget> budgets = groupBudgets();
    // Both flags are false for an empty list. An empty group then shows "归档预算组" with the tooltip
    // that asks to end the budgets first.
    const bool allArchived =
        !budgets.isEmpty() && std::all_of(budgets.cbegin(), budgets.cend(), [](const Budget &b) {
            return b.archived.value_or(false);
        });
    const bool allEnded =
        !budgets.isEmpty() &&
        std::all_of(budgets.cbegin(), budgets.cend(), [](const Budget &b) { return isClosed(b); });

    PageHeadingArguments heading;
    heading.title = g.name;
    heading.backTitle = m_backTitle;
    heading.back = m_back;
    heading.titleStyle = HeadingTitleStyle::group;
    layout->addWidget(new PageHeading(std::move(heading), content));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(m.actionSpacing);
    auto *settings = actionButton(u"编辑设置"_s, u"slider.horizontal.3"_s, content);
    setFocusKey(settings, DetailFocusKeys::settings);
    connect(settings, &QAbstractButton::clicked, this, &BudgetGroupDetailScreen::openEditor);
    actions->addWidget(settings);
    // The early-end button covers the administered budgets of the group.
    auto *early = new EarlyEndButton(budgets, true, content);
    connect(early, &EarlyEndButton::confirmRequested, this, &BudgetGroupDetailScreen::confirmEnd);
    connect(early, &EarlyEndButton::resumeRequested, this, &BudgetGroupDetailScreen::resume);
    // While an archive or a resume runs, what it would refuse is shown
    // disabled; the keyboard waits on it.
    DisabledFocus::setPartEnabled(early, !m_busy);
    setFocusKey(early, DetailFocusKeys::earlyEnd);
    actions->addWidget(early);
    m_allEndedLook.crossFade(allEnded, early);
    actions->addStretch(1);
    AppButton *archive = allArchived
                             ? actionButton(u"恢复预算组"_s, u"tray.and.arrow.up"_s, content)
                             : actionButton(u"归档预算组"_s, u"archivebox"_s, content);
    archive->setToolTip(allArchived ? u"取消归档，预算组回到列表中。"_s
                        : allEnded  ? u"归档组内全部预算，已有记录全部保留。"_s
                                   : u"组内预算全部结束后才能归档，可以先提前结束预算组。"_s);
    DisabledFocus::setBusyEnabled(archive, m_busy, allEnded);
    connect(archive, &QAbstractButton::clicked, this, &BudgetGroupDetailScreen::archiveTapped);
    setFocusKey(archive, DetailFocusKeys::archive);
    actions->addWidget(archive);
    m_allEndedLook.show(archive);
    // Unlike deletion, dissolving only waits out busy runs; it has no other condition.
    auto *dissolve = new AppButton(u"解散预算组"_s, {AppButtonKind::danger, false}, content);
    dissolve->setRole(ButtonRole::destructive);
    dissolve->setAccessibleName(u"解散预算组"_s);
    DisabledFocus::setPartEnabled(dissolve, !m_busy);
    dissolve->setToolTip(u"解除共享额度，组内预算和报销记录保留。"_s);
    connect(dissolve, &QAbstractButton::clicked, this, &BudgetGroupDetailScreen::confirmDissolve);
    setFocusKey(dissolve, DetailFocusKeys::remove);
    actions->addWidget(dissolve);
    layout->addLayout(actions);

    if (!m_refusal.isEmpty())
        layout->addWidget(new FormHint(m_refusal, true, content));
    if (allArchived)
        layout->addWidget(
            banner(u"组内预算都已归档，不再接受新的报销单，已有记录全部保留。"_s, content));

    // Usage and spending use every budget id in the group, including budgets this account does not
    // administer.
    const QSet<QUuid> ids(g.budgetIDs.cbegin(), g.budgetIDs.cend());
    const std::shared_ptr<const BudgetUsage> shared = BudgetUsage::current(*m_store);
    const BudgetUsage &figures = *shared;
    const BudgetUsage::Figures all = figures.of(ids);
    auto *usage = new Panel(u"使用概况"_s, content);
    m_usageBar = new BudgetUsageBar(all.approved, all.waiting, g.total, true, usage);
    usage->addWidget(m_usageBar);
    layout->addWidget(usage);

    // Sorted by deadline, then budgets without a total of their own are dropped. With three
    // budgets of which one has no total, two entries appear with one divider between them.
    QList<Budget> sorted = budgets;
    BudgetDrafts::sortBudgetsByDeadline(sorted);
    sorted.removeIf([](const Budget &b) { return !b.total; });
    if (!sorted.isEmpty()) {
        auto *each = new Panel(u"各预算"_s, content);
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            const Budget &b = sorted[i];
            // The short name is built from the budget's name and the group's name.
            each->addWidget(new BudgetLabel(BudgetDrafts::shortBudgetName(b.name, g.name),
                                            m.budgetLabelSize, each));
            each->addWidget(
                allowanceOf(QString(), figures.of(b.id), b.total, false, m.budgetLabelSize, each));
            // A divider between entries only, none after the last.
            if (i + 1 < sorted.size())
                each->addWidget(new Divider(each));
        }
        layout->addWidget(each);
    }
    // The spending chart covers the whole group, with the group's own member limits.
    placeSpending(m_spending, layout, ids, cappedLimits(g.memberLimits));
}
