// The clickable surfaces painted inside a view: their tints follow the
// widget surface's numbers, the hover eases as the widget's does, a press
// clicks only where it came up on the surface it went down on, and the
// hover stays under a resting pointer as the rows of each painted list
// move beneath it.

#include "approvals/InboxRows.h"
#include "budgets/BatchBrowserTiles.h"
#include "claims/ClaimListModel.h"
#include "claims/ClaimRowDelegate.h"
#include "ledger/LedgerWidgets.h"
#include "ledger/MemberSpendingChart.h"
#include "notifications/NotificationsScreen.h"
#include "people/MemberRowsList.h"
#include "people/PersonSelectionList.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/FilterDropdown.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberPermissionRow.h"
#include "ui/PaintedSurfaces.h"
#include "ui/UiTestSupport.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;
using Key = PaintedSurfaces::Key;
Q_DECLARE_METATYPE(PaintedSurfaces::Key)

namespace {
// The painted lists, each shown as its screen shows it: those that scroll
// themselves, and those as tall as their rows in a page that scrolls.
enum class PaintedList {
    filterOptions,
    memberSpending,
    pickerPeople,
    claims,
    inboxRows,
    ledgerRowsInPage,
    notificationsInPage,
    memberRowsInPage,
    batchTilesInPage,
};

// A list shown: the view, the tint each row's surface wears now, a spot on
// a row's surface, and what a wheel over the list scrolls.
struct ShownList {
    QAbstractItemView *view = nullptr;
    std::function<qreal(int row)> tintOf;
    std::function<QPoint(const QModelIndex &)> spotOn;
    QWidget *wheeled = nullptr;
};

std::function<qreal(int row)> tintsOf(const PaintedSurfaces *surfaces)
{
    return [surfaces](int row) {
        return surfaces->tintOpacity({row});
    };
}

// The window, and what the lists read, for one case.
class ListStage {
public:
    ListStage()
    {
        m_stage.resize(420, 220);
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        m_store = m_file->openGuestStore();
        WorkspaceRecordWriter(*m_store).setProfile(m_payee);
        WorkspaceRecordWriter(*m_store).setBudgets({m_budget});
    }

    UiTest::Stage &stage() { return m_stage; }
    WorkspaceStore *store() const { return m_store.get(); }

    // Shown with its first row at the top; the window is active.
    ShownList show(PaintedList which)
    {
        ShownList shown = build(which);
        if (!m_stage.isVisible())
            m_stage.showActive();
        if (which == PaintedList::filterOptions) {
            QTest::mouseClick(m_dropdown, Qt::LeftButton);
            if (!QTest::qWaitFor([this] { return m_dropdown->popup(); }))
                return {};
            auto *list = qobject_cast<FilterOptionList *>(m_dropdown->popup()->list());
            shown.view = list;
            shown.tintOf = tintsOf(list->surfaces());
            shown.wheeled = list->viewport();
            shown.spotOn = [list](const QModelIndex &index) {
                return list->visualRect(index).center();
            };
        }
        return shown;
    }

    // Claims to show in a claim list.
    [[nodiscard]] QList<Claim> claims(int count) const
    {
        QList<Claim> all;
        for (int i = 0; i < count; ++i)
            all.append(Fixtures::claim(m_payee, m_budget.id, ClaimStatus::submitted));
        return all;
    }

    ClaimListModel *claimModel() const { return m_claimModel; }
    MemberSpendingChart *chart() const { return m_chart; }
    QWidget *pageHeader() const { return m_pageHeader; }

private:
    static QString numbered(const QString &name, int i) { return name + QString::number(i); }

    // A page of the window that scrolls `list`, under a header.
    QScrollArea *page(QWidget *list)
    {
        auto *area = new QScrollArea(&m_stage);
        area->setGeometry(m_stage.rect());
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        m_pageHeader = new QWidget(content);
        m_pageHeader->setFixedHeight(10);
        column->addWidget(m_pageHeader);
        column->addWidget(list);
        column->addStretch();
        area->setWidget(content);
        return area;
    }

