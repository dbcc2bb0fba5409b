#pragma once

#include "model/Budget.h"
#include "model/Claim.h"
#include "model/ClaimValidation.h"
#include "model/Decimal.h"
#include "ui/CalendarPanelModel.h"
#include "ui/SheetDialog.h"

#include <QFileDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AppCheckbox;
class AppDatePicker;
class AttachmentCategorySection;
class CurrencyField;
class MemberAllowances;
class FormField;
class InactiveField;
class Panel;
class PaletteLabel;
class PayeeSummaryRow;
class QGridLayout;
class QPlainTextEdit;
class QScrollArea;
class SheetActionBar;
class SymbolLabel;
class TextLink;
class UniformTextField;
class WorkspaceStore;

// The places of the composer's form that carry a message, in the order that
// decides which one the form scrolls to.
enum class ComposerField { category, receipt, date, amount, rate, title, statement, exchange };

struct ClaimComposerMetrics {
    int width = 760;
    int height = 740;
    int spacing = 24;
    int padding = 24;
    int columnSpacing = 20;
    int rowSpacing = 16;
    int amountSpacing = 8;
    int captionPixelSize = 11;
    int warningPixelSize = 13;
    int linkPixelSize = 12;
    int titleMinimumLines = 3;
    int titleMaximumLines = 6;
    int overlayPadding = 24;
    qreal overlayCornerRadius = 14;
    int scrollMs = 250;
};

// The sheet in which a member writes one expense claim (new, a copy, or an
// edit of a draft or a claim sent back) and in which a budget administrator
// corrects a member's claim. It checks its form, builds the claim and hands
// it to the store; it closes itself once the store reports success. Its mode
// is fixed for its life.
class ClaimComposer : public SheetDialog {
    Q_OBJECT

public:
    enum class Mode { create, edit, copy, adminEdit };

    // Callers give at most one of `editing`, `templateClaim` and `adminEditing`.
    // `budget` chooses the budget of a new claim or a copy; an edited claim
    // keeps its own.
    ClaimComposer(WorkspaceStore *store, const std::optional<Budget> &budget,
                  const std::optional<Claim> &editing, const std::optional<Claim> &templateClaim,
                  const std::optional<Claim> &adminEditing, QWidget *parent = nullptr);
    ~ClaimComposer() override;

    // Each makes the sheet over `parent`'s window and opens it; it deletes
    // itself when it closes.
    static ClaimComposer *presentNew(WorkspaceStore *store, const std::optional<Budget> &budget,
                                     QWidget *parent);
    static ClaimComposer *presentEdit(WorkspaceStore *store, const Claim &claim, QWidget *parent);
    static ClaimComposer *presentCopy(WorkspaceStore *store, const Claim &templateClaim,
                                      const std::optional<Budget> &budget, QWidget *parent);
    static ClaimComposer *presentAdminEdit(WorkspaceStore *store, const Claim &claim,
                                           QWidget *parent);

    [[nodiscard]] static const ClaimComposerMetrics &metrics();
    static inline const QString staleStatusMessage =
        QStringLiteral("此单据的状态已改变，请关闭后重新打开。");
    // The title a draft saved without one is stored under; it is not the
    // member's text, so the form opens such a draft with an empty 描述.
    static inline const QString untitledDraftTitle = QStringLiteral("未命名报销单");
    // Where "去查询" leads: a public page of daily exchange rates.
    static inline const QString exchangeRateReferenceURL =
        QStringLiteral("https://www.hkma.gov.hk/eng/data-publications-and-research/"
                       "data-and-statistics/daily-monetary-statistics/");

