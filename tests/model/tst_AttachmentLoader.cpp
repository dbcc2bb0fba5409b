// qpdf's headers warn unless told that no legacy PointerHolder use remains.
#define POINTERHOLDER_TRANSITION 4

#include "model/AttachmentLoader.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <libheif/heif.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <zlib.h>

namespace {

// A photo-like picture: smooth gradients, sensor-like noise and soft
// shapes, so that JPEG sizes behave as they do for camera pictures.
QImage photo(int width, int height, quint32 seed, int noise = 40)
{
    // Each channel is a gradient across the image plus noise in [-noise/2, noise/2), clamped to
    // 0..255; with noise 40 the offset runs from -20 to 19, and noise 0 gives smooth colour.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = noise > 0 ? int(random.bounded(noise)) - noise / 2 : 0;
            line[x] = qRgb(qBound(0, 60 + 150 * x / width + n, 255),
                           qBound(0, 80 + 120 * y / height + n, 255),
                           qBound(0, 200 - 120 * (x + y) / (width + height) + n, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Thirty translucent (alpha 160) discs of random colour; the qMax keeps bounded() above zero
    // for images narrower than 8 pixels.
    for (int i = 0; i < 30; ++i) {
        painter.setBrush(
            QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256), 160));
        // The radius runs from 20 up to just under 20 + width / 8, e.g. 20 to 519 for a width of
        // 4000.
        const int radius = 20 + int(random.bounded(qMax(1, width / 8)));
        painter.drawEllipse(QPoint(random.bounded(width), random.bounded(height)), radius, radius);
    }
    return image;
}

QImage noiseImage(int width, int height, quint32 seed)
{
    // Every pixel is random and opaque, so no encoder compresses it much; the tests use it to make
    // files that stay large.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // qFatal ends the whole run, since no test can go on without its input.
    if (!writer.write(image))
        qFatal("could not write the %s fixture", format);
    return buffer.data();
}

// The JPEG with an Exif block saying "turn 90 degrees clockwise to show"
// (orientation 6), as cameras held upright write it.
QByteArray withExifOrientation6(const QByteArray &jpeg)
{
    static const char exif[] = "\xff\xe1\x00\x22"
                               "Exif\0\0"
                               "II\x2a\x00\x08\x00\x00\x00"
                               "\x01\x00"
                               "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"
                               "\x00\x00\x00\x00";
    // The block goes straight after the two-byte start marker, making it the first segment; sizeof
    // - 1 drops the literal's closing NUL but keeps its embedded zero bytes.
    return jpeg.left(2) + QByteArray(exif, sizeof(exif) - 1) + jpeg.mid(2);
}

QImage decoded(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

// One page per image, each image filling its page at 300 dpi.
QByteArray pdfOfImages(const QList<QImage> &images)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF());
    QPainter painter;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage &image = images[i];
        // Page size in millimetres is pixels / 300 * 25.4, so a 3000-pixel width gives 254 mm.
        writer.setPageSize(
            QPageSize(QSizeF(image.width() / 300.0 * 25.4, image.height() / 300.0 * 25.4),
                      QPageSize::Millimeter));
        // The painter starts on the first page only after that page's size is set; each later page
        // gets its size before newPage.
        if (i == 0)
            painter.begin(&writer);
        else
            writer.newPage();
        // At 300 dpi one device unit is one image pixel, so a rect of the image's size fills the
        // page.
        painter.drawImage(QRect(QPoint(0, 0), image.size()), image);
    }
    painter.end();
    return buffer.data();
}

QByteArray textPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    // A small vector-only document; its images list is empty, and compressPDF can still shrink it
    // once.
    painter.drawText(200, 200, QStringLiteral("Taxi receipt HKD 86.50"));
    painter.drawRect(100, 100, 3000, 1000);
    painter.end();
    return buffer.data();
}

QByteArray bytesOf(const std::shared_ptr<Buffer> &buffer)
{
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()),
                      qsizetype(buffer->getSize()));
}

QByteArray written(QPDFWriter &writer)
{
    // The writer keeps the output in memory, read back through its buffer.
    writer.setOutputMemory();
    writer.write();
    return bytesOf(writer.getBufferSharedPointer());
}

// Pages holding uncompressed-then-Flate RGB and grey images, the way
// scanners write them; the last page shows the first image again.
QByteArray pdfOfRawImages(const QList<QImage> &images)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper pages(pdf);
    QList<QPDFObjectHandle> streams;
    for (const QImage &image : images) {
        const bool grey = image.format() == QImage::Format_Grayscale8;
        // The samples are packed tightly: scan lines may be padded, so only width * channels bytes
        // of each row are copied.
        const QImage packed =
            image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        std::string samples;
        for (int y = 0; y < packed.height(); ++y)
            samples.append(reinterpret_cast<const char *>(packed.constScanLine(y)),
                           size_t(packed.width() * (grey ? 1 : 3)));
        // The stream holds raw samples; the writer compresses it on output, which is why the
        // result shows /FlateDecode.
        QPDFObjectHandle stream = pdf.newStream(samples);
        QPDFObjectHandle dict = stream.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image.width()));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image.height()));
        dict.replaceKey("/ColorSpace",
                        QPDFObjectHandle::newName(grey ? "/DeviceGray" : "/DeviceRGB"));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        streams.append(stream);
    }
    // The first image object goes on one more page, so it is shared by two pages rather than
    // copied.
    streams.append(streams.front());
    for (QPDFObjectHandle &stream : streams) {
        const long long width = stream.getDict().getKey("/Width").getIntValue();
        const long long height = stream.getDict().getKey("/Height").getIntValue();
        // The matrix scales the unit image square to width by height; with a MediaBox of the same
        // numbers, one sample covers one point.
        const std::string content =
            "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /Im0 Do Q";
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im0", stream);
        resources.replaceKey("/XObject", xobjects);
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey(
            "/MediaBox",
            QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                QPDFObjectHandle::newInteger(width), QPDFObjectHandle::newInteger(height)}));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", pdf.newStream(content));
        // With false, each page is appended after the ones already added, keeping the image order.
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    QPDFWriter writer(pdf);
    return written(writer);
}

// The document encrypted with AES-256; an empty user password leaves it
// readable but still encrypted.
QByteArray encryptedPdf(const QByteArray &plain, const char *userPassword)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("plain.pdf", plain.constData(), size_t(plain.size()));
    QPDFWriter writer(pdf);
    // AES-256 encryption with a fixed owner password; an empty userPassword still produces an
    // encrypted file.
    writer.setR6EncryptionParameters(userPassword, "owner-secret", true, false, true, false, false,
                                     false, qpdf_r3p_full, true);
    return written(writer);
}

