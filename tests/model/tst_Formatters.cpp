/*
 * Checks the free helpers for Hong Kong dollar rounding, strict amount parsing, digit filtering,
 * Hong Kong day boundaries and date text, currency text, and SHA-256 hex. Day-boundary tests pin
 * Clock to a fixed UTC instant with pinUtc, and cleanup clears the pin after every slot so later
 * tests see the real clock again. Results are turned into Hong Kong wall time with inHongKong
 * before their dates are compared. The machine zone is expected to be another zone, so any helper
 * that quietly uses local time fails here.
 */
#include "model/Formatters.h"

#include <QCryptographicHash>
#include <QTest>

namespace {
// The optional is dereferenced unchecked, so pass only literals known to parse.
Decimal dec(const char *text)
{
    return *Decimal::fromString(QByteArray(text));
}

// Pins the clock to a UTC wall-clock time.
void pinUtc(int y, int mo, int d, int h, int mi, int s = 0)
{
    // Clock stays pinned until setNow is called with std::nullopt, which cleanup does.
    Clock::setNow(
        Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc())));
}

QDateTime inHongKong(const Date &date)
{
    return date.toDateTime().toTimeZone(hongKongTimeZone());
}
} // namespace

class TestFormatters : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs cleanup after every test function, whether the function passes or fails.
    void cleanup() { Clock::setNow(std::nullopt); }

    void machineZoneIsNotHongKong()
    {
        // The suite runs in another zone on purpose, so day boundaries that
        // lean on the machine's zone fail here.
        if (QTimeZone::systemTimeZoneId() == "Asia/Hong_Kong")
            QSKIP("run through scripts/test, which sets TZ");
        // Only checks the zone id; the guard above skips the check when the machine zone is
        // already Hong Kong.
        QVERIFY(hongKongTimeZone().id() == "Asia/Hong_Kong");
    }

    void hkdAmountRounding_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("hkd");
        // hkdAmount multiplies amount by rate and rounds to two places with halves away from zero.
        // For example, 3 × 0.3335 = 1.0005 becomes 1.00, printed as 1, and 99.99 × 7.825 =
        // 782.42175 becomes 782.42.
        QTest::newRow("half away from zero") << "10.005"
                                             << "1"
                                             << "10.01";
        QTest::newRow("third decimal zero") << "3"
                                            << "0.3335"
                                            << "1";
        QTest::newRow("below half") << "1.004"
                                    << "1"
                                    << "1";
        QTest::newRow("foreign currency") << "99.99"
                                          << "7.825"
                                          << "782.42";
        QTest::newRow("negative half") << "-0.005"
                                       << "1"
                                       << "-0.01";
    }
    void hkdAmountRounding()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, hkd);
        QCOMPARE(hkdAmount(dec(amount.toLatin1()), dec(rate.toLatin1())).toString(), hkd);
    }

    void parseAmount_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("fractionDigits");
        QTest::addColumn<QString>("expected"); // empty: nothing
        QTest::newRow("trailing zero") << "12.50" << 2 << "12.5";
        // Surrounding whitespace is trimmed, but inner whitespace is not allowed.
        QTest::newRow("spaces around") << " 7 " << 2 << "7";
        QTest::newRow("newline around") << "\n7\t" << 2 << "7";
        QTest::newRow("leading zeros") << "007" << 2 << "7";
        // A decimal point needs at least one digit on each side.
        QTest::newRow("point at end") << "12." << 2 << "";
        QTest::newRow("point at start") << ".5" << 2 << "";
        QTest::newRow("lone point") << "." << 2 << "";
        QTest::newRow("empty") << "" << 2 << "";
        QTest::newRow("grouping") << "1,000" << 2 << "";
        QTest::newRow("too many fraction digits") << "1.234" << 2 << "";
        QTest::newRow("twelve integer digits") << "123456789012" << 2 << "123456789012";
        // Twelve integer digits are the limit; one more is rejected rather than rounded.
        QTest::newRow("thirteen integer digits") << "1234567890123" << 2 << "";
        // Signs of either kind are refused, so negative amounts cannot be typed in.
        QTest::newRow("minus") << "-1" << 2 << "";
        QTest::newRow("plus") << "+1" << 2 << "";
        // Only ASCII digits count; full-width digits are rejected.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << 2 << "";
        QTest::newRow("inner space") << "1 2" << 2 << "";
        QTest::newRow("two points") << "1.2.3" << 2 << "";
        // fractionDigits sets how many places are allowed, here three for an exchange rate.
        QTest::newRow("rate") << "7.825" << 3 << "7.825";
    }
    void parseAmount()
    {
        QFETCH(QString, input);
        QFETCH(int, fractionDigits);
        QFETCH(QString, expected);
        const auto parsed = ::parseAmount(input, fractionDigits);
        if (expected.isEmpty()) {
            // On an unexpected success, the failure message shows the value that was parsed.
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString() : QString()));
        } else {
            QVERIFY(parsed);
            QCOMPARE(parsed->toString(), expected);
        }
    }

    void digitsOnly_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        // Only ASCII digits are kept, and they are cut to maxLength: 85291234567 keeps its first
        // eight, 85291234.
        QTest::newRow("phone with country code") << "+852 (9123)-4567" << 8 << "85291234";
        QTest::newRow("crlf dropped") << "12\r\n34" << 8 << "1234";
        QTest::newRow("full-width dropped") << QStringLiteral("１2３4") << 8 << "24";
        // A zero maxLength yields an empty string.
        QTest::newRow("zero length") << "123" << 0 << "";
        QTest::newRow("student number") << "s1234567890x" << 10 << "1234567890";
    }
    void digitsOnly()
    {
        QFETCH(QString, input);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QCOMPARE(::digitsOnly(input, maxLength), expected);
    }

    void startOfDayUsesHongKongDay()
    {
        // 00:30 in Hong Kong is 16:30 UTC of the previous day.
        pinUtc(2026, 3, 1, 16, 30);
        // The UTC date is still 1 March, yet the start of day must be midnight of 2 March in Hong
        // Kong.
        const QDateTime start = inHongKong(startOfDay(0));
        QCOMPARE(start.date(), QDate(2026, 3, 2));
        QCOMPARE(start.time(), QTime(0, 0));
        // The argument shifts by days from today: 2 March minus 60 is 1 January 2026, and plus 30
        // is 1 April.
        QCOMPARE(inHongKong(startOfDay(-60)).date(), QDate(2026, 1, 1));
        QCOMPARE(inHongKong(startOfDay(30)).date(), QDate(2026, 4, 1));
    }

    void endOfDayIsOneMinuteBeforeMidnight()
    {
        // 23:59:30 in Hong Kong: the end of the day is already past.
        pinUtc(2026, 3, 2, 15, 59, 30);
        const Date end = endOfDay(0);
        QCOMPARE(inHongKong(end).date(), QDate(2026, 3, 2));
        QCOMPARE(inHongKong(end).time(), QTime(23, 59, 0));
        QVERIFY(end < Clock::now());
        // Ninety days after 2 March is 31 May.
        QCOMPARE(inHongKong(endOfDay(90)).date(), QDate(2026, 5, 31));
    }

    void formatsInHongKongTime()
    {
        const Date instant =
            Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(23, 30), QTimeZone::utc()));
        // 23:30 UTC on 1 March is 07:30 on 2 March in Hong Kong. The text uses 年, 月 and 日, with
        // unpadded numbers and a 24-hour time.
        QCOMPARE(formatDate(instant), QStringLiteral("2026年3月2日"));
        QCOMPARE(formatDateTime(instant), QStringLiteral("2026年3月2日 07:30"));
    }

    // Dates are placed on their day without asking the zone database for
    // each; the day must be the one it gives, summer times of the past,
    // day edges and fractions of seconds included.
    void formatDateGivesTheZoneDatabasesDay()
    {
        // The fixed instants include the epoch, negative half seconds and a value a millisecond
        // before a UTC day ends. The loop adds one instant about every seven hours across roughly
        // 41 years either side of the epoch, and the odd step moves the time of day with each
        // sample.
        QList<double> seconds{-978307200.0, -700000000.0, -662688000.5, 0.0,  -0.5,
                              86399.999,    850000000.25, 1e10,         -1e10};
        for (double s = -1.3e9; s < 1.3e9; s += 3599.75 * 7)
            seconds.append(s);
        for (const double s : seconds) {
            // The expected day comes from QDateTime's own zone conversion, not from the code under
            // test.
            const QDate day = inHongKong(Date(s)).date();
            QCOMPARE(
                formatDate(Date(s)),
                QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day()));
        }
    }

    void formatHKD_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // HK$ follows any minus sign, thousands are grouped with commas, and exactly two places
        // are always shown.
        QTest::newRow("grouping and two digits") << "1234567.5"
                                                 << "HK$1,234,567.50";
        QTest::newRow("zero") << "0"
                              << "HK$0.00";
        QTest::newRow("negative") << "-12.3"
                                  << "-HK$12.30";
        QTest::newRow("small") << "999"
                               << "HK$999.00";
        QTest::newRow("thousand") << "1000"
                                  << "HK$1,000.00";
        // Twenty-one significant digits exceed what a double holds, so the text must come from the
        // decimal digits directly.
        QTest::newRow("beyond double precision") << "123456789012345678.01"
                                                 << "HK$123,456,789,012,345,678.01";
    }
    void formatHKD()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(::formatHKD(dec(value.toLatin1())), text);
    }

    void sha256Hex()
    {
        const QByteArray digest = QCryptographicHash::hash("abc", QCryptographicHash::Sha256);
        // sha256HexBytes returns one two-character lowercase hex string per digest byte.
        const QStringList bytes = sha256HexBytes(digest);
        QCOMPARE(bytes.size(), 32);
        QCOMPARE(bytes.first(), QStringLiteral("ba"));
        // sha256Hex hashes the text and returns the whole digest as 64 lowercase hex characters.
        QCOMPARE(
            ::sha256Hex("abc"),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }
};

QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_Formatters.moc"
