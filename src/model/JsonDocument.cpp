/*
 * Parses JSON text into a Document that keeps the text and a flat vector of nodes in document
 * order. Each node records its kind, its byte offset and length in the text, and, for a container,
 * how many values it holds and the index just past its last descendant. Parser::run reads the text
 * once, strictly by the JSON grammar, keeping an explicit stack of open containers;
 * Document::parse asks QJsonDocument only to word the error. Values are read lazily through Value,
 * which pairs the document with a node index: strings are unescaped, numbers converted and object
 * members found by scanning key nodes only when asked. fromJsonValue brings a Qt value into the
 * same form by writing it compactly and parsing that text.
 */
#include "model/JsonDocument.h"

#include "model/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <charconv>
#include <cmath>
#include <cstring>

namespace Json {

namespace {

// As deep as QJsonDocument reads.
constexpr int maxDepth = 1024;

// The four whitespace bytes of the JSON grammar; other spacing, such as a form feed between
// values, is not skipped and the text is refused.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at `p` (its first byte is
// 0x80 or above), or 0.
int utf8SequenceLength(const uchar *p, const uchar *end)
{
    const uchar c = p[0];
    int length;
    uchar low = 0x80, high = 0xbf;
    // The bounds on the second byte shut out overlong forms (E0 below A0, F0 below 90), UTF-16
    // surrogates (ED above 9F) and code points past U+10FFFF (F4 above 8F), while C0, C1 and F5
    // and above never start a sequence. Example: ED A0 80 encodes a surrogate and gives 0.
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0)
            low = 0xa0;
        else if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0)
            low = 0x90;
        else if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused rather than read past.
    if (end - p < length)
        return 0;
    if (p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    }
    return length;
}

} // namespace

// 32-bit FNV-1a over the raw bytes; the parser stores it in each key node's aux, so member lookup
// can reject most keys by hash before comparing bytes.
quint32 Document::keyHash(const char *text, qsizetype size)
{
    quint32 hash = 2166136261u;
    for (qsizetype i = 0; i < size; ++i)
        hash = (hash ^ uchar(text[i])) * 16777619u;
    return hash;
}

// Reads the text strictly by the JSON grammar; anything it does not take,
// QJsonDocument is asked about.
class Parser {
public:
    explicit Parser(Document &document)
        : m_document(document)
        , m_begin(document.m_text.constData())
        , m_end(m_begin + document.m_text.size())
    {
    }

    bool run()
    {
        // Node offsets and lengths are quint32, so a text of 2^32 - 1 bytes or more cannot be
        // indexed and is refused.
        if (m_end - m_begin >= qsizetype(0xffffffffu))
            return false;
        auto &nodes = m_document.m_nodes;
        // Capacity for a guess of one node per twelve bytes; only speed depends on it.
        nodes.reserve(size_t(m_end - m_begin) / 12 + 16);
        // Node indices of the containers not yet closed, innermost last; its size is the nesting
        // depth checked against maxDepth.
        std::vector<quint32> open;
        // A UTF-8 byte-order mark in front is passed over, as Qt passes it.
        const char *p = m_begin;
        if (m_end - p > 3 && uchar(p[0]) == 0xef && uchar(p[1]) == 0xbb && uchar(p[2]) == 0xbf)
            p += 3;
        p = skipSpace(p);
        // The top-level value must be an object or an array; a lone string, number or literal is
        // refused here.
        if (p == m_end || (*p != '{' && *p != '['))
            return false;
        // Expects a value at p.
    value:
        // The labels form the parse loop: value reads one value, afterValue counts it, steps past
        // commas and closes finished containers, and key reads a member name. Nesting therefore
        // grows the open vector, not the call stack.
        if (p == m_end)
            return false;
        switch (*p) {
        case '{':
        case '[': {
            const bool object = *p == '{';
            if (open.size() >= size_t(maxDepth))
                return false;
            const auto index = quint32(nodes.size());
            // A container's node precedes its contents; len counts its values as they finish and
            // aux is set when it closes.
            nodes.push_back({object ? Kind::Object : Kind::Array, 0, 0, offset(p), 0, 0});
            p = skipSpace(p + 1);
            if (p != m_end && *p == (object ? '}' : ']')) {
                // An empty container closes at once, so its aux is simply the next index.
                nodes[index].aux = index + 1;
                ++p;
                goto afterValue;
            }
            open.push_back(index);
            if (object)
                goto key;
            goto value;
        }
        case '"':
            p = string(p, false);
            break;
        case 't':
            p = literal(p, "true", Kind::True);
            break;
        case 'f':
            p = literal(p, "false", Kind::False);
            break;
        case 'n':
            p = literal(p, "null", Kind::Null);
            break;
        default:
            // Any other byte is read as a number, so a stray byte such as the ']' in "[1,]" fails
            // there for lack of digits.
            p = number(p);
        }
        if (!p)
            return false;
    afterValue:
        // With no container open, the top-level value is complete and only whitespace may follow
        // it.
        if (open.empty()) {
            p = skipSpace(p);
            return p == m_end;
        }
        {
            Node &container = nodes[open.back()];
            // Counted once per value, never per key, so an object's len is its number of members,
            // not of nodes.
            ++container.len;
            p = skipSpace(p);
            if (p == m_end)
                return false;
            const bool object = container.kind == Kind::Object;
            if (*p == ',') {
                p = skipSpace(p + 1);
                if (object)
                    goto key;
                goto value;
            }
            // The closing bracket must match the innermost container; closing records the index
            // past its last descendant, then counts the container as one value of its parent.
            if (*p != (object ? '}' : ']'))
                return false;
            container.aux = quint32(nodes.size());
            open.pop_back();
            ++p;
            goto afterValue;
        }
    key:
        // A member name must be a quoted string followed by a colon; the key node sits directly
        // before the first node of its value.
        if (p == m_end || *p != '"')
            return false;
        p = string(p, true);
        if (!p)
            return false;
        p = skipSpace(p);
        if (p == m_end || *p != ':')
            return false;
        p = skipSpace(p + 1);
        goto value;
    }

private:
    quint32 offset(const char *p) const { return quint32(p - m_begin); }

