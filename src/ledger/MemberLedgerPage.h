#pragma once

#include "model/Budget.h"
#include "model/PayeeProfile.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AllClaimsView;
class MemberAllowances;
class PayoutSheet;
class QStackedLayout;
class QVBoxLayout;
class SectionTabs;
class WorkspaceStore;

// The tabs of a member's page.
enum class MemberLedgerTab { allowances, claims, payouts };
[[nodiscard]] QString memberLedgerTabTitle(MemberLedgerTab tab);
[[nodiscard]] std::optional<MemberLedgerTab> memberLedgerTabFromTitle(const QString &title);

// The member's budgets the allowances tab lists: administered, holding the
// member, not archived, in store order.
[[nodiscard]] QList<Budget> memberLedgerBudgets(const WorkspaceStore &store,
                                                const PayeeProfile &member);

// One member's page: heading, the three tabs and the chosen tab's content.
// The tab belongs to the ledger screen; the page reports changes.
class MemberLedgerPage : public QWidget {
    Q_OBJECT

public:
    MemberLedgerPage(WorkspaceStore *store, PayeeProfile member, MemberLedgerTab tab,
                     const QString &backTitle, QWidget *parent = nullptr);

    [[nodiscard]] const PayeeProfile &member() const { return m_member; }
    [[nodiscard]] MemberLedgerTab tab() const { return m_tab; }
    void setTab(MemberLedgerTab tab);
    [[nodiscard]] SectionTabs *tabs() const { return m_tabs; }
    [[nodiscard]] AllClaimsView *claimsView() const { return m_claims; }
    [[nodiscard]] QWidget *allowancesTab() const { return m_allowances; }
    [[nodiscard]] QWidget *payoutsTab() const { return m_payouts; }
    // Opens the payout sheet for the member in that batch.
    void pay(const QUuid &budgetID);
    // The payout sheet open now, if any.
    [[nodiscard]] PayoutSheet *payoutSheet() const;

signals:
    void back();
    void tabChanged(MemberLedgerTab tab);
    void openBudget(const QUuid &budgetID);
    void openClaimRequested(const QUuid &claimID);

private:
    void refreshAllowances();

    QPointer<WorkspaceStore> m_store;
    PayeeProfile m_member;
    MemberLedgerTab m_tab;
    SectionTabs *m_tabs;
    QStackedLayout *m_stack;
    QWidget *m_allowances;
    AllClaimsView *m_claims;
    QWidget *m_payouts;
    QPointer<PayoutSheet> m_paying;
};

// One member's ledger in one budget: the allowance and the claims there.
class MemberBudgetLedger : public QWidget {
    Q_OBJECT

public:
    MemberBudgetLedger(WorkspaceStore *store, const PayeeProfile &member, const Budget &budget,
                       QWidget *parent = nullptr);

    [[nodiscard]] AllClaimsView *claimsView() const { return m_claims; }
    [[nodiscard]] MemberAllowances *allowances() const { return m_allowances; }

signals:
    void back();
    void openClaimRequested(const QUuid &claimID);

private:
    AllClaimsView *m_claims;
    MemberAllowances *m_allowances = nullptr;
};
