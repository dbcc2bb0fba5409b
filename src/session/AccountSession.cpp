/*
 * Owns the app's current workspace and the paths into and out of it: sign-in, restoring an account
 * pending deletion, registration, guest mode and sign-out. Each cloud path makes a fresh client
 * with newClient, awaits its requests and checks a self guard after every await. It then saves the
 * login to LoginMemory, and startCloudSession wraps the client and envelope in a new
 * WorkspaceStore. Every setter emits its own signal and then changed(). An expiry is matched to
 * the current workspace by client identifier, and a store's sign-out request waits until saving
 * has ended.
 */
#include "session/AccountSession.h"

#include "cloud/CloudAPI.h"
#include "model/DetachedTask.h"
#include "model/Formatters.h"
#include "session/GuestWorkspace.h"
#include "session/LoginMemory.h"
#include "store/WorkspaceStore.h"

#include <QFile>
#include <QJsonObject>

using namespace Qt::StringLiterals;

const QString AccountSession::sessionExpiredMessage =
    u"登录已失效，可能已在其他设备登录。请重新登录。"_s;
const QString AccountSession::avatarNotSavedMessage = u"账号已创建，头像暂未保存："_s;
const QString AccountSession::keychainLoginMessage =
    u"无法更新钥匙串。请重试，或取消“记住密码”后登录。"_s;
const QString AccountSession::keychainRestoreMessage =
    u"已撤销注销，但无法更新钥匙串。请取消“记住密码”后重新登录。"_s;

namespace {

// Runs after a cloud sign-out has closed the workspace; holds its own
// references, so nothing of the session is needed any more. The logout
// ignores every failure and nothing of it is shown.
QCoro::Task<> rememberAndLogOut(LoginMemory *memory, QString username,
                                std::shared_ptr<CloudAPI> client)
{
    auto remembered = memory->rememberUsername(std::move(username));
    co_await std::move(remembered);
    // The username is remembered first, even when no client is left to log out.
    if (client) {
        auto loggedOut = client->logout();
        co_await std::move(loggedOut);
    }
}

} // namespace

// Uses the shared LoginMemory.
AccountSession::AccountSession(QObject *parent)
    : AccountSession(LoginMemory::shared(), parent)
{
}

AccountSession::AccountSession(LoginMemory &memory, QObject *parent)
    : QObject(parent)
    , m_memory(memory)
{
}

AccountSession::~AccountSession()
{
    // Deletes the workspace at once, unlike setWorkspace's deleteLater. A store already gone
    // leaves data() null, so the delete does nothing.
    delete m_workspace.data();
}

// Each call makes a separate client with the session's timeouts. Requests that open no workspace
// drop theirs when their coroutine ends.
std::shared_ptr<CloudAPI> AccountSession::newClient() const
{
    auto client = CloudAPI::create(resolveAPIBaseURL());
    client->setTimeouts(m_clientTimeouts);
    return client;
}

// For example, setBusy emits busyChanged and then changed.
void AccountSession::notify(void (AccountSession::*signal)())
{
    emit(this->*signal)();
    emit changed();
}

// Passing the current store again neither disconnects nor reconnects it, but still notifies
// workspaceChanged.
void AccountSession::setWorkspace(WorkspaceStore *store)
{
    WorkspaceStore *previous = m_workspace.data();
    m_workspace = store;
    // Coroutines of the old store may still be suspended; they check a
    // guard before touching it again, and the store goes once the current
    // event is done.
    if (previous && previous != store) {
        // Once disconnected, the old store's signOutRequested no longer reaches this session.
        previous->disconnect(this);
        previous->deleteLater();
    }
    if (store && store != previous)
        connect(store, &WorkspaceStore::signOutRequested, this,
                [this, guard = QPointer(store)] { signOutWhenIdle(guard); });
    notify(&AccountSession::workspaceChanged);
}

