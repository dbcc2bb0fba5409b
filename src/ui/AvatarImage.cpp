/*
 * Reads, checks, re-encodes and crops avatar pictures with Qt's image reader and writer.
 * loadPicture turns a JPEG or PNG file into a size-bounded JPEG. decodePicture decodes such bytes
 * for the crop sheet and refuses anything larger than loadPicture produces. renderAvatarJPEG cuts
 * a crop out of those bytes, scales it to an avatarSide square and passes it to encodeWithin,
 * which tries each quality in turn until one fits the byte limit.
 */
#include "ui/AvatarImage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
bool isAcceptedFormat(const QByteArray &format)
{
    // Both readers decide the format from content, so a renamed file is judged by its bytes, and
    // ".jpg" files report "jpeg".
    return format == "jpeg" || format == "png";
}

// Pictures with transparency are laid on black, so transparent areas are the
// same black in every encoder rather than whatever colour the file left in
// its invisible pixels.
QImage opaque(const QImage &image)
{
    // Without alpha there is nothing to flatten, and only the pixel format changes.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

std::optional<QByteArray> encodeJPEG(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}
} // namespace

namespace AvatarImage {
QSize fittedSize(QSize size, int maxSide)
{
    const int longer = std::max(size.width(), size.height());
    // With maxSide 1000, a 3000×2000 size scales by 1/3 to 1000×667. Sizes already within the
    // limit, or with no positive side, come back unchanged.
    if (longer <= maxSide || longer <= 0)
        return size;
    // Rounding could shrink a very thin side to 0: 10000×1 would give 1000×0, so the max keeps it
    // at 1.
    const double scale = double(maxSide) / double(longer);
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

Expected<QByteArray, AvatarImageError> loadPicture(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return AvatarImageError::fileReadFailed;
    const qint64 size = info.size();
    // An empty file is reported with the same too-large error.
    if (size <= 0 || size > maxImportBytes)
        return AvatarImageError::fileReadTooLarge;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return AvatarImageError::fileReadFailed;
    // One byte past the limit tells a file that grew since it was measured.
    QByteArray bytes = file.read(maxImportBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return AvatarImageError::fileReadFailed;
    if (bytes.size() > maxImportBytes)
        return AvatarImageError::fileReadCorruptFile;

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format comes from the bytes, not from the file's extension.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || !isAcceptedFormat(reader.format()))
        return AvatarImageError::fileReadCorruptFile;
    // The size is read from the header without decoding any pixels.
    const QSize stored = reader.size();
    if (!stored.isValid())
        return AvatarImageError::fileReadCorruptFile;
    // The scaled size applies to the stored pixels, before the orientation
    // turns them; the longer side is the same either way.
    const QSize target = fittedSize(stored, maxPictureSide);
    // Scaling during decoding avoids holding the full-size picture.
    if (target != stored)
        reader.setScaledSize(target);
    // The stored orientation is applied here, so the encoded JPEG holds upright pixels.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return AvatarImageError::fileReadCorruptFile;

    std::optional<QByteArray> jpeg = encodeJPEG(opaque(image), pictureQuality);
    if (!jpeg)
        return AvatarImageError::fileWriteUnknown;
    return *std::move(jpeg);
}

QImage decodePicture(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || !isAcceptedFormat(reader.format()))
        return {};
    // A picture larger than the editor ever makes is not decoded at full size.
    const QSize stored = reader.size();
    // fittedSize changes only sizes whose longer side exceeds maxPictureSide, so any such picture
    // is refused.
    if (!stored.isValid() || fittedSize(stored, maxPictureSide) != stored)
        return {};
    // Pixels are read as stored, so the crop rectangle chosen on this decode matches the pixels
    // renderAvatarJPEG decodes with this same function.
    reader.setAutoTransform(false);
    return reader.read();
}

Expected<QByteArray, AvatarImageError> encodeWithin(const QImage &image, qint64 maxBytes,
                                                    const QList<int> &qualities)
{
    // Qualities are tried in list order and the first that fits wins; an empty list ends in
    // fileWriteOutOfSpace.
    for (int quality : qualities) {
        std::optional<QByteArray> jpeg = encodeJPEG(image, quality);
        if (!jpeg)
            return AvatarImageError::fileWriteUnknown;
        if (jpeg->size() <= maxBytes)
            return *std::move(jpeg);
    }
    return AvatarImageError::fileWriteOutOfSpace;
}

Expected<QByteArray, AvatarImageError> renderAvatarJPEG(const QByteArray &picture,
                                                        const QRectF &crop)
{
    const QImage image = decodePicture(picture);
    if (image.isNull())
        return AvatarImageError::fileReadCorruptFile;
    // normalized() turns a rectangle with a negative width or height into its positive form.
    const QRectF rect = crop.normalized();
    // A NaN or infinite edge would make the clamps and int conversions below meaningless, so it is
    // rejected.
    if (!std::isfinite(rect.left()) || !std::isfinite(rect.top()) || !std::isfinite(rect.right()) ||
        !std::isfinite(rect.bottom()))
        return AvatarImageError::fileReadCorruptFile;
    // The smallest whole-pixel rectangle holding the crop, limited to the
    // picture (in floating point first, so far-off rectangles cannot overflow).
    const double left = std::clamp(std::floor(rect.left()), 0.0, double(image.width()));
    const double top = std::clamp(std::floor(rect.top()), 0.0, double(image.height()));
    const double right = std::clamp(std::ceil(rect.right()), 0.0, double(image.width()));
    const double bottom = std::clamp(std::ceil(rect.bottom()), 0.0, double(image.height()));
    // A crop that lies wholly outside the picture clamps to an empty cut and is rejected.
    if (right <= left || bottom <= top)
        return AvatarImageError::fileReadCorruptFile;
    // On a 600×400 picture, the crop (99.6, −3, 400.2 × 400) becomes left 99, top 0, right 500 and
    // bottom 397, which is a 401×397 cut.
    const QRect cut(int(left), int(top), int(right - left), int(bottom - top));

    // The cut is flattened onto black, then stretched to the square while ignoring the aspect
    // ratio, which changes a nearly square cut only slightly.
    const QImage square =
        opaque(image.copy(cut))
            .scaled(avatarSide, avatarSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (square.isNull())
        return AvatarImageError::fileWriteUnknown;
    return encodeWithin(square, maxAvatarBytes, qualitySteps);
}
} // namespace AvatarImage
