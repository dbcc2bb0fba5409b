#pragma once

#include "claims/ClaimListModel.h"
#include "model/BatchReport.h"
#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/Decimal.h"
#include "store/ApprovalQueue.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AmountMatchSheet;
class Animation;
class AppButton;
class ClaimAllowanceSummary;
class ClaimDetails;
class ClaimListView;
class DestructiveConfirmationSheet;
class FieldErrorText;
class FindClaimField;
class Panel;
class PaletteLabel;
class PrefixedTextField;
class QHBoxLayout;
class QVBoxLayout;
class ReportPackageSheet;
class ReportStep;
class SymbolLabel;
class TextLink;
class TransferStep;
class TransferToPayoutSheet;
class WorkspaceStore;

// Where a batch's report stands.
enum class ReportState { preparing, reported, returned };

struct BatchReportTabMetrics {
    int spacing = 24;
    int figureSpacing = 24;
    int capRowSpacing = 12;
    int capGapMinimum = 16;
    int capLabelPixelSize = 13;
    int capFieldWidth = 170;
    int capFieldSpacing = 6;
    int toolbarSpacing = 12;
    int captionPixelSize = 11;
    int calloutPixelSize = 12;
    int emptyPixelSize = 13;
    int unreportedSpacing = 6;
    int unreportedHeaderSpacing = 8;
    int unreportedTitlePixelSize = 14;
    qreal disabledFieldOpacity = 0.5;
};

// One batch's report: the claims chosen for it within the report cap, the
// packages exported from them, the report to the superior and its return,
// and the move into payout.
class BatchReportTab : public QWidget {
    Q_OBJECT

public:
    BatchReportTab(WorkspaceStore *store, const QUuid &budgetID,
                   std::optional<QUuid> initialClaimID = std::nullopt, QWidget *parent = nullptr);
    ~BatchReportTab() override;

    [[nodiscard]] static const BatchReportTabMetrics &metrics();

    // --- What the tab derives from the store (never cached) ---
    [[nodiscard]] std::optional<Budget> budget() const;
    [[nodiscard]] ReportState reportState() const;
    [[nodiscard]] bool isReported() const;
    [[nodiscard]] QList<Claim> approvedClaims() const;
    [[nodiscard]] QList<Claim> versionClaims() const;
    [[nodiscard]] QList<Claim> listedClaims() const;
    [[nodiscard]] QSet<QUuid> selectionIDs() const;
    [[nodiscard]] QList<Claim> selectedClaims() const;
    [[nodiscard]] QList<Claim> selectedUnapprovedClaims() const;
    [[nodiscard]] QList<Claim> unreportedApprovedClaims() const;
    [[nodiscard]] int reviewCount() const;
    [[nodiscard]] int changesCount() const;
    [[nodiscard]] bool selectionLocked() const;
    // The submitted HKD values added up.
    [[nodiscard]] static Decimal hkdTotal(const QList<Claim> &claims);
    [[nodiscard]] Decimal approvedPayoutTotal() const;
    [[nodiscard]] QHash<QUuid, QString> reportCodes() const;
    [[nodiscard]] QHash<QUuid, QString> lastVersionCodes() const;
    [[nodiscard]] std::optional<Decimal> defaultReportCap() const;
    [[nodiscard]] std::optional<Decimal> reportCap() const;
    [[nodiscard]] Decimal groupReportedTotal() const;
    [[nodiscard]] QString defaultCapText() const;
    [[nodiscard]] QString capExplanation() const;

