/*
 * Converts the model's values to and from JSON: exact UUID and decimal parsing and printing,
 * parsing of whole documents, and a byte-level walker that finds the objects of a nested list
 * without building a tree. JsonReader reads typed fields out of a Json::Document, naming each
 * failure with a dotted path such as "items[2].name" and reporting it by throwing JsonDecodeError.
 * While a SharedStrings object lives on a thread, short texts read there share storage through a
 * thread-local table. While a ParallelLists object lives, long lists can be split across a small
 * thread pool, each slice with its own table. For writing, the put overloads fill a QJsonObject,
 * while TextSink appends compact JSON bytes directly and must be driven as openObject, puts,
 * closeObject, then take; closeObject puts members into key order.
 */
#include "model/Json.h"

#include <QFuture>
#include <QHash>
#include <QJsonParseError>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace Json {

// Upper-case hyphenated form without braces: the same 36 characters that writeUuid puts between
// its quotes.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// The value of a hex digit, 16 for anything else.
constexpr std::array<uchar, 128> hexDigitValues = [] {
    // Every entry starts at 16; only 0-9, a-f and A-F are then given their value, so uuidFromUnits
    // can reject anything else with a single range test.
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
    // Skips the hyphen places 8, 13, 18 and 23, so digit 0 sits at 0, digit 8 at 9, digit 12 at 14
    // and digit 31 at 35.
    for (int i = 0; i < 36; ++i) {
        if (i != 8 && i != 13 && i != 18 && i != 23)
            places[digit++] = uchar(i);
    }
    return places;
}();

} // namespace

namespace {

// Accepts only the exact 36-unit hyphenated form, with digits of either case; braces, spaces or
// any other length give nullopt. Char is the code unit type: char for byte text, char16_t for
// QString.
template <typename Char> std::optional<QUuid> uuidFromUnits(const Char *c, qsizetype size)
{
    if (size != 36)
        return std::nullopt;
    // Reads the hex digits straight into the id's 128 bits.
    if (c[8] != '-' || c[13] != '-' || c[18] != '-' || c[23] != '-')
        return std::nullopt;
    quint64 halves[2] = {0, 0};
    for (int digit = 0; digit < 32; ++digit) {
        // Made unsigned so a byte above 127, or a UTF-16 unit beyond ASCII, fails the range test
        // instead of indexing the table with a negative or oversized value.
        const auto ch = std::make_unsigned_t<Char>(c[uuidDigitPlaces[digit]]);
        const uchar value = ch < 128 ? hexDigitValues[ch] : 16;
        if (value > 15)
            return std::nullopt;
        // Digits 0-15 fill halves[0] and digits 16-31 fill halves[1], each shifted in most
        // significant first, so digits 0-7 end up in the top 32 bits of high.
        halves[digit / 16] = (halves[digit / 16] << 4) | value;
    }
    const quint64 high = halves[0];
    const quint64 low = halves[1];
    // high splits into data1 (its top 32 bits), data2 and data3; low gives the eight data4 bytes,
    // most significant first.
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), uchar(low >> 56),
                 uchar(low >> 48), uchar(low >> 40), uchar(low >> 32), uchar(low >> 24),
                 uchar(low >> 16), uchar(low >> 8), uchar(low));
}

} // namespace

