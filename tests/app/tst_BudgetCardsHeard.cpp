// Every card or tile that stands for one budget is one button named after
// the budget. A screen reader hears with the name what the card shows
// beyond it: the tag in its corner, the budget's status and its deadline,
// on every page that shows such cards.

#include "app/AppTestSupport.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetsScreen.h"
#include "claims/MyClaimsHome.h"
#include "ledger/MemberLedgerPage.h"
#include "model/BudgetRules.h"
#include "payouts/DisbursementWorkspace.h"
#include "reporting/ReportWorkspace.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/InteractiveSurface.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The pages that show budget cards; each data row picks one, and makeScreen builds it.
enum class Screen { myClaims, reports, disbursements, memberLedger, budgets };

// Builds the chosen page over the shared store as a child of `parent`, so it lives as long as the
// stage; null comes back only for a value outside the enum.
QWidget *makeScreen(Screen screen, WorkspaceStore &store, QWidget *parent)
{
    switch (screen) {
    case Screen::myClaims:
        return new MyClaimsHome(&store, {}, {}, parent);
    case Screen::reports:
        return new ReportWorkspace(store, parent);
    case Screen::disbursements:
        return new DisbursementWorkspace(store, parent);
    case Screen::memberLedger:
        // The ledger opens on its allowances tab for the store's own profile.
        return new MemberLedgerPage(&store, store.profile(), MemberLedgerTab::allowances,
                                    u"报销明细"_s, parent);
    case Screen::budgets:
        return new BudgetsScreen(&store, parent);
    }
    return nullptr;
}

// The first budget whose name matches exactly, or nullopt, which the test turns into a failed
// QVERIFY.
std::optional<Budget> budgetNamed(const WorkspaceStore &store, const QString &name)
{
    for (const Budget &budget : store.budgets())
        if (budget.name == name)
            return budget;
    return std::nullopt;
}

} // namespace

// Lets QTest data columns hold a Screen.
Q_DECLARE_METATYPE(Screen)

class TestBudgetCardsHeard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::useOwnSettings(u"tst_BudgetCardsHeard"_s);
        // With reduced motion, no animation delays when cards become visible.
        Animations::setReducedMotion(true);
        // As a screen reader that runs before the window opens.
        QAccessible::setActive(true);
    }

    // Each row names the page, the accessible name of the card to find, the budget it stands for,
    // whether that budget is first moved into payout, and the tag expected before the status; an
    // empty tag means the description starts with the status.
    void cardsAreHeardWithWhatTheyShow_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("budget");
        QTest::addColumn<bool>("inPayout");
        QTest::addColumn<QString>("tag");
        const QString single = u"Software Subscriptions"_s;
        QTest::newRow("我的报销, budget card")
            << Screen::myClaims << single << single << false << "";
        QTest::newRow("我的报销, batch tile ended early")
            << Screen::myClaims << u"H1"_s << u"H1"_s << false << "";
        QTest::newRow("我的报销, batch tile")
            << Screen::myClaims << u"H2"_s << u"H2"_s << false << "";
        QTest::newRow("上报管理, budget card")
            << Screen::reports << single << single << false << "";
        // Only this row expects a tag: once reported and transferred, the budget's card on this
        // page carries 已完成.
        QTest::newRow("上报管理, budget card in payout")
            << Screen::reports << single << single << true << u"已完成"_s;
        // This page lists budgets moved into payout, so the budget is moved there too, yet no tag
        // is expected.
        QTest::newRow("发放管理, budget card")
            << Screen::disbursements << single << single << true << "";
        QTest::newRow("member ledger, budget card")
            << Screen::memberLedger << single << single << false << "";
        QTest::newRow("member ledger, batch tile")
            << Screen::memberLedger << u"H1"_s << u"H1"_s << false << "";
        QTest::newRow("预算管理, budget card")
            << Screen::budgets << single << single << false << "";
    }
    void cardsAreHeardWithWhatTheyShow()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, card);
        QFETCH(QString, budget);
        QFETCH(bool, inPayout);
        QFETCH(QString, tag);
        std::unique_ptr<WorkspaceStore> store = AppTest::guestStore();
        // The expected description is built from `shown`; payout rows replace it with the edited
        // copy, so its status and deadline match what the page reads.
        std::optional<Budget> shown = budgetNamed(*store, budget);
        QVERIFY(shown);
        // Gives the budget a report version, a transfer time and a reported amount, and writes the
        // whole list back before any page is built.
        if (inPayout) {
            QList<Budget> budgets = store->budgets();
            for (Budget &b : budgets)
                if (b.id == shown->id) {
                    BatchReport report;
                    report.versions = {
                        ReportVersion{1, Clock::now(), store->profile().accountID, {}}};
                    b.report = report;
                    b.transferredToPayoutAt = Clock::now();
                    b.reportedAmount = Decimal(570);
                    shown = b;
                }
            WorkspaceRecordWriter(*store).setBudgets(budgets);
        }

        UiTest::Stage stage;
        // A tall stage lays out cards further down the page, so they count as visible.
        stage.resize(1000, 2400);
        auto *layout = new QVBoxLayout(&stage);
        layout->addWidget(makeScreen(screen, *store, &stage));
        stage.showActive();
        InteractiveSurface *surface = nullptr;
        // Polls, because a page may add its cards after it first shows.
        QTRY_VERIFY(
            (surface = UiTest::findVisibleByAccessibleName<InteractiveSurface>(&stage, card)));

        // With tag 已完成, status text S and deadline D, this gives "已完成，S，D"; with no tag it gives
        // "S，D", always joined by the full-width comma.
        const QString expected = (tag.isEmpty() ? QString() : tag + u"，"_s) +
                                 budgetStatus(*shown).text + u"，"_s + deadlineText(*shown);
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(surface);
        QVERIFY(heard);
        // The name must be the card's name alone; tag, status and deadline belong only in the
        // description.
        QCOMPARE(heard->text(QAccessible::Name), card);
        QCOMPARE(heard->text(QAccessible::Description), expected);
    }
};

QTEST_MAIN(TestBudgetCardsHeard)
#include "tst_BudgetCardsHeard.moc"
