/*
 * Turns files the user picked into claim attachments away from the calling thread. load copies its
 * arguments into a task on the loader's one-thread queue. The task runs readBatch, which checks
 * the count and each file's extension, reads each file under a size cap, then keeps, compresses or
 * re-encodes it, stopping at the first refusal. The files that pass become ClaimAttachment values
 * carrying the given category. Each refusal is an AttachmentReadError whose message() builds its
 * text.
 */
#include "model/AttachmentLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

QString megabytes(qint64 byteCount)
{
    // Decimal megabytes with one decimal: 1'536'000 bytes gives "1.5".
    return QString::asprintf("%.1f", double(byteCount) / 1'000'000.0);
}

const QStringList &imageExtensionsKeptAsRead()
{
    // These are the image types that may be stored unchanged when small enough. HEIC and HEIF are
    // accepted but not listed here, so they are always re-encoded.
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("png")};
    return extensions;
}

// A picked file's bytes, or how large it is when it is larger than any file
// an attachment can be made from: such a file is refused unread. The size is
// taken from the opened file, and the read stops past the limit all the
// same, so a file that grows meanwhile is not read whole either.
struct ReadFile {
    QByteArray bytes;
    std::optional<qint64> tooLarge;
};

Expected<ReadFile, AttachmentFileError> readPickedFile(const QString &path)
{
    using Result = Expected<ReadFile, AttachmentFileError>;
    const qint64 limit = AttachmentLoader::maxPickedFileBytes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result(AttachmentFileError{path, file.error(), file.errorString()});
    const qint64 size = file.size();
    // The size is checked before any read, so an oversized file costs only an open. tooLarge
    // carries the size for the error message.
    if (size > limit)
        return Result(ReadFile{{}, size});
    ReadFile read;
    read.bytes.reserve(size);
    // Reading in 1 MiB pieces and checking after each one bounds memory at about the limit plus
    // one piece, even if the file grows after size() was taken.
    constexpr qint64 chunk = 1 << 20;
    while (!file.atEnd()) {
        const QByteArray part = file.read(chunk);
        // A failed read is caught here, before an empty part could be taken for a normal end.
        if (file.error() != QFileDevice::NoError)
            return Result(AttachmentFileError{path, file.error(), file.errorString()});
        if (part.isEmpty())
            break;
        read.bytes += part;
        // Reports the file's current size, which is past the limit whenever this branch runs.
        if (read.bytes.size() > limit)
            return Result(ReadFile{{}, file.size()});
    }
    if (file.error() != QFileDevice::NoError)
        return Result(AttachmentFileError{path, file.error(), file.errorString()});
    return Result(std::move(read));
}

struct PickedFile {
    QString name;     // as the attachment will be named
    QByteArray bytes; // as it will be stored
};

// The size images are brought under: the policy's target when image
// compression is on and the target is below the attachment limit.
qint64 imageTarget(const CompressionPolicy &policy)
{
    // For example, with images on and a target below maxAttachmentBytes, the result is that
    // target. With images off, or a target at or above the limit, it is the limit itself.
    if (policy.images && policy.imageTargetBytes < AttachmentLoader::maxAttachmentBytes)
        return policy.imageTargetBytes;
    return AttachmentLoader::maxAttachmentBytes;
}

