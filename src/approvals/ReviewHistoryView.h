/*
 * Declares the review-history view, which holds a store pointer, an optional set of budget IDs, a
 * query, a decision filter, a sort and an optional selected record ID. It also keeps three record
 * lists (scoped, filtered and sorted) and a list of member options. Getters expose the lists, the
 * settings and each child widget, and private refresh methods rebuild the view from them.
 * ReviewHistoryMetrics collects the view's size figures in one struct that metrics() returns by
 * const reference.
 */
#pragma once

#include "approvals/ReviewHistory.h"
#include "approvals/ReviewRecordSheet.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class ClaimSearchField;
class DateRangeFilter;
class FilterDropdown;
class InboxRowModel;
class InboxRowView;
class PaletteLabel;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SectionTabs;
class TextLink;
class WorkspaceStore;

struct ReviewHistoryMetrics {
    int spacing = 24;
    int filterSpacing = 10;
    int memberMinimumWidth = 130;
    int sortMinimumWidth = 190;
    // More claimants than this make the member list searchable.
    int searchableAbove = 8;
    int wideWidth = 800;
    int listWidth = 380;
    int summaryHeight = 36;
    int summaryPaddingX = 16;
    int summaryPaddingY = 10;
    int summaryPixelSize = 13;
};

// The fourth queue of the approval page: the stored review decisions in the
// page's scope, with search, claimant, review date and decision filters, a
// sort, and one record's snapshot beside the list (or in a sheet when the
// page is narrow). Reads the store only.
class ReviewHistoryView : public QWidget {
    Q_OBJECT

public:
    // std::nullopt and an empty set are different values of the optional, and the view receives
    // whichever one the caller passes.
    ReviewHistoryView(WorkspaceStore *store, std::optional<QSet<QUuid>> budgetIDs,
                      QWidget *parent = nullptr);

    [[nodiscard]] static const ReviewHistoryMetrics &metrics();

    void setBudgetIDs(std::optional<QSet<QUuid>> budgetIDs);
    // Returns a reference to the member, so a later setQuery changes what a held reference reads.
    [[nodiscard]] const ClaimQuery &query() const { return m_query; }
    void setQuery(const ClaimQuery &query);
    [[nodiscard]] ReviewDecisionFilter decision() const { return m_decision; }
    void setDecision(ReviewDecisionFilter decision);
    [[nodiscard]] ReviewHistorySort sort() const { return m_sort; }
    void setSort(ReviewHistorySort sort);
    [[nodiscard]] const std::optional<QUuid> &selectedID() const { return m_selectedID; }
    [[nodiscard]] bool isFiltering() const;
    void clearFilters();
    void openRecord(const QUuid &recordID);

    // These return references to the view's own lists; a later refresh replaces their contents, so
    // a caller that keeps the records should copy them.
    [[nodiscard]] const QList<ReviewRecord> &scopedRecords() const { return m_scoped; }
    [[nodiscard]] const QList<ReviewRecord> &sortedRecords() const { return m_sorted; }
    [[nodiscard]] const QList<PayeeProfile> &memberOptions() const { return m_members; }
    [[nodiscard]] bool isWide() const { return m_wide; }

    [[nodiscard]] ClaimSearchField *searchField() const { return m_search; }
    [[nodiscard]] FilterDropdown *memberDropdown() const { return m_member; }
    [[nodiscard]] DateRangeFilter *dateFilter() const { return m_date; }
    [[nodiscard]] SectionTabs *decisionTabs() const { return m_decisions; }
    [[nodiscard]] FilterDropdown *sortDropdown() const { return m_sortDropdown; }
    [[nodiscard]] PaletteLabel *summaryLabel() const { return m_summary; }
    [[nodiscard]] TextLink *clearLink() const { return m_clear; }
    [[nodiscard]] InboxRowView *rowView() const { return m_rowView; }
    [[nodiscard]] ReviewRecordPanels *detailPanels() const { return m_detailPanels; }
    [[nodiscard]] ReviewRecordSheet *recordSheet() const { return m_sheet; }
    // Which of the content's states shows: the empty history, the list.
    [[nodiscard]] bool showsEmptyHistory() const;
    [[nodiscard]] bool showsNoMatches() const;

protected:
    // Receives events for objects this view was installed on as a filter; returning true stops an
    // event from reaching its target.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshRows();
    void refreshDetail();
    void refreshLayout();
    void syncSelection();
    void dropStalePerson();

    // QPointer reads null once the store is destroyed, so every use has to check it first.
    QPointer<WorkspaceStore> m_store;
    std::optional<QSet<QUuid>> m_budgetIDs;
    ClaimQuery m_query;
    ReviewDecisionFilter m_decision = ReviewDecisionFilter::all;
    ReviewHistorySort m_sort = ReviewHistorySort::newest;
    std::optional<QUuid> m_selectedID;
    // Starts true, so isWide() reports the wide arrangement until something sets it otherwise.
    bool m_wide = true;

    QList<ReviewRecord> m_scoped;
    QList<ReviewRecord> m_filtered;
    QList<ReviewRecord> m_sorted;
    QList<PayeeProfile> m_members;

    ClaimSearchField *m_search = nullptr;
    FilterDropdown *m_member = nullptr;
    DateRangeFilter *m_date = nullptr;
    SectionTabs *m_decisions = nullptr;
    FilterDropdown *m_sortDropdown = nullptr;
    QWidget *m_contentArea = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_emptyHistory = nullptr;
    QWidget *m_listArea = nullptr;
    QWidget *m_listCard = nullptr;
    PaletteLabel *m_summary = nullptr;
    TextLink *m_clear = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QWidget *m_noMatches = nullptr;
    InboxRowView *m_rowView = nullptr;
    InboxRowModel *m_rowModel = nullptr;
    QWidget *m_detail = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    // These QPointers clear themselves when their widgets are destroyed, so a sheet or detail
    // widget deleted elsewhere leaves null rather than a dangling pointer.
    QPointer<QScrollArea> m_detailScroll;
    QPointer<QWidget> m_detailEmpty;
    ReviewRecordPanels *m_detailPanels = nullptr;
    QPointer<ReviewRecordSheet> m_sheet;
};