    // --- State ---
    [[nodiscard]] QString capText() const { return m_capText; }
    void setCapText(const QString &text);
    [[nodiscard]] const QSet<QUuid> &selected() const { return m_selected; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString reportError() const { return m_reportError; }
    [[nodiscard]] bool isInitialized() const { return m_initialized; }

    // --- Operations ---
    void prepareSelection();
    void autoPick();
    void toggleAll();
    void toggle(const QUuid &claimID);
    void choose(const QSet<QUuid> &claimIDs);
    void openClaim(const Claim &claim);
    void exportPackages();
    void redownload();
    void recordExport(const QList<ReportEntry> &entries);
    void markReported();
    void returnReport();
    void openTransfer();
    void openUndo();
    void openAdvanced();
    // The undo confirmation's action: none on success, else the text to show.
    QCoro::Task<std::optional<QString>> undoTransfer();
    void openApprovals(ApprovalQueue queue);

    static inline const QString failedText = QStringLiteral("操作失败，请重试。");
    static inline const QString undoFailedText = QStringLiteral("撤销失败，请重试。");
    static inline const QString undoWithPayoutsText =
        QStringLiteral("本批已有发放记录，不能撤销转入待发放。");
    static inline const QString capError = QStringLiteral("请输入有效金额，最多两位小数。");

    // --- Controls, for tests and the workspace ---
    [[nodiscard]] AppButton *exportButton() const { return m_export; }
    [[nodiscard]] AppButton *redownloadButton() const { return m_redownload; }
    [[nodiscard]] AppButton *autoPickButton() const { return m_autoPick; }
    [[nodiscard]] TextLink *toggleAllLink() const { return m_toggleAll; }
    [[nodiscard]] TextLink *moreLink() const { return m_more; }
    [[nodiscard]] TextLink *resetCapLink() const { return m_resetCap; }
    [[nodiscard]] PrefixedTextField *capField() const { return m_capField; }
    [[nodiscard]] FindClaimField *findField() const { return m_find; }
    [[nodiscard]] ClaimListView *claimList() const { return m_list; }
    // The row of "全选"/"清空", the find field, "更多挑选方式…" and "自动挑选".
    [[nodiscard]] QWidget *claimsToolbar() const { return m_toolbar; }
    [[nodiscard]] ClaimListView *unreportedList() const { return m_unreportedList; }
    [[nodiscard]] Panel *claimsPanel() const { return m_claimsPanel; }
    [[nodiscard]] ReportStep *reportStep() const { return m_reportStep; }
    [[nodiscard]] TransferStep *transferStep() const { return m_transferStep; }
    [[nodiscard]] ClaimAllowanceSummary *capBar() const { return m_bar; }
    // The row of the three figures and the section of claims approved since
    // the report, which move when the report's state changes.
    [[nodiscard]] QWidget *figuresRow() const { return m_figuresRow; }
    [[nodiscard]] QWidget *unreportedSection() const { return m_unreported; }
    [[nodiscard]] QString exportWarning() const;
    [[nodiscard]] QString pendingNotice() const;
    // The warning line of the export row and the pending notice, which come
    // and go as the report's state changes; the notice is null while none.
    [[nodiscard]] QWidget *exportWarningLine() const;
    [[nodiscard]] QWidget *pendingNoticeWidget() const;
    [[nodiscard]] QStringList figureTexts() const;

    // The sheets while they are shown.
    [[nodiscard]] ReportPackageSheet *packageSheet() const;
    [[nodiscard]] AmountMatchSheet *amountSheet() const;
    [[nodiscard]] TransferToPayoutSheet *transferSheet() const;
    [[nodiscard]] DestructiveConfirmationSheet *undoSheet() const;
    [[nodiscard]] ClaimDetails *claimSheet() const;

signals:
    // An automatic pick's outcome was applied.
    void autoPickFinished();
    // A store action run from the report step answered.
    void actionFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] std::optional<BudgetGroup> group() const;
    [[nodiscard]] QString reportKey() const;
    QCoro::Task<> runAutoPick(QList<Claim> candidates, std::int64_t cents);
    // Runs a store action with the tab busy. Keyboard focus that was in the
    // tab goes afterwards to what `next` names for the outcome, never to the
    // opposite action that has just appeared where the pressed button was.
    QCoro::Task<> perform(std::function<QCoro::Task<bool>()> action,
                          std::function<QWidget *(bool ok)> next);
    // Focus for after an action that moved the batch on: the next step's
    // button when it can be pressed, else the package download.
    [[nodiscard]] QWidget *focusAfterProgress() const;
    [[nodiscard]] QWidget *focusAfterReturn() const;
    void moveFocusTo(QWidget *target, bool shown);
    void setBusy(bool busy);
    void reconcile();
    void refresh();
    void refreshAmounts(const Budget &budget);
    void refreshClaims(const Budget &budget);
    // Shows or hides a control that follows the report's state; it moves
    // when the state has just changed.
    void showForState(QWidget *widget, bool visible);
    void applyCapDim();

    QPointer<WorkspaceStore> m_store;
    QUuid m_budgetID;
    // While a refresh runs: the scans of the store's claims it reads many
    // times, taken once.
    struct Scan;
    // The batch's claims as the store holds them now, read in one pass; set
    // while a refresh runs, when the derived values read it.
    [[nodiscard]] std::unique_ptr<Scan> scanBatch(std::optional<Budget> batch) const;
    std::unique_ptr<Scan> m_scan;
    std::optional<QUuid> m_initialClaimID;

    QString m_capText;
    QSet<QUuid> m_selected;
    bool m_busy = false;
    QString m_message;
    QString m_reportError;
    bool m_initialized = false;
    bool m_refreshing = false;

    // What reconciliation compares against.
    QList<QUuid> m_listedIDs;
    QString m_reportKey;

    // The report state the controls show, and whether this refresh moves
    // them from another one.
    std::optional<ReportState> m_shownState;
    bool m_stateChanging = false;

    // Amount panel.
    QWidget *m_figuresRow = nullptr;
    QHBoxLayout *m_figures = nullptr;
    QString m_figuresKey;
    ClaimAllowanceSummary *m_bar = nullptr;
    PaletteLabel *m_explanation = nullptr;
    PrefixedTextField *m_capField = nullptr;
    // The cap field's opacity: dimmed while the batch is reported.
    Animation *m_capDim = nullptr;
    TextLink *m_resetCap = nullptr;
    FieldErrorText *m_capErrorLine = nullptr;

    // Claims panel.
    Panel *m_claimsPanel = nullptr;
    QVBoxLayout *m_pendingSlot = nullptr;
    QString m_pendingKey;
    PaletteLabel *m_empty = nullptr;
    QWidget *m_toolbar = nullptr;
    TextLink *m_toggleAll = nullptr;
    FindClaimField *m_find = nullptr;
    TextLink *m_more = nullptr;
    AppButton *m_autoPick = nullptr;
    PaletteLabel *m_messageLine = nullptr;
    ClaimListModel *m_model = nullptr;
    QString m_rowsKey;
    ClaimListView *m_list = nullptr;
    QWidget *m_exportRow = nullptr;
    SymbolLabel *m_warning = nullptr;
    AppButton *m_export = nullptr;
    AppButton *m_redownload = nullptr;
    QWidget *m_unreported = nullptr;
    PaletteLabel *m_unreportedTitle = nullptr;
    ClaimListModel *m_unreportedModel = nullptr;
    ClaimListView *m_unreportedList = nullptr;

    ReportStep *m_reportStep = nullptr;
    TransferStep *m_transferStep = nullptr;

    QPointer<ReportPackageSheet> m_packageSheet;
    QPointer<AmountMatchSheet> m_amountSheet;
    QPointer<TransferToPayoutSheet> m_transferSheet;
    QPointer<DestructiveConfirmationSheet> m_undoSheet;
    QPointer<ClaimDetails> m_claimSheet;
};
