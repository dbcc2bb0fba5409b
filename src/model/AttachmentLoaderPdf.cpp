// PDF shrinking of the attachment loader. Scanned receipts are mostly one
// big photo per page, so the document is re-saved with every page image
// brought down to screen size and stored as JPEG, then written with object
// streams. Images that are already JPEG are re-encoded too: that is where
// most of the size sits.

// qpdf's headers warn unless told that no legacy PointerHolder use remains.
#define POINTERHOLDER_TRANSITION 4

#include "model/AttachmentImages.h"
#include "model/AttachmentLoader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPdfDocument>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <set>
#include <stdexcept>

namespace {

const QByteArray signatureMarker = QByteArrayLiteral("/ByteRange");

// qpdf reports through a shared logger by default; these documents come
// from users and their warnings are of no use to anyone.
std::shared_ptr<QPDFLogger> silentLogger()
{
    auto logger = QPDFLogger::create();
    auto discard = logger->discard();
    logger->setInfo(discard);
    logger->setWarn(discard);
    logger->setError(discard);
    return logger;
}

// Collects decoded stream data up to a limit, so that a stream that
// inflates far beyond its image never fills memory.
class BoundedSink final : public Pipeline {
public:
    explicit BoundedSink(size_t limit)
        : Pipeline("bounded image samples", nullptr)
        , m_limit(limit)
    {
    }

    void write(unsigned char const *data, size_t length) override
    {
        if (length > m_limit - size_t(m_bytes.size()))
            throw std::length_error("image data beyond its stated size");
        m_bytes.append(reinterpret_cast<const char *>(data), qsizetype(length));
    }
    void finish() override {}

    [[nodiscard]] const QByteArray &bytes() const { return m_bytes; }

private:
    size_t m_limit;
    QByteArray m_bytes;
};

// Number of colour components of the colour spaces handled here; 0 for the
// others (CMYK, indexed, Lab, separations...), which are left alone.
int componentCount(QPDFObjectHandle colorSpace)
{
    if (colorSpace.isName()) {
        const std::string name = colorSpace.getName();
        if (name == "/DeviceRGB")
            return 3;
        if (name == "/DeviceGray")
            return 1;
        return 0;
    }
    // [/ICCBased stream]: an RGB or grey profile reads well enough as the
    // device space.
    if (colorSpace.isArray() && colorSpace.getArrayNItems() == 2) {
        QPDFObjectHandle family = colorSpace.getArrayItem(0);
        QPDFObjectHandle profile = colorSpace.getArrayItem(1);
        if (family.isNameAndEquals("/ICCBased") && profile.isStream()) {
            QPDFObjectHandle n = profile.getDict().getKey("/N");
            if (n.isInteger() && (n.getIntValue() == 1 || n.getIntValue() == 3))
                return int(n.getIntValue());
        }
    }
    return 0;
}

std::vector<std::string> filterNames(QPDFObjectHandle filter)
{
    std::vector<std::string> names;
    if (filter.isName()) {
        names.push_back(filter.getName());
    } else if (filter.isArray()) {
        for (int i = 0; i < filter.getArrayNItems(); ++i) {
            QPDFObjectHandle item = filter.getArrayItem(i);
            if (!item.isName())
                return {"/?"};
            names.push_back(item.getName());
        }
    }
    return names;
}

// The image's pixels, or a null image for kinds that are left as they are.
QImage decodeImage(QPDFObjectHandle &stream)
{
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle imageMask = dict.getKey("/ImageMask");
    if (imageMask.isBool() && imageMask.getBoolValue())
        return {};
    // Colour-key masks and decode arrays refer to exact sample values, which
    // lossy JPEG does not keep.
    if (dict.getKey("/Mask").isArray() || dict.hasKey("/Decode"))
        return {};
    QPDFObjectHandle bits = dict.getKey("/BitsPerComponent");
    if (!bits.isInteger() || bits.getIntValue() != 8)
        return {};
    QPDFObjectHandle widthValue = dict.getKey("/Width");
    QPDFObjectHandle heightValue = dict.getKey("/Height");
    if (!widthValue.isInteger() || !heightValue.isInteger())
        return {};
    const qint64 width = widthValue.getIntValue();
    const qint64 height = heightValue.getIntValue();
    if (width <= 0 || height <= 0 || width * height > AttachmentLoader::maxImagePixels)
        return {};
    const int components = componentCount(dict.getKey("/ColorSpace"));
    if (components == 0)
        return {};

    const QSize size{int(width), int(height)};
    const QSize target = AttachmentImages::fitWithin(size, AttachmentLoader::pdfImageMaxPixels);

    const std::vector<std::string> filters = filterNames(dict.getKey("/Filter"));
    if (filters.size() == 1 && filters.front() == "/DCTDecode") {
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char *>(raw->getBuffer()), qsizetype(raw->getSize()));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        // PDF viewers ignore the orientation tags of embedded JPEG.
        reader.setAutoTransform(false);
        if (reader.size() != size)
            return {};
        if (target != size)
            reader.setScaledSize(target);
        return reader.read();
    }
    for (const std::string &filter : filters) {
        // Only lossless general-purpose filters, which qpdf decodes itself.
        if (filter != "/FlateDecode" && filter != "/LZWDecode" && filter != "/RunLengthDecode" &&
            filter != "/ASCIIHexDecode" && filter != "/ASCII85Decode")
            return {};
    }
    const qint64 rowBytes = width * components;
    // A little slack for encoders that pad the end; a stream that inflates
    // beyond that is not the image its dictionary describes.
    BoundedSink samples(size_t(rowBytes * height + 65536));
    // Every filter was checked above to be lossless, so decoding them all
    // changes no sample.
    if (!stream.pipeStreamData(&samples, nullptr, 0, qpdf_dl_all, true) ||
        samples.bytes().size() < rowBytes * height)
        return {};
    const QImage view(reinterpret_cast<const uchar *>(samples.bytes().constData()), int(width),
                      int(height), int(rowBytes),
                      components == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    return AttachmentImages::shrunkTo(view, AttachmentLoader::pdfImageMaxPixels).copy();
}

// Re-encodes one image stream in place; returns whether it changed.
bool reencodeImage(QPDFObjectHandle &stream)
{
    QImage image = decodeImage(stream);
    if (image.isNull())
        return false;
    const bool grey = componentCount(stream.getDict().getKey("/ColorSpace")) == 1;
    image = AttachmentImages::shrunkTo(image, AttachmentLoader::pdfImageMaxPixels)
                .convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);