// One image as a PDF dictionary describes it; filter and colorSpace hold unparsed PDF text such as
// "/DCTDecode".
struct PdfImage {
    std::string filter;
    long long width = 0;
    long long height = 0;
    std::string colorSpace;
    bool hasDecodeParms = false;
};

QList<PdfImage> imagesIn(const QByteArray &bytes)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("check.pdf", bytes.constData(), size_t(bytes.size()));
    QList<PdfImage> images;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        // Images are listed per page, so an image shared by two pages appears twice.
        page.forEachImage(true, [&images](QPDFObjectHandle &image, QPDFObjectHandle &,
                                          const std::string &) {
            QPDFObjectHandle dict = image.getDict();
            images.append({dict.getKey("/Filter").unparse(), dict.getKey("/Width").getIntValue(),
                           dict.getKey("/Height").getIntValue(),
                           dict.getKey("/ColorSpace").unparse(), dict.hasKey("/DecodeParms")});
        });
    }
    return images;
}

struct RenderedPdf {
    // A pageCount of -1 marks a document that did not load.
    int pageCount = -1;
    QList<QImage> pages;
};

RenderedPdf rendered(const QByteArray &bytes, QSize size = QSize(96, 64))
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    RenderedPdf result;
    if (document.status() != QPdfDocument::Status::Ready)
        return result;
    result.pageCount = document.pageCount();
    for (int page = 0; page < result.pageCount; ++page)
        result.pages.append(document.render(page, size).convertToFormat(QImage::Format_RGB32));
    return result;
}

// Mean difference per channel (0 to 255) of two renderings of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Returns the largest possible difference when the sizes differ, so the caller's threshold
    // fails.
    if (a.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum +=
                qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    // For example, a single pixel off by 30 in all channels of a 96x64 rendering gives 90 / (3 *
    // 6144), about 0.005.
    return double(sum) / (3.0 * a.width() * a.height());
}

void verifySameLook(const QByteArray &original, const QByteArray &compressed)
{
    const RenderedPdf before = rendered(original);
    const RenderedPdf after = rendered(compressed);
    QVERIFY(before.pageCount > 0);
    // The page count must match before pages are compared, and each page must differ by less than
    // 6 on average.
    QCOMPARE(after.pageCount, before.pageCount);
    for (int page = 0; page < before.pageCount; ++page)
        QVERIFY2(meanDifference(before.pages[page], after.pages[page]) < 6,
                 qPrintable(QStringLiteral("page %1 looks different").arg(page)));
}

// A byte string of the given size that carries the signature marker.
QByteArray signedLookingBytes(qsizetype size)
{
    // The text carries /ByteRange, the marker these tests treat as a signature, whether or not the
    // rest is a valid PDF.
    QByteArray bytes = QByteArrayLiteral("%PDF-1.7\n1 0 obj << /Type /Sig /ByteRange [0 10 20 30] "
                                         "/Contents <00> >> endobj\n");
    // Spaces pad the bytes to exactly `size`, letting tests place the file below or above the 1 MB
    // limit.
    bytes.append(size - bytes.size(), ' ');
    return bytes;
}

// The JPEG with its frame header claiming another size; the data stays short.
QByteArray jpegClaimingSize(const QByteArray &jpeg, quint16 width, quint16 height)
{
    QByteArray bytes = jpeg;
    // Looks only for the baseline frame marker; a progressive JPEG has none and stops the run.
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        qFatal("no baseline frame header in the JPEG fixture");
    // marker(2) length(2) precision(1) height(2) width(2)
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xff);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xff);
    return bytes;
}

// The PNG with its header claiming another size (checksum kept valid).
QByteArray pngClaimingSize(const QByteArray &png, quint32 width, quint32 height)
{
    QByteArray bytes = png;
    const qsizetype type = bytes.indexOf("IHDR");
    // Writes value big-endian over four bytes; 20000 becomes 00 00 4E 20.
    auto put = [&bytes](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    // The header data starts right after the four type letters: width at +4, height at +8.
    put(type + 4, width);
    put(type + 8, height);
    // The checksum covers the type and its 13 data bytes (17 in all) and sits right after them, so
    // the changed header still passes the check.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(bytes.constData() + type), 17);
    put(type + 17, quint32(crc));
    return bytes;
}

bool haveHeifEncoder()
{
    // The library is initialised before it is asked about encoders.
    heif_init(nullptr);
    return heif_have_encoder_for_format(heif_compression_HEVC);
}

// Called by libheif for each chunk of output; appends it to the QByteArray passed as target and
// reports success.
heif_error appendTo(heif_context *, const void *data, size_t size, void *target)
{
    static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, {}, ""};
}

// A HEIC of the image, stored with the given orientation.
QByteArray heicOf(const QImage &source, heif_orientation orientation)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 60);
    heif_image *heif = nullptr;
    heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                      heif_chroma_interleaved_RGB, &heif);
    // Adds an interleaved 8-bit plane; the library may pad each row, so rows are copied below by
    // its stride, not by width * 3.
    heif_image_add_plane(heif, heif_channel_interleaved, image.width(), image.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(heif, heif_channel_interleaved, &stride);
    for (int y = 0; y < image.height(); ++y)
        memcpy(plane + qsizetype(y) * stride, image.constScanLine(y), size_t(image.width() * 3));
    heif_encoding_options *options = heif_encoding_options_alloc();
    // The orientation is stored as metadata; the pixels stay as given.
    options->image_orientation = orientation;
    const heif_error encodedOk =
        heif_context_encode_image(context, heif, encoder, options, nullptr);
    heif_encoding_options_free(options);
    heif_image_release(heif);
    heif_encoder_release(encoder);
    QByteArray bytes;
    heif_writer writer{1, appendTo};
    const heif_error writtenOk = heif_context_write(context, &writer, &bytes);
    heif_context_free(context);
    // Errors are checked only after everything is released, so no handle leaks before qFatal.
    if (encodedOk.code != heif_error_Ok || writtenOk.code != heif_error_Ok)
        qFatal("could not write the HEIC fixture");
    return bytes;
}

