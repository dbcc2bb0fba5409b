/*
 * Widget tests for form fields. Each test builds widgets, places them in a Window, shows it, then
 * checks behaviour three ways: lookups by accessible name, widget geometry, and screen pixels
 * compared with Palette colours. Reduced motion is set once for the whole run, and cleanup drops
 * any appearance override after each test. The cases cover how an error recolours the frame and
 * adds a line below the field, how notes and the required mark are placed, how an accessory
 * overlays the label row, that error state reaches only the wrapped field, and how inactive and
 * scheme-switched fields look.
 */
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/ChoiceMenu.h"
#include "ui/FormField.h"
#include "ui/UiTestSupport.h"

#include <QVBoxLayout>

using Scheme = Appearance::Scheme;
using UiTest::findVisibleByAccessibleName;

namespace {
// Puts the content at the top of a layout with 20-pixel margins, so a 420-wide window gives the
// content 380 pixels of width.
struct Window : UiTest::Stage {
    explicit Window(QWidget *content, int width = 420)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(content);
        // The stretch takes the spare height of the 300-pixel window, so the content keeps its own
        // height instead of being pulled taller.
        layout->addStretch(1);
        resize(width, 300);
    }
};

// The colour of a field's frame on screen, at the middle of its left edge,
// `inset` pixels in.
QColor frameAt(QWidget *field, int inset)
{
    // Sampling at half the height keeps the point on the left side of the frame, away from the top
    // and bottom edges. Inset 0 is the outermost column, and each larger inset moves one pixel
    // inward toward the fill.
    return UiTest::pixelOf(field, QPoint(inset, field->height() / 2));
}
} // namespace

