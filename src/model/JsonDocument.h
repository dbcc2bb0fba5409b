#pragma once

#include "model/Date.h"
#include "model/Decimal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

// A JSON text read once into a flat list of nodes that point back into the
// text. Records are read straight from it: a number keeps its digits, so a
// decimal reads back exactly, and texts are converted only when a record
// asks for them. It accepts the texts QJsonDocument accepts, its lenient
// forms (".5", "1.", "\x", a byte-order mark) included, and a refused text
// gets Qt's own error; no number ever passes through a double on the way.

namespace Json {

enum class Kind : quint8 { Null, False, True, Number, String, Array, Object };

struct Node {
    Kind kind = Kind::Null;
    quint8 flags = 0;
    quint16 unused = 0;
    // Strings: the first byte after the quote; numbers: the first byte;
    // containers: the opening bracket.
    quint32 pos = 0;
    // Strings and numbers: the length of their text; containers: how many
    // elements or members they hold.
    quint32 len = 0;
    // Containers: the index of the node after everything they hold;
    // object keys: the hash of the key's text.
    quint32 aux = 0;
};

class Document;

// One value of a document, or no value (a missing key). A view: the
// document must outlive it.
class Value {
public:
    Value() = default;
    Value(const Document *document, quint32 index)
        : m_document(document)
        , m_index(index)
    {
    }

    [[nodiscard]] bool isUndefined() const { return !m_document; }
    [[nodiscard]] bool isNull() const { return is(Kind::Null); }
    // Missing or null.
    [[nodiscard]] bool isAbsent() const { return isUndefined() || isNull(); }
    [[nodiscard]] bool isString() const { return is(Kind::String); }
    [[nodiscard]] bool isNumber() const { return is(Kind::Number); }
    [[nodiscard]] bool isBool() const { return is(Kind::True) || is(Kind::False); }
    [[nodiscard]] bool isObject() const { return is(Kind::Object); }
    [[nodiscard]] bool isArray() const { return is(Kind::Array); }

    [[nodiscard]] bool toBool() const { return is(Kind::True); }
    [[nodiscard]] QString toString() const;
    // The number as Qt reads it (exact for integers within 64 bits).
    [[nodiscard]] std::optional<double> toDouble() const;
    // A whole number within 64 bits (written as such, or as a number whose
    // value is whole: 12.0, 1e3).
    [[nodiscard]] std::optional<qint64> toInteger() const;
    // The number's exact decimal value; nothing when it cannot be held
    // exactly (beyond the coefficient, more than Decimal::maxScale places).
    [[nodiscard]] std::optional<Decimal> toDecimal() const;
    [[nodiscard]] std::optional<QUuid> toUuid() const;
    // The raw text of a string without escapes, or of a number.
    [[nodiscard]] QByteArrayView text() const;

    // Objects: the value under `key` (the last one when a key repeats).
    [[nodiscard]] Value member(QLatin1StringView key) const;
    // Containers: how many elements or members.
    [[nodiscard]] qsizetype size() const;

    // Iterates an array's elements.
    template <typename F> void forEachElement(F f) const;
    // Iterates an object's members in text order: f(key, value).
    template <typename F> void forEachMember(F f) const;

    // The value as a Qt JSON value (numbers as Qt holds them).
    [[nodiscard]] QJsonValue toJsonValue() const;

    [[nodiscard]] const Document *document() const { return m_document; }
    [[nodiscard]] quint32 index() const { return m_index; }

private:
    [[nodiscard]] bool is(Kind kind) const;

    const Document *m_document = nullptr;
    quint32 m_index = 0;
};

class Document {
public:
    // The whole text, which must be one JSON object or list; a text Qt
    // refuses gives Qt's error text ("malformed JSON at offset ...").
    [[nodiscard]] static std::optional<Document> parse(const QByteArray &text,
                                                       QString *error = nullptr);
    // A document holding the text Qt writes for `value`.
    [[nodiscard]] static Document fromJsonValue(const QJsonValue &value);

    [[nodiscard]] Value root() const { return Value(this, 0); }
    [[nodiscard]] const Node &node(quint32 index) const { return m_nodes[index]; }
    // The index of the node after `index` and everything it holds.
    [[nodiscard]] quint32 after(quint32 index) const
    {
        const Node &n = m_nodes[index];
        return n.kind >= Kind::Array ? n.aux : index + 1;
    }
    [[nodiscard]] const char *data() const { return m_text.constData(); }

    // The text of a string node with its escapes decoded.
    [[nodiscard]] QString string(quint32 index) const;
    // Whether a key node equals `key`.
    [[nodiscard]] bool keyEquals(quint32 index, QLatin1StringView key, quint32 hash) const;

    [[nodiscard]] static quint32 keyHash(const char *text, qsizetype size);

    static constexpr quint8 escapedFlag = 1;
    static constexpr quint8 integralFlag = 2;

private:
    friend class Parser;
    QByteArray m_text;
    std::vector<Node> m_nodes;
};

template <typename F> void Value::forEachElement(F f) const
{
    if (!isArray())
        return;
    const Node &array = m_document->node(m_index);
    quint32 at = m_index + 1;
    for (quint32 i = 0; i < array.len; ++i) {
        f(Value(m_document, at));
        at = m_document->after(at);
    }
}

template <typename F> void Value::forEachMember(F f) const
{
    if (!isObject())
        return;
    const Node &object = m_document->node(m_index);
    quint32 at = m_index + 1;
    for (quint32 i = 0; i < object.len; ++i) {
        f(m_document->string(at), Value(m_document, at + 1));
        at = m_document->after(at + 1);
    }
}

} // namespace Json
