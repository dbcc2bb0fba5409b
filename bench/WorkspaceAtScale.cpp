// Signs in through the real window to a large team on the loopback fake
// backend, then shows every page and scrolls every long list to its end,
// printing what each step cost. Run by bench/workspace-at-scale.
//
//   workspace_at_scale [claims] [members] [budgets]
//
// VESTRANO_BENCH_ROUNDS sets how many rounds each step is timed (5).
// VESTRANO_BENCH_PAGES, a comma-separated list of page titles (审批管理,预算管理),
// times only the switches to those pages (and the steps within them), each
// from 我的报销.

#include "FrameCounter.h"
#include "WorkspaceGenerator.h"

#include "app/AccountRootView.h"
#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "budgets/BatchBrowser.h"
#include "budgets/BudgetsScreen.h"
#include "payouts/DisbursementWorkspace.h"
#include "reporting/ReportWorkspace.h"
#include "session/AccountSession.h"
#include "signin/AuthenticationScreen.h"
#include "store/WorkspacePage.h"
#include "support/FakeBackend.h"
#include "ui/Animation.h"
#include "ui/AppStyle.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// "VmRSS" or "VmHWM" of this process, in MB.
double memoryMB(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

template <typename T> QWidget *findNamed(QWidget *root, const QString &name)
{
    for (T *widget : root->findChildren<T *>()) {
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the work a step queued, the widgets it deleted later included: the
// application's event loop deletes them in the same turn, which a bare
// processEvents() outside that loop never does. (The window deletes the
// page a switch left on the turn after the new page's first frame: that
// teardown counts in the next frame's figure.)
void runQueued()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

FrameCounter &frameCounter(QWidget *window)
{
    static FrameCounter counter;
    static QPointer<QWidget> watched;
    if (watched != window) {
        window->installEventFilter(&counter);
        watched = window;
    }
    return counter;
}

// Runs what a step queued and shows its frame: the event loop paints the
// window once for the changes it holds, as it does in the application; a
// window the loop did not paint is painted here, so every step ends on a
// painted frame and none is painted twice.
void paintFrame(QWidget *window)
{
    FrameCounter &counter = frameCounter(window);
    const int before = counter.frames;
    runQueued();
    if (counter.frames == before)
        window->repaint();
}

// Lets queued work (layouts, deferred loads) run, then paints the window now.
double settleAndPaint(QWidget *window)
{
    QElapsedTimer timer;
    timer.start();
    paintFrame(window);
    return ms(timer);
}

struct ScrollFigures {
    int lists = 0;
    int frames = 0;
    double worstMS = 0;
    double totalMS = 0;
};

// Lets the page finish what it queued after its first frame, as it does
// before a user's first scroll, then scrolls every visible list under `root`
// a page at a time to its end, painting each frame once. Each turn of the
// event loop while settling counts as a frame too.
ScrollFigures scrollEverything(QWidget *root)
{
    ScrollFigures figures;
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 300) {
        QElapsedTimer turn;
        turn.start();
        // What the page queued, and the frame the loop paints for it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        figures.worstMS = std::max(figures.worstMS, ms(turn));
    }
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        QScrollBar *bar = area->verticalScrollBar();
        if (!area->isVisible() || !bar || bar->maximum() <= 0)
            continue;
        ++figures.lists;
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            QElapsedTimer timer;
            timer.start();
            FrameCounter &counter = frameCounter(root->window());
            const int before = counter.frames;
            bar->setValue(std::min(bar->maximum(), bar->value() + std::max(1, bar->pageStep())));
            QCoreApplication::processEvents();
            if (counter.frames == before)
                area->viewport()->repaint();
            const double frame = ms(timer);
            figures.worstMS = std::max(figures.worstMS, frame);
            figures.totalMS += frame;
            ++figures.frames;
        }
    }
    return figures;
}

// The time this thread has run, in ms: unlike the time on the clock, it
// leaves out what other programs of a busy machine took meanwhile.
double threadCpuMS()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct SwitchCost {
    double ms = 0;
    // The part this thread ran.
    double cpuMS = 0;
};

