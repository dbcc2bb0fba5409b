/*
 * Runs the approvals page, with tabs for the review, changes, membership and history queues, a
 * budget scope picker and a content area that is rebuilt when its kind or its claim queue changes.
 * Store changes go through storeChanged, recomputeQueues, syncSelection, refreshControls and
 * refreshContent. While a decision runs (this page busy, or the details sheet busy), a change is
 * only marked pending and is replayed later by a queued call. A single decision goes through
 * decide, an optional payout confirmation, perform and reviewTask; bulk approval goes through
 * approveSelected, startBulkReview and bulkReviewTask. ActionFocus records where the keyboard
 * focus stood so the focus can be put back, or moved on, once the asynchronous review answers.
 */
#include "approvals/ApprovalInbox.h"

#include "approvals/ApprovalQueues.h"
#include "approvals/InboxReviewPane.h"
#include "approvals/InboxRows.h"
#include "approvals/InboxWidgets.h"
#include "approvals/ReviewHistoryView.h"
#include "budgets/BudgetScopePicker.h"
#include "budgets/BudgetsScreen.h"
#include "claims/AttachmentPreview.h"
#include "claims/ClaimComposer.h"
#include "claims/ClaimDetails.h"
#include "model/PeopleRules.h"
#include "payouts/PayoutFigures.h"
#include "people/JoinApplicationsPanel.h"
#include "store/WorkspaceStore.h"
#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/PageHeading.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/SectionTabs.h"
#include "ui/TextLink.h"
#include "ui/WidgetAccessibility.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Whether the keyboard focus on `widget` shows its ring.
bool inboxShowsFocusRing(const QWidget *widget)
{
    // The join applications panel reports its own visible focus; every other widget goes through
    // the shared focus-ring check.
    if (const auto *panel = qobject_cast<const JoinApplicationsPanel *>(widget))
        return panel->holdsVisibleFocus();
    return showsFocusRing(widget);
}

