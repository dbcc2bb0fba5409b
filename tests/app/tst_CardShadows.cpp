// The hover shadow of the raised cards of the real pages, in the whole
// window as it shows: a guest workspace's 我的报销, 预算管理, the batch tiles
// of 发放管理 and 上报管理 and a batch's payout page under 发放管理, light and
// dark, at the default and the minimum window size. Hovered, the strip just under the card takes
// the shadow; nothing beyond the card's shadow or outside its page's viewport changes; a disabled
// card changes nothing at all.

#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/VestranoApp.h"
#include "budgets/BatchBrowserTiles.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetsScreen.h"
#include "budgets/ManagedCards.h"
#include "claims/MyClaimsHome.h"
#include "claims/MyClaimsScreen.h"
#include "payouts/BatchPayoutPage.h"
#include "payouts/DisbursementWorkspace.h"
#include "payouts/PayoutWidgets.h"
#include "support/LocalWorkspace.h"
#include "ui/Appearance.h"
#include "ui/InteractiveSurface.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using RoadTest::shown;

namespace {

using Scheme = Appearance::Scheme;

enum class Card {
    myBudgetCard,
    myBatchTile,
    managedBudgetCard,
    managedBatchTile,
    payeeCard,
    payoutBatchTile,
    reportBatchTile
};

// A card as the pointer finds it: the widget it is drawn on and where on it.
// A painted tile is a part of its view.
struct Target {
    // The widget the pointer is moved over and grabbed through; `rect` is in its coordinates. For
    // a batch tile this is the view's viewport, since the tile is only painted there.
    QWidget *widget = nullptr;
    QRect rect;
    // Used only to inset the strip check at the card's bottom, so that columns under the rounded
    // corners do not count.
    int cornerRadius = 0;
    // What disables the card.
    QWidget *control = nullptr;
};

// A null surface gives an empty Target whose null widget the test turns into a failure. Otherwise
// the whole surface is the card, with its own radius, and it is also the control that disables it.
Target targetOf(InteractiveSurface *surface)
{
    if (!surface)
        return {};
    return {surface, surface->rect(), int(surface->cornerRadius()), surface};
}

// Gives the data row's label; the trailing empty string is reached only for a value outside the
// enum.
QString cardName(Card card)
{
    switch (card) {
    case Card::myBudgetCard:
        return u"我的报销 budget card"_s;
    case Card::myBatchTile:
        return u"我的报销 batch tile"_s;
    case Card::managedBudgetCard:
        return u"预算管理 budget card"_s;
    case Card::managedBatchTile:
        return u"预算管理 batch tile"_s;
    case Card::payeeCard:
        return u"发放管理 payee card"_s;
    case Card::payoutBatchTile:
        return u"发放管理 batch tile"_s;
    case Card::reportBatchTile:
        return u"上报管理 batch tile"_s;
    }
    return {};
}

// Where the card's shadow may fall: a little beyond the card on every side,
// more below.
QRect shadowReach(const QRect &card)
{
    // For a blur radius of 7.5 and an offset of (0,3), the extent is ceil(7.5) = 8. A card at
    // (10,20) sized 100x50 then reaches from (2,15) with size 116x66. Rounding up keeps a partly
    // shaded edge pixel inside.
    const InteractiveSurfaceMetrics &m = InteractiveSurface::metrics();
    const int extent = int(std::ceil(m.shadowBlurRadius));
    return card.translated(m.shadowOffset.toPoint()).adjusted(-extent, -extent, extent, extent);
}

} // namespace

// Keeps one guest workspace for the whole run. Each test function, or each data row, opens its
// window, and cleanup closes it again.
class TestCardShadows : public QObject {
    Q_OBJECT

    AppTest::GuestWindow m_guest;

    // Visibility is judged against the window, so widgets on a page that is not showing are passed
    // over. An empty `fits` accepts any widget, and the first match in findChildren order wins.
    template <typename T> T *firstShown(QWidget *root, const std::function<bool(T *)> &fits = {})
    {
        for (T *widget : root->findChildren<T *>())
            if (widget->isVisibleTo(m_guest.window.get()) && (!fits || fits(widget)))
                return widget;
        return nullptr;
    }

