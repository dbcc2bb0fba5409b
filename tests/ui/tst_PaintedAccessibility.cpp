// What assistive technology is told of painted rows and painted widgets:
// the first one a process makes, rows that only show things, and the
// keyboard on a part of a row.

#include "UiTestSupport.h"
#include "budgets/ManagedCards.h"
#include "ledger/MemberSpendingChart.h"
#include "notifications/NotificationsScreen.h"
#include "payouts/PayoutWidgets.h"
#include "people/MemberRowsList.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"

#include <QAccessible>
#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QUuid budgetID = QUuid::createUuid();

Claim spend(const QString &username, int amount, ClaimStatus status = ClaimStatus::approved)
{
    Claim claim = Fixtures::claim(Fixtures::person(username), budgetID, status);
    claim.amount = Decimal(amount);
    claim.payee.firstName = username;
    claim.payee.lastName.clear();
    return claim;
}

MemberSpendingChart *makeChart(bool opensMembers = true)
{
    return new MemberSpendingChart(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"amy"_s, 40, ClaimStatus::submitted),
                                spend(u"bob"_s, 50)},
                               {budgetID}),
        opensMembers);
}

AppNotification notification(const QString &id, bool leads)
{
    AppNotification item;
    item.id = id;
    item.symbol = u"bell"_s;
    item.title = u"动态 "_s + id;
    item.note = u"备注"_s;
    if (leads)
        item.location = LedgerOrigin{WorkspacePage::budgets, budgetID};
    return item;
}

NotificationListView *makeNotifications()
{
    auto *list = new NotificationListView;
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

// "Role childCount firstChildRole" of an accessible element.
QString outline(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        return u"none"_s;
    QAccessibleInterface *first = iface->childCount() > 0 ? iface->child(0) : nullptr;
    return u"%1 %2 %3"_s.arg(int(iface->role()))
        .arg(iface->childCount())
        .arg(first ? int(first->role()) : -1);
}

// Makes one painted widget as the first of its kind in this process, with
// accessibility already on, and prints what assistive technology is told.
int makeFirst(int argc, char **argv)
{
    QApplication app(argc, argv);
    QAccessible::setActive(true);
    const QByteArray kind = argv[2];
    QStringList told;
    if (kind == "chart") {
        std::unique_ptr<MemberSpendingChart> chart(makeChart());
        told << outline(chart->donut()) << outline(chart->list());
    } else if (kind == "notifications") {
        std::unique_ptr<NotificationListView> list(makeNotifications());
        told << outline(list.get());
    } else if (kind == "memberRows") {
        MemberRowsView rows;
        MemberRow row;
        row.member = Fixtures::person(u"amy"_s);
        row.accessory = MemberRow::Accessory::checkBox;
        row.label = u"设置 amy 为管理员"_s;
        rows.setRows({row});
        told << outline(&rows);
    } else if (kind == "payoutRecords") {
        std::unique_ptr<PayoutRecordList> records(makePayoutRecords());
        told << outline(records->view());
    } else if (kind == "budgetTile") {
        Budget budget = Fixtures::budget(u"Travel"_s);
        ManagedBudgetTile tile(budget.name, budget, std::nullopt);
        told << outline(&tile);
    }
    std::fputs(qPrintable(told.join(u" | "_s)), stdout);
    return 0;
}

QList<std::pair<int, QAccessibleInterface *>> &focusEvents()
{
    static QList<std::pair<int, QAccessibleInterface *>> events;
    return events;
}

void recordEvent(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        focusEvents().append({int(event->type()), event->accessibleInterface()});
}

QAccessibleInterface *lastFocusEvent()
{
    return focusEvents().isEmpty() ? nullptr : focusEvents().constLast().second;
}

// How many pixels of `area` differ from its top-left corner.
int marks(const QImage &image, const QRect &area)
{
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
        Animations::setReducedMotion(true);
        QAccessible::setActive(true);
        QAccessible::installUpdateHandler(recordEvent);
    }
    void init() { focusEvents().clear(); }

    // A widget named, filled or given a model before its painted interface
    // was known leaves a plain one cached for good; later ones are fine, so
    // each kind is made first in a process of its own.
    void firstMadeInAProcessTellsItsParts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        const auto shape = [](QAccessible::Role role, int children, QAccessible::Role child) {
            return u"%1 %2 %3"_s.arg(int(role)).arg(children).arg(int(child));
        };
        QTest::newRow("spending chart")
            << u"chart"_s
            << shape(QAccessible::Chart, 3, QAccessible::Graphic) + u" | "_s +
                   shape(QAccessible::List, 2, QAccessible::ListItem);
        QTest::newRow("notification rows")
            << u"notifications"_s << shape(QAccessible::List, 2, QAccessible::ListItem);
        QTest::newRow("member rows")
            << u"memberRows"_s << shape(QAccessible::List, 1, QAccessible::ListItem);
        QTest::newRow("payout records")
            << u"payoutRecords"_s << shape(QAccessible::List, 1, QAccessible::ListItem);
        // The card's status and deadline texts follow its widgets.
        QTest::newRow("budget tile")
            << u"budgetTile"_s << shape(QAccessible::Button, 2, QAccessible::StaticText);
    }
    void firstMadeInAProcessTellsItsParts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--first"_s, kind});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), told);
    }

    void sectorsTellTheirPartAsDescription()
    {
        std::unique_ptr<MemberSpendingChart> chart(makeChart());
        QAccessibleInterface *donut = QAccessible::queryAccessibleInterface(chart->donut());
        QStringList told;
        for (int i = 0; i < donut->childCount(); ++i)
            told << donut->child(i)->text(QAccessible::Name) + u" "_s +
                        donut->child(i)->text(QAccessible::Description);
        QCOMPARE(told, QStringList({u"amy 已通过 HK$100.00"_s, u"amy 审核中/待补件 HK$40.00"_s,
                                    u"bob 已通过 HK$50.00"_s}));
    }

    void payoutRecordRowsArePlainElements()
    {
        std::unique_ptr<PayoutRecordList> records(makePayoutRecords());
        QAccessibleInterface *row =
            QAccessible::queryAccessibleInterface(records->view())->child(0);
        QVERIFY(!row->state().focusable);
        QVERIFY(row->actionInterface()->actionNames().isEmpty());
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
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(list.get())->child(row);
        QCOMPARE(item->state().focusable, leads);
        QCOMPARE(item->actionInterface()->actionNames().isEmpty(), !leads);
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), leads ? 1 : 0);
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
        QVERIFY(!list->removeHasFocus());
        const QRect remove =
            NotificationRowDelegate::removeButtonRect(list->visualRect(list->model()->index(0, 0)));
        QCOMPARE(marks(list->viewport()->grab().toImage(), remove), 0);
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
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(lastFocusEvent(), button);
        QVERIFY(button->state().focused);
        QVERIFY(!row->state().focused);
        QCOMPARE(list->focusChild(), button);

        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(lastFocusEvent(), row);
        QVERIFY(row->state().focused);
        QVERIFY(!button->state().focused);
        QCOMPARE(list->focusChild(), row);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--first") == 0)
        return makeFirst(argc, argv);
    QApplication app(argc, argv);
    TestPaintedAccessibility test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PaintedAccessibility.moc"
