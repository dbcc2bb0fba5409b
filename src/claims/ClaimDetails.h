#pragma once

#include "claims/ReasonDecisionSheet.h"
#include "model/Claim.h"
#include "ui/AppButton.h"
#include "ui/KeptFocus.h"
#include "ui/SheetDialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QUuid>

#include <optional>

class AttachmentPreview;
class ClaimComposer;
class ClaimReviewControls;
class DestructiveConfirmationSheet;
class QScrollArea;
class QVBoxLayout;
class SheetActionBar;
class WorkspaceStore;

// How the composer is asked to open a claim from the details.
enum class ClaimComposerRole {
    // The claimant continues a draft or resubmits after changes.
    editing,
    // A reviewer corrects the claim.
    adminEditing,
    // A new claim prefilled from a rejected one.
    copying,
};

// What the creator of the details passes.
struct ClaimDetailsOptions {
    // The viewer opens the claim as a reviewer.
    bool isAdmin = false;
    // Only "关闭"; no review controls.
    bool readOnly = false;
    // Close after a review decision taken on the sheet itself.
    bool dismissesAfterReview = false;
};

// One button of the details' action bar.
struct ClaimDetailsAction {
    enum class Kind {
        deleteClaim,
        withdraw,
        sendBack,
        reject,
        approve,
        adminEdit,
        close,
        copy,
        edit
    };

    Kind kind;
    QString title;
    QString symbol;
    bool enabled = true;
    QString tooltip;
    AppButtonKind buttonKind = AppButtonKind::secondary;
    ButtonRole role = ButtonRole::none;
    // The flexible space of the bar stands before this button.
    bool afterSpace = false;
};

// The action bar for the claim as the viewer sees it, in order.
[[nodiscard]] QList<ClaimDetailsAction> claimDetailsActions(const WorkspaceStore &store,
                                                            const Claim &claim,
                                                            const ClaimDetailsOptions &options,
                                                            bool busy);
// The withdrawal confirmation's message: it warns when the budget's
// submission end has passed.
[[nodiscard]] QString claimWithdrawalMessage(const WorkspaceStore &store, const QUuid &claimID);

struct ClaimDetailsMetrics {
    QSize sheetSize{760, 780};
    int padding = 24;
    int spacing = 24;
};

// One claim with every action its viewer may take on it now: the panels,
// the review controls of a submitted claim, and the action bar by role,
// status and budget. Follows the store: after a decision, a withdrawal or an
// edit it shows the claim as it now stands; a claim that is gone shows
// "找不到报销单".
class ClaimDetails : public SheetDialog {
    Q_OBJECT
    Q_MOC_INCLUDE("claims/ClaimComposer.h")

public:
    ClaimDetails(WorkspaceStore *store, QUuid claimID, ClaimDetailsOptions options,
                 QWidget *parent = nullptr);

    // Opens the details over `parent`'s window.
    static ClaimDetails *present(WorkspaceStore *store, const QUuid &claimID,
                                 ClaimDetailsOptions options, QWidget *parent);

    [[nodiscard]] static const ClaimDetailsMetrics &metrics();

    void setVisible(bool visible) override;

    static inline const QString reviewFailureMessage =
        QStringLiteral("操作未完成，单据状态可能已改变，请关闭后重新打开。");
    static inline const QString withdrawFailureMessage =
        QStringLiteral("撤回失败，单据状态可能已改变，请刷新后重试。");
    static inline const QString deleteFailureMessage = QStringLiteral("删除失败，请重试。");

    [[nodiscard]] const QUuid &claimID() const { return m_claimID; }
    [[nodiscard]] const ClaimDetailsOptions &options() const { return m_options; }
    [[nodiscard]] std::optional<Claim> currentClaim() const;
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString &note);

    // The buttons of the action bar now, in order.
    [[nodiscard]] QList<AppButton *> actionButtons() const { return m_buttons; }
    [[nodiscard]] AppButton *actionButton(const QString &title) const;
    [[nodiscard]] ClaimReviewControls *reviewControls() const { return m_review; }

    // The decisions (what the review controls and the action bar run).
    void decide(ClaimStatus decision);
    void approve();
    void perform(ClaimStatus decision);

    // The sheets the buttons open.
    DestructiveConfirmationSheet *presentDeletion();
    DestructiveConfirmationSheet *presentWithdrawal();
    ReasonDecisionSheet *presentReason(ReasonDecision decision);
    AttachmentPreview *presentPreview(const ClaimAttachment &attachment);
    // Presents the composer over the details; the details are its one
    // presenter, whoever opened them.
    ClaimComposer *openComposer(ClaimComposerRole role);

    // The confirmations' steps.
    QCoro::Task<std::optional<QString>> deleteTask();
    QCoro::Task<std::optional<QString>> withdrawTask();

protected:
    bool focusNextPrevChild(bool next) override;

signals:
    // The details presented the composer with this claim in this role. It
    // tells, and asks nothing: a second composer over the same claim would
    // save its own copy over the first one's correction. The sheet stays
    // open and shows the claim as the store holds it after the composer.
    void composerOpened(ClaimComposerRole role, const Claim &claim, ClaimComposer *composer);
    // A review decision was saved.
    void reviewed(ClaimStatus decision);

private:
    QCoro::Task<> reviewTask(ClaimStatus decision);
    void setBusy(bool busy);
    void storeChanged();
    void rebuild();
    void runAction(ClaimDetailsAction::Kind kind);
    // The focus is on a control of the body (also while a sheet over the
    // details is active).
    [[nodiscard]] bool holdsFocus() const;
    // The top of the sheet: its first control, which Space and Return only
    // copy the claim's number with or open what it names.
    [[nodiscard]] QWidget *topControl() const;
    // Puts the focus back on the control `kept` was on, built anew, once the
    // controls made just now show and the body is usable; when it is gone,
    // on the top of the sheet, never on a button that closes or decides.
    // `overHandedBack`: also when a closing sheet handed the focus to some
    // control of the body because its opener was gone.
    void giveBackFocus(const KeptFocus &kept, bool overHandedBack = false);
    // Gives back the focus taken by a rebuild or by work, once the body is
    // usable again.
    void restoreFocus();
    // When `sheet`, opened from here, closes and the focus found no way
    // back (the details were rebuilt beneath it), it goes back to the
    // control the sheet was opened from.
    void keepFocusAfter(QDialog *sheet);
    // As it opens: scrolled to the top, the focus on its first control.
    void openAtTop();

    QPointer<WorkspaceStore> m_store;
    QUuid m_claimID;
    ClaimDetailsOptions m_options;
    QString m_note;
    bool m_busy = false;
    // What the content was built from, to rebuild only on a change.
    struct Shown;
    std::shared_ptr<Shown> m_shown;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QScrollArea *m_scroll = nullptr;
    ClaimReviewControls *m_review = nullptr;
    QList<AppButton *> m_buttons;
    QPointer<DestructiveConfirmationSheet> m_deletion;
    // Where the focus was when an action button was pressed last, which a
    // sheet opened by it returns to.
    std::optional<KeptFocus> m_acted;
    // The focus was in the body when a rebuild or work took it away: the
    // control it goes back to once the body shows and is usable.
    std::optional<KeptFocus> m_focusToRestore;
    // The control the sheet opened on.
    QPointer<QWidget> m_openingFocus;
};
