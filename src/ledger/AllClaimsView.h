#pragma once

#include "ledger/ClaimQuery.h"
#include "ledger/LedgerData.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class AllClaimsModel;
class ClaimSearchField;
class DateRangeFilter;
class FilterDropdown;
class LedgerCard;
class LedgerCardList;
class LedgerEmptyState;
class PaletteLabel;
class SectionTabs;
class TextLink;
class WorkspaceStore;

// The searchable, filterable, sortable list of the claims (drafts aside) of
// budgets the user administers: all of them, some budgets, and optionally
// one member's. Filters live here and start afresh with every view. The
// list follows the store; opening a claim is reported, not handled here.
class AllClaimsView : public QWidget {
    Q_OBJECT

public:
    AllClaimsView(WorkspaceStore *store, std::optional<QSet<QUuid>> budgetIDs,
                  std::optional<QString> member, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QSet<QUuid>> &budgetIDs() const { return m_budgetIDs; }
    // A new set of budgets; a chosen person without claims there is cleared.
    void setBudgetIDs(std::optional<QSet<QUuid>> budgetIDs);

    [[nodiscard]] const ClaimQuery &query() const { return m_query; }
    void setQuery(const ClaimQuery &query);
    [[nodiscard]] LedgerStatusFilter status() const { return m_status; }
    void setStatus(LedgerStatusFilter status);
    [[nodiscard]] ClaimLedgerSort sort() const { return m_sort; }
    void setSort(ClaimLedgerSort sort);
    // Query back to its start, status to all; the sort stays.
    void clearFilters();

    // The claims shown now, in order.
    [[nodiscard]] QList<Claim> shownClaims() const;
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] QStringList statusTabTitles() const;
    [[nodiscard]] const QList<PayeeProfile> &people() const { return m_index.people(); }

    [[nodiscard]] ClaimSearchField *searchField() const { return m_search; }
    [[nodiscard]] FilterDropdown *personMenu() const { return m_person; }
    [[nodiscard]] DateRangeFilter *dateFilter() const { return m_date; }
    [[nodiscard]] SectionTabs *statusTabs() const { return m_statusTabs; }
    [[nodiscard]] FilterDropdown *sortMenu() const { return m_sortMenu; }
    [[nodiscard]] TextLink *clearLink() const { return m_clear; }
    [[nodiscard]] LedgerCardList *list() const { return m_list; }
    [[nodiscard]] LedgerEmptyState *emptyState() const { return m_empty; }

signals:
    // A row was clicked: the claim's details should open (administrator
    // mode, not read-only, staying open after a review).
    void openClaimRequested(const QUuid &claimID);

private:
    void rebuild();
    void refilter();
    void updateControls();

    QPointer<WorkspaceStore> m_store;
    // What the list was last worked out from.
    LedgerInputs m_inputs;
    std::optional<QSet<QUuid>> m_budgetIDs;
    std::optional<QString> m_member;
    ClaimQuery m_query;
    LedgerStatusFilter m_status = LedgerStatusFilter::all;
    ClaimLedgerSort m_sort = ClaimLedgerSort::submittedNewest;
    LedgerClaimIndex m_index;
    AllClaimsResult m_result;

    ClaimSearchField *m_search;
    FilterDropdown *m_person = nullptr;
    DateRangeFilter *m_date;
    SectionTabs *m_statusTabs;
    FilterDropdown *m_sortMenu;
    PaletteLabel *m_summary;
    TextLink *m_clear;
    AllClaimsModel *m_model;
    LedgerCardList *m_list;
    LedgerCard *m_card;
    LedgerEmptyState *m_empty;
};
