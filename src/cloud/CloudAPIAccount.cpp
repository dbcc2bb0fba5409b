// Sign-in and account operations of CloudAPI.

#include "cloud/CloudAPI.h"

#include "model/ServerTime.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

struct PasswordResponse {
    std::optional<QString> token;
    bool requiresLogin = false;

    static PasswordResponse fromJson(const JsonReader &reader)
    {
        return {reader.optString("token"_L1), reader.boolean("requiresLogin"_L1)};
    }
};

} // namespace

QCoro::Task<CloudResult<Success>> CloudAPI::authenticate(QString path, QByteArray body)
{
    // Each operation holds this shared pointer so the client outlives its suspensions; a caller
    // may drop its client while the request is out.
    const auto self = shared_from_this();
    const auto reply = co_await postJSON(std::move(path), std::move(body));
    if (!reply)
        co_return reply.error();

    // A pending deletion is a refusal even when a token came with it.
    const auto pending = decodeJson<DeletionPending>(reply->body, [](const JsonReader &reader) {
        return reader.record<DeletionPending>("deletionPending"_L1, DeletionPending::fromJson);
    });
    // A reply with deletionPending is refused before its token is read, so m_token stays unchanged
    // even when a token came with it.
    if (pending)
        co_return CloudError(DeletionPendingError{*pending});

    const auto token = decodeJson<QString>(
        reply->body, [](const JsonReader &reader) { return reader.string("token"_L1); });
    // A successful reply without a token is reported as status 503 with the missing-service text
    // rather than as a decoding error.
    if (!token)
        co_return CloudError(CloudFailure{503, CloudText::accountServiceMissing});
    m_token = *token;
    co_return Success{};
}

QCoro::Task<CloudResult<CaptchaChallenge>> CloudAPI::captcha()
{
    const auto self = shared_from_this();
    const auto reply = co_await request(u"v1/auth/captcha"_s, u"GET"_s);
    if (!reply) {
        const CloudFailure *f = reply.error().failure();
        // A 404 or 401 from the captcha endpoint keeps its status but gets the outdated-service
        // text; every other failure passes through as send() made it.
        if (f && (f->status == 404 || f->status == 401))
            co_return CloudError(CloudFailure{f->status, CloudText::captchaServiceOutdated});
        co_return reply.error();
    }
    co_return decodeReply<CaptchaChallenge>(reply, CaptchaChallenge::fromJson);
}

QCoro::Task<CloudResult<CloudAPI::EmailLink>> CloudAPI::sendEmailLink(QString email)
{
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"email"_s, email);
    const auto reply = co_await postJSON(u"v1/auth/email-link"_s, Json::write(body));
    co_return decodeReply<EmailLink>(reply, [](const JsonReader &reader) {
        return EmailLink{reader.string("ticket"_L1), reader.integer("resendAfter"_L1)};
    });
}

QCoro::Task<CloudResult<bool>> CloudAPI::emailLinkStatus(QString email, QString ticket)
{
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"email"_s, email);
    body.insert(u"ticket"_s, ticket);
    const auto reply = co_await postJSON(u"v1/auth/email-status"_s, Json::write(body));
    co_return decodeReply<bool>(
        reply, [](const JsonReader &reader) { return reader.boolean("verified"_L1); });
}

QCoro::Task<CloudResult<bool>> CloudAPI::usernameAvailable(QString username)
{
    const auto self = shared_from_this();
    // Everything but the unreserved characters is escaped, so that no value
    // can add a query item or be read with "+" as a space.
    const QString path =
        u"v1/auth/username?username="_s + QString::fromLatin1(QUrl::toPercentEncoding(username));
    // The query reaches requestURL() already percent-encoded, as its strict query parsing expects.
    const auto reply = co_await request(path, u"GET"_s);
    co_return decodeReply<bool>(
        reply, [](const JsonReader &reader) { return reader.boolean("available"_L1); });
}

QCoro::Task<CloudResult<Success>> CloudAPI::changePassword(QString currentPassword,
                                                           QString newPassword)
{
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"currentPassword"_s, currentPassword);
    body.insert(u"newPassword"_s, newPassword);
    // Other requests refused meanwhile wait for its answer (see send()).
    ++m_tokenChanges;
    // The guard runs on every co_return, so the count always drops and requests waiting on
    // tokenChangeSettled in send() wake on each path. The count is raised before sending, so a 401
    // answering another request meanwhile waits for this outcome.
    const auto settled = qScopeGuard([this] {
        --m_tokenChanges;
        emit tokenChangeSettled();
    });
    // changesToken is the last field: without it a 401 for this request would wait on
    // m_tokenChanges, which stays above zero until this very coroutine finishes, and would never
    // resume.
    Request request{u"v1/auth/password"_s,
                    u"POST"_s,
                    Json::write(body),
                    u"application/json"_s,
                    std::nullopt,
                    QString(),
                    false,
                    true};
    const auto reply = co_await send(std::move(request));
    // A successful reply that does not decode becomes unreadableChangeReply(), which counts as
    // interrupted, so it too ends in the passwordOutcomeUnknown branch below.
    const auto response = decodeChangeReply<PasswordResponse>(reply, PasswordResponse::fromJson);
    if (!response) {
        // Broken off after it went out, the change may have been made and
        // the new token lost with the reply, so the next request may end
        // the session: the user is told what to do either way.
        const CloudFailure *failure = response.error().failure();
        if (failure && failure->interrupted)
            co_return CloudError(
                CloudFailure{failure->status, CloudText::passwordOutcomeUnknown, true});
        co_return response.error();
    }
    // A reply without a token leaves the current one in place; requests refused for the old token
    // are then resent by send() with this one.
    if (response->token)
        m_token = response->token;
    // The handler runs even when a new token was stored just before, since the backend asked for a
    // fresh sign-in.
    if (response->requiresLogin && m_onSessionExpired)
        m_onSessionExpired();
    co_return Success{};
}

QCoro::Task<CloudResult<Date>> CloudAPI::deleteAccount(QString password, QString confirmation)
{
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"password"_s, password);
    body.insert(u"confirmation"_s, confirmation);
    const auto reply = co_await postJSON(u"v1/auth/delete-account"_s, Json::write(body));
    const auto due = decodeReply<double>(
        reply, [](const JsonReader &reader) { return readServerTime(reader, "deletionDue"_L1); });
    if (!due)
        co_return due.error();
    // With the token gone, send() no longer calls the expiry handler on a 401; the handler is
    // dropped as well, so no later change of token can revive that call.
    m_token.reset();
    m_onSessionExpired = nullptr;
    co_return Date::fromSecondsSince1970(*due);
}

QCoro::Task<void> CloudAPI::logout()
{
    const auto self = shared_from_this();
    // The outcome does not matter: the session ends here either way.
    (void)co_await postJSON(u"v1/auth/logout"_s, QByteArrayLiteral("{}"));
    m_token.reset();
    clearBaseline();
    // From here send() refuses every new request with cannotConnect.
    m_invalidated = true;
    // Aborting a reply resumes its send() coroutine, which removes the reply from m_inFlight; the
    // set is copied first so it is not changed while being iterated, and the guarded pointers skip
    // any reply already destroyed.
    QList<QPointer<QNetworkReply>> inFlight;
    for (QNetworkReply *reply : std::as_const(m_inFlight))
        inFlight.append(reply);
    for (const QPointer<QNetworkReply> &reply : std::as_const(inFlight)) {
        if (reply)
            reply->abort();
    }
}
