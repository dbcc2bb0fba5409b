/*
 * Widget tests for Panel, LabeledRow and MemberLimitInput. Each is shown inside a padded Window
 * stage and located through its accessible name. The panel tests cover the optional heading,
 * content padding, inherited text defaults and a label column shared across panels. The
 * MemberLimitInput tests cover the unlimited toggle, which remembers the typed amount and marks
 * the cap assigned. They also cover how typed text is parsed and how amounts are shown with digit
 * grouping.
 */
#include "ui/AppCheckbox.h"
#include "ui/FormField.h"
#include "ui/Headings.h"
#include "ui/MemberLimitInput.h"
#include "ui/Panel.h"
#include "ui/UiTestSupport.h"

#include <QLabel>
#include <QVBoxLayout>

using UiTest::findVisibleByAccessibleName;

namespace {
// Places the content at the top-left inside 16-pixel margins. The stretch below keeps the content
// at its natural height rather than filling the 360-pixel-high window.
struct Window : UiTest::Stage {
    explicit Window(QWidget *content, int width = 560)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(content);
        layout->addStretch(1);
        resize(width, 360);
    }
};

// The amount text must parse, because the optional from fromString is dereferenced without a
// check. The two flags default to nullopt, so callers can test limits where neither flag is set.
MemberLimit limitOf(const QString &amount, std::optional<bool> assigned = std::nullopt,
                    std::optional<bool> unlimited = std::nullopt)
{
    MemberLimit limit;
    limit.username = QStringLiteral("kaho.lee");
    limit.amount = *Decimal::fromString(QStringView(amount));
    limit.isAssigned = assigned;
    limit.isUnlimited = unlimited;
    return limit;
}

AppCheckbox *unlimitedToggle(QWidget *root)
{
    // Lookup is by accessible name and finds only visible widgets. The same name is used later to
    // find the label that replaces the amount field.
    return findVisibleByAccessibleName<AppCheckbox>(root, QStringLiteral("不限额"));
}

UniformTextField *amountField(QWidget *root)
{
    // The field's accessible name embeds the username, so it must stay in step with the username
    // set in limitOf.
    return findVisibleByAccessibleName<UniformTextField>(root,
                                                         QStringLiteral("kaho.lee 的报销上限"));
}
} // namespace

class TestPanels : public QObject {
    Q_OBJECT

private slots:
    // Reduced motion is set once before all tests, so later checks do not depend on animation
    // timing after a toggle.
    void initTestCase() { Animations::setReducedMotion(true); }

    void panelWithoutTitleStartsWithItsContent()
    {
        auto *titled = new Panel(QStringLiteral("预算信息"));
        auto *untitled = new Panel;
        auto *first = new QWidget;
        first->setFixedHeight(20);
        untitled->addWidget(first);
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(titled);
        column->addWidget(untitled);
        Window window(box);
        window.showActive();

        QVERIFY(titled->heading());
        QVERIFY(findVisibleByAccessibleName<SectionHeading>(titled, QStringLiteral("预算信息")));
        // An untitled panel creates no heading widget at all. Its first child therefore sits
        // exactly one padding in from both the left and top edges.
        QVERIFY(!untitled->heading());
        QVERIFY(untitled->findChildren<SectionHeading *>().isEmpty());
        const int padding = Panel::metrics().padding;
        QCOMPARE(first->pos(), QPoint(padding, padding));
        // The titled panel spans the column minus its left and right margins, which are assumed
        // equal here.
        QCOMPARE(titled->width(), box->width() - 2 * column->contentsMargins().left());
    }

