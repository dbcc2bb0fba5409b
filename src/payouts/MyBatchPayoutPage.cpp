/*
 * Shows one member's payout for one batch: a progress panel of received against due with the date
 * the batch moved to payout, the approved claims that count toward it, and the member's payment
 * records. refresh runs on each store change signal. It rebuilds the panels only when the batch
 * switches between found and not found; otherwise it updates the existing widgets in place.
 * CountedClaimList wraps the shared claim list in a compact row style and replaces its rows only
 * when the claims differ. It also exposes each row to accessibility as one pressable button.
 */
#include "payouts/MyBatchPayoutPage.h"

#include "budgets/BudgetCards.h"
#include "claims/ClaimListModel.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "payouts/PayoutFigures.h"
#include "payouts/PayoutWidgets.h"
#include "store/WorkspaceStore.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// --- CountedClaimList ---

namespace {
// Payee, submission, budget and receipt parts are hidden, because countedClaims already fixes the
// payee and the batch; the document date is shown in compact rows.
ClaimRowOptions countedClaimRows()
{
    ClaimRowOptions options;
    options.showsPayee = false;
    options.showsSubmission = false;
    options.showsBudget = false;
    options.compact = true;
    options.showsDocumentDate = true;
    options.receipt = false;
    return options;
}
} // namespace

CountedClaimList::CountedClaimList(WorkspaceStore *store, QWidget *parent)
    : FittedClaimList(parent)
{
    setAccessibleName(u"计入应发的报销单"_s);
    auto *model = new ClaimListModel(store, countedClaimRows(), this);
    // These rows show nothing but the claim's own fields: they are made
    // again only when the claims differ, and a refresh that changed other
    // records leaves the keyboard's place in the list alone.
    model->setFollowsStore(false);
    setClaimModel(model);
    rowDelegate()->setDividers(ClaimRowDelegate::Dividers::betweenRows);
    // Space opens the row as Return does: the rows have no toggle to take it.
    setSpacePresses(true);
    // Each model reset refits the list to its rows; the call below fits it once at construction.
    connect(model, &QAbstractItemModel::modelReset, this, &FittedClaimList::fitToRows);
    fitToRows();
}

void CountedClaimList::setClaims(QList<Claim> claims)
{
    if (claims == claimModel()->claims())
        return;
    claimModel()->setClaims(std::move(claims));
}

const QList<Claim> &CountedClaimList::claims() const
{
    return claimModel()->claims();
}

QList<PaintedRowPart> CountedClaimList::accessibleParts(const QModelIndex &index) const
{
    QList<PaintedRowPart> parts = FittedClaimList::accessibleParts(index);
    ClaimListModel *model = claimModel();
    // An invalid index, or a row past the model's end, keeps only the base parts.
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return parts;
    // The row is one button named by what it shows.
    const ClaimRowContent &content = model->contentAt(index.row());
    // The spoken name joins the title, the date line and the amount with a full-width comma; an
    // empty date line is left out so no separator is doubled.
    QStringList texts{content.title};
    if (!content.dateLine.isEmpty())
        texts.append(content.dateLine);
    texts.append(content.amountText);
    PaintedRowPart open;
    open.role = QAccessible::Button;
    open.name = texts.join(u"，"_s);
    // The button's rect is the painted surface the delegate lays out for this row's content inside
    // its visual rect.
    open.rect = ClaimRowDelegate::layout(content, visualRect(index), content.code.has_value())
                    .surface.toAlignedRect();
    // The press can run after the list is gone, and the guarded pointer makes it do nothing then;
    // the const_cast exists only to build that pointer inside a const method.
    QPointer<CountedClaimList> self(const_cast<CountedClaimList *>(this));
    const int row = index.row();
    open.press = [self, row] {
        if (self)
            self->activateRow(row);
    };
    parts.prepend(std::move(open));
    return parts;
}

// --- MyBatchPayoutPage ---

MyBatchPayoutPage::MyBatchPayoutPage(WorkspaceStore &store, const QUuid &budgetID,
                                     const QString &backTitle, std::function<void()> back,
                                     QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_budgetID(budgetID)
    , m_backTitle(backTitle)
    , m_back(std::move(back))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(24);
    m_heading = new PageHeading({}, this);
    m_column->addWidget(m_heading);
    // All three store signals run refresh, which usually only pushes new values into widgets
    // already built.
    connect(&store, &WorkspaceStore::changed, this, [this] { refresh(); });
    connect(&store, &WorkspaceStore::budgetsChanged, this, [this] { refresh(); });
    connect(&store, &WorkspaceStore::claimsChanged, this, [this] { refresh(); });
    refresh();
}

