#pragma once

#include "model/ClaimAttachment.h"
#include "model/CompressionPolicy.h"
#include "model/Expected.h"

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

// Why a batch of picked files was refused; message() is what the user sees.
class AttachmentReadError {
public:
    enum class Kind {
        invalidSize,
        pdfTooLarge,
        encryptedPDF,
        signedPDF,
        tooManyFiles,
        invalidType
    };

    [[nodiscard]] static AttachmentReadError invalidSize(const QString &fileName);
    [[nodiscard]] static AttachmentReadError pdfTooLarge(const QString &fileName, qint64 byteCount,
                                                         bool compressed);
    [[nodiscard]] static AttachmentReadError encryptedPDF(const QString &fileName);
    [[nodiscard]] static AttachmentReadError signedPDF(const QString &fileName);
    [[nodiscard]] static AttachmentReadError tooManyFiles();
    [[nodiscard]] static AttachmentReadError invalidType();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &fileName() const { return m_fileName; }
    [[nodiscard]] qint64 byteCount() const { return m_byteCount; }
    // Set on pdfTooLarge when automatic PDF compression was on.
    [[nodiscard]] bool compressed() const { return m_compressed; }

    [[nodiscard]] QString message() const;

    bool operator==(const AttachmentReadError &) const = default;

private:
    explicit AttachmentReadError(Kind kind, QString fileName = {}, qint64 byteCount = 0,
                                 bool compressed = false)
        : m_kind(kind)
        , m_fileName(std::move(fileName))
        , m_byteCount(byteCount)
        , m_compressed(compressed)
    {
    }

    Kind m_kind;
    QString m_fileName;
    qint64 m_byteCount;
    bool m_compressed;
};

// A picked file that could not be read at all. The composer shows its own
// generic text; the system's description is kept for diagnosis.
struct AttachmentFileError {
    QString path;
    QFileDevice::FileError error = QFileDevice::ReadError;
    QString errorString;

    bool operator==(const AttachmentFileError &) const = default;
};

using AttachmentLoadError = std::variant<AttachmentReadError, AttachmentFileError>;
using AttachmentLoadResult = Expected<QList<ClaimAttachment>, AttachmentLoadError>;

// The result of one attempt to shrink a PDF.
struct PDFCompressionOutcome {
    enum class Kind {
        compressed, // bytes holds the smaller document
        signedPDF,  // carries a digital signature; re-saving would break it
        encrypted,  // encrypted or locked
        unchanged,  // not readable, or nothing smaller came out
    };

    Kind kind = Kind::unchanged;
    QByteArray bytes;

    [[nodiscard]] static PDFCompressionOutcome compressed(QByteArray bytes)
    {
        return {Kind::compressed, std::move(bytes)};
    }
    [[nodiscard]] static PDFCompressionOutcome signedPDF() { return {Kind::signedPDF, {}}; }
    [[nodiscard]] static PDFCompressionOutcome encrypted() { return {Kind::encrypted, {}}; }
    [[nodiscard]] static PDFCompressionOutcome unchanged() { return {Kind::unchanged, {}}; }
};

// Turns picked files into attachments: checks count and types, reads each
// file, shrinks PDFs when the policy allows and re-encodes images as JPEG so
// that every attachment stays within maxAttachmentBytes. Work runs on the
// loader's own single worker thread, never on the caller's.
class AttachmentLoader {
public:
    static constexpr int maxAttachmentsPerClaim = 5;
    static constexpr qint64 maxAttachmentBytes = 1'000'000;
    // The largest picked file read at all. Nothing larger shrinks to an
    // attachment; it is refused before any of it is read.
    static constexpr qint64 maxPickedFileBytes = 50'000'000;
    // The largest image decoded at all; bigger ones are refused, which keeps
    // memory bounded.
    static constexpr qint64 maxImagePixels = 100'000'000;
    // Images embedded in PDFs are brought down to this longer side.
    static constexpr int pdfImageMaxPixels = 1600;
    static constexpr int pdfImageQuality = 75;

    AttachmentLoader();
    // Waits for work already started; the work itself holds no reference to
    // the loader.
    ~AttachmentLoader();
    AttachmentLoader(const AttachmentLoader &) = delete;
    AttachmentLoader &operator=(const AttachmentLoader &) = delete;

    // MIME types the file picker offers, in order: PDF, JPEG, PNG, HEIC, HEIF.
    [[nodiscard]] static const QStringList &acceptedContentTypes();
    // File-name extensions accepted, lower-case.
    [[nodiscard]] static const QStringList &acceptedExtensions();

    // The new attachments for the picked files (local paths, in order), each
    // with a new id, the given category and no storage key; or why the batch
    // was refused. existingCount is the number the claim already has. Runs on
    // the loader's worker; the caller resumes on its own thread.
    [[nodiscard]] QCoro::Task<AttachmentLoadResult>
    load(QStringList paths, int existingCount, QString category, CompressionPolicy policy);

    // Shrinks a PDF by re-encoding its images as screen-sized JPEG. Blocking;
    // load() calls it on the worker.
    [[nodiscard]] static PDFCompressionOutcome compressPDF(const QByteArray &bytes);

    // JPEG bytes of at most targetBytes, trying the ladder of sizes and
    // qualities largest and best first; nothing when no step fits or the
    // bytes are no readable image. Reads JPEG, PNG and the other formats Qt
    // knows, plus HEIC/HEIF. Blocking.
    [[nodiscard]] static std::optional<QByteArray> encodeJPEG(const QByteArray &bytes,
                                                              qint64 targetBytes);

private:
    QThreadPool m_queue;
};
