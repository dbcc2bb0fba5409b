#pragma once

#include "model/Date.h"
#include "model/Decimal.h"
#include "model/Expected.h"
#include "model/JsonDocument.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// JSON coding shared by every record.
//
// Records decode through JsonReader, which throws JsonDecodeError naming the
// key path on the first missing, null (for required keys) or malformed value;
// the entry points below catch it, so nothing half-read ever escapes and no
// exception crosses a caller's boundary. Records encode into QJsonObject
// through the put helpers, which leave absent optionals out (never null).

struct JsonError {
    QString path;    // e.g. "claims[3].attachments[0].id"; empty for the document
    QString message; // what was wrong there

    [[nodiscard]] QString text() const
    {
        return path.isEmpty() ? message : path + QStringLiteral(": ") + message;
    }
};

class JsonDecodeError : public std::exception {
public:
    explicit JsonDecodeError(JsonError error)
        : m_error(std::move(error))
    {
    }
    [[nodiscard]] const JsonError &error() const { return m_error; }
    const char *what() const noexcept override { return "JSON decoding failed"; }

private:
    JsonError m_error;
};

namespace Json {

// Identifier text as written: 36 characters, hyphenated, upper-case hex.
[[nodiscard]] QString uuidText(const QUuid &id);
// Reads the 36-character hyphenated form in either case; nothing otherwise.
[[nodiscard]] std::optional<QUuid> parseUuid(const QString &text);
[[nodiscard]] std::optional<QUuid> parseUuid(QByteArrayView text);

// A JSON number's text as an exact decimal: plain or exponent form, of any
// length; nothing when the value does not fit Decimal exactly (more than
// Decimal::maxScale fraction places, or beyond its coefficient).
[[nodiscard]] std::optional<Decimal> decimalFromText(QByteArrayView text);
// A decimal's JSON number text: its exact digits in plain notation.
[[nodiscard]] QByteArray decimalText(const Decimal &value);

// Dates beyond this many seconds from 2001 in either direction are refused;
// no record has a reason to hold one, and the calendar cannot show it.
inline constexpr double maxDateMagnitude = 1.0e11;

// The one writer of JSON texts: compact, keys sorted (QJsonObject keeps them so).
[[nodiscard]] QByteArray write(const QJsonObject &object);
[[nodiscard]] QByteArray write(const QJsonArray &array);

// Parses a whole document that must be one object.
[[nodiscard]] Expected<QJsonObject, JsonError> parseObject(const QByteArray &bytes);
// The same, read into a document whose numbers keep their digits.
[[nodiscard]] Expected<Document, JsonError> parseDocument(const QByteArray &bytes);

// Where the elements of one list of objects lie in a JSON text, so that a
// large list can be parsed element by element instead of as one tree.
struct ListLayout {
    // The positions of the list's "[" and "]".
    qsizetype open = 0;
    qsizetype close = 0;
    // Each element's first and one-past-last byte.
    QList<std::pair<qsizetype, qsizetype>> elements;
};
// The layout of the list under the key path `keys` (object keys, outermost
// first) of the object that `text` holds. Only a quick look at the text's
// structure, which checks no more than it needs: nothing when the layout is
// not plain enough to tell for sure (a key on the path written with escapes
// or present twice, an element that is not an object, text it cannot follow).
// A caller must still parse the elements and the rest of the text.
[[nodiscard]] std::optional<ListLayout> findObjectList(const QByteArray &text,
                                                       const QList<QByteArrayView> &keys);

// While one lives on a thread, the short texts that records read there share
// one copy per distinct text (the names, usernames and codes that thousands
// of claims repeat) instead of keeping a copy per record. Nests; the
// outermost one holds the table of copies and drops it when it ends.
class SharedStrings {
public:
    SharedStrings();
    ~SharedStrings();
    SharedStrings(const SharedStrings &) = delete;
    SharedStrings &operator=(const SharedStrings &) = delete;

