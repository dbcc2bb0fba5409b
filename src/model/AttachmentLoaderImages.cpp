// Image re-encoding of the attachment loader: decode once (with the file's
// orientation applied), then walk the ladder of sizes and qualities.

#include "model/AttachmentImages.h"
#include "model/AttachmentLoader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <libheif/heif.h>

#include <array>
#include <memory>
#include <mutex>

namespace {

constexpr std::array<int, 10> ladderSizes{4000, 3000, 2400, 2000, 1600, 1400, 1200, 1000, 800, 640};
constexpr std::array<int, 4> ladderQualities{80, 65, 50, 40};

// Qt refuses to allocate decoded images above this many MiB. A 100-megapixel
// image at four bytes per pixel needs just under 382 MiB.
int allocationLimitMiB()
{
    return int((AttachmentLoader::maxImagePixels * 4 + (1 << 20) - 1) >> 20);
}

// JPEG has no alpha: transparent parts become white, not black.
QImage withoutAlpha(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setColorSpace(image.colorSpace());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

struct HeifDeleter {
    void operator()(heif_context *context) const { heif_context_free(context); }
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
    void operator()(heif_image *image) const { heif_image_release(image); }
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};
template <typename T> using HeifPtr = std::unique_ptr<T, HeifDeleter>;

void initialiseHeif()
{
    // Registers libheif's codecs; kept for the life of the process.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

bool looksLikeHeif(const QByteArray &bytes)
{
    if (bytes.size() < 12)
        return false;
    initialiseHeif();
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()),
                            int(std::min<qsizetype>(bytes.size(), 1 << 20)));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

// The primary image of a HEIF file with its rotation and mirroring applied
// (libheif does that unless told not to), no larger than maxPixels.
QImage decodeHeif(const QByteArray &bytes, int maxPixels)
{
    initialiseHeif();
    HeifPtr<heif_context> context(heif_context_alloc());
    if (!context)
        return {};
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                   size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    HeifPtr<heif_image_handle> handle(rawHandle);

    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || width * height > AttachmentLoader::maxImagePixels)
        return {};

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    HeifPtr<heif_decoding_options> options(heif_decoding_options_alloc());
    options->ignore_transformations = 0;
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          options.get())
            .code != heif_error_Ok)
        return {};
    HeifPtr<heif_image> image(rawImage);

    int stride = 0;
    const uint8_t *plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int planeWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int planeHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || planeWidth <= 0 || planeHeight <= 0)
        return {};

    // A view of libheif's buffer; shrinkTo and copy() detach from it before
    // the buffer is released.
    const QImage view(plane, planeWidth, planeHeight, stride,
                      alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const QImage shrunk = AttachmentImages::shrunkTo(view, maxPixels);
    return shrunk.constBits() == view.constBits() ? shrunk.copy() : shrunk;
}

// The image with its orientation applied and its longer side at most
// maxPixels. Only what the reader must allocate counts against the limit:
// readers that can decode at a reduced size (JPEG) do so.
QImage decodeWithQt(const QByteArray &bytes, int maxPixels)
{
    AttachmentImages::limitDecoding();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (qint64(size.width()) * size.height() > AttachmentLoader::maxImagePixels)
            return {};
        const QSize fitted = AttachmentImages::fitWithin(size, maxPixels);
        if (fitted != size)
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Readers that know no size up front still end within the bound.
    return AttachmentImages::shrunkTo(image, maxPixels);
}

std::optional<QByteArray> writeJpeg(const QImage &image, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return buffer.data();
}

} // namespace

namespace AttachmentImages {

void limitDecoding()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(allocationLimitMiB()); });
}

QSize fitWithin(QSize size, int maxPixels)
{
    const qint64 width = size.width();
    const qint64 height = size.height();
    if (width <= maxPixels && height <= maxPixels)
        return size;
    if (width >= height)
        return QSize(maxPixels, int(qMax<qint64>(1, (height * maxPixels + width / 2) / width)));
    return QSize(int(qMax<qint64>(1, (width * maxPixels + height / 2) / height)), maxPixels);
}

QImage shrunkTo(const QImage &image, int maxPixels)
{
    const QSize target = fitWithin(image.size(), maxPixels);
    if (target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QByteArray> jpegBytes(const QImage &image, int quality)
{
    return writeJpeg(withoutAlpha(image), quality);
}

} // namespace AttachmentImages

std::optional<QByteArray> AttachmentLoader::encodeJPEG(const QByteArray &bytes, qint64 targetBytes)
{
    const int largest = ladderSizes.front();
    const QImage decoded =
        looksLikeHeif(bytes) ? decodeHeif(bytes, largest) : decodeWithQt(bytes, largest);
    if (decoded.isNull())
        return std::nullopt;
    const QImage source = withoutAlpha(decoded);

    QSize previous;
    for (const int size : ladderSizes) {
        const QImage step = AttachmentImages::shrunkTo(source, size);
        // Small images stay the same size for several steps; the encoder is
        // deterministic, so those steps would only repeat the same results.
        if (step.size() == previous)
            continue;
        previous = step.size();
        for (const int quality : ladderQualities) {
            const std::optional<QByteArray> jpeg = writeJpeg(step, quality);
            if (!jpeg)
                return std::nullopt;
            if (jpeg->size() <= targetBytes)
                return jpeg;
        }
    }
    return std::nullopt;
}
