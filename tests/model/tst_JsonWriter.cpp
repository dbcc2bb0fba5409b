/*
 * Checks that Json::write on a record gives byte for byte what Json::write gives on the record's
 * QJsonObject from toJson. It covers awkward strings and map keys, dates, and fields listed out of
 * key order. Decimals are the exception: they are written with their exact digits and compared
 * with Qt only where a double holds them. Inner and Outer describe their fields only through a
 * writeFields template over any sink, and toJson builds its object from the same template. The
 * file also checks that reading a decimal from a QJsonValue matches Decimal::fromJsonNumber, and
 * that Json::TextSink flags a non-finite number.
 */
#include "model/ClaimEvent.h"
#include "model/WorkspaceSnapshot.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Fields listed out of key order, to exercise the writer's sorting.
struct Inner {
    QString text;
    qint64 count = 0;
    template <typename Sink> void writeFields(Sink &sink) const
    {
        // Keys are put as z, Z, a; QJsonObject orders them Z, a, z, since capitals come before
        // small letters in ASCII, and the writer must match that.
        sink.put("z"_L1, count);
        sink.put("Z"_L1, text);
        sink.put("a"_L1, true);
    }
    // Json::toObject fills a QJsonObject from writeFields, which gives the reference bytes.
    [[nodiscard]] QJsonObject toJson() const { return Json::toObject(*this); }
};

struct Outer {
    QList<Inner> inners;
    // fieldsOutOfKeyOrderAreSorted also runs with this left empty, so an absent optional must be
    // written the same way on both paths.
    std::optional<Inner> single;
    template <typename Sink> void writeFields(Sink &sink) const
    {
        // Sorted order is Beta, alpha, id, idx, zeta: "id" comes before "idx" because a prefix
        // sorts first.
        sink.put("zeta"_L1, inners);
        // A null QUuid, so the written text of an empty identifier is compared as well.
        sink.put("id"_L1, QUuid());
        sink.put("alpha"_L1, single);
        // 1.5 is exact in a double, so the two paths cannot differ by rounding.
        sink.put("Beta"_L1, 1.5);
        sink.put("idx"_L1, QStringList{u"x"_s});
    }
    [[nodiscard]] QJsonObject toJson() const { return Json::toObject(*this); }
};

} // namespace

