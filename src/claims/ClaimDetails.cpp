/*
 * Runs the claim details sheet: it shows one claim's panels, review controls when they apply, and
 * a bar of action buttons. Each store change is taken as a Shown snapshot, and the body is rebuilt
 * only when that snapshot differs from the last, so typed text survives polls. claimDetailsActions
 * chooses the buttons, and runAction sends each one to a confirmation sheet, the composer or a
 * review decision. While a decision is saved, setBusy disables the body, and a KeptFocus parks the
 * keyboard focus and puts it back on the control with the same focus key after the rebuild. The
 * store work runs as QCoro coroutines that guard against the sheet or store disappearing while
 * they wait.
 */
#include "claims/ClaimDetails.h"
#include "ui/DisabledFocus.h"

#include "claims/AttachmentPreview.h"
#include "claims/ClaimComposer.h"
#include "claims/ClaimDetailPanels.h"
#include "model/BudgetRules.h"
#include "model/ClaimRules.h"
#include "model/Date.h"
#include "payouts/PayoutFigures.h"
#include "store/ClaimDeletion.h"
#include "store/WorkspaceStore.h"
#include "ui/AppAlert.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/EditorHeader.h"
#include "ui/Panel.h"
#include "ui/PlainToolTip.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {
// Only live budgets count, unlike the panels' lookup; a claim in a deleted budget gets nullptr,
// which means no admin actions and no deadline warning on withdrawal.
const Budget *activeBudget(const WorkspaceStore &store, const QUuid &id)
{
    for (const Budget &budget : store.budgets()) {
        if (budget.id == id)
            return &budget;
    }
    return nullptr;
}

// A null budget means the viewer administers nothing.
bool administers(const WorkspaceStore &store, const Budget *budget)
{
    return budget && budget->administratorIDs.contains(store.profile().accountID);
}

// The focus key of an action button: the same button whatever it reads.
QString actionFocusKey(ClaimDetailsAction::Kind kind)
{
    using Kind = ClaimDetailsAction::Kind;
    // One key per kind, so a button whose title changes (e.g. "继续编辑" or "修改并补件") keeps its focus.
    switch (kind) {
    case Kind::deleteClaim:
        return QStringLiteral("delete");
    case Kind::withdraw:
        return QStringLiteral("withdraw");
    case Kind::sendBack:
        return QStringLiteral("sendBack");
    case Kind::reject:
        return QStringLiteral("reject");
    case Kind::approve:
        return QStringLiteral("approve");
    case Kind::adminEdit:
        return QStringLiteral("adminEdit");
    case Kind::close:
        return QStringLiteral("close");
    case Kind::copy:
        return QStringLiteral("copy");
    case Kind::edit:
        return QStringLiteral("edit");
    }
    // Reached only for a value outside the enum; the key is empty.
    return {};
}

const QString actionBarFocusKey = QStringLiteral("actions");
const QString panelsFocusKey = QStringLiteral("panels");
const QString reviewFocusKey = QStringLiteral("review");
} // namespace

namespace {
ClaimDetailsAction makeAction(ClaimDetailsAction::Kind kind, const QString &title,
                              const QString &symbol = QString())
{
    // Defaults: enabled, no tooltip, secondary style, no role, and no stretch before the button.
    ClaimDetailsAction action{
        kind, title, symbol, true, QString(), AppButtonKind::secondary, ButtonRole::none, false};
    return action;
}
} // namespace

