#pragma once

#include "model/Budget.h"
#include "model/Claim.h"
#include "model/ClaimAttachment.h"
#include "model/MemberLimit.h"
#include "model/PayeeProfile.h"
#include "model/WorkspaceSnapshot.h"

#include <QJsonArray>
#include <QList>

// Small, valid workspace records for tests.
namespace Fixtures {

[[nodiscard]] PayeeProfile person(const QString &username,
                                  const QUuid &accountID = QUuid::createUuid());
[[nodiscard]] Budget budget(const QString &name);
[[nodiscard]] ClaimAttachment attachment(const QString &name, const QByteArray &data,
                                         std::optional<QString> storageKey = std::nullopt);
[[nodiscard]] Claim claim(const PayeeProfile &payee, const QUuid &budgetID, ClaimStatus status,
                          QList<ClaimAttachment> attachments = {});

// A cap of `amount` HKD for `username`, assigned and capped.
[[nodiscard]] MemberLimit memberLimit(const QString &username, int amount);
// The ids of `claims`, in order.
[[nodiscard]] QList<QUuid> claimIDs(const QList<Claim> &claims);

// Each record's JSON form, as a backend collection holds them.
template <typename T> [[nodiscard]] QJsonArray jsonArray(const QList<T> &records)
{
    QJsonArray array;
    for (const T &record : records)
        array.append(record.toJson());
    return array;
}

} // namespace Fixtures
