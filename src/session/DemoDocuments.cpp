/*
 * Builds small fixed one-page PDF files and the two demo attachments that carry them. demoPDFData
 * writes each PDF object by hand and records where each one starts. It then ends the file with a
 * cross-reference table and trailer that point back at those positions. demoAttachments wraps two
 * such files as attachments with new ids.
 */
#include "session/DemoDocuments.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

ClaimAttachment demoAttachment(const QString &name, const QString &category, const QString &title)
{
    ClaimAttachment attachment;
    attachment.id = QUuid::createUuid();
    attachment.name = name;
    attachment.category = category;
    attachment.data = demoPDFData(title);
    // byteCount stays unset when the data is empty; demoPDFData always returns at least its
    // header, so here it is set.
    if (!attachment.data.isEmpty())
        attachment.byteCount = attachment.data.size();
    return attachment;
}

} // namespace

QByteArray demoPDFData(const QString &title)
{
    // The stream's /Length counts this content alone; the newlines around it belong to the stream
    // and endstream keywords.
    const QByteArray content = "BT /F1 18 Tf 40 740 Td (" + title.toUtf8() +
                               ") Tj 0 -30 Td /F1 10 Tf (DEMO ONLY - NOT VALID FOR "
                               "REIMBURSEMENT) Tj ET";
    const std::array<QByteArray, 5> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R "
        ">> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "\nendstream",
    };

    QByteArray out = "%PDF-1.4\n";
    std::array<qsizetype, 5> offsets{};
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // The offset is taken before the "N 0 obj" line, so each table entry points at its
        // object's header, counted from the file's first byte.
        offsets[i] = out.size();
        out += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }

    // Cross-reference entries are 20 bytes each: ten digits, the generation,
    // the type and a space-LF line end.
    const qsizetype xref = out.size();
    // "0 6" covers the free entry 0 and objects 1 to 5. The first object starts right after the
    // 9-byte header line, so its entry reads "0000000009 00000 n ".
    out += "xref\n0 6\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
    // startxref holds the byte position of the "xref" keyword written above.
    out += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) +
           "\n%%EOF\n";
    return out;
}

QList<ClaimAttachment> demoAttachments()
{
    return {
        demoAttachment(u"收据.pdf"_s, u"Receipt"_s, u"RECEIPT"_s),
        demoAttachment(u"信用卡账单.pdf"_s, u"Credit Card Statement"_s, u"STATEMENT"_s),
    };
}
