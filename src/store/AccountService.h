#pragma once

#include "model/Expected.h"
#include "model/PayeeProfile.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <variant>

// Failures of local account operations. They carry no text of their own;
// accountErrorMessage gives the text the user sees.
enum class AccountError {
    usernameTaken,
    invalidProfile,
    weakPassword,
    invalidCredentials,
    unavailable
};

[[nodiscard]] QString accountErrorMessage(AccountError error);

// The accounts file could not be located, read, decoded or written. `reason`
// is the system's description, for diagnosis; it never holds file contents.
struct AccountFileError {
    QString path;
    QString reason;

    friend bool operator==(const AccountFileError &, const AccountFileError &) = default;
};

using LocalAccountFailure = std::variant<AccountError, AccountFileError>;

template <typename T> using LocalAccountResult = Expected<T, LocalAccountFailure>;

// What the workspace store's profile update asks of the accounts kept on
// this computer: to take the user's edited profile before the workspace is
// saved. LocalAccountService (session) is the one kind there is.
class AccountService {
public:
    virtual ~AccountService() = default;

    // Replaces the profile of the account with the same account id.
    [[nodiscard]] virtual QCoro::Task<LocalAccountResult<Success>>
    updateProfile(PayeeProfile profile) = 0;

protected:
    AccountService() = default;
    AccountService(const AccountService &) = default;
    AccountService &operator=(const AccountService &) = default;
};
