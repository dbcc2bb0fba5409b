#include "model/Json.h"

#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace Json {

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// The value of a hex digit, 16 for anything else.
constexpr std::array<uchar, 128> hexDigitValues = [] {
    std::array<uchar, 128> values{};
    for (auto &value : values)
        value = 16;
    for (int c = '0'; c <= '9'; ++c)
        values[c] = uchar(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = uchar(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[c] = uchar(c - 'A' + 10);
    return values;
}();

// Where the 32 hex digits sit in the hyphenated form.
constexpr std::array<uchar, 32> uuidDigitPlaces = [] {
    std::array<uchar, 32> places{};
    int digit = 0;
    for (int i = 0; i < 36; ++i) {
        if (i != 8 && i != 13 && i != 18 && i != 23)
            places[digit++] = uchar(i);
    }
    return places;
}();

} // namespace

std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    // Reads the hex digits straight into the id's 128 bits.
    const auto *c = reinterpret_cast<const char16_t *>(text.utf16());
    if (c[8] != u'-' || c[13] != u'-' || c[18] != u'-' || c[23] != u'-')
        return std::nullopt;
    quint64 halves[2] = {0, 0};
    for (int digit = 0; digit < 32; ++digit) {
        const char16_t ch = c[uuidDigitPlaces[digit]];
        const uchar value = ch < 128 ? hexDigitValues[ch] : 16;
        if (value > 15)
            return std::nullopt;
        halves[digit / 16] = (halves[digit / 16] << 4) | value;
    }
    const quint64 high = halves[0];
    const quint64 low = halves[1];
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), uchar(low >> 56),
                 uchar(low >> 48), uchar(low >> 40), uchar(low >> 32), uchar(low >> 24),
                 uchar(low >> 16), uchar(low >> 8), uchar(low));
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

namespace {

// The texts shared on this thread; null while no SharedStrings lives here.
thread_local QSet<QString> *sharedTexts = nullptr;
// Longer texts (notes, remarks) rarely repeat: they are kept as read.
constexpr qsizetype longestSharedText = 64;

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A small walker over the structure of a JSON text; each step answers the
// position after what it passed, or -1 when the text is not as expected.
struct StructureWalker {
    const char *data;
    qsizetype size;

    qsizetype skipSpace(qsizetype at) const
    {
        while (at < size && isJsonSpace(data[at]))
            ++at;
        return at;
    }
    // A string starting at its quote; `escaped` tells whether it holds escapes.
    qsizetype skipString(qsizetype at, bool *escaped = nullptr) const
    {
        if (at >= size || data[at] != '"')
            return -1;
        for (++at; at < size; ++at) {
            if (data[at] == '\\') {
                if (escaped)
                    *escaped = true;
                ++at;
            } else if (data[at] == '"') {
                return at + 1;
            }
        }
        return -1;
    }
    qsizetype skipValue(qsizetype at) const
    {
        if (at >= size)
            return -1;
        const char first = data[at];
        if (first == '"')
            return skipString(at);
        if (first == '{' || first == '[') {
            int depth = 0;
            while (at < size) {
                const char c = data[at];
                if (c == '"') {
                    at = skipString(at);
                    if (at < 0)
                        return -1;
                    continue;
                }
                if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0)
                        return at + 1;
                }
                ++at;
            }
            return -1;
        }
        // A number, true, false or null.
        const qsizetype start = at;
        while (at < size && !isJsonSpace(data[at]) && data[at] != ',' && data[at] != '}' &&
               data[at] != ']')
            ++at;
        return at > start ? at : -1;
    }
    // The value under `key` of the object opening at `at`: its position,
    // or -1 when the key is missing, repeated or any key there has escapes.
    qsizetype valueOf(qsizetype at, QByteArrayView key) const
    {
        if (at >= size || data[at] != '{')
            return -1;
        qsizetype found = -1;
        at = skipSpace(at + 1);
        if (at < size && data[at] == '}')
            return -1;
        while (at < size) {
            bool escaped = false;
            const qsizetype keyEnd = skipString(at, &escaped);
            if (keyEnd < 0 || escaped)
                return -1;
            const bool matches = QByteArrayView(data + at + 1, keyEnd - at - 2) == key;
            at = skipSpace(keyEnd);
            if (at >= size || data[at] != ':')
                return -1;
            at = skipSpace(at + 1);
            if (matches) {
                if (found >= 0)
                    return -1;
                found = at;
            }
            at = skipValue(at);
            if (at < 0)
                return -1;
            at = skipSpace(at);
            if (at >= size)
                return -1;
            if (data[at] == '}')
                return found;
            if (data[at] != ',')
                return -1;
            at = skipSpace(at + 1);
        }
        return -1;
    }
};

} // namespace

