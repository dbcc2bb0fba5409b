#include "cloud/CloudAPI.h"
#include "cloud/OneShotBody.h"

#include "cloud/GzipReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <cmath>

using namespace Qt::StringLiterals;

// The application property: an address compiled in by the build
// (-DVESTRANO_API_BASE_URL=...); absent when the build sets none.
#ifndef VESTRANO_API_BASE_URL_PROPERTY
#define VESTRANO_API_BASE_URL_PROPERTY ""
#endif
#ifndef VESTRANO_DEFAULT_API_URL
#define VESTRANO_DEFAULT_API_URL "https://api.vestrano.example/"
#endif

namespace {

// Errors raised before any connection to the backend stood, so before any
// byte of the request could have reached it.
bool neverReachedBackend(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

// A cookie jar that keeps nothing and offers nothing.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// The scheme and the host exactly as written (URL parsers lower-case them).
struct RawAuthority {
    QString scheme;
    QString host;
};

std::optional<RawAuthority> rawAuthority(const QString &text)
{
    const qsizetype schemeEnd = text.indexOf(u"://"_s);
    if (schemeEnd <= 0)
        return std::nullopt;
    RawAuthority result;
    result.scheme = text.left(schemeEnd);
    QString authority = text.mid(schemeEnd + 3);
    const qsizetype authorityEnd = authority.indexOf(QRegularExpression(u"[/?#]"_s));
    if (authorityEnd >= 0)
        authority.truncate(authorityEnd);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    if (!authority.startsWith(u'[')) {
        const qsizetype colon = authority.lastIndexOf(u':');
        if (colon >= 0)
            authority.truncate(colon);
    }
    result.host = authority;
    return result;
}

bool acceptsBaseURL(const QString &candidate)
{
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.isRelative())
        return false;
    const auto raw = rawAuthority(candidate);
    if (!raw)
        return false;
    if (raw->scheme == u"https"_s)
        return true;
    if (raw->scheme == u"http"_s)
        return (raw->host == u"127.0.0.1"_s || raw->host == u"localhost"_s) &&
               url.host() == raw->host;
    return false;
}

} // namespace

QUrl defaultAPIBaseURL()
{
    return QUrl(QStringLiteral(VESTRANO_DEFAULT_API_URL));
}

QUrl resolveAPIBaseURL(const std::optional<QString> &environmentValue,
                       const QVariant &applicationProperty)
{
    std::optional<QString> candidate;
    if (environmentValue)
        candidate = environmentValue;
    else if (applicationProperty.isValid() && applicationProperty.typeId() == QMetaType::QString)
        candidate = applicationProperty.toString();
    if (candidate && acceptsBaseURL(*candidate))
        return QUrl(*candidate, QUrl::StrictMode);
    return defaultAPIBaseURL();
}

QUrl resolveAPIBaseURL()
{
    std::optional<QString> environment;
    if (qEnvironmentVariableIsSet("VESTRANO_API_URL"))
        environment = qEnvironmentVariable("VESTRANO_API_URL");
    QVariant property;
    const QString compiled = QStringLiteral(VESTRANO_API_BASE_URL_PROPERTY);
    if (!compiled.isEmpty())
        property = compiled;
    return resolveAPIBaseURL(environment, property);
}

std::shared_ptr<CloudAPI> CloudAPI::create(const QUrl &baseURL)
{
    return std::shared_ptr<CloudAPI>(new CloudAPI(baseURL));
}

CloudAPI::CloudAPI(const QUrl &baseURL)
    : m_baseURL(baseURL)
    , m_identifier(QUuid::createUuid())
    , m_network(newNetwork(this))
{
}

CloudAPI::~CloudAPI()
{
    // The last owner may let go from inside a reply's own signal (an
    // operation's coroutine resumes in QNetworkReply::finished and its chain
    // may end by dropping the client). The manager and its replies therefore
    // go once control is back in the event loop, never here.
    m_network->setParent(nullptr);
    m_network->deleteLater();
}

