// Notification, e-mail, invitation and developer operations of CloudAPI.

#include "cloud/CloudAPI.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// Posts the ids as a JSON array under "ids". The reply body is not read, only whether the request
// succeeded, so an empty list still makes a request.
QCoro::Task<CloudResult<Success>> CloudAPI::markNotificationsRead(QStringList ids)
{
    // The shared pointer keeps this object alive while the coroutine is suspended.
    // shared_from_this requires the object to be owned by a std::shared_ptr already, and every
    // coroutine here takes one first.
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"ids"_s, QJsonArray::fromStringList(ids));
    const auto reply = co_await postJSON(u"v1/notifications/read"_s, Json::write(body));
    if (!reply)
        co_return reply.error();
    co_return Success{};
}

QCoro::Task<CloudResult<EmailSettings>> CloudAPI::emailSettings()
{
    const auto self = shared_from_this();
    // setEmailNotificationsEnabled posts to this same path. Here it is read with GET, and
    // decodeReply parses the body with EmailSettings::fromJson.
    const auto reply = co_await request(u"v1/email/settings"_s, u"GET"_s);
    co_return decodeReply<EmailSettings>(reply, EmailSettings::fromJson);
}

QCoro::Task<CloudResult<EmailSettings>> CloudAPI::setEmailNotificationsEnabled(bool enabled)
{
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"enabled"_s, enabled);
    // The reply is decoded as the settings after the change, not as a bare success.
    const auto reply = co_await postJSON(u"v1/email/settings"_s, Json::write(body));
    co_return decodeReply<EmailSettings>(reply, EmailSettings::fromJson);
}

QCoro::Task<CloudResult<EmailSettings>> CloudAPI::requestEmailVerification()
{
    const auto self = shared_from_this();
    // The body is an empty JSON object, and the result is the settings parsed from the reply.
    const auto reply = co_await postJSON(u"v1/email/verification"_s, QByteArrayLiteral("{}"));
    co_return decodeReply<EmailSettings>(reply, EmailSettings::fromJson);
}

QCoro::Task<CloudResult<Success>> CloudAPI::markActivitySeen(Date seenAt)
{
    const auto self = shared_from_this();
    QJsonObject body;
    // The time is sent as the number wholeSecondsSince1970 gives for seenAt, not as date text.
    body.insert(u"seenAt"_s, wholeSecondsSince1970(seenAt));
    const auto reply = co_await postJSON(u"v1/activity/seen"_s, Json::write(body));
    if (!reply)
        co_return reply.error();
    co_return Success{};
}

QCoro::Task<CloudResult<CloudInvitation>> CloudAPI::createInvitation(Date expiresAt, qint64 maxUses,
                                                                     std::optional<QUuid> groupID)
{
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"expiresAt"_s, wholeSecondsSince1970(expiresAt));
    body.insert(u"maxUses"_s, maxUses);
    // With no group the key is still sent, holding JSON null, rather than being left out.
    body.insert(u"groupID"_s, groupID ? QJsonValue(Json::uuidText(*groupID)) : QJsonValue());
    const auto reply = co_await postJSON(u"v1/team/invite"_s, Json::write(body));
    // The code may have been made although its reply did not come whole.
    co_return decodeChangeReply<CloudInvitation>(reply, CloudInvitation::fromJson);
}

QCoro::Task<CloudResult<DeveloperStatus>> CloudAPI::developerStatus()
{
    const auto self = shared_from_this();
    const auto reply = co_await request(u"v1/developer/status"_s, u"GET"_s);
    co_return decodeReply<DeveloperStatus>(reply, DeveloperStatus::fromJson);
}

QCoro::Task<CloudResult<Success>>
CloudAPI::developerAction(QString action, QMap<QString, QString> fields, std::optional<bool> paused)
{
    const auto self = shared_from_this();
    QJsonObject body;
    // Every field goes in as a string value. "paused" is inserted after them, so when given it
    // replaces a field of the same name: fields {"paused": "x"} with paused false sends false.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        body.insert(it.key(), it.value());
    if (paused)
        body.insert(u"paused"_s, *paused);
    // The action is appended to the path as given, so "pause" posts to v1/developer/pause.
    const auto reply = co_await postJSON(u"v1/developer/"_s + action, Json::write(body));
    if (!reply)
        co_return reply.error();
    co_return Success{};
}

QCoro::Task<CloudResult<Success>> CloudAPI::setDeveloperEmailDailyLimit(qint64 limit)
{
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"dailyLimit"_s, limit);
    const auto reply = co_await postJSON(u"v1/developer/email"_s, Json::write(body));
    if (!reply)
        co_return reply.error();
    co_return Success{};
}

QCoro::Task<CloudResult<Success>> CloudAPI::setCompressionPolicy(CompressionPolicy policy)
{
    const auto self = shared_from_this();
    // The policy's own toJson gives the whole body.
    const auto reply =
        co_await postJSON(u"v1/developer/compression"_s, Json::write(policy.toJson()));
    if (!reply)
        co_return reply.error();
    co_return Success{};
}
