/*
 * Shows one stored review decision as labelled rows: the review time, the decision, and the
 * claim's present status, followed by the claim panels built from the record's snapshot. Only the
 * present-status row follows the store: it reruns on claimsChanged and finds the claim by the
 * record's claimID. The sheet wraps these panels in a fixed-size dialog with a header, a scroll
 * area and a close bar. present() creates the sheet on the parent's top-level window, opens it and
 * returns it.
 */
#include "approvals/ReviewRecordSheet.h"

#include "claims/AttachmentPreview.h"
#include "claims/ClaimDetailPanels.h"
#include "claims/ClaimStatusBadge.h"
#include "model/Formatters.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/EditorHeader.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/SheetActionBar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A value widget of a labelled row holding one badge or text, left-aligned.
QWidget *valueBox(QWidget *content, QHBoxLayout **layout = nullptr)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Content may be null, which leaves an empty row that the caller fills through *layout.
    if (content)
        row->addWidget(content);
    // The trailing stretch keeps the content left-aligned; widgets inserted later at index 0 or 1
    // land before it.
    row->addStretch();
    if (layout)
        *layout = row;
    return box;
}
} // namespace

ReviewRecordPanels::ReviewRecordPanels(ReviewRecordPanelsArguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
{
    const ReviewRecord &record = m_arguments.record;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ReviewRecordSheet::metrics().spacing);

    auto *panel = new Panel(QStringLiteral("审核记录"), this);
    panel->setObjectName(QStringLiteral("reviewRecordPanel"));
    QFont digits = uiFont(LabeledRow::style().valuePixelSize);
    auto *time = new PaletteLabel(formatDateTime(record.reviewedAt),
                                  roleColor(PaletteRole::primaryText), digits);
    time->setAccessibleName(QStringLiteral("审核时间"));
    panel->addWidget(new LabeledRow(QStringLiteral("审核时间"), time));
    auto *decision = new ClaimStatusBadge(record.decision);
    decision->setAccessibleName(QStringLiteral("审核决定"));
    panel->addWidget(new LabeledRow(QStringLiteral("审核决定"), valueBox(decision)));
    QHBoxLayout *currentRow = nullptr;
    QWidget *current = valueBox(nullptr, &currentRow);
    // The badge starts with the decision only as a placeholder; refreshCurrentStatus sets the live
    // status or hides the badge.
    m_currentBadge = new ClaimStatusBadge(record.decision, current);
    m_currentBadge->setAccessibleName(QStringLiteral("当前状态"));
    m_deleted =
        new PaletteLabel(QStringLiteral("报销单已被删除"), roleColor(PaletteRole::secondaryText),
                         uiFont(LabeledRow::style().valuePixelSize), TextWrap::wrap, current);
    // The badge and the deleted label are inserted ahead of the stretch; refreshCurrentStatus
    // shows exactly one of them.
    currentRow->insertWidget(0, m_currentBadge);
    currentRow->insertWidget(1, m_deleted);
    panel->addWidget(new LabeledRow(QStringLiteral("当前状态"), current));
    panel->addWidget(new PaletteLabel(
        QStringLiteral("以下内容和额度均为审核当时的样子，之后的修改不会影响这里。"),
        roleColor(PaletteRole::secondaryText), uiFont(11), TextWrap::wrap));
    layout->addWidget(panel);

    ClaimDetailPanelsArguments claimArguments;
    claimArguments.store = m_arguments.store;
    // The claim panels receive the claim as stored in the record, not the store's current claim,
    // so later edits do not appear here.
    claimArguments.current = record.claim;
    claimArguments.isAdmin = true;
    claimArguments.showsReceiptInline = m_arguments.showsReceiptInline;
    claimArguments.frozen = record;
    claimArguments.leaving = m_arguments.leaving;
    claimArguments.preview = m_arguments.preview;
    layout->addWidget(new ClaimDetailPanels(std::move(claimArguments), this));

    // With this as the context object, Qt drops the connection when the panels are destroyed.
    if (m_arguments.store)
        connect(m_arguments.store, &WorkspaceStore::claimsChanged, this,
                &ReviewRecordPanels::refreshCurrentStatus);
    // Runs once here so the row is correct before any store change.
    refreshCurrentStatus();
}

void ReviewRecordPanels::refreshCurrentStatus()
{
    std::optional<ClaimStatus> status;
    if (m_arguments.store) {
        // This is a linear scan where the first matching ID wins. If there is no store or no
        // match, status stays empty, the badge hides and "报销单已被删除" shows.
        for (const Claim &claim : m_arguments.store->claims()) {
            if (claim.id == m_arguments.record.claimID) {
                status = claim.status;
                break;
            }
        }
    }
    // setStatus runs only on a match, so a deleted claim's hidden badge keeps its previous status.
    if (status)
        m_currentBadge->setStatus(*status);
    m_currentBadge->setVisible(status.has_value());
    m_deleted->setVisible(!status);
}

const ReviewRecordSheetMetrics &ReviewRecordSheet::metrics()
{
    // A function-local static, built once on the first call.
    static const ReviewRecordSheetMetrics m;
    return m;
}

ReviewRecordSheet::ReviewRecordSheet(WorkspaceStore *store, const ReviewRecord &record,
                                     QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_record(record)
{
    const ReviewRecordSheetMetrics &m = metrics();
    setAccessibleName(QStringLiteral("审核记录"));
    // The size is fixed at sheetSize, 760 by 780.
    setFixedSize(m.sheetSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    EditorHeaderArguments header;
    header.title = QStringLiteral("审核记录");
    layout->addWidget(new EditorHeader(header, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no viewport fill, the sheet's own background shows behind the column.
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    columnLayout->setSpacing(m.spacing);
    // The callbacks check this guard, so a call arriving after the sheet is destroyed does
    // nothing.
    QPointer<ReviewRecordSheet> self(this);
    ReviewRecordPanelsArguments arguments;
    arguments.store = store;
    arguments.record = record;
    arguments.showsReceiptInline = false;
    // Accepts the sheet, while Close rejects it, so the result tells a caller which path closed
    // it.
    arguments.leaving = [self] {
        if (self)
            self->accept();
    };
    arguments.preview = [self](const ClaimAttachment &attachment) {
        if (self)
            AttachmentPreview::present(attachment, self,
                                       self->m_store ? self->m_store->cloudAPI()
                                                     : std::shared_ptr<CloudAPI>());
    };
    m_panels = new ReviewRecordPanels(std::move(arguments), column);
    columnLayout->addWidget(m_panels);
    columnLayout->addStretch();
    scroll->setWidget(column);
    column->setAutoFillBackground(false);
    // A stretch factor of 1 gives the scroll area all spare height between the header and the bar.
    layout->addWidget(scroll, 1);

    auto *bar = new SheetActionBar(this);
    bar->addStretch();
    m_close = new AppButton(QStringLiteral("关闭"), bar);
    m_close->setRole(ButtonRole::cancel);
    bar->addWidget(m_close);
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    layout->addWidget(bar);
}

ReviewRecordSheet *ReviewRecordSheet::present(WorkspaceStore *store, const ReviewRecord &record,
                                              QWidget *parent)
{
    // The sheet is parented to the parent's top-level window rather than the widget itself, and is
    // deleted with that window.
    auto *sheet = new ReviewRecordSheet(store, record, parent ? parent->window() : nullptr);
    // QDialog::open shows the sheet window-modal and returns at once; nothing here sets the dialog
    // to delete itself on close.
    sheet->open();
    return sheet;
}