    ShownList build(PaintedList which)
    {
        const auto centre = [](QAbstractItemView *view) {
            return [view](const QModelIndex &index) {
                return view->visualRect(index).center();
            };
        };
        switch (which) {
        case PaintedList::filterOptions: {
            m_dropdown = new FilterDropdown(u"预算"_s, &m_stage);
            QList<FilterOption> options;
            for (int i = 0; i < 30; ++i)
                options.append({i, numbered(u"预算 "_s, i), {}, {}, {}});
            m_dropdown->setOptions(options);
            m_dropdown->setCurrentValue(0);
            m_dropdown->move(10, 10);
            return {};
        }
        case PaintedList::memberSpending: {
            QList<Claim> spent;
            for (int i = 0; i < 16; ++i) {
                PayeeProfile member = Fixtures::person(numbered(u"member"_s, i));
                Claim claim = Fixtures::claim(member, m_budget.id, ClaimStatus::approved);
                claim.amount = Decimal(1000 - i * 10);
                spent.append(claim);
            }
            auto *chart = new MemberSpendingChart(SpendingSummary::build(spent, {m_budget.id}),
                                                  true, &m_stage);
            m_chart = chart;
            m_stage.resize(760, 380);
            chart->setGeometry(m_stage.rect());
            MemberSpendingList *list = chart->list();
            return {list, tintsOf(list->surfaces()),
                    [list](const QModelIndex &index) { return list->memberRect(index).center(); },
                    list->viewport()};
        }
        case PaintedList::pickerPeople: {
            auto *model = new PersonSelectionModel([](const QUuid &) { return false; }, &m_stage);
            QList<PayeeProfile> people;
            for (int i = 0; i < 20; ++i)
                people.append(Fixtures::person(numbered(u"person"_s, i)));
            model->setPeople(people);
            auto *list = new PersonSelectionView(&m_stage);
            list->setModel(model);
            list->setItemDelegate(new PersonSelectionDelegate(list));
            list->setUniformItemSizes(true);
            list->setGeometry(m_stage.rect());
            return {list, tintsOf(list->surfaces()), centre(list), list->viewport()};
        }
        case PaintedList::claims: {
            m_claimModel = new ClaimListModel(m_store.get(), {}, &m_stage);
            m_claimModel->setClaims(claims(20));
            auto *list = new ClaimListView(&m_stage);
            list->setClaimModel(m_claimModel);
            list->setGeometry(m_stage.rect());
            ClaimListModel *model = m_claimModel;
            return {list, tintsOf(list->surfaces()),
                    [list, model](const QModelIndex &index) {
                        const ClaimRowContent &content = model->contentAt(index.row());
                        return ClaimRowDelegate::layout(content, list->visualRect(index),
                                                        content.code.has_value())
                            .surface.center()
                            .toPoint();
                    },
                    list->viewport()};
        }
        case PaintedList::inboxRows: {
            auto *model = new InboxRowModel(&m_stage);
            QList<InboxRow> rows;
            for (int i = 0; i < 20; ++i) {
                InboxRow row;
                row.id = row.claimID = QUuid::createUuid();
                row.avatarProfile = m_payee;
                row.name = numbered(u"Claimant "_s, i);
                row.category = u"交通"_s;
                row.budgetName = m_budget.name;
                row.amount = Decimal(100 + i);
                rows.append(row);
            }
            model->setRows(rows);
            auto *list = new InboxRowView(&m_stage);
            list->setRowModel(model);
            list->setGeometry(m_stage.rect());
            return {list, tintsOf(list->surfaces()), centre(list), list->viewport()};
        }
        case PaintedList::ledgerRowsInPage: {
            auto *model = new QStandardItemModel(&m_stage);
            for (int i = 0; i < 30; ++i)
                model->appendRow(new QStandardItem(numbered(u"报销 "_s, i)));
            auto *list = new LedgerCardList;
            list->setModel(model);
            list->fitToRows();
            QScrollArea *area = page(list);
            return {list, tintsOf(list->surfaces()), centre(list), area->viewport()};
        }
        case PaintedList::notificationsInPage: {
            QList<AppNotification> items;
            for (int i = 0; i < 12; ++i) {
                AppNotification item;
                item.id = numbered(u"n"_s, i);
                item.symbol = u"checkmark.circle"_s;
                item.time = Date(850000000 - i * 60);
                item.title = numbered(u"报销已通过 "_s, i);
                item.location = LedgerOrigin{};
                items.append(item);
            }
            auto *list = new NotificationListView;
            list->setItems(items);
            QScrollArea *area = page(list);
            return {list, tintsOf(list->surfaces()),
                    [list](const QModelIndex &index) {
                        return NotificationRowDelegate::mainRect(list->visualRect(index)).center();
                    },
                    area->viewport()};
        }
        case PaintedList::memberRowsInPage: {
            QList<MemberRow> rows;
            for (int i = 0; i < 12; ++i) {
                MemberRow row;
                row.member = Fixtures::person(numbered(u"member"_s, i));
                row.accessory = MemberRow::Accessory::checkBox;
                row.label = numbered(u"选择 "_s, i);
                rows.append(row);
            }
            auto *list = new MemberRowsView;
            list->setRows(rows);
            QScrollArea *area = page(list);
            return {list, tintsOf(list->surfaces()),
                    [list](const QModelIndex &index) {
                        return MemberPermissionRow::checkBoxShape(list->visualRect(index))
                            .boundingRect()
                            .center()
                            .toPoint();
                    },
                    area->viewport()};
        }
        case PaintedList::batchTilesInPage: {
            QList<BatchTile> tiles;
            for (int i = 0; i < 12; ++i)
                tiles.append({numbered(u"第"_s, i + 1) + u"批"_s,
                              Fixtures::budget(numbered(u"Batch "_s, i)), std::nullopt});
            auto *list = new BatchTileView(tiles, [](const Budget &) {});
            QScrollArea *area = page(list);
            return {list,
                    [list](int row) {
                        return SurfaceTint::opacity(true, list->isPressed(row),
                                                    list->hoverLevel(row));
                    },
                    centre(list), area->viewport()};
        }
        }
        return {};
    }

