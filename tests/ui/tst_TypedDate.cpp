/*
 * Qt Test cases for the typed-date helpers: parseTypedDate turns free text into a Date at Hong
 * Kong midnight or refuses it, splitDigitRuns cuts text into digit runs, parseDecimalInt reads one
 * run strictly, and dayText prints the Hong Kong calendar day. Each *_data slot fills a table of
 * rows, and the slot of the same name fetches and checks one row at a time. The hongKong helper
 * and the toString overload both use hongKongTimeZone, so expected values and failure messages are
 * in the same zone.
 */
#include "model/Formatters.h"
#include "ui/TypedDate.h"

#include <QTest>

// Failures print the instant in Hong Kong time.
char *toString(const Date &date)
{
    // QTest picks up this free toString when it prints a Date in a failed QCOMPARE, so mismatches
    // show Hong Kong wall time rather than the machine's zone.
    return QTest::toString(date.toDateTime().toTimeZone(hongKongTimeZone()));
}

namespace {
// Builds the instant for a Hong Kong wall-clock time; hour and minute default to 0, so three
// arguments give local midnight.
Date hongKong(int y, int mo, int d, int h = 0, int mi = 0)
{
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), hongKongTimeZone()));
}
} // namespace

class TestTypedDate : public QObject {
    Q_OBJECT

private slots:
    void machineZoneIsNotHongKong()
    {
        // If the machine zone were Hong Kong, midnight there and midnight in the system zone would
        // be the same instant, and the check in parseTypedDate could not tell them apart.
        if (QTimeZone::systemTimeZoneId() == "Asia/Hong_Kong")
            QSKIP("run through scripts/test, which sets TZ");
        QVERIFY(hongKongTimeZone().id() == "Asia/Hong_Kong");
    }

    void parseTypedDate_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: refused

        // Accepted forms: one run of exactly eight digits, or three runs in year-month-day order
        // with any non-digit separators.
        QTest::newRow("eight digits") << "20261121"
                                      << "2026-11-21";
        QTest::newRow("hyphens") << "2026-11-21"
                                 << "2026-11-21";
        QTest::newRow("slashes") << "2026/11/21"
                                 << "2026-11-21";
        QTest::newRow("dots") << "2026.11.21"
                              << "2026-11-21";
        QTest::newRow("chinese units") << QStringLiteral("2026年11月21日") << "2026-11-21";
        QTest::newRow("spaces") << "2026 11 21"
                                << "2026-11-21";
        QTest::newRow("spaces around") << "  2026-11-21\t "
                                       << "2026-11-21";
        QTest::newRow("eight digits, spaces around") << " 20261121 "
                                                     << "2026-11-21";
        // Text around the date is ignored, because only digit runs are read.
        QTest::newRow("words around") << "due: 2026-11-21."
                                      << "2026-11-21";
        QTest::newRow("no leading zeros") << "2026-1-5"
                                          << "2026-01-05";
        QTest::newRow("leading zeros") << "2026-01-05"
                                       << "2026-01-05";
        // 2028 is a leap year, so 29 February is valid; the 2027 row below is refused.
        QTest::newRow("leap day") << "2028-02-29"
                                  << "2028-02-29";
        // The accepted years run from 1900 to 2200 inclusive; the rows for 1899 and 2201 are
        // refused.
        QTest::newRow("first year") << "1900-01-01"
                                    << "1900-01-01";
        QTest::newRow("last year") << "2200-12-31"
                                   << "2200-12-31";
        // A run too large for 64 bits does not convert and is skipped.
        QTest::newRow("overflowing run skipped") << "2026-11-21-99999999999999999999"
                                                 << "2026-11-21";

