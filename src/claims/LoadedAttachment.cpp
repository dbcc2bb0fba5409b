/*
 * Turns attachment bytes into something previewable. It tries the bytes first as a PDF through
 * OpenedPdf, then as a picture, sending HEIF content to libheif and other formats to QImageReader.
 * load fetches the bytes through the cloud client when one is given and passes them to decode,
 * which keeps the raw bytes and sets exactly one of pdf, image or error. Both image paths refuse
 * pictures whose width times height exceeds AttachmentLoader::maxImagePixels before decoding
 * pixels.
 */
#include "claims/LoadedAttachment.h"

#include "cloud/CloudAPI.h"
#include "model/AttachmentImages.h"
#include "model/AttachmentLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QPdfDocument>

#include <libheif/heif.h>

#include <mutex>

namespace {
// Each libheif object type gets its matching free or release call, so HeifPointer releases
// whatever decodeHeif has acquired on every early return.
template <typename T> struct HeifDeleter;
template <> struct HeifDeleter<heif_context> {
    void operator()(heif_context *p) const { heif_context_free(p); }
};
template <> struct HeifDeleter<heif_image_handle> {
    void operator()(heif_image_handle *p) const { heif_image_handle_release(p); }
};
template <> struct HeifDeleter<heif_image> {
    void operator()(heif_image *p) const { heif_image_release(p); }
};
template <typename T> using HeifPointer = std::unique_ptr<T, HeifDeleter<T>>;

bool isHeif(const QByteArray &bytes)
{
    // Inputs under 12 bytes are rejected before libheif is touched.
    if (bytes.size() < 12)
        return false;
    static std::once_flag once;
    // libheif is initialised before first use, and call_once does this once per process even with
    // concurrent callers.
    std::call_once(once, [] { heif_init(nullptr); });
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()),
                            int(std::min<qsizetype>(bytes.size(), 1 << 20)));
    return kind == heif_filetype_yes_supported;
}

// The primary picture of a HEIF file, rotated and mirrored as it says.
QImage decodeHeif(const QByteArray &bytes)
{
    HeifPointer<heif_context> context(heif_context_alloc());
    // Reading without copy leaves the context referring to bytes, which outlives the context
    // because the context is freed when this function returns.
    if (!context || heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                               size_t(bytes.size()), nullptr)
                            .code != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    HeifPointer<heif_image_handle> handle(rawHandle);
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    // Checked in 64 bits before decoding, so an oversized picture is refused without allocating
    // its pixels.
    if (width <= 0 || height <= 0 || width * height > AttachmentLoader::maxImagePixels)
        return {};
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return {};
    HeifPointer<heif_image> image(rawImage);
    int stride = 0;
    const uint8_t *plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int planeWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int planeHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || planeWidth <= 0 || planeHeight <= 0)
        return {};
    // A view of libheif's buffer, copied before the buffer goes.
    return QImage(plane, planeWidth, planeHeight, stride, QImage::Format_RGBA8888).copy();
}
} // namespace

OpenedPdf::OpenedPdf(const QByteArray &bytes)
    : m_buffer(std::make_unique<QBuffer>())
    , m_document(std::make_unique<QPdfDocument>())
{
    // The document reads from this buffer, so the buffer must outlive it; m_buffer is declared
    // first and is therefore destroyed after m_document.
    m_buffer->setData(bytes);
    if (m_buffer->open(QIODevice::ReadOnly))
        m_document->load(m_buffer.get());
}

OpenedPdf::~OpenedPdf()
{
    // The document is closed while the buffer it reads from still exists.
    m_document->close();
}

bool OpenedPdf::isReady() const
{
    // A PDF that opens with zero pages counts as not ready, so decode goes on to try the bytes as
    // a picture.
    return m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
}

bool OpenedPdf::isLocked() const
{
    return m_document->error() == QPdfDocument::Error::IncorrectPassword;
}

int OpenedPdf::pageCount() const
{
    return m_document->pageCount();
}

int LoadedAttachment::pageCount() const
{
    return pdf ? pdf->pageCount() : 0;
}

QImage decodePreviewImage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    AttachmentImages::limitDecoding();
    if (isHeif(bytes))
        return decodeHeif(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // When the header gives no size, the check is skipped and read() decides. The product is taken
    // in 64 bits, so a size such as 50000 × 50000 does not overflow int.
    if (size.isValid() && qint64(size.width()) * size.height() > AttachmentLoader::maxImagePixels)
        return {};
    return reader.read();
}

LoadedAttachment LoadedAttachment::decode(QByteArray data)
{
    LoadedAttachment loaded;
    loaded.data = std::move(data);
    // Empty bytes report the unsupported message without trying any decoder.
    if (loaded.data.isEmpty()) {
        loaded.error = unsupportedMessage;
        return loaded;
    }
    auto pdf = std::make_shared<OpenedPdf>(loaded.data);
    // A locked PDF keeps only its bytes and message; the document is dropped, so hasDocument is
    // false.
    if (pdf->isLocked()) {
        loaded.error = lockedMessage;
        return loaded;
    }
    if (pdf->isReady()) {
        loaded.pdf = std::move(pdf);
        return loaded;
    }
    // Not a PDF with pages: perhaps a picture.
    loaded.image = decodePreviewImage(loaded.data);
    if (loaded.image.isNull())
        loaded.error = unsupportedMessage;
    return loaded;
}

QCoro::Task<LoadedAttachment> LoadedAttachment::load(ClaimAttachment attachment,
                                                     std::shared_ptr<CloudAPI> client)
{
    // Without a client, the attachment's own bytes are decoded and nothing is fetched.
    if (!client)
        co_return decode(attachment.data);
    CloudResult<QByteArray> bytes = co_await client->attachmentData(std::move(attachment));
    if (!bytes) {
        LoadedAttachment failed;
        // A download failure leaves data empty and carries the client's error description instead
        // of the unsupported message.
        failed.error = bytes.error().description();
        co_return failed;
    }
    co_return decode(std::move(bytes).value());
}
