/*
 * Decides which request paths get a gzip reply that the client inflates, and recognizes gzip
 * bodies by their two leading magic bytes. It inflates them with zlib into a growing buffer with a
 * size ceiling.
 */
#include "cloud/GzipReply.h"

#include <zlib.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace GzipReply {

bool inflatedByClient(const QString &path)
{
    return path == u"v1/workspace"_s || path.startsWith(u"v1/workspace?"_s);
}

bool isGzip(const QByteArray &body)
{
    return body.size() >= 2 && uchar(body[0]) == 0x1f && uchar(body[1]) == 0x8b;
}

std::optional<QByteArray> inflate(const QByteArray &body)
{
    constexpr qint64 freeBytes = 10 * 1024 * 1024;
    constexpr qint64 maxRatio = 40;
    // The ceiling is the larger of 10 MiB and 40 times the input: a 100 kB body may grow to 10
    // MiB, a 1 MB body to 40 MB.
    const qint64 limit = std::max(freeBytes, qint64(body.size()) * maxRatio);

    z_stream stream{};
    // 16 + 15: a gzip wrapper around the largest window.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    // The buffer starts at eight times the input, at least 64 KiB and never past the ceiling, and
    // doubles whenever zlib has filled it.
    out.resize(std::min<qint64>(limit, std::max<qint64>(body.size() * 8, 64 * 1024)));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (qint64(stream.total_out) == out.size()) {
            // A full buffer at the ceiling ends the loop with result still Z_OK, so whole is false
            // and nothing is returned.
            if (out.size() >= limit)
                break;
            out.resize(std::min<qint64>(limit, out.size() * 2));
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + stream.total_out);
        stream.avail_out = uInt(out.size() - qint64(stream.total_out));
        result = ::inflate(&stream, Z_NO_FLUSH);
    }
    const qint64 produced = qint64(stream.total_out);
    // Bytes left over after the gzip stream ends also count as damage.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    out.resize(produced);
    return out;
}

} // namespace GzipReply
