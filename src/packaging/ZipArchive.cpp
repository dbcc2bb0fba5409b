/*
 * Builds stored ZIP archives in two passes. The first pass checks every entry for a safe, unique
 * name and for sizes and offsets that fit the format's 16- and 32-bit fields, without copying
 * anything. The second pass appends each entry's local header and data to the output while
 * collecting the matching central-directory record separately. The central directory and the end
 * record then close the archive. One DOS timestamp, taken in Hong Kong time, stamps every entry.
 */
#include "packaging/ZipArchive.h"

#include "model/Formatters.h"

#include <QSet>

#include <zlib.h>

#include <cmath>
#include <limits>

namespace ZipArchive {

namespace {

constexpr std::uint16_t versionNeeded = 20;
// General-purpose bit 11, which tells readers that the names are UTF-8.
constexpr std::uint16_t utf8NameFlag = 0x0800;
// Fixed parts of the local header, central header and end record. Each entry costs 30 + 46 + 2 ×
// name bytes + data bytes in all.
constexpr qint64 localHeaderSize = 30;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 endRecordSize = 22;

// The defaults are the earliest DOS date and time, returned whenever `when` cannot be converted.
struct DosFields {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

DosFields dosFields(const Date &when)
{
    DosFields fields;
    const double seconds = when.secondsSinceReferenceDate();
    if (!std::isfinite(seconds))
        return fields;
    // Whole seconds only; the millisecond conversion must not round up into
    // the next second.
    const QDateTime local = Date(std::floor(seconds)).toDateTime().toTimeZone(hongKongTimeZone());
    if (!local.isValid())
        return fields;
    fields.year = local.date().year();
    fields.month = local.date().month();
    fields.day = local.date().day();
    fields.hour = local.time().hour();
    fields.minute = local.time().minute();
    fields.second = local.time().second();
    return fields;
}

std::uint32_t packDos(const DosFields &f)
{
    // The year offset fills the top 7 bits of the date. Years before 1980 become 0, and years
    // after 2107 are refused by archive before packing. Example: 2024-03-15 14:30:45 gives date
    // 44×512+3×32+15 = 22639 and time 14×2048+30×32+22 = 29654; the odd second is lost.
    const std::uint32_t yearOffset = f.year < 1980 ? 0 : std::uint32_t(f.year - 1980);
    const std::uint32_t date =
        yearOffset * 512 + std::uint32_t(f.month) * 32 + std::uint32_t(f.day);
    const std::uint32_t time =
        std::uint32_t(f.hour) * 2048 + std::uint32_t(f.minute) * 32 + std::uint32_t(f.second) / 2;
    return (date << 16) | (time & 0xFFFF);
}

void put16(QByteArray &out, std::uint16_t value)
{
    // Low byte first: every ZIP field is little-endian.
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

Error failure(Error::Reason reason, const QString &message)
{
    return Error{reason, message};
}

// Names that would extract outside the target folder, or that readers treat
// as something other than a plain relative path.
bool isUnsafeName(const QString &path)
{
    // Refuses empty and absolute paths, backslash separators, embedded NUL and any ".." segment.
    // "a/../b" is refused, while "a..b" passes because only whole segments are compared.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return true;
    if (path.contains(QLatin1Char('\\')) || path.contains(QChar(0)))
        return true;
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

} // namespace

std::uint32_t crc32(const QByteArray &data)
{
    // Starts from zlib's initial value, so an empty buffer gives 0.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const auto *bytes = reinterpret_cast<const Bytef *>(data.constData());
    qsizetype remaining = data.size();
    // zlib takes a 32-bit length; feed larger buffers in slices.
    while (remaining > 0) {
        // Each slice is at most the largest uInt, so the length passed to zlib never truncates.
        const uInt chunk = uInt(std::min<qsizetype>(remaining, std::numeric_limits<uInt>::max()));
        crc = ::crc32(crc, bytes, chunk);
        bytes += chunk;
        remaining -= chunk;
    }
    return std::uint32_t(crc);
}

std::uint32_t dosDateTime(const Date &when)
{
    return packDos(dosFields(when));
}

Expected<QByteArray, Error> archive(const QList<Entry> &entries, const Date &modified)
{
    if (entries.size() > maxEntries)
        return failure(Error::Reason::TooManyEntries,
                       QStringLiteral("报销包的文件超过 65,535 个，无法打包。"));

    const DosFields fields = dosFields(modified);
    // Checked once for the whole archive, since every entry shares this timestamp.
    if (fields.year > lastDosYear)
        return failure(
            Error::Reason::DateOutOfRange,
            QStringLiteral("当前日期超出 ZIP 格式可记录的范围（至 2107 年），无法打包。"));
    const std::uint32_t dos = packDos(fields);

    // Check every limit before anything is written, so a refused archive
    // costs no copying and no half-built output escapes.
    QList<QByteArray> names;
    names.reserve(entries.size());
    QSet<QString> seen;
    seen.reserve(entries.size());
    qint64 localBytes = 0;
    qint64 centralBytes = 0;
    for (const Entry &entry : entries) {
        if (isUnsafeName(entry.path))
            return failure(Error::Reason::UnsafeName,
                           QStringLiteral("文件路径不安全，无法打包：") + entry.path);
        // Paths are compared exactly, so two names that differ only in case are both accepted.
        if (seen.contains(entry.path))
            return failure(Error::Reason::DuplicateName,
                           QStringLiteral("报销包中有重名文件，无法打包：") + entry.path);
        seen.insert(entry.path);
        QByteArray name = entry.path.toUtf8();
        if (name.size() > maxNameBytes)
            return failure(Error::Reason::NameTooLong,
                           QStringLiteral("文件路径过长，无法打包：") + entry.path);
        if (entry.data.size() > maxFieldValue)
            return failure(Error::Reason::EntryTooLarge,
                           QStringLiteral("单个文件超过 4 GB，无法打包：") + entry.path);
        // This entry's header offset is what precedes it.
        if (localBytes > maxFieldValue)
            return failure(Error::Reason::ArchiveTooLarge,
                           QStringLiteral("报销包超过 4 GB，无法打包。"));
        localBytes += localHeaderSize + name.size() + entry.data.size();
        centralBytes += centralHeaderSize + name.size();
        names.append(std::move(name));
    }
    // The central directory's offset is the length of all local records.
    if (localBytes > maxFieldValue || centralBytes > maxFieldValue)
        return failure(Error::Reason::ArchiveTooLarge,
                       QStringLiteral("报销包超过 4 GB，无法打包。"));

    QByteArray out;
    // Reserved from the sums just computed: the final size is exact, so writing never reallocates.
    out.reserve(localBytes + centralBytes + endRecordSize);
    QByteArray central;
    central.reserve(centralBytes);

    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray &name = names.at(i);
        const QByteArray &data = entries.at(i).data;
        const std::uint32_t crc = crc32(data);
        const auto size = std::uint32_t(data.size());
        // Taken before the header is written, so this is the local header's own offset, which the
        // central record points back to.
        const auto offset = std::uint32_t(out.size());
        const auto nameLength = std::uint16_t(name.size());

        put32(out, 0x04034B50);
        put16(out, versionNeeded);
        put16(out, utf8NameFlag);
        put16(out, 0); // stored
        // In both headers the time comes before the date, so the low half of dos is written first.
        put16(out, std::uint16_t(dos & 0xFFFF));
        put16(out, std::uint16_t(dos >> 16));
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, nameLength);
        put16(out, 0); // extra field length
        out.append(name);
        out.append(data);

        put32(central, 0x02014B50);
        put16(central, versionNeeded); // made by
        put16(central, versionNeeded);
        put16(central, utf8NameFlag);
        put16(central, 0);
        put16(central, std::uint16_t(dos & 0xFFFF));
        put16(central, std::uint16_t(dos >> 16));
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, nameLength);
        put16(central, 0); // extra field length
        put16(central, 0); // comment length
        put16(central, 0); // disk number start
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        // This offset is what lets a reader find the entry from the central directory.
        put32(central, offset);
        central.append(name);
    }

    // The central directory starts right after the last local record; the earlier size check keeps
    // this offset within 32 bits.
    const auto centralOffset = std::uint32_t(out.size());
    out.append(central);
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and in total are the same, since everything is on one disk; the
    // maxEntries check keeps the 16-bit cast exact.
    put16(out, std::uint16_t(entries.size()));
    put16(out, std::uint16_t(entries.size()));
    put32(out, std::uint32_t(central.size()));
    put32(out, centralOffset);
    put16(out, 0); // comment length
    return out;
}

} // namespace ZipArchive