    // The first tile of the first batch view that `page` shows.
    Target firstBatchTile(WorkspacePage page)
    {
        if (!m_guest.showPage(page))
            return {};
        BatchTileView *view = nullptr;
        // Polls for up to QTest's default wait until a shown view has at least one tile, because
        // the tiles may be filled in after the page shows.
        if (!QTest::qWaitFor([&] {
                view = firstShown<BatchTileView>(m_guest.window.get());
                return view && !view->tiles().isEmpty();
            }))
            return {};
        // The view is the control, so disabling it is what disables its painted tiles.
        return {view->viewport(), view->tileRect(0), int(BudgetTile::metrics().cornerRadius), view};
    }

    // Opens the card's page and gives back the first such card it shows.
    Target openCard(Card card)
    {
        switch (card) {
        case Card::myBudgetCard:
        case Card::myBatchTile: {
            if (!m_guest.showPage(WorkspacePage::overview))
                return {};
            auto *screen = shown<MyClaimsScreen>(m_guest.window.get());
            if (!screen)
                return {};
            // The budget cards are checked one by one for visibility, and the first one visible in
            // the window is taken.
            if (card == Card::myBudgetCard) {
                for (InteractiveSurface *found : screen->home()->budgetCards())
                    if (found->isVisibleTo(m_guest.window.get()))
                        return targetOf(found);
                return {};
            }
            // Only a tile that carries a button counts, because the button is the surface that
            // raises and casts the shadow.
            BudgetTile *tile = firstShown<BudgetTile>(
                screen->home(), [](BudgetTile *t) { return t->button() != nullptr; });
            return targetOf(tile ? tile->button() : nullptr);
        }
        case Card::managedBudgetCard:
        case Card::managedBatchTile: {
            if (!m_guest.showPage(WorkspacePage::budgets))
                return {};
            auto *screen = shown<BudgetsScreen>(m_guest.window.get());
            if (!screen)
                return {};
            if (card == Card::managedBudgetCard)
                return targetOf(firstShown<ManagedBudgetCard>(screen));
            return targetOf(firstShown<ManagedBudgetTile>(screen));
        }
        case Card::payeeCard: {
            if (!m_guest.showPage(WorkspacePage::disbursements))
                return {};
            auto *screen = shown<DisbursementWorkspace>(m_guest.window.get());
            if (!screen)
                return {};
            // Tries each budget in turn until one's payout page shows a payee card. A budget with
            // no payees gives no card and moves the search on.
            for (const Budget &budget : m_guest.store->budgets()) {
                screen->setBudgetID(budget.id);
                BatchPayoutPage *page = nullptr;
                (void)QTest::qWaitFor([&] { return (page = shown<BatchPayoutPage>(screen)); });
                // Lays out the newly built page so that the cards have their sizes before they are
                // searched.
                UiTest::layOut();
                if (PersonPayoutCard *found = page ? firstShown<PersonPayoutCard>(page) : nullptr)
                    return targetOf(found);
            }
            return {};
        }
        case Card::payoutBatchTile:
            return firstBatchTile(WorkspacePage::disbursements);
        case Card::reportBatchTile:
            return firstBatchTile(WorkspacePage::reports);
        }
        return {};
    }

private slots:
    void initTestCase() { QVERIFY(m_guest.load(u"tst_CardShadows"_s)); }

    // Runs after each row. Resetting the override keeps the next row's scheme from being
    // inherited.
    void cleanup()
    {
        m_guest.close();
        Appearance::setOverride(std::nullopt);
    }

    void cleanupTestCase() { m_guest.store.reset(); }

