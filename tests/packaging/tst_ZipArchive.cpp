/*
 * Tests ZipArchive's writer, which stores entries without compression, byte for byte and against
 * outside readers. Helpers build Hong Kong and UTC dates, an independent table-driven CRC-32, a
 * two-entry archive laid out by hand, and an Unreadable range of address space that faults on any
 * read. The tests cover the empty archive, the CRC, packing of DOS date and time in Hong Kong time
 * whatever the process zone, the exact layout, refused duplicate and disallowed names, the
 * format's limits on entry count, name length, year and size, and reading with unzip and python3's
 * zipfile.
 */
#include "model/Formatters.h"
#include "packaging/ZipArchive.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mman.h>

#include <cstdlib>
#include <ctime>

namespace {

// Same wall-clock fields in Hong Kong time (UTC+8); hongKong(2024,3,5,14,7,9) is the same instant
// as utc(2024,3,5,6,7,9).
Date hongKong(int y, int mo, int d, int h, int mi, int s)
{
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), hongKongTimeZone()));
}

Date utc(int y, int mo, int d, int h, int mi, int s)
{
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()));
}

// CRC-32 computed the long way, through the 256-entry table of the
// reflected polynomial, to check the library routine against.
std::uint32_t tableCrc(const QByteArray &data)
{
    // Each of the 256 entries is its index run through 8 shift steps, XORing in the reflected
    // polynomial whenever the low bit was set.
    std::uint32_t table[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    // The register starts at all ones and is complemented at the end, so empty data gives 0 and
    // "abc" gives 0x352441C2, as the data rows expect.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ std::uint8_t(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Two entries stamped 2024-03-05 14:07:09 in Hong Kong, laid out by hand
// from the format: DOS time 14·2048 + 7·32 + 9/2 = 0x70E4, DOS date
// 44·512 + 3·32 + 5 = 0x5865; "目录/空" is 10 UTF-8 bytes.
QByteArray handMadeArchive()
{
    // The 10 UTF-8 bytes of the second entry's name, written as bytes so they match the writer's
    // encoding exactly.
    const QByteArray chineseName = QByteArray::fromHex("e79baee5bd952fe7a9ba");
    QByteArray expected;
    // Local record of "a.txt" with "abc".
    expected += QByteArray::fromHex("504b0304 1400 0008 0000 e470 6558 c2412435 03000000 03000000"
                                    " 0500 0000");
    expected += "a.txtabc";
    // Local record of the empty file, at offset 38.
    expected += QByteArray::fromHex("504b0304 1400 0008 0000 e470 6558 00000000 00000000 00000000"
                                    " 0a00 0000");
    expected += chineseName;
    // Central directory at offset 78.
    expected += QByteArray::fromHex("504b0102 1400 1400 0008 0000 e470 6558 c2412435 03000000"
                                    " 03000000 0500 0000 0000 0000 0000 00000000 00000000");
    expected += "a.txt";
    expected += QByteArray::fromHex("504b0102 1400 1400 0008 0000 e470 6558 00000000 00000000"
                                    " 00000000 0a00 0000 0000 0000 0000 00000000 26000000");
    expected += chineseName;
    // End record: 2 entries, directory of 107 bytes at 78.
    expected += QByteArray::fromHex("504b0506 0000 0000 0200 0200 6b000000 4e000000 0000");
    return expected;
}

// The same two entries the hand-made archive holds: an ASCII name with data, and a non-ASCII path
// with a folder and no data.
QList<ZipArchive::Entry> handMadeEntries()
{
    return {{QStringLiteral("a.txt"), QByteArrayLiteral("abc")},
            {QStringLiteral("目录/空"), QByteArray()}};
}

// Address space that is never backed by memory: any read of it faults, so
// a limit test that passes proves the writer refused before touching data.
class Unreadable {
public:
    explicit Unreadable(qint64 size)
        : m_size(size)
    {
        // PROT_NONE with MAP_NORESERVE reserves addresses without memory behind them; a failed
        // mapping leaves MAP_FAILED, which isValid reports.
        m_base = mmap(nullptr, size_t(size), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                      -1, 0);
    }
    ~Unreadable()
    {
        if (m_base != MAP_FAILED)
            munmap(m_base, size_t(m_size));
    }
    [[nodiscard]] bool isValid() const { return m_base != MAP_FAILED; }
    [[nodiscard]] QByteArray bytes(qint64 size) const
    {
        // fromRawData wraps the mapping without copying it, so the QByteArray reports the full
        // size while any read of a byte faults.
        return QByteArray::fromRawData(static_cast<const char *>(m_base), qsizetype(size));
    }

private:
    void *m_base = MAP_FAILED;
    qint64 m_size = 0;
};

// Prints each entry's name, date tuple, CRC, method, flags and hex data, and testzip's result,
// which is None (null in JSON) when every entry's CRC matches.
const char *readerScript = R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    entries = [{"name": i.filename, "date": list(i.date_time), "crc": i.CRC,
                "method": i.compress_type, "flags": i.flag_bits,
                "data": z.read(i).hex()} for i in z.infolist()]
    print(json.dumps({"bad": z.testzip(), "entries": entries}))
)";

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT

private slots:
    void emptyArchiveIsTheEndRecordAlone()
    {
        const auto bytes = ZipArchive::archive({}, hongKong(2024, 3, 5, 14, 7, 9));
        QVERIFY(bytes.hasValue());
        // With no entries, only the 22-byte end record remains: its 4-byte signature followed by
        // 18 zero bytes of counts, sizes and offsets.
        QCOMPARE(*bytes, QByteArray::fromHex("504b0506") + QByteArray(18, '\0'));
    }

    void crcMatchesTheTableDefinition_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("empty") << QByteArray() << quint32(0);
        QTest::newRow("abc") << QByteArrayLiteral("abc") << quint32(0x352441C2);
        // 4096 bytes; since 7 is odd, i * 7 runs through all 256 byte values within each block of
        // 256, and i / 256 shifts the pattern from block to block.
        QByteArray every;
        for (int i = 0; i < 4096; ++i)
            every.append(char((i * 7 + i / 256) & 0xFF));
        QTest::newRow("every byte value") << every << tableCrc(every);
    }
    void crcMatchesTheTableDefinition()
    {
        QFETCH(QByteArray, data);
        QFETCH(quint32, expected);
        QCOMPARE(quint32(ZipArchive::crc32(data)), expected);
        // Both the fixed expectation and the independent table must agree with the library
        // routine.
        QCOMPARE(quint32(ZipArchive::crc32(data)), tableCrc(data));
    }

    void dosDateTimeInHongKong_data()
    {
        QTest::addColumn<Date>("when");
        // Years are counted from 1980 in 7 bits; seconds are stored halved in 5 bits.
        QTest::addColumn<int>("yearOffset");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("halfSeconds");
        QTest::newRow("afternoon")
            << hongKong(2024, 3, 5, 14, 7, 9) << 44 << 3 << 5 << 14 << 7 << 4;
        QTest::newRow("same instant given in UTC")
            << utc(2024, 3, 5, 6, 7, 9) << 44 << 3 << 5 << 14 << 7 << 4;
        QTest::newRow("last second of a day")
            << hongKong(2024, 3, 5, 23, 59, 59) << 44 << 3 << 5 << 23 << 59 << 29;
        QTest::newRow("UTC evening is the next Hong Kong day")
            << utc(2024, 12, 31, 16, 0, 0) << 45 << 1 << 1 << 0 << 0 << 0;
        QTest::newRow("before 1980 keeps month and day")
            << hongKong(1975, 6, 15, 10, 20, 30) << 0 << 6 << 15 << 10 << 20 << 15;
        QTest::newRow("last representable year")
            << hongKong(2107, 12, 31, 23, 59, 59) << 127 << 12 << 31 << 23 << 59 << 29;
        QTest::newRow("fraction of a second is dropped, not rounded")
            << hongKong(2024, 3, 5, 14, 7, 59).addingSeconds(0.9999) << 44 << 3 << 5 << 14 << 7
            << 29;
    }
    void dosDateTimeInHongKong()
    {
        QFETCH(Date, when);
        QFETCH(int, yearOffset);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, halfSeconds);
        // The date occupies the high 16 bits and the time the low 16, split below into 7/4/5 and
        // 5/6/5 bit fields.
        const std::uint32_t value = ZipArchive::dosDateTime(when);
        const std::uint32_t date = value >> 16;
        const std::uint32_t time = value & 0xFFFF;
        QCOMPARE(int(date >> 9), yearOffset);
        QCOMPARE(int((date >> 5) & 0xF), month);
        QCOMPARE(int(date & 0x1F), day);
        QCOMPARE(int(time >> 11), hour);
        QCOMPARE(int((time >> 5) & 0x3F), minute);
        QCOMPARE(int(time & 0x1F), halfSeconds);
    }

    void layoutMatchesHandMadeBytesInAnyZone()
    {
        const QByteArray expected = handMadeArchive();
        // Each entry costs a 30-byte local header plus a 46-byte directory record (76), plus its
        // name twice and its data once: 89 + 96 + 22 = 207 bytes.
        QCOMPARE(expected.size(), (76 + 5 + 5 + 3) + (76 + 10 + 10 + 0) + 22);
        const QByteArray savedZone = qgetenv("TZ");
        for (const char *zone :
             {"America/Los_Angeles", "Asia/Hong_Kong", "UTC", "Pacific/Kiritimati"}) {
            // tzset makes the C library reread TZ; the bytes must come out the same in every zone,
            // because the entry times are packed in Hong Kong time and not the process's local
            // time.
            qputenv("TZ", zone);
            tzset();
            const auto bytes =
                ZipArchive::archive(handMadeEntries(), hongKong(2024, 3, 5, 14, 7, 9));
            QVERIFY(bytes.hasValue());
            // Hex with spaces, so a mismatch shows which bytes differ.
            QCOMPARE(bytes->toHex(' '), expected.toHex(' '));
        }
        qputenv("TZ", savedZone);
        tzset();
    }

    void sameNamesIsRefusedButSimilarNamesAreKept()
    {
        const Date when = hongKong(2024, 3, 5, 14, 7, 9);
        // An exact repeat of a path is refused, and the error message names that path.
        const auto twice = ZipArchive::archive(
            {{QStringLiteral("1_A/x.pdf"), "1"}, {QStringLiteral("1_A/x.pdf"), "2"}}, when);
        QVERIFY(!twice.hasValue());
        QCOMPARE(twice.error().reason, ZipArchive::Error::Reason::DuplicateName);
        QVERIFY(twice.error().message.contains(QStringLiteral("1_A/x.pdf")));

        // Names differing only in case are kept, so duplicates are compared case-sensitively.
        const auto similar = ZipArchive::archive(
            {{QStringLiteral("1_A/x.pdf"), "1"}, {QStringLiteral("1_A/X.pdf"), "2"}}, when);
        QVERIFY(similar.hasValue());
    }

    void unsafeNamesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refused");
        // Refused: any ".." path component, a leading slash, backslashes, an embedded NUL and an
        // empty name. Dots inside or at the start of a component are allowed.
        QTest::newRow("parent folder") << QStringLiteral("../x.pdf") << true;
        QTest::newRow("parent inside") << QStringLiteral("1_A/../../x.pdf") << true;
        QTest::newRow("parent at the end") << QStringLiteral("1_A/..") << true;
        QTest::newRow("absolute") << QStringLiteral("/etc/x") << true;
        QTest::newRow("backslash") << QStringLiteral("1_A\\..\\x.pdf") << true;
        QTest::newRow("NUL") << QStringLiteral("x.pdf") + QChar(0) + QStringLiteral(".exe") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("dots inside a name")
            << QStringLiteral("1_a..b_HKD1.00/1.1_Receipt.pdf") << false;
        QTest::newRow("dots leading a name") << QStringLiteral("..x/...pdf") << false;
        QTest::newRow("Chinese folders")
            << QStringLiteral("1_餐饮_HKD1.00/1.1_Receipt.pdf") << false;
    }
    void unsafeNamesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(bool, refused);
        // A valid summary.csv comes first, so any refusal must come from the path under test.
        const auto result = ZipArchive::archive({{QStringLiteral("summary.csv"), "x"}, {path, "y"}},
                                                hongKong(2024, 3, 5, 14, 7, 9));
        QCOMPARE(!result.hasValue(), refused);
        if (refused)
            QCOMPARE(result.error().reason, ZipArchive::Error::Reason::UnsafeName);
    }

    void formatLimitsAreRefusedNotWrapped()
    {
        const Date when = hongKong(2024, 3, 5, 14, 7, 9);

        // 65,535 entries fit; one more does not.
        QList<ZipArchive::Entry> many;
        // 0xFFFF is 65,535 entries, the largest count the 16-bit fields can hold.
        for (int i = 0; i < 0xFFFF; ++i)
            many.append({QString::number(i), QByteArray()});
        const auto full = ZipArchive::archive(many, when);
        QVERIFY(full.hasValue());
        // Bytes 8 to 11 of the end record hold its two 16-bit entry counts, both 0xFFFF here.
        QCOMPARE(full->right(22).mid(8, 4), QByteArray::fromHex("ffffffff"));
        many.append({QStringLiteral("one too many"), QByteArray()});
        const auto tooMany = ZipArchive::archive(many, when);
        QVERIFY(!tooMany.hasValue());
        QCOMPARE(tooMany.error().reason, ZipArchive::Error::Reason::TooManyEntries);

        // Names of up to 65,535 UTF-8 bytes.
        QVERIFY(ZipArchive::archive({{QString(0xFFFF, QLatin1Char('n')), "x"}}, when).hasValue());
        const auto longName = ZipArchive::archive(
            {{QString(0xFFFF - 1, QLatin1Char('n')) + QStringLiteral("é"), "x"}}, when);
        QVERIFY(!longName.hasValue());
        QCOMPARE(longName.error().reason, ZipArchive::Error::Reason::NameTooLong);

        // The 7-bit year ends with 2107.
        const auto late =
            ZipArchive::archive({{QStringLiteral("a"), "x"}}, hongKong(2108, 1, 1, 0, 0, 0));
        QVERIFY(!late.hasValue());
        QCOMPARE(late.error().reason, ZipArchive::Error::Reason::DateOutOfRange);
        QVERIFY(
            ZipArchive::archive({{QStringLiteral("a"), "x"}}, hongKong(2107, 12, 31, 23, 59, 59))
                .hasValue());
    }

    void sizesBeyondFourGigabytesAreRefusedBeforeReading()
    {
        const qint64 fourGiB = 0x100000000LL;
        // One byte more than 4 GiB, enough for the two halves below to come from the same mapping.
        const Unreadable space(fourGiB + 1);
        if (!space.isValid())
            QSKIP("no address space for the size limits");
        const Date when = hongKong(2024, 3, 5, 14, 7, 9);

        const auto oneTooLarge =
            ZipArchive::archive({{QStringLiteral("big"), space.bytes(fourGiB)}}, when);
        QVERIFY(!oneTooLarge.hasValue());
        QCOMPARE(oneTooLarge.error().reason, ZipArchive::Error::Reason::EntryTooLarge);

        // Each half, 2^31 + 1 bytes, fits a 32-bit field on its own, but together they come to
        // 2^32 + 2, so the archive as a whole is refused.
        const qint64 half = fourGiB / 2 + 1;
        const auto sumTooLarge = ZipArchive::archive(
            {{QStringLiteral("a"), space.bytes(half)}, {QStringLiteral("b"), space.bytes(half)}},
            when);
        QVERIFY(!sumTooLarge.hasValue());
        QCOMPARE(sumTooLarge.error().reason, ZipArchive::Error::Reason::ArchiveTooLarge);
    }

    void outsideReadersAcceptTheArchive()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // 300,000 bytes of a varying pattern, large enough to catch any reader problem with longer
        // data.
        QByteArray big(300000, '\0');
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char((i * 31 + 7) & 0xFF);
        QList<ZipArchive::Entry> entries = handMadeEntries();
        entries.append({QStringLiteral("1_AI-tools_HKD12.50/1.1_HKD12.50/1.1_Receipt.pdf"), big});
        const auto bytes = ZipArchive::archive(entries, hongKong(2024, 3, 5, 14, 7, 9));
        QVERIFY(bytes.hasValue());
        const QString path = dir.filePath(QStringLiteral("Attachment-1.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(*bytes), bytes->size());
        file.close();

        // Either reader is enough; the test is skipped only when neither is installed.
        bool anyReader = false;
        if (const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
            !unzip.isEmpty()) {
            anyReader = true;
            QProcess process;
            process.start(unzip, {QStringLiteral("-t"), path});
            QVERIFY(process.waitForFinished(30000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
        }
        if (const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
            !python.isEmpty()) {
            anyReader = true;
            QProcess test;
            test.start(python, {QStringLiteral("-m"), QStringLiteral("zipfile"),
                                QStringLiteral("-t"), path});
            QVERIFY(test.waitForFinished(30000));
            QVERIFY2(test.exitCode() == 0, test.readAllStandardError().constData());

            QProcess dump;
            dump.start(python, {QStringLiteral("-c"), QString::fromUtf8(readerScript), path});
            QVERIFY(dump.waitForFinished(30000));
            QVERIFY2(dump.exitCode() == 0, dump.readAllStandardError().constData());
            const QJsonObject report =
                QJsonDocument::fromJson(dump.readAllStandardOutput()).object();
            // A null "bad" means testzip found no entry whose CRC failed.
            QVERIFY(report.value(QStringLiteral("bad")).isNull());
            const QJsonArray read = report.value(QStringLiteral("entries")).toArray();
            QCOMPARE(read.size(), entries.size());
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const QJsonObject entry = read.at(i).toObject();
                QCOMPARE(entry.value(QStringLiteral("name")).toString(), entries.at(i).path);
                // Method 0 is stored without compression, and flag 0x0800 marks the names as
                // UTF-8.
                QCOMPARE(entry.value(QStringLiteral("method")).toInt(), 0);
                QCOMPARE(entry.value(QStringLiteral("flags")).toInt(), 0x0800);
                QCOMPARE(entry.value(QStringLiteral("data")).toString().toLatin1(),
                         entries.at(i).data.toHex());
                // DOS time keeps whole half-seconds, so 14:07:09 reads back as 14:07:08.
                QCOMPARE(entry.value(QStringLiteral("date")).toArray(),
                         QJsonArray({2024, 3, 5, 14, 7, 8}));
            }
        }
        if (!anyReader)
            QSKIP("neither unzip nor python3 is installed");
    }
};

QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ZipArchive.moc"
