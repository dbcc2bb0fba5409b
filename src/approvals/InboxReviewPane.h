#pragma once

#include "claims/ClaimDetailPanels.h"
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

// What a review pane shows of the store: the claim's panels, and the gate of
// "修改单据". A pane stands as a new one would while this stays equal.
struct InboxReviewPaneShows {
    ClaimDetailPanelsShows panels;
    std::optional<QString> editBlocked;

    friend bool operator==(const InboxReviewPaneShows &, const InboxReviewPaneShows &) = default;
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
    // What a pane built now for `claim` would show.
    [[nodiscard]] static InboxReviewPaneShows showsFor(const WorkspaceStore &store,
                                                       const Claim &claim);

    [[nodiscard]] const Claim &claim() const { return m_claim; }
    // What the pane was built to show.
    [[nodiscard]] const InboxReviewPaneShows &shows() const { return m_shows; }
    // Shows the page's note; emits nothing.
    void setNote(const QString &note);
    // Disables the controls while a decision runs.
    void setBusy(bool busy);

    [[nodiscard]] Panel *controlsPanel() const { return m_controls; }
    [[nodiscard]] ClaimReviewControls *reviewControls() const { return m_review; }
    [[nodiscard]] ChangesRequestedControls *changesControls() const { return m_changes; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }

    // Nothing has reached the pane since it was built (the pointer, the
    // keyboard, a request of its controls, a note) and no decision runs: it
    // stands as a pane built anew for what it shows would, once scrolled to
    // its top.
    [[nodiscard]] bool isAsBuilt() const;
    void scrollToTop();
    // Asks once more for what the backend did not give, a receipt or an
    // avatar, as a new pane would ask for it.
    void retryRefusedFiles();

signals:
    void noteChanged(const QString &note);
    void decisionRequested(ClaimStatus decision);
    void editRequested();
    void previewRequested(const ClaimAttachment &attachment);

protected:
    bool event(QEvent *event) override;

private:
    Claim m_claim;
    InboxReviewPaneShows m_shows;
    bool m_touched = false;
    // Its files come from the backend.
    bool m_fetchesFiles = false;
    QScrollArea *m_scroll = nullptr;
    Panel *m_controls = nullptr;
    ClaimReviewControls *m_review = nullptr;
    ChangesRequestedControls *m_changes = nullptr;
};
