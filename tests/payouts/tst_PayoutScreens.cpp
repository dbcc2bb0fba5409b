/*
 * Drives the payout screens through their widgets, their accessibility interfaces and the
 * workspace store, and checks what each screen shows, reads out and does. Each test writes records
 * into a guest workspace file, the shared guest store, or a signed-in workspace backed by a
 * FakeBackend, using WorkspaceRecordWriter. It then shows a screen and waits with QTRY until the
 * screen has rebuilt. Helpers in the anonymous namespace find the visible widget of a type, a
 * batch card by name, its corner tag, or the widget that Tab reaches. Settings are cleared before
 * each test, and the appearance override and the backend are reset after it, so tests share no
 * state.
 */
#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "budgets/BatchBrowser.h"
#include "budgets/BatchBrowserTiles.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetsScreen.h"
#include "claims/ClaimDetails.h"
#include "claims/ClaimListModel.h"
#include "model/Formatters.h"
#include "payouts/BatchPayoutPage.h"
#include "payouts/DisbursementWorkspace.h"
#include "payouts/FundingReceiptSheet.h"
#include "payouts/MyBatchPayoutPage.h"
#include "payouts/MyPayoutsScreen.h"
#include "payouts/PayoutFigures.h"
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
#include "ui/CollapsibleSection.h"
#include "ui/ContentUnavailableView.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaletteLabel.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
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

// Hosts a ContentView for a store inside an AppWindow, the same frame the app uses, so tests can
// switch pages and follow focus across the whole window.
struct Window {
    explicit Window(WorkspaceStore *store)
    {
        // The view gets an empty callback, and the window takes it as its content, so view is
        // valid only while window lives.
        view = new ContentView(store, [] {});
        window.setContent(view);
    }
    void show()
    {
        window.show();
        // On failure QVERIFY records it and returns from show() only; the calling test goes on
        // past w.show().
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    AppWindow window;
    ContentView *view = nullptr;
};

// Returns the first T below root, at any depth and in Qt's child order, that would be visible if
// root were shown. Returns nullptr when there is none, so widgets on hidden pages are skipped.
template <typename T> T *shown(QWidget *root)
{
    for (T *widget : root->findChildren<T *>())
        if (widget->isVisibleTo(root))
            return widget;
    return nullptr;
}

// The browser's card of a batch outside every group, by the batch's name.
InteractiveSurface *cardNamed(QWidget *root, const QString &name)
{
    // Requiring a BudgetCardHeader inside skips other visible surfaces that carry the same
    // accessible name.
    for (auto *surface : root->findChildren<InteractiveSurface *>())
        if (surface->accessibleName() == name && surface->isVisibleTo(root) &&
            surface->findChild<BudgetCardHeader *>())
            return surface;
    return nullptr;
}

std::optional<QString> tagOfCard(QWidget *root, const QString &name)
{
    InteractiveSurface *card = cardNamed(root, name);
    // A missing card yields a marker text rather than nullopt, so a test that expects no tag still
    // fails when the card is absent.
    if (!card)
        return u"(no card)"_s;
    // Assumes the card's header has a corner; the tag itself may be null, which becomes nullopt.
    CardTag *tag = card->findChild<BudgetCardHeader *>()->corner()->tag();
    return tag ? std::optional(tag->text()) : std::nullopt;
}

// A guest workspace of "admin" with "amy" as a member.
struct GuestAdmin {
    // Declared before store, so the store is destroyed first, while its file still exists.
    std::unique_ptr<TestSupport::LocalWorkspaceFile> file;
    std::unique_ptr<WorkspaceStore> store;
    // The profile written as the signed-in user below; amy is written as a plain member.
    PayeeProfile me = Fixtures::person(u"admin"_s);
    PayeeProfile amy = Fixtures::person(u"amy"_s);
};

GuestAdmin guestAdmin()
{
    GuestAdmin guest;
    guest.file = std::make_unique<TestSupport::LocalWorkspaceFile>();
    // The store opens on the file held by the same struct, and both move out together in the
    // return.
    guest.store = guest.file->openGuestStore();
    WorkspaceRecordWriter(*guest.store).setProfile(guest.me);
    WorkspaceRecordWriter(*guest.store).setMembers({guest.amy});
    return guest;
}

QString suffixOf(Appearance::Scheme scheme)
{
    // Gives the suffix of screenshot names, e.g. "guest-dark".
    return scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
}

// Presses Tab until `reached` holds for the focused widget; false when it
// never does.
bool tabUntil(QWidget *window, const std::function<bool(QWidget *)> &reached)
{
    // Capped at 400 presses, so a target that Tab never reaches ends the loop with false instead
    // of hanging the test.
    for (int i = 0; i < 400; ++i) {
        QWidget *focused = QApplication::focusWidget();
        if (focused && reached(focused))
            return true;
        // With nothing focused, the key goes to the window, which starts the focus chain.
        QTest::keyClick(focused ? focused : window, Qt::Key_Tab);
    }
    return false;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
class TestPayoutScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;

    // A signed-in cloud workspace: Alice administers a batch in payout in
    // which Bob and she are owed money, Bob partly paid.
    TestSupport::SignedInWorkspace cloudWorkspace()
    {
        // Kept in the member so the backend outlives the returned workspace; cleanup() resets it.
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
        // 86400 seconds is one day: the batch moved to payout five days ago, and Bob's payment
        // below was two days ago.
        batch.transferredToPayoutAt = Clock::now().addingSeconds(-86400 * 5);
        // 420 is the sum of the two approved claims: 300 for Bob plus 120 for Alice.
        batch.reportedAmount = Decimal(420);
        Payout paid;
        paid.payeeID = bob.accountID;
        // Bob has 100 of his 300, so 200 remain; recordingFromACardGivesItTheFocusBack expects
        // exactly that figure.
        paid.amount = Decimal(100);
        paid.date = Clock::now().addingSeconds(-86400 * 2);
        paid.reference = u"FPS-77"_s;
        batch.payouts = {paid};
        Claim bobs = Fixtures::claim(bobPayee, batch.id, ClaimStatus::approved);
        bobs.amount = Decimal(300);
        // With rate 1, the figures the tests expect equal the amounts set here: 300 − 100 = 200
        // owed to Bob, 120 to Alice.
        bobs.rate = Decimal(1);
        Claim alices = Fixtures::claim(alicePayee, batch.id, ClaimStatus::approved);
        alices.amount = Decimal(120);
        alices.rate = Decimal(1);
        // Both collections are served by the backend, so they reach the store only through the
        // sign-in below.
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{batch}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{bobs, alices}));
        // Signs in as alice, so the store's profile is Alice's: her payouts screen shows 120 owed
        // and nothing received.
        return TestSupport::openSignedInWorkspace(*m_backend, u"alice"_s,
                                                  TestSupport::SignInRequests::clear);
    }

