#pragma once

// What every decoder's fuzz target checks of a record that decoded: the
// streaming writer's bytes read back to the same record and the same text
// again, and what QJsonObject writes reads back too. The two writers need not
// match byte for byte: the streaming one keeps every digit of a decimal, a
// QJsonValue only what a double holds.

#include "model/Json.h"

#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

namespace FuzzCheck {

[[noreturn]] inline void failure(const char *what, const QByteArray &a, const QByteArray &b = {})
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, a.constData(), b.constData());
    std::abort();
}

template <typename T> void roundTrip(const T &record)
{
    const QByteArray streamed = Json::write(record);
    const QByteArray throughObject = Json::write(record.toJson());
    if (const auto viaObject = decodeJson<T>(throughObject, T::fromJson); !viaObject)
        failure("the object's text does not read back", throughObject,
                viaObject.error().text().toUtf8());

    const auto again = decodeJson<T>(streamed, T::fromJson);
    if (!again)
        failure("the written text does not read back", streamed, again.error().text().toUtf8());
    if (!(*again == record))
        failure("the written text reads back as another record", streamed, Json::write(*again));
    if (Json::write(*again) != streamed)
        failure("writing is not stable", streamed, Json::write(*again));
}

template <typename T> void check(const QJsonObject &object)
{
    const auto record = decodeJsonObject<T>(object, T::fromJson);
    if (record)
        roundTrip(*record);
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzCheck
