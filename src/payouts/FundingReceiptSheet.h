#pragma once

#include "model/Budget.h"
#include "model/Decimal.h"
#include "ui/SheetDialog.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class AppDatePicker;
class EditorFooter;
class ProfileField;
class WorkspaceStore;

struct FundingReceiptSheetMetrics {
    int width = 460;
    int padding = 24;
    int spacing = 18;
};

// Records (or clears) the money received from the level above for one batch:
// its amount and the day it arrived. Starts from the batch as it was when
// opened; later changes of the batch do not reach an open sheet.
class FundingReceiptSheet : public SheetDialog {
    Q_OBJECT

public:
    FundingReceiptSheet(WorkspaceStore &store, Budget budget, const Decimal &suggested,
                        QWidget *parent = nullptr);

    [[nodiscard]] static const FundingReceiptSheetMetrics &metrics();
    static FundingReceiptSheet *present(WorkspaceStore &store, const Budget &budget,
                                        const Decimal &suggested, QWidget *parent);

    static inline const QString invalidAmountText =
        QStringLiteral("请输入有效金额，最多两位小数。");

    [[nodiscard]] QString amountText() const;
    void setAmountText(const QString &text);
    [[nodiscard]] Date date() const;
    void setDate(const Date &date);
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    [[nodiscard]] ProfileField *amountField() const { return m_amount; }

    void save();
    void clear();

private:
    [[nodiscard]] std::optional<Decimal> entered() const;
    QCoro::Task<> run(std::optional<Decimal> amount);
    // The line under the amount follows the typing once "保存" was pressed.
    void refreshFieldError();
    void setBusy(bool busy);
    // The footer's line: what the last press of "保存" or "清除记录" ended
    // with. Typing never changes it; the next failed press replaces it.
    void setError(const QString &error);

    QPointer<WorkspaceStore> m_store;
    Budget m_budget;
    bool m_showsErrors = false;
    bool m_busy = false;
    QString m_error;
    ProfileField *m_amount = nullptr;
    AppDatePicker *m_date = nullptr;
    EditorFooter *m_footer = nullptr;
};