    void plainWidgetsInsideTakeThePanelsTextDefaults()
    {
        auto *panel = new Panel;
        auto *plain = new QLabel(QStringLiteral("普通文字"));
        panel->addWidget(plain);
        Window window(panel);
        window.showActive();
        // The label has no font or colour of its own, so these values can only come from the panel
        // it sits in.
        QCOMPARE(plain->font().pixelSize(), Panel::metrics().fontPixelSize);
        for (auto scheme : {Appearance::Scheme::dark, Appearance::Scheme::light}) {
            Appearance::setOverride(scheme);
            // The window is grabbed after each override so the scheme change has been applied
            // before the label's palette is read.
            UiTest::grab(&window);
            // The one-argument primaryText resolves against the override just set, so the expected
            // colour changes with each pass of the loop.
            QCOMPARE(plain->palette().color(QPalette::WindowText), Palette::primaryText());
        }
        Appearance::setOverride(std::nullopt);
    }

    void labelledRowsLineUpAcrossPanels()
    {
        auto *upper = new Panel(QStringLiteral("预算"));
        auto *lower = new Panel;
        auto *shortRow = new LabeledRow(QStringLiteral("名称"), QStringLiteral("第二批"));
        auto *longRow = new LabeledRow(QStringLiteral("一个较长的标签会在自己的列里换行显示"),
                                       QStringLiteral("值"));
        upper->addWidget(shortRow);
        lower->addWidget(longRow);
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(upper);
        column->addWidget(lower);
        Window window(box);
        window.showActive();

        // Both value widgets must start at the same x even though the long label wraps. That x is
        // the panel padding plus the shared label width plus the spacing, measured from the
        // panel's edge.
        const AlignedDetailStyle &style = LabeledRow::style();
        const int upperX = shortRow->value()->mapTo(&window, QPoint()).x();
        const int lowerX = longRow->value()->mapTo(&window, QPoint()).x();
        QCOMPARE(upperX, lowerX);
        QCOMPARE(upperX - upper->mapTo(&window, QPoint()).x(),
                 Panel::metrics().padding + style.labelWidth + style.spacing);
        PaletteLabel *label = longRow->label();
        QCOMPARE(label->width(), style.labelWidth);
        // The label keeps the fixed column width and grows in height, taking at least two lines of
        // its font.
        QVERIFY(label->height() >= 2 * QFontMetrics(label->font()).height());
        QCOMPARE(label->color(), Palette::secondaryText());
        QVERIFY(findVisibleByAccessibleName(&window, QStringLiteral("第二批")));
    }

    void switchingToUnlimitedRemembersTheAmount()
    {
        auto *input = new MemberLimitInput(limitOf(QStringLiteral("500")));
        Window window(input);
        window.showActive();
        QList<MemberLimit> reported;
        connect(input, &MemberLimitInput::limitChanged, this,
                [&](const MemberLimit &limit) { reported.append(limit); });
        QCOMPARE(amountField(&window)->text(), QStringLiteral("500"));
        QVERIFY(!input->showsUnlimited());

        // Switching on reports amount 0, unlimited and assigned in one signal. It also replaces
        // the amount field with a read-only label carrying the same name as the toggle.
        QTest::mouseClick(unlimitedToggle(&window), Qt::LeftButton);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.last().amount, Decimal(0));
        QCOMPARE(reported.last().isUnlimited, std::optional(true));
        QCOMPARE(reported.last().isAssigned, std::optional(true));
        QVERIFY(input->showsUnlimited());
        QVERIFY(!amountField(&window));
        QVERIFY(findVisibleByAccessibleName<PaletteLabel>(input, QStringLiteral("不限额")));

        QTest::mouseClick(unlimitedToggle(&window), Qt::LeftButton);
        QCOMPARE(reported.size(), 2);
        // Switching off brings back the 500 remembered from before, both in the report and in the
        // field text.
        QCOMPARE(reported.last().amount, Decimal(500));
        QCOMPARE(reported.last().isUnlimited, std::optional(false));
        QCOMPARE(amountField(&window)->text(), QStringLiteral("500"));

