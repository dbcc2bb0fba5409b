/*
 * Builds the detail pane for one claim of a queue: the claim's panels in a scroll area, then the
 * decision controls chosen by the claim's status, whose signals it forwards. Any pointer entry,
 * focus, note, preview or request sets m_touched. With the note and enabled state, this lets
 * isAsBuilt tell the inbox whether the pane still stands as a new one would. showsFor computes the
 * same InboxReviewPaneShows a pane built now would record, for comparison with shows(). The inbox
 * drives the pane through setNote, setBusy, scrollToTop and retryRefusedFiles.
 */
#include "approvals/InboxReviewPane.h"

#include "approvals/InboxWidgets.h"
#include "claims/AttachmentPreview.h"
#include "claims/ClaimDetailPanels.h"
#include "model/ClaimRules.h"
#include "store/WorkspaceStore.h"
#include "ui/DisabledFocus.h"
#include "ui/MemberAvatar.h"
#include "ui/Panel.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Why "修改单据" is disabled for `claim`: its budget as the store holds it
// now (a deleted one counts as none).
std::optional<QString> editBlockedFor(const WorkspaceStore &store, const Claim &claim)
{
    // The first budget with the claim's id decides. A budget missing from store.budgets() falls
    // through and is treated as no budget.
    for (const Budget &budget : store.budgets()) {
        if (budget.id == claim.budgetID)
            return modificationBlocker(claim, &budget);
    }
    return modificationBlocker(claim, nullptr);
}
} // namespace

const InboxReviewPaneMetrics &InboxReviewPane::metrics()
{
    // A single static instance is shared by every pane.
    static const InboxReviewPaneMetrics m;
    return m;
}

InboxReviewPaneShows InboxReviewPane::showsFor(const WorkspaceStore &store, const Claim &claim)
{
    // As the pane gives its panels: for a reviewer, with no record.
    return {claimDetailPanelsShows(store, claim, true, std::nullopt), editBlockedFor(store, claim)};
}

InboxReviewPane::InboxReviewPane(WorkspaceStore *store, const Claim &claim, const QString &note,
                                 QWidget *parent)
    : QWidget(parent)
    , m_claim(claim)
    , m_fetchesFiles(store && store->cloudAPI())
{
    const InboxReviewPaneMetrics &m = metrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("reviewPaneScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    styleInboxScrollBar(m_scroll);
    // In the scroll area before it is filled: the area sizes its content
    // once, when the pane is shown, not once more as it takes it.
    auto *column = new QWidget;
    m_scroll->setWidget(column);
    column->setAutoFillBackground(false);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(m.spacing);
    ClaimDetailPanelsArguments arguments;
    arguments.store = store;
    arguments.current = claim;
    arguments.isAdmin = true;
    arguments.showsReceiptInline = true;
    // The preview callback may be called after the pane is destroyed. The QPointer is then null,
    // and nothing is touched or emitted.
    QPointer<InboxReviewPane> self(this);
    arguments.preview = [self](const ClaimAttachment &attachment) {
        if (self) {
            self->m_touched = true;
            emit self->previewRequested(attachment);
        }
    };
    auto *panels = new ClaimDetailPanels(std::move(arguments), column);
    // The panels' shows are recorded at build time so the inbox can later compare them with
    // showsFor.
    m_shows.panels = panels->shows();
    columnLayout->addWidget(panels);
    columnLayout->addStretch();
    layout->addWidget(m_scroll, 1);

    // Without a store, editBlocked stays nullopt.
    if (store)
        m_shows.editBlocked = editBlockedFor(*store, claim);
    // Only a claim whose changes were requested gets the controls that can request an edit. Every
    // other status gets the review controls.
    if (claim.status == ClaimStatus::changesRequested) {
        m_controls = new Panel(QStringLiteral("处理待补件"), this);
        m_changes = new ChangesRequestedControls(claim, note, m_shows.editBlocked, m_controls);
        m_controls->addWidget(m_changes);
        connect(m_changes, &ChangesRequestedControls::noteChanged, this,
                &InboxReviewPane::noteChanged);
        connect(m_changes, &ChangesRequestedControls::decisionRequested, this,
                &InboxReviewPane::decisionRequested);
        connect(m_changes, &ChangesRequestedControls::editRequested, this,
                &InboxReviewPane::editRequested);
    } else {
        m_controls = new Panel(QStringLiteral("审核处理"), this);
        m_review = new ClaimReviewControls(claim, note, true, m_controls);
        m_controls->addWidget(m_review);
        connect(m_review, &ClaimReviewControls::noteChanged, this, &InboxReviewPane::noteChanged);
        connect(m_review, &ClaimReviewControls::decisionRequested, this,
                &InboxReviewPane::decisionRequested);
    }
    m_controls->setObjectName(QStringLiteral("reviewControls"));
    layout->addWidget(m_controls);

    // What the user does in the pane leaves it as no new pane is.
    connect(this, &InboxReviewPane::decisionRequested, this, [this] { m_touched = true; });
    connect(this, &InboxReviewPane::editRequested, this, [this] { m_touched = true; });
    connect(this, &InboxReviewPane::noteChanged, this, [this] { m_touched = true; });
    // Focus landing on any descendant of the pane counts as touching it. With the pane as context
    // object, the connection ends when the pane is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            m_touched = true;
    });
}

// Every Enter event that reaches the pane marks it touched before the base handler runs.
bool InboxReviewPane::event(QEvent *event)
{
    // The pointer entered the pane or one of its parts.
    if (event->type() == QEvent::Enter)
        m_touched = true;
    return QWidget::event(event);
}

bool InboxReviewPane::isAsBuilt() const
{
    // A non-empty note in either set of controls, or controls disabled by setBusy, also means the
    // pane no longer stands as built. This holds even though setNote itself marks nothing.
    return !m_touched && !(m_review && !m_review->note().isEmpty()) &&
           !(m_changes && !m_changes->note().isEmpty()) && m_controls->isEnabled();
}

void InboxReviewPane::scrollToTop()
{
    // Both scroll bars are reset, because the column can scroll horizontally as needed.
    m_scroll->verticalScrollBar()->setValue(0);
    m_scroll->horizontalScrollBar()->setValue(0);
}

void InboxReviewPane::retryRefusedFiles()
{
    // Without the backend the files are the claim's own bytes: what they
    // give does not change by asking again.
    if (!m_fetchesFiles)
        return;
    // Only previews that have content but no document are reloaded. Previews already showing a
    // document are left as they are.
    for (AttachmentInlinePreview *preview : findChildren<AttachmentInlinePreview *>()) {
        if (preview->content() && !preview->content()->hasDocument())
            preview->reload();
    }
    MemberAvatar::askAgainIfRefused(this);
}

void InboxReviewPane::setNote(const QString &note)
{
    // Blocking the pane's signals stops the controls' noteChanged from reaching the page and the
    // m_touched lambda through the forwarded signal.
    const QSignalBlocker blocker(this);
    // The note is compared first, so an unchanged note does not reset the editor.
    if (m_review && m_review->note() != note)
        m_review->setNote(note);
    if (m_changes && m_changes->note() != note)
        m_changes->setNote(note);
}

void InboxReviewPane::setBusy(bool busy)
{
    // Disabled controls also make isAsBuilt false for as long as the decision runs.
    DisabledFocus::setPartEnabled(m_controls, !busy);
}