// Reads, checks and shrinks the files in order. All or nothing: the first
// refusal or read failure ends the batch.
Expected<QList<PickedFile>, AttachmentLoadError>
readBatch(const QStringList &paths, int existingCount, const CompressionPolicy &policy)
{
    using Files = QList<PickedFile>;
    using Result = Expected<Files, AttachmentLoadError>;
    // The sum is widened to qint64 so it cannot overflow int. The whole batch is refused before
    // any file is opened when existing plus new files exceed the per-claim maximum.
    if (qint64(existingCount) + paths.size() > AttachmentLoader::maxAttachmentsPerClaim)
        return Result(AttachmentReadError::tooManyFiles());
    const qint64 target = imageTarget(policy);
    const qint64 largest = AttachmentLoader::maxAttachmentBytes;

    Files files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // The suffix is lower-cased so "Scan.PDF" matches "pdf". Only the suffix is checked, not
        // the file's contents.
        const QString extension = info.suffix().toLower();
        if (!AttachmentLoader::acceptedExtensions().contains(extension))
            return Result(AttachmentReadError::invalidType());

        Expected<ReadFile, AttachmentFileError> read = readPickedFile(path);
        if (!read)
            return Result(read.error());
        const QString name = info.fileName();
        // A file over the read limit is never compressed. A PDF reports its size with compressed
        // set to false; any other file gets the generic size error.
        if (read->tooLarge) {
            if (extension == QLatin1String("pdf"))
                return Result(AttachmentReadError::pdfTooLarge(name, *read->tooLarge, false));
            return Result(AttachmentReadError::invalidSize(name));
        }
        QByteArray bytes = std::move(read->bytes);
        // An empty file is refused with the same error as an oversized one.
        if (bytes.isEmpty())
            return Result(AttachmentReadError::invalidSize(name));

        if (extension == QLatin1String("pdf")) {
            if (policy.pdf) {
                PDFCompressionOutcome outcome = AttachmentLoader::compressPDF(bytes);
                switch (outcome.kind) {
                // Signed and encrypted PDFs keep the bytes as read. They pass when already within
                // the limit and get their own error otherwise.
                case PDFCompressionOutcome::Kind::signedPDF:
                    if (bytes.size() > largest)
                        return Result(AttachmentReadError::signedPDF(name));
                    break;
                case PDFCompressionOutcome::Kind::encrypted:
                    if (bytes.size() > largest)
                        return Result(AttachmentReadError::encryptedPDF(name));
                    break;
                case PDFCompressionOutcome::Kind::compressed:
                    bytes = std::move(outcome.bytes);
                    break;
                case PDFCompressionOutcome::Kind::unchanged:
                    break;
                }
            }
            // Checks the final bytes. The last argument follows whether PDF compression was on,
            // not whether compression changed the bytes.
            if (bytes.size() > largest)
                return Result(AttachmentReadError::pdfTooLarge(name, bytes.size(), policy.pdf));
            files.append({name, std::move(bytes)});
            continue;
        }

        // A JPEG or PNG already at or under the target is stored byte for byte under its own name.
        if (imageExtensionsKeptAsRead().contains(extension) && bytes.size() <= target) {
            files.append({name, std::move(bytes)});
            continue;
        }
        // Everything else, meaning HEIC/HEIF and images over the target, is encoded toward the
        // target. A failed encode is reported as a size error.
        std::optional<QByteArray> jpeg = AttachmentLoader::encodeJPEG(bytes, target);
        if (!jpeg)
            return Result(AttachmentReadError::invalidSize(name));
        // The new name keeps everything before the last dot, so "trip.receipt.heic" becomes
        // "trip.receipt.jpg".
        files.append({info.completeBaseName() + QStringLiteral(".jpg"), std::move(*jpeg)});
    }
    return Result(std::move(files));
}

} // namespace

AttachmentReadError AttachmentReadError::invalidSize(const QString &fileName)
{
    return AttachmentReadError(Kind::invalidSize, fileName);
}

AttachmentReadError AttachmentReadError::pdfTooLarge(const QString &fileName, qint64 byteCount,
                                                     bool compressed)
{
    return AttachmentReadError(Kind::pdfTooLarge, fileName, byteCount, compressed);
}

AttachmentReadError AttachmentReadError::encryptedPDF(const QString &fileName)
{
    return AttachmentReadError(Kind::encryptedPDF, fileName);
}

AttachmentReadError AttachmentReadError::signedPDF(const QString &fileName)
{
    return AttachmentReadError(Kind::signedPDF, fileName);
}