std::optional<ListLayout> findObjectList(const QByteArray &text, const QList<QByteArrayView> &keys)
{
    const StructureWalker walker{text.constData(), text.size()};
    qsizetype at = walker.skipSpace(0);
    for (const QByteArrayView key : keys) {
        at = walker.valueOf(at, key);
        if (at < 0)
            return std::nullopt;
    }
    if (at >= text.size() || text.at(at) != '[')
        return std::nullopt;
    ListLayout layout;
    layout.open = at;
    at = walker.skipSpace(at + 1);
    if (at < text.size() && text.at(at) == ']') {
        layout.close = at;
        return layout;
    }
    while (at < text.size()) {
        if (text.at(at) != '{')
            return std::nullopt;
        const qsizetype end = walker.skipValue(at);
        if (end < 0)
            return std::nullopt;
        layout.elements.append({at, end});
        at = walker.skipSpace(end);
        if (at >= text.size())
            return std::nullopt;
        if (text.at(at) == ']') {
            layout.close = at;
            return layout;
        }
        if (text.at(at) != ',')
            return std::nullopt;
        at = walker.skipSpace(at + 1);
    }
    return std::nullopt;
}

SharedStrings::SharedStrings()
{
    if (!sharedTexts) {
        sharedTexts = new QSet<QString>;
        m_owner = true;
    }
}

SharedStrings::~SharedStrings()
{
    if (m_owner) {
        delete sharedTexts;
        sharedTexts = nullptr;
    }
}

