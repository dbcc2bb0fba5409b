/*
 * Builds the sheet that records or clears the amount and date received for one batch, and writes
 * the change to the store. The constructor lays out the header, the amount field, the date picker
 * and the footer. save checks the typed amount first, while clear skips that check. Both then lock
 * the form through setBusy and call the coroutine run, which applies one change to the budget
 * through the store's updateBudget. Success accepts the sheet; failure shows an error line and
 * unlocks the form, and m_busy turns away presses while a write is in flight.
 */
#include "payouts/FundingReceiptSheet.h"

#include "model/Formatters.h"
#include "store/StoreGroupLookup.h"
#include "store/WorkspaceStore.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FundingReceiptSheet::FundingReceiptSheet(WorkspaceStore &store, Budget budget,
                                         const Decimal &suggested, QWidget *parent)
    : SheetDialog(parent)
    , m_store(&store)
    , m_budget(std::move(budget))
{
    const FundingReceiptSheetMetrics &m = metrics();
    setWindowTitle(u"记录上级到账"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetNoConstraint);

    EditorHeaderArguments header;
    header.title = u"记录上级到账"_s;
    header.budget = m_budget;
    header.groupOfBudget = budgetGroupLookup(&store);
    column->addWidget(new EditorHeader(header, this));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    body->setSpacing(m.spacing);
    // The field starts from the amount already recorded; only a batch with no recorded amount
    // starts from the suggested figure.
    const Decimal initial = m_budget.fundingReceivedAmount.value_or(suggested);
    m_amount =
        new ProfileField(u"到账金额（港币）"_s, initial.toString(), true, std::nullopt, this);
    body->addWidget(m_amount);
    // Likewise the date starts from the recorded day, else from today.
    m_date = new AppDatePicker(u"到账日期"_s, m_budget.fundingReceivedAt.value_or(Clock::now()),
                               std::nullopt, false, this);
    m_date->setAccessibleName(u"到账日期"_s);
    body->addWidget(new FormField(u"到账日期"_s, m_date, this));
    column->addLayout(body);
    column->addStretch(1);

    EditorFooterArguments footer;
    footer.buttonTitle = u"保存"_s;
    // The clearing button is added only when an amount is recorded, so a batch with nothing
    // recorded has no leading action.
    if (m_budget.fundingReceivedAmount) {
        footer.leadingTitle = u"清除记录"_s;
        footer.leadingAction = [this] {
            clear();
        };
    }
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        save();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);

    // The field error is checked on every keystroke, but while m_showsErrors is false (before the
    // first save) typing shows no error.
    connect(m_amount, &ProfileField::textChanged, this, [this] { refreshFieldError(); });
    // Sizes the sheet to its content at the fixed width; error lines change that height, so
    // refreshFieldError and setError size it again.
    fitHeightToContent(m.width);
}

const FundingReceiptSheetMetrics &FundingReceiptSheet::metrics()
{
    static const FundingReceiptSheetMetrics m;
    return m;
}

FundingReceiptSheet *FundingReceiptSheet::present(WorkspaceStore &store, const Budget &budget,
                                                  const Decimal &suggested, QWidget *parent)
{
    // The sheet is parented to the top-level window of the given widget, or has no parent when
    // none is given.
    auto *sheet =
        new FundingReceiptSheet(store, budget, suggested, parent ? parent->window() : nullptr);
    sheet->open();
    return sheet;
}

QString FundingReceiptSheet::amountText() const
{
    return m_amount->text();
}

void FundingReceiptSheet::setAmountText(const QString &text)
{
    m_amount->setText(text);
}

Date FundingReceiptSheet::date() const
{
    return m_date->selection();
}

void FundingReceiptSheet::setDate(const Date &date)
{
    m_date->setSelection(date);
}

std::optional<Decimal> FundingReceiptSheet::entered() const
{
    // Thousands separators are removed before parsing, so "1,234.50" is read as 1234.50; an empty
    // result marks the text invalid.
    QString text = m_amount->text();
    text.remove(u',');
    return parseAmount(text, 2);
}

void FundingReceiptSheet::refreshFieldError()
{
    // No error shows before a save attempt; from then on the line tracks validity as the user
    // types.
    const bool invalid = m_showsErrors && !entered();
    m_amount->setError(invalid ? std::optional(invalidAmountText) : std::nullopt);
    fitHeightToContent(metrics().width);
}

void FundingReceiptSheet::save()
{
    // A press during a write is ignored, so a double press cannot start a second update.
    if (m_busy)
        return;
    // From this press on, the field shows its own error as well as the footer line set below.
    m_showsErrors = true;
    refreshFieldError();
    const auto amount = entered();
    if (!amount) {
        setError(invalidAmountText);
        return;
    }
    setBusy(true);
    run(amount);
}

void FundingReceiptSheet::clear()
{
    // Clearing skips validation: whatever is typed, run gets no amount and removes both the amount
    // and the date.
    if (m_busy)
        return;
    setBusy(true);
    run(std::nullopt);
}

QCoro::Task<> FundingReceiptSheet::run(std::optional<Decimal> amount)
{
    // The sheet or the store can be destroyed while the update is awaited; these guarded pointers
    // are checked after resuming.
    QPointer<FundingReceiptSheet> self(this);
    QPointer<WorkspaceStore> store = m_store;
    // The date is read before suspending, so the value written is the one shown at the time of the
    // press.
    const Date date = m_date->selection();
    bool saved = false;
    if (store) {
        std::function<void(Budget &)> change = [amount, date](Budget &budget) {
            budget.fundingReceivedAmount = amount;
            // A date is kept only together with an amount, so clearing the amount also clears the
            // date.
            budget.fundingReceivedAt = amount ? std::optional(date) : std::nullopt;
        };
        saved = co_await store->updateBudget(m_budget.id, std::move(change));
    }
    // If the sheet was destroyed during the await, no member may be touched, so the coroutine ends
    // here.
    if (!self)
        co_return;
    if (saved) {
        accept();
        co_return;
    }
    // A missing store also counts as a failure; the store's persistence error is shown when there
    // is one, else a generic retry line.
    setError(store && store->persistenceError() ? *store->persistenceError()
                                                : u"保存失败，请重试。"_s);
    setBusy(false);
}

void FundingReceiptSheet::setBusy(bool busy)
{
    m_busy = busy;
    // While busy, the sheet cannot be dismissed and both inputs are disabled, so the values being
    // written stay as shown until the write ends.
    setDismissible(!busy);
    m_footer->setBusy(busy);
    DisabledFocus::setPartEnabled(m_amount, !busy);
    DisabledFocus::setPartEnabled(m_date, !busy);
}

void FundingReceiptSheet::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(m_error);
    fitHeightToContent(metrics().width);
}
