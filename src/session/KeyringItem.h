#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One generic-password item of the desktop's Secret Service, found by its
// service and account (filed under the attributes "server" and "user").
//
// Nothing here ever asks the user anything: a locked item or keyring is left
// alone and reported, never unlocked, so no unlock prompt can appear. Every
// call blocks until the Secret Service has answered; callers run them off
// the window's thread.
namespace KeyringItem {

// The item's secret, or nothing when there is no such item, it is locked,
// or the Secret Service cannot be reached.
[[nodiscard]] std::optional<QByteArray> read(const QString &service, const QString &account);

// Sets the secret and the label of the item, adding it to the default
// keyring when there is none. False when the item or that keyring is locked
// or the Secret Service refuses or cannot be reached.
[[nodiscard]] bool write(const QString &service, const QString &account, const QString &label,
                         const QByteArray &secret);

// Deletes the item. True when it is gone, also when there was none; false
// when it is locked or the Secret Service refuses or cannot be reached.
[[nodiscard]] bool remove(const QString &service, const QString &account);

} // namespace KeyringItem