QString SharedStrings::shared(QString text)
{
    if (!sharedTexts || text.size() > longestSharedText)
        return text;
    const auto found = sharedTexts->constFind(text);
    if (found != sharedTexts->cend())
        return *found;
    sharedTexts->insert(text);
    return text;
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

QString JsonReader::path() const
{
    if (!m_parent)
        return m_rootPath;
    QString result = m_parent->pathOf(m_key);
    if (m_index >= 0)
        result += QLatin1Char('[') + QString::number(m_index) + QLatin1Char(']');
    return result;
}

QString JsonReader::pathOf(QLatin1StringView key) const
{
    const QString base = path();
    return base.isEmpty() ? QString(key) : base + QLatin1Char('.') + key;
}

QJsonValue JsonReader::lookup(QLatin1StringView key) const
{
    const auto it = m_object.constFind(key);
    return it == m_object.constEnd() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(*it);
}

bool JsonReader::has(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return !value.isNull() && !value.isUndefined();
}

void JsonReader::fail(QLatin1StringView key, const QString &message) const
{
    throw JsonDecodeError({pathOf(key), message});
}

void JsonReader::failAt(QLatin1StringView key, qsizetype index, const QString &message) const
{
    throw JsonDecodeError(
        {pathOf(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']'), message});
}

QJsonValue JsonReader::requiredValue(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    if (value.isUndefined())
        fail(key, QStringLiteral("missing"));
    if (value.isNull())
        fail(key, QStringLiteral("null where a value is required"));
    return value;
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
    // A whole number within a double's exact range is that number; the
    // round-trip text would say the same.
    const double d = value.toDouble();
    if (std::fabs(d) <= 9007199254740992.0 && std::trunc(d) == d)
        return Decimal(static_cast<long long>(d));
    // With at most 15 significant digits the shortest round-trip text is the
    // only one of its length, so this gives the same digits as the text
    // Decimal::fromJsonNumber makes, without allocating; longer ones take
    // that path itself.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), d);
    if (result.ec == std::errc()) {
        int significant = 0;
        bool leading = true;
        for (const char *p = text; p != result.ptr && *p != 'e'; ++p) {
            if (*p < '0' || *p > '9' || (leading && *p == '0'))
                continue;
            leading = false;
            ++significant;
        }
        if (significant <= 15)
            return Decimal::fromString(QByteArray::fromRawData(text, result.ptr - text));
    }
    return Decimal::fromJsonNumber(d);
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

// Each typed read converts the one value found under its key; required
// reads fail on a missing or null value first, optional ones give nothing.
namespace {

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

QString stringOf(const JsonReader &reader, QLatin1StringView key, const QJsonValue &value)
{
    if (!value.isString())
        reader.fail(key, QStringLiteral("expected text"));
    return Json::SharedStrings::shared(value.toString());
}

bool booleanOf(const JsonReader &reader, QLatin1StringView key, const QJsonValue &value)
{
    if (!value.isBool())
        reader.fail(key, QStringLiteral("expected true or false"));
    return value.toBool();
}

qint64 integerOf(const JsonReader &reader, QLatin1StringView key, const QJsonValue &value)
{
    const auto result = JsonReader::toInteger(value);
    if (!result)
        reader.fail(key, QStringLiteral("expected a whole number within 64 bits"));
    return *result;
}

double numberOf(const JsonReader &reader, QLatin1StringView key, const QJsonValue &value)
{
    if (!value.isDouble())
        reader.fail(key, QStringLiteral("expected a number"));
    return value.toDouble();
}

Decimal decimalOf(const JsonReader &reader, QLatin1StringView key, const QJsonValue &value)
{
    const auto result = JsonReader::toDecimal(value);
    if (!result)
        reader.fail(key, QStringLiteral("expected a decimal number in range"));
    return *result;
}

QUuid uuidOf(const JsonReader &reader, QLatin1StringView key, const QJsonValue &value)
{
    if (!value.isString())
        reader.fail(key, QStringLiteral("expected an identifier"));
    const auto id = Json::parseUuid(value.toString());
    if (!id)
        reader.fail(key, QStringLiteral("not a valid identifier"));
    return *id;
}

Date dateOf(const JsonReader &reader, QLatin1StringView key, const QJsonValue &value)
{
    const auto result = JsonReader::toDate(value);
    if (!result)
        reader.fail(key, QStringLiteral("expected a date in range"));
    return *result;
}

QByteArray bytesOf(const JsonReader &reader, QLatin1StringView key, const QJsonValue &value)
{
    const auto result = JsonReader::toBytes(value);
    if (!result)
        reader.fail(key, QStringLiteral("expected base64 data"));
    return *result;
}

} // namespace

QString JsonReader::string(QLatin1StringView key) const
{
    return stringOf(*this, key, requiredValue(key));
}

std::optional<QString> JsonReader::optString(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return isAbsent(value) ? std::nullopt : std::optional(stringOf(*this, key, value));
}

bool JsonReader::boolean(QLatin1StringView key) const
{
    return booleanOf(*this, key, requiredValue(key));
}

std::optional<bool> JsonReader::optBoolean(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return isAbsent(value) ? std::nullopt : std::optional(booleanOf(*this, key, value));
}

qint64 JsonReader::integer(QLatin1StringView key) const
{
    return integerOf(*this, key, requiredValue(key));
}

std::optional<qint64> JsonReader::optInteger(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return isAbsent(value) ? std::nullopt : std::optional(integerOf(*this, key, value));
}

double JsonReader::number(QLatin1StringView key) const
{
    return numberOf(*this, key, requiredValue(key));
}

std::optional<double> JsonReader::optNumber(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return isAbsent(value) ? std::nullopt : std::optional(numberOf(*this, key, value));
}

Decimal JsonReader::decimal(QLatin1StringView key) const
{
    return decimalOf(*this, key, requiredValue(key));
}

std::optional<Decimal> JsonReader::optDecimal(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return isAbsent(value) ? std::nullopt : std::optional(decimalOf(*this, key, value));
}

QUuid JsonReader::uuid(QLatin1StringView key) const
{
    return uuidOf(*this, key, requiredValue(key));
}

std::optional<QUuid> JsonReader::optUuid(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return isAbsent(value) ? std::nullopt : std::optional(uuidOf(*this, key, value));
}

Date JsonReader::date(QLatin1StringView key) const
{
    return dateOf(*this, key, requiredValue(key));
}

std::optional<Date> JsonReader::optDate(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return isAbsent(value) ? std::nullopt : std::optional(dateOf(*this, key, value));
}

QByteArray JsonReader::bytes(QLatin1StringView key) const
{
    return bytesOf(*this, key, requiredValue(key));
}

std::optional<QByteArray> JsonReader::optBytes(QLatin1StringView key) const
{
    const QJsonValue value = lookup(key);
    return isAbsent(value) ? std::nullopt : std::optional(bytesOf(*this, key, value));
}

QStringList JsonReader::stringList(QLatin1StringView key) const
{
    const QJsonArray array = requiredArray(key);
    QStringList result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isString())
            failAt(key, i, QStringLiteral("expected text"));
        result.append(element.toString());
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
        const QJsonValue element = array.at(i);
        const auto id = element.isString() ? Json::parseUuid(element.toString()) : std::nullopt;
        if (!id)
            failAt(key, i, QStringLiteral("not a valid identifier"));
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
            throw JsonDecodeError({pathOf(key) + QLatin1Char('.') + it.key(),
                                   QStringLiteral("not a valid identifier")});
        result.insert(it.key(), *id);
    }
    return result;
}

