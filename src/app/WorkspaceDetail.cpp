#include "app/WorkspaceDetail.h"

#include "app/PageScreens.h"
#include "app/WorkspaceWindowRules.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/ProgressSpinner.h"
#include "ui/ScrollablePage.h"

#include <QVBoxLayout>

namespace {
using enum WorkspacePage;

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
    refresh();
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
