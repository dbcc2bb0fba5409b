#include "app/ContentView.h"

#include "app/NoticeSheet.h"
#include "app/SidebarTeamSwitcher.h"
#include "app/WorkspaceDetail.h"
#include "app/WorkspaceSidebar.h"
#include "app/WorkspaceWindowRules.h"
#include "model/DetachedTask.h"
#include "signin/TeamAccountActionSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/AfterFrame.h"
#include "ui/AppAlert.h"
#include "ui/CloudAvatarFiles.h"
#include "ui/DisabledFocus.h"
#include "ui/MemberAvatar.h"
#include "ui/Palette.h"
#include "ui/ReadingOrder.h"
#include "ui/RowPainting.h"
#include "ui/SidebarRow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <utility>

namespace {
// The line between the sidebar and the detail column.
class DividerHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::border());
    }
};

class WindowSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle *createHandle() override { return new DividerHandle(orientation(), this); }
};
} // namespace

// The state shared by the view and its load-and-refresh task. The view
// cancels it when it goes; the task checks it after every wait, and a
// cancelled sleep ends at once.
struct ContentView::RefreshLoop {
    RefreshLoop()
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
    }

    void cancel()
    {
        cancelled = true;
        // A sleep under way ends from the event loop, not from inside the
        // view's destructor.
        if (timer.isActive())
            timer.start(0);
    }

    // Waits one interval, or less when cancelled.
    QCoro::Task<> sleep()
    {
        if (cancelled)
            co_return;
        timer.start(interval);
        co_await qCoro(timer).waitForTimeout();
    }

    std::chrono::milliseconds interval = ContentView::refreshInterval;
    bool started = false;
    bool finished = false;
    bool cancelled = false;
    QTimer timer;
};

