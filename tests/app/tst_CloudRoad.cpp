/*
 * Drives two complete app windows against one in-process fake backend. Each Desk bundles a
 * remembered login, a signed-in session and the window showing its workspace. The helpers decode
 * the backend's stored collections with the app's own decoders, so the backend and the stores are
 * compared as the same types. requestsOf tells the two sides' calls apart by their bearer token.
 * The slots run in order and hand state forward through m_claimID, m_keys and m_owed, and each
 * later slot first checks that the value it needs was set.
 */
#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/VestranoApp.h"
#include "approvals/ApprovalInbox.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetsScreen.h"
#include "claims/ClaimComposer.h"
#include "claims/MyBudgetClaims.h"
#include "claims/MyClaimsScreen.h"
#include "cloud/CloudAPI.h"
#include "cloud/CloudFileCache.h"
#include "model/Date.h"
#include "model/Formatters.h"
#include "model/Json.h"
#include "notifications/NotificationFeed.h"
#include "notifications/NotificationsScreen.h"
#include "payouts/BatchPayoutPage.h"
#include "payouts/DisbursementWorkspace.h"
#include "payouts/MyBatchPayoutPage.h"
#include "payouts/MyPayoutsScreen.h"
#include "payouts/PayoutFigures.h"
#include "payouts/PayoutSheet.h"
#include "payouts/PayoutWidgets.h"
#include "payouts/TransferList.h"
#include "reporting/BatchReportTab.h"
#include "reporting/ReportPackageSheet.h"
#include "reporting/ReportStepPanels.h"
#include "reporting/ReportWorkspace.h"
#include "reporting/TransferToPayoutSheet.h"
#include "session/AccountSession.h"
#include "session/LoginMemory.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/InteractiveSurface.h"
#include "ui/PageHeading.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using RoadTest::budgetIn;
using RoadTest::claimIn;
using RoadTest::shown;
using RoadTest::writePhoto;
using RoadTest::writeReceipt;

namespace {

// Long enough for a loaded machine to answer every request of a step.
constexpr int stepTimeout = 20000;
// The pause of each window's refresh loop, shortened from ten seconds.
constexpr auto pullInterval = 150ms;

// Both accounts are created with this password and log in with it.
const QString password = u"road pass 1"_s;
const QString batchName = u"Field Trip 2026"_s;
// The zip listing check below expects this amount written as 186.40.
const Decimal claimAmount = Decimal::fromString("186.4").value();

// The records of one of the backend's collections, decoded as the app reads them.
template <typename T, typename Decode>
QList<T> decoded(const FakeBackend &backend, const QString &key, Decode decode)
{
    // Reads the collection as a JSON array. A record that fails to decode is left out, so it shows
    // up later as a missing record rather than as an error here.
    QList<T> records;
    for (const QJsonValue &value : backend.collection(key).toArray()) {
        auto record = decodeJsonObject<T>(value.toObject(), decode);
        if (record)
            records.append(*record);
    }
    return records;
}

QList<Claim> backendClaims(const FakeBackend &backend)
{
    return decoded<Claim>(backend, u"claims"_s, Claim::fromJson);
}

QList<Budget> backendBudgets(const FakeBackend &backend)
{
    return decoded<Budget>(backend, u"budgets"_s, Budget::fromJson);
}

// Gives a linear search by id, or nullopt when there is no such claim.
std::optional<Claim> claimOf(const QList<Claim> &claims, const QUuid &id)
{
    for (const Claim &claim : claims)
        if (claim.id == id)
            return claim;
    return std::nullopt;
}

// The items every visible list of the feed screen shows.
QList<AppNotification> feedItems(NotificationsScreen *feed)
{
    // Lists that are not visible are left out, and the items of the visible ones are appended in
    // findChildren order.
    QList<AppNotification> items;
    for (NotificationListView *list : feed->findChildren<NotificationListView *>())
        if (list->isVisibleTo(feed))
            items += list->feedModel()->items();
    return items;
}

// The storage keys of a claim's files, in order.
QStringList storageKeys(const Claim &claim)
{
    // A file without a key gives an empty string, which keeps each key in its position for order
    // comparisons.
    QStringList keys;
    for (const ClaimAttachment &attachment : claim.attachments)
        keys.append(attachment.storageKey.value_or(QString()));
    return keys;
}

// One person at their own computer: a session signed in over the backend and
// the window of its workspace.
struct Desk {
    // Each desk has its own remembered login, and the session is built on it.
    std::unique_ptr<LoginMemory> memory;
    std::unique_ptr<AccountSession> session;
    std::unique_ptr<AppWindow> window;
    // Not owned by the desk, and null until openWindow runs.
    ContentView *view = nullptr;

