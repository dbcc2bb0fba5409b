#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/VestranoApp.h"
#include "approvals/ApprovalInbox.h"
#include "approvals/InboxReviewPane.h"
#include "approvals/InboxRows.h"
#include "budgets/BudgetScopePicker.h"
#include "claims/ClaimDetailPanels.h"
#include "claims/ClaimDetails.h"
#include "model/Json.h"
#include "session/AccountSession.h"
#include "session/LoginMemory.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppAlert.h"
#include "ui/FilterDropdown.h"
#include "ui/PaintedButton.h"
#include "ui/SectionTabs.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int stepTimeout = 20000;
const QString password = u"keyboard pass 1"_s;

QList<Claim> backendClaims(const FakeBackend &backend)
{
    QList<Claim> claims;
    for (const QJsonValue &value : backend.collection(u"claims"_s).toArray()) {
        if (auto claim = decodeJsonObject<Claim>(value.toObject(), Claim::fromJson))
            claims.append(*claim);
    }
    return claims;
}

std::optional<ClaimStatus> statusIn(const QList<Claim> &claims, const QUuid &id)
{
    for (const Claim &claim : claims) {
        if (claim.id == id)
            return claim.status;
    }
    return std::nullopt;
}

// Presses Tab until the focus lands on a widget `wanted` accepts, as a person
// looking for a control would; none after a lap of the window.
QWidget *tabTo(const std::function<bool(QWidget *)> &wanted)
{
    for (int step = 0; step < 80; ++step) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && wanted(focus))
            return focus;
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key_Tab);
    }
    return nullptr;
}

// Whether a control named `name` shows enabled in the active window: a
// decision that waits for a note, say.
bool enabledNamed(const QString &name)
{
    QWidget *window = QApplication::activeWindow();
    auto *control = window ? UiTest::findVisibleByAccessibleName(window, name) : nullptr;
    return control && control->isEnabled();
}

bool named(QWidget *widget, const QString &name)
{
    return UiTest::accessibleNameOf(widget) == name;
}

void press(Qt::Key key)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key);
}

template <typename T> T *openDialog(const std::function<bool(T *)> &wanted = {})
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<T *>(widget);
        if (dialog && dialog->isVisible() && (!wanted || wanted(dialog)))
            return dialog;
    }
    return nullptr;
}

AppAlert *failureAlert()
{
    return openDialog<AppAlert>(
        [](AppAlert *alert) { return alert->title() == u"数据操作失败"_s; });
}

} // namespace

