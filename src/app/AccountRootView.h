#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AccountSession;
class AuthenticationScreen;
class ContentView;
class WorkspaceStore;

// The window's content and the way in: it owns the application's one session
// and shows the sign-in screen while the session has no workspace, and the
// workspace window once it has one. The workspace window is built anew for
// every account (by the profile's account id), so a second sign-in never
// inherits the first one's pages and sheets; the sign-in screen is built anew
// whenever the window returns to it, so nothing typed survives a visit to the
// workspace (the session's error text does).
//
// Dates, numbers and amounts below it are formatted for zh_Hans_CN.
class AccountRootView : public QWidget {
    Q_OBJECT

public:
    explicit AccountRootView(QWidget *parent = nullptr);
    ~AccountRootView() override;

    [[nodiscard]] AccountSession *session() const { return m_session; }
    // The branch on show; null for the other one.
    [[nodiscard]] AuthenticationScreen *authenticationScreen() const;
    [[nodiscard]] ContentView *contentView() const;

signals:
    // The shown branch was replaced.
    void contentReplaced();

private:
    void evaluate();
    void watchStore(WorkspaceStore *store);
    void replaceContent(QWidget *content);

    AccountSession *m_session;
    QPointer<QWidget> m_content;
    QPointer<WorkspaceStore> m_shownStore;
    std::optional<QUuid> m_shownAccount;
};
