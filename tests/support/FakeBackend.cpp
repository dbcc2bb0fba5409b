/*
 * An in-process HTTP server on a loopback port stands in for the backend in tests. It records each
 * request, can answer, delay, hold or break chosen calls, and otherwise serves a small model of
 * users, sessions, teams and stored files. That model lives in State behind one mutex, shared by
 * the test thread's FakeBackend methods and the server's worker threads. Each request goes through
 * handle(): it is recorded, matching injections and cuts are consumed under the lock, the call
 * waits if asked, dispatch() runs it against the model, and the reply is written normally or the
 * connection is broken through ConnectionCut. Each team keeps a revision that every change bumps,
 * and the workspace GET compares against it to answer 304.
 */
#include "support/FakeBackend.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A 1×1 PNG: the captcha's picture. Its answer is fixed (captchaAnswer()).
const char captchaPNG[] = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA"
                          "60e6kgAAAABJRU5ErkJggg==";

// Account IDs are written uppercase without braces. Comparisons elsewhere uppercase both sides, so
// a client may send either case.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Seconds since the epoch with a millisecond fraction, the unit every timestamp in these replies
// uses.
double nowSince1970()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

QByteArray jsonBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

FakeReply jsonReply(int status, const QJsonObject &object)
{
    return FakeReply(status, jsonBytes(object));
}

FakeReply message(int status, const QString &text)
{
    return jsonReply(status, QJsonObject{{u"message"_s, text}});
}

bool matches(const QString &pattern, const QString &path)
{
    if (pattern.endsWith(u'*'))
        return path.startsWith(pattern.chopped(1));
    return pattern == path;
}

// Default profile fields for a new user. createUser lays the caller's fields over these and then
// forces username and accountID.
QJsonObject sampleProfile(const QString &username, const QUuid &accountID)
{
    return QJsonObject{
        {u"firstName"_s, u"Test"_s},
        {u"lastName"_s, u"User"_s},
        {u"studentNumber"_s, u"1234567890"_s},
        {u"phone"_s, u"91234567"_s},
        {u"username"_s, username},
        {u"accountID"_s, idText(accountID)},
        {u"fpsName"_s, u"TEST USER"_s},
    };
}

QJsonObject sampleDeveloperStatus()
{
    return QJsonObject{
        {u"storageBytes"_s, 1048576},
        {u"storageLimit"_s, 10737418240LL},
        {u"uploadsPaused"_s, false},
        {u"attachmentsEnabled"_s, true},
        {u"requestsToday"_s, 120},
        {u"requestLimit"_s, 100000},
        {u"r2WritesMonth"_s, 40},
        {u"r2WriteLimit"_s, 1000000},
        {u"r2ReadsMonth"_s, 300},
        {u"r2ReadLimit"_s, 10000000},
        {u"databaseBytes"_s, 2097152},
        {u"databaseSafetyLimit"_s, 419430400},
        {u"pendingDeletions"_s, 0},
        {u"cleanupBacklog"_s, 0},
        {u"teamCount"_s, 1},
        {u"userCount"_s, 1},
        {u"billingVerified"_s, true},
        {u"billingMessage"_s, u"Billing is set up."_s},
        {u"candidates"_s, QJsonArray()},
        {u"compression"_s,
         QJsonObject{{u"pdf"_s, true}, {u"images"_s, true}, {u"imageTargetBytes"_s, 200000}}},
        {u"email"_s, QJsonObject{{u"configured"_s, true},
                                 {u"dailyLimit"_s, 100},
                                 {u"sentToday"_s, 0},
                                 {u"maximum"_s, 1000}}},
    };
}

// These are the collections a PATCH change set must carry as {upsert, delete} arrays. The other
// collections from emptyCollections are never changed by a PATCH delta.
const QStringList sharedCollections = {u"budgets"_s, u"claims"_s, u"groups"_s, u"memberGroups"_s};

} // namespace

// handle() stores header names lowercased, so lowering the asked name makes lookups
// case-insensitive.
bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return headers.contains(name.toLower());
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    return headers.value(name.toLower());
}

// nullopt tells an absent parameter apart from one that is present but empty. The value is fully
// percent-decoded.
std::optional<QString> RecordedRequest::queryItem(const QString &name) const
{
    const QUrlQuery items(query);
    if (!items.hasQueryItem(name))
        return std::nullopt;
    return items.queryItemValue(name, QUrl::FullyDecoded);
}

// A body that is empty or not a JSON object yields an empty object, so dispatch can read fields
// without checking first.
QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// Every field from `requests` down, together with stopped, holding and heldCalls, is read or
// written only while `mutex` is held. This covers both the worker threads and FakeBackend's
// methods.
struct FakeBackend::State {
    // A scripted override for calls whose method is equal and whose path matches `path` through
    // matches(). It gives either a fixed reply, a delay of `wait`, or a hold, for `times` calls. A
    // count of 0 or less never runs out, because only positive counts are decremented and erased
    // at zero.
    struct Injection {
        QString method;
        QString path;
        int times = 1;
        std::optional<FakeReply> reply;
        std::chrono::milliseconds wait{0};
        // Matching calls still answered as usual before this one applies.
        int passing = 0;
        // Waits for release() instead.
        bool held = false;
    };
    // Breaks the connection for `times` matching calls after the backend has acted on them.
    // Counting works as in Injection.
    struct Cut {
        QString method;
        QString path;
        int times = 1;
        FakeCut cut = FakeCut::beforeReply;
    };
    struct User {
        QUuid accountID;
        QString username;
        QString password;
        QJsonObject profile;
        std::optional<QJsonObject> pendingDeletion;
        bool developer = false;
        QJsonObject email;
        QStringList readNotifications;
        QStringList dismissedNotifications;
        std::optional<double> activitySeenAt;
        QString currentTeam;
        QMap<QString, QString> teamStatus; // team id -> "active", "pending", "rejected"
    };
    struct Team {
        QString id;
        QString name;
        bool personal = false;
        qint64 revision = 1;
        QJsonObject collections;
        QList<QUuid> administrators;
        QList<QUuid> members;
        QJsonArray applications;
    };
    // groupID is copied into the application only when it is a string. A maxUses of 0 or less
    // means unlimited.
    struct Invitation {
        QString teamID;
        QJsonValue groupID;
        qint64 maxUses = 0;
        qint64 uses = 0;
    };

    httplib::Server server;
    std::thread thread;
    // The listen thread clears this when listen_after_bind returns. The destructor keeps shutting
    // connections down until that happens.
    std::atomic<bool> listening = true;
    int port = 0;

    mutable std::mutex mutex;
    // Wakes delayed calls, which end their wait early on stop, and held calls, which wake on stop
    // or release.
    std::condition_variable stopping;
    bool stopped = false;
    // Calls held by hold() wait while this stays true.
    bool holding = false;
    // Number of calls currently blocked in a hold, so a test can wait until its call has arrived.
    int heldCalls = 0;

