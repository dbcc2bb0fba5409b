// While a page waits on the backend, no key acts but on what the user
// pressed: each busy control of the window is reached by Tab, pressed by
// Space with the backend's reply held, and pressed again by Space and Return
// during the wait. Nothing the user chose changes, the page stays where it
// is, one request goes out, and the keyboard rests where a screen reader can
// name it; once the reply comes, with success or with a refusal, the
// keyboard lands where the page names, ringed, and the user's choice stands.
// A control of a sheet waits in its sheet, which neither closes nor lets a
// key act until the reply has come.

#include "app/RoadTestSupport.h"
#include "approvals/ApprovalInbox.h"
#include "approvals/InboxRows.h"
#include "model/BatchReport.h"
#include "model/BudgetGroup.h"
#include "reporting/BatchReportTab.h"
#include "reporting/ReportWorkspace.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/WorkspaceFixtures.h"
#include "ui/AppAlert.h"
#include "ui/KeptFocus.h"
#include "ui/SheetDialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int stepTimeout = 20000;

// The batches of the team: one whose claims wait for review, one exported
// and not yet reported, one reported, one reported and transferred to
// payout.
const QString reviewBatch = u"Field Trip"_s;
const QString exportedBatch = u"Autumn Fair"_s;
const QString reportedBatch = u"Winter Gala"_s;
const QString transferredBatch = u"Spring Fair"_s;
const QString groupName = u"Outings"_s;

enum class Outcome { success, refusal };

// Who signs in, and what the team holds besides its batches: people who
// applied to join, a budget group of the first two batches, a claim still
// waiting for review in the batch already transferred to payout (the oldest
// in the queue), a cap of HK$50 on the signed-in member's claims in the
// batch under review, or e-mail notices turned on for an address not yet
// verified.
enum class Team { administrator, applicants, developer, group, payoutClaim, tightLimit, mailbox };

// How a refusal is told: by the window's alert, or in the screen (a sheet's
// footer, a panel's error line) that holds the control.
enum class Told { alert, inPlace };

