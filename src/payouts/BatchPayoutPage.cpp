/*
 * Shows the payouts of one budget batch. A summary panel gives paid against due, the settled
 * members and the recorded funding; a heading shows the member count and an export button; a grid
 * shows one card per payee. refresh recomputes every figure from the store's rows on each store
 * signal, and touches the cards only when the rows differ. Cards open the payout sheet for their
 * row, and the link and button open the funding sheet and the transfer-list export.
 */
#include "payouts/BatchPayoutPage.h"

#include "model/Formatters.h"
#include "payouts/FundingReceiptSheet.h"
#include "payouts/PayoutSheet.h"
#include "payouts/PayoutWidgets.h"
#include "payouts/TransferList.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Headings.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// --- PayoutCardGrid ---

PayoutCardGrid::PayoutCardGrid(QWidget *parent)
    : QWidget(parent)
{
    // Takes the width it is given; its height then comes from heightForWidth.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PayoutCardGrid::addCard(QWidget *card)
{
    // The grid has no layout and places cards itself with setGeometry, so each card is reparented
    // and shown here.
    card->setParent(this);
    m_cards.append(card);
    card->show();
    // Tells the enclosing layout to ask again for the height now that there is one more card.
    updateGeometry();
}

int PayoutCardGrid::columnCount(int width) const
{
    const BatchPayoutPageMetrics &m = BatchPayoutPage::metrics();
    // The number of columns that fit with spacing between them, at least one. For example, with a
    // minimum card width of 200 and spacing of 16, a width of 632 gives (632+16)/216 = 3 columns.
    return std::max(1, (width + m.cardSpacing) / (m.cardMinimumWidth + m.cardSpacing));
}

int PayoutCardGrid::place(int width, bool apply)
{
    const BatchPayoutPageMetrics &m = BatchPayoutPage::metrics();
    const int columns = columnCount(width);
    // The columns share the width left after spacing equally; the remainder of the integer
    // division stays unused at the right edge.
    const int cardWidth = (width - (columns - 1) * m.cardSpacing) / columns;
    int y = 0;
    for (qsizetype start = 0; start < m_cards.size(); start += columns) {
        int rowHeight = 0;
        for (qsizetype i = start; i < std::min(m_cards.size(), start + columns); ++i) {
            QWidget *card = m_cards.at(i);
            // A row is as tall as its tallest card at the computed width, and every card in the
            // row is given that height.
            const int h = card->hasHeightForWidth() ? card->heightForWidth(cardWidth)
                                                    : card->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        // With apply false the same walk only measures; heightForWidth and sizeHint rely on this.
        if (apply)
            for (qsizetype i = start; i < std::min(m_cards.size(), start + columns); ++i)
                m_cards.at(i)->setGeometry(int(i - start) * (cardWidth + m.cardSpacing), y,
                                           cardWidth, rowHeight);
        y += rowHeight + m.cardSpacing;
    }
    // The spacing added after the last row is taken back; no cards gives a height of 0.
    return m_cards.isEmpty() ? 0 : y - m.cardSpacing;
}

int PayoutCardGrid::heightForWidth(int width) const
{
    // place writes geometry only when apply is true, so the cast does not change the grid here.
    return const_cast<PayoutCardGrid *>(this)->place(width, false);
}

QSize PayoutCardGrid::sizeHint() const
{
    // Before the grid has a width, it measures at the minimum card width.
    const int width = std::max(this->width(), BatchPayoutPage::metrics().cardMinimumWidth);
    return {width, heightForWidth(width)};
}

QSize PayoutCardGrid::minimumSizeHint() const
{
    return {BatchPayoutPage::metrics().cardMinimumWidth, 0};
}

void PayoutCardGrid::resizeEvent(QResizeEvent *event)
{
    // Cards are laid out again at the new width each time the grid is resized.
    place(event->size().width(), true);
    QWidget::resizeEvent(event);
}

// --- BatchPayoutPage ---

namespace {

// A row holding a fixed-width secondary label. valueLabel adds the value after it, and refresh
// later finds that value as the part's last label.
QWidget *labelledPart(const QString &label, QWidget *parent)
{
    const BatchPayoutPageMetrics &m = BatchPayoutPage::metrics();
    auto *part = new QWidget(parent);
    auto *line = new QHBoxLayout(part);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto *title = new PaletteLabel(label, roleColor(PaletteRole::secondaryText),
                                   uiFont(m.linePixelSize), TextWrap::singleLine, part);
    title->setFixedWidth(m.labelWidth);
    line->addWidget(title);
    return part;
}

PaletteLabel *valueLabel(QWidget *part)
{
    const BatchPayoutPageMetrics &m = BatchPayoutPage::metrics();
    auto *value = new PaletteLabel(QString(), roleColor(PaletteRole::primaryText),
                                   uiFont(m.linePixelSize), TextWrap::singleLine, part);
    static_cast<QHBoxLayout *>(part->layout())->addWidget(value);
    return value;
}

} // namespace

BatchPayoutPage::BatchPayoutPage(WorkspaceStore &store, const QUuid &budgetID, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_budgetID(budgetID)
{
    const BatchPayoutPageMetrics &m = metrics();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);

    // These labels are set again in refresh, which replaces the whole argument set each time.
    auto *panel = new Panel(u"本批发放"_s, this);
    PayoutProgressArguments summary;
    summary.usedLabel = u"已发放"_s;
    summary.limitLabel = u"应发"_s;
    summary.remainingLabel = u"待发放"_s;
    summary.completeText = u"已全部发放"_s;
    summary.noLimitText = u"暂无应发"_s;
    m_summary = new PayoutProgressSummary(summary, panel);
    panel->addWidget(m_summary);
    panel->addWidget(new Divider(panel));
    auto *line = new QHBoxLayout;
    line->setSpacing(m.lineSpacing);
    m_settled = labelledPart(u"已结清"_s, panel);
    valueLabel(m_settled);
    line->addWidget(m_settled);
    m_funding = labelledPart(u"上级到账"_s, panel);
    valueLabel(m_funding);
    m_fundingLink = new TextLink(u"记录到账"_s, m_funding);
    m_fundingLink->setFont(uiFont(m.linePixelSize));
    // An 8-pixel gap separates the funding value from its link.
    static_cast<QHBoxLayout *>(m_funding->layout())->addSpacing(8);
    static_cast<QHBoxLayout *>(m_funding->layout())->addWidget(m_fundingLink);
    line->addWidget(m_funding);
    line->addStretch(1);
    panel->addLayout(line);
    column->addWidget(panel);

    auto *heading = new QHBoxLayout;
    m_membersHeading = new SectionHeading(u"成员（0）"_s, this);
    heading->addWidget(m_membersHeading, 1, Qt::AlignVCenter);
    m_export = new AppButton(u"导出转账清单"_s, AppButtonStyle{}, this);
    m_export->setSymbol(u"tablecells"_s);
    heading->addWidget(m_export, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    m_cardsSlot = new QVBoxLayout;
    m_cardsSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_cardsSlot);

    connect(m_export, &QAbstractButton::clicked, this, [this] { exportTransferList(); });
    connect(m_fundingLink, &QAbstractButton::clicked, this, [this] { openFundingReceipt(); });
    // Any of these store signals reruns refresh. refresh leaves the cards alone when the rows are
    // unchanged, so repeated signals do not disturb them.
    connect(&store, &WorkspaceStore::budgetsChanged, this, [this] { refresh(); });
    connect(&store, &WorkspaceStore::claimsChanged, this, [this] { refresh(); });
    connect(&store, &WorkspaceStore::membersChanged, this, [this] { refresh(); });
    connect(&store, &WorkspaceStore::changed, this, [this] { refresh(); });
    refresh();
}

const BatchPayoutPageMetrics &BatchPayoutPage::metrics()
{
    static const BatchPayoutPageMetrics m;
    return m;
}

std::optional<Budget> BatchPayoutPage::budget() const
{
    if (!m_store)
        return std::nullopt;
    // A linear search by id. The result is nullopt when the batch is no longer in the store or
    // there is no store.
    for (const Budget &budget : m_store->budgets())
        if (budget.id == m_budgetID)
            return budget;
    return std::nullopt;
}

QList<PayoutRow> BatchPayoutPage::rows() const
{
    const auto batch = budget();
    if (!batch || !m_store)
        return {};
    return PayoutIndex::of(*m_store)->payoutRows(*batch);
}

QString BatchPayoutPage::settledText() const
{
    int settled = 0;
    int withDue = 0;
    for (const PayoutRow &row : m_shownRows) {
        // Members with nothing due are left out of both counts. A member counts as settled once
        // rest is 0 or less, e.g. "3 / 5 人".
        if (!(row.due > Decimal(0)))
            continue;
        ++withDue;
        if (!(row.rest() > Decimal(0)))
            ++settled;
    }
    return QString::number(settled) + u" / "_s + QString::number(withDue) + u" 人"_s;
}

QString BatchPayoutPage::fundingText() const
{
    const auto batch = budget();
    if (!batch || !batch->fundingReceivedAmount)
        return u"尚未记录"_s;
    Decimal paidTotal(0);
    for (const PayoutRow &row : m_shownRows)
        paidTotal += row.paid;
    const Decimal received = *batch->fundingReceivedAmount;
    QString text = formatHKD(received);
    if (batch->fundingReceivedAt)
        text += u"，"_s + formatDate(*batch->fundingReceivedAt) + u" 到账"_s;
    // When more has been paid than received, the difference is shown as advanced: 1,000 received
    // against 1,500 paid adds 500.
    if (received < paidTotal)
        text += u"，已垫付 "_s + formatHKD(paidTotal - received);
    return text;
}

void BatchPayoutPage::refresh()
{
    const auto batch = budget();
    const QList<PayoutRow> current = rows();
    // Stored before the labels are set, because settledText and fundingText read m_shownRows.
    m_shownRows = current;
    Decimal dueTotal(0);
    Decimal paidTotal(0);
    bool outstanding = false;
    for (const PayoutRow &row : current) {
        dueTotal += row.due;
        paidTotal += row.paid;
        // Any row that still has money owed enables the export.
        outstanding = outstanding || row.rest() > Decimal(0);
    }
    PayoutProgressArguments summary;
    summary.used = paidTotal;
    // Left unset when nothing is due, so the summary has no limit to show.
    if (dueTotal > Decimal(0))
        summary.limit = dueTotal;
    summary.usedLabel = u"已发放"_s;
    summary.limitLabel = u"应发"_s;
    summary.remainingLabel = u"待发放"_s;
    summary.completeText = u"已全部发放"_s;
    summary.noLimitText = u"暂无应发"_s;
    m_summary->setArguments(summary);

    // The value is the label that valueLabel added after the title, which makes it the last one
    // found.
    m_settled->findChildren<PaletteLabel *>().last()->setText(settledText());
    auto *funding = m_funding->findChildren<PaletteLabel *>(Qt::FindDirectChildrenOnly).last();
    funding->setText(fundingText());
    const bool recorded = batch && batch->fundingReceivedAmount;
    // The secondary colour is used when no funding has been recorded, matching the placeholder
    // text.
    funding->setColorSource(
        roleColor(recorded ? PaletteRole::primaryText : PaletteRole::secondaryText));
    m_fundingLink->setText(recorded ? u"修改到账"_s : u"记录到账"_s);
    m_fundingLink->setAccessibleName(m_fundingLink->text());
    m_fundingLink->updateGeometry();

    static_cast<SectionHeading *>(m_membersHeading)
        ->setText(u"成员（"_s + QString::number(current.size()) + u"）"_s);
    m_export->setEnabled(outstanding);

    // The cards only change with the rows; rebuilding them would drop hover
    // and focus on every unrelated store change.
    if (m_cardsBuilt && m_shownCards == current)
        return;
    // The same payees with other figures (a payment recorded or undone):
    // the cards take them in place, so that the card whose sheet recorded
    // the payment is still there to take the focus back.
    if (m_grid && current.size() == m_shownCards.size() && current.size() == m_cards.size() &&
        std::equal(current.cbegin(), current.cend(), m_shownCards.cbegin(),
                   [](const PayoutRow &a, const PayoutRow &b) { return a.profile == b.profile; })) {
        m_shownCards = current;
        // m_cards holds guarded pointers, so a card that has already been destroyed is skipped.
        for (qsizetype i = 0; i < current.size(); ++i)
            if (m_cards.at(i))
                m_cards.at(i)->setRow(current.at(i));
        m_grid->updateGeometry();
        return;
    }
    m_shownCards = current;
    m_cards.clear();
    m_grid = nullptr;
    m_cardsBuilt = true;
    // Old widgets are deleted later rather than now, so none is destroyed while one of its own
    // signals may still be running.
    while (QLayoutItem *item = m_cardsSlot->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // With no rows, an empty-state panel takes the grid's place.
    if (current.isEmpty()) {
        auto *empty = new Panel(QString(), this);
        empty->setMinimumHeight(metrics().emptyMinimumHeight);
        empty->addWidget(new ContentUnavailableView(u"暂无应发款项"_s, u"banknote"_s,
                                                    u"本批还没有已通过的报销单。"_s, empty));
        m_cardsSlot->addWidget(empty);
        return;
    }
    auto *grid = new PayoutCardGrid(this);
    m_grid = grid;
    for (const PayoutRow &row : current) {
        auto *card = new PersonPayoutCard(row, {}, grid);
        // The row as the card shows it now, figures included.
        connect(card, &QAbstractButton::clicked, this, [this, card] { openPayout(card->row()); });
        m_cards.append(card);
        grid->addCard(card);
    }
    m_cardsSlot->addWidget(grid);
}

QList<PersonPayoutCard *> BatchPayoutPage::cards() const
{
    QList<PersonPayoutCard *> result;
    for (const QPointer<PersonPayoutCard> &card : m_cards)
        if (card)
            result.append(card);
    return result;
}

void BatchPayoutPage::exportTransferList()
{
    const auto batch = budget();
    if (!batch)
        return;
    // The export reads fresh rows from the store, not the rows the page last showed.
    const QByteArray data = TransferList::csv(rows());
    auto *run = TransferListExport::start(this, data, TransferList::suggestedFileName(batch->name));
    // The store may be gone by the time the export finishes; the guarded copy makes the failure
    // report skip it in that case.
    QPointer<WorkspaceStore> store = m_store;
    connect(run, &TransferListExport::finished, this, [this, store](bool written) {
        if (!written && store)
            store->setPersistenceError(TransferList::exportFailedText);
        // Emitted whether or not the file was written.
        emit transferListExported(written);
    });
}

void BatchPayoutPage::openPayout(const PayoutRow &row)
{
    if (m_store)
        PayoutSheet::present(*m_store, m_budgetID, row.profile, this);
}

void BatchPayoutPage::openFundingReceipt()
{
    const auto batch = budget();
    if (!batch || !m_store)
        return;
    // The suggested amount is the reported transferred total of this budget alone.
    const Decimal suggested = PayoutFigures::transferredReportedTotal(*m_store, {m_budgetID});
    FundingReceiptSheet::present(*m_store, *batch, suggested, this);
}