    UiTest::Stage m_stage;
    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_payee = Fixtures::person(u"payee"_s);
    Budget m_budget = Fixtures::budget(u"Travel"_s);
    FilterDropdown *m_dropdown = nullptr;
    ClaimListModel *m_claimModel = nullptr;
    MemberSpendingChart *m_chart = nullptr;
    QWidget *m_pageHeader = nullptr;
};

// The pointer comes to rest at `pos` of `widget`, moved there as the window
// system moves it: the pointer's place and the move to it.
void restPointer(QWidget *widget, QPoint pos)
{
    QCursor::setPos(widget->mapToGlobal(pos));
    // The window system's move is delivered as the call posted now is.
    QVERIFY(TestSupport::waitForPostedWork());
}

// One notch of the wheel down, over `widget` at the pointer's place, as the
// window system sends it.
void wheelDown(QWidget *widget)
{
    const QPoint global = QCursor::pos();
    QWheelEvent wheel(widget->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
    // The hover follows the scrolled rows from a call posted meanwhile.
    QVERIFY(TestSupport::waitForPostedWork());
}
} // namespace
Q_DECLARE_METATYPE(PaintedList)

class TestPaintedSurfaces : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_PaintedSurfaces"_s); }
    void init() { Animations::setReducedMotion(true); }
    void cleanup()
    {
        Animations::setManualClock(false);
        Animations::setReducedMotion(true);
    }

    void tintFollowsTheWidgetSurface_data()
    {
        QTest::addColumn<Key>("hovered");
        QTest::addColumn<Key>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("widgetEnabled");
        QTest::addColumn<qreal>("tint");
        QTest::addColumn<qreal>("active");
        const InteractiveSurfaceMetrics &m = InteractiveSurface::metrics();
        const Key row{0}, other{1}, part{0, 1};
        QTest::newRow("idle") << Key() << Key() << true << true << 0.0 << 0.0;
        QTest::newRow("hovered") << row << Key() << true << true << m.hoverTint << 1.0;
        QTest::newRow("another part of the row hovered")
            << part << Key() << true << true << 0.0 << 0.0;
        QTest::newRow("pressed") << row << row << true << true << m.pressedTint << 1.0;
        QTest::newRow("pressed, dragged off")
            << other << row << true << true << m.pressedTint << 1.0;
        QTest::newRow("disabled") << row << row << false << true << 0.0 << 0.0;
        QTest::newRow("in a disabled view") << row << row << true << false << 0.0 << 0.0;
    }
    void tintFollowsTheWidgetSurface()
    {
        QFETCH(Key, hovered);
        QFETCH(Key, pressed);
        QFETCH(bool, enabled);
        QFETCH(bool, widgetEnabled);
        QFETCH(qreal, tint);
        QFETCH(qreal, active);
        UiTest::Stage stage;
        stage.showActive();
        PaintedSurfaces surfaces(&stage);
        surfaces.setHovered(hovered);
        surfaces.press(pressed);
        stage.setEnabled(widgetEnabled);
        QCOMPARE(surfaces.tintOpacity(Key{0}, enabled), tint);
        QCOMPARE(surfaces.activeLevel(Key{0}, enabled), active);
    }

