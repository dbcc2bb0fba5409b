// The requests and timed work of the sign-in screen: the captcha and its
// expiry, the username check, the remembered password, login, registration
// and the undo of a pending deletion. Every coroutine here checks that the
// screen (and the session) still exist after each co_await before it touches
// them; the keyed ones check their token, which covers the screen.
//
// A task that takes arguments is made first and awaited after: GCC 12 can
// destroy the temporaries of a co_await expression twice (see CloudAPI.h).

#include "signin/AuthenticationScreen.h"

#include "cloud/CloudAPI.h"
#include "session/AccountSession.h"
#include "session/LoginMemory.h"
#include "store/WorkspaceStore.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

void AuthenticationScreen::submitAuthentication()
{
    if (!m_session || m_session->busy())
        return;
    m_session->setError(QString());
    m_showsErrors = true;
    refresh();

    const SubmissionDecision decision =
        submissionDecision(form(), m_captcha.has_value(), m_emailVerification);
    switch (decision.action) {
    case SubmissionDecision::Action::refuse:
        m_session->setError(decision.message);
        return;
    case SubmissionDecision::Action::login:
        startLogin(m_username, m_password, m_rememberPassword, m_captcha->id, m_captchaAnswer);
        return;
    case SubmissionDecision::Action::registration:
        m_profile.username = m_username.trimmed().toLower();
        startRegistration(m_profile, m_captcha->id, m_captchaAnswer, m_emailVerification.ticket);
        return;
    }
}

QCoro::Task<> AuthenticationScreen::start()
{
    QPointer<AuthenticationScreen> self(this);
    co_await fillRememberedPassword();
    if (!self)
        co_return;
    co_await loadCaptcha();
}

QCoro::Task<> AuthenticationScreen::afterModeSwitch(bool registering)
{
    QPointer<AuthenticationScreen> self(this);
    if (!registering) {
        co_await fillRememberedPassword();
        if (!self)
            co_return;
    }
    co_await loadCaptcha();
}

QCoro::Task<> AuthenticationScreen::loadCaptcha()
{
    // A fetch under way will serve.
    if (m_loadingCaptcha)
        co_return;
    QPointer<AuthenticationScreen> self(this);
    m_loadingCaptcha = true;
    m_captchaAnswer.clear();
    m_captcha.reset();
    updateTaskKeys();
    refresh();

    const auto client = CloudAPI::create(resolveAPIBaseURL());
    auto fetching = client->captcha();
    const CloudResult<CaptchaChallenge> result = co_await std::move(fetching);
    if (!self)
        co_return;
    if (result)
        m_captcha = *result;
    else if (m_session)
        m_session->setError(result.error().description());
    m_loadingCaptcha = false;
    updateTaskKeys();
    refresh();
}

QCoro::Task<> AuthenticationScreen::watchCaptchaExpiry(TaskToken token)
{
    m_captchaExpired = false;
    refresh();
    if (!m_captcha)
        co_return;
    const double remaining = m_captcha->expiresAt - Clock::now().secondsSince1970();
    if (remaining > 0) {
        const auto wait = std::chrono::milliseconds(qint64(std::ceil(remaining * 1000)));
        auto sleeping = sleepWhileCurrent(token, wait);
        if (!co_await std::move(sleeping))
            co_return;
    }
    // The picture goes; the expired challenge stays until the next fetch.
    m_captchaExpired = true;
    m_captchaAnswer.clear();
    refresh();
}

QCoro::Task<> AuthenticationScreen::checkUsernameAvailability(TaskToken token)
{
    if (!m_registering) {
        m_usernameNotice.clear();
        refresh();
        co_return;
    }
    m_usernameAvailable.reset();
    m_usernameNotice.clear();
    m_checkingUsername = false;
    refresh();
    if (!isValidUsername(m_username))
        co_return;

    // The pause is the debounce: typing on cancels this run.
    const QString noted = m_username;
    auto pause = sleepWhileCurrent(token, metrics().usernameCheckDelay);
    if (!co_await std::move(pause))
        co_return;
    m_checkingUsername = true;
    refresh();

    const auto client = CloudAPI::create(resolveAPIBaseURL());
    auto asking = client->usernameAvailable(noted);
    const CloudResult<bool> answer = co_await std::move(asking);
    if (!token)
        co_return;
    if (!answer) {
        m_checkingUsername = false;
        m_usernameNotice = QStringLiteral("暂时无法检查");
        refresh();
        co_return;
    }
    if (m_username != noted)
        co_return;
    m_usernameAvailable = *answer;
    m_usernameNotice = *answer ? QStringLiteral("可使用") : QStringLiteral("已被使用");
    m_checkingUsername = false;
    refresh();
}

