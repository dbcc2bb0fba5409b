// Every painted list of the app, found by the base they share on each page,
// sheet and popup that holds one, answers the keyboard and the pointer
// alike: focus that comes by Tab or Backtab lands on the keyboard's row
// (else the first or the last), in view, ringed and told to assistive
// technology; focus a click brings lands on no row until the click counts
// and scrolls nothing; a press let go elsewhere presses nothing and moves
// nothing; a mouse press anywhere takes the ring away; the hover stays with
// a resting pointer as the rows scroll under it. Then the roads where
// each of these went wrong, walked in the whole window.

#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "app/WorkspaceSidebar.h"
#include "approvals/ApprovalInbox.h"
#include "approvals/InboxRows.h"
#include "budgets/BatchBrowserTiles.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/FilterDropdown.h"
#include "ui/PaintedListView.h"
#include "ui/ReadingOrder.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using Key = PaintedSurfaces::Key;
using RoadTest::activeRoot;
using RoadTest::Desk;

namespace {

// What the last element told focused is: its role and name, read as it
// was told.
QString describe(QAccessibleInterface *iface)
{
    return iface && iface->isValid()
               ? QString::number(iface->role()) + u" "_s + iface->text(QAccessible::Name)
               : QString();
}

QString &lastFocusTold()
{
    static QString told;
    return told;
}

void recordFocus(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        lastFocusTold() = describe(event->accessibleInterface());
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, key, modifiers);
}

QList<int> stopRows(PaintedListView *list)
{
    QList<int> rows;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        if (!list->keyboardParts(row).isEmpty())
            rows.append(row);
    return rows;
}

Key endStop(PaintedListView *list, bool last)
{
    const QList<int> rows = stopRows(list);
    if (rows.isEmpty())
        return {};
    const int row = last ? rows.constLast() : rows.constFirst();
    const QList<int> parts = list->keyboardParts(row);
    return {row, last ? parts.constLast() : parts.constFirst()};
}

bool isStop(PaintedListView *list, Key key)
{
    return key.isValid() && list->keyboardParts(key.row).contains(key.part);
}

// The keyboard's row shows: in the list's viewport and in every page it
// stands in.
bool keyboardRowInView(PaintedListView *list)
{
    const QRect row = list->visualRect(list->currentIndex());
    return !row.isEmpty() && list->viewport()->visibleRegion().contains(row.center());
}

// Assistive technology reads the keyboard's row (or the part of it the
// keyboard is on) as focused, and was told of it last.
bool keyboardRowTold(PaintedListView *list)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface *row = iface ? iface->child(list->currentIndex().row()) : nullptr;
    QAccessibleInterface *focus = iface ? iface->focusChild() : nullptr;
    const bool onRow = focus && (focus == row || focus->parent() == row);
    // The events reach a client only where the platform carries them.
    return row && onRow && (!QAccessible::isActive() || lastFocusTold() == describe(focus));
}

// Everything the list stands in is laid out around it: each holds it whole
// up to a page, which scrolls as far as the list reaches.
bool pagesLaidOut(QWidget *list)
{
    bool inPage = false;
    for (QWidget *w = list->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *scroller = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
            scroller && scroller->viewport() == w)
            inPage = true;
        if (!inPage && !w->rect().contains(QRect(list->mapTo(w, QPoint()), list->size())))
            return false;
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(list))
            continue;
        QWidget *content = area->widget();
        const int bottom = list->mapTo(content, QPoint(0, list->height())).y();
        const int reach = std::max(0, content->height() - area->viewport()->height());
        if (content->height() < bottom || area->verticalScrollBar()->maximum() != reach)
            return false;
    }
    return true;
}

