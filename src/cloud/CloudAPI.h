#pragma once

#include "cloud/CaptchaChallenge.h"
#include "cloud/CloudChanges.h"
#include "cloud/CloudEnvelope.h"
#include "cloud/CloudFailure.h"
#include "cloud/CloudInvitation.h"
#include "cloud/DeveloperStatus.h"
#include "cloud/EmailSettings.h"
#include "model/ClaimAttachment.h"
#include "model/CompressionPolicy.h"
#include "model/Date.h"
#include "model/TeamMutation.h"
#include "model/WorkspaceSnapshot.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The backend address: VESTRANO_API_URL when the environment holds it (even
// empty), else the address compiled in as the application property, else the
// built-in default. A candidate counts only when it is an https address, or an
// http address of 127.0.0.1 or localhost; a rejected one falls back to the
// default, silently.
[[nodiscard]] QUrl resolveAPIBaseURL();
// The same rule over given inputs; `applicationProperty` is invalid when absent.
[[nodiscard]] QUrl resolveAPIBaseURL(const std::optional<QString> &environmentValue,
                                     const QVariant &applicationProperty);
[[nodiscard]] QUrl defaultAPIBaseURL();

// A successful reply of the request core: status 200-299 or 304.
struct CloudReply {
    int status = 0;
    QByteArray body;
};

// The HTTPS JSON client of the team's backend.
//
// A client lives on the thread that made it (the main thread) and every
// operation must be started there; they resume there too, so the session
// expiry callback runs on the main thread. Operations keep the client alive
// while they are suspended (each holds a shared_ptr to it), so an owner may
// drop its client at any time. Several requests of one client may be in
// flight at once. Nothing is retried, nothing is cached and no cookie is
// kept. Tokens and passwords are never logged or put into error texts.
//
// For callers: GCC 12 destroys a braced aggregate or a capturing lambda built
// inside a co_await expression twice; build such arguments as named locals
// first (`Request r{...}; co_await send(std::move(r));`).
class CloudAPI : public QObject, public std::enable_shared_from_this<CloudAPI> {
    Q_OBJECT

public:
    using SessionExpiredHandler = std::function<void()>;

    struct Timeouts {
        // The longest wait for further data.
        std::chrono::milliseconds idle{30000};
        // The longest a whole request may take.
        std::chrono::milliseconds total{60000};
    };

    [[nodiscard]] static std::shared_ptr<CloudAPI> create(const QUrl &baseURL);
    ~CloudAPI() override;

    [[nodiscard]] const QUrl &baseURL() const { return m_baseURL; }
    [[nodiscard]] const QUuid &identifier() const { return m_identifier; }

    [[nodiscard]] const std::optional<QString> &token() const { return m_token; }
    // Requests refused while a password change is being answered, waiting
    // for its answer to tell whether the session is over.
    [[nodiscard]] int requestsAwaitingTokenChange() const { return m_awaitingTokenChange; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    [[nodiscard]] const SessionExpiredHandler &onSessionExpired() const
    {
        return m_onSessionExpired;
    }
    void setOnSessionExpired(SessionExpiredHandler handler)
    {
        m_onSessionExpired = std::move(handler);
    }

    // The last backend state the client knows: the base of pushes and of the
    // access check of downloads.
    [[nodiscard]] const std::optional<CloudEnvelope> &baseline() const { return m_baseline; }
    // Takes `envelope` unless the baseline is of the same team with a higher
    // revision (an older reply must not replace a newer state).
    void setBaseline(CloudEnvelope envelope);

    [[nodiscard]] Timeouts timeouts() const { return m_timeouts; }
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }

    // The request core. `path` is relative to the base address and may carry
    // one "?" with an already percent-encoded query. `contentType` is sent
    // only with a body.
    [[nodiscard]] QCoro::Task<CloudResult<CloudReply>>
    request(QString path, QString method, std::optional<QByteArray> body = std::nullopt,
            QString contentType = QString());

