/*
 * Runs the claims ledger screen: a root page with a members/claims switch and a budget scope
 * picker, plus drill-down pages for one member or one member's budget. DrillDownPages builds each
 * destination lazily through makeDestinationPage, from a QVariant that destinationValue packs and
 * destinationFrom unpacks. Member requests held in WorkspaceNavigation are consumed on
 * construction, on show and on change, together with the origin page, so the member page's back
 * button can return there. A process-wide note in LedgerFocus carries, across screens, whether the
 * opening showed a focus ring and which member should get the keyboard on return.
 */
#include "ledger/ClaimLedgerScreen.h"

#include "budgets/BudgetScopePicker.h"
#include "budgets/BudgetsScreen.h"
#include "ledger/AllClaimsView.h"
#include "ledger/LedgerData.h"
#include "ledger/LedgerWidgets.h"
#include "ledger/MemberLedgerList.h"
#include "ledger/MemberSpendingChart.h"
#include "store/LedgerNavigation.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceStore.h"
#include "ui/ContentUnavailableView.h"
#include "ui/KeptFocus.h"
#include "ui/PageHeading.h"
#include "ui/PaintedButton.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"
#include "ui/SectionTabs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct LedgerScreenMetrics {
    int spacing = 24;
    int rowSpacing = 16;
    int viewTabsMaximumWidth = 260;
};

const LedgerScreenMetrics &screenMetrics()
{
    static const LedgerScreenMetrics m;
    return m;
}

QVariant destinationValue(const LedgerDestination &destination)
{
    // Packs the destination as two strings, the username and the budget id text, with an empty
    // string when there is no budget.
    return QStringList{destination.username,
                       destination.budgetID ? destination.budgetID->toString() : QString()};
}

LedgerDestination destinationFrom(const QVariant &value)
{
    const QStringList parts = value.toStringList();
    LedgerDestination destination;
    destination.username = parts.value(0);
    // An empty second string restores no budget; any other string is parsed as a QUuid.
    if (!parts.value(1).isEmpty())
        destination.budgetID = QUuid(parts.value(1));
    return destination;
}

bool administersAnyBudget(const WorkspaceStore &store)
{
    return !ledgerAdministeredBudgets(store).isEmpty();
}

struct LedgerFocusNotes {
    bool openingShown = false;
    std::optional<LedgerFocus::Return> back;
};

LedgerFocusNotes &ledgerFocusNotes()
{
    // One static set of notes, shared by every screen and living for the whole process.
    static LedgerFocusNotes notes;
    return notes;
}

} // namespace

void LedgerFocus::noteOpening(bool focusShown)
{
    // A new opening drops any pending return.
    ledgerFocusNotes().openingShown = focusShown;
    ledgerFocusNotes().back.reset();
}

bool LedgerFocus::takeOpening()
{
    // The flag can be taken only once: the call returns it and resets it to false, so a second
    // reader sees false.
    return std::exchange(ledgerFocusNotes().openingShown, false);
}

void LedgerFocus::noteReturn(Return back)
{
    ledgerFocusNotes().back = std::move(back);
}

std::optional<LedgerFocus::Return> LedgerFocus::pendingReturn(const QString &member)
{
    const std::optional<Return> &back = ledgerFocusNotes().back;
    // A return noted for another member is ignored here but kept.
    if (!back || back->member != member)
        return std::nullopt;
    return back;
}

void LedgerFocus::forgetReturn()
{
    ledgerFocusNotes().back.reset();
}

QString ledgerViewTitle(LedgerView view)
{
    return view == LedgerView::members ? u"按成员"_s : u"按报销单"_s;
}