// Switches the window to `page` and shows its first frame; what it cost.
// Kept out of line, so that a profiler can count the switches alone
// (valgrind --toggle-collect=*switchPage*).
[[gnu::noinline]] SwitchCost switchPage(ContentView *view, WorkspacePage page, QWidget *window)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuMS();
    view->setPage(page);
    paintFrame(window);
    return {ms(timer), threadCpuMS() - cpuBefore};
}

// Opens the first of `batches` in the page's workspace and records what
// showing (and, with `scroll`, scrolling) that batch's page cost, then goes
// back to the list.
template <typename Workspace, typename Record>
void openFirstBatch(QWidget *window, WorkspaceDetail *detail, const QList<Budget> &batches,
                    const QString &label, bool scroll, const Record &record)
{
    auto *workspace = detail->findChild<Workspace *>();
    if (!workspace || batches.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    workspace->setBudgetID(batches.first().id);
    paintFrame(window);
    const double openMS = ms(timer);
    const double second = settleAndPaint(window);
    record(label, openMS, second,
           scroll ? std::optional(scrollEverything(detail)) : std::optional<ScrollFigures>());
    workspace->setBudgetID(std::nullopt);
    settleAndPaint(window);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Vestrano"_s);
    QApplication::setOrganizationName(u"Vestrano"_s);
    installAppLookAndFeel(app);
    Animations::setReducedMotion(true);

    WorkspaceShape shape;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        shape.claims = arguments.at(1).toInt();
    if (arguments.size() > 2)
        shape.people = arguments.at(2).toInt();
    if (arguments.size() > 3)
        shape.budgets = arguments.at(3).toInt();
    shape.groups = std::min(shape.groups, shape.budgets);

    std::printf("team: %d claims, %d members, %d budgets\n", shape.claims, shape.people,
                shape.budgets);
    const WorkspaceSnapshot snapshot = generateWorkspace(shape);

    FakeBackend backend;
    backend.setCaptchaRequired(false);
    const QString password = u"scale-pass-1"_s;
    QJsonArray budgets, claims, groups;
    // The account signing in administers every budget: the heaviest view of
    // the team, with every claim in its inbox, reports and payouts.
    for (Budget budget : snapshot.budgets) {
        if (!budget.administratorIDs.contains(snapshot.profile.accountID))
            budget.administratorIDs.append(snapshot.profile.accountID);
        budgets.append(budget.toJson());
    }
    for (const Claim &claim : snapshot.claims)
        claims.append(claim.toJson());
    for (const BudgetGroup &group : *snapshot.groups)
        groups.append(group.toJson());
    // The first account added administers the team.
    backend.addUser(snapshot.profile.username, password, snapshot.profile.toJson());
    {
        // Every other member, with the profile the claims carry.
        QSet<QString> added{snapshot.profile.username};
        for (const Claim &claim : snapshot.claims) {
            if (added.contains(claim.payee.username))
                continue;
            added.insert(claim.payee.username);
            QJsonObject profile = claim.payee.toJson();
            profile.remove(u"avatarStorageKey"_s);
            backend.addUser(claim.payee.username, password, profile);
        }
    }
    backend.setCollection(u"budgets"_s, budgets);
    backend.setCollection(u"claims"_s, claims);
    backend.setCollection(u"groups"_s, groups);
    // Every receipt is there to be shown, as a team's are: one small page or
    // picture, shared by every file of its kind.
    const QByteArray receipt = RoadTest::receiptBytes();
    const QByteArray statement = RoadTest::photoBytes();
    for (const Claim &claim : snapshot.claims) {
        for (const ClaimAttachment &attachment : claim.attachments)
            backend.putFile(attachment.storageKey.value_or(QString()),
                            attachment.name.endsWith(u".pdf"_s) ? receipt : statement);
    }
    qputenv("VESTRANO_API_URL", backend.baseURL().toString().toUtf8());

    AppWindow window;
    auto *root = new AccountRootView;
    window.setContent(root);
    window.resize(1280, 860);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }

    auto *username = qobject_cast<QLineEdit *>(findNamed<QLineEdit>(root, u"用户名"_s));
    auto *passwordField = qobject_cast<QLineEdit *>(findNamed<QLineEdit>(root, u"密码"_s));
    auto *signIn = qobject_cast<QAbstractButton *>(findNamed<QAbstractButton>(root, u"登录"_s));
    if (!username || !passwordField || !signIn) {
        std::fprintf(stderr, "the sign-in form was not found\n");
        return 1;
    }
    // The sign-in form asks for a captcha first; the fake backend accepts
    // any answer once it is told not to require one.
    QLineEdit *captcha = nullptr;
    {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 10000) {
            captcha = qobject_cast<QLineEdit *>(findNamed<QLineEdit>(root, u"图片验证码"_s));
            AuthenticationScreen *screen = root->authenticationScreen();
            if (captcha && captcha->isEnabled() && screen && screen->captcha() &&
                !screen->isLoadingCaptcha())
                break;
            QTest::qWait(5);
        }
    }
    if (!captcha) {
        std::fprintf(stderr, "the captcha field was not found\n");
        return 1;
    }
    // Typed as a user types, so the form hears each edit.
    username->setFocus();
    username->selectAll();
    QTest::keyClicks(username, snapshot.profile.username);
    passwordField->setFocus();
    QTest::keyClicks(passwordField, password);
    captcha->setFocus();
    QTest::keyClicks(captcha, u"ab12CD"_s);

    QElapsedTimer signInTimer;
    signInTimer.start();
    signIn->click();
    while (!root->contentView() && root->session()->error().isEmpty() &&
           signInTimer.elapsed() < 120000)
        QTest::qWait(1);
    ContentView *view = root->contentView();
    if (!view) {
        std::fprintf(stderr, "the workspace never opened (%s after %lld ms); requests:\n",
                     qPrintable(root->session()->error()), signInTimer.elapsed());
        for (const RecordedRequest &request : backend.requests())
            std::fprintf(stderr, "  %s %s\n", qPrintable(request.method), qPrintable(request.path));
        std::fprintf(stderr, "the window shows:\n");
        for (QLabel *label : window.findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty())
                std::fprintf(stderr, "  %s\n", qPrintable(label->text()));
        }
        return 1;
    }
    settleAndPaint(&window);
    const double signInMS = ms(signInTimer);
    std::printf("sign-in to painted workspace: %.0f ms\n", signInMS);
    std::printf("resident after sign-in: %.0f MB\n", memoryMB("VmRSS:"));

    // Each step is timed in several rounds (the first also scrolls every
    // list); the medians are printed, so one slow frame of a busy machine does
    // not decide the figure.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("VESTRANO_BENCH_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("VESTRANO_BENCH_ROUNDS")
                                       : 5);
    QList<QString> order;
    QHash<QString, QList<double>> times;
    QHash<QString, double> nextFrames;
    QHash<QString, ScrollFigures> scrolls;
    QHash<QString, QList<double>> cpuTimes;
    const auto record = [&](const QString &label, double stepMS, double second,
                            const std::optional<ScrollFigures> &scroll) {
        if (!times.contains(label))
            order.append(label);
        times[label].append(stepMS);
        nextFrames[label] = std::max(nextFrames.value(label), second);
        if (scroll)
            scrolls[label] = *scroll;
    };
    const QStringList onlyPages =
        qEnvironmentVariable("VESTRANO_BENCH_PAGES").split(u',', Qt::SkipEmptyParts);
    const auto timed = [&](WorkspacePage page) {
        return onlyPages.isEmpty() || onlyPages.contains(workspacePageTitle(page));
    };
    for (int round = 0; round < rounds; ++round) {
        const bool first = round == 0;
        for (WorkspacePage page : view->visiblePages()) {
            if (!timed(page))
                continue;
            if (!onlyPages.isEmpty()) {
                // Each switch from the same page, as the full run's first.
                view->setPage(WorkspacePage::overview);
                settleAndPaint(&window);
                settleAndPaint(&window);
            }
            const SwitchCost cost = switchPage(view, page, &window);
            // A second frame of the page, as it shows after the switch.
            const double second = settleAndPaint(&window);
            const QString title = workspacePageTitle(page);
            cpuTimes[title + u" switch"_s].append(cost.cpuMS);
            record(title + u" switch"_s, cost.ms, second,
                   first ? std::optional(scrollEverything(view->detail())) : std::nullopt);
            if (page == WorkspacePage::reports) {
                auto *report = view->detail()->findChild<ReportWorkspace *>();
                if (report && report->browser())
                    openFirstBatch<ReportWorkspace>(&window, view->detail(),
                                                    report->browser()->shownBudgets(),
                                                    title + u" open batch"_s, first, record);
            } else if (page == WorkspacePage::disbursements) {
                // The team has no batch in payout; its payout page shows every
                // administered batch all the same.
                openFirstBatch<DisbursementWorkspace>(&window, view->detail(), snapshot.budgets,
                                                      title + u" open batch"_s, first, record);
            }
        }
        // Opening one budget's page and one group's page from "预算管理".
        if (!timed(WorkspacePage::budgets)) {
            view->setPage(WorkspacePage::overview);
            settleAndPaint(&window);
            settleAndPaint(&window);
            continue;
        }
        view->setPage(WorkspacePage::budgets);
        settleAndPaint(&window);
        if (auto *budgetsScreen = view->detail()->findChild<BudgetsScreen *>()) {
            WorkspaceStore &store = *view->store();
            std::optional<QUuid> groupID;
            if (!store.editableBudgetGroups().isEmpty())
                groupID = store.editableBudgetGroups().constFirst().id;
            std::optional<QUuid> budgetID;
            if (!store.budgets().isEmpty())
                budgetID = store.budgets().constFirst().id;
            const auto openDetail = [&](const QString &label, const std::optional<QUuid> &id) {
                if (!id)
                    return;
                QElapsedTimer timer;
                timer.start();
                budgetsScreen->setOpenBudgetID(*id);
                paintFrame(&window);
                const double openMS = ms(timer);
                const double second = settleAndPaint(&window);
                record(label, openMS, second,
                       first ? std::optional(scrollEverything(view->detail())) : std::nullopt);
                budgetsScreen->setOpenBudgetID(std::nullopt);
                QTest::qWait(400);
                settleAndPaint(&window);
            };
            openDetail(u"budget open"_s, budgetID);
            openDetail(u"group open"_s, groupID);
        }
        // Leave the budgets page so the next round switches to it afresh,
        // and let the page left go before the round's first step.
        view->setPage(WorkspacePage::overview);
        settleAndPaint(&window);
        settleAndPaint(&window);
    }
    double worstSwitch = 0;
    double worstFrame = 0;
    for (const QString &label : std::as_const(order)) {
        QList<double> values = times.value(label);
        std::sort(values.begin(), values.end());
        const double median = values.at(values.size() / 2);
        const ScrollFigures scroll = scrolls.value(label);
        worstSwitch = std::max(worstSwitch, median);
        worstFrame = std::max({worstFrame, scroll.worstMS, nextFrames.value(label)});
        std::printf("%-22s %7.1f ms (median of %lld, worst %5.1f), next frame %6.1f ms, "
                    "%d lists, %5d scroll frames, worst %6.1f ms, mean %5.2f ms\n",
                    qPrintable(label), median, qlonglong(values.size()), values.last(),
                    nextFrames.value(label), scroll.lists, scroll.frames, scroll.worstMS,
                    scroll.frames ? scroll.totalMS / scroll.frames : 0.0);
    }
    // What the switches ran on this thread, for comparing builds on a busy
    // machine.
    for (const QString &label : std::as_const(order)) {
        QList<double> values = cpuTimes.value(label);
        if (values.isEmpty())
            continue;
        std::sort(values.begin(), values.end());
        std::printf("%-22s %7.1f ms running (median of %lld)\n", qPrintable(label),
                    values.at(values.size() / 2), qlonglong(values.size()));
    }
    QTest::qWait(500);
    std::printf("worst page switch: %.1f ms; worst frame: %.1f ms\n", worstSwitch, worstFrame);
    std::printf("resident at the end: %.0f MB (peak %.0f MB)\n", memoryMB("VmRSS:"),
                memoryMB("VmHWM:"));
    return 0;
}