std::optional<QMap<QString, QUuid>> JsonReader::optUuidMap(QLatin1StringView key) const
{
    return has(key) ? std::optional(uuidMap(key)) : std::nullopt;
}

namespace Json {

namespace {

constexpr char lowerHex[] = "0123456789abcdef";
constexpr char upperHex[] = "0123456789ABCDEF";

bool keyLess(QLatin1StringView a, QLatin1StringView b)
{
    return std::string_view(a.data(), size_t(a.size())) <
           std::string_view(b.data(), size_t(b.size()));
}

} // namespace

TextSink::TextSink()
{
    m_buffer.reserve(4096);
}

QByteArray TextSink::take()
{
    return std::move(m_buffer);
}

void TextSink::openObject()
{
    m_frames.push_back({m_members.size(), m_buffer.size()});
    m_buffer.append('{');
}

// Members were written as they came, each as "key":value. Records list their
// fields in key order, so usually nothing is left to do; otherwise the
// members are put in order here.
void TextSink::closeObject()
{
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    const auto first = m_members.begin() + qsizetype(frame.firstMember);
    const auto memberLess = [](const Member &a, const Member &b) {
        return keyLess(a.key, b.key);
    };
    if (!std::is_sorted(first, m_members.end(), memberLess)) {
        std::sort(first, m_members.end(), memberLess);
        m_scratch.resize(m_buffer.size() - frame.begin);
        char *out = m_scratch.data();
        const char *text = m_buffer.constData();
        for (auto it = first; it != m_members.end(); ++it) {
            if (it != first)
                *out++ = ',';
            out = std::copy(text + it->begin, text + it->end, out);
        }
        m_buffer.resize(frame.begin + 1);
        m_buffer.append(m_scratch.constData(), out - m_scratch.constData());
    }
    m_buffer.append('}');
    m_members.erase(first, m_members.end());
}

qsizetype TextSink::beginMember(QLatin1StringView key)
{
    if (m_members.size() > m_frames.back().firstMember)
        m_buffer.append(',');
    const qsizetype begin = m_buffer.size();
    m_buffer.append('"');
    m_buffer.append(key.data(), key.size());
    m_buffer.append("\":", 2);
    return begin;
}

void TextSink::endMember(QLatin1StringView key, qsizetype begin)
{
    m_members.push_back({key, begin, m_buffer.size()});
}

// Escapes exactly as QJsonDocument does: the two-character escapes, \u00XX
// for other control characters, UTF-8 for everything else, and \uXXXX for
// surrogates that do not pair up.
void TextSink::writeString(QStringView text)
{
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + 2 + text.size() * 6);
    char *out = m_buffer.data() + start;
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    *out++ = '"';
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                *out++ = char(u);
                continue;
            }
            *out++ = '\\';
            switch (u) {
            case u'"':
                *out++ = '"';
                break;
            case u'\\':
                *out++ = '\\';
                break;
            case 0x8:
                *out++ = 'b';
                break;
            case 0xc:
                *out++ = 'f';
                break;
            case 0xa:
                *out++ = 'n';
                break;
            case 0xd:
                *out++ = 'r';
                break;
            case 0x9:
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = lowerHex[u >> 4];
                *out++ = lowerHex[u & 0xf];
            }
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            const char32_t c = QChar::surrogateToUcs4(u, *src++);
            *out++ = char(0xf0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3f));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else {
            *out++ = '\\';
            *out++ = 'u';
            *out++ = lowerHex[(u >> 12) & 0xf];
            *out++ = lowerHex[(u >> 8) & 0xf];
            *out++ = lowerHex[(u >> 4) & 0xf];
            *out++ = lowerHex[u & 0xf];
        }
    }
    *out++ = '"';
    m_buffer.resize(out - m_buffer.constData());
}