    QList<RecordedRequest> requests;
    QList<Injection> injections;
    QList<Cut> cuts;
    // When set, a request asking for "Connection: close" instead gets a complete reply with a
    // length. The connection then stays open this long before the server side closes.
    std::optional<std::chrono::milliseconds> closesLate;
    QMap<QString, User> users;     // by username
    // One user may hold many tokens. A rename rewrites their values to the new name.
    QMap<QString, QString> tokens; // token -> username
    // Open challenge ids. Each one is removed on its first use, whether the answer was right or
    // wrong.
    QSet<QString> captchas;
    bool captchaRequired = true;
    QMap<QString, QString> emailTickets; // ticket -> address
    QMap<QString, Team> teams;
    // Every new user joins this team. The constructor creates it at revision 1.
    QString firstTeam = u"team-1"_s;
    int teamCounter = 1;
    // Merged into every envelope after its built-in keys, so an extra overrides a built-in field
    // of the same name.
    QJsonObject extras;
    bool attachmentsEnabled = true;
    // When set, a PATCH must name the team's current revision or it gets 409.
    bool strictRevisions = false;
    // When set, a profile change also rewrites the payee copy inside each claim paid to that user.
    bool refreshesPayeeCopies = false;
    // Uploaded bodies, keyed by the storage key returned to the client.
    QMap<QString, QByteArray> files;
    QJsonObject developerStatus = sampleDeveloperStatus();
    QMap<QString, Invitation> invitations;

    // The first team exists, empty, before any user, so createUser always finds it.
    State()
    {
        Team team;
        team.id = firstTeam;
        team.name = u"Test Team"_s;
        team.collections = emptyCollections();
        teams.insert(team.id, team);
    }

    static QJsonObject emptyCollections()
    {
        return QJsonObject{
            {u"budgets"_s, QJsonArray()},          {u"claims"_s, QJsonArray()},
            {u"groups"_s, QJsonArray()},           {u"memberGroups"_s, QJsonArray()},
            {u"usernameOwners"_s, QJsonObject()},  {u"deletedBudgets"_s, QJsonArray()},
            {u"committedTotals"_s, QJsonObject()}, {u"reviews"_s, QJsonArray()},
            {u"activities"_s, QJsonArray()}};
    }

    // --- Handling, on the server's threads --------------------------------

    void handle(const httplib::Request &request, httplib::Response &response)
    {
        // Splits the target at the first '?' and drops the leading '/'. For example,
        // "/v1/files?key=a" is recorded as path "v1/files" and query "key=a".
        RecordedRequest recorded;
        recorded.method = QString::fromStdString(request.method);
        const QString target = QString::fromStdString(request.target);
        const qsizetype mark = target.indexOf(u'?');
        recorded.path = (mark < 0 ? target : target.left(mark)).mid(1);
        recorded.query = mark < 0 ? QString() : target.mid(mark + 1);
        for (const auto &[name, value] : request.headers)
            recorded.headers.insert(QByteArray::fromStdString(name).toLower(),
                                    QByteArray::fromStdString(value));
        recorded.body = QByteArray::fromStdString(request.body);
        recorded.receivedAt = std::chrono::steady_clock::now();

        // Everything below is decided under the lock and acted on after it is released, so a
        // delayed or held call never blocks other requests.
        std::optional<FakeReply> forced;
        std::chrono::milliseconds wait{0};
        bool held = false;
        std::optional<FakeCut> cut;
        std::optional<std::chrono::milliseconds> closeAfter;
        {
            std::lock_guard lock(mutex);
            requests.append(recorded);
            // closesLate applies only to requests that themselves ask for the connection to close.
            if (recorded.header("connection").toLower().contains("close"))
                closeAfter = closesLate;
            // Injections are scanned in insertion order. An injection with `passing` left lets
            // this call through and counts it down. Otherwise the first matching reply wins, and
            // separately the first matching delay or hold; later ones of the same kind keep their
            // counts. One call can thus get both a forced reply and a delay. Example: fail(x, r1,
            // 2) then fail(x, r2, 1) gives r1, r1, then r2, because the first injection is erased
            // after its second use.
            for (auto it = injections.begin(); it != injections.end();) {
                if (it->method == recorded.method && matches(it->path, recorded.path) &&
                    it->passing > 0) {
                    --it->passing;
                } else if (it->method == recorded.method && matches(it->path, recorded.path) &&
                           ((it->reply && !forced) || (!it->reply && wait.count() == 0 && !held))) {
                    if (it->reply)
                        forced = it->reply;
                    else if (it->held)
                        held = true;
                    else
                        wait = it->wait;
                    if (it->times > 0 && --it->times == 0) {
                        it = injections.erase(it);
                        continue;
                    }
                }
                ++it;
            }
            // At most one cut per call: the first matching one.
            cut = takeCut(recorded);
        }
        // Waiting on the condition variable with the stopped predicate lets the destructor cut a
        // long delay short.
        if (wait.count() > 0) {
            std::unique_lock lock(mutex);
            stopping.wait_for(lock, wait, [this] { return stopped; });
        }
        // Blocks until release() clears holding or the backend stops. heldCalls counts the call
        // while it waits.
        if (held) {
            std::unique_lock lock(mutex);
            ++heldCalls;
            stopping.wait(lock, [this] { return stopped || !holding; });
            --heldCalls;
        }

        // A forced reply skips dispatch, so that call leaves the model unchanged. Otherwise the
        // model acts first, and only then may a cut or late close break the connection; this is
        // what "after acting" means.
        FakeReply reply;
        if (forced) {
            reply = *forced;
        } else {
            std::lock_guard lock(mutex);
            reply = dispatch(recorded);
        }
        // If the connection's socket cannot be found, both helpers return false and the reply is
        // written normally.
        if (cut && ConnectionCut::cut(*cut, port, request.remote_port, reply.status,
                                      reply.contentType, reply.body))
            return;
        if (closeAfter && ConnectionCut::replyThenClose(port, request.remote_port, reply.status,
                                                        reply.contentType, reply.body, *closeAfter))
            return;
        write(reply, request, response);
    }

    std::optional<FakeCut> takeCut(const RecordedRequest &request)
    {
        for (auto it = cuts.begin(); it != cuts.end(); ++it) {
            if (it->method != request.method || !matches(it->path, request.path))
                continue;
            const FakeCut how = it->cut;
            // The function returns right after the erase, so the loop never advances past the
            // erased element.
            if (it->times > 0 && --it->times == 0)
                cuts.erase(it);
            return how;
        }
        return std::nullopt;
    }

    // The content types the HTTP library would compress on its own.
    static bool isCompressible(const std::string &type)
    {
        return type.starts_with("text/") || type == "application/json" ||
               type == "application/xml" || type == "application/javascript";
    }

