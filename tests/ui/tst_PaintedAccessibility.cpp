// What assistive technology is told of painted rows and painted widgets:
// a sector's part, rows that only show things, rows that open a page, and
// the keyboard on a row or a part of a row.

#include "UiTestSupport.h"
#include "ledger/LedgerWidgets.h"
#include "ledger/MemberSpendingChart.h"
#include "notifications/NotificationsScreen.h"
#include "payouts/PayoutWidgets.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One budget id is shared by every claim and by the summary, so all spending falls in the same
// budget.
const QUuid budgetID = QUuid::createUuid();

// The username is used as the first name and the last name is cleared, so each person's name comes
// from the username alone; the expected texts show it capitalised.
Claim spend(const QString &username, int amount, ClaimStatus status = ClaimStatus::approved)
{
    Claim claim = Fixtures::claim(Fixtures::person(username), budgetID, status);
    claim.amount = Decimal(amount);
    claim.payee.firstName = username;
    claim.payee.lastName.clear();
    return claim;
}

// Amy has 100 approved and 40 submitted, and Bob has 50 approved. This gives the three sectors
// listed below.
MemberSpendingChart *makeChart(bool opensMembers = true)
{
    return new MemberSpendingChart(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"amy"_s, 40, ClaimStatus::submitted),
                                spend(u"bob"_s, 50)},
                               {budgetID}),
        opensMembers);
}

// Only a notification that leads gets a location, which opens the budgets page at budgetID.
AppNotification notification(const QString &id, bool leads)
{
    AppNotification item;
    item.id = id;
    item.symbol = u"bell"_s;
    item.title = u"动态 "_s + id;
    item.note = u"备注"_s;
    if (leads) {
        LedgerOrigin place;
        place.page = WorkspacePage::budgets;
        place.openID = budgetID;
        item.location = place;
    }
    return item;
}

NotificationListView *makeNotifications()
{
    auto *list = new NotificationListView;
    // Row 0 leads somewhere and row 1 does not; the data rows rely on this order.
    list->setItems({notification(u"a"_s, true), notification(u"b"_s, false)});
    return list;
}

PayoutRecordList *makePayoutRecords()
{
    Payout payout;
    payout.id = QUuid::createUuid();
    payout.amount = Decimal(120);
    payout.reference = u"FPS1"_s;
    return new PayoutRecordList({PayoutRecord{payout, u"Travel"_s, std::nullopt}}, true);
}

// The update handler is a plain function with no context, so events are kept in this
// function-local static list, which init clears before each test.
QList<std::pair<int, QAccessibleInterface *>> &focusEvents()
{
    static QList<std::pair<int, QAccessibleInterface *>> events;
    return events;
}

void recordEvent(QAccessibleEvent *event)
{
    // Only focus events are kept, each with the interface it was sent for.
    if (event->type() == QAccessible::Focus)
        focusEvents().append({int(event->type()), event->accessibleInterface()});
}

QAccessibleInterface *lastFocusEvent()
{
    // Returns nullptr when no event arrived, so a comparison fails instead of reading an empty
    // list.
    return focusEvents().isEmpty() ? nullptr : focusEvents().constLast().second;
}

// How many pixels of `area` differ from its top-left corner.
int marks(const QImage &image, const QRect &area)
{
    // The top-left pixel is the reference. For example, a count of 0 means the whole area is one
    // colour, so nothing is drawn on it.
    const QRgb blank = image.pixel(area.topLeft());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != blank;
    return count;
}

} // namespace

class TestPaintedAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Reduced motion makes painted changes show at once, so grabs and states can be checked
        // without waiting for animations.
        Animations::setReducedMotion(true);
        QAccessible::setActive(true);
        // Every accessibility update now reaches recordEvent, which keeps only the focus events.
        QAccessible::installUpdateHandler(recordEvent);
    }
    void init() { focusEvents().clear(); }

    void sectorsTellTheirPartAsDescription()
    {
        std::unique_ptr<MemberSpendingChart> chart(makeChart());
        QAccessibleInterface *donut = QAccessible::queryAccessibleInterface(chart->donut());
        QStringList told;
        // Each sector of the donut is one child, told as its name followed by its description.
        for (int i = 0; i < donut->childCount(); ++i)
            told << donut->child(i)->text(QAccessible::Name) + u" "_s +
                        donut->child(i)->text(QAccessible::Description);
        // Amy's submitted amount is its own sector, with its own status, placed after her approved
        // one.
        QCOMPARE(told, QStringList({u"Amy 已通过 HK$100.00"_s, u"Amy 审核中/待补件 HK$40.00"_s,
                                    u"Bob 已通过 HK$50.00"_s}));
    }

    void payoutRecordRowsArePlainElements()
    {
        std::unique_ptr<PayoutRecordList> records(makePayoutRecords());
        QAccessibleInterface *row =
            QAccessible::queryAccessibleInterface(records->view())->child(0);
        // A payout row only shows things: it takes no focus and offers no actions.
        QVERIFY(!row->state().focusable);
        QVERIFY(row->actionInterface()->actionNames().isEmpty());
    }

    // A ledger row is a button that opens what it shows: told by its name
    // and description, pressed (never toggled), and told when the keyboard
    // lands on it or moves to it.
    void ledgerRowsAreButtonsToldAsTheKeyboardMoves()
    {
        UiTest::Stage stage;
        stage.resize(400, 300);
        auto *rows = new LedgerCardList(&stage);
        auto *model = new QStandardItemModel(rows);
        for (const QString &name : {u"Amy"_s, u"Bob"_s, u"Cat"_s}) {
            auto *item = new QStandardItem(name);
            // Each row's description comes from its AccessibleDescriptionRole data, here "@"
            // followed by the lower-cased name.
            item->setData(u"@"_s + name.toLower(), Qt::AccessibleDescriptionRole);
            model->appendRow(item);
        }
        rows->setModel(model);
        // fitToRows makes the list as tall as its rows, and the geometry then uses that height.
        rows->fitToRows();
        rows->setGeometry(0, 0, 400, rows->height());
        QSignalSpy opened(rows, &LedgerCardList::rowOpened);
        stage.showActive();

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rows);
        QCOMPARE(list->childCount(), 3);
        QAccessibleInterface *amy = list->child(0);
        QAccessibleInterface *bob = list->child(1);
        QCOMPARE(bob->role(), QAccessible::ListItem);
        QCOMPARE(bob->text(QAccessible::Name), u"Bob"_s);
        QCOMPARE(bob->text(QAccessible::Description), u"@bob"_s);
        QCOMPARE(bob->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        bob->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), 1);
        // Pressing Bob sends rowOpened with Bob's index, row 1.
        QCOMPARE(opened.constFirst().constFirst().value<QModelIndex>().row(), 1);

        // The events reach a client only where the platform carries them.
        focusEvents().clear();
        // Focus from Tab lands on the first row.
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(amy->state().focused);
        QCOMPARE(list->focusChild(), amy);
        // Events are compared only while accessibility stays active.
        if (QAccessible::isActive())
            QTRY_COMPARE(lastFocusEvent(), amy);
        QTest::keyClick(rows, Qt::Key_Down);
        QVERIFY(bob->state().focused && !amy->state().focused);
        QCOMPARE(list->focusChild(), bob);
        if (QAccessible::isActive())
            QCOMPARE(lastFocusEvent(), bob);
        // Back in the list, the row it was left on is told again.
        stage.setFocus(Qt::OtherFocusReason);
        focusEvents().clear();
        // Coming back with Backtab lands on Bob, the row the keyboard left, not on the first row.
        rows->setFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(bob->state().focused);
        if (QAccessible::isActive())
            QTRY_COMPARE(lastFocusEvent(), bob);
        // Space opens the row, as Return does.
        QTest::keyClick(rows, Qt::Key_Space);
        QCOMPARE(opened.size(), 2);
    }

    // Only a row that leads somewhere is a stop and can be pressed; the
    // remove button of every row is both.
    void notificationRowOffersWhatItDoes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("leads");
        QTest::newRow("with a place") << 0 << true;
        QTest::newRow("without a place") << 1 << false;
    }
    void notificationRowOffersWhatItDoes()
    {
        QFETCH(int, row);
        QFETCH(bool, leads);
        std::unique_ptr<NotificationListView> list(makeNotifications());
        QSignalSpy opened(list.get(), &NotificationListView::openRequested);
        QSignalSpy dismissed(list.get(), &NotificationListView::dismissRequested);
        // Each notification is one child of the list, in the order given to setItems.
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(list.get())->child(row);
        QCOMPARE(item->state().focusable, leads);
        QCOMPARE(item->actionInterface()->actionNames().isEmpty(), !leads);
        // On a row that leads nowhere the press finds no action and opens nothing.
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), leads ? 1 : 0);
        // Child 0 is the remove button, which every row has whether or not it leads.
        QAccessibleInterface *remove = item->child(0);
        QVERIFY(remove->state().focusable);
        remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(dismissed.size(), 1);
    }

    // The ✕ shows for the pointer or its own keyboard focus, not for the
    // keyboard on the row.
    void removeButtonShowsForItsOwnFocus()
    {
        UiTest::Stage stage;
        stage.resize(520, 200);
        auto *list = makeNotifications();
        list->setParent(&stage);
        list->setGeometry(0, 0, 520, list->sizeHint().height());
        stage.showActive();
        list->setFocus(Qt::TabFocusReason);
        QVERIFY(list->hasFocus());
        // Focus on the list puts the keyboard on the row, not on its remove button.
        QVERIFY(!list->removeHasFocus());
        const QRect remove =
            NotificationRowDelegate::removeButtonRect(list->visualRect(list->model()->index(0, 0)));
        // No marks means the ✕ area is still blank while the keyboard is on the row.
        QCOMPARE(marks(list->viewport()->grab().toImage(), remove), 0);
        // Right moves the keyboard onto the remove button, which then draws.
        QTest::keyClick(list, Qt::Key_Right);
        QVERIFY(list->removeHasFocus());
        QVERIFY(marks(list->viewport()->grab().toImage(), remove) > 0);
    }

    // Moving to a row's second button tells its focus, and back to the row
    // tells the row's.
    void keyboardOnAPartIsTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open button of a member") << u"chart"_s;
        QTest::newRow("remove button of a notification") << u"notifications"_s;
    }
    void keyboardOnAPartIsTold()
    {
        QFETCH(QString, kind);
        UiTest::Stage stage;
        stage.resize(760, 320);
        QAbstractItemView *view = nullptr;
        // The part is the child index of the button within a row: 1 for a member's open button, 0
        // for a notification's remove button.
        int part = 0;
        if (kind == u"chart"_s) {
            auto *chart = makeChart();
            chart->setParent(&stage);
            chart->setGeometry(0, 0, 760, 320);
            view = chart->list();
            part = 1;
        } else {
            auto *list = makeNotifications();
            list->setParent(&stage);
            list->setGeometry(0, 0, 760, list->sizeHint().height());
            view = list;
        }
        stage.showActive();
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->hasFocus());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QAccessibleInterface *row = list->child(0);
        QAccessibleInterface *button = row->child(part);
        QVERIFY(row->state().focused);
        QVERIFY(!button->state().focused);

        focusEvents().clear();
        // Right moves focus from the row to its button; the focus event must name the button, and
        // the row loses focus.
        QTest::keyClick(view, Qt::Key_Right);
        if (QAccessible::isActive())
            QCOMPARE(lastFocusEvent(), button);
        QVERIFY(button->state().focused);
        QVERIFY(!row->state().focused);
        QCOMPARE(list->focusChild(), button);

        // Left brings focus back to the row, and the event names the row again.
        QTest::keyClick(view, Qt::Key_Left);
        if (QAccessible::isActive())
            QCOMPARE(lastFocusEvent(), row);
        QVERIFY(row->state().focused);
        QVERIFY(!button->state().focused);
        QCOMPARE(list->focusChild(), row);
    }
};

QTEST_MAIN(TestPaintedAccessibility)
#include "tst_PaintedAccessibility.moc"
