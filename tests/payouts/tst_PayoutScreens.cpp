#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "model/Formatters.h"
#include "payouts/BatchPayoutPage.h"
#include "payouts/DisbursementWorkspace.h"
#include "payouts/FundingReceiptSheet.h"
#include "payouts/MyBatchPayoutPage.h"
#include "payouts/MyPayoutsScreen.h"
#include "payouts/PayoutSheet.h"
#include "payouts/PayoutWidgets.h"
#include "payouts/TransferList.h"
#include "store/WorkspaceRecordWriter.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "budgets/BudgetCards.h"
#include "ui/ContentUnavailableView.h"
#include "ui/InteractiveSurface.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Window {
    explicit Window(WorkspaceStore *store)
    {
        view = new ContentView(store, [] {});
        window.setContent(view);
    }
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    AppWindow window;
    ContentView *view = nullptr;
};

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

template <typename T> T *shown(QWidget *root)
{
    for (T *widget : root->findChildren<T *>())
        if (widget->isVisibleTo(root))
            return widget;
    return nullptr;
}

QString suffixOf(Appearance::Scheme scheme)
{
    return scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
}

} // namespace

class TestPayoutScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;

    // A signed-in cloud workspace: Alice administers a batch in payout in
    // which Bob and she are owed money, Bob partly paid.
    TestSupport::SignedInWorkspace cloudWorkspace()
    {
        m_backend = std::make_unique<FakeBackend>();
        const FakeBackend::Account alice = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        const FakeBackend::Account bob = m_backend->addUser(u"bob"_s, u"pw-bob-1"_s);
        PayeeProfile alicePayee = Fixtures::person(u"alice"_s, alice.accountID);
        alicePayee.firstName = u"Alice"_s;
        alicePayee.lastName = u"Wong"_s;
        PayeeProfile bobPayee = Fixtures::person(u"bob"_s, bob.accountID);
        bobPayee.firstName = u"Bob"_s;
        bobPayee.lastName = u"Lee"_s;
        Budget batch = Fixtures::budget(u"Conference travel"_s);
        batch.administratorIDs = {alice.accountID};
        batch.memberIDs = {alice.accountID, bob.accountID};
        batch.transferredToPayoutAt = Clock::now().addingSeconds(-86400 * 5);
        batch.reportedAmount = Decimal(420);
        Payout paid;
        paid.payeeID = bob.accountID;
        paid.amount = Decimal(100);
        paid.date = Clock::now().addingSeconds(-86400 * 2);
        paid.reference = u"FPS-77"_s;
        batch.payouts = {paid};
        Claim bobs = Fixtures::claim(bobPayee, batch.id, ClaimStatus::approved);
        bobs.amount = Decimal(300);
        bobs.rate = Decimal(1);
        Claim alices = Fixtures::claim(alicePayee, batch.id, ClaimStatus::approved);
        alices.amount = Decimal(120);
        alices.rate = Decimal(1);
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{batch}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{bobs, alices}));
        return TestSupport::openSignedInWorkspace(*m_backend, u"alice"_s,
                                                  TestSupport::SignInRequests::clear);
    }

