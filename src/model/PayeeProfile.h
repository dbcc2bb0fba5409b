#pragma once

#include "model/Json.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A person: the signed-in user's own profile, the payee copied into every
// claim, and each member of the team. A profile made without explicit values
// is a fixed sample person with a fresh account id.
struct PayeeProfile {
    QString firstName = QStringLiteral("Tai Man");
    QString lastName = QStringLiteral("Chan");
    QString studentNumber = QStringLiteral("3035123456");
    QString phone = QStringLiteral("91234567");
    QString username = sampleUsername();
    QUuid accountID = QUuid::createUuid();
    std::optional<QString> avatarStorageKey;
    std::optional<QByteArray> avatarData;
    std::optional<QString> email;
    QString fpsName;

    [[nodiscard]] static QString sampleUsername() { return QStringLiteral("taiman.chan"); }

    // Reading normalises: names capitalised word by word, the username
    // trimmed and lower-cased, the FPS name upper-cased; a missing username
    // becomes the sample one and a missing account id a fresh one.
    [[nodiscard]] static PayeeProfile fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    // Each word (run of characters between white space) gets an upper-case
    // first letter and lower-case rest.
    [[nodiscard]] static QString capitalizedName(const QString &text);

    friend bool operator==(const PayeeProfile &, const PayeeProfile &) = default;
};
