/*
 * Checks the Decimal value type through Qt Test: parsing text and JSON doubles, printing in
 * shortest form, arithmetic, rounding in several modes, and overflow. Each data-driven slot pairs
 * a _data table with the test of the same name, and QTest runs that test once per row after QFETCH
 * pulls the row's columns. Most checks compare printed text, so they rely on toString dropping
 * trailing zeros and on NaN being the result of overflow and of division by zero.
 */
#include "model/Decimal.h"

#include <QTest>

class TestDecimal : public QObject {
    Q_OBJECT

private slots:
    void parsesAndPrints_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        // Trailing zeros are dropped, so the printed form carries no memory of how many places the
        // input had.
        QTest::newRow("trailing zeros dropped") << "12.50"
                                                << "12.5";
        QTest::newRow("integer") << "7"
                                 << "7";
        QTest::newRow("leading zeros") << "007.10"
                                       << "7.1";
        QTest::newRow("negative") << "-0.01"
                                  << "-0.01";
        // Negative zero prints without a sign.
        QTest::newRow("negative zero") << "-0.00"
                                       << "0";
        QTest::newRow("exponent") << "1.5e3"
                                  << "1500";
        QTest::newRow("negative exponent") << "25e-4"
                                           << "0.0025";
        QTest::newRow("plus sign") << "+3"
                                   << "3";
        QTest::newRow("long fraction") << "0.123456789012345678"
                                       << "0.123456789012345678";
        // Thirty-eight digits round-trip exactly, while the forty-digit row in the reject table
        // fails, so the digit limit lies between them.
        QTest::newRow("38 digits") << "12345678901234567890123456789012345678"
                                   << "12345678901234567890123456789012345678";
    }
    void parsesAndPrints()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        const auto d = Decimal::fromString(QStringView(input));
        QVERIFY(d.has_value());
        QCOMPARE(d->toString(), text);
    }

    void rejectsMalformedText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        QTest::newRow("lone point") << ".";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("letters") << "12a";
        QTest::newRow("group separator") << "1,000";
        QTest::newRow("bare exponent") << "1e";
        QTest::newRow("too many digits") << "1234567890123456789012345678901234567890";
        // The text is short, but the exponent pushes the value beyond what Decimal can hold, so
        // parsing must fail rather than clamp.
        QTest::newRow("huge exponent") << "1e400";
    }
    void rejectsMalformedText()
    {
        QFETCH(QString, input);
        QVERIFY(!Decimal::fromString(QStringView(input)).has_value());
    }

    void arithmetic()
    {
        const Decimal a = *Decimal::fromString(QStringView(u"10.005"));
        const Decimal b = *Decimal::fromString(QStringView(u"0.995"));
        // 10.005 + 0.995 is 11.000, printed as 11 once the zeros go.
        QCOMPARE((a + b).toString(), QStringLiteral("11"));
        QCOMPARE((a - b).toString(), QStringLiteral("9.01"));
        // The product keeps every digit: 10 × 0.995 = 9.95 plus 0.005 × 0.995 = 0.004975 gives
        // 9.954975.
        QCOMPARE((a * b).toString(), QStringLiteral("9.954975"));
        QCOMPARE((b - a).toString(), QStringLiteral("-9.01"));
        QVERIFY(a > b);
        // 150 with 2 and 15 with 1 must compare equal, so equality cannot compare the two fields
        // member by member.
        QVERIFY(Decimal(Decimal(150, 2)) == Decimal(Decimal(15, 1)));
        QCOMPARE(Decimal(1).divided(Decimal(3), 4).toString(), QStringLiteral("0.3333"));
        // Two thirds is 0.666…, and the expected 0.67 shows that divided rounds the last kept
        // place rather than cutting it off.
        QCOMPARE(Decimal(2).divided(Decimal(3), 2).toString(), QStringLiteral("0.67"));
        // Division by zero yields NaN instead of failing, here with the default places argument.
        QVERIFY(Decimal(1).divided(Decimal(0)).isNaN());
    }

    void roundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("bankers");
        // The plain column is the default mode, with halves going away from zero. The bankers
        // column sends a half to the even digit: 0.005 becomes 0 and 0.015 becomes 0.02.
        QTest::newRow("half up") << "0.005" << 2 << "0.01"
                                 << "0";
        QTest::newRow("half down negative") << "-0.005" << 2 << "-0.01"
                                            << "0";
        QTest::newRow("below half") << "1.004" << 2 << "1"
                                    << "1";
        QTest::newRow("above half") << "1.0051" << 2 << "1.01"
                                    << "1.01";
        QTest::newRow("odd half bankers") << "0.015" << 2 << "0.02"
                                          << "0.02";
        QTest::newRow("to integer") << "2.5" << 0 << "3"
                                    << "2";
        QTest::newRow("negative to integer") << "-2.5" << 0 << "-3"
                                             << "-2";
        // A value with fewer places than asked for is returned unchanged and printed without
        // padding.
        QTest::newRow("already short") << "1.5" << 2 << "1.5"
                                       << "1.5";
    }
    void roundsHalvesAwayFromZero()
    {
        QFETCH(QString, input);
        QFETCH(int, places);
        QFETCH(QString, plain);
        QFETCH(QString, bankers);
        const Decimal d = *Decimal::fromString(QStringView(input));
        QCOMPARE(d.rounded(places).toString(), plain);
        QCOMPARE(d.rounded(places, Decimal::RoundingMode::Bankers).toString(), bankers);
    }

    void directedRounding()
    {
        const Decimal d = *Decimal::fromString(QStringView(u"-1.231"));
        // Down moves toward negative infinity and Up toward positive, so for a negative value Down
        // gives the larger magnitude.
        QCOMPARE(d.rounded(2, Decimal::RoundingMode::Down).toString(), QStringLiteral("-1.24"));
        QCOMPARE(d.rounded(2, Decimal::RoundingMode::Up).toString(), QStringLiteral("-1.23"));
        // toFixedString rounds to the given places and pads with zeros, so 5 prints as 5.00.
        QCOMPARE(d.toFixedString(2), QStringLiteral("-1.23"));
        QCOMPARE(Decimal(5).toFixedString(2), QStringLiteral("5.00"));
    }

    void overflowIsDetectedNeverWrapped()
    {
        const Decimal big =
            *Decimal::fromString(QStringView(u"99999999999999999999999999999999999999"));
        // Doubling 38 nines needs 39 digits, so the sum must become NaN rather than wrap.
        QVERIFY((big + big).isNaN());
        QVERIFY((big * Decimal(10)).isNaN());
        QVERIFY((-big - big).isNaN());
        // Subtraction that cancels to zero stays an ordinary value.
        QVERIFY(!(big - big).isNaN());
        // A large value times a tiny one fits once trailing zeros are dropped.
        const Decimal tiny = *Decimal::fromString(QStringView(u"0.10000000000000000000"));
        // tiny carries twenty trailing zeros, and the product fits only if those zeros are dropped
        // before the digit limit is checked.
        QVERIFY(!(big * tiny).isNaN());
        // NaN propagates.
        QVERIFY(((big + big) + Decimal(1)).isNaN());
        // NaN orders below every number, even a large negative one.
        QVERIFY(Decimal::nan() < Decimal(-1000));
    }

    void jsonNumbersRoundTrip_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << 1234.56 << "1234.56";
        QTest::newRow("rate") << 7.825 << "7.825";
        QTest::newRow("point one") << 0.1 << "0.1";
        // Fourteen significant digits still survive a trip through double.
        QTest::newRow("twelve integer digits") << 999999999999.99 << "999999999999.99";
        QTest::newRow("negative") << -0.01 << "-0.01";
        // 1e20 prints as all twenty-one digits, with no exponent.
        QTest::newRow("large integer") << 1e20 << "100000000000000000000";
        // Small values print in plain positional form with leading zeros.
        QTest::newRow("small") << 1e-7 << "0.0000001";
    }
    void jsonNumbersRoundTrip()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        const auto d = Decimal::fromJsonNumber(number);
        QVERIFY(d.has_value());
        QCOMPARE(d->toString(), text);
        // The text must be the short decimal, such as "0.1" rather than the double's exact binary
        // value, and converting it back must give the very same double.
        QCOMPARE(d->toJsonNumber(), number);
    }

    void jsonRejectsNonFinite()
    {
        QVERIFY(!Decimal::fromJsonNumber(std::numeric_limits<double>::infinity()).has_value());
        QVERIFY(!Decimal::fromJsonNumber(std::numeric_limits<double>::quiet_NaN()).has_value());
        // 1e300 is finite, but it has far more digits than Decimal can hold, so it is rejected
        // like infinity and NaN.
        QVERIFY(!Decimal::fromJsonNumber(1e300).has_value());
    }
};

// Builds a main that runs every private slot without creating a GUI application.
QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_Decimal.moc"
