/*
 * Tests for the app's dialog and form scaffolding: sheets, alerts, editor footers, action bars,
 * check boxes, collapsible sections, scrolling pages and drill-down pages. Each test builds
 * widgets inside a `UiTest::Stage` window or a dialog parented to one, shows them, drives them
 * with synthesized keys and clicks, and checks focus, visibility, geometry, accessibility and
 * painted pixels. The helpers in the anonymous namespace build a standard editor sheet, a tall
 * scrolling sheet and a card face with a known pixel, and walk the Tab chain. Animations are set
 * to reduced motion before every test and again after each one, so tests that turn motion on or
 * use a manual clock must set that up themselves.
 */
#include "app/NoticeSheet.h"
#include "app/VestranoApp.h"
#include "signin/RestoreAccountSheet.h"
#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/AppCheckbox.h"
#include "ui/ChoiceMenu.h"
#include "ui/CollapsibleSection.h"
#include "ui/EditorHeader.h"
#include "ui/FileDialogs.h"
#include "ui/FormField.h"
#include "ui/InteractiveSurface.h"
#include "ui/KeptFocus.h"
#include "ui/MemberIdentity.h"
#include "ui/MemberPermissionRow.h"
#include "ui/ModalFocus.h"
#include "ui/PaintedListView.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"
#include "ui/Shapes.h"
#include "ui/SheetActionBar.h"
#include "ui/SheetDialog.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWindow>

using UiTest::findByAccessibleName;
using UiTest::findVisibleByAccessibleName;
using namespace Qt::StringLiterals;

namespace {
// Test window that puts one widget at its top with a stretch beneath it, so the widget gets its
// preferred height while spanning the window's full width.
struct Window : UiTest::Stage {
    explicit Window(QWidget *content, QSize size = {560, 240})
    {
        // The layout is parented to the window, so the window owns `content` once it is added and
        // deletes it with itself.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        // The stretch takes the spare height, which keeps `content` from being pulled taller than
        // it asks.
        layout->addStretch(1);
        // The size is set before the test shows the window, so the first layout pass already uses
        // the width the test chose, such as 380 for the action bar.
        resize(size);
    }
};

// Counts what a footer's buttons do.
struct FooterCalls {
    // Only the leading and destructive counters are raised by lambdas that a test adds itself;
    // `arguments()` wires just cancel and save.
    int leading = 0;
    int destructive = 0;
    int cancel = 0;
    int save = 0;

    // Builds footer arguments whose cancel and save lambdas capture `this`. The `FooterCalls`
    // object must therefore outlive any footer built from them; the tests declare it before the
    // window or sheet that owns the footer.
    EditorFooterArguments arguments()
    {
        EditorFooterArguments a;
        // The confirm title doubles as the accessible name the tests use to find the confirm
        // button.
        a.buttonTitle = QStringLiteral("保存");
        a.cancel = [this] {
            ++cancel;
        };
        a.save = [this] {
            ++save;
        };
        return a;
    }
};

// An editor sheet as the screens build one: header, body, footer. The body
// holds what the test puts in `body` before the sheet opens.
class Sheet : public SheetDialog {
public:
    // Builds the column as header, body, footer with no margins or spacing, so the footer sits
    // flush at the foot of the 420 by 600 sheet. Cancel rejects and save accepts, which is what
    // the tests' `accepted` and `rejected` connections observe.
    explicit Sheet(QWidget *parent)
        : SheetDialog(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        EditorHeaderArguments header;
        header.title = QStringLiteral("表单");
        column->addWidget(new EditorHeader(header, this));
        // The body is a plain widget with 24 points of padding and 16 between fields; tests add
        // controls to `bodyLayout` before or after `open()`.
        body = new QWidget(this);
        bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(24, 24, 24, 24);
        bodyLayout->setSpacing(16);
        column->addWidget(body);
        EditorFooterArguments footer;
        footer.buttonTitle = QStringLiteral("保存");
        footer.cancel = [this] {
            reject();
        };
        footer.save = [this] {
            accept();
        };
        // The footer arguments are moved in, so the lambdas that capture `this` are kept only by
        // the footer, which the sheet itself owns.
        column->addWidget(new EditorFooter(std::move(footer), this));
        // A fixed height of 600 is what makes a 900-point filler overflow, so the body has to
        // scroll.
        setFixedSize(420, 600);
    }

    // Wraps a new text field in a labelled `FormField` and returns the inner field rather than the
    // wrapper. The field's accessible name equals its label, which is how the tests find it. An
    // index of -1 appends, and a real index inserts at that place: index 1 puts a field between
    // the first and second rows.
    QLineEdit *addTextField(const QString &name, int index = -1)
    {
        auto *input = new UniformTextField;
        input->setAccessibleName(name);
        bodyLayout->insertWidget(index, new FormField(name, input));
        return input;
    }

    // Body widget and its layout, left public so each test can fill the sheet directly.
    QWidget *body;
    QVBoxLayout *bodyLayout;
};

// A sheet whose body scrolls (a field at its top, a tall text, a field at
// its foot) over `window`, which shows first. It is open and active, with
// the keyboard on its first field; null when it never gets there.
Sheet *openTallSheet(UiTest::Stage &window)
{
    // The parent window is sized and activated before the sheet opens, so the sheet has an active
    // window to be modal over.
    window.resize(600, 480);
    window.showActive();
    auto *sheet = new Sheet(&window);
    sheet->addTextField(QStringLiteral("第一项"));
    auto *filler = new QLabel(QStringLiteral("说明"));
    // At 900 points the filler is taller than the whole 600-point sheet, so the last field starts
    // far below the visible part of the body.
    filler->setFixedHeight(900);
    sheet->bodyLayout->addWidget(filler);
    sheet->addTextField(QStringLiteral("末项"));
    sheet->open();
    // Each wait can time out; a null return tells the caller to fail with `QVERIFY` instead of
    // working on a sheet that never showed.
    if (!QTest::qWaitFor([sheet] { return sheet->isVisible(); }))
        return nullptr;
    // Activation is requested explicitly because the test platform need not hand activation to a
    // newly opened dialog.
    QApplication::setActiveWindow(sheet);
    if (!QTest::qWaitForWindowActive(sheet))
        return nullptr;
    // The opening focus may land after activation, so the test polls until the first field holds
    // it.
    const bool onFirst = QTest::qWaitFor([] {
        return UiTest::accessibleNameOf(QApplication::focusWidget()) == QStringLiteral("第一项");
    });
    return onFirst ? sheet : nullptr;
}

// Rows that each take the focus and press, as a painted list has them.
class Rows : public PaintedListView {
protected:
    // Pressing a row does nothing here, so a key sent to the list can only move its current row.
    void activate(Key) override {}

public:
    // No painted parts, so the list shows plain rows without any accessible sub-elements.
    QList<PaintedRowPart> accessibleParts(const QModelIndex &) const override { return {}; }
};

// The accessible names of the controls the Tab key visits from the focus,
// once round.
QStringList tabRound(QWidget *window, int stops)
{
    // Records the name of the current focus before each press, so the list begins where the focus
    // already is. Six stops over a five-control chain end on the first name again, which proves
    // that the chain wraps.
    QStringList names;
    for (int i = 0; i < stops; ++i) {
        QWidget *focused = window->focusWidget();
        // Stops early once nothing in the window holds the focus, so the result can be shorter
        // than `stops`.
        if (!focused)
            break;
        names.append(UiTest::accessibleNameOf(focused));
        // The key goes to the focused widget itself, just as a real key press would.
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return names;
}

// A card's own face under its surface: a filled rounded shape with a title
// and, under the title, a solid mark in the text colour.
class CardFace : public QWidget {
public:
    // A height of 60 keeps the mark at y 34 and its 6-point bar inside the face.
    CardFace() { setMinimumHeight(60); }

    // A point on the mark, in the face's coordinates.
    static QPoint titleMark() { return {20, 34}; }

protected:
    // Fills a rounded shape in the surface colour, draws the title 12 points in from the left and
    // 8 from the top, then paints a solid bar in the text colour. Tests compare the pixel at
    // `titleMark()` across cards, so the bar has to cover that point.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), 12), Palette::surface());
        painter.setPen(Palette::primaryText());
        painter.drawText(rect().adjusted(12, 8, -12, -8), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("第1批"));
        // The bar's top-left is `titleMark()` minus (8, 3), which is (12, 31). At 40 by 6 it spans
        // x 12 to 51 and y 31 to 36, so the point (20, 34) always falls on solid colour rather
        // than on antialiased glyph edges.
        painter.fillRect(QRect(titleMark() - QPoint(8, 3), QSize(40, 6)), Palette::primaryText());
    }
};

// Root content for drill-down tests. The minimum height makes the root page scroll, and the
// accessible name lets a test check whether the root's content is still visible.
QWidget *tallContent(int height)
{
    auto *content = new QWidget;
    content->setMinimumHeight(height);
    content->setAccessibleName(QStringLiteral("根页面内容"));
    return content;
}
} // namespace

class TestSheetScaffolding : public QObject {
    Q_OBJECT

private slots:
    // Reduced motion makes fades and scrolls finish at once, so most tests can check state
    // immediately after an action.
    void initTestCase() { Animations::setReducedMotion(true); }
    // Restores reduced motion after every test, so a test that turned animation on cannot leak it
    // into the next one.
    void cleanup() { Animations::setReducedMotion(true); }