// An administrator at the keyboard alone, over the backend: opens the
// approval page from the sidebar, turns on selection, ticks two of three
// claims and approves them in bulk. No mouse event is sent.
class TestInboxKeyboardRoad : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<LoginMemory> m_memory;
    std::unique_ptr<AccountSession> m_session;
    std::unique_ptr<AppWindow> m_window;
    ContentView *m_view = nullptr;
    QList<Claim> m_claims;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        TestSupport::useOwnSettings(u"tst_InboxKeyboardRoad"_s);
        Animations::setReducedMotion(true);

        m_backend = std::make_unique<FakeBackend>();
        m_backend->setCaptchaRequired(false);
        const FakeBackend::Account admin = m_backend->addUser(u"amy.chan"_s, password);
        const FakeBackend::Account member = m_backend->addUser(u"ben.lee"_s, password);

        Budget budget = Fixtures::budget(u"Field Trip"_s);
        budget.memberLimits = {Fixtures::memberLimit(member.username, 5000)};
        budget.creatorID = admin.accountID;
        budget.administratorIDs = {admin.accountID};
        budget.memberIDs = {admin.accountID, member.accountID};
        m_backend->setCollection(u"budgets"_s, QJsonArray{budget.toJson()});

        PayeeProfile payee = Fixtures::person(member.username, member.accountID);
        QJsonArray claims;
        for (int i = 0; i < 3; ++i) {
            Claim claim = Fixtures::claim(payee, budget.id, ClaimStatus::submitted);
            claim.amount = Decimal(100 + i);
            claim.category = u"Category %1"_s.arg(i + 1);
            claim.submittedAt = Clock::now().addingSeconds(-3600 + i);
            m_claims.append(claim);
            claims.append(claim.toJson());
        }
        m_backend->setCollection(u"claims"_s, claims);

        qputenv("VESTRANO_API_URL", m_backend->baseURL().toString().toUtf8());
        m_memory = std::make_unique<LoginMemory>(u"Selvaranthe.remembered-login.keyboard"_s);
        m_session = std::make_unique<AccountSession>(*m_memory);
        TestSupport::await(m_session->login(admin.username, password, false, QString(), QString()));
        QVERIFY2(m_session->workspace(), qPrintable(m_session->error()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_session.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_backend.reset();
        qunsetenv("VESTRANO_API_URL");
    }

private:
    // The window on the approval page, reached from the sidebar by keyboard.
    ApprovalInbox *showApprovals()
    {
        if (!m_window) {
            m_window = std::make_unique<AppWindow>();
            m_view = new ContentView(m_session->workspace(), [] {});
            m_window->setContent(m_view);
            m_window->resize(1180, 820);
            m_window->show();
            m_window->activateWindow();
            if (!QTest::qWaitForWindowActive(m_window.get()))
                return nullptr;
        }
        if (auto *inbox = RoadTest::shown<ApprovalInbox>(m_window.get()))
            return inbox;
        if (!tabTo([](QWidget *w) { return named(w, u"审批管理"_s); }))
            return nullptr;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ApprovalInbox *inbox = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (inbox = RoadTest::shown<ApprovalInbox>(m_window.get())); },
                stepTimeout))
            return nullptr;
        return inbox;
    }

    void statusesUnchanged()
    {
        const QList<Claim> stored = backendClaims(*m_backend);
        for (const Claim &claim : std::as_const(m_claims))
            QCOMPARE(statusIn(stored, claim.id), std::optional(ClaimStatus::submitted));
    }

    // The next save of the workspace is refused by the backend.
    void refuseNextSave()
    {
        m_backend->fail(u"PATCH"_s, u"v1/workspace"_s,
                        FakeReply{500, R"({"message":"Internal error"})"});
    }

    // Return on the failure alert closes it; the window manager hands the
    // activation back to the window under it.
    void closeFailureAlertByReturn()
    {
        AppAlert *alert = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((alert = failureAlert()), stepTimeout);
        QTRY_VERIFY(QApplication::focusWidget() &&
                    alert->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return);
        QTRY_VERIFY(!failureAlert());
        QApplication::setActiveWindow(m_window.get());
    }

