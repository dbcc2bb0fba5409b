// The claims layout of the approval page: the list card with its header,
// rows and bulk bar, and the detail pane beside it.
#include "approvals/ApprovalInbox.h"

#include "approvals/ApprovalQueues.h"
#include "approvals/InboxReviewPane.h"
#include "approvals/InboxRows.h"
#include "store/WorkspaceStore.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/DisabledFocus.h"
#include "ui/KeptForApplication.h"
#include "ui/PaletteLabel.h"
#include "ui/TextLink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// The review pane of the approval page last left, as it was built, kept for
// the page built next (a page switch away and back): when it shows what a
// pane built for that page's claim would show (the claim, its budget and
// group, the payee, the possible duplicates, the gate of its edit), it is
// taken instead of building the claim's panels again. Held by no parent: one
// still kept as the application ends is left to the process's end, not
// deleted after the application that made it.
struct KeptReviewPane {
    QPointer<InboxReviewPane> pane;
    QPointer<WorkspaceStore> store;
    QMetaObject::Connection gone;
};

KeptReviewPane &keptReviewPane()
{
    return keptForApplication<KeptReviewPane, KeptReviewPane>();
}

void dropKeptReviewPane()
{
    KeptReviewPane &kept = keptReviewPane();
    QObject::disconnect(kept.gone);
    // It may be called from the store's own signal, which a part of the
    // pane listens to.
    if (InboxReviewPane *pane = std::exchange(kept.pane, nullptr))
        pane->deleteLater();
    kept.store = nullptr;
}

void keepReviewPane(InboxReviewPane *pane, WorkspaceStore *store)
{
    dropKeptReviewPane();
    pane->hide();
    pane->setParent(nullptr);
    KeptReviewPane &kept = keptReviewPane();
    kept.pane = pane;
    kept.store = store;
    kept.gone = QObject::connect(store, &QObject::destroyed, &dropKeptReviewPane);
}

// The kept pane when it is of `store` and shows `shows`, as a pane built now
// would; none otherwise, and the kept one goes. A receipt or an avatar the
// backend did not give is asked for again, as a new pane would.
InboxReviewPane *takeKeptReviewPane(WorkspaceStore *store, const InboxReviewPaneShows &shows)
{
    KeptReviewPane &kept = keptReviewPane();
    if (!kept.pane || kept.store != store || !(kept.pane->shows() == shows)) {
        dropKeptReviewPane();
        return nullptr;
    }
    QObject::disconnect(kept.gone);
    kept.store = nullptr;
    InboxReviewPane *pane = std::exchange(kept.pane, nullptr);
    pane->scrollToTop();
    pane->retryRefusedFiles();
    return pane;
}
} // namespace

void ApprovalInbox::keepReviewPaneForNextPage()
{
    if (m_reviewPane && m_store && m_reviewPane->isAsBuilt())
        keepReviewPane(m_reviewPane, m_store);
}

