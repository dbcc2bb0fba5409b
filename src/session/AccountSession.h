#pragma once

#include "cloud/CaptchaChallenge.h"
#include "cloud/CloudAPI.h"
#include "cloud/CloudEnvelope.h"
#include "cloud/CloudFailure.h"
#include "session/RegistrationRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class LoginMemory;
class WorkspaceStore;

// Whether somebody is signed in, and the workspace that is open: a cloud
// session after a sign-in, a restore or a registration, or the guest
// demonstration. Main thread only. Nothing of a session is stored: every
// launch starts signed out.
//
// The account work of the signed-out screens runs here too (the captcha, the
// username check, the e-mail proof and the registration), each request over
// a backend client of its own; screens never make a client.
//
// Fields notify through their own signal and changed(); writing a value a
// field already holds notifies nobody, except for the workspace and the
// pending restore, whose writes always notify.
class AccountSession : public QObject {
    Q_OBJECT

public:
    // A sign-in that met an account deletion still pending, kept until the
    // user undoes the deletion or keeps it. Holds the typed password only
    // for the restore that may follow.
    struct PendingRestore {
        DeletionPending pending;
        QString username; // trimmed, lower-cased
        QString password; // as typed
        bool rememberPassword = false;
    };

    // How a registration ended.
    struct RegistrationOutcome {
        enum class Result {
            // The workspace of the new account is open.
            started,
            // The backend refused the account; error holds its text.
            refused,
            // The account exists but its workspace could not be read (the
            // reason); the user signs in to it instead.
            created,
        };
        Result result = Result::refused;
        QString reason;
    };

    static const QString sessionExpiredMessage;
    // Before the push's failure text, on the new workspace's notice.
    static const QString avatarNotSavedMessage;
    static const QString keychainLoginMessage;
    static const QString keychainRestoreMessage;

    // `memory` is the remembered login to write; the app's shared one unless
    // a test passes its own. It must outlive the session and its sign-outs.
    explicit AccountSession(QObject *parent = nullptr);
    explicit AccountSession(LoginMemory &memory, QObject *parent = nullptr);
    ~AccountSession() override;

    // The open workspace, owned by the session; null while signed out.
    [[nodiscard]] WorkspaceStore *workspace() const { return m_workspace; }
    [[nodiscard]] bool busy() const { return m_busy; }
    // The message of the sign-in screens; empty means none.
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool isGuest() const { return m_isGuest; }
    // The guest workspace file, deleted at sign-out.
    [[nodiscard]] const std::optional<QString> &guestURL() const { return m_guestURL; }
    [[nodiscard]] const std::optional<PendingRestore> &pendingRestore() const
    {
        return m_pendingRestore;
    }

    // The sign-in screen shows its own gate's messages here too.
    void setBusy(bool value);
    void setError(const QString &value);

    // The timeouts of every client the session makes from now on.
    void setClientTimeouts(CloudAPI::Timeouts timeouts) { m_clientTimeouts = timeouts; }

    // Requests of the signed-out screens; they touch nothing of the session.
    QCoro::Task<CloudResult<CaptchaChallenge>> captcha();
    QCoro::Task<CloudResult<bool>> usernameAvailable(QString username);
    QCoro::Task<CloudResult<CloudAPI::EmailLink>> sendEmailLink(QString email);
    QCoro::Task<CloudResult<bool>> emailLinkStatus(QString email, QString ticket);

    // Creates the account, loads its workspace, pushes the chosen avatar
    // (failing that, the workspace opens with a notice), remembers the
    // username (never the password) and opens the workspace. Busy while it
    // runs; a refusal sets error.
    QCoro::Task<RegistrationOutcome> registerAccount(RegistrationRequest request);

    // Signs in with the typed username (trimmed and lower-cased here) and
    // password, remembers the login, and opens the workspace. A pending
    // deletion sets pendingRestore instead; any failure sets error.
    QCoro::Task<> login(QString username, QString password, bool rememberPassword,
                        QString captchaID, QString captchaAnswer);
    // Undoes the pending deletion with its ticket and signs in.
    QCoro::Task<> restoreAccount();
    // Leaves the deletion pending and says when it takes effect.
    void keepDeletion();
    // Opens the workspace of a signed-in client with its first reply.
    void startCloudSession(std::shared_ptr<CloudAPI> client, CloudEnvelope envelope);
    // The client's expiry hook: closes the workspace when the client that
    // met the rejected token is still the open workspace's.
    static void sessionExpired(const QPointer<AccountSession> &session, const QUuid &client);
    // Refused while the workspace saves. Closes the workspace at once; a
    // cloud session then remembers the username and posts the logout in
    // the background; a guest session's file is deleted.
    void signOut();
    // Opens a new guest demonstration over a new file in the temporary
    // folder. Writes nothing.
    void enterGuestMode();

signals:
    void changed();
    void workspaceChanged();
    void busyChanged();
    void errorChanged();
    void isGuestChanged();
    void guestURLChanged();
    void pendingRestoreChanged();
    // The backend answered a username check (or the check failed), whether
    // or not whoever asked still wants the answer.
    void usernameAnswered();

private:
    void setWorkspace(WorkspaceStore *store);
    // The open workspace asked to end the session: signs out now, or once
    // its running save has ended.
    void signOutWhenIdle(const QPointer<WorkspaceStore> &store);
    void setIsGuest(bool value);
    void setGuestURL(const std::optional<QString> &value);
    void setPendingRestore(std::optional<PendingRestore> value);
    void notify(void (AccountSession::*signal)());
    [[nodiscard]] std::shared_ptr<CloudAPI> newClient() const;

    LoginMemory &m_memory;
    QPointer<WorkspaceStore> m_workspace;
    bool m_busy = false;
    QString m_error;
    bool m_isGuest = false;
    std::optional<QString> m_guestURL;
    std::optional<PendingRestore> m_pendingRestore;
    CloudAPI::Timeouts m_clientTimeouts;
};