private slots:
    // A decision from the detail pane that the backend refuses: Return on
    // the failure alert brings the keyboard back to the button pressed, the
    // note as typed, the claim still shown.
    void refusedDecisionReturnsToItsButton()
    {
        ApprovalInbox *inbox = showApprovals();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->queueClaims().size(), 3);
        QVERIFY(inbox->isWide());
        const QUuid shown = *inbox->selectedID();
        QVERIFY(tabTo([](QWidget *w) { return named(w, u"审核意见"_s); }));
        QTest::keyClicks(QApplication::focusWidget(), u"Receipt unclear"_s);
        QTRY_VERIFY(enabledNamed(u"要求补件"_s));
        QVERIFY(tabTo([](QWidget *w) { return named(w, u"要求补件"_s); }));
        refuseNextSave();
        press(Qt::Key_Space);
        closeFailureAlertByReturn();
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy(), stepTimeout);
        QTRY_VERIFY(named(QApplication::focusWidget(), u"要求补件"_s));
        QVERIFY(qobject_cast<PaintedButton *>(QApplication::focusWidget())->hasVisibleFocus());
        QCOMPARE(inbox->selectedID(), std::optional(shown));
        QCOMPARE(inbox->note(), u"Receipt unclear"_s);
        QVERIFY(inbox->reviewPane() && inbox->reviewPane()->reviewControls());
        QCOMPARE(inbox->reviewPane()->reviewControls()->note(), u"Receipt unclear"_s);
        statusesUnchanged();
        inbox->setNote(QString());
    }

    // Narrow, the details open in a sheet from the keyboard's row. A
    // decision there that the backend refuses moves nothing under the
    // sheet: Escape on the details comes back to the row that opened it.
    void refusedDecisionInTheSheetKeepsTheRowThatOpenedIt()
    {
        ApprovalInbox *inbox = showApprovals();
        QVERIFY(inbox);
        m_window->resize(980, 700);
        QTRY_VERIFY(!inbox->isWide());
        QCOMPARE(inbox->queueClaims().size(), 3);
        QVERIFY(tabTo([](QWidget *w) { return qobject_cast<InboxRowView *>(w) != nullptr; }));
        auto *rows = qobject_cast<InboxRowView *>(QApplication::focusWidget());
        if (!rows->currentIndex().isValid())
            press(Qt::Key_Down);
        press(Qt::Key_Down);
        QTRY_COMPARE(rows->currentIndex().row(), 1);
        const QUuid opened = rows->rowModel()->idAt(1);
        press(Qt::Key_Return);
        ClaimDetails *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = openDialog<ClaimDetails>()), stepTimeout);
        QTRY_VERIFY(QApplication::focusWidget() &&
                    sheet->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(tabTo([](QWidget *w) { return named(w, u"审核意见"_s); }));
        QTest::keyClicks(QApplication::focusWidget(), u"Receipt unclear"_s);
        QTRY_VERIFY(enabledNamed(u"要求补件"_s));
        QVERIFY(tabTo([](QWidget *w) { return named(w, u"要求补件"_s); }));
        refuseNextSave();
        press(Qt::Key_Space);
        closeFailureAlertByReturn();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isBusy(), stepTimeout);
        QTRY_VERIFY(QApplication::focusWidget() &&
                    sheet->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!openDialog<ClaimDetails>());
        QApplication::setActiveWindow(m_window.get());
        QTRY_COMPARE(QApplication::focusWidget(), rows);
        QCOMPARE(rows->currentIndex().row(), 1);
        QCOMPARE(rows->rowModel()->idAt(1), opened);
        QCOMPARE(inbox->queueClaims().size(), 3);
        statusesUnchanged();
        press(Qt::Key_Up);
        m_window->resize(1180, 820);
        QTRY_VERIFY(inbox->isWide());
    }

    void ticksTwoClaimsAndApprovesThemByKeyboard()
    {
        ApprovalInbox *inbox = showApprovals();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->queueClaims().size(), 3);
        QVERIFY(tabTo(
            [](QWidget *w) { return named(w, u"选择"_s) && qobject_cast<QAbstractButton *>(w); }));
        press(Qt::Key_Space);
        QTRY_VERIFY(inbox->isSelecting());
        // The button that took its place has the keyboard.
        QTRY_VERIFY(named(QApplication::focusWidget(), u"全选"_s));

        // Into the list: Space ticks the current row, Down moves on.
        QVERIFY(tabTo([](QWidget *w) { return qobject_cast<InboxRowView *>(w) != nullptr; }));
        auto *rows = qobject_cast<InboxRowView *>(QApplication::focusWidget());
        if (!rows->currentIndex().isValid())
            press(Qt::Key_Down);
        QTRY_COMPARE(rows->currentIndex().row(), 0);
        press(Qt::Key_Space);
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        const ClaimPicks queue = inbox->queueClaims();
        QTRY_COMPARE(inbox->checked(), (QSet<QUuid>{queue.at(0).id, queue.at(1).id}));
        UiTest::saveShot(UiTest::grab(m_window.get()), u"InboxKeyboardRoad-ticked"_s);

        QVERIFY(tabTo([](QWidget *w) { return named(w, u"通过所选"_s); }));
        press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy() && !inbox->isSelecting(), stepTimeout);
        // The keyboard stays in the list, its ring on the claim now shown.
        QTRY_COMPARE(QApplication::focusWidget(), inbox->rowView());
        QVERIFY(inbox->rowView()->showsFocusRing());
        QCOMPARE(inbox->rowView()->currentIndex().row(), 0);
        QVERIFY2(!m_session->workspace()->persistenceError(),
                 qPrintable(m_session->workspace()->persistenceError().value_or(QString())));

        const QList<Claim> stored = backendClaims(*m_backend);
        QCOMPARE(statusIn(stored, queue.at(0).id), std::optional(ClaimStatus::approved));
        QCOMPARE(statusIn(stored, queue.at(1).id), std::optional(ClaimStatus::approved));
        QCOMPARE(statusIn(stored, queue.at(2).id), std::optional(ClaimStatus::submitted));
        QCOMPARE(inbox->queueClaims().size(), 1);
    }

    // "要求补件" and "拒绝" wait for a note; once one is typed, Tab reaches them
    // in their places between the note and "通过并下一张".
    void reachesTheDecisionsANoteEnables()
    {
        auto *inbox = RoadTest::shown<ApprovalInbox>(m_window.get());
        QVERIFY(inbox);
        QVERIFY(tabTo([](QWidget *w) { return named(w, u"审核意见"_s); }));
        QTest::keyClicks(QApplication::focusWidget(), u"Receipt unclear"_s);
        QTRY_VERIFY(enabledNamed(u"要求补件"_s) && enabledNamed(u"拒绝"_s));
        QStringList reached;
        for (int step = 0; step < 3; ++step) {
            press(Qt::Key_Tab);
            reached.append(UiTest::accessibleNameOf(QApplication::focusWidget()));
        }
        QCOMPARE(reached, (QStringList{u"要求补件"_s, u"拒绝"_s, u"通过并下一张"_s}));
        // On through the page, not back to the note.
        press(Qt::Key_Tab);
        QVERIFY(!named(QApplication::focusWidget(), u"审核意见"_s));
        inbox->setNote(QString());
    }

    // A control that shows in the detail pane after the page chained its Tab
    // order (a receipt's preview shows once its file is read) is reached in
    // its place, not after the page's last control.
    void reachesAControlThatShowedLater()
    {
        auto *inbox = RoadTest::shown<ApprovalInbox>(m_window.get());
        QVERIFY(inbox);
        QVERIFY(tabTo([](QWidget *w) { return named(w, u"审核意见"_s); }));
        QWidget *field = QApplication::focusWidget();
        QWidget *wrapper = field;
        while (wrapper->parentWidget() &&
               !(wrapper->parentWidget()->layout() &&
                 wrapper->parentWidget()->layout()->indexOf(wrapper) >= 0))
            wrapper = wrapper->parentWidget();
        auto *box = qobject_cast<QBoxLayout *>(wrapper->parentWidget()->layout());
        QVERIFY(box);
        auto *late = new QPushButton(u"稍后出现"_s);
        box->insertWidget(box->indexOf(wrapper), late);
        // A widget added to a shown layout shows on a later turn.
        QTRY_VERIFY(late->isVisible());
        UiTest::layOut();
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), late);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        delete late;
    }

    // The last claim approved from the detail pane empties the queue: the
    // keyboard lands on its tab, and Tab goes on through the tabs to the
    // scope, left to right, though the tabs were made anew with their counts.
    void approvesTheLastClaimAndTabsOnInReadingOrder()
    {
        auto *inbox = RoadTest::shown<ApprovalInbox>(m_window.get());
        QVERIFY(inbox);
        QCOMPARE(inbox->queueClaims().size(), 1);
        QVERIFY(tabTo([](QWidget *w) { return named(w, u"通过并下一张"_s); }));
        press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy() && inbox->queueClaims().isEmpty(), stepTimeout);
        QCOMPARE(QApplication::focusWidget(), inbox->queueTabs()->tabs().at(0));
        // What the save brings back in (the queues' new counts) has come in
        // too, as it has by the time a person presses the next key.
        WorkspaceStore *store = m_session->workspace();
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSaving() && !store->isLoading(), stepTimeout);
        QVERIFY(TestSupport::waitForStoreIdle(*store));
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(QApplication::focusWidget(), inbox->queueTabs()->tabs().at(0));
        UiTest::saveShot(UiTest::grab(m_window.get()), u"InboxKeyboardRoad-emptied"_s);

        QStringList reached;
        for (int step = 0; step < 4; ++step) {
            press(Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            reached.append(focus == inbox->scopePicker()->dropdown()
                               ? u"范围"_s
                               : UiTest::accessibleNameOf(focus));
        }
        QCOMPARE(reached, (QStringList{u"待补件"_s, u"加入申请"_s, u"审核历史"_s, u"范围"_s}));
    }
};

QTEST_MAIN(TestInboxKeyboardRoad)
#include "tst_InboxKeyboardRoad.moc"