    // gzip at zlib's default level, or nothing when zlib fails.
    static std::optional<std::string> gzipped(const std::string &body)
    {
        // windowBits of 15 + 16 makes zlib write a gzip wrapper instead of a zlib stream. A
        // memLevel of 8 is zlib's default.
        z_stream stream{};
        if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            return std::nullopt;
        // deflateBound reserves room for the whole output, so a single deflate call with Z_FINISH
        // is expected to finish. Any result other than Z_STREAM_END counts as failure.
        std::string out(deflateBound(&stream, body.size()), '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.data()));
        stream.avail_in = static_cast<uInt>(body.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int result = deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        if (result != Z_STREAM_END)
            return std::nullopt;
        return out;
    }

    static void write(const FakeReply &reply, const httplib::Request &request,
                      httplib::Response &response)
    {
        // Custom headers are set before the body, so every branch below keeps them.
        response.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        const std::string type = reply.contentType.toStdString();
        // The library announces `announcedLength`, but the provider has only body.size() bytes.
        // Once the offset reaches that, returning false ends the reply early. For example,
        // announcing 100 with a 60-byte body sends 60 bytes and then cuts.
        if (reply.announcedLength) {
            const std::string body = reply.body.toStdString();
            response.set_content_provider(static_cast<size_t>(*reply.announcedLength), type,
                                          [body](size_t offset, size_t, httplib::DataSink &sink) {
                                              if (offset < body.size()) {
                                                  sink.write(body.data() + offset,
                                                             body.size() - offset);
                                                  return true;
                                              }
                                              return false; // cut the reply short
                                          });
            return;
        }
        if (reply.chunked) {
            const std::string body = reply.body.toStdString();
            response.set_chunked_content_provider(
                type, [body](size_t offset, httplib::DataSink &sink) {
                    if (offset >= body.size()) {
                        sink.done();
                        return true;
                    }
                    // Sends in chunks of at most 64 KiB and calls done() once the offset reaches
                    // the end.
                    const size_t size = std::min<size_t>(65536, body.size() - offset);
                    return sink.write(body.data() + offset, size);
                });
            return;
        }
        // These statuses go out with no body and no content type.
        if (reply.status == 304 || reply.status == 204)
            return;
        // Compressed as a production server compresses dynamic replies: gzip
        // at the default level when the client accepts it. Left to the HTTP
        // library, a client offering "br" gets Brotli at its slowest setting,
        // which takes half a minute over a large workspace. The charset keeps
        // the library from compressing a second time.
        if (isCompressible(type)) {
            const std::string marked = type + "; charset=utf-8";
            const std::string body = reply.body.toStdString();
            // Bodies under 1024 bytes are sent plain. So are replies to clients whose
            // Accept-Encoding lacks "gzip", and replies where zlib fails.
            if (body.size() >= 1024 &&
                request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
                if (std::optional<std::string> packed = gzipped(body)) {
                    response.set_header("Content-Encoding", "gzip");
                    response.set_content(*packed, marked);
                    return;
                }
            }
            response.set_content(body, marked);
            return;
        }
        response.set_content(reply.body.toStdString(), type);
    }

    // The token is everything after "Bearer ". A token not in `tokens`, whether revoked or never
    // issued, means there is no session.
    std::optional<QString> sessionUser(const RecordedRequest &request) const
    {
        const QByteArray authorization = request.header("authorization");
        if (!authorization.startsWith("Bearer "))
            return std::nullopt;
        const QString token = QString::fromUtf8(authorization.mid(7));
        if (!tokens.contains(token))
            return std::nullopt;
        return tokens.value(token);
    }

    QString newToken(const QString &username)
    {
        // Two random 128-bit ids in hex make a 64-character token.
        const QString token =
            QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128);
        tokens.insert(token, username);
        return token;
    }

    // Drops every token the user holds, ending all their sessions at once.
    void revoke(const QString &username)
    {
        for (auto it = tokens.begin(); it != tokens.end();) {
            if (it.value() == username)
                it = tokens.erase(it);
            else
                ++it;
        }
    }

    User *userByID(const QUuid &id)
    {
        for (User &user : users) {
            if (user.accountID == id)
                return &user;
        }
        return nullptr;
    }

    // When required, the body's captcha.id must be an open challenge. The id is consumed before
    // the answer is checked, so a wrong answer still uses it up and the client must fetch a new
    // one. The answer is trimmed and compared without regard to case.
    bool checkCaptcha(const QJsonObject &body)
    {
        if (!captchaRequired)
            return true;
        const QJsonObject captcha = body.value(u"captcha"_s).toObject();
        const QString id = captcha.value(u"id"_s).toString();
        if (!captchas.contains(id))
            return false;
        captchas.remove(id); // each challenge answers once
        return captcha.value(u"answer"_s)
                   .toString()
                   .trimmed()
                   .compare(captchaAnswerText(), Qt::CaseInsensitive) == 0;
    }

    static QString captchaAnswerText() { return u"7K3Q"_s; }

    User &createUser(const QString &username, const QString &password, QJsonObject profile)
    {
        User user;
        // Stored usernames are trimmed and lowercased, so "  Alice " is stored as "alice".
        user.username = username.trimmed().toLower();
        user.password = password;
        const auto given = QUuid::fromString(profile.value(u"accountID"_s).toString());
        // A valid accountID in the profile is kept. An absent or unparsable one gives a fresh
        // random id.
        user.accountID = given.isNull() ? QUuid::createUuid() : given;
        QJsonObject full = sampleProfile(user.username, user.accountID);
        for (auto it = profile.constBegin(); it != profile.constEnd(); ++it)
            full.insert(it.key(), it.value());
        full.insert(u"username"_s, user.username);
        full.insert(u"accountID"_s, idText(user.accountID));
        // avatarData is never stored in a profile, here or in applyChanges.
        full.remove(u"avatarData"_s);
        user.profile = full;
        user.email = QJsonObject{{u"available"_s, true},
                                 {u"enabled"_s, false},
                                 {u"verified"_s, false},
                                 {u"verificationPending"_s, false}};
        if (full.contains(u"email"_s))
            user.email.insert(u"email"_s, full.value(u"email"_s));
        user.currentTeam = firstTeam;
        user.teamStatus.insert(firstTeam, u"active"_s);
        Team &team = teams[firstTeam];
        team.members.append(user.accountID);
        // The first user to join the team becomes its administrator. Later users join as plain
        // members.
        if (team.administrators.isEmpty())
            team.administrators.append(user.accountID);
        // usernameOwners maps each username to its account id. Changing it bumps the revision, so
        // clients holding the old one get a full envelope.
        QJsonObject owners = team.collections.value(u"usernameOwners"_s).toObject();
        owners.insert(user.username, idText(user.accountID));
        team.collections.insert(u"usernameOwners"_s, owners);
        ++team.revision;
        // Returns a reference into `users`, which stays valid only until that map changes.
        return users.insert(user.username, user).value();
    }

    QJsonObject envelopeFor(const User &user) const
    {
        const Team &team = teams.value(user.currentTeam);
        QJsonObject snapshot;
        snapshot.insert(u"profile"_s, user.profile);
        for (const QString &key : {u"budgets"_s, u"claims"_s, u"groups"_s, u"memberGroups"_s,
                                   u"usernameOwners"_s, u"deletedBudgets"_s})
            snapshot.insert(key, team.collections.value(key));

        // Members are listed in the team's order by their profiles. Ids with no matching user are
        // skipped.
        QJsonArray members;
        for (const QUuid &id : team.members) {
            for (const User &member : users) {
                if (member.accountID == id)
                    members.append(member.profile);
            }
        }
        const bool isAdministrator = team.administrators.contains(user.accountID);
        QJsonArray administratorIDs;
        for (const QUuid &id : team.administrators)
            administratorIDs.append(idText(id));
        QJsonObject teamObject{
            {u"id"_s, team.id},
            {u"name"_s, team.name},
            {u"administratorIDs"_s, administratorIDs},
            {u"canManage"_s, isAdministrator},
            {u"membershipStatus"_s, user.teamStatus.value(team.id, u"active"_s)},
            {u"applications"_s, isAdministrator ? team.applications : QJsonArray()},
        };
        if (team.personal)
            teamObject.insert(u"isPersonalSpace"_s, true);
        QJsonArray summaries;
        // One summary for each team the user has any status in, including pending and rejected
        // ones.
        for (auto it = user.teamStatus.constBegin(); it != user.teamStatus.constEnd(); ++it) {
            const Team &other = teams.value(it.key());
            summaries.append(QJsonObject{
                {u"id"_s, other.id},
                {u"name"_s, other.name},
                {u"status"_s, it.value()},
                {u"isAdministrator"_s, other.administrators.contains(user.accountID)},
            });
        }

        QJsonObject envelope{
            {u"revision"_s, team.revision},
            {u"teamID"_s, team.id},
            {u"attachmentsEnabled"_s, attachmentsEnabled},
            {u"snapshot"_s, snapshot},
            {u"members"_s, members},
            {u"committedTotals"_s, team.collections.value(u"committedTotals"_s)},
            {u"isDeveloper"_s, user.developer},
            {u"canInviteMembers"_s, isAdministrator},
            {u"team"_s, teamObject},
            {u"teams"_s, summaries},
            {u"compression"_s, developerStatus.value(u"compression"_s)},
            {u"reviews"_s, team.collections.value(u"reviews"_s)},
            {u"activities"_s, team.collections.value(u"activities"_s)},
            {u"readNotifications"_s, QJsonArray::fromStringList(user.readNotifications)},
            {u"dismissedNotifications"_s, QJsonArray::fromStringList(user.dismissedNotifications)},
        };
        // activitySeenAt is left out entirely until the user first reports it.
        if (user.activitySeenAt)
            envelope.insert(u"activitySeenAt"_s, *user.activitySeenAt);
        for (auto it = extras.constBegin(); it != extras.constEnd(); ++it)
            envelope.insert(it.key(), it.value());
        return envelope;
    }

    FakeReply dispatch(const RecordedRequest &request)
    {
        const QString &method = request.method;
        const QString &path = request.path;
        // Checks run in order. Routes that need no session come first; logout can end a session;
        // every later route needs a valid token.
        const QJsonObject body = request.json();

        // Calls made before sign-in.
        if (method == u"GET"_s && path == u"v1/auth/captcha"_s) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            captchas.insert(id);
            return jsonReply(200, QJsonObject{{u"id"_s, id},
                                              {u"imageBase64"_s, QString::fromLatin1(captchaPNG)},
                                              {u"expiresAt"_s, nowSince1970() + 300}});
        }
        if (method == u"POST"_s && path == u"v1/auth/login"_s)
            return login(body);
        if (method == u"POST"_s && path == u"v1/auth/register"_s)
            return registerAccount(body);
        if (method == u"POST"_s && path == u"v1/auth/restore"_s)
            return restore(body);
        if (method == u"POST"_s && path == u"v1/auth/email-link"_s) {
            const QString ticket = QUuid::createUuid().toString(QUuid::WithoutBraces);
            emailTickets.insert(ticket, body.value(u"email"_s).toString());
            return jsonReply(200, QJsonObject{{u"ticket"_s, ticket}, {u"resendAfter"_s, 60}});
        }
        if (method == u"POST"_s && path == u"v1/auth/email-status"_s) {
            const QString ticket = body.value(u"ticket"_s).toString();
            const bool verified = emailTickets.contains(ticket) &&
                                  emailTickets.value(ticket) == body.value(u"email"_s).toString();
            return jsonReply(200, QJsonObject{{u"verified"_s, verified}});
        }
        if (method == u"GET"_s && path == u"v1/auth/username"_s) {
            const QString name = request.queryItem(u"username"_s).value_or(QString());
            return jsonReply(
                200, QJsonObject{{u"available"_s, !users.contains(name.trimmed().toLower())}});
        }

        // Everything else needs a session.
        const auto username = sessionUser(request);
        // Logout comes before the session check, so it answers 200 for any token and removes it if
        // known.
        if (method == u"POST"_s && path == u"v1/auth/logout"_s) {
            tokens.remove(QString::fromUtf8(request.header("authorization").mid(7)));
            return jsonReply(200, QJsonObject());
        }
        if (!username)
            return message(401, u"登录已失效。"_s);
        User &user = users[*username];
        Team &team = teams[user.currentTeam];

        // A password change revokes every session, including the caller's, and hands back one
        // fresh token.
        if (method == u"POST"_s && path == u"v1/auth/password"_s) {
            if (body.value(u"currentPassword"_s).toString() != user.password)
                return message(403, u"当前密码不正确。"_s);
            user.password = body.value(u"newPassword"_s).toString();
            revoke(user.username);
            return jsonReply(200, QJsonObject{{u"token"_s, newToken(user.username)},
                                              {u"requiresLogin"_s, false}});
        }
        if (method == u"POST"_s && path == u"v1/auth/delete-account"_s) {
            if (body.value(u"password"_s).toString() != user.password)
                return message(403, u"密码不正确。"_s);
            // Deletion is due 7 × 86400 seconds from now. Until restore succeeds, login answers
            // with deletionPending and no token.
            const double due = nowSince1970() + 7 * 86400;
            user.pendingDeletion =
                QJsonObject{{u"deletionDue"_s, due},
                            {u"requestedAt"_s, nowSince1970()},
                            {u"ticket"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}};
            revoke(user.username);
            return jsonReply(200, QJsonObject{{u"deletionDue"_s, due}});
        }
        if (method == u"GET"_s && path == u"v1/workspace"_s) {
            const auto revision = request.queryItem(u"revision"_s);
            const auto teamID = request.queryItem(u"teamID"_s);
            // 304 requires both revision and teamID, matching the user's current team. With team-1
            // at revision 5, "revision=5&teamID=team-1" gets 304; at revision 6 it gets the full
            // envelope.
            if (revision && teamID && *teamID == team.id && revision->toLongLong() == team.revision)
                return FakeReply(304);
            return jsonReply(200, envelopeFor(user));
        }
        if (method == u"PATCH"_s && path == u"v1/workspace"_s)
            return applyChanges(user, team, body);
        if (method == u"PUT"_s && path.startsWith(u"v1/files/"_s))
            return upload(user, request);
        if (method == u"GET"_s && path == u"v1/files"_s) {
            const QString key = request.queryItem(u"key"_s).value_or(QString());
            if (!files.contains(key))
                return message(404, u"文件不存在。"_s);
            // Files are served as opaque bytes, whatever was uploaded.
            return FakeReply(200, files.value(key), "application/octet-stream");
        }
        if (method == u"POST"_s && path == u"v1/notifications/read"_s) {
            for (const QJsonValue &id : body.value(u"ids"_s).toArray())
                user.readNotifications.append(id.toString());
            return jsonReply(200, QJsonObject{{u"ok"_s, true}});
        }
        if (method == u"POST"_s && path == u"v1/notifications/dismiss"_s) {
            for (const QJsonValue &id : body.value(u"ids"_s).toArray())
                user.dismissedNotifications.append(id.toString());
            return jsonReply(200, QJsonObject{{u"ok"_s, true}});
        }
        // GET returns the settings unchanged. POST first sets `enabled` from the body.
        if (path == u"v1/email/settings"_s) {
            if (method == u"POST"_s)
                user.email.insert(u"enabled"_s, body.value(u"enabled"_s).toBool());
            return jsonReply(200, user.email);
        }
        if (method == u"POST"_s && path == u"v1/email/verification"_s) {
            user.email.insert(u"verificationPending"_s, true);
            return jsonReply(200, user.email);
        }
        if (method == u"POST"_s && path == u"v1/activity/seen"_s) {
            user.activitySeenAt = body.value(u"seenAt"_s).toDouble();
            return jsonReply(200, QJsonObject{{u"ok"_s, true}});
        }
        if (method == u"POST"_s && path == u"v1/team/invite"_s) {
            if (!team.administrators.contains(user.accountID))
                return message(403, u"无权邀请成员。"_s);
            // Invitation codes are the first 8 hex digits of a random id, uppercased. The apply
            // action uppercases the code it receives before looking it up.
            const QString code = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
            invitations.insert(code, Invitation{team.id, body.value(u"groupID"_s),
                                                body.value(u"maxUses"_s).toInteger(), 0});
            const double expiresAt = body.value(u"expiresAt"_s).toDouble();
            // `days` rounds the time left to the nearest whole day and never goes below 0. For
            // example, 2.6 days left gives 3, and an expiry in the past gives 0.
            return jsonReply(
                200, QJsonObject{
                         {u"code"_s, code},
                         {u"expiresAt"_s, expiresAt},
                         {u"maxUses"_s, body.value(u"maxUses"_s).toInteger()},
                         {u"days"_s,
                          qMax<qint64>(0, qint64((expiresAt - nowSince1970()) / 86400 + 0.5))},
                     });
        }
        // mid(8) strips "v1/team/", so "v1/team/leave" becomes the action "leave".
        if (method == u"POST"_s && path.startsWith(u"v1/team/"_s))
            return teamAction(user, path.mid(8), body);
        if (path.startsWith(u"v1/developer/"_s)) {
            if (!user.developer)
                return message(403, u"仅开发者可用。"_s);
            // mid(13) strips "v1/developer/".
            return developer(user, method, path.mid(13), body);
        }
        return message(404, u"Not Found"_s);
    }