    // Checks that an action bar's error line stays hidden until an error is set, wraps long text
    // in red under an exclamation symbol, and never squeezes the buttons. It hides again when the
    // error is cleared.
    void errorLineAppearsOnlyWithTextAndGivesWay()
    {
        auto *bar = new SheetActionBar;
        auto *close = new AppButton(QStringLiteral("关闭"));
        auto *retry = new AppButton(QStringLiteral("重新尝试上传"));
        bar->addStretch();
        bar->addWidget(close);
        bar->addWidget(retry);
        // At 380 points wide, the long message cannot fit on one line next to two buttons, so it
        // has to wrap.
        Window window(bar, {380, 240});
        window.showActive();
        QVERIFY(!bar->errorLine()->isVisible());

        const QString error = QStringLiteral("保存失败：网络连接已断开，请检查网络后再试一次。"
                                             "这条错误信息很长，会换行并让位给按钮。");
        bar->setError(error);
        QTRY_VERIFY(bar->errorLine()->isVisible());
        // Runs pending layout so the wrapped label's height and the buttons' geometry are final
        // before they are measured.
        UiTest::layOut();
        PaletteLabel *text = bar->errorLine()->textLabel();
        QCOMPARE(UiTest::accessibleNameOf(text), error);
        QCOMPARE(bar->errorLine()->symbolView()->symbol(),
                 QStringLiteral("exclamationmark.circle"));
        QCOMPARE(text->color(), Palette::systemRed());
        // A height of at least two line heights proves that the text wrapped rather than being cut
        // off.
        QVERIFY(text->height() >= 2 * text->lineHeight());
        // Both buttons keep their size hints, so the error line gave up width rather than the
        // buttons.
        QCOMPARE(close->size(), close->sizeHint());
        QCOMPARE(retry->size(), retry->sizeHint());
        // The retry button's right edge stays inside the bar, so nothing is pushed off its end.
        QVERIFY(retry->geometry().right() < bar->width());

        // An empty string counts as no error, and the line hides at once without waiting.
        bar->setError(QString());
        QVERIFY(!bar->errorLine()->isVisible());
    }

    // Each optional action needs both a title and a callback to show. The last row gives the
    // destructive action a title but no callback, so only the leading button may appear.
    void footerShowsOptionalActionsOnlyAsPairs_data()
    {
        QTest::addColumn<bool>("leadingTitle");
        QTest::addColumn<bool>("leadingAction");
        QTest::addColumn<bool>("destructiveTitle");
        QTest::addColumn<bool>("destructiveAction");
        QTest::newRow("none") << false << false << false << false;
        QTest::newRow("titles only") << true << false << true << false;
        QTest::newRow("actions only") << false << true << false << true;
        QTest::newRow("both pairs") << true << true << true << true;
        QTest::newRow("leading pair only") << true << true << true << false;
    }
    // Builds a footer from the row's flags, then checks that a button appears only for a complete
    // pair. Each shown button has the expected kind and runs only its own callback, never save or
    // cancel.
    void footerShowsOptionalActionsOnlyAsPairs()
    {
        QFETCH(bool, leadingTitle);
        QFETCH(bool, leadingAction);
        QFETCH(bool, destructiveTitle);
        QFETCH(bool, destructiveAction);
        FooterCalls calls;
        EditorFooterArguments arguments = calls.arguments();
        if (leadingTitle)
            arguments.leadingTitle = QStringLiteral("复制");
        if (leadingAction)
            arguments.leadingAction = [&] {
                ++calls.leading;
            };
        if (destructiveTitle)
            arguments.destructiveTitle = QStringLiteral("删除预算");
        if (destructiveAction)
            arguments.destructive = [&] {
                ++calls.destructive;
            };
        auto *footer = new EditorFooter(arguments);
        Window window(footer);
        window.showActive();

        // Searching only visible widgets means a button that was built but hidden still counts as
        // absent.
        auto *leading = findVisibleByAccessibleName<AppButton>(footer, QStringLiteral("复制"));
        auto *danger = findVisibleByAccessibleName<AppButton>(footer, QStringLiteral("删除预算"));
        QCOMPARE(leading != nullptr, leadingTitle && leadingAction);
        QCOMPARE(danger != nullptr, destructiveTitle && destructiveAction);
        if (leading) {
            QCOMPARE(leading->effectiveKind(), AppButtonKind::secondary);
            QTest::mouseClick(leading, Qt::LeftButton);
            QCOMPARE(calls.leading, 1);
        }
        if (danger) {
            QCOMPARE(danger->effectiveKind(), AppButtonKind::danger);
            // The destructive button sits before cancel in the row, away from the confirm button.
            QVERIFY(danger->x() < footer->cancelButton()->x());
            QTest::mouseClick(danger, Qt::LeftButton);
            QCOMPARE(calls.destructive, 1);
        }
        // Pressing the optional buttons must not also reach cancel or save.
        QCOMPARE(calls.save + calls.cancel, 0);
        // Cancel and confirm always close the row at its trailing end.
        QVERIFY(footer->cancelButton()->x() < footer->confirmButton()->x());
    }

    // Checks that a busy footer ignores clicks and Escape and relabels its confirm button. Once it
    // is idle again, Return in a field does not confirm, while Escape runs the footer's cancel
    // instead of closing the dialog.
    void busyFooterAnswersNothing()
    {
        FooterCalls calls;
        EditorFooterArguments arguments = calls.arguments();
        // Making the confirm button dangerous checks that the busy state keeps the kind the caller
        // asked for.
        arguments.primaryKind = AppButtonKind::danger;
        // In a sheet, as editors use it: Escape must not reach the dialog either.
        auto *sheet = new SheetDialog;
        auto *layout = new QVBoxLayout(sheet);
        auto *field = new QLineEdit(sheet);
        layout->addWidget(field);
        auto *footer = new EditorFooter(arguments, sheet);
        layout->addWidget(footer);
        sheet->resize(560, 200);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // The guard turns null if the sheet is deleted, so the test can tell a closed and
        // destroyed sheet from a hidden one.
        QPointer<SheetDialog> alive(sheet);
        field->setFocus();

        AppButton *confirm = findVisibleByAccessibleName<AppButton>(sheet, QStringLiteral("保存"));
        AppButton *cancel = findVisibleByAccessibleName<AppButton>(sheet, QStringLiteral("取消"));
        QVERIFY(confirm && cancel);
        QCOMPARE(confirm->effectiveKind(), AppButtonKind::danger);

        footer->setBusy(true);
        // The dialog is made non-dismissible alongside the footer, so Escape cannot reject it at
        // the dialog level either.
        sheet->setDismissible(false);
        QCOMPARE(confirm->text(), QStringLiteral("处理中…"));
        QVERIFY(findVisibleByAccessibleName(sheet, QStringLiteral("处理中…")));
        QVERIFY(!confirm->isEnabled() && !cancel->isEnabled());
        // Clicks on disabled buttons are sent anyway, to prove they schedule nothing.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Escape);
        // Whatever the presses scheduled has run.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(calls.save, 0);
        QCOMPARE(calls.cancel, 0);
        QVERIFY(alive && sheet->isVisible());

        footer->setBusy(false);
        sheet->setDismissible(true);
        // Leaving the busy state restores the caller's title.
        QCOMPARE(confirm->text(), QStringLiteral("保存"));
        // The confirm button has no key of its own: Return in the field does nothing.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(calls.save, 0);
        QTest::keyClick(field, Qt::Key_Escape);
        // Escape reaches the footer's cancel, which here only counts, so the sheet stays open.
        QCOMPARE(calls.cancel, 1);
        // Escape ran the footer's cancel, not the dialog's own rejection.
        QVERIFY(alive && sheet->isVisible());
        // The confirm button is still clickable, which shows that the silent Return above came
        // from the missing key binding and not from a disabled button.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(calls.save, 1);
        // The sheet has no parent window, so the test closes it itself.
        sheet->close();
    }

    // In the first row a menu comes before the text fields, so the sheet opens on the menu. In the
    // second, 900 points of text push the first field below the visible part, so opening has to
    // scroll to reach it.
    void sheetOpensOnItsFirstFieldInView_data()
    {
        QTest::addColumn<bool>("menuFirst");
        QTest::addColumn<int>("fillerAbove");
        QTest::addColumn<QString>("focused");
        QTest::newRow("a menu before the text field") << true << 0 << QStringLiteral("类别");
        QTest::newRow("the first field below the fold") << false << 900 << QStringLiteral("金额");
    }

    void sheetOpensOnItsFirstFieldInView()
    {
        QFETCH(bool, menuFirst);
        QFETCH(int, fillerAbove);
        QFETCH(QString, focused);
        UiTest::Stage window;
        window.resize(600, 480);
        window.showActive();
        // A guarded pointer, so `reject()` at the end is not called on a sheet that has already
        // been deleted.
        QPointer<Sheet> sheet = new Sheet(&window);
        if (fillerAbove > 0) {
            auto *filler = new QLabel(QStringLiteral("说明"));
            filler->setFixedHeight(fillerAbove);
            sheet->bodyLayout->addWidget(filler);
        }
        if (menuFirst) {
            auto *menu =
                new ChoiceMenu(QStringLiteral("类别"),
                               {{QStringLiteral("a"), QStringLiteral("甲")}}, QStringLiteral("a"));
            sheet->bodyLayout->addWidget(new FormField(QStringLiteral("类别"), menu));
        }
        sheet->addTextField(QStringLiteral("金额"));
        sheet->addTextField(QStringLiteral("备注"));
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        QWidget *field = sheet->focusWidget();
        QVERIFY(field);
        QCOMPARE(UiTest::accessibleNameOf(field), focused);
        // Where the user can see it: inside the body's visible part.
        auto *body = sheet->findChild<QScrollArea *>(QStringLiteral("sheetBody"));
        QVERIFY(body);
        // Polled because scrolling the field into view can land after the focus does. The field's
        // rect, mapped into the viewport, must lie wholly inside the viewport's rect.
        QTRY_VERIFY(body->viewport()->rect().contains(
            QRect(field->mapTo(body->viewport(), QPoint(0, 0)), field->size())));
        sheet->reject();
    }

