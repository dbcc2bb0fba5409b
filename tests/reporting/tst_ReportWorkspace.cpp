/*
 * Tests ReportWorkspace, the page that lists the batches the user administers and opens one in a
 * tab. Each test fills a fresh WorkspaceStore through WorkspaceRecordWriter and opens the page
 * with openPage on a shown UiTest::Stage. It then checks the visible labels, tags, accessible
 * names and descriptions, the geometry of tiles and cards, and the store's navigation state. The
 * helpers in the anonymous namespace walk the widget tree and count only what would be visible
 * under the given root. cleanup deletes the stage, which openPage passes to each page, before
 * resetting the store.
 */
#include "budgets/BatchBrowser.h"
#include "budgets/BatchBrowserTiles.h"
#include "budgets/BudgetCards.h"
#include "claims/ClaimDetails.h"
#include "model/BudgetRules.h"
#include "reporting/BatchReportTab.h"
#include "reporting/ReportWorkspace.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSection.h"
#include "ui/ContentUnavailableView.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaletteLabel.h"
#include "ui/ScrollablePage.h"
#include "ui/UiTestSupport.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Collects the text of every PaletteLabel that would be visible if root were shown; hidden labels
// are skipped even though they remain children.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (PaletteLabel *label : root->findChildren<PaletteLabel *>())
        if (label->isVisibleTo(root))
            texts.append(label->text());
    return texts;
}

// Tags on group headers and cards, and on the painted batch tiles.
int doneTagCount(QWidget *root)
{
    // Both kinds are counted, because a batch shows either as a CardTag widget or as a tile in a
    // BatchTileView, whose tags are read from its tile data.
    int count = 0;
    for (CardTag *tag : root->findChildren<CardTag *>())
        if (tag->text() == u"已完成"_s && tag->isVisibleTo(root))
            ++count;
    for (BatchTileView *view : root->findChildren<BatchTileView *>())
        if (view->isVisibleTo(root))
            for (const BatchTile &tile : view->tiles())
                if (tile.tag == u"已完成"_s)
                    ++count;
    return count;
}

// True only when a ContentUnavailableView with exactly this title would be visible under root.
bool showsUnavailable(QWidget *root, const QString &title)
{
    for (auto *view : root->findChildren<ContentUnavailableView *>())
        if (view->title() == title && view->isVisibleTo(root))
            return true;
    return false;
}

} // namespace

class TestReportWorkspace : public QObject {
    Q_OBJECT

    UiTest::Stage *m_stage = nullptr;
    // Recreated in init, so each test starts with only the admin's profile and guest flag stored.
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_admin;
    Budget m_first;
    Budget m_second;
    Claim m_claim;

    // The page is a child of the stage, sized to it, shown and laid out before the caller checks
    // geometry or visibility.
    ReportWorkspace *openPage()
    {
        auto *page = new ReportWorkspace(*m_store, m_stage);
        page->resize(m_stage->size());
        page->show();
        UiTest::layOut();
        return page;
    }

    // Two batches of one group, both administered by the user.
    void fill(bool administers = true)
    {
        // Both batches belong to one group named Trip; only the first has the approved claim, and
        // with administers false neither lists the admin.
        m_first = Fixtures::budget(u"Trip · A"_s);
        m_second = Fixtures::budget(u"Trip · B"_s);
        if (administers) {
            m_first.administratorIDs = {m_admin.accountID};
            m_second.administratorIDs = {m_admin.accountID};
        }
        m_claim = Fixtures::claim(m_admin, m_first.id, ClaimStatus::approved);
        BudgetGroup group;
        group.name = u"Trip"_s;
        group.total = Decimal(1000);
        group.budgetIDs = {m_first.id, m_second.id};
        WorkspaceRecordWriter writer(*m_store);
        writer.setBudgets({m_first, m_second});
        writer.setGroups({group});
        writer.setClaims({m_claim});
    }

private slots:
    void initTestCase()
    {
        TestSupport::useOwnSettings(u"tst_ReportWorkspace"_s);
        Animations::setReducedMotion(true);
        // Turned on so that doneTags can read names, roles and descriptions through QAccessible.
        QAccessible::setActive(true);
    }

