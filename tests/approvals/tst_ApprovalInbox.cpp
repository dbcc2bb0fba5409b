#include "../ui/UiTestSupport.h"
#include "app/PageScreens.h"
#include "approvals/ApprovalInbox.h"
#include "approvals/InboxReviewPane.h"
#include "approvals/InboxRows.h"
#include "approvals/ReviewHistoryView.h"
#include "approvals/ReviewRecordSheet.h"
#include "budgets/BudgetScopePicker.h"
#include "claims/AttachmentPreview.h"
#include "claims/ClaimDetailPanels.h"
#include "claims/ClaimDetails.h"
#include "claims/ClaimStatusBadge.h"
#include "claims/GrowingTextField.h"
#include "cloud/CloudAPI.h"
#include "model/ClaimRules.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/CloudAvatarFiles.h"
#include "ui/FilterDropdown.h"
#include "ui/KeptFocus.h"
#include "ui/MemberAvatar.h"
#include "ui/PaintedSurfaces.h"
#include "ui/PaletteLabel.h"
#include "ui/SectionTabs.h"
#include "ui/TextLink.h"

#include <QVBoxLayout>

#include <QAccessible>
#include <QBuffer>
#include <QJsonArray>
#include <QListView>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const Date now(850000000);

template <typename T> T *openSheet()
{
    T *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<T *>(widget); sheet && sheet->isVisible())
            found = sheet;
    }
    return found;
}

void closeAllSheets()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget)) {
            widget->hide();
            widget->deleteLater();
        }
    }
    // Gone now, not on some later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

enum class DuringAlert { nothing, claimLeavesQueue, cancel };

// What the pane tells, part by part: the name and value of every part shown
// in it, in the order the parts stand. Scroll bars, which come and go with
// the room the pane has, are left out.
QStringList toldTexts(QWidget *root)
{
    QStringList told;
    for (QWidget *part : root->findChildren<QWidget *>()) {
        if (!part->isVisibleTo(root) || qobject_cast<QScrollBar *>(part))
            continue;
        const QString name = UiTest::accessibleNameOf(part);
        const QString value = UiTest::accessibleValueOf(part);
        if (!name.isEmpty() || !value.isEmpty())
            told.append(name + u" = "_s + value);
    }
    return told;
}

// The receipt of the inline preview in `pane`: none while it loads.
std::optional<bool> receiptShows(const InboxReviewPane *pane)
{
    const auto *preview = pane ? pane->findChild<AttachmentInlinePreview *>() : nullptr;
    if (!preview || !preview->content())
        return std::nullopt;
    return preview->content()->hasDocument();
}
} // namespace

Q_DECLARE_METATYPE(DuringAlert)

