/*
 * A modal sheet records payments to one payee in one batch; PayeeClaimLines is its list of that
 * payee's approved claims. The constructor builds a header, payee details, a figures panel fed by
 * PayoutIndex, a form for amount, date and reference, and a payments list with an undo link per
 * row. refresh() re-reads the store on every store signal and rebuilds only the claims or payments
 * whose data changed. record() and undo() start coroutines that edit the batch's payouts through
 * updateBudget. A counter in setBusy keeps the sheet undismissible while any of them runs, and a
 * successful record closes the sheet.
 */
#include "payouts/PayoutSheet.h"

#include "claims/ClaimPanels.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "payouts/PayoutFigures.h"
#include "payouts/PayoutWidgets.h"
#include "store/StoreGroupLookup.h"
#include "store/WorkspaceStore.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/MonospacedDigits.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"
#include "ui/Symbol.h"
#include "ui/TextLink.h"
#include "ui/TextSelection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shown when a save or undo fails and the store gives no persistenceError of its own.
const QString saveFailedText = u"保存失败，请重试。"_s;
const QString undoFailedText = u"撤销失败，请重试。"_s;

// Amounts whose digits line up from row to row and do not jump while typed.
QFont payoutDigitsFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    return withMonospacedDigits(uiFont(pixelSize, weight));
}

// Falls back to deleted budgets, so a removed batch still has a heading. nullopt when neither list
// holds the id.
std::optional<Budget> headingBatch(const WorkspaceStore &store, const QUuid &budgetID)
{
    for (const Budget &budget : store.budgets())
        if (budget.id == budgetID)
            return budget;
    for (const Budget &budget : store.deletedBudgets())
        if (budget.id == budgetID)
            return budget;
    return std::nullopt;
}

} // namespace

// --- PayeeClaimLines ---