    // Every raised card that any page of the window shows with room below
    // it in sight casts its shadow on the strip under it.
    void everyRaisedCardOnEveryPage()
    {
        QVERIFY(m_guest.open(
            QSize(AppWindow::metrics().defaultWidth, AppWindow::metrics().defaultHeight)));
        QWidget *window = m_guest.window.get();
        int checked = 0;
        // Shows each page in turn; every check below looks at the whole window while that page is
        // up.
        for (WorkspacePage page : m_guest.view->visiblePages()) {
            QVERIFY(m_guest.showPage(page));
            for (InteractiveSurface *surface : window->findChildren<InteractiveSurface *>()) {
                // Flat, hidden and disabled surfaces cast no hover shadow, so they are skipped.
                if (!surface->isRaised() || !surface->isVisibleTo(window) || !surface->isEnabled())
                    continue;
                // Surfaces outside a scroll area are skipped, because the checks below need a
                // viewport to test against.
                QScrollArea *area = AppTest::scrollAreaOf(surface);
                if (!area)
                    continue;
                // The strip is 4 pixels tall and starts on the row just under the card. A card is
                // checked only if both the strip and the card's centre lie in the viewport;
                // otherwise the shadow could be clipped or the hover could miss.
                const QRect viewport(area->viewport()->mapTo(window, QPoint(0, 0)),
                                     area->viewport()->size());
                const QRect strip(surface->mapTo(window, QPoint(0, surface->height())),
                                  QSize(surface->width(), 4));
                if (!viewport.contains(strip) ||
                    !viewport.contains(surface->mapTo(window, surface->rect().center())))
                    continue;
                // Unhovering first gives a clean resting image. Unhovering again afterwards keeps
                // the next surface from starting out hovered.
                UiTest::unhover(window);
                const QImage rest = UiTest::grab(window).copy(strip);
                UiTest::hover(surface);
                const QImage hovered = UiTest::grab(window).copy(strip);
                UiTest::unhover(window);
                const QString where = workspacePageTitle(page) + u": "_s +
                                      QString::fromLatin1(surface->metaObject()->className()) +
                                      u" "_s + surface->accessibleName();
                QVERIFY2(hovered != rest, qPrintable(where));
                ++checked;
            }
        }
        // Fails the test if no surface qualified, so an empty loop cannot pass.
        QVERIFY(checked > 0);
    }