// One busy control: how the keyboard reaches it, what the user chose
// there, and where the keyboard lands once the reply has come. In the
// steps, "{team}" stands for the team's name and "{profile}" for the
// sidebar's profile row.
struct BusyRow {
    QStringList steps;
    QString control;
    QString method = u"PATCH"_s;
    QString path = u"v1/workspace"_s;
    // Where the keyboard lands after a success; after a refusal it is back
    // on the control.
    QString landsOn = {};
    Team team = Team::administrator;
    Told told = Told::alert;
    // The sheet that holds the control closes once the reply is a success.
    bool sheetCloses = false;
    // A success is told by an alert over the sheet, which closes with it.
    bool alertsOnSuccess = false;
    // The change being saved hides the fields the user filled until the
    // reply comes: what still shows is unchanged, and a refusal gives back
    // the rest.
    bool hidesChoice = false;
    // The press asks first in an alert, whose button of this name the
    // keyboard starts on and Return confirms.
    QString confirm = {};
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
    void openWorkspace(Team team = Team::administrator)
    {
        m_backend = std::make_unique<FakeBackend>();
        const FakeBackend::Account admin = m_backend->addUser(
            u"amy.chan"_s, u"pw-amy-1"_s,
            team == Team::mailbox ? QJsonObject{{u"email"_s, u"amy.chan@example.com"_s}}
                                  : QJsonObject());
        const FakeBackend::Account member = m_backend->addUser(u"ben.lee"_s, u"pw-ben-1"_s);
        if (team == Team::developer)
            m_backend->setDeveloper(admin.username, true);
        if (team == Team::mailbox)
            m_backend->setEmailSettings(admin.username, {{u"enabled"_s, true}});
        const PayeeProfile payee = Fixtures::person(member.username, member.accountID);

        QJsonArray budgets;
        QJsonArray claims;
        const auto addBatch = [&](const QString &name, ClaimStatus status) {
            Budget budget = Fixtures::budget(name);
            budget.memberLimits = {Fixtures::memberLimit(member.username, 5000),
                                   Fixtures::memberLimit(admin.username, 5000)};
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
        // Each batch's amounts follow from how many came before it.
        Budget inReview = addBatch(reviewBatch, ClaimStatus::submitted);
        if (team == Team::tightLimit)
            inReview.memberLimits = {Fixtures::memberLimit(member.username, 5000),
                                     Fixtures::memberLimit(admin.username, 50)};
        budgets.append(inReview.toJson());
        const Budget exported = addBatch(exportedBatch, ClaimStatus::approved);
        budgets.append(exported.toJson());
        if (team == Team::group) {
            BudgetGroup group;
            group.name = groupName;
            group.budgetIDs = {inReview.id, exported.id};
            group.total = Decimal(20000);
            m_backend->setCollection(u"groups"_s, Fixtures::jsonArray(QList<BudgetGroup>{group}));
        }
        const auto report = [&](Budget budget) {
            BatchReport report;
            report.state = BatchReport::State::reported;
            report.versions = {ReportVersion{1, Clock::now().addingSeconds(-1800), admin.accountID,
                                             budget.lastExport ? budget.lastExport->entries
                                                               : QList<ReportEntry>()}};
            budget.report = report;
            return budget;
        };
        budgets.append(report(addBatch(reportedBatch, ClaimStatus::approved)).toJson());
        Budget transferred = report(addBatch(transferredBatch, ClaimStatus::approved));
        transferred.transferredToPayoutAt = Clock::now().addingSeconds(-600);
        budgets.append(transferred.toJson());
        if (team == Team::payoutClaim) {
            Claim claim = Fixtures::claim(payee, transferred.id, ClaimStatus::submitted);
            claim.amount = Decimal(480);
            claim.category = u"Category 4"_s;
            claim.submittedAt = Clock::now().addingSeconds(-7200);
            claims.append(claim.toJson());
        }
        m_backend->setCollection(u"budgets"_s, budgets);
        m_backend->setCollection(u"claims"_s, claims);
        if (team == Team::applicants)
            QVERIFY(TestSupport::applyToTeamOf(
                *m_backend, admin.username,
                {{u"carol"_s, u"Carol"_s, u"Ng"_s}, {u"dave"_s, u"Dave"_s, u"Ho"_s}}));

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
        // What was typed and ticked in the window and its sheets.
        for (QWidget *root : shownWindows()) {
            const QString in = UiTest::accessibleNameOf(root) + u": "_s;
            for (QLineEdit *field : root->findChildren<QLineEdit *>())
                if (field->isVisible())
                    chosen.append(in + UiTest::accessibleNameOf(field) + u" = "_s + field->text());
            for (QPlainTextEdit *field : root->findChildren<QPlainTextEdit *>())
                if (field->isVisible())
                    chosen.append(in + UiTest::accessibleNameOf(field) + u" = "_s +
                                  field->toPlainText());
            for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
                if (!button->isVisible())
                    continue;
                QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(button);
                if (heard && heard->state().checkable)
                    chosen.append(in + UiTest::accessibleNameOf(button) +
                                  (heard->state().checked ? u" ticked"_s : u" not ticked"_s));
            }
        }
        std::sort(chosen.begin(), chosen.end());
        return chosen;
    }