// The scroll area has no frame, a transparent viewport and content that does not fill its
// background, so the page colour painted in paintEvent shows through; the content takes the
// viewport's width.
QWidget *inScrollArea(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    styleInboxScrollBar(scroll);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

// A function-local static, so one metrics instance is built on first use and shared by every
// inbox.
const ApprovalInboxMetrics &ApprovalInbox::metrics()
{
    static const ApprovalInboxMetrics m;
    return m;
}

// Restores the saved scope and any queue, selection and open sheet claim that takeInboxStart hands
// over, builds the layout and connects the signals. It then computes the queues, the selection and
// the content once, in that order, because each step reads what the previous one set.
ApprovalInbox::ApprovalInbox(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    const ApprovalInboxMetrics &m = metrics();
    setObjectName(QStringLiteral("approvalInbox"));
    m_scope = StoredBudgetScope(approvalScopeKey).value();
    if (store) {
        InboxStart start = takeInboxStart(*store);
        m_queue = start.queue;
        m_selectedID = start.selectedID;
        m_sheetClaim = start.sheetClaim;
    }

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(this);
    // Padding is added on both sides so the content inside the margins reaches maximumWidth.
    column->setMaximumWidth(m.maximumWidth + 2 * m.padding);
    // Past its widest the column stays centred.
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    layout->setSpacing(m.spacing);

    PageHeadingArguments heading;
    heading.title = QStringLiteral("审批管理");
    layout->addWidget(new PageHeading(std::move(heading), column));

    auto *controls = new QHBoxLayout;
    controls->setSpacing(m.controlsSpacing);
    m_tabs = new SectionTabs(column);
    m_tabs->setAccessibleName(QStringLiteral("审批类型"));
    m_tabs->setMaximumWidth(m.tabsMaximumWidth);
    controls->addWidget(m_tabs, 1);
    controls->addStretch();
    m_scopePicker = new BudgetScopePicker(store, m_scope, column);
    controls->addWidget(m_scopePicker);
    layout->addLayout(controls);
    connect(m_tabs, &SectionTabs::currentIndexChanged, this, [this](int index) {
        // The bounds check keeps a -1 or stale index from a rebuilt tab set from changing the
        // queue.
        if (index >= 0 && index < allApprovalQueues().size())
            setQueue(allApprovalQueues().at(index));
    });
    connect(m_scopePicker, &BudgetScopePicker::scopeChanged, this, &ApprovalInbox::setScope);

    m_content = new QWidget(column);
    m_content->setObjectName(QStringLiteral("approvalContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    // Resizes of the content area reach eventFilter, which recomputes the layout mode.
    m_content->installEventFilter(this);
    layout->addWidget(m_content, 1);

    if (store) {
        connect(store, &WorkspaceStore::changed, this, &ApprovalInbox::storeChanged);
        // A decision in the details sheet ends just after the save it waited on.
        connect(store, &WorkspaceStore::isSavingChanged, this, [this] {
            if (m_storeChangePending && m_store && !m_store->isSaving())
                catchUpLater();
        });
    }
    recomputeQueues();
    // The selection is known before the page is laid out, so the detail
    // pane is built once, with the page, for the claim it shows; coming on
    // screen selects again only when the queue changed meanwhile.
    syncSelection();
    refreshControls();
    refreshContent();
}

ApprovalInbox::~ApprovalInbox()
{
    keepReviewPaneForNextPage();
}

// False with no store.
bool ApprovalInbox::managesBudgets() const
{
    return m_store && !administeredBudgets(*m_store).isEmpty();
}

// The history tab carries no count; the other tabs use the counts saved by the last
// recomputeQueues.
QString ApprovalInbox::queueTitle(ApprovalQueue queue) const
{
    switch (queue) {
    case ApprovalQueue::review:
        return approvalQueueTabTitle(queue, m_reviewCount);
    case ApprovalQueue::changes:
        return approvalQueueTabTitle(queue, m_changesCount);
    case ApprovalQueue::membership:
        return approvalQueueTabTitle(queue, m_joinCount);
    case ApprovalQueue::history:
        break;
    }
    return approvalQueueTabTitle(queue, 0);
}

// Searches only the current queue, so a selected id that has left it gives nullopt, which
// syncSelection treats as no selection.
std::optional<Claim> ApprovalInbox::selectedClaim() const
{
    if (!m_selectedID)
        return std::nullopt;
    for (const Claim &claim : m_queueClaims) {
        if (claim.id == *m_selectedID)
            return claim;
    }
    return std::nullopt;
}

void ApprovalInbox::setQueue(ApprovalQueue queue)
{
    if (queue == m_queue)
        return;
    m_queue = queue;
    m_checked.clear();
    m_selecting = false;
    // While this flag is set, refreshContent returns the focus to the tab without a ring, as for a
    // mouse choice.
    const QScopedValueRollback switching(m_switchingQueue, true);
    // The old selection is cleared first, so syncSelection picks the first claim of the new queue.
    setSelectedID(std::nullopt);
    recomputeQueues();
    syncSelection();
    refreshControls();
    refreshContent();
}

void ApprovalInbox::setScope(const BudgetScope &scope)
{
    // The scope is saved even when unchanged; only a real change clears the ticks and reruns the
    // store-change path.
    StoredBudgetScope(approvalScopeKey).setValue(scope);
    if (scope == m_scope)
        return;
    m_scope = scope;
    m_scopePicker->setScope(scope);
    m_checked.clear();
    storeChanged();
}

void ApprovalInbox::setSelectedID(const std::optional<QUuid> &id)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    // A new selection drops the note typed for the previous claim.
    m_note.clear();
    if (m_contentKind == ContentKind::claims) {
        refreshRows();
        refreshDetail();
    }
}

void ApprovalInbox::setNote(const QString &note)
{
    m_note = note;
    if (m_reviewPane)
        m_reviewPane->setNote(note);
}

void ApprovalInbox::setSelecting(bool selecting)
{
    // A mode button pressed from the keyboard is replaced by the other
    // mode's first one, which takes the focus.
    if (m_bulkRunning)
        return;
    // Read before the refresh, which changes which header buttons are visible.
    const ActionFocus focus =
        m_listCard ? actionFocus(m_listCard->findChild<QWidget *>(QStringLiteral("queueHeader")))
                   : ActionFocus();
    m_selecting = selecting;
    m_checked.clear();
    if (m_contentKind == ContentKind::claims) {
        refreshRows();
        refreshListCard();
    }
    // Focus is left alone unless it was in the header and the control that held it is now hidden.
    if (!focus.inside || (focus.from && focus.from->isVisible()))
        return;
    QWidget *next = selecting ? static_cast<QWidget *>(m_selectAll) : m_selectButton;
    if (next && next->isVisible())
        next->setFocus(focus.reason);
}

void ApprovalInbox::toggleChecked(const QUuid &claimID)
{
    if (m_bulkRunning)
        return;
    // QSet::remove returns false when the id is absent, so a single call both tests and unticks.
    if (!m_checked.remove(claimID))
        m_checked.insert(claimID);
    if (m_contentKind == ContentKind::claims) {
        refreshRows();
        refreshListCard();
    }
}

void ApprovalInbox::toggleAll()
{
    if (m_bulkRunning)
        return;
    // Only the counts are compared: ticks of claims that left still count.
    if (m_checked.size() == m_queueClaims.size()) {
        m_checked.clear();
    } else {
        m_checked.clear();
        for (const Claim &claim : m_queueClaims)
            m_checked.insert(claim.id);
    }
    if (m_contentKind == ContentKind::claims) {
        refreshRows();
        refreshListCard();
    }
}

// Keeps the queue's order and skips ticks of claims no longer in it.
QList<Claim> ApprovalInbox::checkedClaims() const
{
    QList<Claim> claims;
    for (const Claim &claim : m_queueClaims) {
        if (m_checked.contains(claim.id))
            claims.append(claim);
    }
    return claims;
}

bool ApprovalInbox::hasReviewHint(const QUuid &claimID) const
{
    // The cache answers first; otherwise only a claim in the current queue is looked up, and an
    // unknown id gives false.
    if (const auto found = m_hints.constFind(claimID); found != m_hints.cend())
        return *found;
    for (const Claim &claim : m_queueClaims) {
        if (claim.id == claimID)
            return reviewHint(claim);
    }
    return false;
}

bool ApprovalInbox::reviewHint(const Claim &claim) const
{
    if (const auto found = m_hints.constFind(claim.id); found != m_hints.cend())
        return *found;
    // Filled from a const method; the cache lives until recomputeQueues clears it.
    const bool hint = m_store && ::hasReviewHint(*m_store, claim);
    m_hints.insert(claim.id, hint);
    return hint;
}

qsizetype ApprovalInbox::flaggedCheckedCount() const
{
    qsizetype count = 0;
    // Counts only ticked claims that are still in the queue.
    for (const Claim &claim : checkedClaims()) {
        if (reviewHint(claim))
            ++count;
    }
    return count;
}

void ApprovalInbox::activateRow(const QUuid &claimID)
{
    // In selection mode a row activation toggles its tick instead of opening the claim.
    if (m_selecting)
        toggleChecked(claimID);
    else
        openClaim(claimID);
}

void ApprovalInbox::openClaim(const QUuid &claimID)
{
    // Wide layouts show the claim in the side pane; narrow ones open the details sheet, and an id
    // not in the queue does nothing.
    if (m_wide) {
        setSelectedID(claimID);
        return;
    }
    for (const Claim &claim : m_queueClaims) {
        if (claim.id == claimID) {
            presentClaimSheet(claim);
            return;
        }
    }
}

void ApprovalInbox::decide(ClaimStatus decision)
{
    if (m_busy || !m_store)
        return;
    const std::optional<Claim> claim = selectedClaim();
    if (!claim)
        return;
    // The claim and the note are fixed now: a refresh while the
    // confirmation is open may move the selection to another claim.
    const QUuid claimID = claim->id;
    const QString note = m_note;
    ActionFocus focus = actionFocus(m_reviewPane);
    // KeptFocus is recorded so a refusal can find a replacement if the control the decision came
    // from has been rebuilt.
    if (focus.inside)
        focus.kept = KeptFocus(this);
    // Only approvals may need the payout confirmation; other decisions run at once.
    if (decision == ClaimStatus::approved) {
        if (std::optional<QString> message =
                PayoutFigures::payoutApprovalNotice(*m_store, {claimID})) {
            QPointer<ApprovalInbox> self(this);
            PayoutApprovalConfirmation confirmation;
            confirmation.message = *message;
            // The callback checks the page still exists, since the alert can outlive it.
            confirmation.approve = [self, claimID, note, focus] {
                if (self)
                    self->perform(claimID, ClaimStatus::approved, note, focus);
            };
            presentConfirmation(std::move(confirmation));
            return;
        }
    }
    perform(claimID, decision, note, focus);
}

void ApprovalInbox::perform(QUuid claimID, ClaimStatus decision, QString note, ActionFocus focus)
{
    if (m_busy || !m_store)
        return;
    // The queue is rebuilt from the store, so a claim that left it while the confirmation was open
    // is dropped without a request.
    const ClaimPicks queue = approvalQueueClaims(*m_store, m_queue, m_scope);
    const auto found = std::find_if(queue.cbegin(), queue.cend(),
                                    [&](const Claim &claim) { return claim.id == claimID; });
    if (found == queue.cend())
        return;
    // The pane is disabled while the decision runs: the keyboard waits on
    // the decision's button, shown disabled, and moves on once it answers.
    if (focus.inside)
        focus.waitsOn = pressedControl(focus);
    setBusy(true);
    // The claim's position in this queue is passed on, so the next selection can take its place.
    reviewTask(claimID, found - queue.cbegin(), decision, std::move(note), std::move(focus));
}

QCoro::Task<> ApprovalInbox::reviewTask(QUuid claimID, qsizetype position, ClaimStatus decision,
                                        QString note, ActionFocus focus)
{
    QPointer<ApprovalInbox> self(this);
    // Both are held as QPointer because either may be destroyed while the request is awaited.
    QPointer<WorkspaceStore> store = m_store;
    QList<QUuid> ids{claimID};
    const bool ok = co_await store->reviewClaims(std::move(ids), decision, note);
    if (!self)
        co_return;
    // Read before the page changes under it.
    focus.movedOn = movedOnMeanwhile(focus);
    if (ok) {
        m_checked.remove(claimID);
        // The selection moves only if the decided claim is still selected; the next one is picked
        // from the updated queue at the old position.
        if (m_selectedID == claimID && store)
            setSelectedID(selectionAfterDecision(
                approvalQueueClaims(*store, m_queue, m_scope).ids(), position));
    }
    // Busy is cleared before storeChanged so the change is applied now instead of being marked
    // pending again.
    setBusy(false);
    storeChanged();
    // Decided: on to the row of the claim now shown. Refused: back to the
    // control the decision came from, which is there again.
    focusAfterTask(focus, ok);
}

void ApprovalInbox::approveSelected()
{
    if (m_busy || !m_store)
        return;
    QList<QUuid> ids;
    for (const Claim &claim : checkedClaims())
        ids.append(claim.id);
    // Nothing is sent when no ticked claim is still in the queue.
    if (ids.isEmpty())
        return;
    const ActionFocus focus = actionFocus(m_bulkBar);
    if (std::optional<QString> message = PayoutFigures::payoutApprovalNotice(*m_store, ids)) {
        QPointer<ApprovalInbox> self(this);
        PayoutApprovalConfirmation confirmation;
        confirmation.message = *message;
        confirmation.approve = [self, ids, focus] {
            // The busy check is repeated because another decision may have started while the alert
            // was open.
            if (self && !self->m_busy)
                self->startBulkReview(ids, focus);
        };
        presentConfirmation(std::move(confirmation));
        return;
    }
    startBulkReview(std::move(ids), focus);
}

void ApprovalInbox::startBulkReview(QList<QUuid> claimIDs, ActionFocus focus)
{
    // The list with its ticks and "通过所选" are disabled while the approval
    // runs; the keyboard waits on the button until it answers.
    if (focus.inside)
        focus.waitsOn = pressedControl(focus);
    // While this flag is set, ticks, select all and the mode switch ignore input.
    m_bulkRunning = true;
    setBusy(true);
    bulkReviewTask(std::move(claimIDs), std::move(focus));
}

QCoro::Task<> ApprovalInbox::bulkReviewTask(QList<QUuid> claimIDs, ActionFocus focus)
{
    QPointer<ApprovalInbox> self(this);
    QPointer<WorkspaceStore> store = m_store;
    // Without a store the flags are reset at once, so the page is not left disabled.
    if (!store) {
        m_bulkRunning = false;
        setBusy(false);
        co_return;
    }
    const bool ok = co_await store->reviewClaims(claimIDs, ClaimStatus::approved, QString());
    if (!self)
        co_return;
    focus.movedOn = movedOnMeanwhile(focus);
    m_bulkRunning = false;
    // Success leaves selection mode; a failure keeps the ticks and the mode so the user can retry.
    if (ok)
        setSelecting(false);
    setBusy(false);
    storeChanged();
    focusAfterTask(focus, ok);
}

ApprovalInbox::ActionFocus ApprovalInbox::actionFocus(const QWidget *area)
{
    ActionFocus focus;
    QWidget *current = QApplication::focusWidget();
    // Focus outside `area`, or no focus at all, gives an empty record, and nothing is restored
    // later.
    if (!area || !current || (current != area && !area->isAncestorOf(current)))
        return focus;
    focus.inside = true;
    focus.from = current;
    // A painted button showing its ring marks the focus as keyboard-driven, so the ring comes back
    // wherever the focus lands.
    if (const auto *button = qobject_cast<const PaintedButton *>(current);
        button && button->hasVisibleFocus())
        focus.reason = Qt::TabFocusReason;
    return focus;
}

void ApprovalInbox::focusAfterAction(const ActionFocus &focus)
{
    // Prefers the selected claim's row, then the first row; with no visible rows the open queue's
    // tab takes the focus.
    if (m_rowView && m_rowView->isVisible() && m_rowModel && m_rowModel->rowCount() > 0) {
        const int row = m_selectedID ? m_rowModel->rowOf(*m_selectedID) : -1;
        m_rowView->focusRow(row >= 0 ? row : 0, focus.reason);
        return;
    }
    focusQueueTab(focus.reason);
}

void ApprovalInbox::focusQueueTab(Qt::FocusReason reason)
{
    const int tab = m_tabs->currentIndex();
    if (tab < 0 || tab >= m_tabs->tabs().size())
        return;
    QWidget *target = m_tabs->tabs().at(tab);
    // Tabs made anew with new counts show from the event loop; focus given
    // to one before would arrive later, without its reason.
    if (m_tabs->isVisible() && !target->isVisible() &&
        !target->testAttribute(Qt::WA_WState_ExplicitShowHide))
        target->show();
    target->setFocus(reason);
}

QWidget *ApprovalInbox::pressedControl(const ActionFocus &focus) const
{
    // Gone ahead from the payout alert, whose button has the keys: the
    // control the decision started from is the one that waits.
    QWidget *current = QApplication::focusWidget();
    // Only a focused widget inside this page counts; otherwise the recorded origin is used.
    return current && isAncestorOf(current) ? current : focus.from.data();
}

bool ApprovalInbox::movedOnMeanwhile(const ActionFocus &focus) const
{
    QWidget *now = QApplication::focusWidget();
    // True only when the user moved to another focusable control on this page while the task
    // waited on a different one.
    return focus.inside && focus.waitsOn && now && now != focus.waitsOn && isAncestorOf(now) &&
           now->focusPolicy() != Qt::NoFocus;
}

void ApprovalInbox::focusAfterTask(const ActionFocus &focus, bool succeeded)
{
    if (!focus.inside)
        return;
    // Moved on by the user while the task ran, from the control it waited
    // on to elsewhere on the page: that stands.
    if (focus.movedOn)
        return;
    // Success sends focus to the rows, because from stays null; a refusal goes back to the origin,
    // or to its KeptFocus replacement.
    QWidget *from = succeeded ? nullptr : focus.from.data();
    if (!succeeded && !from)
        from = focus.kept.find(this);
    // A hidden or disabled target falls back to the rows or the tab.
    if (from && from->isVisible() && from->isEnabled())
        from->setFocus(focus.reason);
    else
        focusAfterAction(focus);
}

// decisionRuns reads this flag, so it also decides whether store changes are deferred.
void ApprovalInbox::setBusy(bool busy)
{
    m_busy = busy;
    if (m_reviewPane)
        m_reviewPane->setBusy(busy);
    if (m_contentKind == ContentKind::claims)
        refreshListCard();
}

void ApprovalInbox::presentConfirmation(PayoutApprovalConfirmation confirmation)
{
    // The confirmation is stored with its id; the dismissal callback clears it only if the same
    // one is still current, so closing an older alert cannot erase a newer one.
    m_confirmation = std::move(confirmation);
    QPointer<ApprovalInbox> self(this);
    const QUuid id = m_confirmation->id;
    m_alert = presentPayoutApprovalAlert(this, *m_confirmation, [self, id] {
        if (self && self->m_confirmation && self->m_confirmation->id == id)
            self->m_confirmation.reset();
    });
}

void ApprovalInbox::presentClaimSheet(const Claim &claim)
{
    if (!m_store)
        return;
    // Kept while the sheet is open; showEvent presents the sheet again for a claim handed over at
    // construction.
    m_sheetClaim = claim;
    ClaimDetailsOptions options;
    options.isAdmin = true;
    options.readOnly = false;
    options.dismissesAfterReview = true;
    ClaimDetails *sheet = ClaimDetails::present(m_store, claim.id, options, this);
    m_sheet = sheet;
    QPointer<ApprovalInbox> self(this);
    connect(sheet, &QDialog::finished, this, [self] {
        if (self) {
            self->m_sheetClaim.reset();
            // Changes deferred while the sheet was deciding are replayed once the sheet closes.
            if (self->m_storeChangePending)
                self->catchUpLater();
        }
    });
}

void ApprovalInbox::editClaim(const Claim &claim)
{
    if (!m_store)
        return;
    // Marks the claim under admin edit until the composer is destroyed.
    m_editing = claim;
    ClaimComposer *composer = ClaimComposer::presentAdminEdit(m_store, claim, this);
    QPointer<ApprovalInbox> self(this);
    connect(composer, &QObject::destroyed, this, [self] {
        if (self)
            self->m_editing.reset();
    });
}

void ApprovalInbox::previewAttachment(const ClaimAttachment &attachment)
{
    AttachmentPreview::present(attachment, this,
                               m_store ? m_store->cloudAPI() : std::shared_ptr<CloudAPI>());
}

void ApprovalInbox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show consumes the return request, reruns the selection and reopens a
    // handed-over sheet.
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_store)
        m_store->navigation().consumeReturnRequest(WorkspacePage::approvals);
    syncSelection();
    if (m_sheetClaim)
        presentClaimSheet(*m_sheetClaim);
}