ClaimLedgerScreen::ClaimLedgerScreen(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // m_root becomes the root page of DrillDownPages; destination pages come from the factory
    // lambda.
    m_root = new QWidget;
    m_rootLayout = new QVBoxLayout(m_root);
    m_rootLayout->setContentsMargins(0, 0, 0, 0);
    m_rootLayout->setSpacing(screenMetrics().spacing);
    m_pages = new DrillDownPages(
        m_root,
        [this](const QVariant &value) { return makeDestinationPage(destinationFrom(value)); },
        this);
    layout->addWidget(m_pages);

    // A pending member request opens straight on the member, with the
    // origin the store holds; both are taken over when the screen shows.
    if (m_store && m_store->navigation().ledgerMemberRequest()) {
        m_origin = m_store->navigation().ledgerOrigin();
        m_destination =
            LedgerDestination{*m_store->navigation().ledgerMemberRequest(), std::nullopt};
    }
    // The root is built before the destination is set, so it lies beneath the member page. The
    // opening is not animated.
    buildRoot();
    if (m_destination)
        m_pages->setDestination(destinationValue(*m_destination), false);

    if (m_store) {
        connect(&m_store->navigation(), &WorkspaceNavigation::ledgerMemberRequestChanged, this,
                &ClaimLedgerScreen::consumeMemberRequest);
        connect(m_store, &WorkspaceStore::changed, this, [this] {
            // The root is rebuilt only when administering some budget versus none flips. Other
            // store changes are left to the children.
            if (m_store && administersAnyBudget(*m_store) != m_administersAny)
                buildRoot();
        });
    }
}

ClaimLedgerScreen::~ClaimLedgerScreen()
{
    // The page the back button went to has been made by now (the shell
    // lets a page go after the next one's first frame): the return has
    // been taken, again if that page rebuilt its chart, or is stale.
    if (m_leftReturnFocus)
        LedgerFocus::forgetReturn();
}

void ClaimLedgerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Picks up a request that arrived while the screen was hidden.
    consumeMemberRequest();
}

