/*
 * Tests AppButton's drawn look and behaviour. expectedLook rebuilds the colour table from the
 * palette, and fillsAndBordersFollowTheTable drives 2 schemes × 4 variants × 7 states, 56 rows,
 * with real input through enter(). It grabs the stage and compares two pixels with the expected
 * colours composited over the page, and leave() then undoes the input. Other tests cover the
 * keyboard focus ring found by ringOf, the accessibility interface, sizes, keyboard and mouse
 * activation, and hover easing on the manual clock. gallery reuses configure, enter and leave to
 * paint every kind in every state into one sheet per scheme.
 */
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/UiTestSupport.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using Scheme = Appearance::Scheme;
using UiTest::over;

namespace {
// The seven states a test puts a button in; disabledHovered checks that hover changes nothing
// while the button is disabled.
enum class State { rest, hovered, pressed, focused, focusedHovered, disabled, disabledHovered };
// Sets the row order of the table test and the column order of the gallery sheet.
const QList<State> allStates = {State::rest,           State::hovered,        State::pressed,
                                State::focused,        State::focusedHovered, State::disabled,
                                State::disabledHovered};

// Names used in row tags and as gallery column headers.
QString stateName(State state)
{
    switch (state) {
    case State::rest:
        return QStringLiteral("rest");
    case State::hovered:
        return QStringLiteral("hover");
    case State::pressed:
        return QStringLiteral("pressed");
    case State::focused:
        return QStringLiteral("focused");
    case State::focusedHovered:
        return QStringLiteral("focused+hover");
    case State::disabled:
        return QStringLiteral("disabled");
    case State::disabledHovered:
        return QStringLiteral("disabled+hover");
    }
    return {};
}

// A kind of button as a screen makes it: one of the three kinds, or a
// destructive button that was given the secondary kind.
enum class Variant { primary, secondary, danger, destructiveSecondary };

// Names used in row tags; the destructive variant is tagged by its role.
QString variantName(Variant variant)
{
    switch (variant) {
    case Variant::primary:
        return QStringLiteral("primary");
    case Variant::secondary:
        return QStringLiteral("secondary");
    case Variant::danger:
        return QStringLiteral("danger");
    case Variant::destructiveSecondary:
        return QStringLiteral("destructive role");
    }
    return {};
}

// The ring drawn around a button for keyboard focus, while it shows: on the
// button's parent, or on an ancestor where the parent is too tight for it.
QWidget *ringOf(AppButton *button)
{
    // Searches the whole window, since the ring may sit on an ancestor rather than the button's
    // parent. Returns the first visible ring, or null when none shows.
    for (QWidget *child :
         button->window()->findChildren<QWidget *>(QStringLiteral("appButtonFocusRing"))) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

// Sets the kind for a variant. The destructive variant is the secondary kind with the destructive
// role, which destructiveRoleDrawsAsDanger expects to draw as danger.
void configure(AppButton *button, Variant variant)
{
    switch (variant) {
    case Variant::primary:
        button->setKind(AppButtonKind::primary);
        break;
    case Variant::secondary:
        button->setKind(AppButtonKind::secondary);
        break;
    case Variant::danger:
        button->setKind(AppButtonKind::danger);
        break;
    case Variant::destructiveSecondary:
        button->setKind(AppButtonKind::secondary);
        button->setRole(ButtonRole::destructive);
        break;
    }
}

// The colours the button table gives, worked out here from the palette.
struct Expected {
    QColor fill;
    QColor border;
    // Opacity of the whole button; only the disabled states lower it, to 0.4.
    qreal opacity = 1;
};

// Derives the fill and border for one variant, state and scheme. Primary uses a fixed fill per
// scheme, darkened on hover and press, with no border. Danger and the destructive variant tint
// system red over the surface, and secondary tints the accent. Focus keeps the state's fill with a
// full accent border, and disabled keeps the rest look at 0.4 opacity, hovered or not.
Expected expectedLook(Variant variant, State state, Scheme scheme)
{
    const QColor accent = Palette::color(PaletteRole::accent, scheme);
    const QColor surface = Palette::color(PaletteRole::surface, scheme);
    const QColor red = Palette::systemRed(scheme);
    const bool danger = variant == Variant::danger || variant == Variant::destructiveSecondary;
    // Returns the colour with its alpha replaced, so alpha(red, 0.07) is system red at 7%.
    auto alpha = [](QColor c, qreal a) {
        c.setAlphaF(float(a));
        return c;
    };
    // Moves each channel by d and clamps it to 0..1. The light primary fill (0.24, 0.34, 0.48)
    // shifted by -0.05 for hover gives (0.19, 0.29, 0.43).
    auto shifted = [](const QColor &c, qreal d) {
        return QColor::fromRgbF(float(qBound(0.0, c.redF() + d, 1.0)),
                                float(qBound(0.0, c.greenF() + d, 1.0)),
                                float(qBound(0.0, c.blueF() + d, 1.0)));
    };

    QColor restFill, hoverFill, pressFill, restBorder, activeBorder;
    if (variant == Variant::primary) {
        // The primary fill is a fixed colour per scheme, not the palette accent used by the other
        // variants.
        const QColor fill = scheme == Scheme::dark ? QColor::fromRgbF(0.29f, 0.44f, 0.63f)
                                                   : QColor::fromRgbF(0.24f, 0.34f, 0.48f);
        restFill = fill;
        hoverFill = shifted(fill, -0.05);
        pressFill = shifted(fill, -0.1);
        // Transparent, so the sampled border pixel of a primary button shows its fill.
        restBorder = activeBorder = QColor(0, 0, 0, 0);
    } else if (danger) {
        restFill = surface;
        hoverFill = alpha(red, 0.07);
        pressFill = alpha(red, 0.14);
        restBorder = alpha(red, 0.25);
        activeBorder = alpha(red, 0.6);
    } else {
        restFill = surface;
        hoverFill = alpha(accent, 0.09);
        pressFill = alpha(accent, 0.16);
        restBorder = Palette::color(PaletteRole::border, scheme);
        activeBorder = alpha(accent, 0.6);
    }

    switch (state) {
    case State::rest:
        // Hovered and pressed share the stronger border; only the rest state keeps the plain one.
        return {restFill, restBorder};
    case State::hovered:
        return {hoverFill, activeBorder};
    case State::pressed:
        return {pressFill, activeBorder};
    // Focus overrides the border but not the fill: focused shows the rest fill and focused with
    // hover the hover fill, both with the full accent border.
    case State::focused:
        return {restFill, accent};
    case State::focusedHovered:
        return {hoverFill, accent};
    case State::disabled:
    // Both disabled states share one look, so the hover sent in disabledHovered must leave no
    // trace.
    case State::disabledHovered:
        return {restFill, restBorder, 0.4};
    }
    return {};
}

// Scales the existing alpha, so a border at 25% alpha on a disabled button with opacity 0.4 ends
// at 10%.
QColor faded(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// Puts `button` (shown on `stage`) into `state` with real input.
void enter(UiTest::Stage &stage, AppButton *button, State state)
{
    // The button is disabled first, so the disabled states receive their hover only after input is
    // refused.
    button->setEnabled(state != State::disabled && state != State::disabledHovered);
    // Pressed counts as hovered, so the pointer is over the button before the press arrives.
    const bool hovered = state == State::hovered || state == State::pressed ||
                         state == State::focusedHovered || state == State::disabledHovered;
    if (state == State::focused || state == State::focusedHovered)
        UiTest::tabFocus(button);
    // All other states move the pointer off the stage, so no hover is carried over from earlier
    // input.
    if (hovered)
        UiTest::hover(button);
    else
        UiTest::unhover(&stage);
    // The press at the centre is not released here; leave() releases it after the grab.
    if (state == State::pressed)
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
}

// Undoes enter(): releases a press, drops focus, re-enables the button and moves the pointer away,
// so the button is left at rest.
void leave(UiTest::Stage &stage, AppButton *button, State state)
{
    if (state == State::pressed)
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    button->clearFocus();
    button->setEnabled(true);
    UiTest::unhover(&stage);
}
} // namespace

class TestAppButton : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setReducedMotion(true); }
    void cleanup()
    {
        Appearance::setOverride(std::nullopt);
        Animations::setReducedMotion(true);
    }

