#pragma once

#include "claims/ClaimAllowance.h"
#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/Date.h"
#include "model/Decimal.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

class WorkspaceStore;

// The status tabs of a budget's claims page, in display order.
enum class MyClaimsTab { all, inProgress, approved, rejected };

inline constexpr std::array<MyClaimsTab, 4> allMyClaimsTabs = {
    MyClaimsTab::all, MyClaimsTab::inProgress, MyClaimsTab::approved, MyClaimsTab::rejected};

// The tab's label, which is also its identity.
[[nodiscard]] QString myClaimsTabTitle(MyClaimsTab tab);
// The tab whose label is exactly `text`.
[[nodiscard]] std::optional<MyClaimsTab> myClaimsTabFromText(const QString &text);
// "全部" holds drafts too; "审核中" holds submitted and sent-back claims.
[[nodiscard]] bool myClaimsTabHolds(MyClaimsTab tab, ClaimStatus status);

// When a claim last moved: its latest history entry, else its submission,
// else its document date.
[[nodiscard]] Date claimActivityDate(const Claim &claim);

// The claims that wait for their owner, latest activity first (ties keep
// the given order): those sent back for changes and the drafts.
struct NeedsActionLists {
    QList<Claim> sentBack;
    QList<Claim> drafts;

    [[nodiscard]] bool isEmpty() const { return sentBack.isEmpty() && drafts.isEmpty(); }
    friend bool operator==(const NeedsActionLists &, const NeedsActionLists &) = default;
};
[[nodiscard]] NeedsActionLists needsActionLists(const QList<Claim> &claims);
// The row note of a claim sent back: "审核意见：" and the review note as
// stored, or "请补充材料" when there is none.
[[nodiscard]] QString sentBackNote(const Claim &claim);

// One budget group's card on the home: the batches it shows and the
// member's figures across the whole group.
struct MyGroupCard {
    BudgetGroup group;
    // The section's budgets of the group, earliest deadline first.
    QList<Budget> batches;
    // None: the card's header is only the group's name.
    std::optional<Decimal> limit;
    Decimal used;
    Decimal waiting;

    struct BatchBar {
        Decimal used;
        Decimal limit;
        Decimal waiting;
        friend bool operator==(const BatchBar &, const BatchBar &) = default;
    };
    // By batch id; batches without a capped entry for the member have none.
    QHash<QUuid, BatchBar> bars;

    // The card of `username` (as the allowance queries count it) for these
    // batches of the group.
    [[nodiscard]] static MyGroupCard of(const WorkspaceStore &store, const BudgetGroup &group,
                                        QList<Budget> batches, const QString &username);

    friend bool operator==(const MyGroupCard &, const MyGroupCard &) = default;
};

// One section of the home (current or archived budgets): the group cards
// in store order, then the budgets of no group in store order with their
// allowance figures.
struct MyBudgetSection {
    QList<MyGroupCard> groups;
    QList<Budget> budgets;
    QList<AllowanceFigures> figures;

    [[nodiscard]] bool isEmpty() const { return groups.isEmpty() && budgets.isEmpty(); }
    friend bool operator==(const MyBudgetSection &, const MyBudgetSection &) = default;
};

// Everything the member's home shows, worked out in one pass over the
// claims per store change (never per card or per paint).
struct MyClaimsHomeData {
    // Whether the member belongs to any budget, archived ones included.
    bool hasBudgets = false;
    NeedsActionLists needsAction;
    MyBudgetSection current;
    MyBudgetSection archived;
    int archivedCount = 0;

    [[nodiscard]] static MyClaimsHomeData of(const WorkspaceStore &store);

    friend bool operator==(const MyClaimsHomeData &, const MyClaimsHomeData &) = default;
};

// The member's claims in one budget, latest first, with what the tabs and
// the search need; worked out once per store change.
struct MyBudgetClaimsData {
    // Latest submission (else document date) first; ties keep store order.
    QList<Claim> claims;
    // Title and resolved category of each claim, folded for searching.
    QList<std::array<QString, 2>> folded;
    // How many claims each tab holds, in tab order.
    std::array<int, 4> tabCounts{};

    [[nodiscard]] static MyBudgetClaimsData of(const WorkspaceStore &store, const QUuid &budgetID);

    // The tab's label with its count when it holds any claim.
    [[nodiscard]] QString tabLabel(MyClaimsTab tab) const;
    // The claims of the tab that match the search, in order. An empty
    // search matches all; otherwise the title or the category must contain
    // it, ignoring case and accents. The search is used as typed.
    [[nodiscard]] QList<Claim> visible(MyClaimsTab tab, const QString &search) const;
};
