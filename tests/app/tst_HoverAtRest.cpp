// The hover follows a pointer at rest as the widgets move under it, in the
// whole window of a guest workspace: cards of 我的到账 and 我的报销 wheeled
// under the pointer, and a batch's page opened by a click under it. After
// each move every hovered widget of the window is walked: exactly those
// under the pointer show the hover, its tint and a raised card's shadow,
// and no other; where the pointer never entered the window, none does.

#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/VestranoApp.h"
#include "budgets/BatchBrowserTiles.h"
#include "claims/MyClaimsHome.h"
#include "claims/MyClaimsScreen.h"
#include "support/LocalWorkspace.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedSurfaces.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

using namespace Qt::StringLiterals;
using RoadTest::shown;

namespace {

// The widget the window delivers the pointer to where it rests now.
QWidget *widgetUnderPointer(QWidget *window)
{
    QWidget *under = window->childAt(window->mapFromGlobal(QCursor::pos()));
    return under ? under : window;
}

// What is wrong with the hover of the window's widgets for the pointer where
// it rests: each painted button, surface and link is hovered, with the
// tint and (raised) the shadow, exactly when it lies under the pointer, and
// no painted list off the pointer keeps a hovered row. Empty when right.
QString hoverMismatch(QWidget *window)
{
    QWidget *under = widgetUnderPointer(window);
    const auto lies = [under](const QWidget *widget) {
        return widget == under || widget->isAncestorOf(under);
    };
    QStringList wrong;
    for (PaintedButton *button : window->findChildren<PaintedButton *>()) {
        if (!button->isVisible() || !button->isEnabled())
            continue;
        const bool expected = lies(button);
        const QString name = QString::fromLatin1(button->metaObject()->className()) + u" "_s +
                             UiTest::accessibleNameOf(button);
        if (button->isHovered() != expected)
            wrong << name + (expected ? u" not hovered"_s : u" hovered"_s);
        if (auto *surface = qobject_cast<InteractiveSurface *>(button)) {
            if ((surface->tintOpacity() > 0) != expected)
                wrong << name + (expected ? u" without its tint"_s : u" tinted"_s);
            if (surface->isRaised() && (surface->shadowOpacity() > 0) != expected)
                wrong << name + (expected ? u" without its shadow"_s : u" casting a shadow"_s);
        }
    }
    for (PaintedSurfaces *surfaces : window->findChildren<PaintedSurfaces *>()) {
        auto *painted = qobject_cast<QWidget *>(surfaces->parent());
        if (painted && painted->isVisible() && !lies(painted) && surfaces->hovered().isValid())
            wrong << u"a row of "_s +
                         QString::fromLatin1(painted->parent()->metaObject()->className()) +
                         u" hovered"_s;
    }
    return wrong.join(u"; "_s);
}

} // namespace

class TestHoverAtRest : public QObject {
    Q_OBJECT

    AppTest::GuestWindow m_guest;

    // The window at its smallest, so that the pages scroll, at a known
    // place on the screen.
    bool openWindow()
    {
        return m_guest.open(
            QSize(ContentView::metrics().minimumWidth, ContentView::metrics().minimumHeight),
            QPoint(40, 40));
    }

    // The pointer comes to rest on `widget` at `pos`, moved there as the
    // window system moves it.
    static void restPointer(QWidget *widget, QPoint pos)
    {
        QCursor::setPos(widget->mapToGlobal(pos));
        QTRY_COMPARE(widgetUnderPointer(widget->window()) == widget ||
                         widget->isAncestorOf(widgetUnderPointer(widget->window())),
                     true);
    }

