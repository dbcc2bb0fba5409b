#pragma once

#include "claims/ClaimAllowance.h"
#include "model/Budget.h"
#include "model/Claim.h"
#include "model/ClaimAttachment.h"
#include "model/PayeeProfile.h"
#include "model/ReviewRecord.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class CloudAPI;
class QFontMetrics;
class GrowingTextField;
class WorkspaceStore;

// The claim as the panels show it: `current`, or the reviewed copy with the
// record's decision and note.
[[nodiscard]] Claim shownClaim(const Claim &current, const std::optional<ReviewRecord> &frozen);
// The budget name the panels show.
[[nodiscard]] QString detailBudgetName(const WorkspaceStore &store, const Claim &shown,
                                       const std::optional<ReviewRecord> &frozen);
// The group name the panels show; none outside a group.
[[nodiscard]] std::optional<QString> detailGroupName(const WorkspaceStore &store,
                                                     const Claim &shown,
                                                     const std::optional<ReviewRecord> &frozen);
// The allowance figures kept with a review.
[[nodiscard]] AllowanceFigures frozenAllowanceFigures(const ReviewRecord &record);
// "可能重复：…" for the claim and its possible duplicates.
[[nodiscard]] QString duplicateWarningText(const Claim &claim, const QList<Claim> &duplicates);
// The notes at the top of the "附件" panel, in order.
[[nodiscard]] QStringList attachmentNotes(const WorkspaceStore &store, const Claim &claim);
// How wide an attachment's name may run before it breaks onto a second line.
inline constexpr int attachmentNameWidth = 420;
// An attachment's name for its link: on one line when it fits in `width`,
// else on two, and when two are not enough with its middle left out.
[[nodiscard]] QString attachmentLinkText(const QString &name, const QFontMetrics &fm, int width);
// Lets the user select and copy the texts under `root`, except those that
// label a button.
void makeClaimTextsSelectable(QWidget *root);

struct ClaimDetailPanelsArguments {
    QPointer<WorkspaceStore> store;
    Claim current;
    // The viewer reviews the claim.
    bool isAdmin = false;
    // The first receipt is shown in an inline preview.
    bool showsReceiptInline = false;
    // Show the claim and the allowance as of this review.
    std::optional<ReviewRecord> frozen;
    // Runs before the panels navigate away (the details sheet closes).
    std::function<void()> leaving;
    // Opens the large preview of an attachment.
    std::function<void(const ClaimAttachment &)> preview;
};

// What the panels show, read from the store for their arguments: the claim
// and what stands around it (its budget and group, the claimant, its
// possible duplicates, the notes on its files). Panels built from equal
// values show the same; the allowance figures follow the store on their own.
struct ClaimDetailPanelsShows {
    Claim shown;
    QString budgetName;
    std::optional<QString> groupName;
    // Reviewers only.
    std::optional<PayeeProfile> claimant;
    QList<Claim> duplicates;
    // The claim's budget, deleted ones included, for the allowance.
    std::optional<Budget> budget;
    QStringList attachmentNotes;
    // Where the files come from: the backend client, or none.
    const CloudAPI *files = nullptr;

    friend bool operator==(const ClaimDetailPanelsShows &,
                           const ClaimDetailPanelsShows &) = default;
};
[[nodiscard]] ClaimDetailPanelsShows
claimDetailPanelsShows(const WorkspaceStore &store, const Claim &current, bool isAdmin,
                       const std::optional<ReviewRecord> &frozen);

// The stack of panels that describe a claim: summary, allowance, receipt,
// attachments, payee, remarks, review note and history.
class ClaimDetailPanels : public QWidget {
    Q_OBJECT

public:
    explicit ClaimDetailPanels(ClaimDetailPanelsArguments arguments, QWidget *parent = nullptr);

    // What the panels were built to show.
    [[nodiscard]] const ClaimDetailPanelsShows &shows() const { return m_shows; }

    // The summary's claimant link: leaves, then opens the member's ledger.
    void openClaimantLedger();

private:
    ClaimDetailPanelsArguments m_arguments;
    ClaimDetailPanelsShows m_shows;
};

// "成员额度": the claim member's allowance in the claim's budget, with this
// claim as pending while it is in review. Nothing when the budget is gone.
class MemberBudgetUsage : public QWidget {
    Q_OBJECT

public:
    MemberBudgetUsage(WorkspaceStore *store, const Claim &claim, QWidget *parent = nullptr);

    [[nodiscard]] MemberAllowances *allowances() const { return m_allowances; }

private:
    MemberAllowances *m_allowances = nullptr;
};

// The note and the decisions on a submitted claim. Shows nothing for other
// statuses. The decision goes to whoever listens to decisionRequested.
class ClaimReviewControls : public QWidget {
    Q_OBJECT

public:
    ClaimReviewControls(const Claim &claim, const QString &note, bool advances,
                        QWidget *parent = nullptr);

    [[nodiscard]] QString note() const;
    void setNote(const QString &note);
    // The trimmed note is not empty.
    [[nodiscard]] bool hasNote() const;

    [[nodiscard]] GrowingTextField *noteField() const { return m_note; }
    [[nodiscard]] AppButton *sendBackButton() const { return m_sendBack; }
    [[nodiscard]] AppButton *rejectButton() const { return m_reject; }
    [[nodiscard]] AppButton *approveButton() const { return m_approve; }

signals:
    void noteChanged(const QString &note);
    void decisionRequested(ClaimStatus decision);

private:
    void refresh();

    GrowingTextField *m_note = nullptr;
    AppButton *m_sendBack = nullptr;
    AppButton *m_reject = nullptr;
    AppButton *m_approve = nullptr;
};

// The reason sent back with, the note and the decisions on a claim waiting
// for changes. Shows nothing for other statuses.
class ChangesRequestedControls : public QWidget {
    Q_OBJECT

public:
    ChangesRequestedControls(const Claim &claim, const QString &note,
                             std::optional<QString> editBlocked, QWidget *parent = nullptr);

    [[nodiscard]] QString note() const;
    void setNote(const QString &note);

    [[nodiscard]] GrowingTextField *noteField() const { return m_note; }
    [[nodiscard]] AppButton *editButton() const { return m_edit; }
    [[nodiscard]] AppButton *rejectButton() const { return m_reject; }
    [[nodiscard]] AppButton *approveButton() const { return m_approve; }

signals:
    void noteChanged(const QString &note);
    void decisionRequested(ClaimStatus decision);
    void editRequested();

private:
    void refresh();

    GrowingTextField *m_note = nullptr;
    AppButton *m_edit = nullptr;
    AppButton *m_reject = nullptr;
    AppButton *m_approve = nullptr;
};