void ApprovalInbox::paintEvent(QPaintEvent *)
{
    // The page paints its own colour: nothing under it does, and the window
    // below would show the stock palette, which keeps the light appearance.
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background());
}

bool ApprovalInbox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        refreshLayoutMode();
    // The event always passes on, so the resize still reaches the content.
    return QWidget::eventFilter(watched, event);
}

bool ApprovalInbox::decisionRuns() const
{
    // A save running in the details sheet counts as a decision here too.
    return m_busy || (m_sheet && m_sheet->isBusy());
}

void ApprovalInbox::catchUpLater()
{
    QPointer<ApprovalInbox> self(this);
    // Queued, so the catch-up runs after the current signal returns and checks again that a change
    // is pending and no decision runs.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_storeChangePending && !self->decisionRuns())
                self->storeChanged();
        },
        Qt::QueuedConnection);
}

void ApprovalInbox::storeChanged()
{
    // A refused decision leaves the page as it was: the claim stays
    // selected, its pane with the note typed and the keyboard's row in
    // place.
    if (decisionRuns()) {
        m_storeChangePending = true;
        return;
    }
    m_storeChangePending = false;
    m_rowsStale = true;
    // Comparing ids before and after tells whether the queue's membership or order changed.
    const QList<QUuid> before = m_queueClaims.ids();
    recomputeQueues();
    if (before != m_queueClaims.ids())
        m_syncPending = true;
    // While a decision of this page runs, the store passes through its
    // change (and, when the save fails, back): the selection, the ticks and
    // selection mode follow only where the decision ends.
    if (!m_busy && m_syncPending) {
        m_syncPending = false;
        // An empty queue leaves selection mode.
        if (m_queueClaims.isEmpty())
            m_selecting = false;
        syncSelection();
    }
    refreshControls();
    refreshContent();
}