QList<Claim> MyBatchPayoutPage::countedClaims(const WorkspaceStore &store, const QUuid &budgetID,
                                              const QUuid &payeeID)
{
    // A claim counts only when it is in this batch, is paid to this payee and is approved.
    QList<Claim> claims;
    for (const Claim &claim : store.claims())
        if (claim.budgetID == budgetID && claim.payee.accountID == payeeID &&
            claim.status == ClaimStatus::approved)
            claims.append(claim);
    std::stable_sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
        return a.submittedAt.value_or(a.documentDate) < b.submittedAt.value_or(b.documentDate);
    });
    return claims;
}

QString MyBatchPayoutPage::transferText() const
{
    // m_transfer is null before the found panels exist and while the not-found panel shows; the
    // text is then empty.
    return m_transfer ? static_cast<PaletteLabel *>(m_transfer)->text() : QString();
}

void MyBatchPayoutPage::refresh()
{
    if (!m_store)
        return;
    const WorkspaceStore &store = *m_store;
    const QUuid me = store.profile().accountID;
    std::optional<MyBatchPayout> entry;
    // The batch is looked up among the current member's payout batches. A batch that is not among
    // them leaves entry empty, and the page shows its not-found panel.
    for (const MyBatchPayout &candidate : PayoutIndex::of(store)->myBatchPayouts(me))
        if (candidate.budget.id == m_budgetID) {
            entry = candidate;
            break;
        }
    m_found = entry.has_value();

    PageHeadingArguments heading;
    heading.backTitle = m_backTitle;
    heading.back = m_back;
    if (entry) {
        auto [title, notes] = budgetHeadingTitle(entry->budget, store);
        heading.title = title;
        heading.notes = notes;
        heading.titleStyle = HeadingTitleStyle::budget;
    } else {
        heading.title = u"我的到账"_s;
    }
    // The heading is set on every refresh, so the title follows changes to the batch even when the
    // panels stay.
    m_heading->setArguments(std::move(heading));

    // Panels are torn down and rebuilt only when the found state flips. m_builtFound starts empty,
    // so the first refresh always builds. Later refreshes reuse the same widgets, which keeps the
    // claim list's keyboard place.
    if (m_builtFound != m_found) {
        m_builtFound = m_found;
        // Index 0 is the heading and stays; every later item, the stretch included, is taken out,
        // and its widgets are deleted once control returns to the event loop.
        while (m_column->count() > 1) {
            QLayoutItem *item = m_column->takeAt(1);
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        // These pointers are cleared so the accessors never hand out widgets that are scheduled
        // for deletion.
        m_progress = nullptr;
        m_transfer = nullptr;
        m_claims = nullptr;
        m_records = nullptr;
        if (!m_found) {
            auto *empty = new Panel(QString(), this);
            empty->addWidget(new ContentUnavailableView(u"找不到这一批的到账信息"_s, u"banknote"_s,
                                                        QString(), empty));
            m_column->addWidget(empty);
            m_column->addStretch(1);
            return;
        }
        auto *progress = new Panel(u"到账进度"_s, this);
        m_progress = new PayoutProgressSummary({}, progress);
        progress->addWidget(m_progress);
        m_transfer = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText), uiFont(12),
                                      TextWrap::wrap, progress);
        progress->addWidget(m_transfer);
        m_column->addWidget(progress);
        auto *claims = new Panel(u"计入应发的报销单"_s, this);
        m_claims = new CountedClaimList(m_store, claims);
        connect(m_claims, &ClaimListView::openClaimRequested, this,
                &MyBatchPayoutPage::openClaimRequested);
        claims->addWidget(m_claims);
        m_column->addWidget(claims);
        auto *records = new Panel(u"到账记录"_s, this);
        m_records = new PayoutRecordList({}, false, records);
        records->addWidget(m_records);
        m_column->addWidget(records);
        m_column->addStretch(1);
    }
    // m_found follows entry, so past this point the found panels exist and the pointers used below
    // are set.
    if (!entry)
        return;
    PayoutProgressArguments figures;
    figures.used = entry->received;
    figures.limit = entry->due;
    figures.usedLabel = u"已到账"_s;
    figures.limitLabel = u"应到账"_s;
    figures.remainingLabel = u"待到账"_s;
    figures.completeText = u"已全部到账"_s;
    m_progress->setArguments(figures);
    // When the batch has no transfer date, the label is set to empty.
    static_cast<PaletteLabel *>(m_transfer)
        ->setText(entry->budget.transferredToPayoutAt
                      ? u"转入待发放 "_s + formatDate(*entry->budget.transferredToPayoutAt)
                      : QString());
    m_claims->setClaims(countedClaims(store, m_budgetID, me));
    QList<PayoutRecord> records;
    // Only this member's payouts are listed, newest first; stable_sort keeps store order among
    // payouts of the same date.
    for (const Payout &payout : entry->budget.payouts)
        if (payout.payeeID == me)
            records.append(PayoutRecord{payout, entry->budget.name, std::nullopt});
    std::stable_sort(
        records.begin(), records.end(),
        [](const PayoutRecord &a, const PayoutRecord &b) { return a.payout.date > b.payout.date; });
    m_records->setRecords(records);
}