    // The captcha is checked before the credentials, so every attempt uses up a challenge. The
    // username is looked up exactly as sent.
    FakeReply login(const QJsonObject &body)
    {
        if (!checkCaptcha(body))
            return message(400, u"验证码错误，请重试。"_s);
        const QString username = body.value(u"username"_s).toString();
        const auto it = users.constFind(username);
        if (it == users.constEnd() || it->password != body.value(u"password"_s).toString())
            return message(401, u"用户名或密码错误。"_s);
        // A pending deletion replaces the token with the deletion details. The client must call
        // restore with their ticket to get a session.
        if (it->pendingDeletion)
            return jsonReply(200, QJsonObject{{u"deletionPending"_s, *it->pendingDeletion}});
        return jsonReply(200, QJsonObject{{u"token"_s, newToken(username)}});
    }

    FakeReply registerAccount(const QJsonObject &body)
    {
        if (!checkCaptcha(body))
            return message(400, u"验证码错误，请重试。"_s);
        const QJsonObject profile = body.value(u"profile"_s).toObject();
        // The name is normalised here as createUser does, so the duplicate check sees the stored
        // form.
        const QString username = profile.value(u"username"_s).toString().trimmed().toLower();
        if (username.isEmpty())
            return message(400, u"请填写用户名。"_s);
        if (users.contains(username))
            return message(409, u"用户名已被使用。"_s);
        User &user = createUser(username, body.value(u"password"_s).toString(), profile);
        if (body.value(u"emailNotifications"_s).toBool())
            user.email.insert(u"enabled"_s, true);
        return jsonReply(200, QJsonObject{{u"token"_s, newToken(username)}});
    }