// The scroll positions of the list and of every page around it.
QList<int> scrolled(PaintedListView *list)
{
    QList<int> values{list->verticalScrollBar()->value()};
    for (QWidget *w = list->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            values.append(area->verticalScrollBar()->value());
    return values;
}

// Whether a point of `widget` is what the user sees there: in sight in its
// pages and covered by nothing.
bool inSight(QWidget *widget, QPoint point)
{
    return widget->visibleRegion().contains(point) &&
           QApplication::widgetAt(widget->mapToGlobal(point)) == widget;
}

// A point of the viewport in sight over a surface, and the surface; none
// when no surface shows.
std::optional<std::pair<Key, QPoint>> surfaceInSight(PaintedListView *list)
{
    QWidget *viewport = list->viewport();
    for (int y = 2; y < viewport->height(); y += 5)
        for (int x = 2; x < viewport->width(); x += 9) {
            const QPoint point(x, y);
            const Key key = list->surfaceAt(point);
            if (key.isValid() && inSight(viewport, point))
                return std::pair(key, point);
        }
    return std::nullopt;
}

// A point of bare background near the list: no control under it, so that
// a press there moves no focus.
std::optional<std::pair<QWidget *, QPoint>> bareSpotNear(QWidget *list)
{
    for (QWidget *w = list->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->focusPolicy() & Qt::ClickFocus)
            continue;
        const QRegion visible = w->visibleRegion();
        for (int y = 1; y < w->height(); y += 4)
            for (int x = 1; x < w->width(); x += 4)
                if (!w->childAt(x, y) && visible.contains(QPoint(x, y)))
                    return std::pair(w, QPoint(x, y));
    }
    return std::nullopt;
}

} // namespace

class TestPaintedLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::useOwnSettings(u"tst_PaintedLists"_s);
        Animations::setReducedMotion(true);
        QAccessible::installUpdateHandler(recordFocus);
        QAccessible::setActive(true);
    }

    // Each place of the app that holds painted lists, reached as a user
    // does; every list shown there that the keyboard stops on is walked.
    void everyListAnswersKeysAndPointerAlike_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("动态") << QStringList{u"page 动态"_s};
        QTest::newRow("我的报销, a budget's claims")
            << QStringList{u"page 我的报销"_s, u"tab H2"_s, u"key Return"_s};
        QTest::newRow("审批管理") << QStringList{u"page 审批管理"_s};
        QTest::newRow("审批管理, the scope's options")
            << QStringList{u"page 审批管理"_s, u"open 预算范围"_s};
        QTest::newRow("发放管理") << QStringList{u"page 发放管理"_s};
        QTest::newRow("报销明细") << QStringList{u"page 报销明细"_s};
        QTest::newRow("人员, a group") << QStringList{u"page 人员"_s, u"click Group 1"_s};
        QTest::newRow("我的到账") << QStringList{u"page 我的到账"_s};
        QTest::newRow("我的到账, a batch") << QStringList{u"page 我的到账"_s, u"click Sem1"_s};
        QTest::newRow("预算管理, a budget") << QStringList{u"page 预算管理"_s, u"click H2"_s};
        QTest::newRow("上报管理") << QStringList{u"page 上报管理"_s};
        QTest::newRow("上报管理, a batch")
            << QStringList{u"page 上报管理"_s, u"tab H1"_s, u"key Return"_s};
        QTest::newRow("报销明细, by claim") << QStringList{u"page 报销明细"_s, u"click 按报销单"_s};
        QTest::newRow("报销明细, the date presets")
            << QStringList{u"page 报销明细"_s, u"click 按报销单"_s, u"open 日期"_s};
        QTest::newRow("报销明细, the member filter")
            << QStringList{u"page 报销明细"_s, u"click 按报销单"_s, u"open 成员"_s};
        QTest::newRow("人员, a group's people picker")
            << QStringList{u"page 人员"_s, u"click Group 1"_s, u"click 选择成员"_s};
    }
    void everyListAnswersKeysAndPointerAlike()
    {
        QFETCH(QStringList, steps);
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk(steps, &failure), qPrintable(failure));
        QWidget *root = nullptr;
        QList<QPointer<PaintedListView>> lists;
        const auto gather = [&] {
            // Content the page replaced goes first, as the event loop's turn
            // would take it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            root = activeRoot(&desk.window);
            lists.clear();
            for (PaintedListView *list : root->findChildren<PaintedListView *>())
                if (list->isVisible() && list->model() && list->model()->rowCount() > 0) {
                    if (!pagesLaidOut(list))
                        return false;
                    lists.append(list);
                }
            return !lists.isEmpty();
        };
        QVERIFY2(QTest::qWaitFor(gather), "no painted list shows");
        // Tab walks the page column in the window, the whole of a sheet or
        // a popup.
        QWidget *tabRoot = root == &desk.window ? static_cast<QWidget *>(desk.view) : root;
        for (const QPointer<PaintedListView> &list : std::as_const(lists)) {
            QVERIFY(list);
            walkList(list, root, tabRoot, &desk.window);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Narrow, the inbox wheeled down, then Tab into it: the keyboard lands
    // on the first claim, brought into view, ringed and told; Down goes on
    // to the second.
    void narrowInboxWheeledThenTabbedInto()
    {
        auto store = AppTest::guestStore();
        // Claims enough to fill more than the narrow list.
        QList<Claim> claims = store->claims();
        for (const Claim &claim : store->claims())
            if (claim.status == ClaimStatus::submitted)
                for (int copy = 0; copy < 4; ++copy) {
                    Claim more = claim;
                    more.id = QUuid::createUuid();
                    claims.append(more);
                }
        WorkspaceRecordWriter(*store).setClaims(claims);
        Desk desk(store.get(), QSize(980, 700));
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk({u"page 审批管理"_s}, &failure), qPrintable(failure));
        ApprovalInbox *inbox = RoadTest::shown<ApprovalInbox>(&desk.window);
        QVERIFY(inbox);
        QTRY_VERIFY(!inbox->isWide());
        InboxRowView *rows = inbox->rowView();
        QTRY_VERIFY(rows && rows->isVisible());
        QVERIFY2(rows->verticalScrollBar()->maximum() > 0, "the inbox does not scroll");
        QWidget *viewport = rows->viewport();
        QTest::mouseMove(viewport, viewport->rect().center());
        wheel(viewport, 3);
        QVERIFY(rows->verticalScrollBar()->value() > 0);
        QVERIFY(!viewport->rect().intersects(rows->visualRect(rows->model()->index(0, 0))));

        for (int i = 0; i < 60 && QApplication::focusWidget() != rows; ++i)
            pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rows);
        QCOMPARE(rows->currentIndex().row(), 0);
        QVERIFY(keyboardRowInView(rows));
        QVERIFY(rows->showsFocusRing());
        QTRY_VERIFY(keyboardRowTold(rows));
        pressKey(Qt::Key_Down);
        QCOMPARE(rows->currentIndex().row(), 1);
        QVERIFY(keyboardRowInView(rows));
    }

    // The keyboard ringed on a list, then a mouse action elsewhere: a scope
    // chosen by mouse, which replaces the rows, or a click beside the
    // tiles. The list keeps the keyboard, without a ring.
    void mouseActionLeavesNoRing_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tile");
        QTest::newRow("审批管理: a budget chosen in 范围 by mouse") << u"审批管理"_s << QString();
        QTest::newRow("发放管理: a click beside the tiles") << u"发放管理"_s << u"Sem1"_s;
    }
    void mouseActionLeavesNoRing()
    {
        QFETCH(QString, page);
        QFETCH(QString, tile);
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk({u"page "_s + page}, &failure), qPrintable(failure));
        PaintedListView *list = nullptr;
        if (tile.isEmpty()) {
            ApprovalInbox *inbox = RoadTest::shown<ApprovalInbox>(&desk.window);
            QVERIFY(inbox);
            QTRY_VERIFY(inbox->rowView() && inbox->rowView()->isVisible());
            list = inbox->rowView();
            for (int i = 0; i < 60 && QApplication::focusWidget() != list; ++i)
                pressKey(Qt::Key_Tab);
        } else {
            QVERIFY2(desk.walk({u"tab "_s + tile}, &failure), qPrintable(failure));
            list = qobject_cast<BatchTileView *>(QApplication::focusWidget());
        }
        QVERIFY(list);
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(list->showsFocusRing());

        if (tile.isEmpty()) {
            QVERIFY2(desk.walk({u"open 预算范围"_s}, &failure), qPrintable(failure));
            auto *options = qobject_cast<PaintedListView *>(QApplication::focusWidget());
            QVERIFY(options && QApplication::activePopupWidget());
            // A budget of its own, not the scope shown now.
            const QList<int> rows = stopRows(options);
            QVERIFY(rows.size() > 1 && rows.constLast() != options->currentIndex().row());
            const QPoint spot =
                options->visualRect(options->model()->index(rows.constLast(), 0)).center();
            QTest::mouseMove(options->viewport(), spot);
            QTest::mouseClick(options->viewport(), Qt::LeftButton, {}, spot);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        } else {
            const auto bare = bareSpotNear(list);
            QVERIFY(bare);
            QTest::mouseClick(bare->first, Qt::LeftButton, {}, bare->second);
        }
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QVERIFY(!list->showsFocusRing());
        // Keys bring it back.
        pressKey(Qt::Key_Down);
        QVERIFY(list->showsFocusRing());
    }