    // `text`, or an equal text read before while sharing is on.
    [[nodiscard]] static QString shared(QString text);
    // The text of a string value, shared the same way.
    [[nodiscard]] static QString shared(Value value);

private:
    bool m_owner = false;
};

// While one lives on a thread, long lists of records read there are read in
// slices on several threads (each with its own SharedStrings). The records,
// their order and the first error are the same as reading them in order.
class ParallelLists {
public:
    ParallelLists();
    ~ParallelLists();
    ParallelLists(const ParallelLists &) = delete;
    ParallelLists &operator=(const ParallelLists &) = delete;

    // Whether a list of `count` records is read in slices here.
    [[nodiscard]] static bool applies(qsizetype count);
    // How many slices a list is read in.
    [[nodiscard]] static int slices();
    // Runs read(slice, first, end) for the consecutive slices of [0, count),
    // each on its own thread, and waits for all; the error of the earliest
    // slice that failed is thrown here.
    static void run(qsizetype count, const std::function<void(int, qsizetype, qsizetype)> &read);

private:
    bool m_owner = false;
};

} // namespace Json

class JsonReader {
public:
    // A reader of a Qt JSON object (its numbers as Qt holds them).
    explicit JsonReader(const QJsonObject &object, QString path = {});
    // A reader of an object of a document that outlives it.
    explicit JsonReader(Json::Value object, QString path = {})
        : m_value(object)
        , m_rootPath(std::move(path))
    {
    }

    // The object as a Qt JSON object, built when asked for.
    [[nodiscard]] QJsonObject object() const;
    // The object itself.
    [[nodiscard]] Json::Value value() const { return m_value; }
    // The value under `key`; undefined when missing.
    [[nodiscard]] Json::Value value(QLatin1StringView key) const { return m_value.member(key); }
    // The key path of this object, e.g. "claims[3].payee". Built only when
    // asked for (on failure), so reading pays nothing for it.
    [[nodiscard]] QString path() const;
    [[nodiscard]] QString pathOf(QLatin1StringView key) const;
    // True when the key is present with a non-null value.
    [[nodiscard]] bool has(QLatin1StringView key) const;

    [[noreturn]] void fail(QLatin1StringView key, const QString &message) const;

    [[nodiscard]] QString string(QLatin1StringView key) const;
    [[nodiscard]] std::optional<QString> optString(QLatin1StringView key) const;
    [[nodiscard]] bool boolean(QLatin1StringView key) const;
    [[nodiscard]] std::optional<bool> optBoolean(QLatin1StringView key) const;
    [[nodiscard]] qint64 integer(QLatin1StringView key) const;
    [[nodiscard]] std::optional<qint64> optInteger(QLatin1StringView key) const;
    // A plain number (server times in seconds since 1970 and the like).
    [[nodiscard]] double number(QLatin1StringView key) const;
    [[nodiscard]] std::optional<double> optNumber(QLatin1StringView key) const;
    [[nodiscard]] Decimal decimal(QLatin1StringView key) const;
    [[nodiscard]] std::optional<Decimal> optDecimal(QLatin1StringView key) const;
    [[nodiscard]] QUuid uuid(QLatin1StringView key) const;
    [[nodiscard]] std::optional<QUuid> optUuid(QLatin1StringView key) const;
    [[nodiscard]] Date date(QLatin1StringView key) const;
    [[nodiscard]] std::optional<Date> optDate(QLatin1StringView key) const;
    [[nodiscard]] QByteArray bytes(QLatin1StringView key) const;
    [[nodiscard]] std::optional<QByteArray> optBytes(QLatin1StringView key) const;
    [[nodiscard]] QStringList stringList(QLatin1StringView key) const;
    [[nodiscard]] std::optional<QStringList> optStringList(QLatin1StringView key) const;
    [[nodiscard]] QList<QUuid> uuidList(QLatin1StringView key) const;
    [[nodiscard]] std::optional<QList<QUuid>> optUuidList(QLatin1StringView key) const;
    // A JSON object from text to identifier.
    [[nodiscard]] QMap<QString, QUuid> uuidMap(QLatin1StringView key) const;
    [[nodiscard]] std::optional<QMap<QString, QUuid>> optUuidMap(QLatin1StringView key) const;
    // A JSON object from text to decimal number.
    [[nodiscard]] QMap<QString, Decimal> decimalMap(QLatin1StringView key) const;

