/*
 * Checks the project's JSON reader against Qt's QJsonDocument. Decimal amounts inside a payout
 * text must read into exact values, write back in plain digits and re-read unchanged. Malformed,
 * lenient and randomly mangled texts must be taken or refused with exactly the error text Qt
 * gives. payoutText wraps one amount in a fixed payout object and readPayout decodes it. qtVerdict
 * and ownVerdict turn each reader's outcome into one comparable string, empty on success. Integer
 * and date helpers are run on both readers' values and compared.
 */
#include "model/Budget.h"
#include "model/Json.h"
#include "model/Payout.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The amount bytes are spliced in unquoted, so the row can hold any number form, a string or a
// literal; every other key is fixed and valid, so only amount can fail. Keys are already in sorted
// order, which puts amount first when the payout is written back.
QByteArray payoutText(const QByteArray &amount)
{
    return "{\"amount\":" + amount +
           ",\"date\":0,\"id\":\"5C1E2B1A-0000-4000-8000-000000000001\","
           "\"payeeID\":\"5C1E2B1A-0000-4000-8000-000000000002\",\"reference\":\"r\"}";
}

Expected<Payout, JsonError> readPayout(const QByteArray &amount)
{
    // Decoding goes through decodeJson with the record's own fromJson, the same path as real data,
    // so failures carry the key path such as "amount: ".
    return decodeJson<Payout>(payoutText(amount), Payout::fromJson);
}

// Whether Qt's own reader takes the text, and its error text when not.
QString qtVerdict(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // The message is built in the form the project reader's error text takes, so the two verdicts
    // can be compared as plain strings, offsets included.
    if (error.error != QJsonParseError::NoError)
        return u"malformed JSON at offset %1: %2"_s.arg(error.offset).arg(error.errorString());
    // A text that parses but whose root is an array or scalar also counts as refused.
    return document.isObject() ? QString() : u"expected a JSON object"_s;
}

QString ownVerdict(const QByteArray &text)
{
    // Empty when the text is taken, otherwise the reader's own error text; equal verdicts
    // therefore need the same acceptance and the same offset and message.
    const auto document = Json::parseDocument(text);
    return document ? QString() : document.error().text();
}

} // namespace