    void init()
    {
        m_stage = new UiTest::Stage;
        // 900 pixels is too short for manyBatches' 46 batches, so that test has a scroll bar to
        // work with.
        m_stage->resize(1000, 900);
        m_stage->showActive();
        m_store = std::make_unique<WorkspaceStore>(std::nullopt, true);
        m_admin = Fixtures::person(u"admin"_s);
        WorkspaceRecordWriter writer(*m_store);
        writer.setProfile(m_admin);
        writer.setIsGuest(true);
    }

    void cleanup()
    {
        delete m_stage;
        m_stage = nullptr;
        m_store.reset();
        // Clears any appearance override so the next test starts from the default.
        Appearance::setOverride(std::nullopt);
    }

    // Someone who administers nothing sees the empty state; a return
    // request to a batch then leads to the lock page.
    void nothingManaged()
    {
        // The admin administers neither batch, so the page has no browser and shows the
        // empty-state text.
        fill(false);
        ReportWorkspace *page = openPage();
        QVERIFY(!page->browser());
        QVERIFY(
            shownTexts(page).contains(u"成为预算管理员后，可以在这里把审核通过的报销单上报。"_s));
        delete page;

        // A return request aimed at this page still opens the batch, but without access there is
        // no tab, only the lock page titled for an inaccessible budget.
        m_store->navigation().setReturnRequest(
            LedgerOrigin{WorkspacePage::reports, m_first.id, m_claim.id, true, {}, {}});
        page = openPage();
        QCOMPARE(page->budgetID(), std::optional(m_first.id));
        QVERIFY(!page->tab());
        QVERIFY(showsUnavailable(page->pages()->detailPage(), u"无法访问此预算"_s));
    }