AttachmentReadError AttachmentReadError::tooManyFiles()
{
    return AttachmentReadError(Kind::tooManyFiles);
}

AttachmentReadError AttachmentReadError::invalidType()
{
    return AttachmentReadError(Kind::invalidType);
}

QString AttachmentReadError::message() const
{
    // The texts state their limits as fixed figures rather than reading the loader's constants, so
    // changing a constant leaves them as they are.
    switch (m_kind) {
    case Kind::invalidSize:
        return m_fileName + QStringLiteral("为空或超过 1 MB，请压缩后再上传。");
    case Kind::pdfTooLarge:
        // m_compressed selects the wording that says the size is what remained after automatic
        // compression.
        if (m_compressed)
            return m_fileName + QStringLiteral(" 自动压缩后仍有 ") + megabytes(m_byteCount) +
                   QStringLiteral(" MB，超过 1 MB。请拆分或压缩后再上传。");
        return m_fileName + QStringLiteral(" 有 ") + megabytes(m_byteCount) +
               QStringLiteral(" MB，超过 1 MB。请拆分或压缩后再上传。");
    case Kind::encryptedPDF:
        return m_fileName +
               QStringLiteral(" 已加密，无法压缩。请先解除加密，或压缩到 1 MB 以内后再上传。");
    case Kind::signedPDF:
        return m_fileName +
               QStringLiteral(" 带有电子签名，压缩会使签名失效。请自行压缩到 1 MB 以内后再上传。");
    case Kind::tooManyFiles:
        return QStringLiteral("每笔报销最多可上传 5 个文件。");
    case Kind::invalidType:
        return QStringLiteral("请选择 PDF 或图片文件（JPG、PNG、HEIC）。");
    }
    // Reached only for a kind value outside the listed enumerators.
    return {};
}

AttachmentLoader::AttachmentLoader()
{
    // One thread: calls on the same loader run one after another.
    m_queue.setMaxThreadCount(1);
}

AttachmentLoader::~AttachmentLoader()
{
    // Blocks until queued and running loads have finished.
    m_queue.waitForDone();
}

const QStringList &AttachmentLoader::acceptedContentTypes()
{
    // Built once, on the first call.
    static const QStringList types{QStringLiteral("application/pdf"), QStringLiteral("image/jpeg"),
                                   QStringLiteral("image/png"), QStringLiteral("image/heic"),
                                   QStringLiteral("image/heif")};
    return types;
}

const QStringList &AttachmentLoader::acceptedExtensions()
{
    static const QStringList extensions{QStringLiteral("pdf"),  QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("heic"), QStringLiteral("heif")};
    return extensions;
}

QCoro::Task<AttachmentLoadResult> AttachmentLoader::load(QStringList paths, int existingCount,
                                                         QString category, CompressionPolicy policy)
{
    // The work gets copies of everything and never touches the loader.
    auto work = [paths = std::move(paths), existingCount, category = std::move(category),
                 policy]() -> AttachmentLoadResult {
        // On m_queue only one task runs at a time, so loads from one loader run in call order. The
        // coroutine resumes with the task's result.
        auto files = readBatch(paths, existingCount, policy);
        // A refused batch yields only the error; none of its files become attachments.
        if (!files)
            return AttachmentLoadResult(files.error());
        QList<ClaimAttachment> attachments;
        attachments.reserve(files.value().size());
        for (PickedFile &file : files.value()) {
            ClaimAttachment attachment;
            attachment.name = std::move(file.name);
            attachment.category = category;
            // Read before the bytes are moved into data.
            attachment.byteCount = file.bytes.size();
            attachment.data = std::move(file.bytes);
            attachments.append(std::move(attachment));
        }
        return AttachmentLoadResult(std::move(attachments));
    };
    co_return co_await QtConcurrent::run(&m_queue, std::move(work));
}