bool isReddish(QRgb pixel)
{
    // Wide thresholds allow for JPEG blur at the red square's edges.
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

// Both PDF and image compression are on, with a target of 1,000,000 bytes: the first flag drives
// PDFs, the second images, as pdfRules and imagesAreKeptOrReencoded vary them.
const CompressionPolicy everythingOn{true, true, 1'000'000};

QCoro::Task<> keepResult(QCoro::Task<AttachmentLoadResult> task,
                         std::optional<AttachmentLoadResult> *result)
{
    *result = co_await std::move(task);
}

// Waits for a load the way the composer does, with the event loop running.
AttachmentLoadResult awaited(QCoro::Task<AttachmentLoadResult> task)
{
    std::optional<AttachmentLoadResult> result;
    // waitFor runs the event loop until the wrapper finishes, so signals and timers still fire
    // during the load.
    QCoro::waitFor(keepResult(std::move(task), &result));
    // Dereferences without a check: the wrapper always stores the result once the task completes.
    return std::move(*result);
}

struct Loaded {
    QString name;
    QByteArray bytes;
};

using BatchResult = Expected<QList<Loaded>, AttachmentLoadError>;

BatchResult runBatch(const QStringList &paths, int existingCount,
                     CompressionPolicy policy = everythingOn)
{
    // A fresh loader per batch, with the category fixed to "Receipt"; only names and bytes are
    // kept for comparison.
    AttachmentLoader loader;
    const AttachmentLoadResult result =
        awaited(loader.load(paths, existingCount, QStringLiteral("Receipt"), policy));
    if (!result)
        return BatchResult(result.error());
    QList<Loaded> files;
    for (const ClaimAttachment &attachment : result.value())
        files.append({attachment.name, attachment.data});
    return BatchResult(files);
}

std::optional<AttachmentReadError> readError(const BatchResult &result)
{
    if (result)
        return std::nullopt;
    // The error is a variant; this picks the read-error alternative and returns nothing for
    // success or a file error.
    if (const auto *error = std::get_if<AttachmentReadError>(&result.error()))
        return *error;
    return std::nullopt;
}

std::optional<AttachmentFileError> fileError(const BatchResult &result)
{
    if (result)
        return std::nullopt;
    if (const auto *error = std::get_if<AttachmentFileError>(&result.error()))
        return *error;
    return std::nullopt;
}

QString describe(const BatchResult &result)
{
    if (result)
        return QStringLiteral("%1 attachments").arg(result.value().size());
    if (const auto error = readError(result))
        return error->message();
    // Assumes the only other failure is a file error; used only to explain a failed check.
    return QStringLiteral("file error: ") + fileError(result)->errorString;
}

// What a PDF row of the batch table expects.
enum class Kept { asRead, smaller, refused };

} // namespace

// These types serve as QTest data columns, which needs them registered as metatypes.
Q_DECLARE_METATYPE(AttachmentReadError)
Q_DECLARE_METATYPE(PDFCompressionOutcome::Kind)
Q_DECLARE_METATYPE(Kept)
Q_DECLARE_METATYPE(std::optional<AttachmentReadError>)

class TestAttachmentLoader : public QObject {
    Q_OBJECT

private:
    // One directory for every test; fileWith truncates, so the same name such as doc.pdf is
    // rewritten by each data row.
    QTemporaryDir m_dir;
    QByteArray m_photoPdf; // one page, a 3000x2000 photo, about 2 MB

    // Writes bytes under name and returns the full path; a short write stops the run.
    QString fileWith(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("could not write fixture %s", qPrintable(name));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Built once because drawing a 3000x2000 photo is slow; the size check makes sure the PDF
        // is over the 1 MB limit for the tests that need it.
        m_photoPdf = pdfOfImages({photo(3000, 2000, 7)});
        QVERIFY(m_photoPdf.size() > 1'500'000);
    }

    void messages_data()
    {
        QTest::addColumn<AttachmentReadError>("error");
        QTest::addColumn<QString>("text");
        // There is no space between the name and the message.
        QTest::newRow("invalidSize follows the name directly")
            << AttachmentReadError::invalidSize(QStringLiteral("scan.png"))
            << QStringLiteral("scan.png为空或超过 1 MB，请压缩后再上传。");
        // With true the message says the size is what is left after automatic compression;
        // 1,200,000 bytes shows as 1.2 MB.
        QTest::newRow("pdfTooLarge after compression")
            << AttachmentReadError::pdfTooLarge(QStringLiteral("bill.pdf"), 1'200'000, true)
            << QStringLiteral("bill.pdf 自动压缩后仍有 1.2 MB，超过 1 MB。请拆分或压缩后再上传。");
        QTest::newRow("pdfTooLarge without compression")
            << AttachmentReadError::pdfTooLarge(QStringLiteral("bill.pdf"), 3'000'000, false)
            << QStringLiteral("bill.pdf 有 3.0 MB，超过 1 MB。请拆分或压缩后再上传。");
        // 1,049,999 bytes is 1.049999 MB and shows as 1.0, so a megabyte here is 1,000,000 bytes.
        QTest::newRow("pdfTooLarge rounds to one place")
            << AttachmentReadError::pdfTooLarge(QStringLiteral("b.pdf"), 1'049'999, false)
            << QStringLiteral("b.pdf 有 1.0 MB，超过 1 MB。请拆分或压缩后再上传。");
        QTest::newRow("encryptedPDF")
            << AttachmentReadError::encryptedPDF(QStringLiteral("locked.pdf"))
            << QStringLiteral(
                   "locked.pdf 已加密，无法压缩。请先解除加密，或压缩到 1 MB 以内后再上传。");
        QTest::newRow("signedPDF")
            << AttachmentReadError::signedPDF(QStringLiteral("signed.pdf"))
            << QStringLiteral(
                   "signed.pdf 带有电子签名，压缩会使签名失效。请自行压缩到 1 MB 以内后再上传。");
        QTest::newRow("tooManyFiles") << AttachmentReadError::tooManyFiles()
                                      << QStringLiteral("每笔报销最多可上传 5 个文件。");
        QTest::newRow("invalidType") << AttachmentReadError::invalidType()
                                     << QStringLiteral("请选择 PDF 或图片文件（JPG、PNG、HEIC）。");
    }

    void messages()
    {
        QFETCH(AttachmentReadError, error);
        QFETCH(QString, text);
        QCOMPARE(error.message(), text);
    }

    void acceptedContentTypesInPickerOrder()
    {
        // The order is checked as well as the content.
        QCOMPARE(AttachmentLoader::acceptedContentTypes(),
                 QStringList(
                     {"application/pdf", "image/jpeg", "image/png", "image/heic", "image/heif"}));
    }

    // ---- PDF compression ----

    void photoPdfShrinksAndStillLooksTheSame()
    {
        const PDFCompressionOutcome outcome = AttachmentLoader::compressPDF(m_photoPdf);
        // The 3000x2000 image is scaled so its longer side is 1600: 2000 * 1600 / 3000 = 1066.67,
        // rounded to 1067.
        QCOMPARE(outcome.kind, PDFCompressionOutcome::Kind::compressed);
        QVERIFY2(outcome.bytes.size() < 400'000, qPrintable(QString::number(outcome.bytes.size())));
        const QList<PdfImage> images = imagesIn(outcome.bytes);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images[0].filter, "/DCTDecode");
        QCOMPARE(images[0].width, 1600);
        QCOMPARE(images[0].height, 1067);
        verifySameLook(m_photoPdf, outcome.bytes);
    }

