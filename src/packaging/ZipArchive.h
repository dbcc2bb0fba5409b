#pragma once

#include "model/Date.h"
#include "model/Expected.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// Writes stored (uncompressed) ZIP archives in memory. Because nothing is
// compressed, an archive's size follows from its entry names and data sizes
// alone, which lets report packages be sized before any file is downloaded:
// the sum over the entries of (76 + 2 × name bytes + data bytes), plus 22.
//
// No ZIP64, data descriptors, extra fields, comments or folder entries are
// written. Inputs beyond what the classic format can hold, and names that
// would land outside the extraction folder, are refused with an error rather
// than written into an archive that extracts wrongly.
//
// Pure functions, callable from any thread.
namespace ZipArchive {

struct Entry {
    // Written as its UTF-8 bytes exactly as given; "/" separates folders.
    QString path;
    QByteArray data;
};

struct Error {
    enum class Reason {
        TooManyEntries,
        NameTooLong,
        EntryTooLarge,
        ArchiveTooLarge,
        DateOutOfRange,
        UnsafeName,
        DuplicateName,
    };
    Reason reason;
    QString message;
};

inline constexpr qsizetype maxEntries = 0xFFFF;
inline constexpr qint64 maxNameBytes = 0xFFFF;
inline constexpr qint64 maxFieldValue = 0xFFFFFFFFLL; // sizes and offsets
inline constexpr int lastDosYear = 2107;

// The bytes of the whole archive, every entry stamped with the DOS date and
// time of `modified` in Hong Kong, entries in the order given.
[[nodiscard]] Expected<QByteArray, Error> archive(const QList<Entry> &entries,
                                                  const Date &modified);

// CRC-32 as ZIP and zlib define it (reflected polynomial 0xEDB88320); 0 for
// no bytes.
[[nodiscard]] std::uint32_t crc32(const QByteArray &data);

// DOS date in the upper 16 bits, DOS time (two-second steps) in the lower 16,
// for `when` in Hong Kong. Years before 1980 keep their month and day with a
// year offset of 0; years after 2107 do not fit and are refused by archive().
[[nodiscard]] std::uint32_t dosDateTime(const Date &when);

} // namespace ZipArchive
