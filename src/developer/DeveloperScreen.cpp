/*
 * Assembles the developer screen from a header card, monitoring and settings tabs, and an error
 * line, all redrawn from a few fields by refreshView. Each action sets a flag, redraws, awaits the
 * backend through the store's CloudAPI, then stores a new status or an error and redraws again.
 * refreshAction is the one path that loads the DeveloperStatus, and the other actions call it
 * after they succeed. Each coroutine holds a QPointer to the screen and stops if the screen was
 * destroyed while it waited. The first load starts when the screen is first shown, not when it is
 * built.
 */
#include "developer/DeveloperScreen.h"

#include "cloud/CloudAPI.h"
#include "developer/DeveloperMonitoring.h"
#include "developer/DeveloperSettings.h"
#include "developer/DeveloperTransferSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/SectionTabs.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Warning lines start hidden; refreshView shows them once they have text.
SymbolLabel *warningLine(const QString &symbol, ColorSource color, QWidget *parent)
{
    SymbolLabelParts parts;
    parts.symbol = symbol;
    parts.color = std::move(color);
    parts.font = uiFont(textStyles().body);
    parts.symbolExtent = symbolExtent(textStyles().body * textStyles().symbolScale);
    auto *line = new SymbolLabel(parts, parent);
    line->hide();
    return line;
}

QWidget *stack(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    return widget;
}

} // namespace

QString developerTabTitle(DeveloperTab tab)
{
    // Any tab other than monitoring gets the settings title.
    return tab == DeveloperTab::monitoring ? u"监控"_s : u"设置"_s;
}

std::optional<DeveloperTab> developerTabFromTitle(const QString &title)
{
    // A title that matches neither tab gives nothing rather than a default tab.
    for (DeveloperTab tab : {DeveloperTab::monitoring, DeveloperTab::settings}) {
        if (developerTabTitle(tab) == title)
            return tab;
    }
    return std::nullopt;
}

DeveloperScreen::DeveloperScreen(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(24);
    m_overview = new DeveloperOverview([this] { refreshAction(); }, this);
    addWidget(m_overview);

    m_tabs = new SectionTabs(
        {developerTabTitle(DeveloperTab::monitoring), developerTabTitle(DeveloperTab::settings)}, 0,
        this);
    m_tabs->setAccessibleName(u"开发者页面"_s);
    m_tabs->setMaximumWidth(320);
    m_column->addWidget(m_tabs, 0, Qt::AlignLeft);
    // Index 0 is monitoring and any other index is settings, matching the titles' order above.
    connect(m_tabs, &SectionTabs::currentIndexChanged, this, [this](int index) {
        setTab(index == 0 ? DeveloperTab::monitoring : DeveloperTab::settings);
    });

    m_monitoring = stack(this);
    m_grid = new DeveloperUsageGrid(m_monitoring);
    m_safety = new DeveloperSafetyPanel(m_monitoring);
    m_cleanupError = warningLine(
        u"exclamationmark.triangle"_s, [] { return Palette::systemOrange(); }, m_monitoring);
    m_monitoring->layout()->addWidget(m_grid);
    m_monitoring->layout()->addWidget(m_safety);
    m_monitoring->layout()->addWidget(m_cleanupError);
    addWidget(m_monitoring);

    m_settings = stack(this);
    // The compression panel gets a refresh that also reloads the workspace, while the e-mail panel
    // gets one that reloads only the status.
    m_compression = new CompressionSettingsPanel(
        store, [this] { return refreshWithWorkspace(); }, m_settings);
    m_email = new EmailLimitPanel(
        store, [this] { return refreshAction(); }, m_settings);
    m_actions =
        new DeveloperActionsPanel([this] { setUploadsPausedAction(); }, [this] { cleanupAction(); },
                                  [this] { openTransfer(); }, m_settings);
    m_settings->layout()->addWidget(m_compression);
    m_settings->layout()->addWidget(m_email);
    m_settings->layout()->addWidget(m_actions);
    addWidget(m_settings);

    m_errorLine = warningLine(u"exclamationmark.circle"_s, systemRedColor(), this);
    addWidget(m_errorLine);

    if (store) {
        // When the backend reports no compression policy, the panel follows the store's policy as
        // it changes.
        connect(store, &WorkspaceStore::compressionChanged, this, [this] {
            if (m_status && !m_status->compression && m_store)
                m_compression->setPolicy(m_store->compression());
        });
    }
    // With no status yet, this first redraw hides both tabs and shows the header as loading.
    refreshView();
}

void DeveloperScreen::addWidget(QWidget *widget)
{
    m_column->addWidget(widget);
}

void DeveloperScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts a load; later shows keep the figures until the user refreshes.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    refreshAction();
}

