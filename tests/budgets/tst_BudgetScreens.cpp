// The budget pages and editors, driven through their controls over a guest
// workspace file and over a signed-in cloud workspace.

#include "budgets/BudgetDetailScreen.h"
#include "budgets/BudgetDrafts.h"
#include "budgets/BudgetEditor.h"
#include "budgets/BudgetFormControls.h"
#include "budgets/BudgetGroupEditor.h"
#include "budgets/BudgetMembersSettings.h"
#include "budgets/BudgetUsage.h"
#include "budgets/BudgetsScreen.h"
#include "cloud/CloudAPI.h"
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
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/AppCheckbox.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSection.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/ProfileFields.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>

using UiTest::findVisibleByAccessibleName;
using namespace Qt::StringLiterals;

namespace {

Decimal dec(const char *text)
{
    return *Decimal::fromString(QByteArray(text));
}

void typeInto(QLineEdit *field, const QString &text)
{
    QVERIFY(field);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestBudgetScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    std::unique_ptr<UiTest::Stage> m_window;
    PayeeProfile m_me;
    PayeeProfile m_bob;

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
        [sheet] {
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
        }();
        settle();
        return sheet;
    }

    QWidget *showScreen(QWidget *screen, QSize size = {1000, 900})
    {
        screen->setParent(m_window.get());
        m_window->resize(size);
        screen->resize(size);
        screen->show();
        settle();
        return screen;
    }

    // The confirmation sheet open over the window, if any.
    // The sheet the last click opened, once it shows (a sheet opens after the
    // click's own event has returned).
    DestructiveConfirmationSheet *openConfirmation()
    {
        DestructiveConfirmationSheet *shown = nullptr;
        const auto find = [this, &shown] {
            settle();
            for (auto *sheet : m_window->findChildren<DestructiveConfirmationSheet *>())
                if (sheet->isVisible() && !sheet->isHidden())
                    shown = sheet;
            return shown != nullptr;
        };
        (void)QTest::qWaitFor(find, 5000);
        return shown;
    }

    // The people picker the last press opened over the window, once it shows.
    PeoplePicker *openedPicker()
    {
        PeoplePicker *shown = nullptr;
        (void)QTest::qWaitFor(
            [this, &shown] {
                settle();
                for (auto *picker : m_window->findChildren<PeoplePicker *>())
                    if (picker->isVisible())
                        shown = picker;
                return shown != nullptr;
            },
            5000);
        return shown;
    }

    // Presses the control named `name` under `root` once it shows.
    static void click(QWidget *root, const QString &name)
    {
        QAbstractButton *target = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                target = findVisibleByAccessibleName<QAbstractButton>(root, name);
                return target != nullptr;
            },
            3000);
        QVERIFY2(target, qPrintable(name));
        QVERIFY2(target->isEnabled(), qPrintable(name));
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Ann joins the team, and the member group "Design" holds everyone.
    PayeeProfile addAnnAndDesignGroup()
    {
        PayeeProfile ann = Fixtures::person(u"ann"_s);
        ann.firstName = u"Ann"_s;
        WorkspaceRecordWriter(*m_store).setMembers({m_bob, ann});
        MemberGroup design;
        design.name = u"Design"_s;
        design.ownerID = m_me.accountID;
        design.memberIDs = {m_me.accountID, m_bob.accountID, ann.accountID};
        design.administratorIDs = QList<QUuid>{m_me.accountID};
        WorkspaceRecordWriter(*m_store).setMemberGroups({design});
        return ann;
    }

    void shoot(QWidget *widget, const QString &name)
    {
        settle();
        const QString suffix =
            Appearance::current() == Appearance::Scheme::dark ? u"-dark"_s : u"-light"_s;
        UiTest::saveShot(UiTest::grab(widget), name + suffix);
    }

