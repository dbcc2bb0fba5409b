/*
 * Moves a batch's approved claims into payout with the amount actually reported, and finds a claim
 * inside one batch by its code. The sheet builds its header, form and footer once, from the
 * arguments. The footer's save runs confirm, which checks the amount, asks BatchTransfer::refusal
 * whether the batch may still go, and then starts runTransfer. runTransfer locks the sheet while
 * the store call runs, then accepts on success or reopens it with an error. FindClaimField pairs a
 * frameless line edit with an arrow button; Return or the button runs lookUp, and a miss paints
 * the border red until the text changes.
 */
#include "reporting/TransferToPayoutSheet.h"

#include "model/Formatters.h"
#include "store/BatchTransfer.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"
#include "ui/Symbol.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// --- TransferToPayoutSheet ---

namespace {

// Builds one warning row in the system orange at callout size; the colour is handed over as a
// callable rather than a fixed value.
SymbolLabel *orangeLine(const QString &symbol, const QString &text, QWidget *parent)
{
    SymbolLabelParts parts;
    parts.symbol = symbol;
    parts.text = text;
    parts.color = [] {
        return Palette::systemOrange();
    };
    parts.font = uiFont(TransferToPayoutSheet::metrics().calloutPixelSize);
    return new SymbolLabel(parts, parent);
}

} // namespace

// The form's text and warnings are fixed here from the arguments. A batch that changes later is
// caught only by confirm's refusal check, not by redrawn rows.
TransferToPayoutSheet::TransferToPayoutSheet(WorkspaceStore *store,
                                             TransferToPayoutArguments arguments, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_arguments(std::move(arguments))
{
    const TransferToPayoutSheetMetrics &m = metrics();
    const QString title = m_arguments.budget.name + u" 转入待发放"_s;
    setWindowTitle(title);
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The layout does not size the dialog; its height comes from the fitHeightToContent calls at
    // the fixed metric width.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    EditorHeaderArguments header;
    header.title = title;
    // For example, a claimCount of 3 gives a subtitle that starts "3 张已通过的报销单，应发合计 ", followed by
    // the formatted payout total.
    header.subtitle = QString::number(m_arguments.claimCount) + u" 张已通过的报销单，应发合计 "_s +
                      formatHKD(m_arguments.payoutTotal);
    column->addWidget(new EditorHeader(header, this));

    auto *form = new QVBoxLayout;
    form->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    form->setSpacing(m.spacing);
    m_field =
        new ProfileField(u"本批上报金额（港币）"_s, m_arguments.amount, true, std::nullopt, this);
    form->addWidget(m_field);
    form->addWidget(new PaletteLabel(
        u"填写实际向上级上报的金额，默认是上报单据的合计。之后批次的上报上限会扣除这笔金额。"_s,
        roleColor(PaletteRole::secondaryText), uiFont(m.captionPixelSize), TextWrap::wrap, this));
    form->addWidget(new PaletteLabel(
        u"转入后，本批全部已通过的报销单都会计入成员的应发金额；成员不能再删除这些单据。在开始发放之前可以撤销。"_s,
        roleColor(PaletteRole::primaryText), uiFont(m.calloutPixelSize), TextWrap::wrap, this));
    // Shown only when part of the face total is not payable. For example, an approvedTotal of 1200
    // and a payoutTotal of 1000 give a line naming the 200 that stays out of payout.
    if (m_arguments.payoutTotal < m_arguments.approvedTotal)
        form->addWidget(
            orangeLine(u"exclamationmark.triangle"_s,
                       u"其中超出个人额度的 "_s +
                           formatHKD(m_arguments.approvedTotal - m_arguments.payoutTotal) +
                           u" 不转入待发放，无需发给成员。"_s,
                       this));
    // Any claim still awaiting changes adds this second warning; zero shows nothing.
    if (m_arguments.awaitingChanges >= 1)
        form->addWidget(
            orangeLine(u"exclamationmark.circle"_s,
                       u"还有 "_s + QString::number(m_arguments.awaitingChanges) +
                           u" 张报销单待补件。成员补件、你审核通过后，这些款项也会计入本批发放。"_s,
                       this));
    column->addLayout(form);

    EditorFooterArguments footer;
    footer.buttonTitle = u"转入待发放"_s;
    footer.primaryKind = AppButtonKind::primary;
    // Cancel rejects straight away. Save goes through confirm, so the button and direct calls to
    // confirm take the same checks.
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        confirm();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);

    // Every keystroke re-runs the field check, but it shows nothing until the first confirm sets
    // m_showsErrors; the footer's error is left as it was.
    connect(m_field, &ProfileField::textChanged, this, [this] { refreshFieldError(); });
    fitHeightToContent(m.width);
}