void ClaimLedgerScreen::buildRoot()
{
    const LedgerScreenMetrics &m = screenMetrics();
    // Widgets are deleted later rather than at once, so one still handling an event is not
    // destroyed under it.
    while (QLayoutItem *item = m_rootLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The pointers are nulled because their widgets are going away. setView, setScope and
    // showModeContent check them before use.
    m_viewTabs = nullptr;
    m_scopePicker = nullptr;
    m_modeHost = nullptr;
    m_memberList = nullptr;
    m_claimsView = nullptr;
    m_administersAny = m_store && administersAnyBudget(*m_store);

    PageHeadingArguments heading;
    heading.title = u"报销明细"_s;
    m_rootLayout->addWidget(new PageHeading(heading, m_root));
    // Non-administrators get only the empty state. m_modeHost stays null, so showModeContent
    // returns early.
    if (!m_administersAny) {
        auto *empty = new ManagedBudgetsEmptyState(
            m_store, u"doc.text.magnifyingglass"_s,
            u"成为预算管理员后，可以在这里查看成员的报销和额度。"_s, m_root);
        m_rootLayout->addWidget(empty);
        m_rootLayout->addStretch();
        return;
    }
    auto *row = new QWidget(m_root);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(m.rowSpacing);
    m_viewTabs =
        new SectionTabs({ledgerViewTitle(LedgerView::members), ledgerViewTitle(LedgerView::claims)},
                        int(m_view), row);
    m_viewTabs->setAccessibleName(u"查看方式"_s);
    m_viewTabs->setMaximumWidth(m.viewTabsMaximumWidth);
    rowLayout->addWidget(m_viewTabs, 0, Qt::AlignVCenter);
    rowLayout->addStretch();
    // The scope lives in m_scope, so it survives rebuilds of the root.
    m_scopePicker = new BudgetScopePicker(m_store, m_scope.value(), row);
    rowLayout->addWidget(m_scopePicker, 0, Qt::AlignVCenter);
    m_rootLayout->addWidget(row);
    connect(m_viewTabs, &SectionTabs::currentIndexChanged, this,
            [this](int index) { setView(LedgerView(index)); });
    connect(m_scopePicker, &BudgetScopePicker::scopeChanged, this,
            [this](const BudgetScope &scope) { setScope(scope); });

    m_modeHost = new QWidget(m_root);
    auto *modeLayout = new QVBoxLayout(m_modeHost);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    m_rootLayout->addWidget(m_modeHost);
    m_rootLayout->addStretch();
    showModeContent();
}

void ClaimLedgerScreen::showModeContent()
{
    if (!m_modeHost)
        return;
    QLayout *layout = m_modeHost->layout();
    // The content the tabs replace goes at once, as the tabs see it: left
    // only to be deleted later it would keep the keyboard, which Qt then
    // hands down the Tab chain, ringed, to the new list's first row. The
    // tab chosen takes the keyboard instead.
    QWidget *focused = QApplication::focusWidget();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            if (focused && (widget == focused || widget->isAncestorOf(focused)))
                focused->clearFocus();
            // Hiding at once takes the old content off screen before its deferred deletion.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_memberList = nullptr;
    m_claimsView = nullptr;
    if (m_view == LedgerView::members) {
        // Each switch builds a fresh view for the current scope, so its filters start again.
        m_memberList = new MemberLedgerList(m_store, scopedBudgetIDs(), m_modeHost);
        connect(m_memberList, &MemberLedgerList::openMember, this, &ClaimLedgerScreen::openMember);
        layout->addWidget(m_memberList);
    } else {
        // No member is given, so the view lists all members' claims.
        m_claimsView = new AllClaimsView(m_store, scopedBudgetIDs(), std::nullopt, m_modeHost);
        connect(m_claimsView, &AllClaimsView::openClaimRequested, this,
                &ClaimLedgerScreen::openClaimRequested);
        layout->addWidget(m_claimsView);
    }
}

void ClaimLedgerScreen::setView(LedgerView view)
{
    // Choosing the view already shown keeps its content and its filters.
    if (view == m_view)
        return;
    m_view = view;
    if (m_viewTabs)
        m_viewTabs->setCurrentIndex(int(view));
    showModeContent();
}

BudgetScope ClaimLedgerScreen::scope() const
{
    return m_scope.value();
}

void ClaimLedgerScreen::setScope(const BudgetScope &scope)
{
    m_scope.setValue(scope);
    // The picker is updated only when it differs, so a call that came from the picker's own signal
    // is not fed back.
    if (m_scopePicker && m_scopePicker->scope() != scope)
        m_scopePicker->setScope(scope);
    if (m_memberList)
        m_memberList->setBudgetIDs(scopedBudgetIDs());
    if (m_claimsView)
        m_claimsView->setBudgetIDs(scopedBudgetIDs());
}

std::optional<QSet<QUuid>> ClaimLedgerScreen::scopedBudgetIDs() const
{
    // Without a store the scope is an empty set.
    if (!m_store)
        return QSet<QUuid>{};
    return m_scope.value().budgetIDs(*m_store);
}

void ClaimLedgerScreen::setDestination(std::optional<LedgerDestination> destination, bool animated)
{
    m_destination = std::move(destination);
    // The first sight of a request shows the member at once.
    m_pages->setDestination(
        m_destination ? std::optional<QVariant>(destinationValue(*m_destination)) : std::nullopt,
        animated);
}

void ClaimLedgerScreen::openMember(const QString &username)
{
    // Opened from this screen's list, so there is no outside origin and back returns to the root.
    m_origin.reset();
    setDestination(LedgerDestination{username, std::nullopt}, true);
}

void ClaimLedgerScreen::openMemberBudget(const QUuid &budgetID)
{
    if (!m_destination)
        return;
    // Keeps the current member and adds the budget; this is ignored when no member is open.
    setDestination(LedgerDestination{m_destination->username, budgetID}, true);
}

void ClaimLedgerScreen::showMemberPage()
{
    if (!m_destination)
        return;
    setDestination(LedgerDestination{m_destination->username, std::nullopt}, true);
}

void ClaimLedgerScreen::closeDestination()
{
    setDestination(std::nullopt, true);
}

void ClaimLedgerScreen::memberPageBack()
{
    // With an origin, back leaves this screen for the origin page. It notes the member and whether
    // a focus ring showed, so that page can restore the keyboard; the destructor drops the note.
    if (m_origin) {
        if (m_destination) {
            const QWidget *focused = QApplication::focusWidget();
            LedgerFocus::noteReturn({m_destination->username, showsFocusRing(focused)});
            m_leftReturnFocus = true;
        }
        if (m_store)
            LedgerNavigation::returnToOrigin(*m_store, *m_origin);
        return;
    }
    // Going back to the root resets the tab, so the next member opens on allowances.
    m_memberTab = MemberLedgerTab::allowances;
    setDestination(std::nullopt, true);
}

void ClaimLedgerScreen::consumeMemberRequest()
{
    if (!m_store || !m_store->navigation().ledgerMemberRequest())
        return;
    const QString username = *m_store->navigation().ledgerMemberRequest();
    // The request and origin are cleared in the store before acting, so if clearing emits the
    // change signal, the re-entrant call finds no request and returns.
    m_store->navigation().setLedgerMemberRequest(std::nullopt);
    m_origin = m_store->navigation().ledgerOrigin();
    m_store->navigation().setLedgerOrigin(std::nullopt);
    m_memberTab = MemberLedgerTab::allowances;
    const LedgerDestination destination{username, std::nullopt};
    // What asked for the member (on this page or another) has gone from
    // sight: the member page's first control takes the keyboard, showing
    // its ring when the opening did.
    const bool shown = LedgerFocus::takeOpening();
    // The same member with a page already made gets a renewed page instead of an unchanged
    // destination.
    if (m_destination == destination && m_destinationPage) {
        // The same member again: the page is made anew, on the first tab
        // and with the origin just taken.
        m_pages->renewDetail();
    } else {
        setDestination(destination, false);
    }
    QWidget *focused = QApplication::focusWidget();
    // Focus moves only when the opening showed a ring and the keyboard is already inside the page.
    // It goes to the page's first tab stop in reading order.
    if (shown && m_destinationPage && focused && m_destinationPage->isAncestorOf(focused))
        giveFocus(tabStopsInReadingOrder(m_destinationPage).value(0), true);
}

QWidget *ClaimLedgerScreen::makeDestinationPage(const LedgerDestination &destination)
{
    QWidget *page = nullptr;
    std::optional<PayeeProfile> member;
    if (m_store) {
        // Looks the member up by username among all profiles, taking the first match.
        for (const PayeeProfile &person : m_store->allProfiles()) {
            if (person.username == destination.username) {
                member = person;
                break;
            }
        }
    }
    // An unknown username gets a placeholder page whose back button returns to the root.
    if (!member) {
        auto *notFound = new QWidget;
        auto *layout = new QVBoxLayout(notFound);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(screenMetrics().spacing);
        PageHeadingArguments heading;
        heading.title = u"报销明细"_s;
        heading.backTitle = u"报销明细"_s;
        heading.back = [this] {
            closeDestination();
        };
        layout->addWidget(new PageHeading(heading, notFound));
        layout->addWidget(new ContentUnavailableView(
            u"找不到这位成员"_s, u"person.crop.circle.badge.questionmark"_s, QString(), notFound));
        page = notFound;
    } else if (std::optional<Budget> budget = [&]() -> std::optional<Budget> {
                   if (!destination.budgetID)
                       return std::nullopt;
                   for (const Budget &b : ledgerAdministeredBudgets(*m_store)) {
                       if (b.id == *destination.budgetID)
                           return b;
                   }
                   return std::nullopt;
               }()) {
        auto *ledger = new MemberBudgetLedger(m_store, *member, *budget);
        connect(ledger, &MemberBudgetLedger::back, this, &ClaimLedgerScreen::showMemberPage);
        connect(ledger, &MemberBudgetLedger::openClaimRequested, this,
                &ClaimLedgerScreen::openClaimRequested);
        page = ledger;
    } else {
        // The back title names the origin page when the member was opened from elsewhere.
        const QString backTitle = m_origin ? workspacePageTitle(m_origin->page) : u"报销明细"_s;
        auto *memberPage = new MemberLedgerPage(m_store, *member, m_memberTab, backTitle);
        connect(memberPage, &MemberLedgerPage::back, this, &ClaimLedgerScreen::memberPageBack);
        connect(memberPage, &MemberLedgerPage::tabChanged, this,
                [this](MemberLedgerTab tab) { m_memberTab = tab; });
        connect(memberPage, &MemberLedgerPage::openBudget, this,
                &ClaimLedgerScreen::openMemberBudget);
        connect(memberPage, &MemberLedgerPage::openClaimRequested, this,
                &ClaimLedgerScreen::openClaimRequested);
        page = memberPage;
    }
    // Remembered so consumeMemberRequest can tell whether a page exists and move focus inside it.
    m_destinationPage = page;
    return page;
}