private slots:
    void initTestCase()
    {
        TestSupport::useOwnSettings(u"tst_BudgetScreens"_s);
        Animations::setReducedMotion(true);
    }

    void init()
    {
        Clock::setNow(Date(800000000));
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"alice"_s);
        m_bob = Fixtures::person(u"bob"_s);
        m_bob.firstName = u"Bob"_s;
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        WorkspaceRecordWriter(*m_store).setMembers({m_bob});
        WorkspaceRecordWriter(*m_store).setBudgets({});
        WorkspaceRecordWriter(*m_store).setGroups({});
        WorkspaceRecordWriter(*m_store).setClaims({});
        m_window = std::make_unique<UiTest::Stage>();
        m_window->resize(1000, 900);
        m_window->showActive();
    }
    void cleanup()
    {
        m_window.reset();
        m_store.reset();
        m_file.reset();
        Appearance::setOverride(std::nullopt);
        Clock::setNow(std::nullopt);
    }

    // A new budget: the user is creator, administrator and member; the
    // first press shows the first problem, then the fixed draft saves.
    void editorCreatesBudget()
    {
        Budget draft = BudgetDrafts::newBudgetDraft(*m_store);
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), draft, false, m_window.get()));
        QCOMPARE(editor->draft().administratorIDs, QList<QUuid>{m_me.accountID});
        QCOMPARE(editor->draft().creatorID, std::optional(m_me.accountID));
        QCOMPARE(editor->tabs().size(), 3);

        editor->setTab(BudgetSettingsTab::allowances);
        settle();
        editor->footer()->confirmButton()->click();
        settle();
        QCOMPARE(editor->tab(), BudgetSettingsTab::basic);
        QCOMPARE(editor->error(), u"请填写预算名称。"_s);

        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算名称"_s), u"Trip"_s);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算总额（港币）"_s),
                 u"12.345"_s);
        editor->footer()->confirmButton()->click();
        settle();
        QCOMPARE(editor->error(), u"请填写大于 0 的金额，最多两位小数。"_s);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算总额（港币）"_s), u"12.34"_s);
        editor->footer()->confirmButton()->click();
        // Too small for alice's cap of 1,000.
        settle();
        QCOMPARE(editor->tab(), BudgetSettingsTab::allowances);
        QCOMPARE(editor->error(), u"请检查成员额度：金额最多两位小数，合计不得超过预算总额。"_s);
        editor->setTab(BudgetSettingsTab::basic);
        settle();
        QCOMPARE(editor->error(), u"请检查成员额度：金额最多两位小数，合计不得超过预算总额。"_s);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算总额（港币）"_s), u"2000"_s);
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor || !editor->isVisible());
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
        const QUuid gone = QUuid::createUuid();
        budget.memberIDs.append(gone);
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QPointer<BudgetEditor> editor =
            openSheet(new BudgetEditor(m_store.get(), budget, false, m_window.get()));
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor->isBusy());
        QCOMPARE(editor->error(), BudgetDrafts::saveFailed);
        QVERIFY(editor->isVisible());

        editor->setTab(BudgetSettingsTab::members);
        settle();
        const QString idText = gone.toString(QUuid::WithoutBraces).toUpper();
        auto *remove =
            findVisibleByAccessibleName<QAbstractButton>(editor, u"移除未知成员 "_s + idText);
        QVERIFY(remove);
        remove->click();
        settle();
        QVERIFY(!editor->draft().memberIDs.contains(gone));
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
        auto *screen =
            showScreen(new BudgetDetailScreen(m_store.get(), budget.id, u"全部预算"_s, {}));
        auto *archive = findVisibleByAccessibleName<QAbstractButton>(screen, u"归档预算"_s);
        QVERIFY(archive && archive->isEnabled());
        archive->click();
        QTRY_COMPARE(m_store->budgets()[0].archived, std::optional(true));
        // A second press is ignored while the first one runs.
        QTRY_VERIFY(!static_cast<BudgetDetailScreen *>(screen)->isBusy());
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"恢复预算"_s));
        findVisibleByAccessibleName<QAbstractButton>(screen, u"恢复预算"_s)->click();
        QTRY_VERIFY(!m_store->budgets()[0].archived);
        QTRY_VERIFY(!static_cast<BudgetDetailScreen *>(screen)->isBusy());
        QVERIFY(static_cast<BudgetDetailScreen *>(screen)->refusal().isEmpty());

        Budget broken = m_store->budgets()[0];
        broken.memberIDs.append(QUuid::createUuid());
        WorkspaceRecordWriter(*m_store).setBudgets({broken});
        settle();
        findVisibleByAccessibleName<QAbstractButton>(screen, u"归档预算"_s)->click();
        QTRY_VERIFY(!static_cast<BudgetDetailScreen *>(screen)->isBusy());
        QVERIFY(!m_store->budgets()[0].archived);
        QVERIFY(!m_store->persistenceError());
        QCOMPARE(static_cast<BudgetDetailScreen *>(screen)->refusal(),
                 BudgetDetailTexts::refusedUnknownMember);
        QTRY_VERIFY(findVisibleByAccessibleName(screen, BudgetDetailTexts::refusedUnknownMember));
    }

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
        QPointer<BudgetEditor> editor = openSheet(new BudgetEditor(
            m_store.get(), BudgetDrafts::newBudgetDraft(*m_store), true, m_window.get()));
        QCOMPARE(editor->tabs().size(), 4);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算名称"_s), u"Lab"_s);
        editor->setTab(BudgetSettingsTab::batches);
        settle();
        findVisibleByAccessibleName<QAbstractButton>(editor, u"添加批次"_s)->click();
        settle();
        QCOMPARE(editor->batches().size(), 3);
        QCOMPARE(editor->batches()[2].name, u"第3批"_s);
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(m_store->budgets().size(), 3);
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
        const auto [bobApproved, bobWaiting] = editor->memberUsage(u"bob"_s);
        QCOMPARE(bobApproved, dec("123.4"));
        QCOMPARE(bobWaiting, dec("123.4"));
        editor->setTab(GroupSettingsTab::allowances);
        settle();
        QVERIFY(findVisibleByAccessibleName(editor, u"bob 的报销上限"_s));
        findVisibleByAccessibleName<QAbstractButton>(editor, u"移除成员"_s)->click();
        settle();
        findVisibleByAccessibleName<QAbstractButton>(editor, u"选择移除 @bob"_s)->click();
        settle();
        findVisibleByAccessibleName<QAbstractButton>(editor, u"移除所选成员"_s)->click();
        settle();
        auto *confirm =
            qobject_cast<DestructiveConfirmationSheet *>(QApplication::activeModalWidget());
        QVERIFY(confirm);
        confirm->run();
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
        editor->setTab(BudgetSettingsTab::members);
        settle();
        const QList<MemberLimit> limitsBefore = editor->limits();
        click(editor, u"添加成员"_s);
        PeoplePicker *picker = openedPicker();
        QVERIFY(picker);
        QCOMPARE(picker->accessibleName(), u"添加成员"_s);
        QVERIFY(picker->isGroupMode());
        picker->footer()->confirmButton()->click();
        QCOMPARE(picker->footer()->error(), PeopleSelection::nobodyNewMessage);
        QVERIFY(picker->isVisible());

        click(picker, u"选择成员组 Design"_s);
        QTRY_COMPARE(picker->summaryText(), u"将新增 1 人"_s);
        QPointer<PeoplePicker> guard(picker);
        picker->footer()->confirmButton()->click();
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(editor->draft().memberIDs,
                 (QList<QUuid>{m_me.accountID, m_bob.accountID, ann.accountID}));
        QCOMPARE(editor->draft().administratorIDs, QList<QUuid>{m_me.accountID});
        QCOMPARE(editor->limits().size(), limitsBefore.size() + 1);
        QCOMPARE(editor->limits().first(limitsBefore.size()), limitsBefore);
        const MemberLimit added = editor->limits().last();
        QCOMPARE(added.username, u"ann"_s);
        QCOMPARE(added.amount, Decimal(0));
        QCOMPARE(added.isAssigned, std::optional(false));
        QVERIFY(!added.isUnlimited);
        // The tab lists her at once.
        click(editor, u"移除成员"_s);
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(editor, u"选择移除 @ann"_s));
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
        group.memberLimits = {Fixtures::memberLimit(u"bob"_s, 500)};
        auto *editor = openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
        editor->setTab(GroupSettingsTab::allowances);
        settle();
        click(editor, u"添加成员"_s);
        PeoplePicker *picker = openedPicker();
        QVERIFY(picker);
        QVERIFY(picker->isGroupMode());
        click(picker, u"按人员添加"_s);
        QTRY_VERIFY(!picker->isGroupMode());
        QListView *list = picker->personList();
        QTRY_VERIFY(list->isVisible());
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

        click(picker, u"全选"_s);
        QTRY_COMPARE(picker->summaryText(), u"将新增 2 人"_s);
        QPointer<PeoplePicker> guard(picker);
        picker->footer()->confirmButton()->click();
        QTRY_VERIFY(!guard || !guard->isVisible());
        const QList<MemberLimit> &limits = editor->draft().memberLimits;
        QStringList usernames;
        for (const MemberLimit &limit : limits)
            usernames << limit.username;
        QStringList expected{u"bob"_s};
        for (const PayeeProfile &person : m_store->allProfiles())
            if (person.username != u"bob"_s)
                expected << person.username;
        QCOMPARE(expected.size(), 3);
        QCOMPARE(usernames, expected);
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
        QVERIFY(archive && !archive->isEnabled());

        findVisibleByAccessibleName<QAbstractButton>(screen, u"提前结束"_s)->click();
        DestructiveConfirmationSheet *confirm = openConfirmation();
        QVERIFY(confirm);
        confirm->run();
        QTRY_VERIFY(m_store->budgets()[0].endedEarlyAt && m_store->budgets()[1].endedEarlyAt);

        Clock::setNow(Date(800000100));
        WorkspaceRecordWriter(*m_store).setBudgets(m_store->budgets()); // redraw at the new time
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"恢复收集"_s));
        findVisibleByAccessibleName<QAbstractButton>(screen, u"归档预算组"_s)->click();
        QTRY_VERIFY(m_store->budgets()[0].archived && m_store->budgets()[1].archived);
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"恢复预算组"_s));
        // The page redraws on the next turn of the event loop once work ends,
        // so each step waits for its control to be shown and enabled.
        const auto ready = [screen](const QString &name) {
            auto *button = findVisibleByAccessibleName<QAbstractButton>(screen, name);
            return button && button->isEnabled() ? button : nullptr;
        };
        QTRY_VERIFY(!screen->isBusy() && ready(u"恢复预算组"_s));
        ready(u"恢复预算组"_s)->click();
        QTRY_VERIFY(!m_store->budgets()[0].archived && !m_store->budgets()[1].archived);
        QTRY_VERIFY(!screen->isBusy() && ready(u"恢复收集"_s));
        ready(u"恢复收集"_s)->click();
        QTRY_VERIFY(!m_store->budgets()[0].endedEarlyAt && !m_store->budgets()[1].endedEarlyAt);
        QTRY_VERIFY(!screen->isBusy() && ready(u"解散预算组"_s));

        ready(u"解散预算组"_s)->click();
        confirm = openConfirmation();
        QVERIFY(confirm);
        confirm->run();
        QCOMPARE(confirm->error(), DestructiveConfirmationSheet::mismatchMessage);
        confirm->confirmationField()->setText(u"G"_s);
        confirm->run();
        QTRY_VERIFY(m_store->groups().isEmpty());
        QTRY_VERIFY(left);
        QCOMPARE(m_store->budgets().size(), 2);
    }

    // Deleting from the budget page needs the typed name; a budget moved to
    // payout cannot be deleted.
    void deleteBudget()
    {
        Budget budget = ownBudget(u"Trip"_s);
        Budget paid = ownBudget(u"Paid"_s);
        paid.transferredToPayoutAt = Date(790000000);
        WorkspaceRecordWriter(*m_store).setBudgets({budget, paid});
        bool left = false;
        auto *screen = showScreen(new BudgetDetailScreen(m_store.get(), budget.id, u"全部预算"_s,
                                                         [&left] { left = true; }));
        findVisibleByAccessibleName<QAbstractButton>(screen, u"删除预算"_s)->click();
        DestructiveConfirmationSheet *confirm = openConfirmation();
        QVERIFY(confirm);
        confirm->confirmationField()->setText(u"Trip"_s);
        confirm->run();
        QTRY_VERIFY(left);
        QCOMPARE(m_store->budgets().size(), 1);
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
        OptionalAmountField field(u"预算总额"_s, dec("250"), dec("10000"), u"不设总额"_s,
                                  u"只统计报销金额，不设上限"_s);
        QVERIFY(field.label()->isRequired());
        field.unsetToggle()->click();
        QVERIFY(!field.value());
        QCOMPARE(field.saved(), dec("250"));
        QVERIFY(!field.label()->isRequired());
        field.unsetToggle()->click();
        QCOMPARE(field.value(), std::optional(dec("250")));
        QCOMPARE(field.input()->field()->text(), u"250"_s);

        OptionalAmountField off(u"预算总额"_s, std::nullopt, dec("10000"), u"不设总额"_s,
                                u"只统计报销金额，不设上限"_s);
        off.unsetToggle()->click();
        QCOMPARE(off.value(), std::optional(dec("10000")));
        QTest::keyClicks(off.input()->field(), u"5"_s);
        QCOMPARE(off.value(), std::optional(dec("100005")));
        QCOMPARE(off.saved(), dec("100005"));
    }

    void groupEditorChecks()
    {
        Budget a = ownBudget(u"A"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a});
        BudgetGroup group;
        group.total = dec("0");
        QPointer<BudgetGroupEditor> editor =
            openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
        editor->footer()->confirmButton()->click();
        settle();
        QCOMPARE(editor->error(), BudgetDrafts::twoBasicProblemsGroup);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算组名称"_s), u"G"_s);
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算组总额（港币）"_s), u"100"_s);
        editor->footer()->confirmButton()->click();
        settle();
        QCOMPARE(editor->tab(), GroupSettingsTab::budgets);
        QCOMPARE(editor->error(), u"请选择至少两笔预算。"_s);
    }

    void budgetsScreenLists()
    {
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"新建预算"_s));
        QVERIFY(screen->findChild<ContentUnavailableView *>());

        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s), c = ownBudget(u"C"_s);
        c.archived = true;
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c});
        settle();
        QVERIFY(!screen->findChild<ManagedBudgetsEmptyState *>());
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"A"_s));
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"把多笔预算关联为预算组…"_s));
        auto *section = screen->findChild<CollapsibleSection *>();
        QVERIFY(section);
        QVERIFY(!section->isExpanded());

        findVisibleByAccessibleName<QAbstractButton>(screen, u"B"_s)->click();
        settle();
        QCOMPARE(screen->openBudgetID(), std::optional(b.id));
        QCOMPARE(m_store->navigation().openDestinations().value(WorkspacePage::budgets), b.id);

        screen->setOpenBudgetID(QUuid::createUuid());
        settle();
        QVERIFY(screen->pages()->detailPage()->findChild<ContentUnavailableView *>());
    }

    // The pages add up the claims in one pass; the sums are the store's own.
    void usageMatchesStore()
    {
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s), c = ownBudget(u"C"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c});
        const PayeeProfile carol = Fixtures::person(u"carol"_s);
        QList<Claim> claims;
        const QList<ClaimStatus> statuses = allClaimStatuses();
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
        for (const QSet<QUuid> &ids :
             {QSet<QUuid>{a.id}, QSet<QUuid>{b.id}, QSet<QUuid>{c.id}, QSet<QUuid>{a.id, b.id},
              QSet<QUuid>{a.id, b.id, c.id}, QSet<QUuid>{}}) {
            const BudgetUsage::Figures figures =
                ids.size() == 1 ? usage.of(*ids.cbegin()) : usage.of(ids);
            QCOMPARE(figures.approved, m_store->approvedTotal(ids));
            QCOMPARE(figures.waiting, m_store->pendingSummary(ids).total);

            const MemberUsage members(*m_store, ids);
            for (const QString &username : {u"bob"_s, u" Carol "_s, u"dan"_s}) {
                QCOMPARE(members.of(username).approved, m_store->approvedTotal(ids, username));
                QCOMPARE(members.of(username).waiting,
                         m_store->pendingSummary(ids, username).total);
            }
        }
        // Members in the order their first claim comes, whatever its status.
        QCOMPARE(MemberUsage(*m_store, {a.id}).usernames, (QList<QString>{u"bob"_s, u"carol"_s}));
        QCOMPARE(MemberUsage(*m_store, {c.id}).usernames, QList<QString>());
    }

    // A long list shows its top at once and the rest follows, in order; the
    // archived cards wait until their section opens.
    void longListFillsInOrder()
    {
        QList<Budget> budgets;
        for (int i = 0; i < 60; ++i)
            budgets.append(ownBudget(u"Trip %1"_s.arg(i, 2, 10, QChar(u'0'))));
        Budget old = ownBudget(u"Old trip"_s);
        old.archived = true;
        budgets.append(old);
        WorkspaceRecordWriter(*m_store).setBudgets(budgets);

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

        QTRY_VERIFY(cardNamed(u"Trip 59"_s));
        settle();
        int lastY = -1;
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
        section->setExpanded(true);
        QVERIFY(cardNamed(u"Old trip"_s));
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"Old trip"_s));

        // Opening a card still opens its budget.
        cardNamed(u"Trip 42"_s)->click();
        settle();
        QCOMPARE(screen->openBudgetID(), std::optional(budgets.at(42).id));
    }

    // A budget with a team's worth of members lists every one of them, by
    // name, with the member's own figures.
    void detailListsEveryMember()
    {
        Budget a = ownBudget(u"A"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a});
        QList<Claim> claims;
        for (int i = 0; i < 80; ++i) {
            Claim claim =
                Fixtures::claim(Fixtures::person(u"m%1"_s.arg(i, 2, 10, QChar(u'0'))), a.id,
                                i % 2 ? ClaimStatus::approved : ClaimStatus::submitted);
            claims.append(claim);
        }
        WorkspaceRecordWriter(*m_store).setClaims(claims);
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        screen->setOpenBudgetID(a.id);
        settle();
        auto *detail = screen->pages()->detailPage()->findChild<BudgetDetailScreen *>();
        QVERIFY(detail);
        // The member lines from top to bottom.
        const auto rows = [detail] {
            QList<std::pair<int, QString>> lines;
            for (auto *label : detail->findChildren<PaletteLabel *>())
                if (label->text().startsWith(u'@') && !label->isHidden())
                    lines.append({label->mapTo(detail, QPoint(0, 0)).y(), label->text()});
            std::sort(lines.begin(), lines.end());
            QStringList titles;
            for (const auto &line : lines)
                titles.append(line.second);
            return titles;
        };
        QVERIFY(!rows().isEmpty());
        QTRY_COMPARE(rows().size(), 80);
        settle();
        QStringList expected;
        for (int i = 0; i < 80; ++i)
            expected.append(u"@m%1"_s.arg(i, 2, 10, QChar(u'0')));
        QCOMPARE(rows(), expected);
    }

    void returnRequestOpensDetail()
    {
        Budget a = ownBudget(u"A"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a});
        LedgerOrigin origin;
        origin.page = WorkspacePage::budgets;
        origin.openID = a.id;
        origin.returnTo = WorkspacePage::claimLedger;
        m_store->navigation().setReturnRequest(origin);
        auto *screen = static_cast<BudgetsScreen *>(showScreen(new BudgetsScreen(m_store.get())));
        QCOMPARE(screen->openBudgetID(), std::optional(a.id));
        QVERIFY(!m_store->navigation().returnRequest());
        const QString back = workspacePageTitle(WorkspacePage::claimLedger);
        QVERIFY(findVisibleByAccessibleName(screen->pages()->detailPage(), back) ||
                screen->pages()->detailPage()->findChild<BudgetDetailScreen *>());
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
        QVERIFY(store.canManageTeam());
        QPointer<BudgetEditor> editor = openSheet(
            new BudgetEditor(&store, BudgetDrafts::newBudgetDraft(store), false, m_window.get()));
        typeInto(findVisibleByAccessibleName<QLineEdit>(editor, u"预算名称"_s), u"Cloud"_s);
        editor->footer()->confirmButton()->click();
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(store.budgets().size(), 1);
        QVERIFY(!backend.requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }
    void screenshots()
    {
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);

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
        settle();
        shoot(screen, u"budgets-detail"_s);
        screen->setOpenBudgetID(group.id);
        settle();
        shoot(screen, u"budgets-group-detail"_s);
        delete screen;

        auto *editor = openSheet(new BudgetEditor(m_store.get(), single, false, m_window.get()));
        for (BudgetSettingsTab tab : editor->tabs()) {
            editor->setTab(tab);
            settle();
            shoot(editor, u"budget-editor-"_s + QString::number(int(tab)));
        }
        addAnnAndDesignGroup();
        editor->setTab(BudgetSettingsTab::members);
        click(editor, u"添加成员"_s);
        PeoplePicker *picker = openedPicker();
        QVERIFY(picker);
        click(picker, u"展开 Design"_s);
        click(picker, u"选择成员组 Design"_s);
        shoot(picker, u"budget-members-picker"_s);
        picker->close();
        editor->footer()->confirmButton()->click();
        editor->close();
        auto *batched = openSheet(new BudgetEditor(
            m_store.get(), BudgetDrafts::newBudgetDraft(*m_store), true, m_window.get()));
        batched->footer()->confirmButton()->click();
        settle();
        shoot(batched, u"batched-editor-basic"_s);
        batched->setTab(BudgetSettingsTab::batches);
        settle();
        shoot(batched, u"batched-editor-batches"_s);
        batched->close();
        auto *groupEditor = openSheet(new BudgetGroupEditor(m_store.get(), group, m_window.get()));
        for (GroupSettingsTab tab :
             {GroupSettingsTab::basic, GroupSettingsTab::budgets, GroupSettingsTab::allowances}) {
            groupEditor->setTab(tab);
            settle();
            shoot(groupEditor, u"group-editor-"_s + QString::number(int(tab)));
        }
        groupEditor->close();
        auto *bulk = openSheet(new AllowanceBatchSheet(
            2, [](Decimal) {}, m_window.get()));
        bulk->apply();
        settle();
        shoot(bulk, u"allowance-batch-sheet"_s);
        bulk->close();
        QVERIFY(true);
    }
};

QTEST_MAIN(TestBudgetScreens)
#include "tst_BudgetScreens.moc"