    const std::optional<QByteArray> jpeg =
        AttachmentImages::jpegBytes(image, AttachmentLoader::pdfImageQuality);
    if (!jpeg)
        return false;
    // An image that is already small and tight stays as it is.
    const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
    if (qsizetype(raw->getSize()) <= jpeg->size())
        return false;

    stream.replaceStreamData(jpeg->toStdString(), QPDFObjectHandle::newName("/DCTDecode"),
                             QPDFObjectHandle::newNull());
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image.width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image.height()));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(grey ? "/DeviceGray" : "/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    dict.removeKey("/DecodeParms");
    return true;
}

// Whether QtPdf opens the bytes and finds pageCount pages.
bool opensWithPages(const QByteArray &bytes, int pageCount)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QPdfDocument document;
    document.load(&buffer);
    const bool ok =
        document.status() == QPdfDocument::Status::Ready && document.pageCount() == pageCount;
    document.close();
    return ok;
}

} // namespace

PDFCompressionOutcome AttachmentLoader::compressPDF(const QByteArray &bytes)
{
    if (bytes.contains(signatureMarker))
        return PDFCompressionOutcome::signedPDF();

    AttachmentImages::limitDecoding();
    QPDF pdf;
    pdf.setLogger(silentLogger());
    pdf.setSuppressWarnings(true);
    try {
        pdf.processMemoryFile("attachment.pdf", bytes.constData(), size_t(bytes.size()));
    } catch (const QPDFExc &error) {
        if (error.getErrorCode() == qpdf_e_password)
            return PDFCompressionOutcome::encrypted();
        return PDFCompressionOutcome::unchanged();
    } catch (const std::exception &) {
        return PDFCompressionOutcome::unchanged();
    }
    if (pdf.isEncrypted())
        return PDFCompressionOutcome::encrypted();

    QByteArray rewritten;
    int pageCount = 0;
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        pageCount = int(pages.size());
        if (pageCount == 0)
            return PDFCompressionOutcome::unchanged();
        std::set<QPDFObjGen> seen;
        for (QPDFPageObjectHelper &page : pages) {
            page.forEachImage(
                true, [&seen](QPDFObjectHandle &image, QPDFObjectHandle &, const std::string &) {
                    // Images shared between pages are done once.
                    if (image.isIndirect() && !seen.insert(image.getObjGen()).second)
                        return;
                    try {
                        reencodeImage(image);
                    } catch (const std::exception &) {
                        // An image qpdf cannot read stays as it was.
                    }
                });
        }

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.setCompressStreams(true);
        writer.write();
        const std::shared_ptr<Buffer> output = writer.getBufferSharedPointer();
        rewritten = QByteArray(reinterpret_cast<const char *>(output->getBuffer()),
                               qsizetype(output->getSize()));
    } catch (const std::exception &) {
        return PDFCompressionOutcome::unchanged();
    }

    if (rewritten.size() >= bytes.size() || !opensWithPages(rewritten, pageCount))
        return PDFCompressionOutcome::unchanged();
    return PDFCompressionOutcome::compressed(std::move(rewritten));
}