        QTest::newRow("30 February") << "2026-02-30"
                                     << "";
        QTest::newRow("not a leap year") << "2027-02-29"
                                         << "";
        QTest::newRow("month 13") << "2026-13-01"
                                  << "";
        QTest::newRow("day 0") << "2026-11-00"
                               << "";
        QTest::newRow("month 0") << "2026-00-10"
                                 << "";
        QTest::newRow("before 1900") << "1899-12-31"
                                     << "";
        QTest::newRow("after 2200") << "2201-01-01"
                                    << "";
        QTest::newRow("eight digits before 1900") << "18991231"
                                                  << "";
        QTest::newRow("eight digits, month 13") << "20261301"
                                                << "";
        // Only year-first order is accepted, so a leading day is not read as a day.
        QTest::newRow("day first") << "21/11/2026"
                                   << "";
        QTest::newRow("two numbers") << "2026-11"
                                     << "";
        // The time adds two more runs, and the input is refused rather than having the extra runs
        // dropped.
        QTest::newRow("with a time") << "2026-11-21 10:30"
                                     << "";
        // A single run must have exactly eight digits; nine or seven is refused.
        QTest::newRow("nine digits") << "202611211"
                                     << "";
        QTest::newRow("seven digits") << "2026112"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters only") << "tomorrow"
                                      << "";
        // Numbers that only fit after narrowing to 32 bits: 2^32 + 1 and 2^32 + 21.
        QTest::newRow("month wraps in 32 bits") << "2026-4294967297-21"
                                                << "";
        QTest::newRow("day wraps in 32 bits") << "2026-11-4294967317"
                                              << "";
        // 4294969322 is 2^32 + 2026, so cutting it to 32 bits would give a valid year 2026; the
        // row requires refusal instead.
        QTest::newRow("year wraps in 32 bits") << "4294969322-11-21"
                                               << "";
        QTest::newRow("year beyond 64 bits") << "99999999999999999999-11-21"
                                             << "";
        // Full-width and other non-ASCII digits still form runs, but a strict decimal read refuses
        // them, so the whole date is refused.
        QTest::newRow("full-width digits") << QStringLiteral("２０２６-１１-２１") << "";
        QTest::newRow("full-width eight digits") << QStringLiteral("２０２６１１２１") << "";
        QTest::newRow("arabic-indic digits") << QStringLiteral("٢٠٢٦-١١-٢١") << "";
        QTest::newRow("ideographic numerals") << QStringLiteral("二〇二六-十一-二十一") << "";
        QTest::newRow("ideographic separators") << QStringLiteral("2026一11一21") << "";
        QTest::newRow("fraction in day") << QStringLiteral("2026-11-21½") << "";
        // The combining mark sits between the day's two digits, and the input is expected to be
        // refused.
        QTest::newRow("combining mark on a digit") << QStringLiteral("2026-11-2\u03011") << "";
    }
    void parseTypedDate()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const std::optional<Date> parsed = ::parseTypedDate(input);
        if (expected.isEmpty()) {
            // On an unexpected success, the failure message shows the day that was parsed.
            QVERIFY2(!parsed, qPrintable(parsed ? dayText(*parsed) : QString()));
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(dayText(*parsed), expected);
        // Midnight in Hong Kong, not in the machine's zone.
        const QDate day = QDate::fromString(expected, Qt::ISODate);
        // Comparing the whole Date, not just its text, catches a parser that builds midnight in
        // the machine's zone.
        QCOMPARE(*parsed, hongKong(day.year(), day.month(), day.day()));
    }

    void splitDigitRuns_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("runs");
        // Units such as 年, 月 and 日 are not digits, so they separate runs like any other
        // punctuation.
        QTest::newRow("chinese units")
            << QStringLiteral("2026年11月21日") << QStringList{"2026", "11", "21"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("no digits") << "abc" << QStringList{};
        // Ideographic numerals count as numeric, so they join the digits around them into one run,
        // which then fails as a date.
        QTest::newRow("ideographic numerals join runs")
            << QStringLiteral("2026一11一21") << QStringList{QStringLiteral("2026一11一21")};
        // Numeric characters that are not decimal digits, such as fractions and Roman numerals,
        // still form runs of their own.
        QTest::newRow("fraction and roman numeral")
            << QStringLiteral("a½bⅫ") << QStringList{QStringLiteral("½"), QStringLiteral("Ⅻ")};
        // A digit outside the basic plane is stored as a surrogate pair; the run keeps both halves
        // together.
        QTest::newRow("digit outside the basic plane")
            << QStringLiteral("x\U0001D7E0y") << QStringList{QStringLiteral("\U0001D7E0")};
        QTest::newRow("full-width digits")
            << QStringLiteral("１１-２")
            << QStringList{QStringLiteral("１１"), QStringLiteral("２")};
    }
    void splitDigitRuns()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, runs);
        QCOMPARE(::splitDigitRuns(input), runs);
    }

    void parseDecimalInt_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("zero") << "0" << true << qint64(0);
        QTest::newRow("plus") << "+7" << true << qint64(7);
        QTest::newRow("minus") << "-7" << true << qint64(-7);
        QTest::newRow("leading zeros") << "007" << true << qint64(7);
        // The limits are exactly those of qint64; one past either end is refused, not wrapped.
        QTest::newRow("largest") << "9223372036854775807" << true
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << "-9223372036854775808" << true
                                  << std::numeric_limits<qint64>::min();
        QTest::newRow("one past largest") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("one past smallest") << "-9223372036854775809" << false << qint64(0);
        QTest::newRow("far past largest") << "99999999999999999999" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        // No whitespace is trimmed and only one sign is allowed; the whole string must be a signed
        // decimal number.
        QTest::newRow("space before") << " 1" << false << qint64(0);
        QTest::newRow("inner space") << "1 2" << false << qint64(0);
        QTest::newRow("two signs") << "+-1" << false << qint64(0);
        // Only ASCII digits are read, which is why full-width dates are refused above.
        QTest::newRow("full-width") << QStringLiteral("１") << false << qint64(0);
    }
    void parseDecimalInt()
    {
        QFETCH(QString, input);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const std::optional<qint64> parsed = ::parseDecimalInt(input);
        QCOMPARE(parsed.has_value(), valid);
        // The value is checked only for valid rows; refused rows carry a placeholder 0.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void dayTextIsHongKongDay()
    {
        // 17:30 UTC on 1 January is already 2 January in Hong Kong.
        const Date instant =
            Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(17, 30), QTimeZone::utc()));
        QCOMPARE(dayText(instant), QStringLiteral("2026-01-02"));
        // The first allowed year prints without any offset error.
        QCOMPARE(dayText(hongKong(1900, 1, 1)), QStringLiteral("1900-01-01"));
        // 23:59 in Hong Kong still prints the same day, so dayText does not round up to the next
        // day.
        QCOMPARE(dayText(hongKong(2026, 11, 21, 23, 59)), QStringLiteral("2026-11-21"));
    }
};

// Runs the slots with a QCoreApplication and no GUI; the .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestTypedDate)
#include "tst_TypedDate.moc"
