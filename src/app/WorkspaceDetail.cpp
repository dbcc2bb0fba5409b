#include "app/WorkspaceDetail.h"

#include "app/PageScreens.h"
#include "app/WorkspaceWindowRules.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DisabledFocus.h"
#include "ui/KeptFocus.h"
#include "ui/ModalFocus.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/ProgressSpinner.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"

#include <QApplication>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using enum WorkspacePage;

bool holds(const QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && holds(item->layout(), widget)))
            return true;
    }
    return false;
}

// Shows now the controls a layout took in lately, which it shows only on
// the next turn of the event loop: a control built anew is found in its
// place even when the page was rebuilt twice in a row.
void showLaidOutControls(QWidget *root)
{
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        QWidget *parent = widget->parentWidget();
        if (widget->isWindow() || !widget->isHidden() ||
            widget->testAttribute(Qt::WA_WState_ExplicitShowHide) || !parent ||
            !parent->isVisible() || !parent->layout() || !holds(parent->layout(), widget))
            continue;
        widget->show();
    }
}

// The pages whose screens lay themselves out over the whole column.
bool fillsColumn(WorkspacePage page)
{
    switch (page) {
    case approvals:
    case overview:
    case claimLedger:
    case reports:
    case disbursements:
    case budgets:
    case payouts:
        return true;
    default:
        return false;
    }
}
} // namespace