QList<ClaimDetailsAction> claimDetailsActions(const WorkspaceStore &store, const Claim &claim,
                                              const ClaimDetailsOptions &options, bool busy)
{
    using Kind = ClaimDetailsAction::Kind;
    // A read-only sheet fails every `open` check, so only the close button remains.
    const bool open = !options.readOnly;
    const bool reviewer = options.isAdmin;
    const bool claimant = !options.isAdmin;
    const Budget *budget = activeBudget(store, claim.budgetID);
    const bool administering = administers(store, budget);
    QList<ClaimDetailsAction> actions;

    // Delete stays visible when a blocker applies; it is disabled and the blocker becomes its
    // tooltip.
    if (open && claimant && store.canChangeClaim(claim)) {
        ClaimDetailsAction remove = makeAction(Kind::deleteClaim, QStringLiteral("删除报销单"));
        remove.role = ButtonRole::destructive;
        if (const std::optional<QString> blocker = claimDeletionBlocker(store, claim)) {
            remove.enabled = false;
            remove.tooltip = *blocker;
        }
        actions.append(remove);
    }
    if (open && claimant && canWithdraw(claim.status))
        actions.append(makeAction(Kind::withdraw, QStringLiteral("撤回申请")));
    // Sending back is offered only on approved claims whose live budget this viewer administers; a
    // blocker or a running save disables it.
    if (open && reviewer && claim.status == ClaimStatus::approved && administering) {
        ClaimDetailsAction sendBack = makeAction(Kind::sendBack, QStringLiteral("退回修改"),
                                                 QStringLiteral("arrow.uturn.backward"));
        const std::optional<QString> blocker = returnBlocker(claim, budget);
        sendBack.enabled = !blocker && !busy;
        sendBack.tooltip =
            blocker.value_or(QStringLiteral("让成员修改后重新提交，例如上级要求补件"));
        actions.append(sendBack);
    }
    // A claim awaiting changes gets reject and then approve, both disabled while busy.
    if (open && reviewer && claim.status == ClaimStatus::changesRequested && administering) {
        ClaimDetailsAction reject = makeAction(Kind::reject, QStringLiteral("拒绝"));
        reject.role = ButtonRole::destructive;
        reject.buttonKind = AppButtonKind::danger;
        reject.enabled = !busy;
        reject.tooltip = QStringLiteral("成员一直没有补件时，可以直接拒绝");
        actions.append(reject);
        ClaimDetailsAction pass = makeAction(Kind::approve, QStringLiteral("通过"));
        pass.enabled = !busy;
        pass.tooltip = QStringLiteral("成员已把材料补给你时，可以直接通过");
        actions.append(pass);
    }
    // `space` is the index the next action will take: the admin edit button if it is added,
    // otherwise close. Close is always appended, so the index is always valid. Example: a reviewer
    // on a changesRequested claim gets reject and approve, so space is 2 and the stretch goes
    // before the edit button or before close.
    const qsizetype space = actions.size();
    if (open && reviewer && countsAllowedAmount(claim.status) && administering) {
        ClaimDetailsAction edit =
            makeAction(Kind::adminEdit, QStringLiteral("修改单据"), QStringLiteral("pencil"));
        const std::optional<QString> blocker = modificationBlocker(claim, budget);
        edit.enabled = !blocker && !busy;
        edit.tooltip =
            blocker.value_or(QStringLiteral("修改金额、类别、日期或附件；成员会收到修改说明"));
        actions.append(edit);
    }
    // Close is always present, even when the sheet is read-only.
    ClaimDetailsAction close = makeAction(Kind::close, QStringLiteral("关闭"));
    close.role = ButtonRole::cancel;
    actions.append(close);
    // Copy and edit come after close, on the right of the stretch.
    if (open && claimant && claim.status == ClaimStatus::rejected)
        actions.append(makeAction(Kind::copy, QStringLiteral("复制为新报销单")));
    if (open && claimant && isEditable(claim.status)) {
        ClaimDetailsAction edit = makeAction(Kind::edit, claim.status == ClaimStatus::draft
                                                             ? QStringLiteral("继续编辑")
                                                             : QStringLiteral("修改并补件"));
        edit.buttonKind = AppButtonKind::primary;
        actions.append(edit);
    }
    actions[space].afterSpace = true;
    return actions;
}

// If the claim is missing, or its budget is not live, the general message is returned.
QString claimWithdrawalMessage(const WorkspaceStore &store, const QUuid &claimID)
{
    for (const Claim &claim : store.claims()) {
        if (claim.id != claimID)
            continue;
        if (const Budget *budget = activeBudget(store, claim.budgetID)) {
            // Once the budget's effective end has passed, withdrawing leaves a draft that cannot
            // be submitted again, so a sharper warning is shown.
            if (effectiveEnd(*budget) < Clock::now())
                return QStringLiteral("已过提交截止时间。撤回后报销单变回草稿，将无法再次提交；"
                                      "占用的额度会释放。");
        }
        break;
    }
    return QStringLiteral("撤回后报销单变回草稿，可以修改后重新提交；占用的额度会释放。");
}