    // Null until a login succeeds; signIn checks this.
    [[nodiscard]] WorkspaceStore *store() const { return session->workspace(); }
    // No save of this side is under way: the next write may start, as a
    // person would wait for the last one to finish.
    [[nodiscard]] bool idle() const { return !store()->isSaving(); }
    // Empty when the session holds no token. The tokens of the two desks must differ for
    // requestsOf to tell them apart.
    [[nodiscard]] QString token() const { return store()->cloudAPI()->token().value_or(QString()); }

    void openWindow()
    {
        window = std::make_unique<AppWindow>();
        // The sign-out callback holds a QPointer, so it does nothing if the session is already
        // gone when the view calls it.
        QPointer<AccountSession> owner = session.get();
        view = new ContentView(store(), [owner] {
            if (owner)
                owner->signOut();
        });
        // The shortened pause lets the other side's changes arrive well within stepTimeout.
        view->setRefreshIntervalForTesting(pullInterval);
        window->setContent(view);
        window->resize(1280, 900);
        window->show();
    }

    // Returns null if the page does not show within stepTimeout; callers verify the result.
    template <typename T> T *openPage(WorkspacePage page)
    {
        view->setPage(page);
        // The page is built on a later evaluation of the window.
        T *screen = nullptr;
        const auto isShown = [&] {
            return (screen = shown<T>(window.get())) != nullptr;
        };
        return QTest::qWaitFor(isShown, stepTimeout) ? screen : nullptr;
    }
};

} // namespace

