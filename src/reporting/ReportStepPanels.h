#pragma once

#include "model/Budget.h"
#include "model/Claim.h"
#include "store/ApprovalQueue.h"
#include "ui/Panel.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppButton;
class QHBoxLayout;
class QVBoxLayout;
class WorkspaceStore;

// How far a step has come; colours its badge and its status pill.
enum class StepTone { idle, ready, attention, done };

[[nodiscard]] QColor stepToneColor(StepTone tone);

struct StepPanelMetrics {
    int headingSpacing = 14;
    int headingMinimumHeight = 40;
    int badgeSize = 32;
    int badgeNumberPixelSize = 14;
    int badgeSymbolPixelSize = 13;
    qreal toneFillOpacity = 0.13;
    int titleLineSpacing = 4;
    int titleSpacing = 8;
    int titlePixelSize = 15;
    int pillPixelSize = 12;
    int pillPaddingX = 9;
    int pillPaddingY = 2;
    int summaryPixelSize = 13;
    int gapMinimum = 12;
    int actionSpacing = 10;
    int noticeSpacing = 10;
    int noticeMinimumHeight = 32;
    int noticePixelSize = 13;
    int noticeGapMinimum = 8;
};

// What stands in the way of a step, or what the user should know about it.
struct StepNotice {
    // A warning blocks the step; otherwise it is information.
    bool warning = false;
    QString text;
    // The shortcuts to the claims awaiting review or changes go with it.
    bool pendingActions = false;

    friend bool operator==(const StepNotice &, const StepNotice &) = default;
};

// The rules behind the two steps of a batch's report, read from the store
// as it is now.
namespace ReportSteps {

// Until its effective end the batch still collects claims; from that very
// instant on it no longer does.
[[nodiscard]] bool isCollecting(const Budget &budget);
// The batch's claims in one of `statuses`, in store order; none when the
// user does not administer the batch (the first budget with its id decides).
// One pass that compares ids first: what a batch's page reads on each change.
[[nodiscard]] QList<Claim> batchClaims(const WorkspaceStore &store, const QUuid &budgetID,
                                       const QSet<ClaimStatus> &statuses);
// The batch's claims awaiting review, resp. awaiting changes, among the
// claims of the batches the user administers.
[[nodiscard]] int reviewCount(const WorkspaceStore &store, const QUuid &budgetID);
[[nodiscard]] int changesCount(const WorkspaceStore &store, const QUuid &budgetID);
// "还有 3 张待审核、1 张待补件"; empty when both are 0.
[[nodiscard]] QString pendingText(int review, int changes);

// What keeps the batch from being marked reported (again); none when
// nothing does.
[[nodiscard]] std::optional<StepNotice> reportNotice(const WorkspaceStore &store,
                                                     const Budget &budget);
// The same with the batch's pending counts already taken.
[[nodiscard]] std::optional<StepNotice> reportNotice(const WorkspaceStore &store,
                                                     const Budget &budget, int review, int changes);
// The line under the report step's title.
[[nodiscard]] QString reportSummary(const WorkspaceStore &store, const Budget &budget,
                                    const QList<Claim> &versionClaims);
// Who reported a version: the person's full name, else "管理员".
[[nodiscard]] QString reporterName(const WorkspaceStore &store, const QUuid &accountID);
// Whether a reported batch may go into payout.
[[nodiscard]] bool canTransfer(const WorkspaceStore &store, const Budget &budget,
                               int approvedCount);
[[nodiscard]] bool canTransfer(const Budget &budget, int approvedCount, int review, int changes);
// What blocks the transfer of a reported batch that may not go yet.
[[nodiscard]] std::optional<StepNotice> transferNotice(const WorkspaceStore &store,
                                                       const Budget &budget, int approvedCount);
[[nodiscard]] std::optional<StepNotice> transferNotice(const Budget &budget, int approvedCount,
                                                       int review, int changes);

// Opens the approval inbox on one queue of this batch: the inbox's scope
// setting, then the queue request, then the page request.
void openApprovals(WorkspaceStore &store, const QUuid &budgetID, ApprovalQueue queue);

inline const QString approvalScopeKey = QStringLiteral("approvalScope");

} // namespace ReportSteps