void DeveloperScreen::setTab(DeveloperTab tab)
{
    m_tab = tab;
    m_tabs->setCurrentIndex(tab == DeveloperTab::monitoring ? 0 : 1);
    refreshView();
}

void DeveloperScreen::refreshView()
{
    m_overview->setState(m_loading, m_refreshed);
    // Neither tab shows until a status has loaded once; after that, a failed refresh keeps the old
    // figures visible.
    m_monitoring->setVisible(m_status && m_tab == DeveloperTab::monitoring);
    m_settings->setVisible(m_status && m_tab == DeveloperTab::settings);
    if (m_status) {
        const DeveloperStatus &status = *m_status;
        m_grid->setStatus(status);
        m_safety->setStatus(status);
        m_cleanupError->setText(status.cleanupError.value_or(QString()));
        m_cleanupError->setVisible(status.cleanupError.has_value());
        // The backend's policy comes first, then the store's, and a default policy when there is
        // no store.
        m_compression->setPolicy(status.compression
                                     ? *status.compression
                                     : (m_store ? m_store->compression() : CompressionPolicy{}));
        m_email->setVisible(status.email.has_value());
        if (status.email)
            m_email->setEmail(*status.email);
        m_actions->setState(status, m_busy);
    }
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
}

QCoro::Task<> DeveloperScreen::refreshAction()
{
    // Without a store or an API, nothing happens: no load and no error.
    if (!m_store || !m_store->cloudAPI())
        co_return;
    QPointer<DeveloperScreen> self(this);
    // Holding the API by shared pointer keeps it alive across the await even if the store lets go
    // of it.
    std::shared_ptr<CloudAPI> api = m_store->cloudAPI();
    m_loading = true;
    refreshView();
    CloudResult<DeveloperStatus> result = co_await api->developerStatus();
    // If the screen was destroyed while waiting, no member may be touched.
    if (!self)
        co_return;
    if (result) {
        m_status = std::move(result).value();
        m_refreshed = Clock::now();
        m_error.clear();
    } else {
        // The last good figures stay on screen above the error.
        m_error = result.error().description();
    }
    m_loading = false;
    refreshView();
}

QCoro::Task<> DeveloperScreen::runAction(QString action, std::optional<bool> paused)
{
    if (!m_store || !m_store->cloudAPI())
        co_return;
    QPointer<DeveloperScreen> self(this);
    std::shared_ptr<CloudAPI> api = m_store->cloudAPI();
    m_busy = true;
    refreshView();
    const CloudResult<Success> result = co_await api->developerAction(action, {}, paused);
    if (!self)
        co_return;
    if (result) {
        // A successful action reloads the status, which also clears any old error, before busy is
        // cleared.
        co_await refreshAction();
        if (!self)
            co_return;
    } else {
        m_error = result.error().description();
    }
    m_busy = false;
    refreshView();
}

QCoro::Task<> DeveloperScreen::setUploadsPausedAction()
{
    // With no status yet this counts as not paused, so the request pauses uploads.
    const bool paused = m_status && m_status->uploadsPaused;
    co_await runAction(u"uploads"_s, !paused);
}

QCoro::Task<> DeveloperScreen::cleanupAction()
{
    co_await runAction(u"cleanup"_s, std::nullopt);
}

QCoro::Task<> DeveloperScreen::refreshWithWorkspace()
{
    QPointer<DeveloperScreen> self(this);
    co_await refreshAction();
    // The workspace is refreshed only after the status, and only if both the screen and the store
    // still exist.
    if (!self || !m_store)
        co_return;
    QPointer<WorkspaceStore> store = m_store;
    co_await store->refresh();
}

QCoro::Task<> DeveloperScreen::transferCompleted()
{
    // Clearing the pointer first lets openTransfer open a new sheet.
    m_transfer = nullptr;
    QPointer<WorkspaceStore> store = m_store;
    if (store)
        co_await store->refresh();
}

void DeveloperScreen::openTransfer()
{
    // Only one transfer sheet is open at a time.
    if (m_transfer)
        return;
    QList<DeveloperCandidate> candidates =
        m_status ? m_status->candidates : QList<DeveloperCandidate>{};
    // Without a store the sheet is given a null API.
    std::shared_ptr<CloudAPI> api = m_store ? m_store->cloudAPI() : nullptr;
    QPointer<DeveloperScreen> self(this);
    m_transfer = new DeveloperTransferSheet(
        std::move(candidates), std::move(api),
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->transferCompleted();
        },
        this);
    m_transfer->open();
}

DeveloperTransferSheet *DeveloperScreen::transferSheet() const
{
    return m_transfer;
}