// QJsonValue keeps a whole double that fits in 64 bits as an integer, which
// the writer prints without exponent; asking QJsonValue keeps that rule
// exactly Qt's own.
void TextSink::writeNumber(double value)
{
    if (!std::isfinite(value)) {
        m_nonFinite = true;
        m_buffer.append("null");
        return;
    }
    // Whole numbers of a double's exact range are stored as integers on every
    // Qt version; they are the common case (dates, round amounts) and are
    // printed here without the detour.
    if (std::fabs(value) <= 9007199254740992.0 && std::trunc(value) == value) {
        writeInteger(static_cast<qint64>(value));
        return;
    }
    const QVariant stored = QJsonValue(value).toVariant();
    if (stored.typeId() == QMetaType::LongLong)
        writeInteger(stored.toLongLong());
    else
        m_buffer.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void TextSink::writeInteger(qint64 value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    m_buffer.append(digits, result.ptr - digits);
}

void TextSink::writeUuid(const QUuid &id)
{
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + 38);
    char *out = m_buffer.data() + start;
    const auto hex = [&out](quint64 value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            *out++ = upperHex[(value >> shift) & 0xf];
    };
    *out++ = '"';
    hex(id.data1, 8);
    *out++ = '-';
    hex(id.data2, 4);
    *out++ = '-';
    hex(id.data3, 4);
    *out++ = '-';
    hex((quint64(id.data4[0]) << 8) | id.data4[1], 4);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        hex(id.data4[i], 2);
    *out++ = '"';
}

void TextSink::put(QLatin1StringView key, const QString &value)
{
    const qsizetype begin = beginMember(key);
    writeString(value);
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, bool value)
{
    const qsizetype begin = beginMember(key);
    m_buffer.append(value ? "true" : "false");
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, qint64 value)
{
    const qsizetype begin = beginMember(key);
    writeInteger(value);
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, double value)
{
    const qsizetype begin = beginMember(key);
    writeNumber(value);
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, const Decimal &value)
{
    const qsizetype begin = beginMember(key);
    // A whole amount is its own digits; others go through the double that
    // decimalValue() would hold.
    const Decimal whole = value.normalized();
    if (!whole.isNaN() && whole.scale() == 0 && whole.coefficient() <= 9007199254740992 &&
        whole.coefficient() >= -9007199254740992)
        writeInteger(static_cast<qint64>(whole.coefficient()));
    else
        writeNumber(value.toJsonNumber());
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, const QUuid &value)
{
    const qsizetype begin = beginMember(key);
    writeUuid(value);
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, const Date &value)
{
    const qsizetype begin = beginMember(key);
    writeNumber(value.secondsSinceReferenceDate());
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, const QByteArray &value)
{
    const qsizetype begin = beginMember(key);
    m_buffer.append('"');
    m_buffer.append(value.toBase64());
    m_buffer.append('"');
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, const QStringList &value)
{
    const qsizetype begin = beginMember(key);
    m_buffer.append('[');
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i > 0)
            m_buffer.append(',');
        writeString(value[i]);
    }
    m_buffer.append(']');
    endMember(key, begin);
}

void TextSink::put(QLatin1StringView key, const QList<QUuid> &value)
{
    const qsizetype begin = beginMember(key);
    m_buffer.append('[');
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i > 0)
            m_buffer.append(',');
        writeUuid(value[i]);
    }
    m_buffer.append(']');
    endMember(key, begin);
}

// QMap keeps its keys in QString order, the order QJsonObject gives keys
// inserted from QStrings, so the map is written as it iterates.
void TextSink::put(QLatin1StringView key, const QMap<QString, QUuid> &value)
{
    const qsizetype begin = beginMember(key);
    m_buffer.append('{');
    for (auto it = value.cbegin(); it != value.cend(); ++it) {
        if (it != value.cbegin())
            m_buffer.append(',');
        writeString(it.key());
        m_buffer.append(':');
        writeUuid(it.value());
    }
    m_buffer.append('}');
    endMember(key, begin);
}

} // namespace Json