    // The workspace. A fetch returns nothing when the backend reports no change
    // since the baseline's revision of the baseline's team.
    [[nodiscard]] QCoro::Task<CloudResult<std::optional<CloudEnvelope>>>
    fetchWorkspace(bool incremental);
    [[nodiscard]] QCoro::Task<CloudResult<CloudEnvelope>> loadWorkspace();
    // Fills avatar and attachment bytes from the file cache, on the cache's worker.
    [[nodiscard]] static QCoro::Task<CloudEnvelope> hydrateFromCache(CloudEnvelope envelope);
    // The same, on the calling thread.
    static void hydrateFromCacheNow(CloudEnvelope &envelope);

    // Sends the changes of `snapshot` against the baseline, uploading the
    // avatar and the files of the claims this user may store first. The reply
    // becomes the baseline and is returned.
    [[nodiscard]] QCoro::Task<CloudResult<CloudEnvelope>> push(WorkspaceSnapshot snapshot);

    // File bytes: from the attachment itself, else by its storage key.
    [[nodiscard]] QCoro::Task<CloudResult<QByteArray>> attachmentData(ClaimAttachment attachment);
    // The bytes behind a storage key the baseline refers to: from the cache,
    // else downloaded (at most 1,000,000 bytes) and cached.
    [[nodiscard]] QCoro::Task<CloudResult<QByteArray>> fileData(QString key);

    // Sign-in and account.
    [[nodiscard]] QCoro::Task<CloudResult<CloudEnvelope>>
    login(QString username, QString password, QString captchaID, QString captchaAnswer);
    [[nodiscard]] QCoro::Task<CloudResult<Success>> authenticate(QString path, QByteArray body);
    [[nodiscard]] QCoro::Task<CloudResult<CaptchaChallenge>> captcha();
    struct EmailLink {
        QString ticket;
        qint64 resendAfter = 0;
    };
    [[nodiscard]] QCoro::Task<CloudResult<EmailLink>> sendEmailLink(QString email);
    [[nodiscard]] QCoro::Task<CloudResult<bool>> emailLinkStatus(QString email, QString ticket);
    [[nodiscard]] QCoro::Task<CloudResult<bool>> usernameAvailable(QString username);
    [[nodiscard]] QCoro::Task<CloudResult<Success>> changePassword(QString currentPassword,
                                                                   QString newPassword);
    // Returns when the deletion takes effect.
    [[nodiscard]] QCoro::Task<CloudResult<Date>> deleteAccount(QString password,
                                                               QString confirmation);
    // Never fails: the token and the baseline go, and the client is finished.
    QCoro::Task<void> logout();
    [[nodiscard]] bool isInvalidated() const { return m_invalidated; }

    // Notifications, e-mail, team and developer.
    [[nodiscard]] QCoro::Task<CloudResult<Success>> markNotificationsRead(QStringList ids);
    [[nodiscard]] QCoro::Task<CloudResult<EmailSettings>> emailSettings();
    [[nodiscard]] QCoro::Task<CloudResult<EmailSettings>>
    setEmailNotificationsEnabled(bool enabled);
    [[nodiscard]] QCoro::Task<CloudResult<EmailSettings>> requestEmailVerification();
    [[nodiscard]] QCoro::Task<CloudResult<Success>> markActivitySeen(Date seenAt);
    [[nodiscard]] QCoro::Task<CloudResult<CloudInvitation>>
    createInvitation(Date expiresAt, qint64 maxUses, std::optional<QUuid> groupID);
    // A team action; the reply becomes the baseline and is returned as is.
    [[nodiscard]] QCoro::Task<CloudResult<CloudEnvelope>> mutateTeam(QString action,
                                                                     TeamMutation mutation);
    [[nodiscard]] QCoro::Task<CloudResult<DeveloperStatus>> developerStatus();
    [[nodiscard]] QCoro::Task<CloudResult<Success>>
    developerAction(QString action, QMap<QString, QString> fields, std::optional<bool> paused);
    [[nodiscard]] QCoro::Task<CloudResult<Success>> setDeveloperEmailDailyLimit(qint64 limit);
    [[nodiscard]] QCoro::Task<CloudResult<Success>> setCompressionPolicy(CompressionPolicy policy);

