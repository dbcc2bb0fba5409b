#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Workspace replies are large and compress well. Their gzip is asked for
// and inflated by the client itself, on the worker that decodes them, so
// that the window's thread never inflates tens of megabytes.
namespace GzipReply {

// Whether a request to `path` asks for a gzip reply that the client inflates.
[[nodiscard]] bool inflatedByClient(const QString &path);
// Whether `body` is a gzip stream (a JSON text never starts this way).
[[nodiscard]] bool isGzip(const QByteArray &body);
// The inflated bytes of a whole gzip stream; nothing for a damaged or cut
// stream, or one that inflates beyond what its size makes plausible (the
// limit Qt's own inflating applies: 40 times the stream once past 10 MiB).
[[nodiscard]] std::optional<QByteArray> inflate(const QByteArray &body);

} // namespace GzipReply
