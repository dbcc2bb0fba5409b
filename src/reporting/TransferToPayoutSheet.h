#pragma once

#include "model/Budget.h"
#include "model/Claim.h"
#include "model/Decimal.h"
#include "ui/SheetDialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class EditorFooter;
class ProfileField;
class WorkspaceStore;

struct TransferToPayoutSheetMetrics {
    int width = 520;
    int padding = 24;
    int spacing = 18;
    int captionPixelSize = 11;
    int calloutPixelSize = 12;
};

// What the report tab hands the transfer sheet.
struct TransferToPayoutArguments {
    Budget budget;
    int claimCount = 0;
    // The approved claims' face total and what of it is payable.
    Decimal approvedTotal;
    Decimal payoutTotal;
    int awaitingChanges = 0;
    // The amount field's first text.
    QString amount;
};

// Moves a reported batch into payout with the amount actually reported.
class TransferToPayoutSheet : public SheetDialog {
    Q_OBJECT

public:
    TransferToPayoutSheet(WorkspaceStore *store, TransferToPayoutArguments arguments,
                          QWidget *parent = nullptr);

    static TransferToPayoutSheet *present(WorkspaceStore *store,
                                          TransferToPayoutArguments arguments, QWidget *parent);

    [[nodiscard]] static const TransferToPayoutSheetMetrics &metrics();

    static inline const QString amountError = QStringLiteral("请输入有效金额，最多两位小数。");
    static inline const QString failedText = QStringLiteral("操作失败，请重试。");

    // The typed amount without its grouping commas; none when it does not
    // parse or is below 0.
    [[nodiscard]] static std::optional<Decimal> parseTransferAmount(const QString &text);

    [[nodiscard]] QString amount() const;
    void setAmount(const QString &text);
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] ProfileField *amountField() const { return m_field; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }

    // The confirm button's step.
    void confirm();

signals:
    // A confirm's store call answered.
    void transferFinished(bool ok);

private:
    QCoro::Task<> runTransfer(Decimal amount);
    // The line under the amount follows the typing once confirm was pressed.
    void refreshFieldError();
    // The footer's line: what the last confirm ended with. Typing never
    // changes it; the next failed confirm replaces it.
    void setError(const QString &error);

    QPointer<WorkspaceStore> m_store;
    TransferToPayoutArguments m_arguments;
    bool m_showsErrors = false;
    bool m_busy = false;
    QString m_error;
    ProfileField *m_field = nullptr;
    EditorFooter *m_footer = nullptr;
};

struct FindClaimFieldMetrics {
    QSize size{250, 36};
    int leadingPadding = 11;
    int trailingPadding = 6;
    int spacing = 8;
    int symbolPixelSize = 12;
    int fieldPixelSize = 13;
    int buttonSize = 24;
    qreal buttonRadius = 6;
    int buttonSymbolPixelSize = 11;
    qreal buttonFillOpacity = 0.10;
    qreal cornerRadius = 8;
};

// Finds a claim by its claim number or its report code in this batch, and
// hands it to `open`.
class FindClaimField : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(const Claim &)>;

    FindClaimField(WorkspaceStore *store, Budget budget, Open open, QWidget *parent = nullptr);

    [[nodiscard]] static const FindClaimFieldMetrics &metrics();

    // The batch whose codes it knows (the tab keeps it current).
    void setBudget(Budget budget) { m_budget = std::move(budget); }
    [[nodiscard]] QString query() const { return m_edit->text(); }
    void setQuery(const QString &text) { m_edit->setText(text); }
    [[nodiscard]] bool isNotFound() const { return m_notFound; }
    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
    [[nodiscard]] QWidget *findButton() const { return m_button; }

    // Looks the query up, as Return does.
    void lookUp();

    QSize sizeHint() const override { return metrics().size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QPointer<WorkspaceStore> m_store;
    Budget m_budget;
    Open m_open;
    bool m_notFound = false;
    QLineEdit *m_edit;
    QWidget *m_button;
};
