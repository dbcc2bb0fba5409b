// The budget pages and editors, driven through their controls over a guest
// workspace file and over a signed-in cloud workspace.

#include "budgets/BatchBrowser.h"
#include "budgets/BatchBrowserTiles.h"
#include "budgets/BatchPlansEditor.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetDetailScreen.h"
#include "budgets/BudgetDrafts.h"
#include "budgets/BudgetEditor.h"
#include "budgets/BudgetFormControls.h"
#include "budgets/BudgetGroupEditor.h"
#include "budgets/BudgetMembersSettings.h"
#include "budgets/BudgetUsage.h"
#include "budgets/BudgetsScreen.h"
#include "budgets/ManagedCards.h"
#include "budgets/PageFocus.h"
#include "claims/ClaimAllowance.h"
#include "cloud/CloudAPI.h"
#include "ledger/ClaimLedgerScreen.h"
#include "ledger/MemberLedgerPage.h"
#include "ledger/MemberSpendingChart.h"
#include "ledger/SpendingPanels.h"
#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "model/Json.h"
#include "model/PeopleRules.h"
#include "people/MemberPermissionsPanel.h"
#include "people/MemberRowsList.h"
#include "people/PeoplePicker.h"
#include "people/PersonSelectionList.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/AllowanceProgress.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/AppCheckbox.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSection.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/DisabledFocus.h"
#include "ui/FormField.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberAvatar.h"
#include "ui/PageHeading.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"
#include "ui/SectionTabs.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

using UiTest::click;
using UiTest::findVisibleByAccessibleName;
using namespace Qt::StringLiterals;

namespace {

// Builds a Decimal from a literal such as "123.4", for fixture amounts and for the figures a test
// expects.
Decimal dec(const char *text)
{
    return *Decimal::fromString(QByteArray(text));
}

void typeInto(QLineEdit *field, const QString &text)
{
    QVERIFY(field);
    // Focus, select all and Backspace clear the field the way a user would, so the field's edit
    // handlers see it emptied before the new text is typed key by key.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The page an editor shows; the editor replaces it whenever it builds a tab.
QPointer<EditorPageContent> pageOf(QWidget *editor)
{
    // Null while the editor shows no page; returned as a QPointer so a caller holding it sees it
    // turn null once the editor deletes the page for a new tab.
    return editor->findChild<EditorPageContent *>();
}

// Shows `tab` of the editor and waits for its page, which the editor builds
// on a later turn of the event loop.
template <typename Editor, typename Tab> bool showTab(Editor *editor, Tab tab)
{
    // The page shown before the switch; its deletion is the sign that the new tab's page was
    // built. With no page shown before, the pointer starts null and the wait ends at once.
    const QPointer<EditorPageContent> shown = pageOf(editor);
    editor->setTab(tab);
    // qWaitFor spins the event loop up to its default timeout and returns false if the old page is
    // never deleted; showTab hands that back for the caller to QVERIFY.
    return QTest::qWaitFor([&shown] { return !shown; });
}

} // namespace

// Each test gets a fresh guest workspace file with its store, a stage window the screens and
// sheets open over, and the profiles of the user (m_me) and one teammate (m_bob); init builds them
// and cleanup tears them down, so no test sees another's records.
class TestBudgetScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Opened over m_file in init and reset before it in cleanup, since the store works over that
    // file.
    std::unique_ptr<WorkspaceStore> m_store;
    // Parent of every screen and sheet; resetting it first in cleanup deletes them before the
    // store they read.
    std::unique_ptr<UiTest::Stage> m_window;
    // The store's own profile, set in init; ownBudget makes it the administrator.
    PayeeProfile m_me;
    // The other member set in init; his first name "Bob" is what person lists show and are matched
    // by.
    PayeeProfile m_bob;

    // A fixture budget the user can manage: the user is its only administrator, and the user and
    // Bob are its members, which is what the members and allowances tabs then list.
    Budget ownBudget(const QString &name)
    {
        Budget budget = Fixtures::budget(name);
        budget.administratorIDs = {m_me.accountID};
        budget.memberIDs = {m_me.accountID, m_bob.accountID};
        return budget;
    }

    template <typename T> T *openSheet(T *sheet)
    {
        sheet->open();
        // QVERIFY returns from the function it sits in, which must return void; the lambda gives
        // it one, so a sheet that never shows records a failure while openSheet still returns the
        // sheet.
        [sheet] {
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
        }();
        return sheet;
    }

    // Parents the screen to the stage so cleanup deletes it, and gives both the same size, 1000 by
    // 900 unless told otherwise, so pages lay out at one known width.
    QWidget *showScreen(QWidget *screen, QSize size = {1000, 900})
    {
        screen->setParent(m_window.get());
        m_window->resize(size);
        screen->resize(size);
        screen->show();
        return screen;
    }

    // The confirmation sheet open over the window, if any.
    // The sheet the last click opened, once it shows (a sheet opens after the
    // click's own event has returned).
    DestructiveConfirmationSheet *openConfirmation()
    {
        // The loop keeps the last visible sheet in child order; isHidden also rules out a sheet
        // hidden explicitly.
        DestructiveConfirmationSheet *shown = nullptr;
        const auto find = [this, &shown] {
            for (auto *sheet : m_window->findChildren<DestructiveConfirmationSheet *>())
                if (sheet->isVisible() && !sheet->isHidden())
                    shown = sheet;
            return shown != nullptr;
        };
        (void)QTest::qWaitFor(find, 5000);
        // Null when no sheet showed within five seconds; that is why the wait's own result is
        // dropped.
        return shown;
    }

    // The people picker the last press opened over the window, once it shows.
    PeoplePicker *openedPicker()
    {
        // Polled like openConfirmation for up to five seconds; null when no picker became visible,
        // so callers QVERIFY the result.
        PeoplePicker *shown = nullptr;
        (void)QTest::qWaitFor(
            [this, &shown] {
                for (auto *picker : m_window->findChildren<PeoplePicker *>())
                    if (picker->isVisible())
                        shown = picker;
                return shown != nullptr;
            },
            5000);
        return shown;
    }

    // The store's claims in these budgets, in its order.
    QList<const Claim *> claimsOfScope(const QSet<QUuid> &ids) const
    {
        // The pointers point into the list the store holds now, so they equal
        // BudgetUsage::claimsIn only if that also returns the store's own elements; they are valid
        // only until the next setClaims.
        QList<const Claim *> scope;
        for (const Claim &claim : m_store->claims())
            if (ids.contains(claim.budgetID))
                scope.append(&claim);
        return scope;
    }

    // Ann joins the team, and the member group "Design" holds everyone.
    PayeeProfile addAnnAndDesignGroup()
    {
        PayeeProfile ann = Fixtures::person(u"ann"_s);
        ann.firstName = u"Ann"_s;
        // setMembers replaces the member list, so Bob is passed again next to Ann.
        WorkspaceRecordWriter(*m_store).setMembers({m_bob, ann});
        MemberGroup design;
        design.name = u"Design"_s;
        design.ownerID = m_me.accountID;
        // Everyone, the user included: adding this group to a budget whose members are the user
        // and Bob adds only Ann.
        design.memberIDs = {m_me.accountID, m_bob.accountID, ann.accountID};
        design.administratorIDs = QList<QUuid>{m_me.accountID};
        WorkspaceRecordWriter(*m_store).setMemberGroups({design});
        return ann;
    }

    void shoot(QWidget *widget, const QString &name)
    {
        // Lets pending layouts settle so the grab shows final geometry; the file name ends in
        // -dark or -light after the scheme in force.
        UiTest::layOut();
        const QString suffix =
            Appearance::current() == Appearance::Scheme::dark ? u"-dark"_s : u"-light"_s;
        UiTest::saveShot(UiTest::grab(widget), name + suffix);
    }

private slots:
    void initTestCase()
    {
        // Own settings keep stored state apart from other test programs; reduced motion makes
        // animated changes take effect at once, and accessibility is switched on so
        // queryAccessibleInterface returns the interfaces tests read.
        TestSupport::useOwnSettings(u"tst_BudgetScreens"_s);
        Animations::setReducedMotion(true);
        QAccessible::setActive(true);
    }

