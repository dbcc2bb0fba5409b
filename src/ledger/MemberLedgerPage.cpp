#include "ledger/MemberLedgerPage.h"

#include "ledger/AllClaimsView.h"
#include "ledger/LedgerAllowanceSummary.h"
#include "ledger/LedgerData.h"
#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "budgets/BudgetCards.h"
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
    int batchSpacing = 8;
};

const MemberPageMetrics &pageMetrics()
{
    static const MemberPageMetrics m;
    return m;
}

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

// The member's allowance in one budget, as the bar and figures show it.
LedgerAllowanceArguments memberAllowance(const WorkspaceStore &store, const Budget &budget,
                                         const QString &username)
{
    LedgerAllowanceArguments a;
    const QString key = username.trimmed().toLower();
    for (const MemberLimit &limit : budget.memberLimits) {
        if (limit.username.trimmed().toLower() != key)
            continue;
        if (limit.isUnlimited.value_or(false))
            a.unlimited = true;
        else if (limit.isAssigned.value_or(true))
            a.limit = limit.amount;
        break;
    }
    a.used = store.approvedTotal({budget.id}, username);
    a.waiting = store.pendingSummary({budget.id}, username).total;
    return a;
}

} // namespace

QString memberLedgerTabTitle(MemberLedgerTab tab)
{
    switch (tab) {
    case MemberLedgerTab::allowances:
        return u"额度"_s;
    case MemberLedgerTab::claims:
        return u"报销单"_s;
    case MemberLedgerTab::payouts:
        return u"到账"_s;
    }
    return {};
}

std::optional<MemberLedgerTab> memberLedgerTabFromTitle(const QString &title)
{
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

    m_tabs = new SectionTabs({memberLedgerTabTitle(MemberLedgerTab::allowances),
                              memberLedgerTabTitle(MemberLedgerTab::claims),
                              memberLedgerTabTitle(MemberLedgerTab::payouts)},
                             int(tab), this);
    m_tabs->setMaximumWidth(m.tabsMaximumWidth);
    layout->addWidget(m_tabs);

    auto *stackHost = new QWidget(this);
    m_stack = new QStackedLayout(stackHost);
    m_allowances = new QWidget(stackHost);
    auto *allowancesLayout = new QVBoxLayout(m_allowances);
    allowancesLayout->setContentsMargins(0, 0, 0, 0);
    allowancesLayout->setSpacing(m.cardSpacing);
    m_stack->addWidget(m_allowances);
    m_claims = new AllClaimsView(store, std::nullopt, m_member.username, stackHost);
    m_stack->addWidget(m_claims);
    m_payouts = new QWidget(stackHost);
    auto *payoutsLayout = new QVBoxLayout(m_payouts);
    payoutsLayout->setContentsMargins(0, 0, 0, 0);
    payoutsLayout->setSpacing(m.batchSpacing);
    m_stack->addWidget(m_payouts);
    layout->addWidget(stackHost);
    layout->addStretch();

    connect(m_tabs, &SectionTabs::currentIndexChanged, this, [this](int index) {
        setTab(MemberLedgerTab(index));
        emit tabChanged(m_tab);
    });
    connect(m_claims, &AllClaimsView::openClaimRequested, this,
            &MemberLedgerPage::openClaimRequested);
    if (m_store) {
        connect(m_store, &WorkspaceStore::changed, this, [this] {
            refreshAllowances();
            refreshPayouts();
        });
    }
    refreshAllowances();
    refreshPayouts();
    setTab(tab);
}

