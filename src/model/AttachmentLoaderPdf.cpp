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
#include <QPdfDocument>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <set>

namespace {

const QByteArray signatureMarker = QByteArrayLiteral("/ByteRange");

// qpdf reports through a shared logger by default; these documents come
// from users and their warnings are of no use to anyone.
std::shared_ptr<QPDFLogger> silentLogger() {
    auto logger = QPDFLogger::create();
    auto discard = logger->discard();
    logger->setInfo(discard);
    logger->setWarn(discard);
    logger->setError(discard);
    return logger;
}

// Number of colour components of the colour spaces handled here; 0 for the
// others (CMYK, indexed, Lab, separations...), which are left alone.
int componentCount(QPDFObjectHandle colorSpace) {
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

std::vector<std::string> filterNames(QPDFObjectHandle filter) {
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
QImage decodeImage(QPDFObjectHandle &stream) {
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

    const std::vector<std::string> filters = filterNames(dict.getKey("/Filter"));
    if (filters.size() == 1 && filters.front() == "/DCTDecode") {
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        QImage image;
        image.loadFromData(raw->getBuffer(), int(raw->getSize()), "JPEG");
        if (image.isNull() || image.width() != width || image.height() != height)
            return {};
        return image;
    }
    for (const std::string &filter : filters) {
        // Only lossless general-purpose filters, which qpdf decodes itself.
        if (filter != "/FlateDecode" && filter != "/LZWDecode" && filter != "/RunLengthDecode" &&
            filter != "/ASCIIHexDecode" && filter != "/ASCII85Decode")
            return {};
    }
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    const qint64 rowBytes = width * components;
    if (qint64(data->getSize()) < rowBytes * height)
        return {};
    const QImage view(data->getBuffer(), int(width), int(height), int(rowBytes),
                      components == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    return view.copy();
}

// Re-encodes one image stream in place; returns whether it changed.
bool reencodeImage(QPDFObjectHandle &stream) {
    QImage image = decodeImage(stream);
    if (image.isNull())
        return false;
    const bool grey =
        image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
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
bool opensWithPages(const QByteArray &bytes, int pageCount) {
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

PDFCompressionOutcome AttachmentLoader::compressPDF(const QByteArray &bytes) {
    if (bytes.contains(signatureMarker))
        return PDFCompressionOutcome::signedPDF();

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
