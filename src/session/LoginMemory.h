#pragma once

#include "model/Expected.h"

#include <QString>

#include <QCoro/QCoroTask>

// The last sign-in as the sign-in screen fills it back in.
struct RememberedLogin {
    QString username;              // empty when nobody signed in yet
    bool rememberPassword = false; // the remember-password choice of that sign-in
    QString password;              // empty when none is remembered or it cannot be read

    friend bool operator==(const RememberedLogin &, const RememberedLogin &) = default;
};

// The keychain refused to write or delete the remembered password. Carries no
// text: each flow words its own message.
enum class LoginMemoryError { unavailable };

// Remembers the username of the last sign-in in the settings and, only when
// the user asks for it, that sign-in's password in the keychain (one item,
// holding {"username", "password"} as JSON, never a plaintext fallback).
//
// The item, labelled "记住密码" for the keychain manager, lives in the
// desktop's Secret Service.
//
// Every operation runs on one keychain thread shared by all instances, one
// after another, and the caller resumes on its own thread.
//
// No operation ever raises a prompt: a locked item or keyring is never
// unlocked. Reading it gives no password; writing or removing it fails.
class LoginMemory {
public:
    static constexpr QLatin1StringView defaultService{"Selvaranthe.remembered-login"};
    static constexpr QLatin1StringView account{"last-login"};
    static constexpr QLatin1StringView usernameKey{"login.lastUsername"};
    static constexpr QLatin1StringView rememberKey{"login.rememberPassword"};

    // The one instance the app uses; made on first use and never released.
    [[nodiscard]] static LoginMemory &shared();

    // `service` names the keychain item; only tests pass another one, so that
    // they never touch the item of the real service.
    explicit LoginMemory(QString service = QString(defaultService));
    LoginMemory(const LoginMemory &) = delete;
    LoginMemory &operator=(const LoginMemory &) = delete;

    [[nodiscard]] const QString &service() const { return m_service; }

    // Trimmed of white space and line breaks, lower-cased.
    [[nodiscard]] static QString normalizedUsername(const QString &username);

    // The last username, the remember flag and, when the flag is set and the
    // item belongs to that username, the password. Never fails and changes
    // nothing.
    [[nodiscard]] QCoro::Task<RememberedLogin> load() const;

    // Writes the normalised username only; the flag and the keychain stay.
    [[nodiscard]] QCoro::Task<void> rememberUsername(QString username) const;

    // After a sign-in: with `remember`, writes the item for the normalised
    // username (a failure leaves the settings untouched); without it, removes
    // the item. Then writes the username and the flag. A removal that fails
    // does not fail the save: the flag is written false all the same, so the
    // old item is never read back, and a machine without a working keychain
    // can still sign in.
    [[nodiscard]] QCoro::Task<Expected<Success, LoginMemoryError>>
    save(QString username, QString password, bool remember) const;

    // Removes the item and writes the flag false; the username stays. A
    // removal that fails leaves the flag as it was.
    [[nodiscard]] QCoro::Task<Expected<Success, LoginMemoryError>> forget() const;

private:
    QString m_service;
};