std::optional<QUuid> parseUuid(const QString &text)
{
    // Reads the QString's UTF-16 units in place, so no Latin-1 or UTF-8 copy is made.
    return uuidFromUnits(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

std::optional<QUuid> parseUuid(QByteArrayView text)
{
    return uuidFromUnits(text.data(), text.size());
}

// Parses number text exactly into a 128-bit coefficient and a count of decimal places, never
// through a double. Gives nullopt when there are no digits, trailing text, 128-bit overflow, or
// significant digits beyond Decimal::maxScale. Example "1.2300e1": coefficient 123 at scale 2, the
// two trailing zeros stay pending and are dropped, and exponent 1 gives scale 1, that is 12.3.
std::optional<Decimal> decimalFromText(QByteArrayView text)
{
    using i128 = __int128;
    const char *p = text.data();
    const char *const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    i128 coefficient = 0;
    long scale = 0;
    // Fraction zeros not yet taken into the coefficient: trailing ones never are.
    long pendingZeros = 0;
    bool inFraction = false;
    // Counts every digit read, zeros included, so "0" and "0.000" parse while "." or "-" alone do
    // not.
    int digits = 0;
    // Multiplies in the held-back zeros, then the digit, and returns false on any 128-bit
    // overflow. Example: coefficient 12, zeros 2, digit 5 gives 12005.
    const auto take = [&coefficient](int digit, long zeros) {
        for (long i = 0; i < zeros; ++i) {
            if (__builtin_mul_overflow(coefficient, 10, &coefficient))
                return false;
        }
        return !__builtin_mul_overflow(coefficient, 10, &coefficient) &&
               !__builtin_add_overflow(coefficient, digit, &coefficient);
    };
    for (; p != end; ++p) {
        const char c = *p;
        // A second '.' is not special here: it fails the digit test, ends the digits, and then
        // fails the exponent check below.
        if (c == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        ++digits;
        const int digit = c - '0';
        if (!inFraction) {
            // Leading integer zeros are skipped, so "007" gives coefficient 7 and long zero runs
            // cannot overflow.
            if (coefficient == 0 && digit == 0)
                continue;
            if (!take(digit, 0))
                return std::nullopt;
        } else if (digit == 0) {
            ++pendingZeros;
        } else {
            // For "0.005" two zeros are pending when the 5 arrives, so scale becomes 3 with
            // coefficient 5.
            if (coefficient == 0) {
                // Leading fraction zeros only move the scale.
                scale += pendingZeros + 1;
                coefficient = digit;
            } else {
                // Interior fraction zeros do count: in "1.05" the pending zero is multiplied in
                // with the 5, giving 105 at scale 2.
                if (!take(digit, pendingZeros))
                    return std::nullopt;
                scale += pendingZeros + 1;
            }
            pendingZeros = 0;
        }
    }
    if (digits == 0)
        return std::nullopt;
    long exponent = 0;
    // Anything after the digits must be an exponent that runs to the end of the text; any other
    // trailing character gives nullopt.
    if (p != end) {
        if (*p != 'e' && *p != 'E')
            return std::nullopt;
        ++p;
        bool exponentNegative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            exponentNegative = *p == '-';
            ++p;
        }
        // An 'e' or a sign with no digits after it is refused.
        if (p == end)
            return std::nullopt;
        for (; p != end; ++p) {
            if (*p < '0' || *p > '9')
                return std::nullopt;
            // Beyond this no coefficient reaches; zero stays zero.
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
        }
        if (exponentNegative)
            exponent = -exponent;
    }
    // Zero returns Decimal() before the exponent is applied, whatever the sign, so "0e99999"
    // cannot overflow.
    if (coefficient == 0)
        return Decimal();
    // "12e3" has scale 0 and exponent 3, so finalScale is -3 and the coefficient becomes 12000 at
    // scale 0; "12e-3" gives scale 3, which is 0.012.
    long finalScale = scale - exponent;
    if (finalScale < 0) {
        for (long i = 0; i < -finalScale; ++i) {
            if (__builtin_mul_overflow(coefficient, 10, &coefficient))
                return std::nullopt;
        }
        finalScale = 0;
    }
    // Trailing zeros past maxScale are divided away rather than refused; only significant digits
    // past maxScale put the value out of range.
    while (finalScale > Decimal::maxScale && coefficient % 10 == 0) {
        coefficient /= 10;
        --finalScale;
    }
    if (finalScale > Decimal::maxScale)
        return std::nullopt;
    return Decimal::fromCoefficient(negative ? -coefficient : coefficient, int(finalScale));
}

// Prints the normalized value as plain digits, never in exponent form. Coefficient -1205 at scale
// 2 gives "-12.05", and 5 at scale 3 gives "0.005".
QByteArray decimalText(const Decimal &value)
{
    const Decimal n = value.normalized();
    // Negating as -(c + 1) + 1 in unsigned arithmetic keeps the most negative 128-bit coefficient
    // from overflowing.
    const auto magnitude = [](__int128 c) {
        return c < 0 ? (unsigned __int128)(-(c + 1)) + 1 : (unsigned __int128)c;
    }(n.coefficient());
    // A 128-bit magnitude has at most 39 decimal digits, so 48 places are enough.
    char digits[48];
    int count = 0;
    auto rest = magnitude;
    // Digits are collected least significant first; the do-while writes a single '0' for a zero
    // coefficient.
    do {
        digits[count++] = char('0' + int(rest % 10));
        rest /= 10;
    } while (rest > 0);
    QByteArray text;
    text.reserve(count + n.scale() + 3);
    if (n.coefficient() < 0)
        text.append('-');
    const int scale = n.scale();
    // When every digit belongs to the fraction, "0." and the missing leading zeros come first.
    if (count <= scale) {
        text.append("0.");
        text.append(QByteArray(scale - count, '0'));
        for (int i = count - 1; i >= 0; --i)
            text.append(digits[i]);
        return text;
    }
    for (int i = count - 1; i >= 0; --i) {
        text.append(digits[i]);
        // The point follows the digit whose index equals scale, so exactly scale digits come after
        // it.
        if (i == scale && scale > 0)
            text.append('.');
    }
    return text;
}

// Compact output, with no spaces or line breaks.
QByteArray write(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray write(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Errors carry an empty path for the caller to fill in. Valid JSON whose top level is an array is
// refused as well.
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

// Same checks as parseObject, but keeps the parsed Json::Document and moves it out of the optional
// result.
Expected<Document, JsonError> parseDocument(const QByteArray &bytes)
{
    QString error;
    auto document = Document::parse(bytes, &error);
    if (!document)
        return JsonError{QString(), error};
    if (!document->root().isObject())
        return JsonError{QString(), QStringLiteral("expected a JSON object")};
    return std::move(*document);
}

namespace {

// The texts shared on this thread; null while no SharedStrings lives here.
struct SharedTable {
    // Short texts already seen, looked up by their content.
    QSet<QString> texts;
    // The same texts by the bytes they were read from.
    QHash<QByteArray, QString> byBytes;
};
// Points at the table of the outermost SharedStrings on this thread; nested ones reuse it.
thread_local SharedTable *sharedTexts = nullptr;
// Longer texts (notes, remarks) rarely repeat: they are kept as read.
constexpr qsizetype longestSharedText = 64;

// The four whitespace characters JSON allows between tokens.
bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A small walker over the structure of a JSON text; each step answers the
// position after what it passed, or -1 when the text is not as expected.
struct StructureWalker {
    const char *data;
    qsizetype size;

    // Returns size when only spaces remain, which callers treat as the end of the text.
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
            // A backslash skips the byte after it, so an escaped quote does not end the string; a
            // lone trailing backslash gives -1.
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
        // Containers are matched by depth alone, with braces and brackets counting alike. Strings
        // are skipped whole, so brackets inside them do not count.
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
        // Scalars are not checked: any run of bytes up to a delimiter counts, since the walker
        // only locates values.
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
        // An empty object has no key to find.
        if (at < size && data[at] == '}')
            return -1;
        while (at < size) {
            bool escaped = false;
            const qsizetype keyEnd = skipString(at, &escaped);
            // Keys are compared by their raw bytes, which for an escaped key differ from its text,
            // so such objects are refused.
            if (keyEnd < 0 || escaped)
                return -1;
            const bool matches = QByteArrayView(data + at + 1, keyEnd - at - 2) == key;
            at = skipSpace(keyEnd);
            if (at >= size || data[at] != ':')
                return -1;
            at = skipSpace(at + 1);
            // The walk continues after a match so that a repeated key can still be detected.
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

// Finds byte offsets without building a tree. Starting at the top-level object, it follows keys
// one level at a time, and the value reached must be a list of objects. Example: keys "a","b" on
// {"a":{"b":[{},{}]}} give open at the '[', two element ranges from each '{' to just past its '}',
// and close at the ']'. A non-object element or any structural surprise gives nullopt.
std::optional<ListLayout> findObjectList(const QByteArray &text, const QList<QByteArrayView> &keys)
{
    const StructureWalker walker{text.constData(), text.size()};
    qsizetype at = walker.skipSpace(0);
    for (const QByteArrayView key : keys) {
        at = walker.valueOf(at, key);
        if (at < 0)
            return std::nullopt;
    }
    // With an empty key list the top-level value itself must be the list.
    if (at >= text.size() || text.at(at) != '[')
        return std::nullopt;
    ListLayout layout;
    layout.open = at;
    at = walker.skipSpace(at + 1);
    // An empty list has no element ranges, only open and close.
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

// Only the outermost instance on a thread creates and owns the table, so sharing lasts as long as
// that instance.
SharedStrings::SharedStrings()
{
    if (!sharedTexts) {
        sharedTexts = new SharedTable;
        m_owner = true;
    }
}

// Freeing the table drops the texts it held; QStrings already handed out keep their own implicit
// shares.
SharedStrings::~SharedStrings()
{
    if (m_owner) {
        delete sharedTexts;
        sharedTexts = nullptr;
    }
}

// Returns an equal text held from earlier, so repeats share one buffer; a first sighting is stored
// and returned as is. Without a live SharedStrings, or over 64 characters, the text passes through
// untouched.
QString SharedStrings::shared(QString text)
{
    if (!sharedTexts || text.size() > longestSharedText)
        return text;
    const auto found = sharedTexts->texts.constFind(text);
    if (found != sharedTexts->texts.cend())
        return *found;
    sharedTexts->texts.insert(text);
    return text;
}

// Escaped strings go through the QString path, because their raw bytes differ from their text.
QString SharedStrings::shared(Value value)
{
    const QByteArrayView raw = value.text();
    if (!sharedTexts || raw.size() > longestSharedText ||
        (value.document()->node(value.index()).flags & Document::escapedFlag))
        return shared(value.toString());
    // Looked up by the bytes read, so a repeated text is not converted again.
    const QByteArray key = QByteArray::fromRawData(raw.data(), raw.size());
    const auto found = sharedTexts->byBytes.constFind(key);
    if (found != sharedTexts->byBytes.cend())
        return *found;
    QString text = value.toString();
    // The stored key is a real copy, since the lookup key only borrows the document's bytes.
    sharedTexts->byBytes.insert(QByteArray(raw.data(), raw.size()), text);
    return text;
}

namespace {

// Long lists are read in parallel on this thread while set.
thread_local bool readingInParallel = false;
// A list shorter than this is read in one piece.
constexpr qsizetype elementsReadApart = 512;

// The helpers that read the records of a long list side by side.
QThreadPool *recordReaders()
{
    // Built once, thread-safely, on first use, with the ideal thread count clamped to between 1
    // and 4.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
        return p;
    }();
    return pool;
}

} // namespace

// Only the outermost instance on a thread turns parallel reading on and later off, just as
// SharedStrings does with its table.
ParallelLists::ParallelLists()
{
    if (!readingInParallel) {
        readingInParallel = true;
        m_owner = true;
    }
}

ParallelLists::~ParallelLists()
{
    if (m_owner)
        readingInParallel = false;
}

// True only inside a ParallelLists scope, for at least 512 elements, and only when the pool has
// more than one thread; on a machine with one ideal thread it is always false.
bool ParallelLists::applies(qsizetype count)
{
    return readingInParallel && count >= elementsReadApart && slices() > 1;
}

int ParallelLists::slices()
{
    return recordReaders()->maxThreadCount();
}

// Splits [0, count) into slices() contiguous ranges, reads slice 0 on the calling thread and the
// others on the pool, waits for all of them, then rethrows the decode error of the lowest-numbered
// failing slice. With count 1000 and 4 slices the ranges are 0-250, 250-500, 500-750 and 750-1000.
void ParallelLists::run(qsizetype count, const std::function<void(int, qsizetype, qsizetype)> &read)
{
    const int sliceCount = slices();
    // One slot per slice, so each thread writes only its own entry and no lock is needed.
    std::vector<std::optional<JsonError>> errors(static_cast<size_t>(sliceCount));
    std::atomic<bool> failed = false;
    const auto readSlice = [&](int slice) {
        // Once any slice failed, the later ones need not finish: only the
        // earliest failure is reported, and an earlier slice runs to its end.
        const SharedStrings sharing;
        try {
            read(slice, count * slice / sliceCount, count * (slice + 1) / sliceCount);
        } catch (const JsonDecodeError &error) {
            errors[size_t(slice)] = error.error();
            failed = true;
        }
    };
    QList<QFuture<void>> helpers;
    for (int slice = 1; slice < sliceCount; ++slice)
        helpers.append(QtConcurrent::run(recordReaders(), readSlice, slice));
    // The caller reads slice 0 itself rather than idling while it waits.
    readSlice(0);
    // Every helper is waited for, even after a failure, because they use errors, failed and read
    // by reference.
    for (QFuture<void> &helper : helpers)
        helper.waitForFinished();
    if (failed) {
        // Slots are scanned from slice 0 upward, so the error from the earliest range in the list
        // wins.
        for (const auto &error : errors) {
            if (error)
                throw JsonDecodeError(*error);
        }
    }
}

// Each put stores its value as the matching QJsonValue; the overloads below convert model types
// first.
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
// Decimal goes through decimalValue, unlike TextSink, which prints decimalText.
void put(QJsonObject &object, QLatin1StringView key, const Decimal &value)
{
    object.insert(key, decimalValue(value));
}
void put(QJsonObject &object, QLatin1StringView key, const QUuid &value)
{
    // Identifiers are stored as upper-case text without braces.
    object.insert(key, uuidText(value));
}
// A date is stored as its seconds since the reference date.
void put(QJsonObject &object, QLatin1StringView key, const Date &value)
{
    object.insert(key, dateValue(value));
}
// Bytes are stored as base64 text.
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
// A name-to-identifier map becomes a nested object whose values are identifier texts.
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

// Stored as a JSON number made from Decimal::toJsonNumber.
QJsonValue decimalValue(const Decimal &value)
{
    return QJsonValue(value.toJsonNumber());
}

QJsonValue dateValue(const Date &value)
{
    return QJsonValue(value.secondsSinceReferenceDate());
}

} // namespace Json

// Builds a Json::Document from the Qt object and holds it through a shared pointer; path is the
// prefix of every error path this reader reports.
JsonReader::JsonReader(const QJsonObject &object, QString path)
    : m_document(std::make_shared<const Json::Document>(Json::Document::fromJsonValue(object)))
    , m_value(m_document->root())
    , m_rootPath(std::move(path))
{
}

QJsonObject JsonReader::object() const
{
    return m_value.toJsonValue().toObject();
}

// Built on demand by walking up the parent readers: a child adds its key to its parent's path,
// plus "[index]" when it stands for a list element. Under an empty root, key items with index 2
// gives "items[2]".
QString JsonReader::path() const
{
    if (!m_parent)
        return m_rootPath;
    QString result = m_parent->pathOf(m_key);
    if (m_index >= 0)
        result += QLatin1Char('[') + QString::number(m_index) + QLatin1Char(']');
    return result;
}

// Joins with '.', except under an empty base, where the key stands alone.
QString JsonReader::pathOf(QLatin1StringView key) const
{
    const QString base = path();
    return base.isEmpty() ? QString(key) : base + QLatin1Char('.') + key;
}

bool JsonReader::has(QLatin1StringView key) const
{
    return !value(key).isAbsent();
}

// Always throws, so callers may treat any code after a fail call as reached only on success.
void JsonReader::fail(QLatin1StringView key, const QString &message) const
{
    throw JsonDecodeError({pathOf(key), message});
}

// Names a list element as key[index], with the index counting from zero.
void JsonReader::failAt(QLatin1StringView key, qsizetype index, const QString &message) const
{
    throw JsonDecodeError(
        {pathOf(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']'), message});
}

Json::Value JsonReader::required(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    // Missing and null fail separately, so the message says which of the two occurred.
    if (found.isUndefined())
        fail(key, QStringLiteral("missing"));
    if (found.isNull())
        fail(key, QStringLiteral("null where a value is required"));
    return found;
}

Json::Value JsonReader::requiredObjectValue(QLatin1StringView key) const
{
    const Json::Value found = required(key);
    if (!found.isObject())
        fail(key, QStringLiteral("expected an object"));
    return found;
}

Json::Value JsonReader::requiredArrayValue(QLatin1StringView key) const
{
    const Json::Value found = required(key);
    if (!found.isArray())
        fail(key, QStringLiteral("expected a list"));
    return found;
}

QJsonValue JsonReader::requiredValue(QLatin1StringView key) const
{
    return required(key).toJsonValue();
}

QJsonObject JsonReader::requiredObject(QLatin1StringView key) const
{
    return requiredObjectValue(key).toJsonValue().toObject();
}

QJsonArray JsonReader::requiredArray(QLatin1StringView key) const
{
    return requiredArrayValue(key).toJsonValue().toArray();
}

std::optional<Decimal> JsonReader::toDecimal(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // A whole number within a double's exact range is that number; others
    // through their shortest round-trip text, all a double can tell.
    const double d = value.toDouble();
    // 9007199254740992 is 2^53: 42.0 becomes Decimal(42) exactly, while 0.1 goes through
    // fromJsonNumber.
    if (std::fabs(d) <= 9007199254740992.0 && std::trunc(d) == d)
        return Decimal(static_cast<long long>(d));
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
    // 9.2e18 is just below 2^63, so the cast to qint64 cannot overflow.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

namespace {

// Rejects NaN, infinities and magnitudes beyond Json::maxDateMagnitude before a Date is built.
std::optional<Date> dateOfNumber(double d)
{
    if (!std::isfinite(d) || std::fabs(d) > Json::maxDateMagnitude)
        return std::nullopt;
    return Date(d);
}

// Only padded base64, with a length that is a multiple of four and no line breaks, is accepted,
// and any invalid character stops decoding; a 6-character text is refused before decoding starts.
std::optional<QByteArray> bytesOfBase64(QByteArrayView text)
{
    if (text.size() % 4 != 0 || text.contains('\n') || text.contains('\r'))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), text.size()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

std::optional<Date> JsonReader::toDate(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return dateOfNumber(value.toDouble());
}

std::optional<QByteArray> JsonReader::toBytes(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Characters outside Latin-1 turn into '?' here, which then fails base64 decoding.
    return bytesOfBase64(value.toString().toLatin1());
}

std::optional<Decimal> JsonReader::toDecimal(Json::Value value)
{
    return value.toDecimal();
}

std::optional<qint64> JsonReader::toInteger(Json::Value value)
{
    return value.toInteger();
}

std::optional<Date> JsonReader::toDate(Json::Value value)
{
    const auto number = value.toDouble();
    return number ? dateOfNumber(*number) : std::nullopt;
}

// Unescaped strings are decoded straight from the document's bytes without building a QString;
// escaped ones need their decoded text first.
std::optional<QByteArray> JsonReader::toBytes(Json::Value value)
{
    if (!value.isString())
        return std::nullopt;
    const Json::Node &node = value.document()->node(value.index());
    if (node.flags & Json::Document::escapedFlag)
        return bytesOfBase64(value.toString().toLatin1());
    return bytesOfBase64(value.text());
}

// Each typed read converts the one value found under its key; required
// reads fail on a missing or null value first, optional ones give nothing.
namespace {

// Returned through SharedStrings, so repeated short texts share storage while a sharing scope is
// live.
QString stringOf(const JsonReader &reader, QLatin1StringView key, Json::Value value)
{
    if (!value.isString())
        reader.fail(key, QStringLiteral("expected text"));
    return Json::SharedStrings::shared(value);
}

bool booleanOf(const JsonReader &reader, QLatin1StringView key, Json::Value value)
{
    if (!value.isBool())
        reader.fail(key, QStringLiteral("expected true or false"));
    return value.toBool();
}

// fail throws, so *result is read only when the conversion succeeded; the same holds for each
// helper here.
qint64 integerOf(const JsonReader &reader, QLatin1StringView key, Json::Value value)
{
    const auto result = value.toInteger();
    if (!result)
        reader.fail(key, QStringLiteral("expected a whole number within 64 bits"));
    return *result;
}

double numberOf(const JsonReader &reader, QLatin1StringView key, Json::Value value)
{
    const auto result = value.toDouble();
    if (!result)
        reader.fail(key, QStringLiteral("expected a number"));
    return *result;
}

Decimal decimalOf(const JsonReader &reader, QLatin1StringView key, Json::Value value)
{
    const auto result = value.toDecimal();
    if (!result)
        reader.fail(key, QStringLiteral("expected a decimal number in range"));
    return *result;
}

QUuid uuidOf(const JsonReader &reader, QLatin1StringView key, Json::Value value)
{
    if (!value.isString())
        reader.fail(key, QStringLiteral("expected an identifier"));
    const auto id = value.toUuid();
    if (!id)
        reader.fail(key, QStringLiteral("not a valid identifier"));
    return *id;
}

Date dateOf(const JsonReader &reader, QLatin1StringView key, Json::Value value)
{
    const auto result = JsonReader::toDate(value);
    if (!result)
        reader.fail(key, QStringLiteral("expected a date in range"));
    return *result;
}

QByteArray bytesOf(const JsonReader &reader, QLatin1StringView key, Json::Value value)
{
    const auto result = JsonReader::toBytes(value);
    if (!result)
        reader.fail(key, QStringLiteral("expected base64 data"));
    return *result;
}

} // namespace

// required reports missing or null first; stringOf then reports a wrong type.
QString JsonReader::string(QLatin1StringView key) const
{
    return stringOf(*this, key, required(key));
}

// Only absence gives nullopt; a value that is present but of the wrong type still fails.
std::optional<QString> JsonReader::optString(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    return found.isAbsent() ? std::nullopt : std::optional(stringOf(*this, key, found));
}

bool JsonReader::boolean(QLatin1StringView key) const
{
    return booleanOf(*this, key, required(key));
}

std::optional<bool> JsonReader::optBoolean(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    return found.isAbsent() ? std::nullopt : std::optional(booleanOf(*this, key, found));
}

qint64 JsonReader::integer(QLatin1StringView key) const
{
    return integerOf(*this, key, required(key));
}

std::optional<qint64> JsonReader::optInteger(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    return found.isAbsent() ? std::nullopt : std::optional(integerOf(*this, key, found));
}

double JsonReader::number(QLatin1StringView key) const
{
    return numberOf(*this, key, required(key));
}

std::optional<double> JsonReader::optNumber(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    return found.isAbsent() ? std::nullopt : std::optional(numberOf(*this, key, found));
}

Decimal JsonReader::decimal(QLatin1StringView key) const
{
    return decimalOf(*this, key, required(key));
}

std::optional<Decimal> JsonReader::optDecimal(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    return found.isAbsent() ? std::nullopt : std::optional(decimalOf(*this, key, found));
}

QUuid JsonReader::uuid(QLatin1StringView key) const
{
    return uuidOf(*this, key, required(key));
}

std::optional<QUuid> JsonReader::optUuid(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    return found.isAbsent() ? std::nullopt : std::optional(uuidOf(*this, key, found));
}

Date JsonReader::date(QLatin1StringView key) const
{
    return dateOf(*this, key, required(key));
}

std::optional<Date> JsonReader::optDate(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    return found.isAbsent() ? std::nullopt : std::optional(dateOf(*this, key, found));
}

QByteArray JsonReader::bytes(QLatin1StringView key) const
{
    return bytesOf(*this, key, required(key));
}

std::optional<QByteArray> JsonReader::optBytes(QLatin1StringView key) const
{
    const Json::Value found = value(key);
    return found.isAbsent() ? std::nullopt : std::optional(bytesOf(*this, key, found));
}

// Each element must be text, and the first bad one fails with the path key[i]. Unlike single
// strings, elements are not passed through SharedStrings.
QStringList JsonReader::stringList(QLatin1StringView key) const
{
    const Json::Value array = requiredArrayValue(key);
    QStringList result;
    result.reserve(array.size());
    qsizetype i = 0;
    array.forEachElement([&](Json::Value element) {
        if (!element.isString())
            failAt(key, i, QStringLiteral("expected text"));
        result.append(element.toString());
        ++i;
    });
    return result;
}

// A present value is read exactly as stringList would read it, failures included.
std::optional<QStringList> JsonReader::optStringList(QLatin1StringView key) const
{
    return has(key) ? std::optional(stringList(key)) : std::nullopt;
}

// Ids are checked in list order; the index in the error path counts from zero.
QList<QUuid> JsonReader::uuidList(QLatin1StringView key) const
{
    const Json::Value array = requiredArrayValue(key);
    QList<QUuid> result;
    result.reserve(array.size());
    qsizetype i = 0;
    array.forEachElement([&](Json::Value element) {
        const auto id = element.toUuid();
        if (!id)
            failAt(key, i, QStringLiteral("not a valid identifier"));
        result.append(*id);
        ++i;
    });
    return result;
}

std::optional<QList<QUuid>> JsonReader::optUuidList(QLatin1StringView key) const
{
    return has(key) ? std::optional(uuidList(key)) : std::nullopt;
}

namespace {

// The members of an object by key, the last of a repeated key winning, and
// each converted; the failure named is that of the first key in key order,
// as a Qt JSON object would visit them.
template <typename V, typename Convert>
QMap<QString, V> convertedMembers(const JsonReader &reader, QLatin1StringView key,
                                  Json::Value object, Convert convert, const QString &message)
{
    QMap<QString, Json::Value> members;
    // Collecting into a QMap first applies the last-wins rule and sorts the keys before any
    // conversion, which fixes which failure is reported.
    object.forEachMember([&](const QString &name, Json::Value value) { members[name] = value; });
    QMap<QString, V> result;
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const std::optional<V> converted = convert(it.value());
        if (!converted)
            throw JsonDecodeError({reader.pathOf(key) + QLatin1Char('.') + it.key(), message});
        // Keys arrive sorted, so inserting at the end is cheap.
        result.insert(result.cend(), it.key(), *converted);
    }
    return result;
}

} // namespace

QMap<QString, QUuid> JsonReader::uuidMap(QLatin1StringView key) const
{
    return convertedMembers<QUuid>(
        *this, key, requiredObjectValue(key), [](Json::Value value) { return value.toUuid(); },
        QStringLiteral("not a valid identifier"));
}

std::optional<QMap<QString, QUuid>> JsonReader::optUuidMap(QLatin1StringView key) const
{
    return has(key) ? std::optional(uuidMap(key)) : std::nullopt;
}

QMap<QString, Decimal> JsonReader::decimalMap(QLatin1StringView key) const
{
    return convertedMembers<Decimal>(
        *this, key, requiredObjectValue(key), [](Json::Value value) { return value.toDecimal(); },
        QStringLiteral("expected a decimal number in range"));
}

namespace Json {

namespace {

constexpr char lowerHex[] = "0123456789abcdef";
constexpr char upperHex[] = "0123456789ABCDEF";

// Plain byte order of the keys, used to put an object's members in order.
bool keyLess(QLatin1StringView a, QLatin1StringView b)
{
    return std::string_view(a.data(), size_t(a.size())) <
           std::string_view(b.data(), size_t(b.size()));
}

} // namespace

// With Bytes::LeftOut, byte arrays under the keys data and avatarData are skipped entirely. 4096
// bytes are reserved up front.
TextSink::TextSink(Bytes bytes)
    : m_leaveOutBytes(bytes == Bytes::LeftOut)
{
    m_buffer.reserve(4096);
}

// Moves the text out and leaves the buffer empty; call it only after every openObject has had its
// closeObject.
QByteArray TextSink::take()
{
    return std::move(m_buffer);
}

// Remembers where this object's members start in m_members and where its '{' sits in m_buffer; a
// nested object pushes another frame.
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
    // Members written b then a are sorted to a, b, and the text after the '{' is rebuilt from
    // their byte ranges, with commas in between.
    if (!std::is_sorted(first, m_members.end(), memberLess)) {
        std::sort(first, m_members.end(), memberLess);
        // One byte more than the rebuilt members need, since the '{' is not copied. The rebuilt
        // text has the same length as the old one, so offsets already recorded for enclosing
        // members stay correct.
        m_scratch.resize(m_buffer.size() - frame.begin);
        char *out = m_scratch.data();
        const char *text = m_buffer.constData();
        for (auto it = first; it != m_members.end(); ++it) {
            if (it != first)
                *out++ = ',';
            out = std::copy(text + it->begin, text + it->end, out);
        }
        // Keeps everything up to and including this object's '{'.
        m_buffer.resize(frame.begin + 1);
        m_buffer.append(m_scratch.constData(), out - m_scratch.constData());
    }
    m_buffer.append('}');
    // Drops this object's members, so the enclosing frame again sees only its own.
    m_members.erase(first, m_members.end());
}

// A comma goes before every member but the first of the innermost object. The returned offset is
// the key's opening quote, after that comma, so reordering moves members without their commas.
// Keys are copied unescaped and must need no escaping.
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

// Call after the value is written, with the key and offset that beginMember used.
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
            // A valid pair becomes one four-byte UTF-8 sequence and also consumes the low
            // surrogate.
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
    // Cuts the buffer back to the bytes actually written.
    m_buffer.resize(out - m_buffer.constData());
}

// QJsonValue keeps a whole double that fits in 64 bits as an integer, which
// the writer prints without exponent; asking QJsonValue keeps that rule
// exactly Qt's own.
void TextSink::writeNumber(double value)
{
    if (!std::isfinite(value)) {
        // Non-finite numbers are written as null and recorded in m_nonFinite.
        m_nonFinite = true;
        m_buffer.append("null");
        return;
    }
    // Whole numbers of a double's exact range are stored as integers on every
    // Qt version; they are the common case (dates, round amounts) and are
    // printed here without the detour.
    if (std::fabs(value) <= 9007199254740992.0 && std::trunc(value) == value) {
        // 1.0 is written "1", and -0.0 is written "0".
        writeInteger(static_cast<qint64>(value));
        return;
    }
    const QVariant stored = QJsonValue(value).toVariant();
    if (stored.typeId() == QMetaType::LongLong)
        writeInteger(stored.toLongLong());
    else
        m_buffer.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

// A qint64 needs at most 20 characters, well within the 24-byte buffer.
void TextSink::writeInteger(qint64 value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    m_buffer.append(digits, result.ptr - digits);
}

// Writes the quoted 36-character upper-case form directly, 38 bytes in all, matching uuidText.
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
    // The first two data4 bytes form the fourth group; the other six form the last group.
    hex((quint64(id.data4[0]) << 8) | id.data4[1], 4);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        hex(id.data4[i], 2);
    *out++ = '"';
}

// Each put writes its value between beginMember and endMember, so closeObject can reorder it.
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

// Decimals are printed exactly through decimalText; NaN becomes null and is recorded.
void TextSink::put(QLatin1StringView key, const Decimal &value)
{
    const qsizetype begin = beginMember(key);
    if (value.isNaN()) {
        m_nonFinite = true;
        m_buffer.append("null");
    } else {
        m_buffer.append(decimalText(value));
    }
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
    // When bytes are left out, nothing is written, not even the key.
    if (m_leaveOutBytes && (key == "data"_L1 || key == "avatarData"_L1))
        return;
    const qsizetype begin = beginMember(key);
    m_buffer.append('"');
    m_buffer.append(value.toBase64());
    m_buffer.append('"');
    endMember(key, begin);
}

// List elements keep their order, separated by commas.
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
        // Map keys are escaped like any other text, unlike member keys.
        writeString(it.key());
        m_buffer.append(':');
        writeUuid(it.value());
    }
    m_buffer.append('}');
    endMember(key, begin);
}

} // namespace Json
