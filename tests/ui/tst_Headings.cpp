/*
 * Widget tests for page headings and editor headers. Each test fills an arguments struct, builds
 * the heading, and places it in a zero-margin Window. It then checks which buttons, links and
 * labels appear, where they sit, and which callbacks fire when they are clicked or a shortcut is
 * pressed. Two helpers build a budget with only a name and a group holding that one budget. The
 * short-name cases give the header a lambda that returns a fixed optional group. The last test
 * instead resolves the group through a WorkspaceStore and budgetGroupLookup.
 */
#include "store/StoreGroupLookup.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/EditorHeader.h"
#include "ui/PageHeading.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QVBoxLayout>

using UiTest::findVisibleByAccessibleName;

namespace {
// A window holding one heading at a given width.
struct Window : UiTest::Stage {
    // Zero margins make x positions inside the heading equal to window x positions. The x == 0 and
    // right-edge checks depend on this.
    explicit Window(QWidget *content, int width = 640)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        layout->addStretch(1);
        resize(width, 400);
    }
};

// Only the name is set. The id is whatever a default-constructed Budget holds.
Budget budgetNamed(const QString &name)
{
    Budget budget;
    budget.name = name;
    return budget;
}

// The group lists only this budget's id, so any lookup by that id finds this group.
BudgetGroup groupNamed(const QString &name, const Budget &member)
{
    BudgetGroup group;
    group.name = name;
    group.budgetIDs = {member.id};
    return group;
}
} // namespace

class TestHeadings : public QObject {
    Q_OBJECT

private slots:
    // Widgets show and hide without transitions, so the checks can run straight after each change.
    void initTestCase() { Animations::setReducedMotion(true); }

    // With only a title there are no buttons or links, and the title's symbol is hidden. The title
    // starts at x 0 and the heading spans the full window width.
    void pageHeadingWithTitleAloneShowsOnlyTheTitle()
    {
        PageHeadingArguments arguments;
        arguments.title = QStringLiteral("预算");
        auto *heading = new PageHeading(arguments);
        Window window(heading);
        window.showActive();

        QVERIFY(heading->findChildren<AppButton *>().isEmpty());
        QVERIFY(heading->findChildren<TextLink *>().isEmpty());
        QVERIFY(!heading->titleLine()->symbolView()->isVisible());
        QWidget *title = findVisibleByAccessibleName(heading, QStringLiteral("预算"));
        QVERIFY(title);
        QCOMPARE(title->mapTo(&window, QPoint(0, 0)).x(), 0);
        QCOMPARE(heading->width(), window.width());
    }