WorkspaceDetail::WorkspaceDetail(WorkspaceStore *store, WorkspacePage page, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_page(page)
{
    setAccessibleName(workspacePageTitle(page));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (store) {
        for (auto signal : {&WorkspaceStore::isLoadingChanged, &WorkspaceStore::loadFailedChanged,
                            &WorkspaceStore::teamChanged, &WorkspaceStore::isDeveloperChanged})
            connect(store, signal, this, &WorkspaceDetail::refresh);
    }
    connect(qApp, &QApplication::focusChanged, this, &WorkspaceDetail::noteFocus);
    // Tells whether the keyboard or the pointer acted last.
    ModalFocus::watch();
    refresh();
}

WorkspaceDetail::~WorkspaceDetail()
{
    // The page's controls go after this part of the column: what their
    // going tells must not reach it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    watch(nullptr);
}

const WorkspaceDetailMetrics &WorkspaceDetail::metrics()
{
    static const WorkspaceDetailMetrics m;
    return m;
}

WorkspaceDetail::Shows WorkspaceDetail::decide() const
{
    if (!m_store)
        return Shows::loading;
    const WorkspaceStore &store = *m_store;
    if (WorkspaceWindowRules::isDetailReady(store, m_page)) {
        if (fillsColumn(m_page))
            return Shows::screen;
        if (m_page == developer && !store.isDeveloper())
            return Shows::developerUnavailable;
        return Shows::pageBody;
    }
    // A store that is loading and has also failed shows the loading state.
    if (store.isLoading())
        return Shows::loading;
    if (!store.loadFailed())
        return Shows::personnel;
    return Shows::loadFailed;
}

void WorkspaceDetail::refresh()
{
    const Shows shows = decide();
    if (m_built && shows == m_shows)
        return;
    m_shows = shows;
    m_built = true;
    rebuild();
}

void WorkspaceDetail::rebuild()
{
    // Deleted later: the old content may be the retry button that started
    // this change.
    if (m_content) {
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_body = nullptr;

    if (m_shows == Shows::screen) {
        if (QWidget *screen = makeColumnScreen()) {
            m_content = screen;
            layout()->addWidget(screen);
            screen->show();
            return;
        }
    }

    auto *page = new ScrollablePage(this);
    page->setObjectName(QStringLiteral("pageBody"));
    fillBody(page);
    m_body = page;
    m_content = page;
    layout()->addWidget(page);
    page->show();
}

QWidget *WorkspaceDetail::makeColumnScreen()
{
    // A page whose screen is not built yet shows its heading in the
    // scrolling body.
    return PageScreens::makeColumnScreen(m_page, m_store);
}

QWidget *WorkspaceDetail::makeHeading()
{
    PageHeadingArguments arguments;
    arguments.title = workspacePageTitle(m_page);
    auto *heading = new PageHeading(std::move(arguments));
    heading->setObjectName(QStringLiteral("pageHeading"));
    return heading;
}

void WorkspaceDetail::fillBody(ScrollablePage *page)
{
    const WorkspaceDetailMetrics &m = metrics();
    // The notifications screen brings its own heading (count, actions).
    if (!(m_shows == Shows::pageBody && m_page == notifications))
        page->addWidget(makeHeading());
    const bool cloud = m_store && WorkspaceWindowRules::cloudAPI(*m_store);

    switch (m_shows) {
    case Shows::screen:
    case Shows::pageBody:
        if (QWidget *screen = PageScreens::makeBodyScreen(m_page, m_store))
            page->addWidget(screen);
        break;
    case Shows::developerUnavailable:
        page->addWidget(new ContentUnavailableView(QStringLiteral("无开发者权限"),
                                                   QStringLiteral("lock.shield")));
        break;
    case Shows::loading: {
        auto *loading = new QWidget;
        auto *layout = new QVBoxLayout(loading);
        layout->setContentsMargins(m.loadingPadding, m.loadingPadding, m.loadingPadding,
                                   m.loadingPadding);
        layout->setSpacing(m.loadingSpacing);
        const QString text =
            cloud ? QStringLiteral("正在读取云端数据…") : QStringLiteral("正在读取本机数据…");
        auto *spinner = new ProgressSpinner(ProgressSpinner::Size::regular, loading);
        spinner->setAccessibleName(text);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        auto *label = new PaletteLabel(text, roleColor(PaletteRole::secondaryText),
                                       uiFont(m.loadingPixelSize), TextWrap::wrap, loading);
        label->setTextAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
        page->addWidget(loading);
        break;
    }
    case Shows::personnel:
        if (QWidget *screen = PageScreens::makePersonnelScreen(m_store))
            page->addWidget(screen);
        break;
    case Shows::loadFailed: {
        auto *failure = new ContentUnavailableView(
            cloud ? QStringLiteral("无法读取云端数据") : QStringLiteral("无法读取本机数据"),
            QStringLiteral("externaldrive.badge.exclamationmark"),
            cloud ? QStringLiteral("请检查网络连接后重试；云端数据不会因此删除。")
                  : QStringLiteral("原有数据将保留，请检查文件权限后重试。"));
        AppButton *retryButton = failure->addAction(QStringLiteral("重试"));
        connect(retryButton, &QAbstractButton::clicked, this, [this] { retry(); });
        page->addWidget(failure);
        break;
    }
    }
}

QCoro::Task<> WorkspaceDetail::retry()
{
    QPointer<WorkspaceStore> store = m_store;
    if (!store)
        co_return;
    // The load runs once per store; clearing the flag lets it run again.
    store->setDidLoad(false);
    co_await WorkspaceWindowRules::load(store);
}

void WorkspaceDetail::noteFocus(QWidget *old, QWidget *now)
{
    if (!isVisible())
        return;
    if (!now) {
        // Gone from a control of the page (deleted, or its part disabled),
        // not to another window.
        if (old && old == m_focused)
            focusLost();
        return;
    }
    // A sheet over the page: the page keeps its place for when it closes.
    if (now->window() != window())
        return;
    m_holds = isAncestorOf(now);
    if (!m_holds) {
        // Taken elsewhere in the window (the sidebar) by the user.
        watch(nullptr);
        return;
    }
    // Parked on the column or on a part of the page while it changes.
    if (now == this || now->focusPolicy() == Qt::NoFocus)
        return;
    watch(now);
    m_kept = KeptFocus(this);
    m_keptIndex = tabStopsInReadingOrder(this).indexOf(now);
    m_keptShows = ModalFocus::focusShows(now);
}

void WorkspaceDetail::watch(QWidget *control)
{
    if (control == m_focused)
        return;
    if (m_focused) {
        m_focused->removeEventFilter(this);
        disconnect(m_focused, &QObject::destroyed, this, nullptr);
    }
    m_focused = control;
    if (!control)
        return;
    control->installEventFilter(this);
    // Deleted while a sheet over the page has the keyboard: no focus change
    // tells of it.
    connect(control, &QObject::destroyed, this, [this] { focusLost(); });
}

bool WorkspaceDetail::eventFilter(QObject *watched, QEvent *event)
{
    // A control disabled under the keyboard keeps it, or is waited for, by
    // the window's rule (DisabledFocus); one hidden leaves the focus to be
    // placed again once the page has settled.
    if (watched == m_focused && event->type() == QEvent::Hide && !event->spontaneous())
        focusLost();
    return QWidget::eventFilter(watched, event);
}

bool WorkspaceDetail::focusNextPrevChild(bool next)
{
    // Asked of a control being hidden or disabled under the keyboard: Qt
    // would hand the focus on down the chain, out of the page. A disabled
    // control keeps it (the window's rule); a hidden one leaves it parked
    // on the column until the page has settled.
    if (DisabledFocus::keeps(this))
        return true;
    QWidget *focused = window()->focusWidget();
    if (focused && focused != this && isAncestorOf(focused) && !focused->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        focusLost();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void WorkspaceDetail::focusLost(std::optional<bool> shows)
{
    m_restoreShows = shows.value_or(m_keptShows);
    if (m_restorePending)
        return;
    m_restorePending = true;
    // Once the page has built what takes the old control's place, and its
    // layouts have shown the new controls (which they do one turn later).
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_restorePending = false;
            restoreFocus(m_restoreShows);
        });
    });
}

