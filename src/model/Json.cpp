#include "model/Json.h"

#include <QJsonParseError>

#include <cmath>

namespace Json {

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? c != u'-'
                        : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                            (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

QByteArray write(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray write(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Expected<QJsonObject, JsonError> parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return JsonError{QString(), QStringLiteral("malformed JSON at offset %1: %2")
                                        .arg(error.offset)
                                        .arg(error.errorString())};
    if (!document.isObject())
        return JsonError{QString(), QStringLiteral("expected a JSON object")};
    return document.object();
}

void put(QJsonObject &object, QLatin1StringView key, const QString &value)
{
    object.insert(key, value);
}
void put(QJsonObject &object, QLatin1StringView key, bool value)
{
    object.insert(key, value);
}
void put(QJsonObject &object, QLatin1StringView key, qint64 value)
{
    object.insert(key, value);
}
void put(QJsonObject &object, QLatin1StringView key, int value)
{
    object.insert(key, value);
}
void put(QJsonObject &object, QLatin1StringView key, double value)
{
    object.insert(key, value);
}
void put(QJsonObject &object, QLatin1StringView key, const Decimal &value)
{
    object.insert(key, decimalValue(value));
}
void put(QJsonObject &object, QLatin1StringView key, const QUuid &value)
{
    object.insert(key, uuidText(value));
}
void put(QJsonObject &object, QLatin1StringView key, const Date &value)
{
    object.insert(key, dateValue(value));
}
void put(QJsonObject &object, QLatin1StringView key, const QByteArray &value)
{
    object.insert(key, QString::fromLatin1(value.toBase64()));
}
void put(QJsonObject &object, QLatin1StringView key, const QStringList &value)
{
    object.insert(key, QJsonArray::fromStringList(value));
}
void put(QJsonObject &object, QLatin1StringView key, const QList<QUuid> &value)
{
    QJsonArray array;
    for (const QUuid &id : value)
        array.append(uuidText(id));
    object.insert(key, array);
}
void put(QJsonObject &object, QLatin1StringView key, const QMap<QString, QUuid> &value)
{
    QJsonObject map;
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        map.insert(it.key(), uuidText(it.value()));
    object.insert(key, map);
}
void put(QJsonObject &object, QLatin1StringView key, const QJsonObject &value)
{
    object.insert(key, value);
}
void put(QJsonObject &object, QLatin1StringView key, const QJsonArray &value)
{
    object.insert(key, value);
}

QJsonValue decimalValue(const Decimal &value)
{
    return QJsonValue(value.toJsonNumber());
}

QJsonValue dateValue(const Date &value)
{
    return QJsonValue(value.secondsSinceReferenceDate());
}

} // namespace Json

QString JsonReader::pathOf(QLatin1StringView key) const
{
    return m_path.isEmpty() ? QString(key) : m_path + QLatin1Char('.') + key;
}

bool JsonReader::has(QLatin1StringView key) const
{
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

void JsonReader::fail(QLatin1StringView key, const QString &message) const
{
    throw JsonDecodeError({pathOf(key), message});
}

QJsonValue JsonReader::requiredValue(QLatin1StringView key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isUndefined())
        fail(key, QStringLiteral("missing"));
    if (it->isNull())
        fail(key, QStringLiteral("null where a value is required"));
    return *it;
}

QJsonObject JsonReader::requiredObject(QLatin1StringView key) const
{
    const QJsonValue value = requiredValue(key);
    if (!value.isObject())
        fail(key, QStringLiteral("expected an object"));
    return value.toObject();
}

QJsonArray JsonReader::requiredArray(QLatin1StringView key) const
{
    const QJsonValue value = requiredValue(key);
    if (!value.isArray())
        fail(key, QStringLiteral("expected a list"));
    return value.toArray();
}

std::optional<Decimal> JsonReader::toDecimal(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return Decimal::fromJsonNumber(value.toDouble());
}

std::optional<qint64> JsonReader::toInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps integers that fit in 64 bits exactly; anything else arrives as
    // a double and is refused unless it is integral and in range.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<Date> JsonReader::toDate(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > Json::maxDateMagnitude)
        return std::nullopt;
    return Date(d);
}

std::optional<QByteArray> JsonReader::toBytes(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QByteArray text = value.toString().toLatin1();
    if (text.size() % 4 != 0 || text.contains('\n') || text.contains('\r'))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QString JsonReader::string(QLatin1StringView key) const
{
    const QJsonValue value = requiredValue(key);
    if (!value.isString())
        fail(key, QStringLiteral("expected text"));
    return value.toString();
}

std::optional<QString> JsonReader::optString(QLatin1StringView key) const
{
    return has(key) ? std::optional(string(key)) : std::nullopt;
}

bool JsonReader::boolean(QLatin1StringView key) const
{
    const QJsonValue value = requiredValue(key);
    if (!value.isBool())
        fail(key, QStringLiteral("expected true or false"));
    return value.toBool();
}

std::optional<bool> JsonReader::optBoolean(QLatin1StringView key) const
{
    return has(key) ? std::optional(boolean(key)) : std::nullopt;
}

qint64 JsonReader::integer(QLatin1StringView key) const
{
    const auto value = toInteger(requiredValue(key));
    if (!value)
        fail(key, QStringLiteral("expected a whole number within 64 bits"));
    return *value;
}

std::optional<qint64> JsonReader::optInteger(QLatin1StringView key) const
{
    return has(key) ? std::optional(integer(key)) : std::nullopt;
}

double JsonReader::number(QLatin1StringView key) const
{
    const QJsonValue value = requiredValue(key);
    if (!value.isDouble())
        fail(key, QStringLiteral("expected a number"));
    return value.toDouble();
}

std::optional<double> JsonReader::optNumber(QLatin1StringView key) const
{
    return has(key) ? std::optional(number(key)) : std::nullopt;
}

Decimal JsonReader::decimal(QLatin1StringView key) const
{
    const auto value = toDecimal(requiredValue(key));
    if (!value)
        fail(key, QStringLiteral("expected a decimal number in range"));
    return *value;
}

std::optional<Decimal> JsonReader::optDecimal(QLatin1StringView key) const
{
    return has(key) ? std::optional(decimal(key)) : std::nullopt;
}

QUuid JsonReader::uuid(QLatin1StringView key) const
{
    const QJsonValue value = requiredValue(key);
    if (!value.isString())
        fail(key, QStringLiteral("expected an identifier"));
    const auto id = Json::parseUuid(value.toString());
    if (!id)
        fail(key, QStringLiteral("not a valid identifier"));
    return *id;
}

std::optional<QUuid> JsonReader::optUuid(QLatin1StringView key) const
{
    return has(key) ? std::optional(uuid(key)) : std::nullopt;
}

Date JsonReader::date(QLatin1StringView key) const
{
    const auto value = toDate(requiredValue(key));
    if (!value)
        fail(key, QStringLiteral("expected a date in range"));
    return *value;
}

std::optional<Date> JsonReader::optDate(QLatin1StringView key) const
{
    return has(key) ? std::optional(date(key)) : std::nullopt;
}

QByteArray JsonReader::bytes(QLatin1StringView key) const
{
    const auto value = toBytes(requiredValue(key));
    if (!value)
        fail(key, QStringLiteral("expected base64 data"));
    return *value;
}

std::optional<QByteArray> JsonReader::optBytes(QLatin1StringView key) const
{
    return has(key) ? std::optional(bytes(key)) : std::nullopt;
}

QStringList JsonReader::stringList(QLatin1StringView key) const
{
    const QJsonArray array = requiredArray(key);
    QStringList result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            throw JsonDecodeError({pathOf(key) + QStringLiteral("[%1]").arg(i),
                                   QStringLiteral("expected text")});
        result.append(array.at(i).toString());
    }
    return result;
}

std::optional<QStringList> JsonReader::optStringList(QLatin1StringView key) const
{
    return has(key) ? std::optional(stringList(key)) : std::nullopt;
}

QList<QUuid> JsonReader::uuidList(QLatin1StringView key) const
{
    const QJsonArray array = requiredArray(key);
    QList<QUuid> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const auto id = array.at(i).isString() ? Json::parseUuid(array.at(i).toString())
                                               : std::nullopt;
        if (!id)
            throw JsonDecodeError({pathOf(key) + QStringLiteral("[%1]").arg(i),
                                   QStringLiteral("not a valid identifier")});
        result.append(*id);
    }
    return result;
}

std::optional<QList<QUuid>> JsonReader::optUuidList(QLatin1StringView key) const
{
    return has(key) ? std::optional(uuidList(key)) : std::nullopt;
}

QMap<QString, QUuid> JsonReader::uuidMap(QLatin1StringView key) const
{
    const QJsonObject object = requiredObject(key);
    QMap<QString, QUuid> result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto id = it->isString() ? Json::parseUuid(it->toString()) : std::nullopt;
        if (!id)
            throw JsonDecodeError(
                {pathOf(key) + QLatin1Char('.') + it.key(), QStringLiteral("not a valid identifier")});
        result.insert(it.key(), *id);
    }
    return result;
}

std::optional<QMap<QString, QUuid>> JsonReader::optUuidMap(QLatin1StringView key) const
{
    return has(key) ? std::optional(uuidMap(key)) : std::nullopt;
}
