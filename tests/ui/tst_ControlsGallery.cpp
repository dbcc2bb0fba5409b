// One picture of every shared control of headings, sheets, forms and panels,
// in both appearances, so the whole set can be looked over at once.

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppCheckbox.h"
#include "ui/AppDatePicker.h"
#include "ui/CollapsibleSection.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/MemberIdentity.h"
#include "ui/MemberLimitInput.h"
#include "ui/MemberPermissionRow.h"
#include "ui/PageHeading.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

using Scheme = Appearance::Scheme;

namespace {
// Fills only the three name parts, so every other PayeeProfile field keeps its default. Used for
// the avatar in a heading and for the member rows.
PayeeProfile person(const QString &first, const QString &last, const QString &username)
{
    PayeeProfile profile;
    profile.firstName = first;
    profile.lastName = last;
    profile.username = username;
    return profile;
}

// Returns a new, unparented widget stacking three headings: one with notes and two actions, one
// with an avatar and a disabled action, and one with only a title. It is called twice, for the
// gallery and as the root page of the drill-down pages. A Qt widget has only one parent, so each
// call must build fresh widgets.
QWidget *pageHeadings()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(28);

    PageHeadingArguments budget;
    budget.title = QStringLiteral("2025 年度学术会议差旅");
    budget.backTitle = QStringLiteral("全部预算");
    budget.titleStyle = HeadingTitleStyle::budget;
    // Each note is an icon name, a text and a colour; the second note uses the group tint so it
    // stands apart from the plain date note.
    budget.notes = {
        {QStringLiteral("calendar"), QStringLiteral("截止 2025年12月31日 23:59"),
         roleColor(PaletteRole::secondaryText)},
        {QStringLiteral("link"), QStringLiteral("属于预算组 学术会议"),
         roleColor(PaletteRole::groupTint)},
    };
    budget.secondaryActionTitle = QStringLiteral("添加成员");
    budget.actionTitle = QStringLiteral("新建报销");
    column->addWidget(new PageHeading(budget));

    PageHeadingArguments profile;
    profile.title = QStringLiteral("Tai Man Chan");
    profile.avatar =
        person(QStringLiteral("Tai Man"), QStringLiteral("Chan"), QStringLiteral("taiman.chan"));
    profile.notes = {{QStringLiteral("at"), QStringLiteral("@taiman.chan"),
                      roleColor(PaletteRole::secondaryText)}};
    profile.actionTitle = QStringLiteral("保存");
    profile.actionDisabled = true;
    column->addWidget(new PageHeading(profile));

    PageHeadingArguments plain;
    // The title is long enough to overflow one line at the gallery's column width, so the picture
    // shows how the heading treats a title that does not fit.
    plain.title = QStringLiteral("一个很长很长的页面标题，它会在窄的窗口里换行而不是被省略号截断，"
                                 "因为标题总是完整显示");
    column->addWidget(new PageHeading(plain));
    return box;
}

// Builds an editor header for a budget that belongs to a group, so the header has a group to show
// beside the budget.
QWidget *editorHeader()
{
    BudgetGroup group;
    group.name = QStringLiteral("学术会议");
    Budget budget;
    budget.name = QStringLiteral("学术会议 · 第二批");
    // The group lists the budget's id, so the budget and the group point at each other the way
    // real data would.
    group.budgetIDs = {budget.id};

    EditorHeaderArguments arguments;
    arguments.title = QStringLiteral("编辑预算");
    arguments.subtitle = QStringLiteral("修改名称、总额与截止时间；成员额度在下方设置。");
    arguments.titleStyle = HeadingTitleStyle::budget;
    arguments.budget = budget;
    // The group is captured by value, so the lookup stays valid after this local goes out of
    // scope. It ignores the id it is given and always answers with this group.
    arguments.groupOfBudget = [group](const QUuid &) {
        return std::optional(group);
    };
    arguments.groupName = QStringLiteral("学术会议");
    return new EditorHeader(arguments);
}

// Puts a titled panel and an untitled panel in one column. The titled panel holds rows, a row of
// coloured labels and a section heading; the untitled one uses Panel's default constructor.
QWidget *detailsPanel()
{
    auto *panel = new Panel(QStringLiteral("预算信息"));
    panel->addWidget(new LabeledRow(QStringLiteral("名称"), QStringLiteral("学术会议 · 第二批")));
    panel->addWidget(new LabeledRow(QStringLiteral("总额"), QStringLiteral("HK$120,000.00")));
    // A label long enough to wrap, placed beside a short value, so the shot shows how the two
    // columns line up.
    panel->addWidget(new LabeledRow(QStringLiteral("一个较长的标签会在自己的列里换行"),
                                    QStringLiteral("值从同一位置开始")));
    // A plain layout nested into the panel through addLayout. The trailing stretch keeps the two
    // labels packed at the left instead of spread across the width.
    auto *labels = new QHBoxLayout;
    labels->setSpacing(14);
    labels->addWidget(new BudgetGroupLabel(QStringLiteral("学术会议"), 13));
    labels->addWidget(new BudgetLabel(QStringLiteral("第二批"), 13));
    labels->addStretch(1);
    panel->addLayout(labels);
    panel->addWidget(new SectionHeading(QStringLiteral("成员")));
    auto *untitled = new Panel;
    untitled->addWidget(new LabeledRow(QStringLiteral("无标题面板"), QStringLiteral("直接开始")));
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    // Zero margins let the two panels line up with the other sections in the gallery column.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(panel);
    column->addWidget(untitled);
    return box;
}

QWidget *forms()
{
    auto *panel = new Panel(QStringLiteral("收款资料"));
    // The value starts empty, so the shot shows this field as it looks with nothing entered.
    auto *name =
        new ProfileField(QStringLiteral("名字"), QString(), true, QStringLiteral("请填写名字"));
    panel->addWidget(name);
    panel->addWidget(new MemberNumberField(QStringLiteral("123456"), true));
    panel->addWidget(new EmailField(QStringLiteral("tai.man@example.com")));
    auto *fps = new FPSNameField(QStringLiteral("CHAN TAI MAN"), true);
    fps->setNote(QStringLiteral("须与银行账户上的英文姓名一致。"));
    panel->addWidget(fps);
    // This one field carries both an error and an accessory at once, so the picture shows how they
    // sit together.
    auto *date = new FormField(
        QStringLiteral("截止时间"),
        new AppDatePicker(QStringLiteral("截止时间"), Date(786240000), std::nullopt, true));
    date->setError(QStringLiteral("截止时间不能早于今天"));
    auto *spinner =
        new PaletteLabel(QStringLiteral("检查中…"), roleColor(PaletteRole::secondaryText),
                         uiFont(12), TextWrap::singleLine);
    date->setAccessory(spinner);
    panel->addWidget(date);
    panel->addWidget(
        new FormField(QStringLiteral("用户名"), new InactiveField(QStringLiteral("taiman.chan"))));
    return panel;
}

// Member rows, a limit input, checkboxes, selection indicators and collapsible sections in one
// panel.
QWidget *members()
{
    auto *panel = new Panel(QStringLiteral("成员与额度"));
    const PayeeProfile a =
        person(QStringLiteral("Mei Ling"), QStringLiteral("Wong"), QStringLiteral("meiling.wong"));
    const PayeeProfile b =
        person(QStringLiteral("Ka Ho"), QStringLiteral("Lee"), QStringLiteral("kaho.lee"));
    panel->addWidget(new MemberPermissionRow(
        a, new PaletteLabel(QStringLiteral("管理员"), roleColor(PaletteRole::secondaryText),
                            uiFont(12), TextWrap::singleLine)));
    panel->addWidget(new Divider);
    MemberLimit limit;
    limit.username = b.username;
    limit.amount = Decimal(1500);
    // The identity and the limit input share a row; the stretch between them pushes the input to
    // the right edge.
    auto *limitRow = new QWidget;
    auto *limitLayout = new QHBoxLayout(limitRow);
    limitLayout->setContentsMargins(0, 0, 0, 0);
    limitLayout->addWidget(new MemberIdentity(b));
    limitLayout->addStretch(1);
    limitLayout->addWidget(new MemberLimitInput(limit));
    panel->addWidget(limitRow);
    // A copy of the limit above with only isUnlimited changed. It keeps the 1500 amount, so the
    // two inputs differ in that one flag.
    MemberLimit unlimited = limit;
    unlimited.isUnlimited = true;
    panel->addWidget(new MemberLimitInput(unlimited));

    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(16);
    boxes->addWidget(new AppCheckbox(QStringLiteral("已勾选"), true));
    boxes->addWidget(new AppCheckbox(QStringLiteral("未勾选"), false));
    auto *disabled = new AppCheckbox(QStringLiteral("已停用"), true);
    disabled->setEnabled(false);
    boxes->addWidget(disabled);
    // Three indicator states: neither selected nor mixed, selected, and selected and mixed. The
    // combination of mixed without selected is not shown.
    for (auto [selected, mixed] : {std::pair{false, false}, {true, false}, {true, true}})
        boxes->addWidget(new MemberSelectionIndicator(selected, mixed, systemRedColor()));
    boxes->addStretch(1);
    panel->addLayout(boxes);

    auto *openContent = new PaletteLabel(QStringLiteral("展开时显示的内容。"),
                                         roleColor(PaletteRole::primaryText), uiFont(13));
    // One section is built open and one closed, so both states appear in the picture.
    panel->addWidget(new CollapsibleSection(QStringLiteral("高级设置"), true, openContent));
    panel->addWidget(new CollapsibleSection(
        QStringLiteral("更多选项"), false,
        new PaletteLabel(QStringLiteral("隐藏"), roleColor(PaletteRole::primaryText), uiFont(13))));
    return panel;
}

// A sheet action bar and two editor footers, stacked with the same zero margins as the other
// sections.
QWidget *footers()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *bar = new SheetActionBar;
    // An error long enough to wrap beside the close button.
    bar->setError(
        QStringLiteral("保存失败：网络连接已断开，请检查网络后再试一次。这条错误信息很长，"
                       "会换行并让位给按钮。"));
    bar->addStretch();
    bar->addWidget(new AppButton(QStringLiteral("关闭")));
    column->addWidget(bar);

    EditorFooterArguments editing;
    editing.buttonTitle = QStringLiteral("保存");
    editing.leadingTitle = QStringLiteral("复制");
    // These callbacks do nothing. The gallery only takes pictures and never presses the footer's
    // buttons.
    editing.leadingAction = [] {
    };
    editing.destructiveTitle = QStringLiteral("删除预算");
    editing.destructive = [] {
    };
    editing.cancel = [] {
    };
    editing.save = [] {
    };
    column->addWidget(new EditorFooter(editing));

    // A busy footer that sets only cancel and save, showing the footer without its leading and
    // destructive buttons.
    EditorFooterArguments busy;
    busy.buttonTitle = QStringLiteral("保存");
    busy.busy = true;
    busy.cancel = [] {
    };
    busy.save = [] {
    };
    column->addWidget(new EditorFooter(busy));
    return box;
}

class Gallery : public UiTest::Stage {
public:
    // Two columns with equal stretch (1 and 1) share the width evenly. Each column ends in a
    // stretch, so its sections stay at the top.
    Gallery()
    {
        auto *columns = new QHBoxLayout(this);
        columns->setContentsMargins(32, 32, 32, 32);
        columns->setSpacing(32);
        auto *left = new QVBoxLayout;
        left->setSpacing(24);
        left->addWidget(pageHeadings());
        left->addWidget(editorHeader());
        left->addWidget(detailsPanel());
        left->addWidget(footers());
        left->addStretch(1);
        auto *right = new QVBoxLayout;
        right->setSpacing(24);
        right->addWidget(forms());
        right->addWidget(members());
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        // A fixed size, so the light and the dark shots are taken at the same 1280 by 1500.
        resize(1280, 1500);
    }
};

