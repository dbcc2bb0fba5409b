#pragma once

#include "model/Json.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One file of a claim. Its bytes may be empty when only the backend holds
// the file under `storageKey`.
struct ClaimAttachment {
    QUuid id = QUuid::createUuid();
    QString name;
    // "Receipt", "Credit Card Statement", "Exchange Rate Evidence" or "Other".
    QString category;
    QByteArray data;
    std::optional<qint64> byteCount;
    // A local key until uploaded, then the backend's key.
    std::optional<QString> storageKey;

    // A missing `data` reads as empty bytes; a missing `byteCount` as the
    // size of non-empty data, else absent. A present `byteCount` is kept even
    // when it differs from the data's size.
    [[nodiscard]] static ClaimAttachment fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    // Always writes "data", empty data as the empty string.
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ClaimAttachment &, const ClaimAttachment &) = default;
};