bool WorkspaceDetail::event(QEvent *event)
{
    // The window comes back (a sheet over the page closed) with its focus
    // control gone, built anew meanwhile: rather than let Qt hand the focus
    // to the window's first control, the column holds it until the page's
    // control takes it, showing as the sheet was closed.
    if (event->type() == QEvent::WindowActivate && m_holds && m_kept.isHeld() && isVisible()) {
        QWidget *current = window()->focusWidget();
        if (!current || current == window() || !current->isVisible()) {
            setFocus(Qt::OtherFocusReason);
            focusLost(ModalFocus::lastActionByKeyboard());
        }
    }
    return QWidget::event(event);
}

void WorkspaceDetail::restoreFocus(bool shows)
{
    if (!isVisible() || !m_kept.isHeld())
        return;
    // Also while a sheet over the page has the keyboard: the window gives
    // the focus back to what it holds when the sheet closes.
    QWidget *current = window()->focusWidget();
    const bool parked = current && isAncestorOf(current) && current->focusPolicy() == Qt::NoFocus;
    if (current && current != window() && current->isVisible() && !parked)
        return;
    if (m_focused && m_focused->isVisibleTo(this) && !m_focused->isEnabled()) {
        // Its part of the page is busy: the focus waits for it here.
        if (current != this)
            setFocus(Qt::OtherFocusReason);
        DisabledFocus::waitFor(m_focused, shows);
        return;
    }
    showLaidOutControls(this);
    QWidget *target = m_kept.find(this);
    // While a part of the page is busy, a control found only by its place
    // among its part's controls is a neighbour, not the control itself.
    if (target && target != m_kept.widget() && !m_kept.hasOwnKey() && DisabledFocus::busyPart(this))
        target = nullptr;
    if (target && m_kept.wasTextEntry()) {
        m_kept.restore(this, false);
        return;
    }
    if (!target) {
        // Gone while a part of the page is busy (a change it saves hid it):
        // the keyboard waits on the busy part, never handed by position to
        // a neighbour that acts; once the part is done, the page's control
        // takes it, or what then stands in its place.
        if (QWidget *busy = DisabledFocus::busyPart(this)) {
            QPointer<WorkspaceDetail> self(this);
            DisabledFocus::restOnBusyPart(this, busy, [self, shows] {
                if (self)
                    self->restoreFocus(shows);
            });
            return;
        }
        // Gone for good: what now stands where it stood.
        const QList<QWidget *> stops = tabStopsInReadingOrder(this);
        if (!stops.isEmpty())
            target = stops.at(std::clamp<qsizetype>(m_keptIndex, 0, stops.size() - 1));
    }
    if (!target)
        return;
    giveFocus(target, shows);
}