QNetworkAccessManager *CloudAPI::newNetwork(QObject *parent)
{
    auto *network = new QNetworkAccessManager(parent);
    network->setCookieJar(new NoCookieJar(network));
    network->setCache(nullptr);
    network->setAutoDeleteReplies(false);
    return network;
}

void CloudAPI::clearBaseline()
{
    m_baseline.reset();
}

void CloudAPI::setBaseline(CloudEnvelope envelope)
{
    if (m_baseline && m_baseline->teamID == envelope.teamID &&
        envelope.revision < m_baseline->revision)
        return;
    m_baseline = std::move(envelope);
}

qint64 CloudAPI::wholeSecondsSince1970(const Date &date)
{
    return static_cast<qint64>(std::trunc(date.secondsSince1970()));
}

std::optional<QUrl> CloudAPI::requestURL(const QString &path) const
{
    const qsizetype mark = path.indexOf(u'?');
    const QString pathPart = mark < 0 ? path : path.left(mark);
    const QString query = mark < 0 ? QString() : path.mid(mark + 1);

    QUrl url = m_baseURL;
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // Passwords and tokens travel only over TLS, or to this computer.
    const bool loopback = url.host() == u"127.0.0.1"_s || url.host() == u"localhost"_s;
    if (url.scheme() != u"https"_s && !(url.scheme() == u"http"_s && loopback))
        return std::nullopt;
    QString basePath = url.path(QUrl::FullyDecoded);
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    url.setPath(basePath + pathPart, QUrl::DecodedMode);
    url.setFragment(QString());
    if (query.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<CloudResult<CloudReply>>
CloudAPI::request(QString path, QString method, std::optional<QByteArray> body, QString contentType)
{
    return send(Request{std::move(path), std::move(method), std::move(body), std::move(contentType),
                        std::nullopt, QString(), false, false});
}

QCoro::Task<CloudResult<CloudReply>> CloudAPI::postJSON(QString path, QByteArray body)
{
    return request(std::move(path), u"POST"_s, std::move(body), u"application/json"_s);
}

QCoro::Task<CloudResult<CloudReply>> CloudAPI::send(Request request)
{
    // Keeps the client, its network manager and the reply alive until the end.
    const std::shared_ptr<CloudAPI> self = shared_from_this();

    const auto url = requestURL(request.path);
    if (!url)
        co_return cloudFailure(0, CloudText::invalidAddress);
    // A finished client sends nothing more.
    if (m_invalidated)
        co_return cloudFailure(0, CloudText::cannotConnect);

    QNetworkRequest networkRequest(*url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                QNetworkRequest::Manual);
    // The bearer token must not follow a redirect to another origin.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::SameOriginRedirectPolicy);
    networkRequest.setTransferTimeout(static_cast<int>(m_timeouts.idle.count()));
    networkRequest.setRawHeader("Accept", "application/json");
    // Asked for by name, the gzip is left to the client to inflate.
    if (GzipReply::inflatedByClient(request.path))
        networkRequest.setRawHeader("Accept-Encoding", "gzip");
    if (request.body)
        networkRequest.setRawHeader("Content-Type", request.contentType.toUtf8());
    if (m_token)
        networkRequest.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    const std::optional<QString> sentToken = m_token;

    const QByteArray verb = request.method.toLatin1();
    // Declared before the reply, so that the reply is let go first.
    std::unique_ptr<QNetworkAccessManager, decltype([](QObject *o) { o->deleteLater(); })>
        ownNetwork;
    std::unique_ptr<QNetworkReply, decltype([](QObject *o) { o->deleteLater(); })> reply;
    if (verb == "GET") {
        // A read changes nothing at the backend. It may go out on a kept-alive
        // connection, and the HTTP layer sends it again when such a
        // connection turns out to have closed under it.
        reply.reset(request.body ? m_network->sendCustomRequest(networkRequest, verb, *request.body)
                                 : m_network->sendCustomRequest(networkRequest, verb));
    } else {
        // Anything else goes out at most once: its body cannot be rewound, so
        // the HTTP layer cannot send it a second time when the connection
        // drops before the reply, and the drop is reported instead.
        //
        // It also goes on a connection that no earlier request used, through
        // a manager of its own that is dropped with it, so that it is never
        // lost to a connection the backend is closing. Asking the backend to
        // close the connection after its reply is not enough on its own: a
        // backend may honour the request without saying so in its reply and
        // close the connection only once its own work is done, and the HTTP
        // layer, which reads the connection as kept alive, would meanwhile
        // have written the next request into it. A shared manager cannot be
        // told to forget its connections either: clearing its connection
        // cache ends its requests still in flight too.
        auto *body = new OneShotBody(request.body.value_or(QByteArray()));
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        networkRequest.setRawHeader("Connection", "close");
        ownNetwork.reset(newNetwork(nullptr));
        reply.reset(ownNetwork->sendCustomRequest(networkRequest, verb, body));
        body->setParent(reply.get());
    }
    QNetworkReply *const raw = reply.get();
    m_inFlight.insert(raw);

    QTimer::singleShot(m_timeouts.total, raw, [raw] { raw->abort(); });

    // Whether any of the body was written to the connection: a request whose
    // body never left cannot have been acted on.
    auto bodyLeft = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [bodyLeft](qint64 sent, qint64) {
        if (sent > 0)
            *bodyLeft = true;
    });

    auto tooLarge = std::make_shared<bool>(false);
    if (request.maxBodyBytes) {
        const qint64 limit = *request.maxBodyBytes;
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                         [raw, limit, tooLarge](qint64 received, qint64 total) {
                             const int status =
                                 raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                             if (status < 200 || status > 299 || *tooLarge)
                                 return;
                             if (received > limit || total > limit) {
                                 *tooLarge = true;
                                 raw->abort();
                             }
                         });
    }

    if (!raw->isFinished())
        co_await raw;
    m_inFlight.remove(raw);

    if (*tooLarge)
        co_return cloudFailure(413, request.tooLargeMessage);

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();
    // Network-layer and proxy errors: the exchange did not complete, whatever
    // part of a reply may have arrived. A refused second send is a dropped
    // connection too. Only an exchange that broke off after the request went
    // out may have been acted on; one that never reached the backend (no
    // connection, no such host, a failed TLS handshake) surely was not.
    if ((error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
        error == QNetworkReply::ContentReSendError) {
        const bool hasBody = request.body && !request.body->isEmpty();
        const bool wentOut = !neverReachedBackend(error) && (!hasBody || *bodyLeft);
        co_return CloudError(CloudFailure{0, CloudText::cannotConnect, wentOut});
    }
    if (!statusAttribute.isValid())
        co_return cloudFailure(0, CloudText::invalidResponse);

    const int status = statusAttribute.toInt();
    if ((status >= 200 && status <= 299) || status == 304)
        co_return CloudReply{status, raw->readAll()};

    // Refused while a password change is being answered: the backend may
    // have revoked the token this carried for one still on its way here.
    // Whether the session is over is known once the change has settled.
    if (status == 401 && sentToken && !request.changesToken && !request.resent &&
        m_tokenChanges > 0) {
        ++m_awaitingTokenChange;
        while (m_tokenChanges > 0)
            co_await qCoro(this, &CloudAPI::tokenChangeSettled);
        --m_awaitingTokenChange;
    }
    // Refused for a token replaced while it was out (a password change,
    // answered meanwhile, revoked the one it carried): the session goes on
    // under the new token, and the backend acted on nothing, so it goes
    // again, once, with the token held now.
    if (status == 401 && sentToken && m_token && *sentToken != *m_token && !request.resent &&
        !m_invalidated) {
        request.resent = true;
        co_return co_await send(std::move(request));
    }
    // The token is looked at when the reply arrives, not when it was sent.
    if (status == 401 && m_token && m_onSessionExpired)
        m_onSessionExpired();

    co_return failureOf(raw);
}

CloudError CloudAPI::failureOf(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body = reply->readAll();
    if (GzipReply::isGzip(body))
        body = GzipReply::inflate(body).value_or(QByteArray());
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonValue message = document.object().value(u"message"_s);
        if (message.isString())
            return cloudFailure(status, message.toString());
    }
    return cloudFailure(status, CloudText::unexpectedStatus(status));
}