    // A nested record: `decode` gets a reader over the object.
    template <typename T, typename Decode>
    [[nodiscard]] T record(QLatin1StringView key, Decode decode) const
    {
        return decode(JsonReader(requiredObjectValue(key), this, key));
    }
    template <typename T, typename Decode>
    [[nodiscard]] std::optional<T> optRecord(QLatin1StringView key, Decode decode) const
    {
        if (!has(key))
            return std::nullopt;
        return decode(JsonReader(requiredObjectValue(key), this, key));
    }
    // A list of records.
    template <typename T, typename Decode>
    [[nodiscard]] QList<T> list(QLatin1StringView key, Decode decode) const
    {
        const Json::Value array = requiredArrayValue(key);
        const qsizetype count = array.size();
        if (Json::ParallelLists::applies(count))
            return listInSlices<T>(key, array, decode);
        QList<T> result;
        result.reserve(count);
        qsizetype i = 0;
        array.forEachElement([&](Json::Value element) {
            if (!element.isObject())
                failAt(key, i, QStringLiteral("expected an object"));
            result.append(decode(JsonReader(element, this, key, i)));
            ++i;
        });
        return result;
    }
    template <typename T, typename Decode>
    [[nodiscard]] std::optional<QList<T>> optList(QLatin1StringView key, Decode decode) const
    {
        if (!has(key))
            return std::nullopt;
        return list<T>(key, decode);
    }

    [[nodiscard]] QJsonObject requiredObject(QLatin1StringView key) const;
    [[nodiscard]] QJsonArray requiredArray(QLatin1StringView key) const;
    [[nodiscard]] QJsonValue requiredValue(QLatin1StringView key) const;
    // The same without building Qt values.
    [[nodiscard]] Json::Value required(QLatin1StringView key) const;
    [[nodiscard]] Json::Value requiredObjectValue(QLatin1StringView key) const;
    [[nodiscard]] Json::Value requiredArrayValue(QLatin1StringView key) const;

    // Conversions of single values, shared with lenient readers. A Qt JSON
    // value holds a number as a double, so only up to 15 significant digits
    // of a decimal survive it; the Json::Value forms are exact.
    [[nodiscard]] static std::optional<Decimal> toDecimal(const QJsonValue &value);
    [[nodiscard]] static std::optional<qint64> toInteger(const QJsonValue &value);
    [[nodiscard]] static std::optional<Date> toDate(const QJsonValue &value);
    [[nodiscard]] static std::optional<QByteArray> toBytes(const QJsonValue &value);
    [[nodiscard]] static std::optional<Decimal> toDecimal(Json::Value value);
    [[nodiscard]] static std::optional<qint64> toInteger(Json::Value value);
    [[nodiscard]] static std::optional<Date> toDate(Json::Value value);
    [[nodiscard]] static std::optional<QByteArray> toBytes(Json::Value value);

private:
    // A reader of the object under `key` (element `index` of the list under
    // `key` when index >= 0) of `parent`, which outlives it.
    JsonReader(Json::Value object, const JsonReader *parent, QLatin1StringView key,
               qsizetype index = -1)
        : m_value(object)
        , m_parent(parent)
        , m_key(key)
        , m_index(index)
    {
    }

    template <typename T, typename Decode>
    [[nodiscard]] QList<T> listInSlices(QLatin1StringView key, const Json::Value &array,
                                        Decode decode) const
    {
        std::vector<Json::Value> elements;
        elements.reserve(size_t(array.size()));
        array.forEachElement([&](Json::Value element) { elements.push_back(element); });
        std::vector<QList<T>> parts(static_cast<size_t>(Json::ParallelLists::slices()));
        Json::ParallelLists::run(qsizetype(elements.size()),
                                 [&](int slice, qsizetype first, qsizetype end) {
                                     QList<T> &records = parts[size_t(slice)];
                                     records.reserve(end - first);
                                     for (qsizetype i = first; i < end; ++i) {
                                         const Json::Value element = elements[size_t(i)];
                                         if (!element.isObject())
                                             failAt(key, i, QStringLiteral("expected an object"));
                                         records.append(decode(JsonReader(element, this, key, i)));
                                     }
                                 });
        QList<T> result;
        result.reserve(qsizetype(elements.size()));
        for (QList<T> &part : parts) {
            for (T &record : part)
                result.append(std::move(record));
            part = QList<T>();
        }
        return result;
    }