// The streaming writer must give exactly the bytes of Qt's writer over the
// record's QJsonObject, for every kind of text and number.
class TestJsonWriter : public QObject {
    Q_OBJECT

private slots:
    void textsAreEscapedAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << u"Lee Ka Ho"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes and backslash") << u"say \"hi\" \\ there /"_s;
        QTest::newRow("short escapes") << u"a\bb\fc\nd\re\tf"_s;
        // Includes an embedded NUL character, which must be escaped inside the string and not end
        // it.
        QTest::newRow("other controls") << QString(QChar(0x1)) + QChar(0x1f) + QChar(0x0);
        QTest::newRow("delete") << QString(QChar(0x7f));
        QTest::newRow("two-byte") << u"café ü ß"_s;
        QTest::newRow("three-byte") << u"提交报销单 €"_s;
        QTest::newRow("astral") << u"😀 𝄞"_s;
        // Unpaired surrogates and non-characters go through both writers, and whatever Qt writes
        // for them must be written the same way.
        QTest::newRow("non-characters") << QString(QChar(0xfffe)) + QChar(0xffff) + QChar(0xfdd0);
        QTest::newRow("lone high surrogate") << QString(QChar(0xd800)) + u"x"_s;
        QTest::newRow("high surrogate at the end") << u"x"_s + QChar(0xdbff);
        QTest::newRow("lone low surrogate") << QString(QChar(0xdc00)) + QChar(0xdfff);
        QTest::newRow("reversed pair") << QString(QChar(0xdc00)) + QChar(0xd800);
        QTest::newRow("long") << QString(5000, QChar(u'é'));
    }
    void textsAreEscapedAsQtDoes()
    {
        QFETCH(QString, text);
        // The same text goes into several fields, doubled in actorName, so escapes are checked at
        // more than one offset.
        ClaimEvent event{.id = QUuid::createUuid(),
                         .date = Date(0),
                         .action = text,
                         .actorName = text + text,
                         .note = QString()};
        QCOMPARE(Json::write(event), Json::write(event.toJson()));

        WorkspaceSnapshot snapshot;
        snapshot.profile.firstName = text;
        // The text is also used as a map key, between the fixed keys "a" and "z" plus text, so
        // keys are escaped and sorted like values; an empty text sorts first.
        snapshot.usernameOwners = QMap<QString, QUuid>{
            {text, QUuid::createUuid()}, {u"a"_s, QUuid()}, {u"z"_s + text, QUuid::createUuid()}};
        QCOMPARE(Json::write(snapshot), Json::write(snapshot.toJson()));
    }

    void mapKeysSortAsQJsonObjectDoes()
    {
        WorkspaceSnapshot snapshot;
        // The map is set empty first so the optional holds a value and insert through -> has a
        // target.
        snapshot.usernameOwners = QMap<QString, QUuid>();
        // The astral key and U+FFFD are both present because their order differs between comparing
        // UTF-16 code units and comparing code points, so the writer must use the comparison
        // QJsonObject uses.
        for (const QString &name : {u"b"_s, u"aa"_s, u"B"_s, u""_s, u"é"_s, u"😀"_s,
                                    QString(QChar(0xfffd)), u"a"_s, u"z"_s})
            snapshot.usernameOwners->insert(name, QUuid::createUuid());
        QCOMPARE(Json::write(snapshot), Json::write(snapshot.toJson()));
    }

    void datesAreWrittenAsQtDoes_data()
    {
        // Dates are plain doubles, written by both paths with the same formatting, above 2^53,
        // past 64 bits and at negative zero.
        QTest::addColumn<double>("date");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("fraction") << 790000000.125;
        QTest::newRow("round") << 100000.0;
        QTest::newRow("tiny") << 1e-7;
        QTest::newRow("negative") << -86400.5;
        QTest::newRow("whole beyond 2^53") << 9007199254740994.0;
        QTest::newRow("whole beyond 64 bits") << -9.3e18;
        QTest::newRow("negative zero") << -0.0;
    }
    void datesAreWrittenAsQtDoes()
    {
        QFETCH(double, date);
        Budget budget;
        budget.deadline = Date(date);
        budget.payouts.append(Payout{.id = QUuid::createUuid(),
                                     .payeeID = QUuid(),
                                     .amount = Decimal(1),
                                     .date = Date(-date),
                                     .reference = u"r"_s});
        QCOMPARE(Json::write(budget), Json::write(budget.toJson()));
    }

    // Decimals are written with their exact digits in plain notation, which
    // a double (and so a QJsonObject) cannot always carry.
    void decimalsAreWrittenWithTheirDigits_data()
    {
        QTest::addColumn<QString>("amount");
        // Columns are the decimal's input text and the exact bytes expected after "amount":.
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("zero") << u"0"_s << QByteArray("0");
        QTest::newRow("money") << u"1234.56"_s << QByteArray("1234.56");
        QTest::newRow("trailing zeros dropped") << u"12.50"_s << QByteArray("12.5");
        QTest::newRow("round hundred thousand") << u"100000"_s << QByteArray("100000");
        QTest::newRow("tiny") << u"0.0000001"_s << QByteArray("0.0000001");
        QTest::newRow("negative") << u"-0.01"_s << QByteArray("-0.01");
        QTest::newRow("negative zero") << u"-0"_s << QByteArray("0");
        QTest::newRow("whole beyond 2^53")
            << u"100000000000000000"_s << QByteArray("100000000000000000");
        QTest::newRow("beyond a double's digits")
            << u"12345678901234567890.12"_s << QByteArray("12345678901234567890.12");
        QTest::newRow("long fraction")
            << u"1234567890.123456789"_s << QByteArray("1234567890.123456789");
        // Input in exponent form is still written in plain notation.
        QTest::newRow("exponent form") << u"1.5e3"_s << QByteArray("1500");
    }
    void decimalsAreWrittenWithTheirDigits()
    {
        QFETCH(QString, amount);
        QFETCH(QByteArray, written);
        const auto value = Decimal::fromString(QStringView(amount));
        QVERIFY(value);
        const Payout payout{.id = QUuid(),
                            .payeeID = QUuid(),
                            .amount = *value,
                            .date = Date(0),
                            .reference = u"r"_s};
        const QByteArray text = Json::write(payout);
        QVERIFY2(text.contains("\"amount\":" + written + ","), text.constData());
        // Json::decimalText alone gives the same bytes as the amount inside the record.
        QCOMPARE(Json::decimalText(*value), written);
        // Values a double carries exactly still come out the same through Qt.
        if (value->toString().size() <= 15 && !written.contains("0000"))
            QCOMPARE(text, Json::write(payout.toJson()));
    }

    // A Qt JSON value holds a double: reading one takes the shortest
    // round-trip text of it.
    void decimalsReadAsTheirRoundTripText()
    {
        // Hand-picked values: signed zeros, sums with rounding error, the smallest subnormal, the
        // largest double, and values past 2^53.
        QList<double> values{0.0,
                             -0.0,
                             0.1,
                             0.30000000000000004,
                             1e-7,
                             1234.56,
                             7.825,
                             8.456,
                             100000.0,
                             999999999999.999,
                             1e15,
                             1e16,
                             1e21,
                             5e-324,
                             1.7976931348623157e308,
                             -42.005,
                             0.005,
                             9007199254740993.0,
                             123456789012345.6,
                             1.2345678901234567e-5};
        QRandomGenerator random(7);
        for (int i = 0; i < 20000; ++i) {
            // Random money amounts with two fraction places, from 0 to 999999.99.
            values.append(double(random.bounded(100000000)) / 100.0);
            // A value in [-0.5, 0.5) scaled by 2 to a power from -60 to 59, to cover a wide span
            // of magnitudes.
            values.append(std::ldexp(random.generateDouble() - 0.5, int(random.bounded(120)) - 60));
        }
        for (double value : values) {
            // Reading a decimal from Qt's value must agree with Decimal::fromJsonNumber on success
            // and on the value; a failure prints the double with 17 significant digits.
            const auto shortcut = JsonReader::toDecimal(QJsonValue(value));
            const auto text = Decimal::fromJsonNumber(value);
            QCOMPARE(shortcut.has_value(), text.has_value());
            if (shortcut)
                QVERIFY2(*shortcut == *text, qPrintable(QString::number(value, 'g', 17)));
        }
    }

    void fieldsOutOfKeyOrderAreSorted()
    {
        // One inner is default-built, with empty text and zero count, and single is set, so nested
        // records in a list and in an optional are sorted.
        Outer outer{.inners = {Inner{u"b"_s, 2}, Inner{}}, .single = Inner{u"s"_s, -1}};
        QCOMPARE(Json::write(outer), Json::write(outer.toJson()));
        // The second pass has an empty list and no single, so empty forms are compared too.
        outer.single.reset();
        outer.inners.clear();
        QCOMPARE(Json::write(outer), Json::write(outer.toJson()));
    }

    void nonFiniteNumbersAreFlagged()
    {
        Budget budget;
        // A NaN total cannot be written as a JSON number.
        budget.total = Decimal::nan();
        Json::TextSink sink;
        sink.writeRecord(budget);
        QVERIFY(sink.wroteNonFiniteNumber());
        // The sink writes null in its place and sets the flag; a default Budget leaves the flag
        // unset.
        QVERIFY(sink.take().contains("\"total\":null"));

        Json::TextSink clean;
        clean.writeRecord(Budget());
        QVERIFY(!clean.wroteNonFiniteNumber());
    }
};

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_JsonWriter.moc"