// Busy state and cloud availability are part of the snapshot, so a change in either also rebuilds
// the body.
struct ClaimDetails::Shown {
    std::optional<Claim> claim;
    std::optional<Budget> budget;
    PayeeProfile profile;
    // What the claim's panels show around it.
    std::optional<ClaimDetailPanelsShows> panels;
    bool busy = false;
    bool cloudAttachments = false;

    friend bool operator==(const Shown &, const Shown &) = default;
};

const ClaimDetailsMetrics &ClaimDetails::metrics()
{
    // Built once and shared by every sheet.
    static const ClaimDetailsMetrics m;
    return m;
}

ClaimDetails::ClaimDetails(WorkspaceStore *store, QUuid claimID, ClaimDetailsOptions options,
                           QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_claimID(claimID)
    , m_options(options)
{
    setWindowTitle(QStringLiteral("报销详情"));
    setAccessibleName(QStringLiteral("报销详情"));
    setOpensOnFirstField(false);
    setFixedSize(metrics().sheetSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    EditorHeaderArguments header;
    header.title = QStringLiteral("报销详情");
    column->addWidget(new EditorHeader(header, this));
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    column->addWidget(m_body, 1);
    // Without a store nothing is connected, but storeChanged still builds the "找不到报销单" body.
    if (store)
        connect(store, &WorkspaceStore::changed, this, &ClaimDetails::storeChanged);
    storeChanged();
}

ClaimDetails *ClaimDetails::present(WorkspaceStore *store, const QUuid &claimID,
                                    ClaimDetailsOptions options, QWidget *parent)
{
    // The sheet is parented to the caller's window and opened with open().
    auto *sheet = new ClaimDetails(store, claimID, options, parent ? parent->window() : nullptr);
    sheet->open();
    return sheet;
}

std::optional<Claim> ClaimDetails::currentClaim() const
{
    if (!m_store)
        return std::nullopt;
    for (const Claim &claim : m_store->claims()) {
        if (claim.id == m_claimID)
            return claim;
    }
    return std::nullopt;
}

void ClaimDetails::setNote(const QString &note)
{
    // m_note is what a rebuild puts back into the new review field. Comparing first skips setting
    // equal text, so the field does not fire textChanged for nothing.
    m_note = note;
    if (m_review && m_review->note() != note)
        m_review->setNote(note);
}

AppButton *ClaimDetails::actionButton(const QString &title) const
{
    // Returns the first button with exactly this title; titles depend on the status (e.g. "继续编辑"
    // or "修改并补件").
    for (AppButton *button : m_buttons) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

void ClaimDetails::storeChanged()
{
    // A new snapshot is built each time and compared with the last one before anything is rebuilt.
    auto shown = std::make_shared<Shown>();
    shown->claim = currentClaim();
    shown->busy = m_busy;
    if (m_store) {
        shown->profile = m_store->profile();
        shown->cloudAttachments = m_store->cloudAttachmentsEnabled();
        if (shown->claim) {
            if (const Budget *budget = activeBudget(*m_store, shown->claim->budgetID))
                shown->budget = *budget;
            // The details always show the live claim, so no review record is passed.
            shown->panels =
                claimDetailPanelsShows(*m_store, *shown->claim, m_options.isAdmin, std::nullopt);
        }
    }
    // A claim that vanished while its deletion was being confirmed (deleted
    // elsewhere) leaves nothing to confirm: the confirmation goes. Our own
    // deletion, still running, closes it itself.
    if (!shown->claim && m_deletion && !m_deletion->isBusy())
        m_deletion->reject();
    // A poll that changed something else leaves the sheet (and the text
    // being typed) alone.
    if (m_shown && *m_shown == *shown)
        return;
    // The snapshot is stored before rebuild, because rebuild reads the claim from it.
    m_shown = std::move(shown);
    rebuild();
}

bool ClaimDetails::holdsFocus() const
{
    // Focus on a hidden or disabled control does not count, because such a control is about to be
    // replaced.
    const QWidget *focused = focusWidget();
    // Not the body itself, where the focus waits while the controls are
    // built anew.
    return focused && focused != m_body && m_body->isAncestorOf(focused) && focused->isVisible() &&
           focused->isEnabled();
}

QWidget *ClaimDetails::topControl() const
{
    if (!m_scroll || !m_scroll->widget())
        return nullptr;
    // The top control is the first Tab stop inside the scrolled content, which leaves out the
    // action bar.
    const QList<QWidget *> stops = tabStopsInReadingOrder(m_scroll->widget());
    return stops.isEmpty() ? nullptr : stops.first();
}

void ClaimDetails::giveBackFocus(const KeptFocus &kept, bool overHandedBack)
{
    // Controls made just now show a moment later; the focus is placed then,
    // unless it found its own way back meanwhile (or, after a sheet, only
    // onto a control the sheet handed it to for want of its opener).
    QTimer::singleShot(0, this, [this, kept, overHandedBack] {
        // overHandedBack is true after a sheet has closed; focus may have landed where that sheet
        // put it, and it is moved back anyway.
        if (!isVisible() || (holdsFocus() && !overHandedBack))
            return;
        // While busy, the place is kept for restoreFocus to use once the body is enabled again.
        if (m_busy) {
            m_focusToRestore = kept;
            return;
        }
        QWidget *top = topControl();
        FocusRestoreOptions options;
        // If the kept control no longer exists, the top control takes the focus instead.
        options.fallbacks = {top};
        QWidget *target = kept.restore(m_body, options);
        // Scrolling applies only to targets in the scrolled content; a target in the action bar is
        // left where it is.
        if (!target || !m_scroll || !m_scroll->widget() ||
            !m_scroll->widget()->isAncestorOf(target))
            return;
        // In sight; the top of the sheet shows whole, header to summary.
        if (target == top)
            m_scroll->verticalScrollBar()->setValue(0);
        else
            m_scroll->ensureWidgetVisible(target);
    });
}

void ClaimDetails::keepFocusAfter(QDialog *sheet)
{
    // m_acted is set when an action button is clicked. Without it there is no place to return to,
    // so nothing is connected.
    if (!sheet || !m_acted)
        return;
    connect(sheet, &QDialog::finished, this,
            [this, kept = *m_acted] { giveBackFocus(kept, true); });
}

bool ClaimDetails::focusNextPrevChild(bool next)
{
    // Tab goes round the sheet's controls in reading order, both ways, and
    // over what was enabled or built since: the focus chain the platform
    // keeps loses that order around the note field, whose frame hands its
    // focus to the editor inside. A control disabled under the keyboard
    // keeps it (Tab from it goes on from its place: the window's rule).
    // Scrolled into view by the sheet, as any control the keyboard reaches.
    if (DisabledFocus::keeps(this))
        return true;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    // Moves one stop in reading order from the control that has the focus.
    if (QWidget *target = adjacentTabStop(this, focusWidget(), next)) {
        target->setFocus(reason);
        return true;
    }
    // The keyboard is on nothing of the sheet's: it starts at an end.
    const QList<QWidget *> stops = tabStopsInReadingOrder(this);
    // With no stops at all, the dialog's default handling runs.
    if (stops.isEmpty())
        return SheetDialog::focusNextPrevChild(next);
    (next ? stops.first() : stops.last())->setFocus(reason);
    return true;
}

void ClaimDetails::setVisible(bool visible)
{
    // Only a change from hidden to shown counts as opening; showing the sheet again while it is
    // visible does not scroll it back.
    const bool opening = visible && !isVisible();
    SheetDialog::setVisible(visible);
    if (opening)
        openAtTop();
}

void ClaimDetails::openAtTop()
{
    // Read from the top, as a reader and a screen reader start: not from the
    // first link or field further down, which would scroll the sheet away
    // from its top.
    auto place = [sheet = QPointer<ClaimDetails>(this)] {
        if (!sheet || !sheet->isVisible())
            return;
        QWidget *focused = sheet->focusWidget();
        const bool placed = focused && focused != sheet.data() && sheet->isAncestorOf(focused);
        // m_openingFocus is what the first pass placed. If the focus is still there, the second
        // pass may move it; if the user has moved elsewhere, it is left alone.
        if (!placed || sheet->m_openingFocus == focused) {
            QWidget *top = sheet->topControl();
            if (!top) {
                // Without scroll content (the "not found" body), the first stop in the body is
                // used instead.
                const QList<QWidget *> stops = tabStopsInReadingOrder(sheet->m_body);
                top = stops.isEmpty() ? nullptr : stops.first();
            }
            if (top && top != focused)
                top->setFocus(Qt::OtherFocusReason);
            sheet->m_openingFocus = top;
        }
        // Every scroll area in the sheet goes back to its top.
        for (QScrollArea *area : sheet->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(0);
    };
    place();
    // Once more after the window manager has activated the sheet and its
    // layout has settled, unless the user has moved on since.
    QTimer::singleShot(0, this, place);
}

void ClaimDetails::rebuild()
{
    const ClaimDetailsMetrics &m = metrics();
    // The scroll position is saved here and set again at the end, so a rebuild does not jump the
    // reader back to the top.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // The controls go and come anew: the focus comes back to the same
    // control, found by its key. Meanwhile it waits on the sheet itself,
    // where no key acts, rather than wandering to a neighbour as the old
    // controls hide.
    if (holdsFocus() && !m_focusToRestore) {
        // The kept focus records the focused control's key before the old controls go, and park
        // moves the focus onto the body meanwhile.
        m_focusToRestore = KeptFocus(m_body);
        m_focusToRestore->park(m_body);
    }
    // Old widgets are hidden at once and deleted later: a rebuild can start from a button's click
    // handler, and deleting that button right away would destroy it while its click is still being
    // handled.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These pointers refer to widgets that are about to be deleted, so they are cleared before
    // anything new is built.
    m_scroll = nullptr;
    m_review = nullptr;
    m_buttons.clear();

    auto *bar = new SheetActionBar(m_body);
    setFocusKey(bar, actionBarFocusKey);
    const std::optional<Claim> claim = m_shown->claim;
    // With no claim or no store, the body shows "找不到报销单" and a close button only.
    if (!claim || !m_store) {
        m_bodyLayout->addWidget(new ContentUnavailableView(QStringLiteral("找不到报销单"),
                                                           QStringLiteral("doc.questionmark"),
                                                           QString(), m_body),
                                1);
        bar->addStretch();
        auto *close = new AppButton(QStringLiteral("关闭"), bar);
        setFocusKey(close, actionFocusKey(ClaimDetailsAction::Kind::close));
        close->setRole(ButtonRole::cancel);
        connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
        bar->addWidget(close);
        m_buttons.append(close);
        m_bodyLayout->addWidget(bar);
        restoreFocus();
        return;
    }

    m_scroll = new QScrollArea(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Like the sheet's first scroll area: no stop of the Tab key.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollablePage::styleScrollBar(m_scroll->verticalScrollBar());
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    column->setSpacing(m.spacing);

    QPointer<ClaimDetails> self(this);
    ClaimDetailPanelsArguments panels;
    panels.store = m_store;
    panels.current = *claim;
    panels.isAdmin = m_options.isAdmin;
    // The sheet never shows the receipt inline; attachments open through presentPreview.
    panels.showsReceiptInline = false;
    // Navigating from the claimant link closes this sheet first; the QPointer makes the call do
    // nothing if the sheet is already gone.
    panels.leaving = [self] {
        if (self)
            self->accept();
    };
    panels.preview = [self](const ClaimAttachment &attachment) {
        if (self)
            self->presentPreview(attachment);
    };
    auto *panelsWidget = new ClaimDetailPanels(std::move(panels), content);
    setFocusKey(panelsWidget, panelsFocusKey);
    column->addWidget(panelsWidget);

    // Review controls appear only for a reviewer, on a sheet that is not read-only, for a
    // submitted claim.
    if (!m_options.readOnly && m_options.isAdmin && claim->status == ClaimStatus::submitted) {
        auto *panel = new Panel(QStringLiteral("审核处理"), content);
        setFocusKey(panel, reviewFocusKey);
        // Seeded with m_note, so text typed before a rebuild comes back in the new field.
        m_review = new ClaimReviewControls(*claim, m_note, false, panel);
        connect(m_review, &ClaimReviewControls::noteChanged, this,
                [this](const QString &note) { m_note = note; });
        connect(m_review, &ClaimReviewControls::decisionRequested, this, &ClaimDetails::decide);
        panel->addWidget(m_review);
        column->addWidget(panel);
    }
    // The review panel's heading too, like every text of the details.
    makeClaimTextsSelectable(content);
    column->addStretch();
    m_scroll->setWidget(content);
    m_bodyLayout->addWidget(m_scroll, 1);

    // The buttons are built from the current busy state, so a running save disables the ones it
    // affects.
    for (const ClaimDetailsAction &action :
         claimDetailsActions(*m_store, *claim, m_options, m_busy)) {
        // A stretch goes before the action flagged afterSpace, which splits the bar into a left
        // group and a right group.
        if (action.afterSpace)
            bar->addStretch();
        auto *button = new AppButton(action.title, AppButtonStyle{action.buttonKind, false}, bar);
        button->setRole(action.role);
        setFocusKey(button, actionFocusKey(action.kind));
        if (!action.symbol.isEmpty())
            button->setSymbol(action.symbol);
        button->setEnabled(action.enabled);
        if (!action.tooltip.isEmpty())
            setPlainToolTip(button, action.tooltip);
        const ClaimDetailsAction::Kind kind = action.kind;
        connect(button, &QAbstractButton::clicked, this, [this, kind] {
            // Records where the focus was at the click, so a sheet opened by this action can give
            // it back when it closes.
            m_acted = KeptFocus(m_body);
            runAction(kind);
        });
        bar->addWidget(button);
        m_buttons.append(button);
    }
    m_bodyLayout->addWidget(bar);
    // The scroll bar clamps a value past its new maximum, so shorter content simply shows its end.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    restoreFocus();
}

void ClaimDetails::restoreFocus()
{
    // While work runs the body is disabled; the focus comes back after it.
    if (!m_focusToRestore || m_busy)
        return;
    // std::exchange clears the pending focus, so each kept focus is given back at most once.
    giveBackFocus(*std::exchange(m_focusToRestore, std::nullopt));
}

void ClaimDetails::runAction(ClaimDetailsAction::Kind kind)
{
    using Kind = ClaimDetailsAction::Kind;
    // Clicks that arrive while a save is running are ignored.
    if (m_busy)
        return;
    switch (kind) {
    case Kind::deleteClaim:
        presentDeletion();
        return;
    case Kind::withdraw:
        presentWithdrawal();
        return;
    case Kind::sendBack:
        presentReason(ReasonDecision::sendBack);
        return;
    case Kind::reject:
        presentReason(ReasonDecision::reject);
        return;
    case Kind::approve:
        approve();
        return;
    case Kind::adminEdit:
        openComposer(ClaimComposerRole::adminEditing);
        return;
    case Kind::close:
        reject();
        return;
    case Kind::copy:
        openComposer(ClaimComposerRole::copying);
        return;
    case Kind::edit:
        openComposer(ClaimComposerRole::editing);
        return;
    }
}

ClaimComposer *ClaimDetails::openComposer(ClaimComposerRole role)
{
    const std::optional<Claim> claim = m_shown ? m_shown->claim : std::nullopt;
    if (!claim || !m_store)
        return nullptr;
    // The composer opens over the details with no preset budget; the details
    // show the claim as the store holds it once the composer has closed.
    ClaimComposer *composer = nullptr;
    switch (role) {
    case ClaimComposerRole::editing:
        composer = ClaimComposer::presentEdit(m_store, *claim, this);
        break;
    case ClaimComposerRole::adminEditing:
        composer = ClaimComposer::presentAdminEdit(m_store, *claim, this);
        break;
    case ClaimComposerRole::copying:
        composer = ClaimComposer::presentCopy(m_store, *claim, std::nullopt, this);
        break;
    }
    // keepFocusAfter ignores a null composer.
    keepFocusAfter(composer);
    // The signal is sent even when no composer opened, in which case the pointer is null.
    emit composerOpened(role, *claim, composer);
    return composer;
}

void ClaimDetails::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    // The decision being saved rebuilds the body, its own button gone: the
    // keyboard waits on a stand-in heard as the body, busy, where no key
    // acts, and comes back to the same control after.
    const bool rests = busy && holdsFocus() && !m_focusToRestore;
    if (rests)
        m_focusToRestore = KeptFocus(m_body);
    m_busy = busy;
    // The sheet cannot be dismissed while a save is running.
    setDismissible(!busy);
    DisabledFocus::setPartEnabled(m_body, !busy);
    if (rests) {
        QPointer<ClaimDetails> self(this);
        // The callback goes through restoreFocus, which does nothing while the sheet is still
        // busy.
        DisabledFocus::restOnBusyPart(this, m_body, [self] {
            if (self)
                self->restoreFocus();
        });
    }
    // The busy flag is part of the snapshot, so this forces a rebuild with the actions enabled or
    // disabled to match.
    storeChanged();
}

void ClaimDetails::decide(ClaimStatus decision)
{
    if (m_busy || !m_store)
        return;
    if (decision == ClaimStatus::approved) {
        // When approving would add the claim to a payout, an alert asks first. Only its confirm
        // button performs the approval; cancel does nothing.
        if (const std::optional<QString> notice =
                PayoutFigures::payoutApprovalNotice(*m_store, {m_claimID})) {
            QPointer<ClaimDetails> self(this);
            AppAlert::present(this, {QStringLiteral("本单会计入发放"),
                                     *notice,
                                     {{QStringLiteral("通过并计入发放"), ButtonRole::none,
                                       [self] {
                                           if (self)
                                               self->perform(ClaimStatus::approved);
                                       }},
                                      {QStringLiteral("取消"), ButtonRole::cancel, {}}}});
            return;
        }
    }
    perform(decision);
}

void ClaimDetails::approve()
{
    // The bar's "通过" adds money to a payout just as the review controls'
    // does, so it asks the same confirmation first.
    decide(ClaimStatus::approved);
}

void ClaimDetails::perform(ClaimStatus decision)
{
    if (m_busy)
        return;
    // Busy is set before the task starts, so a second click or the shortcut is ignored until the
    // task finishes.
    setBusy(true);
    reviewTask(decision);
}

QCoro::Task<> ClaimDetails::reviewTask(ClaimStatus decision)
{
    // Both the sheet and the store may be destroyed while the call is awaited, so each is checked
    // afterwards.
    QPointer<ClaimDetails> self(this);
    QPointer<WorkspaceStore> store = m_store;
    if (!store) {
        setBusy(false);
        co_return;
    }
    QList<QUuid> ids{m_claimID};
    // The note sent with the decision is m_note, the text last typed in the review field.
    const bool ok = co_await store->reviewClaims(std::move(ids), decision, m_note);
    if (!self)
        co_return;
    if (ok) {
        // On success the note is cleared first, so the rebuild caused by setBusy(false) shows an
        // empty field.
        setNote(QString());
        setBusy(false);
        emit reviewed(decision);
        if (m_options.dismissesAfterReview)
            accept();
        co_return;
    }
    if (store)
        store->setPersistenceError(store->persistenceError().value_or(reviewFailureMessage));
    setBusy(false);
}

DestructiveConfirmationSheet *ClaimDetails::presentDeletion()
{
    // Reads the claim now; when it is gone, no confirmation is shown.
    const std::optional<Claim> claim = currentClaim();
    if (!claim)
        return nullptr;
    QPointer<ClaimDetails> self(this);
    DestructiveConfirmationArguments a;
    a.title = QStringLiteral("删除报销单");
    a.warning = QStringLiteral("删除后无法恢复");
    a.message = QStringLiteral("将删除报销单“") + claim->title +
                QStringLiteral("”及其附件。已占用的个人及预算组额度将归还。");
    a.buttonTitle = QStringLiteral("删除报销单");
    // A completed deletion closes the details too, since the claim no longer exists.
    a.completed = [self] {
        if (self)
            self->accept();
    };
    // The confirmation awaits deleteTask: an empty result means success, and a message is shown in
    // the confirmation sheet.
    a.confirm = [self](QString) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return deleteFailureMessage;
        co_return co_await self->deleteTask();
    };
    // Kept in m_deletion, so storeChanged can close the confirmation if the claim disappears
    // first.
    m_deletion = DestructiveConfirmationSheet::present(std::move(a), this);
    return m_deletion;
}

DestructiveConfirmationSheet *ClaimDetails::presentWithdrawal()
{
    if (!m_store)
        return nullptr;
    QPointer<ClaimDetails> self(this);
    DestructiveConfirmationArguments a;
    a.title = QStringLiteral("撤回报销申请");
    a.warning = QStringLiteral("申请将停止审核");
    // The message is computed once, when the confirmation opens.
    a.message = claimWithdrawalMessage(*m_store, m_claimID);
    a.buttonTitle = QStringLiteral("撤回申请");
    // Withdrawing leaves the details open; the store change that follows shows the claim as a
    // draft.
    a.completed = [] {
    };
    a.confirm = [self](QString) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return withdrawFailureMessage;
        co_return co_await self->withdrawTask();
    };
    DestructiveConfirmationSheet *sheet = DestructiveConfirmationSheet::present(std::move(a), this);
    // Focus returns to the details after the confirmation closes, unlike deletion, which closes
    // the details as well.
    keepFocusAfter(sheet);
    return sheet;
}

ReasonDecisionSheet *ClaimDetails::presentReason(ReasonDecision decision)
{
    const std::optional<Claim> claim = m_shown ? m_shown->claim : std::nullopt;
    if (!claim || !m_store)
        return nullptr;
    // The sheet asks for the reason; decision and saving happen there, with this sheet's store and
    // claim.
    ReasonDecisionSheet *sheet = ReasonDecisionSheet::present(m_store, *claim, decision, this);
    keepFocusAfter(sheet);
    return sheet;
}

AttachmentPreview *ClaimDetails::presentPreview(const ClaimAttachment &attachment)
{
    return AttachmentPreview::present(attachment, this,
                                      m_store ? m_store->cloudAPI() : std::shared_ptr<CloudAPI>());
}

QCoro::Task<std::optional<QString>> ClaimDetails::deleteTask()
{
    QPointer<WorkspaceStore> store = m_store;
    if (!store)
        co_return deleteFailureMessage;
    // The blocker is checked again at confirm time, because the store may have changed since the
    // button was built.
    if (const std::optional<Claim> claim = currentClaim()) {
        if (const std::optional<QString> blocker = claimDeletionBlocker(*store, *claim))
            co_return *blocker;
    }
    QSet<QUuid> ids{m_claimID};
    const bool ok = co_await store->deleteClaims(std::move(ids));
    if (ok)
        co_return std::nullopt;
    // The store may be gone once the await returns, so it is checked before its error is read.
    if (store && store->persistenceError())
        co_return *store->persistenceError();
    co_return deleteFailureMessage;
}

QCoro::Task<std::optional<QString>> ClaimDetails::withdrawTask()
{
    QPointer<WorkspaceStore> store = m_store;
    if (!store)
        co_return withdrawFailureMessage;
    // Withdrawal has no blocker check of its own here; it relies on the store's result and error.
    const bool ok = co_await store->withdrawClaim(m_claimID);
    if (ok)
        co_return std::nullopt;
    // Prefers the store's own error message and falls back to the generic withdrawal failure
    // message.
    if (store && store->persistenceError())
        co_return *store->persistenceError();
    co_return withdrawFailureMessage;
}