    // The hover comes in and goes out over 0.12 s, the surface left fading
    // while the next comes in; with reduced motion at once.
    void hoverEases()
    {
        Animations::setReducedMotion(false);
        Animations::setManualClock(true);
        UiTest::Stage stage;
        stage.showActive();
        PaintedSurfaces surfaces(&stage);
        const Key first{0}, second{1};
        surfaces.setHovered(first);
        QCOMPARE(surfaces.hoverLevel(first), 0.0);
        Animations::advanceClock(60);
        const qreal halfway = surfaces.hoverLevel(first);
        QVERIFY2(halfway > 0.3 && halfway < 1, qPrintable(QString::number(halfway)));
        Animations::advanceClock(60);
        QCOMPARE(surfaces.hoverLevel(first), 1.0);

        surfaces.setHovered(second);
        Animations::advanceClock(60);
        QVERIFY(surfaces.hoverLevel(first) > 0 && surfaces.hoverLevel(first) < 1);
        QVERIFY(surfaces.hoverLevel(second) > 0 && surfaces.hoverLevel(second) < 1);
        Animations::advanceClock(60);
        QCOMPARE(surfaces.hoverLevel(first), 0.0);
        QCOMPARE(surfaces.hoverLevel(second), 1.0);

        Animations::setReducedMotion(true);
        surfaces.setHovered(first);
        QCOMPARE(surfaces.hoverLevel(first), 1.0);
        QCOMPARE(surfaces.hoverLevel(second), 0.0);
    }

    // A press is a click only when it comes up on the surface it went down
    // on, and while it lasts no other surface is hovered; rows replaced
    // meanwhile call it off but keep the pointer's place.
    void pressClicksOnlyWhereItWentDown()
    {
        UiTest::Stage stage;
        stage.showActive();
        PaintedSurfaces surfaces(&stage);
        const Key row{0}, remove{0, 1}, next{1};
        surfaces.setHovered(row);
        surfaces.press(row);
        surfaces.setHovered(remove);
        QCOMPARE(surfaces.hovered(), Key());
        QCOMPARE(surfaces.tintOpacity(remove), 0.0);
        QVERIFY(!surfaces.release(remove));
        QCOMPARE(surfaces.hovered(), remove);
        QVERIFY(!surfaces.isPressed(row));
        surfaces.press(remove);
        QVERIFY(!surfaces.release(next));
        surfaces.press(remove);
        QVERIFY(surfaces.release(remove));
        QVERIFY(!surfaces.release(Key()));

        surfaces.setHovered(next);
        surfaces.press(next);
        surfaces.reset();
        QVERIFY(!surfaces.release(next));
        QCOMPARE(surfaces.hovered(), next);
        QCOMPARE(surfaces.hoverLevel(next), 1.0);
    }

    // Each painted list scrolled by the wheel under a pointer at rest: the
    // row now under the pointer wears the hover tint and the one scrolled
    // away loses it, as when the pointer moves.
    void hoverFollowsRowsScrolledUnderRestingPointer_data()
    {
        QTest::addColumn<PaintedList>("list");
        QTest::newRow("filter dropdown options") << PaintedList::filterOptions;
        QTest::newRow("spending chart members") << PaintedList::memberSpending;
        QTest::newRow("people picker persons") << PaintedList::pickerPeople;
        QTest::newRow("claim rows") << PaintedList::claims;
        QTest::newRow("approval inbox rows") << PaintedList::inboxRows;
        QTest::newRow("ledger rows in a page") << PaintedList::ledgerRowsInPage;
        QTest::newRow("notifications in a page") << PaintedList::notificationsInPage;
        QTest::newRow("member check boxes in a page") << PaintedList::memberRowsInPage;
        QTest::newRow("batch tiles in a page") << PaintedList::batchTilesInPage;
    }
    void hoverFollowsRowsScrolledUnderRestingPointer()
    {
        QFETCH(PaintedList, list);
        ListStage stage;
        const ShownList shown = stage.show(list);
        QVERIFY(shown.view);
        QWidget *viewport = shown.view->viewport();
        const QModelIndex first = shown.view->model()->index(0, 0);
        restPointer(viewport, shown.spotOn(first));
        const qreal hoverTint = InteractiveSurface::metrics().hoverTint;
        QCOMPARE(shown.tintOf(0), hoverTint);

        wheelDown(shown.wheeled);
        const QPoint resting = viewport->mapFromGlobal(QCursor::pos());
        const int under = shown.view->indexAt(resting).row();
        QVERIFY2(under > 0, "the rows did not scroll under the pointer");
        QCOMPARE(shown.tintOf(under), hoverTint);
        QCOMPARE(shown.tintOf(0), 0.0);
    }