    const char *skipSpace(const char *p) const
    {
        while (p != m_end && isSpace(*p))
            ++p;
        return p;
    }

    const char *literal(const char *p, const char *word, Kind kind)
    {
        const auto size = qsizetype(std::strlen(word));
        // The whole word must be present; a letter after it, as in "truex", is refused later by
        // afterValue, which expects a comma or bracket.
        if (m_end - p < size || std::memcmp(p, word, size_t(size)) != 0)
            return nullptr;
        m_document.m_nodes.push_back({kind, 0, 0, offset(p), quint32(size), 0});
        return p + size;
    }

    // A string from its opening quote: well-formed UTF-8 only. A backslash
    // before a byte JSON gives no meaning stands for that byte's own
    // character, as Qt reads it ("\\x" is "x").
    const char *string(const char *p, bool isKey)
    {
        // Scans to the closing quote without decoding: the node records the raw bytes between the
        // quotes and whether any escape occurs, and Document::string decodes them only when asked.
        const char *start = ++p;
        quint8 flags = 0;
        while (true) {
            if (p == m_end)
                return nullptr;
            const auto c = uchar(*p);
            if (c == '"')
                break;
            if (c == '\\') {
                flags |= Document::escapedFlag;
                if (++p == m_end)
                    return nullptr;
                switch (*p) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    ++p;
                    break;
                case 'u':
                    // Five bytes from the 'u' itself: the 'u' and four hex digits.
                    if (m_end - p < 5)
                        return nullptr;
                    for (int i = 1; i <= 4; ++i) {
                        if (hexValue(p[i]) < 0)
                            return nullptr;
                    }
                    p += 5;
                    break;
                default:
                    ++p;
                }
            } else if (c < 0x80) {
                ++p;
            } else {
                const int length = utf8SequenceLength(reinterpret_cast<const uchar *>(p),
                                                      reinterpret_cast<const uchar *>(m_end));
                if (length == 0)
                    return nullptr;
                p += length;
            }
        }
        // A key's hash covers its raw bytes, escapes included; keyEquals therefore compares
        // escaped keys by their decoded text instead.
        const auto size = quint32(p - start);
        m_document.m_nodes.push_back({Kind::String, flags, 0, offset(start), size,
                                      isKey ? Document::keyHash(start, size) : 0});
        return p + 1;
    }

    // A number by the JSON grammar, in the range of a double (as Qt checks).
    // Qt also takes a number without digits on one side of its point ("1.",
    // ".5", "-.5e3"): it is kept as written too, so that its decimal reads
    // exactly like any other.
    const char *number(const char *p)
    {
        // Example: "-12.5e3" passes the sign, the digits 12, the fraction 5 and the exponent 3;
        // the point and the exponent each clear integralFlag, while "-125" keeps it.
        const char *start = p;
        if (*p == '-')
            ++p;
        bool digits = false;
        // A leading zero ends the integer part, so in "012" the number is "0" and afterValue then
        // fails on the '1'.
        if (p != m_end && *p == '0') {
            ++p;
            digits = true;
        } else {
            while (p != m_end && isDigit(*p)) {
                ++p;
                digits = true;
            }
        }
        quint8 flags = Document::integralFlag;
        if (p != m_end && *p == '.') {
            flags = 0;
            ++p;
            while (p != m_end && isDigit(*p)) {
                ++p;
                digits = true;
            }
        }
        // A sign or point with no digit on either side, as in "-" or "-.", is not a number.
        if (!digits)
            return nullptr;
        bool exponent = false;
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            flags = 0;
            exponent = true;
            ++p;
            if (p != m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p == m_end || !isDigit(*p))
                return nullptr;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        // Only an exponent or hundreds of digits reach beyond a double.
        if (exponent || p - start > 300) {
            double value;
            if (std::from_chars(start, p, value).ec != std::errc())
                return nullptr;
        }
        m_document.m_nodes.push_back(
            {Kind::Number, flags, 0, offset(start), quint32(p - start), 0});
        return p;
    }

    Document &m_document;
    const char *m_begin;
    const char *m_end;
};

