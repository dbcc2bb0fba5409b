#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class BudgetCardHeader;
class CollapsibleSection;
class PaletteLabel;
class QVBoxLayout;
class WorkspaceStore;
struct BatchTile;

// What an embedding screen decides about the budgets it browses.
struct BatchBrowserArguments {
    // Whether a budget the user administers is shown at all.
    std::function<bool(const Budget &)> includes;
    // Drawn under a group's header, given the group and its shown budgets.
    std::function<QWidget *(const BudgetGroup &, const QList<Budget> &, QWidget *parent)> summary;
    // Drawn inside a budget's card or tile.
    std::function<QWidget *(const Budget &, QWidget *parent)> detail;
    std::function<void(const Budget &)> open;
    std::function<std::optional<QString>(const Budget &)> tag;
    std::function<std::optional<QString>(const BudgetGroup &, const QList<Budget> &)> groupTag;
};

// The user's budgets for a screen that works on one batch at a time: one
// panel per group (batches in deadline order), one card per budget outside
// every group, and the archived ones in a folded section at the end. It
// follows the store. A first showing builds the first screenful at once and
// the rest after it is painted, a few panels per turn of the event loop and
// at once as far as the user scrolls, in order. A store change brings what is
// shown up to date in place: a focused tile keeps the focus, tags already
// shown do not grow in again.
class BatchBrowser : public QWidget {
    Q_OBJECT

public:
    BatchBrowser(WorkspaceStore *store, BatchBrowserArguments arguments, QWidget *parent = nullptr);

    // The shown budgets, store order.
    [[nodiscard]] QList<Budget> shownBudgets() const;

private:
    // One panel or card still to build into its place; returns how many
    // budgets it shows.
    using Piece = std::function<int()>;

    // A panel (a group's) or card (a budget's) the list should show, keyed
    // by its section and record.
    struct Wanted {
        QString key;
        std::optional<BudgetGroup> group;
        QList<Budget> budgets;
    };
    // What is shown of one panel or card, to bring it up to date in place.
    struct Entry {
        // The group's panel or the budget's card.
        QPointer<QWidget> widget;
        // The group's header, or the card's face.
        QPointer<QWidget> header;
        QPointer<QWidget> summary;
        QPointer<QWidget> tiles;
        // A card's header and deadline line.
        QPointer<BudgetCardHeader> cardHeader;
        QPointer<PaletteLabel> deadline;
        QString name;
        std::optional<QString> tag;
        QList<Budget> budgets;
    };

    void scheduleRebuild();
    void rebuild();
    // Brings the built list up to the store's state where it stands.
    void refresh();
    [[nodiscard]] QList<Wanted> wanted(const QList<Budget> &budgets, const QString &section) const;
    QWidget *make(const Wanted &wanted, QWidget *parent);
    QWidget *place(const Wanted &wanted, QWidget *parent);
    void update(Entry &entry, const Wanted &wanted);
    void makeGroupParts(Entry &entry, const BudgetGroup &group, const QList<Budget> &shown);
    void makeCardParts(Entry &entry, const Budget &budget);
    [[nodiscard]] QList<BatchTile> batchTiles(const BudgetGroup &group,
                                              const QList<Budget> &shown) const;
    CollapsibleSection *makeArchivedSection(int count, QWidget *parent);
    [[nodiscard]] static QString archivedTitle(int count);
    // What the list of a group's batches is called.
    [[nodiscard]] static QString tilesName(const BudgetGroup &group);
    // Queues a piece per panel or card, each made under `parent` and
    // handed to `add`.
    void queue(const std::function<void(QWidget *)> &add, QWidget *parent,
               const QList<Wanted> &pieces);
    // Builds pieces in order until at least `budgets` budgets are shown by
    // them; a negative count builds them all.
    void buildPieces(int budgets);

    QPointer<WorkspaceStore> m_store;
    BatchBrowserArguments m_arguments;
    bool m_rebuildPending = false;
    bool m_archivedExpanded = false;
    std::vector<Piece> m_pieces;
    size_t m_nextPiece = 0;
    int m_builtBudgets = 0;
    int m_unbuiltBudgets = 0;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QHash<QString, Entry> m_entries;
    QPointer<CollapsibleSection> m_archivedSection;
    QPointer<QWidget> m_archivedContent;
};
