// While a page waits on the backend, no key acts but on what the user
// pressed: each busy control of the window is reached by Tab, pressed by
// Space with the backend's reply held, and pressed again by Space and Return
// during the wait. Nothing the user chose changes, the page stays where it
// is, one request goes out, and the keyboard rests where a screen reader can
// name it; once the reply comes, with success or with a refusal, the
// keyboard lands where the page names, ringed, and the user's choice stands.

#include "app/RoadTestSupport.h"
#include "approvals/ApprovalInbox.h"
#include "approvals/InboxRows.h"
#include "model/BatchReport.h"
#include "reporting/BatchReportTab.h"
#include "reporting/ReportWorkspace.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/WorkspaceFixtures.h"
#include "ui/AppAlert.h"
#include "ui/KeptFocus.h"

#include <QAccessible>
#include <QJsonArray>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int stepTimeout = 20000;

// The batches of the team: one whose claims wait for review, one exported
// and not yet reported, one reported.
const QString reviewBatch = u"Field Trip"_s;
const QString exportedBatch = u"Autumn Fair"_s;
const QString reportedBatch = u"Winter Gala"_s;

enum class Outcome { success, refusal };

// One busy control: how the keyboard reaches it, what the user chose
// there, and where the keyboard lands once the reply has come.
struct BusyRow {
    QStringList steps;
    QString control;
    QString method = u"PATCH"_s;
    QString path = u"v1/workspace"_s;
    // Where the keyboard lands after a success; after a refusal it is back
    // on the control.
    QString landsOn;
};

} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(BusyRow)

class TestBusyKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<WorkspaceStore> m_store;
    std::unique_ptr<RoadTest::Desk> m_desk;
    QTemporaryDir m_home;

    // The team's workspace on a new backend, signed in as its administrator.
    void openWorkspace()
    {
        m_backend = std::make_unique<FakeBackend>();
        const FakeBackend::Account admin = m_backend->addUser(u"amy.chan"_s, u"pw-amy-1"_s);
        const FakeBackend::Account member = m_backend->addUser(u"ben.lee"_s, u"pw-ben-1"_s);
        const PayeeProfile payee = Fixtures::person(member.username, member.accountID);

        QJsonArray budgets;
        QJsonArray claims;
        const auto addBatch = [&](const QString &name, ClaimStatus status) {
            Budget budget = Fixtures::budget(name);
            budget.memberLimits = {Fixtures::memberLimit(member.username, 5000)};
            budget.creatorID = admin.accountID;
            budget.administratorIDs = {admin.accountID};
            budget.memberIDs = {admin.accountID, member.accountID};
            QList<ReportEntry> entries;
            for (int i = 0; i < 3; ++i) {
                Claim claim = Fixtures::claim(payee, budget.id, status);
                // Amounts of their own: no claim looks like another's double.
                claim.amount = Decimal(int(100 * (budgets.size() + 1) + i));
                claim.category = u"Category %1"_s.arg(i + 1);
                claim.submittedAt = Clock::now().addingSeconds(-3600 + i);
                claims.append(claim.toJson());
                entries.append(ReportEntry{claim.id, u"1.%1"_s.arg(i + 1),
                                           claim.category.value_or(QString())});
            }
            if (status == ClaimStatus::approved) {
                budget.deadline = Clock::now().addingSeconds(-86400);
                ReportExport exported;
                exported.exportedAt = Clock::now().addingSeconds(-3600);
                exported.exportedBy = admin.accountID;
                exported.entries = entries;
                budget.lastExport = exported;
            }
            return budget;
        };
        budgets.append(addBatch(reviewBatch, ClaimStatus::submitted).toJson());
        budgets.append(addBatch(exportedBatch, ClaimStatus::approved).toJson());
        Budget reported = addBatch(reportedBatch, ClaimStatus::approved);
        BatchReport report;
        report.state = BatchReport::State::reported;
        report.versions = {ReportVersion{1, Clock::now().addingSeconds(-1800), admin.accountID,
                                         reported.lastExport ? reported.lastExport->entries
                                                             : QList<ReportEntry>()}};
        reported.report = report;
        budgets.append(reported.toJson());
        m_backend->setCollection(u"budgets"_s, budgets);
        m_backend->setCollection(u"claims"_s, claims);

        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, admin.username,
                                                           TestSupport::SignInRequests::clear);
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
        m_desk = std::make_unique<RoadTest::Desk>(m_store.get());
        QVERIFY(QTest::qWaitForWindowActive(&m_desk->window));
    }

    // What the user chose on the page: the ticked claims of the approval
    // page and the claims chosen for the report.
    QStringList choice() const
    {
        QStringList chosen;
        for (ApprovalInbox *inbox : m_desk->window.findChildren<ApprovalInbox *>()) {
            if (!inbox->isVisible())
                continue;
            chosen.append(inbox->isSelecting() ? u"selecting"_s : u"browsing"_s);
            for (const QUuid &id : inbox->checked())
                chosen.append(id.toString());
        }
        for (BatchReportTab *tab : m_desk->window.findChildren<BatchReportTab *>()) {
            if (!tab->isVisible())
                continue;
            for (const QUuid &id : tab->selected())
                chosen.append(id.toString());
        }
        std::sort(chosen.begin(), chosen.end());
        return chosen;
    }

    // Where the page is: the sidebar's page and the screens that show.
    QStringList place() const
    {
        const std::optional<WorkspacePage> page = m_desk->view->page();
        QStringList where{page ? QString::number(int(*page)) : QString()};
        for (BatchReportTab *tab : m_desk->window.findChildren<BatchReportTab *>())
            if (tab->isVisible() && tab->budget())
                where.append(u"report tab "_s + tab->budget()->name);
        for (ApprovalInbox *inbox : m_desk->window.findChildren<ApprovalInbox *>())
            if (inbox->isVisible())
                where.append(u"approvals"_s);
        return where;
    }

    // "tick N": turns on nothing itself; Tab into the approval list and
    // tick its first N claims with Space and Down.
    bool tick(int count, QString *failure)
    {
        for (int i = 0; i < 120; ++i) {
            if (qobject_cast<InboxRowView *>(QApplication::focusWidget()))
                break;
            QTest::keyClick(RoadTest::keyTarget(&m_desk->window), Qt::Key_Tab);
        }
        auto *rows = qobject_cast<InboxRowView *>(QApplication::focusWidget());
        if (!rows) {
            *failure = u"Tab never reaches the approval list"_s;
            return false;
        }
        if (!rows->currentIndex().isValid())
            QTest::keyClick(rows, Qt::Key_Down);
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(rows, Qt::Key_Space);
            if (i + 1 < count)
                QTest::keyClick(rows, Qt::Key_Down);
        }
        return true;
    }

    bool walk(const QStringList &steps, QString *failure)
    {
        for (const QString &step : steps) {
            if (step.startsWith(u"tick "_s)) {
                if (!tick(step.section(u' ', 1).toInt(), failure))
                    return false;
            } else if (!m_desk->walk({step}, failure)) {
                return false;
            }
        }
        return true;
    }

    static AppAlert *openAlert()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *alert = qobject_cast<AppAlert *>(widget); alert && alert->isVisible())
                return alert;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        TestSupport::useOwnSettings(u"tst_BusyKeys"_s);
        Animations::setReducedMotion(true);
        installAppLookAndFeel(*qApp);
    }

    void cleanup()
    {
        m_desk.reset();
        m_store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_backend.reset();
    }

    void aSecondPressWhileTheReplyIsHeldActsOnNothing_data()
    {
        QTest::addColumn<BusyRow>("row");
        QTest::addColumn<Outcome>("outcome");
        const QList<std::pair<QString, BusyRow>> rows{
            {u"审批管理 通过所选, two claims ticked"_s,
             BusyRow{{u"page 审批管理"_s, u"tab 选择"_s, u"key Space"_s, u"tick 2"_s,
                      u"tab 通过所选"_s},
                     u"通过所选"_s,
                     u"PATCH"_s,
                     u"v1/workspace"_s,
                     QString()}},
            {u"审批管理 通过并下一张"_s, BusyRow{{u"page 审批管理"_s, u"tab 通过并下一张"_s},
                                                 u"通过并下一张"_s,
                                                 u"PATCH"_s,
                                                 u"v1/workspace"_s,
                                                 QString()}},
            {u"上报管理 标记为已上报"_s, BusyRow{{u"page 上报管理"_s, u"tab "_s + exportedBatch,
                                                  u"key Return"_s, u"tab 标记为已上报"_s},
                                                 u"标记为已上报"_s,
                                                 u"PATCH"_s,
                                                 u"v1/workspace"_s,
                                                 u"整批转入待发放"_s}},
            {u"上报管理 上级要求修改"_s, BusyRow{{u"page 上报管理"_s, u"tab "_s + reportedBatch,
                                                  u"key Return"_s, u"tab 上级要求修改"_s},
                                                 u"上级要求修改"_s,
                                                 u"PATCH"_s,
                                                 u"v1/workspace"_s,
                                                 u"导出报销包"_s}},
        };
        for (const auto &[name, row] : rows) {
            QTest::newRow(qPrintable(name + u", answered"_s)) << row << Outcome::success;
            QTest::newRow(qPrintable(name + u", refused"_s)) << row << Outcome::refusal;
        }
    }

    void aSecondPressWhileTheReplyIsHeldActsOnNothing()
    {
        QFETCH(BusyRow, row);
        QFETCH(Outcome, outcome);
        openWorkspace();
        QString failure;
        QVERIFY2(walk(row.steps, &failure), qPrintable(failure));
        QCOMPARE(RoadTest::focusName(), row.control);
        QPointer<QWidget> control = QApplication::focusWidget();
        QVERIFY(showsFocusRing(control));
        const QStringList chosen = choice();
        const QStringList where = place();
        const qsizetype sentBefore = m_backend->requests(row.method, row.path).size();

        if (outcome == Outcome::refusal)
            m_backend->fail(row.method, row.path,
                            FakeReply{500, R"({"message":"Internal error"})"});
        m_backend->hold(row.method, row.path);
        QTest::keyClick(RoadTest::keyTarget(&m_desk->window), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(m_backend->heldCalls(), 1, stepTimeout);

        // The keyboard waits where a screen reader names it: on the control,
        // shown disabled, or, where the change took it away, on the busy
        // part, told as busy. Never on a neighbour that acts.
        // (The page parks it for the moment its control is rebuilt or
        // hidden, then settles.)
        const auto heardWaiting = [this] {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || !m_desk->view->detail()->isAncestorOf(focused))
                return false;
            QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(focused);
            return heard && !heard->text(QAccessible::Name).isEmpty() &&
                   heard->role() != QAccessible::Client &&
                   (heard->state().disabled || heard->state().busy);
        };
        QTRY_VERIFY2(heardWaiting(), qPrintable(RoadTest::focusName()));
        QWidget *waiting = QApplication::focusWidget();
        if (waiting == control)
            QVERIFY(!control->isEnabled());

        QTest::keyClick(RoadTest::keyTarget(&m_desk->window), Qt::Key_Space);
        QTest::keyClick(RoadTest::keyTarget(&m_desk->window), Qt::Key_Return);
        QCOMPARE(choice(), chosen);
        QCOMPARE(place(), where);
        QCOMPARE(m_backend->heldCalls(), 1);
        QCOMPARE(m_backend->requests(row.method, row.path).size(), sentBefore + 1);

        m_backend->release();
        QVERIFY(TestSupport::waitForStoreIdle(*m_store));
        if (outcome == Outcome::refusal) {
            // The store's alert tells why; Return closes it, and the
            // keyboard is back on the control with the choice as it was.
            AppAlert *alert = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((alert = openAlert()), stepTimeout);
            QTRY_VERIFY(QApplication::focusWidget() &&
                        alert->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!openAlert());
            QApplication::setActiveWindow(&m_desk->window);
            QTRY_COMPARE(RoadTest::focusName(), row.control);
            QVERIFY(QApplication::focusWidget()->isEnabled());
            QCOMPARE(choice(), chosen);
        } else {
            QVERIFY2(!m_store->persistenceError(),
                     qPrintable(m_store->persistenceError().value_or(QString())));
            QTRY_VERIFY(m_desk->keyboardOnThePage());
            if (!row.landsOn.isEmpty())
                QTRY_COMPARE(RoadTest::focusName(), row.landsOn);
            QVERIFY(QApplication::focusWidget()->isEnabled());
        }
        QVERIFY2(showsFocusRing(QApplication::focusWidget()), qPrintable(RoadTest::focusName()));
        QTRY_VERIFY2(RoadTest::inSight(QApplication::focusWidget()),
                     qPrintable(RoadTest::focusName()));
        QCOMPARE(place(), where);
        QCOMPARE(m_backend->requests(row.method, row.path).size(), sentBefore + 1);
    }
};

QTEST_MAIN(TestBusyKeys)
#include "tst_BusyKeys.moc"