// open() shows the sheet window-modal and returns at once, so the caller can connect
// transferFinished on the returned pointer before any answer arrives.
TransferToPayoutSheet *TransferToPayoutSheet::present(WorkspaceStore *store,
                                                      TransferToPayoutArguments arguments,
                                                      QWidget *parent)
{
    auto *sheet = new TransferToPayoutSheet(store, std::move(arguments), parent);
    sheet->open();
    return sheet;
}

// Built once, on the first call, and shared by every sheet and by the free helper above.
const TransferToPayoutSheetMetrics &TransferToPayoutSheet::metrics()
{
    static const TransferToPayoutSheetMetrics m;
    return m;
}

// Commas are stripped anywhere in the text, so "1,234.50" parses as "1234.50". Zero is accepted,
// while "-5" or text that fails parseAmount gives none.
std::optional<Decimal> TransferToPayoutSheet::parseTransferAmount(const QString &text)
{
    QString plain = text;
    plain.remove(u',');
    const std::optional<Decimal> amount = parseAmount(plain, 2);
    if (!amount || *amount < Decimal(0))
        return std::nullopt;
    return amount;
}

QString TransferToPayoutSheet::amount() const
{
    return m_field->text();
}

void TransferToPayoutSheet::setAmount(const QString &text)
{
    m_field->setText(text);
}

// The error line changes the sheet's height, so the dialog is refitted each time.
void TransferToPayoutSheet::refreshFieldError()
{
    const bool invalid = m_showsErrors && !parseTransferAmount(amount());
    m_field->setError(invalid ? std::optional(amountError) : std::nullopt);
    fitHeightToContent(metrics().width);
}

void TransferToPayoutSheet::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(m_error);
    fitHeightToContent(metrics().width);
}

// The m_busy guard keeps a second press from starting another transfer while one is in flight.
// After this, the field error follows the typing. A bad amount puts amountError on both the field
// and the footer. With no store the refusal check is skipped, and runTransfer then returns at
// once.
void TransferToPayoutSheet::confirm()
{
    if (m_busy)
        return;
    m_showsErrors = true;
    refreshFieldError();
    const std::optional<Decimal> parsed = parseTransferAmount(amount());
    if (!parsed) {
        setError(amountError);
        return;
    }
    // The batch may have changed since the sheet opened (a refresh returned
    // it, or sent claims back): nothing is sent unless it may go now.
    if (m_store) {
        if (const std::optional<QString> refusal =
                BatchTransfer::refusal(*m_store, m_arguments.budget.id)) {
            setError(*refusal);
            return;
        }
    }
    // The returned task is not kept; the coroutine runs until its first suspension before confirm
    // returns.
    runTransfer(*parsed);
}

QCoro::Task<> TransferToPayoutSheet::runTransfer(Decimal amount)
{
    // The sheet may be destroyed during the await. self tells the resumed frame so, and the local
    // store copy keeps the frame from reaching through this to m_store.
    QPointer<TransferToPayoutSheet> self(this);
    QPointer<WorkspaceStore> store = m_store;
    if (!store)
        co_return;
    m_busy = true;
    m_footer->setBusy(true);
    // The sheet cannot be dismissed while the request runs; both outcomes below make it
    // dismissible again before anything else.
    setDismissible(false);
    const bool ok = co_await store->transferToPayout(m_arguments.budget.id, amount);
    // A sheet destroyed meanwhile returns without touching its members, and transferFinished is
    // then never emitted.
    if (!self)
        co_return;
    setDismissible(true);
    if (ok) {
        // Emitted before accept, so listeners run while the sheet is still open.
        emit transferFinished(true);
        accept();
        co_return;
    }
    // Clearing busy lets confirm be pressed again after a failure.
    m_busy = false;
    m_footer->setBusy(false);
    // The store may have gone during the await, so it is checked again. Its persistence error is
    // preferred over the generic failedText.
    setError(store && store->persistenceError() ? *store->persistenceError() : failedText);
    emit transferFinished(false);
}

// --- FindClaimField ---