    // The window and the sheets open over it, the sheets in the order they
    // opened.
    QList<QWidget *> shownWindows() const
    {
        QList<QWidget *> windows{&m_desk->window};
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<SheetDialog *>(widget) && widget->isVisible())
                windows.append(widget);
        return windows;
    }

    // The sheet the control stands in, as place() names it; empty on a page.
    static QString sheetOf(QWidget *control)
    {
        QWidget *window = control->window();
        return qobject_cast<SheetDialog *>(window) ? u"sheet "_s + UiTest::accessibleNameOf(window)
                                                   : QString();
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
        QStringList sheets;
        for (QWidget *window : shownWindows())
            if (window != &m_desk->window)
                sheets.append(u"sheet "_s + UiTest::accessibleNameOf(window));
        std::sort(sheets.begin(), sheets.end());
        return where + sheets;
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

    // `text` with the team's and the profile row's names in place.
    QString named(QString text) const
    {
        text.replace(u"{team}"_s, m_store->teamDisplayName());
        text.replace(u"{profile}"_s,
                     UiTest::accessibleNameOf(m_desk->view->sidebar()->profileRow()));
        return text;
    }

    // Beyond the desk's steps: "tick N"; "type TEXT" types over what the
    // field with the keyboard holds; "shows X" waits until what the page
    // loads shows the control named X.
    bool walk(const QStringList &steps, QString *failure)
    {
        for (QString step : steps) {
            // A sheet that opened takes the keys, as the window manager
            // makes it the active window.
            if (!QTest::qWaitFor([] { return RoadTest::Desk::keysReachWhatOpened(); }))
                RoadTest::activeRoot(&m_desk->window);
            step = named(step);
            if (step.startsWith(u"tick "_s)) {
                if (!tick(step.section(u' ', 1).toInt(), failure))
                    return false;
            } else if (step.startsWith(u"type "_s)) {
                QWidget *field = RoadTest::keyTarget(&m_desk->window);
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, step.section(u' ', 1));
            } else if (step.startsWith(u"shows "_s)) {
                const QString name = step.section(u' ', 1);
                if (!QTest::qWaitFor([&] {
                        return UiTest::findVisibleByAccessibleName(
                            RoadTest::activeRoot(&m_desk->window), name);
                    })) {
                    *failure = name + u" never shows"_s;
                    return false;
                }
            } else if (!m_desk->walk({step}, failure)) {
                return false;
            }
        }
        return true;
    }

    // Whether the keyboard shows where it is: the ring of a control, or the
    // frame and caret a field shows however it got the keyboard.
    static bool ringed(QWidget *focused)
    {
        return showsFocusRing(focused) || qobject_cast<QLineEdit *>(focused) ||
               qobject_cast<QPlainTextEdit *>(focused);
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
            {u"我的报销 提交报销单"_s,
             BusyRow{.steps = {u"page 我的报销"_s, u"tab "_s + reviewBatch, u"key Return"_s,
                               u"tab 新建报销单"_s, u"key Space"_s, u"fill"_s, u"tab 提交报销单"_s},
                     .control = u"提交报销单"_s,
                     .landsOn = u"新建报销单"_s,
                     .sheetCloses = true}},
            {u"上报管理 转入待发放"_s,
             BusyRow{.steps = {u"page 上报管理"_s, u"tab "_s + reportedBatch, u"key Return"_s,
                               u"tab 整批转入待发放"_s, u"key Space"_s, u"tab 转入待发放"_s},
                     .control = u"转入待发放"_s,
                     .landsOn = u"重新下载报销包"_s,
                     .sheetCloses = true}},
            {u"人员 生成邀请码"_s,
             BusyRow{.steps = {u"page 人员"_s, u"tab {team}"_s, u"key Space"_s,
                               u"tab 生成团队邀请码"_s, u"key Space"_s, u"tab 生成邀请码"_s},
                     .control = u"生成邀请码"_s,
                     .method = u"POST"_s,
                     .path = u"v1/team/invite"_s,
                     .landsOn = u"复制邀请信息"_s,
                     .told = Told::inPlace}},
            {u"开发者 每天最多发送 保存"_s,
             BusyRow{.steps = {u"page 开发者"_s, u"tab 设置"_s, u"key Return"_s,
                               u"shows 每天最多发送"_s, u"tab 每天最多发送"_s, u"type 250"_s,
                               u"tab 保存"_s},
                     .control = u"保存"_s,
                     .method = u"POST"_s,
                     .path = u"v1/developer/email"_s,
                     .landsOn = u"每天最多发送"_s,
                     .team = Team::developer,
                     .told = Told::inPlace}},
            {u"审批管理 加入申请 通过"_s,
             BusyRow{.steps = {u"page 审批管理"_s, u"tab 加入申请 2"_s, u"key Space"_s,
                               u"tab 通过 Carol Ng 的申请"_s},
                     .control = u"通过 Carol Ng 的申请"_s,
                     .method = u"POST"_s,
                     .path = u"v1/team/review"_s,
                     .landsOn = u"加入申请 1"_s,
                     .team = Team::applicants}},
            {u"个人资料 保存"_s,
             BusyRow{.steps = {u"tab {profile}"_s, u"key Space"_s, u"tab 邮箱"_s,
                               u"type amy.chan@example.com"_s, u"tab 名（英文）"_s,
                               u"type Amelia"_s, u"tab 保存"_s},
                     .control = u"保存"_s,
                     .landsOn = u"{profile}"_s,
                     .told = Told::inPlace,
                     .sheetCloses = true}},
            {u"个人资料 修改密码 更新密码"_s,
             BusyRow{.steps = {u"tab {profile}"_s, u"key Space"_s, u"tab 修改密码"_s,
                               u"key Space"_s, u"tab 当前密码"_s, u"type pw-amy-1"_s,
                               u"tab 新密码"_s, u"type pw-amy-2-new"_s, u"tab 确认新密码"_s,
                               u"type pw-amy-2-new"_s, u"tab 更新密码"_s},
                     .control = u"更新密码"_s,
                     .method = u"POST"_s,
                     .path = u"v1/auth/password"_s,
                     .landsOn = u"修改密码"_s,
                     .told = Told::inPlace,
                     .sheetCloses = true,
                     .alertsOnSuccess = true}},
            {u"上报管理 撤销转入待发放"_s,
             BusyRow{.steps = {u"page 上报管理"_s, u"tab "_s + transferredBatch, u"key Return"_s,
                               u"tab 撤销转入待发放"_s, u"key Space"_s, u"tab 取消"_s,
                               u"key Tab"_s},
                     .control = u"撤销转入待发放"_s,
                     .landsOn = u"重新下载报销包"_s,
                     .sheetCloses = true}},
            {u"预算管理 预算设置 保存"_s,
             BusyRow{.steps = {u"page 预算管理"_s, u"tab "_s + reviewBatch, u"key Return"_s,
                               u"tab 编辑设置"_s, u"key Space"_s, u"tab 预算名称"_s,
                               u"type Field Trip Day"_s, u"tab 保存"_s},
                     .control = u"保存"_s,
                     .landsOn = u"编辑设置"_s,
                     .sheetCloses = true}},
            {u"发放管理 记录发放"_s,
             BusyRow{.steps = {u"page 发放管理"_s, u"tab "_s + transferredBatch, u"key Return"_s,
                               u"tab Test User"_s, u"key Space"_s, u"tab 本次金额（港币）"_s,
                               u"type 150"_s, u"tab 记录发放"_s},
                     .control = u"记录发放"_s,
                     .landsOn = u"Test User"_s,
                     .sheetCloses = true}},
            {u"发放管理 记录到账 保存"_s,
             BusyRow{.steps = {u"page 发放管理"_s, u"tab "_s + transferredBatch, u"key Return"_s,
                               u"tab 记录到账"_s, u"key Space"_s, u"tab 保存"_s},
                     .control = u"保存"_s,
                     .landsOn = u"修改到账"_s,
                     .sheetCloses = true}},
            {u"报销明细 报销单详情 通过"_s,
             BusyRow{.steps = {u"page 报销明细"_s, u"tab 按报销单"_s, u"key Space"_s,
                               u"shows 审核中 3"_s, u"tab 审核中 3"_s, u"key Space"_s,
                               u"shows 清除筛选"_s, u"tab Test User Category 3 HK$102.00"_s,
                               u"key Return"_s, u"tab 审核意见"_s, u"type Receipts match"_s,
                               u"tab 通过"_s},
                     .control = u"通过"_s,
                     .hidesChoice = true}},
            {u"报销明细 报销单详情 退回修改"_s,
             BusyRow{.steps = {u"page 报销明细"_s, u"tab 按报销单"_s, u"key Space"_s,
                               u"shows 已通过 9"_s, u"tab 搜索单据编号、描述、姓名或金额"_s,
                               u"type 202"_s, u"shows 清除筛选"_s,
                               u"tab Test User Category 3 HK$202.00"_s, u"key Return"_s,
                               u"tab 退回修改"_s, u"key Space"_s, u"tab 退回原因"_s,
                               u"type Missing the card statement"_s, u"tab 取消"_s, u"key Tab"_s},
                     .control = u"退回修改"_s,
                     .sheetCloses = true}},
            {u"预算管理 预算组设置 保存"_s,
             BusyRow{.steps = {u"page 预算管理"_s, u"tab "_s + groupName + u"，打开预算组"_s,
                               u"key Return"_s, u"tab 编辑设置"_s, u"key Space"_s,
                               u"tab 预算组名称"_s, u"type Outings 2027"_s, u"tab 保存"_s},
                     .control = u"保存"_s,
                     .landsOn = u"编辑设置"_s,
                     .team = Team::group,
                     .sheetCloses = true}},
            {u"审批管理 通过并下一张, through 本单会计入发放"_s,
             BusyRow{.steps = {u"page 审批管理"_s, u"tab 通过并下一张"_s},
                     .control = u"通过并下一张"_s,
                     .team = Team::payoutClaim,
                     .confirm = u"通过并计入发放"_s}},
            {u"审批管理 通过所选, two claims ticked, through 本单会计入发放"_s,
             BusyRow{.steps = {u"page 审批管理"_s, u"tab 选择"_s, u"key Space"_s, u"tick 2"_s,
                               u"tab 通过所选"_s},
                     .control = u"通过所选"_s,
                     .team = Team::payoutClaim,
                     .confirm = u"通过并计入发放"_s}},
            {u"我的报销 提交报销单, through 超出个人额度"_s,
             BusyRow{.steps = {u"page 我的报销"_s, u"tab "_s + reviewBatch, u"key Return"_s,
                               u"tab 新建报销单"_s, u"key Space"_s, u"fill"_s, u"tab 提交报销单"_s},
                     .control = u"提交报销单"_s,
                     .landsOn = u"新建报销单"_s,
                     .team = Team::tightLimit,
                     .sheetCloses = true,
                     .confirm = u"按 HK$50.00 提交"_s}},
            {u"动态 邮件通知 发送验证邮件"_s,
             BusyRow{.steps = {u"page 动态"_s, u"shows 邮件通知，邮箱待验证"_s,
                               u"tab 邮件通知，邮箱待验证"_s, u"key Space"_s,
                               u"tab 发送验证邮件"_s},
                     .control = u"发送验证邮件"_s,
                     .method = u"POST"_s,
                     .path = u"v1/email/verification"_s,
                     .landsOn = u"重新发送验证邮件"_s,
                     .team = Team::mailbox,
                     .told = Told::inPlace}},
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
        openWorkspace(row.team);
        QString failure;
        QVERIFY2(walk(row.steps, &failure), qPrintable(failure));
        QCOMPARE(RoadTest::focusName(), row.control);
        QPointer<QWidget> control = QApplication::focusWidget();
        QVERIFY(showsFocusRing(control));
        // The page's column, or the sheet the control stands in.
        QWidget *detail = m_desk->view->detail();
        QPointer<QWidget> home = detail->isAncestorOf(control) ? detail : control->window();
        const QString sheet = sheetOf(control);
        // Where the keyboard goes back to when the sheet closes.
        QPointer<QWidget> beneath =
            home->parentWidget() ? home->parentWidget()->window() : &m_desk->window;
        const QStringList chosen = choice();
        const QStringList where = place();
        const qsizetype sentBefore = m_backend->requests(row.method, row.path).size();

        if (outcome == Outcome::refusal)
            m_backend->fail(row.method, row.path,
                            FakeReply{500, R"({"message":"Internal error"})"});
        m_backend->hold(row.method, row.path);
        const QSize pressedSize = control->size();
        QTest::keyClick(RoadTest::keyTarget(&m_desk->window), Qt::Key_Space);
        if (!row.confirm.isEmpty()) {
            // The alert asks first; Return on its button goes ahead.
            AppAlert *alert = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((alert = openAlert()), stepTimeout);
            QTRY_COMPARE(RoadTest::focusName(), row.confirm);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!openAlert());
            QApplication::setActiveWindow(home->window());
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_backend->heldCalls(), 1, stepTimeout);

        // The keyboard waits where a screen reader names it: on the control,
        // shown disabled, or, where the change took it away, on the busy
        // part, told as busy. Never on a neighbour that acts.
        // (The page parks it for the moment its control is rebuilt or
        // hidden, then settles.)
        const auto heardWaiting = [home] {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || !home || !home->isAncestorOf(focused))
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
        // And where a user sees it: ringed as the press left the control, as
        // large as the control (as it now shows, its label saying it is
        // busy), in sight.
        QVERIFY2(ringed(waiting), qPrintable(RoadTest::focusName()));
        const QSize least = control && control->isVisible() ? control->size() : pressedSize;
        QVERIFY2(waiting->width() >= least.width() && waiting->height() >= least.height(),
                 qPrintable(RoadTest::focusName()));
        QVERIFY2(RoadTest::inSight(waiting), qPrintable(RoadTest::focusName()));

        QTest::keyClick(RoadTest::keyTarget(&m_desk->window), Qt::Key_Space);
        QTest::keyClick(RoadTest::keyTarget(&m_desk->window), Qt::Key_Return);
        if (row.hidesChoice) {
            for (const QString &shown : choice())
                QVERIFY2(chosen.contains(shown), qPrintable(shown));
        } else {
            QCOMPARE(choice(), chosen);
        }
        QCOMPARE(place(), where);
        QCOMPARE(m_backend->heldCalls(), 1);
        QCOMPARE(m_backend->requests(row.method, row.path).size(), sentBefore + 1);

        m_backend->release();
        QVERIFY(TestSupport::waitForStoreIdle(*m_store));
        QStringList landed = where;
        if (outcome == Outcome::refusal) {
            if (row.told == Told::alert) {
                // The store's alert tells why; Return closes it.
                AppAlert *alert = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((alert = openAlert()), stepTimeout);
                QTRY_VERIFY(QApplication::focusWidget() &&
                            alert->isAncestorOf(QApplication::focusWidget()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QTRY_VERIFY(!openAlert());
                QApplication::setActiveWindow(home->window());
            }
            // The keyboard is back on the control with the choice as it was.
            QTRY_COMPARE_WITH_TIMEOUT(RoadTest::focusName(), row.control, stepTimeout);
            QTRY_VERIFY(QApplication::focusWidget()->isEnabled());
            QCOMPARE(choice(), chosen);
            QVERIFY(!openAlert());
        } else {
            QVERIFY2(!m_store->persistenceError(),
                     qPrintable(m_store->persistenceError().value_or(QString())));
            if (row.alertsOnSuccess) {
                AppAlert *alert = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((alert = openAlert()), stepTimeout);
                QTRY_VERIFY(QApplication::focusWidget() &&
                            alert->isAncestorOf(QApplication::focusWidget()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QTRY_VERIFY(!openAlert());
                RoadTest::activeRoot(&m_desk->window);
            }
            if (row.sheetCloses) {
                landed.removeOne(sheet);
                QTRY_VERIFY_WITH_TIMEOUT(!home || !home->isVisible(), stepTimeout);
                if (!QApplication::activeWindow())
                    QApplication::setActiveWindow(beneath);
                QTRY_VERIFY(QApplication::focusWidget() &&
                            beneath->isAncestorOf(QApplication::focusWidget()));
            } else {
                QTRY_VERIFY(home && QApplication::focusWidget() &&
                            home->isAncestorOf(QApplication::focusWidget()));
            }
            if (!row.landsOn.isEmpty())
                QTRY_COMPARE(RoadTest::focusName(), named(row.landsOn));
            QTRY_VERIFY2(QApplication::focusWidget()->isEnabled(),
                         qPrintable(RoadTest::focusName()));
        }
        QVERIFY2(ringed(QApplication::focusWidget()), qPrintable(RoadTest::focusName()));
        QTRY_VERIFY2(RoadTest::inSight(QApplication::focusWidget()),
                     qPrintable(RoadTest::focusName()));
        QCOMPARE(place(), landed);
        QCOMPARE(m_backend->requests(row.method, row.path).size(), sentBefore + 1);
    }
};

QTEST_MAIN(TestBusyKeys)
#include "tst_BusyKeys.moc"