    void init()
    {
        // A fixed now for each test: fixture deadlines and early ends are set against it, and
        // whether a budget is open, ended or archivable depends on it.
        Clock::setNow(Date(800000000));
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        // A new guest store over its own file for every test, so records saved by one test never
        // reach the next.
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"alice"_s);
        m_bob = Fixtures::person(u"bob"_s);
        m_bob.firstName = u"Bob"_s;
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        WorkspaceRecordWriter(*m_store).setMembers({m_bob});
        // The lists are emptied explicitly, so each test starts with no budgets, groups or claims
        // and adds only its own.
        WorkspaceRecordWriter(*m_store).setBudgets({});
        WorkspaceRecordWriter(*m_store).setGroups({});
        WorkspaceRecordWriter(*m_store).setClaims({});
        m_window = std::make_unique<UiTest::Stage>();
        m_window->resize(1000, 900);
        // The stage is shown and active before any sheet opens over it, since openSheet waits for
        // a sheet to be exposed.
        m_window->showActive();
    }
    void cleanup()
    {
        // Deletion runs in dependency order: the window and everything on it, then the store they
        // point to, then the file under the store.
        m_window.reset();
        m_store.reset();
        m_file.reset();
        // Global switches go back to their defaults, since tests force a scheme, move the clock
        // or, like batchBrowserUpdatesInPlace, turn reduced motion off.
        Appearance::setOverride(std::nullopt);
        Clock::setNow(std::nullopt);
        Animations::setReducedMotion(true);
    }

    // A new budget: the user is creator, administrator and member; the
    // first press shows the first problem, then the fixed draft saves.
    void editorCreatesBudget()
    {
        // A fresh draft from the store, which the editor fills with the user as creator and sole
        // administrator; a non-batched editor has three tabs.
        Budget draft = BudgetDrafts::newBudgetDraft(*m_store);
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), draft, false, m_window.get()));
        QCOMPARE(editor->draft().administratorIDs, QList<QUuid>{m_me.accountID});
        QCOMPARE(editor->draft().creatorID, std::optional(m_me.accountID));
        QCOMPARE(editor->tabs().size(), 3);

        // Starting on the allowances tab shows that a failed press moves to the tab of the first
        // problem, here the empty name on the basic tab.
        QVERIFY(showTab(editor.data(), BudgetSettingsTab::allowances));
        QPointer<EditorPageContent> page = pageOf(editor);
        editor->footer()->confirmButton()->click();
        QCOMPARE(editor->tab(), BudgetSettingsTab::basic);
        QCOMPARE(editor->error(), u"请填写预算名称。"_s);
        // The tab of the first problem is built anew.
        QTRY_VERIFY(!page);

        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算名称"_s), u"Trip"_s);
        // "12.345" has three decimal places, so the amount check refuses it before the caps are
        // looked at.
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算总额（港币）"_s),
                 u"12.345"_s);
        editor->footer()->confirmButton()->click();
        QCOMPARE(editor->error(), u"请填写大于 0 的金额，最多两位小数。"_s);
        // With 12.34 the name and amount pass and the caps are checked next; the press moves to
        // the allowances tab and rebuilds it.
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算总额（港币）"_s), u"12.34"_s);
        page = pageOf(editor);
        editor->footer()->confirmButton()->click();
        // Too small for alice's cap of 1,000.
        QCOMPARE(editor->tab(), BudgetSettingsTab::allowances);
        QCOMPARE(editor->error(), u"请检查成员额度：金额最多两位小数，合计不得超过预算总额。"_s);
        QTRY_VERIFY(!page);
        // Back on the basic tab the footer still shows the caps message: moving between tabs
        // doesn't clear it.
        QVERIFY(showTab(editor.data(), BudgetSettingsTab::basic));
        QCOMPARE(editor->error(), u"请检查成员额度：金额最多两位小数，合计不得超过预算总额。"_s);
        // 2000 covers the cap, so the press saves and closes the sheet; the QPointer covers the
        // sheet being deleted on close.
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算总额（港币）"_s), u"2000"_s);
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor || !editor->isVisible());
        // One budget in the store, with the typed name and total.
        QCOMPARE(m_store->budgets().size(), 1);
        QCOMPARE(m_store->budgets()[0].name, u"Trip"_s);
        QCOMPARE(m_store->budgets()[0].total, std::optional(dec("2000")));
    }

    // A store refusal without a text shows the editor's own text; a member
    // the workspace no longer lists is a removable row, and the save then
    // goes through.
    void unknownMemberBlocksSaveUntilRemoved()
    {
        Budget budget = ownBudget(u"Trip"_s);
        // An ID no profile in the workspace has; the store refuses to save a budget listing it,
        // without a text of its own.
        const QUuid gone = QUuid::createUuid();
        budget.memberIDs.append(gone);
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor->isBusy());
        // With no text from the store the footer shows the editor's generic saveFailed text, and
        // the sheet stays open.
        QCOMPARE(editor->error(), BudgetDrafts::saveFailed);
        QVERIFY(editor->isVisible());

        QVERIFY(showTab(editor.data(), BudgetSettingsTab::members));
        // The remove button is named after the unknown ID, written without braces and in upper
        // case.
        const QString idText = gone.toString(QUuid::WithoutBraces).toUpper();
        auto *remove =
            findVisibleByAccessibleName<QAbstractButton>(editor, u"移除未知成员 "_s + idText);
        QVERIFY(remove);
        remove->click();
        // The removal reaches the draft on a later turn, hence the polling; only then does the
        // second save go through.
        QTRY_VERIFY(!editor->draft().memberIDs.contains(gone));
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor || !editor->isVisible());
        QVERIFY(!m_store->budgets()[0].memberIDs.contains(gone));
    }

    // Archiving and restoring from the detail page; a refusal without a
    // text from the store is told on the page.
    void archiveAndRestore()
    {
        Budget budget = ownBudget(u"Trip"_s);
        budget.deadline = Date(700000000); // ended
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        // No leave callback is passed, as nothing here deletes the budget.
        auto *screen =
            showScreen(new BudgetDetailScreen(m_store.get(), budget.id, u"全部预算"_s, {}));
        auto *archive = findVisibleByAccessibleName<QAbstractButton>(screen, u"归档预算"_s);
        // A budget past its deadline can be archived, so the button is enabled.
        QVERIFY(archive && archive->isEnabled());
        archive->click();
        QTRY_COMPARE(m_store->budgets()[0].archived, std::optional(true));
        // A second press is ignored while the first one runs.
        QTRY_VERIFY(!static_cast<BudgetDetailScreen *>(screen)->isBusy());
        // The page shows the restore button enabled once it is built again.
        QVERIFY(click(screen, u"恢复预算"_s));
        QTRY_VERIFY(!m_store->budgets()[0].archived);
        QTRY_VERIFY(!static_cast<BudgetDetailScreen *>(screen)->isBusy());
        // refusal() is empty after a change the store accepts.
        QVERIFY(static_cast<BudgetDetailScreen *>(screen)->refusal().isEmpty());

        Budget broken = m_store->budgets()[0];
        // A member the workspace doesn't know makes the next archive a refusal.
        broken.memberIDs.append(QUuid::createUuid());
        // Held as a QPointer: it turns null when the rebuild for setBudgets deletes the old
        // button, and only then is the new button clicked.
        const QPointer<QAbstractButton> shownArchive =
            findVisibleByAccessibleName<QAbstractButton>(screen, u"归档预算"_s);
        QVERIFY(shownArchive);
        WorkspaceRecordWriter(*m_store).setBudgets({broken});
        // The page is rebuilt for the change.
        QTRY_VERIFY(!shownArchive);
        QVERIFY(click(screen, u"归档预算"_s));
        QTRY_VERIFY(!static_cast<BudgetDetailScreen *>(screen)->isBusy());
        // The refused archive leaves the budget unarchived and is no persistence error: the store
        // refused the change rather than failing to write it.
        QVERIFY(!m_store->budgets()[0].archived);
        QVERIFY(!m_store->persistenceError());
        QCOMPARE(static_cast<BudgetDetailScreen *>(screen)->refusal(),
                 BudgetDetailTexts::refusedUnknownMember);
        // The refusal also shows as text on the page, found by its accessible name.
        QTRY_VERIFY(findVisibleByAccessibleName(screen, BudgetDetailTexts::refusedUnknownMember));
    }

    // Tab reads the page from the top: the heading's buttons come before the
    // spending section, which the page keeps across its rebuilds.
    void tabReachesTheSpendingSectionAfterTheHeading()
    {
        Budget budget = ownBudget(u"Trip"_s);
        budget.deadline = Date(700000000); // ended
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        auto *screen = static_cast<BudgetDetailScreen *>(
            showScreen(new BudgetDetailScreen(m_store.get(), budget.id, u"全部预算"_s, {})));
        // Two passes: the first over the page as first built, the second after a rename has
        // rebuilt it, so the order must survive a rebuild.
        for (int pass = 0; pass < 2; ++pass) {
            auto *archive = findVisibleByAccessibleName<QAbstractButton>(screen, u"归档预算"_s);
            QVERIFY(archive);
            QVERIFY(screen->spending());
            bool archiveSeen = false;
            bool spendingSeen = false;
            QWidget *w = screen;
            // The cap of 2000 steps ends the walk if the focus chain doesn't come back to the
            // screen.
            for (int steps = 0; steps < 2000; ++steps) {
                w = w->nextInFocusChain();
                if (w == screen)
                    break;
                if (w == archive)
                    archiveSeen = true;
                // The first tab-focusable widget inside the spending section ends the walk; the
                // archive button must have been passed on the way, which puts it earlier in Tab
                // order.
                if (screen->spending()->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) {
                    spendingSeen = true;
                    break;
                }
            }
            QVERIFY(spendingSeen);
            QVERIFY2(archiveSeen, pass == 0 ? "first build" : "after a rebuild");
            // A store change rebuilds the page around the kept section.
            const QPointer<QAbstractButton> built(archive);
            Budget renamed = m_store->budgets()[0];
            renamed.name = u"Trip "_s + QString::number(pass);
            WorkspaceRecordWriter(*m_store).setBudgets({renamed});
            QTRY_VERIFY(!built);
        }
    }

    // With no past deadline the budget is still open: the archive button is disabled, its tooltip
    // points to ending early, and the early-end button is offered.
    void openBudgetCannotBeArchived()
    {
        Budget budget = ownBudget(u"Trip"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        auto *screen =
            showScreen(new BudgetDetailScreen(m_store.get(), budget.id, u"全部预算"_s, {}));
        auto *archive = findVisibleByAccessibleName<QAbstractButton>(screen, u"归档预算"_s);
        QVERIFY(archive && !archive->isEnabled());
        QCOMPARE(archive->toolTip(), u"预算结束后才能归档，可以先提前结束。"_s);
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"提前结束"_s));
    }

    // The batched editor creates one budget per batch and their group.
    void batchedCreate()
    {
        // The third argument true makes a batched editor, with a fourth tab for batches.
        QPointer<BudgetEditor> editor = openSheet(new BudgetEditor(
            m_store.get(), BudgetDrafts::newBudgetDraft(*m_store), true, m_window.get()));
        QCOMPARE(editor->tabs().size(), 4);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算名称"_s), u"Lab"_s);
        QVERIFY(showTab(editor.data(), BudgetSettingsTab::batches));
        QVERIFY(click(editor, u"添加批次"_s));
        // The draft starts with two batches; the added one is the third, named 第3批.
        QTRY_COMPARE(editor->batches().size(), 3);
        QCOMPARE(editor->batches()[2].name, u"第3批"_s);
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(m_store->budgets().size(), 3);
        // Each batch becomes a budget named after the draft's name and the batch, joined by " · ";
        // three batches give three budgets and one group linking them.
        QCOMPARE(m_store->budgets()[0].name, u"Lab · 第一批"_s);
        QCOMPARE(m_store->groups().size(), 1);
        QCOMPARE(m_store->groups()[0].memberLimits.size(), 1);
    }

    // The member-limits editor's figures: approved, and what is still under
    // review, over the group's budgets.
    void memberLimitSums()
    {
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        // Bob's approved claim in A counts as approved and his submitted claim in B as waiting;
        // his draft counts in neither and the user's claim isn't his. The test expects 123.4 for
        // each figure.
        Claim approved = Fixtures::claim(m_bob, a.id, ClaimStatus::approved);
        Claim submitted = Fixtures::claim(m_bob, b.id, ClaimStatus::submitted);
        Claim draft = Fixtures::claim(m_bob, b.id, ClaimStatus::draft);
        Claim other = Fixtures::claim(m_me, a.id, ClaimStatus::approved);
        WorkspaceRecordWriter(*m_store).setClaims({approved, submitted, draft, other});
        BudgetGroup group;
        group.name = u"G"_s;
        group.total = dec("1000");
        group.budgetIDs = {a.id, b.id};
        group.memberLimits = {Fixtures::memberLimit(u"bob"_s, 500)};
        auto *editor = openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
        // memberUsage sums over all the group's budgets for the username in the cap.
        const auto [bobApproved, bobWaiting] = editor->memberUsage(u"bob"_s);
        QCOMPARE(bobApproved, dec("123.4"));
        QCOMPARE(bobWaiting, dec("123.4"));
        QVERIFY(showTab(editor, GroupSettingsTab::allowances));
        QVERIFY(findVisibleByAccessibleName(editor, u"bob 的报销上限"_s));
        QVERIFY(click(editor, u"移除成员"_s));
        QVERIFY(click(editor, u"选择移除 @bob"_s));
        QVERIFY(click(editor, u"移除所选成员"_s));
        DestructiveConfirmationSheet *confirm = nullptr;
        // The confirmation opens as the application's modal widget; run() performs what its
        // confirm button would.
        QTRY_VERIFY(confirm = qobject_cast<DestructiveConfirmationSheet *>(
                        QApplication::activeModalWidget()));
        confirm->run();
        // Confirming takes Bob's cap out of the draft; the save then stores the group with no
        // caps.
        QTRY_VERIFY(editor->draft().memberLimits.isEmpty());
        editor->footer()->confirmButton()->click();
        QTRY_COMPARE(m_store->groups().size(), 1);
        QVERIFY(m_store->groups()[0].memberLimits.isEmpty());
    }

    // "添加成员" on the members tab opens the people picker, by group: the
    // budget's members count as joined, nobody new is refused, and a whole
    // group adds only the people not yet members, each with a cap still to
    // be assigned and none of them an administrator.
    void membersTabAddsThroughPicker()
    {
        const PayeeProfile ann = addAnnAndDesignGroup();
        Budget budget = ownBudget(u"Trip"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
        QVERIFY(showTab(editor.data(), BudgetSettingsTab::members));
        const QList<MemberLimit> limitsBefore = editor->limits();
        // Kept to check that adding leaves the existing caps as they were, in the same order.
        QVERIFY(click(editor, u"添加成员"_s));
        PeoplePicker *picker = openedPicker();
        QVERIFY(picker);
        QCOMPARE(picker->accessibleName(), u"添加成员"_s);
        QVERIFY(picker->isGroupMode());
        // Confirming with nobody chosen is refused with nobodyNewMessage, and the picker stays
        // open.
        picker->footer()->confirmButton()->click();
        QCOMPARE(picker->footer()->error(), PeopleSelection::nobodyNewMessage);
        QVERIFY(picker->isVisible());

        QVERIFY(click(picker, u"选择成员组 Design"_s));
        // Design holds the user, Bob and Ann; the first two are members already, so the group adds
        // one person.
        QTRY_COMPARE(picker->summaryText(), u"将新增 1 人"_s);
        // The picker may be deleted when it closes; the guard lets the wait accept either outcome.
        QPointer<PeoplePicker> guard(picker);
        picker->footer()->confirmButton()->click();
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(editor->draft().memberIDs,
                 (QList<QUuid>{m_me.accountID, m_bob.accountID, ann.accountID}));
        QCOMPARE(editor->draft().administratorIDs, QList<QUuid>{m_me.accountID});
        // Exactly one cap is appended after the earlier ones: Ann's, at 0, not yet assigned and
        // not unlimited.
        QCOMPARE(editor->limits().size(), limitsBefore.size() + 1);
        QCOMPARE(editor->limits().first(limitsBefore.size()), limitsBefore);
        const MemberLimit added = editor->limits().last();
        QCOMPARE(added.username, u"ann"_s);
        QCOMPARE(added.amount, Decimal(0));
        QCOMPARE(added.isAssigned, std::optional(false));
        QVERIFY(!added.isUnlimited);
        // The tab lists her at once.
        QVERIFY(click(editor, u"移除成员"_s));
        auto *panel = editor->findChild<MemberPermissionsPanel *>();
        QVERIFY(panel);
        // Removal mode lists the members as rows; Ann's row there shows the panel took the new
        // member without the tab being reopened.
        QTRY_VERIFY(panel->isRemoving());
        QStringList labels;
        for (const MemberRow &row : panel->rowsView()->rowsModel()->rows())
            labels.append(row.label);
        QVERIFY(labels.contains(u"选择移除 "_s + fullName(ann)));
    }

    // The members tab is the shared permissions panel: its texts, the last
    // administrator locked in both modes, and a confirmed removal that takes
    // the member and the member's cap out of the draft.
    void membersTabIsThePermissionsPanel()
    {
        Budget budget = ownBudget(u"Trip"_s);
        budget.memberLimits = {Fixtures::memberLimit(u"alice"_s, 100),
                               Fixtures::memberLimit(u"bob"_s, 200)};
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
        QVERIFY(showTab(editor.data(), BudgetSettingsTab::members));
        auto *panel = editor->findChild<MemberPermissionsPanel *>();
        QVERIFY(panel);
        QCOMPARE(panel->accessibleName(), u"预算成员与管理员"_s);
        // The row of an account, or a default MemberRow when the panel lists none, so checks on a
        // missing row fail instead of reading past the list.
        const auto rowFor = [panel](const QUuid &id) {
            for (const MemberRow &row : panel->rowsView()->rowsModel()->rows())
                if (row.member.accountID == id)
                    return row;
            return MemberRow{};
        };

        // Administrator mode: the user is the only administrator, so that row is disabled; Bob's
        // row is enabled and labelled as making him one.
        QVERIFY(click(editor, u"设置管理员"_s));
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(editor, u"完成设置"_s));
        QVERIFY(!rowFor(m_me.accountID).enabled);
        QCOMPARE(rowFor(m_bob.accountID).label, u"设置 "_s + fullName(m_bob) + u" 为管理员"_s);
        QVERIFY(rowFor(m_bob.accountID).enabled);
        QVERIFY(click(editor, u"完成设置"_s));
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(editor, u"设置管理员"_s));

        QVERIFY(click(editor, u"移除成员"_s));
        QTRY_VERIFY(panel->isRemoving());
        // The only administrator cannot be ticked for removal.
        QVERIFY(!rowFor(m_me.accountID).enabled);
        QCOMPARE(rowFor(m_bob.accountID).label, u"选择移除 "_s + fullName(m_bob));
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(editor, u"移除所选成员"_s));
        // With nothing ticked the remove-selected button is disabled.
        QVERIFY(
            !findVisibleByAccessibleName<QAbstractButton>(editor, u"移除所选成员"_s)->isEnabled());
        // The signal the rows view sends when Bob's row is ticked, emitted directly.
        emit panel->rowsView()->toggled(m_bob.accountID, true);
        QTRY_VERIFY(
            findVisibleByAccessibleName<QAbstractButton>(editor, u"移除所选成员"_s) &&
            findVisibleByAccessibleName<QAbstractButton>(editor, u"移除所选成员"_s)->isEnabled());
        QVERIFY(click(editor, u"移除所选成员"_s));
        DestructiveConfirmationSheet *confirm = openConfirmation();
        QVERIFY(confirm);
        auto *notice = confirm->findChild<DestructiveActionNotice *>();
        QVERIFY(notice);
        QCOMPARE(notice->warningLine()->text(), u"所选成员的访问权限将被移除"_s);
        // Running the confirmation removes Bob from the members and his cap from the limits; the
        // user's cap of 100 stays and the panel leaves removal mode.
        confirm->run();
        QTRY_COMPARE(editor->draft().memberIDs, QList<QUuid>{m_me.accountID});
        QCOMPARE(editor->limits().size(), 1);
        QCOMPARE(editor->limits().first().username, u"alice"_s);
        QTRY_VERIFY(!panel->isRemoving());
    }

    // The group's "添加成员" opens the picker with everyone who has a cap,
    // matched by username, shown as joined; choosing by person appends caps
    // still to be assigned for the new people only, in the team's order.
    void groupCapsAddThroughPicker()
    {
        const PayeeProfile ann = addAnnAndDesignGroup();
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup group;
        group.name = u"G"_s;
        group.total = dec("1000");
        group.budgetIDs = {a.id, b.id};
        // Only Bob has a cap in the group; the picker matches profiles to caps by username.
        group.memberLimits = {Fixtures::memberLimit(u"bob"_s, 500)};
        auto *editor = openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
        QVERIFY(showTab(editor, GroupSettingsTab::allowances));
        QVERIFY(click(editor, u"添加成员"_s));
        PeoplePicker *picker = openedPicker();
        QVERIFY(picker);
        QVERIFY(picker->isGroupMode());
        // The picker opens by group; this switch lists people one by one.
        QVERIFY(click(picker, u"按人员添加"_s));
        QTRY_VERIFY(!picker->isGroupMode());
        QListView *list = picker->personList();
        QTRY_VERIFY(list->isVisible());
        // The first row whose display text is the name, or an invalid index.
        const auto rowOf = [list](const QString &name) {
            const QModelIndexList found =
                list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name);
            return found.isEmpty() ? QModelIndex() : found.first();
        };
        const QModelIndex bob = rowOf(u"Bob"_s);
        QVERIFY(bob.isValid());
        QVERIFY(bob.data(PersonSelectionModel::JoinedRole).toBool());
        QVERIFY(!rowOf(u"Ann"_s).data(PersonSelectionModel::JoinedRole).toBool());
        // Bob already has a cap: pressing his row changes nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(bob).center());
        QCOMPARE(picker->summaryText(), u"将新增 0 人"_s);

        // Select all ticks everyone; Bob has a cap already, so two people, the user and Ann, are
        // new.
        QVERIFY(click(picker, u"全选"_s));
        QTRY_COMPARE(picker->summaryText(), u"将新增 2 人"_s);
        QPointer<PeoplePicker> guard(picker);
        picker->footer()->confirmButton()->click();
        QTRY_VERIFY(!guard || !guard->isVisible());
        const QList<MemberLimit> &limits = editor->draft().memberLimits;
        QStringList usernames;
        for (const MemberLimit &limit : limits)
            usernames << limit.username;
        // Expected order: Bob's existing cap first, then every other profile in the store's own
        // order.
        QStringList expected{u"bob"_s};
        for (const PayeeProfile &person : m_store->allProfiles())
            if (person.username != u"bob"_s)
                expected << person.username;
        // Guards the count the order check relies on: Bob, the user and Ann.
        QCOMPARE(expected.size(), 3);
        QCOMPARE(usernames, expected);
        // The existing cap is kept unchanged; each new one is 0 and not yet assigned.
        QCOMPARE(limits[0], group.memberLimits[0]);
        for (const MemberLimit &limit : limits.mid(1)) {
            QCOMPARE(limit.amount, Decimal(0));
            QCOMPARE(limit.isAssigned, std::optional(false));
        }
        QTRY_VERIFY(findVisibleByAccessibleName(editor, u"ann 的报销上限"_s));
    }

    // The group page ends its open budgets early in one call, resumes them,
    // archives them all once ended, and dissolves the group.
    void groupActions()
    {
        Budget a = ownBudget(u"G · 一"_s), b = ownBudget(u"G · 二"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup group;
        group.name = u"G"_s;
        group.total = dec("100");
        group.budgetIDs = {a.id, b.id};
        WorkspaceRecordWriter(*m_store).setGroups({group});
        bool left = false;
        auto *screen =
            static_cast<BudgetGroupDetailScreen *>(showScreen(new BudgetGroupDetailScreen(
                m_store.get(), group.id, u"全部预算"_s, [&left] { left = true; })));
        auto *archive = findVisibleByAccessibleName<QAbstractButton>(screen, u"归档预算组"_s);
        // Both budgets are still open, so archiving the group is disabled.
        QVERIFY(archive && !archive->isEnabled());

        // One confirmation ends both budgets early.
        QVERIFY(click(screen, u"提前结束"_s));
        DestructiveConfirmationSheet *confirm = openConfirmation();
        QVERIFY(confirm);
        confirm->run();
        QTRY_VERIFY(m_store->budgets()[0].endedEarlyAt && m_store->budgets()[1].endedEarlyAt);

        // The clock moves 100 past the early end; writing the same budgets again makes the page
        // rebuild at the new time, where they read as ended.
        Clock::setNow(Date(800000100));
        WorkspaceRecordWriter(*m_store).setBudgets(m_store->budgets()); // redraw at the new time
        // The page shows the ended budgets once it is built again.
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"恢复收集"_s));
        QVERIFY(click(screen, u"归档预算组"_s));
        QTRY_VERIFY(m_store->budgets()[0].archived && m_store->budgets()[1].archived);
        // The page redraws on the next turn of the event loop once work ends,
        // so each step waits for its control to be shown and enabled.
        QVERIFY(click(screen, u"恢复预算组"_s));
        QTRY_VERIFY(!m_store->budgets()[0].archived && !m_store->budgets()[1].archived);
        QVERIFY(click(screen, u"恢复收集"_s));
        QTRY_VERIFY(!m_store->budgets()[0].endedEarlyAt && !m_store->budgets()[1].endedEarlyAt);
        QVERIFY(click(screen, u"解散预算组"_s));
        confirm = openConfirmation();
        QVERIFY(confirm);
        // The first run has no typed name, so the sheet shows mismatchMessage and does nothing;
        // with the group's name typed in, the second run dissolves it.
        confirm->run();
        QCOMPARE(confirm->error(), DestructiveConfirmationSheet::mismatchMessage);
        confirm->confirmationField()->setText(u"G"_s);
        confirm->run();
        QTRY_VERIFY(m_store->groups().isEmpty());
        // Dissolving calls the page's leave callback and removes only the group: both budgets stay
        // in the store.
        QTRY_VERIFY(left);
        QCOMPARE(m_store->budgets().size(), 2);
    }

    // Deleting from the budget page needs the typed name; a budget moved to
    // payout cannot be deleted.
    void deleteBudget()
    {
        Budget budget = ownBudget(u"Trip"_s);
        Budget paid = ownBudget(u"Paid"_s);
        // A budget moved to payout can only be archived, so its delete button is disabled with
        // that reason.
        paid.transferredToPayoutAt = Date(790000000);
        WorkspaceRecordWriter(*m_store).setBudgets({budget, paid});
        bool left = false;
        auto *screen = showScreen(new BudgetDetailScreen(m_store.get(), budget.id, u"全部预算"_s,
                                                         [&left] { left = true; }));
        QVERIFY(click(screen, u"删除预算"_s));
        DestructiveConfirmationSheet *confirm = openConfirmation();
        QVERIFY(confirm);
        // The typed text must match the budget's name for the delete to run.
        confirm->confirmationField()->setText(u"Trip"_s);
        confirm->run();
        QTRY_VERIFY(left);
        QCOMPARE(m_store->budgets().size(), 1);
        // The first screen is deleted by hand before the second is shown in the same window.
        delete screen;
        auto *paidScreen =
            showScreen(new BudgetDetailScreen(m_store.get(), paid.id, u"全部预算"_s, {}));
        auto *remove = findVisibleByAccessibleName<QAbstractButton>(paidScreen, u"删除预算"_s);
        QVERIFY(remove && !remove->isEnabled());
        QCOMPARE(remove->toolTip(), u"本批已转入待发放或有发放记录，只能归档。"_s);
    }

    // Switching the total off remembers it; switching on brings it back.
    void optionalAmountField()
    {
        // Starts with 250 saved, a default of 10000 and the texts of the toggle and its hint; the
        // label is required while a total is set.
        OptionalAmountField field(u"预算总额"_s, dec("250"), dec("10000"), u"不设总额"_s,
                                  u"只统计报销金额，不设上限"_s);
        QVERIFY(field.label()->isRequired());
        // Switching off clears the value but keeps 250 as the saved amount, which switching back
        // on restores into the input.
        field.unsetToggle()->click();
        QVERIFY(!field.value());
        QCOMPARE(field.saved(), dec("250"));
        QVERIFY(!field.label()->isRequired());
        field.unsetToggle()->click();
        QCOMPARE(field.value(), std::optional(dec("250")));
        QCOMPARE(field.input()->field()->text(), u"250"_s);

        // With no value at all, switching on fills the default of 10000.
        OptionalAmountField off(u"预算总额"_s, std::nullopt, dec("10000"), u"不设总额"_s,
                                u"只统计报销金额，不设上限"_s);
        off.unsetToggle()->click();
        QCOMPARE(off.value(), std::optional(dec("10000")));
        // The cursor sits after the filled text, so typing 5 gives 100005, which becomes both the
        // value and the saved amount.
        QTest::keyClicks(off.input()->field(), u"5"_s);
        QCOMPARE(off.value(), std::optional(dec("100005")));
        QCOMPARE(off.saved(), dec("100005"));

        // An error marks the amount input itself, and clears with it.
        QVERIFY(!off.input()->field()->showsError());
        off.setError(u"请填写大于 0 的金额。"_s);
        QVERIFY(off.input()->field()->showsError());
        off.setError(std::nullopt);
        QVERIFY(!off.input()->field()->showsError());
    }

    // A failed press marks the problems and moves to their tab: the basic tab first, then the
    // budgets tab once it is fixed.
    void groupEditorChecks()
    {
        Budget a = ownBudget(u"A"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a});
        BudgetGroup group;
        // No name and a total of 0: two problems on the basic tab, told in one footer message.
        group.total = dec("0");
        QPointer<BudgetGroupEditor> editor =
            openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
        const QPointer<EditorPageContent> page = pageOf(editor);
        editor->footer()->confirmButton()->click();
        QCOMPARE(editor->error(), BudgetDrafts::twoBasicProblemsGroup);
        // The tab of the problems is built anew, with their marks.
        QTRY_VERIFY(!page);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算组名称"_s), u"G"_s);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算组总额（港币）"_s), u"100"_s);
        // With name and total fixed, the next problem is on the budgets tab: a group needs at
        // least two budgets and the store holds one.
        editor->footer()->confirmButton()->click();
        QCOMPARE(editor->tab(), GroupSettingsTab::budgets);
        QCOMPARE(editor->error(), u"请选择至少两笔预算。"_s);
    }

    void budgetsScreenLists()
    {
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"新建预算"_s));
        // With no budgets the screen shows its empty view and the button to create one.
        QVERIFY(screen->findChild<ContentUnavailableView *>());

        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s), c = ownBudget(u"C"_s);
        c.archived = true;
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c});
        // Cards appear on a later turn after the store change; the link to group budgets shows
        // once open budgets stand alone.
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"A"_s));
        QTRY_VERIFY(!screen->findChild<ManagedBudgetsEmptyState *>());
        QTRY_VERIFY(
            findVisibleByAccessibleName<QAbstractButton>(screen, u"把多笔预算关联为预算组…"_s));
        // The archived budget C sits in a collapsible section that starts folded.
        auto *section = screen->findChild<CollapsibleSection *>();
        QVERIFY(section);
        QVERIFY(!section->isExpanded());

        QVERIFY(click(screen, u"B"_s));
        QTRY_COMPARE(screen->openBudgetID(), std::optional(b.id));
        // Opening a card is recorded in the store's navigation as the budgets page's open
        // destination.
        QTRY_COMPARE(m_store->navigation().openDestinations().value(WorkspacePage::budgets), b.id);

        // An ID the store doesn't hold opens a detail page showing the unavailable view.
        screen->setOpenBudgetID(QUuid::createUuid());
        QTRY_VERIFY(screen->pages()->detailPage() &&
                    screen->pages()->detailPage()->findChild<ContentUnavailableView *>());
    }

    // A group's card: its heading opens the group, each tile (named without
    // the group's prefix) opens its budget, wherever it is clicked; the tiles
    // of a row are as tall as the taller, and only a budget with a total has
    // a bar.
    void groupCardOpensGroupAndBudgets()
    {
        // The first batch has a total, the second and the lone budget none; the batches share the
        // "Lab · " prefix that their tiles drop.
        Budget first = ownBudget(u"Lab · 第一批"_s), second = ownBudget(u"Lab · 第二批"_s);
        first.total = dec("5000");
        second.total = std::nullopt;
        Budget lone = ownBudget(u"Conference"_s);
        lone.total = std::nullopt;
        WorkspaceRecordWriter(*m_store).setBudgets({first, second, lone});
        BudgetGroup group;
        group.name = u"Lab"_s;
        group.total = dec("20000");
        group.budgetIDs = {first.id, second.id};
        WorkspaceRecordWriter(*m_store).setGroups({group});
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));

        auto *card = screen->findChild<ManagedGroupCard *>();
        QVERIFY(card);
        QCOMPARE(card->tiles().size(), 2);
        ManagedBudgetTile *withTotal = card->tiles().at(0);
        ManagedBudgetTile *withoutTotal = card->tiles().at(1);
        QCOMPARE(withTotal->accessibleName(), u"第一批"_s);
        QCOMPARE(withoutTotal->accessibleName(), u"第二批"_s);
        QVERIFY(withTotal->accessibleDescription().startsWith(u"接受申请中，"_s));
        QVERIFY(withTotal->progress());
        QVERIFY(!withoutTotal->progress());
        // The tile without a bar stands in the same row and is as tall as the one with it.
        QCOMPARE(withoutTotal->y(), withTotal->y());
        QCOMPARE(withoutTotal->height(), withTotal->height());
        QVERIFY(card->heading()->progress()->isGroup());
        auto *loneCard = findVisibleByAccessibleName<ManagedBudgetCard>(screen, u"Conference"_s);
        QVERIFY(loneCard);
        QVERIFY(!loneCard->progress());

        // A click on a tile's bar belongs to the tile.
        QTest::mouseClick(withTotal, Qt::LeftButton, {},
                          withTotal->progress()->geometry().center());
        // The click on the bar's centre opened the tile's budget.
        QTRY_COMPARE(screen->openBudgetID(), std::optional(first.id));
        // Closing the page brings the list back; the next tile is waited on before it is clicked.
        screen->setOpenBudgetID(std::nullopt);
        QTRY_VERIFY(withoutTotal->isVisible());
        QTest::mouseClick(withoutTotal, Qt::LeftButton, {}, withoutTotal->rect().center());
        QTRY_COMPARE(screen->openBudgetID(), std::optional(second.id));
        screen->setOpenBudgetID(std::nullopt);
        QAbstractButton *heading = nullptr;
        // The heading is found by its accessible name, the group's name followed by the open-group
        // wording.
        QTRY_VERIFY(heading =
                        findVisibleByAccessibleName<QAbstractButton>(screen, u"Lab，打开预算组"_s));
        QTest::mouseClick(heading, Qt::LeftButton, {}, heading->rect().center());
        QTRY_COMPARE(screen->openBudgetID(), std::optional(group.id));
    }

    // The pages add up the claims in one pass; the sums are the store's own.
    void usageMatchesStore()
    {
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s), c = ownBudget(u"C"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c});
        const PayeeProfile carol = Fixtures::person(u"carol"_s);
        QList<Claim> claims;
        const QList<ClaimStatus> statuses = allClaimStatuses();
        // Fifteen claims: odd i is Bob's and even i Carol's; i divisible by 3 goes to B, the rest
        // to A; statuses cycle through all of them; amounts are 10.05 × (i + 1), so i = 0 is
        // Carol's 10.05 in B and i = 1 Bob's 20.10 in A. C gets none.
        for (int i = 0; i < 15; ++i) {
            Claim claim = Fixtures::claim(i % 2 ? m_bob : carol, i % 3 ? a.id : b.id,
                                          statuses.at(i % statuses.size()));
            claim.amount = dec("10.05") * Decimal(i + 1);
            claims.append(claim);
        }
        // A claim of a budget the store does not hold counts nowhere.
        claims.append(Fixtures::claim(m_bob, QUuid::createUuid(), ClaimStatus::approved));
        WorkspaceRecordWriter(*m_store).setClaims(claims);

        const BudgetUsage usage(*m_store);
        // Each scope, the empty set included, is checked against the store's own sums; a single ID
        // goes through the one-budget overload.
        for (const QSet<QUuid> &ids :
             {QSet<QUuid>{a.id}, QSet<QUuid>{b.id}, QSet<QUuid>{c.id}, QSet<QUuid>{a.id, b.id},
              QSet<QUuid>{a.id, b.id, c.id}, QSet<QUuid>{}}) {
            const BudgetUsage::Figures figures =
                ids.size() == 1 ? usage.of(*ids.cbegin()) : usage.of(ids);
            QCOMPARE(figures.approved, m_store->approvedTotal(ids));
            QCOMPARE(figures.waiting, m_store->pendingSummary(ids).total);
            // Pointer lists are compared, so claimsIn must return the store's own elements in the
            // store's order.
            QVERIFY(usage.claimsIn(*m_store, ids) == claimsOfScope(ids));
        }

        // The pages' shared figures are counted once and follow the claims.
        const std::shared_ptr<const BudgetUsage> shared = BudgetUsage::current(*m_store);
        // While the claims don't change, current hands back the same shared instance.
        QCOMPARE(BudgetUsage::current(*m_store), shared);
        QCOMPARE(shared->of(a.id).approved, usage.of(a.id).approved);
        claims.append(Fixtures::claim(m_bob, a.id, ClaimStatus::approved));
        WorkspaceRecordWriter(*m_store).setClaims(claims);
        // After setClaims, current counts again: its approved total follows the new claim, while
        // the earlier usage keeps its old figure.
        QCOMPARE(BudgetUsage::current(*m_store)->of(a.id).approved, m_store->approvedTotal({a.id}));
        QVERIFY(BudgetUsage::current(*m_store)->of(a.id).approved != usage.of(a.id).approved);
        // A count of the earlier claims still finds a scope's claims in the
        // list the store holds now.
        for (const QSet<QUuid> &ids : {QSet<QUuid>{a.id}, QSet<QUuid>{a.id, b.id}})
            QVERIFY(usage.claimsIn(*m_store, ids) == claimsOfScope(ids));
        // The claim just appended is the last of A's claims the old usage finds, so claimsIn reads
        // the list the store holds now.
        QCOMPARE(usage.claimsIn(*m_store, {a.id}).constLast()->id, claims.constLast().id);
    }

    // A long list shows its top at once and the rest follows, in order; the
    // archived cards wait until their section opens.
    void longListFillsInOrder()
    {
        QList<Budget> budgets;
        // Sixty names padded to two digits, Trip 00 to Trip 59, so each card can be found by name
        // and its place checked.
        for (int i = 0; i < 60; ++i)
            budgets.append(ownBudget(u"Trip %1"_s.arg(i, 2, 10, QChar(u'0'))));
        Budget old = ownBudget(u"Old trip"_s);
        old.archived = true;
        budgets.append(old);
        WorkspaceRecordWriter(*m_store).setBudgets(budgets);

        // Not shown yet: what exists right after construction is what the screen builds at once.
        auto *screen = new BudgetsScreen(m_store.get());
        const auto cardNamed = [screen](const QString &name) -> QAbstractButton * {
            for (auto *button : screen->findChildren<QAbstractButton *>())
                if (button->accessibleName() == name)
                    return button;
            return nullptr;
        };
        // Built with the screen: the top of the list, not all of it.
        QVERIFY(cardNamed(u"Trip 00"_s));
        QVERIFY(!cardNamed(u"Trip 59"_s));
        QVERIFY(!cardNamed(u"Old trip"_s));
        showScreen(screen);
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"Trip 00"_s));

        // The rest of the cards are added on later turns of the event loop.
        QTRY_VERIFY(cardNamed(u"Trip 59"_s));
        UiTest::layOut();
        int lastY = -1;
        // Each card stands lower than the one before, so the list is in order.
        for (int i = 0; i < 60; ++i) {
            QAbstractButton *card = cardNamed(u"Trip %1"_s.arg(i, 2, 10, QChar(u'0')));
            QVERIFY(card);
            const int y = card->mapTo(screen, QPoint(0, 0)).y();
            QVERIFY2(y > lastY, qPrintable(card->accessibleName()));
            lastY = y;
        }
        // The page's end: the link below the cards and the archived section.
        auto *link =
            findVisibleByAccessibleName<QAbstractButton>(screen, u"把多笔预算关联为预算组…"_s);
        QVERIFY(link);
        QVERIFY(link->mapTo(screen, QPoint(0, 0)).y() > lastY);

        QVERIFY(!cardNamed(u"Old trip"_s));
        auto *section = screen->findChild<CollapsibleSection *>();
        QVERIFY(section);
        // Expanding builds the archived cards at once; they become visible on a later turn.
        section->setExpanded(true);
        QVERIFY(cardNamed(u"Old trip"_s));
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"Old trip"_s));

        // Opening a card still opens its budget.
        cardNamed(u"Trip 42"_s)->click();
        // Entry 42 of the list is Trip 42.
        QTRY_COMPARE(screen->openBudgetID(), std::optional(budgets.at(42).id));
    }

    // A budget with a team's worth of members ranks every one of them in
    // the spending chart.
    void detailListsEveryMember()
    {
        Budget a = ownBudget(u"A"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a});
        QList<Claim> claims;
        // Eighty members, m00 to m79, each with one claim of i + 1, alternating submitted and
        // approved; both count, so m79 with 80 ranks first and m00 with 1 last.
        for (int i = 0; i < 80; ++i) {
            Claim claim =
                Fixtures::claim(Fixtures::person(u"m%1"_s.arg(i, 2, 10, QChar(u'0'))), a.id,
                                i % 2 ? ClaimStatus::approved : ClaimStatus::submitted);
            claim.amount = Decimal(i + 1);
            claims.append(claim);
        }
        WorkspaceRecordWriter(*m_store).setClaims(claims);
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        screen->setOpenBudgetID(a.id);
        BudgetDetailScreen *detail = nullptr;
        QTRY_VERIFY(screen->pages()->detailPage() &&
                    (detail = screen->pages()->detailPage()->findChild<BudgetDetailScreen *>()));
        // The chart's list model, one row per member and none left out.
        QAbstractItemModel *rows = detail->spending()->chart()->list()->model();
        QCOMPARE(rows->rowCount(), 80);
        // Largest first.
        QCOMPARE(rows->index(0, 0).data(MemberSpendingModel::MemberIDRole).toString(), u"m79"_s);
        QCOMPARE(rows->index(79, 0).data(MemberSpendingModel::MemberIDRole).toString(), u"m00"_s);
    }

    // A return request for this budget opens its page at once, and its back link leads to the page
    // named as the one to go back to.
    void returnRequestOpensDetail()
    {
        Budget a = ownBudget(u"A"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a});
        LedgerOrigin origin;
        origin.page = WorkspacePage::budgets;
        origin.openID = a.id;
        origin.returnTo = WorkspacePage::claimLedger;
        // Names the budgets page, this budget, and the claim ledger as the page to go back to.
        m_store->navigation().setReturnRequest(origin);
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        // The screen opens the requested budget as it is built and takes the request, clearing it.
        QCOMPARE(screen->openBudgetID(), std::optional(a.id));
        QVERIFY(!m_store->navigation().returnRequest());
        auto *detail = screen->pages()->detailPage()->findChild<BudgetDetailScreen *>();
        QVERIFY(detail);
        auto *heading = detail->findChild<PageHeading *>();
        QVERIFY(heading);
        const QString back = workspacePageTitle(WorkspacePage::claimLedger);
        // The back link's title is that of the page the request names.
        QCOMPARE(heading->arguments().backTitle, std::optional(back));
        QVERIFY(heading->backLink() && heading->backLink()->isVisible());
        heading->backLink()->click();
        QCOMPARE(m_store->navigation().navigationRequest(), WorkspacePage::claimLedger);
        // Going back asks the shell for the ledger and leaves a return request for it.
        QCOMPARE(m_store->navigation().returnRequest()->page, WorkspacePage::claimLedger);
    }

    // Both pages show the spending chart, the usage bar and the capped
    // members; choosing a member in the chart or the limits panel opens the
    // member's ledger, whose back reopens the page.
    void spendingOpensTheMemberLedger_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("fromChart");
        QTest::newRow("budget, chart") << false << true;
        QTest::newRow("budget, limits") << false << false;
        QTest::newRow("group, chart") << true << true;
        QTest::newRow("group, limits") << true << false;
    }

    void spendingOpensTheMemberLedger()
    {
        QFETCH(bool, group);
        QFETCH(bool, fromChart);
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s);
        a.total = dec("100");
        // Budget A has a total of 100, Bob capped at 500 and the user unlimited; the group caps
        // Bob at 100. Bob's approved claim in A and the user's submitted claim in B come to 123.4
        // each.
        a.memberLimits = {Fixtures::memberLimit(u"bob"_s, 500),
                          Fixtures::memberLimit(u"alice"_s, 0)};
        a.memberLimits[1].isUnlimited = true;
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup g;
        g.name = u"G"_s;
        g.total = dec("1000");
        g.budgetIDs = {a.id, b.id};
        g.memberLimits = {Fixtures::memberLimit(u"bob"_s, 100)};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        WorkspaceRecordWriter(*m_store).setClaims(
            {Fixtures::claim(m_bob, a.id, ClaimStatus::approved),
             Fixtures::claim(m_me, b.id, ClaimStatus::submitted)});
        m_store->navigation().setCurrentPage(WorkspacePage::budgets);
        // The page under test: the group or budget A.
        const QUuid shown = group ? g.id : a.id;
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        screen->setOpenBudgetID(shown);
        QTRY_VERIFY(screen->pages()->detailPage());

        SpendingSection *spending = nullptr;
        BudgetUsageBar *usage = nullptr;
        if (group) {
            auto *detail = screen->pages()->detailPage()->findChild<BudgetGroupDetailScreen *>();
            QVERIFY(detail);
            spending = detail->spending();
            usage = detail->usageBar();
        } else {
            auto *detail = screen->pages()->detailPage()->findChild<BudgetDetailScreen *>();
            QVERIFY(detail);
            spending = detail->spending();
            usage = detail->usageBar();
            // The shared allowance of the group, over its cap, reads as such.
            QVERIFY(detail->groupAllowance());
            QCOMPARE(detail->groupAllowance()->arguments().title, u"G"_s);
        }
        QVERIFY(spending && spending->isVisible());
        QVERIFY(usage && usage->isVisible());
        // Approved and waiting of every member count at the top.
        QCOMPARE(usage->usedText(), formatHKD(group ? dec("246.8") : dec("123.4")));
        // Over the budget's total of 100, the status is an orange excess.
        if (!group) {
            // Used is 123.4 on A and 123.4 + 123.4 = 246.8 on the group; A's total of 100 is
            // passed by 123.4 − 100 = 23.4.
            QCOMPARE(usage->statusText(), u"超出 "_s + formatHKD(dec("23.4")));
            QCOMPARE(usage->summary()->statusText().tone, AllowanceTone::over);
        }
        MemberSpendingChart *chart = spending->chart();
        QVERIFY(chart->isVisible());
        // The chart lists Bob alone on A, and Bob and the user on the group.
        QCOMPARE(chart->summary().members.size(), group ? 2 : 1);
        // Only the capped member: bob, over the group's cap of 100 there.
        MemberLimitsPanel *limits = spending->limitsPanel();
        QVERIFY(limits && limits->isVisible());
        // The user is unlimited, so Bob's cap is the only entry: 123.4 of 500 on A gives the
        // emphasis tone, over 100 on the group the over tone.
        QCOMPARE(limits->entryCount(), 1);
        QCOMPARE(limits->summaries().first()->statusText().tone,
                 group ? AllowanceTone::over : AllowanceTone::emphasis);

        if (fromChart) {
            MemberSpendingList *list = chart->list();
            QModelIndex row;
            for (int i = 0; i < list->model()->rowCount(); ++i)
                if (list->model()->index(i, 0).data(MemberSpendingModel::MemberIDRole) == u"bob"_s)
                    row = list->model()->index(i, 0);
            QVERIFY(row.isValid());
            auto *delegate = qobject_cast<MemberSpendingRowDelegate *>(list->itemDelegate());
            // The row's visual rect includes the spacing below it; taking that off gives the rect
            // the delegate paints, whose open area is clicked.
            const QRect rect =
                list->visualRect(row).adjusted(0, 0, 0, -MemberSpendingChart::metrics().rowSpacing);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              delegate->openRect(rect).center());
        } else {
            auto *open = limits->findChild<InteractiveSurface *>();
            QVERIFY(open);
            QCOMPARE(open->toolTip(), u"在报销明细中查看 "_s + fullName(m_bob));
            QTest::mouseClick(open, Qt::LeftButton);
        }
        // The click asks for the ledger on Bob and records the page shown as its origin.
        QCOMPARE(m_store->navigation().navigationRequest(), WorkspacePage::claimLedger);
        QCOMPARE(m_store->navigation().ledgerMemberRequest(), u"bob"_s);
        QCOMPARE(m_store->navigation().ledgerOrigin()->openID, std::optional(shown));

        // The shell now shows the ledger on bob; its back comes here again.
        delete screen;
        // The shell's part done by hand: the request cleared and the ledger made the current page.
        m_store->navigation().setNavigationRequest(std::nullopt);
        m_store->navigation().setCurrentPage(WorkspacePage::claimLedger);
        auto *ledger =
            static_cast<ClaimLedgerScreen *>(showScreen(new ClaimLedgerScreen(m_store.get())));
        auto *page = qobject_cast<MemberLedgerPage *>(ledger->destinationPage());
        QVERIFY(page);
        QCOMPARE(page->member().accountID, m_bob.accountID);
        auto *heading = page->findChild<PageHeading *>();
        // The ledger's back link is titled with the budgets page and leads there; a new budgets
        // screen reopens the same page.
        QCOMPARE(heading->arguments().backTitle, std::optional(u"预算管理"_s));
        heading->backLink()->click();
        QCOMPARE(m_store->navigation().navigationRequest(), WorkspacePage::budgets);
        delete ledger;
        auto *again = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        QCOMPARE(again->openBudgetID(), std::optional(shown));
    }

    // The link of a capped member reaches 6 points beyond its place on every
    // side: its place is the identity row (avatar, name, arrow), 16 points
    // below the heading or the divider and 8 above the bar, as the panel and
    // the entry space their items; the link is drawn over it grown by 6, so
    // its avatar stands where the bar starts. Its tint, ring and hit area
    // cover all of it, and nothing around it cuts it off.
    void memberLimitLinkReachesBeyondItsEntry_data()
    {
        QTest::addColumn<bool>("group");
        QTest::newRow("budget") << false;
        QTest::newRow("budget group") << true;
    }

    void memberLimitLinkReachesBeyondItsEntry()
    {
        QFETCH(bool, group);
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s);
        // Two capped members on A and two in the group, so each panel has two entries with one
        // divider between them.
        a.memberLimits = {Fixtures::memberLimit(u"bob"_s, 500),
                          Fixtures::memberLimit(u"alice"_s, 300)};
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup g;
        g.name = u"G"_s;
        g.budgetIDs = {a.id, b.id};
        g.memberLimits = {Fixtures::memberLimit(u"bob"_s, 100),
                          Fixtures::memberLimit(u"alice"_s, 200)};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        WorkspaceRecordWriter(*m_store).setClaims(
            {Fixtures::claim(m_bob, a.id, ClaimStatus::approved)});
        m_store->navigation().setCurrentPage(WorkspacePage::budgets);
        const QUuid shown = group ? g.id : a.id;
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        screen->setOpenBudgetID(shown);
        QTRY_VERIFY(screen->pages()->detailPage());
        SpendingSection *spending = nullptr;
        if (group) {
            auto *detail = screen->pages()->detailPage()->findChild<BudgetGroupDetailScreen *>();
            QVERIFY(detail);
            spending = detail->spending();
        } else {
            auto *detail = screen->pages()->detailPage()->findChild<BudgetDetailScreen *>();
            QVERIFY(detail);
            spending = detail->spending();
        }
        MemberLimitsPanel *limits = spending->limitsPanel();
        QVERIFY(limits && limits->isVisible());
        QCOMPARE(limits->entryCount(), 2);
        auto *panel = limits->findChild<Panel *>();
        QVERIFY(panel);
        // The links are built on a later turn; both must exist before layout is measured.
        QTRY_COMPARE(panel->findChildren<InteractiveSurface *>().size(), 2);
        UiTest::layOut();
        const QList<InteractiveSurface *> links = panel->findChildren<InteractiveSurface *>();
        const QList<ClaimAllowanceSummary *> bars = limits->summaries();
        const QList<Divider *> dividers = panel->findChildren<Divider *>();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(dividers.size(), 1);
        const auto place = [panel](QWidget *w) {
            // A widget's rect in the panel's coordinates.
            return QRect(w->mapTo(panel, QPoint()), w->size());
        };
        // The identity row: what the link's label shows, the avatar with the
        // name and the arrow, across the link's width less its padding.
        const auto identityRow = [&](InteractiveSurface *link) {
            // The union of the link's visible direct children is the identity row.
            QRect shown;
            for (QWidget *part : link->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (part->isVisible())
                    shown |= place(part);
            return shown;
        };
        // The link's reach beyond its row, and the gap between an entry's row and its bar.
        const int reach = 6;
        const int entrySpacing = 8;
        const int panelSpacing = Panel::metrics().spacing;
        const int padding = Panel::metrics().padding;
        // Laid out once each bar and link has its own height.
        for (int i = 0; i < 2; ++i) {
            // Heights settle to the size hints over later layout passes; measuring earlier would
            // read stale geometry.
            QTRY_COMPARE(bars.at(i)->height(), bars.at(i)->sizeHint().height());
            QTRY_COMPARE(links.at(i)->height(), links.at(i)->sizeHint().height());
        }
        // What stands above each entry: the heading, then the divider.
        const QList<QRect> above{place(panel->heading()), place(dividers.first())};
        for (int i = 0; i < 2; ++i) {
            const QRect link = place(links.at(i));
            const QRect row = identityRow(links.at(i));
            const QRect bar = place(bars.at(i));
            QVERIFY(!row.isEmpty());
            // The row is the link's place: the link grown by 6 on every side.
            QCOMPARE(link, row.marginsAdded(QMargins(reach, reach, reach, reach)));
            // QRect::bottom is top + height − 1, so a gap is the top minus the bottom above minus
            // one. The row stands the panel's spacing below the heading or divider, the link 6
            // less, as it reaches up into that gap.
            QCOMPARE(row.top() - above.at(i).bottom() - 1, panelSpacing);
            QCOMPARE(link.top() - above.at(i).bottom() - 1, panelSpacing - reach);
            QCOMPARE(bar.top() - row.bottom() - 1, entrySpacing);
            QCOMPARE(bar.top() - link.bottom() - 1, entrySpacing - reach);
            // The bar spans the panel less its padding; the link overhangs it by 6 on each side.
            QCOMPARE(bar.left(), padding);
            QCOMPARE(bar.right(), panel->width() - padding - 1);
            QCOMPARE(link.left(), bar.left() - reach);
            QCOMPARE(link.right(), bar.right() + reach);
            auto *avatar = links.at(i)->findChild<MemberAvatar *>();
            QVERIFY(avatar);
            QCOMPARE(place(avatar).left(), bar.left());
            // Whole inside every widget it lies in, up to the panel; across
            // the page beyond, nothing cuts off its sides either.
            for (QWidget *w = links.at(i)->parentWidget(); w; w = w->parentWidget()) {
                // The link's rect in each ancestor: inside the panel it must fit whole, outside
                // only its left and right edges must lie within the widget.
                const QRect inside(links.at(i)->mapTo(w, QPoint()), links.at(i)->size());
                if (w == panel || panel->isAncestorOf(w)) {
                    QVERIFY2(w->rect().contains(inside), w->metaObject()->className());
                } else {
                    QVERIFY2(inside.left() >= 0 && inside.right() < w->width(),
                             w->metaObject()->className());
                }
                // The walk stops at the screen; the stage above it isn't checked.
                if (w == screen)
                    break;
            }
        }
        // The divider is as wide as the bars and stands the panel's spacing
        // below the first entry; the heading's text keeps its place.
        const QRect divider = place(dividers.first());
        QCOMPARE(divider.left(), place(bars.at(0)).left());
        QCOMPARE(divider.right(), place(bars.at(0)).right());
        QCOMPARE(divider.top() - place(bars.at(0)).bottom() - 1, panelSpacing);
        // The heading's text starts at the panel's padding.
        QCOMPARE(place(panel->heading()).left() + panel->heading()->contentsRect().left(), padding);

        // Hovered and ringed in the strips beyond the row, beside it and
        // above it, and clicked in the one above, scrolled into sight first.
        InteractiveSurface *link = links.first();
        QScrollArea *page = nullptr;
        // The nearest scroll area above the link is the page that scrolls it into sight.
        for (QWidget *w = link->parentWidget(); w && !page; w = w->parentWidget())
            page = qobject_cast<QScrollArea *>(w);
        QVERIFY(page);
        page->ensureWidgetVisible(link);
        QTRY_VERIFY(page->viewport()->rect().contains(
            QRect(link->mapTo(page->viewport(), QPoint()), link->size())));
        // Points in the strips the reach adds, 3 in from the left edge and from the top edge, each
        // centred on the other axis; away is a point near the screen's corner, off the link.
        const QPoint beside(reach / 2, link->height() / 2);
        const QPoint overRow(link->width() / 2, reach / 2);
        const QPoint away(screen->width() - 2, screen->height() - 2);
        // Each scheme is checked, since the tints and the focus ring are drawn from its palette.
        for (Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::setOverride(scheme);
            for (const QPoint &strip : {beside, overRow})
                QVERIFY(UiTest::wearsSurfaceTint(link, strip, link->mapFrom(screen, away),
                                                 UiTest::SurfaceTouch::hovered));
            UiTest::tabFocus(link);
            QTRY_VERIFY(link->hasVisibleFocus());
            // The ring is sampled on the link's left, top and bottom edges and must lie within 12
            // of the accent colour.
            for (const QPoint &edge : {QPoint(0, link->height() / 2), QPoint(link->width() / 2, 0),
                                       QPoint(link->width() / 2, link->height() - 1)}) {
                const QColor ring = UiTest::pixelOf(link, edge);
                QVERIFY2(UiTest::near(ring, Palette::accent(), 12),
                         qPrintable(UiTest::describe(ring)));
            }
            UiTest::hover(link, overRow);
            UiTest::saveShot(UiTest::grab(panel),
                             u"BudgetScreens-member-limit-link-"_s +
                                 (group ? u"group-"_s : u"budget-"_s) +
                                 (scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s));
            // Focus and hover are cleared so the next scheme starts at rest.
            link->clearFocus();
            UiTest::unhover(m_window.get());
        }
        // The window's own hit test finds the link there, not a neighbour.
        QWidget *window = link->window();
        const QPoint clicked = link->mapTo(window, overRow);
        // childAt gives the deepest widget under the point; it must be the link or inside it, not
        // a neighbour.
        QWidget *hit = window->childAt(clicked);
        QVERIFY2(hit == link || link->isAncestorOf(hit),
                 hit ? hit->metaObject()->className() : "nothing");
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, clicked));
        QCOMPARE(m_store->navigation().navigationRequest(), WorkspacePage::claimLedger);
        QCOMPARE(m_store->navigation().ledgerMemberRequest(), u"bob"_s);
    }

    // The signed-in session: the budget page's limits panel leads to the
    // member's ledger all the same.
    void cloudSpendingOpensTheMemberLedger()
    {
        FakeBackend backend;
        const auto alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const auto bob = backend.addUser(u"bob"_s, u"pw-bob-1"_s);
        Budget budget = Fixtures::budget(u"Cloud"_s);
        budget.administratorIDs = {alice.accountID};
        budget.memberIDs = {bob.accountID};
        budget.memberLimits = {Fixtures::memberLimit(u"bob"_s, 500)};
        // Bob's profile with his backend account ID, so the claim is his in the signed-in store.
        const PayeeProfile payee = Fixtures::person(u"bob"_s, bob.accountID);
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        backend.setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{Fixtures::claim(
                                               payee, budget.id, ClaimStatus::approved)}));
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        // The signed-in store is loaded from the backend's collections.
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        store.navigation().setCurrentPage(WorkspacePage::budgets);
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(&store)));
        screen->setOpenBudgetID(budget.id);
        BudgetDetailScreen *detail = nullptr;
        QTRY_VERIFY(screen->pages()->detailPage() &&
                    (detail = screen->pages()->detailPage()->findChild<BudgetDetailScreen *>()));
        QCOMPARE(detail->spending()->chart()->summary().members.size(), 1);
        MemberLimitsPanel *limits = detail->spending()->limitsPanel();
        QCOMPARE(limits->entryCount(), 1);
        auto *open = limits->findChild<InteractiveSurface *>();
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(store.navigation().ledgerMemberRequest(), u"bob"_s);
        QCOMPARE(store.navigation().ledgerOrigin()->openID, std::optional(budget.id));
        delete screen;
        store.navigation().setCurrentPage(WorkspacePage::claimLedger);
        auto *ledger = static_cast<ClaimLedgerScreen *>(showScreen(new ClaimLedgerScreen(&store)));
        auto *page = qobject_cast<MemberLedgerPage *>(ledger->destinationPage());
        QVERIFY(page);
        page->findChild<PageHeading *>()->backLink()->click();
        // Back from the ledger returns to the budget whose link was pressed.
        QCOMPARE(store.navigation().returnRequest()->openID, std::optional(budget.id));
    }

    // A budget the user administers inside a group they cannot edit as a
    // whole has a card of its own, and opens.
    void budgetInAnUneditableGroupIsReachable()
    {
        Budget mine = ownBudget(u"Mine"_s);
        // Theirs isn't given the user as administrator, so the shared group can't be edited as a
        // whole and gets no group card.
        Budget theirs = Fixtures::budget(u"Theirs"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({mine, theirs});
        BudgetGroup g;
        g.name = u"Shared"_s;
        g.budgetIDs = {mine.id, theirs.id};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        QVERIFY(!findVisibleByAccessibleName<QAbstractButton>(screen, u"Shared，打开预算组"_s));
        auto *card = findVisibleByAccessibleName<QAbstractButton>(screen, u"Mine"_s);
        QVERIFY(card);
        // Not offered for linking: it already belongs to a group.
        QVERIFY(
            !findVisibleByAccessibleName<QAbstractButton>(screen, u"把多笔预算关联为预算组…"_s));
        card->click();
        QTRY_COMPARE(screen->openBudgetID(), std::optional(mine.id));
        QTRY_VERIFY(screen->pages()->detailPage() &&
                    screen->pages()->detailPage()->findChild<BudgetDetailScreen *>());
    }

    // A new batched budget has nothing approved: no warning about it, laid
    // out or stray.
    void batchedEditorShowsNoApprovedWarning()
    {
        Budget existing = ownBudget(u"A"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({existing});
        QPointer<BudgetEditor> editor = openSheet(new BudgetEditor(
            m_store.get(), BudgetDrafts::newBudgetDraft(*m_store), true, m_window.get()));
        // No form hint may start with the warning about a new total below what is approved.
        for (FormHint *hint : editor->findChildren<FormHint *>())
            QVERIFY2(!hint->text().startsWith(u"新总额低于"_s), qPrintable(hint->text()));
    }

    // "提前结束" and "恢复收集" take the same room.
    void earlyEndButtonKeepsItsWidth()
    {
        Budget open = ownBudget(u"Open"_s);
        Budget ended = ownBudget(u"Ended"_s);
        // Ended early an hour before the clock's now.
        ended.endedEarlyAt = Date(800000000 - 3600);
        EarlyEndButton ending({open}, false);
        EarlyEndButton resuming({ended}, false);
        QCOMPARE(ending.text(), u"提前结束"_s);
        QCOMPARE(resuming.text(), u"恢复收集"_s);
        // Both take the larger minimum width, so the button keeps its size when its text changes.
        QCOMPARE(ending.minimumWidth(), resuming.minimumWidth());
        QVERIFY(ending.minimumWidth() >= ending.sizeHint().width());
        QVERIFY(resuming.minimumWidth() >= resuming.sizeHint().width());
    }

    // The cloud session: a team administrator creates a budget through the
    // editor, and the backend receives it.
    void cloudCreate()
    {
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        // A signed-in user who can manage the team may create budgets.
        QVERIFY(store.canManageTeam());
        QPointer<BudgetEditor> editor = openSheet(
            new BudgetEditor(&store, BudgetDrafts::newBudgetDraft(store), false, m_window.get()));
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算名称"_s), u"Cloud"_s);
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(store.budgets().size(), 1);
        // The save reached the backend as a PATCH of the workspace.
        QVERIFY(!backend.requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
    }

    // The allowances tab's figures, warning and state lines follow each
    // typed cap at once.
    void allowanceFiguresFollowTyping_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<bool>("warning");
        // Worked rows: caps of 600 and 500 under a total of 1000 sum to 1100 and leave −100, with
        // the over-total warning; 600 and 400 sum to 1000 and leave 0, with none; with no total
        // the figures are 未设总额 and the sum of 1100.
        QTest::newRow("caps over the total")
            << u"1000"_s << QStringList{u"600"_s, u"500"_s}
            << QStringList{formatHKD(dec("1000")), formatHKD(dec("1100")), formatHKD(dec("-100"))}
            << true;
        QTest::newRow("caps within the total")
            << u"1000"_s << QStringList{u"600"_s, u"400"_s}
            << QStringList{formatHKD(dec("1000")), formatHKD(dec("1000")), formatHKD(dec("0"))}
            << false;
        QTest::newRow("no total") << QString() << QStringList{u"600"_s, u"500"_s}
                                  << QStringList{u"未设总额"_s, formatHKD(dec("1100"))} << false;
    }

    void allowanceFiguresFollowTyping()
    {
        QFETCH(QString, total);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, figures);
        QFETCH(bool, warning);
        Budget budget = ownBudget(u"Trip"_s);
        if (!total.isEmpty())
            budget.total = Decimal::fromString(QStringView(total));
        // No caps at first, so both member rows start unassigned.
        budget.memberLimits = {};
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
        QVERIFY(showTab(editor.data(), BudgetSettingsTab::allowances));
        auto *tab = editor->findChild<BudgetAllowancesSettings *>();
        QVERIFY(tab);
        QCOMPARE(tab->rows().size(), 2);
        // Bob's row says an unassigned cap blocks submitting.
        QVERIFY(tab->rows()[1]->stateText().startsWith(u"待分配额度，暂时不能提交"_s));
        const QStringList users{u"alice"_s, u"bob"_s};
        for (qsizetype i = 0; i < users.size(); ++i)
            typeInto(findVisibleByAccessibleName<QLineEdit>(editor, users[i] + u" 的报销上限"_s),
                     typed[i]);
        // No rebuild ran: the figures changed in the same tab.
        QCOMPARE(editor->findChild<BudgetAllowancesSettings *>(), tab);
        // The figures are the total, the sum of caps and what is left.
        QCOMPARE(tab->figureTexts(), figures);
        QCOMPARE(tab->showsOverTotalWarning(), warning);
        for (MemberLimitRow *row : tab->rows())
            QVERIFY2(!row->stateText().startsWith(u"待分配额度"_s), qPrintable(row->stateText()));
        // Typing went to Bob's field last, and it keeps the focus.
        QVERIFY(findVisibleByAccessibleName<QLineEdit>(editor, u"bob 的报销上限"_s)->hasFocus());
    }

    // "全选" ticks every cap and turns into "取消全选"; the bulk sheet applies a
    // readable, non-negative amount of at most two places, and refuses the rest.
    void allowanceSelectionAndBulkSheet_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("applies");
        // Zero is a valid cap; three decimal places, a negative or an empty text are refused.
        QTest::newRow("zero") << u"0"_s << true;
        QTest::newRow("three places") << u"12.345"_s << false;
        QTest::newRow("negative") << u"-1"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void allowanceSelectionAndBulkSheet()
    {
        QFETCH(QString, amount);
        QFETCH(bool, applies);
        const PayeeProfile ann = addAnnAndDesignGroup();
        Budget budget = ownBudget(u"Trip"_s);
        budget.memberIDs.append(ann.accountID);
        budget.memberLimits = {Fixtures::memberLimit(u"alice"_s, 300)};
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
        QVERIFY(showTab(editor.data(), BudgetSettingsTab::allowances));
        auto *tab = editor->findChild<BudgetAllowancesSettings *>();
        QVERIFY(tab);
        // Three rows: the user with a cap of 300, Bob and Ann with none.
        QCOMPARE(tab->rows().size(), 3);

        QVERIFY(click(editor, u"全选"_s));
        QCOMPARE(tab->selectedIDs().size(), 3);
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(editor, u"取消全选"_s));
        QVERIFY(click(editor, u"取消全选"_s));
        QVERIFY(tab->selectedIDs().isEmpty());
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(editor, u"全选"_s));

        QVERIFY(click(editor, u"选择 bob"_s));
        QVERIFY(click(editor, u"选择 ann"_s));
        QCOMPARE(tab->selectedIDs().size(), 2);
        const QList<MemberLimit> before = editor->limits();
        QVERIFY(click(editor, u"批量设置上限"_s));
        QPointer<AllowanceBatchSheet> sheet;
        QTRY_VERIFY((sheet = editor->findChild<AllowanceBatchSheet *>()) && sheet->isVisible());
        typeInto(sheet->amountField()->textField(), amount);
        sheet->footer()->confirmButton()->click();
        if (!applies) {
            // Whatever the press scheduled has run.
            QVERIFY(TestSupport::waitForPostedWork());
            QCOMPARE(sheet->footer()->error(), AllowanceBatchSheet::invalidAmount);
            QVERIFY(sheet->isVisible());
            // A refused amount changes no cap and keeps both ticks, with the sheet still open.
            QCOMPARE(editor->limits(), before);
            QCOMPARE(tab->selectedIDs().size(), 2);
            return;
        }
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        // Applying clears the ticks and sets Bob's and Ann's caps to the amount, assigned and not
        // unlimited; the user's row keeps 300, so the caps sum to 300 + 0 + 0.
        QVERIFY(tab->selectedIDs().isEmpty());
        QCOMPARE(editor->limits()[0], before[0]);
        for (qsizetype i = 1; i < 3; ++i) {
            const MemberLimit &limit = editor->limits()[i];
            QCOMPARE(limit.amount, dec("0"));
            QCOMPARE(limit.isAssigned, std::optional(true));
            QCOMPARE(limit.isUnlimited, std::optional(false));
            QCOMPARE(tab->rows()[i]->limit(), limit);
        }
        QCOMPARE(tab->figureTexts()[1], formatHKD(dec("300")));
    }

    // Ticking a row's box from the keyboard keeps the focus on that box.
    void tickingKeepsFocus_data()
    {
        QTest::addColumn<int>("list");
        QTest::newRow("allowances") << 0;
        QTest::newRow("group caps in removal") << 1;
        QTest::newRow("batches in removal") << 2;
    }

    void tickingKeepsFocus()
    {
        // Row 0 ticks a cap on the budget editor's allowances tab, row 1 a group cap in removal
        // mode, row 2 a batch in removal mode of a batched editor.
        QFETCH(int, list);
        QWidget *sheet = nullptr;
        QString boxName;
        if (list == 0) {
            Budget budget = ownBudget(u"Trip"_s);
            WorkspaceRecordWriter(*m_store).setBudgets({budget});
            auto *editor =
                openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
            QVERIFY(showTab(editor, BudgetSettingsTab::allowances));
            sheet = editor;
            boxName = u"选择 bob"_s;
        } else if (list == 1) {
            BudgetGroup group;
            group.name = u"G"_s;
            group.total = dec("1000");
            group.memberLimits = {Fixtures::memberLimit(u"bob"_s, 500),
                                  Fixtures::memberLimit(u"alice"_s, 500)};
            auto *editor = openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
            QVERIFY(showTab(editor, GroupSettingsTab::allowances));
            QVERIFY(click(editor, u"移除成员"_s));
            sheet = editor;
            boxName = u"选择移除 @bob"_s;
        } else {
            auto *editor = openSheet(new BudgetEditor(
                m_store.get(), BudgetDrafts::newBudgetDraft(*m_store), true, m_window.get()));
            QVERIFY(showTab(editor, BudgetSettingsTab::batches));
            QVERIFY(click(editor, u"添加批次"_s));
            // Removal is offered once there are three batches.
            QVERIFY(click(editor, u"移除批次"_s));
            sheet = editor;
            boxName = u"选择移除 第一批"_s;
        }
        QPointer<QAbstractButton> box;
        // Found after any rebuild the tab's last step may have run.
        QTRY_VERIFY(box = findVisibleByAccessibleName<QAbstractButton>(sheet, boxName));
        UiTest::tabFocus(box);
        QVERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Space);
        // Whatever the tick scheduled has run: a rebuild of the list would
        // have replaced the box.
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(box);
        QVERIFY(box->isChecked());
        // The tick left the same box alive, with the focus on it.
        QCOMPARE(QApplication::focusWidget(), box.data());
        if (list == 2) {
            // Two of three ticked would leave one batch: the others refuse.
            auto *other = findVisibleByAccessibleName<QAbstractButton>(sheet, u"选择移除 第二批"_s);
            QVERIFY(other && !other->isEnabled());
            QCOMPARE(other->toolTip(), BatchPlansEditor::keepTwo);
        }
        // One tick enables the tab's action for the ticked rows.
        QVERIFY(findVisibleByAccessibleName<QWidget>(sheet, list == 0   ? u"批量设置上限"_s
                                                            : list == 1 ? u"移除所选成员"_s
                                                                        : u"移除所选批次"_s)
                    ->isEnabled());
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(box && !box->isChecked());
        QCOMPARE(QApplication::focusWidget(), box.data());
    }

    // While an archive or resume runs, "提前结束" opens no confirmation.
    void earlyEndIgnoredWhileBusy()
    {
        Budget budget = ownBudget(u"Trip"_s);
        // Ended early an hour ago with its deadline a month ahead, so the page offers 恢复收集.
        budget.deadline = Clock::now().addingSeconds(30 * 86400);
        budget.endedEarlyAt = Clock::now().addingSeconds(-3600);
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        auto *screen = static_cast<BudgetDetailScreen *>(
            showScreen(new BudgetDetailScreen(m_store.get(), budget.id, u"全部预算"_s, {})));
        QVERIFY(click(screen, u"恢复收集"_s));
        // The store takes the change at once and saves it in the background;
        // until that ends the page is busy and a press of "提前结束" does nothing.
        QVERIFY(screen->isBusy());
        // confirmEnd is what 提前结束 calls; while busy it opens nothing, also once posted work has
        // run.
        screen->confirmEnd();
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(m_window->findChildren<DestructiveConfirmationSheet *>().isEmpty());
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(m_window->findChildren<DestructiveConfirmationSheet *>().isEmpty());
        // Once idle, the same press asks for the confirmation.
        QVERIFY(click(screen, u"提前结束"_s));
        QVERIFY(openConfirmation());
    }

    // A budget card tells assistive technology what it paints: its name,
    // status, the bar of its use or "未设总额", and its deadline.
    void budgetCardTellsWhatItPaints_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("bar");
        QTest::newRow("with a total") << u"500"_s << QStringList{} << true;
        QTest::newRow("without a total") << QString() << QStringList{u"未设总额"_s} << false;
    }

    void budgetCardTellsWhatItPaints()
    {
        QFETCH(QString, total);
        QFETCH(QStringList, texts);
        QFETCH(bool, bar);
        Budget budget = ownBudget(u"Trip"_s);
        // The total is cleared first, so the row without one has none at all.
        budget.total = std::nullopt;
        if (!total.isEmpty())
            budget.total = Decimal::fromString(QStringView(total));
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        auto *screen = showScreen(new BudgetsScreen(m_store.get()));
        QTRY_VERIFY(screen->findChild<ManagedBudgetCard *>());

        // Walk the tree from the page down to the card.
        std::function<QAccessibleInterface *(QAccessibleInterface *)> find =
            [&](QAccessibleInterface *node) -> QAccessibleInterface * {
            // A depth-first search of the accessibility tree for a button named Trip.
            if (!node)
                return nullptr;
            if (node->role() == QAccessible::Button && node->text(QAccessible::Name) == u"Trip"_s)
                return node;
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface *found = find(node->child(i)))
                    return found;
            return nullptr;
        };
        QAccessibleInterface *card = find(QAccessible::queryAccessibleInterface(screen));
        QVERIFY(card);
        QVERIFY(card->actionInterface());
        QStringList shown;
        bool hasBar = false;
        for (int i = 0; i < card->childCount(); ++i) {
            QAccessibleInterface *child = card->child(i);
            QVERIFY(child);
            // Each child names the card as its parent and sits at its own index, so the tree reads
            // the same both ways.
            QCOMPARE(child->parent(), card);
            QCOMPARE(card->indexOfChild(child), i);
            if (child->role() == QAccessible::ProgressBar) {
                hasBar = true;
                // The bar's value text includes the formatted total.
                QVERIFY(child->text(QAccessible::Value).contains(formatHKD(*budget.total)));
            } else {
                QCOMPARE(child->role(), QAccessible::StaticText);
                QVERIFY(!child->rect().isEmpty());
                shown.append(child->text(QAccessible::Name));
            }
        }
        QCOMPARE(hasBar, bar);
        // The static texts read in paint order: the status, then 未设总额 when there is no total, then
        // the deadline.
        const QStringList expected =
            QStringList{budgetStatus(budget).text} + texts + QStringList{deadlineText(budget)};
        QCOMPARE(shown, expected);
        for (const QString &text : texts)
            QVERIFY(card->text(QAccessible::Description).contains(text));
    }

    // A store change brings the batch browser up to date in place: a focused
    // batch tile keeps the focus and its tags do not grow in again.
    void batchBrowserUpdatesInPlace()
    {
        Budget a = ownBudget(u"G · 第一批"_s), b = ownBudget(u"G · 第二批"_s);
        // The batches end one and two days ahead; A and the lone budget are already moved to
        // payout, B isn't.
        a.deadline = Clock::now().addingSeconds(86400);
        b.deadline = Clock::now().addingSeconds(2 * 86400);
        a.transferredToPayoutAt = Clock::now();
        Budget lone = ownBudget(u"Lone"_s);
        lone.transferredToPayoutAt = Clock::now();
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, lone});
        BudgetGroup g;
        g.name = u"G"_s;
        g.total = dec("1000");
        g.budgetIDs = {a.id, b.id};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        BatchBrowserArguments arguments;
        // Tags read 已完成 for budgets moved to payout.
        arguments.tag = [](const Budget &budget) -> std::optional<QString> {
            return budget.transferredToPayoutAt ? std::optional(u"已完成"_s) : std::nullopt;
        };
        QStringList opened;
        arguments.open = [&opened](const Budget &budget) {
            opened.append(budget.name);
        };
        auto *browser = showScreen(new BatchBrowser(m_store.get(), arguments));
        QPointer<BatchTileView> view = browser->findChild<BatchTileView *>();
        QVERIFY(view);
        // The tags are fully shown at first, with reduced motion on.
        QCOMPARE(view->tagPresence(), 1.0);
        UiTest::tabFocus(view);
        // Right moves the current tile to the second batch.
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->currentIndex().row(), 1);
        auto *loneCard = findVisibleByAccessibleName<InteractiveSurface>(browser, u"Lone"_s);
        QVERIFY(loneCard);
        QPointer<CardTag> loneTag = loneCard->findChild<CardTag *>();
        QVERIFY(loneTag);

        // From here on tags would grow in: a tile view made anew starts
        // them from nothing. On the test clock, a tag that grew in would
        // still be at its start.
        Animations::setManualClock(true);
        // The guard turns the manual clock off again however the test ends.
        const auto realClock = qScopeGuard([] { Animations::setManualClock(false); });
        Animations::setReducedMotion(false);
        b.transferredToPayoutAt = Clock::now();
        b.name = u"G · 第二批（改）"_s;
        lone.deadline = lone.deadline.addingSeconds(86400);
        // B becomes tagged and renamed; the lone budget's deadline moves a day later.
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, lone});
        // The browser takes the change on a later turn of the event loop.
        QTRY_VERIFY(!view ||
                    (view->tiles().size() > 1 && view->tiles()[1].name == u"第二批（改）"_s));
        // The lone budget's card keeps its tag as it was.
        QVERIFY(loneTag);
        QCOMPARE(findVisibleByAccessibleName<InteractiveSurface>(browser, u"Lone"_s), loneCard);
        QVERIFY(view);
        // The same view object, so its tiles were updated rather than built anew; on the manual
        // clock a new view would show its tags below full presence.
        QCOMPARE(browser->findChild<BatchTileView *>(), view.data());
        QVERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(view->tiles()[1].name, u"第二批（改）"_s);
        QCOMPARE(view->tiles()[1].tag, std::optional(u"已完成"_s));
        QCOMPARE(view->tagPresence(), 1.0);
        // Return opens the current tile, the renamed batch.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(opened, QStringList{u"G · 第二批（改）"_s});

        // A batch that goes leaves the others where they are.
        WorkspaceRecordWriter(*m_store).setBudgets({b});
        // Only B is left: the view stays, keeps the focus, and its current tile moves to row 0.
        QTRY_VERIFY(!view || view->tiles().size() == 1);
        QVERIFY(view && view->hasFocus());
        QCOMPARE(view->tiles().size(), 1);
        QCOMPARE(view->currentIndex().row(), 0);
        // Reduced motion back on; cleanup sets it too.
        Animations::setReducedMotion(true);
    }

    // What is typed into a total stays as typed across tabs and saves; one
    // that does not read as an amount shows the field's error and no figure
    // anywhere reads "NaN".
    void unreadableTotalIsKept_data()
    {
        QTest::addColumn<bool>("group");
        QTest::newRow("budget") << false;
        QTest::newRow("group") << true;
    }

    void unreadableTotalIsKept()
    {
        QFETCH(bool, group);
        // A total of 100 on A and 1000 on the group, so there is a figure for the unreadable text
        // to replace.
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s);
        a.total = dec("100");
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup g;
        g.name = u"G"_s;
        g.total = dec("1000");
        g.budgetIDs = {a.id, b.id};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        SheetDialog *editor = nullptr;
        QString field;
        if (group) {
            editor = openSheet(new BudgetGroupEditor(m_store.get(), g, m_window.get()));
            field = u"预算组总额（港币）"_s;
        } else {
            editor = openSheet(new BudgetEditor(m_store.get(), a, false, m_window.get()));
            field = u"预算总额（港币）"_s;
        }
        // Switches the open editor's tab by the tab's index.
        const auto setTab = [&](int index) {
            if (auto *groupEditor = qobject_cast<BudgetGroupEditor *>(editor))
                return showTab(groupEditor, GroupSettingsTab(index));
            return showTab(static_cast<BudgetEditor *>(editor), BudgetSettingsTab(index));
        };
        // "12a" doesn't read as an amount.
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, field), u"12a"_s);
        QVERIFY(
            setTab(group ? int(GroupSettingsTab::allowances) : int(BudgetSettingsTab::allowances)));
        // The allowances tab's figures must show no NaN from the unreadable total.
        if (auto *tab = editor->findChild<BudgetAllowancesSettings *>())
            for (const QString &text : tab->figureTexts())
                QVERIFY2(!text.contains(u"NaN"_s), qPrintable(text));
        QVERIFY(setTab(0));
        QCOMPARE(findVisibleByAccessibleName<QLineEdit>(editor, field)->text(), u"12a"_s);
        editor->findChild<EditorFooter *>()->confirmButton()->click();
        // The tab of the problem may be built anew: the typed text survives it.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(findVisibleByAccessibleName<QLineEdit>(editor, field)->text(), u"12a"_s);
        const QString error = u"请填写大于 0 的金额，最多两位小数。"_s;
        // After the press the footer shows the amount error.
        QCOMPARE(editor->findChild<EditorFooter *>()->error(), error);
        // No allowance summary or label anywhere in the editor shows NaN.
        for (auto *summary : editor->findChildren<ClaimAllowanceSummary *>()) {
            QVERIFY(!allowanceUsedText(summary->arguments()).contains(u"NaN"_s));
            QVERIFY(!summary->statusText().text.contains(u"NaN"_s));
        }
        for (auto *label : editor->findChildren<PaletteLabel *>())
            QVERIFY2(!label->text().contains(u"NaN"_s), qPrintable(label->text()));
    }

    // A footer message stays while the user edits the form and moves between
    // tabs, the fields' own errors following the typing; only the next press
    // replaces it, also with the store's refusal.
    void footerStaysUntilTheNextPress_data()
    {
        QTest::addColumn<bool>("group");
        QTest::newRow("budget editor") << false;
        QTest::newRow("group editor") << true;
    }

    void footerStaysUntilTheNextPress()
    {
        QFETCH(bool, group);
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s), c = ownBudget(u"C"_s);
        // The store refuses either save without a text of its own: the
        // budget lists a member the workspace does not know, and the other
        // group holds B.
        a.memberIDs.append(QUuid::createUuid());
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c});
        BudgetGroup other;
        other.name = u"H"_s;
        other.total = dec("100");
        other.budgetIDs = {b.id, c.id};
        WorkspaceRecordWriter(*m_store).setGroups({other});
        SheetDialog *editor = nullptr;
        QString nameField;
        std::function<void(int)> setTab;
        if (group) {
            BudgetGroup draft;
            draft.total = dec("100");
            draft.budgetIDs = {a.id, b.id};
            auto *groupEditor = new BudgetGroupEditor(m_store.get(), draft, m_window.get());
            editor = openSheet(groupEditor);
            nameField = u"预算组名称"_s;
            setTab = [groupEditor](int tab) {
                QVERIFY(showTab(groupEditor, GroupSettingsTab(tab)));
            };
        } else {
            Budget draft = a;
            // A's draft with its name cleared, so the first press fails on the name.
            draft.name.clear();
            auto *budgetEditor = new BudgetEditor(m_store.get(), draft, false, m_window.get());
            editor = openSheet(budgetEditor);
            nameField = u"预算名称"_s;
            setTab = [budgetEditor](int tab) {
                QVERIFY(showTab(budgetEditor, BudgetSettingsTab(tab)));
            };
        }
        EditorFooter *footer = editor->findChild<EditorFooter *>();
        // The error of the profile field holding the name input, or the text "no field" when none
        // holds it, so a missing field can't pass as no error.
        const auto nameError = [&]() -> std::optional<QString> {
            auto *field = findVisibleByAccessibleName<QLineEdit>(editor, nameField);
            for (auto *profile : editor->findChildren<ProfileField *>())
                if (profile->textField() == field)
                    return profile->error();
            return u"no field"_s;
        };
        const QString blank = group ? u"请填写预算组名称。"_s : u"请填写预算名称。"_s;
        footer->confirmButton()->click();
        QCOMPARE(footer->error(), blank);
        // The tab of the problem may be built anew; typing goes to its field.
        QVERIFY(TestSupport::waitForPostedWork());

        // Typing a name clears the field's own error at once but not the footer's message.
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, nameField), u"Trip"_s);
        QCOMPARE(nameError(), std::nullopt);
        QCOMPARE(footer->error(), blank);
        // To tab 2 and back: the message survives the switch.
        setTab(2);
        setTab(0);
        QCOMPARE(footer->error(), blank);
        // Clearing the name brings back the field's error, with the same text.
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, nameField), QString());
        QCOMPARE(nameError(), std::optional(blank));
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, nameField), u"Trip"_s);
        QCOMPARE(footer->error(), blank);

        footer->confirmButton()->click();
        QTRY_VERIFY(!footer->isBusy());
        // The next press replaces the message with the store's refusal, shown as the editor's
        // generic text; the sheet stays open.
        QCOMPARE(footer->error(), group ? BudgetDrafts::groupSaveFailed : BudgetDrafts::saveFailed);
        QVERIFY(editor->isVisible());
    }

    // The bulk cap sheet keeps its message while the amount is corrected;
    // the next press applies it.
    void bulkSheetMessageStaysUntilTheNextPress()
    {
        Budget budget = ownBudget(u"Trip"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
        QVERIFY(showTab(editor.data(), BudgetSettingsTab::allowances));
        QVERIFY(click(editor, u"全选"_s));
        QVERIFY(click(editor, u"批量设置上限"_s));
        QPointer<AllowanceBatchSheet> sheet;
        QTRY_VERIFY((sheet = editor->findChild<AllowanceBatchSheet *>()) && sheet->isVisible());
        // A negative amount is refused; correcting it leaves the message until the next press,
        // which applies 250 to the first cap.
        typeInto(sheet->amountField()->textField(), u"-1"_s);
        sheet->footer()->confirmButton()->click();
        QCOMPARE(sheet->footer()->error(), AllowanceBatchSheet::invalidAmount);
        typeInto(sheet->amountField()->textField(), u"250"_s);
        QCOMPARE(sheet->footer()->error(), AllowanceBatchSheet::invalidAmount);
        sheet->footer()->confirmButton()->click();
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        QCOMPARE(editor->limits()[0].amount, dec("250"));
    }

    // A tab chosen by a click leaves the focus on the tab bar, and Tab goes
    // on from there into the page, not to the footer.
    void clickedTabKeepsTheFocus()
    {
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup group;
        group.name = u"G"_s;
        group.total = dec("100");
        group.budgetIDs = {a.id, b.id};
        QPointer<BudgetGroupEditor> editor =
            openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
        auto *name = findVisibleByAccessibleName<QLineEdit>(editor, u"预算组名称"_s);
        UiTest::tabFocus(name);
        QVERIFY(name->hasFocus());
        // The group editor's second tab, the budgets tab.
        SectionTab *budgets = editor->findChild<EditorTabs *>()->tabs()->tabs()[1];
        const QPointer<EditorPageContent> page = pageOf(editor);
        QTest::mouseClick(budgets, Qt::LeftButton);
        QTRY_VERIFY(!page);
        QCOMPARE(editor->tab(), GroupSettingsTab::budgets);
        // After the click the focus is on the tab itself, not on the footer.
        QCOMPARE(QApplication::focusWidget(), budgets);
        QVERIFY(QApplication::focusWidget() != editor->footer()->cancelButton());
        // Two presses of Tab from the tab bar reach a budget tile on the new page.
        QTest::keyClick(budgets, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QVERIFY(editor->findChild<SelectableBudgetTile *>());
        QVERIFY2(qobject_cast<SelectableBudgetTile *>(QApplication::focusWidget()),
                 QApplication::focusWidget()->metaObject()->className());
    }

    // The name and the total of the budget editor start on one line.
    void budgetEditorFieldsAlign()
    {
        Budget budget = ownBudget(u"Trip"_s);
        budget.total = dec("1000");
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        auto *editor = openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
        auto *name = findVisibleByAccessibleName<QLineEdit>(editor, u"预算名称"_s);
        auto *total = findVisibleByAccessibleName<QLineEdit>(editor, u"预算总额（港币）"_s);
        QVERIFY(name && total);
        // Same top edge in the editor's coordinates.
        QCOMPARE(name->mapTo(editor, QPoint()).y(), total->mapTo(editor, QPoint()).y());
    }

    // A large amount short of room is set smaller, down to 0.7 of its size,
    // before it is cut; assistive technology hears it whole.
    void budgetAmountShrinksBeforeItCuts_data()
    {
        QTest::addColumn<qreal>("room");
        QTest::addColumn<bool>("whole");
        // At 0.8 of its natural width a scale above 0.7 fits the whole text; at half, 0.7 isn't
        // enough, so the scale stops at 0.7 and the text is cut with an ellipsis.
        QTest::newRow("0.8 of its width") << 0.8 << true;
        QTest::newRow("half its width") << 0.5 << false;
    }

    void budgetAmountShrinksBeforeItCuts()
    {
        QFETCH(qreal, room);
        QFETCH(bool, whole);
        auto *amount =
            new BudgetAmount(u"预算总额"_s, dec("12345678.90"), u"未设总额"_s, m_window.get());
        ShrinkingLine *line = amount->valueLine();
        // Formatted with the currency prefix and thousands separators.
        QCOMPARE(line->text(), u"HK$12,345,678.90"_s);
        // The widget's width is a fraction of the line's natural width at full size.
        amount->setFixedWidth(int(line->sizeHint().width() * room));
        amount->show();
        UiTest::layOut();
        if (whole) {
            QCOMPARE(line->fittedText(), line->text());
            QVERIFY(line->fittedScale() < 1.0);
        } else {
            QCOMPARE(line->fittedScale(), 0.7);
            QVERIFY2(line->fittedText().endsWith(u"…"_s), qPrintable(line->fittedText()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name),
                 line->text());
    }

    // A budget tile of the group editor tells assistive technology the lines
    // it paints under the name, among them why it cannot be picked.
    void selectableTileTellsWhatItPaints_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("takenBy");
        QTest::addColumn<QString>("description");
        // With a total the description is the total; without one, in another group, it tells both
        // and the tile is disabled.
        QTest::newRow("with a total") << u"500"_s << QString() << u"总额 HK$500.00"_s;
        QTest::newRow("without a total, in another group")
            << QString() << u"H"_s << u"未设总额，已在“H”中"_s;
    }

    void selectableTileTellsWhatItPaints()
    {
        QFETCH(QString, total);
        QFETCH(QString, takenBy);
        QFETCH(QString, description);
        Budget budget = ownBudget(u"Trip"_s);
        budget.total = std::nullopt;
        if (!total.isEmpty())
            budget.total = Decimal::fromString(QStringView(total));
        auto *tile = new SelectableBudgetTile(
            budget.name, budget, false, takenBy.isEmpty() ? std::nullopt : std::optional(takenBy),
            m_window.get());
        tile->show();
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(tile);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), u"Trip"_s);
        QCOMPARE(node->text(QAccessible::Description), description);
        // A tile another group holds is reported disabled.
        QCOMPARE(bool(node->state().disabled), !takenBy.isEmpty());
    }

    // One row for each surface touch, for both a budget tile and a member check box.
    void pickingControlsWearTheSurfaceTints_data()
    {
        QTest::addColumn<bool>("tile");
        QTest::addColumn<int>("touch");
        for (bool tile : {true, false})
            for (UiTest::SurfaceTouch touch : UiTest::allSurfaceTouches())
                QTest::newRow(qPrintable((tile ? u"budget tile, "_s : u"check box, "_s) +
                                         UiTest::surfaceTouchName(touch)))
                    << tile << int(touch);
    }

    // A budget tile to pick and a member's check box are clickable surfaces:
    // the soft tint under the pointer, the strong one while held down (also
    // dragged off), none idle or disabled (a tile another group holds).
    void pickingControlsWearTheSurfaceTints()
    {
        QFETCH(bool, tile);
        QFETCH(int, touch);
        // The disabled touch is made by disabling the check box or, for the tile, naming another
        // group that holds it.
        const auto how = UiTest::SurfaceTouch(touch);
        const bool disabled = how == UiTest::SurfaceTouch::disabled;
        QWidget *control = nullptr;
        QPoint spot;
        if (tile) {
            const Budget budget = ownBudget(u"Trip"_s);
            control = new SelectableBudgetTile(
                budget.name, budget, false,
                disabled ? std::optional(u"H"_s) : std::optional<QString>(), m_window.get());
            control->resize(240, control->sizeHint().height());
            // Below the texts, clear of the rounded corner.
            spot = QPoint(control->width() - 30, control->height() - 5);
        } else {
            control = new MemberSelectionControl(u"选择移除 Ann"_s, roleColor(PaletteRole::accent),
                                                 false, m_window.get());
            control->setEnabled(!disabled);
            // Left of the box's symbol.
            spot = QPoint(1, control->height() / 2);
        }
        control->move(10, 10);
        control->show();
        const QPoint away(control->width() + 20, control->height() / 2);
        // The idle colour at the spot is sampled with the pointer away and nothing held.
        UiTest::touchSurface(control, away, away, UiTest::SurfaceTouch::rest);
        const QColor idle = UiTest::pixelOf(control, spot);
        UiTest::touchSurface(control, spot, away, how);
        // The spot must show the tint the touch calls for, measured against the idle colour.
        QVERIFY(UiTest::showsTint(control, spot, idle, UiTest::surfaceTintFor(how)));
        // Lets go of what the touch held, so a press dragged off ends.
        UiTest::letGoSurface(control, spot, away, how);
    }

    // Return on a budget card or on a batch's tile opens its page with the
    // keyboard on the page's first control; going back puts it on the card
    // or tile again.
    void returnOpensThePageAtItsFirstControl_data()
    {
        QTest::addColumn<bool>("tile");
        QTest::newRow("budget card") << false;
        QTest::newRow("batch tile") << true;
    }

    void returnOpensThePageAtItsFirstControl()
    {
        QFETCH(bool, tile);
        Budget lone = ownBudget(u"Lone"_s);
        Budget a = ownBudget(u"G · 第一批"_s), b = ownBudget(u"G · 第二批"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({lone, a, b});
        BudgetGroup g;
        g.name = u"G"_s;
        g.total = dec("1000");
        g.budgetIDs = {a.id, b.id};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        QWidget *opener = nullptr;
        QTRY_VERIFY(
            opener = tile ? static_cast<QWidget *>(
                                findVisibleByAccessibleName<ManagedBudgetTile>(screen, u"第一批"_s))
                          : findVisibleByAccessibleName<ManagedBudgetCard>(screen, u"Lone"_s));
        UiTest::tabFocus(opener);
        QTest::keyClick(opener, Qt::Key_Return);
        QTRY_COMPARE(screen->openBudgetID(), std::optional(tile ? a.id : lone.id));
        QTRY_VERIFY(screen->pages()->detailPage());
        // The page's tab stops in reading order; the first takes the keyboard when Return opens
        // the page.
        const QList<QWidget *> stops = tabStopsInReadingOrder(screen->pages()->detailPage());
        QVERIFY(!stops.isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), stops.first());
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(showsKeyboardFocus(focused));

        // The first control is the way back.
        QTest::keyClick(focused, Qt::Key_Return);
        // Return on the first control, the back link, closes the page and gives the focus back to
        // the card or tile that opened it.
        QTRY_COMPARE(screen->openBudgetID(), std::nullopt);
        QTRY_COMPARE(QApplication::focusWidget(), opener);
        QVERIFY(showsKeyboardFocus(opener));
    }

    // A batch browser inside a page with a detail page over it hands the
    // keyboard to the page a tile opens.
    void batchBrowserTileOpensIntoThePage()
    {
        Budget a = ownBudget(u"G · 第一批"_s), b = ownBudget(u"G · 第二批"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup g;
        g.name = u"G"_s;
        g.total = dec("1000");
        g.budgetIDs = {a.id, b.id};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        // Set once the pages exist; the browser's open callback reads it only when a tile opens,
        // which is later.
        DrillDownPages *pages = nullptr;
        BatchBrowserArguments arguments;
        arguments.open = [&pages](const Budget &budget) {
            pages->setDestination(QVariant::fromValue(budget.id));
        };
        auto *browser = new BatchBrowser(m_store.get(), arguments);
        // Each destination builds a page whose only control is a 返回 link.
        pages = new DrillDownPages(browser, [](const QVariant &) -> QWidget * {
            auto *page = new QWidget;
            auto *layout = new QVBoxLayout(page);
            auto *first = new TextLink(u"返回"_s, page);
            first->setAccessibleName(u"返回"_s);
            layout->addWidget(first);
            return page;
        });
        showScreen(pages);
        auto *view = browser->findChild<BatchTileView *>();
        QVERIFY(view);
        UiTest::tabFocus(view);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(pages->detailPage());
        QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), u"返回"_s);
        QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused->accessibleName(), u"返回"_s);
        // The focus went into the detail page the tile opened.
        QVERIFY(pages->detailPage()->isAncestorOf(focused));
    }

    // A store change rebuilds a budget's or group's page under the keyboard:
    // the chart keeps it, and a heading button hands it to its new self.
    void rebuildKeepsTheFocus_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("chart");
        QTest::newRow("budget, chart") << false << true;
        QTest::newRow("group, chart") << true << true;
        QTest::newRow("budget, heading button") << false << false;
    }

    void rebuildKeepsTheFocus()
    {
        QFETCH(bool, group);
        QFETCH(bool, chart);
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup g;
        g.name = u"G"_s;
        g.total = dec("1000");
        g.budgetIDs = {a.id, b.id};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        WorkspaceRecordWriter(*m_store).setClaims(
            {Fixtures::claim(m_bob, a.id, ClaimStatus::approved),
             Fixtures::claim(m_me, b.id, ClaimStatus::approved)});
        QWidget *screen = nullptr;
        SpendingSection *spending = nullptr;
        if (group) {
            auto *detail = new BudgetGroupDetailScreen(m_store.get(), g.id, u"全部预算"_s, {});
            screen = showScreen(detail);
            spending = detail->spending();
        } else {
            auto *detail = new BudgetDetailScreen(m_store.get(), a.id, u"全部预算"_s, {});
            screen = showScreen(detail);
            spending = detail->spending();
        }
        QVERIFY(spending);
        QPointer<QWidget> target;
        // The chart's list, or the heading's 编辑设置 button.
        if (chart)
            target = spending->chart()->list();
        else
            target = findVisibleByAccessibleName<QAbstractButton>(screen, u"编辑设置"_s);
        QVERIFY(target);
        UiTest::tabFocus(target);
        QVERIFY(showsKeyboardFocus(target));

        // Its deletion marks the rebuild.
        const QPointer<QAbstractButton> built =
            findVisibleByAccessibleName<QAbstractButton>(screen, u"编辑设置"_s);
        QVERIFY(built);
        Budget renamed = a;
        renamed.name = u"A2"_s;
        WorkspaceRecordWriter(*m_store).setBudgets({renamed, b});
        // The page is rebuilt for the change.
        QTRY_VERIFY(!built);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // The chart's list survives the rebuild and keeps the focus; the heading button is a new
        // widget with the same name that takes it.
        if (chart)
            QCOMPARE(focused, target.data());
        else
            QCOMPARE(focused->accessibleName(), u"编辑设置"_s);
        QVERIFY(screen->isAncestorOf(focused));
        QVERIFY(showsKeyboardFocus(focused));
    }

    // Space on a button whose press changes what the row offers rebuilds
    // the page: the keyboard stays on that button, whatever it reads now,
    // and never lands on the way back, which one more Space would take.
    void actingByKeyboardKeepsTheFocusOnTheButton_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Each row: the state the budgets start in, the button pressed, and the text it reads
        // after the press.
        QTest::newRow("budget, archive") << false << u"ended"_s << u"归档预算"_s << u"恢复预算"_s;
        QTest::newRow("budget, restore")
            << false << u"archived"_s << u"恢复预算"_s << u"归档预算"_s;
        QTest::newRow("budget, resume")
            << false << u"endedEarly"_s << u"恢复收集"_s << u"提前结束"_s;
        QTest::newRow("group, archive") << true << u"ended"_s << u"归档预算组"_s << u"恢复预算组"_s;
        QTest::newRow("group, resume") << true << u"endedEarly"_s << u"恢复收集"_s << u"提前结束"_s;
    }

    void actingByKeyboardKeepsTheFocusOnTheButton()
    {
        QFETCH(bool, group);
        QFETCH(QString, state);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Budget a = ownBudget(u"G · A"_s), b = ownBudget(u"G · B"_s);
        // Both of the group's budgets get the state: ended early with a deadline a month ahead, or
        // past their deadline and, for the restore row, archived.
        for (Budget *budget : {&a, &b}) {
            if (state == u"endedEarly"_s) {
                budget->deadline = Clock::now().addingSeconds(30 * 86400);
                budget->endedEarlyAt = Clock::now().addingSeconds(-3600);
            } else {
                budget->deadline = Clock::now().addingSeconds(-3600);
                budget->archived = state == u"archived"_s;
            }
        }
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        BudgetGroup g;
        g.name = u"G"_s;
        g.budgetIDs = {a.id, b.id};
        WorkspaceRecordWriter(*m_store).setGroups({g});
        QWidget *screen =
            group ? showScreen(new BudgetGroupDetailScreen(m_store.get(), g.id, u"全部预算"_s, {}))
                  : showScreen(new BudgetDetailScreen(m_store.get(), a.id, u"全部预算"_s, {}));
        auto *button = findVisibleByAccessibleName<QAbstractButton>(screen, before);
        QVERIFY(button);
        UiTest::tabFocus(button);
        QTest::keyClick(button, Qt::Key_Space);
        // The focus rests on the button, now reading the opposite action.
        QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), after);
        // Disabled while the save runs (see the test below); the keyboard is
        // on it, and stays when it is enabled as the save ends.
        QTRY_VERIFY(QApplication::focusWidget()->isEnabled());
        QVERIFY(!(group ? static_cast<BudgetGroupDetailScreen *>(screen)->isBusy()
                        : static_cast<BudgetDetailScreen *>(screen)->isBusy()));
        QCOMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), after);
        QVERIFY(screen->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(showsKeyboardFocus(QApplication::focusWidget()));
        // The save of the change ends, and the page is built again once the
        // screen's work is over.
        QVERIFY(TestSupport::waitForStoreIdle(*m_store));
        QTRY_VERIFY(group ? !static_cast<BudgetGroupDetailScreen *>(screen)->isBusy()
                          : !static_cast<BudgetDetailScreen *>(screen)->isBusy());
        // Posted work has run, so any rebuild after the save has happened; the focus is still on
        // the button.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), after);
        // Another Space works the same button again.
        if (state == u"ended"_s) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), before);
            QVERIFY(showsKeyboardFocus(QApplication::focusWidget()));
        }
    }

    // A second press while the first one's save is still in flight meets a
    // control that shows it cannot act yet: the button built in the old
    // one's place is disabled, the keyboard waits on it, and takes it once
    // the save is over; nothing the press asked for is dropped unseen.
    void aPressWhileTheSaveRunsMeetsADisabledControl_data()
    {
        actingByKeyboardKeepsTheFocusOnTheButton_data();
    }
    void aPressWhileTheSaveRunsMeetsADisabledControl()
    {
        QFETCH(bool, group);
        QFETCH(QString, state);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // A signed-in store over a fake backend, so the save can be held in flight.
        FakeBackend backend;
        const auto alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        Budget a = Fixtures::budget(u"G · A"_s), b = Fixtures::budget(u"G · B"_s);
        for (Budget *budget : {&a, &b}) {
            budget->administratorIDs = {alice.accountID};
            budget->memberIDs = {alice.accountID};
            if (state == u"endedEarly"_s) {
                budget->deadline = Clock::now().addingSeconds(30 * 86400);
                budget->endedEarlyAt = Clock::now().addingSeconds(-3600);
            } else {
                budget->deadline = Clock::now().addingSeconds(-3600);
                budget->archived = state == u"archived"_s;
            }
        }
        BudgetGroup g;
        g.name = u"G"_s;
        g.budgetIDs = {a.id, b.id};
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{a, b}));
        backend.setCollection(u"groups"_s, Fixtures::jsonArray(QList<BudgetGroup>{g}));
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        QWidget *screen =
            group ? showScreen(new BudgetGroupDetailScreen(&store, g.id, u"全部预算"_s, {}))
                  : showScreen(new BudgetDetailScreen(&store, a.id, u"全部预算"_s, {}));
        auto *button = findVisibleByAccessibleName<QAbstractButton>(screen, before);
        QVERIFY(button);
        UiTest::tabFocus(button);

        // The next PATCH of the workspace is held until release, keeping the first save running.
        backend.hold(u"PATCH"_s, u"v1/workspace"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The first press has reached the backend and waits there.
        QTRY_COMPARE(backend.heldCalls(), 1);
        // The page is built anew as the store changes: the button (reading
        // `after` once the change shows, `before` while a group's budgets
        // are archived one by one) is disabled until the save ends.
        const auto shownDisabled = [&]() -> QAbstractButton * {
            for (const QString &name : {after, before})
                if (auto *b = findVisibleByAccessibleName<QAbstractButton>(screen, name);
                    b && !b->isEnabled())
                    return b;
            return nullptr;
        };
        QPointer<QAbstractButton> waiting;
        QTRY_VERIFY((waiting = shownDisabled()));
        QVERIFY(store.isSaving());
        // The keyboard stays with it: on it, or resting on nothing that
        // acts until it can take it.
        QWidget *focused = QApplication::focusWidget();
        // Either the button has the focus, or DisabledFocus holds it as the widget the window
        // hands the focus to once it is enabled.
        QVERIFY(focused == waiting || DisabledFocus::awaited(screen->window()) == waiting.data());
        QVERIFY(!focused || focused == waiting || focused->focusPolicy() == Qt::NoFocus);
        // The second Space goes to whatever has the focus, or to the window.
        QTest::keyClick(focused ? focused : screen->window(), Qt::Key_Space);

        // The held save finishes; the store goes idle and the focus lands on the enabled button.
        backend.release();
        QVERIFY(TestSupport::waitForStoreIdle(store));
        QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), after);
        QVERIFY(QApplication::focusWidget()->isEnabled());
        QVERIFY(showsKeyboardFocus(QApplication::focusWidget()));
        // The second Space changed nothing: the first one's outcome stands,
        // on the backend as in the store.
        const auto savedBudget = [&backend] {
            for (const QJsonValue &value : backend.collection(u"budgets"_s).toArray()) {
                Budget budget = Budget::fromJson(JsonReader(value.toObject()));
                if (budget.name == u"G · A"_s)
                    return budget;
            }
            return Budget();
        };
        const Budget saved = savedBudget();
        // The first press's outcome on the backend: archived, restored or resumed.
        if (state == u"ended"_s)
            QCOMPARE(saved.archived, std::optional(true));
        else if (state == u"archived"_s)
            QVERIFY(!saved.archived.value_or(false));
        else
            QVERIFY(!saved.endedEarlyAt);
        // The button now acts on the next press.
        if (state == u"ended"_s) {
            // Another Space, on the enabled button, undoes the archive and saves it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), before);
            QVERIFY(TestSupport::waitForStoreIdle(store));
            QVERIFY(!savedBudget().archived.value_or(false));
        }
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }
    void screenshots()
    {
        // Without a shots folder the test is skipped.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);

        // A group of two batches, a standalone budget with a cap and an archived budget, with
        // Bob's claims, fill the pages shot.
        Budget a = ownBudget(u"Lab · 第一批"_s), b = ownBudget(u"Lab · 第二批"_s);
        a.total = dec("5000");
        b.deadline = Date(950000000);
        Budget single = ownBudget(u"Conference"_s);
        single.total = dec("8000");
        single.memberLimits = {Fixtures::memberLimit(u"bob"_s, 2000)};
        Budget old = ownBudget(u"Old trip"_s);
        old.archived = true;
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, single, old});
        BudgetGroup group;
        group.name = u"Lab"_s;
        group.total = dec("20000");
        group.budgetIDs = {a.id, b.id};
        group.memberLimits = {Fixtures::memberLimit(u"bob"_s, 3000)};
        WorkspaceRecordWriter(*m_store).setGroups({group});
        WorkspaceRecordWriter(*m_store).setClaims(
            {Fixtures::claim(m_bob, a.id, ClaimStatus::approved),
             Fixtures::claim(m_bob, single.id, ClaimStatus::submitted)});

        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        shoot(screen, u"budgets-list"_s);
        screen->setOpenBudgetID(single.id);
        shoot(screen, u"budgets-detail"_s);
        screen->setOpenBudgetID(group.id);
        shoot(screen, u"budgets-group-detail"_s);
        delete screen;

        auto *editor = openSheet(new BudgetEditor(m_store.get(), single, false, m_window.get()));
        // One shot per tab of the budget editor, each once its page is built.
        for (BudgetSettingsTab tab : editor->tabs()) {
            QVERIFY(showTab(editor, tab));
            shoot(editor, u"budget-editor-"_s + QString::number(int(tab)));
        }
        addAnnAndDesignGroup();
        editor->setTab(BudgetSettingsTab::members);
        QVERIFY(click(editor, u"添加成员"_s));
        PeoplePicker *picker = openedPicker();
        QVERIFY(picker);
        QVERIFY(click(picker, u"展开 Design"_s));
        QVERIFY(click(picker, u"选择成员组 Design"_s));
        shoot(picker, u"budget-members-picker"_s);
        picker->close();
        // The editor saves and closes before the next sheet opens.
        editor->footer()->confirmButton()->click();
        editor->close();
        auto *batched = openSheet(new BudgetEditor(
            m_store.get(), BudgetDrafts::newBudgetDraft(*m_store), true, m_window.get()));
        // The empty batched draft is pressed once, so the shot shows it after a failed press.
        batched->footer()->confirmButton()->click();
        QVERIFY(TestSupport::waitForPostedWork());
        shoot(batched, u"batched-editor-basic"_s);
        QVERIFY(showTab(batched, BudgetSettingsTab::batches));
        shoot(batched, u"batched-editor-batches"_s);
        batched->close();
        auto *groupEditor = openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
        for (GroupSettingsTab tab :
             {GroupSettingsTab::basic, GroupSettingsTab::budgets, GroupSettingsTab::allowances}) {
            QVERIFY(showTab(groupEditor, tab));
            shoot(groupEditor, u"group-editor-"_s + QString::number(int(tab)));
        }
        groupEditor->close();
        // A bulk sheet for two ticked caps with a callback that does nothing; apply() runs with no
        // amount typed before the shot.
        auto *bulk = openSheet(new AllowanceBatchSheet(
            2, [](Decimal) {}, m_window.get()));
        bulk->apply();
        shoot(bulk, u"allowance-batch-sheet"_s);
        bulk->close();
        QVERIFY(true);
    }
};

QTEST_MAIN(TestBudgetScreens)
#include "tst_BudgetScreens.moc"