void ApprovalInbox::buildClaimsContent()
{
    const ApprovalInboxMetrics &m = metrics();
    auto *area = new QWidget;
    m_claimsLayout = new QHBoxLayout(area);
    m_claimsLayout->setContentsMargins(0, 0, 0, 0);
    m_claimsLayout->setSpacing(m.spacing);

    auto *card = new InboxCard(area);
    card->setObjectName(QStringLiteral("queueCard"));
    m_listCard = card;
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto *header = new QWidget(card);
    header->setObjectName(QStringLiteral("queueHeader"));
    header->setFixedHeight(m.headerHeight + 2 * m.headerPaddingY);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(m.headerPaddingX, m.headerPaddingY, m.headerPaddingX,
                                     m.headerPaddingY);
    headerLayout->setSpacing(m.headerSpacing);
    QFont countFont = uiFont(m.countPixelSize, QFont::Medium);
    m_countLabel = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText), countFont,
                                    TextWrap::singleLine, header);
    m_countLabel->setObjectName(QStringLiteral("queueCount"));
    headerLayout->addWidget(m_countLabel, 1);
    m_selectAll = new TextLink(QStringLiteral("全选"), header);
    m_cancelSelection = new TextLink(QStringLiteral("取消选择"), header);
    m_selectButton = new AppButton(QStringLiteral("选择"), header);
    m_selectButton->setSymbol(QStringLiteral("checkmark.circle"));
    headerLayout->addWidget(m_selectAll);
    headerLayout->addWidget(m_cancelSelection);
    headerLayout->addWidget(m_selectButton);
    connect(m_selectAll, &QAbstractButton::clicked, this, &ApprovalInbox::toggleAll);
    connect(m_cancelSelection, &QAbstractButton::clicked, this, [this] { setSelecting(false); });
    connect(m_selectButton, &QAbstractButton::clicked, this, [this] { setSelecting(true); });
    cardLayout->addWidget(header);
    cardLayout->addWidget(new Divider(card));

    m_rowModel = new InboxRowModel(card);
    m_rowView = new InboxRowView(card);
    m_rowView->setAccessibleName(approvalQueueTitle(m_queue));
    m_rowView->setRowModel(m_rowModel);
    connect(m_rowView, &InboxRowView::rowActivated, this, &ApprovalInbox::activateRow);
    cardLayout->addWidget(m_rowView, 1);

    m_bulkDivider = new Divider(card);
    cardLayout->addWidget(m_bulkDivider);
    m_bulkBar = new QWidget(card);
    m_bulkBar->setObjectName(QStringLiteral("bulkApprovalBar"));
    auto *bulkLayout = new QHBoxLayout(m_bulkBar);
    bulkLayout->setContentsMargins(m.bulkPadding, m.bulkPadding, m.bulkPadding, m.bulkPadding);
    bulkLayout->setSpacing(m.bulkSpacing);
    m_bulkWarning = new PaletteLabel(
        QString(), [] { return Palette::systemOrange(); }, uiFont(m.warningPixelSize),
        TextWrap::wrap, m_bulkBar);
    bulkLayout->addWidget(m_bulkWarning, 1);
    m_bulkApprove = new AppButton(QStringLiteral("通过所选"),
                                  AppButtonStyle{AppButtonKind::primary, false}, m_bulkBar);
    bulkLayout->addWidget(m_bulkApprove);
    connect(m_bulkApprove, &QAbstractButton::clicked, this, &ApprovalInbox::approveSelected);
    cardLayout->addWidget(m_bulkBar);
    m_claimsLayout->addWidget(card);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_detail = new QWidget(area);
    m_detail->setObjectName(QStringLiteral("detailPane"));
    m_detailLayout = new QVBoxLayout(m_detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_claimsLayout->addWidget(m_detail, 1);
    m_contentBody = area;
}