QCoro::Task<> AuthenticationScreen::fillRememberedPassword()
{
    if (m_registering)
        co_return;
    QPointer<AuthenticationScreen> self(this);
    const QString noted = m_username;
    auto loading = LoginMemory::shared().load();
    const RememberedLogin remembered = co_await std::move(loading);
    if (!self)
        co_return;
    // The user may have typed meanwhile; never overwrite that.
    if (m_registering || m_username != noted || !m_password.isEmpty())
        co_return;
    m_rememberPassword = remembered.rememberPassword;
    if (LoginMemory::normalizedUsername(m_username) == remembered.username)
        m_password = remembered.password;
    refresh();
}

QCoro::Task<> AuthenticationScreen::forgetRememberedPassword()
{
    QPointer<AccountSession> session = m_session;
    auto forgetting = LoginMemory::shared().forget();
    const Expected<Success, LoginMemoryError> forgotten = co_await std::move(forgetting);
    if (!forgotten && session)
        session->setError(AuthenticationText::forgetFailed);
}

QCoro::Task<> AuthenticationScreen::startLogin(QString username, QString password, bool remember,
                                               QString captchaID, QString captchaAnswer)
{
    QPointer<AuthenticationScreen> self(this);
    QPointer<AccountSession> session = m_session;
    auto login = session->login(username, password, remember, captchaID, captchaAnswer);
    co_await std::move(login);
    // A workspace replaces this screen; otherwise a new picture for the next try.
    if (!self || !session || session->workspace())
        co_return;
    co_await recoverAfterFailedRequest();
}

QCoro::Task<> AuthenticationScreen::recoverAfterFailedRequest()
{
    m_showsErrors = false;
    refresh();
    co_await loadCaptcha();
}

QCoro::Task<> AuthenticationScreen::startRegistration(PayeeProfile profile, QString captchaID,
                                                      QString captchaAnswer, QString emailTicket)
{
    QPointer<AuthenticationScreen> self(this);
    QPointer<AccountSession> session = m_session;
    RegistrationRequest request;
    request.profile = profile;
    request.password = m_password;
    request.inviteCode = m_inviteCode.trimmed();
    request.isTeamLeader = m_isTeamLeader;
    request.teamName = m_teamName;
    request.captchaID = captchaID;
    request.captchaAnswer = captchaAnswer;
    request.emailNotifications = m_emailNotifications;
    request.emailTicket = emailTicket;

    session->setBusy(true);
    session->setError(QString());

    const auto client = CloudAPI::create(resolveAPIBaseURL());
    const QByteArray body = request.toJson();
    auto registering = client->authenticate(QStringLiteral("v1/auth/register"), body);
    const CloudResult<Success> registered = co_await std::move(registering);
    if (!session)
        co_return;
    if (!registered) {
        session->setError(registered.error().description());
        session->setBusy(false);
        if (self)
            co_await recoverAfterFailedRequest();
        co_return;
    }

    auto loading = client->loadWorkspace();
    CloudResult<CloudEnvelope> loaded = co_await std::move(loading);
    if (!session)
        co_return;
    if (!loaded) {
        // The account exists now, so submitting again would be refused: the
        // user signs in to it instead.
        const QString reason = loaded.error().description();
        auto remembering = LoginMemory::shared().rememberUsername(profile.username);
        co_await std::move(remembering);
        if (!session)
            co_return;
        session->setBusy(false);
        if (!self)
            co_return;
        setRegistering(false);
        m_username = LoginMemory::normalizedUsername(profile.username);
        updateTaskKeys();
        session->setError(AuthenticationText::accountCreatedSignIn(reason));
        refresh();
        co_return;
    }
    CloudEnvelope envelope = std::move(loaded).value();

    // The avatar goes up once the account exists; failing that, the account
    // still opens and says so.
    if (profile.avatarData) {
        WorkspaceSnapshot snapshot = envelope.snapshot;
        snapshot.profile.avatarData = profile.avatarData;
        auto pushing = client->push(snapshot);
        const CloudResult<CloudEnvelope> pushed = co_await std::move(pushing);
        if (!session)
            co_return;
        if (pushed)
            envelope = *pushed;
        else
            envelope.notice = AuthenticationText::avatarNotSaved + pushed.error().description();
    }

    // Only the username is remembered after a registration, never the password.
    auto remembering = LoginMemory::shared().rememberUsername(envelope.snapshot.profile.username);
    co_await std::move(remembering);
    if (!session)
        co_return;
    session->startCloudSession(client, envelope);
    session->setBusy(false);
    if (!self || session->workspace())
        co_return;
    co_await recoverAfterFailedRequest();
}

QCoro::Task<> AuthenticationScreen::restoreAccount()
{
    QPointer<AccountSession> session = m_session;
    if (session)
        co_await session->restoreAccount();
}
