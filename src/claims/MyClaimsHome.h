#pragma once

#include "claims/MyClaimsData.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CollapsibleSection;
class ContentUnavailableView;
class InteractiveSurface;
class NeedsActionPanel;
class StagedColumn;
class QVBoxLayout;
class WorkspaceStore;

struct MyClaimsHomeMetrics {
    int spacing = 24;
    int cardSpacing = 16;
    qreal cardRadius = 16;
    int emptyMinimumHeight = 300;
    int groupNamePixelSize = 16;
    int groupBarHeight = 12;
    int batchBarHeight = 8;
    int deadlinePixelSize = 12;
    // Heights a card has at least, by which the cards to build at once are
    // counted: a group card's own part and each row of its tiles.
    int groupCardEstimate = 80;
    int tileRowEstimate = 100;
    int budgetCardEstimate = 120;
};

// One budget group on the member's home: the member's allowance across the
// group (or just its name when there is no cap to show) over a tile per
// batch, each with the member's bar in that batch. Only the tiles open.
class MyBudgetGroupCard : public QWidget {
    Q_OBJECT

public:
    MyBudgetGroupCard(const MyGroupCard &card, std::function<void(const QUuid &)> open,
                      QWidget *parent = nullptr);

    [[nodiscard]] const MyGroupCard &card() const { return m_card; }

private:
    MyGroupCard m_card;
};

// The first level of "我的报销": the claims that wait for the member, the
// member's budgets (grouped budgets together on their group's card) and
// the archived ones folded away. Reads the store, changes nothing.
class MyClaimsHome : public QWidget {
    Q_OBJECT

public:
    MyClaimsHome(WorkspaceStore *store, std::function<void(const QUuid &)> open,
                 std::function<void(const Claim &)> edit, QWidget *parent = nullptr);

    [[nodiscard]] static const MyClaimsHomeMetrics &metrics();

    [[nodiscard]] const MyClaimsHomeData &data() const { return m_data; }
    [[nodiscard]] NeedsActionPanel *needsAction() const { return m_needsAction; }
    // Null while the member has budgets.
    [[nodiscard]] ContentUnavailableView *emptyState() const { return m_empty; }
    // Null without archived budgets.
    [[nodiscard]] CollapsibleSection *archivedSection() const { return m_archived; }
    // The cards of budgets of no group, by budget id, in both sections.
    [[nodiscard]] QList<InteractiveSurface *> budgetCards() const;

private:
    void refresh();
    void rebuildSections();
    // The section's cards queued for `column`, to be built as the page
    // needs them.
    StagedColumn *stageCards(const MyBudgetSection &section, QVBoxLayout *column, QObject *owner);
    // How far down the page the current section's cards are at least.
    [[nodiscard]] int heightAboveCards() const;
    QWidget *budgetCard(const Budget &budget, const AllowanceFigures &figures, QWidget *parent);

    QPointer<WorkspaceStore> m_store;
    std::function<void(const QUuid &)> m_open;
    std::function<void(const Claim &)> m_edit;
    MyClaimsHomeData m_data;
    bool m_built = false;
    bool m_archivedExpanded = false;
    QVBoxLayout *m_sections;
    ContentUnavailableView *m_empty = nullptr;
    NeedsActionPanel *m_needsAction;
    CollapsibleSection *m_archived = nullptr;
    // The current section's cards; owned by the home.
    StagedColumn *m_staged = nullptr;
};