    static constexpr qint64 maxAvatarBytes = 64'000;
    static constexpr qint64 maxFileBytes = 1'000'000;
    // The content type of an attachment upload, by the file name's extension.
    [[nodiscard]] static QString attachmentContentType(const QString &name);

    // Seconds since 1970 cut toward zero, as the backend takes times.
    [[nodiscard]] static qint64 wholeSecondsSince1970(const Date &date);

Q_SIGNALS:
    // A password change has been answered (or has failed).
    void tokenChangeSettled();

private:
    explicit CloudAPI(const QUrl &baseURL);

    struct Request {
        QString path;
        QString method;
        std::optional<QByteArray> body;
        QString contentType;
        // A successful reply body larger than this is refused while it arrives.
        std::optional<qint64> maxBodyBytes;
        QString tooLargeMessage;
        // Sent again once already, with a token that replaced the one it
        // first carried.
        bool resent = false;
        // A password change, answered with the token that replaces this one.
        bool changesToken = false;
    };
    [[nodiscard]] QCoro::Task<CloudResult<CloudReply>> send(Request request);
    [[nodiscard]] std::optional<QUrl> requestURL(const QString &path) const;
    // A manager that keeps no cookie and no cache and leaves its replies to
    // their owner.
    [[nodiscard]] static QNetworkAccessManager *newNetwork(QObject *parent);
    [[nodiscard]] CloudError failureOf(QNetworkReply *reply);
    void clearBaseline();

    // Decodes an envelope off the calling thread.
    [[nodiscard]] static QCoro::Task<Expected<CloudEnvelope, JsonError>>
    decodeEnvelope(QByteArray body);
    // The failure of a change whose successful reply cannot be read as an
    // envelope (cut off on the way, or of another format): the change has
    // landed, so the exchange counts as broken off and the text is the one
    // the workspace fetch shows for the same fault.
    [[nodiscard]] static CloudError unreadableChangeReply();
    // Sends one change set; the hydrated reply becomes the baseline.
    [[nodiscard]] QCoro::Task<CloudResult<CloudEnvelope>> sendChanges(CloudChanges changes);
    // Uploads the files of the claims that qualify and sends the collections'
    // changes against `base`, without the profile.
    [[nodiscard]] QCoro::Task<CloudResult<CloudEnvelope>>
    pushCollections(WorkspaceSnapshot snapshot, CloudEnvelope base);
    [[nodiscard]] QCoro::Task<CloudResult<QString>> upload(QString path, QByteArray data,
                                                           QString contentType);

    // The same for the reply of a change: one that does not decode is
    // unreadableChangeReply(), since the backend has acted on the change.
    template <typename T, typename Decode>
    [[nodiscard]] static CloudResult<T> decodeChangeReply(const CloudResult<CloudReply> &reply,
                                                          Decode decode)
    {
        auto decoded = decodeReply<T>(reply, decode);
        if (!decoded && decoded.error().decodingError())
            return unreadableChangeReply();
        return decoded;
    }

    // POSTs a JSON body built from a few values.
    [[nodiscard]] QCoro::Task<CloudResult<CloudReply>> postJSON(QString path, QByteArray body);

    template <typename T, typename Decode>
    [[nodiscard]] static CloudResult<T> decodeReply(const CloudResult<CloudReply> &reply,
                                                    Decode decode)
    {
        if (!reply)
            return reply.error();
        auto decoded = decodeJson<T>(reply->body, decode);
        if (!decoded)
            return CloudError(decoded.error());
        return std::move(decoded).value();
    }

    QUrl m_baseURL;
    QUuid m_identifier;
    std::optional<QString> m_token;
    // Password changes under way: the backend revokes the token they were
    // sent with as it answers, before the new one has arrived here.
    int m_tokenChanges = 0;
    int m_awaitingTokenChange = 0;
    SessionExpiredHandler m_onSessionExpired;
    Timeouts m_timeouts;
    std::optional<CloudEnvelope> m_baseline;
    bool m_invalidated = false;
    // Reads, on kept-alive connections. Everything else goes through a
    // manager of its own, made for the one request (see send()).
    QNetworkAccessManager *m_network = nullptr;
    QSet<QNetworkReply *> m_inFlight;
};