        // Any number of round trips while the control lives.
        QTest::mouseClick(unlimitedToggle(&window), Qt::LeftButton);
        QTest::mouseClick(unlimitedToggle(&window), Qt::LeftButton);
        // After one more on-and-off round the remembered amount is still 500, so the remembered
        // value is not consumed by the first round trip.
        QCOMPARE(reported.last().amount, Decimal(500));
    }

    void usingEitherControlAssignsTheCap_data()
    {
        QTest::addColumn<bool>("viaToggle");
        QTest::newRow("toggle") << true;
        QTest::newRow("amount typed") << false;
    }
    void usingEitherControlAssignsTheCap()
    {
        QFETCH(bool, viaToggle);
        // The cap starts at 0 with isAssigned false. Either control must flip it to true.
        auto *input = new MemberLimitInput(limitOf(QStringLiteral("0"), false));
        Window window(input);
        window.showActive();
        if (viaToggle) {
            QTest::mouseClick(unlimitedToggle(&window), Qt::LeftButton);
        } else {
            UniformTextField *field = amountField(&window);
            // Selecting all first means the typed digits replace the existing "0" instead of being
            // appended to it.
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("800"));
            QCOMPARE(input->limit().amount, Decimal(800));
        }
        QCOMPARE(input->limit().isAssigned, std::optional(true));
    }

    void textThatIsNoNumberLeavesTheAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Text that does not parse leaves the stored 500 untouched. Grouping commas are accepted,
        // so "1,234.5" stores 1234.5.
        QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("500");
        QTest::newRow("two points") << QStringLiteral("1.2.3") << QStringLiteral("500");
        QTest::newRow("grouped") << QStringLiteral("1,234.5") << QStringLiteral("1234.5");
        QTest::newRow("plain fraction") << QStringLiteral("99.95") << QStringLiteral("99.95");
    }
    void textThatIsNoNumberLeavesTheAmount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto *input = new MemberLimitInput(limitOf(QStringLiteral("500")));
        Window window(input);
        window.showActive();
        UniformTextField *field = amountField(&window);
        QVERIFY(field);
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // The field is focused so that clearFocus below counts as leaving it, which triggers the
        // reformat.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QCOMPARE(input->limit().amount, *Decimal::fromString(QStringView(stored)));
        // Leaving the field shows the stored amount in its usual form.
        field->clearFocus();
        // The field is rewritten from the stored value, so "1234.5" typed plainly would come back
        // as "1,234.5".
        QCOMPARE(field->text(), MemberLimitInput::formatAmount(input->limit().amount));
    }

    void capArrivingUnlimitedShowsItsStoredAmountWhenSwitchedOff()
    {
        auto *input = new MemberLimitInput(limitOf(QStringLiteral("0"), true, true));
        Window window(input);
        window.showActive();
        QVERIFY(input->showsUnlimited());
        // Arriving already unlimited, the control has no remembered amount of its own.
        QVERIFY(!input->remembered());
        QTest::mouseClick(unlimitedToggle(&window), Qt::LeftButton);
        // Switching off therefore falls back to the stored amount of 0.
        QCOMPARE(input->limit().amount, Decimal(0));
        QCOMPARE(input->limit().isUnlimited, std::optional(false));
    }

    void amountIsShownWithGrouping_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("small") << QStringLiteral("12") << QStringLiteral("12");
        // Grouping applies to integer digits only, in threes from the right. The fraction and a
        // leading minus sign stay as they are.
        QTest::newRow("thousands") << QStringLiteral("1234.5") << QStringLiteral("1,234.5");
        QTest::newRow("millions") << QStringLiteral("-1234567") << QStringLiteral("-1,234,567");
        QTest::newRow("exact hundreds") << QStringLiteral("123456") << QStringLiteral("123,456");
    }
    void amountIsShownWithGrouping()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        const Decimal value = *Decimal::fromString(QStringView(amount));
        QCOMPARE(MemberLimitInput::formatAmount(value), shown);
        // parseAmountText must undo formatAmount exactly, giving back the same Decimal for every
        // row.
        QCOMPARE(MemberLimitInput::parseAmountText(shown), std::optional(value));
    }
};

QTEST_MAIN(TestPanels)
#include "tst_Panels.moc"