void ApprovalInbox::recomputeQueues()
{
    if (!m_store) {
        m_queueClaims = {};
        return;
    }
    ApprovalQueueCounts counts;
    // The tab counts are returned through `counts`; the join count comes straight from the store.
    m_queueClaims = keptApprovalQueueClaims(*m_store, m_queue, m_scope, counts);
    m_reviewCount = counts.review;
    m_changesCount = counts.changes;
    m_joinCount = m_store->reviewableJoinApplications().size();
    // Worked out for a claim when first asked: only visible rows and
    // ticked claims need theirs.
    m_hints.clear();
}

void ApprovalInbox::syncSelection()
{
    // Keeps a selection that is still in the queue; otherwise takes the first claim, or none when
    // the queue is empty.
    if (!selectedClaim())
        setSelectedID(m_queueClaims.isEmpty()
                          ? std::nullopt
                          : std::optional<QUuid>(m_queueClaims.constFirst().id));
    // Drops ticks of claims that left. Example: for queue [A, B], selection C and ticks {B, C}, A
    // becomes selected and the ticks become {B}.
    QSet<QUuid> kept;
    for (const Claim &claim : m_queueClaims) {
        if (m_checked.contains(claim.id))
            kept.insert(claim.id);
    }
    m_checked = kept;
}