    // 2 schemes × 4 variants × 7 states give 56 rows, tagged for example "dark danger hover".
    void fillsAndBordersFollowTheTable_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("state");
        for (Scheme scheme : {Scheme::light, Scheme::dark}) {
            for (Variant variant : {Variant::primary, Variant::secondary, Variant::danger,
                                    Variant::destructiveSecondary}) {
                for (State state : allStates) {
                    const QString tag = QStringLiteral("%1 %2 %3")
                                            .arg(scheme == Scheme::dark ? "dark" : "light",
                                                 variantName(variant), stateName(state));
                    QTest::newRow(qPrintable(tag)) << int(scheme) << int(variant) << int(state);
                }
            }
        }
    }
    void fillsAndBordersFollowTheTable()
    {
        QFETCH(int, scheme);
        QFETCH(int, variant);
        QFETCH(int, state);
        Appearance::setOverride(Scheme(scheme));

        UiTest::Stage stage;
        auto *button = new AppButton(QStringLiteral("保存"), &stage);
        configure(button, Variant(variant));
        button->move(12, 12);
        stage.showActive();
        enter(stage, button, State(state));

        const Expected expected = expectedLook(Variant(variant), State(state), Scheme(scheme));
        const QColor page = Palette::color(PaletteRole::background, Scheme(scheme));
        // The fill is faded by the button's opacity and laid over the page. The border is faded
        // the same way and laid over that fill pixel, as the sampled edge pixel is expected to
        // show the border on top of the fill.
        const QColor fillPixel = over(faded(expected.fill, expected.opacity), page);
        const QColor borderPixel = over(faded(expected.border, expected.opacity), fillPixel);

        const QImage shot = UiTest::grab(&stage);
        const QPoint origin = button->pos();
        // Just inside the top edge, clear of the label, and on the top edge itself.
        const QColor fillSeen = shot.pixelColor(origin + QPoint(button->width() / 2, 4));
        const QColor borderSeen = shot.pixelColor(origin + QPoint(button->width() / 2, 0));
        // Input is undone before the checks, since a failing QVERIFY2 returns from the test at
        // once and would skip it.
        leave(stage, button, State(state));

        QVERIFY2(UiTest::near(fillSeen, fillPixel),
                 qPrintable(QStringLiteral("fill %1, expected %2")
                                .arg(UiTest::describe(fillSeen), UiTest::describe(fillPixel))));
        QVERIFY2(UiTest::near(borderSeen, borderPixel),
                 qPrintable(QStringLiteral("border %1, expected %2")
                                .arg(UiTest::describe(borderSeen), UiTest::describe(borderPixel))));
    }

    void destructiveRoleDrawsAsDanger()
    {
        // Built off screen, since only the effective kind and the text colour are checked. The
        // destructive role turns a secondary button into danger with system red text, and the
        // cancel role leaves it secondary with primary text. A primary button's text is white.
        AppButton button(QStringLiteral("删除"), {AppButtonKind::secondary, false});
        button.setRole(ButtonRole::destructive);
        QCOMPARE(button.effectiveKind(), AppButtonKind::danger);
        QCOMPARE(button.textColor(), Palette::systemRed());
        button.setRole(ButtonRole::cancel);
        QCOMPARE(button.effectiveKind(), AppButtonKind::secondary);
        QCOMPARE(button.textColor(), Palette::primaryText());
        AppButton primary(QStringLiteral("确定"), {AppButtonKind::primary, false});
        QCOMPARE(primary.textColor(), QColor(Qt::white));
    }

    void disabledButtonShowsNoHoverAndDefaultPointer()
    {
        UiTest::Stage stage;
        auto *button = new AppButton(QStringLiteral("提交"), &stage);
        button->move(12, 12);
        stage.showActive();
        // The rest fill is read from the button before any input, so later checks compare against
        // the button's own rest colour.
        const QColor rest = button->fillColor();
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);

        UiTest::hover(button);
        QVERIFY(button->isActive());
        QVERIFY(button->fillColor() != rest);

        // Disabling while hovered must restore the rest fill and plain border, drop the
        // pointing-hand cursor, and turn isActive off.
        button->setEnabled(false);
        QVERIFY(!button->isActive());
        QCOMPARE(button->fillColor(), rest);
        QCOMPARE(button->borderColor(), Palette::border());
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);

        // Pressing a disabled button changes nothing and clicks nothing.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(button->fillColor(), rest);
        QCOMPARE(clicked.count(), 0);

        // Still under the pointer when enabled again: the hover look returns.
        button->setEnabled(true);
        QVERIFY(button->isActive());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }

    void focusBorderBeatsHover()
    {
        UiTest::Stage stage;
        // Hover alone gives the accent at 0.6 on the border. Tab focus raises it to the full
        // accent, and a press while focused keeps it.
        auto *button = new AppButton(QStringLiteral("取消"), &stage);
        button->move(12, 12);
        stage.showActive();
        UiTest::hover(button);
        QCOMPARE(button->borderColor(), Palette::tint(PaletteRole::accent, 0.6));
        UiTest::tabFocus(button);
        QCOMPARE(button->borderColor(), Palette::accent());
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(button->borderColor(), Palette::accent());
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Keyboard focus shows as a ring outside the button too, as it must where
    // the focus border has the fill's colour (a light primary button); focus
    // given by a click or by the program shows none.
    void keyboardFocusRingsTheButtonFromOutside_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<int>("variant");
        for (Scheme scheme : {Scheme::light, Scheme::dark}) {
            for (Variant variant : {Variant::primary, Variant::secondary, Variant::danger}) {
                const QString tag = QStringLiteral("%1 %2").arg(
                    scheme == Scheme::dark ? "dark" : "light", variantName(variant));
                QTest::newRow(qPrintable(tag)) << int(scheme) << int(variant);
            }
        }
    }
    // Samples 3 pixels left of the left edge and 2 below the bottom. They show the page colour
    // before focus and something else while the tab-focus ring shows, also after the button moves.
    // They show the page colour again once focus arrives by mouse.
    void keyboardFocusRingsTheButtonFromOutside()
    {
        QFETCH(int, scheme);
        QFETCH(int, variant);
        Appearance::setOverride(Scheme(scheme));
        UiTest::Stage stage;
        auto *button = new AppButton(QStringLiteral("保存"), &stage);
        configure(button, Variant(variant));
        button->move(20, 20);
        stage.showActive();
        const QColor page = Palette::color(PaletteRole::background, Scheme(scheme));
        // Two points out from the middle of the left edge and of the bottom.
        const auto outside = [&] {
            const QImage shot = UiTest::grab(&stage);
            const QPoint origin = button->pos();
            return QList<QColor>{
                shot.pixelColor(origin + QPoint(-3, button->height() / 2)),
                shot.pixelColor(origin + QPoint(button->width() / 2, button->height() + 2))};
        };
        for (const QColor &seen : outside())
            QVERIFY(UiTest::near(seen, page));

        UiTest::tabFocus(button);
        QVERIFY(ringOf(button));
        for (const QColor &seen : outside())
            QVERIFY2(!UiTest::near(seen, page), qPrintable(UiTest::describe(seen)));

        // It follows the button.
        button->move(60, 30);
        for (const QColor &seen : outside())
            QVERIFY2(!UiTest::near(seen, page), qPrintable(UiTest::describe(seen)));

        // Clearing focus first makes the mouse-reason focus a new focus change rather than a
        // repeat of the tab focus.
        button->clearFocus();
        button->setFocus(Qt::MouseFocusReason);
        // Whatever the focus change scheduled has run.
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(!ringOf(button));
        for (const QColor &seen : outside())
            QVERIFY(UiTest::near(seen, page));
    }

    // A button laid flush with the edges of its row (a panel's decision
    // buttons) is ringed whole: the ring is drawn past the row, on the panel
    // around it, and follows the row as it moves. In a scrolling list it
    // stays within what the list shows.
    void ringIsWholeOnAButtonFlushWithItsRow_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }

    // A row with zero margins holds one button at each end, so a ring around either crosses the
    // row's edge. Its visible region must be its whole rect, and the pixels outside the outer
    // side, above and below must differ from the page.
    void ringIsWholeOnAButtonFlushWithItsRow()
    {
        QFETCH(int, scheme);
        Appearance::setOverride(Scheme(scheme));
        UiTest::Stage stage;
        auto *panel = new QVBoxLayout(&stage);
        panel->setContentsMargins(24, 24, 24, 24);
        auto *row = new QWidget(&stage);
        auto *buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        auto *first = new AppButton(QStringLiteral("要求补件"), row);
        auto *last = new AppButton(QStringLiteral("通过"), row);
        buttons->addWidget(first);
        buttons->addStretch();
        buttons->addWidget(last);
        panel->addWidget(row);
        panel->addStretch();
        stage.resize(420, 160);
        stage.showActive();
        const QColor page = Palette::color(PaletteRole::background, Scheme(scheme));
        // Two points out from the middle of each outer edge of the button, in
        // the panel beyond its row.
        const auto outside = [&](AppButton *button) {
            const QImage shot = UiTest::grab(&stage);
            const QPoint origin = button->mapTo(&stage, QPoint());
            // Left of the first button and right of the last: for each button, the side that
            // touches the row's edge.
            const int across = button == first ? -3 : button->width() + 2;
            return QList<QColor>{
                shot.pixelColor(origin + QPoint(across, button->height() / 2)),
                shot.pixelColor(origin + QPoint(button->width() / 2, -3)),
                shot.pixelColor(origin + QPoint(button->width() / 2, button->height() + 2))};
        };
        for (AppButton *button : {first, last}) {
            UiTest::tabFocus(button);
            QWidget *ring = ringOf(button);
            QVERIFY(ring);
            QCOMPARE(ring->visibleRegion().boundingRect(), ring->rect());
            for (const QColor &seen : outside(button))
                QVERIFY2(!UiTest::near(seen, page), qPrintable(UiTest::describe(seen)));
        }
        // The row moves in the panel; the ring goes with it.
        panel->setContentsMargins(40, 30, 40, 24);
        // activate() and layOut() apply the new margins before the ring is looked up again.
        panel->activate();
        UiTest::layOut();
        QWidget *ring = ringOf(last);
        QVERIFY(ring);
        // Centres are compared in the ring's parent coordinates, so the ring must stay around the
        // button wherever the row moved.
        QCOMPARE(ring->geometry().center(),
                 QRect(last->mapTo(ring->parentWidget(), QPoint()), last->size()).center());
        for (const QColor &seen : outside(last))
            QVERIFY2(!UiTest::near(seen, page), qPrintable(UiTest::describe(seen)));

        // Flush with a scrolling list's edge: drawn within the list's view.
        auto *list = new QScrollArea(&stage);
        list->setFrameShape(QFrame::NoFrame);
        list->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto *inList = new AppButton(QStringLiteral("移除"), content);
        column->addWidget(inList, 0, Qt::AlignLeft);
        column->addStretch();
        list->setWidget(content);
        panel->addWidget(list);
        stage.resize(420, 260);
        // Added to the shown window, the list shows on a later turn.
        QTRY_VERIFY(inList->isVisible());
        UiTest::layOut();
        UiTest::tabFocus(inList);
        ring = ringOf(inList);
        QVERIFY(ring);
        // The ring must be parented to the viewport or to a widget inside it, which keeps it
        // within what the list shows.
        QVERIFY(ring->parentWidget() == list->viewport() ||
                list->viewport()->isAncestorOf(ring->parentWidget()));
    }

    // The ring is the button's look, not an element of its own: assistive
    // technology sees the button beside its neighbours and nothing else.
    void focusRingIsNoAccessibleElement()
    {
        // Accessibility is switched on so the stage's interface lists its children; with the ring
        // showing, the only child must be the button.
        QAccessible::setActive(true);
        UiTest::Stage stage;
        auto *button = new AppButton(QStringLiteral("保存"), &stage);
        button->move(20, 20);
        stage.showActive();
        UiTest::tabFocus(button);
        QWidget *ring = ringOf(button);
        QVERIFY(ring);
        QAccessibleInterface *parent = QAccessible::queryAccessibleInterface(&stage);
        QVERIFY(parent);
        QList<QObject *> seen;
        for (int i = 0; i < parent->childCount(); ++i)
            seen.append(parent->child(i)->object());
        QCOMPARE(seen, QList<QObject *>{button});
    }

    void clickDoesNotTakeFocusButTabDoes()
    {
        UiTest::Stage stage;
        auto *layout = new QHBoxLayout(&stage);
        auto *first = new AppButton(QStringLiteral("一"), &stage);
        auto *second = new AppButton(QStringLiteral("二"), &stage);
        layout->addWidget(first);
        layout->addWidget(second);
        stage.showActive();
        // A mouse click must leave focus where it was.
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        QVERIFY(!second->hasFocus());
        // Tab-reason focus on the first button makes the following Tab move to the second.
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(&stage, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
    }

    void heightsAndWidths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("height");
        // Ordinary buttons are 36 high and large ones 40. A single narrow letter still gets the
        // minimum width of 36, and a symbol-only button is the symbol size plus 28 wide.
        QTest::addColumn<int>("width"); // 0: wider than the minimum
        // Computed from the metrics, so the expected width follows any change to the symbol size.
        const int symbolOnly = AppButton::metrics().symbolSize + 28;
        QTest::newRow("ordinary") << "保存"
                                  << "" << false << 36 << 0;
        QTest::newRow("large") << "保存"
                               << "" << true << 40 << 0;
        QTest::newRow("one narrow letter") << "i"
                                           << "" << false << 36 << 36;
        QTest::newRow("large, one narrow letter") << "i"
                                                  << "" << true << 40 << 36;
        QTest::newRow("symbol only") << ""
                                     << "plus" << false << 36 << symbolOnly;
    }
    void heightsAndWidths()
    {
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(bool, large);
        QFETCH(int, height);
        QFETCH(int, width);
        UiTest::Stage stage;
        auto *layout = new QHBoxLayout(&stage);
        auto *button = new AppButton(text, {AppButtonKind::secondary, large}, &stage);
        button->setSymbol(symbol);
        // The label's own font is far taller than the button; the height holds.
        QFont huge = button->font();
        huge.setPixelSize(40);
        button->setFont(huge);
        layout->addWidget(button);
        layout->addStretch();
        stage.showActive();
        QCOMPARE(button->height(), height);
        if (width)
            QCOMPARE(button->width(), width);
        else
            QVERIFY(button->width() > 36);
    }

    // Forty wide characters must give a size hint over 400 pixels, so the test expects no maximum
    // width.
    void longLabelsWidenWithoutLimit()
    {
        AppButton shortButton(QStringLiteral("好"));
        AppButton longButton(QString(40, QChar(u'长')));
        QVERIFY(longButton.sizeHint().width() > 40 * 10);
        QVERIFY(longButton.sizeHint().width() > shortButton.sizeHint().width());
    }

    // Space, Return and Enter each click once while the button has focus. Once it is disabled,
    // Return clicks nothing and the count stays at 3.
    void keyboardActivates()
    {
        UiTest::Stage stage;
        auto *button = new AppButton(QStringLiteral("提交"), &stage);
        button->move(12, 12);
        stage.showActive();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        UiTest::tabFocus(button);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 2);
        QTest::keyClick(button, Qt::Key_Enter);
        QCOMPARE(clicked.count(), 3);
        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 3);
    }

    // The pressed fill, the accent at 0.16, must last while the pointer is dragged 30 pixels past
    // the bottom-right corner. Releasing there must give no click and must end the pressed state.
    void pressedLookLastsWhileDraggedOffButDoesNotClick()
    {
        UiTest::Stage stage;
        auto *button = new AppButton(QStringLiteral("提交"), &stage);
        button->move(12, 12);
        stage.showActive();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        const QColor pressed = Palette::tint(PaletteRole::accent, 0.16);
        QCOMPARE(button->fillColor(), pressed);
        QTest::mouseMove(button, QPoint(button->width() + 30, button->height() + 30));
        QCOMPARE(button->fillColor(), pressed);
        QTest::mouseRelease(button, Qt::LeftButton, {},
                            QPoint(button->width() + 30, button->height() + 30));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!button->isPressed());
    }

    void accessibleNameAndRole()
    {
        UiTest::Stage stage;
        // The accessible name follows the label text and changes with setText. For a symbol-only
        // button it comes from setAccessibleName, not from the tool tip.
        auto *text = new AppButton(QStringLiteral("新建预算"), &stage);
        auto *iconOnly = new AppButton(QString(), &stage);
        iconOnly->setSymbol(QStringLiteral("arrow.up.left.and.arrow.down.right"));
        iconOnly->setAccessibleName(QStringLiteral("放大查看"));
        iconOnly->setToolTip(QStringLiteral("在新窗口中缩放查看"));

        QCOMPARE(UiTest::findByAccessibleName<AppButton>(&stage, QStringLiteral("新建预算")), text);
        QCOMPARE(UiTest::findByAccessibleName<AppButton>(&stage, QStringLiteral("放大查看")),
                 iconOnly);
        text->setText(QStringLiteral("保存预算"));
        QCOMPARE(UiTest::findByAccessibleName<AppButton>(&stage, QStringLiteral("保存预算")), text);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(text);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QVERIFY(iface->state().focusable);
        QSignalSpy clicked(text, &QAbstractButton::clicked);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        // The press action must click once; once the button is disabled, the state reports it and
        // no actions are offered.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);
        text->setEnabled(false);
        QVERIFY(iface->state().disabled);
        QVERIFY(actions->actionNames().isEmpty());
    }

    // Hover eases the fill from rest towards the accent at 0.09, and at every level the fill must
    // equal mix(rest, hovered, hoverLevel).
    void hoverEasesOutUnlessMotionIsReduced()
    {
        // Measured on the test clock: the tint moves only as the test moves it.
        Animations::setManualClock(true);
        const auto realClock = qScopeGuard([] { Animations::setManualClock(false); });
        Animations::setReducedMotion(false);
        UiTest::Stage stage;
        auto *button = new AppButton(QStringLiteral("提交"), &stage);
        button->move(12, 12);
        stage.showActive();
        const QColor rest = button->fillColor();
        const QColor hovered = Palette::tint(PaletteRole::accent, 0.09);

        UiTest::hover(button);
        // The tint starts from rest and eases in; painting follows the level.
        QVERIFY(button->hoverLevel() < 1);
        // Half the hover duration leaves the level strictly between 0 and 1.
        Animations::advanceClock(MotionCurve::hover().durationMs / 2);
        QVERIFY(button->hoverLevel() > 0 && button->hoverLevel() < 1);
        const qreal level = button->hoverLevel();
        QCOMPARE(button->fillColor(), Palette::mix(rest, hovered, level));
        // A further full duration goes past the end, so the level is exactly 1.
        Animations::advanceClock(MotionCurve::hover().durationMs);
        QCOMPARE(button->hoverLevel(), 1.0);
        QCOMPARE(button->fillColor(), hovered);

        // Turning motion off jumps a running animation to its end.
        UiTest::unhover(&stage);
        // The unhover has started easing out, so the level is still above 0 when motion is
        // reduced.
        QVERIFY(button->hoverLevel() > 0);
        // Switching reduced motion on in the middle of an ease jumps the level to its end, 0 after
        // the unhover.
        Animations::setReducedMotion(true);
        QCOMPARE(button->hoverLevel(), 0.0);
        QCOMPARE(button->fillColor(), rest);

        // With motion reduced the tint switches on and off at once.
        UiTest::hover(button);
        QCOMPARE(button->fillColor(), hovered);
        UiTest::unhover(&stage);
        QCOMPARE(button->fillColor(), rest);
    }

    // Each cell is a fresh 150 by 60 stage with the button at its size hint and centred. The
    // button is entered into the column's state, grabbed and left. The grabs fill a sheet of 130 +
    // 7 × 150 = 1180 by 30 + 9 × 60 = 570 pixels per scheme.
    void gallery()
    {
        UI_TEST_SHOTS_ONLY();
        // Every kind in every state, light and dark, as one picture each.
        struct Row {
            QString title;
            Variant variant;
            bool large;
            QString text;
            QString symbol;
        };
        const QList<Row> rows = {
            {QStringLiteral("primary"), Variant::primary, false, QStringLiteral("提交报销"), {}},
            {QStringLiteral("secondary"),
             Variant::secondary,
             false,
             QStringLiteral("保存草稿"),
             {}},
            {QStringLiteral("danger"), Variant::danger, false, QStringLiteral("删除"), {}},
            {QStringLiteral("destructive role"),
             Variant::destructiveSecondary,
             false,
             QStringLiteral("解散团队"),
             {}},
            {QStringLiteral("primary large"), Variant::primary, true, QStringLiteral("登录"), {}},
            {QStringLiteral("secondary large"),
             Variant::secondary,
             true,
             QStringLiteral("游客模式"),
             {}},
            {QStringLiteral("with symbol"), Variant::secondary, false, QStringLiteral("添加成员"),
             QStringLiteral("person.badge.plus")},
            {QStringLiteral("primary symbol"), Variant::primary, false, QStringLiteral("新建预算"),
             QStringLiteral("plus")},
            {QStringLiteral("symbol only"),
             Variant::secondary,
             false,
             {},
             QStringLiteral("arrow.up.left.and.arrow.down.right")},
        };
        const int cellW = 150, cellH = 60, headerH = 30, labelW = 130;
        for (Scheme scheme : {Scheme::light, Scheme::dark}) {
            Appearance::setOverride(scheme);
            QImage sheet(labelW + cellW * int(allStates.size()), headerH + cellH * int(rows.size()),
                         QImage::Format_RGB32);
            // The override was set just above, so the sheet's background matches the scheme of the
            // grabs drawn onto it.
            sheet.fill(Palette::background());
            QPainter painter(&sheet);
            QFont caption = painter.font();
            caption.setPixelSize(12);
            painter.setFont(caption);
            painter.setPen(Palette::secondaryText());
            for (int c = 0; c < allStates.size(); ++c)
                painter.drawText(QRect(labelW + c * cellW, 0, cellW, headerH), Qt::AlignCenter,
                                 stateName(allStates[c]));
            for (int r = 0; r < rows.size(); ++r) {
                const Row &row = rows[r];
                painter.setPen(Palette::secondaryText());
                painter.drawText(QRect(8, headerH + r * cellH, labelW - 8, cellH), Qt::AlignVCenter,
                                 row.title);
                for (int c = 0; c < allStates.size(); ++c) {
                    UiTest::Stage stage;
                    stage.resize(cellW, cellH);
                    auto *button = new AppButton(row.text, &stage);
                    configure(button, row.variant);
                    button->setLarge(row.large);
                    button->setSymbol(row.symbol);
                    // A symbol-only button is given an accessible name, as in
                    // accessibleNameAndRole.
                    if (row.text.isEmpty())
                        button->setAccessibleName(QStringLiteral("放大查看"));
                    button->resize(button->sizeHint());
                    button->move((cellW - button->width()) / 2, (cellH - button->height()) / 2);
                    stage.showActive();
                    enter(stage, button, allStates[c]);
                    const QImage shot = UiTest::grab(&stage);
                    leave(stage, button, allStates[c]);
                    painter.drawImage(QPoint(labelW + c * cellW, headerH + r * cellH), shot);
                }
            }
            // The painter is ended before the sheet is saved, so all drawing is finished in the
            // image.
            painter.end();
            UiTest::saveShot(sheet, scheme == Scheme::light ? QStringLiteral("buttons-light")
                                                            : QStringLiteral("buttons-dark"));
        }
    }
};

QTEST_MAIN(TestAppButton)
#include "tst_AppButton.moc"
