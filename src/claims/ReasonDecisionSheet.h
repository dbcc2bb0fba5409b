/*
 * Declares the two decisions that need a written reason, their text form, the texts of each
 * decision's sheet, and the sheet that collects the reason and applies the decision through the
 * store. present makes a sheet over the caller's window and opens it. confirm is the same step as
 * the footer's button. decided fires only after the store has accepted the decision.
 */
#pragma once

#include "model/Claim.h"
#include "ui/SheetDialog.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class EditorFooter;
class FormField;
class GrowingTextField;
class WorkspaceStore;

// The decisions that need a written reason.
enum class ReasonDecision { sendBack, reject };

// "sendBack", "reject".
[[nodiscard]] QString reasonDecisionText(ReasonDecision decision);
// The inverse of reasonDecisionText; any other string gives nullopt.
[[nodiscard]] std::optional<ReasonDecision> reasonDecisionFromText(const QString &text);

// The texts of one decision's sheet.
struct ReasonDecisionTexts {
    // The status the claim is moved to.
    ClaimStatus status;
    QString fieldTitle;
    QString headerTitle;
    QString buttonTitle;
    // Shown under the field and in the footer when confirm finds the reason empty.
    QString missingMessage;
    QString placeholder;
    QString explanation;
};
[[nodiscard]] ReasonDecisionTexts reasonDecisionTexts(ReasonDecision decision);

struct ReasonDecisionSheetMetrics {
    int sheetWidth = 520;
    int padding = 24;
    int spacing = 16;
    int minimumLines = 3;
    int maximumLines = 6;
};

// Sends a claim back or rejects it with a written reason.
class ReasonDecisionSheet : public SheetDialog {
    Q_OBJECT

public:
    ReasonDecisionSheet(WorkspaceStore *store, Claim claim, ReasonDecision decision,
                        QWidget *parent = nullptr);

    static ReasonDecisionSheet *present(WorkspaceStore *store, const Claim &claim,
                                        ReasonDecision decision, QWidget *parent);

    [[nodiscard]] static const ReasonDecisionSheetMetrics &metrics();

    // Shown when the store is gone, or when a review fails without a persistence error from the
    // store.
    static inline const QString failureMessage = QStringLiteral("操作失败，请重试。");

    [[nodiscard]] ReasonDecision decision() const { return m_decision; }
    [[nodiscard]] QString note() const;
    void setNote(const QString &note);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool reasonMissing() const;
    [[nodiscard]] FormField *reasonField() const { return m_field; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }

    // The confirm button's step.
    void confirm();

signals:
    // The store took the decision; the sheet is closing.
    void decided();

private:
    QCoro::Task<> reviewTask();
    void setBusy(bool busy);
    void setError(const QString &error);
    void refreshFieldError();

    QPointer<WorkspaceStore> m_store;
    Claim m_claim;
    ReasonDecision m_decision;
    ReasonDecisionTexts m_texts;
    // Set by the first confirm; until then a missing reason shows no error.
    bool m_showsErrors = false;
    // True from a confirm with a reason until the store answers; a failure clears it, and a
    // success closes the sheet.
    bool m_busy = false;
    QString m_error;
    GrowingTextField *m_note;
    FormField *m_field;
    EditorFooter *m_footer;
};
