/*
 * Builds the pages for one member of the administered budgets. MemberLedgerPage shows a heading
 * and three tabs (allowances, claims, payouts) over a stacked layout. MemberBudgetLedger shows the
 * member's allowance and claims in one budget. The allowances tab is rebuilt on every store
 * change: its layout is emptied, then group cards and single-budget cards are added for the
 * member's non-archived budgets. Tab titles are shown by memberLedgerTabTitle and read back by
 * memberLedgerTabFromTitle, and each tab's enum value is also its tab and stack index.
 */
#include "ledger/MemberLedgerPage.h"

#include "budgets/BudgetCards.h"
#include "claims/ClaimAllowance.h"
#include "claims/MyClaimsData.h"
#include "claims/MyClaimsHome.h"
#include "ledger/AllClaimsView.h"
#include "ledger/LedgerData.h"
#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "payouts/MyPayoutsScreen.h"
#include "payouts/PayoutFigures.h"
#include "payouts/PayoutSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/SectionTabs.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct MemberPageMetrics {
    int spacing = 24;
    int cardSpacing = 16;
    int tabsMaximumWidth = 360;
    int notePixelSize = 12;
};

// One shared instance, built on the first call.
const MemberPageMetrics &pageMetrics()
{
    static const MemberPageMetrics m;
    return m;
}

// Empties a layout one item at a time: widgets are deleted later with deleteLater, nested layouts
// are emptied recursively, and each item is freed.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *child = item->layout())
            clearLayout(child);
        delete item;
    }
}

// The member's allowance in one budget, personal and group caps alike, as
// the member's own pages count it.
MemberAllowances *memberAllowances(WorkspaceStore *store, const Budget &budget,
                                   const QString &username, bool onCard, QWidget *parent)
{
    // On a card the allowance blocks submission and hides its figures; on the budget page it shows
    // them. onCard true gives blocksSubmission true and showsFigures false.
    MemberAllowances::Inputs inputs;
    inputs.budget = budget;
    inputs.username = username;
    inputs.blocksSubmission = onCard;
    inputs.showsFigures = !onCard;
    return new MemberAllowances(store, std::move(inputs), parent);
}

} // namespace

QString memberLedgerTabTitle(MemberLedgerTab tab)
{
    // The titles must stay distinct, because memberLedgerTabFromTitle matches by title.
    switch (tab) {
    case MemberLedgerTab::allowances:
        return u"额度"_s;
    case MemberLedgerTab::claims:
        return u"报销单"_s;
    case MemberLedgerTab::payouts:
        return u"到账"_s;
    }
    // Reached only for a value outside the enum, which gets an empty title.
    return {};
}

std::optional<MemberLedgerTab> memberLedgerTabFromTitle(const QString &title)
{
    // A linear search by title; a title that matches no tab gives nullopt.
    for (MemberLedgerTab tab :
         {MemberLedgerTab::allowances, MemberLedgerTab::claims, MemberLedgerTab::payouts}) {
        if (memberLedgerTabTitle(tab) == title)
            return tab;
    }
    return std::nullopt;
}

QList<Budget> memberLedgerBudgets(const WorkspaceStore &store, const PayeeProfile &member)
{
    QList<Budget> result;
    for (const Budget &budget : ledgerAdministeredBudgets(store)) {
        // Keeps administered budgets that list the member and are not archived; a missing archived
        // flag counts as not archived.
        if (budget.memberIDs.contains(member.accountID) && !budget.archived.value_or(false))
            result.append(budget);
    }
    return result;
}

