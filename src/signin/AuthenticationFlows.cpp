// The requests and timed work of the sign-in screen: the captcha and its
// expiry, the username check, the remembered password, login, registration
// and the undo of a pending deletion. The session runs every request. Every coroutine here checks
// that the screen (and the session) still exist after each co_await before it touches them; the
// keyed ones check their token, which covers the screen.
//
// A task that takes arguments is made first and awaited after: GCC 12 can
// destroy the temporaries of a co_await expression twice (see CloudAPI.h).

#include "signin/AuthenticationScreen.h"

#include "model/DetachedTask.h"
#include "session/AccountSession.h"
#include "session/LoginMemory.h"
#include "store/WorkspaceStore.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

// Refuses while a request runs or without a session. The old error is cleared and field messages
// are turned on before deciding, so a refusal shows both the field messages and the one error
// label. The login branch can read m_captcha->id because submissionDecision returns login or
// registration only when a challenge was loaded.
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
        revealFirstFieldInError();
        return;
    case SubmissionDecision::Action::login:
        startDetached(this, &AuthenticationScreen::startLogin, m_username, m_password,
                      m_rememberPassword, m_captcha->id, m_captchaAnswer);
        return;
    case SubmissionDecision::Action::registration:
        // The profile takes the username in the same trimmed, lower-cased form that
        // payeeFieldErrors validated it in.
        m_profile.username = m_username.trimmed().toLower();
        startDetached(this, &AuthenticationScreen::startRegistration, m_profile, m_captcha->id,
                      m_captchaAnswer, m_emailVerification.ticket);
        return;
    }
}

// Run once, from the first showEvent. The remembered password is filled first and the captcha
// fetched after, and the screen may be gone between the two.
QCoro::Task<> AuthenticationScreen::start()
{
    QPointer<AuthenticationScreen> self(this);
    co_await fillRememberedPassword();
    if (!self)
        co_return;
    co_await loadCaptcha();
}

// resetForMode has already put back the stored username and cleared the password, so only the
// login mode refills it; both modes fetch a fresh captcha.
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
    // The challenge goes before the fetch, so updateTaskKeys sets the expiry key to nothing and
    // the old expiry watch ends while the field shows loading.
    m_captchaAnswer.clear();
    m_captcha.reset();
    updateTaskKeys();
    refresh();

    // The loading flag drops again here, so a later refresh request can start a new fetch.
    if (!m_session) {
        m_loadingCaptcha = false;
        updateTaskKeys();
        refresh();
        co_return;
    }
    auto fetching = m_session->captcha();
    const CloudResult<CaptchaChallenge> result = co_await std::move(fetching);
    if (!self)
        co_return;
    // On failure m_captcha stays empty, so a submission is refused with captchaNotLoaded until a
    // fetch succeeds.
    if (result)
        m_captcha = *result;
    else if (m_session)
        m_session->setError(result.error().description());
    m_loadingCaptcha = false;
    // The new challenge's id becomes the expiry task's key, which starts watchCaptchaExpiry for
    // it.
    updateTaskKeys();
    refresh();
}

QCoro::Task<> AuthenticationScreen::watchCaptchaExpiry(TaskToken token)
{
    m_captchaExpired = false;
    refresh();
    if (!m_captcha)
        co_return;
    // Example: expiresAt 1000.0042 with now at 1000.0 leaves 0.0042 s, and ceil(4.2) gives a 5 ms
    // wait, so the wake comes at or after the expiry, never before. With nothing remaining, the
    // challenge is marked expired at once.
    const double remaining = m_captcha->expiresAt - Clock::now().secondsSince1970();
    if (remaining > 0) {
        const auto wait = std::chrono::milliseconds(qint64(std::ceil(remaining * 1000)));
        auto sleeping = sleepWhileCurrent(token, wait);
        // A false result ends this run without marking anything expired.
        if (!co_await std::move(sleeping))
            co_return;
    }
    // The picture goes; the expired challenge stays until the next fetch.
    m_captchaExpired = true;
    m_captchaAnswer.clear();
    refresh();
}

// Keyed on the username plus the mode. In login mode it only clears the notice.
QCoro::Task<> AuthenticationScreen::checkUsernameAvailability(TaskToken token)
{
    if (!m_registering) {
        m_usernameNotice.clear();
        refresh();
        co_return;
    }
    // The old answer goes first, so the form's rules never judge a new name by an earlier answer;
    // an invalid name is never sent.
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
    // The spinner appears only once the pause has passed.
    m_checkingUsername = true;
    refresh();

    if (!m_session)
        co_return;
    auto asking = m_session->usernameAvailable(noted);
    const CloudResult<bool> answer = co_await std::move(asking);
    if (!token)
        co_return;
    // A failed request leaves m_usernameAvailable empty, and an empty answer raises no taken
    // error.
    if (!answer) {
        m_checkingUsername = false;
        m_usernameNotice = QStringLiteral("暂时无法检查");
        refresh();
        co_return;
    }
    // An answer for a name other than the one now typed is dropped.
    if (m_username != noted)
        co_return;
    // A false answer makes usernameAvailable false in the form, which gives the username field its
    // taken message.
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
    // The remember choice is always taken from storage; the password only when the typed name
    // matches the stored name.
    m_rememberPassword = remembered.rememberPassword;
    if (LoginMemory::normalizedUsername(m_username) == remembered.username)
        m_password = remembered.password;
    refresh();
}

QCoro::Task<> AuthenticationScreen::forgetRememberedPassword()
{
    // The session pointer is taken before the await, so the failure still reaches the session's
    // error label if the screen is gone by then.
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
    // Called without a null check: submitAuthentication only starts this with a session. Success
    // is read from session->workspace(), not from the login's own result.
    auto login = session->login(username, password, remember, captchaID, captchaAnswer);
    co_await std::move(login);
    // A workspace replaces this screen; otherwise a new picture for the next try.
    if (!self || !session || session->workspace())
        co_return;
    co_await recoverAfterFailedRequest();
}

QCoro::Task<> AuthenticationScreen::recoverAfterFailedRequest()
{
    // Field messages hide; the session's error label keeps whatever the request left there.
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
    // Trimmed here because normalizedInviteCode does not trim what is typed.
    request.inviteCode = m_inviteCode.trimmed();
    request.isTeamLeader = m_isTeamLeader;
    request.teamName = m_teamName;
    request.captchaID = captchaID;
    request.captchaAnswer = captchaAnswer;
    request.emailNotifications = m_emailNotifications;
    request.emailTicket = emailTicket;

    auto registering = session->registerAccount(std::move(request));
    const AccountSession::RegistrationOutcome outcome = co_await std::move(registering);
    if (!self || !session)
        co_return;
    using Result = AccountSession::RegistrationOutcome::Result;
    switch (outcome.result) {
    case Result::started:
        // Started with a workspace means the screen is being replaced; started without one goes on
        // like a refusal.
        if (session->workspace())
            co_return;
        break;
    case Result::refused:
        break;
    case Result::created:
        // The account exists: the user signs in to it.
        setRegistering(false);
        m_username = LoginMemory::normalizedUsername(profile.username);
        updateTaskKeys();
        session->setError(AuthenticationText::accountCreatedSignIn(outcome.reason));
        refresh();
        co_return;
    }
    co_await recoverAfterFailedRequest();
}

QCoro::Task<> AuthenticationScreen::restoreAccount()
{
    QPointer<AccountSession> session = m_session;
    if (session)
        co_await session->restoreAccount();
}
