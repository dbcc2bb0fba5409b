/*
 * Drives clickable card surfaces, text links, sidebar rows and section tabs through their touch
 * states with real mouse events: rest, hover, press, press dragged off, disabled, and disabled
 * while hovered. It then reads each control's tint, shadow, opacity, colours and cursor, and
 * compares grabbed pixels with palette colours composited over the page. Other tests check that
 * Shapes::paintFace matches filling the whole rounded shape. They also check that a hover shadow
 * repaints only its own card, stops at a scroll viewport's edge, and leaves nothing behind when
 * its card hides or is deleted. Reduced motion stays on except where one test turns it off, so
 * state changes land at once.
 */
#include "ui/Animation.h"
#include "ui/InteractiveSurface.h"
#include "ui/SectionTabs.h"
#include "ui/Shapes.h"
#include "ui/SidebarRow.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QCursor>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>

using Scheme = Appearance::Scheme;
using UiTest::over;

namespace {
// What a card puts inside a surface: its own rounded fill and border, a
// title and the corner arrow.
class CardFace : public QWidget {
public:
    // The stretch pushes the arrow to the right edge and AlignTop keeps it level with the title.
    // The margins match the 16 and 12 insets that paintEvent uses for the title.
    explicit CardFace(const QString &title, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_title(title)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->addStretch();
        arrow = new SurfaceArrow(QStringLiteral("chevron.right"), this);
        layout->addWidget(arrow, 0, Qt::AlignTop);
        // Mouse events pass through the face to the surface it fills, so hover and presses reach
        // the InteractiveSurface rather than this child.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // A child of this face, so the face owns it; arrowOf finds it through the surface instead of
    // this pointer.
    SurfaceArrow *arrow;

protected:
    // Mirrors a real card: a continuous rounded fill of radius 12, the same radius makeCard gives
    // the surface, and a 1-pixel border. innerStroke places the border inside the edge, followed
    // by a 14-pixel demibold title at the top left.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = Shapes::continuousRoundedRect(QRectF(rect()), 12);
        painter.fillPath(shape, Palette::surface());
        painter.setPen(QPen(Palette::border(), 1));
        painter.drawPath(Shapes::innerStroke(QRectF(rect()), 12, 1));
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        painter.setFont(f);
        painter.setPen(Palette::primaryText());
        painter.drawText(rect().adjusted(16, 12, -16, -12), Qt::AlignLeft | Qt::AlignTop, m_title);
    }

private:
    QString m_title;
};

// Counts the paint events each watched widget receives.
class PaintSpy : public QObject {
public:
    // Holds a reference to the caller's hash, which must outlive the filter.
    explicit PaintSpy(QHash<QObject *, int> &counts)
        : m_counts(counts)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Counts paints per watched object. Returning false lets every event continue to the
        // widget, so the paint still happens.
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        return false;
    }

private:
    QHash<QObject *, int> &m_counts;
};

// Builds a 220 × 80 surface of corner radius 12 whose only child is a CardFace filling it edge to
// edge. The title doubles as the surface's accessible name, which tests look the card up by. The
// caller parents, moves and shows it.
InteractiveSurface *makeCard(QWidget *parent, const QString &title, bool raised)
{
    auto *surface = new InteractiveSurface(12, raised, parent);
    auto *layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *face = new CardFace(title, surface);
    layout->addWidget(face);
    surface->setAccessibleName(title);
    surface->resize(220, 80);
    return surface;
}

SurfaceArrow *arrowOf(InteractiveSurface *surface)
{
    // The CardFace's arrow, the only SurfaceArrow a card from makeCard holds.
    return surface->findChild<SurfaceArrow *>();
}

// The touch states a control is put in. pressedDraggedOff keeps the button down with the pointer
// outside the control, and disabledHovered hovers a disabled control.
enum class Touch { rest, hovered, pressed, pressedDraggedOff, disabled, disabledHovered };

QString touchName(Touch touch)
{
    switch (touch) {
    case Touch::rest:
        return QStringLiteral("rest");
    case Touch::hovered:
        return QStringLiteral("hover");
    case Touch::pressed:
        return QStringLiteral("pressed");
    case Touch::pressedDraggedOff:
        return QStringLiteral("pressed, dragged off");
    case Touch::disabled:
        return QStringLiteral("disabled");
    case Touch::disabledHovered:
        return QStringLiteral("disabled+hover");
    }
    // Reached only for a value outside the enum.
    return {};
}

// Sets a control into a touch state. The control is enabled except in the two disabled states;
// rest and disabled only move the pointer away. Every other state hovers at x 8, halfway down, and
// presses there if pressed. Dragging off then moves the held pointer to the stage's top-right
// corner, two pixels in, mapped into the control's coordinates so it lands outside the control.
void apply(UiTest::Stage &stage, QWidget *control, Touch touch)
{
    control->setEnabled(touch != Touch::disabled && touch != Touch::disabledHovered);
    if (touch == Touch::rest || touch == Touch::disabled) {
        UiTest::unhover(&stage);
        return;
    }
    UiTest::hover(control, QPoint(8, control->height() / 2));
    if (touch == Touch::pressed || touch == Touch::pressedDraggedOff)
        QTest::mousePress(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    if (touch == Touch::pressedDraggedOff)
        QTest::mouseMove(control, control->mapFrom(&stage, QPoint(stage.width() - 2, 2)));
}

// Undoes apply so the next grab or row starts from rest: it lets go of a held button, enables the
// control again and moves the pointer off the stage.
void release(UiTest::Stage &stage, QWidget *control, Touch touch)
{
    if (touch == Touch::pressed || touch == Touch::pressedDraggedOff)
        QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    control->setEnabled(true);
    UiTest::unhover(&stage);
}

// Whether the strip just below `card` shows the bare page: no shadow there.
bool bareBelow(UiTest::Stage *stage, QWidget *card)
{
    // A 10-pixel-high strip as wide as the card, starting at the card's bottom edge, mapped into
    // stage coordinates so nested cards work too.
    const QImage below = UiTest::grab(stage).copy(
        QRect(card->mapTo(stage, QPoint(0, card->height())), QSize(card->width(), 10)));
    for (int y = 0; y < below.height(); ++y) {
        for (int x = 0; x < below.width(); ++x) {
            // Tolerance 0: a single pixel that differs from the page, even faintly, counts as
            // shadow.
            if (!UiTest::near(below.pixelColor(x, y), Palette::background(), 0))
                return false;
        }
    }
    return true;
}

const QList<Touch> allTouches = {Touch::rest,     Touch::hovered,
                                 Touch::pressed,  Touch::pressedDraggedOff,
                                 Touch::disabled, Touch::disabledHovered};
} // namespace