    void returnRequests_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("inSheet");
        QTest::addColumn<bool>("opensBatch");
        QTest::addColumn<bool>("opensClaim");
        // Only a request for the reports page opens the batch; the claim sheet also needs inSheet.
        QTest::newRow("batch and claim sheet")
            << int(WorkspacePage::reports) << true << true << true;
        QTest::newRow("batch only") << int(WorkspacePage::reports) << false << true << false;
        QTest::newRow("another page's request")
            << int(WorkspacePage::disbursements) << true << false << false;
    }
    void returnRequests()
    {
        QFETCH(int, page);
        QFETCH(bool, inSheet);
        QFETCH(bool, opensBatch);
        QFETCH(bool, opensClaim);
        fill();
        // The LedgerOrigin fields are the target page, the batch, the claim and whether the claim
        // opens in a sheet.
        const LedgerOrigin request{WorkspacePage(page), m_first.id, m_claim.id, inSheet, {}, {}};
        m_store->navigation().setReturnRequest(request);
        ReportWorkspace *workspace = openPage();
        QCOMPARE(workspace->budgetID().has_value(), opensBatch);
        QCOMPARE(bool(workspace->tab()), opensBatch);
        if (opensBatch) {
            // The sheet is only checked once the tab reports it is initialized.
            QTRY_VERIFY(workspace->tab()->isInitialized());
            QCOMPARE(bool(workspace->tab()->claimSheet()), opensClaim);
            // Used once shown: the request is gone.
            QVERIFY(!m_store->navigation().returnRequest());
        } else {
            // A request meant for another page is left in the store unchanged.
            QCOMPARE(m_store->navigation().returnRequest(), std::optional(request));
        }
        if (auto *sheet = workspace->tab() ? workspace->tab()->claimSheet() : nullptr)
            delete sheet;
    }

    // The open batch is recorded for the other pages, and going back
    // removes it; a batch the user stops administering turns into the lock.
    void openDestinationsAndAccess()
    {
        fill();
        ReportWorkspace *page = openPage();
        QVERIFY(page->browser());
        QCOMPARE(page->browser()->shownBudgets().size(), 2);
        // Nothing is recorded until a batch is opened.
        QVERIFY(!m_store->navigation().openDestinations().contains(WorkspacePage::reports));
        page->setBudgetID(m_second.id);
        QCOMPARE(m_store->navigation().openDestinations().value(WorkspacePage::reports),
                 m_second.id);
        QVERIFY(page->tab());
        QVERIFY(!page->showsNoAccess());

        QList<Budget> budgets = m_store->budgets();
        // Index 1 is the second batch, the one opened above, as fill wrote the budgets in that
        // order.
        budgets[1].administratorIDs.clear();
        WorkspaceRecordWriter(*m_store).setBudgets(budgets);
        // Waits until the open tab reacts to the store change and shows the lock.
        QTRY_VERIFY(page->showsNoAccess());

        // Closing the batch removes the reports entry again.
        page->setBudgetID(std::nullopt);
        QVERIFY(!m_store->navigation().openDestinations().contains(WorkspacePage::reports));
    }

    // "已完成" on each transferred batch, and on the group once all are.
    // Assistive technology hears the tag with the tile or card that shows
    // it, in a list named after the group.
    void doneTags()
    {
        fill();
        QList<Budget> budgets = m_store->budgets();
        // The first batch is transferred, with 600 of the group's 1000 reported, and a loose batch
        // named Solo is transferred too.
        budgets[0].transferredToPayoutAt = Date(800000000);
        budgets[0].reportedAmount = Decimal(600);
        Budget solo = Fixtures::budget(u"Solo"_s);
        solo.administratorIDs = {m_admin.accountID};
        solo.transferredToPayoutAt = Date(800000000);
        budgets.append(solo);
        WorkspaceRecordWriter(*m_store).setBudgets(budgets);
        ReportWorkspace *page = openPage();
        // Two tags: the first batch's tile and the Solo card; the group has no tag yet because its
        // second batch is not transferred.
        QTRY_COMPARE(doneTagCount(page), 2);
        auto *view = page->findChild<BatchTileView *>();
        QVERIFY(view);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Trip 的批次"_s);
        // One list child per batch of the group, in the order their tiles are shown.
        QCOMPARE(list->childCount(), 2);
        const auto described = [list](int row) {
            return list->child(row)->text(QAccessible::Description);
        };
        QVERIFY2(described(0).startsWith(u"已完成，"_s), qPrintable(described(0)));
        QVERIFY2(!described(1).contains(u"已完成"_s), qPrintable(described(1)));
        auto *card = UiTest::findByAccessibleName<InteractiveSurface>(page, u"Solo"_s);
        QVERIFY(card);
        // The card, like the tiles, is heard with its tag, then its status
        // and deadline.
        const auto describedCard = [card] {
            return QAccessible::queryAccessibleInterface(card)->text(QAccessible::Description);
        };
        QCOMPARE(describedCard(),
                 u"已完成，"_s + budgetStatus(solo).text + u"，"_s + deadlineText(solo));

        // budgets[2] is Solo. Transferring the second batch and undoing Solo gives 3: both tiles
        // plus the group header, while Solo loses its tag.
        budgets[1].transferredToPayoutAt = Date(800000000);
        budgets[1].reportedAmount = Decimal(600);
        budgets[2].transferredToPayoutAt.reset();
        WorkspaceRecordWriter(*m_store).setBudgets(budgets);
        QTRY_COMPARE(doneTagCount(page), 3);
        QVERIFY2(described(1).startsWith(u"已完成，"_s), qPrintable(described(1)));
        QTRY_COMPARE(describedCard(), budgetStatus(solo).text + u"，"_s + deadlineText(solo));
        // Screenshots are only saved when a shots folder is configured.
        if (!TestSupport::shotsFolder().isEmpty()) {
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(page), u"ReportWorkspace-done"_s);
        }
    }

    // A team with many batches: every batch gets its tile or card, in
    // group order then deadline order, loose ones after the groups and the
    // archived ones in the folded section last; nothing overlaps, a late
    // batch opens, the archived section unfolds in place and a change to
    // the store shows.
    void manyBatches()
    {
        QList<Budget> budgets;
        QList<BudgetGroup> groups;
        QList<QUuid> expected;
        // 14 groups of 3 batches: 42 grouped batches, followed by 4 loose ones, giving 46
        // expected.
        for (int g = 0; g < 14; ++g) {
            BudgetGroup group;
            group.name = u"Group %1"_s.arg(g);
            group.total = Decimal(1000);
            // Stored latest deadline first; shown earliest first.
            for (int b = 2; b >= 0; --b) {
                Budget budget = Fixtures::budget(group.name + u" · Batch %1"_s.arg(b));
                // Batch b's deadline is b days after a fixed base, so batch 0 is the earliest in
                // each group.
                budget.deadline = Date(900000000 + b * 86400);
                budget.administratorIDs = {m_admin.accountID};
                group.budgetIDs.append(budget.id);
                budgets.append(budget);
            }
            // budgetIDs holds batches 2, 1, 0, so index 2 - b puts batch 0 first, then 1, then 2.
            for (int b = 0; b < 3; ++b)
                expected.append(group.budgetIDs.at(2 - b));
            groups.append(group);
        }
        for (int i = 0; i < 4; ++i) {
            Budget budget = Fixtures::budget(u"Loose %1"_s.arg(i));
            budget.administratorIDs = {m_admin.accountID};
            budgets.append(budget);
            expected.append(budget.id);
        }
        QList<Budget> archived;
        // The archived batches are left out of expected; they only show once the folded section
        // opens.
        for (int i = 0; i < 3; ++i) {
            Budget budget = Fixtures::budget(u"Old %1"_s.arg(i));
            budget.administratorIDs = {m_admin.accountID};
            budget.archived = true;
            archived.append(budget);
        }
        WorkspaceRecordWriter writer(*m_store);
        writer.setBudgets(budgets + archived);
        writer.setGroups(groups);

        ReportWorkspace *page = openPage();
        BatchBrowser *browser = page->browser();
        QVERIFY(browser);
        // Where each shown batch sits in the browser, tiles and cards alike.
        const auto shownRects = [this, browser] {
            QHash<QUuid, QRect> rects;
            for (BatchTileView *view : browser->findChildren<BatchTileView *>())
                if (view->isVisibleTo(browser))
                    for (int row = 0; row < view->tiles().size(); ++row) {
                        const QRect tile = view->tileRect(row);
                        rects.insert(
                            view->tiles().at(row).budget.id,
                            QRect(view->viewport()->mapTo(browser, tile.topLeft()), tile.size()));
                    }
            for (const Budget &budget : m_store->budgets())
                if (auto *card =
                        UiTest::findByAccessibleName<InteractiveSurface>(browser, budget.name))
                    if (card->isVisibleTo(browser))
                        rects.insert(budget.id,
                                     QRect(card->mapTo(browser, QPoint(0, 0)), card->size()));
            return rects;
        };
        // The shown batches top to bottom, left to right; none overlaps
        // another, also while the rest are still being added.
        const auto shownOrder = [&shownRects] {
            const QHash<QUuid, QRect> rects = shownRects();
            QList<QUuid> order = rects.keys();
            std::sort(order.begin(), order.end(), [&rects](const QUuid &a, const QUuid &b) {
                const QRect ra = rects.value(a), rb = rects.value(b);
                return std::pair(ra.top(), ra.left()) < std::pair(rb.top(), rb.left());
            });
            for (qsizetype i = 0; i < order.size(); ++i) {
                if (rects.value(order.at(i)).isEmpty())
                    return QList<QUuid>();
                for (qsizetype j = i + 1; j < order.size(); ++j)
                    if (rects.value(order.at(i)).intersects(rects.value(order.at(j))))
                        return QList<QUuid>();
            }
            return order;
        };
        // The page adds batches over time; whatever is shown first must already be a prefix of the
        // final order.
        const QList<QUuid> early = shownOrder();
        QVERIFY(!early.isEmpty());
        QCOMPARE(early, expected.mid(0, early.size()));
        // Out of sight (another page shown over it), the page adds no more
        // batches; shown again, it goes on.
        page->hide();
        const qsizetype whileHidden = shownRects().size();
        // Fewer than all 46 batches are shown at this point, so the hidden page has work left.
        QVERIFY(whileHidden < expected.size());
        // The step of the supply already scheduled runs, finds the page out
        // of sight and adds nothing.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(shownRects().size(), whileHidden);
        page->show();
        // Taken to the end of the page at once, the user finds batches there.
        QAbstractScrollArea *area = nullptr;
        // The last visible scroll area that contains the browser is the one that scrolls it.
        for (auto *candidate : page->findChildren<QAbstractScrollArea *>())
            if (candidate->isVisibleTo(page) && candidate->isAncestorOf(browser))
                area = candidate;
        QVERIFY(area && area->verticalScrollBar()->maximum() > 0);
        // Jumping straight to the maximum must land on batches already shown, not on blank space.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QRect seen = browser->visibleRegion().boundingRect();
        QVERIFY(!seen.isEmpty());
        QVERIFY(std::ranges::any_of(shownRects(),
                                    [&seen](const QRect &rect) { return rect.intersects(seen); }));
        QTRY_COMPARE(shownOrder(), expected);
        // Every batch is in order, and the last one fits inside the browser's height.
        QTRY_VERIFY(shownRects().value(expected.last()).bottom() < browser->height());
        const QHash<QUuid, QRect> rects = shownRects();

        auto *section = browser->findChild<CollapsibleSection *>();
        QVERIFY(section && section->isVisibleTo(browser));
        QVERIFY(!section->isExpanded());
        // The archived section starts folded, below the last batch.
        QVERIFY(section->mapTo(browser, QPoint(0, 0)).y() > rects.value(expected.last()).bottom());
        section->setExpanded(true);
        // Laid out at the next turns, under the section's header.
        const auto archivedInPlace = [&] {
            const QHash<QUuid, QRect> now = shownRects();
            for (const Budget &budget : archived) {
                const QRect rect = now.value(budget.id);
                if (rect.isEmpty() || rect.top() <= section->mapTo(browser, QPoint(0, 0)).y() ||
                    rect.bottom() >= browser->height())
                    return false;
            }
            return now.size() == expected.size() + archived.size();
        };
        QTRY_VERIFY(archivedInPlace());
        if (!TestSupport::shotsFolder().isEmpty())
            UiTest::saveShot(UiTest::grab(browser), u"ReportWorkspace-many"_s);

        // The last group's last batch is renamed, then opened.
        const QUuid late = expected.at(14 * 3 - 1);
        QList<Budget> renamed = m_store->budgets();
        for (Budget &budget : renamed)
            if (budget.id == late)
                budget.name = u"Group 13 · Renamed"_s;
        WorkspaceRecordWriter(*m_store).setBudgets(renamed);
        BatchTileView *view = nullptr;
        int row = -1;
        QTRY_VERIFY([&] {
            for (BatchTileView *shown : page->findChildren<BatchTileView *>())
                for (int i = 0; i < shown->tiles().size(); ++i)
                    if (shown->tiles().at(i).budget.id == late &&
                        shown->tiles().at(i).name == u"Renamed"_s) {
                        view = shown;
                        row = i;
                        return true;
                    }
            return false;
        }());
        // Scrolled to where the tile shows once it is laid out, then clicked.
        QScrollBar *bar = area->verticalScrollBar();
        // Steps down by half a page until the tile's centre lies in the viewport's visible region;
        // the step is at least 1 so a tiny page step cannot stall the loop.
        const auto scrolledTo = [&] {
            if (!view->isVisible())
                return false;
            for (int value = 0; value <= bar->maximum();
                 value += std::max(1, bar->pageStep() / 2)) {
                bar->setValue(value);
                if (view->viewport()->visibleRegion().contains(view->tileRect(row).center()))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(scrolledTo());
        const QPoint centre = view->tileRect(row).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        // Clicking the tile opens that batch, and its tab follows.
        QCOMPARE(page->budgetID(), std::optional(late));
        QTRY_VERIFY(page->tab());
    }
};

QTEST_MAIN(TestReportWorkspace)
#include "tst_ReportWorkspace.moc"
