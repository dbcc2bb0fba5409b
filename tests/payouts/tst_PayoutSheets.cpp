/*
 * Widget tests for the payout sheet and the funding receipt sheet. Each slot builds a workspace,
 * either signed in against a FakeBackend through openCloudWorkspace or as a guest file on disk,
 * then drives a sheet the way a user would: typing amounts, pressing record, undo or clear,
 * clicking and dragging, moving keyboard focus. It then checks the sheet's error texts, the busy
 * state, focus, and what reached the store and the backend. init pins the clock and makes a fresh
 * backend; cleanup tears both down, so no state carries from one slot to the next.
 */
#include "claims/ClaimPanels.h"
#include "model/Formatters.h"
#include "payouts/FundingReceiptSheet.h"
#include "payouts/PayoutSheet.h"
#include "payouts/PayoutWidgets.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/AppButton.h"
#include "ui/PaletteLabel.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"
#include "ui/TextSelection.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Unwraps the parse result without checking it, so it is only for literals the tests know are
// valid decimals such as "120.5".
Decimal dec(const char *text)
{
    return Decimal::fromString(QByteArray(text)).value();
}

// Returns the first PaletteLabel under root whose text matches exactly and that would be visible
// if root were shown, or nullptr if there is none. The visibility check keeps labels in hidden
// panels, such as an empty payments panel, from matching.
PaletteLabel *labelWithText(QWidget *root, const QString &text)
{
    for (PaletteLabel *label : root->findChildren<PaletteLabel *>())
        if (label->text() == text && label->isVisibleTo(root))
            return label;
    return nullptr;
}

// Presses the left button at `from`, moves to `to` holding it, releases.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // The move is built by hand so that Qt::LeftButton sits in its buttons state, which tells the
    // label that the button is still held while the pointer moves and lets the drag extend the
    // selection.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

} // namespace

// The fields below persist across slots only until cleanup. Only openCloudWorkspace fills m_store,
// m_bob and m_batch; the guest-file tests use local stores and leave these fields alone.
class TestPayoutSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Filled by openCloudWorkspace. Slots that never call it leave this null, so stored() is only
    // used after that call.
    std::unique_ptr<WorkspaceStore> m_store;
    // Bob's profile, carrying the account ID the backend gave him, so payouts recorded to him
    // match the claim's payee.
    PayeeProfile m_bob;
    // A local copy of the batch as it was seeded. The tests use it only for its id, and they read
    // the live state through stored().
    Budget m_batch;

    // Assumes the store holds at least one budget, which openCloudWorkspace verifies.
    const Budget &stored() const { return m_store->budgets().first(); }

    QList<QJsonValue> backendPayouts() const
    {
        // Reads what the FakeBackend actually holds, so the tests can check that a change was
        // saved remotely and not only in the store.
        const QJsonArray budgets = m_backend->collection(u"budgets"_s).toArray();
        QList<QJsonValue> payouts;
        for (const QJsonValue &value : budgets[0].toObject()[u"payouts"_s].toArray())
            payouts.append(value);
        return payouts;
    }

    // Alice administers a batch in payout that owes Bob 300.
    void openCloudWorkspace(const QList<Payout> &payouts = {})
    {
        // Both accounts exist on the backend before any collection is set, so the budget and claim
        // can refer to their account IDs.
        const FakeBackend::Account alice = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        const FakeBackend::Account bob = m_backend->addUser(u"bob"_s, u"pw-bob-1"_s);
        m_bob = Fixtures::person(u"bob"_s, bob.accountID);
        m_batch = Fixtures::budget(u"Spring"_s);
        m_batch.administratorIDs = {alice.accountID};
        m_batch.memberIDs = {bob.accountID};
        // The transfer date lies before the clock set in init (800000000 < 800500000), so the
        // batch is already in payout when the sheet opens.
        m_batch.transferredToPayoutAt = Date(800000000);
        m_batch.payouts = payouts;
        Claim claim = Fixtures::claim(m_bob, m_batch.id, ClaimStatus::approved);
        // With rate 1 the approved claim is worth 300, which gives the 300 owed that the tests
        // expect as the prefilled amount.
        claim.amount = Decimal(300);
        claim.rate = Decimal(1);
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{m_batch}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
        QCOMPARE(m_store->budgets().size(), 1);
    }

