#pragma once

#include "model/Claim.h"
#include "model/PayeeProfile.h"
#include "model/Payout.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>

class AppDatePicker;
class EditorFooter;
class FormField;
class PaletteLabel;
class PayoutProgressSummary;
class ProfileField;
class QVBoxLayout;
class SymbolLabel;
class TextLink;
class UniformTextField;
class WorkspaceStore;

struct PayoutSheetMetrics {
    QSize size{640, 740};
    int padding = 24;
    int spacing = 24;
    int columnSpacing = 20;
    int rowSpacing = 16;
    int amountSpacing = 6;
    int linkPixelSize = 12;
    int warningPixelSize = 12;
    int rowPixelSize = 12;
    int amountColumnWidth = 110;
    int claimRowHeight = 28;
};

// The claims a payee is owed for in one batch, one line each: the category,
// and the effective amount with an orange mark where it is less than what
// was claimed. Its texts can be selected and copied.
class PayeeClaimLines : public QWidget {
    Q_OBJECT

public:
    explicit PayeeClaimLines(QWidget *parent = nullptr);
    void setClaims(QList<Claim> claims);
    [[nodiscard]] const QList<Claim> &claims() const { return m_claims; }

private:
    QList<Claim> m_claims;
    QVBoxLayout *m_rows;
};

// Records one FPS payment to one payee of a batch, and undoes earlier ones.
// Figures, claims and payments follow the store while the sheet is open.
// While a record or an undo runs the footer is off; the undo links and
// "全部待发" stay on, and a second change pressed meanwhile goes to the
// store, which may refuse it (one save at a time when signed in) with the
// text the footer then shows.
class PayoutSheet : public SheetDialog {
    Q_OBJECT

public:
    PayoutSheet(WorkspaceStore &store, const QUuid &budgetID, PayeeProfile payee,
                QWidget *parent = nullptr);

    [[nodiscard]] static const PayoutSheetMetrics &metrics();
    // Opens the sheet over `parent`'s window.
    static PayoutSheet *present(WorkspaceStore &store, const QUuid &budgetID,
                                const PayeeProfile &payee, QWidget *parent);

    static inline const QString invalidAmountText =
        QStringLiteral("请输入大于 0 的金额，最多两位小数。");

    [[nodiscard]] QString amountText() const;
    void setAmountText(const QString &text);
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    // The typed amount when it reads as one (commas ignored).
    [[nodiscard]] std::optional<Decimal> entered() const;
    [[nodiscard]] Decimal due() const;
    [[nodiscard]] Decimal paid() const;
    // The payee's payments in the batch, newest first.
    [[nodiscard]] QList<Payout> payments() const;
    [[nodiscard]] QList<Claim> approvedClaims() const;
    [[nodiscard]] QString overpayWarning() const;
    [[nodiscard]] PayoutProgressSummary *figures() const { return m_figures; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    // "本次金额", whose error line follows the typing after the first press.
    [[nodiscard]] FormField *amountField() const { return m_amountField; }
    [[nodiscard]] AppDatePicker *datePicker() const { return m_date; }
    // "全部待发".
    [[nodiscard]] TextLink *fillAllLink() const { return m_fillAll; }
    // The "撤销" links of the listed payments, newest first.
    [[nodiscard]] QList<TextLink *> undoLinks() const { return m_undoLinks; }
    // "发放记录", shown only while the payee has payments in the batch.
    [[nodiscard]] QWidget *paymentsPanel() const { return m_paymentsPanel; }

    void record();
    void undo(const QUuid &payoutID);

private:
    QCoro::Task<> runRecord(Payout payout);
    QCoro::Task<> runUndo(QUuid payoutID, int focusedLink, bool focusShown);
    void refresh();
    void refreshAmountState();
    void rebuildPayments(const QList<Payout> &payments);
    // A store call starts or has been answered; the sheet is busy while
    // any is unanswered.
    void setBusy(bool busy);
    // The footer's line: what the last press of "记录发放" or "撤销" ended
    // with. Typing never changes it; the next failed press replaces it.
    void setError(const QString &error);
    [[nodiscard]] Decimal thisPayment() const;

    QPointer<WorkspaceStore> m_store;
    QUuid m_budgetID;
    PayeeProfile m_payee;
    bool m_showsErrors = false;
    bool m_busy = false;
    int m_running = 0;
    QString m_error;

    PayoutProgressSummary *m_figures = nullptr;
    PayeeClaimLines *m_claimLines = nullptr;
    FormField *m_amountField = nullptr;
    UniformTextField *m_amount = nullptr;
    TextLink *m_fillAll = nullptr;
    AppDatePicker *m_date = nullptr;
    ProfileField *m_reference = nullptr;
    SymbolLabel *m_warning = nullptr;
    QWidget *m_paymentsPanel = nullptr;
    QVBoxLayout *m_paymentsRows = nullptr;
    QList<TextLink *> m_undoLinks;
    QList<Payout> m_shownPayments;
    EditorFooter *m_footer = nullptr;
};