void AccountSession::setBusy(bool value)
{
    if (m_busy == value)
        return;
    m_busy = value;
    notify(&AccountSession::busyChanged);
}

void AccountSession::setError(const QString &value)
{
    if (m_error == value)
        return;
    m_error = value;
    notify(&AccountSession::errorChanged);
}

void AccountSession::setIsGuest(bool value)
{
    if (m_isGuest == value)
        return;
    m_isGuest = value;
    notify(&AccountSession::isGuestChanged);
}

void AccountSession::setGuestURL(const std::optional<QString> &value)
{
    if (m_guestURL == value)
        return;
    m_guestURL = value;
    notify(&AccountSession::guestURLChanged);
}

// Unlike the other setters, this one notifies even when the value is unchanged.
void AccountSession::setPendingRestore(std::optional<PendingRestore> value)
{
    m_pendingRestore = std::move(value);
    notify(&AccountSession::pendingRestoreChanged);
}

QCoro::Task<> AccountSession::login(QString username, QString password, bool rememberPassword,
                                    QString captchaID, QString captchaAnswer)
{
    QPointer<AccountSession> self(this);
    setBusy(true);
    setError(QString());

    auto client = newClient();
    // The normalized name is sent and kept in a pending restore. Only the save below uses the
    // backend's name.
    const QString normalized = LoginMemory::normalizedUsername(username);
    auto signingIn =
        client->login(normalized, password, std::move(captchaID), std::move(captchaAnswer));
    auto reply = co_await std::move(signingIn);
    if (!self)
        co_return;
    if (!reply) {
        // An account pending deletion is not an error here: the pending restore keeps the
        // password, so restoreAccount can sign in again without asking for it.
        if (const DeletionPendingError *refusal = reply.error().deletionPending()) {
            setPendingRestore(PendingRestore{refusal->pending, normalized, std::move(password),
                                             rememberPassword});
        } else {
            setError(reply.error().description());
        }
        setBusy(false);
        co_return;
    }

    // The name the backend knows the account by, not the typed text.
    auto remembering =
        m_memory.save(reply->snapshot.profile.username, std::move(password), rememberPassword);
    const auto saved = co_await std::move(remembering);
    if (!self)
        co_return;
    if (!saved) {
        // The backend took the sign-in, but no workspace opens: the client
        // and its token go without a logout.
        setError(keychainLoginMessage);
        setBusy(false);
        co_return;
    }
    // workspaceChanged fires while busy is still true; busy clears only after the session has
    // started.
    startCloudSession(std::move(client), std::move(reply).value());
    setBusy(false);
}

// Does nothing unless a login was refused for pending deletion. The restore is moved out before
// the sheet's state is cleared.
QCoro::Task<> AccountSession::restoreAccount()
{
    if (!m_pendingRestore)
        co_return;
    QPointer<AccountSession> self(this);
    PendingRestore restore = std::move(*m_pendingRestore);
    // The restore sheet closes at once; a failure below means signing in again.
    setPendingRestore(std::nullopt);
    setBusy(true);
    setError(QString());

    auto client = newClient();
    QJsonObject body;
    body.insert("ticket"_L1, restore.pending.ticket);
    body.insert("password"_L1, restore.password);
    // The restore call only authenticates the client, so the workspace is loaded in a second
    // request.
    auto authenticating = client->authenticate(u"v1/auth/restore"_s, Json::write(body));
    const auto authenticated = co_await std::move(authenticating);
    if (!self)
        co_return;
    if (!authenticated) {
        setError(authenticated.error().description());
        setBusy(false);
        co_return;
    }

    auto loading = client->loadWorkspace();
    auto envelope = co_await std::move(loading);
    if (!self)
        co_return;
    if (!envelope) {
        setError(envelope.error().description());
        setBusy(false);
        co_return;
    }

    auto remembering = m_memory.save(envelope->snapshot.profile.username,
                                     std::move(restore.password), restore.rememberPassword);
    const auto saved = co_await std::move(remembering);
    if (!self)
        co_return;
    if (!saved) {
        setError(keychainRestoreMessage);
        setBusy(false);
        co_return;
    }
    startCloudSession(std::move(client), std::move(envelope).value());
    setBusy(false);
}

