#pragma once

#include "model/Expected.h"
#include "model/Json.h"
#include "model/PayeeProfile.h"
#include "store/AccountService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

// One account of the local file: a person and a salted password hash.
struct LocalAccount {
    PayeeProfile profile;
    QByteArray salt;
    QByteArray passwordHash;
    quint32 rounds = 0;
    std::optional<bool> isAdministrator;

    [[nodiscard]] static LocalAccount fromJson(const JsonReader &reader);
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const LocalAccount &, const LocalAccount &) = default;
};

// Accounts kept on this computer in one JSON array, "accounts.json", readable
// by the owner only. Operations run one at a time on the service's own
// worker; the caller resumes on its own thread. Two services over the same
// file do not order their operations, but each write replaces the file whole.
// A new service first removes the unfinished copies that writes cut short (a
// killed process) left beside the file, never one still being written by
// another service, in this process or another, nor any other file.
class LocalAccountService final : public AccountService {
public:
    static constexpr quint32 defaultRounds = 210'000;

    // Without `explicitPath` the file lives in the user's data folder, under
    // "SelvaranthePrototype".
    explicit LocalAccountService(std::optional<QString> explicitPath = std::nullopt,
                                 quint32 rounds = defaultRounds);
    ~LocalAccountService() override;
    LocalAccountService(const LocalAccountService &) = delete;
    LocalAccountService &operator=(const LocalAccountService &) = delete;

    [[nodiscard]] quint32 rounds() const { return m_rounds; }

    // The file's path; creates the folder that holds it when missing.
    [[nodiscard]] QCoro::Task<LocalAccountResult<QString>> accountsURL();
    // Replaces the whole file atomically.
    [[nodiscard]] QCoro::Task<LocalAccountResult<Success>> save(QList<LocalAccount> accounts);
    // Every account's profile in file order; no file means no accounts.
    [[nodiscard]] QCoro::Task<LocalAccountResult<QList<PayeeProfile>>> profiles();
    // Replaces the profile of the account with the same account id. The
    // username is normalised (trimmed, lower-cased) before it is compared
    // with the others and stored; one held by another account is refused.
    [[nodiscard]] QCoro::Task<LocalAccountResult<Success>>
    updateProfile(PayeeProfile profile) override;

private:
    std::optional<QString> m_explicitPath;
    quint32 m_rounds;
    QThreadPool m_queue;
};