private slots:
    void init()
    {
        // Fixes the clock so that dates the sheets fill in, and comparisons with
        // transferredToPayoutAt, do not depend on when the test runs.
        Clock::setNow(Date(800500000));
        m_backend = std::make_unique<FakeBackend>();
    }

    void cleanup()
    {
        // The store is released first, while the backend it was opened against still exists; then
        // the clock is unpinned for whatever runs next.
        m_store.reset();
        m_backend.reset();
        Clock::setNow(std::nullopt);
    }

    void amountsAreReadLikeEveryTypedAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entered");
        // Accepted rows give the parsed decimal's text: grouping commas and surrounding blanks are
        // dropped. Rejected rows expect an empty string, meaning entered() returned nothing.
        QTest::newRow("grouping") << u"1,000"_s << u"1000"_s;
        QTest::newRow("blanks") << u" 12.5 "_s << u"12.5"_s;
        QTest::newRow("trailing point") << u"12."_s << QString();
        QTest::newRow("no integer part") << u".5"_s << QString();
        QTest::newRow("three decimals") << u"12.345"_s << QString();
        QTest::newRow("minus") << u"-5"_s << QString();
        QTest::newRow("13 digits") << u"1234567890123"_s << QString();
        QTest::newRow("full-width") << u"１２"_s << QString();
    }
    void amountsAreReadLikeEveryTypedAmount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, entered);
        openCloudWorkspace();
        PayoutSheet sheet(*m_store, m_batch.id, m_bob);
        // The amount left is the 300 from the claim minus no payouts, so the field starts at
        // "300".
        QCOMPARE(sheet.amountText(), u"300"_s); // prefilled with what is left
        sheet.setAmountText(typed);
        QCOMPARE(sheet.entered() ? sheet.entered()->toString() : QString(), entered);
        if (entered.isEmpty()) {
            // A press with an unparsable amount fails at once: the error is set on both the sheet
            // and its footer, and the sheet never turns busy.
            sheet.record();
            QCOMPARE(sheet.error(), PayoutSheet::invalidAmountText);
            QCOMPARE(sheet.footer()->error(), PayoutSheet::invalidAmountText);
            QVERIFY(!sheet.isBusy());
            // Corrected, the field's line goes; the footer keeps what the
            // press ended with until the next press.
            sheet.setAmountText(u"250"_s);
            QCOMPARE(sheet.amountField()->error(), std::nullopt);
            QCOMPARE(sheet.footer()->error(), PayoutSheet::invalidAmountText);
            sheet.setAmountText(typed);
            // Typing the bad text again brings the field's own error back, while the footer still
            // shows the error from the last press.
            QCOMPARE(sheet.amountField()->error(), std::optional(PayoutSheet::invalidAmountText));
        }
    }

    void recordAndUndoOverTheBackend()
    {
        openCloudWorkspace();
        // Created with new and watched through a QPointer because a successful record closes and
        // deletes the sheet; the pointer turning null is how the test sees that the save finished.
        QPointer<PayoutSheet> sheet = new PayoutSheet(*m_store, m_batch.id, m_bob);
        sheet->open();
        sheet->setAmountText(u"500"_s);
        // 500 typed against 300 owed gives an overpayment of 500 - 300 = 200, which shows both in
        // the warning and in the figures' status line.
        QCOMPARE(sheet->overpayWarning(),
                 u"超出待发金额 "_s + formatHKD(Decimal(200)) + u"，将记为多发。"_s);
        QCOMPARE(sheet->figures()->statusText(), u"超出 "_s + formatHKD(Decimal(200)));
        sheet->setAmountText(u"120.5"_s);
        QVERIFY(sheet->overpayWarning().isEmpty());
        sheet->record();
        QVERIFY(sheet->isBusy());
        // Waits for the backend to answer the save; the sheet deletes itself only after a
        // successful save.
        QTRY_VERIFY(!sheet);
        QCOMPARE(stored().payouts.size(), 1);
        QCOMPARE(stored().payouts.first().amount, dec("120.5"));
        QCOMPARE(stored().payouts.first().payeeID, m_bob.accountID);
        QCOMPARE(backendPayouts().size(), 1);

        PayoutSheet again(*m_store, m_batch.id, m_bob);
        // A new sheet prefills the amount still owed: 300 - 120.5 = 179.5.
        QCOMPARE(again.amountText(), u"179.5"_s);
        QCOMPARE(again.undoLinks().size(), 1);
        // The undo link deletes the payout through the store; the sheet stays open and busy until
        // the backend answers, then the link list rebuilds empty.
        again.undoLinks().first()->click();
        QVERIFY(again.isBusy());
        QTRY_VERIFY(!again.isBusy());
        QVERIFY(again.error().isEmpty());
        QVERIFY(stored().payouts.isEmpty());
        QVERIFY(backendPayouts().isEmpty());
        QTRY_COMPARE(again.undoLinks().size(), 0);
    }

    // What the administrator types into a banking app can be taken from the
    // sheet: the payee's FPS name and phone, the amounts owed and each
    // payment. A payee without payments has no "发放记录" panel.
    void bodyTextsCanBeSelectedAndCopied()
    {
        Payout payout;
        payout.id = QUuid::createUuid();
        payout.amount = dec("120.5");
        payout.date = Date(800400000);
        openCloudWorkspace();
        // With no payments yet, the payments panel stays hidden even after the window is exposed.
        PayoutSheet unpaid(*m_store, m_batch.id, m_bob);
        unpaid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&unpaid));
        QVERIFY(!unpaid.paymentsPanel()->isVisible());
        unpaid.hide();

        QList<Budget> budgets = m_store->budgets();
        payout.payeeID = m_bob.accountID;
        budgets[0].payouts = {payout};
        // The payout is written straight into the store's budgets, so the second sheet reads it
        // without going through a record press.
        WorkspaceRecordWriter(*m_store).setBudgets(budgets);
        PayoutSheet sheet(*m_store, m_batch.id, m_bob);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(sheet.paymentsPanel()->isVisible());

        auto *payee = sheet.findChild<PayeeDetailsPanel *>();
        QVERIFY(payee);
        PaletteLabel *fps = labelWithText(payee, m_bob.fpsName);
        // The phone label shows the Hong Kong code "+852 " before the stored number.
        PaletteLabel *phone = labelWithText(payee, u"+852 "_s + m_bob.phone);
        QVERIFY(fps && phone);
        QVERIFY(TextSelection::of(fps) && TextSelection::of(phone));

        // A double click takes the whole name, the copy key copies it.
        QTest::mouseDClick(fps, Qt::LeftButton, {}, QPoint(2, fps->height() / 2));
        QCOMPARE(TextSelection::of(fps)->selectedText(), m_bob.fpsName);
        QTest::keyClick(fps, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), m_bob.fpsName);

        // Dragging from after the area code to past the end takes the number.
        const QFontMetrics metrics(phone->font());
        const int y = phone->height() / 2;
        // The drag starts exactly at the end of the "+852 " prefix, measured with the label's own
        // font from the content rect's left edge, so the selection covers only the number.
        const int from = phone->contentsRect().left() + metrics.horizontalAdvance(u"+852 "_s);
        // Ending at width - 1 stays inside the widget while passing the last glyph.
        drag(phone, QPoint(from, y), QPoint(phone->width() - 1, y));
        QCOMPARE(TextSelection::of(phone)->selectedText(), m_bob.phone);
        TextSelection::of(phone)->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), m_bob.phone);

        // The amount owed and the payment's amount are selectable too.
        for (const QString &amount : {formatHKD(Decimal(300)), formatHKD(dec("120.5"))}) {
            PaletteLabel *label = labelWithText(&sheet, amount);
            QVERIFY2(label, qPrintable(amount));
            TextSelection *selection = TextSelection::of(label);
            QVERIFY(selection);
            selection->selectAll();
            selection->copy();
            QCOMPARE(QGuiApplication::clipboard()->text(), amount);
        }
    }

    // While a record or an undo saves, the footer is off but the undo links
    // and "全部待发" are not: a second change goes to the store, which takes
    // one save at a time when signed in and says so in the footer.
    void aSecondChangeDuringASaveIsTheStoresToRefuse()
    {
        Payout first;
        first.id = QUuid::createUuid();
        first.amount = Decimal(100);
        first.date = Date(800400000);
        // Copies first, then takes a fresh id and amount: two payments of 100 and 20, so 300 - 120
        // = 180 is still owed.
        Payout second = first;
        second.id = QUuid::createUuid();
        second.amount = Decimal(20);
        openCloudWorkspace();
        QList<Budget> budgets = m_store->budgets();
        first.payeeID = second.payeeID = m_bob.accountID;
        budgets[0].payouts = {first, second};
        // The payouts go to the backend and the store refreshes from it, so the store and the
        // server start out in agreement.
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(budgets));
        TestSupport::await(m_store->refresh());
        QCOMPARE(stored().payouts.size(), 2);
        // Slows the backend's workspace PATCH requests by 300 ms, which keeps a save in flight
        // long enough for the test to press a second control during it.
        m_backend->delay(u"PATCH"_s, u"v1/workspace"_s, 300ms, 4);
        const QString refusal = u"正在保存上一项操作，请稍后重试。"_s;

        // An undo pressed while a payment is being recorded.
        QPointer<PayoutSheet> sheet = new PayoutSheet(*m_store, m_batch.id, m_bob);
        sheet->open();
        QCOMPARE(sheet->undoLinks().size(), 2);
        sheet->setAmountText(u"50"_s);
        sheet->record();
        QVERIFY(sheet->isBusy());
        // While saving, only the footer's confirm button is disabled; the undo links and the
        // fill-all link stay enabled, so the second change reaches the store.
        QVERIFY(!sheet->footer()->confirmButton()->isEnabled());
        QVERIFY(sheet->undoLinks().first()->isEnabled());
        QVERIFY(sheet->fillAllLink()->isEnabled());
        sheet->undoLinks().first()->click();
        // The store refuses the undo because a save is already running; the refusal appears on the
        // sheet and in the footer.
        QTRY_COMPARE(sheet->error(), refusal);
        QCOMPARE(sheet->footer()->error(), refusal);
        // The record still saves: the sheet stays busy until it is answered.
        QVERIFY(sheet->isBusy());
        QVERIFY(!sheet->footer()->confirmButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 10000);
        // Two seeded payments plus the recorded 50 make 3 in both the store and the backend, and
        // the refused undo removed none.
        QCOMPARE(stored().payouts.size(), 3);
        QCOMPARE(backendPayouts().size(), 3);

        // A second undo pressed while the first saves.
        PayoutSheet undoing(*m_store, m_batch.id, m_bob);
        QCOMPARE(undoing.undoLinks().size(), 3);
        const QList<Payout> listed = undoing.payments();
        // undo() is called directly, by payment id, for the first listed payment; the link click
        // that follows is the second change made during that save.
        undoing.undo(listed.at(0).id);
        QVERIFY(undoing.isBusy());
        QVERIFY(undoing.undoLinks().at(1)->isEnabled());
        undoing.undoLinks().at(1)->click();
        QTRY_COMPARE(undoing.error(), refusal);
        QTRY_VERIFY_WITH_TIMEOUT(!undoing.isBusy(), 10000);
        QCOMPARE(stored().payouts.size(), 2);
        QCOMPARE(backendPayouts().size(), 2);
        QTRY_COMPARE(undoing.undoLinks().size(), 2);
        // Confirms that the payment removed is the one whose undo started first, not the one whose
        // click was refused.
        for (const Payout &payout : stored().payouts)
            QVERIFY(payout.id != listed.at(0).id);
    }

    void fundingReceiptRecordsAndClears()
    {
        // A guest workspace is stored in a local file, so saves finish without a backend and the
        // sheet closes as soon as the save is done.
        TestSupport::LocalWorkspaceFile file;
        auto store = file.openGuestStore();
        const PayeeProfile me = Fixtures::person(u"alice"_s);
        WorkspaceRecordWriter(*store).setProfile(me);
        Budget batch = Fixtures::budget(u"Spring"_s);
        batch.administratorIDs = {me.accountID};
        batch.transferredToPayoutAt = Date(800000000);
        batch.reportedAmount = Decimal(500);
        WorkspaceRecordWriter(*store).setBudgets({batch});

        // The third argument, 500, matches the batch's reportedAmount and becomes the prefilled
        // amount while no receipt is recorded.
        QPointer<FundingReceiptSheet> sheet = new FundingReceiptSheet(*store, batch, Decimal(500));
        QCOMPARE(sheet->amountText(), u"500"_s);
        // With no receipt recorded yet there is no leading button; it appears once a receipt
        // exists, as checked below.
        QVERIFY(!sheet->footer()->leadingButton());
        sheet->setAmountText(u"12."_s);
        sheet->save();
        QCOMPARE(sheet->error(), FundingReceiptSheet::invalidAmountText);
        QCOMPARE(sheet->amountField()->error(),
                 std::optional(FundingReceiptSheet::invalidAmountText));
        // Grouping commas are accepted here as well, so "12,000.5" parses to 12000.5.
        sheet->setAmountText(u"12,000.5"_s);
        // The corrected amount takes the field's line away; the footer keeps
        // what the press ended with.
        QCOMPARE(sheet->amountField()->error(), std::nullopt);
        QCOMPARE(sheet->footer()->error(), FundingReceiptSheet::invalidAmountText);
        sheet->setDate(Date(800300000));
        sheet->save();
        // A successful save deletes the sheet, which the QPointer shows by turning null.
        QTRY_VERIFY(!sheet);
        QCOMPARE(store->budgets().first().fundingReceivedAmount, std::optional(dec("12000.5")));
        QCOMPARE(store->budgets().first().fundingReceivedAt, std::optional(Date(800300000)));

        QPointer<FundingReceiptSheet> again =
            new FundingReceiptSheet(*store, store->budgets().first(), Decimal(500));
        // Once a receipt is stored, the field prefills it instead of the amount passed in.
        QCOMPARE(again->amountText(), u"12000.5"_s);
        QVERIFY(again->footer()->leadingButton());
        again->setAmountText(u"abc"_s);
        // Clearing succeeds even though "abc" does not parse, so the typed amount plays no part in
        // clearing.
        again->clear();
        QTRY_VERIFY(!again);
        QCOMPARE(store->budgets().first().fundingReceivedAmount, std::nullopt);
        QCOMPARE(store->budgets().first().fundingReceivedAt, std::nullopt);
    }

    // The typed amount and the claims' amounts keep their digits in columns.
    void amountsShowMonospacedDigits()
    {
        openCloudWorkspace();
        PayoutSheet sheet(*m_store, m_batch.id, m_bob);
        QLineEdit *amount = nullptr;
        // The amount field is found by its accessible name, the same label a screen reader would
        // announce.
        for (QLineEdit *field : sheet.findChildren<QLineEdit *>())
            if (field->accessibleName() == u"本次金额（港币）"_s)
                amount = field;
        QVERIFY(amount);
        // Treats a font as monospaced for digits when '1', '8' and '0' have equal advances;
        // proportional fonts usually give '1' a narrower advance.
        const auto evenDigits = [](const QFont &font) {
            const QFontMetrics metrics(font);
            return metrics.horizontalAdvance(u'1') == metrics.horizontalAdvance(u'8') &&
                   metrics.horizontalAdvance(u'1') == metrics.horizontalAdvance(u'0');
        };
        QVERIFY(evenDigits(amount->font()));
        // The label showing the 300 owed stands in for the claims' amounts.
        PaletteLabel *claimAmount = labelWithText(&sheet, formatHKD(Decimal(300)));
        QVERIFY(claimAmount);
        QVERIFY(evenDigits(claimAmount->font()));
    }

    // Undone from the keyboard, a payment's link hands focus to the link
    // now in its place, then to the amount: never down to "记录发放".
    void undoKeepsFocusAmongThePayments()
    {
        TestSupport::LocalWorkspaceFile file;
        auto store = file.openGuestStore();
        const PayeeProfile me = Fixtures::person(u"alice"_s);
        WorkspaceRecordWriter(*store).setProfile(me);
        const PayeeProfile bob = Fixtures::person(u"bob"_s);
        Budget batch = Fixtures::budget(u"Spring"_s);
        batch.administratorIDs = {me.accountID};
        batch.transferredToPayoutAt = Date(800000000);
        for (int i = 0; i < 2; ++i) {
            Payout payout;
            payout.id = QUuid::createUuid();
            payout.payeeID = bob.accountID;
            payout.amount = Decimal(10 + i);
            // Amounts 10 and 11 with dates one second apart keep the two payments distinct.
            payout.date = Date(800100000 + i);
            batch.payouts.append(payout);
        }
        WorkspaceRecordWriter(*store).setBudgets({batch});
        PayoutSheet sheet(*store, batch.id, bob);
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QCOMPARE(sheet.undoLinks().size(), 2);
        // Focus is given with a tab reason so the link draws visible focus, the kind a keyboard
        // user would see.
        sheet.undoLinks().first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheet.undoLinks().first(), Qt::Key_Space);
        QTRY_COMPARE(store->budgets().first().payouts.size(), 1);
        QTRY_VERIFY(!sheet.isBusy());
        QCOMPARE(sheet.undoLinks().size(), 1);
        // Once the first payment is gone, focus lands on the link that now holds its place instead
        // of falling back to the window.
        QTRY_COMPARE(QApplication::focusWidget(), sheet.undoLinks().first());
        QVERIFY(sheet.undoLinks().first()->hasVisibleFocus());
        QTest::keyClick(sheet.undoLinks().first(), Qt::Key_Space);
        QTRY_VERIFY(store->budgets().first().payouts.isEmpty());
        QTRY_VERIFY(!sheet.isBusy());
        QVERIFY(QApplication::focusWidget());
        // With no links left, focus goes to the amount field, not the record button.
        QCOMPARE(QApplication::focusWidget()->accessibleName(), u"本次金额（港币）"_s);
    }

    void aBatchTheUserDoesNotAdministerIsRefused()
    {
        TestSupport::LocalWorkspaceFile file;
        auto store = file.openGuestStore();
        WorkspaceRecordWriter(*store).setProfile(Fixtures::person(u"alice"_s));
        Budget batch = Fixtures::budget(u"Spring"_s);
        // No administrator IDs are set, so alice, the signed-in profile, does not administer this
        // batch and the store refuses her change.
        batch.transferredToPayoutAt = Date(800000000);
        WorkspaceRecordWriter(*store).setBudgets({batch});
        const PayeeProfile bob = Fixtures::person(u"bob"_s);
        PayoutSheet sheet(*store, batch.id, bob);
        // With no claims nothing is owed, so the whole 20 typed counts as overpayment.
        QCOMPARE(sheet.figures()->statusText(), u"暂无应发"_s);
        sheet.setAmountText(u"20"_s);
        QCOMPARE(sheet.overpayWarning(),
                 u"超出待发金额 "_s + formatHKD(Decimal(20)) + u"，将记为多发。"_s);
        sheet.record();
        QTRY_VERIFY(!sheet.isBusy());
        // The refusal arrives after the sheet stops being busy and leaves the batch's payouts
        // empty.
        QCOMPARE(sheet.error(), u"保存失败，请重试。"_s);
        QVERIFY(store->budgets().first().payouts.isEmpty());
        // Typing does not take the refusal away; the next press replaces it.
        sheet.setAmountText(u"0"_s);
        QCOMPARE(sheet.footer()->error(), u"保存失败，请重试。"_s);
        sheet.record();
        // Zero passes the text check on typing but is rejected when pressed, and that error
        // replaces the refusal shown before.
        QCOMPARE(sheet.footer()->error(), PayoutSheet::invalidAmountText);
    }

    // A refused undo after a press stopped by the amount: the footer tells
    // the refusal, and editing the amount afterwards leaves it.
    void refusedUndoReplacesTheAmountError()
    {
        TestSupport::LocalWorkspaceFile file;
        auto store = file.openGuestStore();
        WorkspaceRecordWriter(*store).setProfile(Fixtures::person(u"alice"_s));
        const PayeeProfile bob = Fixtures::person(u"bob"_s);
        Budget batch = Fixtures::budget(u"Spring"_s);
        batch.transferredToPayoutAt = Date(800000000);
        Payout payout;
        payout.id = QUuid::createUuid();
        payout.payeeID = bob.accountID;
        payout.amount = Decimal(10);
        payout.date = Date(800100000);
        batch.payouts = {payout};
        WorkspaceRecordWriter(*store).setBudgets({batch});
        PayoutSheet sheet(*store, batch.id, bob);
        // Nothing is owed (no claims and a payment of 10 already made), so the amount field starts
        // empty.
        QCOMPARE(sheet.amountText(), QString());
        sheet.record();
        QCOMPARE(sheet.footer()->error(), PayoutSheet::invalidAmountText);
        sheet.undo(payout.id);
        QTRY_VERIFY(!sheet.isBusy());
        // The undo is refused because alice does not administer the batch, and its message
        // replaces the amount error in the footer.
        QCOMPARE(sheet.error(), u"撤销失败，请重试。"_s);
        QCOMPARE(sheet.footer()->error(), u"撤销失败，请重试。"_s);
        sheet.setAmountText(u"25"_s);
        QCOMPARE(sheet.amountField()->error(), std::nullopt);
        QCOMPARE(sheet.footer()->error(), u"撤销失败，请重试。"_s);
        sheet.setAmountText(QString());
        // Clearing the field brings back the field's own error, but the footer keeps the undo
        // refusal.
        QCOMPARE(sheet.amountField()->error(), std::optional(PayoutSheet::invalidAmountText));
        QCOMPARE(sheet.footer()->error(), u"撤销失败，请重试。"_s);
    }

    // The same for the funding receipt: "保存" with an unparsable amount, then
    // a refused "清除记录".
    void refusedClearReplacesTheAmountError()
    {
        TestSupport::LocalWorkspaceFile file;
        auto store = file.openGuestStore();
        WorkspaceRecordWriter(*store).setProfile(Fixtures::person(u"alice"_s));
        Budget batch = Fixtures::budget(u"Spring"_s);
        batch.transferredToPayoutAt = Date(800000000);
        batch.fundingReceivedAmount = Decimal(100);
        batch.fundingReceivedAt = Date(800100000);
        WorkspaceRecordWriter(*store).setBudgets({batch});
        // A passed amount of 0 has no effect on the prefill here, because a receipt of 100 is
        // already stored.
        FundingReceiptSheet sheet(*store, batch, Decimal(0));
        sheet.setAmountText(u"abc"_s);
        sheet.save();
        QCOMPARE(sheet.footer()->error(), FundingReceiptSheet::invalidAmountText);
        sheet.clear();
        QTRY_VERIFY(!sheet.isBusy());
        QCOMPARE(sheet.error(), u"保存失败，请重试。"_s);
        QCOMPARE(sheet.footer()->error(), u"保存失败，请重试。"_s);
        // The refused clear leaves the stored receipt of 100 untouched.
        QCOMPARE(store->budgets().first().fundingReceivedAmount, std::optional(Decimal(100)));
        sheet.setAmountText(u"12"_s);
        QCOMPARE(sheet.amountField()->error(), std::nullopt);
        QCOMPARE(sheet.footer()->error(), u"保存失败，请重试。"_s);
    }
};

// QTEST_MAIN creates the application object that widget tests need and runs every private slot in
// order, with init and cleanup around each one; the moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_MAIN(TestPayoutSheets)
#include "tst_PayoutSheets.moc"
