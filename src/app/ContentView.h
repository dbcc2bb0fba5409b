#pragma once

#include "app/NoticeSheet.h"
#include "app/WorkspaceDetail.h"
#include "signin/ProfileSheet.h"
#include "store/AppNotice.h"
#include "store/WorkspacePage.h"
#include "store/WorkspaceStore.h"
#include "ui/AppAlert.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSplitter;
class TeamAccountActionSheet;
class WorkspaceSidebar;

struct ContentViewMetrics {
    int minimumWidth = 980;
    int minimumHeight = 700;
    int sidebarMinimumWidth = 220;
    int sidebarIdealWidth = 240;
    int sidebarMaximumWidth = 360;
    int detailMinimumWidth = 620;
    int splitterHandleWidth = 1;
};

// The content of the window while a workspace is open: the sidebar of pages
// beside the detail column. It owns what belongs to the window as a whole:
// which pages the user may see and which one is shown, the sidebar's counts,
// switching teams, following the store's team changes and navigation
// requests, the notice sheet, the "数据操作失败" alert, and the task that
// loads the workspace and then, in a cloud session, refreshes it every ten
// seconds until the view goes away.
class ContentView : public QWidget {
    Q_OBJECT

public:
    // The pause between two refreshes of a cloud workspace.
    static constexpr std::chrono::milliseconds refreshInterval{10000};

    ContentView(WorkspaceStore *store, std::function<void()> signOut, QWidget *parent = nullptr);
    ~ContentView() override;

    [[nodiscard]] static const ContentViewMetrics &metrics();

    [[nodiscard]] WorkspaceStore *store() const { return m_store; }
    [[nodiscard]] const std::function<void()> &signOutAction() const { return m_signOut; }

    // The page chosen last (by the user or a navigation request); it may be
    // absent or not visible, and then the overview is shown.
    [[nodiscard]] const std::optional<WorkspacePage> &page() const { return m_page; }
    void setPage(const std::optional<WorkspacePage> &page);
    [[nodiscard]] bool switchingTeam() const { return m_switchingTeam; }

    // Derived on every evaluation.
    [[nodiscard]] QList<WorkspacePage> visiblePages() const;
    [[nodiscard]] WorkspacePage selectedPage() const;
    [[nodiscard]] QMap<WorkspacePage, int> badges() const;
    [[nodiscard]] QString detailIdentity() const;

    [[nodiscard]] WorkspaceSidebar *sidebar() const { return m_sidebar; }
    [[nodiscard]] WorkspaceDetail *detail() const { return m_detail; }
    [[nodiscard]] AppAlert *errorAlert() const { return m_alert; }
    [[nodiscard]] NoticeSheet *noticeSheet() const { return m_noticeSheet; }
    // The profile sheet, shown while the store's navigation().showingProfile()
    // is set.
    [[nodiscard]] ProfileSheet *profileSheet() const { return m_profileSheet; }
    // Shown while the store's navigation().teamAction() is set.
    [[nodiscard]] TeamAccountActionSheet *teamSheet() const;

    // Gives the focus to the first control of the page shown (not by Tab:
    // it shows no ring).
    void focusPage();

    // Switches to the team with this id (ignored while a switch or a save
    // runs, for the current team, and without a backend client).
    void selectTeam(const QString &teamID);

    // Tests shorten the pause between refreshes; the app never does.
    void setRefreshIntervalForTesting(std::chrono::milliseconds interval);
    // The load-and-refresh task has started and not yet ended.
    [[nodiscard]] bool isRefreshTaskRunning() const;
    // What the task keeps while it runs, also after the view has gone:
    // expired once the task has ended.
    [[nodiscard]] std::weak_ptr<const void> refreshTaskState() const { return m_refreshLoop; }

signals:
    // The view was evaluated again after a change.
    void evaluated();

protected:
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Tab (`next`) or Backtab from `focused`, in reading order.
    bool moveFocus(QWidget *focused, bool next);
    struct RefreshLoop;

    void evaluate();
    void replaceDetailIfNeeded(WorkspacePage selected);
    // Gives the focus to the first control of `area` in reading order;
    // false when it has none yet.
    bool focusFirstControl(QWidget *area);
    void teamIDChanged();
    void navigationRequestChanged();
    void syncAlert();
    void syncNotice();
    void syncProfileSheet();
    void syncTeamSheet();
    [[nodiscard]] std::optional<AppNotice> shownNotice() const;
    QCoro::Task<> runTeamSwitch(QString teamID);
    static QCoro::Task<> runRefreshLoop(QPointer<WorkspaceStore> store,
                                        std::shared_ptr<RefreshLoop> loop);

    QPointer<WorkspaceStore> m_store;
    std::function<void()> m_signOut;
    std::optional<WorkspacePage> m_page = WorkspacePage::overview;
    bool m_switchingTeam = false;

    bool m_appeared = false;
    QString m_detailIdentity;
    // The page was to take the focus before it had a control (still
    // loading): its first control takes it once it comes, unless the focus
    // went elsewhere meanwhile.
    bool m_pageFocusPending = false;
    // The sidebar's badges as of the store's last change.
    std::optional<QMap<WorkspacePage, int>> m_badges;
    QSplitter *m_splitter = nullptr;
    WorkspaceSidebar *m_sidebar = nullptr;
    QPointer<WorkspaceDetail> m_detail;
    QPointer<AppAlert> m_alert;
    QPointer<NoticeSheet> m_noticeSheet;
    QPointer<ProfileSheet> m_profileSheet;
    QPointer<TeamAccountActionSheet> m_teamSheet;
    std::shared_ptr<RefreshLoop> m_refreshLoop;
};