    // Round from the action bar into a shrunk sheet's scrolling body, the
    // keyboard's control is scrolled into view: the first field at the top
    // of a body scrolled to its end, the last one at the foot of a body
    // shown from its top.
    void keyboardWrapScrollsTheBodyToItsTarget_data()
    {
        // Key sequences start from the first field. Backtab then Tab goes round through the last
        // button and back to the top. Three Backtabs pass the confirm and cancel buttons and wrap
        // into the body's last field.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("reached");
        QTest::newRow("Tab from the last button")
            << QList<int>{Qt::Key_Backtab, Qt::Key_Tab} << QStringLiteral("第一项");
        QTest::newRow("Backtab from 取消")
            << QList<int>{Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab}
            << QStringLiteral("末项");
    }

    void keyboardWrapScrollsTheBodyToItsTarget()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, reached);
        UiTest::Stage window;
        // Opens with the keyboard on the first field and the body at its top.
        QPointer<Sheet> sheet = openTallSheet(window);
        QVERIFY(sheet);
        auto *body = sheet->findChild<QScrollArea *>(QStringLiteral("sheetBody"));
        QVERIFY(body);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // The body stands at its end when Tab goes round to its top.
            if (i == keys.size() - 1 && reached == QStringLiteral("第一项"))
                body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys.at(i)));
        }
        QWidget *field = QApplication::focusWidget();
        QCOMPARE(UiTest::accessibleNameOf(field), reached);
        // The same containment check as above: the whole field must be inside the visible part of
        // the body.
        QVERIFY(body->viewport()->rect().contains(
            QRect(field->mapTo(body->viewport(), QPoint(0, 0)), field->size())));
        sheet->reject();
    }

    // The body scrolled away from the keyboard's control stays where it was
    // put when the sheet's window is activated again: only a key that moves
    // the focus brings the control into view.
    void activationLeavesTheBodyWhereItWasScrolled()
    {
        UiTest::Stage window;
        QPointer<Sheet> sheet = openTallSheet(window);
        QVERIFY(sheet);
        auto *body = sheet->findChild<QScrollArea *>(QStringLiteral("sheetBody"));
        QVERIFY(body);
        // Found by name while the sheet is open, before the Tab that moves the keyboard onto it.
        auto *last = UiTest::findByAccessibleName<QLineEdit>(sheet, QStringLiteral("末项"));
        // Tab takes the keyboard to the foot of the body, which follows it;
        // then the wheel takes the body back to its top.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), last);
        QScrollBar *bar = body->verticalScrollBar();
        // A positive value shows that the Tab scrolled the body to follow the focus.
        QVERIFY(bar->value() > 0);
        // The test scrolls the body back to the top itself, as a wheel would, leaving the focused
        // field out of view.
        bar->setValue(0);

        // A second active window takes activation away, so the sheet can be activated again.
        UiTest::Stage other;
        other.resize(200, 100);
        other.showActive();
        QTRY_VERIFY(!sheet->isActiveWindow());
        QApplication::setActiveWindow(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // The focus comes back to the same field on reactivation.
        QTRY_COMPARE(QApplication::focusWidget(), last);
        // Reactivation must not scroll the field back into view; the value set by hand is kept.
        QCOMPARE(bar->value(), 0);
        sheet->reject();
    }

    // A sheet without a field or a default button opens on itself: no button
    // it did not choose answers Return or Space; Escape closes it and Tab
    // enters it at either end.
    void sheetWithoutFieldOpensOnItself_data()
    {
        // Tab enters at the first footer button and Backtab at the last, because the body holds
        // only a label.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("reached");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << QStringLiteral("取消");
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << QStringLiteral("保存");
    }

    void sheetWithoutFieldOpensOnItself()
    {
        QFETCH(int, key);
        QFETCH(QString, reached);
        UiTest::Stage window;
        window.resize(600, 700);
        window.showActive();
        QPointer<Sheet> sheet = new Sheet(&window);
        sheet->bodyLayout->addWidget(new QLabel(QStringLiteral("确定删除这张报销单？")));
        // Counts acceptances, to prove that neither Return nor Space confirms a sheet without a
        // default button.
        QSignalSpy accepted(sheet.data(), &QDialog::accepted);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        QApplication::setActiveWindow(sheet);
        QTRY_VERIFY(sheet->isActiveWindow());
        // The sheet itself holds the focus, since no field or chosen button could take it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(sheet.data()));
        for (const Qt::Key pressed : {Qt::Key_Return, Qt::Key_Space}) {
            QTest::keyClick(QApplication::focusWidget(), pressed);
            // The guard is checked first because a key that closed the sheet would also delete it.
            QVERIFY(sheet && sheet->isVisible());
        }
        QCOMPARE(accepted.count(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), reached);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape closes the sheet and it is deleted, which turns the guarded pointer null.
        QTRY_VERIFY(!sheet);
        QCOMPARE(accepted.count(), 0);
    }

    // Checks that a field inserted into an open sheet joins the Tab chain at its place in the
    // layout rather than at the end.
    void tabFollowsControlsAddedWhileTheSheetShows()
    {
        UiTest::Stage window;
        window.resize(600, 700);
        window.showActive();
        QPointer<Sheet> sheet = new Sheet(&window);
        sheet->addTextField(QStringLiteral("第一项"));
        sheet->addTextField(QStringLiteral("第三项"));
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        QApplication::setActiveWindow(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // Added between the two, as a file joins its section's list.
        sheet->addTextField(QStringLiteral("第二项"), 1);
        // Polled because the new field becomes visible only after the layout runs.
        QTRY_VERIFY(UiTest::findVisibleByAccessibleName(sheet, QStringLiteral("第二项")));
        // Adding a control must not take the focus from where the sheet opened it.
        QCOMPARE(UiTest::accessibleNameOf(sheet->focusWidget()), QStringLiteral("第一项"));
        // Six stops over five controls: three fields in layout order, cancel, save, then back to
        // the first field.
        QCOMPARE(tabRound(sheet, 6),
                 (QStringList{QStringLiteral("第一项"), QStringLiteral("第二项"),
                              QStringLiteral("第三项"), QStringLiteral("取消"),
                              QStringLiteral("保存"), QStringLiteral("第一项")}));
        sheet->reject();
    }

    // The columns are: opened by key or by click; what is removed while the sheet shows (nothing,
    // the opener, its page, or its page rebuilt); whether a control had the focus before opening;
    // whether the window behind is activated by a click on the sheet's shade; and the name that
    // ends up with the focus.
    void closingReturnsTheFocusToWhatOpenedTheSheet_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<bool>("focusBefore");
        QTest::addColumn<bool>("shadeClicked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opened by a click")
            << false << QString() << true << false << QStringLiteral("打开");
        QTest::newRow("opened by the keyboard")
            << true << QString() << true << false << QStringLiteral("打开");
        QTest::newRow("the opener went while the sheet showed")
            << false << QStringLiteral("opener") << true << false << QStringLiteral("之后");
        // Its whole page was replaced: the new page's first control, never the
        // pane beside it that comes next in the Tab chain.
        QTest::newRow("the opener's page was replaced")
            << false << QStringLiteral("page") << true << false << QStringLiteral("新页面");
        QTest::newRow("the opener's page was replaced, by the keyboard")
            << true << QStringLiteral("page") << true << false << QStringLiteral("新页面");
        // The page was built anew with the opener in it: the control that
        // stands in its place, found by its key.
        QTest::newRow("the opener's page was built anew")
            << false << QStringLiteral("rebuilt") << true << false << QStringLiteral("打开");
        // The window behind activated by a click on its shade hands its focus
        // to its first control (the side pane's); the sheet's closing does
        // not take that for the user's choice.
        QTest::newRow("nothing had the focus, the shade clicked")
            << false << QString() << false << true << QStringLiteral("打开");
        // With the opener deleted, the focus goes to the control that followed it on the page.
        QTest::newRow("the shade clicked, the opener gone")
            << false << QStringLiteral("opener") << false << true << QStringLiteral("之后");
    }

    // Builds a side pane and a focus region holding a keyed page, opens a sheet from the page's
    // opener, optionally disturbs the page or the window's activation, then closes the sheet and
    // checks where the window's focus lands.
    void closingReturnsTheFocusToWhatOpenedTheSheet()
    {
        QFETCH(bool, byKey);
        QFETCH(QString, gone);
        QFETCH(bool, focusBefore);
        QFETCH(bool, shadeClicked);
        QFETCH(QString, expected);
        // A side pane, then the page holding the opener, as in the window.
        UiTest::Stage window;
        auto *panes = new QHBoxLayout(&window);
        auto *side = new AppButton(QStringLiteral("侧栏"));
        auto *pageHost = new QWidget;
        auto *hostLayout = new QVBoxLayout(pageHost);
        // Marks the host as a focus region, which the expected results rely on when the page
        // inside is replaced.
        markFocusRegion(pageHost);
        panes->addWidget(side);
        panes->addWidget(pageHost);
        // A page as the screens build it: keyed, with its controls keyed.
        const auto buildPage = [&](bool withOpener) {
            auto *page = new QWidget;
            setFocusKey(page, QStringLiteral("page"));
            auto *row = new QHBoxLayout(page);
            for (const QString &name :
                 {QStringLiteral("之前"), QStringLiteral("打开"), QStringLiteral("之后")}) {
                if (name == QStringLiteral("打开") && !withOpener)
                    continue;
                auto *button = new AppButton(name);
                setFocusKey(button, name);
                row->addWidget(button);
            }
            hostLayout->addWidget(page);
            return page;
        };
        // Guarded, because the replacement rows delete the page with `deleteLater()`.
        QPointer<QWidget> page = buildPage(true);
        auto *before = findByAccessibleName<AppButton>(page, QStringLiteral("之前"));
        QPointer<AppButton> opener = findByAccessibleName<AppButton>(page, QStringLiteral("打开"));
        window.resize(600, 480);
        window.showActive();
        if (focusBefore)
            before->setFocus();
        else if (QWidget *given = window.focusWidget())
            given->clearFocus();
        QPointer<Sheet> sheet;
        // The sheet is created inside the click handler, so it opens from the opener's own press,
        // by mouse or by key.
        connect(opener, &AppButton::clicked, &window, [&] {
            sheet = new Sheet(&window);
            sheet->addTextField(QStringLiteral("金额"));
            sheet->open();
        });
        if (byKey) {
            opener->setFocus();
            // Space presses a focused button, so the opener holds the focus when the sheet opens.
            QTest::keyClick(opener, Qt::Key_Space);
        } else {
            // A click does not focus the button: the focus stays where it was.
            QTest::mouseClick(opener, Qt::LeftButton);
            // Shows that the sheet opened without the opener ever having the focus.
            QCOMPARE(window.focusWidget(), focusBefore ? before : nullptr);
        }
        QTRY_VERIFY(sheet && sheet->isVisible());
        if (shadeClicked) {
            // As the window manager activates it on the click.
            window.windowHandle()->requestActivate();
            QTRY_VERIFY(sheet->isActiveWindow());
            QTRY_COMPARE(QApplication::focusWidget(),
                         findByAccessibleName<QLineEdit>(sheet, QStringLiteral("金额")));
        }
        if (gone == QLatin1String("opener")) {
            // Deleted at once, so the sheet closes with no live opener to go back to.
            delete opener.data();
        } else if (gone == QLatin1String("page") || gone == QLatin1String("rebuilt")) {
            // The old page is hidden at once but deleted later, so it is already out of the Tab
            // chain when the sheet closes.
            page->hide();
            page->deleteLater();
            if (gone == QLatin1String("rebuilt")) {
                // The rebuilt page carries the same keys, so the control keyed like the opener can
                // take its place.
                buildPage(true)->show();
            } else {
                // The replacement page has no keys at all, so the focus has to fall on its first
                // control rather than on anything matched by key.
                auto *fresh = new QWidget;
                auto *freshRow = new QHBoxLayout(fresh);
                freshRow->addWidget(new AppButton(QStringLiteral("新页面")));
                hostLayout->addWidget(fresh);
                fresh->show();
            }
        }
        if (shadeClicked)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            sheet->reject();
        // Closing deletes the sheet, which nulls the guard.
        QTRY_VERIFY(!sheet);
        QVERIFY(window.focusWidget());
        QCOMPARE(UiTest::accessibleNameOf(window.focusWidget()), expected);
    }

    // A sheet or an alert that names a default button opens on it. Return
    // presses the button or link the keyboard was moved to, as Space does;
    // from a field, or on nothing that presses (a check box, which Space
    // ticks), it runs the default. The restore sheet alone binds Return to
    // its undo wherever the keyboard is, 保持注销 included, which Space still
    // presses.
    void returnPressesWhatTheKeyboardIsOn_data()
    {
        // The columns are the dialog to build, the control to Tab to first, the one name expected
        // in the record after Return, and the name expected after Space, if any.
        QTest::addColumn<QString>("dialog");
        // Reached by Tab; empty for where the dialog opens.
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<QString>("returnRuns");
        // Tried after Return when not empty, on a dialog still open.
        QTest::addColumn<QString>("spaceRuns");
        QTest::newRow("restore sheet, as it opens")
            << u"restore sheet"_s << QString() << u"撤销注销并登录"_s << QString();
        // On the keep button, Return still runs the restore action, yet Space presses the keep
        // button; the dialog must still be open for Space.
        QTest::newRow("restore sheet, on 保持注销")
            << u"restore sheet"_s << u"保持注销"_s << u"撤销注销并登录"_s << u"保持注销"_s;
        QTest::newRow("notice sheet, as it opens")
            << u"notice sheet"_s << QString() << u"知道了"_s << QString();
        QTest::newRow("alert, as it opens") << u"alert"_s << QString() << u"结束"_s << QString();
        // On a plain alert button Return presses that button instead of the default.
        QTest::newRow("alert, on 取消") << u"alert"_s << u"取消"_s << u"取消"_s << QString();
        QTest::newRow("alert, on 删除") << u"alert"_s << u"删除"_s << u"删除"_s << QString();
        QTest::newRow("form sheet, from its field")
            << u"form sheet"_s << QString() << u"保存"_s << QString();
        // Return on a check box runs the sheet's default, because the check box does not press.
        QTest::newRow("form sheet, on a check box")
            << u"form sheet"_s << u"同时通知"_s << u"保存"_s << QString();
        // A link presses on Return and again on Space, so its name is recorded twice.
        QTest::newRow("form sheet, on a link")
            << u"form sheet"_s << u"查看说明"_s << u"查看说明"_s << u"查看说明"_s;
        QTest::newRow("form sheet, on 取消")
            << u"form sheet"_s << u"取消"_s << u"取消"_s << QString();
        QTest::newRow("form sheet, on its default")
            << u"form sheet"_s << u"保存"_s << u"保存"_s << QString();
    }

    // Opens the row's dialog over a window, checks where it opens and that a focused button shows
    // its ring, Tabs to the row's control if one is named, then presses Return and optionally
    // Space. It checks exactly which recorded actions ran.
    void returnPressesWhatTheKeyboardIsOn()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, focusOn);
        QFETCH(QString, returnRuns);
        QFETCH(QString, spaceRuns);
        UiTest::Stage window;
        window.resize(700, 720);
        window.showActive();
        // What each control of the dialog ran, by its name.
        QStringList ran;
        // Guarded, because a dialog may be deleted when it closes.
        QPointer<QDialog> open;
        QString opensOn;
        if (dialog == u"restore sheet"_s) {
            DeletionPending pending;
            // A deletion due 36 hours from now, which is 129,600 seconds.
            pending.deletionDue = Clock::now().secondsSince1970() + 36 * 3600;
            pending.ticket = u"T"_s;
            auto *sheet = new RestoreAccountSheet(pending, u"mei.wong"_s, &window);
            connect(sheet, &RestoreAccountSheet::restoreRequested, &window,
                    [&] { ran.append(u"撤销注销并登录"_s); });
            connect(sheet, &RestoreAccountSheet::keepRequested, &window,
                    [&] { ran.append(u"保持注销"_s); });
            sheet->open();
            open = sheet;
            opensOn = u"撤销注销并登录"_s;
        } else if (dialog == u"notice sheet"_s) {
            // The notice's callback runs when it is acknowledged, and it is recorded as the
            // button's name.
            open = new NoticeSheet(
                AppNotice(u"提示"_s, u"已加入团队。"_s), [&] { ran.append(u"知道了"_s); }, &window);
            open->open();
            opensOn = u"知道了"_s;
        } else if (dialog == u"alert"_s) {
            // Builds one recording callback per title; each callback keeps its own copy of the
            // title and a reference to `ran`.
            const auto records = [&ran](const QString &title) {
                return [&ran, title] {
                    ran.append(title);
                };
            };
            open = AppAlert::present(&window,
                                     {u"提前结束预算"_s,
                                      u"确定结束？"_s,
                                      {{u"取消"_s, ButtonRole::cancel, records(u"取消"_s)},
                                       {u"删除"_s, ButtonRole::destructive, records(u"删除"_s)},
                                       {u"结束"_s, ButtonRole::none, records(u"结束"_s)}}});
            // The alert opens on the button with no special role, not on cancel or on the
            // destructive button.
            opensOn = u"结束"_s;
        } else {
            auto *sheet = new Sheet(&window);
            sheet->addTextField(u"备注"_s);
            auto *box = new AppCheckbox(u"同时通知"_s);
            sheet->bodyLayout->addWidget(box);
            auto *link = new TextLink(u"查看说明"_s);
            sheet->bodyLayout->addWidget(link);
            connect(box, &QAbstractButton::toggled, &window, [&] { ran.append(u"同时通知"_s); });
            connect(link, &QAbstractButton::clicked, &window, [&] { ran.append(u"查看说明"_s); });
            connect(sheet, &QDialog::accepted, &window, [&] { ran.append(u"保存"_s); });
            connect(sheet, &QDialog::rejected, &window, [&] { ran.append(u"取消"_s); });
            // Makes save the sheet's default, which Return runs from the field and from the check
            // box.
            setDefaultButton(sheet, findByAccessibleName<AppButton>(sheet, u"保存"_s));
            sheet->open();
            open = sheet;
            // The form sheet opens on its text field, which comes first in the body.
            opensOn = u"备注"_s;
        }
        QTRY_VERIFY(open && open->isVisible());
        QApplication::setActiveWindow(open);
        QTRY_VERIFY(open->isActiveWindow());
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), opensOn);
        // A button it opens on shows its ring, so the keyboard's place is seen.
        if (qobject_cast<PaintedButton *>(QApplication::focusWidget()))
            QVERIFY(showsFocusRing(QApplication::focusWidget()));
        if (!focusOn.isEmpty()) {
            // At most 12 Tabs, so a missing control fails the comparison below instead of looping
            // forever.
            for (int i = 0;
                 i < 12 && UiTest::accessibleNameOf(QApplication::focusWidget()) != focusOn; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), focusOn);
            // Reached by the keyboard, the control shows its focus ring.
            QVERIFY(showsFocusRing(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Polled, because some dialogs run their action only after the key's event returns.
        QTRY_COMPARE(ran, QStringList{returnRuns});
        if (!spaceRuns.isEmpty()) {
            QVERIFY(open && open->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // Not polled: Space must have run its action by the time the key click returns.
            QCOMPARE(ran, (QStringList{returnRuns, spaceRuns}));
        }
        // The guard may be null if Return already closed and deleted the dialog.
        if (open)
            open->close();
    }

    // Every control of a window, a sheet and an alert, disabled while it
    // holds the keyboard, keeps it: Space and Return then run nothing (not
    // the form's default either), Tab goes on from its place, and the
    // control acts again once enabled. Disabled with what holds it (a
    // sheet's whole body while it saves), it takes the keyboard back, its
    // ring as it was, once enabled.
    void everyControlDisabledUnderTheKeyboardKeepsIt_data()
    {
        // Each row builds its own host: a top-level app window with a default button, a form sheet
        // with a default button, or an alert.
        QTest::addColumn<QString>("window");
        QTest::newRow("window") << u"window"_s;
        QTest::newRow("form sheet") << u"form sheet"_s;
        QTest::newRow("alert") << u"alert"_s;
    }
    // For each Tab stop of the host in reading order, the test disables the control under the
    // keyboard in four ways: alone, with its parent, through `DisabledFocus::setPartEnabled`, and
    // by hiding it while resting on its busy part. Each time it checks that no key runs anything
    // and that the focus and ring behave as the comments describe.
    void everyControlDisabledUnderTheKeyboardKeepsIt()
    {
        QFETCH(QString, window);
        UiTest::Stage stage;
        stage.resize(700, 720);
        stage.showActive();
        QStringList ran;
        // Every callback appends to one shared list, so any action run by any key in any round
        // fails the empty checks that follow.
        const auto records = [&ran](const QString &name) {
            return [&ran, name] {
                ran.append(name);
            };
        };
        QPointer<QWidget> shown;
        // The app window is owned here, so it is destroyed when the test returns; the alert and
        // sheet are parented to the stage.
        std::unique_ptr<AppWindow> appWindow;
        if (window == u"window"_s) {
            appWindow = std::make_unique<AppWindow>();
            auto *content = new QWidget;
            auto *layout = new QVBoxLayout(content);
            auto *field = new UniformTextField;
            field->setAccessibleName(u"名称"_s);
            layout->addWidget(new FormField(u"名称"_s, field));
            auto *box = new AppCheckbox(u"记住"_s);
            connect(box, &QAbstractButton::toggled, &stage, records(u"记住"_s));
            layout->addWidget(box);
            for (const QString &name : {u"刷新"_s, u"保存"_s}) {
                auto *button = new AppButton(name);
                connect(button, &QAbstractButton::clicked, &stage, records(name));
                layout->addWidget(button);
            }
            // The default button is set on the content widget, so Return on a disabled control
            // could only reach it through that default.
            setDefaultButton(content, findByAccessibleName<AppButton>(content, u"保存"_s));
            appWindow->setContent(content);
            appWindow->show();
            QApplication::setActiveWindow(appWindow.get());
            shown = appWindow.get();
        } else if (window == u"alert"_s) {
            shown =
                AppAlert::present(&stage, {u"提前结束预算"_s,
                                           u"确定结束？"_s,
                                           {{u"取消"_s, ButtonRole::cancel, records(u"取消"_s)},
                                            {u"结束"_s, ButtonRole::none, records(u"结束"_s)}}});
        } else {
            auto *sheet = new Sheet(&stage);
            sheet->addTextField(u"备注"_s);
            auto *box = new AppCheckbox(u"同时通知"_s);
            sheet->bodyLayout->addWidget(box);
            auto *link = new TextLink(u"查看说明"_s);
            sheet->bodyLayout->addWidget(link);
            connect(box, &QAbstractButton::toggled, &stage, records(u"同时通知"_s));
            connect(link, &QAbstractButton::clicked, &stage, records(u"查看说明"_s));
            connect(sheet, &QDialog::accepted, &stage, records(u"保存"_s));
            connect(sheet, &QDialog::rejected, &stage, records(u"取消"_s));
            setDefaultButton(sheet, findByAccessibleName<AppButton>(sheet, u"保存"_s));
            sheet->open();
            shown = sheet;
        }
        QTRY_VERIFY(shown && shown->isVisible());
        QApplication::setActiveWindow(shown);
        QTRY_VERIFY(shown->isActiveWindow());

        // The controls are collected once, before the loop, so the list is not affected by the
        // widgets that appear while parts are disabled.
        const QList<QWidget *> controls = tabStopsInReadingOrder(shown);
        QVERIFY(controls.size() >= 2);
        for (QWidget *control : controls) {
            const QString name = UiTest::accessibleNameOf(control);
            control->setFocus(Qt::TabFocusReason);
            // Polled, because focusing a control inside a just-activated window can land a little
            // later.
            QTRY_COMPARE(QApplication::focusWidget(), control);
            // Recorded so the ring can be compared after the control is enabled again.
            const bool ringShowed = showsFocusRing(control);
            // The next Tab stop forward from this control, fetched while it is still enabled.
            QWidget *after = adjacentTabStop(shown, control, true);

            control->setEnabled(false);
            // The control keeps the focus even though it is now disabled.
            QVERIFY2(QApplication::focusWidget() == control, qPrintable(name));
            for (const auto key : {Qt::Key_Space, Qt::Key_Return})
                QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY2(ran.isEmpty(), qPrintable(name + u": "_s + ran.join(u", "_s)));
            QVERIFY(shown && shown->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Tab moves on from the disabled control's place to the stop that followed it.
            QVERIFY2(QApplication::focusWidget() == after, qPrintable(name));
            control->setEnabled(true);

            // Disabled with its part: the keyboard rests on nothing that
            // acts, on a stand-in over the control, seen and heard there as
            // the control, unavailable; then it comes back.
            control->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), control);
            // (An alert's buttons stand on the alert itself.)
            QWidget *part = control->parentWidget();
            // Alert buttons sit directly on the alert, and disabling the alert would disable the
            // whole host, so only the first check runs for them.
            if (!part || part == shown)
                continue;
            // How the keyboard shows there, a field's frame included.
            const bool seen = ModalFocus::focusShows(control);
            part->setEnabled(false);
            // Right after the part is disabled, the focus is on nothing, on a no-focus widget, or
            // still on the control. The next check waits for the no-focus widget.
            QVERIFY(!QApplication::focusWidget() ||
                    QApplication::focusWidget()->focusPolicy() == Qt::NoFocus ||
                    QApplication::focusWidget() == control);
            QTRY_VERIFY2(QApplication::focusWidget() &&
                             QApplication::focusWidget()->focusPolicy() == Qt::NoFocus,
                         qPrintable(name));
            {
                QWidget *over = QApplication::focusWidget();
                // The no-focus widget covers exactly the control's rect, both mapped into the
                // host.
                QCOMPARE(QRect(over->mapTo(shown, QPoint()), over->size()),
                         QRect(control->mapTo(shown, QPoint()), control->size()));
                QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(over);
                QVERIFY(heard);
                QCOMPARE(heard->text(QAccessible::Name), name);
                QCOMPARE(heard->role(), QAccessible::queryAccessibleInterface(control)->role());
                // Screen readers hear it as the control's name and role, marked disabled and busy.
                QVERIFY(heard->state().disabled && heard->state().busy);
                QVERIFY2(showsFocusRing(over) == seen, qPrintable(name));
                if (seen) {
                    // One pixel in from the left edge at mid-height falls on the ring, which must
                    // be within 40 of the accent colour.
                    const QColor ring = UiTest::pixelOf(over, QPoint(1, over->height() / 2));
                    QVERIFY2(UiTest::near(ring, Palette::accent(), 40),
                             qPrintable(name + u": "_s + UiTest::describe(ring)));
                }
            }
            for (const auto key : {Qt::Key_Space, Qt::Key_Return})
                QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY2(ran.isEmpty(), qPrintable(name + u": "_s + ran.join(u", "_s)));
            part->setEnabled(true);
            // Re-enabling the part gives the focus straight back to the control.
            QVERIFY2(QApplication::focusWidget() == control, qPrintable(name));
            QCOMPARE(showsFocusRing(control), ringShowed);

            // Disabled with its part as a busy screen does: the control
            // keeps the keyboard itself, heard by name as unavailable.
            DisabledFocus::setPartEnabled(part, false);
            // `setPartEnabled` disables the part while the control itself keeps the focus, unlike
            // a plain `setEnabled` on the parent.
            QVERIFY2(QApplication::focusWidget() == control, qPrintable(name));
            QVERIFY(!control->isEnabled());
            QVERIFY(UiTest::accessibleStateOf(control).disabled);
            // The host reports which part is busy, so the code that ends the busy state can find
            // it.
            QCOMPARE(DisabledFocus::busyPart(shown), part);
            for (const auto key : {Qt::Key_Space, Qt::Key_Return})
                QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY2(ran.isEmpty(), qPrintable(name + u": "_s + ran.join(u", "_s)));
            QCOMPARE(showsFocusRing(control), ringShowed);

            // The change being saved takes the control away: the keyboard
            // rests on a stand-in heard as the busy part, busy, which acts
            // on no key; the page takes over once the part is done.
            bool resumed = false;
            // The control's rect in host coordinates is taken before hiding it, because a hidden
            // widget's place can no longer be checked.
            const QRect stood(control->mapTo(shown, QPoint()), control->size());
            // The callback only flips a flag, which shows that the busy part's end resumed the
            // page.
            DisabledFocus::restOnBusyPart(shown, part, [&resumed] { resumed = true; });
            // Hiding the focused control is what moves the keyboard onto the busy part's widget.
            control->hide();
            QWidget *standIn = QApplication::focusWidget();
            QVERIFY(standIn && standIn != control);
            // Where the control stood, as large, its ring as it showed.
            QCOMPARE(QRect(standIn->mapTo(shown, QPoint()), standIn->size()), stood);
            QCOMPARE(showsFocusRing(standIn), seen);
            QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(standIn);
            QVERIFY(heard);
            // The widget must not be heard as a bare client area, so it has to report a real role.
            QVERIFY(heard->role() != QAccessible::Client);
            QVERIFY(heard->state().busy);
            QVERIFY(!heard->text(QAccessible::Name).isEmpty());
            QCOMPARE(heard->text(QAccessible::Description), u"处理中…"_s);
            for (const auto key : {Qt::Key_Space, Qt::Key_Return})
                QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY2(ran.isEmpty(), qPrintable(name + u": "_s + ran.join(u", "_s)));
            // Ending the busy state re-enables the control and clears the busy part, then runs the
            // resume callback.
            DisabledFocus::setPartEnabled(part, true);
            QVERIFY(control->isEnabled());
            QVERIFY(!DisabledFocus::busyPart(shown));
            QTRY_VERIFY(resumed);
            control->show();
            // The control is shown and refocused so the host is back in its normal state before
            // the next control's round.
            control->setFocus(Qt::TabFocusReason);
        }
        // The app window is destroyed by its owning pointer, so only a dialog needs closing here.
        if (auto *dialog = qobject_cast<QDialog *>(shown.data()))
            dialog->close();
    }

    // A dialog that closes gives the field under it the focus back as it was
    // left: nothing selected, the cursor where it stood, so that the next key
    // goes on typing where the user was, also when it shows the ring.
    void handedBackFocusKeepsTheFieldAsItWas_data()
    {
        // Alerts close by Return or Escape, sheets by Escape or by Return on their confirm button,
        // and file dialogs only by Escape.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("close");
        QTest::newRow("the failure alert, Return") << u"alert"_s << u"return"_s;
        QTest::newRow("the failure alert, Escape") << u"alert"_s << u"escape"_s;
        QTest::newRow("a sheet, Escape") << u"sheet"_s << u"escape"_s;
        QTest::newRow("a sheet, Return on its confirm button") << u"sheet"_s << u"return"_s;
        QTest::newRow("a file dialog, Escape") << u"file dialog"_s << u"escape"_s;
    }

    // A field with typed text and the cursor at position 2 loses the focus to a dialog. After the
    // dialog closes, the field must have the focus back with no selection and the cursor where it
    // was, so typing continues in place.
    void handedBackFocusKeepsTheFieldAsItWas()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, close);
        UiTest::Stage window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new UniformTextField;
        field->setAccessibleName(u"搜索描述"_s);
        column->addWidget(new FormField(u"搜索描述"_s, field));
        column->addWidget(new AppButton(u"之后"_s));
        window.resize(600, 480);
        window.showActive();
        // Focusing by Tab is what makes a line edit select all of its text when it gains the
        // focus, so a restored focus has to avoid that.
        UiTest::tabFocus(field);
        field->insert(u"会议费用报销"_s);
        // Position 2 falls between the second and third characters of the six-character text.
        field->setCursorPosition(2);
        QVERIFY(!field->hasSelectedText());

        // Raised while the member types, as a failed refresh raises its alert.
        QPointer<QDialog> open;
        if (dialog == u"alert"_s) {
            // An alert with no buttons listed; the test needs Return on it to close it all the
            // same.
            open = AppAlert::present(&window, {u"数据操作失败"_s, u"无法连接服务器。"_s, {}});
        } else if (dialog == u"sheet"_s) {
            auto *sheet = new Sheet(&window);
            sheet->open();
            open = sheet;
        } else {
            open =
                FileDialogs::openFiles(&window, {u"选择附件"_s}, false, [](const QStringList &) {});
        }
        QTRY_VERIFY(open && open->isVisible());
        QApplication::setActiveWindow(open);
        QTRY_VERIFY(open->isActiveWindow());
        // The focus must be inside the dialog before the closing key is sent to it.
        QTRY_VERIFY(QApplication::focusWidget() && open->isAncestorOf(QApplication::focusWidget()));
        if (close == u"escape"_s) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            if (dialog == u"sheet"_s)
                UiTest::tabFocus(findVisibleByAccessibleName<AppButton>(open, u"保存"_s));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        // Either deleted or hidden counts as closed.
        QTRY_VERIFY(!open || !open->isVisible());
        // The window is active again (as the window manager makes it).
        window.activateWindow();
        QTRY_VERIFY(field->hasFocus());
        // Whatever the focus's return scheduled has run.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(field->text(), u"会议费用报销"_s);
        QVERIFY2(!field->hasSelectedText(), qPrintable(field->selectedText()));
        QCOMPARE(field->cursorPosition(), 2);
        QTest::keyClicks(QApplication::focusWidget(), u"HK"_s);
        // The two letters land at position 2, between the second and third characters.
        QCOMPARE(field->text(), u"会议HK费用报销"_s);
    }

    // A list given the focus back keeps the row the keyboard was on, and
    // shows it, rather than starting over at its first row as after Tab.
    void handedBackFocusKeepsAListsRow()
    {
        UiTest::Stage window;
        auto *column = new QVBoxLayout(&window);
        auto *list = new Rows;
        auto *model = new QStringListModel({u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s}, list);
        list->setModel(model);
        column->addWidget(list);
        window.resize(600, 480);
        window.showActive();
        // Tab starts the list on its first row, so the two Down presses move it from row 0 to row
        // 2.
        UiTest::tabFocus(list);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);

        QPointer<QDialog> alert =
            AppAlert::present(&window, {u"数据操作失败"_s, u"无法连接服务器。"_s, {}});
        QTRY_VERIFY(alert && alert->isVisible());
        QApplication::setActiveWindow(alert);
        QTRY_VERIFY(alert->isActiveWindow());
        // Return closes the buttonless alert.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!alert || !alert->isVisible());
        window.activateWindow();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->currentIndex().row(), 2);
        // The row that was current is drawn with the keyboard focus, not just selected in the
        // model.
        QVERIFY(list->showsFocus(2));
    }

    // Closed from the keyboard, a sheet, an alert or a file dialog gives the
    // focus back with its ring showing; closed with the pointer, without.
    void returnedFocusShowsAsTheDialogWasClosed_data()
    {
        // Seven rows: Escape for each dialog, plus Return and a click for the sheet and the alert.
        // The file dialog is closed only by Escape.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("ring");
        for (const QString &dialog : {u"sheet"_s, u"alert"_s, u"file dialog"_s}) {
            QTest::newRow(qPrintable(dialog + u", Escape"_s)) << dialog << u"escape"_s << true;
            if (dialog != u"file dialog"_s) {
                QTest::newRow(qPrintable(dialog + u", Return"_s)) << dialog << u"return"_s << true;
                QTest::newRow(qPrintable(dialog + u", clicked"_s)) << dialog << u"click"_s << false;
            }
        }
    }
    // Opens a dialog from a button by the opposite means to how it will be closed, closes it,
    // reactivates the window and checks that the opener's visible ring matches the closing.
    void returnedFocusShowsAsTheDialogWasClosed()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, close);
        QFETCH(bool, ring);
        UiTest::Stage window;
        auto *row = new QHBoxLayout(&window);
        auto *opener = new AppButton(QStringLiteral("打开"));
        row->addWidget(opener);
        row->addWidget(new AppButton(QStringLiteral("之后")));
        window.resize(600, 480);
        window.showActive();
        QPointer<QDialog> open;
        // The dialog is chosen inside the click handler, so it opens from the opener's own press
        // by either means.
        connect(opener, &AppButton::clicked, &window, [&] {
            if (dialog == u"sheet"_s) {
                auto *sheet = new Sheet(&window);
                sheet->addTextField(QStringLiteral("金额"));
                sheet->open();
                open = sheet;
            } else if (dialog == u"alert"_s) {
                open = AppAlert::present(&window, {u"提前结束预算"_s,
                                                   u"确定结束？"_s,
                                                   {{u"取消"_s, ButtonRole::cancel, {}},
                                                    {u"结束"_s, ButtonRole::none, {}}}});
            } else {
                open = FileDialogs::openFiles(&window, {u"选择附件"_s}, false,
                                              [](const QStringList &) {});
            }
        });
        // Opened the other way, so that what shows is the closing's doing.
        if (ring) {
            // A mouse open leaves no ring, so a ring after a keyboard close can only come from the
            // closing.
            QTest::mouseClick(opener, Qt::LeftButton);
        } else {
            // A keyboard open leaves a ring, so its absence after a click close can only come from
            // the closing.
            UiTest::tabFocus(opener);
            QVERIFY(opener->hasVisibleFocus());
            QTest::keyClick(opener, Qt::Key_Space);
        }
        QTRY_VERIFY(open && open->isVisible());
        QApplication::setActiveWindow(open);
        QTRY_VERIFY(open->isActiveWindow());
        QTRY_VERIFY(open->focusWidget());

        QWidget *inside = open->focusWidget();
        if (close == u"escape"_s) {
            QTest::keyClick(inside, Qt::Key_Escape);
        } else {
            // The sheet's confirm is its save button; the alert's is the button with no special
            // role.
            const QString confirm = dialog == u"sheet"_s ? u"保存"_s : u"结束"_s;
            auto *button = findVisibleByAccessibleName<QAbstractButton>(open, confirm);
            QVERIFY(button);
            if (close == u"return"_s) {
                UiTest::tabFocus(button);
                QTest::keyClick(button, Qt::Key_Return);
            } else {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        QTRY_VERIFY(!open || !open->isVisible());
        // The window is active again (as the window manager makes it).
        window.activateWindow();
        QTRY_VERIFY(opener->hasFocus());
        // Polled, because the ring may be decided after the focus itself returns.
        QTRY_COMPARE(opener->hasVisibleFocus(), ring);
    }

    // Checks that the whole row of a check box, text included, toggles it and keeps its symbol,
    // selection and accessible state in step, and that a disabled box ignores clicks and draws
    // faded.
    void checkboxTogglesAnywhereOnItsRow()
    {
        auto *box =
            new AppCheckbox(QStringLiteral("同时通知预算管理员，并在邮件中附上本次修改的摘要"));
        // The 260-point width forces the long label onto at least two lines.
        Window window(box, {260, 120});
        window.showActive();
        QCOMPARE(UiTest::accessibleRoleOf(box), QAccessible::CheckBox);
        QVERIFY(!box->isChecked());
        QCOMPARE(box->indicator()->symbol(), QStringLiteral("square"));
        QCOMPARE(box->indicator()->color(), Palette::accent());
        QVERIFY(box->label()->height() >= 2 * box->label()->lineHeight());

        // On the text, far from the square.
        const QPoint onText = box->label()->geometry().center();
        // The label's centre is far from the square, so this proves the text area is part of the
        // click target.
        QTest::mouseClick(box, Qt::LeftButton, {}, onText);
        QVERIFY(box->isChecked());
        QCOMPARE(box->indicator()->symbol(), QStringLiteral("checkmark.square.fill"));
        QVERIFY(box->isSelected());
        QVERIFY(UiTest::accessibleStateOf(box).checked);

        QTest::mouseClick(box, Qt::LeftButton, {}, box->indicator()->geometry().center());
        QVERIFY(!box->isChecked());
        QVERIFY(!box->isSelected());

        box->setEnabled(false);
        QTest::mouseClick(box, Qt::LeftButton, {}, onText);
        QVERIFY(!box->isChecked());
        // The disabled box is drawn at 0.45 opacity through an enabled graphics effect.
        QCOMPARE(box->drawnOpacity(), 0.45);
        QVERIFY(box->graphicsEffect() && box->graphicsEffect()->isEnabled());
    }

    // Sized to its label (as a form aligns it), the row leaves room between
    // the label's last glyph and the focus ring on its edge.
    void checkboxRingClearsItsLabel()
    {
        // Builds a check box sized to its label in a left-aligned column and checks that the focus
        // ring's inner edge clears the label's text by at least 3 points.
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // The second argument `true` is passed through as the box's constructor option.
        auto *box = new AppCheckbox(QStringLiteral("接收重要动态的邮件提醒"), true);
        column->addWidget(box, 0, Qt::AlignLeft);
        Window window(content);
        window.showActive();
        UiTest::tabFocus(box);
        QVERIFY(box->hasVisibleFocus());
        // The ring's inner edge is the box width minus the ring width: for example a 200-wide box
        // with a 2-point ring gives 198.
        const int ringInside = box->width() - int(InteractiveSurface::metrics().focusBorderWidth);
        // The text ends at the label's left plus its preferred width: with a label at 30 and a
        // 160-point hint, 190, which leaves a gap of 8.
        const int textEnd = box->label()->geometry().left() + box->label()->sizeHint().width();
        QVERIFY2(ringInside - textEnd >= 3, qPrintable(QString::number(ringInside - textEnd)));
    }

    // The mixed symbol wins whenever mixed is set, even when the box is also selected.
    void indicatorShowsMixedBeforeSelected_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("neither") << false << false << QStringLiteral("square");
        QTest::newRow("selected") << true << false << QStringLiteral("checkmark.square.fill");
        QTest::newRow("mixed") << false << true << QStringLiteral("minus.square.fill");
        QTest::newRow("both") << true << true << QStringLiteral("minus.square.fill");
    }
    // The indicator reports the expected symbol for its state, keeps a fixed 24 by 24 size, takes
    // the colour it is given and is invisible to accessibility, since its row carries the meaning.
    void indicatorShowsMixedBeforeSelected()
    {
        QFETCH(bool, selected);
        QFETCH(bool, mixed);
        QFETCH(QString, symbol);
        MemberSelectionIndicator indicator(selected, mixed, systemRedColor());
        QCOMPARE(indicator.symbol(), symbol);
        QCOMPARE(indicator.size(), QSize(24, 24));
        QCOMPARE(indicator.color(), Palette::systemRed());
        QVERIFY(UiTest::accessibleStateOf(&indicator).invisible);
    }

    // Accessories narrower and wider than 100 points must both end up in a slot exactly 100 wide.
    void permissionRowGivesTheAccessoryExactly100Points_data()
    {
        QTest::addColumn<int>("accessoryWidth");
        QTest::newRow("narrow accessory") << 24;
        QTest::newRow("wide accessory") << 300;
    }
    // Checks the permission row's fixed accessory slot, its right-aligned accessory and minimum
    // height, and the names it shows. The display name capitalizes each word of the first and last
    // names, the username is prefixed with @, and the avatar is named after the display name.
    void permissionRowGivesTheAccessoryExactly100Points()
    {
        QFETCH(int, accessoryWidth);
        PayeeProfile member;
        member.firstName = QStringLiteral("mei ling");
        member.lastName = QStringLiteral("WONG");
        member.username = QStringLiteral("meiling.wong");
        auto *accessory = new QWidget;
        // A minimum of 24 for the narrow case and 100 for the wide one, so the slot can never be
        // met by shrinking the accessory below 100.
        accessory->setMinimumWidth(std::min(accessoryWidth, 100));
        // The wide accessory starts at 300, so the row has to shrink it to fit the slot.
        accessory->resize(accessoryWidth, 20);
        accessory->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new MemberPermissionRow(member, accessory);
        Window window(row);
        window.showActive();

        QCOMPARE(row->accessorySlot()->width(), 100);
        QVERIFY(accessory->width() <= 100);
        // The accessory's right edge lines up with the row's right edge.
        QCOMPARE(accessory->mapTo(row, QPoint(accessory->width(), 0)).x(), row->width());
        QVERIFY(row->height() >= 48);
        QVERIFY(findVisibleByAccessibleName(row, QStringLiteral("Mei Ling Wong")));
        QVERIFY(findVisibleByAccessibleName(row, QStringLiteral("@meiling.wong")));
        QVERIFY(findVisibleByAccessibleName(row, QStringLiteral("Mei Ling Wong 的头像")));
    }

    // Checks that a collapsed section opens and closes on a click anywhere on its header, with its
    // chevron and accessible value following the state.
    void collapsibleSectionOpensFromItsHeader()
    {
        auto *content = new QLabel(QStringLiteral("隐藏的内容"));
        content->setAccessibleName(QStringLiteral("隐藏的内容"));
        // `false` starts the section collapsed, so the content is hidden on show.
        auto *section = new CollapsibleSection(QStringLiteral("高级设置"), false, content);
        Window window(section);
        window.showActive();

        auto *header =
            findVisibleByAccessibleName<CollapsibleHeader>(&window, QStringLiteral("高级设置"));
        QVERIFY(header);
        QVERIFY(!content->isVisible());
        QCOMPARE(header->chevron()->symbol(), QStringLiteral("chevron.down"));
        QCOMPARE(UiTest::accessibleValueOf(header), QStringLiteral("已收起"));

        // Anywhere on the header, the empty middle included.
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
        QVERIFY(content->isVisible());
        QCOMPARE(header->chevron()->symbol(), QStringLiteral("chevron.up"));
        QCOMPARE(UiTest::accessibleValueOf(header), QStringLiteral("已展开"));

        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
        QVERIFY(!content->isVisible());
        QCOMPARE(UiTest::accessibleValueOf(header), QStringLiteral("已收起"));
    }

    // With motion on, collapsing keeps the content visible while an opacity effect fades it, then
    // hides it and removes the effect.
    void collapsingFadesBeforeHiding()
    {
        // `cleanup()` turns reduced motion back on after this test.
        Animations::setReducedMotion(false);
        auto *content = new QLabel(QStringLiteral("内容"));
        // `true` starts the section expanded, so the collapse has something to fade.
        auto *section = new CollapsibleSection(QStringLiteral("高级设置"), true, content);
        Window window(section);
        window.showActive();
        section->setExpanded(false);
        // Still there while it fades, gone once faded.
        QVERIFY(content->isVisible());
        QTRY_VERIFY(qobject_cast<QGraphicsOpacityEffect *>(content->graphicsEffect()));
        QTRY_VERIFY(!content->isVisible());
        // The effect is removed once the fade ends, so the content is drawn normally the next time
        // it is shown.
        QVERIFY(!content->graphicsEffect());
    }

    // The column is the window width capped at 1200 and centred: at 1600 wide there are (1600 -
    // 1200) / 2 = 200 points on each side, while at 800 the column fills the window from x 0.
    void scrollablePageColumnIsAtMost1200Wide_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<int>("columnX");
        QTest::newRow("wide window") << 1600 << 1200 << 200;
        QTest::newRow("narrow window") << 800 << 800 << 0;
    }
    // The page fills the window with no margins, so the column's width and x follow directly from
    // the window width.
    void scrollablePageColumnIsAtMost1200Wide()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columnWidth);
        QFETCH(int, columnX);
        auto *page = new ScrollablePage;
        auto *content = new QWidget;
        content->setMinimumHeight(40);
        page->addWidget(content);
        UiTest::Stage window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window.resize(windowWidth, 300);
        window.showActive();
        UiTest::layOut();

        QCOMPARE(page->column()->width(), columnWidth);
        QCOMPARE(page->column()->x(), columnX);
        const ScrollablePageMetrics &m = ScrollablePage::metrics();
        // Content sits `padding` in from the column's top-left and is narrower than the column by
        // two paddings.
        QCOMPARE(content->mapTo(page->column(), QPoint()), QPoint(m.padding, m.padding));
        QCOMPARE(content->width(), columnWidth - 2 * m.padding);
    }

    // Checks that a drill-down shows either its root or one detail page, builds a detail once per
    // distinct destination, replaces and deletes the old detail when the destination changes, and
    // restores the root with its scroll position intact.
    void drillDownShowsOneLayerAndKeepsTheRootsState()
    {
        QStringList built;
        auto *pages =
            new DrillDownPages(tallContent(2000), [&](const QVariant &destination) -> QWidget * {
                built.append(destination.toString());
                auto *detail = new QLabel(destination.toString());
                detail->setAccessibleName(destination.toString());
                return detail;
            });
        UiTest::Stage window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pages);
        window.resize(600, 400);
        window.showActive();
        UiTest::layOut();

        ScrollablePage *root = pages->rootPage();
        QVERIFY(root->isVisible());
        QVERIFY(!pages->detailPage());
        // The root is scrolled to 700 on its 2000-point content, to check later that returning
        // keeps the offset.
        root->verticalScrollBar()->setValue(700);

        pages->setDestination(QStringLiteral("预算甲"));
        QVERIFY(pages->detailPage());
        QVERIFY(findVisibleByAccessibleName(&window, QStringLiteral("预算甲")));
        // Without a fade the list is hidden at once, which keeps it from
        // clicks and focus; it is not disabled on the way.
        QVERIFY(!root->isVisible());
        QVERIFY(root->isHidden());
        QVERIFY(!findVisibleByAccessibleName(&window, QStringLiteral("根页面内容")));

        QPointer<ScrollablePage> first = pages->detailPage();
        // Setting the same destination again reuses the detail page without building it anew.
        pages->setDestination(QStringLiteral("预算甲"));
        QCOMPARE(pages->detailPage(), first.data());
        pages->setDestination(QStringLiteral("预算乙"));
        QVERIFY(pages->detailPage() != first);
        QVERIFY(findVisibleByAccessibleName(&window, QStringLiteral("预算乙")));
        QVERIFY(!findVisibleByAccessibleName(&window, QStringLiteral("预算甲")));
        // The replaced detail is deleted later rather than at once, so the guard is polled.
        QTRY_VERIFY(!first);
        // Only two builds for three calls, because the repeated destination reused its page.
        QCOMPARE(built, (QStringList{QStringLiteral("预算甲"), QStringLiteral("预算乙")}));

        // `std::nullopt` means no destination, which drops the detail and shows the root again.
        pages->setDestination(std::nullopt);
        QVERIFY(!pages->detailPage());
        QVERIFY(root->isVisible());
        QVERIFY(root->isEnabled());
        QCOMPARE(root->verticalScrollBar()->value(), 700);
    }

    // With motion on, the root is disabled the moment a destination is set, while the detail is
    // already visible. The root hides after the fade and the detail is left without an opacity
    // effect.
    void drillDownRootTurnsInertAtOnceWhileFading()
    {
        Animations::setReducedMotion(false);
        auto *pages = new DrillDownPages(tallContent(100), [](const QVariant &) -> QWidget * {
            return new QLabel(QStringLiteral("详情"));
        });
        UiTest::Stage window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pages);
        window.resize(500, 300);
        window.showActive();

        pages->setDestination(1);
        QVERIFY(!pages->rootPage()->isEnabled());
        QVERIFY(pages->detailPage()->isVisible());
        // The root stays visible during the fade and is hidden only when it ends.
        QTRY_VERIFY(!pages->rootPage()->isVisible());
        QVERIFY(!pages->detailPage()->graphicsEffect());
    }

    // The page a drill-down leaves is out of use at once, yet it fades out
    // looking as it did at rest: its cards, buttons, links and check boxes
    // do not turn to their disabled look on the way. A control disabled on
    // its own keeps its disabled look; a page in a disabled window looks
    // disabled.
    void drillDownPageLeavingKeepsItsLook_data()
    {
        QTest::addColumn<bool>("holderDisabled");
        QTest::newRow("in use") << false;
        QTest::newRow("holder disabled") << true;
    }
    // Grabs a card, a button, a link, an enabled and a disabled check box at rest, starts a
    // drill-down on a manual clock and, 90 ms in, checks that each one still draws exactly as at
    // rest although its page is disabled. Opacity follows only real disabling: the holder's or the
    // control's own.
    void drillDownPageLeavingKeepsItsLook()
    {
        QFETCH(bool, holderDisabled);
        Animations::setReducedMotion(false);
        // The manual clock lets the test stop the fade at an exact point; the scope guard turns it
        // off again even if a check fails early.
        Animations::setManualClock(true);
        const auto restore = qScopeGuard([] { Animations::setManualClock(false); });
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // A card surface with a 12-point radius and `true` as its option, holding a `CardFace` so
        // there is painted content to compare.
        auto *card = new InteractiveSurface(12, true);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->addWidget(new CardFace);
        column->addWidget(card);
        auto *button = new AppButton(u"新建"_s);
        column->addWidget(button, 0, Qt::AlignLeft);
        auto *link = new TextLink(u"查看全部"_s);
        column->addWidget(link, 0, Qt::AlignLeft);
        auto *box = new AppCheckbox(u"只看待办"_s);
        column->addWidget(box);
        auto *offBox = new AppCheckbox(u"已停用"_s);
        offBox->setEnabled(false);
        column->addWidget(offBox);
        auto *pages = new DrillDownPages(
            content, [](const QVariant &) -> QWidget * { return new QLabel(u"详情"_s); });
        UiTest::Stage window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pages);
        window.resize(500, 400);
        window.showActive();
        if (holderDisabled)
            pages->setEnabled(false);
        UiTest::layOut();
        const QList<QWidget *> controls = {card, button, link, box, offBox};
        QList<QImage> atRest;
        for (QWidget *control : controls)
            atRest.append(UiTest::grab(control));

        pages->setDestination(1);
        // 90 ms into the fade, the root page is disabled yet still visible.
        Animations::advanceClock(90);
        QVERIFY(!pages->rootPage()->isEnabled());
        QVERIFY(pages->rootPage()->isVisible());
        QVERIFY(!card->isEnabled());
        // Each control's grab must match its at-rest image pixel for pixel; the class name tells
        // which one differs.
        for (qsizetype i = 0; i < controls.size(); ++i)
            QVERIFY2(UiTest::grab(controls.at(i)) == atRest.at(i),
                     qPrintable(controls.at(i)->metaObject()->className()));
        // The card fades to 0.45 only when the holder itself is disabled, not because its page is
        // leaving.
        QCOMPARE(card->drawnOpacity(), holderDisabled ? 0.45 : 1.0);
        QCOMPARE(offBox->drawnOpacity(), 0.45);

        // Back at the root, everything is in use again.
        pages->setDestination(std::nullopt);
        // 200 ms is enough for the return to finish on the manual clock.
        Animations::advanceClock(200);
        // The card is back in use unless the holder is still disabled.
        QVERIFY(card->isEnabled() != holderDisabled);
        QCOMPARE(card->drawnOpacity(), holderDisabled ? 0.45 : 1.0);
    }

    // The card under the pointer when its page starts to leave (the one
    // just clicked) is drawn like its neighbour while the page fades.
    void drillDownCardUnderThePointerStaysDrawnWhileLeaving()
    {
        // Two cards side by side; the second is hovered until its shadow shows. A drill-down then
        // starts, and 60 ms into the fade the title-mark pixels of the two cards must match within
        // 12, so the hovered card is drawn without its hover look.
        Animations::setReducedMotion(false);
        Animations::setManualClock(true);
        const auto restore = qScopeGuard([] { Animations::setManualClock(false); });
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        QList<InteractiveSurface *> cards;
        for (int i = 0; i < 2; ++i) {
            auto *card = new InteractiveSurface(12, true);
            auto *cardLayout = new QVBoxLayout(card);
            // Zero margins place the face at the card's origin, so `titleMark()` maps to the same
            // spot in both cards.
            cardLayout->setContentsMargins(0, 0, 0, 0);
            cardLayout->addWidget(new CardFace);
            row->addWidget(card);
            cards.append(card);
        }
        auto *pages =
            new DrillDownPages(content, [](const QVariant &) -> QWidget * { return new QWidget; });
        UiTest::Stage window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pages);
        window.resize(500, 300);
        window.showActive();
        UiTest::hover(cards.at(1), QPoint(30, 30));
        // 200 ms lets the hover animation finish, so the shadow is fully up before the page
        // leaves.
        Animations::advanceClock(200);
        QVERIFY(cards.at(1)->shadowOpacity() > 0);

        pages->setDestination(1);
        Animations::advanceClock(60);
        // One grab of the whole window, so both pixels come from the same frame.
        const QImage shot = UiTest::grab(&window);
        const QPoint onTitle = CardFace::titleMark();
        const QColor neighbour = shot.pixelColor(cards.at(0)->mapTo(&window, onTitle));
        const QColor hovered = shot.pixelColor(cards.at(1)->mapTo(&window, onTitle));
        // A tolerance of 12 allows for antialiasing while still catching a hover tint or shadow
        // left on the card.
        QVERIFY2(UiTest::near(hovered, neighbour, 12),
                 qPrintable(UiTest::describe(hovered) + " vs " + UiTest::describe(neighbour)));
    }
};

// Runs the test class with a full `QApplication`, which the widgets need.
QTEST_MAIN(TestSheetScaffolding)
#include "tst_SheetScaffolding.moc"
