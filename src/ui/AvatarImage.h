#pragma once

#include "model/Expected.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

// The image work behind the avatar editor, as plain blocking functions. The
// editor never calls them on the GUI thread: AvatarLoader runs them on its own
// worker. Each failure is one of a few kinds; the editor shows one fixed
// message per operation and never the kind itself.
enum class AvatarImageError {
    // The file could not be found, opened or read.
    fileReadFailed,
    // The file is empty or larger than the import limit.
    fileReadTooLarge,
    // The bytes are not a JPEG or PNG picture, or the crop is empty.
    fileReadCorruptFile,
    // The JPEG could not be written.
    fileWriteUnknown,
    // Even the lowest quality step stays above the avatar size limit.
    fileWriteOutOfSpace,
};

namespace AvatarImage {
// A picked file may hold 1 to 5 MiB.
inline constexpr qint64 maxImportBytes = 5 * 1024 * 1024;
// The normalised picture is at most this long on its longer side.
inline constexpr int maxPictureSide = 1600;
inline constexpr int pictureQuality = 85;
// The avatar itself: a square JPEG no larger than what the backend accepts.
inline constexpr int avatarSide = 256;
inline constexpr qint64 maxAvatarBytes = 64000;
// JPEG qualities tried in turn until the avatar fits.
inline const QList<int> qualitySteps = {80, 65, 50, 35, 20, 10};

// Reads a JPEG or PNG file into an upright JPEG of at most maxPictureSide
// pixels on its longer side (smaller pictures keep their size). The size is
// checked before anything is read, and large pictures are decoded straight
// at the reduced size, so memory stays small whatever the pixel count.
[[nodiscard]] Expected<QByteArray, AvatarImageError> loadPicture(const QString &path);

// Decodes picture bytes exactly as the crop rectangle is measured: the stored
// pixels, no orientation applied (loadPicture already made them upright).
// A null image when the bytes are not a JPEG or PNG picture.
[[nodiscard]] QImage decodePicture(const QByteArray &bytes);

// Cuts `crop` (picture pixels, origin top left) out of the picture, widened
// to whole pixels and limited to the picture, stretches it to
// avatarSide × avatarSide and encodes it as a JPEG of at most maxAvatarBytes.
[[nodiscard]] Expected<QByteArray, AvatarImageError> renderAvatarJPEG(const QByteArray &picture,
                                                                      const QRectF &crop);

// The JPEG of `image` at the first of `qualities` whose output holds at most
// `maxBytes`; fileWriteOutOfSpace when none does.
[[nodiscard]] Expected<QByteArray, AvatarImageError>
encodeWithin(const QImage &image, qint64 maxBytes, const QList<int> &qualities);

// `size` shrunk to fit within maxSide × maxSide keeping its proportions; a
// size that fits already is returned as it is.
[[nodiscard]] QSize fittedSize(QSize size, int maxSide);
} // namespace AvatarImage