PayeeClaimLines::PayeeClaimLines(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// An equal list keeps the existing rows, so refreshing on every store signal rebuilds nothing.
// Otherwise every row is removed and built again.
void PayeeClaimLines::setClaims(QList<Claim> claims)
{
    if (claims == m_claims)
        return;
    m_claims = std::move(claims);
    // Empties the layout from the front. deleteLater defers each widget's deletion to the event
    // loop rather than deleting it at once.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const PayoutSheetMetrics &m = PayoutSheet::metrics();
    const QFont font = uiFont(m.rowPixelSize);
    for (const Claim &claim : std::as_const(m_claims)) {
        auto *row = new QWidget(this);
        row->setFixedHeight(m.claimRowHeight);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // The category label takes the stretch, and the amount column has a fixed width, so
        // amounts line up from row to row.
        line->addWidget(new PaletteLabel(resolvedCategory(claim),
                                         roleColor(PaletteRole::primaryText), font,
                                         TextWrap::singleLine, row),
                        1);
        // The effective amount, marked where the allowance took some off.
        auto *amountColumn = new QWidget(row);
        amountColumn->setFixedWidth(m.amountColumnWidth);
        auto *amountLine = new QHBoxLayout(amountColumn);
        amountLine->setContentsMargins(0, 0, 0, 0);
        amountLine->setSpacing(4);
        amountLine->addStretch(1);
        const Decimal effective = effectiveHKDAmount(claim);
        // For example, a HK$500 claim whose effective amount is 400 shows the orange triangle
        // beside 400.
        if (effective < claim.hkdAmount())
            amountLine->addWidget(new SymbolView(
                u"exclamationmark.triangle.fill"_s, [] { return Palette::systemOrange(); },
                symbolExtent(m.rowPixelSize), amountColumn));
        amountLine->addWidget(
            new PaletteLabel(formatHKD(effective), roleColor(PaletteRole::primaryText),
                             payoutDigitsFont(m.rowPixelSize), TextWrap::singleLine, amountColumn));
        line->addWidget(amountColumn);
        m_rows->addWidget(row);
    }
    // Applied again because the rows are new widgets.
    makeTextsSelectable(this);
    updateGeometry();
}

// --- PayoutSheet ---

PayoutSheet::PayoutSheet(WorkspaceStore &store, const QUuid &budgetID, PayeeProfile payee,
                         QWidget *parent)
    : SheetDialog(parent)
    , m_store(&store)
    , m_budgetID(budgetID)
    , m_payee(std::move(payee))
{
    const PayoutSheetMetrics &m = metrics();
    setWindowTitle(fullName(m_payee));
    setAccessibleName(u"发放"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    EditorHeaderArguments header;
    header.title = fullName(m_payee);
    // Looked up once, so the header does not follow later renames.
    header.budget = headingBatch(store, budgetID);
    header.groupOfBudget = budgetGroupLookup(&store);
    column->addWidget(new EditorHeader(header, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    ScrollablePage::styleScrollBar(scroll->verticalScrollBar());
    // The sheet paints the page background behind the body.
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    content->setSpacing(m.spacing);
    // Built once from the payee passed in; later profile changes do not reach it.
    auto *payeePanel = new PayeeDetailsPanel(m_payee, body);
    content->addWidget(payeePanel);

    auto *owed = new Panel(u"本批款项"_s, body);
    PayoutProgressArguments figures;
    figures.usedLabel = u"已发"_s;
    figures.limitLabel = u"应发"_s;
    figures.remainingLabel = u"待发"_s;
    figures.noLimitText = u"暂无应发"_s;
    // Only labels here; refreshAmountState sets the figures.
    m_figures = new PayoutProgressSummary(figures, owed);
    owed->addWidget(m_figures);
    owed->addWidget(new Divider(owed));
    m_claimLines = new PayeeClaimLines(owed);
    owed->addWidget(m_claimLines);
    content->addWidget(owed);

    auto *pay = new Panel(u"发放"_s, body);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(m.columnSpacing);
    grid->setVerticalSpacing(m.rowSpacing);
    auto *amountRow = new QWidget(pay);
    auto *amountLine = new QHBoxLayout(amountRow);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->setSpacing(m.amountSpacing);
    amountLine->addWidget(new PaletteLabel(u"HK$"_s, roleColor(PaletteRole::secondaryText),
                                           uiFont(textStyles().body), TextWrap::singleLine,
                                           amountRow));
    m_amount = new UniformTextField(amountRow);
    m_amount->setFont(payoutDigitsFont(InputFieldSurface::metrics().fontPixelSize));
    m_amount->setAccessibleName(u"本次金额（港币）"_s);
    amountLine->addWidget(m_amount, 1);
    m_fillAll = new TextLink(u"全部待发"_s, amountRow);
    m_fillAll->setFont(uiFont(m.linkPixelSize));
    amountLine->addWidget(m_fillAll);
    m_amountField = new FormField(u"本次金额"_s, amountRow, pay);
    m_amountField->setRequired(true);
    grid->addWidget(m_amountField, 0, 0, Qt::AlignTop);

    // The payment date starts at today.
    m_date = new AppDatePicker(u"发放日期"_s, Clock::now(), std::nullopt, false, pay);
    m_date->setAccessibleName(u"发放日期"_s);
    grid->addWidget(new FormField(u"发放日期"_s, m_date, pay), 0, 1, Qt::AlignTop);
    // Optional; record() trims it before saving.
    m_reference = new ProfileField(u"FPS 参考号（选填）"_s, QString(), false, std::nullopt, pay);
    grid->addWidget(m_reference, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    pay->addLayout(grid);
    SymbolLabelParts warning;
    warning.symbol = u"exclamationmark.circle"_s;
    warning.color = [] {
        return Palette::systemOrange();
    };
    warning.font = uiFont(m.warningPixelSize);
    m_warning = new SymbolLabel(warning, pay);
    pay->addWidget(m_warning);
    content->addWidget(pay);

    auto *payments = new Panel(u"发放记录"_s, body);
    // Only a payee with payments in the batch has the panel.
    payments->hide();
    m_paymentsPanel = payments;
    m_paymentsRows = new QVBoxLayout;
    m_paymentsRows->setSpacing(0);
    payments->addLayout(m_paymentsRows);
    content->addWidget(payments);
    content->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    EditorFooterArguments footer;
    footer.buttonTitle = u"记录发放"_s;
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        record();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);
    // The sheet has a fixed size; the body scrolls instead of the sheet growing.
    setFixedSize(m.size);

    // Prefilled once, on opening, with what is still to pay.
    if (paid() < due())
        m_amount->setText((due() - paid()).toString());

    // Typing changes only the figures and warnings, so the claims and payments are left alone.
    connect(m_amount, &QLineEdit::textChanged, this, [this] { refreshAmountState(); });
    // Fills in what is still to pay; it does nothing when nothing is outstanding, which matches
    // the disabled state refreshAmountState gives the link.
    connect(m_fillAll, &QAbstractButton::clicked, this, [this] {
        const Decimal outstanding = due() - paid();
        if (outstanding > Decimal(0))
            m_amount->setText(outstanding.toString());
    });
    // Refreshes on either store signal. Repeated refreshes are cheap because claims and payments
    // are compared before any rebuild.
    connect(&store, &WorkspaceStore::changed, this, [this] { refresh(); });
    connect(&store, &WorkspaceStore::budgetsChanged, this, [this] { refresh(); });
    // The first refresh fills the figures, the claim lines and the payments.
    refresh();
    // Names, numbers and amounts are typed into a banking app from here.
    makeTextsSelectable(payeePanel);
    makeTextsSelectable(owed);
    makeTextsSelectable(m_warning);
}

const PayoutSheetMetrics &PayoutSheet::metrics()
{
    static const PayoutSheetMetrics m;
    return m;
}

PayoutSheet *PayoutSheet::present(WorkspaceStore &store, const QUuid &budgetID,
                                  const PayeeProfile &payee, QWidget *parent)
{
    // Parented to the parent's window rather than to the widget itself. open() returns at once and
    // the sheet is handed back.
    auto *sheet = new PayoutSheet(store, budgetID, payee, parent ? parent->window() : nullptr);
    sheet->open();
    return sheet;
}

QString PayoutSheet::amountText() const
{
    return m_amount->text();
}

void PayoutSheet::setAmountText(const QString &text)
{
    m_amount->setText(text);
}

// Commas are stripped first, so "1,200.50" is read as 1200.50.
std::optional<Decimal> PayoutSheet::entered() const
{
    QString text = m_amount->text();
    text.remove(u',');
    return parseAmount(text, 2);
}

// Zero for an unreadable or non-positive entry, so the pending figure never goes negative.
Decimal PayoutSheet::thisPayment() const
{
    const auto amount = entered();
    return amount && *amount > Decimal(0) ? *amount : Decimal(0);
}

// Zero once the store is gone. Reads through the cached index, so calling it several times per
// refresh does not rescan claims.
Decimal PayoutSheet::due() const
{
    return m_store ? PayoutIndex::of(*m_store)->due(m_budgetID, m_payee.accountID) : Decimal(0);
}

Decimal PayoutSheet::paid() const
{
    return m_store ? PayoutIndex::of(*m_store)->received(m_budgetID, m_payee.accountID)
                   : Decimal(0);
}

// Uses only the first budget with the id, as the index does, and shows the newest payment first.
QList<Payout> PayoutSheet::payments() const
{
    QList<Payout> result;
    if (!m_store)
        return result;
    for (const Budget &budget : m_store->budgets()) {
        if (budget.id != m_budgetID)
            continue;
        for (const Payout &payout : budget.payouts)
            if (payout.payeeID == m_payee.accountID)
                result.append(payout);
        break;
    }
    PayoutFigures::sortNewestFirst(result);
    return result;
}

QList<Claim> PayoutSheet::approvedClaims() const
{
    QList<Claim> result;
    if (!m_store)
        return result;
    for (const Claim &claim : m_store->claims())
        if (claim.budgetID == m_budgetID && claim.payee.accountID == m_payee.accountID &&
            claim.status == ClaimStatus::approved)
            result.append(claim);
    // Oldest submission first, an unsubmitted claim counting as the oldest;
    // ties by id text.
    std::stable_sort(result.begin(), result.end(), [](const Claim &a, const Claim &b) {
        // -1e300 puts an unsubmitted claim before any real time.
        const double at = a.submittedAt ? a.submittedAt->secondsSinceReferenceDate() : -1e300;
        const double bt = b.submittedAt ? b.submittedAt->secondsSinceReferenceDate() : -1e300;
        if (at != bt)
            return at < bt;
        return a.id.toString(QUuid::WithoutBraces).toUpper() <
               b.id.toString(QUuid::WithoutBraces).toUpper();
    });
    return result;
}

// Outstanding is clamped at zero. Due 100, paid 30, entry 100 warns of 70 over. Due 100, paid 120,
// entry 50 warns of the whole 50.
QString PayoutSheet::overpayWarning() const
{
    const auto amount = entered();
    const Decimal outstanding = std::max(due() - paid(), Decimal(0));
    if (!amount || !(*amount > outstanding))
        return QString();
    return u"超出待发金额 "_s + formatHKD(*amount - outstanding) + u"，将记为多发。"_s;
}

// The limit is left unset when nothing is due, so the summary shows "暂无应发". completeText depends
// on whether the current entry would pay anything.
void PayoutSheet::refreshAmountState()
{
    const Decimal dueNow = due();
    const Decimal paidNow = paid();
    PayoutProgressArguments figures;
    figures.used = paidNow;
    if (dueNow > Decimal(0))
        figures.limit = dueNow;
    figures.pending = thisPayment();
    figures.usedLabel = u"已发"_s;
    figures.limitLabel = u"应发"_s;
    figures.remainingLabel = u"待发"_s;
    figures.noLimitText = u"暂无应发"_s;
    figures.completeText = thisPayment() > Decimal(0) ? u"本次后全部发清"_s : u"已全部发清"_s;
    m_figures->setArguments(figures);

    m_fillAll->setEnabled(dueNow - paidNow > Decimal(0));
    const auto amount = entered();
    // The field error appears only once record() has set m_showsErrors, so an empty field on
    // opening is not flagged.
    const bool invalid = !amount || !(*amount > Decimal(0));
    m_amountField->setError(m_showsErrors && invalid ? std::optional(invalidAmountText)
                                                     : std::nullopt);
    const QString warning = overpayWarning();
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
}

void PayoutSheet::refresh()
{
    refreshAmountState();
    m_claimLines->setClaims(approvedClaims());
    const QList<Payout> list = payments();
    // Unchanged payments keep their rows, so focus on an undo link survives unrelated store
    // changes.
    if (list != m_shownPayments)
        rebuildPayments(list);
}

// m_undoLinks is rebuilt in list order, so link i always belongs to the i-th shown payment; undo's
// focus handling relies on this.
void PayoutSheet::rebuildPayments(const QList<Payout> &list)
{
    m_shownPayments = list;
    m_undoLinks.clear();
    while (QLayoutItem *item = m_paymentsRows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The panel is shown only when the batch has payments to this payee.
    m_paymentsPanel->setVisible(!list.isEmpty());
    const PayoutSheetMetrics &m = metrics();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Payout &payout = list.at(i);
        auto *row = new QWidget(m_paymentsPanel);
        row->setMinimumHeight(m.claimRowHeight + 8);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new PaletteLabel(formatDate(payout.date),
                                         roleColor(PaletteRole::primaryText),
                                         uiFont(m.rowPixelSize), TextWrap::singleLine, row));
        if (!payout.reference.isEmpty())
            line->addWidget(new PaletteLabel(u"参考号 "_s + payout.reference,
                                             roleColor(PaletteRole::secondaryText),
                                             uiFont(m.rowPixelSize), TextWrap::singleLine, row));
        line->addStretch(1);
        line->addWidget(new PaletteLabel(
            formatHKD(payout.amount), roleColor(PaletteRole::primaryText),
            payoutDigitsFont(m.rowPixelSize, QFont::Medium), TextWrap::singleLine, row));
        auto *undoLink = new TextLink(u"撤销"_s, row);
        undoLink->setFont(uiFont(m.rowPixelSize));
        undoLink->setAccessibleName(u"撤销"_s);
        const QUuid id = payout.id;
        // Captures the payout id, not the row index, so undo removes that payment even if the list
        // changes meanwhile.
        connect(undoLink, &QAbstractButton::clicked, this, [this, id] { undo(id); });
        line->addWidget(undoLink);
        m_undoLinks.append(undoLink);
        m_paymentsRows->addWidget(row);
        // Dividers go only between rows, never after the last one.
        if (i + 1 < list.size())
            m_paymentsRows->addWidget(new Divider(m_paymentsPanel));
    }
    makeTextsSelectable(m_paymentsPanel);
}

// Only record checks m_busy; undo may start while other work runs.
void PayoutSheet::record()
{
    if (m_busy)
        return;
    m_showsErrors = true;
    // Refreshed right away so the field error appears on this press.
    refreshAmountState();
    const auto amount = entered();
    if (!amount || !(*amount > Decimal(0))) {
        setError(invalidAmountText);
        return;
    }
    Payout payout;
    // A fresh id for each payment, so undo can remove exactly this one.
    payout.id = QUuid::createUuid();
    payout.payeeID = m_payee.accountID;
    payout.amount = *amount;
    payout.date = m_date->selection();
    payout.reference = m_reference->text().trimmed();
    // The busy count goes up before the coroutine starts; runRecord brings it down again on
    // failure.
    setBusy(true);
    runRecord(std::move(payout));
}

void PayoutSheet::undo(const QUuid &payoutID)
{
    // Also while another record or undo runs: the store decides whether a
    // second change may start (signed in, it refuses one during a save).
    // Rebuilt once the payment is gone, the pressed link would hand its
    // focus on down the sheet, to "记录发放" in the end: it goes back to
    // the link now in its place instead, else to the amount.
    int focusedLink = -1;
    bool focusShown = false;
    // Notes which undo link had focus, and whether that focus was visible, before the rebuild
    // destroys the links.
    for (qsizetype i = 0; i < m_undoLinks.size(); ++i)
        if (m_undoLinks.at(i)->hasFocus()) {
            focusedLink = int(i);
            focusShown = m_undoLinks.at(i)->hasVisibleFocus();
        }
    setBusy(true);
    runUndo(payoutID, focusedLink, focusShown);
}

QCoro::Task<> PayoutSheet::runRecord(Payout payout)
{
    // The sheet or store may be destroyed during the await; both are held as QPointer and checked
    // afterwards.
    QPointer<PayoutSheet> self(this);
    QPointer<WorkspaceStore> store = m_store;
    bool saved = false;
    if (store) {
        std::function<void(Budget &)> change = [payout](Budget &budget) {
            budget.payouts.append(payout);
        };
        saved = co_await store->updateBudget(m_budgetID, std::move(change));
    }
    if (!self)
        co_return;
    // On success the sheet closes without lowering the busy count.
    if (saved) {
        accept();
        co_return;
    }
    // On failure the store's own error is preferred. Lowering the busy count lets the user try
    // again.
    setError(store && store->persistenceError() ? *store->persistenceError() : saveFailedText);
    setBusy(false);
}

QCoro::Task<> PayoutSheet::runUndo(QUuid payoutID, int focusedLink, bool focusShown)
{
    QPointer<PayoutSheet> self(this);
    QPointer<WorkspaceStore> store = m_store;
    bool saved = false;
    if (store) {
        // An id no longer in the batch removes nothing.
        std::function<void(Budget &)> change = [payoutID](Budget &budget) {
            budget.payouts.removeIf([&](const Payout &p) { return p.id == payoutID; });
        };
        saved = co_await store->updateBudget(m_budgetID, std::move(change));
    }
    if (!self)
        co_return;
    if (!saved)
        setError(store && store->persistenceError() ? *store->persistenceError() : undoFailedText);
    // The count goes down whether or not the undo was saved.
    setBusy(false);
    // Focus goes to the link at the same index, clamped to the last one. With three links and the
    // third pressed, two remain and focus goes to the second. With none left it goes to the amount
    // field. TabFocusReason restores a visible focus ring.
    if (focusedLink >= 0) {
        QWidget *next =
            m_undoLinks.isEmpty()
                ? static_cast<QWidget *>(m_amount)
                : m_undoLinks.at(std::min<qsizetype>(focusedLink, m_undoLinks.size() - 1));
        next->setFocus(focusShown ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
}

// Counts running records and undos, never going below zero. For example, a record running (1) and
// an undo started (2): if the store refuses the undo the count drops to 1, and the sheet stays
// busy until the record is answered.
void PayoutSheet::setBusy(bool busy)
{
    // An undo refused while a record still saves leaves the sheet busy
    // until the record is answered too.
    m_running = std::max(0, m_running + (busy ? 1 : -1));
    m_busy = m_running > 0;
    // The sheet cannot be dismissed while anything is saving.
    setDismissible(!m_busy);
    m_footer->setBusy(m_busy);
}

// The error is kept and passed to the footer for display.
void PayoutSheet::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(m_error);
}