void ApprovalInbox::refreshLayoutMode()
{
    const bool wide = m_content->width() >= metrics().wideWidth;
    const bool changed = wide != m_wide;
    m_wide = wide;
    if (m_contentKind != ContentKind::claims || !m_listCard)
        return;
    if (wide) {
        m_listCard->setFixedWidth(metrics().listWidth);
    } else {
        m_listCard->setMinimumWidth(0);
        m_listCard->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_detail->setVisible(wide);
    if (changed) {
        refreshRows();
        refreshDetail();
    }
}

void ApprovalInbox::refreshRows()
{
    if (!m_rowModel || !m_store)
        return;
    // The rows are built again only when the queue's claims changed; the
    // ticks and the highlight are changed in place.
    const bool sameClaims = [&] {
        if (m_rowModel->claims().isSameAs(m_queueClaims))
            return true;
        const int count = m_rowModel->rowCount();
        if (count != m_queueClaims.size())
            return false;
        for (int i = 0; i < count; ++i) {
            if (m_rowModel->claimIDAt(i) != m_queueClaims.at(i).id)
                return false;
        }
        return true;
    }();
    if (!sameClaims || m_rowsStale) {
        // The keyboard's row stays where it was: on its claim, or, when that
        // left the queue, on the claim that took its place.
        const int currentRow = m_rowView ? m_rowView->currentIndex().row() : -1;
        const QUuid currentID = currentRow >= 0 ? m_rowModel->idAt(currentRow) : QUuid();
        // Each row is made when it is first read: a long queue costs nothing
        // for the rows out of sight.
        auto builder = std::make_shared<std::optional<InboxRowBuilder>>();
        QPointer<WorkspaceStore> store = m_store;
        QPointer<ApprovalInbox> self(this);
        m_rowModel->setClaims(m_queueClaims, [builder, store, self](const Claim &claim) {
            if (!store || !self) {
                InboxRow row;
                row.claimID = claim.id;
                return row;
            }
            if (!*builder)
                builder->emplace(*store);
            return (*builder)->row(claim.id, claim, self->reviewHint(claim));
        });
        m_rowsStale = false;
        const int count = m_rowModel->rowCount();
        if (currentRow >= 0 && count > 0) {
            const int row = m_rowModel->rowOf(currentID);
            m_rowView->setCurrentIndex(
                m_rowModel->index(row >= 0 ? row : std::min(currentRow, count - 1)));
        }
    }
    m_rowModel->setState(m_selecting, m_checked, m_wide ? m_selectedID : std::optional<QUuid>());
}

void ApprovalInbox::refreshListCard()
{
    if (!m_countLabel)
        return;
    m_countLabel->setText(m_selecting
                              ? QStringLiteral("已选 ") + QString::number(m_checked.size()) +
                                    QStringLiteral(" 张")
                              : queueCountText(m_queue, m_queueClaims.size()));
    const bool offersSelection = m_queue == ApprovalQueue::review;
    const MotionCurve selectionSwitch = MotionCurve::easeInOut(selectionSwitchMs);
    Motion::setVisible(m_selectButton, offersSelection && !m_selecting, selectionSwitch);
    Motion::setVisible(m_selectAll, offersSelection && m_selecting, selectionSwitch);
    Motion::setVisible(m_cancelSelection, offersSelection && m_selecting, selectionSwitch);
    m_selectAll->setText(m_checked.size() == m_queueClaims.size() ? QStringLiteral("取消全选")
                                                                  : QStringLiteral("全选"));
    Motion::setVisible(m_bulkBar, m_selecting, selectionSwitch, MotionEdge::bottom);
    Motion::setVisible(m_bulkDivider, m_selecting, selectionSwitch);
    const qsizetype flagged = flaggedCheckedCount();
    m_bulkWarning->setText(flaggedWarningText(flagged));
    // While a bulk approval runs its ticks are fixed: the list, the header's
    // selection buttons and the bar show it disabled.
    DisabledFocus::setPartEnabled(m_listCard, !m_bulkRunning);
    DisabledFocus::setBusyEnabled(m_bulkApprove, m_busy,
                                  flagged == 0 && !checkedClaims().isEmpty());
}

void ApprovalInbox::refreshDetail()
{
    if (!m_detail || !m_wide)
        return;
    const std::optional<Claim> claim = selectedClaim();
    // The pane follows all it shows: the claim and what stands around it.
    std::optional<InboxReviewPaneShows> shows;
    if (claim && m_store)
        shows = InboxReviewPane::showsFor(*m_store, *claim);
    if (shows && m_reviewPane && m_reviewPane->shows() == *shows)
        return;
    if (!claim && m_detailEmpty)
        return;
    // The same claim shown anew, with something around it changed: the pane
    // stays scrolled where it was, and the keyboard on the same control.
    const bool sameClaim = claim && m_reviewPane && m_reviewPane->claim().id == claim->id;
    int scrolled = 0;
    std::optional<KeptFocus> focus;
    if (sameClaim) {
        scrolled = m_reviewPane->scrollArea()->verticalScrollBar()->value();
        KeptFocus kept(m_reviewPane);
        if (kept.isHeld()) {
            kept.park(m_detail);
            focus = std::move(kept);
        }
    }
    if (m_reviewPane) {
        m_reviewPane->hide();
        m_reviewPane->deleteLater();
        m_reviewPane = nullptr;
    }
    if (m_detailEmpty) {
        m_detailEmpty->hide();
        m_detailEmpty->deleteLater();
        m_detailEmpty = nullptr;
    }
    // What the detail pane's place measures in the wide layout, beside the
    // list card: the pane is shown laid out for it, not first for the size
    // a new widget has (100 by 30), which lays every text of the claim out
    // again. (While the page itself is being resized, the place has not been
    // given its new size yet.)
    const QRect place(
        QPoint(), QSize(std::max(0, m_content->width() - metrics().listWidth - metrics().spacing),
                        m_content->height()));
    if (!claim) {
        m_detailEmpty =
            new InboxEmptyState(QStringLiteral("选择一张报销单"),
                                QStringLiteral("在左侧选择报销单查看收据和详情。"), m_detail);
        m_detailLayout->addWidget(m_detailEmpty);
        m_detailEmpty->setGeometry(place);
        m_detailEmpty->show();
        return;
    }
    InboxReviewPane *pane = shows ? takeKeptReviewPane(m_store, *shows) : nullptr;
    if (pane) {
        pane->setParent(m_detail);
        pane->setNote(m_note);
    } else {
        pane = new InboxReviewPane(m_store, *claim, m_note, m_detail);
    }
    m_reviewPane = pane;
    pane->setBusy(m_busy);
    connect(pane, &InboxReviewPane::noteChanged, this,
            [this](const QString &note) { m_note = note; });
    connect(pane, &InboxReviewPane::decisionRequested, this, &ApprovalInbox::decide);
    connect(pane, &InboxReviewPane::editRequested, this, [this, claim] { editClaim(*claim); });
    connect(pane, &InboxReviewPane::previewRequested, this, &ApprovalInbox::previewAttachment);
    m_detailLayout->addWidget(pane);
    pane->setGeometry(place);
    pane->show();
    if (scrolled > 0) {
        // The scroll range is known once the new panels are laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        pane->scrollArea()->verticalScrollBar()->setValue(scrolled);
    }
    if (focus)
        focus->restore(pane);
}