    // Finds the user by deletion ticket. A wrong password gives 401 and keeps the deletion
    // pending. An unknown ticket gives 404.
    FakeReply restore(const QJsonObject &body)
    {
        const QString ticket = body.value(u"ticket"_s).toString();
        for (User &user : users) {
            if (user.pendingDeletion &&
                user.pendingDeletion->value(u"ticket"_s).toString() == ticket) {
                if (user.password != body.value(u"password"_s).toString())
                    return message(401, u"用户名或密码错误。"_s);
                user.pendingDeletion.reset();
                return jsonReply(200, QJsonObject{{u"token"_s, newToken(user.username)}});
            }
        }
        return message(404, u"注销申请不存在。"_s);
    }

    FakeReply applyChanges(User &user, Team &team, const QJsonObject &body)
    {
        // The whole change set is validated before anything changes, so any 400 leaves the model
        // untouched. The revision must be a number, and each shared collection needs both arrays.
        if (!body.value(u"revision"_s).isDouble())
            return message(400, u"bad change set: revision"_s);
        for (const QString &key : sharedCollections) {
            const QJsonObject delta = body.value(key).toObject();
            if (!delta.value(u"upsert"_s).isArray() || !delta.value(u"delete"_s).isArray())
                return message(400, u"bad change set: "_s + key);
        }
        // The revision is compared only in strict mode. Otherwise any number is accepted.
        if (strictRevisions && body.value(u"revision"_s).toInteger() != team.revision)
            return message(409, u"工作区已被更新，请刷新后重试。"_s);

        if (body.contains(u"profile"_s)) {
            QJsonObject profile = body.value(u"profile"_s).toObject();
            profile.insert(u"accountID"_s, idText(user.accountID));
            profile.remove(u"avatarData"_s);
            const QString newName = profile.value(u"username"_s).toString();
            if (newName != user.username) {
                if (users.contains(newName))
                    return message(409, u"用户名已被使用。"_s);
                // take() removes the entry that `user` refers to, so from here on only `moved` is
                // used. On this rename path the function returns at once, and collection deltas in
                // the same body are not applied.
                User moved = users.take(user.username);
                // Rewrites the user's tokens to the new name, so their sessions survive the
                // rename.
                for (auto it = tokens.begin(); it != tokens.end(); ++it) {
                    if (it.value() == moved.username)
                        it.value() = newName;
                }
                moved.username = newName;
                moved.profile = profile;
                users.insert(newName, moved);
                QJsonObject owners = team.collections.value(u"usernameOwners"_s).toObject();
                owners.insert(newName, idText(moved.accountID));
                team.collections.insert(u"usernameOwners"_s, owners);
                ++team.revision;
                return jsonReply(200, envelopeFor(users.value(newName)));
            }
            user.profile = profile;
            if (refreshesPayeeCopies) {
                QJsonArray claims = team.collections.value(u"claims"_s).toArray();
                // Claim payee ids are compared in uppercase, so a payee stored in lowercase still
                // matches.
                for (qsizetype i = 0; i < claims.size(); ++i) {
                    QJsonObject claim = claims.at(i).toObject();
                    if (claim.value(u"payee"_s)
                            .toObject()
                            .value(u"accountID"_s)
                            .toString()
                            .toUpper() != idText(user.accountID).toUpper())
                        continue;
                    claim.insert(u"payee"_s, profile);
                    claims.replace(i, claim);
                }
                team.collections.insert(u"claims"_s, claims);
            }
        }
        // Deletes run before upserts, and ids are compared in uppercase. An upsert replaces a kept
        // record in place, keeping its position, or is appended. Example: records [A, B], delete
        // [b], upsert [A', C] give [A', C].
        for (const QString &key : sharedCollections) {
            const QJsonObject delta = body.value(key).toObject();
            QJsonArray records = team.collections.value(key).toArray();
            QSet<QString> deleted;
            for (const QJsonValue &id : delta.value(u"delete"_s).toArray())
                deleted.insert(id.toString().toUpper());
            QJsonArray kept;
            for (const QJsonValue &record : std::as_const(records)) {
                if (!deleted.contains(record.toObject().value(u"id"_s).toString().toUpper()))
                    kept.append(record);
            }
            for (const QJsonValue &value : delta.value(u"upsert"_s).toArray()) {
                const QString id = value.toObject().value(u"id"_s).toString().toUpper();
                bool replaced = false;
                for (qsizetype i = 0; i < kept.size(); ++i) {
                    if (kept.at(i).toObject().value(u"id"_s).toString().toUpper() == id) {
                        kept.replace(i, value);
                        replaced = true;
                        break;
                    }
                }
                if (!replaced)
                    kept.append(value);
            }
            team.collections.insert(key, kept);
        }
        // The revision goes up even for a change set with empty arrays.
        ++team.revision;
        return jsonReply(200, envelopeFor(user));
    }