ContentView::ContentView(WorkspaceStore *store, std::function<void()> signOut, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_signOut(std::move(signOut))
    , m_refreshLoop(std::make_shared<RefreshLoop>())
{
    const ContentViewMetrics &m = metrics();
    setMinimumSize(m.minimumWidth, m.minimumHeight);
    // Everything inside the window speaks Simplified Chinese, China.
    setLocale(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    // The title bar shows no page title.
    setWindowTitle(QStringLiteral(" "));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new WindowSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(m.splitterHandleWidth);
    layout->addWidget(m_splitter);

    m_sidebar = new WorkspaceSidebar(m_splitter);
    m_sidebar->setMinimumWidth(m.sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(m.sidebarMaximumWidth);
    m_splitter->addWidget(m_sidebar);

    auto *detailHost = new QWidget(m_splitter);
    detailHost->setObjectName(QStringLiteral("detailColumn"));
    detailHost->setMinimumWidth(m.detailMinimumWidth);
    auto *detailLayout = new QVBoxLayout(detailHost);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    // The page's column: where a sheet's focus returns when its opener went.
    markFocusRegion(detailHost);
    m_splitter->addWidget(detailHost);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({m.sidebarIdealWidth, m.minimumWidth - m.sidebarIdealWidth});

    connect(m_sidebar, &WorkspaceSidebar::pageChosen, this,
            [this](WorkspacePage page) { setPage(page); });
    connect(m_sidebar, &WorkspaceSidebar::editProfile, this, [this] {
        if (m_store)
            m_store->navigation().setShowingProfile(true);
    });
    connect(m_sidebar, &WorkspaceSidebar::selectTeam, this, &ContentView::selectTeam);
    connect(m_sidebar, &WorkspaceSidebar::createTeam, this, [this] {
        if (m_store)
            m_store->navigation().setTeamAction(TeamAccountAction::create);
    });
    connect(m_sidebar, &WorkspaceSidebar::applyToTeam, this, [this] {
        if (m_store)
            m_store->navigation().setTeamAction(TeamAccountAction::apply);
    });

    if (store) {
        // Avatars inside the window fetch through the workspace's client.
        if (std::shared_ptr<CloudAPI> client = WorkspaceWindowRules::cloudAPI(*store))
            AvatarFileSource::install(this, std::make_shared<CloudAvatarFiles>(client));
        connect(store, &WorkspaceStore::changed, this, [this] {
            m_badges.reset();
            evaluate();
        });
        connect(store, &WorkspaceStore::teamIDChanged, this, &ContentView::teamIDChanged);
        // Each refresh asks again for the avatars the backend did not give,
        // in the window and its sheets and in painted rows.
        connect(store, &WorkspaceStore::refreshingChanged, this, [this] {
            if (m_store && !m_store->refreshing()) {
                MemberAvatar::askAgainIfRefused(window());
                RowPictures::shared().askAgainForRefused();
            }
        });
        WorkspaceNavigation *navigation = &store->navigation();
        connect(navigation, &WorkspaceNavigation::navigationRequestChanged, this,
                &ContentView::navigationRequestChanged);
        connect(navigation, &WorkspaceNavigation::showingProfileChanged, this,
                &ContentView::syncProfileSheet);
        connect(navigation, &WorkspaceNavigation::teamActionChanged, this,
                &ContentView::syncTeamSheet);
        connect(store, &WorkspaceStore::persistenceErrorChanged, this, [this] {
            // A sheet that shows the failure in its own footer takes the
            // error as soon as its operation returns; the alert waits one
            // turn of the event loop so that it never repeats that text.
            if (m_store && m_store->persistenceError())
                QTimer::singleShot(0, this, &ContentView::syncAlert);
            else
                syncAlert();
            syncNotice();
        });
        connect(store, &WorkspaceStore::noticeChanged, this, &ContentView::syncNotice);
    }
    evaluate();
}

ContentView::~ContentView()
{
    m_refreshLoop->cancel();
    // Screens may still write to the store as they go (the notifications page
    // marks the feed seen when it is left); neither the half-destroyed view
    // nor any page still standing in it may build itself anew for those
    // changes while the window around them is being taken down.
    if (m_store) {
        m_store->disconnect(this);
        m_store->navigation().disconnect(this);
        const QList<QObject *> inside = findChildren<QObject *>();
        for (QObject *object : inside) {
            m_store->disconnect(object);
            m_store->navigation().disconnect(object);
        }
    }
    // Closing the sheets below must not write to the store.
    if (m_alert)
        m_alert->disconnect(this);
    if (m_noticeSheet)
        m_noticeSheet->disconnect(this);
    if (m_profileSheet)
        m_profileSheet->disconnect(this);
    if (m_teamSheet)
        m_teamSheet->disconnect(this);
}

const ContentViewMetrics &ContentView::metrics()
{
    static const ContentViewMetrics m;
    return m;
}

void ContentView::setPage(const std::optional<WorkspacePage> &page)
{
    if (m_page == page)
        return;
    m_page = page;
    // Plain write: the store does not announce its current page.
    if (m_store)
        m_store->navigation().setCurrentPage(page);
    evaluate();
}

void ContentView::syncProfileSheet()
{
    const bool showing = m_store && m_store->navigation().showingProfile();
    if (showing && !m_profileSheet) {
        // Built afresh each time, from the store's profile of the moment.
        auto *sheet = new ProfileSheet(m_store, m_signOut, this);
        connect(sheet, &QDialog::finished, this, [this] {
            m_profileSheet = nullptr;
            if (m_store)
                m_store->navigation().setShowingProfile(false);
        });
        m_profileSheet = sheet;
        sheet->open();
    } else if (!showing && m_profileSheet) {
        ProfileSheet *sheet = m_profileSheet;
        m_profileSheet = nullptr;
        sheet->disconnect(this);
        sheet->done(QDialog::Rejected);
    }
}

QList<WorkspacePage> ContentView::visiblePages() const
{
    return m_store ? WorkspaceWindowRules::visiblePages(*m_store) : QList<WorkspacePage>{};
}

WorkspacePage ContentView::selectedPage() const
{
    return WorkspaceWindowRules::selectedPage(m_page, visiblePages());
}

QMap<WorkspacePage, int> ContentView::badges() const
{
    return m_store ? WorkspaceWindowRules::badges(*m_store) : QMap<WorkspacePage, int>{};
}

QString ContentView::detailIdentity() const
{
    return m_store ? WorkspaceWindowRules::detailIdentity(*m_store, selectedPage()) : QString();
}

void ContentView::evaluate()
{
    if (!m_store)
        return;
    const WorkspaceStore &store = *m_store;
    const QList<WorkspacePage> pages = WorkspaceWindowRules::visiblePages(store);
    const WorkspacePage selected = WorkspaceWindowRules::selectedPage(m_page, pages);
    // The badges count over every claim: once per change of the store, not
    // again at each page switch.
    if (!m_badges)
        m_badges = WorkspaceWindowRules::badges(store);
    m_sidebar->setState({
        .profile = store.profile(),
        .pages = pages,
        .badges = *m_badges,
        .teamName = WorkspaceWindowRules::teamDisplayName(store),
        .teamID = store.teamID(),
        .teams = store.teams(),
        .switchingTeam = m_switchingTeam,
        .canSelectTeam = WorkspaceWindowRules::cloudAPI(store) && !store.isSaving(),
        .page = m_page,
    });
    replaceDetailIfNeeded(selected);
    if (m_detail)
        DisabledFocus::setPartEnabled(m_detail, !m_switchingTeam);
    // A page still loading had no control to take the focus: it may have
    // one now that the store changed, once the page has followed.
    if (m_pageFocusPending) {
        QTimer::singleShot(0, this, [this] {
            if (!m_pageFocusPending)
                return;
            const QWidget *focused = window()->focusWidget();
            if (focused && focused->isVisible())
                m_pageFocusPending = false;
            else
                focusPage();
        });
    }
    emit evaluated();
}

void ContentView::replaceDetailIfNeeded(WorkspacePage selected)
{
    const QString identity = WorkspaceWindowRules::detailIdentity(*m_store, selected);
    if (m_detail && identity == m_detailIdentity)
        return;
    m_detailIdentity = identity;
    QWidget *host = m_splitter->widget(1);
    // A new identity starts the column afresh: new screen, scrolled to the top.
    // The old column goes later: the change may come from one of its own
    // buttons (a screen asking for another page), still on the stack; and
    // it goes after the new column's first frame, which its teardown would
    // otherwise hold up.
    // The focus in the old column (a click on a sidebar row leaves it
    // there) goes to the new page's first control: hiding the column would
    // hand it on down the Tab chain, to the sidebar, as if Tab was pressed.
    // A window whose focus is nowhere gets the same; focus on a sidebar row
    // chosen by the keyboard stays there.
    bool focusesPage = false;
    if (m_detail) {
        QWidget *focused = window()->focusWidget();
        focusesPage = !focused || focused == window() || m_detail->isAncestorOf(focused);
        if (focused && m_detail->isAncestorOf(focused))
            focused->clearFocus();
        m_detail->hide();
        host->layout()->removeWidget(m_detail);
        deleteAfterNextFrame(m_detail, window());
    }
    m_pageFocusPending = false;
    m_detail = new WorkspaceDetail(m_store, selected, host);
    host->layout()->addWidget(m_detail);
    m_detail->show();
    // A page that placed the focus itself as it showed (a way back to the
    // control that left it) keeps its choice.
    const QWidget *placed = window()->focusWidget();
    if (focusesPage && !(placed && m_detail->isAncestorOf(placed)))
        m_pageFocusPending = !focusFirstControl(m_detail);
}

void ContentView::focusPage()
{
    m_pageFocusPending = m_detail && !focusFirstControl(m_detail);
    if (!m_pageFocusPending || m_store->isLoading())
        return;
    // A page with nothing to press (none of the team's budgets is open to
    // the user yet): its row in the sidebar stands for it.
    m_pageFocusPending = false;
    if (SidebarRow *row = m_sidebar->row(selectedPage()); row && row->isVisibleTo(window()))
        row->setFocus(Qt::OtherFocusReason);
}

bool ContentView::focusFirstControl(QWidget *area)
{
    if (QLayout *layout = area->layout())
        layout->activate();
    for (QWidget *stop : tabStopsInReadingOrder(area)) {
        if (stop->isVisibleTo(window()) && stop->isEnabled()) {
            // Not by Tab: the control shows no keyboard ring for it.
            stop->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

bool ContentView::focusNextPrevChild(bool next)
{
    // A control disabled under the keyboard (the team switcher while it
    // switches teams) keeps it, so that it is still there when the control
    // is enabled again.
    if (DisabledFocus::keeps(this))
        return true;
    return moveFocus(window()->focusWidget(), next);
}

bool ContentView::moveFocus(QWidget *focused, bool next)
{
    // Tab follows what the eye reads, the sidebar first, then the page, as
    // each stands now: pages build and rebuild their controls as they go.
    // The chain alone is not enough: parts of a control that hand it their
    // focus (a text box's viewport) stay where they were made and would
    // take Shift+Tab to that control out of turn. From a control disabled
    // while it held the keyboard, Tab goes on from its place.
    applyReadingTabOrder(this);
    QWidget *target = adjacentTabStop(this, focused, next);
    if (!target || target == focused)
        return QWidget::focusNextPrevChild(next);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Scrolled into sight, in the page and in the sidebar alike.
    scrollIntoView(target, this);
    return true;
}

void ContentView::teamIDChanged()
{
    setPage(WorkspacePage::overview);
    if (m_store)
        m_store->navigation().setShowingProfile(false);
}

void ContentView::navigationRequestChanged()
{
    if (!m_store)
        return;
    const std::optional<WorkspacePage> request = m_store->navigation().navigationRequest();
    if (!request)
        return;
    setPage(*request);
    if (m_store && m_store->navigation().navigationRequest())
        m_store->navigation().setNavigationRequest(std::nullopt);
}

void ContentView::selectTeam(const QString &teamID)
{
    if (!m_store || m_switchingTeam || m_store->isSaving() ||
        (m_store->teamID() && *m_store->teamID() == teamID) ||
        !WorkspaceWindowRules::cloudAPI(*m_store))
        return;
    m_switchingTeam = true;
    evaluate();
    startDetached(this, &ContentView::runTeamSwitch, teamID);
}

QCoro::Task<> ContentView::runTeamSwitch(QString teamID)
{
    QPointer<ContentView> self = this;
    const bool switched = co_await WorkspaceWindowRules::switchTeam(m_store, teamID);
    if (!self)
        co_return;
    if (switched)
        setPage(WorkspacePage::overview);
    m_switchingTeam = false;
    evaluate();
}

std::optional<AppNotice> ContentView::shownNotice() const
{
    // A notice waits until the error alert is gone.
    if (!m_store || m_store->persistenceError())
        return std::nullopt;
    return m_store->notice();
}

void ContentView::syncAlert()
{
    if (!m_appeared || !m_store)
        return;
    const std::optional<QString> error = m_store->persistenceError();
    if (!error) {
        if (m_alert) {
            m_alert->disconnect(this);
            m_alert->close();
            m_alert->deleteLater();
            m_alert = nullptr;
        }
        return;
    }
    if (!m_alert) {
        AppAlert *alert = AppAlert::present(this, {QStringLiteral("数据操作失败"), *error, {}});
        // However the alert closes, the error is cleared.
        connect(alert, &QDialog::finished, this, [this] {
            if (m_alert) {
                m_alert->deleteLater();
                m_alert = nullptr;
            }
            if (m_store)
                m_store->setPersistenceError(std::nullopt);
        });
        m_alert = alert;
    }
    // The error text comes from the backend: the alert never reads it as markup.
    m_alert->setMessage(*error);
}

void ContentView::syncNotice()
{
    if (!m_appeared || !m_store)
        return;
    const std::optional<AppNotice> notice = shownNotice();
    if (m_noticeSheet && (!notice || m_noticeSheet->notice().id() != notice->id())) {
        m_noticeSheet->disconnect(this);
        m_noticeSheet->close();
        m_noticeSheet->deleteLater();
        m_noticeSheet = nullptr;
    }
    if (!notice || m_noticeSheet)
        return;
    QPointer<WorkspaceStore> store = m_store;
    auto *sheet = new NoticeSheet(
        *notice,
        [store] {
            if (store)
                store->setNotice(std::nullopt);
        },
        this);
    // Dismissed in any other way (Escape): the notice is done with too.
    const QString id = notice->id();
    connect(sheet, &QDialog::finished, this, [this, id] {
        if (m_noticeSheet) {
            m_noticeSheet->deleteLater();
            m_noticeSheet = nullptr;
        }
        if (m_store && m_store->notice() && m_store->notice()->id() == id)
            m_store->setNotice(std::nullopt);
    });
    m_noticeSheet = sheet;
    sheet->open();
}

TeamAccountActionSheet *ContentView::teamSheet() const
{
    return m_teamSheet;
}

void ContentView::syncTeamSheet()
{
    if (!m_appeared || !m_store)
        return;
    const std::optional<TeamAccountAction> action = m_store->navigation().teamAction();
    if (m_teamSheet && (!action || m_teamSheet->action() != *action)) {
        // Hidden rather than closed: a busy sheet refuses to close.
        m_teamSheet->disconnect(this);
        m_teamSheet->hide();
        m_teamSheet->deleteLater();
        m_teamSheet = nullptr;
    }
    if (!action || m_teamSheet)
        return;
    auto *sheet = new TeamAccountActionSheet(m_store, *action, this);
    // However it closes, done or cancelled, the action is over.
    connect(sheet, &QDialog::finished, this, [this] {
        m_teamSheet = nullptr;
        if (m_store)
            m_store->navigation().setTeamAction(std::nullopt);
    });
    m_teamSheet = sheet;
    sheet->open();
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_store)
        m_store->navigation().setCurrentPage(m_page);
    syncAlert();
    syncNotice();
    syncTeamSheet();
    m_refreshLoop->started = true;
    startDetached(runRefreshLoop(m_store, m_refreshLoop));
}

void ContentView::setRefreshIntervalForTesting(std::chrono::milliseconds interval)
{
    m_refreshLoop->interval = interval;
}

bool ContentView::isRefreshTaskRunning() const
{
    return m_refreshLoop->started && !m_refreshLoop->finished;
}

QCoro::Task<> ContentView::runRefreshLoop(QPointer<WorkspaceStore> store,
                                          std::shared_ptr<RefreshLoop> loop)
{
    struct Finish {
        RefreshLoop *loop;
        ~Finish() { loop->finished = true; }
    } finish{loop.get()};

    if (!store)
        co_return;
    co_await WorkspaceWindowRules::load(store);
    // Only a cloud workspace is fetched again; the client is looked at once.
    if (!store || loop->cancelled || !WorkspaceWindowRules::cloudAPI(*store))
        co_return;
    while (true) {
        co_await WorkspaceWindowRules::refresh(store);
        if (!store || loop->cancelled)
            co_return;
        co_await loop->sleep();
        if (!store || loop->cancelled)
            co_return;
    }
}
