#pragma once

#include "budgets/BudgetScope.h"
#include "ledger/MemberLedgerPage.h"
#include "store/LedgerOrigin.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AllClaimsView;
class BudgetScopePicker;
class DrillDownPages;
class MemberLedgerList;
class QVBoxLayout;
class SectionTabs;
class WorkspaceStore;

// How the keyboard crosses a jump to a member's ledger and back.
namespace LedgerFocus {
// Told by a control of another page that asks for a member's ledger, just
// before it asks: whether it showed the keyboard's focus. The ledger's first
// control takes the focus the same way.
void noteOpening(bool focusShown);
// Whether the last opening showed the focus; forgets it.
[[nodiscard]] bool takeOpening();

// Left by the ledger's back button for the page the jump came from: the
// member whose ledger it was and whether the focus showed. A spending chart
// shown there that lists the member gives the focus to the member's open
// button (again if the page shows it anew while it settles); the ledger
// forgets the return when it goes.
struct Return {
    QString member;
    bool focusShown = false;
};
void noteReturn(Return back);
// The pending return for `member`, if any.
[[nodiscard]] std::optional<Return> pendingReturn(const QString &member);
void forgetReturn();
} // namespace LedgerFocus

// The two modes of the ledger's root page.
enum class LedgerView { members, claims };
[[nodiscard]] QString ledgerViewTitle(LedgerView view);

// A member's page, or the member's ledger in one budget.
struct LedgerDestination {
    QString username;
    std::optional<QUuid> budgetID;

    friend bool operator==(const LedgerDestination &, const LedgerDestination &) = default;
};

// The "报销明细" page: the members or the claims of the budgets the user
// administers, narrowed by a remembered scope, drilling down to a member's
// page and to the member's ledger in one budget. Also where a jump to a
// member's ledger lands; the member page's back then returns to where the
// jump came from.
class ClaimLedgerScreen : public QWidget {
    Q_OBJECT

public:
    explicit ClaimLedgerScreen(WorkspaceStore *store, QWidget *parent = nullptr);
    ~ClaimLedgerScreen() override;

    // The settings key of the scope.
    static inline const QString scopeKey = QStringLiteral("ledgerScope");

    [[nodiscard]] LedgerView view() const { return m_view; }
    void setView(LedgerView view);
    [[nodiscard]] const std::optional<LedgerDestination> &destination() const
    {
        return m_destination;
    }
    [[nodiscard]] MemberLedgerTab memberTab() const { return m_memberTab; }
    [[nodiscard]] const std::optional<LedgerOrigin> &origin() const { return m_origin; }
    [[nodiscard]] BudgetScope scope() const;
    void setScope(const BudgetScope &scope);

    void openMember(const QString &username);
    void openMemberBudget(const QUuid &budgetID);
    void showMemberPage();
    void closeDestination();
    void memberPageBack();
    void consumeMemberRequest();

    [[nodiscard]] DrillDownPages *pages() const { return m_pages; }
    [[nodiscard]] SectionTabs *viewTabs() const { return m_viewTabs; }
    [[nodiscard]] BudgetScopePicker *scopePicker() const { return m_scopePicker; }
    [[nodiscard]] MemberLedgerList *memberList() const { return m_memberList; }
    [[nodiscard]] AllClaimsView *claimsView() const { return m_claimsView; }
    // The page shown for the destination now, if any.
    [[nodiscard]] QWidget *destinationPage() const { return m_destinationPage; }

signals:
    // A claim row was clicked: its details should open in administrator mode.
    void openClaimRequested(const QUuid &claimID);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildRoot();
    void showModeContent();
    void setDestination(std::optional<LedgerDestination> destination, bool animated);
    [[nodiscard]] QWidget *makeDestinationPage(const LedgerDestination &destination);
    [[nodiscard]] std::optional<QSet<QUuid>> scopedBudgetIDs() const;

    QPointer<WorkspaceStore> m_store;
    StoredBudgetScope m_scope{scopeKey};
    LedgerView m_view = LedgerView::members;
    std::optional<LedgerDestination> m_destination;
    MemberLedgerTab m_memberTab = MemberLedgerTab::allowances;
    std::optional<LedgerOrigin> m_origin;
    bool m_administersAny = false;

    DrillDownPages *m_pages;
    QWidget *m_root;
    QVBoxLayout *m_rootLayout;
    SectionTabs *m_viewTabs = nullptr;
    BudgetScopePicker *m_scopePicker = nullptr;
    QWidget *m_modeHost = nullptr;
    MemberLedgerList *m_memberList = nullptr;
    AllClaimsView *m_claimsView = nullptr;
    QPointer<QWidget> m_destinationPage;
    bool m_leftReturnFocus = false;
};