    FakeReply upload(const User &user, const RecordedRequest &request)
    {
        if (!attachmentsEnabled)
            return message(403, u"未启用附件存储。"_s);
        // Uploads are refused with 503 while the developer status has uploads paused; the
        // developer "uploads" action sets that flag.
        if (developerStatus.value(u"uploadsPaused"_s).toBool())
            return message(503, u"上传已暂停。"_s);
        // mid(9) strips "v1/files/". "avatar" is stored under avatars/<account>/<random id>. Any
        // other name goes under files/<owner>/<name>/<8 hex digits>, with the owner taken from
        // ?for= or else the uploader.
        const QString name = request.path.mid(9);
        QString key;
        if (name == u"avatar"_s) {
            key = u"avatars/"_s + idText(user.accountID) + u'/' + idText(QUuid::createUuid());
        } else {
            const QString owner = request.queryItem(u"for"_s).value_or(idText(user.accountID));
            key = u"files/"_s + owner + u'/' + name + u'/' +
                  QUuid::createUuid().toString(QUuid::Id128).left(8);
        }
        files.insert(key, request.body);
        return jsonReply(200, QJsonObject{{u"storageKey"_s, key}});
    }

    // Each user gets one personal team, created on first need and reused afterwards. The user is
    // always marked active in it.
    QString personalTeam(User &user)
    {
        const QString id = u"personal-"_s + idText(user.accountID);
        if (!teams.contains(id)) {
            Team team;
            team.id = id;
            team.name = user.username;
            team.personal = true;
            team.collections = emptyCollections();
            team.administrators.append(user.accountID);
            team.members.append(user.accountID);
            teams.insert(id, team);
        }
        user.teamStatus.insert(id, u"active"_s);
        return id;
    }

    void leaveTeam(User &user, Team &team)
    {
        team.members.removeAll(user.accountID);
        team.administrators.removeAll(user.accountID);
        user.teamStatus.remove(team.id);
        ++team.revision;
        // If the user left their current team, they move to the first active team in key order. If
        // there is none, they move to their personal team, which is created if needed.
        if (user.currentTeam == team.id) {
            QString next;
            for (auto it = user.teamStatus.constBegin(); it != user.teamStatus.constEnd(); ++it) {
                if (it.value() == u"active"_s) {
                    next = it.key();
                    break;
                }
            }
            user.currentTeam = next.isEmpty() ? personalTeam(user) : next;
        }
    }

