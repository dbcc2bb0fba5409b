#pragma once

#include "claims/ClaimComposer.h"
#include "claims/MyBudgetClaims.h"
#include "store/LedgerOrigin.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class DrillDownPages;
class MyClaimsHome;
class WorkspaceStore;

// "我的报销": the member's home and, once a budget is opened, that budget's
// claims; the claim composer opens over either as a sheet. A page that sent
// the member here with a return request opens on the budget it names, and
// "back" on that budget leads to the page it came from.
class MyClaimsScreen : public QWidget {
    Q_OBJECT

public:
    explicit MyClaimsScreen(WorkspaceStore *store, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QUuid> &budgetID() const { return m_budgetID; }
    [[nodiscard]] const std::optional<LedgerOrigin> &arrival() const { return m_arrival; }
    [[nodiscard]] const std::optional<ComposerRequest> &composing() const { return m_composing; }
    [[nodiscard]] ClaimComposer *composer() const { return m_composer; }

    [[nodiscard]] DrillDownPages *pages() const { return m_pages; }
    [[nodiscard]] MyClaimsHome *home() const { return m_home; }
    // The budget page shown now, or null.
    [[nodiscard]] MyBudgetClaims *budgetPage() const;

    void openBudget(const QUuid &budgetID);
    void showHome();
    void editClaim(const Claim &claim);
    void compose(const ComposerRequest &request);

    // The back button of the page of budget `id`: its title and its action.
    [[nodiscard]] QString backTitle(const QUuid &budgetID) const;
    void back(const QUuid &budgetID);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setBudgetID(std::optional<QUuid> budgetID);
    [[nodiscard]] bool arrivalReturns(const QUuid &budgetID) const;

    QPointer<WorkspaceStore> m_store;
    std::optional<QUuid> m_budgetID;
    std::optional<LedgerOrigin> m_arrival;
    std::optional<ComposerRequest> m_composing;
    QPointer<ClaimComposer> m_composer;
    DrillDownPages *m_pages = nullptr;
    MyClaimsHome *m_home = nullptr;
};
