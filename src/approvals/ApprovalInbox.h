#pragma once

#include "approvals/ClaimPicks.h"
#include "approvals/InboxReviewPane.h"
#include "approvals/InboxWidgets.h"
#include "budgets/BudgetScope.h"
#include "claims/ClaimDetails.h"
#include "model/Claim.h"
#include "store/ApprovalQueue.h"
#include "ui/AppAlert.h"
#include "ui/KeptFocus.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppButton;
class BudgetScopePicker;
class InboxRowModel;
class InboxRowView;
class PaletteLabel;
class QHBoxLayout;
class QVBoxLayout;
class ReviewHistoryView;
class SectionTabs;
class TextLink;
class WorkspaceStore;

struct ApprovalInboxMetrics {
    int padding = 32;
    int spacing = 24;
    int maximumWidth = 1200;
    int controlsSpacing = 16;
    int tabsMaximumWidth = 440;
    // Content at least this wide shows the list and the detail pane side by side.
    int wideWidth = 800;
    int listWidth = 340;
    int headerHeight = 36;
    int headerPaddingX = 16;
    int headerPaddingY = 10;
    int headerSpacing = 12;
    int countPixelSize = 13;
    int bulkPadding = 16;
    int bulkSpacing = 8;
    int warningPixelSize = 11;
};

// The page "审批管理": the queues of claims waiting for review and sent back
// for changes in the user's managed budgets, the join applications and the
// review history, as tabs. A claim queue shows its rows in a list card and
// the selected claim with its decision controls beside it (or, when the page
// is narrow, in the claim details sheet). The scope is kept in the settings;
// every other field starts afresh each time the page is built.
class ApprovalInbox : public QWidget {
    Q_OBJECT

public:
    explicit ApprovalInbox(WorkspaceStore *store, QWidget *parent = nullptr);
    ~ApprovalInbox() override;

    [[nodiscard]] static const ApprovalInboxMetrics &metrics();