void ApprovalInbox::refreshControls()
{
    QStringList titles;
    for (ApprovalQueue queue : allApprovalQueues())
        titles.append(queueTitle(queue));
    // The titles carry counts, so a count change rebuilds the tabs, and a focused tab would
    // otherwise lose the focus.
    if (m_tabs->options() != titles) {
        // New counts make new tabs: a tab with the focus hands it to its
        // successor.
        int focusedTab = -1;
        Qt::FocusReason reason = Qt::OtherFocusReason;
        for (int i = 0; i < m_tabs->tabs().size(); ++i) {
            if (m_tabs->tabs().at(i)->hasFocus()) {
                focusedTab = i;
                if (m_tabs->tabs().at(i)->hasVisibleFocus())
                    reason = Qt::TabFocusReason;
            }
        }
        m_tabs->setOptions(titles);
        if (focusedTab >= 0 && focusedTab < m_tabs->tabs().size())
            m_tabs->tabs().at(focusedTab)->setFocus(reason);
    }
    // The current tab follows m_queue's position in allApprovalQueues.
    m_tabs->setCurrentIndex(int(allApprovalQueues().indexOf(m_queue)));

    // On "加入申请" the picker keeps its place but is gone for everyone,
    // assistive technology included; for a user who manages no budget it
    // only turns transparent and inert.
    const bool membership = m_queue == ApprovalQueue::membership;
    const bool inert = membership || !managesBudgets();
    setConcealed(m_scopePicker, membership);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_scopePicker->graphicsEffect());
    // The opacity effect is created once and reused on later refreshes.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_scopePicker);
        m_scopePicker->setGraphicsEffect(effect);
    }
    effect->setOpacity(inert ? 0.0 : 1.0);
    m_scopePicker->setEnabled(!inert);
}