    void hoverShadowUnderEachCard_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<Scheme>("scheme");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("enabled");
        // The card's bottom edge at the page's viewport's lower edge.
        QTest::addColumn<bool>("atEdge");
        const QSize normal(AppWindow::metrics().defaultWidth, AppWindow::metrics().defaultHeight);
        const QSize minimum(ContentView::metrics().minimumWidth,
                            ContentView::metrics().minimumHeight);
        for (Card card : {Card::myBudgetCard, Card::myBatchTile, Card::managedBudgetCard,
                          Card::managedBatchTile, Card::payeeCard, Card::payoutBatchTile,
                          Card::reportBatchTile}) {
            // Each card gets six rows, with names such as "预算管理 budget card, dark, default size".
            const auto row = [&](const char *what, Scheme scheme, QSize size, bool enabled,
                                 bool atEdge) {
                QTest::newRow(qPrintable(cardName(card) + u", "_s + QLatin1StringView(what)))
                    << card << scheme << size << enabled << atEdge;
            };
            row("light, default size", Scheme::light, normal, true, false);
            row("dark, default size", Scheme::dark, normal, true, false);
            row("light, minimum size", Scheme::light, minimum, true, false);
            row("dark, minimum size", Scheme::dark, minimum, true, false);
            // The edge case runs only in light at the minimum size, and the disabled case only in
            // light at the default size.
            row("light, minimum size, at the viewport's edge", Scheme::light, minimum, true, true);
            row("light, disabled", Scheme::light, normal, false, false);
        }
    }

    void hoverShadowUnderEachCard()
    {
        QFETCH(Card, card);
        QFETCH(Scheme, scheme);
        QFETCH(QSize, size);
        QFETCH(bool, enabled);
        QFETCH(bool, atEdge);
        // The override is set before opening, so that the window is built in that scheme.
        Appearance::setOverride(scheme);
        QVERIFY(m_guest.open(size));
        const Target target = openCard(card);
        QVERIFY(target.widget);
        // Batch tile targets are viewports rather than surfaces, so the raised check applies only
        // to surfaces.
        if (auto *surface = qobject_cast<InteractiveSurface *>(target.widget))
            QVERIFY(surface->isRaised());
        QScrollArea *area = AppTest::scrollAreaOf(target.widget);
        QVERIFY(area);
        QWidget *viewport = area->viewport();
        const auto topInViewport = [&] {
            return target.widget->mapTo(viewport, target.rect.topLeft()).y();
        };
        // In sight with room around it; or at the viewport's edge: its bottom
        // edge 2 pixels above the viewport's lower edge, or else its top 16
        // pixels scrolled out above the viewport.
        QScrollBar *bar = area->verticalScrollBar();
        // If the top is at 10, the bar moves by 10 - 40 = -30, which brings the top to 40. If the
        // top is at 600 on a 100-pixel card in a 700-pixel viewport, then 600 + 100 + 40 = 740
        // exceeds 700, and the bar moves by 560, again bringing the top to 40. The scroll bar
        // clamps its value, so near the ends the card may not get there.
        const int roomAbove = 40;
        if (topInViewport() < roomAbove ||
            topInViewport() + target.rect.height() + roomAbove > viewport->height())
            bar->setValue(bar->value() + topInViewport() - roomAbove);
        UiTest::layOut();
        if (atEdge) {
            // For a 500-pixel viewport and a 120-pixel card, the top is wanted at 378, which
            // leaves the card's last row at 497, 2 pixels above the viewport's bottom edge.
            const int bottomWanted = viewport->height() - 2 - target.rect.height();
            bar->setValue(bar->value() + topInViewport() - bottomWanted);
            UiTest::layOut();
            // A clamped scroll bar can leave the card short of the wanted place. The second try
            // moves the card's top to -16 instead.
            if (topInViewport() != bottomWanted) {
                bar->setValue(bar->value() + topInViewport() + 16);
                UiTest::layOut();
                if (topInViewport() != -16)
                    QSKIP("the page does not scroll the card to its viewport's edge");
            }
        }
        // The card is enabled or disabled only after scrolling, so that this is the state that
        // gets grabbed.
        target.control->setEnabled(enabled);

        QWidget *window = m_guest.window.get();
        UiTest::unhover(window);
        const QImage rest = UiTest::grab(window);
        UiTest::hover(target.widget, target.rect.center());
        // Confirms that the hover reached the card; otherwise an unchanged image would prove
        // nothing.
        QVERIFY(target.widget->underMouse());
        const QImage hovered = UiTest::grab(window);
        UiTest::unhover(window);
        const QImage left = UiTest::grab(window);

        // Gone once the pointer leaves.
        QVERIFY(left == rest);
        if (!enabled) {
            QVERIFY2(hovered == rest, "a disabled card changes nothing under the pointer");
            return;
        }

        // Nothing changes beyond the card's shadow or outside the page's
        // viewport.
        const QRect reach =
            shadowReach(target.rect).translated(target.widget->mapTo(window, QPoint(0, 0)));
        const QRect allowed =
            reach & QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
        // Compares every pixel of the two grabs and fails at the first one that changed outside
        // `allowed`, giving its coordinates and the allowed rectangle.
        for (int y = 0; y < rest.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(rest.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(hovered.constScanLine(y));
            for (int x = 0; x < rest.width(); ++x)
                if (a[x] != b[x] && !allowed.contains(x, y))
                    QFAIL(qPrintable(u"changed at %1,%2, outside %3,%4 %5x%6"_s.arg(x)
                                         .arg(y)
                                         .arg(allowed.x())
                                         .arg(allowed.y())
                                         .arg(allowed.width())
                                         .arg(allowed.height())));
        }
        // At the viewport's edge the strip below the card is out of sight, so only the bounds
        // check above applies.
        if (atEdge)
            return;

        // The strip 1 to 4 pixels under the card's bottom edge takes the
        // shadow across the card's straight edge.
        const QPoint bottomLeft = target.widget->mapTo(window, target.rect.bottomLeft());
        // With a width of 200 and a radius of 12, the columns run from 12 to 187, which makes 176
        // columns.
        const int inset = target.cornerRadius;
        int columns = 0;
        int shaded = 0;
        for (int x = bottomLeft.x() + inset; x < bottomLeft.x() + target.rect.width() - inset;
             ++x) {
            ++columns;
            for (int dy = 1; dy <= 4; ++dy) {
                if (rest.pixel(x, bottomLeft.y() + dy) != hovered.pixel(x, bottomLeft.y() + dy)) {
                    ++shaded;
                    // Stops at the first changed row, so each column counts at most once.
                    break;
                }
            }
        }
        QVERIFY(columns > 0);
        // At least nine in ten columns must change. For 176 columns that means 1584 or more after
        // multiplying by ten, so at least 159 shaded columns.
        QVERIFY2(shaded * 10 >= columns * 9,
                 qPrintable(u"%1 of %2 columns under the card shaded"_s.arg(shaded).arg(columns)));
    }
};

QTEST_MAIN(TestCardShadows)
#include "tst_CardShadows.moc"