std::optional<Document> Document::parse(const QByteArray &text, QString *error)
{
    Document document;
    // The nodes are offsets into this text, and Values read it later, so the document must hold
    // it.
    document.m_text = text;
    if (Parser(document).run())
        return document;
    // Refused: Qt's reading of the text says where and why. Its values are
    // never taken, since Qt keeps every number as a double; a text it would
    // take after all is refused as well.
    if (error) {
        QJsonParseError parseError;
        QJsonDocument::fromJson(text, &parseError);
        *error = parseError.error != QJsonParseError::NoError
                     ? QStringLiteral("malformed JSON at offset %1: %2")
                           .arg(parseError.offset)
                           .arg(parseError.errorString())
                     : QStringLiteral("malformed JSON: a form this reader does not take");
    }
    return std::nullopt;
}

namespace {

// A QJsonValue can hold an infinite or NaN double, which JSON text cannot:
// written out, it would come back as null and an optional number would read
// as absent. A text no number decoder takes stands in for it, so the reader
// refuses the value where it is.
QJsonValue withFiniteNumbers(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value
                                               : QJsonValue(QStringLiteral("non-finite number"));
    // Only doubles, arrays and objects can contain a non-finite number, so every other value is
    // returned as given and containers are rebuilt recursively.
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            if (element.isDouble() || element.isArray() || element.isObject())
                array.replace(i, withFiniteNumbers(element));
        }
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QJsonValue member = it.value();
            if (member.isDouble() || member.isArray() || member.isObject())
                it.value() = withFiniteNumbers(member);
        }
        return object;
    }
    return value;
}

} // namespace

Document Document::fromJsonValue(const QJsonValue &given)
{
    Document document;
    const QJsonValue value = withFiniteNumbers(given);
    // A value that is neither an array nor an object becomes an empty object here, as
    // QJsonValue::toObject gives for such values.
    document.m_text = value.isArray()
                          ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                          : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // The text comes from Qt's own compact writer, so the strict parser is expected to take it;
    // Q_ASSERT checks this in debug builds only.
    [[maybe_unused]] const bool parsed = Parser(document).run();
    Q_ASSERT(parsed);
    return document;
}

QString Document::string(quint32 index) const
{
    const Node &n = m_nodes[index];
    const char *text = data() + n.pos;
    // Unescaped strings decode in one call; otherwise plain runs are decoded as UTF-8 and each
    // escape appended as its character.
    if (!(n.flags & escapedFlag))
        return QString::fromUtf8(text, n.len);
    QString result;
    result.reserve(n.len);
    const char *p = text;
    const char *const end = text + n.len;
    while (p != end) {
        const char *run = p;
        while (p != end && *p != '\\')
            ++p;
        if (p != run)
            result.append(QString::fromUtf8(run, p - run));
        if (p == end)
            break;
        ++p;
        switch (*p++) {
        case 'b':
            result.append(QChar(0x8));
            break;
        case 'f':
            result.append(QChar(0xc));
            break;
        case 'n':
            result.append(QChar(0xa));
            break;
        case 'r':
            result.append(QChar(0xd));
            break;
        case 't':
            result.append(QChar(0x9));
            break;
        case 'u': {
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = char16_t((unit << 4) | hexValue(*p++));
            result.append(QChar(unit));
            break;
        }
        default: // '"', '\\', '/' and any byte JSON gives no meaning
            result.append(QLatin1Char(p[-1]));
        }
    }
    return result;
}

