#pragma once

#include "cloud/DeveloperStatus.h"
#include "model/Date.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class CompressionSettingsPanel;
class DeveloperActionsPanel;
class DeveloperOverview;
class DeveloperSafetyPanel;
class DeveloperTransferSheet;
class DeveloperUsageGrid;
class EmailLimitPanel;
class SectionTabs;
class SymbolLabel;
class QVBoxLayout;
class WorkspaceStore;

// The tabs of the developer console, in the tab bar's order; the title is
// the identity.
enum class DeveloperTab { monitoring, settings };
[[nodiscard]] QString developerTabTitle(DeveloperTab tab);
[[nodiscard]] std::optional<DeveloperTab> developerTabFromTitle(const QString &title);

// The developer's console: the backend's status in a monitoring and a
// settings tab, the instance actions, and the role transfer. It talks to the
// backend through the store's client and changes no workspace data itself.
// It is a plain column: the page body around it does the scrolling.
class DeveloperScreen : public QWidget {
    Q_OBJECT

public:
    explicit DeveloperScreen(WorkspaceStore *store, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<DeveloperStatus> &status() const { return m_status; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] std::optional<Date> refreshed() const { return m_refreshed; }
    [[nodiscard]] DeveloperTab tab() const { return m_tab; }
    void setTab(DeveloperTab tab);

    QCoro::Task<> refreshAction();
    QCoro::Task<> runAction(QString action, std::optional<bool> paused);
    QCoro::Task<> setUploadsPausedAction();
    QCoro::Task<> cleanupAction();
    QCoro::Task<> refreshWithWorkspace();
    QCoro::Task<> transferCompleted();
    void openTransfer();

    [[nodiscard]] DeveloperOverview *overview() const { return m_overview; }
    [[nodiscard]] SectionTabs *tabBar() const { return m_tabs; }
    [[nodiscard]] DeveloperUsageGrid *usageGrid() const { return m_grid; }
    [[nodiscard]] DeveloperSafetyPanel *safetyPanel() const { return m_safety; }
    [[nodiscard]] CompressionSettingsPanel *compressionPanel() const { return m_compression; }
    [[nodiscard]] EmailLimitPanel *emailPanel() const { return m_email; }
    [[nodiscard]] DeveloperActionsPanel *actionsPanel() const { return m_actions; }
    [[nodiscard]] SymbolLabel *errorLine() const { return m_errorLine; }
    [[nodiscard]] SymbolLabel *cleanupErrorLine() const { return m_cleanupError; }
    [[nodiscard]] DeveloperTransferSheet *transferSheet() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshView();
    void addWidget(QWidget *widget);

    QPointer<WorkspaceStore> m_store;
    std::optional<DeveloperStatus> m_status;
    bool m_loading = true;
    bool m_busy = false;
    QString m_error;
    std::optional<Date> m_refreshed;
    DeveloperTab m_tab = DeveloperTab::monitoring;
    bool m_loadStarted = false;

    QVBoxLayout *m_column;

    DeveloperOverview *m_overview;
    SectionTabs *m_tabs;
    QWidget *m_monitoring;
    QWidget *m_settings;
    DeveloperUsageGrid *m_grid;
    DeveloperSafetyPanel *m_safety;
    SymbolLabel *m_cleanupError;
    CompressionSettingsPanel *m_compression;
    EmailLimitPanel *m_email;
    DeveloperActionsPanel *m_actions;
    SymbolLabel *m_errorLine;
    QPointer<DeveloperTransferSheet> m_transfer;
};
