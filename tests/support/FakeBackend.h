#pragma once

#include "support/ConnectionCut.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

// One request as the fake backend received it.
struct RecordedRequest {
    QString method;
    QString path;  // without the leading "/" and without the query, as sent (not decoded)
    QString query; // as sent, without the "?"
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    // When the backend took it in.
    std::chrono::steady_clock::time_point receivedAt;

    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    // A query item, percent-decoded.
    [[nodiscard]] std::optional<QString> queryItem(const QString &name) const;
    // The body as a JSON object (empty when it is not one).
    [[nodiscard]] QJsonObject json() const;
};

// A reply forced onto a call.
struct FakeReply {
    FakeReply(int status = 200, QByteArray body = {}, QByteArray contentType = "application/json")
        : status(status)
        , body(std::move(body))
        , contentType(std::move(contentType))
    {
    }

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // Announce this many bytes but close the connection after `body`.
    std::optional<qint64> announcedLength;
    // Send the body in chunks, with no length announced.
    bool chunked = false;
    // Further headers, e.g. "Set-Cookie" or "Location".
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A real HTTP peer for the cloud client: cpp-httplib serving plain HTTP on
// 127.0.0.1 with a free port, in its own threads. It keeps accounts, sessions,
// a captcha, files and one workspace per team as raw JSON with revisions, and
// answers the endpoints the client calls. Every request is recorded. Any call
// can be told to fail with a given reply, or to wait before it is answered.
//
// All methods are thread-safe; tests call them from their own thread while the
// server answers on its threads.
class FakeBackend {
public:
    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend &) = delete;
    FakeBackend &operator=(const FakeBackend &) = delete;

    // "http://127.0.0.1:<port>/"
    [[nodiscard]] QUrl baseURL() const;
    [[nodiscard]] int port() const;

    // Recorded requests, oldest first.
    [[nodiscard]] QList<RecordedRequest> requests() const;
    [[nodiscard]] QList<RecordedRequest> requests(const QString &method, const QString &path) const;
    [[nodiscard]] std::optional<RecordedRequest> lastRequest() const;
    void clearRequests();

    // The next `times` calls of method + path (path as recorded; a trailing "*"
    // matches any rest) get `reply` instead of their answer; times < 0: always.
    void fail(const QString &method, const QString &path, FakeReply reply, int times = 1);
    // The same, once `passing` matching calls have been answered as usual.
    void failAfter(const QString &method, const QString &path, int passing, FakeReply reply,
                   int times = 1);
    // The next `times` calls wait this long before they are handled.
    void delay(const QString &method, const QString &path, std::chrono::milliseconds wait,
               int times = 1);
    // The next `times` calls of method + path are handled as usual, so the
    // backend acts on them, and then their connection is broken as `cut`
    // says instead of carrying the reply.
    void cutAfterActing(const QString &method, const QString &path, FakeCut cut, int times = 1);
    // The next `times` calls of method + path wait, unanswered, until
    // release(): a save held in flight for as long as a test needs it.
    void hold(const QString &method, const QString &path, int times = 1);
    void release();
    // How many calls wait for release() now.
    [[nodiscard]] int heldCalls() const;
    void clearInjections();
    // Like a backend that finishes its own work (writing its state, say)
    // before it closes a connection: every request that asks for
    // "Connection: close" is answered in full, with its length but with no
    // Connection header, as if the connection stayed open, and the
    // connection closes `pause` after the reply; whatever the client wrote
    // into it meanwhile is never read. Nothing: connections close as the
    // HTTP library closes them.
    void setClosesLate(std::optional<std::chrono::milliseconds> pause);

    // Accounts and sessions. Profiles are raw PayeeProfile JSON.
    struct Account {
        QUuid accountID;
        QString username;
        QString password;
    };
    // Adds an account with a valid sample profile (the profile's username is
    // `username`) and makes it a member of the first team.
    Account addUser(const QString &username, const QString &password,
                    const QJsonObject &profileOverrides = {});
    [[nodiscard]] QJsonObject profile(const QString &username) const;
    // A session token as a login would give it, without the HTTP call.
    [[nodiscard]] QString issueToken(const QString &username);
    // Every token of the account stops working (the next call answers 401).
    void revokeTokens(const QString &username);
    [[nodiscard]] bool isTokenValid(const QString &token) const;
    // The account's deletion is pending: sign-in answers with this record.
    void setPendingDeletion(const QString &username, double deletionDue, const QString &ticket);
    [[nodiscard]] bool hasPendingDeletion(const QString &username) const;
    [[nodiscard]] QString password(const QString &username) const;
    void setDeveloper(const QString &username, bool developer);

    // The captcha: every challenge has this answer.
    [[nodiscard]] static QString captchaAnswer();
    void setCaptchaRequired(bool required);

    // The workspace of the team an account is in.
    [[nodiscard]] QString teamID() const; // the first team
    [[nodiscard]] qint64 revision(const QString &teamID = {}) const;
    // Raw collections: "budgets", "claims", "groups", "memberGroups",
    // "usernameOwners", "deletedBudgets", "committedTotals", "reviews", "activities".
    [[nodiscard]] QJsonValue collection(const QString &key, const QString &teamID = {}) const;
    // Replaces a collection and counts a new revision.
    void setCollection(const QString &key, const QJsonValue &value, const QString &teamID = {});
    // Extra envelope members given to every reply ("notice", "compression", ...);
    // a null value removes one.
    void setEnvelopeExtra(const QString &key, const QJsonValue &value);
    void setAttachmentsEnabled(bool enabled);
    // The envelope the account would get now.
    [[nodiscard]] QJsonObject envelope(const QString &username) const;
    // Accept change sets computed against an older revision (the default) or
    // refuse them with 409.
    void setStrictRevisions(bool strict);
    // Like the real backend: a saved profile also replaces the payee copy of
    // every claim of that user (off by default).
    void setRefreshesPayeeCopies(bool refreshes);

    // Files, by storage key.
    [[nodiscard]] QMap<QString, QByteArray> files() const;
    void putFile(const QString &key, const QByteArray &data);

    // The developer status reply (raw JSON).
    [[nodiscard]] QJsonObject developerStatus() const;
    void setDeveloperStatus(const QJsonObject &status);

    // E-mail settings of an account (raw JSON).
    [[nodiscard]] QJsonObject emailSettings(const QString &username) const;
    // Replaces the given keys of an account's e-mail settings, as if the
    // user had changed them elsewhere ({"enabled": true}, say).
    void setEmailSettings(const QString &username, const QJsonObject &changes);

private:
    struct State;
    std::unique_ptr<State> d;
};