    FakeReply teamAction(User &user, const QString &action, const QJsonObject &body)
    {
        Team &team = teams[user.currentTeam];
        const bool isAdministrator = team.administrators.contains(user.accountID);
        if (action == u"create"_s) {
            Team created;
            // Ids continue from team-1, so the first created team is team-2.
            created.id = u"team-"_s + QString::number(++teamCounter);
            created.name = body.value(u"name"_s).toString();
            created.collections = emptyCollections();
            created.administrators.append(user.accountID);
            created.members.append(user.accountID);
            teams.insert(created.id, created);
            user.teamStatus.insert(created.id, u"active"_s);
            user.currentTeam = created.id;
        } else if (action == u"apply"_s) {
            const QString code = body.value(u"code"_s).toString().trimmed().toUpper();
            if (!invitations.contains(code))
                return message(404, u"邀请码无效或已过期。"_s);
            Invitation &invitation = invitations[code];
            // A cap of 0 or less is unlimited. Each accepted apply counts one use and adds a
            // pending application to the invited team, not to the user's current one.
            if (invitation.maxUses > 0 && invitation.uses >= invitation.maxUses)
                return message(410, u"邀请码已达使用上限。"_s);
            ++invitation.uses;
            Team &target = teams[invitation.teamID];
            QJsonObject application{{u"userID"_s, idText(user.accountID)},
                                    {u"status"_s, u"pending"_s},
                                    {u"createdAt"_s, nowSince1970()},
                                    {u"profile"_s, user.profile}};
            if (invitation.groupID.isString())
                application.insert(u"groupID"_s, invitation.groupID);
            target.applications.append(application);
            ++target.revision;
            user.teamStatus.insert(target.id, u"pending"_s);
        } else if (action == u"switch"_s) {
            const QString id = body.value(u"teamID"_s).toString();
            // Only teams where the user is active can be switched to. Pending, rejected and
            // unknown teams give 403.
            if (user.teamStatus.value(id) != u"active"_s)
                return message(403, u"不能切换到该团队。"_s);
            user.currentTeam = id;
        } else if (action == u"review"_s) {
            if (!isAdministrator)
                return message(403, u"无权审核申请。"_s);
            const QUuid applicant = QUuid::fromString(body.value(u"userID"_s).toString());
            const bool approve = body.value(u"approve"_s).toBool();
            // Every application from that user is marked, not only the first.
            for (qsizetype i = 0; i < team.applications.size(); ++i) {
                QJsonObject application = team.applications.at(i).toObject();
                if (QUuid::fromString(application.value(u"userID"_s).toString()) != applicant)
                    continue;
                application.insert(u"status"_s, approve ? u"approved"_s : u"rejected"_s);
                team.applications.replace(i, application);
            }
            // If no account has that id, only the application records change.
            if (User *member = userByID(applicant)) {
                member->teamStatus.insert(team.id, approve ? u"active"_s : u"rejected"_s);
                if (approve && !team.members.contains(applicant))
                    team.members.append(applicant);
            }
            ++team.revision;
        } else if (action == u"settings"_s) {
            if (!isAdministrator)
                return message(403, u"无权管理团队。"_s);
            if (body.contains(u"name"_s))
                team.name = body.value(u"name"_s).toString();
            if (body.contains(u"administratorIDs"_s)) {
                // The list is replaced whole. An empty array leaves the team with no
                // administrator.
                team.administrators.clear();
                for (const QJsonValue &id : body.value(u"administratorIDs"_s).toArray())
                    team.administrators.append(QUuid::fromString(id.toString()));
            }
            ++team.revision;
        } else if (action == u"leave"_s) {
            leaveTeam(user, team);
        } else if (action == u"remove"_s) {
            if (!isAdministrator)
                return message(403, u"无权移除成员。"_s);
            for (const QJsonValue &id : body.value(u"userIDs"_s).toArray()) {
                if (User *member = userByID(QUuid::fromString(id.toString())))
                    leaveTeam(*member, team);
            }
            ++team.revision;
        } else if (action == u"dissolve"_s) {
            if (!isAdministrator)
                return message(403, u"无权解散团队。"_s);
            if (body.value(u"confirmation"_s).toString() != team.name)
                return message(400, u"确认文字不一致。"_s);
            // The id is copied because `team` refers to the map entry removed at the end. Each
            // member, the caller included, leaves first and so moves to another team before the
            // reply's envelope is built.
            const QString id = team.id;
            for (User &member : users) {
                if (member.teamStatus.contains(id))
                    leaveTeam(member, teams[id]);
            }
            teams.remove(id);
        } else {
            return message(404, u"Not Found"_s);
        }
        return jsonReply(200, envelopeFor(user));
    }

    FakeReply developer(User &user, const QString &method, const QString &action,
                        const QJsonObject &body)
    {
        if (method == u"GET"_s && action == u"status"_s)
            return jsonReply(200, developerStatus);
        // Only GET status is read-only. Every other action must be a POST, or it gets 404.
        if (method != u"POST"_s)
            return message(404, u"Not Found"_s);
        if (action == u"uploads"_s) {
            developerStatus.insert(u"uploadsPaused"_s, body.value(u"paused"_s).toBool());
        } else if (action == u"cleanup"_s) {
            developerStatus.insert(u"cleanupBacklog"_s, 0);
            developerStatus.insert(u"lastCleanup"_s, nowSince1970());
        } else if (action == u"transfer"_s) {
            // A transfer needs the caller's password and moves the developer flag from the caller
            // to the target account.
            if (body.value(u"password"_s).toString() != user.password)
                return message(403, u"密码不正确。"_s);
            User *target = userByID(QUuid::fromString(body.value(u"targetID"_s).toString()));
            if (!target)
                return message(404, u"找不到该账号。"_s);
            user.developer = false;
            target->developer = true;
        } else if (action == u"email"_s) {
            QJsonObject email = developerStatus.value(u"email"_s).toObject();
            email.insert(u"dailyLimit"_s, body.value(u"dailyLimit"_s).toInteger());
            developerStatus.insert(u"email"_s, email);
        } else if (action == u"compression"_s) {
            // The body replaces the compression settings whole. Envelopes then carry the new
            // value.
            developerStatus.insert(u"compression"_s, body);
        } else {
            return message(404, u"Not Found"_s);
        }
        return jsonReply(200, QJsonObject{{u"ok"_s, true}});
    }
};

FakeBackend::FakeBackend()
    : d(std::make_unique<State>())
{
    // One handler serves every method and path. It captures `this`, so it relies on `d` living
    // until the server has stopped in the destructor.
    auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        d->handle(request, response);
    };
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Patch(".*", handler);
    d->server.Delete(".*", handler);
    // A connection waits this long for its next request, and for its first:
    // a client whose main thread stalls (a slow disk under a settings write)
    // between opening a connection and writing the request's body into it
    // still gets the request through, as with a real backend. Each waiting
    // connection holds a worker, so there are enough of them that idle
    // connections never hold up a new one; the stop does not wait for them.
    d->server.set_keep_alive_timeout(5);
    // Each waiting connection holds one of these 64 workers.
    d->server.new_task_queue = [] {
        return new httplib::ThreadPool(64);
    };
    // Picks a free port on loopback only. baseURL() and ConnectionCut use it to find the server's
    // sockets.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop(). Clearing `listening` afterwards tells the destructor
    // that no more connections will be served.
    d->thread = std::thread([this] {
        d->server.listen_after_bind();
        d->listening = false;
    });
    // stop() does nothing before the server runs; wait until it does.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Sets `stopped` and wakes first, so delayed and held calls finish before stop() runs. It then
// keeps shutting down served connections every 5 ms until the listen thread returns, and finally
// joins that thread.
FakeBackend::~FakeBackend()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopped = true;
    }
    d->stopping.notify_all();
    d->server.stop();
    // The server's workers end once their connections do: the idle ones,
    // and any taken up as the server stopped, are shut down rather than
    // waited out.
    while (d->listening) {
        ConnectionCut::shutDownServed(d->port);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (d->thread.joinable())
        d->thread.join();
}

QUrl FakeBackend::baseURL() const
{
    return QUrl(u"http://127.0.0.1:%1/"_s.arg(d->port));
}

int FakeBackend::port() const
{
    return d->port;
}

QList<RecordedRequest> FakeBackend::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

// `path` is a pattern as for matches(), so a trailing '*' selects by prefix.
QList<RecordedRequest> FakeBackend::requests(const QString &method, const QString &path) const
{
    std::lock_guard lock(d->mutex);
    QList<RecordedRequest> result;
    for (const RecordedRequest &request : d->requests) {
        if (request.method == method && matches(path, request.path))
            result.append(request);
    }
    return result;
}

std::optional<RecordedRequest> FakeBackend::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    if (d->requests.isEmpty())
        return std::nullopt;
    return d->requests.last();
}

void FakeBackend::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

void FakeBackend::fail(const QString &method, const QString &path, FakeReply reply, int times)
{
    std::lock_guard lock(d->mutex);
    // The forced reply is used in place of dispatch for `times` matching calls.
    d->injections.append(State::Injection{method, path, times, std::move(reply), {}});
}