    void losslessImagesBecomeJpegWithTheirColourSpace()
    {
        // Flate-compressed RGB and grey scans, one shown on two pages.
        const QImage grey = photo(1800, 2400, 3).convertToFormat(QImage::Format_Grayscale8);
        const QByteArray pdf = pdfOfRawImages({photo(2400, 1800, 5), grey});
        QCOMPARE(imagesIn(pdf).front().filter, "/FlateDecode");

        const PDFCompressionOutcome outcome = AttachmentLoader::compressPDF(pdf);
        QCOMPARE(outcome.kind, PDFCompressionOutcome::Kind::compressed);
        // The result must be under a fifth of the input's size.
        QVERIFY(outcome.bytes.size() < pdf.size() / 5);
        const QList<PdfImage> images = imagesIn(outcome.bytes);
        // Three images for two sources: the shared first image is listed for both of its pages.
        QCOMPARE(images.size(), 3);
        for (const PdfImage &image : images) {
            QCOMPARE(image.filter, "/DCTDecode");
            // Flate decode parameters must not stay on an image now encoded as DCT.
            QVERIFY(!image.hasDecodeParms);
            QCOMPARE(qMax(image.width, image.height), 1600);
        }
        QCOMPARE(images[0].colorSpace, "/DeviceRGB");
        QCOMPARE(images[1].colorSpace, "/DeviceGray");
        // 1800x2400 scaled to a longer side of 1600 gives 1800 * 1600 / 2400 = 1200.
        QCOMPARE(images[1].width, 1200);
        verifySameLook(pdf, outcome.bytes);
    }