    // One notch of the wheel where the pointer rests, over the page it
    // scrolls, which is where the window system's wheel ends up; the page
    // must scroll.
    static void wheel(QScrollArea *area, bool down)
    {
        QWidget *viewport = area->viewport();
        const QPointF global = QCursor::pos();
        QWheelEvent wheel(viewport->mapFromGlobal(global), global, QPoint(),
                          QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        const int before = area->verticalScrollBar()->value();
        QCoreApplication::sendEvent(viewport, &wheel);
        QVERIFY2(area->verticalScrollBar()->value() != before, "the page did not scroll");
    }

    // A raised card that the pointer can rest on.
    bool isCard(InteractiveSurface *surface)
    {
        return surface && surface->isVisibleTo(m_guest.window.get()) && surface->isEnabled() &&
               surface->isRaised();
    }

    InteractiveSurface *firstCard(const QList<InteractiveSurface *> &cards)
    {
        for (InteractiveSurface *card : cards)
            if (isCard(card))
                return card;
        return nullptr;
    }

    QList<InteractiveSurface *> cardsOf(WorkspacePage page)
    {
        if (page == WorkspacePage::overview) {
            auto *screen = shown<MyClaimsScreen>(m_guest.window.get());
            return screen ? screen->home()->budgetCards() : QList<InteractiveSurface *>();
        }
        return m_guest.view->detail()->findChildren<InteractiveSurface *>();
    }

private slots:
    void initTestCase() { QVERIFY(m_guest.load(u"tst_HoverAtRest"_s)); }

    void cleanup()
    {
        m_guest.close();
        QCursor::setPos(QPoint(-1000, -1000));
    }

    void cleanupTestCase() { m_guest.store.reset(); }

    // A card wheeled under the resting pointer takes the hover, its tint
    // and its shadow, and wheeled away again loses them, with every hovered
    // widget of the window checked at each notch.
    void cardsWheeledUnderRestingPointer_data()
    {
        QTest::addColumn<WorkspacePage>("page");
        QTest::newRow("我的到账 batch card") << WorkspacePage::payouts;
        QTest::newRow("我的报销 budget card") << WorkspacePage::overview;
    }
    void cardsWheeledUnderRestingPointer()
    {
        QFETCH(WorkspacePage, page);
        QVERIFY(openWindow());
        QVERIFY(m_guest.showPage(page));
        QWidget *window = m_guest.window.get();
        InteractiveSurface *card = firstCard(cardsOf(page));
        QVERIFY(card);
        QScrollArea *area = AppTest::scrollAreaOf(card);
        QVERIFY(area);
        area->verticalScrollBar()->setValue(0);
        UiTest::layOut();
        // The pointer rests above the card, or at the foot of the page's
        // view where the card lies further down.
        QWidget *viewport = area->viewport();
        const QPoint cardTop = card->mapTo(viewport, QPoint(card->width() / 2, 0));
        QVERIFY2(cardTop.y() > 30, "no room above the card");
        restPointer(viewport,
                    QPoint(cardTop.x(), std::min(cardTop.y() - 30, viewport->height() - 10)));
        QTRY_COMPARE(hoverMismatch(window), QString());
        const auto cardUnderPointer = [&] {
            QWidget *under = widgetUnderPointer(window);
            return under == card || card->isAncestorOf(under);
        };
        QVERIFY(!cardUnderPointer());

        for (int notch = 0; notch < 40 && !cardUnderPointer(); ++notch) {
            wheel(area, true);
            QTRY_COMPARE(hoverMismatch(window), QString());
        }
        QVERIFY2(cardUnderPointer(), "the card did not come under the pointer");
        QVERIFY(card->isHovered());
        QVERIFY(card->tintOpacity() > 0);
        QVERIFY(card->shadowOpacity() > 0);

        for (int notch = 0; notch < 40 && cardUnderPointer(); ++notch) {
            wheel(area, false);
            QTRY_COMPARE(hoverMismatch(window), QString());
        }
        QVERIFY(!cardUnderPointer());
        QVERIFY(!card->isHovered());
        QCOMPARE(card->tintOpacity(), 0.0);
        QCOMPARE(card->shadowOpacity(), 0.0);
    }

    // The first batch of 上报管理 opened by a click: its page is built under the
    // resting pointer, and only what lies under it shows the hover.
    void batchOpenedUnderRestingPointer()
    {
        QVERIFY(openWindow());
        QVERIFY(m_guest.showPage(WorkspacePage::reports));
        QWidget *window = m_guest.window.get();
        BatchTileView *tiles = nullptr;
        QTRY_VERIFY((tiles = shown<BatchTileView>(window)) && !tiles->tiles().isEmpty());
        const int row = 0;
        QScrollArea *area = AppTest::scrollAreaOf(tiles);
        if (area)
            area->ensureVisible(0, tiles->mapTo(area->widget(), tiles->tileRect(row).center()).y());
        UiTest::layOut();
        const QPoint spot = tiles->tileRect(row).center();
        restPointer(tiles->viewport(), spot);
        QTRY_COMPARE(tiles->surfaces()->hovered().row, row);
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, spot);
        QTRY_VERIFY(!tiles->isVisible());
        QVERIFY(TestSupport::waitForPostedWork());
        UiTest::layOut();
        QTRY_COMPARE(hoverMismatch(window), QString());
    }

    // A window the pointer never entered shows no hover, also as pages are
    // shown and scrolled under where the pointer rests.
    void noHoverWhereThePointerNeverEntered()
    {
        QCursor::setPos(QPoint(40, 40) + QPoint(300, 300));
        QVERIFY(openWindow());
        QVERIFY(m_guest.window->geometry().contains(QCursor::pos()));
        QVERIFY(m_guest.showPage(WorkspacePage::overview));
        QWidget *window = m_guest.window.get();
        QScrollArea *area = AppTest::scrollAreaOf(firstCard(cardsOf(WorkspacePage::overview)));
        QVERIFY(area);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QVERIFY(m_guest.showPage(WorkspacePage::payouts));
        QVERIFY(TestSupport::waitForPostedWork());
        for (PaintedButton *button : window->findChildren<PaintedButton *>())
            QVERIFY2(!button->isHovered(), qPrintable(UiTest::accessibleNameOf(button)));
    }
};

QTEST_MAIN(TestHoverAtRest)
#include "tst_HoverAtRest.moc"