private slots:
    void initTestCase()
    {
        Animations::setReducedMotion(true);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        TestSupport::useOwnSettings(u"tst_PayoutScreens"_s);
    }
    void init() { QSettings().clear(); }
    void cleanup()
    {
        Appearance::setOverride(std::nullopt);
        m_backend.reset();
    }

    void administratorPaysOutAndExportsTheTransferList()
    {
        auto store = AppTest::guestStore();
        DisbursementWorkspace workspace(*store);
        workspace.resize(1000, 800);
        workspace.show();
        settle();
        // The guest's first batch is in payout and opens from its tile.
        BudgetTile *tile = shown<BudgetTile>(&workspace);
        QVERIFY(tile && tile->button());
        const Budget batch = tile->budget();
        QVERIFY(batch.transferredToPayoutAt);
        tile->button()->click();
        QCOMPARE(workspace.budgetID(), std::optional(batch.id));
        settle();
        BatchPayoutPage *page = shown<BatchPayoutPage>(&workspace);
        QVERIFY(page);
        const QList<PayoutRow> rows = page->rows();
        QVERIFY(!rows.isEmpty());
        QVERIFY(page->fundingText().startsWith(formatHKD(Decimal(3600))));
        QCOMPARE(page->fundingLink()->text(), u"修改到账"_s);

        // Pay a payee who is still owed money through the card and its sheet.
        const auto owed = std::find_if(rows.cbegin(), rows.cend(),
                                       [](const PayoutRow &r) { return r.rest() > Decimal(0); });
        QVERIFY(owed != rows.cend());
        QVERIFY(page->exportButton()->isEnabled());
        PersonPayoutCard *card = nullptr;
        for (PersonPayoutCard *candidate : page->findChildren<PersonPayoutCard *>())
            if (candidate->row().profile.accountID == owed->profile.accountID)
                card = candidate;
        QVERIFY(card);
        card->click();
        QPointer<PayoutSheet> sheet = workspace.window()->findChild<PayoutSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->amountText(), owed->rest().toString());
        sheet->record();
        QTRY_VERIFY(!sheet);
        settle();
        const QList<PayoutRow> after = page->rows();
        const auto settled = std::find_if(after.cbegin(), after.cend(), [&](const PayoutRow &r) {
            return r.profile.accountID == owed->profile.accountID;
        });
        QCOMPARE(settled->statusLabel(), u"已结清"_s);

        // The transfer list of what is still owed goes to the chosen file.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"list.csv"_s);
        const QByteArray expected = TransferList::csv(page->rows());
        if (page->exportButton()->isEnabled()) {
            QSignalSpy exported(page, &BatchPayoutPage::transferListExported);
            page->exportButton()->click();
            auto *dialog = workspace.window()->findChild<QFileDialog *>();
            QVERIFY(dialog);
            QVERIFY(dialog->selectedFiles().value(0).endsWith(
                TransferList::suggestedFileName(batch.name)));
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
            QTRY_COMPARE(exported.count(), 1);
            QCOMPARE(exported.first().first().toBool(), true);
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), expected);
        }
    }

    void aFailedExportSaysSo()
    {
        auto store = AppTest::guestStore();
        BatchPayoutPage page(*store, store->budgets().first().id);
        page.show();
        QTemporaryDir dir;
        QVERIFY(page.exportButton()->isEnabled());
        page.exportButton()->click();
        auto *dialog = page.window()->findChild<QFileDialog *>();
        if (!dialog)
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *candidate = qobject_cast<QFileDialog *>(top))
                    dialog = candidate;
        QVERIFY(dialog);
        // A folder cannot be replaced by the file.
        QVERIFY(QDir(dir.path()).mkdir(u"taken.csv"_s));
        QSignalSpy exported(&page, &BatchPayoutPage::transferListExported);
        emit dialog->fileSelected(dir.filePath(u"taken.csv"_s));
        QTRY_COMPARE(exported.count(), 1);
        QCOMPARE(exported.first().first().toBool(), false);
        QCOMPARE(store->persistenceError(), std::optional(TransferList::exportFailedText));
        dialog->reject();
    }

    void disbursementListStatesAndLostAccess()
    {
        TestSupport::LocalWorkspaceFile file;
        auto store = file.openGuestStore();
        const PayeeProfile me = Fixtures::person(u"admin"_s);
        const PayeeProfile amy = Fixtures::person(u"amy"_s);
        WorkspaceRecordWriter(*store).setProfile(me);
        WorkspaceRecordWriter(*store).setMembers({amy});
        DisbursementWorkspace workspace(*store);
        workspace.resize(1000, 700);
        workspace.show();
        const auto unavailable = [&workspace](const QString &title) {
            for (auto *view : workspace.findChildren<ContentUnavailableView *>())
                if (view->title() == title && view->isVisibleTo(&workspace))
                    return true;
            return false;
        };
        WorkspaceRecordWriter(*store).setBudgets({});
        settle();
        QVERIFY(unavailable(u"暂无我管理的预算"_s));

        Budget batch = Fixtures::budget(u"Spring"_s);
        batch.administratorIDs = {me.accountID};
        WorkspaceRecordWriter(*store).setBudgets({batch});
        settle();
        QVERIFY(unavailable(u"还没有转入待发放的批次"_s));

        // One payee paid in full and one with nothing due: done.
        batch.transferredToPayoutAt = Date(800000000);
        Claim claim = Fixtures::claim(amy, batch.id, ClaimStatus::approved);
        claim.amount = Decimal(100);
        claim.rate = Decimal(1);
        Payout paid;
        paid.payeeID = amy.accountID;
        paid.amount = Decimal(100);
        batch.payouts = {paid};
        WorkspaceRecordWriter(*store).setClaims({claim});
        WorkspaceRecordWriter(*store).setBudgets({batch});
        settle();
        BudgetTile *tile = shown<BudgetTile>(&workspace);
        QVERIFY(tile);
        QVERIFY(tile->corner()->tag());
        QCOMPARE(tile->corner()->tag()->text(), u"已完成"_s);

        tile->button()->click();
        settle();
        QVERIFY(shown<BatchPayoutPage>(&workspace));
        QCOMPARE(shown<BatchPayoutPage>(&workspace)->settledText(), u"1 / 1 人"_s);
        QVERIFY(!shown<BatchPayoutPage>(&workspace)->exportButton()->isEnabled());
        batch.administratorIDs.clear();
        WorkspaceRecordWriter(*store).setBudgets({batch});
        settle();
        QVERIFY(unavailable(u"无法访问此预算"_s));
        QTRY_VERIFY(!shown<BatchPayoutPage>(&workspace));
    }

    void memberSeesNewBatchesHighlightedOnce()
    {
        TestSupport::SignedInWorkspace cloud = cloudWorkspace();
        QVERIFY(cloud.store);
        WorkspaceStore &store = *cloud.store;
        const QUuid batchID = store.budgets().first().id;
        {
            MyPayoutsScreen screen(store);
            screen.resize(1000, 800);
            screen.show();
            settle();
            QCOMPARE(screen.fresh(), QSet<QUuid>{batchID});
            QVERIFY(screen.overview()->ring());
            QCOMPARE(screen.overview()->ring()->accessibleValue(),
                     PayoutRing::percentText(0) + u"，已到账 "_s + formatHKD(Decimal(0)) +
                         u"，等待到账 "_s + formatHKD(Decimal(120)));
            const auto seen = QSettings().value(u"payouts.seenBatches"_s).toStringList();
            QCOMPARE(seen,
                     QStringList{PayoutFigures::seenBatchKey(store.profile().accountID, batchID)});
            screen.open(store.budgets().first());
            QVERIFY(screen.fresh().isEmpty());
            settle();
            MyBatchPayoutPage *page = shown<MyBatchPayoutPage>(&screen);
            QVERIFY(page && page->isFound());
            QCOMPARE(page->progress()->statusText(), u"待到账 "_s + formatHKD(Decimal(120)));
            QCOMPARE(page->claimList()->claims().size(), 1);
            screen.back();
            QCOMPARE(screen.budgetID(), std::nullopt);
        }
        MyPayoutsScreen again(store);
        again.show();
        settle();
        QVERIFY(again.fresh().isEmpty());
    }

    void ringRepaintsWhatItShowsNow_data()
    {
        QTest::addColumn<int>("fromReceived");
        QTest::addColumn<int>("fromWaiting");
        QTest::addColumn<int>("toReceived");
        QTest::addColumn<int>("toWaiting");
        QTest::addColumn<int>("toSide");
        QTest::addColumn<bool>("toDark");
        QTest::newRow("amounts change") << 30 << 70 << 80 << 20 << 120 << false;
        QTest::newRow("filled to empty") << 100 << 0 << 0 << 0 << 120 << false;
        QTest::newRow("resized") << 30 << 70 << 30 << 70 << 160 << false;
        QTest::newRow("dark appearance") << 30 << 70 << 30 << 70 << 120 << true;
    }

    // A ring that was painted once and then changed paints exactly like a
    // ring that shows the new state from the start.
    void ringRepaintsWhatItShowsNow()
    {
        QFETCH(int, fromReceived);
        QFETCH(int, fromWaiting);
        QFETCH(int, toReceived);
        QFETCH(int, toWaiting);
        QFETCH(int, toSide);
        QFETCH(bool, toDark);
        PayoutRing changed;
        changed.resize(120, 120);
        changed.setAmounts(Decimal(fromReceived), Decimal(fromWaiting));
        const QImage before = changed.grab().toImage();

        if (toDark)
            Appearance::setOverride(Appearance::Scheme::dark);
        changed.setAmounts(Decimal(toReceived), Decimal(toWaiting));
        changed.resize(toSide, toSide);
        const QImage after = changed.grab().toImage();

        PayoutRing fresh;
        fresh.resize(toSide, toSide);
        fresh.setAmounts(Decimal(toReceived), Decimal(toWaiting));
        QCOMPARE(after, fresh.grab().toImage());
        QVERIFY(after != before);
    }

    void sidebarPagesShowThePayoutScreens_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("guest light") << false << Appearance::Scheme::light;
        QTest::newRow("guest dark") << false << Appearance::Scheme::dark;
        QTest::newRow("cloud light") << true << Appearance::Scheme::light;
        QTest::newRow("cloud dark") << true << Appearance::Scheme::dark;
    }
    void sidebarPagesShowThePayoutScreens()
    {
        QFETCH(bool, cloud);
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        std::unique_ptr<WorkspaceStore> store;
        if (cloud) {
            store = std::move(cloudWorkspace().store);
        } else {
            store = AppTest::guestStore();
        }
        QVERIFY(store);
        const QString name = (cloud ? u"cloud-"_s : u"guest-"_s) + suffixOf(scheme);
        Window w(store.get());
        w.show();

        w.view->setPage(WorkspacePage::disbursements);
        settle();
        auto *workspace = shown<DisbursementWorkspace>(&w.window);
        QVERIFY(workspace);
        UiTest::saveShot(UiTest::grab(&w.window), u"Payouts-disbursements-"_s + name);
        workspace->setBudgetID(store->budgets().first().id);
        settle();
        auto *page = shown<BatchPayoutPage>(&w.window);
        QVERIFY(page);
        UiTest::saveShot(UiTest::grab(&w.window), u"Payouts-batch-"_s + name);
        page->openPayout(page->rows().first());
        settle();
        auto *sheet = w.window.findChild<PayoutSheet *>();
        QVERIFY(sheet);
        UiTest::saveShot(UiTest::grab(sheet), u"Payouts-sheet-"_s + name);
        sheet->reject();
        page->openFundingReceipt();
        settle();
        auto *funding = w.window.findChild<FundingReceiptSheet *>();
        QVERIFY(funding);
        UiTest::saveShot(UiTest::grab(funding), u"Payouts-funding-"_s + name);
        funding->reject();

        w.view->setPage(WorkspacePage::payouts);
        settle();
        auto *mine = shown<MyPayoutsScreen>(&w.window);
        QVERIFY(mine);
        UiTest::saveShot(UiTest::grab(&w.window), u"Payouts-mine-"_s + name);
        const QList<MyBatchPayout> entries =
            PayoutIndex::of(*store)->myBatchPayouts(store->profile().accountID);
        QVERIFY(!entries.isEmpty());
        mine->open(entries.last().budget);
        settle();
        QVERIFY(shown<MyBatchPayoutPage>(&w.window));
        UiTest::saveShot(UiTest::grab(&w.window), u"Payouts-mine-batch-"_s + name);
    }
};

QTEST_MAIN(TestPayoutScreens)
#include "tst_PayoutScreens.moc"