    [[noreturn]] void failAt(QLatin1StringView key, qsizetype index, const QString &message) const;

    std::shared_ptr<const Json::Document> m_document;
    Json::Value m_value;
    QString m_rootPath;
    const JsonReader *m_parent = nullptr;
    QLatin1StringView m_key;
    qsizetype m_index = -1;
};

// Decodes a record from a whole JSON text: its error names the key path.
template <typename T, typename Decode>
[[nodiscard]] Expected<T, JsonError> decodeJson(const QByteArray &bytes, Decode decode)
{
    auto parsed = Json::parseDocument(bytes);
    if (!parsed)
        return parsed.error();
    const Json::SharedStrings sharing;
    try {
        return decode(JsonReader(parsed->root()));
    } catch (const JsonDecodeError &error) {
        return error.error();
    }
}

template <typename T, typename Decode>
[[nodiscard]] Expected<T, JsonError> decodeJsonObject(const QJsonObject &object, Decode decode)
{
    const Json::SharedStrings sharing;
    try {
        return decode(JsonReader(object));
    } catch (const JsonDecodeError &error) {
        return error.error();
    }
}

namespace Json {

// Writing: each puts the value under `key`; optionals without a value put nothing.
void put(QJsonObject &object, QLatin1StringView key, const QString &value);
void put(QJsonObject &object, QLatin1StringView key, bool value);
void put(QJsonObject &object, QLatin1StringView key, qint64 value);
void put(QJsonObject &object, QLatin1StringView key, int value);
void put(QJsonObject &object, QLatin1StringView key, double value);
void put(QJsonObject &object, QLatin1StringView key, const Decimal &value);
void put(QJsonObject &object, QLatin1StringView key, const QUuid &value);
void put(QJsonObject &object, QLatin1StringView key, const Date &value);
void put(QJsonObject &object, QLatin1StringView key, const QByteArray &value);
void put(QJsonObject &object, QLatin1StringView key, const QStringList &value);
void put(QJsonObject &object, QLatin1StringView key, const QList<QUuid> &value);
void put(QJsonObject &object, QLatin1StringView key, const QMap<QString, QUuid> &value);
void put(QJsonObject &object, QLatin1StringView key, const QJsonObject &value);
void put(QJsonObject &object, QLatin1StringView key, const QJsonArray &value);

// A list of records, each through its toJson().
template <typename T> [[nodiscard]] QJsonArray array(const QList<T> &records)
{
    QJsonArray result;
    for (const T &record : records)
        result.append(record.toJson());
    return result;
}

// A record inside a record, through its toJson().
template <typename T>
requires requires(const T &record)
{
    {
        record.toJson()
        } -> std::convertible_to<QJsonObject>;
}
void put(QJsonObject &object, QLatin1StringView key, const T &record)
{
    object.insert(key, record.toJson());
}

// A list of records, each through its toJson().
template <typename T>
requires requires(const T &record)
{
    {
        record.toJson()
        } -> std::convertible_to<QJsonObject>;
}
void put(QJsonObject &object, QLatin1StringView key, const QList<T> &records)
{
    object.insert(key, array(records));
}

template <typename T>
void put(QJsonObject &object, QLatin1StringView key, const std::optional<T> &value)
{
    if (value)
        put(object, key, *value);
}

[[nodiscard]] QJsonValue decimalValue(const Decimal &value);
[[nodiscard]] QJsonValue dateValue(const Date &value);

// Records list their fields once, in `template <typename Sink> void
// writeFields(Sink &) const`, and that list feeds both sinks below: toJson()
// through ObjectSink, and the streaming TextSink behind Json::write(record).
// The list is in key order (byte order), which spares TextSink the sorting;
// any order still gives the same text.

// Puts each field into a QJsonObject.
class ObjectSink {
public:
    template <typename T> void put(QLatin1StringView key, const T &value)
    {
        Json::put(m_object, key, value);
    }
    [[nodiscard]] QJsonObject take() { return std::move(m_object); }

private:
    QJsonObject m_object;
};

template <typename T> [[nodiscard]] QJsonObject toObject(const T &record)
{
    ObjectSink sink;
    record.writeFields(sink);
    return sink.take();
}

class TextSink;

template <typename T>
concept StreamableRecord = requires(const T &record, TextSink &sink)
{
    record.writeFields(sink);
};

// Writes a record's JSON text straight from its fields, byte for byte what
// write(record.toJson()) gives (compact, every object's keys sorted the
// way QJsonObject sorts them, numbers and escapes as Qt writes them) but
// without building the QJsonObject tree, which dominates the cost of
// writing a large workspace. Field keys must be plain ASCII names.
class TextSink {
public:
    enum class Bytes {
        Kept,
        // Members "data" and "avatarData" are left out: the canonical text
        // against which changes are told, which never carries file bytes.
        LeftOut,
    };
    explicit TextSink(Bytes bytes = Bytes::Kept);