    void disabledMainActionLeavesTheOthersWorking()
    {
        // The callbacks capture these counters by reference, so each activation is counted here.
        int actions = 0, secondary = 0, back = 0;
        PageHeadingArguments arguments;
        arguments.title = QStringLiteral("学术会议");
        arguments.titleStyle = HeadingTitleStyle::budget;
        arguments.backTitle = QStringLiteral("全部预算");
        arguments.actionTitle = QStringLiteral("新建报销");
        // The main action starts disabled, with Ctrl+N as its shortcut. The secondary action and
        // the back link stay enabled.
        arguments.actionDisabled = true;
        arguments.actionShortcut = QKeySequence(Qt::CTRL | Qt::Key_N);
        arguments.secondaryActionTitle = QStringLiteral("添加成员");
        arguments.action = [&] {
            ++actions;
        };
        arguments.secondaryAction = [&] {
            ++secondary;
        };
        arguments.back = [&] {
            ++back;
        };
        auto *heading = new PageHeading(arguments);
        Window window(heading, 720);
        window.showActive();

        auto *main = findVisibleByAccessibleName<AppButton>(heading, QStringLiteral("新建报销"));
        auto *second = findVisibleByAccessibleName<AppButton>(heading, QStringLiteral("添加成员"));
        auto *link = findVisibleByAccessibleName<TextLink>(heading, QStringLiteral("全部预算"));
        QVERIFY(main && second && link);
        QCOMPARE(main->effectiveKind(), AppButtonKind::primary);
        QCOMPARE(second->effectiveKind(), AppButtonKind::secondary);
        QCOMPARE(main->symbol(), QStringLiteral("plus"));
        QCOMPARE(link->symbol(), QStringLiteral("chevron.left"));
        QVERIFY(!main->isEnabled());
        QVERIFY(second->isEnabled());
        QVERIFY(link->isEnabled());

        // A click on the disabled main button and a press of its shortcut must both be ignored.
        // The secondary button and the back link must each fire once.
        QTest::mouseClick(main, Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QTest::mouseClick(second, Qt::LeftButton);
        // The link is clicked at the centre of its labelRect, not at the widget's centre.
        QTest::mouseClick(link, Qt::LeftButton, {}, link->labelRect().center());
        QCOMPARE(actions, 0);
        QCOMPARE(secondary, 1);
        QCOMPARE(back, 1);

        // Once enabled, the same click and shortcut each fire, giving 2. QTRY_COMPARE polls, so an
        // action delivered on a later event-loop turn still counts.
        heading->setActionDisabled(false);
        QTest::mouseClick(main, Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(actions, 2);
    }

    // The main button's right edge equals the heading's width, and the accessory sits to its left.
    // A default PayeeProfile still yields a visible avatar with an accessible name.
    void actionsSitAtTheTrailingEdge()
    {
        PageHeadingArguments arguments;
        arguments.title = QStringLiteral("成员");
        arguments.actionTitle = QStringLiteral("添加");
        auto *accessory = new QWidget;
        accessory->setAccessibleName(QStringLiteral("筛选"));
        accessory->setFixedSize(60, 30);
        arguments.accessory = accessory;
        arguments.avatar = PayeeProfile();
        auto *heading = new PageHeading(arguments);
        Window window(heading, 700);
        window.showActive();

        auto *main = findVisibleByAccessibleName<AppButton>(heading, QStringLiteral("添加"));
        QVERIFY(main);
        QCOMPARE(main->mapTo(heading, QPoint(main->width(), 0)).x(), heading->width());
        QVERIFY(accessory->isVisible());
        QVERIFY(accessory->mapTo(heading, QPoint(0, 0)).x() < main->mapTo(heading, QPoint()).x());
        QVERIFY(findVisibleByAccessibleName(heading, QStringLiteral("Tai Man Chan 的头像")));
    }

    // At a width of 320, both titles must show their full text over at least two lines, and
    // neither may be wider than the window.
    void longTitlesWrapWhileBudgetLabelsStayOnOneLine()
    {
        const QString longTitle = QStringLiteral(
            "一个很长很长的页面标题，它会换行而不是被省略号截断，因为标题总是完整显示出来");
        PageHeadingArguments arguments;
        arguments.title = longTitle;
        auto *heading = new PageHeading(arguments);
        EditorHeaderArguments editor;
        editor.title = longTitle;
        auto *header = new EditorHeader(editor);
        auto *label = new BudgetLabel(QStringLiteral("一个非常长的预算名称会停留在一行之内"), 13);
        // The fixed width of 140 is too narrow for the budget name. The label must stay one line
        // high and end in an ellipsis, while its accessible name keeps the whole name.
        label->setFixedWidth(140);
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(heading);
        column->addWidget(header);
        column->addWidget(label);
        Window window(box, 320);
        window.showActive();

        for (SymbolLabel *line : {heading->titleLine(), header->titleLine()}) {
            PaletteLabel *text = line->textLabel();
            QCOMPARE(text->shownText(), longTitle);
            QVERIFY2(text->height() >= 2 * text->lineHeight(), qPrintable(longTitle));
            QVERIFY(text->width() <= window.width());
        }
        PaletteLabel *name = label->textLabel();
        QCOMPARE(name->height(), name->lineHeight());
        QVERIFY(name->shownText().endsWith(QStringLiteral("…")));
        QCOMPARE(UiTest::accessibleNameOf(name),
                 QStringLiteral("一个非常长的预算名称会停留在一行之内"));
    }

    // The rows show the group name being stripped only as an exact "group · " prefix. With group
    // 学术会议, "学术会议 · 第二批" shows as 第二批. A different group name or no group keeps the full name.
    // "学术会议 · " alone leaves an empty string. A dot without the spaces is not stripped.
    void budgetShortName_data()
    {
        QTest::addColumn<QString>("budgetName");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QString>("shown");
        QTest::newRow("group prefix dropped")
            << QStringLiteral("学术会议 · 第二批") << QStringLiteral("学术会议") << true
            << QStringLiteral("第二批");
        QTest::newRow("group of another name")
            << QStringLiteral("学术会议 · 第二批") << QStringLiteral("交流活动") << true
            << QStringLiteral("学术会议 · 第二批");
        QTest::newRow("no group") << QStringLiteral("学术会议 · 第二批") << QString() << false
                                  << QStringLiteral("学术会议 · 第二批");
        QTest::newRow("prefix alone")
            << QStringLiteral("学术会议 · ") << QStringLiteral("学术会议") << true << QString();
        QTest::newRow("dot without spaces")
            << QStringLiteral("学术会议·第二批") << QStringLiteral("学术会议") << true
            << QStringLiteral("学术会议·第二批");
    }
    void budgetShortName()
    {
        QFETCH(QString, budgetName);
        QFETCH(QString, groupName);
        QFETCH(bool, inGroup);
        QFETCH(QString, shown);
        const Budget budget = budgetNamed(budgetName);
        const std::optional<BudgetGroup> group =
            inGroup ? std::optional(groupNamed(groupName, budget)) : std::nullopt;

        EditorHeaderArguments arguments;
        arguments.title = QStringLiteral("编辑预算");
        arguments.budget = budget;
        // The lambda ignores the id it is given and returns the same captured group for any
        // budget.
        arguments.groupOfBudget = [group](const QUuid &) {
            return group;
        };
        auto *header = new EditorHeader(arguments);
        Window window(header);
        window.showActive();

        QVERIFY(header->budgetLabel());
        QCOMPARE(header->budgetLabel()->text(), shown);
        QCOMPARE(header->budgetGroupLabel() != nullptr, inGroup);
        if (inGroup)
            QCOMPARE(header->budgetGroupLabel()->text(), groupName);
    }

    // Without a groupOfBudget lookup, the budget shows its full name. Neither the group label nor
    // the group line exists.
    void budgetWithoutLookupShowsItsFullName()
    {
        EditorHeaderArguments arguments;
        arguments.title = QStringLiteral("编辑预算");
        arguments.subtitle = QStringLiteral("说明");
        arguments.budget = budgetNamed(QStringLiteral("学术会议 · 第二批"));
        auto *header = new EditorHeader(arguments);
        Window window(header);
        window.showActive();

        QVERIFY(findVisibleByAccessibleName(header, QStringLiteral("学术会议 · 第二批")));
        QVERIFY(findVisibleByAccessibleName(header, QStringLiteral("说明")));
        QVERIFY(!header->budgetGroupLabel());
        QVERIFY(!header->groupLine());
    }

    // Here the group is found through a store instead of a lambda. With a group name and a grouped
    // budget, the header has two BudgetGroupLabel children, and the group line sits above the
    // budget's group label.
    void groupNameAndGroupedBudgetShowTwoGroupLabels()
    {
        const Budget budget = budgetNamed(QStringLiteral("学术会议 · 第二批"));
        const BudgetGroup group = groupNamed(QStringLiteral("学术会议"), budget);
        EditorHeaderArguments arguments;
        arguments.title = QStringLiteral("编辑预算");
        arguments.titleStyle = HeadingTitleStyle::group;
        arguments.budget = budget;
        arguments.groupName = QStringLiteral("学术会议");
        WorkspaceStore store(std::nullopt, true);
        // The writer fills the store with the one budget and its group, so budgetGroupLookup can
        // resolve the budget's id.
        WorkspaceRecordWriter(store).setBudgets({budget});
        WorkspaceRecordWriter(store).setGroups({group});
        arguments.groupOfBudget = budgetGroupLookup(&store);
        auto *header = new EditorHeader(arguments);
        Window window(header);
        window.showActive();

        QVERIFY(header->groupLine() && header->budgetGroupLabel());
        QVERIFY(header->groupLine()->y() < header->budgetGroupLabel()->mapTo(header, QPoint()).y());
        QCOMPARE(header->findChildren<BudgetGroupLabel *>().size(), 2);
        QCOMPARE(header->budgetLabel()->text(), QStringLiteral("第二批"));
        // The group title style shows the "link" symbol and colours the title with the group tint.
        QCOMPARE(header->titleLine()->symbolView()->symbol(), QStringLiteral("link"));
        QCOMPARE(header->titleLine()->textLabel()->color(), Palette::groupTint());
    }
};

// Creates the application and runs each private slot as a test. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestHeadings)
#include "tst_Headings.moc"