    // Rows replaced or moved under a pointer at rest: the hover goes to
    // whatever now lies under it, and none where nothing does.
    void hoverFollowsRowsReplacedUnderRestingPointer()
    {
        ListStage stage;
        const ShownList shown = stage.show(PaintedList::claims);
        QVERIFY(shown.view);
        QWidget *viewport = shown.view->viewport();
        const QPoint spot = shown.spotOn(shown.view->model()->index(2, 0));
        restPointer(viewport, spot);
        const qreal hoverTint = InteractiveSurface::metrics().hoverTint;
        QCOMPARE(shown.tintOf(2), hoverTint);

        // Other claims in the rows: the one now at the pointer is hovered.
        stage.claimModel()->setClaims(stage.claims(20));
        QTRY_COMPARE(shown.tintOf(2), hoverTint);
        // Fewer, none of them under the pointer: nothing is hovered.
        stage.claimModel()->setClaims(stage.claims(1));
        QTRY_COMPARE(shown.tintOf(2), 0.0);
    }

    // The spending chart's focus follows its rows as well: the member
    // scrolled under the pointer is hovered. A new total clears the hover,
    // and the rows coming back under the resting pointer with the same
    // member do not bring it back; their tint stays with the pointer.
    void spendingChartHoverFollowsRowsUnderRestingPointer()
    {
        ListStage stage;
        const ShownList shown = stage.show(PaintedList::memberSpending);
        QVERIFY(shown.view);
        MemberSpendingChart *chart = stage.chart();
        QWidget *viewport = shown.view->viewport();
        const auto memberAt = [&](int row) {
            return chart->summary().members.at(row).id;
        };
        restPointer(viewport, shown.spotOn(shown.view->model()->index(0, 0)));
        QCOMPARE(chart->hoveredID(), memberAt(0));

        wheelDown(shown.wheeled);
        const int under = shown.view->indexAt(viewport->mapFromGlobal(QCursor::pos())).row();
        QVERIFY(under > 0);
        QCOMPARE(chart->hoveredID(), memberAt(under));

        SpendingSummary more = chart->summary();
        more.total += Decimal(1);
        chart->setSummary(more);
        QCOMPARE(chart->hoveredID(), std::nullopt);
        // What the new rows scheduled has run: the hover is not back.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(shown.view->indexAt(viewport->mapFromGlobal(QCursor::pos())).row(), under);
        QCOMPARE(chart->hoveredID(), std::nullopt);
        QCOMPARE(shown.tintOf(under), InteractiveSurface::metrics().hoverTint);
    }

    // Rows that come under the pointer without the pointer ever entering
    // their list (the page laid out anew under it) are left alone: the list
    // would never hear the pointer leave, and the hover would stay.
    void noHoverStaysWhenRowsCameUnderThePointerUnentered()
    {
        ListStage stage;
        const ShownList shown = stage.show(PaintedList::ledgerRowsInPage);
        QVERIFY(shown.view);
        stage.pageHeader()->setFixedHeight(150);
        UiTest::layOut();
        restPointer(stage.pageHeader(), QPoint(100, 60));
        stage.pageHeader()->setFixedHeight(10);
        // Laid out anew, and what the move of the rows scheduled has run.
        UiTest::layOut();
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(shown.view->geometry().contains(
            shown.view->parentWidget()->mapFromGlobal(QCursor::pos())));
        QCursor::setPos(QPoint(-1000, -1000));
        QVERIFY(TestSupport::waitForPostedWork());
        for (int row = 0; row < shown.view->model()->rowCount(); ++row)
            QCOMPARE(shown.tintOf(row), 0.0);
    }

    void hoverFollowsRowsMovedInTheirPage()
    {
        ListStage stage;
        const ShownList shown = stage.show(PaintedList::ledgerRowsInPage);
        QVERIFY(shown.view);
        QWidget *viewport = shown.view->viewport();
        const QModelIndex third = shown.view->model()->index(3, 0);
        restPointer(viewport, shown.spotOn(third));
        const qreal hoverTint = InteractiveSurface::metrics().hoverTint;
        QCOMPARE(shown.tintOf(3), hoverTint);
        // What stands above the rows grows by two of them: the rows move
        // down under the pointer.
        const int rowHeight = shown.view->visualRect(third).height();
        stage.pageHeader()->setFixedHeight(stage.pageHeader()->height() + 2 * rowHeight);
        QTRY_COMPARE(shown.tintOf(1), hoverTint);
        QCOMPARE(shown.tintOf(3), 0.0);
    }
};

QTEST_MAIN(TestPaintedSurfaces)
#include "tst_PaintedSurfaces.moc"