void MemberLedgerPage::setTab(MemberLedgerTab tab)
{
    m_tab = tab;
    m_tabs->setCurrentIndex(int(tab));
    m_stack->setCurrentIndex(int(tab));
    // Only the shown tab takes room.
    for (int i = 0; i < m_stack->count(); ++i) {
        m_stack->widget(i)->setSizePolicy(
            QSizePolicy::Preferred, i == int(tab) ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
}

void MemberLedgerPage::refreshAllowances()
{
    if (!m_store)
        return;
    const MemberPageMetrics &m = pageMetrics();
    auto *layout = static_cast<QVBoxLayout *>(m_allowances->layout());
    clearLayout(layout);
    const QList<Budget> budgets = memberLedgerBudgets(*m_store, m_member);
    if (budgets.isEmpty()) {
        layout->addWidget(new PaletteLabel(
            u"此成员不在你管理的任何进行中的预算里。"_s, roleColor(PaletteRole::secondaryText),
            uiFont(textStyles().body), TextWrap::wrap, m_allowances));
        return;
    }
    QSet<QUuid> ids;
    for (const Budget &budget : budgets)
        ids.insert(budget.id);
    // The group cards: the member's batches of each group, by deadline.
    for (const BudgetGroup &group : m_store->groups()) {
        QList<Budget> batches;
        for (const Budget &budget : budgets) {
            if (group.budgetIDs.contains(budget.id))
                batches.append(budget);
        }
        if (batches.isEmpty())
            continue;
        std::stable_sort(batches.begin(), batches.end(),
                         [](const Budget &a, const Budget &b) { return a.deadline < b.deadline; });
        auto *card = new Panel(QString(), m_allowances);
        card->addWidget(new BudgetGroupHeader(group.name, std::nullopt, false, card));
        for (const Budget &batch : batches) {
            auto *surface = new InteractiveSurface(10, false, card);
            surface->setAccessibleName(batch.name);
            auto *row = new QVBoxLayout(surface);
            row->setContentsMargins(8, 8, 8, 8);
            row->setSpacing(6);
            QString name = batch.name;
            if (name.startsWith(group.name + u" · "_s))
                name = name.mid(group.name.size() + 3);
            auto *title = new QHBoxLayout;
            title->addWidget(new BudgetLabel(name, textStyles().body, surface));
            title->addStretch();
            title->addWidget(new SurfaceArrow(u"chevron.right"_s, surface));
            row->addLayout(title);
            LedgerAllowanceArguments a = memberAllowance(*m_store, batch, m_member.username);
            a.isGroup = true;
            a.hardLimit = true;
            a.barHeight = 8;
            row->addWidget(new LedgerAllowanceSummary(a, surface));
            const QUuid id = batch.id;
            connect(surface, &QAbstractButton::clicked, this, [this, id] { emit openBudget(id); });
            card->addWidget(surface);
        }
        layout->addWidget(card);
    }
    for (const Budget &budget : budgets) {
        if (m_store->groupContainingBudget(budget.id))
            continue;
        auto *surface = new InteractiveSurface(16, true, m_allowances);
        surface->setAccessibleName(budget.name);
        auto *surfaceLayout = new QVBoxLayout(surface);
        surfaceLayout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new Panel(QString(), surface);
        panel->addWidget(new BudgetCardHeader(budget, std::nullopt, false, panel));
        LedgerAllowanceArguments a = memberAllowance(*m_store, budget, m_member.username);
        a.hardLimit = true;
        a.showsFigures = false;
        panel->addWidget(new LedgerAllowanceSummary(a, panel));
        panel->addWidget(new PaletteLabel(deadlineText(budget),
                                          roleColor(PaletteRole::secondaryText),
                                          uiFont(m.notePixelSize), TextWrap::wrap, panel));
        surfaceLayout->addWidget(panel);
        const QUuid id = budget.id;
        connect(surface, &QAbstractButton::clicked, this, [this, id] { emit openBudget(id); });
        layout->addWidget(surface);
    }
}

void MemberLedgerPage::refreshPayouts()
{
    if (!m_store)
        return;
    auto *layout = static_cast<QVBoxLayout *>(m_payouts->layout());
    clearLayout(layout);
    layout->addWidget(new SectionHeading(u"待发放"_s, m_payouts));
    int shown = 0;
    QList<Budget> budgets = ledgerAdministeredBudgets(*m_store);
    std::stable_sort(budgets.begin(), budgets.end(),
                     [](const Budget &a, const Budget &b) { return a.deadline < b.deadline; });
    for (const Budget &budget : budgets) {
        if (!budget.memberIDs.contains(m_member.accountID))
            continue;
        const Decimal due = m_store->payoutDue(budget.id, m_member.accountID);
        const Decimal received = m_store->payoutReceived(budget.id, m_member.accountID);
        const Decimal approved = budget.transferredToPayoutAt
                                     ? Decimal(0)
                                     : m_store->approvedTotal({budget.id}, m_member.username);
        if (!(due > Decimal(0)) && !(received > Decimal(0)) && !(approved > Decimal(0)))
            continue;
        auto *surface = new InteractiveSurface(10, false, m_payouts);
        surface->setAccessibleName(budget.name);
        auto *row = new QHBoxLayout(surface);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(new BudgetLabel(budget.name, textStyles().body, surface));
        row->addStretch();
        const QString figures =
            budget.transferredToPayoutAt
                ? u"应发 "_s + formatHKD(due) + u"，已到账 "_s + formatHKD(received)
                : u"已通过未转入 "_s + formatHKD(approved);
        row->addWidget(new PaletteLabel(figures, roleColor(PaletteRole::secondaryText),
                                        uiFont(textStyles().callout), TextWrap::singleLine,
                                        surface));
        row->addWidget(new SurfaceArrow(u"chevron.right"_s, surface));
        const QUuid id = budget.id;
        connect(surface, &QAbstractButton::clicked, this, [this, id] { emit payoutRequested(id); });
        layout->addWidget(surface);
        ++shown;
    }
    if (shown == 0) {
        layout->addWidget(new PaletteLabel(u"此成员在你管理的预算中还没有转入待发放的款项。"_s,
                                           roleColor(PaletteRole::secondaryText),
                                           uiFont(textStyles().body), TextWrap::wrap, m_payouts));
    }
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
    if (store) {
        LedgerAllowanceArguments a = memberAllowance(*store, budget, member.username);
        panel->addWidget(new LedgerAllowanceSummary(a, panel));
    }
    layout->addWidget(panel);
    layout->addWidget(new SectionHeading(u"报销单"_s, this));
    m_claims = new AllClaimsView(store, QSet<QUuid>{budget.id}, member.username, this);
    connect(m_claims, &AllClaimsView::openClaimRequested, this,
            &MemberBudgetLedger::openClaimRequested);
    layout->addWidget(m_claims);
    layout->addStretch();
}