    void imageDataBeyondItsStatedSizeIsLeftAlone()
    {
        // The dictionary says 100 x 100; the stream inflates to 1500 x 1000.
        const QByteArray honest = pdfOfRawImages({photo(1500, 1000, 13)});
        QPDF pdf;
        pdf.processMemoryFile("honest.pdf", honest.constData(), size_t(honest.size()));
        QPDFObjectHandle image =
            QPDFPageDocumentHelper(pdf).getAllPages().front().getImages().begin()->second;
        // After these edits the dictionary no longer matches the number of samples in the stream.
        image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(100));
        image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(100));
        QPDFWriter writer(pdf);
        const QByteArray lying = written(writer);

        const PDFCompressionOutcome outcome = AttachmentLoader::compressPDF(lying);
        const QByteArray result =
            outcome.kind == PDFCompressionOutcome::Kind::compressed ? outcome.bytes : lying;
        for (const PdfImage &image : imagesIn(result)) {
            QCOMPARE(image.filter, "/FlateDecode");
            QCOMPARE(image.width, 100);
        }
    }

    void pdfsThatAreNotShrunk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PDFCompressionOutcome::Kind>("kind");
        const QByteArray text = textPdf();
        // The first compression must succeed so its output can serve as the already compact input.
        const PDFCompressionOutcome once = AttachmentLoader::compressPDF(text);
        QCOMPARE(once.kind, PDFCompressionOutcome::Kind::compressed);

        QTest::newRow("signature marker, even in garbage")
            << signedLookingBytes(5000) << PDFCompressionOutcome::Kind::signedPDF;
        QTest::newRow("signature marker in a real document")
            << (m_photoPdf + "\n% /ByteRange\n") << PDFCompressionOutcome::Kind::signedPDF;
        QTest::newRow("user password")
            << encryptedPdf(text, "user-secret") << PDFCompressionOutcome::Kind::encrypted;
        // Encryption is refused even when the file opens without a user password.
        QTest::newRow("owner password only")
            << encryptedPdf(text, "") << PDFCompressionOutcome::Kind::encrypted;
        QTest::newRow("not a PDF")
            << QByteArray(20000, 'x') << PDFCompressionOutcome::Kind::unchanged;
        QTest::newRow("PNG bytes")
            << encoded(photo(200, 100, 1), "png") << PDFCompressionOutcome::Kind::unchanged;
        QTest::newRow("already compact") << once.bytes << PDFCompressionOutcome::Kind::unchanged;
    }

    void pdfsThatAreNotShrunk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PDFCompressionOutcome::Kind, kind);
        const PDFCompressionOutcome outcome = AttachmentLoader::compressPDF(bytes);
        QCOMPARE(outcome.kind, kind);
        // Only a compressed outcome carries bytes; every other kind leaves them empty.
        QVERIFY(outcome.bytes.isEmpty());
    }

    void damagedPdfNeverGivesABrokenResult()
    {
        // Whatever qpdf recovers from a cut-off or scrambled file, a
        // compressed result must open with its pages.
        QByteArray scrambled = m_photoPdf;
        // Seed 99 makes the 200 scrambled bytes the same on every run.
        QRandomGenerator random(99);
        for (int i = 0; i < 200; ++i)
            scrambled[random.bounded(scrambled.size())] = char(random.bounded(256));
        for (const QByteArray &bytes :
             {m_photoPdf.left(m_photoPdf.size() / 2), scrambled, m_photoPdf.left(400)}) {
            const PDFCompressionOutcome outcome = AttachmentLoader::compressPDF(bytes);
            if (outcome.kind == PDFCompressionOutcome::Kind::compressed) {
                // A compressed result must be smaller and render at least one page; any other
                // outcome must be plain unchanged, not signed or encrypted.
                QVERIFY(outcome.bytes.size() < bytes.size());
                QVERIFY(rendered(outcome.bytes).pageCount > 0);
            } else {
                QCOMPARE(outcome.kind, PDFCompressionOutcome::Kind::unchanged);
            }
        }
    }

    // ---- JPEG ladder ----

    void photoJustOverTheTargetKeepsItsResolution()
    {
        // 12 megapixels; the first size of the ladder is its own.
        const QByteArray jpeg = encoded(photo(4000, 3000, 11, 24), "jpeg", 95);
        QVERIFY(jpeg.size() > 1'000'000);
        const std::optional<QByteArray> result = AttachmentLoader::encodeJPEG(jpeg, 1'000'000);
        QVERIFY(result);
        // The result fits the target at the full 4000x3000, so only quality was lowered at the
        // first step.
        QVERIFY(result->size() <= 1'000'000);
        QCOMPARE(decoded(*result).size(), QSize(4000, 3000));
    }

    void ladderStepsDownUntilItFits_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<qint64>("target");
        // At 6000 pixels the source is above the ladder's top step of 4000, so it is always
        // scaled.
        QTest::newRow("larger than the ladder") << QSize(6000, 4000) << qint64(5'000'000);
        QTest::newRow("small target, landscape") << QSize(3000, 2000) << qint64(60'000);
        QTest::newRow("small target, portrait") << QSize(2000, 3000) << qint64(60'000);
        QTest::newRow("tiny target") << QSize(2000, 1500) << qint64(25'000);
        // The 300x200 source fits at its own size and must come back unscaled.
        QTest::newRow("small image is never enlarged") << QSize(300, 200) << qint64(1'000'000);
    }

    // The result comes from the first size that fits: the ladder size above
    // it could not fit even at the lowest quality.
    void ladderStepsDownUntilItFits()
    {
        QFETCH(QSize, source);
        QFETCH(qint64, target);
        const QImage image = photo(source.width(), source.height(), 4);
        const std::optional<QByteArray> result =
            AttachmentLoader::encodeJPEG(encoded(image, "jpeg", 92), target);
        QVERIFY(result);
        QVERIFY(result->size() <= target);
        QVERIFY(result->startsWith("\xff\xd8"));
        const QSize size = decoded(*result).size();
        const int longer = qMax(size.width(), size.height());
        const QList<int> ladder{4000, 3000, 2400, 2000, 1600, 1400, 1200, 1000, 800, 640};
        // Result not smaller than the source: it must be the source size exactly, never enlarged.
        if (qMax(source.width(), source.height()) <= longer) {
            QCOMPARE(size, source);
            return;
        }
        QVERIFY(ladder.contains(longer));
        const int sourceLonger = qMax(source.width(), source.height());
        // The shorter side scales by the same factor and is rounded: 2000 * 1600 / 3000 = 1066.67
        // gives 1067.
        const int shorter =
            qRound(qreal(qMin(source.width(), source.height())) * longer / sourceLonger);
        QCOMPARE(size, source.width() >= source.height() ? QSize(longer, shorter)
                                                         : QSize(shorter, longer));
        const int above = ladder.indexOf(longer) - 1;
        // When the source was larger than the step above, that step must overflow the target;
        // quality 40 is the level checked here.
        if (above >= 0 && qMax(source.width(), source.height()) > ladder[above]) {
            const QImage larger = image.scaled(ladder[above], ladder[above], Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation);
            QVERIFY(encoded(larger, "jpeg", 40).size() > target);
        }
    }

    void orientationIsApplied_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("upright");
        // Orientation 6 turns a stored 400x200 into an upright 200x400.
        QTest::newRow("kept at its size") << QSize(400, 200) << QSize(200, 400);
        // Decoded at a reduced size before it is turned.
        QTest::newRow("beyond the ladder") << QSize(5000, 2500) << QSize(2000, 4000);
    }

    void orientationIsApplied()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, upright);
        QImage image = photo(stored.width(), stored.height(), 2, 0);
        // The red square's side is a quarter of the stored height: 50 for 400x200.
        const int corner = stored.height() / 4;
        QPainter(&image).fillRect(0, 0, corner, corner, Qt::red);
        const QByteArray jpeg = withExifOrientation6(encoded(image, "jpeg", 90));
        QBuffer buffer;
        buffer.setData(jpeg);
        QImageReader plain(&buffer);
        // Shows the Exif block is read, so the test input really carries orientation 6.
        QCOMPARE(plain.transformation(), QImageIOHandler::TransformationRotate90);

        const std::optional<QByteArray> result = AttachmentLoader::encodeJPEG(jpeg, 5'000'000);
        QVERIFY(result);
        const QImage turned = decoded(*result);
        QCOMPARE(turned.size(), upright);
        // Turned clockwise: the top-left corner is now at the top right.
        const int inset = upright.width() / 20;
        QVERIFY(isReddish(turned.pixel(upright.width() - inset, inset)));
        QVERIFY(!isReddish(turned.pixel(inset, inset)));
    }

    void transparencyBecomesWhite()
    {
        QImage image(300, 200, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The left 100 columns are blue; the rest stay fully transparent.
        QPainter(&image).fillRect(0, 0, 100, 200, Qt::blue);
        const std::optional<QByteArray> result =
            AttachmentLoader::encodeJPEG(encoded(image, "png"), 1'000'000);
        QVERIFY(result);
        const QImage jpeg = decoded(*result);
        // The transparent area must come out near white.
        QVERIFY(qRed(jpeg.pixel(250, 100)) > 240 && qGreen(jpeg.pixel(250, 100)) > 240 &&
                qBlue(jpeg.pixel(250, 100)) > 240);
        QVERIFY(qBlue(jpeg.pixel(50, 100)) > 200 && qRed(jpeg.pixel(50, 100)) < 60);
    }

    void unusableInputGivesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("target");
        const QByteArray jpeg = encoded(photo(640, 480, 8), "jpeg", 90);
        const QByteArray png = encoded(photo(64, 48, 8), "png");
        // A 640x480 photo cannot reach 300 bytes at any step, so nothing is returned.
        QTest::newRow("target nothing can reach") << jpeg << qint64(300);
        QTest::newRow("garbage") << QByteArray(50'000, '\x42') << qint64(1'000'000);
        QTest::newRow("empty") << QByteArray() << qint64(1'000'000);
        // The frame header claims 20000x20000, but the data only covers 640x480.
        QTest::newRow("JPEG claiming 400 megapixels")
            << jpegClaimingSize(jpeg, 20000, 20000) << qint64(1'000'000);
        QTest::newRow("PNG claiming 400 megapixels")
            << pngClaimingSize(png, 20000, 20000) << qint64(1'000'000);
        // 0x7fffffff on each side, the largest width and height the header can hold as positive
        // values.
        QTest::newRow("PNG claiming 2^31 pixels a side")
            << pngClaimingSize(png, 0x7fffffff, 0x7fffffff) << qint64(1'000'000);
    }

    void unusableInputGivesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, target);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!AttachmentLoader::encodeJPEG(bytes, target));
        // Ten seconds is the bound: a header claiming a huge size must be turned down without
        // decoding that much.
        QVERIFY(timer.elapsed() < 10'000);
    }

    void truncatedImagesNeitherCrashNorOvershoot()
    {
        const QByteArray jpeg = encoded(photo(1200, 900, 8), "jpeg", 90);
        const QByteArray png = encoded(photo(1200, 900, 8), "png");
        for (const QByteArray &bytes :
             {jpeg.left(jpeg.size() / 3), png.left(png.size() / 3), jpeg.left(200), png.left(60)}) {
            const std::optional<QByteArray> result = AttachmentLoader::encodeJPEG(bytes, 200'000);
            // A partial decode may or may not yield a picture; any result must still fit the
            // 200,000-byte target.
            if (result)
                QVERIFY(result->size() <= 200'000);
        }
    }

    // ---- batches ----

    void countsAreCheckedBeforeAnyFileIsRead_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("refused");
        // At most five files per claim: existing plus picked must not exceed 5.
        QTest::newRow("3 + 2 fits") << 3 << 2 << false;
        QTest::newRow("3 + 3 is too many") << 3 << 3 << true;
        QTest::newRow("0 + 6 is too many") << 0 << 6 << true;
        // An empty pick with five already attached is not refused.
        QTest::newRow("5 + 0 is nothing to do") << 5 << 0 << false;
        QTest::newRow("5 + 1 is too many") << 5 << 1 << true;
    }

    void countsAreCheckedBeforeAnyFileIsRead()
    {
        QFETCH(int, existing);
        QFETCH(int, picked);
        QFETCH(bool, refused);
        const QByteArray jpeg = encoded(photo(120, 80, 1), "jpeg", 80);
        QStringList paths;
        for (int i = 0; i < picked; ++i) {
            // Refused batches name files that do not exist: nothing is read.
            const QString name = QStringLiteral("count-%1.jpg").arg(i);
            // Refused rows use paths that were never written; reading one would give a file error
            // instead of tooManyFiles.
            paths << (refused ? m_dir.filePath(name) : fileWith(name, jpeg));
        }
        const BatchResult result = runBatch(paths, existing);
        if (refused) {
            QCOMPARE(readError(result), AttachmentReadError::tooManyFiles());
            return;
        }
        QVERIFY2(result, qPrintable(describe(result)));
        QCOMPARE(result.value().size(), picked);
        for (int i = 0; i < picked; ++i) {
            QCOMPARE(result.value()[i].name, QStringLiteral("count-%1.jpg").arg(i));
            // Small JPEGs under the target come back byte for byte as they were read.
            QCOMPARE(result.value()[i].bytes, jpeg);
        }
    }

    void fileTypesByLowerCasedExtension()
    {
        const QByteArray pdf = textPdf();
        const QString upper = fileWith(QStringLiteral("SCAN.PDF"), pdf);
        const QString jpeg =
            fileWith(QStringLiteral("Photo.JPEG"), encoded(photo(100, 100, 2), "jpeg", 80));
        // Both compressions are off, so the bytes come back as they were read and only the type
        // check applies.
        const BatchResult accepted = runBatch({upper, jpeg}, 0, CompressionPolicy{false, false, 0});
        QVERIFY2(accepted, qPrintable(describe(accepted)));
        QCOMPARE(accepted.value()[0].name, QStringLiteral("SCAN.PDF"));
        QCOMPARE(accepted.value()[0].bytes, pdf);
        QCOMPARE(accepted.value()[1].name, QStringLiteral("Photo.JPEG"));

        const QString gif =
            fileWith(QStringLiteral("anim.gif"), QByteArrayLiteral("GIF89a\x01\x00\x01\x00"));
        const QString bare = fileWith(QStringLiteral("README"), "text");
        // One wrong file refuses the whole batch, even with a valid PDF beside it.
        QCOMPARE(readError(runBatch({upper, gif}, 0)), AttachmentReadError::invalidType());
        QCOMPARE(readError(runBatch({bare}, 0)), AttachmentReadError::invalidType());
        // The type is checked before the file is opened.
        QCOMPARE(readError(runBatch({m_dir.filePath(QStringLiteral("gone.txt"))}, 0)),
                 AttachmentReadError::invalidType());
    }

    void imagesAreKeptOrReencoded()
    {
        // About 400,000 bytes of PNG.
        const QByteArray png = encoded(noiseImage(370, 360, 5), "png");
        QVERIFY(png.size() > 390'000 && png.size() < 410'000);
        const QString scan = fileWith(QStringLiteral("scan.png"), png);

        const BatchResult squeezed = runBatch({scan}, 0, CompressionPolicy{true, true, 200'000});
        QVERIFY2(squeezed, qPrintable(describe(squeezed)));
        // A re-encoded image takes the .jpg extension in place of its old one.
        QCOMPARE(squeezed.value()[0].name, QStringLiteral("scan.jpg"));
        QVERIFY(squeezed.value()[0].bytes.size() <= 200'000);
        QVERIFY(squeezed.value()[0].bytes.startsWith("\xff\xd8"));

        const BatchResult off = runBatch({scan}, 0, CompressionPolicy{true, false, 200'000});
        QVERIFY2(off, qPrintable(describe(off)));
        // With image compression off, a file under the 1 MB limit is kept as it was read.
        QCOMPARE(off.value()[0].name, QStringLiteral("scan.png"));
        QCOMPARE(off.value()[0].bytes, png);

        // A target above the attachment limit acts as the limit itself.
        const BatchResult generous = runBatch({scan}, 0, CompressionPolicy{true, true, 2'000'000});
        QVERIFY2(generous, qPrintable(describe(generous)));
        // The target is clamped to the 1 MB limit, and the 400,000-byte PNG is already below it,
        // so it is kept.
        QCOMPARE(generous.value()[0].bytes, png);
        const QByteArray bigPng = encoded(noiseImage(640, 640, 6), "png");
        QVERIFY(bigPng.size() > 1'000'000 && bigPng.size() < 2'000'000);
        const QString big = fileWith(QStringLiteral("big.scan.png"), bigPng);
        const BatchResult clamped = runBatch({big}, 0, CompressionPolicy{true, true, 2'000'000});
        QVERIFY2(clamped, qPrintable(describe(clamped)));
        // Only the last extension changes: big.scan.png becomes big.scan.jpg.
        QCOMPARE(clamped.value()[0].name, QStringLiteral("big.scan.jpg"));
        QVERIFY(clamped.value()[0].bytes.size() <= 1'000'000);
        // Large images are re-encoded even with image compression off.
        const BatchResult limit = runBatch({big}, 0, CompressionPolicy{true, false, 100});
        QVERIFY2(limit, qPrintable(describe(limit)));
        QCOMPARE(limit.value()[0].name, QStringLiteral("big.scan.jpg"));

        const QString broken = fileWith(QStringLiteral("broken.png"), QByteArray(300'000, 'z'));
        // Bytes that decode as no image cannot be shrunk, so the file is refused with invalidSize.
        QCOMPARE(readError(runBatch({broken}, 0, CompressionPolicy{true, true, 200'000})),
                 AttachmentReadError::invalidSize(QStringLiteral("broken.png")));
    }

    void heicIsAlwaysReencoded()
    {
        if (!haveHeifEncoder())
            QSKIP("this libheif has no HEVC encoder to make the fixture");
        // Well below the target, and still not kept as it is.
        const QByteArray heic = heicOf(photo(900, 600, 12, 8), heif_orientation_normal);
        // The HEIC is far under the 1,000,000 target, yet it is still re-encoded.
        QVERIFY(heic.size() < 150'000);
        const QString path = fileWith(QStringLiteral("IMG_0001.final.HEIC"), heic);
        const BatchResult result = runBatch({path}, 0, CompressionPolicy{true, true, 1'000'000});
        QVERIFY2(result, qPrintable(describe(result)));
        QCOMPARE(result.value()[0].name, QStringLiteral("IMG_0001.final.jpg"));
        // The picture keeps its 900x600 size; only the format changes.
        QCOMPARE(decoded(result.value()[0].bytes).size(), QSize(900, 600));
    }

    void pdfRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<Kept>("kept");
        QTest::addColumn<std::optional<AttachmentReadError>>("error");
        const QString name = QStringLiteral("doc.pdf");
        // Two sizes, one each side of the 1 MB limit: 700,000 and 1,500,000 bytes.
        const QByteArray signedSmall = signedLookingBytes(700'000);
        const QByteArray signedLarge = signedLookingBytes(1'500'000);
        const QByteArray lockedSmall = encryptedPdf(textPdf(), "user-secret");
        // The photo PDF with an empty user password: encrypted, readable and over 1 MB.
        const QByteArray lockedLarge = encryptedPdf(m_photoPdf, "");
        QVERIFY(lockedLarge.size() > 1'000'000);
        const QByteArray compact = AttachmentLoader::compressPDF(textPdf()).bytes;
        QVERIFY(!compact.isEmpty());
        const auto none = std::optional<AttachmentReadError>();

        // A signed file under 1 MB is kept even though it is above the 200,000-byte target: PDFs
        // are judged against the 1 MB limit.
        QTest::newRow("small signed kept") << signedSmall << true << Kept::asRead << none;
        QTest::newRow("large signed refused")
            << signedLarge << true << Kept::refused
            << std::optional(AttachmentReadError::signedPDF(name));
        // With PDF compression off, no signature check is reached and the error is plain size with
        // false.
        QTest::newRow("large signed, compression off")
            << signedLarge << false << Kept::refused
            << std::optional(AttachmentReadError::pdfTooLarge(name, 1'500'000, false));
        QTest::newRow("small encrypted kept") << lockedSmall << true << Kept::asRead << none;
        QTest::newRow("large encrypted refused")
            << lockedLarge << true << Kept::refused
            << std::optional(AttachmentReadError::encryptedPDF(name));
        QTest::newRow("large photo compressed") << m_photoPdf << true << Kept::smaller << none;
        QTest::newRow("large photo, compression off")
            << m_photoPdf << false << Kept::refused
            << std::optional(AttachmentReadError::pdfTooLarge(name, m_photoPdf.size(), false));
        QTest::newRow("nothing to gain") << compact << true << Kept::asRead << none;
        QTest::newRow("not really a PDF, small")
            << QByteArray(5000, 'q') << true << Kept::asRead << none;
        // One byte over the limit: compression is tried, cannot shrink it, and the error says so
        // with true.
        QTest::newRow("not really a PDF, large")
            << QByteArray(1'000'001, 'q') << true << Kept::refused
            << std::optional(AttachmentReadError::pdfTooLarge(name, 1'000'001, true));
    }

    void pdfRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, compress);
        QFETCH(Kept, kept);
        QFETCH(std::optional<AttachmentReadError>, error);
        const QString path = fileWith(QStringLiteral("doc.pdf"), bytes);
        // The image target of 200,000 bytes stays fixed; only PDF compression varies.
        const BatchResult result = runBatch({path}, 0, CompressionPolicy{compress, true, 200'000});
        if (kept == Kept::refused) {
            QCOMPARE(readError(result), error);
            return;
        }
        QVERIFY2(result, qPrintable(describe(result)));
        QCOMPARE(result.value()[0].name, QStringLiteral("doc.pdf"));
        if (kept == Kept::asRead) {
            QCOMPARE(result.value()[0].bytes, bytes);
        } else {
            QVERIFY(result.value()[0].bytes.size() <= 1'000'000);
            // A compressed file must fit 1 MB and keep every page.
            QCOMPARE(rendered(result.value()[0].bytes).pageCount, rendered(bytes).pageCount);
        }
    }

    void pdfStillTooLargeAfterCompression()
    {
        // Noise does not compress: the re-saved file is smaller, but not enough.
        const QByteArray pdf = pdfOfImages({noiseImage(1600, 1200, 21)});
        const PDFCompressionOutcome outcome = AttachmentLoader::compressPDF(pdf);
        QCOMPARE(outcome.kind, PDFCompressionOutcome::Kind::compressed);
        // The compressed result is still over 1 MB, which is what makes this case.
        QVERIFY(outcome.bytes.size() > 1'000'000);
        const QString path = fileWith(QStringLiteral("noise.pdf"), pdf);

        const std::optional<AttachmentReadError> compressed = readError(runBatch({path}, 0));
        // The error gives the compressed size, not the original.
        QCOMPARE(compressed, AttachmentReadError::pdfTooLarge(QStringLiteral("noise.pdf"),
                                                              outcome.bytes.size(), true));
        // The message then uses the wording for a file that was already compressed.
        QVERIFY(compressed->message().contains(QStringLiteral(" 自动压缩后仍有 ")));
        QCOMPARE(readError(runBatch({path}, 0, CompressionPolicy{false, true, 1'000'000})),
                 AttachmentReadError::pdfTooLarge(QStringLiteral("noise.pdf"), pdf.size(), false));
    }

    void unreadableFilesEndTheBatch()
    {
        const QString good =
            fileWith(QStringLiteral("good.jpg"), encoded(photo(50, 50, 1), "jpeg"));
        const QString empty = fileWith(QStringLiteral("empty.pdf"), QByteArray());
        // One empty file fails the whole batch, even after a good file.
        QCOMPARE(readError(runBatch({good, empty}, 0)),
                 AttachmentReadError::invalidSize(QStringLiteral("empty.pdf")));

        const QString gone = m_dir.filePath(QStringLiteral("vanished.png"));
        // A missing file gives a file error naming the path, unlike the read errors above.
        const std::optional<AttachmentFileError> missing = fileError(runBatch({good, gone}, 0));
        QVERIFY(missing);
        QCOMPARE(missing->path, gone);
        QVERIFY(!missing->errorString.isEmpty());

        // A folder with a .pdf name passes the type check but cannot be read as a file.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.pdf")));
        const BatchResult folder = runBatch({m_dir.filePath(QStringLiteral("folder.pdf"))}, 0);
        QVERIFY2(fileError(folder), qPrintable(describe(folder)));
    }

    // A file larger than anything that shrinks to an attachment is refused
    // from its size alone. The sparse file here is far larger than this
    // machine's memory: reading it whole could only fail.
    void filesTooLargeToShrinkAreRefusedUnread()
    {
        // Resizing an empty file makes a sparse file; an empty path means the file system would
        // not allow it.
        const auto sparse = [this](const QString &name, qint64 size) {
            QFile file(m_dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size))
                return QString();
            return file.fileName();
        };
        // 2^40 bytes, one terabyte.
        const qint64 huge = qint64(1) << 40;
        const QString pdf = sparse(QStringLiteral("huge.pdf"), huge);
        const QString png = sparse(QStringLiteral("huge.png"), huge);
        if (pdf.isEmpty() || png.isEmpty())
            QSKIP("this file system holds no sparse file of a terabyte");
        // The error says false: compression was never tried on a file that size.
        QCOMPARE(readError(runBatch({pdf}, 0)),
                 AttachmentReadError::pdfTooLarge(QStringLiteral("huge.pdf"), huge, false));
        QCOMPARE(readError(runBatch({png}, 0)),
                 AttachmentReadError::invalidSize(QStringLiteral("huge.png")));

        // Even one byte past maxPickedFileBytes is refused, so that bound itself is the largest
        // size still read.
        const qint64 past = AttachmentLoader::maxPickedFileBytes + 1;
        const QString justOver = sparse(QStringLiteral("over.pdf"), past);
        QCOMPARE(readError(runBatch({justOver}, 0)),
                 AttachmentReadError::pdfTooLarge(QStringLiteral("over.pdf"), past, false));
        // The sparse files are removed at once so they do not linger in the shared directory.
        QFile::remove(pdf);
        QFile::remove(png);
        QFile::remove(justOver);
    }

    void theLoaderOnlyReads()
    {
        // A directory of its own, so the snapshot sees only these three files.
        QTemporaryDir dir;
        const auto put = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return file.fileName();
        };
        const QStringList paths{put(QStringLiteral("a.pdf"), m_photoPdf),
                                put(QStringLiteral("b.png"), encoded(photo(1500, 1000, 3), "png")),
                                put(QStringLiteral("c.jpg"), encoded(photo(300, 200, 3), "jpeg"))};
        const auto snapshot = [&dir] {
            QStringList state;
            // Hidden files count too, so a temporary file left beside the inputs would change the
            // snapshot.
            for (const QFileInfo &info :
                 QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
                QFile file(info.filePath());
                file.open(QIODevice::ReadOnly);
                // Name, size, modification time to the millisecond and the start of the content
                // together show any write.
                state << info.fileName() + QString::number(info.size()) +
                             info.lastModified().toString(Qt::ISODateWithMs) +
                             QString::fromLatin1(file.readAll().toBase64().left(64));
            }
            return state;
        };
        const QStringList before = snapshot();
        // The small 100,000 target makes both images go through re-encoding.
        const BatchResult result = runBatch(paths, 0, CompressionPolicy{true, true, 100'000});
        QVERIFY2(result, qPrintable(describe(result)));
        QCOMPARE(snapshot(), before);
    }

    void loadMakesNewAttachmentsOffTheCallersThread()
    {
        const QByteArray jpeg = encoded(photo(400, 300, 9), "jpeg", 85);
        const QStringList paths{fileWith(QStringLiteral("receipt.pdf"), m_photoPdf),
                                fileWith(QStringLiteral("a.jpg"), jpeg),
                                fileWith(QStringLiteral("b.jpg"), jpeg)};
        AttachmentLoader loader;
        // The caller's event loop keeps turning while the PDF is shrunk.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        // Counts timer ticks on this thread while the load runs.
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        const AttachmentLoadResult result =
            awaited(loader.load(paths, 1, QStringLiteral("Credit Card Statement"), everythingOn));
        timer.stop();
        // Five or more 1 ms ticks show the caller's event loop kept running during the load.
        QVERIFY(ticks >= 5);

        QVERIFY(result);
        const QList<ClaimAttachment> &attachments = result.value();
        QCOMPARE(attachments.size(), 3);
        QSet<QUuid> ids;
        for (const ClaimAttachment &attachment : attachments) {
            QCOMPARE(attachment.category, QStringLiteral("Credit Card Statement"));
            // byteCount is set to the size of the stored data.
            QCOMPARE(attachment.byteCount, std::optional<qint64>(attachment.data.size()));
            // New attachments have no storage key yet.
            QVERIFY(!attachment.storageKey);
            QVERIFY(!attachment.id.isNull());
            ids.insert(attachment.id);
        }
        // Each attachment gets its own non-null id.
        QCOMPARE(ids.size(), 3);
        QCOMPARE(attachments[0].name, QStringLiteral("receipt.pdf"));
        QVERIFY(attachments[0].data.size() < m_photoPdf.size());
        // The small JPEG is kept as read; only the PDF was shrunk.
        QCOMPARE(attachments[1].data, jpeg);

        // Loads on one loader run one after the other; an empty pick is fine.
        auto first = loader.load({paths[0]}, 0, QStringLiteral("Other"), everythingOn);
        auto second = loader.load({}, 0, QStringLiteral("Other"), everythingOn);
        // The later, empty load is awaited first; both loads must still finish with a result.
        const AttachmentLoadResult emptyPick = awaited(std::move(second));
        QVERIFY(emptyPick);
        QVERIFY(emptyPick.value().isEmpty());
        QVERIFY(awaited(std::move(first)));
    }

    void heicIsDecodedUpright()
    {
        if (!haveHeifEncoder())
            QSKIP("this libheif has no HEVC encoder to make the fixture");
        QImage image = photo(480, 320, 6, 0);
        QPainter(&image).fillRect(0, 0, 80, 80, Qt::red);
        // The red square is stored at the top left, with a clockwise turn recorded as metadata.
        const QByteArray heic = heicOf(image, heif_orientation_rotate_90_cw);
        QVERIFY(heic.size() < 150'000);

        const std::optional<QByteArray> result = AttachmentLoader::encodeJPEG(heic, 1'000'000);
        QVERIFY(result);
        const QImage upright = decoded(*result);
        // Rotating 480x320 gives 320x480.
        QCOMPARE(upright.size(), QSize(320, 480));
        // (300, 20) lies in the turned 80-pixel square, now at the top right.
        QVERIFY(isReddish(upright.pixel(300, 20)));
        QVERIFY(!isReddish(upright.pixel(20, 20)));
    }
};

// A GUI application is used here, not the GUI-less main, because the test paints text into PDFs
// and renders them.
QTEST_MAIN(TestAttachmentLoader)
#include "tst_AttachmentLoader.moc"