class TestSurfaces : public QObject {
    Q_OBJECT

private slots:
    // With reduced motion the tint, shadow and selection reach their end values without easing, so
    // a value read right after an event is the final one.
    void initTestCase() { Animations::setReducedMotion(true); }
    // Restores both settings because selectionEasesUnlessMotionIsReduced turns reduced motion off
    // and other tests force a scheme.
    void cleanup()
    {
        Appearance::setOverride(std::nullopt);
        Animations::setReducedMotion(true);
    }

    // For flat and raised cards: hover tints at 0.035 and press at 0.08, and both light the arrow.
    // A shadow shows only on a raised card with the pointer over it, so a press dragged off keeps
    // its tint and lit arrow but casts nothing. The disabled states show none of these.
    void surfaceTintShadowAndArrow_data()
    {
        QTest::addColumn<int>("touch");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<qreal>("tint");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<bool>("arrowLit");
        for (bool raised : {false, true}) {
            // The ", raised" suffix keeps row names unique across the two passes of the loop.
            auto row = [raised](Touch t, qreal tint, bool shadow, bool lit) {
                const QString tag =
                    touchName(t) + (raised ? QStringLiteral(", raised") : QString());
                // touch travels as an int column and is cast back with Touch(touch) in the test.
                QTest::newRow(qPrintable(tag)) << int(t) << raised << tint << shadow << lit;
            };
            row(Touch::rest, 0, false, false);
            row(Touch::hovered, 0.035, raised, true);
            row(Touch::pressed, 0.08, raised, true);
            // Pressing alone raises no shadow.
            row(Touch::pressedDraggedOff, 0.08, false, true);
            row(Touch::disabled, 0, false, false);
            row(Touch::disabledHovered, 0, false, false);
        }
    }
    void surfaceTintShadowAndArrow()
    {
        QFETCH(int, touch);
        QFETCH(bool, raised);
        QFETCH(qreal, tint);
        QFETCH(bool, shadow);
        QFETCH(bool, arrowLit);
        UiTest::Stage stage;
        stage.resize(260, 120);
        InteractiveSurface *card = makeCard(&stage, QStringLiteral("差旅预算"), raised);
        card->move(20, 16);
        stage.showActive();
        apply(stage, card, Touch(touch));

        QCOMPARE(card->tintOpacity(), tint);
        // Only whether a shadow shows comes from the row; its strength is always 0.06 when it
        // does.
        QCOMPARE(card->shadowOpacity() > 0, shadow);
        if (shadow)
            QCOMPARE(card->shadowOpacity(), 0.06);
        // The arrow reads its lit state from the surface around it, in colour as well: accent when
        // lit, secondary text otherwise.
        QCOMPARE(buttonSurfaceHovered(arrowOf(card)), arrowLit);
        QCOMPARE(arrowOf(card)->color(), arrowLit ? Palette::accent() : Palette::secondaryText());
        // The pointing hand appears only on an enabled card, so both disabled rows expect the
        // arrow cursor.
        QCOMPARE(card->cursor().shape(),
                 card->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        release(stage, card, Touch(touch));
    }

    void surfacePixels_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<int>("touch");
        for (Scheme scheme : {Scheme::light, Scheme::dark}) {
            for (Touch touch : {Touch::rest, Touch::hovered, Touch::pressed, Touch::disabled}) {
                const QString tag = QStringLiteral("%1 %2").arg(
                    scheme == Scheme::dark ? "dark" : "light", touchName(touch));
                QTest::newRow(qPrintable(tag)) << int(scheme) << int(touch);
            }
        }
    }
    // Grabs a raised card in each scheme and touch state and checks one fill pixel. The expected
    // colour is the surface, or the accent tint over it for hover and press. Disabled is the
    // surface at 45 % over the page, since a disabled card fades as a whole.
    void surfacePixels()
    {
        QFETCH(int, scheme);
        QFETCH(int, touch);
        Appearance::setOverride(Scheme(scheme));
        UiTest::Stage stage;
        stage.resize(260, 120);
        InteractiveSurface *card = makeCard(&stage, QStringLiteral("差旅预算"), true);
        card->move(20, 16);
        stage.showActive();
        apply(stage, card, Touch(touch));
        const QImage shot = UiTest::grab(&stage);
        // 30 pixels in from the left and 12 above the bottom: below the title, away from the arrow
        // and the corners. The card is a direct child of the stage, so pos() is already in the
        // grab's coordinates.
        const QColor seen = shot.pixelColor(card->pos() + QPoint(30, card->height() - 12));
        // Released only after the grab, so the shot shows the touched state.
        release(stage, card, Touch(touch));

        const QColor page = Palette::background();
        QColor expected = Palette::surface();
        if (Touch(touch) == Touch::hovered)
            expected = over(Palette::tint(PaletteRole::accent, 0.035), expected);
        else if (Touch(touch) == Touch::pressed)
            expected = over(Palette::tint(PaletteRole::accent, 0.08), expected);
        else if (Touch(touch) == Touch::disabled)
            expected = over(Palette::withOpacity(expected, 0.45), page);
        QVERIFY2(UiTest::near(seen, expected),
                 qPrintable(UiTest::describe(seen) + " != " + UiTest::describe(expected)));
    }

