#pragma once

#include "model/ClaimAttachment.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <memory>

class CloudAPI;
class QBuffer;
class QPdfDocument;

// A PDF opened from bytes, with the buffer it reads from. Main thread only.
class OpenedPdf {
public:
    explicit OpenedPdf(const QByteArray &bytes);
    ~OpenedPdf();
    OpenedPdf(const OpenedPdf &) = delete;
    OpenedPdf &operator=(const OpenedPdf &) = delete;

    [[nodiscard]] QPdfDocument *document() const { return m_document.get(); }
    // Opened, with pages, not asking for a password.
    [[nodiscard]] bool isReady() const;
    // Encrypted with a password it does not have.
    [[nodiscard]] bool isLocked() const;
    [[nodiscard]] int pageCount() const;

private:
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfDocument> m_document;
};

// One attachment read for showing: its bytes, and either an open PDF, a
// decoded picture, or why neither could be made.
struct LoadedAttachment {
    // What the export writes; empty when the download failed.
    QByteArray data;
    std::shared_ptr<OpenedPdf> pdf;
    QImage image;
    // Empty when a PDF or a picture is set.
    QString error;

    static inline const QString lockedMessage =
        QStringLiteral("此 PDF 已加密，请导出后使用密码打开。");
    static inline const QString unsupportedMessage =
        QStringLiteral("文件格式不支持或文件已损坏，可导出原文件后查看。");

    [[nodiscard]] bool hasDocument() const { return pdf || !image.isNull(); }
    // The PDF's page count; 0 without a PDF.
    [[nodiscard]] int pageCount() const;

    // Fetches the bytes (the attachment's own, else the stored file through
    // the client) and decodes them. Never fails: a failure is the error text.
    [[nodiscard]] static QCoro::Task<LoadedAttachment> load(ClaimAttachment attachment,
                                                            std::shared_ptr<CloudAPI> client);
    // Decodes bytes already at hand: a PDF with pages, else a picture
    // (HEIC and HEIF included), else the unsupported-format message.
    [[nodiscard]] static LoadedAttachment decode(QByteArray data);
};

// A picture from image bytes, turned upright; HEIC and HEIF through libheif.
// Null when the bytes are no picture.
[[nodiscard]] QImage decodePreviewImage(const QByteArray &bytes);