bool Document::keyEquals(quint32 index, QLatin1StringView key, quint32 hash) const
{
    const Node &n = m_nodes[index];
    // The stored hash of an escaped key is taken over its escapes, not its text, so only a decoded
    // comparison is reliable.
    if (n.flags & escapedFlag)
        return string(index) == key;
    // For plain keys the hash rejects most mismatches before length and bytes are compared.
    return n.aux == hash && n.len == quint32(key.size()) &&
           std::memcmp(data() + n.pos, key.data(), n.len) == 0;
}

bool Value::is(Kind kind) const
{
    // A default Value has no document; it is undefined and matches no kind.
    return m_document && m_document->node(m_index).kind == kind;
}

QByteArrayView Value::text() const
{
    const Node &n = m_document->node(m_index);
    return QByteArrayView(m_document->data() + n.pos, n.len);
}

QString Value::toString() const
{
    return isString() ? m_document->string(m_index) : QString();
}

std::optional<double> Value::toDouble() const
{
    if (!isNumber())
        return std::nullopt;
    const QByteArrayView digits = text();
    double value = 0;
    // The parser has already checked the grammar and, where needed, the range, so the result of
    // from_chars is not examined.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<qint64> Value::toInteger() const
{
    if (!isNumber())
        return std::nullopt;
    const QByteArrayView digits = text();
    // Example: "9223372036854775808" overflows qint64 in from_chars and falls to the double check,
    // which refuses it at 2^63; "1e3" and "2.0" read as 1000 and 2.
    if (m_document->node(m_index).flags & Document::integralFlag) {
        qint64 value = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (result.ec == std::errc())
            return value;
    }
    // Qt holds a whole double below 2^63 as an integer too.
    const double d = *toDouble();
    // A fraction, or a value outside [-2^63, 2^63), gives nothing rather than a truncated or
    // wrapped integer.
    if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<Decimal> Value::toDecimal() const
{
    if (!isNumber())
        return std::nullopt;
    return decimalFromText(text());
}

std::optional<QUuid> Value::toUuid() const
{
    if (!isString())
        return std::nullopt;
    const Node &n = m_document->node(m_index);
    // Unescaped text is parsed straight from the document's bytes, without building a QString.
    if (!(n.flags & Document::escapedFlag))
        return parseUuid(QByteArrayView(m_document->data() + n.pos, n.len));
    return parseUuid(toString());
}

Value Value::member(QLatin1StringView key) const
{
    if (!isObject())
        return {};
    const Node &object = m_document->node(m_index);
    const quint32 hash = Document::keyHash(key.data(), key.size());
    quint32 found = 0;
    quint32 at = m_index + 1;
    // Each key node is followed by its value, at + 1, and after(at + 1) gives the next key. Every
    // match overwrites found, so when a key appears twice the last one is read.
    for (quint32 i = 0; i < object.len; ++i) {
        if (m_document->keyEquals(at, key, hash))
            found = at + 1;
        at = m_document->after(at + 1);
    }
    // found stays 0 only when no key matched, since a value node never has index 0.
    return found ? Value(m_document, found) : Value();
}

qsizetype Value::size() const
{
    // The len counted by the parser: members for an object, elements for an array; 0 for every
    // other kind and for undefined.
    return isArray() || isObject() ? qsizetype(m_document->node(m_index).len) : 0;
}

QJsonValue Value::toJsonValue() const
{
    if (isUndefined())
        return QJsonValue(QJsonValue::Undefined);
    switch (m_document->node(m_index).kind) {
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Kind::False:
        return false;
    case Kind::True:
        return true;
    case Kind::Number: {
        // Integral numbers that fit qint64 are built from the integer, so large ones keep their
        // digits; all others go through a double.
        if (m_document->node(m_index).flags & Document::integralFlag) {
            qint64 value = 0;
            const QByteArrayView digits = text();
            if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec ==
                std::errc())
                return value;
        }
        return *toDouble();
    }
    case Kind::String:
        return toString();
    case Kind::Array: {
        QJsonArray array;
        forEachElement([&](Value element) { array.append(element.toJsonValue()); });
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        // QJsonObject::insert replaces an existing key, so a repeated key keeps only one value.
        forEachMember(
            [&](const QString &key, Value value) { object.insert(key, value.toJsonValue()); });
        return object;
    }
    }
    return {};
}

} // namespace Json
