/*
 * Tests the claim details sheet from start to finish. Each test starts from a guest workspace
 * store that holds one budget, an administrator of that budget (the reviewer) and a member with a
 * limit. Claims are written into the store through WorkspaceRecordWriter, and ClaimDetails is then
 * opened either as a plain widget or presented over a UiTest::Stage window. The tests press its
 * buttons, confirmation sheets and composers, then read the outcome back from the store, its
 * persistence error or the widgets' texts and focus. init pins the clock, so deadline and payout
 * dates compare against a fixed now. cleanup deletes every dialog before the store and file go,
 * then clears the clock and appearance overrides.
 */
#include "app/PageScreens.h"
#include "approvals/ApprovalInbox.h"
#include "approvals/InboxReviewPane.h"
#include "approvals/InboxRows.h"
#include "claims/ClaimComposer.h"
#include "claims/ClaimDetailPanels.h"
#include "claims/ClaimDetails.h"
#include "claims/ClaimPanels.h"
#include "claims/GrowingTextField.h"
#include "claims/MyBudgetClaims.h"
#include "claims/ReasonDecisionSheet.h"
#include "cloud/CloudAPI.h"
#include "ledger/ClaimLedgerScreen.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "payouts/MyPayoutsScreen.h"
#include "payouts/PayoutFigures.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/KeptFocus.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ReadingOrder.h"
#include "ui/SheetActionBar.h"
#include "ui/TextSelection.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Expected store refusal when a decision meets claims that no longer match; compared with
// persistenceError() after a reviewer of another budget decides.
const QString claimsChangedText = u"部分报销单的状态已改变，请刷新后重试。"_s;
// Expected tooltip on each disabled action when the budget carries a BatchReport, and the value
// deleteTask() resolves to for an approved claim of such a batch.
const QString reportedBlocker = u"本批已上报，请先在“上报管理”中点“上级要求修改”。"_s;
// Expected tooltip on each disabled action once the budget has a transferredToPayoutAt date.
const QString transferredBlocker = u"本批已转入待发放，请先在“上报管理”中撤销转入待发放。"_s;
// Expected tooltip on the disabled delete button, and the deleteTask() result, when the claim
// belongs to someone other than the current profile.
const QString notOwnText = u"只能删除自己的报销单。"_s;
// Expected deleteTask() result when the claim's id is not in the store.
const QString goneText = u"报销单已不存在，请刷新后重试。"_s;

// The action bar as one line: titles in order, "|" for the flexible space,
// "!" before a disabled button.
QString describeActions(const QList<ClaimDetailsAction> &actions)
{
    // Example: a draft's actions, delete (enabled), then close (afterSpace) and continue editing,
    // give "删除报销单 | 关闭 继续编辑". A disabled delete would read "!删除报销单".
    QStringList parts;
    for (const ClaimDetailsAction &action : actions) {
        // afterSpace marks the first button past the gap, so the "|" token goes before that
        // button's title. A bar with nothing before the gap therefore starts with "| ".
        if (action.afterSpace)
            parts.append(u"|"_s);
        parts.append((action.enabled ? QString() : u"!"_s) + action.title);
    }
    // Tokens are joined with single spaces, so the expected strings in the data rows must use
    // exactly one space between tokens.
    return parts.join(u' ');
}

// The top-level widget of type T opened last, if any.
template <typename T> T *openSheet()
{
    // Scans every visible top-level widget and keeps the last match. With one visible sheet of a
    // type that sheet is returned; when none is visible the result is null.
    T *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Hidden sheets of the type are skipped, so a sheet that has closed but is not yet deleted
        // is not taken for the open one.
        if (auto *sheet = qobject_cast<T *>(widget); sheet && sheet->isVisible())
            found = sheet;
    }
    return found;
}

// The composers open now, wherever they were opened from.
QList<ClaimComposer *> openComposers()
{
    QList<ClaimComposer *> open;
    // Walks allWidgets() rather than the top-level list, so a composer is found wherever it is
    // parented. The "exactly one composer" checks count all of them.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *composer = qobject_cast<ClaimComposer *>(widget);
            composer && composer->isVisible())
            open.append(composer);
    }
    return open;
}

// A tooltip as the tooltip label shows it: read as markup when it looks
// like markup, else as it stands.
QString toolTipAsShown(const QString &tip)
{
    // Qt::mightBeRichText is a heuristic. Text it takes for plain is returned unchanged. Example:
    // "receipt.pdf" comes back as it stands, while a tooltip holding "&lt;b&gt;x&lt;/b&gt;" looks
    // like markup and reads "<b>x</b>".
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    // The text is parsed as HTML into a document, and the plain text of that document is what a
    // reader would see in the tooltip.
    document.setHtml(tip);
    return document.toPlainText();
}

void closeAllSheets()
{
    // Only QDialog top-levels are deleted; stage windows are stack objects in each test and go
    // away with their scope.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget))
            widget->deleteLater();
    }
    // Flushing the deferred deletes now, instead of at the next event loop turn, removes every
    // sheet before cleanup resets the store it was given. A sheet also cannot carry over into the
    // next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Test fixture: each test gets a fresh workspace file, store, two people and one budget from init,
// and cleanup tears them down in the reverse order.
class TestClaimDetails : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Opened from m_file as a guest store in init. It is reset before m_file in cleanup, because
    // the store lives on that file.
    std::unique_ptr<WorkspaceStore> m_store;
    // Listed as the budget's only administrator in init. Some tests clear the administrators on a
    // copy so this person reviews a budget they do not administer.
    PayeeProfile m_reviewer;
    // The budget's only member, with a limit of 800. Its first and last name make up the full name
    // expected in notices and warnings.
    PayeeProfile m_member;
    // The one budget written to the store in init. Tests copy it and write the altered copy back
    // to change deadline, report, payout or administrators.
    Budget m_budget;

    // Every claim gets the same amount (120), category and reference number. Tests can therefore
    // look for formatHKD(120) among labels and for "VR2503-0007" in accessible names, and two
    // claims from here count as duplicates of each other.
    Claim claimOf(const PayeeProfile &payee, ClaimStatus status) const
    {
        // A new fixture claim each call, so two calls give two claims with distinct ids but equal
        // contents apart from what the caller changes.
        Claim claim = Fixtures::claim(payee, m_budget.id, status,
                                      {Fixtures::attachment(u"receipt.png"_s, "bytes")});
        claim.amount = Decimal(120);
        claim.category = u"Taxi"_s;
        claim.refNo = u"VR2503-0007"_s;
        return claim;
    }

    // Shows `window` at `size` with a reviewer's details of `claimID` over
    // it, the details active; null when they never became so.
    QPointer<ClaimDetails> reviewActive(UiTest::Stage &window, const QUuid &claimID,
                                        QSize size = QSize(1180, 820))
    {
        // The window is sized before it shows, so the sheet is laid out for that size. 980x700 is
        // the narrow case where the body scrolls.
        window.resize(size);
        window.showActive();
        // The options here are reviewer, not read-only, and the third flag off, which gives a
        // submitted claim its review controls.
        QPointer<ClaimDetails> details =
            ClaimDetails::present(m_store.get(), claimID, {true, false, false}, &window);
        // qWaitFor returns false on timeout, and the helper then gives back null. The caller's
        // QVERIFY(details) fails instead of working on a sheet that never showed.
        if (!QTest::qWaitFor([&] { return details && details->isVisible(); }))
            return nullptr;
        // Activation is asked for and then awaited, so that focus and keyboard checks do not run
        // against a window the platform left inactive.
        QApplication::setActiveWindow(details);
        if (!QTest::qWaitFor([&] { return details && details->isActiveWindow(); }))
            return nullptr;
        return details;
    }

    // Presses the details' "修改并补件" as `press` does, then "重新提交" in
    // the composer that opens, and waits for the composer to close.
    void resubmitThroughTheComposer(ClaimDetails *details,
                                    const std::function<void(AppButton *)> &press)
    {
        // A QVERIFY in this void helper only returns from the helper. Callers check
        // QTest::currentTestFailed() afterwards before they go on.
        AppButton *edit = details->actionButton(u"修改并补件"_s);
        QVERIFY(edit);
        // The caller decides how the button is pressed: by Space with keyboard focus, or by a
        // mouse click.
        press(edit);
        QPointer<ClaimComposer> composer;
        // The assignment sits inside the macro, so each retry looks for the composer again. The
        // extra parentheses mark the assignment as intended.
        QTRY_VERIFY((composer = openSheet<ClaimComposer>()));
        QVERIFY(QTest::qWaitForWindowActive(composer));
        AppButton *submit = nullptr;
        // The submit button is found by its text among all the composer's AppButtons; if several
        // matched, the last would be used.
        for (auto *button : composer->findChildren<AppButton *>()) {
            if (button->text() == u"重新提交"_s)
                submit = button;
        }
        QVERIFY(submit);
        QTest::mouseClick(submit, Qt::LeftButton);
        // The QPointer turns null only once the composer is deleted, so this waits for it to be
        // gone, not merely hidden.
        QTRY_VERIFY(!composer);
    }

    // Types `text` into the review note of `details`, focused first; the
    // note's editor, or null when it never took the focus.
    QWidget *typeNote(ClaimDetails *details, const QString &text)
    {
        // The editor inside the note field is what takes focus and receives keys, not the field
        // wrapper.
        QWidget *note = details->reviewControls()->noteField()->editor();
        note->setFocus();
        // Returning null when focus never arrives lets the caller fail, instead of typing into a
        // widget that would drop the keys.
        if (!QTest::qWaitFor([note] { return note->hasFocus(); }))
            return nullptr;
        QTest::keyClicks(note, text);
        return note;
    }

    void useProfile(const PayeeProfile &profile)
    {
        // Switches the profile the store acts for. The role-dependent action bars and permission
        // refusals in these tests follow from this choice.
        WorkspaceRecordWriter(*m_store).setProfile(profile);
    }