// Reading JSON texts straight into records: decimals keep every digit, and
// the texts taken or refused (with their error) are exactly Qt's.
class TestJsonReading : public QObject {
    Q_OBJECT

private slots:
    void decimalsReadBackExactly_data()
    {
        // Columns are the raw amount text, the canonical string of the resulting Decimal, and the
        // exact bytes expected when the payout is written again.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("money") << QByteArray("12.34") << u"12.34"_s << QByteArray("12.34");
        QTest::newRow("long fraction")
            << QByteArray("1234567890.123456789") << u"1234567890.123456789"_s
            << QByteArray("1234567890.123456789");
        QTest::newRow("38 fraction places")
            << QByteArray("0.12345678901234567890123456789012345678")
            << u"0.12345678901234567890123456789012345678"_s
            << QByteArray("0.12345678901234567890123456789012345678");
        QTest::newRow("large integer")
            << QByteArray("123456789012345678901234567890") << u"123456789012345678901234567890"_s
            << QByteArray("123456789012345678901234567890");
        QTest::newRow("beyond 64 bits, negative")
            << QByteArray("-98765432109876543210.5") << u"-98765432109876543210.5"_s
            << QByteArray("-98765432109876543210.5");
        QTest::newRow("negative small") << QByteArray("-0.000000000000000000000000000000000001")
                                        << u"-0.000000000000000000000000000000000001"_s
                                        << QByteArray("-0.000000000000000000000000000000000001");
        // The sign of zero is dropped both in the value and in the written form.
        QTest::newRow("negative zero") << QByteArray("-0") << u"0"_s << QByteArray("0");
        QTest::newRow("trailing zeros") << QByteArray("7.50000000000000000000000000000000000000000")
                                        << u"7.5"_s << QByteArray("7.5");
        // Exponents are folded into plain notation: 1.5e3 reads and writes as 1500, and 12345e-4
        // as 1.2345.
        QTest::newRow("exponent") << QByteArray("1.5e3") << u"1500"_s << QByteArray("1500");
        QTest::newRow("capital exponent with sign")
            << QByteArray("25E+2") << u"2500"_s << QByteArray("2500");
        QTest::newRow("negative exponent")
            << QByteArray("12345e-4") << u"1.2345"_s << QByteArray("1.2345");
        // 100e-40 is 1e-38, a 1 in the 38th fraction place, the smallest step these rows accept;
        // one place further is refused in decimalsBeyondTheTypeAreRefused.
        QTest::newRow("exponent to the last place")
            << QByteArray("100e-40") << u"0.00000000000000000000000000000000000001"_s
            << QByteArray("0.00000000000000000000000000000000000001");
        // A huge exponent on a zero coefficient is still taken, so the range check depends on the
        // value and not on the exponent alone.
        QTest::newRow("zero with a huge exponent")
            << QByteArray("0e999") << u"0"_s << QByteArray("0");
    }
    void decimalsReadBackExactly()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        const auto payout = readPayout(text);
        // The message calls error() only when payout holds no value, because the ternary guards
        // it.
        QVERIFY2(payout, qPrintable(payout ? QString() : payout.error().text()));
        // Both the value and its printed form are compared, so a value that is equal but prints
        // with trailing zeros would still fail.
        QCOMPARE(payout->amount, *Decimal::fromString(QStringView(value)));
        QCOMPARE(payout->amount.toString(), value);
        const QByteArray again = Json::write(*payout);
        // amount sorts first, so this prefix pins its exact written bytes.
        QVERIFY2(again.startsWith("{\"amount\":" + written + ","), again.constData());
        // And once more, unchanged.
        const auto reread = decodeJson<Payout>(again, Payout::fromJson);
        QVERIFY(reread);
        QCOMPARE(Json::write(*reread), again);
    }

    // Forms Qt takes beyond the JSON grammar: the whole text is still read
    // by the exact reader, so no decimal in it goes through a double.
    void decimalsStayExactInLenientTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("value");
        // This amount has 19 significant digits, more than a double keeps, so seeing it unchanged
        // proves it never passed through one even when other parts of the text are lenient.
        const QByteArray exact = "1234567890.123456789";
        QTest::newRow("byte-order mark")
            << "\xef\xbb\xbf" + payoutText(exact) << u"1234567890.123456789"_s;
        QTest::newRow("byte-order mark and white space")
            << "\xef\xbb\xbf \r\n" + payoutText(exact) << u"1234567890.123456789"_s;
        QTest::newRow("another number written 1.")
            << payoutText(exact).replace("\"date\":0", "\"date\":0.") << u"1234567890.123456789"_s;
        QTest::newRow("another number written .5")
            << payoutText(exact).replace("\"reference\"", "\"other\":[.5,-.5e1],\"reference\"")
            << u"1234567890.123456789"_s;
        // The unknown escape sits in the reference string, away from the amount, and must not
        // change how the amount is read.
        QTest::newRow("an escape JSON does not know")
            << payoutText(exact).replace("\"r\"", "\"\\x\"") << u"1234567890.123456789"_s;
        QTest::newRow("amount written with a trailing point")
            << payoutText("12345678901234567890.") << u"12345678901234567890"_s;
        QTest::newRow("amount written without integer digits")
            << payoutText("-.123456789012345678901") << u"-0.123456789012345678901"_s;
        // The trailing point is followed by an exponent: 19 digits shifted nine places give
        // 1234567890.123456789.
        QTest::newRow("point before the exponent")
            << payoutText("1234567890123456789.e-9") << u"1234567890.123456789"_s;
    }
    void decimalsStayExactInLenientTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, value);
        // Each row must first be one Qt takes, so it truly lies in the lenient set and the exact
        // value is checked only there.
        QCOMPARE(qtVerdict(text), QString());
        const auto payout = decodeJson<Payout>(text, Payout::fromJson);
        QVERIFY2(payout, qPrintable(payout ? QString() : payout.error().text()));
        QCOMPARE(payout->amount.toString(), value);
    }

    void decimalsBeyondTheTypeAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Each of these fails with one message: too many digits, too many places, or a JSON kind
        // other than a number.
        QTest::newRow("2^127") << QByteArray("170141183460469231731687303715884105728");
        QTest::newRow("exponent beyond the coefficient") << QByteArray("2e38");
        // One fraction place more than the 38 accepted in decimalsReadBackExactly.
        QTest::newRow("39 fraction places")
            << QByteArray("0.000000000000000000000000000000000000001");
        QTest::newRow("negative exponent beyond the places") << QByteArray("-1e-39");
        QTest::newRow("a text") << QByteArray("\"12.34\"");
        QTest::newRow("true") << QByteArray("true");
    }
    void decimalsBeyondTheTypeAreRefused()
    {
        QFETCH(QByteArray, text);
        const auto payout = readPayout(text);
        QVERIFY(!payout);
        // Range faults and wrong kinds share this message, prefixed with the key path.
        QCOMPARE(payout.error().text(), u"amount: expected a decimal number in range"_s);
    }

    void numbersOfOtherKindsReadAsQtReadsThem()
    {
        // Whole numbers in any form, within 64 bits.
        const auto object = [](const QByteArray &revision) {
            // Wraps a number text as the value of key "a" in a one-member object.
            return Json::parseDocument("{\"a\":" + revision + "}");
        };
        for (const QByteArray &text :
             {QByteArray("12"), QByteArray("12.0"), QByteArray("1.2e1"), QByteArray("-0"),
              QByteArray("9223372036854775807"), QByteArray("-9223372036854775808")}) {
            const auto document = object(text);
            QVERIFY(document);
            // The same toInteger name is applied to the project reader's node and to Qt's
            // QJsonValue, so both forms must agree; QVERIFY(mine) then rules out both failing
            // alike.
            const auto mine = JsonReader::toInteger(document->root().member("a"_L1));
            const auto qt = JsonReader::toInteger(
                QJsonDocument::fromJson("{\"a\":" + text + "}").object().value(u"a"_s));
            QCOMPARE(mine, qt);
            QVERIFY(mine);
        }
        for (const QByteArray &text : {QByteArray("12.5"), QByteArray("9223372036854775808"),
                                       QByteArray("1e19"), QByteArray("\"12\"")}) {
            const auto document = object(text);
            QVERIFY(document);
            QVERIFY2(!JsonReader::toInteger(document->root().member("a"_L1)), text.constData());
        }
        // Dates keep the double the text gives.
        for (const QByteArray &text :
             {QByteArray("790000000.123456789"), QByteArray("-1e-7"), QByteArray("86400")}) {
            const auto document = object(text);
            QVERIFY(document);
            const auto date = JsonReader::toDate(document->root().member("a"_L1));
            QVERIFY(date);
            QCOMPARE(date->secondsSinceReferenceDate(), text.toDouble());
        }
    }

    void textsAreTakenOrRefusedAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Rows cover number overflow and underflow, number forms outside the grammar, byte-order
        // marks, bad escapes and UTF-8, duplicate keys, trailing commas, wrong literals, trailing
        // bytes, unclosed texts, and 1023 against 1024 nested arrays.
        const QList<QByteArray> texts{
            "{\"a\":1e400}",
            "{\"a\":1e-400}",
            "{\"a\":2e-324}",
            "{\"a\":5e-324}",
            "{\"a\":1.7976931348623159e308}",
            "{\"a\":1.}",
            "{\"a\":.5}",
            "{\"a\":-.5e2}",
            "{\"a\":1.e5}",
            "{\"a\":.}",
            "{\"a\":-.}",
            "{\"a\":.e5}",
            "{\"a\":5.e}",
            "{\"a\":..5}",
            "{\"a\":01}",
            "{\"a\":-}",
            "{\"a\":1e}",
            "{\"a\":1e+}",
            "{\"a\":+1}",
            "{\"a\":12.3.4}",
            "{\"a\":--1}",
            "{\"a\":0x10}",
            "5",
            "[1]",
            "",
            " ",
            "\xef\xbb\xbf{}",
            "\xef\xbb\xbf",
            "\xef\xbb\xbf\xef\xbb\xbf{}",
            " \xef\xbb\xbf{}",
            "{\"a\":\"\\\x80\"}",
            "{\"a\":\"\\\xc3\xa9\"}",
            "{\"a\":\"\\x\"}",
            "{\"a\":\"\\u12\"}",
            "{\"a\":\"\\uzzzz\"}",
            "{\"a\":\"\\ud800\"}",
            "{\"a\":\"\xff\"}",
            "{\"a\":\"\xc0\x80\"}",
            "{\"a\":\"\xed\xa0\x80\"}",
            "{\"a\":\"\xf4\x90\x80\x80\"}",
            "{\"a\":\"\xe6\x8f\x90\"}",
            "{\"a\":\"\xe6\x8f\"}",
            "{\"a\":\"\t\x01\"}",
            "{\"a\":1,\"a\":2}",
            "{\"a\":1,}",
            "{\"a\":[1,]}",
            "{\"a\":tru}",
            "{\"a\":nul}",
            "{\"a\":1}}",
            "{\"a\":1} ",
            "{\f}",
            "{'a':1}",
            "{\"a\" 1}",
            "{\"a\":[}]",
            "{\"a\":{\"b\":[1,2,{\"c\":null}]},\"d\":false}",
            QByteArray("{\"a\":") + QByteArray(1023, '[') + QByteArray(1023, ']') + "}",
            QByteArray("{\"a\":") + QByteArray(1024, '[') + QByteArray(1024, ']') + "}",
            QByteArray("{\"a\":1"),
            QByteArray("{\"a\":\"x"),
            QByteArray("{\"a"),
        };
        for (const QByteArray &text : texts)
            QTest::newRow(text.left(40).toPercentEncoding().constData()) << text;
    }
    void textsAreTakenOrRefusedAsQtDoes()
    {
        QFETCH(QByteArray, text);
        // Each row passes only if the verdict strings match, for accepted and refused texts alike.
        QCOMPARE(ownVerdict(text), qtVerdict(text));
        // Whatever both take reads to the same values.
        if (const auto document = Json::parseDocument(text))
            QCOMPARE(document->root().toJsonValue().toObject(),
                     QJsonDocument::fromJson(text).object());
    }

    void mangledTextsAreTakenOrRefusedAsQtDoes()
    {
        Budget budget;
        // The budget holds quotes, a backslash, non-ASCII text, a negative amount, a tiny negative
        // date and a newline, so the valid text has escapes and signed numbers to damage.
        budget.name = u"Travel \"2026\" 出租车 \\ é"_s;
        budget.total = Decimal::fromString(u"123456.78"_s);
        budget.deadline = Date(790000000.5);
        budget.memberIDs = {QUuid::createUuid(), QUuid::createUuid()};
        budget.payouts.append(Payout{.id = QUuid::createUuid(),
                                     .payeeID = QUuid::createUuid(),
                                     .amount = Decimal(-12),
                                     .date = Date(-1e-7),
                                     .reference = u"a\nb"_s});
        const QByteArray valid = Json::write(budget);
        // A fixed seed makes the same mangled texts on every run, so a failure repeats.
        QRandomGenerator random(20261213);
        // The alphabet holds JSON punctuation, number characters, letters of the literals and
        // escapes, and a few bytes above 127.
        static const char alphabet[] = "{}[]\":,.-+eE0123456789 \\utfnl\x80\xc3\xff";
        for (int round = 0; round < 3000; ++round) {
            QByteArray mangled = valid;
            // Each round changes one to three bytes of a fresh copy of the valid text.
            const int changes = 1 + random.bounded(3);
            for (int i = 0; i < changes; ++i)
                mangled[random.bounded(mangled.size())] =
                    alphabet[random.bounded(int(sizeof alphabet - 1))];
            // Only the verdicts are compared here; values read from accepted texts are not
            // checked.
            QCOMPARE(ownVerdict(mangled), qtVerdict(mangled));
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonReading)
#include "tst_JsonReading.moc"