namespace {

// The round-cornered arrow that runs the lookup.
class FindArrowButton : public QAbstractButton {
public:
    // A fixed square that never takes focus, so clicking it leaves the keyboard focus in the line
    // edit.
    explicit FindArrowButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        const int size = FindClaimField::metrics().buttonSize;
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(u"查找"_s);
        setToolTip(u"查找"_s);
    }

protected:
    // Paints a rounded square in the accent colour at the metric opacity, with the arrow symbol
    // centred inside it.
    void paintEvent(QPaintEvent *) override
    {
        const FindClaimFieldMetrics &m = FindClaimField::metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::tint(PaletteRole::accent, m.buttonFillOpacity));
        painter.drawRoundedRect(QRectF(rect()), m.buttonRadius, m.buttonRadius);
        const qreal extent = symbolExtent(m.buttonSymbolPixelSize);
        Symbol::paint(&painter,
                      QRectF((width() - extent) / 2, (height() - extent) / 2, extent, extent),
                      u"arrow.right"_s, Palette::color(PaletteRole::accent));
    }
};

} // namespace

// Lays out the magnifying glass, the line edit and the arrow button in a row. The event filter on
// the edit lets the painted border follow its focus.
FindClaimField::FindClaimField(WorkspaceStore *store, Budget budget, Open open, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_budget(std::move(budget))
    , m_open(std::move(open))
{
    const FindClaimFieldMetrics &m = metrics();
    setFixedSize(m.size);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m.leadingPadding, 0, m.trailingPadding, 0);
    row->setSpacing(m.spacing);
    row->addWidget(new SymbolView(u"magnifyingglass"_s, roleColor(PaletteRole::secondaryText),
                                  symbolExtent(m.symbolPixelSize), this),
                   0, Qt::AlignVCenter);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setFont(uiFont(m.fieldPixelSize));
    m_edit->setPlaceholderText(u"查找单据编号或上报编号"_s);
    m_edit->setAccessibleName(u"查找单据"_s);
    // The edit draws no frame or background of its own, so the border painted by this widget is
    // the only frame.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);
    m_button = new FindArrowButton(this);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_edit, &QLineEdit::returnPressed, this, &FindClaimField::lookUp);
    connect(static_cast<QAbstractButton *>(m_button), &QAbstractButton::clicked, this,
            &FindClaimField::lookUp);
    // Any edit clears the red not-found state and updates the button's visibility.
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        m_notFound = false;
        refresh();
    });
    // Hides the arrow button while the query starts out empty.
    refresh();
}

const FindClaimFieldMetrics &FindClaimField::metrics()
{
    static const FindClaimFieldMetrics m;
    return m;
}

// With no store, nothing happens, and not even the not-found state is set. Otherwise the raw text,
// untrimmed, goes to claimMatchingReference; open runs only on a match and only when a callback
// was given.
void FindClaimField::lookUp()
{
    if (!m_store)
        return;
    // Only this batch's claims: the tab opens what it finds with its review
    // controls, which belong to the batch the user administers here.
    const std::optional<Claim> claim =
        BatchTransfer::claimMatchingReference(*m_store, m_budget, m_edit->text());
    m_notFound = !claim;
    refresh();
    if (claim && m_open)
        m_open(*claim);
}

void FindClaimField::refresh()
{
    // Whitespace alone hides the button, but Return still runs lookUp on that text.
    m_button->setVisible(!m_edit->text().trimmed().isEmpty());
    setToolTip(m_notFound ? u"没有找到这张单据"_s : u"按单据编号或上报编号查找"_s);
    update();
}

// Red for a miss takes priority over the accent for focus, which takes priority over the plain
// border. The half-pixel inset keeps the one-pixel pen inside the widget's bounds.
void FindClaimField::paintEvent(QPaintEvent *)
{
    const FindClaimFieldMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = Palette::color(PaletteRole::border);
    if (m_notFound)
        border = Palette::systemRed();
    else if (m_edit->hasFocus())
        border = Palette::color(PaletteRole::accent);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Palette::color(PaletteRole::surface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m.cornerRadius,
                            m.cornerRadius);
}

// A click anywhere in the field, padding included, puts focus in the edit.
void FindClaimField::mousePressEvent(QMouseEvent *event)
{
    m_edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// Focus changes on the edit only trigger a repaint for the border colour; the event is passed on,
// not consumed.
bool FindClaimField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}