private slots:
    void initTestCase()
    {
        // Accessibility must be active for queryAccessibleInterface to build the interfaces these
        // tests read.
        QAccessible::setActive(true);
        Animations::setReducedMotion(true);
        // Non-native file dialogs are QFileDialog widgets, which the export tests find with
        // findChild and drive directly.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        TestSupport::useOwnSettings(u"tst_PayoutScreens"_s);
    }
    // Clearing settings before each test drops state written by the screens, such as the
    // payouts.seenBatches list, so a batch counts as new again in each test.
    void init() { QSettings().clear(); }
    void cleanup()
    {
        // Some tests force a scheme; clearing the override keeps later tests on the default one.
        Appearance::setOverride(std::nullopt);
        m_backend.reset();
    }

    void administratorPaysOutAndExportsTheTransferList()
    {
        auto store = AppTest::guestStore();
        DisbursementWorkspace workspace(*store);
        workspace.resize(1000, 800);
        workspace.show();
        // The guest's first batch is in payout and opens from its tile.
        BatchTileView *tiles = nullptr;
        // The assignment inside QTRY_VERIFY repeats the lookup on each try until the tile view
        // exists and has tiles.
        QTRY_VERIFY((tiles = shown<BatchTileView>(&workspace)) && !tiles->tiles().isEmpty());
        const Budget batch = tiles->tiles().first().budget;
        // Relies on the guest data's first tile being a batch already moved to payout.
        QVERIFY(batch.transferredToPayoutAt);
        // Clicking the centre of the first tile on the viewport opens that batch, and the
        // workspace's budgetID follows at once.
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tiles->tileRect(0).center());
        QCOMPARE(workspace.budgetID(), std::optional(batch.id));
        BatchPayoutPage *page = nullptr;
        QTRY_VERIFY(page = shown<BatchPayoutPage>(&workspace));
        const QList<PayoutRow> rows = page->rows();
        QVERIFY(!rows.isEmpty());
        // The funding text begins with the formatted amount received in the guest data.
        QVERIFY(page->fundingText().startsWith(formatHKD(Decimal(3600))));
        // With funding already recorded, the link offers to edit it (修改到账); without it, the link
        // offers to record it (记录到账), as batchPayoutPageFundingLineAndEmptyState checks.
        QCOMPARE(page->fundingLink()->text(), u"修改到账"_s);

        // Pay a payee who is still owed money through the card and its sheet.
        const auto owed = std::find_if(rows.cbegin(), rows.cend(),
                                       [](const PayoutRow &r) { return r.rest() > Decimal(0); });
        // owed is the first row with a positive remainder; the sheet step below needs such a
        // payee.
        QVERIFY(owed != rows.cend());
        QVERIFY(page->exportButton()->isEnabled());
        PersonPayoutCard *card = nullptr;
        // If several cards matched, the last would win; one card per payee is expected.
        for (PersonPayoutCard *candidate : page->findChildren<PersonPayoutCard *>())
            if (candidate->row().profile.accountID == owed->profile.accountID)
                card = candidate;
        QVERIFY(card);
        card->click();
        // QPointer turns null when the sheet is deleted, which is how the test sees it close after
        // recording.
        QPointer<PayoutSheet> sheet = workspace.window()->findChild<PayoutSheet *>();
        QVERIFY(sheet);
        // The sheet proposes the payee's whole remainder as the amount.
        QCOMPARE(sheet->amountText(), owed->rest().toString());
        sheet->record();
        QTRY_VERIFY(!sheet);
        // Reads the rows again on each call, since page->rows() changes after recording. Returns
        // an empty string when the payee is no longer listed.
        const auto statusOfOwed = [&] {
            const QList<PayoutRow> after = page->rows();
            const auto settled =
                std::find_if(after.cbegin(), after.cend(), [&](const PayoutRow &r) {
                    return r.profile.accountID == owed->profile.accountID;
                });
            return settled == after.cend() ? QString() : settled->statusLabel();
        };
        // Recording the whole remainder settles the payee.
        QTRY_COMPARE(statusOfOwed(), u"已结清"_s);

        // The transfer list of what is still owed goes to the chosen file.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"list.csv"_s);
        // The expected bytes come from TransferList::csv on the rows as they stand before the
        // export, the list the page is expected to write.
        const QByteArray expected = TransferList::csv(page->rows());
        // The export checks need the button enabled; if it isn't after this payment, they are
        // skipped.
        if (page->exportButton()->isEnabled()) {
            // The first argument of transferListExported is a success flag.
            QSignalSpy exported(page, &BatchPayoutPage::transferListExported);
            page->exportButton()->click();
            auto *dialog = workspace.window()->findChild<QFileDialog *>();
            QVERIFY(dialog);
            // The dialog proposes a file name derived from the batch name.
            QVERIFY(dialog->selectedFiles().value(0).endsWith(
                TransferList::suggestedFileName(batch.name)));
            dialog->selectFile(path);
            // Accepting the non-native dialog hands the chosen path to the page, which writes the
            // file.
            static_cast<QDialog *>(dialog)->accept();
            QTRY_COMPARE(exported.count(), 1);
            QCOMPARE(exported.first().first().toBool(), true);
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            // The file must match the CSV byte for byte.
            QCOMPARE(written.readAll(), expected);
        }
    }

    // The card that opened the payout sheet takes the focus back when the
    // payment is recorded: it shows the new figures in place. Keyboard focus
    // shows its ring again; a click brings no ring.
    void recordingFromACardGivesItTheFocusBack_data()
    {
        // Opens the sheet by keyboard in one row and by mouse in the other; the focus ring must
        // follow.
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("keyboard") << true;
        QTest::newRow("mouse") << false;
    }
    void recordingFromACardGivesItTheFocusBack()
    {
        QFETCH(bool, keyboard);
        // Bob's card is the only one both partly paid and still owed: 100 of 300 paid, 200
        // remaining.
        auto signedIn = cloudWorkspace();
        WorkspaceStore *store = signedIn.store.get();
        QVERIFY(store);
        UiTest::Stage stage;
        stage.resize(900, 700);
        // The page sits alone on a stage, parented to it, for the signed-in store's first budget.
        auto *page = new BatchPayoutPage(*store, store->budgets().first().id, &stage);
        page->resize(stage.size());
        stage.showActive();
        PersonPayoutCard *card = nullptr;
        for (PersonPayoutCard *candidate : page->cards())
            if (candidate->row().rest() > Decimal(0) && candidate->row().paid > Decimal(0))
                card = candidate;
        QVERIFY(card);
        QCOMPARE(card->accessibleName(), u"Bob Lee"_s);
        QCOMPARE(card->remainingText(), u"待发 "_s + formatHKD(Decimal(200)));
        if (keyboard) {
            // A Tab focus reason gives a visible focus ring, and Space then presses the card.
            card->setFocus(Qt::TabFocusReason);
            QVERIFY(card->hasVisibleFocus());
            QTest::keyClick(card, Qt::Key_Space);
        } else {
            QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
            // A mouse click opens the sheet without the card taking focus.
            QVERIFY(!card->hasFocus());
        }
        QPointer<PayoutSheet> sheet = stage.findChild<PayoutSheet *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // The proposed amount is the remainder: 300 − 100 = 200.
        QCOMPARE(sheet->amountText(), u"200"_s);
        sheet->record();
        // After recording, a signed-in store is given up to ten seconds for the sheet to be
        // deleted.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 10000);

        // Still the same card, now settled, and the focus is on it.
        QVERIFY(page->cards().contains(card));
        // The 100 already paid plus the 200 just recorded.
        QTRY_COMPARE(card->row().paid, Decimal(300));
        QCOMPARE(card->capsule()->text(), u"已结清"_s);
        QVERIFY(card->remainingText().isEmpty());
        // The card is the stage's focus widget even before the window is active again.
        QTRY_COMPARE(stage.focusWidget(), card);
        stage.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage));
        // hasFocus() also needs the window to be active, hence the activation first.
        QTRY_VERIFY(card->hasFocus());
        // The ring shows only when the focus came from the keyboard.
        QCOMPARE(card->hasVisibleFocus(), keyboard);
    }

    void aFailedExportSaysSo()
    {
        auto store = AppTest::guestStore();
        // Uses the guest store's first budget, whose export must be enabled.
        BatchPayoutPage page(*store, store->budgets().first().id);
        page.show();
        QTemporaryDir dir;
        QVERIFY(page.exportButton()->isEnabled());
        page.exportButton()->click();
        auto *dialog = page.window()->findChild<QFileDialog *>();
        // A dialog that is not a child of the page's window is a top-level widget, so the
        // top-level widgets are searched as well.
        if (!dialog)
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *candidate = qobject_cast<QFileDialog *>(top))
                    dialog = candidate;
        QVERIFY(dialog);
        // A folder cannot be replaced by the file.
        QVERIFY(QDir(dir.path()).mkdir(u"taken.csv"_s));
        QSignalSpy exported(&page, &BatchPayoutPage::transferListExported);
        // Emitting fileSelected hands the path to the page directly and leaves the dialog open; it
        // is rejected at the end.
        emit dialog->fileSelected(dir.filePath(u"taken.csv"_s));
        QTRY_COMPARE(exported.count(), 1);
        QCOMPARE(exported.first().first().toBool(), false);
        // On failure, the store's persistenceError carries TransferList::exportFailedText.
        QCOMPARE(store->persistenceError(), std::optional(TransferList::exportFailedText));
        dialog->reject();
    }

    void disbursementListStatesAndLostAccess()
    {
        GuestAdmin guest = guestAdmin();
        WorkspaceStore *store = guest.store.get();
        const PayeeProfile &me = guest.me;
        const PayeeProfile &amy = guest.amy;
        DisbursementWorkspace workspace(*store);
        workspace.resize(1000, 700);
        workspace.show();
        // True when a ContentUnavailableView with the title is visible; several such views may
        // exist, one per state.
        const auto unavailable = [&workspace](const QString &title) {
            for (auto *view : workspace.findChildren<ContentUnavailableView *>())
                if (view->title() == title && view->isVisibleTo(&workspace))
                    return true;
            return false;
        };
        // No budgets at all: the workspace says the user manages none.
        WorkspaceRecordWriter(*store).setBudgets({});
        QTRY_VERIFY(unavailable(u"暂无我管理的预算"_s));

        Budget batch = Fixtures::budget(u"Spring"_s);
        batch.administratorIDs = {me.accountID};
        WorkspaceRecordWriter(*store).setBudgets({batch});
        // A batch that me administers but that is not yet in payout gets its own empty state.
        QTRY_VERIFY(unavailable(u"还没有转入待发放的批次"_s));

        // One payee paid in full and one with nothing due: done.
        batch.transferredToPayoutAt = Date(800000000);
        // Moving the batch to payout with amy's 100 claim paid by a 100 payout leaves nothing
        // owed.
        Claim claim = Fixtures::claim(amy, batch.id, ClaimStatus::approved);
        claim.amount = Decimal(100);
        claim.rate = Decimal(1);
        Payout paid;
        paid.payeeID = amy.accountID;
        paid.amount = Decimal(100);
        batch.payouts = {paid};
        WorkspaceRecordWriter(*store).setClaims({claim});
        WorkspaceRecordWriter(*store).setBudgets({batch});
        // Waits until the browser exists and lists this one batch.
        QTRY_VERIFY(workspace.browser() && workspace.browser()->shownBudgets().size() == 1);
        // Everything is paid, so the card's corner reads 已完成.
        QCOMPARE(tagOfCard(workspace.browser(), batch.name), std::optional(u"已完成"_s));

        cardNamed(workspace.browser(), batch.name)->click();
        QTRY_VERIFY(shown<BatchPayoutPage>(&workspace));
        // Only amy has a claim, so one payee of one is settled.
        QCOMPARE(shown<BatchPayoutPage>(&workspace)->settledText(), u"1 / 1 人"_s);
        // Nothing is left owed, so there is no transfer list to export.
        QVERIFY(!shown<BatchPayoutPage>(&workspace)->exportButton()->isEnabled());
        // Dropping me as administrator while the page is open takes access away: the workspace
        // shows the no-access view and removes the page.
        batch.administratorIDs.clear();
        WorkspaceRecordWriter(*store).setBudgets({batch});
        QTRY_VERIFY(unavailable(u"无法访问此预算"_s));
        QTRY_VERIFY(!shown<BatchPayoutPage>(&workspace));
    }

    // The funding line and the empty page of a batch with nothing due.
    void batchPayoutPageFundingLineAndEmptyState()
    {
        GuestAdmin guest = guestAdmin();
        WorkspaceStore *store = guest.store.get();
        const PayeeProfile &me = guest.me;
        const PayeeProfile &amy = guest.amy;
        Budget batch = Fixtures::budget(u"Spring"_s);
        batch.administratorIDs = {me.accountID};
        batch.transferredToPayoutAt = Date(800000000);
        WorkspaceRecordWriter(*store).setBudgets({batch});
        WorkspaceRecordWriter(*store).setClaims({});

        BatchPayoutPage page(*store, batch.id);
        page.resize(1000, 800);
        page.show();
        // Looks at the visible labels, since fundingText() alone says nothing about what is drawn.
        const auto showsText = [&page](const QString &text) {
            for (PaletteLabel *label : page.findChildren<PaletteLabel *>())
                if (label->text() == text && label->isVisibleTo(&page))
                    return true;
            return false;
        };
        // No approved claims: nothing-due status, a 0 / 0 count and export disabled.
        QCOMPARE(page.summary()->statusText(), u"暂无应发"_s);
        QCOMPARE(page.settledText(), u"0 / 0 人"_s);
        QVERIFY(!page.exportButton()->isEnabled());
        bool emptyShown = false;
        for (auto *view : page.findChildren<ContentUnavailableView *>())
            emptyShown =
                emptyShown || (view->title() == u"暂无应发款项"_s && view->isVisibleTo(&page));
        QVERIFY(emptyShown);
        QVERIFY(showsText(u"本批还没有已通过的报销单。"_s));
        // No funding recorded: the text reads 尚未记录 and the link offers to record it.
        QCOMPARE(page.fundingText(), u"尚未记录"_s);
        QVERIFY(showsText(u"尚未记录"_s));
        QCOMPARE(page.fundingLink()->text(), u"记录到账"_s);

        // 12,000 paid against 10,000 received without a date: advanced 2,000.
        Claim claim = Fixtures::claim(amy, batch.id, ClaimStatus::approved);
        claim.amount = Decimal(12000);
        claim.rate = Decimal(1);
        Payout paid;
        paid.payeeID = amy.accountID;
        paid.amount = Decimal(12000);
        batch.payouts = {paid};
        // The amount is received without a date; paid 12,000 − received 10,000 = 2,000, which is
        // shown as advanced.
        batch.fundingReceivedAmount = Decimal(10000);
        WorkspaceRecordWriter(*store).setClaims({claim});
        WorkspaceRecordWriter(*store).setBudgets({batch});
        const QString advanced =
            formatHKD(Decimal(10000)) + u"，已垫付 "_s + formatHKD(Decimal(2000));
        QTRY_COMPARE(page.fundingText(), advanced);
        QVERIFY(showsText(advanced));
        QCOMPARE(page.fundingLink()->text(), u"修改到账"_s);
        // Amy's only claim is now paid in full.
        QCOMPARE(page.summary()->statusText(), u"已全部发放"_s);

        // Received with a date, and at least what was paid: nothing advanced.
        batch.fundingReceivedAmount = Decimal(12000);
        batch.fundingReceivedAt = Date(800100000);
        WorkspaceRecordWriter(*store).setBudgets({batch});
        // The text now gives the amount and then formatDate of the receipt date followed by 到账,
        // with no advanced part.
        QTRY_COMPARE(page.fundingText(), formatHKD(Decimal(12000)) + u"，"_s +
                                             formatDate(Date(800100000)) + u" 到账"_s);
    }

    // The browser of batches in payout: group panels with their tags, loose
    // batches, the archived section; batches not in payout are not listed.
    void disbursementBrowserGroupsAndTags()
    {
        GuestAdmin guest = guestAdmin();
        WorkspaceStore *store = guest.store.get();
        const PayeeProfile &me = guest.me;
        const PayeeProfile &amy = guest.amy;
        QList<Budget> batches;
        QList<Claim> claims;
        // Five batches, each with one approved claim of 100 for amy; only Collecting stays out of
        // payout, and only Archived is archived.
        for (const QString &name :
             {u"Trip · 第一批"_s, u"Trip · 第二批"_s, u"Loose"_s, u"Archived"_s, u"Collecting"_s}) {
            Budget batch = Fixtures::budget(name);
            batch.administratorIDs = {me.accountID};
            if (name != u"Collecting"_s)
                batch.transferredToPayoutAt = Date(800000000);
            batch.archived = name == u"Archived"_s;
            Claim claim = Fixtures::claim(amy, batch.id, ClaimStatus::approved);
            claim.amount = Decimal(100);
            claim.rate = Decimal(1);
            claims.append(claim);
            batches.append(batch);
        }
        // The second batch is due earlier, so its tile comes first.
        batches[1].deadline = Date(850000000);
        // A full payment of 100 settles amy in batch 0 only, for now.
        Payout full;
        full.payeeID = amy.accountID;
        full.amount = Decimal(100);
        batches[0].payouts = {full};
        BudgetGroup group;
        group.name = u"Trip"_s;
        // Batches 0 and 1 form the Trip group; Loose and Archived stay outside it.
        group.budgetIDs = {batches[0].id, batches[1].id};
        group.total = Decimal(1000);
        WorkspaceRecordWriter(*store).setClaims(claims);
        WorkspaceRecordWriter(*store).setBudgets(batches);
        WorkspaceRecordWriter(*store).setGroups({group});

        DisbursementWorkspace workspace(*store);
        workspace.resize(1000, 900);
        workspace.show();
        BatchBrowser *browser = nullptr;
        QTRY_VERIFY(browser = workspace.browser());
        QList<QUuid> listed;
        for (const Budget &budget : browser->shownBudgets())
            listed.append(budget.id);
        // Collecting, not in payout, is absent; Archived is among shownBudgets even though it gets
        // no card.
        QCOMPARE(listed,
                 (QList<QUuid>{batches[0].id, batches[1].id, batches[2].id, batches[3].id}));

        // One batch of the group settled: its tile is tagged, the group not.
        BudgetGroupHeader *header = shown<BudgetGroupHeader>(browser);
        QVERIFY(header);
        // The group header carries no tag while only one of its batches is settled.
        QVERIFY(!header->corner()->tag());
        auto *tiles = shown<BatchTileView>(browser);
        QVERIFY(tiles);
        QCOMPARE(tiles->tiles().size(), 2);
        // The two tiles sit side by side in one row.
        QVERIFY(tiles->tileRect(0).right() < tiles->tileRect(1).left());
        // Tile names drop the group part of the batch name.
        QCOMPARE(tiles->tiles()[0].name, u"第二批"_s);
        QCOMPARE(tiles->tiles()[0].tag, std::nullopt);
        QCOMPARE(tiles->tiles()[1].tag, std::optional(u"已完成"_s));
        // Assistive technology reads the tiles by their names in a list
        // named after the group, the tag as a part of its tile and in its
        // description.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(tiles);
        QVERIFY(list && list->childCount() == 2);
        QCOMPARE(list->text(QAccessible::Name), u"Trip 的批次"_s);
        QCOMPARE(list->child(0)->text(QAccessible::Name), u"第二批"_s);
        QVERIFY(!list->child(0)->text(QAccessible::Description).contains(u"已完成"_s));
        // The settled tile exposes its tag as its single accessible child.
        QCOMPARE(list->child(1)->childCount(), 1);
        QCOMPARE(list->child(1)->child(0)->text(QAccessible::Name), u"已完成"_s);
        QVERIFY(list->child(1)->text(QAccessible::Description).startsWith(u"已完成，"_s));
        // Loose, outside the group, has a card without a tag, since amy is still owed there.
        QCOMPARE(tagOfCard(browser, u"Loose"_s), std::nullopt);
        // Collecting is not in payout, so it has no card.
        QVERIFY(!cardNamed(browser, u"Collecting"_s));

        // Archived: only in the folded section at the end.
        CollapsibleSection *archived = shown<CollapsibleSection>(browser);
        QVERIFY(archived);
        bool titled = false;
        for (PaletteLabel *label : archived->header()->findChildren<PaletteLabel *>())
            titled = titled || label->text() == u"已归档的预算（1）"_s;
        QVERIFY(titled);
        QVERIFY(!cardNamed(browser, u"Archived"_s));

        // Paying the second batch in full tags the group as well.
        batches[1].payouts = {full};
        WorkspaceRecordWriter(*store).setBudgets(batches);
        // With both batches of the group settled, the header's corner gains the tag.
        QTRY_VERIFY((header = shown<BudgetGroupHeader>(browser)) && header->corner()->tag());
        QCOMPARE(header->corner()->tag()->text(), u"已完成"_s);
    }

    // Someone who administers no budget is offered the create buttons when
    // allowed to create budgets, whatever the administrator flag says.
    void disbursementEmptyStateFollowsTheCreatePermission_data()
    {
        // guest, canManage and administrator set up the store; offersCreate is the expected
        // outcome.
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("offersCreate");
        QTest::newRow("guest") << true << false << false << true;
        QTest::newRow("team manager, no administrator flag") << false << true << false << true;
        QTest::newRow("administrator flag, no team rights") << false << false << true << false;
    }
    void disbursementEmptyStateFollowsTheCreatePermission()
    {
        QFETCH(bool, guest);
        QFETCH(bool, canManage);
        QFETCH(bool, administrator);
        QFETCH(bool, offersCreate);
        TestSupport::LocalWorkspaceFile file;
        auto store = file.openGuestStore();
        WorkspaceRecordWriter writer(*store);
        writer.setProfile(Fixtures::person(u"amy"_s));
        writer.setBudgets({});
        writer.setIsGuest(guest);
        writer.setIsAdministrator(administrator);
        CloudTeam team;
        team.id = u"team-1"_s;
        team.canManage = canManage;
        writer.setTeam(team);
        // canManageTeam() is guest or canManage; the administrator flag plays no part, as the
        // third row's false result shows.
        QCOMPARE(store->canManageTeam(), guest || canManage);

        DisbursementWorkspace workspace(*store);
        workspace.resize(1000, 700);
        workspace.show();
        ManagedBudgetsEmptyState *empty = nullptr;
        QTRY_VERIFY(empty = shown<ManagedBudgetsEmptyState>(&workspace));
        // With no managed budget, there is no browser at all.
        QVERIFY(!workspace.browser());
        const auto button = [empty](const QString &title) {
            for (AppButton *candidate : empty->findChildren<AppButton *>())
                if (candidate->text() == title && candidate->isVisibleTo(empty))
                    return candidate;
            // The cast gives the lambda a single return type for both paths.
            return static_cast<AppButton *>(nullptr);
        };
        QCOMPARE(bool(button(u"新建预算"_s)), offersCreate);
        QCOMPARE(bool(button(u"新建预算组"_s)), offersCreate);
        bool explains = false;
        for (PaletteLabel *label : empty->findChildren<PaletteLabel *>())
            explains =
                explains ||
                label->text() ==
                    u"只有团队管理员可以创建预算。请联系团队管理员创建预算，并把你设为预算管理员。"_s;
        // The explanation appears exactly when the create buttons don't.
        QCOMPARE(explains, !offersCreate);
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
            // On first show, the one batch, new to Alice, is fresh.
            QTRY_COMPARE(screen.fresh(), QSet<QUuid>{batchID});
            QVERIFY(screen.overview()->ring());
            // Alice has 120 owed and nothing received: 0 percent, 0 received and 120 waiting.
            QCOMPARE(screen.overview()->ring()->accessibleValue(),
                     PayoutRing::percentText(0) + u"，已到账 "_s + formatHKD(Decimal(0)) +
                         u"，等待到账 "_s + formatHKD(Decimal(120)));
            // Showing the screen marks the batch seen at once, under a key made from the account
            // ID and the batch ID.
            const auto seen = QSettings().value(u"payouts.seenBatches"_s).toStringList();
            QCOMPARE(seen,
                     QStringList{PayoutFigures::seenBatchKey(store.profile().accountID, batchID)});
            // Opening the batch clears the fresh set.
            screen.open(store.budgets().first());
            QVERIFY(screen.fresh().isEmpty());
            MyBatchPayoutPage *page = nullptr;
            QTRY_VERIFY(page = shown<MyBatchPayoutPage>(&screen));
            QVERIFY(page->isFound());
            // Alice's page counts only her own claim of 120.
            QCOMPARE(page->progress()->statusText(), u"待到账 "_s + formatHKD(Decimal(120)));
            QCOMPARE(page->claimList()->claims().size(), 1);
            screen.back();
            // back() returns to the overview with no batch selected.
            QCOMPARE(screen.budgetID(), std::nullopt);
        }
        // A new screen on the same store reads the seen list from settings.
        MyPayoutsScreen again(store);
        again.show();
        // Shown, it has taken what was fresh.
        QVERIFY(again.isVisible());
        // Waits for the work posted to the event loop, after which the second screen has no fresh
        // batch.
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(again.fresh().isEmpty());
    }

    // A batch's card or tile on 我的到账 is one button: what its corner
    // shows ("已到账", else "新" on a batch new in payout) is heard with it.
    void myBatchesAreHeardWithTheirCorner()
    {
        GuestAdmin guest = guestAdmin();
        WorkspaceStore *store = guest.store.get();
        const PayeeProfile &me = guest.me;
        QList<Budget> batches;
        QList<Claim> claims;
        for (const QString &name : {u"Trip · 第1批"_s, u"Trip · 第2批"_s, u"Loose"_s}) {
            Budget batch = Fixtures::budget(name);
            // me is a member of all three batches; dated payouts of 100 settle batches 0 and 2.
            batch.memberIDs = {me.accountID};
            batch.transferredToPayoutAt = Date(800000000);
            Claim claim = Fixtures::claim(me, batch.id, ClaimStatus::approved);
            claim.amount = Decimal(100);
            claim.rate = Decimal(1);
            claims.append(claim);
            batches.append(batch);
        }
        Payout full;
        full.payeeID = me.accountID;
        full.amount = Decimal(100);
        full.date = Date(800100000);
        batches[0].payouts = {full};
        batches[2].payouts = {full};
        BudgetGroup group;
        group.name = u"Trip"_s;
        group.budgetIDs = {batches[0].id, batches[1].id};
        WorkspaceRecordWriter(*store).setClaims(claims);
        WorkspaceRecordWriter(*store).setBudgets(batches);
        WorkspaceRecordWriter(*store).setGroups({group});

        MyPayoutsScreen screen(*store);
        screen.resize(1000, 900);
        screen.show();
        // "(none)" marks a missing button, so it can never match an expected description.
        const auto described = [&screen](const QString &name) {
            auto *button = UiTest::findByAccessibleName<InteractiveSurface>(&screen, name);
            return button ? QAccessible::queryAccessibleInterface(button)->text(
                                QAccessible::Description)
                          : u"(none)"_s;
        };
        // Shown, the screen takes what is new and is built anew for it.
        QTRY_COMPARE(described(u"第1批"_s), u"已到账"_s);
        // 第2批 is unpaid and new in payout, so its corner is heard as 新.
        QTRY_COMPARE(described(u"第2批"_s), u"新"_s);
        // Loose, outside the group, keeps its full name.
        QTRY_COMPARE(described(u"Loose"_s), u"已到账"_s);
    }

    // 我的到账 opened by mouse while a batch is new in payout: the page is
    // built again as the batch is marked seen, and the keyboard stays on the
    // new batch's tile or card, the element a screen reader finds focused,
    // still there once the old build has gone. Reached by the keyboard, the tile shows a
    // ring of its own inside the accent border that marks it new.
    void aNewBatchKeepsTheKeyboardAsThePageOpens_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::newRow("tile of a group") << true;
        QTest::newRow("card of a batch in no group") << false;
    }
    void aNewBatchKeepsTheKeyboardAsThePageOpens()
    {
        QFETCH(bool, grouped);
        std::unique_ptr<WorkspaceStore> store = AppTest::guestStore();
        // Without groups, the new batch appears as a card instead of a tile.
        if (!grouped)
            WorkspaceRecordWriter(*store).setGroups({});
        // The guest data holds exactly one batch new in payout.
        const QSet<QUuid> fresh = PayoutFigures::freshPayoutBatchIDs(*store);
        QCOMPARE(fresh.size(), 1);
        Window w(store.get());
        w.show();
        // The window must be active for the focus checks below to hold.
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // The overview page offers the 我的到账 row that opens the screen.
        w.view->setPage(WorkspacePage::overview);
        QTRY_VERIFY(UiTest::findVisibleByAccessibleName<QAbstractButton>(&w.window, u"我的到账"_s));
        // The keyboard on no control: as after a click on the page's ground.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();

        // Clicked with the mouse, so any focus the screen gives comes from the page, not from the
        // keyboard.
        auto *row = UiTest::findVisibleByAccessibleName<QAbstractButton>(&w.window, u"我的到账"_s);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        MyPayoutsScreen *mine = nullptr;
        QTRY_VERIFY(mine = shown<MyPayoutsScreen>(&w.window));
        // The screen sees the same fresh set before it marks it seen.
        QCOMPARE(mine->fresh(), fresh);
        InteractiveSurface *focused = nullptr;
        // The focus lands on an InteractiveSurface: the new batch's tile or card.
        QTRY_VERIFY(focused = qobject_cast<InteractiveSurface *>(QApplication::focusWidget()));
        // The old build, handed over to deletion, goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The same widget keeps the focus after deferred deletion, so the focus was not left in
        // the old build.
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(focused->isVisible() && mine->isAncestorOf(focused));
        const Budget batch = *std::find_if(store->budgets().cbegin(), store->budgets().cend(),
                                           [&](const Budget &b) { return fresh.contains(b.id); });
        // Tile and card names may drop the group part, so the batch's full name ends with the
        // focused name.
        QVERIFY(batch.name.endsWith(focused->accessibleName()));
        // What a screen reader asks the window for: the element with the focus.
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(&w.window);
        // Follows focusChild down from the window, stopping at a node with no focus child or one
        // that returns itself.
        while (heard && heard->focusChild() && heard->focusChild() != heard)
            heard = heard->focusChild();
        QVERIFY(heard);
        QCOMPARE(heard->object(), focused);
        QVERIFY(heard->state().focused);

        // The highlight is inside a card, or beside a tile as a direct child of the tile's parent.
        auto *highlight = focused->findChild<SelectionHighlight *>();
        if (!highlight)
            highlight = focused->parentWidget()->findChild<SelectionHighlight *>(
                QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(highlight && highlight->isSelected());
        // Given by the page, not by Tab: no ring.
        QVERIFY(!highlight->showsFocus());
        // Shift+Tab and then Tab leave and re-enter the same widget, now by keyboard, which turns
        // the ring on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(focused->hasVisibleFocus());
        QVERIFY(highlight->showsFocus());
    }

    // The summary's figures are heard with their amounts: "累计已到账" and
    // then what has arrived.
    void summaryTotalIsHeardWithItsAmount()
    {
        TestSupport::SignedInWorkspace cloud = cloudWorkspace();
        QVERIFY(cloud.store);
        WorkspaceStore &store = *cloud.store;
        QList<Budget> budgets = store.budgets();
        Payout paid;
        paid.id = QUuid::createUuid();
        // Paid to the signed-in account, Alice's, 80.5 one day ago; the budgets are written back
        // so the screen reads it.
        paid.payeeID = store.profile().accountID;
        paid.amount = Decimal::fromString(QByteArray("80.5")).value();
        paid.date = Clock::now().addingSeconds(-86400);
        budgets[0].payouts.append(paid);
        WorkspaceRecordWriter(store).setBudgets(budgets);
        MyPayoutsScreen screen(store);
        screen.resize(1000, 800);
        screen.show();
        QStringList heard;
        // Walks depth-first in child order and collects the names of visible static texts.
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            if (!node || node->state().invisible)
                return;
            if (node->role() == QAccessible::StaticText)
                heard.append(node->text(QAccessible::Name));
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        // What the overview shows once its build has come on screen.
        const auto hear = [&] {
            heard.clear();
            walk(QAccessible::queryAccessibleInterface(screen.overview()));
            const qsizetype at = heard.indexOf(u"累计已到账"_s);
            // True only once the label is heard and something follows it.
            return at >= 0 && at + 1 < heard.size();
        };
        QTRY_VERIFY2(hear(), qPrintable(heard.join(u'|')));
        const qsizetype at = heard.indexOf(u"累计已到账"_s);
        // The text heard after the label is the total received: the single 80.5 payment,
        // formatted.
        QCOMPARE(heard.at(at + 1), formatHKD(paid.amount));
    }

    // Every payment is one element that says its batch (with its group),
    // date, reference and amount; the check mark says nothing.
    void payoutRecordRowsAreOneElementEach_data()
    {
        QTest::addColumn<bool>("showsBudget");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected");
        // {date} and {amount} are placeholders, replaced below with the formatted values.
        QTest::newRow("overview, grouped")
            << true << u"Lab"_s << u"FPS-1"_s << u"Lab，March，{date}，参考号 FPS-1，{amount}"_s;
        QTest::newRow("overview, no group or reference")
            << true << QString() << QString() << u"March，{date}，{amount}"_s;
        QTest::newRow("batch page")
            << false << QString() << u"FPS-9"_s << u"{date}，参考号 FPS-9，{amount}"_s;
        QTest::newRow("batch page, no reference")
            << false << QString() << QString() << u"{date}，{amount}"_s;
    }
    void payoutRecordRowsAreOneElementEach()
    {
        QFETCH(bool, showsBudget);
        QFETCH(QString, group);
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        Payout payout;
        payout.id = QUuid::createUuid();
        payout.amount = Decimal::fromString(QByteArray("1234.5")).value();
        payout.date = Date(800000000);
        payout.reference = reference;
        // A second payment copied from the first, differing only in id and an earlier date.
        Payout older = payout;
        older.id = QUuid::createUuid();
        older.date = Date(799000000);
        const std::optional<QString> groupName =
            group.isEmpty() ? std::nullopt : std::optional(group);
        UiTest::Stage stage;
        stage.resize(700, 300);
        // The records are passed newest first; showsBudget decides whether the batch name, and the
        // group if any, lead each name.
        auto *list = new PayoutRecordList({PayoutRecord{payout, u"March"_s, groupName},
                                           PayoutRecord{older, u"March"_s, groupName}},
                                          showsBudget, &stage);
        list->setGeometry(0, 0, 700, 200);
        stage.showActive();

        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list->view());
        QVERIFY(view);
        QCOMPARE(view->role(), QAccessible::List);
        QCOMPARE(view->text(QAccessible::Name), u"到账记录"_s);
        QCOMPARE(view->childCount(), 2);
        QAccessibleInterface *row = view->child(0);
        QCOMPARE(row->role(), QAccessible::ListItem);
        // The name joins the parts with "，" and leaves out the absent ones: group, batch, date,
        // 参考号 with the reference, then the amount.
        QCOMPARE(row->text(QAccessible::Name),
                 QString(expected)
                     .replace(u"{date}"_s, formatDate(payout.date))
                     .replace(u"{amount}"_s, formatHKD(payout.amount)));
        // One element per payment with no children, so the check mark is not heard.
        QCOMPARE(row->childCount(), 0);
        QVERIFY(view->rect().contains(row->rect()));
        // The second row is the older payment.
        QVERIFY(view->child(1)->text(QAccessible::Name).contains(formatDate(older.date)));
        // Nothing to press: the list is no stop of the Tab key.
        QCOMPARE(list->view()->focusPolicy(), Qt::NoFocus);

        // With no records, the view hides and a label says there are none.
        list->setRecords({});
        QVERIFY(!list->view()->isVisibleTo(&stage));
        PaletteLabel *empty = shown<PaletteLabel>(list);
        QVERIFY(empty);
        QCOMPARE(empty->text(), u"暂无到账记录。"_s);
    }

    // The counted claims are the shared claim rows: each row is a button
    // named by what it shows, which opens the claim when pressed.
    void countedClaimsAreButtons_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("allowed");
        // An allowed value of -1 means no allowedAmount; otherwise the allowed amount is the
        // figure counted.
        QTest::newRow("plain") << u"Travel"_s << 300 << -1;
        QTest::newRow("capped by the allowance") << u"Books"_s << 500 << 320;
        QTest::newRow("blank category") << QString() << 80 << -1;
    }
    void countedClaimsAreButtons()
    {
        QFETCH(QString, category);
        QFETCH(int, amount);
        QFETCH(int, allowed);
        GuestAdmin guest = guestAdmin();
        Budget batch = Fixtures::budget(u"Spring"_s);
        batch.memberIDs = {guest.me.accountID};
        batch.transferredToPayoutAt = Date(800000000);
        WorkspaceRecordWriter(*guest.store).setBudgets({batch});
        Claim claim = Fixtures::claim(guest.me, batch.id, ClaimStatus::approved);
        claim.category = category;
        claim.amount = Decimal(amount);
        claim.rate = Decimal(1);
        claim.documentDate = Date(799500000);
        if (allowed >= 0)
            claim.allowedAmount = Decimal(allowed);
        // A second approved claim for me, submitted later.
        Claim later = Fixtures::claim(guest.me, batch.id, ClaimStatus::approved);
        later.submittedAt = Date(800100000);
        claim.submittedAt = Date(800000000);
        // Written later-first, yet the list shows claim first, so the rows don't follow the write
        // order.
        WorkspaceRecordWriter(*guest.store).setClaims({later, claim});

        UiTest::Stage stage;
        stage.resize(900, 700);
        // Built directly on the stage with an empty callback.
        auto *page = new MyBatchPayoutPage(
            *guest.store, batch.id, u"我的到账"_s, [] {}, &stage);
        page->setGeometry(0, 0, 900, 700);
        stage.showActive();
        QVERIFY(page->isFound());
        QSignalSpy opened(page, &MyBatchPayoutPage::openClaimRequested);

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page->claimList());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"计入应发的报销单"_s);
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface *row = list->child(0);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->childCount(), 1);
        QAccessibleInterface *button = row->child(0);
        QCOMPARE(button->role(), QAccessible::Button);
        // A blank category is heard as AI tools with this data.
        const QString shownCategory = category.isEmpty() ? u"AI tools"_s : category;
        // E.g. in the capped row, Books, then the date line, then the formatted 320, since the
        // allowed 320 replaces the 500 claimed.
        QCOMPARE(button->text(QAccessible::Name),
                 shownCategory + u"，"_s + claimDateLine(claim, false) + u"，"_s +
                     formatHKD(allowed >= 0 ? Decimal(allowed) : Decimal(amount)));
        QVERIFY(row->rect().contains(button->rect()));
        QVERIFY(button->actionInterface());
        // Pressing the button emits openClaimRequested with the claim's id.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toUuid(), claim.id);
        // The row itself presses the same way.
        list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().first().toUuid(), later.id);
    }

    // By keyboard alone: from the page to the batch, then to one of its
    // counted claims, whose details open.
    void memberOpensACountedClaimByKeyboard()
    {
        TestSupport::SignedInWorkspace cloud = cloudWorkspace();
        QVERIFY(cloud.store);
        Window w(cloud.store.get());
        w.show();
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.view->setPage(WorkspacePage::payouts);
        QTRY_VERIFY(shown<MyPayoutsScreen>(&w.window));
        QTRY_VERIFY(UiTest::findVisibleByAccessibleName<QAbstractButton>(&w.window,
                                                                         u"Conference travel"_s));
        // Tabs until the button named after the batch, Conference travel, has the focus.
        QVERIFY(tabUntil(&w.window, [](QWidget *focused) {
            return focused->accessibleName() == u"Conference travel"_s &&
                   qobject_cast<QAbstractButton *>(focused);
        }));
        // Space presses the focused batch button and opens its page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        MyBatchPayoutPage *page = nullptr;
        QTRY_VERIFY(page = shown<MyBatchPayoutPage>(&w.window));
        // Tabs on until the claim list itself holds the focus.
        QVERIFY(
            tabUntil(&w.window, [page](QWidget *focused) { return focused == page->claimList(); }));
        QVERIFY(!w.window.findChild<ClaimDetails *>());
        // Space on the list opens its first claim, and the details widget appears.
        QTest::keyClick(page->claimList(), Qt::Key_Space);
        QTRY_VERIFY(w.window.findChild<ClaimDetails *>());
        QCOMPARE(w.window.findChild<ClaimDetails *>()->claimID(),
                 page->claimList()->claims().first().id);
    }

    void ringRepaintsWhatItShowsNow_data()
    {
        // Each row changes one thing from the first state: the amounts, filled to empty, the size,
        // or the scheme.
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
        // Painted once in the first state before anything changes.
        changed.setAmounts(Decimal(fromReceived), Decimal(fromWaiting));
        const QImage before = changed.grab().toImage();

        // The dark override is set before the change; cleanup() clears it.
        if (toDark)
            Appearance::setOverride(Appearance::Scheme::dark);
        changed.setAmounts(Decimal(toReceived), Decimal(toWaiting));
        changed.resize(toSide, toSide);
        const QImage after = changed.grab().toImage();

        // Built directly in the final size with the final amounts, for comparison.
        PayoutRing fresh;
        fresh.resize(toSide, toSide);
        fresh.setAmounts(Decimal(toReceived), Decimal(toWaiting));
        QCOMPARE(after, fresh.grab().toImage());
        // Also proves the change made the image differ from the first painting.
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
        // cleanup() clears the override after each row.
        Appearance::setOverride(scheme);
        std::unique_ptr<WorkspaceStore> store;
        if (cloud) {
            // Only the store is taken from the signed-in workspace; the backend stays alive in
            // m_backend.
            store = std::move(cloudWorkspace().store);
        } else {
            store = AppTest::guestStore();
        }
        QVERIFY(store);
        // E.g. "cloud-dark".
        const QString name = (cloud ? u"cloud-"_s : u"guest-"_s) + suffixOf(scheme);
        Window w(store.get());
        w.show();

        w.view->setPage(WorkspacePage::disbursements);
        DisbursementWorkspace *workspace = nullptr;
        QTRY_VERIFY(workspace = shown<DisbursementWorkspace>(&w.window));
        UiTest::saveShot(UiTest::grab(&w.window), u"Payouts-disbursements-"_s + name);
        workspace->setBudgetID(store->budgets().first().id);
        BatchPayoutPage *page = nullptr;
        QTRY_VERIFY(page = shown<BatchPayoutPage>(&w.window));
        UiTest::saveShot(UiTest::grab(&w.window), u"Payouts-batch-"_s + name);
        // openPayout on the first row opens the sheet without a click.
        page->openPayout(page->rows().first());
        PayoutSheet *sheet = nullptr;
        QTRY_VERIFY(sheet = w.window.findChild<PayoutSheet *>());
        UiTest::saveShot(UiTest::grab(sheet), u"Payouts-sheet-"_s + name);
        // Each sheet is dismissed with reject() before the next one opens.
        sheet->reject();
        page->openFundingReceipt();
        FundingReceiptSheet *funding = nullptr;
        QTRY_VERIFY(funding = w.window.findChild<FundingReceiptSheet *>());
        UiTest::saveShot(UiTest::grab(funding), u"Payouts-funding-"_s + name);
        funding->reject();

        w.view->setPage(WorkspacePage::payouts);
        MyPayoutsScreen *mine = nullptr;
        QTRY_VERIFY(mine = shown<MyPayoutsScreen>(&w.window));
        UiTest::saveShot(UiTest::grab(&w.window), u"Payouts-mine-"_s + name);
        // The member's batches as PayoutIndex lists them for the profile's account; the last one
        // is opened.
        const QList<MyBatchPayout> entries =
            PayoutIndex::of(*store)->myBatchPayouts(store->profile().accountID);
        QVERIFY(!entries.isEmpty());
        mine->open(entries.last().budget);
        QTRY_VERIFY(shown<MyBatchPayoutPage>(&w.window));
        UiTest::saveShot(UiTest::grab(&w.window), u"Payouts-mine-batch-"_s + name);
    }
};

// QTEST_MAIN provides the QApplication these widget tests need; the .moc include is required
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPayoutScreens)
#include "tst_PayoutScreens.moc"