// The local client stays alive until its request has answered.
QCoro::Task<CloudResult<CaptchaChallenge>> AccountSession::captcha()
{
    const auto client = newClient();
    auto fetching = client->captcha();
    co_return co_await std::move(fetching);
}

// The answer is returned even when the session has gone; only the signal depends on it.
QCoro::Task<CloudResult<bool>> AccountSession::usernameAvailable(QString username)
{
    const auto client = newClient();
    const QPointer<AccountSession> self(this);
    auto asking = client->usernameAvailable(std::move(username));
    CloudResult<bool> answer = co_await std::move(asking);
    if (self)
        emit usernameAnswered();
    co_return answer;
}

QCoro::Task<CloudResult<CloudAPI::EmailLink>> AccountSession::sendEmailLink(QString email)
{
    const auto client = newClient();
    auto sending = client->sendEmailLink(std::move(email));
    co_return co_await std::move(sending);
}

QCoro::Task<CloudResult<bool>> AccountSession::emailLinkStatus(QString email, QString ticket)
{
    const auto client = newClient();
    auto checking = client->emailLinkStatus(std::move(email), std::move(ticket));
    co_return co_await std::move(checking);
}

// The result is refused when the backend said no or the session went away, and created when the
// account exists but its workspace did not load. It is started only when a workspace opened.
QCoro::Task<AccountSession::RegistrationOutcome>
AccountSession::registerAccount(RegistrationRequest request)
{
    using Result = RegistrationOutcome::Result;
    QPointer<AccountSession> self(this);
    // The remembered login outlives a session that goes meanwhile.
    LoginMemory *memory = &m_memory;
    setBusy(true);
    setError(QString());

    const auto client = newClient();
    const QByteArray body = request.toJson();
    auto registering = client->authenticate(u"v1/auth/register"_s, body);
    const CloudResult<Success> registered = co_await std::move(registering);
    if (!self)
        co_return RegistrationOutcome{Result::refused, QString()};
    if (!registered) {
        setError(registered.error().description());
        setBusy(false);
        co_return RegistrationOutcome{Result::refused, registered.error().description()};
    }

    auto loading = client->loadWorkspace();
    CloudResult<CloudEnvelope> loaded = co_await std::move(loading);
    if (!self)
        co_return RegistrationOutcome{Result::refused, QString()};
    if (!loaded) {
        // The account exists now, so submitting again would be refused.
        const QString reason = loaded.error().description();
        // The typed username is remembered here, since no envelope carries the backend's name.
        auto remembering = memory->rememberUsername(request.profile.username);
        co_await std::move(remembering);
        // The result is created even if the session went during the await.
        if (self)
            setBusy(false);
        co_return RegistrationOutcome{Result::created, reason};
    }
    CloudEnvelope envelope = std::move(loaded).value();

    // The avatar goes up once the account exists; failing that, the account
    // still opens and says so.
    if (request.profile.avatarData) {
        // The avatar is pushed on a copy of the loaded snapshot. On success the pushed envelope
        // replaces the loaded one; on failure the loaded one keeps a notice with the reason.
        WorkspaceSnapshot snapshot = envelope.snapshot;
        snapshot.profile.avatarData = request.profile.avatarData;
        auto pushing = client->push(snapshot);
        const CloudResult<CloudEnvelope> pushed = co_await std::move(pushing);
        if (!self)
            co_return RegistrationOutcome{Result::refused, QString()};
        if (pushed)
            envelope = *pushed;
        else
            envelope.notice = avatarNotSavedMessage + pushed.error().description();
    }

    // Only the username is remembered after a registration, never the password.
    auto remembering = memory->rememberUsername(envelope.snapshot.profile.username);
    co_await std::move(remembering);
    if (!self)
        co_return RegistrationOutcome{Result::refused, QString()};
    startCloudSession(client, std::move(envelope));
    setBusy(false);
    co_return RegistrationOutcome{Result::started, QString()};
}