ApprovalInbox::ContentKind ApprovalInbox::contentKind() const
{
    // History and membership do not depend on managed budgets; the claim queues first need at
    // least one budget the user administers.
    switch (m_queue) {
    case ApprovalQueue::history:
        return ContentKind::history;
    case ApprovalQueue::membership:
        return m_joinCount > 0 ? ContentKind::membership : ContentKind::membershipEmpty;
    default:
        break;
    }
    if (!managesBudgets())
        return ContentKind::noManagedBudgets;
    if (m_queueClaims.isEmpty())
        return ContentKind::emptyQueue;
    return ContentKind::claims;
}

void ApprovalInbox::refreshContent()
{
    const ContentKind kind = contentKind();
    const bool perQueue = kind == ContentKind::claims || kind == ContentKind::emptyQueue;
    // A rebuild happens only when the kind changes or, for claim kinds, the queue changes;
    // otherwise the standing content is updated in place.
    if (kind == m_contentKind && (!perQueue || m_contentQueue == m_queue)) {
        // What stands there follows the store in place.
        if (kind == ContentKind::claims) {
            refreshRows();
            refreshListCard();
            refreshDetail();
        } else if (kind == ContentKind::history && m_history && m_store) {
            m_history->setBudgetIDs(m_scope.budgetIDs(*m_store));
        }
        // The join applications panel follows the store on its own.
        return;
    }
    m_contentQueue = m_queue;
    m_contentKind = kind;
    // The keyboard in the content that goes stays on the page, on the open
    // queue's tab, instead of falling through to the window's next control
    // (the sidebar). Its ring shows there when it showed before, unless the
    // queue was chosen with the mouse.
    QWidget *focused = window()->focusWidget();
    const bool focusLeaves = m_contentBody && focused && m_contentBody->isAncestorOf(focused);
    const bool ringShowed = focusLeaves && !m_switchingQueue && inboxShowsFocusRing(focused);
    // Focus is cleared before the body goes so Qt does not pass it on to the next control in the
    // window.
    if (focusLeaves)
        focused->clearFocus();
    if (m_contentBody) {
        m_contentBody->hide();
        // Hidden now so it leaves the screen at once; deleted later from the event loop.
        m_contentBody->deleteLater();
    }
    // Every pointer into the old body is reset, so no refresh reaches widgets that are about to be
    // deleted.
    m_contentBody = nullptr;
    m_history = nullptr;
    m_reviewPane = nullptr;
    m_rowView = nullptr;
    m_rowModel = nullptr;
    m_listCard = nullptr;
    m_claimsLayout = nullptr;
    m_countLabel = nullptr;
    m_selectButton = nullptr;
    m_selectAll = nullptr;
    m_cancelSelection = nullptr;
    m_bulkBar = nullptr;
    m_bulkDivider = nullptr;
    m_bulkWarning = nullptr;
    m_bulkApprove = nullptr;
    m_detail = nullptr;
    m_detailLayout = nullptr;
    m_detailEmpty = nullptr;
    // Without a store the content area stays empty.
    if (!m_store)
        return;

    QWidget *body = nullptr;
    switch (kind) {
    case ContentKind::history:
        m_history = new ReviewHistoryView(m_store, m_scope.budgetIDs(*m_store));
        body = m_history;
        break;
    case ContentKind::membership: {
        auto *panel = new JoinApplicationsPanel(m_store);
        // After a decision the keyboard waits on the queue's tab, where
        // Return decides nothing.
        connect(panel, &JoinApplicationsPanel::decisionMade, this, &ApprovalInbox::focusQueueTab);
        body = inScrollArea(panel);
        break;
    }
    case ContentKind::membershipEmpty:
        body = new InboxEmptyState(
            QStringLiteral("没有待处理的加入申请"),
            QStringLiteral("团队和成员组的加入申请会出现在这里，仅显示你有权审核的申请。"));
        break;
    case ContentKind::noManagedBudgets:
        body = inScrollArea(new ManagedBudgetsEmptyState(
            m_store, QStringLiteral("checklist"),
            QStringLiteral("成为预算管理员后，可以在这里审核成员的报销单。")));
        break;
    case ContentKind::emptyQueue:
        body =
            m_queue == ApprovalQueue::changes
                ? new InboxEmptyState(
                      QStringLiteral("没有待补件的报销单"),
                      QStringLiteral("退回补件的报销单会出现在这里，可以修改后通过，或直接拒绝。"))
                : new InboxEmptyState(QStringLiteral("没有待审核的报销单"),
                                      QStringLiteral("审核通过的报销单会出现在“上报管理”中。"));
        break;
    case ContentKind::claims:
        buildClaimsContent();
        // buildClaimsContent sets m_contentBody itself; the body is read back from it here.
        body = m_contentBody;
        break;
    case ContentKind::none:
        break;
    }
    // The none kind leaves the area empty and any focus cleared.
    if (!body)
        return;
    m_contentBody = body;
    m_contentLayout->addWidget(body);
    body->show();
    if (kind == ContentKind::claims) {
        // The layout mode is set from the current width before the rows and detail are filled in.
        refreshLayoutMode();
        refreshRows();
        refreshListCard();
        refreshDetail();
    }
    // The tab gets the focus only after the new body is shown, so the focus has somewhere to stay
    // on the page.
    if (focusLeaves)
        focusQueueTab(ringShowed ? Qt::TabFocusReason : Qt::OtherFocusReason);
}