private:
    // Tab (or Backtab) from the control beside a list, the keyboard put on
    // it first; from a list that walks its rows, on past its last one.
    static void enterFrom(QWidget *beside, bool next)
    {
        beside->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 100 && QApplication::focusWidget() == beside; ++i)
            pressKey(next ? Qt::Key_Tab : Qt::Key_Backtab);
    }

    static void wheel(QWidget *widget, int notches)
    {
        const QPoint global = QCursor::pos();
        for (int i = 0; i < notches; ++i) {
            QWheelEvent event(widget->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(widget, &event);
        }
    }

    // The keyboard and the pointer on one list.
    static void walkList(PaintedListView *list, QWidget *root, QWidget *tabRoot, QWidget *window)
    {
        const QString name = QString::fromLatin1(list->metaObject()->className()) + u" "_s +
                             UiTest::accessibleNameOf(list);
        const QByteArray told = name.toUtf8();
        const char *what = told.constData();
        if (stopRows(list).isEmpty() || list->focusPolicy() == Qt::NoFocus) {
            // Rows that only show things: no stop of the keyboard.
            QVERIFY2(!tabStopsInReadingOrder(tabRoot).contains(list), what);
            return;
        }
        QWidget *before = adjacentTabStop(tabRoot, list, false);
        QWidget *after = adjacentTabStop(tabRoot, list, true);
        QVERIFY2(before && after, what);
        // The one control of a popup has the keyboard as it opens.
        const bool alone = before == list;
        if (alone)
            QVERIFY2(QApplication::focusWidget() == list, what);

        if (!alone) {
            // Backtab: on the keyboard's row, else on the last.
            const Key held = list->keyboardSurface();
            const Key backTo = isStop(list, held) ? held : endStop(list, true);
            enterFrom(after, false);
            QVERIFY2(QApplication::focusWidget() == list, what);
            QVERIFY2(list->keyboardSurface() == backTo, what);
            QTRY_VERIFY2(keyboardRowInView(list), what);
            QVERIFY2(list->showsFocusRing(), what);
            QTRY_VERIFY2(keyboardRowTold(list), what);
        }

        // Moved by keys, left and come back to by Tab: where it was.
        const Key from = list->keyboardSurface();
        pressKey(Qt::Key_Up);
        if (list->keyboardSurface() == from)
            pressKey(Qt::Key_Down);
        const Key moved = list->keyboardSurface();
        QVERIFY2(isStop(list, moved), what);
        QVERIFY2(list->showsFocusRing(), what);
        QTRY_VERIFY2(keyboardRowTold(list), what);
        if (!alone) {
            enterFrom(before, true);
            QVERIFY2(QApplication::focusWidget() == list, what);
            QVERIFY2(list->keyboardSurface() == moved, what);
            QTRY_VERIFY2(keyboardRowInView(list), what);
            QVERIFY2(list->showsFocusRing(), what);
            QTRY_VERIFY2(keyboardRowTold(list), what);
        }

        // A press on bare background near it: the ring goes.
        const auto bare = bareSpotNear(list);
        QVERIFY2(bare, what);
        QTest::mouseClick(bare->first, Qt::LeftButton, {}, bare->second);
        QVERIFY2(!list->showsFocusRing(), what);

        // The hover stays with a pointer at rest as the list, or the page
        // it stands in, scrolls under it.
        // (Only where the platform brings the pointer into the list: offscreen,
        // a sheet over its window never is under it.)
        const auto rest = surfaceInSight(list);
        QWidget *viewport = list->viewport();
        if (rest)
            QTest::mouseMove(viewport, rest->second);
        if (rest && viewport->underMouse()) {
            QVERIFY2(list->surfaces()->hovered() == rest->first, what);
            wheel(viewport, 2);
            const QPoint at = viewport->mapFromGlobal(QCursor::pos());
            const Key under = viewport->visibleRegion().contains(at) ? list->surfaceAt(at) : Key();
            QTRY_VERIFY2(list->surfaces()->hovered() == under, what);
        }
        QTest::mouseMove(viewport, viewport->mapFromGlobal(QPoint(-1000, -1000)));

        // A press that goes down on a row and is let go off the list: the
        // focus as the list's policy gives it, on no row until a click
        // counts, nothing scrolled, nothing pressed.
        if (!alone)
            before->setFocus(Qt::OtherFocusReason);
        const Key kept = list->keyboardSurface();
        const auto surface = surfaceInSight(list);
        QVERIFY2(surface, what);
        const QList<int> positions = scrolled(list);
        const bool byClick = !alone && (list->focusPolicy() & Qt::ClickFocus);
        QTest::mouseMove(viewport, surface->second);
        QTest::mousePress(viewport, Qt::LeftButton, {}, surface->second);
        QVERIFY2(list->surfaces()->pressed() == surface->first, what);
        QVERIFY2(scrolled(list) == positions, what);
        QVERIFY2(!list->showsFocusRing(), what);
        if (byClick) {
            QVERIFY2(QApplication::focusWidget() == list, what);
            QVERIFY2(!list->keyboardSurface().isValid(), what);
        } else {
            QVERIFY2(list->keyboardSurface() == kept, what);
        }
        const Key pressedFrom = list->keyboardSurface();
        const QPoint off(-20, surface->second.y());
        QTest::mouseMove(viewport, off);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, off);
        QVERIFY2(list->isVisible() && activeRoot(window) == root, what);
        QVERIFY2(list->keyboardSurface() == pressedFrom, what);
        QVERIFY2(!list->surfaces()->pressed().isValid(), what);
        QVERIFY2(scrolled(list) == positions, what);
        if (alone)
            return;

        // Tab from before it now lands on the keyboard's row, else the
        // first.
        enterFrom(before, true);
        const Key tabTo = isStop(list, pressedFrom) ? pressedFrom : endStop(list, false);
        QVERIFY2(QApplication::focusWidget() == list, what);
        QVERIFY2(list->keyboardSurface() == tabTo, what);
        QTRY_VERIFY2(keyboardRowInView(list), what);
        QVERIFY2(list->showsFocusRing(), what);
        before->setFocus(Qt::OtherFocusReason);
    }
};

QTEST_MAIN(TestPaintedLists)
#include "tst_PaintedLists.moc"