private slots:
    // Test-only settings keep stored preferences from other runs, or from the app, out of these
    // tests.
    void initTestCase() { TestSupport::useOwnSettings(u"tst_ClaimDetails"_s); }

    void init()
    {
        // Now is pinned at 850000000. Dates used below such as 849000000 and 849999999 lie before
        // it, so deadlines and payout transfers count as past.
        Clock::setNow(Date(850000000));
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        // A workspace file that failed to set up would make every later step meaningless, so init
        // stops here.
        QVERIFY(m_file->isValid());
        m_reviewer = Fixtures::person(u"reviewer"_s);
        m_reviewer.firstName = u"Rita"_s;
        m_member = Fixtures::person(u"member"_s);
        m_member.firstName = u"Mei"_s;
        m_member.lastName = u"Chan"_s;
        m_budget = Fixtures::budget(u"Software"_s);
        // Only the reviewer administers and only the member belongs. Tests drop the administrators
        // from a copy to model a reviewer of another budget.
        m_budget.administratorIDs = {m_reviewer.accountID};
        m_budget.memberIDs = {m_member.accountID};
        m_budget.memberLimits = {Fixtures::memberLimit(u"member"_s, 800)};
        // The store starts with the member as profile and the budget. Claims are absent until each
        // test writes its own.
        m_store = m_file->openGuestStore();
        WorkspaceRecordWriter(*m_store).setProfile(m_member);
        WorkspaceRecordWriter(*m_store).setBudgets({m_budget});
    }

    void cleanup()
    {
        // Sheets are deleted first because they were given m_store. The store goes next and the
        // file last; the clock and appearance are put back for the next test.
        closeAllSheets();
        m_store.reset();
        m_file.reset();
        Clock::setNow(std::nullopt);
        Appearance::setOverride(std::nullopt);
    }

    void actionBarByRoleAndStatus_data()
    {
        // isAdmin picks the profile and the reviewer option. readOnly is passed as the second
        // option. batch names the budget state, and administers says whether the reviewer stays an
        // administrator.
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<bool>("administers");
        QTest::addColumn<QString>("expected");

        using enum ClaimStatus;
        // "open" leaves the budget as init made it; "reported", "transferred" and "deleted" alter
        // or remove it in the test below.
        const QString open = u"open"_s;
        QTest::newRow("claimant draft")
            << false << false << draft << open << false << u"删除报销单 | 关闭 继续编辑"_s;
        QTest::newRow("claimant submitted")
            << false << false << submitted << open << false << u"删除报销单 撤回申请 | 关闭"_s;
        QTest::newRow("claimant changes requested")
            << false << false << changesRequested << open << false
            << u"删除报销单 撤回申请 | 关闭 修改并补件"_s;
        QTest::newRow("claimant rejected")
            << false << false << rejected << open << false << u"删除报销单 | 关闭 复制为新报销单"_s;
        QTest::newRow("claimant approved")
            << false << false << approved << open << false << u"删除报销单 | 关闭"_s;
        // Reported batch: the approved claim's delete button stays but is disabled, and its
        // tooltip must equal reportedBlocker.
        QTest::newRow("claimant approved, batch reported: deletion blocked")
            << false << false << approved << u"reported"_s << false << u"!删除报销单 | 关闭"_s;
        // With the budget gone no batch rule applies, so deleting an approved claim is offered
        // again.
        QTest::newRow("claimant approved, budget deleted: deletion offered")
            << false << false << approved << u"deleted"_s << false << u"删除报销单 | 关闭"_s;
        // In a transferred batch the claimant gets no delete button at all, only close past the
        // gap.
        QTest::newRow("claimant approved, batch in payout: no deletion")
            << false << false << approved << u"transferred"_s << false << u"| 关闭"_s;
        QTest::newRow("read-only")
            << false << true << changesRequested << open << false << u"| 关闭"_s;
        QTest::newRow("reviewer submitted")
            << true << false << submitted << open << true << u"| 修改单据 关闭"_s;
        // A reviewer sees reject and approve for a claim sent back, before the gap, and edit and
        // close after it.
        QTest::newRow("reviewer changes requested")
            << true << false << changesRequested << open << true << u"拒绝 通过 | 修改单据 关闭"_s;
        QTest::newRow("reviewer approved")
            << true << false << approved << open << true << u"退回修改 | 修改单据 关闭"_s;
        // Both the send-back and the edit buttons stay but are disabled; their tooltips are
        // checked against the matching blocker below.
        QTest::newRow("reviewer approved, batch reported")
            << true << false << approved << u"reported"_s << true
            << u"!退回修改 | !修改单据 关闭"_s;
        QTest::newRow("reviewer approved, batch in payout")
            << true << false << approved << u"transferred"_s << true
            << u"!退回修改 | !修改单据 关闭"_s;
        // With the administrators cleared the reviewer is treated as an outsider and sees only
        // close.
        QTest::newRow("reviewer of another budget")
            << true << false << approved << open << false << u"| 关闭"_s;
        QTest::newRow("reviewer, budget deleted")
            << true << false << changesRequested << u"deleted"_s << true << u"| 关闭"_s;
        QTest::newRow("reviewer read-only")
            << true << true << approved << open << true << u"| 关闭"_s;
    }

    void actionBarByRoleAndStatus()
    {
        QFETCH(bool, isAdmin);
        QFETCH(bool, readOnly);
        QFETCH(ClaimStatus, status);
        QFETCH(QString, batch);
        QFETCH(bool, administers);
        QFETCH(QString, expected);

        // A copy of the budget is altered, so m_budget stays as init made it for the next data
        // row.
        Budget budget = m_budget;
        // A default-constructed BatchReport is enough to mark the batch as reported.
        if (batch == u"reported"_s)
            budget.report = BatchReport();
        // Any transfer date before the pinned now counts as transferred to payout.
        if (batch == u"transferred"_s)
            budget.transferredToPayoutAt = Date(849000000);
        if (!administers)
            budget.administratorIDs.clear();
        // "deleted" writes an empty budget list, so the claim points at a budget the store no
        // longer has.
        WorkspaceRecordWriter(*m_store).setBudgets(batch == u"deleted"_s ? QList<Budget>{}
                                                                         : QList<Budget>{budget});
        useProfile(isAdmin ? m_reviewer : m_member);
        // The claim always belongs to the member; only the viewer changes between rows.
        const Claim claim = claimOf(m_member, status);
        WorkspaceRecordWriter(*m_store).setClaims({claim});

        const ClaimDetailsOptions options{isAdmin, readOnly, false};
        // The last argument is the busy flag, off here; busyDisablesEveryButton passes it on.
        const QList<ClaimDetailsAction> actions =
            claimDetailsActions(*m_store, claim, options, false);
        QCOMPARE(describeActions(actions), expected);
        // Only disabled buttons carry a blocker tooltip, so enabled ones are not checked.
        for (const ClaimDetailsAction &action : actions) {
            if (batch == u"reported"_s && !action.enabled)
                QCOMPARE(action.tooltip, reportedBlocker);
            if (batch == u"transferred"_s && !action.enabled)
                QCOMPARE(action.tooltip, transferredBlocker);
        }

        // The sheet shows the same buttons, and the review panel only for a
        // submitted claim opened by a reviewer.
        ClaimDetails details(m_store.get(), claim.id, options);
        // Only the count is compared, so the sheet builds one button per computed action. The
        // titles are checked through the function above.
        QCOMPARE(details.actionButtons().size(), actions.size());
        QCOMPARE(details.reviewControls() != nullptr,
                 isAdmin && !readOnly && status == ClaimStatus::submitted);
    }

    void busyDisablesEveryButton()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::changesRequested);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        // Busy turns off every decision and edit button, but close stays enabled so the sheet can
        // still be left.
        QCOMPARE(describeActions(claimDetailsActions(*m_store, claim, {true, false, false}, true)),
                 u"!拒绝 !通过 | !修改单据 关闭"_s);
    }

    void missingClaimShowsOnlyClose()
    {
        // A fresh random id is never in the store, so the sheet has no claim to show.
        ClaimDetails details(m_store.get(), QUuid::createUuid(), {});
        QCOMPARE(details.actionButtons().size(), 1);
        QCOMPARE(details.actionButtons().first()->text(), u"关闭"_s);
        // Either the found accessible name or a ContentUnavailableView counts as the missing-claim
        // state.
        QVERIFY(UiTest::findByAccessibleName(&details, u"找不到报销单"_s) ||
                details.findChild<ContentUnavailableView *>());
    }

    void withdrawalWarnsOncePastTheEnd()
    {
        const Claim claim = claimOf(m_member, ClaimStatus::changesRequested);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        // The message for a claim that can still be resubmitted after withdrawal.
        const QString open = u"撤回后报销单变回草稿，可以修改后重新提交；占用的额度会释放。"_s;
        const QString late =
            u"已过提交截止时间。撤回后报销单变回草稿，将无法再次提交；占用的额度会释放。"_s;
        // The budget as init made it has no past deadline and no early end, so the ordinary
        // message applies.
        QCOMPARE(claimWithdrawalMessage(*m_store, claim.id), open);
        Budget ended = m_budget;
        // Ended early before now: the late message applies even though no deadline is set.
        ended.endedEarlyAt = Date(849000000);
        WorkspaceRecordWriter(*m_store).setBudgets({ended});
        QCOMPARE(claimWithdrawalMessage(*m_store, claim.id), late);
        Budget past = m_budget;
        // A deadline one unit before the pinned now (850000000) is already past, which gives the
        // late message.
        past.deadline = Date(849999999);
        WorkspaceRecordWriter(*m_store).setBudgets({past});
        QCOMPARE(claimWithdrawalMessage(*m_store, claim.id), late);
        // Without any budget there is no deadline to miss, so the ordinary message comes back.
        WorkspaceRecordWriter(*m_store).setBudgets({});
        QCOMPARE(claimWithdrawalMessage(*m_store, claim.id), open);
    }

    void withdrawingKeepsTheSheetOpenOnTheDraft()
    {
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        window.showActive();
        QPointer<ClaimDetails> details =
            ClaimDetails::present(m_store.get(), claim.id, {}, &window);
        // The claimant's withdraw button opens a destructive confirmation sheet, which run() then
        // confirms.
        details->actionButton(u"撤回申请"_s)->click();
        DestructiveConfirmationSheet *confirm = openSheet<DestructiveConfirmationSheet>();
        QVERIFY(confirm);
        confirm->run();
        // The sheet follows the store: once the status turns to draft, the same sheet stays open
        // and offers continue editing in place of withdraw.
        QTRY_COMPARE(details->currentClaim()->status, ClaimStatus::draft);
        QVERIFY(details);
        QVERIFY(details->isVisible());
        QVERIFY(details->actionButton(u"继续编辑"_s));
    }

    void deletingClosesBothSheets()
    {
        const Claim claim = claimOf(m_member, ClaimStatus::draft);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        window.showActive();
        QPointer<ClaimDetails> details =
            ClaimDetails::present(m_store.get(), claim.id, {}, &window);
        // presentDeletion() hands back the confirmation sheet it opened, so the test can run it
        // directly.
        DestructiveConfirmationSheet *confirm = details->presentDeletion();
        QVERIFY(confirm);
        QVERIFY(UiTest::findByAccessibleName(confirm, u"删除报销单"_s));
        confirm->run();
        // Once the store has no claim left, the details close too, either deleted or hidden.
        QTRY_VERIFY(m_store->claims().isEmpty());
        QTRY_VERIFY(!details || !details->isVisible());
    }

    void deletingAnApprovedClaimOfAReportedBatchIsRefused()
    {
        Budget reported = m_budget;
        reported.report = BatchReport();
        WorkspaceRecordWriter(*m_store).setBudgets({reported});
        const Claim claim = claimOf(m_member, ClaimStatus::approved);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        // The default options open the sheet as the claimant, without review or read-only mode.
        ClaimDetails details(m_store.get(), claim.id, {});
        QVERIFY(!details.actionButton(u"删除报销单"_s)->isEnabled());
        // Calling the delete task directly, past the disabled button, must still be refused with
        // the same blocker, and the store keeps its one claim.
        QCOMPARE(TestSupport::await(details.deleteTask()), std::optional(reportedBlocker));
        QCOMPARE(m_store->claims().size(), 1);
    }

    void deletionRefusalsNameTheirReason_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("reason"); // empty: deleted
        // A null reason means deletion goes through: an approved claim whose budget is gone may be
        // deleted.
        QTest::newRow("approved, budget deleted") << u"no budget"_s << QString();
        QTest::newRow("another member's claim") << u"not mine"_s << notOwnText;
        QTest::newRow("claim gone") << u"gone"_s << goneText;
    }

    void deletionRefusalsNameTheirReason()
    {
        QFETCH(QString, situation);
        QFETCH(QString, reason);
        // The "not mine" claim belongs to the reviewer while the profile stays the member from
        // init. "no budget" uses an approved claim, the others a draft.
        Claim claim =
            claimOf(situation == u"not mine"_s ? m_reviewer : m_member,
                    situation == u"no budget"_s ? ClaimStatus::approved : ClaimStatus::draft);
        if (situation == u"no budget"_s)
            WorkspaceRecordWriter(*m_store).setBudgets({});
        // For "gone" no claim is written, but the sheet and the task still get its id.
        WorkspaceRecordWriter(*m_store).setClaims(situation == u"gone"_s ? QList<Claim>{}
                                                                         : QList<Claim>{claim});
        ClaimDetails details(m_store.get(), claim.id, {});
        if (situation == u"not mine"_s) {
            // Shown as the store's guard allows, but it cannot succeed.
            AppButton *remove = details.actionButton(u"删除报销单"_s);
            QVERIFY(remove);
            QVERIFY(!remove->isEnabled());
            QCOMPARE(toolTipAsShown(remove->toolTip()), notOwnText);
        }
        // deleteTask() resolves to nullopt on success. value_or maps that to an empty string so
        // success and refusal compare in one line.
        const std::optional<QString> result = TestSupport::await(details.deleteTask());
        QCOMPARE(result.value_or(QString()), reason);
        // For "gone" the store was empty from the start; only the other person's claim must
        // remain.
        QCOMPARE(m_store->claims().isEmpty(), situation != u"not mine"_s);
    }

    void aVanishedClaimClosesItsDeletionConfirmation()
    {
        const Claim claim = claimOf(m_member, ClaimStatus::draft);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        window.showActive();
        QPointer<ClaimDetails> details =
            ClaimDetails::present(m_store.get(), claim.id, {}, &window);
        // A QPointer, because the confirmation is expected to delete itself when the claim
        // disappears.
        QPointer<DestructiveConfirmationSheet> confirm = details->presentDeletion();
        QVERIFY(confirm);
        QTRY_VERIFY(confirm->isVisible());
        // Deleted on another device; the refresh brings the change in.
        WorkspaceRecordWriter(*m_store).setClaims({});
        // The confirmation closes itself once its claim is gone, without anyone pressing it.
        QTRY_VERIFY(!confirm || !confirm->isVisible());
        QVERIFY(details);
        QVERIFY(details->actionButton(u"关闭"_s));
        // With no claim left, presentDeletion() opens nothing and returns null; the details
        // themselves stay open, showing close.
        QVERIFY(!details->presentDeletion());
    }

    void composerButtonsOpenTheComposer_data()
    {
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<QString>("button");
        // The role is kept as an int because the data column stores it that way; both sides are
        // cast before they are compared.
        QTest::addColumn<int>("role");
        QTest::newRow("continue a draft")
            << ClaimStatus::draft << u"继续编辑"_s << int(ClaimComposerRole::editing);
        QTest::newRow("resubmit") << ClaimStatus::changesRequested << u"修改并补件"_s
                                  << int(ClaimComposerRole::editing);
        QTest::newRow("copy a rejected claim")
            << ClaimStatus::rejected << u"复制为新报销单"_s << int(ClaimComposerRole::copying);
    }

    void composerButtonsOpenTheComposer()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(QString, button);
        QFETCH(int, role);
        const Claim claim = claimOf(m_member, status);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        ClaimDetails details(m_store.get(), claim.id, {});
        // composerOpened carries the role, the claim and the composer it opened, in that order;
        // each is checked below.
        QSignalSpy opened(&details, &ClaimDetails::composerOpened);
        details.actionButton(button)->click();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(int(opened.at(0).at(0).value<ClaimComposerRole>()), role);
        QCOMPARE(opened.at(0).at(1).value<Claim>(), claim);
        QCOMPARE(openComposers().size(), 1);
        // The composer reported by the signal must be the one composer open, so no second composer
        // was created alongside it.
        QCOMPARE(opened.at(0).at(2).value<ClaimComposer *>(), openComposers().first());
        // The rejected claim itself is not changed.
        QCOMPARE(m_store->claims(), QList<Claim>{claim});
    }

    // Every screen that opens a claim's details, and the inbox's own pane,
    // opens exactly one composer for one press; a reviewer's correction
    // saved there stays.
    void oneComposerFromEveryCreator_data()
    {
        // creator selects which screen opens the claim; reviewer picks the profile; button is
        // pressed in the details sheet that screen opens.
        QTest::addColumn<QString>("creator");
        QTest::addColumn<bool>("reviewer");
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<QString>("button");
        using enum ClaimStatus;
        QTest::newRow("my budget's claims")
            << u"myBudget"_s << false << changesRequested << u"修改并补件"_s;
        QTest::newRow("my budget's claims, copy")
            << u"myBudget"_s << false << rejected << u"复制为新报销单"_s;
        QTest::newRow("my payouts") << u"payouts"_s << false << draft << u"继续编辑"_s;
        QTest::newRow("inbox, narrow")
            << u"inboxNarrow"_s << true << changesRequested << u"修改单据"_s;
        QTest::newRow("inbox, narrow, submitted")
            << u"inboxNarrow"_s << true << submitted << u"修改单据"_s;
        QTest::newRow("inbox, wide") << u"inboxWide"_s << true << changesRequested << u"修改单据"_s;
        QTest::newRow("claim ledger") << u"ledger"_s << true << approved << u"修改单据"_s;
    }

    void oneComposerFromEveryCreator()
    {
        QFETCH(QString, creator);
        QFETCH(bool, reviewer);
        QFETCH(ClaimStatus, status);
        QFETCH(QString, button);
        // Each row writes one claim of the given status; the store starts with none.
        Claim claim = claimOf(m_member, status);
        // Complete as it stands, so that the correction can be saved.
        claim.paidWithAppleGiftCard = true;
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        // Claimant rows act as the member and reviewer rows as the budget's administrator; only
        // reviewer rows go on to save a correction.
        useProfile(reviewer ? m_reviewer : m_member);

        UiTest::Stage stage;
        auto *layout = new QVBoxLayout(&stage);
        layout->setContentsMargins(0, 0, 0, 0);
        stage.resize(creator == u"inboxNarrow"_s ? 780 : 1280, 860);
        if (creator == u"myBudget"_s) {
            // The composer request callback does nothing here. The one composer counted later must
            // therefore come from the details sheet the row opens.
            auto *screen = new MyBudgetClaims(
                m_store.get(), m_budget.id, [](const ComposerRequest &) {}, u"返回"_s, [] {},
                &stage);
            layout->addWidget(screen);
            stage.showActive();
            screen->tapRow(claim);
        } else if (creator == u"payouts"_s || creator == u"ledger"_s) {
            // The page factory returns an unparented widget, so it is reparented to the stage,
            // which then owns it.
            QWidget *screen = PageScreens::makeColumnScreen(
                creator == u"payouts"_s ? WorkspacePage::payouts : WorkspacePage::claimLedger,
                m_store.get());
            screen->setParent(&stage);
            layout->addWidget(screen);
            stage.showActive();
            // The screen's own signal is emitted as if a row had been chosen, which makes that
            // screen present the claim's details.
            if (auto *payouts = qobject_cast<MyPayoutsScreen *>(screen))
                emit payouts->openClaimRequested(claim.id);
            else
                emit qobject_cast<ClaimLedgerScreen *>(screen)->openClaimRequested(claim.id);
        } else {
            auto *inbox = new ApprovalInbox(m_store.get(), &stage);
            layout->addWidget(inbox);
            stage.showActive();
            // A submitted claim sits in the review queue and a claim sent back in the changes
            // queue; the queue has to match for the claim to be listed.
            inbox->setQueue(status == ClaimStatus::submitted ? ApprovalQueue::review
                                                             : ApprovalQueue::changes);
            QTRY_COMPARE(inbox->isWide(), creator == u"inboxWide"_s);
            // Wide: the edit button sits in the inbox's own pane, so no details sheet takes part
            // in this row.
            if (inbox->isWide()) {
                QVERIFY(inbox->reviewPane() && inbox->reviewPane()->changesControls());
                inbox->reviewPane()->changesControls()->editButton()->click();
            } else {
                // Narrow: activating the first row opens the details sheet that the next block
                // presses.
                inbox->rowView()->activateRow(0);
            }
        }
        // Every creator but the wide inbox goes through a details sheet and its button.
        if (creator != u"inboxWide"_s) {
            ClaimDetails *details = openSheet<ClaimDetails>();
            QVERIFY(details);
            QVERIFY(details->actionButton(button));
            details->actionButton(button)->click();
        }
        // Waits for exactly one composer; two would mean both the screen and the sheet opened one.
        QTRY_COMPARE(openComposers().size(), 1);
        const QList<ClaimComposer *> composers = openComposers();
        // Claimant rows end once the composer is counted; only reviewer corrections are saved.
        if (!reviewer)
            return;

        // The correction is saved once and nothing writes the old amount back.
        QVERIFY(composers.first()->isAdminEdit());
        // 150 replaces the 120 that claimOf set, so a later write of the old amount would show up
        // below.
        composers.first()->setAmount(u"150"_s);
        composers.first()->submit(false);
        QTRY_VERIFY(openComposers().isEmpty());
        QCOMPARE(m_store->claims().first().amount, Decimal(150));
        // Closing every sheet and then waiting for the store to go idle catches any sheet that
        // saves its own stale copy on close. The amount must still be 150.
        closeAllSheets();
        QVERIFY(TestSupport::waitForStoreIdle(*m_store));
        QCOMPARE(m_store->claims().first().amount, Decimal(150));
    }

    void payoutNoticeNamesBatchAmountAndPayee()
    {
        Budget transferred = m_budget;
        // The batch name is what the notice quotes, so it is set apart from the fixture's.
        transferred.name = u"Software · March"_s;
        transferred.transferredToPayoutAt = Date(849000000);
        Budget other = Fixtures::budget(u"Travel"_s);
        // A second transferred budget lets the notice for several claims list two batch names.
        other.transferredToPayoutAt = Date(849000000);
        WorkspaceRecordWriter(*m_store).setBudgets({transferred, other});
        const Claim one = claimOf(m_member, ClaimStatus::submitted);
        Claim two = claimOf(m_member, ClaimStatus::submitted);
        two.budgetID = other.id;
        Claim open = claimOf(m_member, ClaimStatus::submitted);
        // A budget id the store lacks stands for a claim outside any transferred batch.
        open.budgetID = QUuid::createUuid();
        WorkspaceRecordWriter(*m_store).setClaims({one, two, open});
        // A claim with no transferred batch gives no notice at all.
        QCOMPARE(PayoutFigures::payoutApprovalNotice(*m_store, {open.id}), std::nullopt);
        // For one claim the notice names its batch, its amount (formatHKD(120)) and the payee's
        // full name.
        QCOMPARE(PayoutFigures::payoutApprovalNotice(*m_store, {one.id}),
                 std::optional(u"Software · March 已转入待发放。通过后，这张报销单的 "_s +
                               formatHKD(Decimal(120)) +
                               u" 会计入 Mei Chan 的应发金额，出现在“发放管理”中。"_s));
        // For three claims only the two in transferred batches count: 120 + 120 = 240. Both batch
        // names are listed and the third claim is left out.
        QCOMPARE(PayoutFigures::payoutApprovalNotice(*m_store, {one.id, two.id, open.id}),
                 std::optional(
                     u"其中 2 张属于已转入待发放的批次（Software · March、Travel）。通过后共 "_s +
                     formatHKD(Decimal(240)) + u" 会计入成员的应发金额，出现在“发放管理”中。"_s));
    }

    void approvingInAPayoutBatchAsksFirst_data()
    {
        QTest::addColumn<bool>("fromActionBar");
        // A submitted claim approved through the review controls.
        QTest::newRow("review controls") << false;
        // A claim sent back, approved through the action bar's approve button.
        QTest::newRow("action bar, claim sent back") << true;
    }

    void approvingInAPayoutBatchAsksFirst()
    {
        QFETCH(bool, fromActionBar);
        Budget transferred = m_budget;
        transferred.transferredToPayoutAt = Date(849000000);
        WorkspaceRecordWriter(*m_store).setBudgets({transferred});
        useProfile(m_reviewer);
        const ClaimStatus before =
            fromActionBar ? ClaimStatus::changesRequested : ClaimStatus::submitted;
        const Claim claim = claimOf(m_member, before);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        window.showActive();
        QPointer<ClaimDetails> details =
            ClaimDetails::present(m_store.get(), claim.id, {true, false, true}, &window);
        // The note is set before approving so the test can check that cancelling keeps it.
        details->setNote(u"checked"_s);
        // Both routes must raise the same payout alert before anything is written.
        const auto approve = [&] {
            if (fromActionBar)
                details->actionButton(u"通过"_s)->click();
            else
                details->decide(ClaimStatus::approved);
        };
        approve();
        AppAlert *alert = openSheet<AppAlert>();
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"本单会计入发放"_s);
        // The approving button stands first, 取消 after it.
        const QList<AppButton *> buttons = alert->buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), u"通过并计入发放"_s);
        QCOMPARE(buttons.at(1)->text(), u"取消"_s);
        // The approving button's right edge lies left of the cancel button's left edge, so they
        // are set in that order on screen.
        QVERIFY(buttons.at(0)->geometry().right() < buttons.at(1)->geometry().left());
        // Cancelling leaves the status as it was, keeps the note and clears the busy state, so the
        // reviewer can try again.
        QVERIFY(alert->press(u"取消"_s));
        QCOMPARE(m_store->claims().first().status, before);
        QCOMPARE(details->note(), u"checked"_s);
        QVERIFY(!details->isBusy());

        // The second attempt raises a new alert; confirming it is what writes the approval.
        approve();
        alert = openSheet<AppAlert>();
        QVERIFY(alert);
        QVERIFY(alert->press(u"通过并计入发放"_s));
        QTRY_COMPARE(m_store->claims().first().status, ClaimStatus::approved);
        // Closed after the decision, as the approval inbox asks.
        QTRY_VERIFY(!details || !details->isVisible());
    }

    void ctrlReturnApprovesFromTheNoteField()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        window.showActive();
        QPointer<ClaimDetails> details =
            ClaimDetails::present(m_store.get(), claim.id, {true, false, false}, &window);
        QTRY_VERIFY(details->isVisible());
        // Activation is asked for and awaited so the key presses below reach the note editor.
        QApplication::setActiveWindow(details);
        QTRY_VERIFY(details->isActiveWindow());
        QWidget *note = typeNote(details, u"Looks right"_s);
        QVERIFY(note);
        // Ctrl+Return in the note editor approves without leaving the field.
        QTest::keyClick(note, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(m_store->claims().first().status, ClaimStatus::approved);
        // The note typed went with the decision.
        QCOMPARE(m_store->claims().first().reviewNote, u"Looks right"_s);
    }

    // A reviewer reads the claim from its top: the review note, the one
    // field and the last thing on the sheet, neither pulls the sheet down nor
    // takes the keyboard before the claim is read.
    void reviewerOpensTheDetailsAtTheirTop()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        // The narrow size, where the sheet's body would scroll if anything pulled it down.
        const QPointer<ClaimDetails> details = reviewActive(window, claim.id, QSize(980, 700));
        QVERIFY(details);
        QWidget *note = details->reviewControls()->noteField()->editor();
        // The note field must not take focus on opening, even though it is the only text field.
        QVERIFY(!note->hasFocus());
        auto *summary = details->findChild<ClaimSummaryPanel *>();
        QVERIFY(summary);
        const QPoint top = summary->mapTo(details.data(), QPoint(0, 0));
        // A negative y would mean the summary was scrolled or pushed above the sheet's top; the
        // value is printed on failure.
        QVERIFY2(top.y() >= 0, qPrintable(QString::number(top.y())));
        // Every scroll area, not only the first, must sit at the top.
        for (QScrollArea *area : details->findChildren<QScrollArea *>())
            QCOMPARE(area->verticalScrollBar()->value(), 0);
    }

    // The sheet opens at its top, the keyboard on its first control: a
    // screen reader starts with the claim, not with its attachments.
    void detailsOpenOnTheirFirstControl()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        const QPointer<ClaimDetails> details = reviewActive(window, claim.id);
        QVERIFY(details);
        // tabStopsInReadingOrder gives the stops in the order the sheet is read; the first is
        // where focus must land.
        const QList<QWidget *> stops = tabStopsInReadingOrder(details);
        QVERIFY(!stops.isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), stops.first());
        // The first stop is the copy button for the reference number set in claimOf, not an
        // attachment.
        QCOMPARE(UiTest::accessibleNameOf(stops.first()), u"复制单据编号 VR2503-0007"_s);
    }

    // Tab goes round the whole sheet in reading order, both ways, whether
    // the sheet fits its window or its body scrolls in a narrow one.
    void tabGoesRoundTheWholeSheet_data()
    {
        QTest::addColumn<QSize>("windowSize");
        // At 1180x820 the sheet fits; at 980x700 its body scrolls, and tabbing has to reach stops
        // below the fold.
        QTest::newRow("wide") << QSize(1180, 820);
        QTest::newRow("narrow") << QSize(980, 700);
    }

    void tabGoesRoundTheWholeSheet()
    {
        QFETCH(QSize, windowSize);
        useProfile(m_reviewer);
        Claim claim = claimOf(m_member, ClaimStatus::submitted);
        // A second attachment adds a preview stop that has to be reached by Tab.
        claim.attachments.append(Fixtures::attachment(u"statement.pdf"_s, "pdf"));
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        const QPointer<ClaimDetails> details = reviewActive(window, claim.id, windowSize);
        QVERIFY(details);
        // A note makes every review button a stop.
        details->setNote(u"Checked"_s);
        // Laid out again after the note enabled the review buttons, so they are counted among the
        // stops.
        UiTest::layOut();
        const QList<QWidget *> stops = tabStopsInReadingOrder(details);
        QStringList names;
        for (QWidget *stop : stops)
            names.append(UiTest::accessibleNameOf(stop));
        // At least eight stops are expected; the names are printed when there are fewer.
        QVERIFY2(names.size() >= 8, qPrintable(names.join(u", "_s)));
        QCOMPARE(names.first(), u"复制单据编号 VR2503-0007"_s);
        QVERIFY2(names.contains(u"预览 statement.pdf"_s), qPrintable(names.join(u", "_s)));
        QCOMPARE(names.last(), u"关闭"_s);
        QTRY_COMPARE(QApplication::focusWidget(), stops.first());
        // i runs to stops.size() so the last Tab wraps: with 8 stops, the 8th Tab from "关闭" gives
        // index 8 % 8 = 0, the first stop.
        for (qsizetype i = 1; i <= stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()),
                     names.at(i % stops.size()));
        }
        // After the forward round focus is back on the first stop, so the first Backtab must wrap
        // to the last (index size - 1) and then walk down to 0.
        for (qsizetype i = stops.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), names.at(i));
        }
    }

    // Another administrator changes the member's limit while the reviewer
    // types: the sheet redraws, and the note, its cursor and the keyboard
    // stay in the field.
    void aRedrawKeepsTheNoteAndTheKeyboardInTheField()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        const QPointer<ClaimDetails> details = reviewActive(window, claim.id);
        QVERIFY(details);
        QPointer<QWidget> note = details->reviewControls()->noteField()->editor();
        // TabFocusReason gives focus as the keyboard would.
        note->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(note->hasFocus());
        // The 16-character note is typed, then seven Left presses put the cursor at 16 - 7 = 9,
        // just before "receipt".
        QTest::keyClicks(note, u"Need the receipt"_s);
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(note, Qt::Key_Left);

        Budget changed = m_budget;
        changed.memberLimits = {Fixtures::memberLimit(u"member"_s, 900)};
        // A new member limit (900 instead of 800) is a store change that makes the sheet rebuild
        // its panels.
        WorkspaceRecordWriter(*m_store).setBudgets({changed});
        // Redrawn: the field is a new one.
        QTRY_VERIFY(!note);
        // The rebuilt editor is a QPlainTextEdit, which gives access to its cursor.
        auto *editor =
            qobject_cast<QPlainTextEdit *>(details->reviewControls()->noteField()->editor());
        QVERIFY(editor);
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(editor->toPlainText(), u"Need the receipt"_s);
        // The cursor is back at 9 with nothing selected, so typing goes on where it stopped.
        QCOMPARE(editor->textCursor().position(), 9);
        QVERIFY(!editor->textCursor().hasSelection());
        // "new " inserted at position 9 gives "Need the new receipt", which must also be what the
        // sheet reports as its note.
        QTest::keyClicks(editor, u"new "_s);
        QCOMPARE(details->note(), u"Need the new receipt"_s);
    }

    // The details follow what stands around the claim, as their panels show
    // it: the payee renaming themselves, the claim's group renamed.
    void detailsFollowWhatStandsAroundTheClaim_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("payee renamed") << u"payee"_s << u"May Chan"_s;
        QTest::newRow("group renamed") << u"group"_s << u"Team B"_s;
    }
    void detailsFollowWhatStandsAroundTheClaim()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        useProfile(m_reviewer);
        // The member is written to the members list so that renaming them there is a change the
        // sheet can follow.
        WorkspaceRecordWriter(*m_store).setMembers({m_member});
        BudgetGroup group;
        group.name = u"Team A"_s;
        // The group holds the one budget, so its name belongs to this claim's details.
        group.budgetIDs = {m_budget.id};
        WorkspaceRecordWriter(*m_store).setGroups({group});
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        const QPointer<ClaimDetails> details = reviewActive(window, claim.id);
        QVERIFY(details);
        // Gathers the accessible names of every part visible within the sheet; this is what the
        // panels tell a reader.
        const auto told = [&] {
            QStringList names;
            for (QWidget *part : details->findChildren<QWidget *>()) {
                if (part->isVisibleTo(details))
                    names.append(UiTest::accessibleNameOf(part));
            }
            return names;
        };
        // Before the change the expected name appears nowhere, so finding it later proves the
        // change was followed.
        QVERIFY(told().filter(expected).isEmpty());
        if (change == u"payee"_s) {
            PayeeProfile renamed = m_member;
            // Only the first name changes; the expected full name combines the new first name with
            // the kept last name.
            renamed.firstName = u"May"_s;
            WorkspaceRecordWriter(*m_store).setMembers({renamed});
        } else {
            group.name = u"Team B"_s;
            WorkspaceRecordWriter(*m_store).setGroups({group});
        }
        // Retried until the redraw has happened; on failure every gathered name is printed.
        QTRY_VERIFY2(!told().filter(expected).isEmpty(), qPrintable(told().join(u'|')));
    }

    // A decision the store refuses, asked for with Space, leaves the
    // keyboard on the button that asked and the note as typed: the next
    // Space asks again instead of closing the sheet.
    void aRefusedDecisionKeepsItsButtonAndTheNote()
    {
        Budget foreign = m_budget;
        // The reviewer no longer administers the budget, yet still opens the claim with review
        // controls; the store is what refuses.
        foreign.administratorIDs.clear();
        WorkspaceRecordWriter(*m_store).setBudgets({foreign});
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        const QPointer<ClaimDetails> details = reviewActive(window, claim.id);
        QVERIFY(details);
        QWidget *note = typeNote(details, u"Missing receipt"_s);
        QVERIFY(note);
        QPointer<AppButton> sendBack = details->reviewControls()->sendBackButton();
        // Focus is given through a Tab so the button shows its focus ring, which is checked after
        // the refusal.
        UiTest::tabFocus(sendBack);
        // Space on the send-back button asks for the decision; the note typed above satisfies its
        // need for a note.
        QTest::keyClick(sendBack, Qt::Key_Space);
        // The refusal shows as a persistence error on the store.
        QTRY_VERIFY(m_store->persistenceError());
        QTRY_VERIFY(!details->isBusy());
        // Focus is checked by accessible name, so a rebuilt button with the same name also passes.
        QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), u"要求补件"_s);
        QVERIFY(showsFocusRing(QApplication::focusWidget()));
        QCOMPARE(details->reviewControls()->note(), u"Missing receipt"_s);
        QCOMPARE(details->note(), u"Missing receipt"_s);

        // The error is cleared so that the second refusal can be seen as new.
        m_store->setPersistenceError(std::nullopt);
        // The second Space goes to whatever holds focus; it must ask again, and the sheet stays
        // open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(m_store->persistenceError());
        QTRY_VERIFY(!details->isBusy());
        QVERIFY(details && details->isVisible());
        QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()), u"要求补件"_s);
    }

    // A redraw that takes the focused control away (the claim decided by
    // another reviewer) puts the keyboard on the top of the sheet, not on
    // "关闭" where the next Space would close it.
    void aControlThatGoesLeavesTheKeyboardAtTheTop()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        const QPointer<ClaimDetails> details = reviewActive(window, claim.id);
        QVERIFY(details);
        QWidget *note = typeNote(details, u"Looking"_s);
        QVERIFY(note);

        // The copy stands for another reviewer's approval, arriving as a store change.
        Claim decided = claim;
        decided.status = ClaimStatus::approved;
        WorkspaceRecordWriter(*m_store).setClaims({decided});
        // An approved claim has no review controls, so the focused note editor goes with them.
        QTRY_VERIFY(!details->reviewControls());
        // Focus moves to the first stop, the reference copy button, instead of falling to the
        // close button.
        QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()),
                     u"复制单据编号 VR2503-0007"_s);
    }

    void reviewerOfAnotherBudgetIsRefusedByTheStore()
    {
        Budget foreign = m_budget;
        foreign.administratorIDs.clear();
        WorkspaceRecordWriter(*m_store).setBudgets({foreign});
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        // Built as a plain widget and never shown; decide() is called on it directly.
        ClaimDetails details(m_store.get(), claim.id, {true, false, false});
        QVERIFY(details.reviewControls());
        // The note has to survive the refusal so the reviewer does not lose what they typed.
        details.setNote(u"keep me"_s);
        details.decide(ClaimStatus::approved);
        QTRY_VERIFY(!details.isBusy());
        // The store reports claimsChangedText and leaves the claim submitted.
        QCOMPARE(m_store->persistenceError(), std::optional(claimsChangedText));
        QCOMPARE(details.note(), u"keep me"_s);
        QCOMPARE(m_store->claims().first().status, ClaimStatus::submitted);
    }

    void blankReasonIsRefusedBeforeTheStore()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::approved);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        // The sheet deletes itself once it has closed.
        QPointer<ReasonDecisionSheet> sheet =
            new ReasonDecisionSheet(m_store.get(), claim, ReasonDecision::sendBack);
        // Spaces and a newline only: the reason counts as blank.
        sheet->setNote(u"  \n "_s);
        sheet->confirm();
        // The sheet's error and the field's error carry the same text.
        QCOMPARE(sheet->error(), u"请填写退回原因。"_s);
        QCOMPARE(sheet->reasonField()->error(), std::optional(u"请填写退回原因。"_s));
        QVERIFY(!sheet->isBusy());
        // A save revision of 0 shows nothing reached the store.
        QCOMPARE(m_store->saveRevision(), 0);

        // Leading spaces are trimmed before storing, as the reviewNote compared below shows.
        sheet->setNote(u"  Asked upstream"_s);
        QSignalSpy decided(sheet.data(), &ReasonDecisionSheet::decided);
        sheet->confirm();
        QTRY_COMPARE(decided.count(), 1);
        QCOMPARE(m_store->claims().first().status, ClaimStatus::changesRequested);
        QCOMPARE(m_store->claims().first().reviewNote, u"Asked upstream"_s);
    }

    void reasonSheetTexts()
    {
        // Only "sendBack" and "reject" map to reason decisions; "approve" needs no reason and maps
        // to nullopt.
        QCOMPARE(reasonDecisionFromText(u"sendBack"_s), std::optional(ReasonDecision::sendBack));
        QCOMPARE(reasonDecisionFromText(u"reject"_s), std::optional(ReasonDecision::reject));
        QCOMPARE(reasonDecisionFromText(u"approve"_s), std::nullopt);
        const Claim claim = claimOf(m_member, ClaimStatus::changesRequested);
        // The reject variant names its field "拒绝原因" and its confirm button "拒绝".
        ReasonDecisionSheet sheet(m_store.get(), claim, ReasonDecision::reject);
        QVERIFY(UiTest::findByAccessibleName(&sheet, u"拒绝原因"_s));
        QCOMPARE(sheet.footer()->confirmButton()->text(), u"拒绝"_s);
    }

    void reviewControlsNeedANoteToSendBackOrReject()
    {
        const Claim submitted = claimOf(m_member, ClaimStatus::submitted);
        // A note of only blanks leaves send-back and reject disabled; approve needs no note.
        ClaimReviewControls controls(submitted, u" \n "_s, false);
        QVERIFY(!controls.sendBackButton()->isEnabled());
        QVERIFY(!controls.rejectButton()->isEnabled());
        QVERIFY(controls.approveButton()->isEnabled());
        QSignalSpy decisions(&controls, &ClaimReviewControls::decisionRequested);
        controls.setNote(u"Missing receipt"_s);
        QVERIFY(controls.sendBackButton()->isEnabled());
        // Clicking send-back asks for changesRequested through decisionRequested, once.
        controls.sendBackButton()->click();
        QCOMPARE(decisions.count(), 1);
        QCOMPARE(decisions.at(0).at(0).value<ClaimStatus>(), ClaimStatus::changesRequested);
        // With the third argument true, the approve button reads "通过并下一张".
        QCOMPARE(ClaimReviewControls(submitted, QString(), true).approveButton()->text(),
                 u"通过并下一张"_s);

        // Each set of controls shows nothing for a claim in another state.
        QVERIFY(!ClaimReviewControls(claimOf(m_member, ClaimStatus::approved), QString(), false)
                     .noteField());
        // ChangesRequestedControls for a submitted claim have no note field either.
        QVERIFY(!ChangesRequestedControls(submitted, QString(), std::nullopt).noteField());
        Claim sentBack = claimOf(m_member, ClaimStatus::changesRequested);
        // Given a blocker, the controls for a claim sent back disable edit and reject but leave
        // approve enabled.
        ChangesRequestedControls waiting(sentBack, QString(), reportedBlocker);
        QVERIFY(!waiting.editButton()->isEnabled());
        QVERIFY(!waiting.rejectButton()->isEnabled());
        QVERIFY(waiting.approveButton()->isEnabled());
    }

    void panelsTexts()
    {
        Claim claim = claimOf(m_member, ClaimStatus::submitted);
        // A second claim from claimOf has the same payee and amount, and its title is quoted in
        // the warning.
        Claim twin = claimOf(m_member, ClaimStatus::approved);
        twin.title = u"Taxi home"_s;
        QCOMPARE(duplicateWarningText(claim, {twin}),
                 u"可能重复：Mei Chan 还有 1 张同一天、同金额的报销单（Taxi home）。"_s);

        ReviewRecord record;
        record.claim = claim;
        record.decision = ClaimStatus::approved;
        record.note = u"fine"_s;
        record.budgetName = u"Old name"_s;
        // ownApproved and ownLimit feed the frozen allowance figures; ownWaiting is left unset and
        // reads zero.
        record.ownApproved = Decimal(300);
        record.ownLimit = Decimal(800);
        // The shown claim takes its status and note from the record, not from the claim as stored.
        const Claim shown = shownClaim(claim, record);
        QCOMPARE(shown.status, ClaimStatus::approved);
        QCOMPARE(shown.reviewNote, u"fine"_s);
        // The budget name comes from the record, even though the store has the budget under
        // another name.
        QCOMPARE(detailBudgetName(*m_store, shown, record), u"Old name"_s);
        const AllowanceFigures frozen = frozenAllowanceFigures(record);
        // Without a group limit the frozen figures have no group part.
        QVERIFY(!frozen.group);
        QCOMPARE(frozen.ownWaiting, Decimal());
        record.groupLimit = Decimal(1000);
        // With a group limit a group part appears; its name is empty because the record gives
        // none.
        QCOMPARE(frozenAllowanceFigures(record).group->name, QString());

        // Paying this way adds the one attachment note that no card statement is needed.
        claim.paidWithAppleGiftCard = true;
        QCOMPARE(attachmentNotes(*m_store, claim),
                 QStringList{u"使用 Apple Gift Card 付款，无需信用卡账单。"_s});
    }

    // Short of room, the group's name is cut before the budget's, as long as
    // the budget's fits its kept width.
    void summaryHeaderKeepsTheBudgetNameBeforeTheGroup_data()
    {
        // 900 leaves room for both names; 480 and 380 force the long group name to be cut.
        QTest::addColumn<int>("width");
        QTest::newRow("roomy") << 900;
        QTest::newRow("review pane") << 480;
        QTest::newRow("narrow") << 380;
    }

    void summaryHeaderKeepsTheBudgetNameBeforeTheGroup()
    {
        QFETCH(int, width);
        ClaimSummaryPanelArguments arguments;
        arguments.claim = claimOf(m_member, ClaimStatus::submitted);
        // A short budget name and a long group name, so only the group's should need cutting.
        arguments.budgetName = u"Sem2"_s;
        arguments.groupName = u"26-27 Equipment Budget, Item #120 and more"_s;
        arguments.claimant = m_member;
        UiTest::Stage stage;
        auto *panel = new ClaimSummaryPanel(arguments, &stage);
        stage.resize(width, 600);
        // The panel is not in a layout, so it is sized by hand to the height it wants at that
        // width.
        panel->setGeometry(0, 0, width, panel->heightForWidth(width));
        stage.showActive();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        PaletteLabel *budget = nullptr;
        PaletteLabel *group = nullptr;
        for (auto *label : panel->findChildren<PaletteLabel *>()) {
            // text() holds the full name even when cut, so labels are matched by it; shownText()
            // is what is drawn.
            if (label->text() == arguments.budgetName)
                budget = label;
            if (label->text() == *arguments.groupName)
                group = label;
        }
        QVERIFY(budget && group);
        // The budget's name is drawn whole at every width tried.
        QTRY_COMPARE(budget->shownText(), arguments.budgetName);
        QVERIFY(group->isVisible());
        // Below 900 the group's name is drawn cut, but the label stays visible.
        if (width < 900)
            QVERIFY(group->shownText() != *arguments.groupName);
    }

    // The heading shows the whole description on as many lines as it
    // takes; the key fields follow without a copy of it, and the sheet
    // scrolls to what lies below.
    void longDescriptionWrapsWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("short") << 40;
        QTest::newRow("a thousand characters") << 1000;
    }

    void longDescriptionWrapsWhole()
    {
        QFETCH(int, length);
        QString title;
        // The phrase is repeated and then truncated to the exact length asked for; 1000 characters
        // far exceed the sheet's height.
        while (title.size() < length)
            title += u"Conference travel and lodging "_s;
        title.truncate(length);
        Claim claim = claimOf(m_member, ClaimStatus::submitted);
        claim.title = title;
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        ClaimDetails details(m_store.get(), claim.id, {});
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        auto *summary = details.findChild<ClaimSummaryPanel *>();
        QVERIFY(summary);
        PaletteLabel *heading = summary->titleLabel();
        // Height at least heightForWidth means the heading is not clipped.
        QTRY_VERIFY(heading->height() >= heading->heightForWidth(heading->width()));
        QVERIFY(!heading->isTextCut());
        QCOMPARE(heading->shownText(), title);
        QStringList fields;
        for (auto *row : summary->findChildren<LabeledRow *>())
            fields.append(row->label()->text());
        // Exactly these three labelled rows follow the heading; a row repeating the description
        // would make four.
        QCOMPARE(fields, (QStringList{u"类别"_s, u"单据日期"_s, u"单据金额"_s}));
        // What the sheet cannot show at once, it scrolls to.
        auto *scroll = details.findChild<QScrollArea *>();
        // The summary lies inside the scroll area's widget, so a long heading scrolls the fields
        // instead of hiding them.
        QVERIFY(scroll && scroll->widget()->isAncestorOf(summary));
        PaletteLabel *amount = nullptr;
        for (auto *label : summary->findChildren<PaletteLabel *>()) {
            // The amount label is found by its formatted 120.
            if (label->text() == formatHKD(Decimal(120)))
                amount = label;
        }
        QVERIFY(amount);
        scroll->ensureWidgetVisible(amount);
        const QPoint at = amount->mapTo(scroll->viewport(), QPoint(0, amount->height()));
        // After scrolling to it, the amount's bottom edge lies within the viewport; the y is
        // printed on failure.
        QVERIFY2(at.y() <= scroll->viewport()->height(), qPrintable(QString::number(at.y())));
    }

    // The texts of the details are selectable and copy what they show; the
    // claimant's button keeps its clicks.
    void detailTextsCanBeSelectedAndCopied_data()
    {
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<QString>("text");
        // Rows marked true are checked as the reviewer, since their texts appear only in the
        // reviewer's view.
        QTest::newRow("title") << false << u"Taxi to the airport"_s;
        QTest::newRow("amount") << false << formatHKD(Decimal(120));
        QTest::newRow("FPS payee name") << false << u"CHAN MEI"_s;
        // The stored phone is "91234567"; the display adds "+852 ", and the copy must match what
        // is shown.
        QTest::newRow("FPS phone") << false << u"+852 91234567"_s;
        QTest::newRow("remarks") << false << u"Late flight"_s;
        QTest::newRow("review note") << true << u"Please add the boarding pass"_s;
        QTest::newRow("history actor") << true << u"Rita Wong"_s;
        QTest::newRow("review panel heading") << true << u"审核处理"_s;
        QTest::newRow("status badge") << false << u"审核中"_s;
    }

    void detailTextsCanBeSelectedAndCopied()
    {
        QFETCH(bool, isAdmin);
        QFETCH(QString, text);
        useProfile(isAdmin ? m_reviewer : m_member);
        Claim claim = claimOf(m_member, ClaimStatus::submitted);
        claim.title = u"Taxi to the airport"_s;
        claim.remarks = u"Late flight"_s;
        claim.reviewNote = u"Please add the boarding pass"_s;
        claim.payee.fpsName = u"CHAN MEI"_s;
        claim.payee.phone = u"91234567"_s;
        // A single history entry provides the actor name to look for.
        claim.history = QList<ClaimEvent>{
            {QUuid::createUuid(), Date(840000000), u"提交"_s, u"Rita Wong"_s, QString()}};
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        ClaimDetails details(m_store.get(), claim.id, {isAdmin, false, false});
        PaletteLabel *found = nullptr;
        for (auto *label : details.findChildren<PaletteLabel *>()) {
            // Hidden labels are skipped, so a label kept for another state does not count.
            if (label->text() == text && label->isVisibleTo(&details))
                found = label;
        }
        QVERIFY(found);
        // TextSelection::of gives a label's selection handler; a null result means the label
        // cannot be selected.
        TextSelection *selection = TextSelection::of(found);
        QVERIFY(selection);
        selection->selectAll();
        selection->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // Labels inside the claimant button must not be selectable, or they would take the clicks
        // meant for the button.
        if (auto *summary = details.findChild<ClaimSummaryPanel *>();
            summary && summary->claimantButton()) {
            for (auto *label : summary->claimantButton()->findChildren<PaletteLabel *>())
                QVERIFY(!TextSelection::of(label));
        }
    }

    // Looks of the panels: attachment names take two lines before they are
    // cut in the middle, the history has a divider after every entry, the
    // send-back reason's lead-in alone is secondary, and an empty note field
    // shows no scroll bar.
    void attachmentNamesTakeTwoLinesBeforeTheirMiddleIsCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("middleCut");
        QTest::newRow("short") << u"receipt.pdf"_s << 1 << false;
        // 45 W's fill two lines without a cut; 120 W's do not fit and are cut in the middle,
        // keeping "-end.pdf".
        QTest::newRow("two lines") << QString(u"W"_s.repeated(45) + u".pdf"_s) << 2 << false;
        QTest::newRow("too long") << QString(u"W"_s.repeated(120) + u"-end.pdf"_s) << 2 << true;
    }

    void attachmentNamesTakeTwoLinesBeforeTheirMiddleIsCut()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(bool, middleCut);
        // The same font and width the attachment links use.
        const QFontMetrics fm(uiFont(13));
        const QString shown = attachmentLinkText(name, fm, attachmentNameWidth);
        // Lines are split on the newline the function inserts.
        const QStringList shownLines = shown.split(u'\n');
        QCOMPARE(shownLines.size(), lines);
        // No line, the cut one included, may exceed the width.
        for (const QString &line : shownLines)
            QVERIFY(fm.horizontalAdvance(line) <= attachmentNameWidth);
        // A middle cut shows as an ellipsis at the start of the last line.
        QCOMPARE(shownLines.last().startsWith(u"…"_s), middleCut);
        if (middleCut)
            QVERIFY(shown.endsWith(u"-end.pdf"_s));
        else
            QCOMPARE(shownLines.join(QString()), name);
    }

    void panelLooks()
    {
        useProfile(m_reviewer);
        Claim claim = claimOf(m_member, ClaimStatus::changesRequested);
        claim.reviewNote = u"Add the boarding pass"_s;
        claim.history = QList<ClaimEvent>{
            {QUuid::createUuid(), Date(840000000), u"提交"_s, u"Mei Chan"_s, QString()},
            {QUuid::createUuid(), Date(840000100), u"要求补件"_s, u"Rita Wong"_s, QString()}};
        // Built directly from an argument list for the reviewer, with no leave callback.
        ClaimDetailPanels panels({m_store.get(), claim, true, false, std::nullopt, {}, {}});
        Panel *history = nullptr;
        for (auto *label : panels.findChildren<PaletteLabel *>()) {
            if (label->text() != u"Rita Wong"_s)
                continue;
            // The history panel is found by walking up from the label of the second entry's actor
            // to the nearest Panel.
            for (QWidget *up = label; up && !history; up = up->parentWidget())
                history = qobject_cast<Panel *>(up);
        }
        QVERIFY(history);
        // Each entry, the last one too, is followed by a divider.
        QVBoxLayout *entries = history->contentLayout();
        QStringList shape;
        // Headings and layout items without a widget are skipped; only entries and dividers go
        // into the shape.
        for (int i = 0; i < entries->count(); ++i) {
            QWidget *widget = entries->itemAt(i)->widget();
            if (qobject_cast<Divider *>(widget))
                shape.append(u"divider"_s);
            else if (widget && !qobject_cast<SectionHeading *>(widget))
                shape.append(u"entry"_s);
        }
        // Two entries, each followed by a divider, the last one included.
        QCOMPARE(shape, (QStringList{u"entry"_s, u"divider"_s, u"entry"_s, u"divider"_s}));

        ChangesRequestedControls controls(claim, QString(), std::nullopt);
        // The reason block is found by its object name, "returnReason".
        QWidget *reason = controls.findChild<QWidget *>(u"returnReason"_s);
        QVERIFY(reason);
        QHash<QString, QColor> colors;
        for (auto *label : reason->findChildren<PaletteLabel *>())
            colors.insert(label->text(), label->color());
        // Only the lead-in is drawn in the secondary colour; the reason itself is primary.
        QCOMPARE(colors.value(u"退回原因："_s), Palette::secondaryText());
        QCOMPARE(colors.value(claim.reviewNote), Palette::primaryText());

        UiTest::Stage stage;
        auto *layout = new QVBoxLayout(&stage);
        // A standalone field checks that an empty note shows no scroll bar, while six lines bring
        // one.
        auto *field = new GrowingTextField(1, 4, &stage);
        field->setPlaceholderText(u"审核意见；要求补件或拒绝时必填"_s);
        layout->addWidget(field);
        stage.resize(480, 200);
        stage.showActive();
        UiTest::layOut();
        QVERIFY(!field->editor()->verticalScrollBar()->isVisible());
        field->setText(u"one\ntwo\nthree\nfour\nfive\nsix"_s);
        QTRY_VERIFY(field->editor()->verticalScrollBar()->isVisible());
    }

    // The member's figures are made anew when the store changes while the
    // sheet shows; the new ones are as selectable as the first.
    void refreshedAllowanceFiguresStaySelectable()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        ClaimDetails details(m_store.get(), claim.id, {true, false, false});
        // The member's usage panel stays the same widget; its labels are rebuilt.
        auto *usage = details.findChild<MemberBudgetUsage *>();
        QVERIFY(usage);
        // Looks again each time, since the old label may have been replaced.
        auto usedLabel = [usage] {
            PaletteLabel *found = nullptr;
            for (auto *label : usage->findChildren<PaletteLabel *>()) {
                if (label->text().startsWith(u"已通过 "_s))
                    found = label;
            }
            return found;
        };
        QVERIFY(usedLabel());
        const QString before = usedLabel()->text();
        Claim approved = claimOf(m_member, ClaimStatus::approved);
        // An approved 50 changes the approved figure, which forces the labels to be rebuilt.
        approved.amount = Decimal(50);
        WorkspaceRecordWriter(*m_store).setClaims({claim, approved});
        QTRY_VERIFY(usedLabel() && usedLabel()->text() != before);
        // Every label, new ones included, must be selectable.
        for (auto *label : usage->findChildren<PaletteLabel *>())
            QVERIFY2(TextSelection::of(label), qPrintable(label->text()));
    }

    // Tooltips show names exactly as they were typed, markup and all.
    void tooltipsShowTheTextAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        // An ampersand would otherwise be read as a shortcut marker, and tags as markup.
        QTest::newRow("ampersand") << u"Q&A notes.png"_s;
        QTest::newRow("markup") << u"<b>x</b>"_s;
        QTest::newRow("plain") << u"receipt.pdf"_s;
    }

    void tooltipsShowTheTextAsTyped()
    {
        QFETCH(QString, text);
        useProfile(m_reviewer);
        Claim claim = claimOf(m_member, ClaimStatus::submitted);
        // The attachment's name and the payee's first name are both the test text.
        claim.attachments = {Fixtures::attachment(text, "bytes")};
        PayeeProfile claimant = m_member;
        claimant.firstName = text;
        claim.payee = claimant;
        ClaimDetailPanels panels({m_store.get(), claim, true, false, std::nullopt, {}, {}});
        // The attachment link is found by its accessible name, which is the text itself.
        auto *link = UiTest::findByAccessibleName<QWidget>(&panels, text);
        QVERIFY(link);
        // Read as the tooltip label shows it, the tooltip must give back the typed text.
        QCOMPARE(toolTipAsShown(link->toolTip()), text);
        // Assistive technology reads the text, not the tooltip's markup.
        QCOMPARE(link->accessibleDescription(), text);
        auto *summary = panels.findChild<ClaimSummaryPanel *>();
        QVERIFY(summary && summary->claimantButton());
        // The claimant button's tooltip also carries the full name as typed.
        QCOMPARE(toolTipAsShown(summary->claimantButton()->toolTip()),
                 u"在报销明细中查看 "_s + fullName(claimant) + u" 的额度和全部报销单"_s);
    }

    // The group's and the batch's names stand side by side, the set space
    // apart, however wide the panel.
    void summaryHeaderSetsGroupAndBatchSideBySide()
    {
        ClaimSummaryPanelArguments arguments;
        arguments.claim = claimOf(m_member, ClaimStatus::submitted);
        arguments.budgetName = u"第1批"_s;
        arguments.groupName = u"差旅补助"_s;
        UiTest::Stage stage;
        auto *panel = new ClaimSummaryPanel(arguments, &stage);
        // A fixed width of 712 leaves room for both names uncut.
        const int width = 712;
        stage.resize(width, 600);
        panel->setGeometry(0, 0, width, panel->heightForWidth(width));
        stage.showActive();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        QWidget *group = nullptr;
        QWidget *budget = nullptr;
        // Here the names are SymbolLabels, not PaletteLabels.
        for (auto *label : panel->findChildren<SymbolLabel *>()) {
            if (label->text() == *arguments.groupName)
                group = label;
            if (label->text() == arguments.budgetName)
                budget = label;
        }
        QVERIFY(group && budget);
        const int groupEnd = group->mapTo(panel, QPoint(group->width(), 0)).x();
        const int budgetStart = budget->mapTo(panel, QPoint(0, 0)).x();
        // The gap between the group's end and the batch's start equals labelLineSpacing.
        QCOMPARE(budgetStart - groupEnd, ClaimSummaryPanel::metrics().labelLineSpacing);
        // The group label keeps its natural width, so the gap does not grow with extra room.
        QCOMPARE(group->width(), group->sizeHint().width());
    }

    // After the composer over the details submits, the keyboard carries on
    // in the details, whichever way the composer was opened.
    void submittingFromTheComposerLeavesTheFocusInTheDetails_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("keyboard") << true;
        QTest::newRow("pointer") << false;
    }

    void submittingFromTheComposerLeavesTheFocusInTheDetails()
    {
        QFETCH(bool, byKeyboard);
        // Category and payment flag complete the claim, so the composer can resubmit it.
        Claim claim = claimOf(m_member, ClaimStatus::changesRequested);
        claim.category = u"AI tools"_s;
        claim.paidWithAppleGiftCard = true;
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        window.resize(1180, 820);
        window.showActive();
        QPointer<ClaimDetails> details =
            ClaimDetails::present(m_store.get(), claim.id, {}, &window);
        QVERIFY(QTest::qWaitForWindowActive(details));
        // Keyboard: focus, then Space; pointer: a left click.
        resubmitThroughTheComposer(details, [byKeyboard](AppButton *edit) {
            if (byKeyboard) {
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_Space);
            } else {
                QTest::mouseClick(edit, Qt::LeftButton);
            }
        });
        // A failure inside the helper returns only from the helper, so the test stops here.
        if (QTest::currentTestFailed())
            return;
        // The resubmitted claim is back in review.
        QCOMPARE(details->currentClaim()->status, ClaimStatus::submitted);
        // The window manager hands the activation back to the details.
        QApplication::setActiveWindow(details);
        QVERIFY(QTest::qWaitForWindowActive(details));
        // On a control of the details that the keyboard works and that
        // shows its focus: not the scroll area, which shows none.
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(details->isAncestorOf(focused));
        // The focused widget must not be a scroll area; its class is printed on failure.
        QVERIFY2(!qobject_cast<QAbstractScrollArea *>(focused), focused->metaObject()->className());
        QVERIFY(focused->isVisible() && focused->isEnabled());
        // It must be a control reachable by Tab.
        QVERIFY(focused->focusPolicy() & Qt::TabFocus);
    }

    // Opened again after the claim was resubmitted from the composer over
    // it, the details show their top: the summary's top edge sits below the
    // header, nothing scrolled.
    void detailsOpenedAgainAfterASubmissionShowTheirTop()
    {
        Claim claim = claimOf(m_member, ClaimStatus::changesRequested);
        claim.category = u"AI tools"_s;
        claim.paidWithAppleGiftCard = true;
        // Remarks make the body long enough to scroll in 980x700.
        claim.remarks = u"Airport transfer after the conference."_s;
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        UiTest::Stage window;
        window.resize(980, 700);
        window.showActive();
        QPointer<ClaimDetails> details =
            ClaimDetails::present(m_store.get(), claim.id, {}, &window);
        QVERIFY(QTest::qWaitForWindowActive(details));
        resubmitThroughTheComposer(details, [](AppButton *edit) {
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClick(edit, Qt::Key_Space);
        });
        if (QTest::currentTestFailed())
            return;
        QApplication::setActiveWindow(details);
        QVERIFY(QTest::qWaitForWindowActive(details));
        // Shown again over the composer gone, at their top: the button that
        // opened it went with the resubmission.
        QTRY_COMPARE(QApplication::focusWidget(), tabStopsInReadingOrder(details).value(0));
        for (QScrollArea *area : details->findChildren<QScrollArea *>())
            QCOMPARE(area->verticalScrollBar()->value(), 0);
        // Escape closes the sheet, and it deletes itself: the QPointer turns null.
        QTest::keyClick(details, Qt::Key_Escape);
        QTRY_VERIFY(!details);

        // Opened anew on the same claim, now submitted.
        details = ClaimDetails::present(m_store.get(), claim.id, {}, &window);
        QVERIFY(QTest::qWaitForWindowActive(details));
        // Laid out, and placed once more as the sheet does after it shows.
        UiTest::layOut();
        // Lets the placement the sheet posts after showing finish first.
        QVERIFY(TestSupport::waitForPostedWork());
        auto *summary = details->findChild<ClaimSummaryPanel *>();
        auto *header = details->findChild<EditorHeader *>();
        QVERIFY(summary && header);
        const int top = summary->mapTo(details.data(), QPoint(0, 0)).y();
        const int headerBottom = header->mapTo(details.data(), QPoint(0, header->height())).y();
        // The summary starts below the header's bottom edge; both values are printed on failure.
        QVERIFY2(top > headerBottom, qPrintable(u"%1 %2"_s.arg(top).arg(headerBottom)));
        for (QScrollArea *area : details->findChildren<QScrollArea *>())
            QCOMPARE(area->verticalScrollBar()->value(), 0);
    }

    void claimantLinkOpensTheLedgerAndLeaves()
    {
        useProfile(m_reviewer);
        const Claim claim = claimOf(m_member, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        // The page the claimant link leaves from.
        m_store->navigation().setCurrentPage(WorkspacePage::approvals);
        bool left = false;
        ClaimDetailPanels panels(
            {m_store.get(), claim, true, false, std::nullopt, [&left] { left = true; }, {}});
        panels.openClaimantLedger();
        QVERIFY(left);
        // The ledger is asked for the member's account, which Fixtures::person(u"member") gave.
        QCOMPARE(m_store->navigation().ledgerMemberRequest(), std::optional(u"member"_s));
        QVERIFY(m_store->navigation().ledgerOrigin());
        // The origin records the claim and that it was shown in a sheet, so coming back reopens
        // it.
        QCOMPARE(m_store->navigation().ledgerOrigin()->claimID, std::optional(claim.id));
        QVERIFY(m_store->navigation().ledgerOrigin()->inSheet);
    }

    void racingReviewerIsShownAsAFailure()
    {
        FakeBackend backend;
        // Two administrators and one member on one fake backend.
        const FakeBackend::Account alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const FakeBackend::Account carol = backend.addUser(u"carol"_s, u"pw-carol-1"_s);
        const FakeBackend::Account bob = backend.addUser(u"bob"_s, u"pw-bob-1"_s);
        Budget budget = Fixtures::budget(u"Software"_s);
        budget.administratorIDs = {alice.accountID, carol.accountID};
        budget.memberIDs = {bob.accountID};
        const Claim claim = Fixtures::claim(Fixtures::person(u"bob"_s, bob.accountID), budget.id,
                                            ClaimStatus::submitted);
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        backend.setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        // With strict revisions on, the test expects the first administrator's later write, made
        // against the claim as it stood, to fail.
        backend.setStrictRevisions(true);
        // Two signed-in stores share the backend, one for each administrator.
        auto first = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                        TestSupport::SignInRequests::clear);
        auto second = TestSupport::openSignedInWorkspace(backend, u"carol"_s,
                                                         TestSupport::SignInRequests::clear);
        QVERIFY(first.store && second.store);

        ClaimDetails details(first.store.get(), claim.id, {true, false, false});
        QVERIFY(details.reviewControls());
        // Carol approves first; Alice's sheet still shows the claim in review.
        QList<QUuid> ids{claim.id};
        // The second administrator approves through their own store; the first store has not
        // refreshed.
        QVERIFY(QCoro::waitFor(second.store->reviewClaims(ids, ClaimStatus::approved, QString())));
        details.setNote(u"Looks fine"_s);
        details.decide(ClaimStatus::rejected);
        // busy turns on at once and is waited off for up to 10 seconds, since the backend round
        // trip can take that long.
        QVERIFY(details.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!details.isBusy(), 10000);
        QVERIFY(first.store->persistenceError());
        // After the failure the typed note is kept.
        QCOMPARE(details.note(), u"Looks fine"_s);
        // Once refreshed, the sheet shows the other reviewer's decision.
        QCoro::waitFor(first.store->refresh());
        QCOMPARE(details.currentClaim()->status, ClaimStatus::approved);
        QVERIFY(!details.reviewControls());
    }

    void detailsScreenshots()
    {
        // Screenshots are only taken when a shots folder is configured.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        Claim submitted = claimOf(m_member, ClaimStatus::submitted);
        submitted.submittedAt = Date(840000000);
        submitted.remarks = u"Airport transfer after the conference."_s;
        ClaimEvent event;
        event.action = u"提交申请"_s;
        event.actorName = u"Mei Chan"_s;
        event.date = Date(840000000);
        submitted.history = QList<ClaimEvent>{event};
        // A copy with a new id and status serves as the claim sent back.
        Claim sentBack = submitted;
        sentBack.id = QUuid::createUuid();
        sentBack.status = ClaimStatus::changesRequested;
        sentBack.reviewNote = u"Please add the credit card statement."_s;
        WorkspaceRecordWriter(*m_store).setClaims({submitted, sentBack});
        // Three shots: reviewer, claimant and read-only, each with its viewer, claim and options.
        const struct {
            QString name;
            PayeeProfile viewer;
            QUuid claim;
            ClaimDetailsOptions options;
        } shots[] = {
            {u"reviewer"_s, m_reviewer, submitted.id, {true, false, true}},
            {u"claimant"_s, m_member, sentBack.id, {false, false, false}},
            {u"read-only"_s, m_reviewer, submitted.id, {true, true, false}},
        };
        for (const Appearance::Scheme scheme :
             {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            // The appearance override is reset in cleanup.
            Appearance::setOverride(scheme);
            for (const auto &shot : shots) {
                useProfile(shot.viewer);
                // Each shot gets a new window, destroyed at the end of its iteration.
                UiTest::Stage window;
                window.resize(900, 860);
                window.showActive();
                ClaimDetails *details =
                    ClaimDetails::present(m_store.get(), shot.claim, shot.options, &window);
                QVERIFY(QTest::qWaitForWindowExposed(details));
                UiTest::layOut();
                QVERIFY(TestSupport::waitForPostedWork());
                UiTest::saveShot(
                    UiTest::grab(details),
                    u"claim-details-%1-%2"_s.arg(
                        shot.name, scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s));
                // Closed before the next shot so only one sheet is on screen.
                details->close();
            }
        }
    }
};

// QTEST_MAIN builds the application that every widget test needs. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestClaimDetails)
#include "tst_ClaimDetails.moc"