    // --- Mode and state ---
    [[nodiscard]] Mode mode() const { return m_mode; }
    [[nodiscard]] bool isAdminEdit() const { return m_isAdminEdit; }
    [[nodiscard]] const std::optional<Claim> &originalClaim() const { return m_originalClaim; }
    [[nodiscard]] const std::optional<QUuid> &budgetID() const { return m_budgetID; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString remarks() const { return m_remarks; }
    [[nodiscard]] QString categoryKind() const { return m_categoryKind; }
    [[nodiscard]] QString otherCategory() const { return m_otherCategory; }
    [[nodiscard]] Date documentDate() const { return m_documentDate; }
    [[nodiscard]] bool paidWithAppleGiftCard() const { return m_paidWithAppleGiftCard; }
    [[nodiscard]] QString currency() const { return m_currency; }
    [[nodiscard]] QString amount() const { return m_amount; }
    [[nodiscard]] QString rate() const { return m_rate; }
    [[nodiscard]] const QList<ClaimAttachment> &attachments() const { return m_attachments; }
    [[nodiscard]] QString importCategory() const { return m_category; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool showsErrors() const { return m_showsErrors; }
    [[nodiscard]] const std::optional<ClaimAttachment> &previewAttachment() const
    {
        return m_previewAttachment;
    }

    // Setters for what the form's controls write (tests drive the controls).
    void setTitle(const QString &title);
    void setCategoryKind(const QString &kind);
    void setOtherCategory(const QString &text);
    void setDocumentDate(const Date &date);
    void setPaidWithAppleGiftCard(bool paid);
    void setCurrency(const QString &currency);
    void setAmount(const QString &amount);
    void setRate(const QString &rate);
    void setAttachments(QList<ClaimAttachment> attachments);

    // --- Derived values ---
    [[nodiscard]] std::optional<Budget> selectedBudget() const;
    [[nodiscard]] PayeeProfile payee() const;
    [[nodiscard]] QString resolvedCategory() const;
    [[nodiscard]] Decimal hkdAmount() const;
    [[nodiscard]] Decimal payableAmount() const;
    [[nodiscard]] bool showsStatementSection() const;
    [[nodiscard]] CalendarRange documentDateRange() const;
    [[nodiscard]] QMap<ComposerField, QString> validationErrors() const;
    [[nodiscard]] std::optional<QString> fieldError(ComposerField field) const;
    [[nodiscard]] QString errorSummary() const;

    // --- Actions ---
    void saveDraft();
    // `approve` only counts in an administrator's edit of a claim sent back.
    void submit(bool approve);
    void confirmSubmit();
    // Opens the file picker for `category`.
    void requestUpload(const QString &category);
    // What the file picker chose; a choice that cannot be opened is refused.
    void importChosen(const QList<QUrl> &urls);
    // Files dropped onto a category's section: local regular files only.
    void importDropped(const QList<QUrl> &urls, const QString &category);
    // Reads, checks and compresses the files, then adds all of them or none.
    void beginImport(QStringList paths, QString category);
    // "删除草稿": opens the confirmation sheet.
    void requestDraftDeletion();

    // --- The form's parts, for tests ---
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    [[nodiscard]] SheetActionBar *actionBar() const { return m_bar; }
    [[nodiscard]] AttachmentCategorySection *section(const QString &category) const;
    [[nodiscard]] FormField *formField(ComposerField field) const;
    [[nodiscard]] QWidget *scrollTargetWidget(ComposerField field) const;
    [[nodiscard]] QFileDialog *fileDialog() const { return m_fileDialog; }
    [[nodiscard]] PayeeSummaryRow *payeeRow() const { return m_payeeRow; }
    [[nodiscard]] Panel *allowancePanel() const { return m_allowancePanel; }
    [[nodiscard]] MemberAllowances *allowances() const { return m_allowance; }
    [[nodiscard]] QWidget *busyOverlay() const { return m_overlay; }
    [[nodiscard]] const std::optional<ComposerField> &lastScrollTarget() const
    {
        return m_lastScrollTarget;
    }

signals:
    // The member asked to see a file (the preview sheet shows it).
    void previewRequested(const ClaimAttachment &attachment);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    QWidget *buildCategoryPanel();
    QWidget *buildExpensePanel();
    QWidget *buildAllowancePanel();
    QWidget *buildDescriptionPanel();
    QWidget *buildMaterialsPanel();
    void buildActionBar();
    AttachmentCategorySection *makeSection(const QString &title, const QString &category,
                                           bool required);
    // Brings every control in line with the state.
    void refresh();
    void refreshAllowance();
    void setError(const QString &error);
    void setBusy(bool busy);
    void setShowsErrors();
    void scrollTo(ComposerField field);
    // The form changed: a place marked by the last claim check is clean again.
    void formChanged();
    // The claim check refused the claim: its message, its place marked and
    // scrolled to when the form has one.
    void failCheck(const ClaimCheckFailure &failure);
    void openPreview(const ClaimAttachment &attachment);
    void editProfile();
    void finishSaved();

    void save(ClaimStatus status, const Budget &budget, const Decimal &amount, const Decimal &rate);
    void saveAdminEdit(const Budget &budget, const Decimal &amount, const Decimal &rate,
                       bool approve);
    [[nodiscard]] bool ignoresDeadline() const;
    [[nodiscard]] Claim candidateClaim(const Budget &budget, const Decimal &amount,
                                       const Decimal &rate) const;
    [[nodiscard]] std::optional<Claim> storedClaim(const QUuid &id) const;
    QCoro::Task<> runSave(Claim claim);
    QCoro::Task<> runAdminSave(Claim updated, bool changed, bool approve);
    QCoro::Task<> runImport(QStringList paths, QString category);

    QPointer<WorkspaceStore> m_store;
    Mode m_mode;
    std::optional<Claim> m_originalClaim;
    bool m_isAdminEdit = false;

    std::optional<QUuid> m_budgetID;
    QString m_title;
    QString m_remarks;
    QString m_categoryKind;
    QString m_otherCategory;
    Date m_documentDate;
    bool m_paidWithAppleGiftCard = false;
    QString m_currency;
    QString m_amount;
    QString m_rate;
    QList<ClaimAttachment> m_attachments;
    QString m_category;
    QString m_error;
    bool m_busy = false;
    std::optional<ClaimAttachment> m_previewAttachment;
    bool m_showsErrors = false;
    std::optional<ComposerField> m_lastScrollTarget;
    // The place the last claim check refused, until the form changes.
    std::optional<ComposerField> m_checkField;
    QString m_checkMessage;
    bool m_refreshing = false;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_form = nullptr;
    FormField *m_otherCategoryField = nullptr;
    InactiveField *m_otherCategoryPlaceholder = nullptr;
    UniformTextField *m_otherCategoryInput = nullptr;
    CurrencyField *m_categoryMenu = nullptr;
    AttachmentCategorySection *m_receipts = nullptr;
    AttachmentCategorySection *m_statements = nullptr;
    AttachmentCategorySection *m_exchange = nullptr;
    AttachmentCategorySection *m_others = nullptr;
    QWidget *m_statementDivider = nullptr;
    FormField *m_dateField = nullptr;
    AppDatePicker *m_datePicker = nullptr;
    CurrencyField *m_currencyMenu = nullptr;
    FormField *m_amountField = nullptr;
    PaletteLabel *m_amountCurrency = nullptr;
    UniformTextField *m_amountInput = nullptr;
    FormField *m_rateField = nullptr;
    UniformTextField *m_rateInput = nullptr;
    TextLink *m_rateLink = nullptr;
    PaletteLabel *m_hkdValue = nullptr;
    Panel *m_allowancePanel = nullptr;
    MemberAllowances *m_allowance = nullptr;
    PaletteLabel *m_allowanceEmpty = nullptr;
    SymbolLabel *m_capWarning = nullptr;
    FormField *m_titleField = nullptr;
    QPlainTextEdit *m_titleInput = nullptr;
    AppCheckbox *m_giftCard = nullptr;
    PaletteLabel *m_exchangeCaption = nullptr;
    PaletteLabel *m_cloudCaption = nullptr;
    PaletteLabel *m_countCaption = nullptr;
    PayeeSummaryRow *m_payeeRow = nullptr;
    SheetActionBar *m_bar = nullptr;
    QWidget *m_overlay = nullptr;
    QPointer<QFileDialog> m_fileDialog;
    // The upload button that opened the file dialog: the focus goes back
    // to it when the dialog closes (after the import, when one runs).
    QPointer<QWidget> m_uploadOpener;
};