void AccountSession::keepDeletion()
{
    if (!m_pendingRestore)
        return;
    // deletionDue is read as seconds since 1970 before the pending restore is cleared.
    const double deletionDue = m_pendingRestore->pending.deletionDue;
    setPendingRestore(std::nullopt);
    setError(u"账户仍在注销中，将于 "_s + formatDateTime(Date::fromSecondsSince1970(deletionDue)) +
             u" 后永久删除。在此之前重新登录仍可撤销。"_s);
}

// The expiry callback holds only a guarded session and the client's identifier, so it does nothing
// once the session has gone or holds a different client. isGuest is cleared before the workspace
// changes, so workspaceChanged listeners already see a cloud session.
void AccountSession::startCloudSession(std::shared_ptr<CloudAPI> client, CloudEnvelope envelope)
{
    const QPointer<AccountSession> session(this);
    const QUuid identifier = client->identifier();
    client->setOnSessionExpired([session, identifier] { sessionExpired(session, identifier); });

    auto *store = new WorkspaceStore(std::nullopt, true);
    store->attachCloud(std::move(client), std::move(envelope));
    setIsGuest(false);
    setWorkspace(store);
}

void AccountSession::sessionExpired(const QPointer<AccountSession> &session, const QUuid &client)
{
    if (!session)
        return;
    WorkspaceStore *store = session->workspace();
    // An expiry from an older client, or from a workspace that has since been replaced, does not
    // close the current one.
    if (!store || !store->cloudAPI() || store->cloudAPI()->identifier() != client)
        return;
    session->setWorkspace(nullptr);
    session->setIsGuest(false);
    session->setError(sessionExpiredMessage);
}

void AccountSession::signOutWhenIdle(const QPointer<WorkspaceStore> &store)
{
    if (!store || store != m_workspace)
        return;
    if (!store->isSaving()) {
        signOut();
        return;
    }
    // A save still runs: sign out as soon as it has ended, once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(store, &WorkspaceStore::isSavingChanged, this, [this, store, connection] {
        // A store that is gone falls through; the call below then returns on the null guard.
        if (store && store->isSaving())
            return;
        disconnect(*connection);
        signOutWhenIdle(store);
    });
}

void AccountSession::signOut()
{
    WorkspaceStore *store = m_workspace.data();
    // Sign-out does nothing while a save runs; signOutWhenIdle is the path that waits.
    if (store && store->isSaving())
        return;
    const bool cloudSession = store && !m_isGuest;
    QString username;
    std::shared_ptr<CloudAPI> client;
    if (cloudSession) {
        // The username and client are read before setWorkspace hands the store to deleteLater.
        username = store->profile().username;
        client = store->cloudAPI();
    }

    setWorkspace(nullptr);
    setIsGuest(false);
    setError(QString());
    // A guest's workspace file is deleted from disk on sign-out.
    if (m_guestURL) {
        QFile::remove(*m_guestURL);
        setGuestURL(std::nullopt);
    }

    // Only now, with the sign-in screen showing: remember and log out.
    if (cloudSession)
        startDetached(rememberAndLogOut(&m_memory, std::move(username), std::move(client)));
}

void AccountSession::enterGuestMode()
{
    const QString path = newGuestWorkspaceFilePath();
    // The guest store uses a fresh file path and is filled with guest data at the current time.
    // The path is recorded before the workspace changes, so a later sign-out can delete the file.
    auto *store = new WorkspaceStore(path, true);
    fillGuestStore(*store, Clock::now());
    setGuestURL(path);
    setIsGuest(true);
    setError(QString());
    setWorkspace(store);
}