    // A face painted in pieces (rectangles and kept corners) shows what
    // the whole rounded shape and its border's outline filled show: on whole pixels and
    // off them, at device pixel ratios 1 and 2, at part opacity (fill and
    // border fade each on its own), with translucent colours, and with
    // the same face painted again from what was kept.
    void paintedFaceMatchesTheWholeShape_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("borderWidth");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        const QColor fill(250, 250, 252);
        const QColor border(200, 205, 214);
        QTest::newRow("panel") << QSizeF(300, 200) << QPointF(10, 10) << 16.0 << 1.0 << 1.0 << 1.0
                               << fill << border;
        QTest::newRow("retina") << QSizeF(300, 200) << QPointF(10, 10) << 16.0 << 1.0 << 2.0 << 1.0
                                << fill << border;
        QTest::newRow("translucent") << QSizeF(160, 90) << QPointF(4, 6) << 12.0 << 1.0 << 1.0
                                     << 1.0 << QColor(255, 255, 255, 150) << QColor(0, 0, 0, 60);
        QTest::newRow("part opacity") << QSizeF(120, 36) << QPointF(8, 8) << 8.0 << 1.0 << 1.0
                                      << 0.4 << fill << QColor(60, 60, 60);
        QTest::newRow("off whole pixels")
            << QSizeF(120, 36) << QPointF(8.5, 8.25) << 8.0 << 1.0 << 1.0 << 1.0 << fill << border;
        QTest::newRow("error border") << QSizeF(200, 32) << QPointF(2, 2) << 8.0 << 1.5 << 1.0
                                      << 1.0 << fill << QColor(220, 40, 40);
        QTest::newRow("small, round")
            << QSizeF(28, 28) << QPointF(1, 1) << 14.0 << 1.0 << 2.0 << 1.0 << fill << border;
        QTest::newRow("no border") << QSizeF(90, 40) << QPointF(3, 3) << 10.0 << 1.0 << 1.0 << 1.0
                                   << fill << QColor(Qt::transparent);
    }
    // Paints each face twice on an opaque green canvas, once as the whole shape and once through
    // paintFace. It compares every pixel's red, green and blue and fails when any channel differs
    // by more than 3. Since the canvas starts opaque and painting over it keeps it opaque, alpha
    // need not be compared.
    void paintedFaceMatchesTheWholeShape()
    {
        QFETCH(QSizeF, size);
        QFETCH(QPointF, origin);
        QFETCH(qreal, radius);
        QFETCH(qreal, borderWidth);
        QFETCH(qreal, ratio);
        QFETCH(qreal, opacity);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        // The shape plus a 20-pixel margin, in device pixels: the 300 × 200 panel gives 320 × 220
        // at ratio 1 and 640 × 440 at ratio 2.
        const QSize canvas((size + QSizeF(20, 20)).toSize() * ratio);
        const auto painted = [&](bool whole) {
            QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
            // With the ratio set, the painter works in logical units, so rect and radius mean the
            // same at both ratios.
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(30, 120, 90));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(opacity);
            const QRectF rect(origin, size);
            if (whole) {
                // The border is the outline of its stroke, filled.
                painter.fillPath(Shapes::continuousRoundedRect(rect, radius), fill);
                // createStroke turns the inner stroke path into the outline of a pen of
                // borderWidth, and that outline is then filled with the border colour.
                QPainterPathStroker stroker(QPen(border, borderWidth));
                painter.fillPath(
                    stroker.createStroke(Shapes::innerStroke(rect, radius, borderWidth)), border);
            } else {
                Shapes::paintFace(painter, rect, radius, fill, border, borderWidth);
            }
            return image;
        };
        const QImage expected = painted(true);
        // Round 0 paints the face fresh and round 1 paints it again. Both are checked against the
        // single reference, and the message names the round and the worst pixel.
        for (int round = 0; round < 2; ++round) {
            const QImage seen = painted(false);
            int worst = 0;
            QPoint at;
            for (int y = 0; y < seen.height(); ++y) {
                for (int x = 0; x < seen.width(); ++x) {
                    const QRgb a = seen.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    const int difference =
                        std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                    if (difference > worst) {
                        worst = difference;
                        at = QPoint(x, y);
                    }
                }
            }
            QVERIFY2(worst <= 3, qPrintable(QStringLiteral("round %1: %2 apart at %3,%4")
                                                .arg(round)
                                                .arg(worst)
                                                .arg(at.x())
                                                .arg(at.y())));
        }
    }

    // Hiding the page under a hovered raised card makes Qt send the card a
    // leave while it walks the card's children; the shadow must go without
    // freeing anything that walk still reads (the sanitizer build catches it).
    void hoveredRaisedSurfaceSurvivesItsPageHiding()
    {
        UiTest::Stage stage;
        stage.resize(300, 160);
        // The page covers the whole stage and holds the card, so hiding it hides the card along
        // with its hovered state.
        auto *page = new QWidget(&stage);
        page->setGeometry(stage.rect());
        InteractiveSurface *card = makeCard(page, QStringLiteral("会议费用"), true);
        card->move(20, 16);
        // What the pointer rests on is a part of the card that takes the
        // mouse itself (a row of the member ledger's card).
        auto *part = new QWidget(card);
        // Unlike CardFace, this child does not pass the mouse through, so the pointer rests on a
        // widget inside the card rather than on the card itself.
        part->setGeometry(10, 10, 60, 30);
        stage.showActive();
        // Moved through the window, as the pointer does: Qt then knows what
        // it rests on, and owes that a leave when it hides.
        const QPoint onPart = part->mapTo(&stage, QPoint(20, 15));
        QCursor::setPos(stage.mapToGlobal(onPart));
        QTest::mouseMove(stage.windowHandle(), onPart);
        // Enter events arrive through the event loop, so QTRY_VERIFY polls until the card sees the
        // pointer.
        QTRY_VERIFY(card->underMouse());
        QVERIFY(card->shadowOpacity() > 0);
        QVERIFY(!bareBelow(&stage, card));

        // The hide walks the page's widgets and sends the card its leave on
        // the way: nothing the walk still reads may be freed before it gets
        // there.
        QList<QPointer<QObject>> walked;
        // Each QPointer turns null once its object is deleted, so the checks after hide reveal any
        // descendant freed during the hide.
        for (QObject *object : page->findChildren<QObject *>())
            walked.append(object);
        page->hide();
        for (const QPointer<QObject> &object : std::as_const(walked))
            QVERIFY(object);
        // The leave may be handled after hide returns, so both checks poll until the card is
        // inactive and its shadow is gone.
        QTRY_VERIFY(!card->isActive());
        QTRY_COMPARE(card->shadowOpacity(), 0.0);

        // Shown again with the pointer gone, it casts no shadow.
        UiTest::unhover(&stage);
        page->show();
        QVERIFY(bareBelow(&stage, card));

        // Disabled, the same card fades as a whole.
        card->setEnabled(false);
        // A disabled card fades through a graphics effect on the whole card. The expected pixel is
        // the surface at 45 %, as in surfacePixels' disabled row.
        QVERIFY(card->graphicsEffect() && card->graphicsEffect()->isEnabled());
        const QImage shot = UiTest::grab(&stage);
        const QColor seen = shot.pixelColor(card->pos() + QPoint(30, card->height() - 12));
        const QColor expected =
            over(Palette::withOpacity(Palette::surface(), 0.45), Palette::background());
        QVERIFY2(UiTest::near(seen, expected),
                 qPrintable(UiTest::describe(seen) + " != " + UiTest::describe(expected)));
    }

    // A hover draws again the card under the pointer and its shadow's area,
    // never the other cards of its grid, on the way in and on the way out.
    void hoverRepaintsOnlyTheCardAndItsShadow()
    {
        UiTest::Stage stage;
        stage.resize(740, 330);
        // A 3 × 3 grid of 220 × 80 cards at 236- and 96-pixel steps, leaving 16-pixel gaps. Card 4
        // sits in the middle, with neighbours on every side that its shadow's area could overlap.
        auto *grid = new QWidget(&stage);
        grid->setGeometry(stage.rect());
        QList<InteractiveSurface *> cards;
        for (int i = 0; i < 9; ++i) {
            InteractiveSurface *card = makeCard(grid, QStringLiteral("批次 %1").arg(i), true);
            card->move(20 + (i % 3) * 236, 20 + (i / 3) * 96);
            cards.append(card);
        }
        stage.showActive();
        InteractiveSurface *hovered = cards.at(4);
        QVERIFY(bareBelow(&stage, hovered));

        // Paints counted from the pointer's move to the frame drawn after it.
        QHash<QObject *, int> painted;
        PaintSpy spy(painted);
        // The filter is installed only around the move and the flush that follows it, so paints
        // from showing the stage are not counted. Sending the posted UpdateRequest events draws
        // the pending frame at once. The result is the number of paints received by cards other
        // than the hovered one.
        const auto othersPaintedAfter = [&](const std::function<void()> &move) {
            painted.clear();
            for (InteractiveSurface *card : std::as_const(cards))
                card->installEventFilter(&spy);
            move();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            for (InteractiveSurface *card : std::as_const(cards))
                card->removeEventFilter(&spy);
            int others = 0;
            for (InteractiveSurface *card : std::as_const(cards))
                others += card == hovered ? 0 : painted.value(card);
            return others;
        };
        QCOMPARE(othersPaintedAfter([&] { UiTest::hover(hovered); }), 0);
        // The hovered card itself must have repainted, or the counting would prove nothing.
        QVERIFY(painted.value(hovered) > 0);
        QVERIFY(hovered->shadowOpacity() > 0);
        QVERIFY(!bareBelow(&stage, hovered));

        QCOMPARE(othersPaintedAfter([&] { UiTest::unhover(&stage); }), 0);
        QVERIFY(painted.value(hovered) > 0);
        QCOMPARE(hovered->shadowOpacity(), 0.0);
        QVERIFY(bareBelow(&stage, hovered));
    }

    // A card held by a widget of its own size (a cell of a column) casts its
    // shadow past the holder, follows the holder's moves, and leaves no
    // shadow behind when hidden or deleted under the pointer. At the edge of
    // a scroll area's viewport the shadow stops there.
    void heldCardCastsItsShadowBeyondItsHolder()
    {
        UiTest::Stage stage;
        stage.resize(320, 260);
        // The viewport and content do not fill their backgrounds, so the stage's page colour shows
        // through. Shadow checks can then compare against the page colour alone. holder has the
        // card's own 220 × 80 size, so any shadow falls outside it.
        auto *area = new QScrollArea(&stage);
        area->setFrameShape(QFrame::NoFrame);
        area->setGeometry(0, 0, 320, 200);
        area->viewport()->setAutoFillBackground(false);
        auto *content = new QWidget;
        content->resize(300, 400);
        area->setWidget(content);
        content->setAutoFillBackground(false);
        auto *holder = new QWidget(content);
        holder->setGeometry(20, 16, 220, 80);
        InteractiveSurface *card = makeCard(holder, QStringLiteral("差旅预算"), true);
        card->move(0, 0);
        // Chrome under the scroll area, which no shadow may reach.
        auto *chrome = new CardFace(QStringLiteral("底栏"), &stage);
        chrome->setGeometry(0, 200, 320, 60);
        stage.showActive();
        QVERIFY(bareBelow(&stage, card));

        UiTest::hover(card);
        QVERIFY(card->shadowOpacity() > 0);
        QVERIFY(!bareBelow(&stage, card));

        // The holder moves: the shadow goes along.
        holder->move(70, 16);
        // Hovered again after the move so the card repaints at its new place.
        UiTest::hover(card);
        QVERIFY(!bareBelow(&stage, card));
        const QImage moved = UiTest::grab(&stage);
        // Before the move the holder spanned x 20 to 240. Pixel (30, 98) is 2 pixels below its old
        // bottom edge and left of its new span from 70, so it must show bare page: no shadow is
        // left at the old place.
        QVERIFY(UiTest::near(moved.pixelColor(30, 16 + 80 + 2), Palette::background(), 0));

        // Hidden under the pointer, then deleted under it: nothing stays.
        card->hide();
        // The strip is checked below the holder because the hidden card has no visible area of its
        // own, and QTRY_VERIFY polls until the shadow is cleared.
        QTRY_VERIFY(bareBelow(&stage, holder));
        card->show();
        UiTest::hover(card);
        QVERIFY(!bareBelow(&stage, card));
        // Deleting the holder deletes the card with it while the pointer is over it.
        delete holder;
        // Returns the coordinates of the first viewport pixel that is not page colour, or an empty
        // string once the viewport is bare.
        const auto strayPixel = [&]() -> QString {
            const QImage after = UiTest::grab(&stage).copy(area->viewport()->geometry());
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (!UiTest::near(after.pixelColor(x, y), Palette::background(), 0))
                        return QStringLiteral("%1,%2").arg(x).arg(y);
            return QString();
        };
        QTRY_COMPARE(strayPixel(), QString());

        // A card whose bottom edge lies 2 pixels above the viewport's lower
        // edge: the chrome below stays as it was.
        InteractiveSurface *low = makeCard(content, QStringLiteral("会议费用"), true);
        // Content and viewport both start at y 0, so a card ending at 198 sits 2 pixels above the
        // viewport's bottom edge at 200.
        low->move(20, 200 - 2 - low->height());
        low->show();
        UiTest::unhover(&stage);
        const QImage rest = UiTest::grab(&stage);
        UiTest::hover(low);
        QVERIFY(low->shadowOpacity() > 0);
        const QImage hovered = UiTest::grab(&stage);
        // The chrome area is identical with and without the hover, while the viewport's last row,
        // y 199, changes: the shadow reaches the viewport's edge and goes no further.
        QCOMPARE(hovered.copy(chrome->geometry()), rest.copy(chrome->geometry()));
        QVERIFY(hovered.copy(0, 199, 320, 1) != rest.copy(0, 199, 320, 1));
    }

    // The hover shadow and the tint are the card's look, no elements of
    // their own: after a hover assistive technology finds the cards beside
    // each other and, inside a card, only its content.
    void hoverLeavesNoElementBesideTheCard()
    {
        // Turns accessibility on so the interfaces queried below exist.
        QAccessible::setActive(true);
        UiTest::Stage stage;
        stage.resize(520, 130);
        InteractiveSurface *first = makeCard(&stage, QStringLiteral("差旅预算"), true);
        first->move(20, 20);
        InteractiveSurface *second = makeCard(&stage, QStringLiteral("会议费用"), true);
        second->move(270, 20);
        stage.showActive();
        // Both cards are hovered in turn, so each may have created its hover look before the tree
        // is read.
        UiTest::hover(first);
        QVERIFY(first->shadowOpacity() > 0);
        UiTest::hover(second);
        QVERIFY(second->shadowOpacity() > 0);

        const auto childrenOf = [](QWidget *widget) {
            QList<QObject *> seen;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
            for (int i = 0; face && i < face->childCount(); ++i)
                seen.append(face->child(i)->object());
            return seen;
        };
        // The stage's accessible children are exactly the two cards, in order, and the first
        // card's only child is its face.
        QCOMPARE(childrenOf(&stage), (QList<QObject *>{first, second}));
        QCOMPARE(childrenOf(first), QList<QObject *>{first->findChild<CardFace *>()});
    }

    void arrowOutsideAnySurfaceStaysSecondary()
    {
        UiTest::Stage stage;
        // Parented straight to the stage with no surface around it, so hovering it alone must
        // leave it unlit.
        auto *arrow = new SurfaceArrow(QStringLiteral("arrow.right"), &stage);
        arrow->move(10, 10);
        stage.showActive();
        UiTest::hover(arrow);
        QVERIFY(!buttonSurfaceHovered(arrow));
        QCOMPARE(arrow->color(), Palette::secondaryText());
    }

    void surfaceClicksAndReportsItself()
    {
        UiTest::Stage stage;
        stage.resize(260, 120);
        InteractiveSurface *card = makeCard(&stage, QStringLiteral("差旅预算"), false);
        card->move(20, 16);
        stage.showActive();
        QSignalSpy clicked(card, &QAbstractButton::clicked);
        // (40, 40) lies well inside the card.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(clicked.count(), 1);
        // Outside the rounded corner is outside the surface.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(clicked.count(), 1);
        // After tab focus, Space clicks as well, making the count 2.
        UiTest::tabFocus(card);
        QTest::keyClick(card, Qt::Key_Space);
        QCOMPARE(clicked.count(), 2);
        // makeCard's title is the accessible name, and the surface reports the button role.
        QCOMPARE(
            UiTest::findByAccessibleName<InteractiveSurface>(&stage, QStringLiteral("差旅预算")),
            card);
        QCOMPARE(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::Button);
    }

    // Link opacity per touch: 1 at rest, 0.75 on hover and 0.55 while pressed. A press dragged off
    // keeps 0.55 but loses the underline, and disabled is 0.4 whether hovered or not.
    void textLinkLooks_data()
    {
        QTest::addColumn<int>("touch");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("rest") << int(Touch::rest) << 1.0 << false;
        QTest::newRow("hover") << int(Touch::hovered) << 0.75 << true;
        QTest::newRow("pressed") << int(Touch::pressed) << 0.55 << true;
        QTest::newRow("pressed, dragged off") << int(Touch::pressedDraggedOff) << 0.55 << false;
        QTest::newRow("disabled") << int(Touch::disabled) << 0.4 << false;
        QTest::newRow("disabled+hover") << int(Touch::disabledHovered) << 0.4 << false;
    }
    void textLinkLooks()
    {
        QFETCH(int, touch);
        QFETCH(qreal, opacity);
        QFETCH(bool, underlined);
        UiTest::Stage stage;
        auto *link = new TextLink(QStringLiteral("返回预算列表"), &stage);
        link->move(20, 20);
        link->resize(link->sizeHint());
        stage.showActive();
        apply(stage, link, Touch(touch));
        QCOMPARE(link->currentOpacity(), opacity);
        QCOMPARE(link->isUnderlined(), underlined);

        // The underline lies 3 points below the label and shows only on hover.
        const QImage shot = UiTest::grab(&stage);
        const QRect label = link->labelRect();
        // A point 3 pixels below the label's bottom edge, at its horizontal centre, in stage
        // coordinates.
        const QPoint under = link->pos() + QPoint(label.center().x(), label.bottom() + 3);
        // Within 8 of the page counts as bare, so only a visible underline reads as inked.
        const bool inked = !UiTest::near(shot.pixelColor(under), Palette::background(), 8);
        QCOMPARE(inked, underlined);
        release(stage, link, Touch(touch));
    }

    void textLinkBasics()
    {
        UiTest::Stage stage;
        auto *link = new TextLink(QStringLiteral("返回"), &stage);
        link->resize(link->sizeHint());
        link->move(20, 20);
        stage.showActive();
        QSignalSpy clicked(link, &QAbstractButton::clicked);
        // Clicked at the label's centre, inside the drawn text.
        QTest::mouseClick(link, Qt::LeftButton, {}, link->labelRect().center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(UiTest::findByAccessibleName<TextLink>(&stage, QStringLiteral("返回")), link);
        QCOMPARE(QAccessible::queryAccessibleInterface(link)->role(), QAccessible::Link);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        link->setEnabled(false);
        // Disabling changes the cursor with no other call.
        QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
        // The font is the widget's own.
        QFont big = link->font();
        big.setPixelSize(22);
        link->setFont(big);
        // After setFont the label's height follows the new font's metrics.
        QCOMPARE(link->labelRect().height(), QFontMetrics(big).height());
    }

    void sidebarRowLooks_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("touch");
        for (Scheme scheme : {Scheme::light, Scheme::dark}) {
            for (bool selected : {false, true}) {
                for (Touch touch : {Touch::rest, Touch::hovered, Touch::pressed, Touch::disabled,
                                    Touch::disabledHovered}) {
                    const QString tag =
                        QStringLiteral("%1 %2 %3")
                            .arg(scheme == Scheme::dark ? "dark" : "light",
                                 selected ? "selected" : "unselected", touchName(touch));
                    QTest::newRow(qPrintable(tag)) << int(scheme) << selected << int(touch);
                }
            }
        }
    }
    // Sets up each scheme, selection and touch state, then checks the row's colours, cursor and
    // pixels.
    void sidebarRowLooks()
    {
        QFETCH(int, scheme);
        QFETCH(bool, selected);
        QFETCH(int, touch);
        Appearance::setOverride(Scheme(scheme));
        UiTest::Stage stage;
        stage.resize(280, 100);
        auto *row = new SidebarRow(QStringLiteral("checklist"), QStringLiteral("审批管理"), &stage);
        row->setSelected(selected);
        row->setGeometry(14, 20, 240, row->sizeHint().height());
        stage.showActive();
        apply(stage, row, Touch(touch));

        const bool enabled = row->isEnabled();
        // A disabled row is drawn at half opacity as a whole, fill and border included.
        const qreal opacity = enabled ? 1.0 : 0.5;
        QColor fill = Palette::clear();
        // Selection wins over touch. An unselected row tints at 0.08 pressed and 0.04 hovered, and
        // otherwise stays clear. A disabled row gets no tint even when hovered, since its touch is
        // one of the disabled ones.
        if (selected)
            fill = Palette::selectedSurface();
        else if (Touch(touch) == Touch::pressed)
            fill = Palette::tint(PaletteRole::accent, 0.08);
        else if (Touch(touch) == Touch::hovered)
            fill = Palette::tint(PaletteRole::accent, 0.04);
        QCOMPARE(row->fillColor(), fill);
        QCOMPARE(row->foregroundColor(),
                 selected ? Palette::primaryText() : Palette::secondaryText());
        QCOMPARE(row->borderColor(), selected ? Palette::border() : Palette::clear());
        QCOMPARE(row->cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);

        const QImage shot = UiTest::grab(&stage);
        const QColor page = Palette::background();
        const QColor fillPixel = over(Palette::withOpacity(fill, opacity), page);
        // 4 pixels below the row's top, halfway across: inside the fill and under the border's
        // row.
        const QColor seen = shot.pixelColor(row->pos() + QPoint(row->width() / 2, 4));
        QVERIFY2(UiTest::near(seen, fillPixel),
                 qPrintable(UiTest::describe(seen) + " != " + UiTest::describe(fillPixel)));
        if (selected) {
            // The border is centred on the inset edge: most of the top row of pixels.
            const QColor edge = shot.pixelColor(row->pos() + QPoint(row->width() / 2, 0));
            const QColor borderPixel = over(Palette::withOpacity(Palette::border(), opacity), page);
            QVERIFY2(UiTest::near(edge, borderPixel, 40),
                     qPrintable(UiTest::describe(edge) + " != " + UiTest::describe(borderPixel)));
        }
        release(stage, row, Touch(touch));
    }

    // Checks the badge, the accessible name and description, selection state, and that a long
    // title is never squeezed.
    void sidebarRowBadgeAndSelection()
    {
        UiTest::Stage stage;
        auto *approvals =
            new SidebarRow(QStringLiteral("checklist"), QStringLiteral("审批管理"), &stage);
        auto *feed =
            new SidebarRow(QStringLiteral("waveform.path.ecg"), QStringLiteral("动态"), &stage);
        // A count of 0 hides the badge; plainWidth is taken then, as the reference width without
        // one.
        approvals->setBadge(0, QStringLiteral(" 项待处理"));
        QVERIFY(!approvals->showsBadge());
        const int plainWidth = approvals->sizeHint().width();
        approvals->setBadge(12, QStringLiteral(" 项待处理"));
        feed->setBadge(12, QStringLiteral(" 条未读"));
        QVERIFY(approvals->showsBadge());
        QVERIFY(approvals->sizeHint().width() > plainWidth);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(approvals);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("审批管理"));
        // The description joins the count and its suffix: 12 with " 项待处理" gives "12 项待处理". The
        // title stays the name.
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("12 项待处理"));
        QCOMPARE(QAccessible::queryAccessibleInterface(feed)->text(QAccessible::Description),
                 QStringLiteral("12 条未读"));
        QVERIFY(!iface->state().selected);
        approvals->setSelected(true);
        QVERIFY(iface->state().selected);

        // The title keeps its full width, however long.
        auto *longRow = new SidebarRow(QStringLiteral("doc.text.magnifyingglass"),
                                       QString(20, QChar(u'明')), &stage);
        QFont bold = longRow->font();
        // Measured with the title's own pixel size and weight from the row's metrics, so the width
        // compared is the width the title needs.
        bold.setPixelSize(SidebarRow::metrics().titlePixelSize);
        bold.setWeight(QFont::DemiBold);
        QVERIFY(longRow->minimumSizeHint().width() >
                QFontMetrics(bold).horizontalAdvance(longRow->text()));
    }

    void selectionEasesUnlessMotionIsReduced()
    {
        // Measured on the test clock: the look moves only as the test moves it.
        Animations::setManualClock(true);
        // The guard restores the real clock however the function exits, including on a failed
        // QCOMPARE.
        const auto realClock = qScopeGuard([] { Animations::setManualClock(false); });
        // Turned off for the first click only; cleanup turns it back on.
        Animations::setReducedMotion(false);
        UiTest::Stage stage;
        auto *tabs =
            new SectionTabs({QStringLiteral("待审批"), QStringLiteral("已完成")}, 0, &stage);
        tabs->resize(300, tabs->sizeHint().height());
        stage.showActive();
        SectionTab *second = tabs->tabs().at(1);
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        QCOMPARE(tabs->currentIndex(), 1);
        // The look starts from unselected and eases over.
        QVERIFY(second->foregroundColor() != Palette::primaryText());
        // Advancing by the selection curve's duration brings the colours to their end values.
        Animations::advanceClock(MotionCurve::selection().durationMs);
        QCOMPARE(second->foregroundColor(), Palette::primaryText());
        QCOMPARE(second->fillColor(), Palette::selectedSurface());

        // With motion reduced, the next click moves both tabs to their final looks at once: the
        // new tab selected, the old one back to secondary text.
        Animations::setReducedMotion(true);
        SectionTab *first = tabs->tabs().at(0);
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        QCOMPARE(first->foregroundColor(), Palette::primaryText());
        QCOMPARE(first->fillColor(), Palette::selectedSurface());
        QCOMPARE(second->foregroundColor(), Palette::secondaryText());
    }

    void sectionTabs()
    {
        UiTest::Stage stage;
        auto *layout = new QVBoxLayout(&stage);
        auto *tabs = new SectionTabs(
            {QStringLiteral("成员"), QStringLiteral("管理员"), QStringLiteral("加入申请")}, 0,
            &stage);
        auto *single = new SectionTabs({QStringLiteral("全部")}, 0, &stage);
        // An empty list with index -1 builds no tabs.
        auto *empty = new SectionTabs({}, -1, &stage);
        layout->addWidget(tabs);
        layout->addWidget(single);
        layout->addWidget(empty);
        stage.resize(420, 200);
        stage.showActive();

        // Equal tabs across the row; a single one takes the whole row.
        const auto all = tabs->tabs();
        QCOMPARE(all.size(), 3);
        // Within one pixel, since the row's width need not divide evenly by three.
        QVERIFY(std::abs(all[0]->width() - all[2]->width()) <= 1);
        QCOMPARE(single->tabs().at(0)->width(), single->width());
        QVERIFY(empty->tabs().isEmpty());

        QSignalSpy changed(tabs, &SectionTabs::currentIndexChanged);
        QTest::mouseClick(all[2], Qt::LeftButton, {}, all[2]->rect().center());
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(changed.count(), 1);
        // The signal's argument is the new index, 2.
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
        QVERIFY(all[2]->isSelected());
        QVERIFY(!all[0]->isSelected());
        // The selected tab again: nothing changes.
        QTest::mouseClick(all[2], Qt::LeftButton, {}, all[2]->rect().center());
        QCOMPARE(changed.count(), 1);

        // One tab-list element holding the tabs; the selected one says so.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(tabs);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->childCount(), 3);
        QAccessibleInterface *third = list->child(2);
        QCOMPARE(third->role(), QAccessible::PageTab);
        QCOMPARE(third->text(QAccessible::Name), QStringLiteral("加入申请"));
        QVERIFY(third->state().selected);
        QVERIFY(!list->child(0)->state().selected);
    }

    void gallery()
    {
        UI_TEST_SHOTS_ONLY();
        // Surfaces, links, sidebar rows and tabs in their states, light and dark.
        for (Scheme scheme : {Scheme::light, Scheme::dark}) {
            Appearance::setOverride(scheme);
            // The sheet is labelW plus one 260-pixel cell per touch: 110 + 4 × 260 = 1150 wide.
            // Its height is the 30-pixel header, the row heights (110 + 50 + 70 + 70 + 60 = 360)
            // and an 80-pixel tab strip, 470 in all.
            const int cellW = 260, headerH = 30, labelW = 110;
            const QList<Touch> touches = {Touch::rest, Touch::hovered, Touch::pressed,
                                          Touch::disabled};
            struct Row {
                QString title;
                int height;
                std::function<QWidget *(QWidget *)> make;
            };
            // Each row names a caption, a cell height and a factory that builds one control on the
            // given parent, already sized.
            const QList<Row> rows = {
                {QStringLiteral("card, raised"), 110,
                 [](QWidget *p) {
                     return makeCard(p, QStringLiteral("差旅预算"), true);
                 }},
                {QStringLiteral("text link"), 50,
                 [](QWidget *p) {
                     auto *link = new TextLink(QStringLiteral("返回预算列表"), p);
                     link->setSymbol(QStringLiteral("chevron.left"));
                     link->resize(link->sizeHint());
                     return link;
                 }},
                {QStringLiteral("sidebar row"), 70,
                 [](QWidget *p) {
                     auto *row =
                         new SidebarRow(QStringLiteral("checklist"), QStringLiteral("审批管理"), p);
                     row->setBadge(12, QStringLiteral(" 项待处理"));
                     row->resize(220, row->sizeHint().height());
                     return row;
                 }},
                {QStringLiteral("selected row"), 70,
                 [](QWidget *p) {
                     auto *row =
                         new SidebarRow(QStringLiteral("tray.full"), QStringLiteral("我的报销"), p);
                     row->setSelected(true);
                     row->resize(220, row->sizeHint().height());
                     return row;
                 }},
                {QStringLiteral("section tab"), 60,
                 [](QWidget *p) {
                     auto *tab = new SectionTab(QStringLiteral("待审批"), p);
                     tab->resize(160, tab->sizeHint().height());
                     return tab;
                 }},
            };
            int sheetH = headerH;
            for (const Row &row : rows)
                sheetH += row.height;
            sheetH += 80;
            QImage sheet(labelW + cellW * int(touches.size()), sheetH, QImage::Format_RGB32);
            sheet.fill(Palette::background());
            QPainter painter(&sheet);
            QFont caption = painter.font();
            caption.setPixelSize(12);
            painter.setFont(caption);
            painter.setPen(Palette::secondaryText());
            for (int c = 0; c < touches.size(); ++c)
                painter.drawText(QRect(labelW + c * cellW, 0, cellW, headerH), Qt::AlignCenter,
                                 touchName(touches[c]));
            int y = headerH;
            for (const Row &row : rows) {
                painter.setPen(Palette::secondaryText());
                painter.drawText(QRect(8, y, labelW - 8, row.height), Qt::AlignVCenter, row.title);
                for (int c = 0; c < touches.size(); ++c) {
                    // A fresh stage for every cell: the control is built, centred, put in its
                    // touch state, grabbed into the sheet and released. The stage then goes out of
                    // scope and deletes the control.
                    UiTest::Stage stage;
                    stage.resize(cellW, row.height);
                    QWidget *control = row.make(&stage);
                    control->move((cellW - control->width()) / 2,
                                  (row.height - control->height()) / 2);
                    stage.showActive();
                    apply(stage, control, touches[c]);
                    painter.drawImage(QPoint(labelW + c * cellW, y), UiTest::grab(&stage));
                    release(stage, control, touches[c]);
                }
                y += row.height;
            }
            // A full tab row and the sidebar's background behind a few rows.
            UiTest::Stage stage;
            stage.resize(sheet.width() - labelW, 80);
            auto *tabs = new SectionTabs(
                {QStringLiteral("成员"), QStringLiteral("管理员"), QStringLiteral("加入申请")}, 1,
                &stage);
            tabs->setGeometry(20, 16, 600, tabs->sizeHint().height());
            stage.showActive();
            painter.setPen(Palette::secondaryText());
            painter.drawText(QRect(8, y, labelW - 8, 80), Qt::AlignVCenter,
                             QStringLiteral("section tabs"));
            painter.drawImage(QPoint(labelW, y), UiTest::grab(&stage));
            painter.end();
            // One sheet per scheme, saved as surfaces-light or surfaces-dark.
            UiTest::saveShot(sheet, scheme == Scheme::light ? QStringLiteral("surfaces-light")
                                                            : QStringLiteral("surfaces-dark"));
        }
    }
};

// Creates the application and runs each private slot in turn; the moc include supplies the
// Q_OBJECT code for the class defined in this .cpp file.
QTEST_MAIN(TestSurfaces)
#include "tst_Surfaces.moc"