void FakeBackend::failAfter(const QString &method, const QString &path, int passing,
                            FakeReply reply, int times)
{
    std::lock_guard lock(d->mutex);
    State::Injection injection{method, path, times, std::move(reply), {}};
    // The first `passing` matching calls reach the model as usual. Only the calls after them get
    // the forced reply.
    injection.passing = passing;
    d->injections.append(std::move(injection));
}

void FakeBackend::delay(const QString &method, const QString &path, std::chrono::milliseconds wait,
                        int times)
{
    std::lock_guard lock(d->mutex);
    d->injections.append(State::Injection{method, path, times, std::nullopt, wait});
}

void FakeBackend::cutAfterActing(const QString &method, const QString &path, FakeCut cut, int times)
{
    std::lock_guard lock(d->mutex);
    d->cuts.append(State::Cut{method, path, times, cut});
}

// `holding` is one flag shared by every hold. release() frees all held calls at once, and a later
// hold() sets it again.
void FakeBackend::hold(const QString &method, const QString &path, int times)
{
    std::lock_guard lock(d->mutex);
    State::Injection injection{method, path, times, std::nullopt, {}};
    injection.held = true;
    d->injections.append(std::move(injection));
    d->holding = true;
}

void FakeBackend::release()
{
    {
        std::lock_guard lock(d->mutex);
        d->holding = false;
    }
    d->stopping.notify_all();
}

int FakeBackend::heldCalls() const
{
    std::lock_guard lock(d->mutex);
    return d->heldCalls;
}

void FakeBackend::setClosesLate(std::optional<std::chrono::milliseconds> pause)
{
    std::lock_guard lock(d->mutex);
    d->closesLate = pause;
}

void FakeBackend::clearInjections()
{
    std::lock_guard lock(d->mutex);
    d->injections.clear();
    d->cuts.clear();
}

FakeBackend::Account FakeBackend::addUser(const QString &username, const QString &password,
                                          const QJsonObject &profileOverrides)
{
    std::lock_guard lock(d->mutex);
    // Goes through the same path as registration, minus the captcha, so the user joins the first
    // team.
    const State::User &user = d->createUser(username, password, profileOverrides);
    return Account{user.accountID, user.username, user.password};
}

QJsonObject FakeBackend::profile(const QString &username) const
{
    std::lock_guard lock(d->mutex);
    // value() on an unknown name gives a default User, so the result is an empty profile.
    return d->users.value(username).profile;
}

QString FakeBackend::issueToken(const QString &username)
{
    std::lock_guard lock(d->mutex);
    return d->newToken(username);
}

void FakeBackend::revokeTokens(const QString &username)
{
    std::lock_guard lock(d->mutex);
    d->revoke(username);
}

bool FakeBackend::isTokenValid(const QString &token) const
{
    std::lock_guard lock(d->mutex);
    return d->tokens.contains(token);
}

void FakeBackend::setPendingDeletion(const QString &username, double deletionDue,
                                     const QString &ticket)
{
    std::lock_guard lock(d->mutex);
    // operator[] creates an empty user entry when the name is unknown. requestedAt is set 7 days
    // before the due time, as the delete-account route does.
    d->users[username].pendingDeletion = QJsonObject{{u"deletionDue"_s, deletionDue},
                                                     {u"requestedAt"_s, deletionDue - 7 * 86400},
                                                     {u"ticket"_s, ticket}};
}

bool FakeBackend::hasPendingDeletion(const QString &username) const
{
    std::lock_guard lock(d->mutex);
    return d->users.value(username).pendingDeletion.has_value();
}

QString FakeBackend::password(const QString &username) const
{
    std::lock_guard lock(d->mutex);
    return d->users.value(username).password;
}

void FakeBackend::setDeveloper(const QString &username, bool developer)
{
    std::lock_guard lock(d->mutex);
    d->users[username].developer = developer;
}

QString FakeBackend::captchaAnswer()
{
    return State::captchaAnswerText();
}

void FakeBackend::setCaptchaRequired(bool required)
{
    std::lock_guard lock(d->mutex);
    d->captchaRequired = required;
}

QString FakeBackend::teamID() const
{
    std::lock_guard lock(d->mutex);
    return d->firstTeam;
}

qint64 FakeBackend::revision(const QString &teamID) const
{
    std::lock_guard lock(d->mutex);
    // An empty id means the first team. An unknown id gives a default Team, whose revision is 1.
    return d->teams.value(teamID.isEmpty() ? d->firstTeam : teamID).revision;
}

QJsonValue FakeBackend::collection(const QString &key, const QString &teamID) const
{
    std::lock_guard lock(d->mutex);
    return d->teams.value(teamID.isEmpty() ? d->firstTeam : teamID).collections.value(key);
}

void FakeBackend::setCollection(const QString &key, const QJsonValue &value, const QString &teamID)
{
    std::lock_guard lock(d->mutex);
    State::Team &team = d->teams[teamID.isEmpty() ? d->firstTeam : teamID];
    team.collections.insert(key, value);
    // The revision is bumped so that clients holding the old one get a full envelope instead of
    // 304.
    ++team.revision;
}

void FakeBackend::setEnvelopeExtra(const QString &key, const QJsonValue &value)
{
    std::lock_guard lock(d->mutex);
    // A null or undefined value removes the extra, so a test can undo an override.
    if (value.isNull() || value.isUndefined())
        d->extras.remove(key);
    else
        d->extras.insert(key, value);
}

void FakeBackend::setAttachmentsEnabled(bool enabled)
{
    std::lock_guard lock(d->mutex);
    d->attachmentsEnabled = enabled;
}

QJsonObject FakeBackend::envelope(const QString &username) const
{
    std::lock_guard lock(d->mutex);
    return d->envelopeFor(d->users.value(username));
}

void FakeBackend::setRefreshesPayeeCopies(bool refreshes)
{
    std::lock_guard lock(d->mutex);
    d->refreshesPayeeCopies = refreshes;
}

void FakeBackend::setStrictRevisions(bool strict)
{
    std::lock_guard lock(d->mutex);
    d->strictRevisions = strict;
}

QMap<QString, QByteArray> FakeBackend::files() const
{
    std::lock_guard lock(d->mutex);
    return d->files;
}

void FakeBackend::putFile(const QString &key, const QByteArray &data)
{
    std::lock_guard lock(d->mutex);
    d->files.insert(key, data);
}

QJsonObject FakeBackend::developerStatus() const
{
    std::lock_guard lock(d->mutex);
    return d->developerStatus;
}

void FakeBackend::setDeveloperStatus(const QJsonObject &status)
{
    std::lock_guard lock(d->mutex);
    d->developerStatus = status;
}

QJsonObject FakeBackend::emailSettings(const QString &username) const
{
    std::lock_guard lock(d->mutex);
    return d->users.value(username).email;
}

void FakeBackend::setEmailSettings(const QString &username, const QJsonObject &changes)
{
    std::lock_guard lock(d->mutex);
    // Unknown users are ignored. Otherwise the changes are merged into the settings key by key.
    const auto user = d->users.find(username);
    if (user == d->users.end())
        return;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        user->email.insert(it.key(), it.value());
}
