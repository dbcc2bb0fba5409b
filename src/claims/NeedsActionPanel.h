#pragma once

#include "claims/ClaimRowDelegate.h"
#include "claims/MyClaimsData.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ClaimListModel;
class Panel;
class QVBoxLayout;
class WorkspaceStore;

// A claim list as tall as its rows, for lists that scroll with their page.
// Rows are still painted by the delegate; only the visible ones are drawn.
class FittedClaimList : public ClaimListView {
    Q_OBJECT

public:
    explicit FittedClaimList(QWidget *parent = nullptr);

    // Sets the height from the rows; runs by itself when the model resets
    // or the width changes.
    void fitToRows();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_fittedWidth = -1;
};

// The member's claims that wait for them: one panel of those sent back for
// changes, with the reviewer's note under each, and one of the drafts.
// Draws nothing when neither has a claim. A click on a row asks for the
// claim to be edited.
class NeedsActionPanel : public QWidget {
    Q_OBJECT

public:
    NeedsActionPanel(WorkspaceStore *store, bool showsBudget,
                     std::function<void(const Claim &)> edit, QWidget *parent = nullptr);

    // The claims to consider, in any order; only drafts and claims sent
    // back are shown. Given again at every store change (the rows' budget
    // names come from the store).
    void setClaims(const QList<Claim> &claims);
    // The same, already split and ordered.
    void setLists(NeedsActionLists lists);

    [[nodiscard]] const NeedsActionLists &lists() const { return m_lists; }
    // The panels shown now (null when hidden).
    [[nodiscard]] Panel *sentBackPanel() const { return m_sentBackPart.shownPanel(); }
    [[nodiscard]] Panel *draftPanel() const { return m_draftPart.shownPanel(); }
    [[nodiscard]] ClaimListView *sentBackList() const { return m_sentBackPart.shownList(); }
    [[nodiscard]] ClaimListView *draftList() const { return m_draftPart.shownList(); }

private:
    // One titled panel of rows, made when it first has rows and hidden while
    // it has none.
    struct Part {
        NeedsActionPanel *owner = nullptr;
        // Its place among the panel's parts.
        int order = 0;
        Panel *panel = nullptr;
        FittedClaimList *list = nullptr;
        ClaimListModel *model = nullptr;

        void show(const QString &title, const QList<Claim> &claims, QHash<QUuid, QString> notes);
        [[nodiscard]] Panel *shownPanel() const;
        [[nodiscard]] FittedClaimList *shownList() const;
    };

    QPointer<WorkspaceStore> m_store;
    bool m_showsBudget;
    std::function<void(const Claim &)> m_edit;
    NeedsActionLists m_lists;
    QVBoxLayout *m_layout;
    Part m_sentBackPart;
    Part m_draftPart;
};