    [[nodiscard]] ApprovalQueue queue() const { return m_queue; }
    void setQueue(ApprovalQueue queue);
    [[nodiscard]] const BudgetScope &scope() const { return m_scope; }
    void setScope(const BudgetScope &scope);
    [[nodiscard]] QString queueTitle(ApprovalQueue queue) const;
    // The claims of the open queue, as of the last store change.
    [[nodiscard]] const ClaimPicks &queueClaims() const { return m_queueClaims; }
    [[nodiscard]] std::optional<Claim> selectedClaim() const;
    [[nodiscard]] const std::optional<QUuid> &selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid> &id);
    [[nodiscard]] const QSet<QUuid> &checked() const { return m_checked; }
    [[nodiscard]] bool isSelecting() const { return m_selecting; }
    void setSelecting(bool selecting);
    void toggleChecked(const QUuid &claimID);
    void toggleAll();
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString &note);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] bool managesBudgets() const;
    // The checked claims still in the queue, in its order, and how many of
    // them carry the review hint.
    [[nodiscard]] QList<Claim> checkedClaims() const;
    [[nodiscard]] qsizetype flaggedCheckedCount() const;
    [[nodiscard]] bool hasReviewHint(const QUuid &claimID) const;
    [[nodiscard]] bool reviewHint(const Claim &claim) const;

    // A row's action: opens the claim (beside the list or in the sheet), or
    // flips its check in selection mode.
    void activateRow(const QUuid &claimID);
    void openClaim(const QUuid &claimID);
    // A decision on the selected claim; an approval adding to payouts asks
    // first. The claim is fixed when asked.
    void decide(ClaimStatus decision);
    // "通过所选".
    void approveSelected();

    // The pending payout confirmation, and its alert while open.
    [[nodiscard]] const std::optional<PayoutApprovalConfirmation> &confirmation() const
    {
        return m_confirmation;
    }
    [[nodiscard]] AppAlert *confirmationAlert() const { return m_alert; }
    [[nodiscard]] ClaimDetails *claimSheet() const { return m_sheet; }

    [[nodiscard]] SectionTabs *queueTabs() const { return m_tabs; }
    [[nodiscard]] BudgetScopePicker *scopePicker() const { return m_scopePicker; }
    [[nodiscard]] InboxRowView *rowView() const { return m_rowView; }
    [[nodiscard]] InboxRowModel *rowModel() const { return m_rowModel; }
    [[nodiscard]] InboxReviewPane *reviewPane() const { return m_reviewPane; }
    [[nodiscard]] ReviewHistoryView *historyView() const { return m_history; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    [[nodiscard]] PaletteLabel *countLabel() const { return m_countLabel; }
    [[nodiscard]] AppButton *selectButton() const { return m_selectButton; }
    [[nodiscard]] TextLink *selectAllLink() const { return m_selectAll; }
    [[nodiscard]] TextLink *cancelSelectionLink() const { return m_cancelSelection; }
    [[nodiscard]] QWidget *bulkBar() const { return m_bulkBar; }
    [[nodiscard]] PaletteLabel *bulkWarning() const { return m_bulkWarning; }
    [[nodiscard]] AppButton *bulkApproveButton() const { return m_bulkApprove; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class ContentKind {
        none,
        history,
        membership,
        membershipEmpty,
        noManagedBudgets,
        emptyQueue,
        claims
    };
    [[nodiscard]] ContentKind contentKind() const;

    void storeChanged();
    // A decision runs on this page or in the details sheet opened from it:
    // the store passes through the decision's change (and, when the save
    // fails, back), which the page follows only once the decision ended.
    [[nodiscard]] bool decisionRuns() const;
    // Follows the store changes held back while a decision ran, once it ended.
    void catchUpLater();
    void recomputeQueues();
    void syncSelection();
    void refreshControls();
    void refreshContent();
    void buildClaimsContent();
    void refreshLayoutMode();
    void refreshRows();
    void refreshListCard();
    void refreshDetail();
    // The detail pane, as built, outlives the page for the page built next.
    void keepReviewPaneForNextPage();
    void setBusy(bool busy);
    // Where the keyboard was when an action began: inside the controls it
    // acts from, and whether its focus showed.
    struct ActionFocus {
        bool inside = false;
        Qt::FocusReason reason = Qt::OtherFocusReason;
        QPointer<QWidget> from;
        // The same control found again where its part was built anew.
        KeptFocus kept;
        // Where the keyboard waits while the action runs.
        QPointer<QWidget> waitsOn;
        // The user took the keyboard elsewhere on the page meanwhile.
        bool movedOn = false;
    };
    [[nodiscard]] static ActionFocus actionFocus(const QWidget *area);
    // After an action from `focus`: the list on the selected claim's row, or
    // the tabs when the queue shows no list any more.
    void focusAfterAction(const ActionFocus &focus);
    // The open queue's tab takes the focus.
    void focusQueueTab(Qt::FocusReason reason);
    // When the decision or approval started from `focus` has ended.
    void focusAfterTask(const ActionFocus &focus, bool succeeded);
    [[nodiscard]] bool movedOnMeanwhile(const ActionFocus &focus) const;
    // The control the keyboard waits on while the action from `focus` runs.
    [[nodiscard]] QWidget *pressedControl(const ActionFocus &focus) const;
    void presentConfirmation(PayoutApprovalConfirmation confirmation);
    void presentClaimSheet(const Claim &claim);
    void editClaim(const Claim &claim);
    void previewAttachment(const ClaimAttachment &attachment);
    // The decision on one claim, fixed by id: nothing when it has left the
    // queue. The note is the one typed when the decision was asked for.
    void perform(QUuid claimID, ClaimStatus decision, QString note, ActionFocus focus);
    QCoro::Task<> reviewTask(QUuid claimID, qsizetype position, ClaimStatus decision, QString note,
                             ActionFocus focus);
    void startBulkReview(QList<QUuid> claimIDs, ActionFocus focus);
    QCoro::Task<> bulkReviewTask(QList<QUuid> claimIDs, ActionFocus focus);

    QPointer<WorkspaceStore> m_store;
    BudgetScope m_scope;
    ApprovalQueue m_queue = ApprovalQueue::review;
    std::optional<QUuid> m_selectedID;
    QSet<QUuid> m_checked;
    bool m_selecting = false;
    QString m_note;
    bool m_busy = false;
    // A bulk approval runs: the ticks it approves are fixed, and the list
    // takes no key that would change them.
    bool m_bulkRunning = false;
    // The queue changed while a decision ran.
    bool m_syncPending = false;
    // The store changed while a decision ran.
    bool m_storeChangePending = false;
    // The user is choosing another queue (with the mouse, when the keyboard
    // was in the content).
    bool m_switchingQueue = false;
    std::optional<Claim> m_sheetClaim;
    std::optional<PayoutApprovalConfirmation> m_confirmation;
    std::optional<Claim> m_editing;
    bool m_appeared = false;
    bool m_wide = true;

    // Worked out once per store change (and scope change).
    ClaimPicks m_queueClaims;
    qsizetype m_reviewCount = 0;
    qsizetype m_changesCount = 0;
    qsizetype m_joinCount = 0;
    mutable QHash<QUuid, bool> m_hints;

    SectionTabs *m_tabs = nullptr;
    BudgetScopePicker *m_scopePicker = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_contentBody = nullptr;
    ContentKind m_contentKind = ContentKind::none;
    ApprovalQueue m_contentQueue = ApprovalQueue::review;
    bool m_rowsStale = true;
    ReviewHistoryView *m_history = nullptr;
    // The claims layout.
    QHBoxLayout *m_claimsLayout = nullptr;
    QWidget *m_listCard = nullptr;
    PaletteLabel *m_countLabel = nullptr;
    AppButton *m_selectButton = nullptr;
    TextLink *m_selectAll = nullptr;
    TextLink *m_cancelSelection = nullptr;
    InboxRowView *m_rowView = nullptr;
    InboxRowModel *m_rowModel = nullptr;
    QWidget *m_bulkBar = nullptr;
    QWidget *m_bulkDivider = nullptr;
    PaletteLabel *m_bulkWarning = nullptr;
    AppButton *m_bulkApprove = nullptr;
    QWidget *m_detail = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QPointer<InboxReviewPane> m_reviewPane;
    QPointer<QWidget> m_detailEmpty;
    QPointer<AppAlert> m_alert;
    QPointer<ClaimDetails> m_sheet;
};