class TestFormFields : public QObject {
    Q_OBJECT

private slots:
    // Changes are checked right after each call, so they must appear without waiting for a
    // transition.
    void initTestCase() { Animations::setReducedMotion(true); }
    // Runs after every test function, so a scheme forced in one test never carries into the next.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    // Runs the error test once per scheme. The scheme travels as an int and is turned back into a
    // Scheme with Scheme(scheme).
    void errorTurnsTheFrameRedAndShowsTheLine_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }
    void errorTurnsTheFrameRedAndShowsTheLine()
    {
        QFETCH(int, scheme);
        Appearance::setOverride(Scheme(scheme));
        auto *field = new UniformTextField;
        field->setAccessibleName(QStringLiteral("名字"));
        auto *block = new FormField(QStringLiteral("名字"), field);
        Window window(block);
        window.showActive();

        // These colours are read after the override is set, so they are the values for the scheme
        // under test.
        const QColor border = Palette::border();
        const QColor surface = Palette::surface();
        const QColor red = Palette::systemRed();
        // With no error, column 0 is the border and column 1 is already the surface, so the
        // resting border is one pixel wide.
        QVERIFY2(UiTest::near(frameAt(field, 0), border),
                 qPrintable(UiTest::describe(frameAt(field, 0))));
        QVERIFY(UiTest::near(frameAt(field, 1), surface));
        QVERIFY(!block->errorText()->isVisible());

        block->setError(QStringLiteral("请填写名字"));
        QVERIFY(field->showsError());
        // Compared with a tolerance of 8 instead of the default used for the resting border.
        QVERIFY2(UiTest::near(frameAt(field, 0), red, 8),
                 qPrintable(UiTest::describe(frameAt(field, 0))));
        // 1.5 points wide: the second pixel column is half red.
        QVERIFY(!UiTest::near(frameAt(field, 1), surface, 20));
        QWidget *line = findVisibleByAccessibleName(&window, QStringLiteral("请填写名字"));
        QVERIFY(line);
        // The error line's top lies below the field's top in window coordinates, so the line sits
        // under the field.
        QVERIFY(line->mapTo(&window, QPoint()).y() > field->mapTo(&window, QPoint()).y());

        // std::nullopt clears the error. An empty string does not, as the next test shows.
        block->setError(std::nullopt);
        QVERIFY(!field->showsError());
        QVERIFY(UiTest::near(frameAt(field, 0), border));
        QVERIFY(!block->errorText()->isVisible());
    }

    // An empty message still puts the field in error and shows the error line, whose symbol is
    // present even with no text.
    void emptyErrorStillCountsAsAnError()
    {
        auto *field = new UniformTextField;
        auto *block = new FormField(QStringLiteral("邮箱"), field);
        Window window(block);
        window.showActive();
        block->setError(QString());
        QVERIFY(field->showsError());
        QVERIFY(block->errorText()->isVisible());
        QCOMPARE(block->errorText()->line()->symbolView()->symbol(),
                 QStringLiteral("exclamationmark.circle.fill"));
    }

    // At a width of 300 the content gets 260 pixels, which is narrow enough that both long texts
    // must take at least two lines.
    void noteStaysBelowTheErrorLineAndLongTextsWrap()
    {
        auto *block = new FormField(QStringLiteral("FPS 收款姓名"), new UniformTextField);
        const QString note = QStringLiteral("须与银行账户上的英文姓名一致，否则转账会被银行退回，"
                                            "退回的款项需要重新安排发放。");
        const QString error = QStringLiteral("FPS 收款姓名只能包含英文字母、空格和常见标点，"
                                             "请删除其中的中文字符后再保存。");
        // setNote is called before setError, yet the note is still expected below the error line.
        block->setNote(note);
        block->setError(error);
        Window window(block, 300);
        window.showActive();
        // Lays out the window before any geometry is read.
        UiTest::layOut();

        auto *noteLabel = findVisibleByAccessibleName<PaletteLabel>(&window, note);
        auto *errorLabel = findVisibleByAccessibleName<PaletteLabel>(&window, error);
        QVERIFY(noteLabel && errorLabel);
        // The note's top must be below the error label's last pixel row (y + height − 1), so the
        // two labels do not overlap.
        QVERIFY(noteLabel->mapTo(&window, QPoint()).y() >
                errorLabel->mapTo(&window, QPoint()).y() + errorLabel->height() - 1);
        QVERIFY(noteLabel->height() >= 2 * noteLabel->lineHeight());
        QVERIFY(errorLabel->height() >= 2 * errorLabel->lineHeight());
        QCOMPARE(noteLabel->color(), Palette::secondaryText());
        QCOMPARE(errorLabel->color(), Palette::systemRed());
    }

    // Setting required adds a separate red "*" label named 必填 and leaves the title as it was.
    void requiredAddsOnlyTheRedMark()
    {
        auto *block = new FormField(QStringLiteral("名字"), new UniformTextField);
        Window window(block);
        window.showActive();
        QVERIFY(!findVisibleByAccessibleName(&window, QStringLiteral("必填")));
        // The title's width is recorded before setRequired, so the later comparison shows the mark
        // does not widen the title label.
        const int titleWidth = block->label()->width();

        block->setRequired(true);
        auto *mark = findVisibleByAccessibleName<PaletteLabel>(&window, QStringLiteral("必填"));
        QVERIFY(mark);
        QCOMPARE(mark->text(), QStringLiteral("*"));
        QCOMPARE(mark->color(), Palette::systemRed());
        QCOMPARE(block->label()->width(), titleWidth);
        QVERIFY(findVisibleByAccessibleName(&window, QStringLiteral("名字")));
    }

    // An accessory added after showing must not move the title. It must also line up with the
    // field's right edge, above the field.
    void accessoryOverlaysTheLabelRowWithoutPushingTheTitle()
    {
        auto *field = new UniformTextField;
        auto *block = new FormField(QStringLiteral("验证码"), field);
        Window window(block);
        window.showActive();
        QWidget *title =
            findVisibleByAccessibleName<PaletteLabel>(&window, QStringLiteral("验证码"));
        QVERIFY(title);
        const QPoint before = title->mapTo(&window, QPoint());

        auto *accessory =
            new PaletteLabel(QStringLiteral("检查中…"), roleColor(PaletteRole::secondaryText),
                             uiFont(12), TextWrap::singleLine);
        block->setAccessory(accessory);
        // Added to a shown layout, it shows on a later turn; laid out then.
        QTRY_VERIFY(accessory->isVisible());
        UiTest::layOut();
        QCOMPARE(title->mapTo(&window, QPoint()), before);
        // Mapping QPoint(width, 0) gives the x just past each widget's right edge, so equal values
        // mean their right edges are aligned.
        QCOMPARE(accessory->mapTo(&window, QPoint(accessory->width(), 0)).x(),
                 field->mapTo(&window, QPoint(field->width(), 0)).x());
        // The accessory's top is above the field's top, so it sits in the label row.
        QVERIFY(accessory->mapTo(&window, QPoint()).y() < field->mapTo(&window, QPoint()).y());
    }

    // Only the widget wrapped by a FormField takes the error state. A plain text field and a menu
    // beside it stay unaffected.
    void surfacesOutsideAFormFieldNeverTurnRed()
    {
        auto *alone = new UniformTextField;
        auto *menu =
            new ChoiceMenu(QStringLiteral("类型"), {{QStringLiteral("a"), QStringLiteral("甲")}},
                           QStringLiteral("a"));
        auto *picker = new AppDatePicker(QStringLiteral("日期"), Date(786240000));
        auto *wrapped = new FormField(QStringLiteral("日期"), picker);
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(alone);
        column->addWidget(menu);
        column->addWidget(wrapped);
        Window window(box);
        window.showActive();

        wrapped->setError(QStringLiteral("日期不能早于今天"));
        QVERIFY(!alone->showsError());
        // fieldHasError is checked on the menu and the picker directly, without either being asked
        // for its state.
        QVERIFY(!InputFieldSurface::fieldHasError(menu));
        QVERIFY(InputFieldSurface::fieldHasError(picker));
        // The label row and the error line are not part of the field.
        QVERIFY(!InputFieldSurface::fieldHasError(wrapped->label()));
        QVERIFY(UiTest::near(frameAt(picker, 0), Palette::systemRed(), 8));
        // The menu's frame keeps the border colour while the neighbouring picker turns red.
        QVERIFY(UiTest::near(frameAt(menu, 0), Palette::border()));
    }

    // Both inactive looks fill with the page background instead of the surface. The text field
    // also greys its text to the secondary colour.
    void inactiveLooksDrawOnThePageBackground()
    {
        auto *value = new InactiveField(QStringLiteral("taiman.chan"));
        auto *field = new UniformTextField;
        field->setText(QStringLiteral("文字"));
        field->setInactive(true);
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(value);
        column->addWidget(field);
        Window window(box);
        window.showActive();

        // The inactive value must be at least 40 pixels tall.
        QVERIFY(value->height() >= 40);
        // Sampling 4 pixels in, past the frame, reads the fill, which must be the page background.
        QVERIFY(UiTest::near(UiTest::pixelOf(value, QPoint(4, value->height() / 2)),
                             Palette::background()));
        QVERIFY(UiTest::near(frameAt(value, 0), Palette::border()));
        QCOMPARE(value->text(), QStringLiteral("taiman.chan"));
        QVERIFY(findVisibleByAccessibleName(value, QStringLiteral("taiman.chan")));
        // For the inactive text field, inset 2 is already inside the frame and must show the
        // background.
        QVERIFY(UiTest::near(frameAt(field, 2), Palette::background()));
        QCOMPARE(field->palette().color(QPalette::Text), Palette::secondaryText());
    }

    // The field is built once under the light scheme. Switching to dark without rebuilding must
    // recolour both its fill and its text.
    void textFieldFollowsTheAppearance()
    {
        Appearance::setOverride(Scheme::light);
        auto *field = new UniformTextField;
        field->setText(QStringLiteral("abc"));
        Window window(field);
        window.showActive();
        QCOMPARE(field->palette().color(QPalette::Text), Palette::primaryText());
        QVERIFY(UiTest::near(frameAt(field, 3), Palette::surface()));

        Appearance::setOverride(Scheme::dark);
        // Palette::surface() is read after the switch, so it returns the dark value the frame must
        // now match.
        QVERIFY(UiTest::near(frameAt(field, 3), Palette::surface()));
        QCOMPARE(field->palette().color(QPalette::Text), Palette::primaryText());
    }
};

// Creates the application and runs each private slot as a test. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFormFields)
#include "tst_FormFields.moc"