// Arguments for the sheet that the gallery opens over itself. The confirmation text equals what
// the test types later, so the typed text matches.
DestructiveConfirmationArguments dissolveTeam()
{
    DestructiveConfirmationArguments arguments;
    arguments.title = QStringLiteral("解散团队");
    arguments.warning = QStringLiteral("此操作无法恢复");
    arguments.message =
        QStringLiteral("解散后，团队的预算、报销和成员关系都会被删除，成员将无法再访问。");
    arguments.confirmationText = QStringLiteral("港大学术交流组");
    arguments.confirmationPrompt = QStringLiteral("请输入团队名称确认：");
    arguments.confirmationPlaceholder = QStringLiteral("完整输入团队名称");
    arguments.buttonTitle = QStringLiteral("永久解散团队");
    // Always answers with an error string, whatever was typed. The sheet therefore finishes
    // running and stays open, and the shot captures its failure message.
    arguments.confirm = [](QString) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("团队仍有未完成的报销，暂时不能解散。");
    };
    return arguments;
}
} // namespace

class TestControlsGallery : public QObject {
    Q_OBJECT

private slots:
    // Reduced motion keeps animations from being caught halfway in a grab.
    void initTestCase() { Animations::setReducedMotion(true); }
    // Clears the forced scheme so the next data row or test starts from the platform's own
    // appearance.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    void galleryInBothAppearances_data()
    {
        QTest::addColumn<int>("scheme");
        // The scheme travels through the data table as an int and is cast back in the test.
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }
    void galleryInBothAppearances()
    {
        QFETCH(int, scheme);
        // The override is set before the Gallery is built, so every control is constructed under
        // the chosen scheme.
        Appearance::setOverride(Scheme(scheme));
        const QString suffix =
            scheme == int(Scheme::dark) ? QStringLiteral("dark") : QStringLiteral("light");
        Gallery gallery;
        gallery.showActive();
        // Checks that the first heading's action is reachable under its title as an accessible
        // name before the first shot is saved.
        QVERIFY(UiTest::findByAccessibleName(&gallery, QStringLiteral("新建报销")));
        UiTest::saveShot(UiTest::grab(&gallery), QStringLiteral("controls-gallery-") + suffix);

        // Parented to the gallery, so the sheet cannot outlive the gallery built on the stack.
        auto *sheet = new DestructiveConfirmationSheet(dissolveTeam(), &gallery);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // The typed text equals the arguments' confirmation text, so run() goes on to call confirm
        // instead of stopping at the exact-match check.
        sheet->confirmationField()->setText(QStringLiteral("港大学术交流组"));
        sheet->run();
        // Waits for the confirm coroutine to finish, then lays out the sheet so its error line is
        // in place before the grab.
        QTRY_VERIFY(!sheet->isBusy());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(sheet), QStringLiteral("destructive-confirmation-") + suffix);
        sheet->close();

        QWidget window;
        window.resize(900, 420);
        // The root page is a fresh set of headings. The factory builds a panel titled with the
        // destination, here the string passed to setDestination below.
        auto *pages = new DrillDownPages(pageHeadings(), [](const QVariant &destination) {
            auto *panel = new Panel(destination.toString());
            panel->addWidget(new LabeledRow(QStringLiteral("页面"), QStringLiteral("详情")));
            return panel;
        });
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pages);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Navigates to the detail page, lays it out, and grabs the whole window showing that page.
        pages->setDestination(QStringLiteral("详情页面"));
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(&window), QStringLiteral("drill-down-detail-") + suffix);
    }
};

QTEST_MAIN(TestControlsGallery)
#include "tst_ControlsGallery.moc"