MemberLedgerPage::MemberLedgerPage(WorkspaceStore *store, PayeeProfile member, MemberLedgerTab tab,
                                   const QString &backTitle, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_member(std::move(member))
    , m_tab(tab)
{
    const MemberPageMetrics &m = pageMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    PageHeadingArguments heading;
    heading.title = fullName(m_member);
    heading.backTitle = backTitle;
    heading.notes = {
        HeadingNote{u"at"_s, m_member.username, roleColor(PaletteRole::secondaryText)}};
    heading.avatar = m_member;
    heading.back = [this] {
        emit back();
    };
    layout->addWidget(new PageHeading(heading, this));

    // The titles must follow the enum's order, because int(tab) serves as both the tab index and
    // the stack index.
    m_tabs = new SectionTabs({memberLedgerTabTitle(MemberLedgerTab::allowances),
                              memberLedgerTabTitle(MemberLedgerTab::claims),
                              memberLedgerTabTitle(MemberLedgerTab::payouts)},
                             int(tab), this);
    m_tabs->setAccessibleName(u"成员明细"_s);
    m_tabs->setMaximumWidth(m.tabsMaximumWidth);
    layout->addWidget(m_tabs);

    auto *stackHost = new QWidget(this);
    m_stack = new QStackedLayout(stackHost);
    m_allowances = new QWidget(stackHost);
    auto *allowancesLayout = new QVBoxLayout(m_allowances);
    allowancesLayout->setContentsMargins(0, 0, 0, 0);
    allowancesLayout->setSpacing(m.cardSpacing);
    m_stack->addWidget(m_allowances);
    // No budget scope, only the member's username.
    m_claims = new AllClaimsView(store, std::nullopt, m_member.username, stackHost);
    m_stack->addWidget(m_claims);
    // Without a store, the payouts tab is a blank widget.
    if (m_store) {
        PayoutOverview::Arguments payouts;
        payouts.payeeID = m_member.accountID;
        payouts.budgets = ledgerAdministeredBudgets(*m_store);
        payouts.sectionTitle = u"待发放"_s;
        payouts.emptyText = u"此成员在你管理的预算中还没有转入待发放的款项。"_s;
        // Opening a batch presents a PayoutSheet for it through pay.
        payouts.open = [this](const Budget &batch) {
            pay(batch.id);
        };
        m_payouts = new PayoutOverview(*m_store, std::move(payouts), stackHost);
    } else {
        m_payouts = new QWidget(stackHost);
    }
    m_stack->addWidget(m_payouts);
    layout->addWidget(stackHost);
    layout->addStretch();

    // A tab chosen by the user switches the stack first and then informs listeners.
    connect(m_tabs, &SectionTabs::currentIndexChanged, this, [this](int index) {
        setTab(MemberLedgerTab(index));
        emit tabChanged(m_tab);
    });
    connect(m_claims, &AllClaimsView::openClaimRequested, this,
            &MemberLedgerPage::openClaimRequested);
    if (m_store) {
        connect(m_store, &WorkspaceStore::changed, this, &MemberLedgerPage::refreshAllowances);
    }
    // Builds the allowances before setTab applies the size policies.
    refreshAllowances();
    setTab(tab);
}

void MemberLedgerPage::setTab(MemberLedgerTab tab)
{
    m_tab = tab;
    m_tabs->setCurrentIndex(int(tab));
    m_stack->setCurrentIndex(int(tab));
    // Only the shown tab takes room.
    for (int i = 0; i < m_stack->count(); ++i) {
        // Hidden pages are ignored vertically, so the stack's height follows only the current page
        // and not the tallest page.
        m_stack->widget(i)->setSizePolicy(
            QSizePolicy::Preferred, i == int(tab) ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
}

void MemberLedgerPage::refreshAllowances()
{
    if (!m_store)
        return;
    const MemberPageMetrics &m = pageMetrics();
    // The constructor gave the allowances page a QVBoxLayout, so this cast holds.
    auto *layout = static_cast<QVBoxLayout *>(m_allowances->layout());
    // Every refresh starts from an empty page, which avoids matching old cards to new data.
    clearLayout(layout);
    const QList<Budget> budgets = memberLedgerBudgets(*m_store, m_member);
    if (budgets.isEmpty()) {
        layout->addWidget(new PaletteLabel(
            u"此成员不在你管理的任何进行中的预算里。"_s, roleColor(PaletteRole::secondaryText),
            uiFont(textStyles().body), TextWrap::wrap, m_allowances));
        return;
    }
    // The group cards: the member's batches of each group, by deadline.
    const auto open = [this](const QUuid &id) {
        emit openBudget(id);
    };
    // Each group that holds any of the member's budgets gets one card with only those batches;
    // other groups are skipped.
    for (const BudgetGroup &group : m_store->groups()) {
        QList<Budget> batches;
        for (const Budget &budget : budgets) {
            if (group.budgetIDs.contains(budget.id))
                batches.append(budget);
        }
        if (batches.isEmpty())
            continue;
        layout->addWidget(new MyBudgetGroupCard(
            MyGroupCard::of(*m_store, group, std::move(batches), m_member.username), open,
            m_allowances));
    }
    // Budgets in any group were shown on a group card above, so only ungrouped budgets get their
    // own card here.
    for (const Budget &budget : budgets) {
        if (m_store->groupContainingBudget(budget.id))
            continue;
        // A clickable surface wraps the panel, so a click anywhere on the card opens the budget.
        auto *surface = new InteractiveSurface(16, true, m_allowances);
        surface->setAccessibleName(budget.name);
        surface->setAccessibleDescription(budgetCardDescription(budget));
        auto *surfaceLayout = new QVBoxLayout(surface);
        surfaceLayout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new Panel(QString(), surface);
        panel->addWidget(new BudgetCardHeader(budget, std::nullopt, false, panel));
        // onCard is true: the allowance blocks submission and hides its figures.
        panel->addWidget(memberAllowances(m_store, budget, m_member.username, true, panel));
        panel->addWidget(new PaletteLabel(deadlineText(budget),
                                          roleColor(PaletteRole::secondaryText),
                                          uiFont(m.notePixelSize), TextWrap::wrap, panel));
        surfaceLayout->addWidget(panel);
        // The id is copied so the lambda keeps no reference into the local budgets list.
        const QUuid id = budget.id;
        connect(surface, &QAbstractButton::clicked, this, [this, id] { emit openBudget(id); });
        layout->addWidget(surface);
    }
    // The cards keep their own height when the tab is given more room.
    layout->addStretch();
}

PayoutSheet *MemberLedgerPage::payoutSheet() const
{
    // Null until pay presents a sheet.
    return m_paying;
}

void MemberLedgerPage::pay(const QUuid &budgetID)
{
    if (!m_store)
        return;
    // The stored member profile is the fallback when the batch's payout rows do not list the
    // member.
    PayeeProfile payee = m_member;
    // Finds the batch by id and takes the member's profile as its payout rows carry it, matched by
    // accountID.
    for (const Budget &budget : m_store->budgets()) {
        if (budget.id != budgetID)
            continue;
        for (const PayoutRow &row : PayoutIndex::of(*m_store)->payoutRows(budget)) {
            if (row.profile.accountID == m_member.accountID) {
                payee = row.profile;
                break;
            }
        }
    }
    // Keeps the presented sheet so payoutSheet can return it.
    m_paying = PayoutSheet::present(*m_store, budgetID, payee, this);
}

MemberBudgetLedger::MemberBudgetLedger(WorkspaceStore *store, const PayeeProfile &member,
                                       const Budget &budget, QWidget *parent)
    : QWidget(parent)
{
    const MemberPageMetrics &m = pageMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    PageHeadingArguments heading;
    // Without a store, the heading falls back to the budget's name and shows no notes.
    if (store) {
        auto [title, notes] = budgetHeadingTitle(budget, *store);
        heading.title = title;
        heading.notes = notes;
    } else {
        heading.title = budget.name;
    }
    heading.titleStyle = HeadingTitleStyle::budget;
    heading.backTitle = fullName(member);
    heading.back = [this] {
        emit back();
    };
    layout->addWidget(new PageHeading(heading, this));
    auto *panel = new Panel(u"额度"_s, this);
    // The allowance needs the store; without one, the panel stays empty.
    if (store) {
        m_allowances = memberAllowances(store, budget, member.username, false, panel);
        panel->addWidget(m_allowances);
    }
    layout->addWidget(panel);
    layout->addWidget(new SectionHeading(u"报销单"_s, this));
    // The claims are scoped to this one budget and this member.
    m_claims = new AllClaimsView(store, QSet<QUuid>{budget.id}, member.username, this);
    connect(m_claims, &AllClaimsView::openClaimRequested, this,
            &MemberBudgetLedger::openClaimRequested);
    layout->addWidget(m_claims);
    layout->addStretch();
}