// A notice row: the text after its symbol, orange for a warning and grey for
// information, and an optional action at the trailing end.
class PanelNotice : public QWidget {
    Q_OBJECT

public:
    PanelNotice(bool warning, const QString &text, QWidget *action = nullptr,
                QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool isWarning() const { return m_warning; }

private:
    QString m_text;
    bool m_warning;
};

// "去审核" and "查看待补件", each only while its count is at least 1.
class PendingActions : public QWidget {
    Q_OBJECT

public:
    PendingActions(WorkspaceStore *store, const QUuid &budgetID, int review, int changes,
                   std::function<void()> showChanges, QWidget *parent = nullptr);

    [[nodiscard]] AppButton *reviewButton() const { return m_review; }
    [[nodiscard]] AppButton *changesButton() const { return m_changes; }

private:
    AppButton *m_review = nullptr;
    AppButton *m_changes = nullptr;
};

// One thing shown under a step's heading. Items are told apart by their
// key: an item whose key the content held before stays as it is.
struct StepContentItem {
    QString key;
    std::function<QWidget *(QWidget *parent)> make;
};

// A numbered step: badge, title with its status pill, the summary, the
// step's buttons at the trailing end, and underneath what stands in the way.
class StepPanel : public Panel {
    Q_OBJECT

public:
    // How long a change of the report's state takes to show.
    static constexpr int stateChangeMs = 250;

    StepPanel(int step, const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] static const StepPanelMetrics &metrics();

    void setStatus(const QString &label, StepTone tone, const QString &summary);
    [[nodiscard]] QString label() const;
    [[nodiscard]] StepTone tone() const { return m_tone; }
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QHBoxLayout *actionsLayout() const { return m_actions; }
    // Replaces the content under the heading row (none leaves it empty). An
    // item that leaves fades out and a new one fades in, at the pace of the
    // label and summary; items kept stay still.
    void setContent(const QList<StepContentItem> &items);
    [[nodiscard]] QList<QWidget *> content() const;

private:
    int m_step;
    StepTone m_tone = StepTone::idle;
    QWidget *m_badge;
    PaletteLabel *m_title;
    QWidget *m_pill;
    PaletteLabel *m_summary;
    QHBoxLayout *m_actions;
    QVBoxLayout *m_content;
    // The key of each item of the content, in layout order.
    QStringList m_contentKeys;
};

// Step 1, "上报": marking the batch reported, again after a return, and
// recording that the superior returned it.
class ReportStep : public StepPanel {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showChanges;
        std::function<void()> markReported;
        std::function<void()> returnReport;
    };

    ReportStep(WorkspaceStore *store, Actions actions, QWidget *parent = nullptr);

    void refresh(const Budget &budget, const QList<Claim> &versionClaims, const QString &error);
    // With the batch's pending counts already taken.
    void refresh(const Budget &budget, const QList<Claim> &versionClaims, const QString &error,
                 int review, int changes);

    // "标记为已上报" / "重新上报".
    [[nodiscard]] AppButton *reportButton() const { return m_report; }
    // "上级要求修改".
    [[nodiscard]] AppButton *returnButton() const { return m_return; }
    [[nodiscard]] std::optional<StepNotice> notice() const { return m_notice; }

private:
    QPointer<WorkspaceStore> m_store;
    Actions m_actions;
    AppButton *m_report;
    AppButton *m_return;
    std::optional<StepNotice> m_notice;
};

// Step 2, "转入待发放": moving the reported batch into payout, and undoing
// that while nothing has been paid.
class TransferStep : public StepPanel {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showChanges;
        std::function<void()> transfer;
        std::function<void()> undo;
    };

    TransferStep(WorkspaceStore *store, Actions actions, QWidget *parent = nullptr);

    void refresh(const Budget &budget, int approvedCount);
    void refresh(const Budget &budget, int approvedCount, int review, int changes);

    [[nodiscard]] AppButton *transferButton() const { return m_transfer; }
    [[nodiscard]] AppButton *undoButton() const { return m_undo; }

private:
    QPointer<WorkspaceStore> m_store;
    Actions m_actions;
    AppButton *m_transfer;
    AppButton *m_undo;
};