    void put(QLatin1StringView key, const QString &value);
    void put(QLatin1StringView key, bool value);
    void put(QLatin1StringView key, qint64 value);
    void put(QLatin1StringView key, int value) { put(key, qint64(value)); }
    void put(QLatin1StringView key, double value);
    void put(QLatin1StringView key, const Decimal &value);
    void put(QLatin1StringView key, const QUuid &value);
    void put(QLatin1StringView key, const Date &value);
    void put(QLatin1StringView key, const QByteArray &value);
    void put(QLatin1StringView key, const QStringList &value);
    void put(QLatin1StringView key, const QList<QUuid> &value);
    void put(QLatin1StringView key, const QMap<QString, QUuid> &value);

    template <StreamableRecord T> void put(QLatin1StringView key, const T &record)
    {
        const qsizetype begin = beginMember(key);
        writeRecord(record);
        endMember(key, begin);
    }
    template <StreamableRecord T> void put(QLatin1StringView key, const QList<T> &records)
    {
        const qsizetype begin = beginMember(key);
        m_buffer.append('[');
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i > 0)
                m_buffer.append(',');
            writeRecord(records[i]);
        }
        m_buffer.append(']');
        endMember(key, begin);
    }
    template <typename T> void put(QLatin1StringView key, const std::optional<T> &value)
    {
        if (value)
            put(key, *value);
    }

    template <StreamableRecord T> void writeRecord(const T &record)
    {
        openObject();
        record.writeFields(*this);
        closeObject();
    }

    // The text written so far (one record after writeRecord).
    [[nodiscard]] QByteArray take();
    // True when a number that JSON cannot carry (NaN, infinite) was written
    // as null, as Qt's writer does.
    [[nodiscard]] bool wroteNonFiniteNumber() const { return m_nonFinite; }

private:
    struct Member {
        QLatin1StringView key;
        qsizetype begin;
        qsizetype end;
    };
    struct Frame {
        size_t firstMember;
        qsizetype begin;
    };

    void openObject();
    void closeObject();
    // A member is written as it comes: the separator, "key": and the value.
    qsizetype beginMember(QLatin1StringView key);
    void endMember(QLatin1StringView key, qsizetype begin);
    void writeString(QStringView text);
    void writeNumber(double value);
    void writeInteger(qint64 value);
    void writeUuid(const QUuid &id);

    QByteArray m_buffer;
    QByteArray m_scratch;
    std::vector<Member> m_members;
    std::vector<Frame> m_frames;
    bool m_nonFinite = false;
    bool m_leaveOutBytes = false;
};

// The record's JSON text, equal to write(record.toJson()) but for decimals,
// which it writes with all their digits.
template <StreamableRecord T> [[nodiscard]] QByteArray write(const T &record)
{
    TextSink sink;
    sink.writeRecord(record);
    return sink.take();
}

// The record's canonical text: its JSON text without file bytes ("data",
// "avatarData"); nothing when it holds a number JSON cannot carry.
template <StreamableRecord T> [[nodiscard]] std::optional<QByteArray> canonicalText(const T &record)
{
    TextSink sink(TextSink::Bytes::LeftOut);
    sink.writeRecord(record);
    if (sink.wroteNonFiniteNumber())
        return std::nullopt;
    return sink.take();
}

} // namespace Json