// The approval page as a reviewer works it: one claim at a time, in bulk,
// with the payout confirmation, in both layouts, and the review history.
class TestApprovalInbox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_reviewer;
    PayeeProfile m_mei;
    PayeeProfile m_tom;
    Budget m_budget;
    Budget m_transferred;
    std::unique_ptr<UiTest::Stage> m_window;

    WorkspaceStore &store() { return *m_store; }

    // Submitted one second apart in order, each of a different amount so
    // that none duplicates another.
    QList<Claim> submittedClaims(int count, const Budget &budget, int firstValue = 100)
    {
        QList<Claim> claims;
        for (int i = 0; i < count; ++i) {
            Claim claim = Fixtures::claim(i % 2 ? m_tom : m_mei, budget.id, ClaimStatus::submitted);
            claim.amount = Decimal(firstValue + i);
            claim.submittedAt = Date(840000000 + i);
            claim.category = u"Category %1"_s.arg(i + 1);
            claims.append(claim);
        }
        return claims;
    }

    ClaimStatus statusOf(const QUuid &id) const
    {
        for (const Claim &claim : m_store->claims()) {
            if (claim.id == id)
                return claim.status;
        }
        return ClaimStatus::draft;
    }

    ApprovalInbox *showInbox(int width = 1280, int height = 900)
    {
        m_window = std::make_unique<UiTest::Stage>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *inbox = new ApprovalInbox(m_store.get(), m_window.get());
        layout->addWidget(inbox);
        m_window->resize(width, height);
        m_window->showActive();
        // What the page scheduled as it showed has run, and it is laid out.
        if (!TestSupport::waitForPostedWork())
            return nullptr;
        UiTest::layOut();
        return inbox;
    }

    // Alice, who administers the budget, signed in over `backend` to three
    // claims Bob submitted to it; the claims, oldest first.
    QList<Claim> signInToBobsClaims(FakeBackend &backend)
    {
        const FakeBackend::Account alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const FakeBackend::Account bob = backend.addUser(u"bob"_s, u"pw-bob-1"_s);
        Budget budget = Fixtures::budget(u"Software"_s);
        budget.administratorIDs = {alice.accountID};
        budget.memberIDs = {alice.accountID, bob.accountID};
        QList<Claim> claims;
        for (int i = 0; i < 3; ++i) {
            Claim claim = Fixtures::claim(Fixtures::person(u"bob"_s, bob.accountID), budget.id,
                                          ClaimStatus::submitted);
            claim.amount = Decimal(10 + i);
            claim.submittedAt = Date(840000000 + i);
            claims.append(claim);
        }
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        backend.setCollection(u"claims"_s, Fixtures::jsonArray(claims));
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        m_store = std::move(signedIn.store);
        return claims;
    }

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_ApprovalInbox"_s); }

    void init()
    {
        Clock::setNow(now);
        QSettings().remove(u"approvalScope"_s);
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        m_reviewer = Fixtures::person(u"reviewer"_s);
        m_reviewer.firstName = u"rita"_s;
        m_mei = Fixtures::person(u"mei"_s);
        m_mei.firstName = u"mei"_s;
        m_mei.lastName = u"chan"_s;
        m_tom = Fixtures::person(u"tom"_s);
        m_tom.firstName = u"tom"_s;
        m_tom.lastName = u"lee"_s;
        m_budget = Fixtures::budget(u"Software"_s);
        m_budget.administratorIDs = {m_reviewer.accountID};
        m_budget.memberIDs = {m_reviewer.accountID, m_mei.accountID, m_tom.accountID};
        m_budget.memberLimits = {Fixtures::memberLimit(u"mei"_s, 100000),
                                 Fixtures::memberLimit(u"tom"_s, 100000)};
        m_transferred = m_budget;
        m_transferred.id = QUuid::createUuid();
        m_transferred.name = u"Batch 1"_s;
        m_transferred.transferredToPayoutAt = Date(845000000);
        m_store = m_file->openGuestStore();
        WorkspaceRecordWriter(store()).setProfile(m_reviewer);
        WorkspaceRecordWriter(store()).setMembers({m_mei, m_tom});
        WorkspaceRecordWriter(store()).setBudgets({m_budget, m_transferred});
    }

    void cleanup()
    {
        closeAllSheets();
        m_window.reset();
        m_store.reset();
        m_file.reset();
        Clock::setNow(std::nullopt);
        Appearance::setOverride(std::nullopt);
    }

    void decisionSelectsTheClaimThatFollowed_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("reviewed");
        QTest::addColumn<int>("next");
        QTest::newRow("third of five") << 5 << 2 << 3;
        QTest::newRow("last of five") << 5 << 4 << 3;
        QTest::newRow("the only claim") << 1 << 0 << -1;
    }

    void decisionSelectsTheClaimThatFollowed()
    {
        QFETCH(int, count);
        QFETCH(int, reviewed);
        QFETCH(int, next);
        const QList<Claim> claims = submittedClaims(count, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox();
        QVERIFY(inbox->isWide());
        QCOMPARE(inbox->queueTabs()->options().first(), u"待审核 %1"_s.arg(count));
        const auto firstRow = inbox->rowView()->model()->index(0, 0).data(InboxRowModel::RowRole);
        QCOMPARE(firstRow.value<InboxRow>().dateText, u"提交于 2027年8月15日"_s);
        QVERIFY(firstRow.value<InboxRow>().selected);
        QCOMPARE(inbox->selectedID(), std::optional(claims.first().id));

        inbox->openClaim(claims.at(reviewed).id);
        QVERIFY(inbox->reviewPane());
        QCOMPARE(inbox->reviewPane()->claim().id, claims.at(reviewed).id);
        inbox->setNote(u"Checked the receipt"_s);
        // Pressed from the keyboard.
        auto *approve =
            UiTest::findByAccessibleName<AppButton>(inbox->reviewPane(), u"通过并下一张"_s);
        QVERIFY(approve);
        UiTest::tabFocus(approve);
        QTest::keyClick(approve, Qt::Key_Space);
        QTRY_VERIFY(!inbox->isBusy());

        QCOMPARE(statusOf(claims.at(reviewed).id), ClaimStatus::approved);
        QCOMPARE(store().reviews().first().note, u"Checked the receipt"_s);
        QVERIFY(inbox->note().isEmpty());
        if (next < 0) {
            QVERIFY(!inbox->selectedID());
            QVERIFY(UiTest::findByAccessibleName(inbox, u"没有待审核的报销单"_s));
            QCOMPARE(inbox->queueTabs()->options().first(), u"待审核"_s);
            // The keyboard goes on to the emptied queue's tab.
            QCOMPARE(QApplication::focusWidget(), inbox->queueTabs()->tabs().first());
        } else {
            QCOMPARE(inbox->selectedID(), std::optional(claims.at(next).id));
            QCOMPARE(inbox->reviewPane()->claim().id, claims.at(next).id);
            // The keyboard goes on to the row of the claim now shown.
            QCOMPARE(QApplication::focusWidget(), inbox->rowView());
            QCOMPARE(inbox->rowView()->currentIndex().row(),
                     inbox->rowModel()->rowOf(claims.at(next).id));
            QVERIFY(inbox->rowView()->showsFocusRing());
        }
    }

    void sendingBackMovesTheClaimToTheChangesQueue()
    {
        const QList<Claim> claims = submittedClaims(2, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox();
        inbox->setSelecting(true);
        inbox->toggleChecked(claims.first().id);
        inbox->setSelecting(false);
        // Sending back needs a note; the decision without one sends nothing.
        inbox->decide(ClaimStatus::changesRequested);
        QTRY_VERIFY(!inbox->isBusy());
        QCOMPARE(statusOf(claims.first().id), ClaimStatus::submitted);
        inbox->setNote(u"Add the statement"_s);
        inbox->decide(ClaimStatus::changesRequested);
        QTRY_VERIFY(!inbox->isBusy());
        QCOMPARE(statusOf(claims.first().id), ClaimStatus::changesRequested);
        QCOMPARE(inbox->queueTabs()->options().at(1), u"待补件 1"_s);

        inbox->setQueue(ApprovalQueue::changes);
        QCOMPARE(inbox->selectedID(), std::optional(claims.first().id));
        QVERIFY(inbox->reviewPane()->changesControls());
        // The changes queue offers no bulk selection.
        QVERIFY(!inbox->selectButton()->isVisibleTo(inbox));
        QCOMPARE(inbox->countLabel()->text(), u"1 张待补件"_s);
    }

    void bulkApprovalIsRefusedWhileFlaggedClaimsAreChecked()
    {
        QList<Claim> claims = submittedClaims(3, m_budget);
        claims[1].overBudgetTotal = true;
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox();
        QVERIFY(inbox->selectButton()->isVisibleTo(inbox));

        QTest::mouseClick(inbox->selectButton(), Qt::LeftButton);
        QVERIFY(inbox->isSelecting());
        QVERIFY(inbox->bulkBar()->isVisibleTo(inbox));
        QVERIFY(!inbox->bulkApproveButton()->isEnabled());
        QVERIFY(inbox->bulkWarning()->text().isEmpty());
        QCOMPARE(inbox->selectAllLink()->text(), u"全选"_s);

        QTest::mouseClick(inbox->selectAllLink(), Qt::LeftButton);
        QCOMPARE(inbox->countLabel()->text(), u"已选 3 张"_s);
        QCOMPARE(inbox->selectAllLink()->text(), u"取消全选"_s);
        QCOMPARE(inbox->bulkWarning()->text(), u"1 张有额度或重复提示，请逐张审核。"_s);
        QVERIFY(!inbox->bulkApproveButton()->isEnabled());
        QTest::mouseClick(inbox->bulkApproveButton(), Qt::LeftButton);
        QCOMPARE(store().saveRevision(), 0);

        // In selection mode a row flips its check and opens nothing.
        const std::optional<QUuid> shown = inbox->selectedID();
        inbox->rowView()->activateRow(1);
        QCOMPARE(inbox->selectedID(), shown);
        QVERIFY(!inbox->checked().contains(claims.at(1).id));
        QVERIFY(inbox->bulkWarning()->text().isEmpty());
        QVERIFY(inbox->bulkApproveButton()->isEnabled());

        QTest::mouseClick(inbox->bulkApproveButton(), Qt::LeftButton);
        QTRY_VERIFY(!inbox->isBusy());
        QCOMPARE(statusOf(claims.at(0).id), ClaimStatus::approved);
        QCOMPARE(statusOf(claims.at(1).id), ClaimStatus::submitted);
        QCOMPARE(statusOf(claims.at(2).id), ClaimStatus::approved);
        QVERIFY(!inbox->isSelecting());
        QVERIFY(inbox->checked().isEmpty());
        QCOMPARE(inbox->selectedID(), std::optional(claims.at(1).id));
    }

    void failedBulkApprovalKeepsTheChecks()
    {
        const QList<Claim> claims = submittedClaims(2, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox();
        inbox->setSelecting(true);
        inbox->toggleAll();
        QVERIFY(m_file->blockWrites());
        inbox->approveSelected();
        QTRY_VERIFY(!inbox->isBusy());
        QVERIFY(store().persistenceError());
        QCOMPARE(statusOf(claims.first().id), ClaimStatus::submitted);
        QVERIFY(inbox->isSelecting());
        QCOMPARE(inbox->checked().size(), 2);
        QVERIFY(inbox->bulkApproveButton()->isEnabled());
        m_file->unblockWrites();
    }

    // While the approval runs the ticked rows take no press: they look and
    // are heard unavailable, check boxes and all, until the reply comes.
    // The reply is a refusal, which leaves the rows and their ticks as they
    // were, to be seen enabled again.
    void rowsLookAndAreHeardUnavailableWhileBulkApprovalRuns()
    {
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        FakeBackend backend;
        const QList<Claim> claims = signInToBobsClaims(backend);
        QVERIFY(m_store);
        ApprovalInbox *inbox = showInbox();

        auto *choose = UiTest::findVisibleByAccessibleName<QAbstractButton>(inbox, u"选择"_s);
        QVERIFY(choose);
        QTest::mouseClick(choose, Qt::LeftButton);
        auto *view = UiTest::findByAccessibleName<InboxRowView>(inbox, u"待审核"_s);
        QVERIFY(view);
        for (int row : {0, 1}) {
            const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
            UiTest::hover(view->viewport(), at);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(inbox->checked().size(), 2);
        auto *approve = UiTest::findVisibleByAccessibleName<QAbstractButton>(inbox, u"通过所选"_s);
        QVERIFY(approve && approve->isEnabled());
        // The pointer leaves the rows for the button, their hover gone.
        QTest::mouseMove(approve);
        QTRY_VERIFY(!view->surfaces()->hovered().isValid() &&
                    view->surfaces()->hoverLevel({1}) == 0);
        QTRY_COMPARE(view->checkBoxPresence(), 1.0);
        const QImage enabled = UiTest::grab(view);

        backend.fail(u"PATCH"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"坏了"})"));
        backend.hold(u"PATCH"_s, u"v1/workspace"_s);
        QTest::mouseClick(approve, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(backend.heldCalls(), 1, 10000);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list);
        const auto rowsDisabled = [list](bool disabled) {
            QCOMPARE(list->childCount(), 3);
            for (int row = 0; row < list->childCount(); ++row) {
                QAccessibleInterface *item = list->child(row);
                QCOMPARE(item->state().disabled, disabled);
                QAccessibleInterface *box = item->child(0);
                QVERIFY(box);
                QCOMPARE(box->role(), QAccessible::CheckBox);
                QCOMPARE(box->state().disabled, disabled);
                QVERIFY(box->actionInterface());
                QCOMPARE(box->actionInterface()->actionNames().isEmpty(), disabled);
            }
        };
        rowsDisabled(true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(UiTest::grab(view) != enabled);

        backend.release();
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy(), 10000);
        QVERIFY(store().persistenceError());
        QCOMPARE(inbox->checked().size(), 2);
        rowsDisabled(false);
        QCOMPARE(UiTest::grab(view), enabled);
    }

    // The confirmation is about the claim shown when it was asked for; a
    // refresh while it is open may move the selection to another claim.
    void payoutConfirmationApprovesOnlyTheClaimAskedAbout_data()
    {
        QTest::addColumn<DuringAlert>("during");
        QTest::newRow("confirmed") << DuringAlert::nothing;
        QTest::newRow("refresh takes the claim out of the queue") << DuringAlert::claimLeavesQueue;
        QTest::newRow("cancelled") << DuringAlert::cancel;
    }

    void payoutConfirmationApprovesOnlyTheClaimAskedAbout()
    {
        QFETCH(DuringAlert, during);
        QList<Claim> claims = submittedClaims(3, m_transferred);
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox();
        const Claim asked = claims.at(1);
        inbox->openClaim(asked.id);
        inbox->decide(ClaimStatus::approved);
        AppAlert *alert = openSheet<AppAlert>();
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"本单会计入发放"_s);
        QVERIFY(alert->message().contains(u"Batch 1"_s));
        QVERIFY(inbox->confirmation());

        if (during == DuringAlert::claimLeavesQueue) {
            // Another reviewer's approval arrives with a refresh.
            claims[1].status = ClaimStatus::approved;
            WorkspaceRecordWriter(store()).setClaims(claims);
            QCOMPARE(inbox->selectedID(), std::optional(claims.first().id));
        }
        const qint64 revision = store().saveRevision();
        QVERIFY(alert->press(during == DuringAlert::cancel ? u"取消"_s : u"通过并计入发放"_s));
        QTRY_VERIFY(!inbox->confirmation());
        QTRY_VERIFY(!inbox->isBusy());

        switch (during) {
        case DuringAlert::nothing:
            QCOMPARE(statusOf(asked.id), ClaimStatus::approved);
            QCOMPARE(inbox->selectedID(), std::optional(claims.at(2).id));
            break;
        case DuringAlert::claimLeavesQueue:
        case DuringAlert::cancel:
            QCOMPARE(store().saveRevision(), revision);
            QCOMPARE(statusOf(claims.first().id), ClaimStatus::submitted);
            QCOMPARE(statusOf(claims.at(2).id), ClaimStatus::submitted);
            break;
        }
    }

    void bulkPayoutConfirmationApprovesTheClaimsCheckedWhenPressed()
    {
        const QList<Claim> claims = submittedClaims(3, m_transferred);
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox();
        inbox->setSelecting(true);
        inbox->toggleChecked(claims.at(0).id);
        inbox->toggleChecked(claims.at(1).id);
        inbox->approveSelected();
        AppAlert *alert = openSheet<AppAlert>();
        QVERIFY(alert);
        QVERIFY(alert->message().startsWith(u"其中 2 张"_s));
        inbox->toggleChecked(claims.at(2).id);
        QVERIFY(alert->press(u"通过并计入发放"_s));
        QTRY_VERIFY(!inbox->isBusy());
        QCOMPARE(statusOf(claims.at(0).id), ClaimStatus::approved);
        QCOMPARE(statusOf(claims.at(1).id), ClaimStatus::approved);
        QCOMPARE(statusOf(claims.at(2).id), ClaimStatus::submitted);
        QVERIFY(!inbox->isSelecting());
    }

    // Another page asks for a queue and a scope, then switches here.
    void pageSwitchHonoursTheRequestsOfOtherPages()
    {
        QList<Claim> claims = submittedClaims(1, m_budget);
        claims.append(submittedClaims(1, m_transferred, 300));
        claims[1].status = ClaimStatus::changesRequested;
        WorkspaceRecordWriter(store()).setClaims(claims);
        QSettings().setValue(u"approvalScope"_s,
                             u"budget:"_s + m_transferred.id.toString(QUuid::WithoutBraces));
        store().navigation().setApprovalQueueRequest(ApprovalQueue::changes);
        std::unique_ptr<QWidget> page(
            PageScreens::makeColumnScreen(WorkspacePage::approvals, m_store.get()));
        auto *inbox = qobject_cast<ApprovalInbox *>(page.get());
        QVERIFY(inbox);
        QCOMPARE(inbox->queue(), ApprovalQueue::changes);
        QCOMPARE(inbox->scope(), BudgetScope::budget(m_transferred.id));
        QCOMPARE(inbox->queueClaims().ids(), QList<QUuid>{claims.at(1).id});
        QCOMPARE(inbox->queueTitle(ApprovalQueue::review), u"待审核"_s);
        QVERIFY(!store().navigation().approvalQueueRequest());
    }

    void narrowPageOpensClaimsInTheDetailsSheet()
    {
        const QList<Claim> claims = submittedClaims(2, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox(820, 800);
        QTRY_VERIFY(!inbox->isWide());
        QVERIFY(!inbox->content()->findChild<QWidget *>(u"detailPane"_s)->isVisibleTo(inbox));
        for (const InboxRow &row : inbox->rowModel()->rows())
            QVERIFY(!row.selected);
        inbox->rowView()->activateRow(1);
        ClaimDetails *sheet = openSheet<ClaimDetails>();
        QVERIFY(sheet);
        QCOMPARE(sheet->claimID(), claims.at(1).id);
        QVERIFY(sheet->options().isAdmin && sheet->options().dismissesAfterReview);
    }

    // The claim on the keyboard's row leaves the queue (decided in the
    // details sheet of the narrow page): the row that takes its place keeps
    // the keyboard, not the first.
    void keyboardRowStaysWhereItsClaimLeft()
    {
        const QList<Claim> claims = submittedClaims(3, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox(820, 800);
        QTRY_VERIFY(!inbox->isWide());
        InboxRowView *view = inbox->rowView();
        UiTest::tabFocus(view);
        view->setCurrentIndex(view->model()->index(1, 0));
        QVERIFY(TestSupport::await(
            store().reviewClaims({claims.at(1).id}, ClaimStatus::approved, QString())));
        QCOMPARE(inbox->queueClaims().size(), 2);
        QCOMPARE(view->currentIndex().row(), inbox->rowModel()->rowOf(claims.at(2).id));
        QVERIFY(view->showsFocusRing());
    }

    void scopeNarrowsTheQueueAndIsRemembered()
    {
        QList<Claim> claims = submittedClaims(2, m_budget);
        claims.append(submittedClaims(1, m_transferred, 500));
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox();
        inbox->setSelecting(true);
        inbox->toggleAll();
        inbox->setScope(BudgetScope::budget(m_transferred.id));
        QCOMPARE(inbox->queueClaims().size(), 1);
        QVERIFY(inbox->checked().isEmpty());
        QCOMPARE(QSettings().value(u"approvalScope"_s).toString(),
                 u"budget:"_s + m_transferred.id.toString(QUuid::WithoutBraces).toUpper());
        ApprovalInbox again(m_store.get());
        QCOMPARE(again.scope(), BudgetScope::budget(m_transferred.id));
    }

    void historyFiltersAndOpensRecords()
    {
        const QList<Claim> claims = submittedClaims(3, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        QVERIFY(TestSupport::await(
            store().reviewClaims({claims.at(0).id}, ClaimStatus::approved, QString())));
        QVERIFY(TestSupport::await(
            store().reviewClaims({claims.at(1).id}, ClaimStatus::rejected, u"No"_s)));
        ApprovalInbox *inbox = showInbox();
        inbox->setQueue(ApprovalQueue::history);
        ReviewHistoryView *history = inbox->historyView();
        QVERIFY(history);
        QCOMPARE(history->sortedRecords().size(), 2);
        QCOMPARE(history->decisionTabs()->options(),
                 (QStringList{u"全部 2"_s, u"已通过 1"_s, u"待补件"_s, u"未通过 1"_s}));
        QVERIFY(!history->clearLink()->isVisibleTo(history));
        const auto firstRow = history->rowView()->model()->index(0, 0).data(InboxRowModel::RowRole);
        QVERIFY(firstRow.value<InboxRow>().dateText.startsWith(u"审核于 2027年12月9日"_s));
        QCOMPARE(firstRow.value<InboxRow>().badge,
                 std::optional(history->sortedRecords().first().decision));
        QVERIFY(history->detailPanels());
        QCOMPARE(history->selectedID(), std::optional(history->sortedRecords().first().id));

        history->setDecision(ReviewDecisionFilter::rejected);
        QCOMPARE(history->sortedRecords().size(), 1);
        QVERIFY(history->clearLink()->isVisibleTo(history));
        QCOMPARE(history->selectedID(), std::optional(history->sortedRecords().first().id));
        QVERIFY(history->detailPanels()->currentStatusBadge()->isVisibleTo(history));

        ClaimQuery query = history->query();
        query.search = u"nothing like this"_s;
        history->setQuery(query);
        QVERIFY(history->showsNoMatches());
        QCOMPARE(history->summaryLabel()->text(), u"0 条，合计 HK$0.00"_s);
        history->setSort(ReviewHistorySort::amountHighest);
        history->clearFilters();
        QCOMPARE(history->sortedRecords().size(), 2);
        QCOMPARE(history->sort(), ReviewHistorySort::amountHighest);

        // A claim deleted since is reported so; its snapshot stays listed.
        WorkspaceRecordWriter(store()).setClaims({claims.at(2)});
        QCOMPARE(history->sortedRecords().size(), 2);
        QVERIFY(history->detailPanels()->deletedLabel()->isVisibleTo(history));
    }

    void narrowHistoryOpensTheRecordSheet()
    {
        const QList<Claim> claims = submittedClaims(1, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        QVERIFY(TestSupport::await(
            store().reviewClaims({claims.at(0).id}, ClaimStatus::approved, QString())));
        ApprovalInbox *inbox = showInbox(760, 800);
        inbox->setQueue(ApprovalQueue::history);
        ReviewHistoryView *history = inbox->historyView();
        QTRY_VERIFY(!history->isWide());
        history->rowView()->activateRow(0);
        ReviewRecordSheet *sheet = openSheet<ReviewRecordSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->record().claimID, claims.first().id);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!openSheet<ReviewRecordSheet>());
    }

    // A cloud session: the same page over the backend's workspace.
    // With no claim to review, a team administrator with a pending join
    // application lands on "加入申请" and decides it there.
    void joinApplicationsAreDecidedInTheirQueue()
    {
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        // Carol keeps the sample profile's names.
        QVERIFY(TestSupport::applyToTeamOf(backend, u"alice"_s, {{u"carol"_s, {}, {}}}));

        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        m_store = std::move(signedIn.store);
        ApprovalInbox *inbox = showInbox();
        QCOMPARE(inbox->queue(), ApprovalQueue::membership);
        // The scope picker keeps its place but is not there for assistive
        // technology; elsewhere it is, disabled while no budget is managed.
        auto *scope = inbox->scopePicker()->findChild<FilterDropdown *>();
        QVERIFY(scope);
        const QRect place = inbox->scopePicker()->geometry();
        QVERIFY(place.width() > 0);
        QVERIFY(UiTest::accessibleStateOf(scope).invisible);
        inbox->setQueue(ApprovalQueue::review);
        QTRY_VERIFY(!UiTest::accessibleStateOf(scope).invisible);
        QVERIFY(UiTest::accessibleStateOf(scope).disabled);
        QCOMPARE(inbox->scopePicker()->geometry(), place);
        inbox->setQueue(ApprovalQueue::membership);
        QTRY_VERIFY(UiTest::accessibleStateOf(scope).invisible);
        QAbstractButton *approve = nullptr;
        QTRY_VERIFY((approve = UiTest::findVisibleByAccessibleName<QAbstractButton>(
                         inbox, u"通过 Test User 的申请"_s)));
        // From the keyboard: while it runs the button is heard as it reads.
        approve->setFocus(Qt::TabFocusReason);
        QTest::keyClick(approve, Qt::Key_Space);
        auto *running = UiTest::findByAccessibleName<AppButton>(inbox, u"处理中…"_s);
        QVERIFY(running);
        QCOMPARE(running->text(), u"处理中…"_s);
        QCOMPARE(running->accessibleDescription(), u"通过 Test User 的申请"_s);
        // The keyboard waits over the running button, where the pressed one
        // stood, ringed, heard by its name and what it does, busy and
        // unavailable.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(QRect(focused->mapTo(inbox, QPoint()), focused->size()),
                 QRect(running->mapTo(inbox, QPoint()), running->size()));
        QVERIFY(showsFocusRing(focused));
        QAccessibleInterface *waiting = QAccessible::queryAccessibleInterface(focused);
        QVERIFY(waiting);
        QVERIFY(waiting->state().focused);
        QVERIFY(waiting->state().busy);
        QVERIFY(waiting->state().disabled);
        QCOMPARE(waiting->text(QAccessible::Name), u"处理中…"_s);
        QCOMPARE(waiting->text(QAccessible::Description), u"通过 Test User 的申请"_s);
        QTRY_VERIFY_WITH_TIMEOUT(store().reviewableJoinApplications().isEmpty(), 10000);
        QCOMPARE(backend.requests(u"POST"_s, u"v1/team/review"_s).size(), 1);
        QTRY_VERIFY(UiTest::findByAccessibleName(inbox, u"没有待处理的加入申请"_s));
        // The last request decided, the keyboard stays on the page, on its
        // queue's tab, with the ring it had.
        auto *tab = qobject_cast<PaintedButton *>(QApplication::focusWidget());
        QVERIFY(tab);
        QCOMPARE(tab, inbox->queueTabs()->tabs().at(2));
        QVERIFY(tab->hasVisibleFocus());
    }

    // The keyboard in a list that goes with its queue (a tab chosen with the
    // mouse after a decision by shortcut) lands on the chosen tab, ringless.
    void choosingAQueueKeepsTheKeyboardOnThePage()
    {
        WorkspaceRecordWriter(store()).setClaims(submittedClaims(2, m_budget));
        ApprovalInbox *inbox = showInbox();
        auto *note = UiTest::findByAccessibleName<QWidget>(inbox, u"审核意见"_s);
        QVERIFY(note);
        note->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(note, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy() && inbox->queueClaims().size() == 1, 10000);
        QCOMPARE(QApplication::focusWidget(), inbox->rowView());
        auto *history = qobject_cast<PaintedButton *>(inbox->queueTabs()->tabs().at(3));
        QTest::mouseClick(history, Qt::LeftButton);
        QTRY_COMPARE(inbox->queue(), ApprovalQueue::history);
        QVERIFY(inbox->historyView());
        QCOMPARE(QApplication::focusWidget(), inbox->queueTabs()->tabs().at(3));
        QVERIFY(!qobject_cast<PaintedButton *>(QApplication::focusWidget())->hasVisibleFocus());
    }

    // A click on another queue tab while the keyboard rests on a tab takes
    // the keyboard along, ringless: the tab left shows no ring.
    void clickedQueueTabLeavesNoRingBehind()
    {
        WorkspaceRecordWriter(store()).setClaims(submittedClaims(2, m_budget));
        ApprovalInbox *inbox = showInbox();
        SectionTab *review = inbox->queueTabs()->tabs().at(0);
        SectionTab *history = inbox->queueTabs()->tabs().at(3);
        UiTest::tabFocus(review);
        QVERIFY(review->hasVisibleFocus());
        QTest::mouseClick(history, Qt::LeftButton);
        QTRY_COMPARE(inbox->queue(), ApprovalQueue::history);
        QVERIFY(!review->hasVisibleFocus());
        QCOMPARE(QApplication::focusWidget(), history);
        QVERIFY(!history->hasVisibleFocus());
    }

    void cloudSessionWorksThroughTheQueue()
    {
        FakeBackend backend;
        const QList<Claim> claims = signInToBobsClaims(backend);
        QVERIFY(m_store);
        ApprovalInbox *inbox = showInbox();
        QCOMPARE(inbox->queueClaims().size(), 3);

        inbox->decide(ClaimStatus::approved);
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy(), 10000);
        QCOMPARE(statusOf(claims.first().id), ClaimStatus::approved);
        QCOMPARE(inbox->selectedID(), std::optional(claims.at(1).id));

        inbox->setSelecting(true);
        inbox->toggleAll();
        inbox->approveSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy(), 10000);
        QVERIFY(!store().persistenceError());
        const QJsonArray stored = backend.collection(u"claims"_s).toArray();
        QCOMPARE(stored.size(), 3);
        for (const QJsonValue &claim : stored)
            QCOMPARE(claim[u"status"_s].toString(), u"Approved"_s);
        QVERIFY(UiTest::findByAccessibleName(inbox, u"没有待审核的报销单"_s));
    }

    // A row's third line keeps the budget's name first; the group and the
    // date share what is left, so a long group or budget name cuts the date
    // short but never pushes it off the line, and the date stays apart from
    // the budget by the spacing and the spacer between them; nothing runs
    // past the line.
    void rowMetaLineKeepsTheBudgetAndSharesTheRest_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("wholeBudget");
        QTest::addColumn<bool>("wholeDate");
        // What the date shows at least.
        QTest::addColumn<QString>("dateStart");
        const QString budget = u"Budget 1"_s;
        const QString longGroup = u"Faculty of Engineering Overseas Conference Travel Group"_s;
        const QString longBudget = u"Overseas Conference Travel Batch 12"_s;
        const QString longChineseBudget = u"工程学院海外学术会议差旅报销第十二批次预算"_s;
        QTest::addRow("roomy") << qreal(600) << budget << u"Group 1"_s << true << true << QString();
        QTest::addRow("roomy, long group")
            << qreal(600) << budget << longGroup << true << true << QString();
        QTest::addRow("the list card, long group")
            << qreal(254) << budget << longGroup << true << false << u"提交于 20"_s;
        QTest::addRow("selection mode, long group")
            << qreal(218) << budget << longGroup << true << false << u"提交于"_s;
        QTest::addRow("tight") << qreal(150) << budget << u"Group 1"_s << true << false << u"提"_s;
        QTest::addRow("no group, tight")
            << qreal(150) << budget << QString() << true << false << u"提交于"_s;
        QTest::addRow("the list card, long budget")
            << qreal(254) << longBudget << QString() << false << false << u"提"_s;
        QTest::addRow("the list card, long Chinese budget")
            << qreal(254) << longChineseBudget << QString() << false << false << u"提"_s;
        QTest::addRow("the list card, long budget and a group")
            << qreal(254) << longBudget << u"Group 1"_s << false << false << u"提"_s;
        QTest::addRow("selection mode, long Chinese budget")
            << qreal(218) << longChineseBudget << QString() << false << false << u"提"_s;
    }
    void rowMetaLineKeepsTheBudgetAndSharesTheRest()
    {
        QFETCH(qreal, width);
        QFETCH(QString, budget);
        QFETCH(QString, group);
        QFETCH(bool, wholeBudget);
        QFETCH(bool, wholeDate);
        QFETCH(QString, dateStart);
        InboxRow row;
        row.budgetName = budget;
        if (!group.isEmpty())
            row.groupName = group;
        row.dateText = u"提交于 2025年1月31日"_s;
        const InboxRowDelegate::MetaLine line = InboxRowDelegate::metaLine(row, width);
        const qreal spacing = InboxRowDelegate::metrics().metaSpacing;
        // Laid out as the row paints it: group and budget from the left, the
        // date at the right end.
        const qreal budgetEnd = line.groupWidth + (row.groupName ? spacing : 0) + line.budgetWidth;
        const qreal dateStartsAt = width - line.dateWidth;
        QVERIFY2(!line.date.isEmpty() && line.date.startsWith(dateStart), qPrintable(line.date));
        QVERIFY2(dateStartsAt - budgetEnd >= InboxRowDelegate::dateGap() - 0.5,
                 qPrintable(u"%1 apart"_s.arg(dateStartsAt - budgetEnd)));
        QVERIFY2(line.groupWidth + line.budgetWidth + line.dateWidth <= width + 0.5,
                 qPrintable(u"%1 of %2"_s.arg(budgetEnd + line.dateWidth).arg(width)));
        QVERIFY(!line.budget.isEmpty());
        if (wholeBudget)
            QCOMPARE(line.budget, row.budgetName);
        else
            QVERIFY2(line.budget.endsWith(QChar(0x2026)), qPrintable(line.budget));
        if (wholeDate) {
            QCOMPARE(line.date, row.dateText);
            QCOMPARE(line.group, group);
        }
    }

    // Rows keep what they painted while nothing they show changes, also for
    // a page built anew; a claim changed in place (while the page shows or
    // while none does), or the appearance, paints them as a list laid out
    // afresh would.
    void repaintedRowsShowWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pageAway");
        QTest::newRow("amount") << u"amount"_s << false;
        QTest::newRow("category") << u"category"_s << false;
        QTest::newRow("review hint") << u"hint"_s << false;
        QTest::newRow("appearance") << u"appearance"_s << false;
        QTest::newRow("amount, no page showing") << u"amount"_s << true;
        QTest::newRow("category, no page showing") << u"category"_s << true;
        QTest::newRow("appearance, no page showing") << u"appearance"_s << true;
    }

    void repaintedRowsShowWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, pageAway);
        Animations::setReducedMotion(true);
        QList<Claim> claims = submittedClaims(3, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        const auto rowsPicture = [this] {
            InboxRowDelegate::forgetPaintedRows();
            ApprovalInbox *inbox = showInbox();
            return inbox->rowView()->viewport()->grab().toImage();
        };
        ApprovalInbox *inbox = showInbox();
        QWidget *rows = inbox->rowView()->viewport();
        QTRY_VERIFY(rows->isVisible());
        const QImage before = rows->grab().toImage();
        // A page built anew over the same claims shows the same rows.
        inbox = showInbox();
        rows = inbox->rowView()->viewport();
        QCOMPARE(rows->grab().toImage(), before);
        if (pageAway)
            m_window.reset();
        if (change == u"appearance"_s) {
            Appearance::setOverride(Appearance::Scheme::dark);
        } else {
            if (change == u"amount"_s)
                claims[1].amount = Decimal(999);
            else if (change == u"category"_s)
                claims[1].category = u"Taxi"_s;
            else
                claims[1].overBudgetTotal = true;
            WorkspaceRecordWriter(store()).setClaims(claims);
        }
        if (pageAway)
            rows = showInbox()->rowView()->viewport();
        // What the change scheduled has run.
        QVERIFY(TestSupport::waitForPostedWork());
        const QImage after = rows->grab().toImage();
        QVERIFY(after != before);
        QCOMPARE(after, rowsPicture());
    }

    // Assistive technology reads the painted rows from the list: each row's
    // name, the row shown beside the list (and only that one) as selected,
    // the check box of selection mode by its name and tick, pressable, and
    // the hint mark. A tick is told as checked, never as selected.
    void rowsTellAssistiveTechnology_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<bool>("shownRowSelected");
        QTest::newRow("inbox, wide") << false << 1280 << false << true;
        QTest::newRow("inbox, wide, selection mode") << false << 1280 << true << true;
        QTest::newRow("inbox, narrow, selection mode") << false << 780 << true << false;
        QTest::newRow("review history, wide") << true << 1280 << false << true;
        QTest::newRow("review history, narrow") << true << 760 << false << false;
    }

    void rowsTellAssistiveTechnology()
    {
        QFETCH(bool, history);
        QFETCH(int, width);
        QFETCH(bool, selecting);
        QFETCH(bool, shownRowSelected);
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        QList<Claim> claims = submittedClaims(3, m_budget);
        // The last one was cut down by the allowance: it carries the hint.
        claims[2].allowedAmount = Decimal(1);
        WorkspaceRecordWriter(store()).setClaims(claims);
        if (history) {
            for (const Claim &claim : claims)
                QVERIFY(TestSupport::await(
                    store().reviewClaims({claim.id}, ClaimStatus::rejected, u"No"_s)));
        }
        ApprovalInbox *inbox = showInbox(width, 860);
        InboxRowView *view = nullptr;
        if (history) {
            inbox->setQueue(ApprovalQueue::history);
            QVERIFY(inbox->historyView());
            view = inbox->historyView()->rowView();
        } else {
            view = inbox->rowView();
            if (selecting)
                inbox->setSelecting(true);
        }

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        // The history lays itself out for its width once shown.
        QTRY_COMPARE(bool(list->child(0)->state().selected), shownRowSelected);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface *row = list->child(i);
            QVERIFY(row);
            QCOMPARE(row->role(), QAccessible::ListItem);
            QVERIFY2(row->text(QAccessible::Name).startsWith(u"Mei Chan"_s) ||
                         row->text(QAccessible::Name).startsWith(u"Tom Lee"_s),
                     qPrintable(row->text(QAccessible::Name)));
            QCOMPARE(bool(row->state().selected), shownRowSelected && i == 0);
        }

        const auto partNames = [&](int i) {
            QStringList names;
            QAccessibleInterface *row = list->child(i);
            for (int part = 0; part < row->childCount(); ++part)
                names.append(row->child(part)->text(QAccessible::Name));
            return names;
        };
        if (history) {
            // No check boxes and no hints in the history; a press opens.
            QCOMPARE(partNames(0), QStringList());
            list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            if (shownRowSelected) {
                QCOMPARE(inbox->historyView()->selectedID(),
                         std::optional(inbox->historyView()->sortedRecords().at(1).id));
                QVERIFY(list->child(1)->state().selected);
            } else {
                QVERIFY(openSheet<ReviewRecordSheet>());
            }
            return;
        }
        // The second row is not the one shown beside the list.
        const QString second = resolvedCategory(inbox->queueClaims().at(1));
        const QUuid secondID = inbox->queueClaims().at(1).id;
        int flagged = -1;
        for (int i = 0; i < 3; ++i) {
            if (inbox->queueClaims().at(i).id == claims.at(2).id)
                flagged = i;
        }
        QVERIFY(flagged >= 0);
        QVERIFY(partNames(flagged).contains(u"有提示"_s));
        if (!selecting) {
            QCOMPARE(partNames(0), QStringList());
            return;
        }
        QAccessibleInterface *box = list->child(1)->child(0);
        QCOMPARE(box->role(), QAccessible::CheckBox);
        QCOMPARE(box->text(QAccessible::Name), u"选择 "_s + second);
        QVERIFY(box->state().checkable && !box->state().checked && !box->state().selected);
        QCOMPARE(box->text(QAccessible::Value), u"未勾选"_s);
        // The row is the check box it carries: its tick is told by its state,
        // the words by its description (the desktop's bus carries no text
        // values).
        QVERIFY(list->child(1)->state().checkable && !list->child(1)->state().checked);
        QCOMPARE(list->child(1)->text(QAccessible::Description), u"未勾选"_s);
        QVERIFY(box->actionInterface());
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(inbox->checked(), QSet<QUuid>{secondID});
        box = list->child(1)->child(0);
        QCOMPARE(box->text(QAccessible::Name), u"取消选择 "_s + second);
        QVERIFY(box->state().checked && !box->state().selected);
        QCOMPARE(box->text(QAccessible::Description), u"已勾选"_s);
        QVERIFY(list->child(1)->state().checked && !list->child(1)->state().selected);
        QCOMPARE(list->child(1)->text(QAccessible::Description), u"已勾选"_s);
        // Ticked or not, only the claim shown beside the list is selected.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(bool(list->child(i)->state().selected), shownRowSelected && i == 0);
        // Pressing the row itself in selection mode flips the check too.
        list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(inbox->checked().isEmpty());
        QVERIFY(!openSheet<ClaimDetails>());
    }

    // Space on a row in selection mode ticks it, and assistive technology
    // hears the row's new state at once.
    void spaceOnARowTellsItsTick()
    {
        QAccessible::setActive(true);
        static QList<std::pair<QAccessible::Event, QAccessibleInterface *>> events;
        events.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::StateChanged &&
                static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked)
                events.append({event->type(), event->accessibleInterface()});
        });
        const auto restore = qScopeGuard([] {
            QAccessible::installUpdateHandler(nullptr);
            QAccessible::setActive(false);
        });
        WorkspaceRecordWriter(store()).setClaims(submittedClaims(2, m_budget));
        ApprovalInbox *inbox = showInbox();
        inbox->setSelecting(true);
        InboxRowView *view = inbox->rowView();
        view->focusRow(0, Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(inbox->checked(), QSet<QUuid>{inbox->queueClaims().at(0).id});
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(view)->child(0);
        QVERIFY(row->state().checked);
        // Events reach a handler only where the platform runs assistive
        // technology (not offscreen).
        if (QAccessible::isActive())
            QVERIFY(std::any_of(events.cbegin(), events.cend(),
                                [row](const auto &event) { return event.second == row; }));
        QCOMPARE(row->text(QAccessible::Description), u"已勾选"_s);
    }

    // A row's button is named by everything the row shows, in the order it
    // shows it: name, hint, badge, amount, category, group, budget, date.
    void rowNameReadsTheWholeRow_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<QString>("name");
        QTest::newRow("inbox")
            << false << false
            << u"Mei Chan，HK$100.00，Category 1，Lab，Software，提交于 2027年8月15日"_s;
        QTest::newRow("inbox, with the hint")
            << false << true
            << u"Mei Chan，有提示，HK$1.00，Category 1，Lab，Software，提交于 2027年8月15日"_s;
        QTest::newRow("review history")
            << true << false
            << u"Mei Chan，未通过，HK$100.00，Category 1，Lab，Software，审核于 2027年12月9日"_s;
    }
    void rowNameReadsTheWholeRow()
    {
        QFETCH(bool, history);
        QFETCH(bool, flagged);
        QFETCH(QString, name);
        Budget budget = m_budget;
        budget.name = u"Lab · Software"_s;
        BudgetGroup group;
        group.name = u"Lab"_s;
        group.budgetIDs = {budget.id, m_transferred.id};
        group.total = Decimal(100000);
        WorkspaceRecordWriter(store()).setBudgets({budget, m_transferred});
        WorkspaceRecordWriter(store()).setGroups({group});
        QList<Claim> claims = submittedClaims(1, budget);
        if (flagged)
            claims[0].allowedAmount = Decimal(1);
        WorkspaceRecordWriter(store()).setClaims(claims);
        if (history)
            QVERIFY(TestSupport::await(
                store().reviewClaims({claims.at(0).id}, ClaimStatus::rejected, u"No"_s)));
        ApprovalInbox *inbox = showInbox();
        if (history)
            inbox->setQueue(ApprovalQueue::history);
        InboxRowView *view = history ? inbox->historyView()->rowView() : inbox->rowView();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list && list->childCount() == 1);
        QCOMPARE(list->child(0)->text(QAccessible::Name), name);
    }

    // The focused row shows its focus ring and a held row its press tint,
    // also where the row's picture was kept from before.
    void focusAndPressAreDrawnOnTheRow()
    {
        Animations::setReducedMotion(true);
        WorkspaceRecordWriter(store()).setClaims(submittedClaims(3, m_budget));
        ApprovalInbox *inbox = showInbox();
        InboxRowView *view = inbox->rowView();
        const QRect second = view->visualRect(view->model()->index(1, 0));
        const auto rowPicture = [&] {
            return view->viewport()->grab(second).toImage();
        };
        const QImage resting = rowPicture();
        UiTest::tabFocus(view);
        view->setCurrentIndex(view->model()->index(1, 0));
        const QImage focused = rowPicture();
        QVERIFY(focused != resting);
        // Leaving the list shows the row as at rest again, and coming back
        // its focus again, though both pictures were kept.
        inbox->setFocus();
        QVERIFY(!view->hasFocus());
        QCOMPARE(rowPicture(), resting);
        UiTest::tabFocus(view);
        view->setCurrentIndex(view->model()->index(1, 0));
        QCOMPARE(rowPicture(), focused);
        QTest::keyPress(view, Qt::Key_Space);
        QCOMPARE(view->pressedRow(), 1);
        QVERIFY(rowPicture() != focused);
        QTest::keyRelease(view, Qt::Key_Space);
        QCOMPARE(view->pressedRow(), -1);
        QCOMPARE(inbox->selectedID(), std::optional(inbox->queueClaims().at(1).id));
    }

    // A row is a clickable surface: the accent tint shows while the pointer
    // rests on it and while it is held down, dragged off too, and never on
    // a list that cannot be used; only a press let go on the row opens it.
    void rowTintFollowsThePointer_data() { UiTest::addSurfaceTouchRows(); }
    void rowTintFollowsThePointer()
    {
        QFETCH(int, touch);
        const auto how = UiTest::SurfaceTouch(touch);
        Animations::setReducedMotion(true);
        WorkspaceRecordWriter(store()).setClaims(submittedClaims(3, m_budget));
        ApprovalInbox *inbox = showInbox();
        InboxRowView *view = inbox->rowView();
        QWidget *viewport = view->viewport();
        const QModelIndex second = view->model()->index(1, 0);
        const auto row = second.data(InboxRowModel::RowRole).value<InboxRow>();
        const QRectF surface = InboxRowDelegate::layout(row, view->visualRect(second)).surface;
        // Above the row's first line, clear of its texts; and below the rows.
        const QPoint spot(int(surface.center().x()), int(surface.top()) + 4);
        const QPoint away(viewport->width() / 2, viewport->height() - 4);
        QVERIFY(view->indexAt(away).row() < 0);
        const std::optional<QUuid> shownBefore = inbox->selectedID();
        QVERIFY(shownBefore != row.claimID);

        UiTest::touchSurface(viewport, away, away, UiTest::SurfaceTouch::rest);
        const QColor idle = UiTest::pixelOf(viewport, spot);
        if (how == UiTest::SurfaceTouch::disabled)
            view->setEnabled(false);
        UiTest::touchSurface(viewport, spot, away, how);
        QVERIFY(UiTest::showsTint(viewport, spot, idle, UiTest::surfaceTintFor(how)));
        UiTest::letGoSurface(viewport, spot, away, how);
        if (how == UiTest::SurfaceTouch::pressed) {
            QCOMPARE(inbox->selectedID(), std::optional(row.claimID));
            return;
        }
        QCOMPARE(inbox->selectedID(), shownBefore);
        QVERIFY(UiTest::showsTint(viewport, spot, idle, 0));
    }

    // The review pane of the claim shown outlives the page for the page
    // built next (a switch away and back) only while it stands as a new pane
    // would: the pointer in it, a typed note or any change of the store
    // meanwhile has the next page build its own.
    void reviewPaneIsKeptOnlyAsBuilt_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("the pointer entered it") << u"pointer"_s << false;
        QTest::newRow("a note typed") << u"note"_s << false;
        // Nothing the pane shows changed.
        QTest::newRow("the store changed") << u"store"_s << true;
    }
    void reviewPaneIsKeptOnlyAsBuilt()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, kept);
        WorkspaceRecordWriter(store()).setClaims(submittedClaims(3, m_budget));
        ApprovalInbox *inbox = showInbox();
        const QPointer<InboxReviewPane> pane = inbox->reviewPane();
        QVERIFY(pane);
        if (meanwhile == u"pointer"_s) {
            const QPointF at(5, 5);
            QEnterEvent enter(at, at, pane->mapToGlobal(at));
            QCoreApplication::sendEvent(pane, &enter);
        } else if (meanwhile == u"note"_s) {
            QVERIFY(pane->reviewControls());
            pane->reviewControls()->setNote(u"请补充发票"_s);
        }
        delete inbox;
        if (meanwhile == u"store"_s)
            WorkspaceRecordWriter(store()).setClaims(store().claims());
        // What the page handed to deleteLater() goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ApprovalInbox *next = showInbox();
        QCOMPARE(bool(pane), kept);
        QVERIFY(next->reviewPane());
        if (kept)
            QCOMPARE(next->reviewPane(), pane.data());
        // Either way it shows the first claim, with no note.
        QCOMPARE(next->reviewPane()->claim().id, next->queueClaims().at(0).id);
        QVERIFY(next->reviewPane()->reviewControls()->note().isEmpty());
        QVERIFY(next->reviewPane()->isVisible());
    }

    // The pane shows the claim as the store holds it now, with its budget,
    // its payee and its possible duplicates: after a change on the page,
    // after one on the page and a visit elsewhere, and after one made while
    // the page was away, it tells what a pane built now tells.
    void reviewPaneShowsTheStoreAsItIsNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("expected");
        const QList<std::pair<QString, QString>> changes{
            {u"budget renamed"_s, u"Hardware"_s},
            {u"payee renamed"_s, u"May Chan"_s},
            {u"duplicate arrived"_s, u"可能重复："_s},
            {u"claim changed"_s, u"Bring the boarding pass"_s}};
        for (const auto &[change, expected] : changes) {
            for (const QString &when : {u"on the page"_s, u"then a visit"_s, u"while away"_s})
                QTest::addRow("%s, %s", qPrintable(change), qPrintable(when))
                    << change << when << expected;
        }
    }
    void reviewPaneShowsTheStoreAsItIsNow()
    {
        QFETCH(QString, change);
        QFETCH(QString, when);
        QFETCH(QString, expected);
        const QList<Claim> claims = submittedClaims(3, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox();
        QVERIFY(inbox->reviewPane());
        const auto makeChange = [&] {
            if (change == u"budget renamed"_s) {
                Budget renamed = m_budget;
                renamed.name = u"Hardware"_s;
                WorkspaceRecordWriter(store()).setBudgets({renamed, m_transferred});
            } else if (change == u"payee renamed"_s) {
                PayeeProfile renamed = m_mei;
                renamed.firstName = u"may"_s;
                WorkspaceRecordWriter(store()).setMembers({renamed, m_tom});
            } else if (change == u"duplicate arrived"_s) {
                // Mei's again, the same day and amount as the claim shown.
                Claim again = claims.first();
                again.id = QUuid::createUuid();
                again.title = u"Taxi home"_s;
                again.submittedAt = Date(840000100);
                WorkspaceRecordWriter(store()).setClaims(claims + QList<Claim>{again});
            } else {
                QList<Claim> changed = claims;
                changed.first().remarks = u"Bring the boarding pass"_s;
                WorkspaceRecordWriter(store()).setClaims(changed);
            }
        };
        if (when != u"while away"_s)
            makeChange();
        if (when != u"on the page"_s) {
            delete inbox;
            if (when == u"while away"_s)
                makeChange();
            // What the page handed to deleteLater() goes now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            inbox = showInbox();
        }
        InboxReviewPane *pane = inbox->reviewPane();
        QVERIFY(pane);
        QCOMPARE(pane->claim().id, claims.first().id);
        const std::optional<Claim> selected = inbox->selectedClaim();
        QVERIFY(selected);
        // A pane built now, shown in the same room.
        UiTest::Stage stage;
        stage.resize(pane->size());
        auto *fresh = new InboxReviewPane(m_store.get(), *selected, inbox->note(), &stage);
        fresh->setGeometry(stage.rect());
        stage.show();
        UiTest::layOut();
        // What the pane handed to deleteLater() goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(pane->size(), fresh->size());
        const QStringList told = toldTexts(pane);
        QCOMPARE(told, toldTexts(fresh));
        QVERIFY2(told.filter(expected).size() > 0, qPrintable(told.join(u'\n')));
        // The list beside it tells the same.
        if (change == u"duplicate arrived"_s)
            QVERIFY(inbox->hasReviewHint(claims.first().id));
    }

    // Shown anew on the page for what changed around its claim, the pane
    // stays scrolled where it was and keeps the keyboard in the note.
    void reviewPaneShownAnewKeepsItsPlace()
    {
        QList<Claim> claims = submittedClaims(2, m_budget);
        // Enough history to scroll.
        QList<ClaimEvent> events;
        for (int i = 0; i < 30; ++i) {
            ClaimEvent event;
            event.date = Date(830000000 + i);
            event.action = u"提交报销单"_s;
            event.actorName = u"mei"_s;
            event.note = u"Event %1"_s.arg(i);
            events.append(event);
        }
        claims.first().history = events;
        WorkspaceRecordWriter(store()).setClaims(claims);
        ApprovalInbox *inbox = showInbox(1280, 700);
        const QPointer<InboxReviewPane> pane = inbox->reviewPane();
        QVERIFY(pane);
        QScrollBar *bar = pane->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(200);
        QWidget *field = pane->reviewControls()->noteField()->editor();
        UiTest::tabFocus(field);
        QTest::keyClicks(field, u"seen"_s);

        Budget renamed = m_budget;
        renamed.name = u"Hardware"_s;
        WorkspaceRecordWriter(store()).setBudgets({renamed, m_transferred});
        QTRY_VERIFY(inbox->reviewPane() && inbox->reviewPane() != pane.data());
        QTRY_COMPARE(inbox->reviewPane()->scrollArea()->verticalScrollBar()->value(), 200);
        QCOMPARE(inbox->reviewPane()->reviewControls()->note(), u"seen"_s);
        QTRY_COMPARE(QApplication::focusWidget(),
                     inbox->reviewPane()->reviewControls()->noteField()->editor());
    }

    // A receipt the backend refused is asked for again on the next visit,
    // which shows it: refused while the page showed it, or refused after the
    // page was left while it still loaded.
    void refusedReceiptIsAskedForAgain_data()
    {
        QTest::addColumn<bool>("leftWhileLoading");
        QTest::newRow("refused on the page") << false;
        QTest::newRow("refused while away") << true;
    }
    void refusedReceiptIsAskedForAgain()
    {
        QFETCH(bool, leftWhileLoading);
        FakeBackend backend;
        const FakeBackend::Account alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const FakeBackend::Account bob = backend.addUser(u"bob"_s, u"pw-bob-1"_s);
        Budget budget = Fixtures::budget(u"Software"_s);
        budget.administratorIDs = {alice.accountID};
        budget.memberIDs = {alice.accountID, bob.accountID};
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        // A key of its own: the files fetched are kept for the application.
        const QString key =
            u"files/%1/receipt.png"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        backend.putFile(key, png);
        const Claim claim = Fixtures::claim(
            Fixtures::person(u"bob"_s, bob.accountID), budget.id, ClaimStatus::submitted,
            {Fixtures::attachment(u"receipt.png"_s, QByteArray(), key)});
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        backend.setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        m_store = std::move(signedIn.store);
        // The first ask is refused (after a while, when the page is left
        // meanwhile).
        if (leftWhileLoading)
            backend.delay(u"GET"_s, u"v1/files"_s, std::chrono::milliseconds(2000));
        backend.fail(u"GET"_s, u"v1/files"_s, FakeReply(503, "{}"));

        ApprovalInbox *inbox = showInbox();
        QPointer<InboxReviewPane> pane = inbox->reviewPane();
        QVERIFY(pane);
        if (leftWhileLoading)
            QCOMPARE(receiptShows(pane), std::nullopt);
        else
            QTRY_COMPARE_WITH_TIMEOUT(receiptShows(pane), std::optional(false), 10000);
        delete inbox;
        // What the page handed to deleteLater() goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (leftWhileLoading && pane)
            QTRY_COMPARE_WITH_TIMEOUT(receiptShows(pane), std::optional(false), 10000);

        inbox = showInbox();
        QVERIFY(inbox->reviewPane());
        QTRY_COMPARE_WITH_TIMEOUT(receiptShows(inbox->reviewPane()), std::optional(true), 10000);
        QCOMPARE(backend.requests(u"GET"_s, u"v1/files"_s).size(), 2);
    }

    // The payee's avatar the backend refused is asked for again when the
    // kept review pane shows on the next visit, as its receipt would be.
    void refusedAvatarIsAskedForAgainOnTheNextVisit()
    {
        FakeBackend backend;
        const FakeBackend::Account alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        // A key of its own: the files fetched are kept for the application.
        const QString key = u"avatars/%1.jpg"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
        const FakeBackend::Account bob =
            backend.addUser(u"bob"_s, u"pw-bob-1"_s, {{u"avatarStorageKey"_s, key}});
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "JPEG");
        }
        backend.putFile(key, jpeg);
        Budget budget = Fixtures::budget(u"Software"_s);
        budget.administratorIDs = {alice.accountID};
        budget.memberIDs = {alice.accountID, bob.accountID};
        PayeeProfile payee = Fixtures::person(u"bob"_s, bob.accountID);
        payee.avatarStorageKey = key;
        // The receipt comes with the claim: only the avatar is fetched.
        const Claim claim =
            Fixtures::claim(payee, budget.id, ClaimStatus::submitted,
                            {Fixtures::attachment(u"receipt.pdf"_s, QByteArray("%PDF-1.4"))});
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        backend.setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        m_store = std::move(signedIn.store);
        backend.fail(u"GET"_s, u"v1/files"_s, FakeReply(503, "{}"), -1);
        // The page in a window whose avatars come through the session's
        // client, as the workspace window's do.
        const auto show = [this] {
            m_window = std::make_unique<UiTest::Stage>();
            AvatarFileSource::install(m_window.get(),
                                      std::make_shared<CloudAvatarFiles>(m_store->cloudAPI()));
            auto *layout = new QVBoxLayout(m_window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            auto *page = new ApprovalInbox(m_store.get(), m_window.get());
            layout->addWidget(page);
            m_window->resize(1280, 900);
            m_window->showActive();
            return page;
        };

        ApprovalInbox *inbox = show();
        QPointer<InboxReviewPane> pane = inbox->reviewPane();
        QVERIFY(pane);
        const auto payeeAvatar = [&]() -> MemberAvatar * {
            for (MemberAvatar *avatar : pane->findChildren<MemberAvatar *>()) {
                if (avatar->profile().avatarStorageKey == key)
                    return avatar;
            }
            return nullptr;
        };
        QTRY_VERIFY(payeeAvatar() && payeeAvatar()->fetchRefused());
        backend.clearInjections();
        delete inbox;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pane);

        inbox = show();
        QCOMPARE(inbox->reviewPane(), pane.data());
        QTRY_COMPARE(payeeAvatar()->shows(), MemberAvatar::Shows::picture);
    }

    // The row's hover tint eases in and out, as every surface's does.
    void rowHoverEases()
    {
        // Measured on the test clock: the tint moves only as the test moves it.
        Animations::setManualClock(true);
        const auto realClock = qScopeGuard([] { Animations::setManualClock(false); });
        Animations::setReducedMotion(false);
        WorkspaceRecordWriter(store()).setClaims(submittedClaims(3, m_budget));
        ApprovalInbox *inbox = showInbox();
        InboxRowView *view = inbox->rowView();
        QWidget *viewport = view->viewport();
        const QRect second = view->visualRect(view->model()->index(1, 0));
        const PaintedSurfaces::Key key{1};
        UiTest::pointTo(viewport, second.center());
        QVERIFY(view->surfaces()->hoverLevel(key) < 1);
        Animations::advanceClock(MotionCurve::hover().durationMs);
        QCOMPARE(view->surfaces()->hoverLevel(key), 1.0);
        UiTest::pointTo(viewport, QPoint(viewport->width() / 2, viewport->height() - 4));
        QVERIFY(view->surfaces()->hoverLevel(key) > 0);
        Animations::advanceClock(MotionCurve::hover().durationMs);
        QCOMPARE(view->surfaces()->hoverLevel(key), 0.0);
        Animations::setReducedMotion(true);
    }

    // A row clicked with the mouse shows no focus ring, in the queue and in
    // the review history; moving on by the keyboard brings it back.
    void clickedRowShowsNoRing_data()
    {
        QTest::addColumn<bool>("history");
        QTest::newRow("queue") << false;
        QTest::newRow("review history") << true;
    }
    void clickedRowShowsNoRing()
    {
        QFETCH(bool, history);
        Animations::setReducedMotion(true);
        const QList<Claim> claims = submittedClaims(3, m_budget);
        WorkspaceRecordWriter(store()).setClaims(claims);
        if (history) {
            for (const Claim &claim : claims)
                QVERIFY(TestSupport::await(
                    store().reviewClaims({claim.id}, ClaimStatus::approved, QString())));
        }
        ApprovalInbox *inbox = showInbox();
        if (history)
            inbox->setQueue(ApprovalQueue::history);
        InboxRowView *view = history ? inbox->historyView()->rowView() : inbox->rowView();
        UiTest::layOut();
        const QRect second = view->visualRect(view->model()->index(1, 0));
        const auto rowPicture = [&] {
            return view->viewport()->grab(second).toImage();
        };
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY(!view->showsFocusRing());
        const QImage clicked = rowPicture();
        inbox->setFocus();
        QCOMPARE(rowPicture(), clicked);

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY(view->showsFocusRing());
        QVERIFY(rowPicture() != clicked);
    }

    // The scope menu's scroll bar lies over its list: a long list's rows,
    // the chosen one's tint and check mark included, end before it.
    void scopeMenuRowsEndBeforeTheScrollBar()
    {
        QList<Budget> budgets;
        for (int i = 0; i < 24; ++i) {
            Budget budget = m_budget;
            budget.id = QUuid::createUuid();
            budget.name = u"Budget %1"_s.arg(i + 1, 2, 10, QLatin1Char('0'));
            budgets.append(budget);
        }
        WorkspaceRecordWriter(store()).setBudgets(budgets);
        ApprovalInbox *inbox = showInbox();
        FilterDropdown *scope = inbox->scopePicker()->dropdown();
        scope->showPopup();
        QTRY_VERIFY(scope->popup() && scope->popup()->isVisible());
        QListView *list = scope->popup()->list();
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        QModelIndex chosen;
        for (int row = 0; row < list->model()->rowCount() && !chosen.isValid(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() == u"全部预算"_s)
                chosen = index;
        }
        QVERIFY(chosen.isValid());
        const QRect rect = list->visualRect(chosen);
        const QImage picture = list->viewport()->grab().toImage();
        const QColor middle = picture.pixelColor(rect.center().x(), rect.center().y());
        const QColor underBar = picture.pixelColor(rect.right() - 2, rect.center().y());
        QVERIFY2(!UiTest::near(middle, underBar, 1), qPrintable(UiTest::describe(underBar)));
    }

    // The page paints its own colour: a window with the stock palette under it
    // must not show through in the dark appearance.
    void pageShowsTheAppearancesBackground()
    {
        Appearance::setOverride(Appearance::Scheme::dark);
        WorkspaceRecordWriter(store()).setClaims(submittedClaims(2, m_budget));
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ApprovalInbox(m_store.get(), &host));
        host.resize(1280, 900);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage picture = host.grab().toImage();
        // The corner lies in the page's padding, outside every card.
        QCOMPARE(picture.pixelColor(3, 3).rgb(), Palette::background().rgb());
        QVERIFY(picture.pixelColor(3, 3).rgb() != host.palette().color(QPalette::Window).rgb());
    }

    void screenshots()
    {
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        Animations::setReducedMotion(true);
        QList<Claim> claims = submittedClaims(6, m_budget);
        claims[2].overBudgetTotal = true;
        ClaimEvent event;
        event.action = u"提交申请"_s;
        event.actorName = u"Mei Chan"_s;
        event.date = Date(840000000);
        for (Claim &claim : claims)
            claim.history = QList<ClaimEvent>{event};
        WorkspaceRecordWriter(store()).setClaims(claims);
        QVERIFY(TestSupport::await(
            store().reviewClaims({claims.at(5).id}, ClaimStatus::approved, u"OK"_s)));
        for (const Appearance::Scheme scheme :
             {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::setOverride(scheme);
            const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
            ApprovalInbox *inbox = showInbox(1480, 860);
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(m_window.get()), u"approvals-wide-"_s + suffix);
            inbox->setSelecting(true);
            inbox->toggleAll();
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(m_window.get()), u"approvals-bulk-"_s + suffix);
            inbox->setQueue(ApprovalQueue::history);
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(m_window.get()), u"approvals-history-"_s + suffix);
            m_window->resize(780, 860);
            inbox->setQueue(ApprovalQueue::review);
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(m_window.get()), u"approvals-narrow-"_s + suffix);
            inbox->setQueue(ApprovalQueue::history);
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(m_window.get()), u"approvals-history-narrow-"_s + suffix);
            inbox->historyView()->rowView()->activateRow(0);
            ReviewRecordSheet *sheet = openSheet<ReviewRecordSheet>();
            QVERIFY(sheet);
            UiTest::layOut();
            UiTest::saveShot(UiTest::grab(sheet), u"approvals-record-sheet-"_s + suffix);
            sheet->close();
        }
    }
};

QTEST_MAIN(TestApprovalInbox)
#include "tst_ApprovalInbox.moc"
