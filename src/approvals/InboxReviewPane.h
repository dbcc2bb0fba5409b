#pragma once

#include "model/Claim.h"
#include "model/ClaimAttachment.h"

#include <QPointer>
#include <QWidget>

class ChangesRequestedControls;
class ClaimReviewControls;
class Panel;
class QScrollArea;
class WorkspaceStore;

struct InboxReviewPaneMetrics {
    int spacing = 24;
};

// The detail pane of a claim queue: the claim's panels in a scroll area and,
// under them, the decision controls ("审核处理" for a submitted claim,
// "处理待补件" for one sent back). It only reports what the user asks for;
// the inbox decides and runs it.
class InboxReviewPane : public QWidget {
    Q_OBJECT

public:
    InboxReviewPane(WorkspaceStore *store, const Claim &claim, const QString &note,
                    QWidget *parent = nullptr);

    [[nodiscard]] static const InboxReviewPaneMetrics &metrics();

    [[nodiscard]] const Claim &claim() const { return m_claim; }
    // Shows the page's note; emits nothing.
    void setNote(const QString &note);
    // Disables the controls while a decision runs.
    void setBusy(bool busy);

    [[nodiscard]] Panel *controlsPanel() const { return m_controls; }
    [[nodiscard]] ClaimReviewControls *reviewControls() const { return m_review; }
    [[nodiscard]] ChangesRequestedControls *changesControls() const { return m_changes; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }

    // Nothing has reached the pane since it was built (the pointer, the
    // keyboard, a request of its controls, a note), and its receipt shows:
    // it stands as a pane built anew for its claim would.
    [[nodiscard]] bool isAsBuilt() const;

signals:
    void noteChanged(const QString &note);
    void decisionRequested(ClaimStatus decision);
    void editRequested();
    void previewRequested(const ClaimAttachment &attachment);

protected:
    bool event(QEvent *event) override;

private:
    Claim m_claim;
    bool m_touched = false;
    // Its files come from the backend.
    bool m_fetchesFiles = false;
    QScrollArea *m_scroll = nullptr;
    Panel *m_controls = nullptr;
    ClaimReviewControls *m_review = nullptr;
    ChangesRequestedControls *m_changes = nullptr;
};