// The road of one claim between two people of one team, each at a window of
// their own over the backend: the member files a claim with a PDF receipt and
// a photo, the administrator approves it, reports the batch in a package,
// moves it to payout and pays the member, who sees the money arrive. Every
// change travels through the backend and reaches the other side with that
// window's own refresh; the backend's records and both stores are checked
// after each step. The steps run in order and build on each other.
class TestCloudRoad : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Receives the receipt, the photo, the report zip and the transfer CSV.
    QTemporaryDir m_files;
    std::unique_ptr<FakeBackend> m_backend;
    FakeBackend::Account m_admin;
    FakeBackend::Account m_member;
    Desk m_adminDesk;
    Desk m_memberDesk;
    // Set in initTestCase from the seeded batch.
    QUuid m_batchID;
    // Set by the first step from the backend's only claim, then read by every later step.
    QUuid m_claimID;
    // The claim's storage keys in upload order; the first one is the PDF receipt.
    QStringList m_keys;
    // Left at its default until the payout step reads it from the payout row; the last step
    // refuses to run unless it is positive.
    Decimal m_owed;

    // Signs one person in, and fails with the session's error if no workspace results.
    void signIn(Desk &desk, const FakeBackend::Account &account)
    {
        // Each person keeps the remembered login of their own computer.
        desk.memory = std::make_unique<LoginMemory>(u"Selvaranthe.remembered-login.road-"_s +
                                                    account.username);
        desk.session = std::make_unique<AccountSession>(*desk.memory);
        TestSupport::await(
            desk.session->login(account.username, password, false, QString(), QString()));
        QVERIFY2(desk.store(), qPrintable(desk.session->error()));
        QCOMPARE(desk.store()->profile().accountID, account.accountID);
    }

    // The requests the backend answered for the holder of `token`.
    QList<RecordedRequest> requestsOf(const QString &token, const QString &method,
                                      const QString &path) const
    {
        QList<RecordedRequest> result;
        for (const RecordedRequest &request : m_backend->requests(method, path))
            if (request.header("authorization") == "Bearer " + token.toUtf8())
                result.append(request);
        return result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_files.isValid());
        // The file cache and any local file stay in this run's own folder.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        TestSupport::useOwnSettings(u"tst_CloudRoad"_s);
        Animations::setReducedMotion(true);
        // Non-native dialogs are widgets, so the payout step can find its QFileDialog as a child
        // of the window and accept it.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

        m_backend = std::make_unique<FakeBackend>();
        // Turning the captcha off lets the scripted logins succeed.
        m_backend->setCaptchaRequired(false);
        // The first account administers the team.
        m_admin = m_backend->addUser(u"amy.chan"_s, password,
                                     QJsonObject{{u"firstName"_s, u"Amy"_s},
                                                 {u"lastName"_s, u"Chan"_s},
                                                 {u"fpsName"_s, u"CHAN AMY"_s}});
        m_member = m_backend->addUser(u"ben.lee"_s, password,
                                      QJsonObject{{u"firstName"_s, u"Ben"_s},
                                                  {u"lastName"_s, u"Lee"_s},
                                                  {u"fpsName"_s, u"LEE BEN"_s},
                                                  {u"phone"_s, u"98765432"_s}});

        // An open batch the administrator runs and both belong to.
        Budget batch;
        batch.name = batchName;
        batch.total = Decimal(5000);
        // A claim dated today falls inside the document window, and the deadline keeps the batch
        // open for submissions.
        batch.earliestDocumentDate = Clock::now().addingSeconds(-30 * 86400);
        batch.deadline = Clock::now().addingSeconds(60 * 86400);
        for (const QString &username : {m_admin.username, m_member.username})
            batch.memberLimits.append({QUuid::createUuid(), username, Decimal(1500), {}, {}});
        batch.creatorID = m_admin.accountID;
        batch.administratorIDs = {m_admin.accountID};
        batch.memberIDs = {m_admin.accountID, m_member.accountID};
        m_batchID = batch.id;
        // The batch is seeded before either sign-in, so both workspaces load it.
        m_backend->setCollection(u"budgets"_s, QJsonArray{batch.toJson()});

        // This is set before signIn, so both sessions talk to the fake backend.
        qputenv("VESTRANO_API_URL", m_backend->baseURL().toString().toUtf8());
        signIn(m_adminDesk, m_admin);
        signIn(m_memberDesk, m_member);
        QVERIFY(m_adminDesk.token() != m_memberDesk.token());
        QVERIFY(m_adminDesk.store()->isAdministrator());
        QVERIFY(!m_memberDesk.store()->isAdministrator());
    }

    void cleanupTestCase()
    {
        // Windows go before the sessions whose workspaces they show, and
        // those before the backend they talk to.
        for (Desk *desk : {&m_adminDesk, &m_memberDesk}) {
            desk->window.reset();
            desk->session.reset();
        }
        // Runs the deferred deletions that the teardown posted, while the backend still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_backend.reset();
        qunsetenv("VESTRANO_API_URL");
    }

    void memberFilesAClaimWithReceiptAndPhoto()
    {
        Desk &member = m_memberDesk;
        member.openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(member.window.get()));

        MyClaimsScreen *claims = member.openPage<MyClaimsScreen>(WorkspacePage::overview);
        QVERIFY(claims);
        // Opens the batch, then waits for its claims page and for the new-claim button to become
        // enabled.
        claims->openBudget(m_batchID);
        MyBudgetClaims *budgetPage = nullptr;
        QTRY_VERIFY((budgetPage = claims->budgetPage()));
        AppButton *newClaim = budgetPage->heading()->actionButton();
        QVERIFY(newClaim);
        QTRY_VERIFY(newClaim->isEnabled());
        QCOMPARE(newClaim->text(), u"新建报销单"_s);
        newClaim->click();
        QPointer<ClaimComposer> composer = claims->composer();
        QVERIFY(composer);
        // The composer opens already bound to the batch it was started from.
        QCOMPARE(composer->budgetID(), std::optional(m_batchID));

        auto *amount = UiTest::findByAccessibleName<QLineEdit>(composer, u"单据金额（HKD）"_s);
        QVERIFY(amount);
        // Selecting all first makes the insert replace any amount already shown.
        amount->selectAll();
        amount->insert(claimAmount.toString());
        auto *description = UiTest::findByAccessibleName<QPlainTextEdit>(composer, u"描述"_s);
        QVERIFY(description);
        description->setPlainText(u"Taxi to the airport"_s);
        const QString receipt = writeReceipt(m_files.filePath(u"taxi-receipt.pdf"_s));
        const QString photo = writePhoto(m_files.filePath(u"statement-photo.png"_s));
        // The two files are imported one at a time, and the wait clears the busy state before the
        // next one starts. Their categories are checked in this order below.
        composer->importDropped({QUrl::fromLocalFile(receipt)}, u"Receipt"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!composer->isBusy(), stepTimeout);
        composer->importDropped({QUrl::fromLocalFile(photo)}, u"Credit Card Statement"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!composer->isBusy(), stepTimeout);
        QVERIFY2(composer->error().isEmpty(), qPrintable(composer->error()));
        QCOMPARE(composer->attachments().size(), 2);
        QVERIFY2(composer->validationErrors().isEmpty(),
                 qPrintable(composer->validationErrors().values().join(u' ')));
        AppButton *submit =
            UiTest::findVisibleByAccessibleName<AppButton>(composer, u"提交报销单"_s);
        QVERIFY(submit);
        submit->click();
        // The QPointer clears once the composer is deleted after the submission is saved.
        QTRY_VERIFY_WITH_TIMEOUT(!composer, stepTimeout);
        QVERIFY2(!member.store()->persistenceError(),
                 qPrintable(member.store()->persistenceError().value_or(QString())));

        // The backend holds the claim, its two files uploaded by the member.
        const QList<Claim> stored = backendClaims(*m_backend);
        QCOMPARE(stored.size(), 1);
        const Claim &claim = stored.first();
        m_claimID = claim.id;
        QCOMPARE(claim.status, ClaimStatus::submitted);
        QCOMPARE(claim.budgetID, m_batchID);
        QCOMPARE(claim.payee.accountID, m_member.accountID);
        QCOMPARE(claim.amount, claimAmount);
        QCOMPARE(claim.attachments.size(), 2);
        QCOMPARE(claim.attachments.at(0).category, u"Receipt"_s);
        QCOMPARE(claim.attachments.at(1).category, u"Credit Card Statement"_s);
        m_keys = storageKeys(claim);
        const QMap<QString, QByteArray> files = m_backend->files();
        for (const QString &key : std::as_const(m_keys)) {
            QVERIFY2(files.contains(key), qPrintable(key));
            QVERIFY(!files.value(key).isEmpty());
        }
        QVERIFY(files.value(m_keys.at(0)).startsWith("%PDF"));
        // Exactly one upload per file, both made with the member's token.
        QCOMPARE(requestsOf(member.token(), u"PUT"_s, u"v1/files/*"_s).size(), 2);
        // No file bytes travel inside the workspace itself.
        for (const RecordedRequest &patch :
             requestsOf(member.token(), u"PATCH"_s, u"v1/workspace"_s))
            QVERIFY(!patch.body.contains("\"data\""));

        // The member's store holds what the backend holds.
        const std::optional<Claim> own = claimIn(*member.store(), m_claimID);
        QVERIFY(own);
        QCOMPARE(own->status, ClaimStatus::submitted);
        QCOMPARE(storageKeys(*own), m_keys);
        // Equal revisions show that the member's store has the backend's latest state.
        QCOMPARE(member.store()->cloudRevision(), m_backend->revision());
        // The administrator has no window yet, so nothing has refreshed that side.
        QVERIFY(!claimIn(*m_adminDesk.store(), m_claimID));
    }

    void administratorApprovesAfterRefreshing()
    {
        QVERIFY(!m_claimID.isNull());
        Desk &admin = m_adminDesk;
        // One process plays both computers and the attachment cache is the
        // process's: the member's copies go, so that the administrator's side
        // has to fetch the files from the backend as it would elsewhere.
        QVERIFY(QDir(CloudFileCache::folderPath()).removeRecursively());

        const qint64 loaded = admin.store()->cloudRevision();
        // A lower revision proves that the administrator's store is stale before its window opens.
        QVERIFY(loaded < m_backend->revision());
        admin.openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(admin.window.get()));
        // The window's refresh brings the member's claim in.
        QTRY_VERIFY_WITH_TIMEOUT(claimIn(*admin.store(), m_claimID), stepTimeout);
        // The claim arrived by at least one workspace GET made with the administrator's token.
        QVERIFY(requestsOf(admin.token(), u"GET"_s, u"v1/workspace"_s).size() >= 1);
        QCOMPARE(storageKeys(*claimIn(*admin.store(), m_claimID)), m_keys);
        // The single pending claim shows as a badge count of 1.
        QCOMPARE(admin.view->badges().value(WorkspacePage::approvals), 1);

        ApprovalInbox *inbox = admin.openPage<ApprovalInbox>(WorkspacePage::approvals);
        QVERIFY(inbox);
        QTRY_VERIFY(std::any_of(inbox->queueClaims().cbegin(), inbox->queueClaims().cend(),
                                [&](const Claim &c) { return c.id == m_claimID; }));
        inbox->openClaim(m_claimID);
        QTRY_COMPARE(inbox->selectedID(), std::optional(m_claimID));
        UiTest::saveShot(UiTest::grab(admin.window.get()), u"CloudRoad-administrator-inbox"_s);
        // The inbox moves on to the next claim after a decision.
        QVERIFY(UiTest::click(inbox, u"通过并下一张"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy(), stepTimeout);
        // Passes when either no confirmation alert exists or it is hidden; the approval needs none
        // left open.
        QVERIFY(!inbox->confirmationAlert() || !inbox->confirmationAlert()->isVisible());
        QVERIFY2(!admin.store()->persistenceError(),
                 qPrintable(admin.store()->persistenceError().value_or(QString())));

        QCOMPARE(claimIn(*admin.store(), m_claimID)->status, ClaimStatus::approved);
        const std::optional<Claim> stored = claimOf(backendClaims(*m_backend), m_claimID);
        QVERIFY(stored);
        QCOMPARE(stored->status, ClaimStatus::approved);
        QVERIFY(stored->history && !stored->history->isEmpty());
        // The actor name comes from the administrator's first and last names seeded at setup.
        QCOMPARE(stored->history->last().actorName, u"Amy Chan"_s);
        // The files stay where the member put them.
        QCOMPARE(storageKeys(*stored), m_keys);
        // The count is over all tokens: the administrator uploaded nothing more.
        QCOMPARE(m_backend->requests(u"PUT"_s, u"v1/files/*"_s).size(), 2);
    }

    void memberSeesTheApproval()
    {
        QVERIFY(!m_claimID.isNull());
        Desk &member = m_memberDesk;
        // The member's own refresh loop brings the new status in.
        QTRY_COMPARE_WITH_TIMEOUT(claimIn(*member.store(), m_claimID)->status,
                                  ClaimStatus::approved, stepTimeout);
        QCOMPARE(member.store()->cloudRevision(), m_backend->revision());

        NotificationsScreen *feed =
            member.openPage<NotificationsScreen>(WorkspacePage::notifications);
        QVERIFY(feed);
        const QString claimText = Json::uuidText(m_claimID);
        QList<AppNotification> items;
        // The comma operator refreshes `items` on each poll before testing them. A match needs the
        // approval title and an id that contains the claim's id text, case-insensitively.
        QTRY_VERIFY(
            (items = feedItems(feed), std::any_of(items.cbegin(), items.cend(), [&](const auto &n) {
                 return n.title == u"报销单已通过"_s &&
                        n.id.contains(claimText, Qt::CaseInsensitive);
             })));
        // Takes the first approval item from the last poll.
        const auto approved = std::find_if(items.cbegin(), items.cend(), [&](const auto &n) {
            return n.title == u"报销单已通过"_s;
        });
        QCOMPARE(approved->figure, std::optional(formatHKD(claimAmount)));
        QVERIFY(approved->unread);
        // Dated by the decision, not by the submission.
        const Claim decided = *claimIn(*member.store(), m_claimID);
        QVERIFY(decided.history && decided.submittedAt);
        QCOMPARE(approved->time, decided.history->last().date);
        // The decision date is later than the submission date, which shows that the item is dated
        // by the decision.
        QVERIFY(approved->time > *decided.submittedAt);
        QCOMPARE(member.view->badges().value(WorkspacePage::notifications), 1);
        QVERIFY(approved->location && approved->location->openID == m_batchID);
        UiTest::saveShot(UiTest::grab(member.window.get()), u"CloudRoad-member-approved"_s);
        // Back to the member's claims, so that the feed counts as seen.
        QVERIFY(member.openPage<MyClaimsScreen>(WorkspacePage::overview));
    }

    void administratorReportsAndPaysTheBatch()
    {
        QVERIFY(!m_claimID.isNull());
        Desk &admin = m_adminDesk;
        AppWindow *window = admin.window.get();

        // --- 预算管理: the batch stops collecting ---
        BudgetsScreen *budgets = admin.openPage<BudgetsScreen>(WorkspacePage::budgets);
        QVERIFY(budgets);
        // Opens the batch and ends it early. Ending is confirmed on a sheet, and the step then
        // waits for the backend record and for the administrator's save to finish.
        budgets->setOpenBudgetID(m_batchID);
        QVERIFY(UiTest::click(budgets, u"提前结束"_s));
        QPointer<DestructiveConfirmationSheet> confirmEnd;
        QTRY_VERIFY((confirmEnd = window->findChild<DestructiveConfirmationSheet *>()));
        confirmEnd->footer()->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!confirmEnd || !confirmEnd->isVisible(), stepTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(budgetIn(backendBudgets(*m_backend), m_batchID)->endedEarlyAt,
                                 stepTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(admin.idle(), stepTimeout);
        QVERIFY(budgetIn(admin.store()->budgets(), m_batchID)->endedEarlyAt);

        // --- 上报管理: the package comes together from the backend's files ---
        ReportWorkspace *reports = admin.openPage<ReportWorkspace>(WorkspacePage::reports);
        QVERIFY(reports);
        // A batch outside every group has a card of its own, named for it.
        InteractiveSurface *reportCard = nullptr;
        // Waits for the batch's card to appear among the report page's visible surfaces.
        QTRY_VERIFY((reportCard = UiTest::findVisibleByAccessibleName<InteractiveSurface>(
                         reports, batchName)));
        reportCard->click();
        BatchReportTab *tab = nullptr;
        QTRY_VERIFY((tab = reports->tab()));
        // The selection is read only after the tab has initialized.
        QTRY_VERIFY(tab->isInitialized());
        QVERIFY(tab->selected().contains(m_claimID));
        QVERIFY(UiTest::click(tab->exportButton()));
        QPointer<ReportPackageSheet> packageSheet = tab->packageSheet();
        QVERIFY(packageSheet);
        QVERIFY(!packageSheet->plans().isEmpty());
        AppButton *download = packageSheet->downloadButton(packageSheet->plans().first().name);
        QVERIFY(download && download->isEnabled());
        // The spy is attached before the click, so the signal cannot be missed.
        QSignalSpy downloaded(packageSheet.data(), &ReportPackageSheet::downloadFinished);
        download->click();
        QTRY_COMPARE_WITH_TIMEOUT(downloaded.size(), 1, stepTimeout);
        QVERIFY2(packageSheet->error().isEmpty(), qPrintable(packageSheet->error()));
        const QString zipPath = m_files.filePath(u"report-package.zip"_s);
        packageSheet->saveTo(zipPath);
        // Rejects the save dialog if saveTo opened one.
        if (packageSheet->saveDialog())
            packageSheet->saveDialog()->reject();
        // Saving the package records the export at once; its save ends with
        // the backend holding it, or with the store's error and the export
        // taken back.
        QVERIFY(budgetIn(admin.store()->budgets(), m_batchID)->lastExport);
        QTRY_VERIFY_WITH_TIMEOUT(admin.idle(), stepTimeout);
        QVERIFY2(!admin.store()->persistenceError(),
                 qPrintable(admin.store()->persistenceError().value_or(QString())));
        QVERIFY(budgetIn(backendBudgets(*m_backend), m_batchID)->lastExport);
        // The backend and the administrator's store hold the same export.
        QCOMPARE(budgetIn(backendBudgets(*m_backend), m_batchID)->lastExport,
                 budgetIn(admin.store()->budgets(), m_batchID)->lastExport);
        const QList<ReportEntry> exported =
            budgetIn(backendBudgets(*m_backend), m_batchID)->lastExport->entries;
        QCOMPARE(exported.size(), 1);
        QCOMPARE(exported.first().claimID, m_claimID);
        // Each file came down from the backend with the administrator's session.
        QStringList fetched;
        // Collects the key query item of each file GET made with the administrator's token.
        for (const RecordedRequest &request : requestsOf(admin.token(), u"GET"_s, u"v1/files"_s))
            fetched.append(request.queryItem(u"key"_s).value_or(QString()));
        for (const QString &key : std::as_const(m_keys))
            QVERIFY2(fetched.contains(key), qPrintable(fetched.join(u", "_s)));
        QVERIFY(QFileInfo(zipPath).size() > 0);

        // Without unzip the listing is skipped; the payout still runs, and the test ends with
        // QSKIP.
        const QString unzip = QStandardPaths::findExecutable(u"unzip"_s);
        if (!unzip.isEmpty()) {
            QProcess list;
            list.start(unzip, {u"-l"_s, zipPath});
            QVERIFY(list.waitForFinished(stepTimeout));
            QCOMPARE(list.exitStatus(), QProcess::NormalExit);
            QCOMPARE(list.exitCode(), 0);
            const QString listing = QString::fromUtf8(list.readAllStandardOutput());
            QVERIFY2(listing.contains(u"summary.csv"_s), qPrintable(listing));
            // Looks for a folder whose name ends in _HKD186.40 and holds a file ending in
            // _Receipt.pdf.
            const QRegularExpression receiptEntry(u"\\S*_HKD186\\.40/\\S*_Receipt\\.pdf"_s);
            const QRegularExpression photoEntry(
                u"\\S*_HKD186\\.40/\\S*_Credit-Card-Statement\\.(png|jpg)"_s);
            const QRegularExpressionMatch receiptMatch = receiptEntry.match(listing);
            QVERIFY2(receiptMatch.hasMatch(), qPrintable(listing));
            QVERIFY2(photoEntry.match(listing).hasMatch(), qPrintable(listing));
            // The receipt in the package is the file the backend keeps.
            QProcess extract;
            // Prints the matched receipt entry to standard output, so its bytes can be compared
            // with the first stored file.
            extract.start(unzip, {u"-p"_s, zipPath, receiptMatch.captured(0)});
            QVERIFY(extract.waitForFinished(stepTimeout));
            QCOMPARE(extract.exitCode(), 0);
            QCOMPARE(extract.readAllStandardOutput(), m_backend->files().value(m_keys.at(0)));
        }
        packageSheet->doneButton()->click();
        QTRY_VERIFY(!tab->packageSheet());

        // Waits for the report button to be enabled, then clicks it. The first argument of
        // actionFinished is taken as success, and the report error is shown if it is false.
        QTRY_VERIFY(tab->reportStep()->reportButton()->isEnabled());
        {
            QSignalSpy finished(tab, &BatchReportTab::actionFinished);
            tab->reportStep()->reportButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, stepTimeout);
            QVERIFY2(finished.first().first().toBool(), qPrintable(tab->reportError()));
        }
        {
            const Budget stored = *budgetIn(backendBudgets(*m_backend), m_batchID);
            QVERIFY(stored.report);
            QCOMPARE(stored.report->state, BatchReport::State::reported);
            QCOMPARE(stored.report->versions.size(), 1);
            // The reported version carries the same entries as the export.
            QCOMPARE(stored.report->versions.first().entries, exported);
            QCOMPARE(budgetIn(admin.store()->budgets(), m_batchID)->report, stored.report);
        }
        QCOMPARE(tab->reportStep()->label(), u"已上报"_s);

        // Waits for the last save to finish, so that the transfer starts after it.
        QTRY_VERIFY_WITH_TIMEOUT(admin.idle(), stepTimeout);
        QVERIFY(UiTest::click(tab->transferStep()->transferButton()));
        QPointer<TransferToPayoutSheet> transfer = tab->transferSheet();
        QVERIFY(transfer);
        // The transfer amount is filled in with the claim's amount.
        QCOMPARE(transfer->amount(), claimAmount.toString());
        {
            QSignalSpy transferred(transfer.data(), &TransferToPayoutSheet::transferFinished);
            transfer->footer()->confirmButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(transferred.size(), 1, stepTimeout);
        }
        QTRY_VERIFY(!tab->transferSheet());
        {
            const Budget stored = *budgetIn(backendBudgets(*m_backend), m_batchID);
            QVERIFY(stored.transferredToPayoutAt);
            QCOMPARE(stored.reportedAmount, std::optional(claimAmount));
        }
        QCOMPARE(tab->transferStep()->label(), u"已转入"_s);

        // --- 发放管理: the transfer list, then the payout ---
        DisbursementWorkspace *disbursements =
            admin.openPage<DisbursementWorkspace>(WorkspacePage::disbursements);
        QVERIFY(disbursements);
        InteractiveSurface *payoutCard = nullptr;
        QTRY_VERIFY((payoutCard = UiTest::findVisibleByAccessibleName<InteractiveSurface>(
                         disbursements, batchName)));
        payoutCard->click();
        QCOMPARE(disbursements->budgetID(), std::optional(m_batchID));
        BatchPayoutPage *payoutPage = nullptr;
        QTRY_VERIFY((payoutPage = shown<BatchPayoutPage>(disbursements)));
        const QList<PayoutRow> rows = payoutPage->rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().profile.accountID, m_member.accountID);
        // `rest` is the amount still owed, which equals the claim amount before any payout.
        m_owed = rows.first().rest();
        QCOMPARE(m_owed, claimAmount);

        const QString csvPath = m_files.filePath(u"transfers.csv"_s);
        QVERIFY(payoutPage->exportButton()->isEnabled());
        {
            QSignalSpy written(payoutPage, &BatchPayoutPage::transferListExported);
            payoutPage->exportButton()->click();
            QFileDialog *dialog = window->findChild<QFileDialog *>();
            QVERIFY(dialog);
            dialog->selectFile(csvPath);
            // QDialog::accept is public and virtual, so calling it through the base class runs the
            // file dialog's own accept.
            static_cast<QDialog *>(dialog)->accept();
            QTRY_COMPARE(written.size(), 1);
            QCOMPARE(written.first().first().toBool(), true);
        }
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray csvText = csv.readAll();
        // The saved file must be byte for byte what TransferList builds from the same rows.
        QCOMPARE(csvText, TransferList::csv(rows));
        // The payee's fpsName from setup appears in the list.
        QVERIFY(csvText.contains("LEE BEN"));
        QVERIFY(csvText.contains(m_owed.toString().toUtf8()));

        QTRY_VERIFY_WITH_TIMEOUT(admin.idle(), stepTimeout);
        PersonPayoutCard *card = nullptr;
        // If several cards match the member, the last one found is used.
        for (PersonPayoutCard *candidate : payoutPage->findChildren<PersonPayoutCard *>())
            if (candidate->row().profile.accountID == m_member.accountID)
                card = candidate;
        QVERIFY(card);
        card->click();
        QPointer<PayoutSheet> payout = window->findChild<PayoutSheet *>();
        QVERIFY(payout);
        // The payout sheet is filled in with the whole amount owed.
        QCOMPARE(payout->amountText(), m_owed.toString());
        payout->footer()->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!payout, stepTimeout);
        {
            const Budget stored = *budgetIn(backendBudgets(*m_backend), m_batchID);
            QCOMPARE(stored.payouts.size(), 1);
            QCOMPARE(stored.payouts.first().payeeID, m_member.accountID);
            QCOMPARE(stored.payouts.first().amount, m_owed);
            QCOMPARE(budgetIn(admin.store()->budgets(), m_batchID)->payouts, stored.payouts);
        }
        // Waits for the row to show as settled.
        QTRY_COMPARE(payoutPage->rows().first().statusLabel(), u"已结清"_s);
        QCOMPARE(admin.store()->cloudRevision(), m_backend->revision());
        UiTest::saveShot(UiTest::grab(window), u"CloudRoad-administrator-paid"_s);
        // Skips only after every payout check has run, so the missing unzip is still reported.
        if (unzip.isEmpty())
            QSKIP("unzip is not installed: the report package was not listed");
    }

    void memberSeesThePayoutArrive()
    {
        QVERIFY(m_owed > Decimal(0));
        Desk &member = m_memberDesk;
        // Waits for the member's refresh to bring in the payout.
        QTRY_VERIFY_WITH_TIMEOUT(!budgetIn(member.store()->budgets(), m_batchID)->payouts.isEmpty(),
                                 stepTimeout);
        QCOMPARE(member.store()->cloudRevision(), m_backend->revision());
        const Budget batch = *budgetIn(member.store()->budgets(), m_batchID);
        QVERIFY(batch.endedEarlyAt && batch.transferredToPayoutAt);
        QCOMPARE(batch.report->state, BatchReport::State::reported);

        // --- 我的到账 ---
        MyPayoutsScreen *payouts = member.openPage<MyPayoutsScreen>(WorkspacePage::payouts);
        QVERIFY(payouts);
        // Due and received both equal the amount owed, which means the member has been paid in
        // full.
        const QList<MyBatchPayout> entries =
            PayoutIndex::of(*member.store())->myBatchPayouts(m_member.accountID);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().budget.id, m_batchID);
        QCOMPARE(entries.first().due, m_owed);
        QCOMPARE(entries.first().received, m_owed);
        payouts->open(entries.first().budget);
        QTRY_COMPARE(payouts->budgetID(), std::optional(m_batchID));
        QTRY_VERIFY(shown<MyBatchPayoutPage>(member.window.get()));
        UiTest::saveShot(UiTest::grab(member.window.get()), u"CloudRoad-member-payout"_s);

        // --- 动态 ---
        NotificationsScreen *feed =
            member.openPage<NotificationsScreen>(WorkspacePage::notifications);
        QVERIFY(feed);
        QList<AppNotification> items;
        // Refreshes the feed's items on each poll until the payout item appears.
        QTRY_VERIFY((items = feedItems(feed),
                     std::any_of(items.cbegin(), items.cend(),
                                 [](const auto &n) { return n.title == u"已转入待发放"_s; })));
        const auto paid = std::find_if(items.cbegin(), items.cend(),
                                       [](const auto &n) { return n.title == u"已转入待发放"_s; });
        QVERIFY(paid->location && paid->location->openID == m_batchID);
        QCOMPARE(paid->figure, std::optional(formatHKD(m_owed)));
        // The note states that everything has been received.
        QCOMPARE(paid->note, u"已全部到账"_s);
        QVERIFY(paid->unread);
    }
};

QTEST_MAIN(TestCloudRoad)
#include "tst_CloudRoad.moc"
