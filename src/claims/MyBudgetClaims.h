#pragma once

#include "claims/ClaimDetails.h"
#include "claims/MyClaimsData.h"
#include "model/Budget.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/Headings.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ClaimListModel;
class ContentUnavailableView;
class FittedClaimList;
class MemberAllowances;
class PageHeading;
class PaletteLabel;
class QHBoxLayout;
class QVBoxLayout;
class SectionTabs;
class TextLink;
class UniformTextField;
class WorkspaceStore;

// A request to open the claim composer: a new claim in a budget, an edit of
// a claim, or a new claim copied from one. Each request is its own sheet.
struct ComposerRequest {
    QUuid id = QUuid::createUuid();
    std::optional<Budget> budget;
    std::optional<Claim> editing;
    std::optional<Claim> templateClaim;
};

struct MyBudgetClaimsMetrics {
    int spacing = 24;
    int rowSpacing = 12;
    int emptyMinimumHeight = 240;
    int searchMinimumWidth = 220;
};

// One budget as its member sees it: the heading with the budget's dates and
// why it no longer takes claims, the member's allowance, and the member's
// claims in it with status tabs, a search, a selection mode for deleting
// several at once and the details of a claim as a sheet.
class MyBudgetClaims : public QWidget {
    Q_OBJECT

public:
    MyBudgetClaims(WorkspaceStore *store, const QUuid &budgetID,
                   std::function<void(const ComposerRequest &)> compose, QString backTitle,
                   std::function<void()> back, QWidget *parent = nullptr);

    [[nodiscard]] static const MyBudgetClaimsMetrics &metrics();

    [[nodiscard]] const QUuid &budgetID() const { return m_budgetID; }
    [[nodiscard]] const std::optional<Budget> &budget() const { return m_budget; }
    [[nodiscard]] const MyBudgetClaimsData &data() const { return m_data; }
    [[nodiscard]] const QList<Claim> &visibleClaims() const { return m_visible; }
    [[nodiscard]] QList<Claim> deletableClaims() const;

    [[nodiscard]] MyClaimsTab tab() const { return m_tab; }
    void setTab(MyClaimsTab tab);
    [[nodiscard]] const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    [[nodiscard]] bool isSelecting() const { return m_selecting; }
    [[nodiscard]] const QSet<QUuid> &selectedIDs() const { return m_selectedIDs; }

    // The view's actions, as its controls run them.
    void newClaim();
    void toggleSelecting();
    void toggleSelectAll();
    void toggleSelection(const QUuid &claimID);
    void tapRow(const Claim &claim);
    // Opens the deletion sheet for the selection.
    DestructiveConfirmationSheet *confirmDeletion();
    // The deletion sheet's step: nothing on success, else the text to show.
    QCoro::Task<std::optional<QString>> deleteSelectedTask();

    [[nodiscard]] PageHeading *heading() const { return m_heading; }
    [[nodiscard]] SectionTabs *tabs() const { return m_tabs; }
    [[nodiscard]] UniformTextField *searchField() const { return m_searchField; }
    [[nodiscard]] AppButton *manageButton() const { return m_manage; }
    [[nodiscard]] TextLink *selectAllLink() const { return m_selectAll; }
    [[nodiscard]] PaletteLabel *selectionText() const { return m_selectionText; }
    [[nodiscard]] AppButton *deleteButton() const { return m_delete; }
    [[nodiscard]] FittedClaimList *list() const { return m_list; }
    [[nodiscard]] ContentUnavailableView *emptyState() const { return m_empty; }
    [[nodiscard]] MemberAllowances *allowances() const { return m_allowances; }
    [[nodiscard]] ClaimDetails *details() const { return m_details; }
    [[nodiscard]] DestructiveConfirmationSheet *deletionSheet() const { return m_deletion; }

    // The heading's notes after the budget's title, for `budget` at now.
    [[nodiscard]] static QList<HeadingNote> dateNotes(const Budget &budget);

private:
    void storeChanged();
    void build();
    void refreshHeading();
    void refreshList();
    void refreshSelectionBar();
    void clearSelection();

    QPointer<WorkspaceStore> m_store;
    QUuid m_budgetID;
    std::function<void(const ComposerRequest &)> m_compose;
    QString m_backTitle;
    std::function<void()> m_back;

    std::optional<Budget> m_budget;
    MyBudgetClaimsData m_data;
    QList<Claim> m_visible;
    MyClaimsTab m_tab = MyClaimsTab::all;
    QString m_search;
    bool m_selecting = false;
    QSet<QUuid> m_selectedIDs;

    QVBoxLayout *m_layout;
    PageHeading *m_heading = nullptr;
    MemberAllowances *m_allowances = nullptr;
    SectionTabs *m_tabs = nullptr;
    UniformTextField *m_searchField = nullptr;
    AppButton *m_manage = nullptr;
    QWidget *m_selectionBar = nullptr;
    TextLink *m_selectAll = nullptr;
    PaletteLabel *m_selectionText = nullptr;
    AppButton *m_delete = nullptr;
    ClaimListModel *m_model = nullptr;
    FittedClaimList *m_list = nullptr;
    ContentUnavailableView *m_empty = nullptr;
    QPointer<ClaimDetails> m_details;
    QPointer<DestructiveConfirmationSheet> m_deletion;
};
