// qpdf's headers warn unless told that no legacy PointerHolder use remains.
#define POINTERHOLDER_TRANSITION 4

#include "claims/AttachmentPreview.h"
#include "claims/DocumentCanvases.h"
#include "claims/ExportDocument.h"
#include "claims/LoadedAttachment.h"
#include "cloud/CloudAPI.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PaletteLabel.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QWheelEvent>

#include <libheif/heif.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

using namespace Qt::StringLiterals;

namespace {
QByteArray pdfOfPages(int pages)
{
    // The buffer holds the PDF bytes that the writer produces; they are read back with data() only
    // after the painter has ended.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The writer is created before the painter because the painter begins painting on it at
    // construction.
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    // Each page carries the text "Receipt page N" with N counted from 1, so pages = 3 yields three
    // pages.
    for (int i = 0; i < pages; ++i) {
        // The writer already has a first page, so a new page is started only from the second
        // iteration on; calling it at i = 0 would leave an empty first page.
        if (i > 0)
            writer.newPage();
        painter.drawText(200, 200, u"Receipt page %1"_s.arg(i + 1));
    }
    // Ending the painter finishes the PDF. Without this call the buffer would not yet hold a
    // complete document.
    painter.end();
    return buffer.data();
}

// Builds a one-page PDF and has qpdf rewrite it with R6 encryption and a user password, so opening
// it needs that password; the preview is expected to report lockedMessage for it rather than show
// pages.
QByteArray lockedPdf()
{
    const QByteArray plain = pdfOfPages(1);
    QPDF pdf;
    // Keeps qpdf's warnings about the input out of the test log.
    pdf.setSuppressWarnings(true);
    // The first argument only names the input in qpdf's messages. The bytes come from memory, not
    // from a file.
    pdf.processMemoryFile("plain.pdf", plain.constData(), size_t(plain.size()));
    QPDFWriter writer(pdf);
    // Sets R6 encryption with different user and owner passwords. The boolean and enum arguments
    // set which permissions the file grants.
    writer.setR6EncryptionParameters("user-secret", "owner-secret", true, false, true, false, false,
                                     false, qpdf_r3p_full, true);
    // Output goes to an in-memory buffer, which is fetched after write() returns.
    writer.setOutputMemory();
    writer.write();
    const auto out = writer.getBufferSharedPointer();
    // Copies qpdf's output buffer into a QByteArray of the same size.
    return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
}

// A solid image in one strong red, so later checks can spot it by red > 150 with low green and
// blue.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return image;
}

// Encodes the image as PNG in memory, giving bytes that the loader should decode to an image.
QByteArray pngOf(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The libheif writer callback. target is the QByteArray passed to heif_context_write, and each
// chunk libheif hands over is appended to it; returning an Ok error lets writing go on.
heif_error appendTo(heif_context *, const void *data, size_t size, void *target)
{
    static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, {}, ""};
}

// A HEIC of the image; empty when no HEVC encoder is installed.
QByteArray heicOf(const QImage &source)
{
    // libheif must be initialised before its encoders can be queried or used.
    heif_init(nullptr);
    // Without an HEVC encoder no HEIC can be made, so the empty result makes
    // heicDecodesThroughLibheif skip.
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    // RGB888 has 3 bytes per pixel, which matches libheif's interleaved RGB plane at 8 bits per
    // channel.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 60);
    heif_image *heif = nullptr;
    heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                      heif_chroma_interleaved_RGB, &heif);
    // Adds one interleaved plane with 8 bits per channel, the size of the image.
    heif_image_add_plane(heif, heif_channel_interleaved, image.width(), image.height(), 8);
    int stride = 0;
    // libheif chooses the row stride, and it may be wider than width * 3, so the rows are copied
    // one at a time.
    uint8_t *plane = heif_image_get_plane(heif, heif_channel_interleaved, &stride);
    for (int y = 0; y < image.height(); ++y)
        memcpy(plane + qsizetype(y) * stride, image.constScanLine(y), size_t(image.width() * 3));
    // Encodes with the default options. No handle to the encoded image is kept, since only the
    // written file is needed.
    heif_context_encode_image(context, heif, encoder, nullptr, nullptr);
    heif_image_release(heif);
    heif_encoder_release(encoder);
    QByteArray bytes;
    // A version-1 writer whose write callback is appendTo.
    heif_writer writer{1, appendTo};
    // &bytes becomes the target argument of appendTo, so the whole HEIC file collects in bytes.
    heif_context_write(context, &writer, &bytes);
    heif_context_free(context);
    return bytes;
}

// Wraps the fixture so that tests can omit the storage key. With no key the attachment has no
// remote copy to download.
ClaimAttachment attachmentOf(const QString &name, const QByteArray &bytes,
                             std::optional<QString> key = std::nullopt)
{
    return Fixtures::attachment(name, bytes, std::move(key));
}

// Waits for the asynchronous load to finish. A null client means no signed-in backend is available
// to download from.
LoadedAttachment loadedFrom(const ClaimAttachment &attachment,
                            std::shared_ptr<CloudAPI> client = nullptr)
{
    return TestSupport::await(LoadedAttachment::load(attachment, std::move(client)));
}
} // namespace

class TestAttachmentPreview : public QObject {
    Q_OBJECT

private slots:
    // Settings go under a name of this test's own, so runs do not read or write the app's normal
    // settings.
    void initTestCase() { TestSupport::useOwnSettings(u"tst_AttachmentPreview"_s); }
    // Resets the appearance override after every test, so the dark scheme set by
    // previewScreenshots does not carry over into later tests.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    // Each row gives the bytes, the kind of preview expected (pdf, image or none), the page count
    // and the error text.
    void previewOutcomes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("error");
        QTest::newRow("three-page PDF") << pdfOfPages(3) << u"pdf"_s << 3 << QString();
        // An encrypted PDF yields neither a document nor an image, only the locked message.
        QTest::newRow("locked PDF")
            << lockedPdf() << u"none"_s << 0 << LoadedAttachment::lockedMessage;
        QTest::newRow("PNG") << pngOf(picture(40, 20)) << u"image"_s << 0 << QString();
        // Empty bytes with no storage key cannot be loaded from anywhere, so they count as
        // unsupported.
        QTest::newRow("empty guest attachment")
            << QByteArray() << u"none"_s << 0 << LoadedAttachment::unsupportedMessage;
        // A PDF header followed by no valid body still fails to load, so the header alone does not
        // make a file a PDF.
        QTest::newRow("garbage") << QByteArray("%PDF-1.4 not really") << u"none"_s << 0
                                 << LoadedAttachment::unsupportedMessage;
    }

    void previewOutcomes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(int, pages);
        QFETCH(QString, error);
        const LoadedAttachment loaded = loadedFrom(attachmentOf(u"file"_s, bytes));
        // Exactly one of pdf and image is set for the pdf and image kinds, and neither is set for
        // none.
        QCOMPARE(loaded.pdf != nullptr, kind == u"pdf"_s);
        QCOMPARE(!loaded.image.isNull(), kind == u"image"_s);
        // Only the PDF row has pages. An image, like a failure, reports 0.
        QCOMPARE(loaded.pageCount(), pages);
        QCOMPARE(loaded.error, error);
        // Whatever was loaded stays exportable.
        QCOMPARE(loaded.data, bytes);
    }

    // Round-trips a 64 by 48 red picture through HEIC encoding and the loader's libheif decoding.
    void heicDecodesThroughLibheif()
    {
        const QByteArray heic = heicOf(picture(64, 48));
        if (heic.isEmpty())
            QSKIP("no HEVC encoder to make a HEIC with");
        const LoadedAttachment loaded = loadedFrom(attachmentOf(u"photo.heic"_s, heic));
        QVERIFY(loaded.error.isEmpty());
        // The decoded image keeps the source size.
        QCOMPARE(loaded.image.size(), QSize(64, 48));
        const QColor middle = loaded.image.pixelColor(32, 24);
        // The thresholds are loose because the HEIC was encoded lossily at quality 60; the failure
        // message describes the colour found.
        QVERIFY2(middle.red() > 150 && middle.green() < 100, qPrintable(UiTest::describe(middle)));
    }

    // Presents three sheets in turn: a readable PDF, a locked PDF and an empty image, and checks
    // which controls each one enables.
    void sheetShowsPageCountAndEnablesTheRightControls()
    {
        UiTest::Stage window;
        window.showActive();
        auto *sheet =
            AttachmentPreview::present(attachmentOf(u"receipt.pdf"_s, pdfOfPages(3)), &window);
        QSignalSpy finished(sheet, &AttachmentPreview::loadFinished);
        QTRY_VERIFY(sheet->isLoaded());
        QVERIFY(sheet->pageCountLabel()->isVisibleTo(sheet));
        // The page-count label shows "3 页" for the three-page PDF.
        QCOMPARE(sheet->pageCountLabel()->text(), u"3 页"_s);
        QVERIFY(sheet->zoomRow()->isEnabled());
        QVERIFY(sheet->exportButton()->isEnabled());
        QVERIFY(sheet->contentArea()->pdfCanvas());
        sheet->close();

        auto *locked =
            AttachmentPreview::present(attachmentOf(u"locked.pdf"_s, lockedPdf()), &window);
        QTRY_VERIFY(locked->isLoaded());
        // A locked PDF hides the page count and disables zoom. Export stays enabled because its
        // bytes are still there.
        QVERIFY(!locked->pageCountLabel()->isVisibleTo(locked));
        QVERIFY(!locked->zoomRow()->isEnabled());
        QVERIFY(locked->exportButton()->isEnabled());
        QCOMPARE(locked->contentArea()->unavailable()->description(),
                 LoadedAttachment::lockedMessage);
        locked->close();

        auto *empty =
            AttachmentPreview::present(attachmentOf(u"gone.png"_s, QByteArray()), &window);
        QTRY_VERIFY(empty->isLoaded());
        // With no bytes there is nothing to export or zoom, so both are disabled.
        QVERIFY(!empty->exportButton()->isEnabled());
        QVERIFY(!empty->zoomRow()->isEnabled());
        empty->close();
    }

    // A signed-in workspace loads attachments that hold only a storage key by downloading them.
    // Attachments with neither bytes nor a key fail, and attachments with their own bytes never
    // hit the backend.
    void signedInAttachmentWithoutBytesOrKey()
    {
        FakeBackend backend;
        const FakeBackend::Account alice = backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        // A claim of Alice's whose file is kept on the backend.
        const QByteArray stored = pngOf(picture(12, 10));
        // Stores the file under the same key that the attachment below refers to.
        backend.putFile(u"files/receipt.png"_s, stored);
        Budget budget = Fixtures::budget(u"Software"_s);
        // Makes the test account a member of the budget, so the claim belongs to a budget it can
        // see.
        budget.memberIDs = {alice.accountID};
        const ClaimAttachment remote =
            attachmentOf(u"receipt.png"_s, QByteArray(), u"files/receipt.png"_s);
        const Claim claim = Fixtures::claim(Fixtures::person(u"alice"_s, alice.accountID),
                                            budget.id, ClaimStatus::submitted, {remote});
        // Both collections are seeded before sign-in, so the workspace finds them when it opens.
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        backend.setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        // The attachment has no bytes, so the loader fetches them by key with the signed-in
        // client.
        const LoadedAttachment downloaded = loadedFrom(remote, signedIn.api);
        QVERIFY(downloaded.error.isEmpty());
        QCOMPARE(downloaded.data, stored);
        QCOMPARE(downloaded.image.size(), QSize(12, 10));
        // With no bytes and no key, there is nothing to fetch even when signed in.
        const LoadedAttachment missing =
            loadedFrom(attachmentOf(u"x.pdf"_s, QByteArray()), signedIn.api);
        QCOMPARE(missing.error, u"此附件没有可用的存储引用。"_s);
        QVERIFY(missing.data.isEmpty());
        // Own bytes need no download.
        backend.clearRequests();
        const LoadedAttachment own =
            loadedFrom(attachmentOf(u"x.png"_s, pngOf(picture(4, 4))), signedIn.api);
        QVERIFY(!own.image.isNull());
        // Attachments that carry their own bytes are decoded without any request to the backend.
        QVERIFY(backend.requests().isEmpty());

        UiTest::Stage window;
        window.showActive();
        // The sheet shows the same missing-reference message in its unavailable view and disables
        // export.
        auto *sheet = AttachmentPreview::present(attachmentOf(u"x.pdf"_s, QByteArray()), &window,
                                                 signedIn.api);
        QTRY_VERIFY(sheet->isLoaded());
        QCOMPARE(sheet->contentArea()->unavailable()->description(),
                 u"此附件没有可用的存储引用。"_s);
        QVERIFY(!sheet->exportButton()->isEnabled());
        sheet->close();
    }

    void zoomLimitsAndFitting()
    {
        const DocumentCanvasLimits &limits = documentCanvasLimits();
        // A 200 by 100 image in a 900 by 600 viewport could fit at min(900/200, 600/100) = 4.5.
        // Fitting caps this at 1.0, and the image is centred at ((900−200)/2, (600−100)/2) = (350,
        // 250).
        ImageDocumentCanvas small(picture(200, 100));
        small.resize(900, 600);
        small.show();
        QTRY_COMPARE(small.viewport()->size(), QSize(900, 600));
        // Fitting never enlarges, and the image sits in the middle.
        QCOMPARE(small.magnification(), 1.0);
        QCOMPARE(small.imageOrigin(), QPointF(350, 250));

        ImageDocumentCanvas wide(picture(3000, 1000));
        // For 3000 by 1000 in 900 by 600, the fit is min(900/3000, 600/1000) = min(0.3, 0.6) =
        // 0.3.
        QCOMPARE(wide.fitMagnification(QSizeF(900, 600)), 0.3);

        // Each request applies once; the same request again changes nothing.
        const PreviewZoomRequest in = PreviewZoomRequest::make(PreviewZoomAction::zoomIn);
        small.apply(in);
        QCOMPARE(small.magnification(), 1.25);
        small.apply(in);
        QCOMPARE(small.magnification(), 1.25);
        small.apply(PreviewZoomRequest::make(PreviewZoomAction::zoomIn));
        // Two distinct zoom-in steps: 1.0 × 1.25 = 1.25, then 1.25 × 1.25 = 1.5625.
        QCOMPARE(small.magnification(), 1.5625);
        QVERIFY(!small.isFitting());

        // actualSize resets to 1.0, and magnifyBy multiplies, giving 7.0. The next zoom-in step, 7
        // × 1.25 = 8.75, is held at the image maximum.
        small.apply(PreviewZoomRequest::make(PreviewZoomAction::actualSize));
        small.magnifyBy(7);
        QCOMPARE(small.magnification(), 7.0);
        small.apply(PreviewZoomRequest::make(PreviewZoomAction::zoomIn));
        QCOMPARE(small.magnification(), limits.imageMaximumMagnification);
        // magnifyBy multiplies the clamped maximum by 0.012 / 8. The zoom-out step after it goes
        // below the image minimum and is held there.
        small.magnifyBy(0.012 / 8);
        QCOMPARE(small.magnification(), 0.012);
        small.apply(PreviewZoomRequest::make(PreviewZoomAction::zoomOut));
        QCOMPARE(small.magnification(), limits.imageMinimumMagnification);

        // A pinch ends fitting; resizing then keeps the magnification; fit resumes.
        small.apply(PreviewZoomRequest::make(PreviewZoomAction::fit));
        QVERIFY(small.isFitting());
        QCOMPARE(small.magnification(), 1.0);
        // A pinch sets its own magnification and leaves fitting, so later resizes no longer change
        // the magnification.
        small.magnifyBy(0.5);
        QVERIFY(!small.isFitting());
        small.resize(150, 100);
        // Waits for the viewport to follow the resize. Scroll bars may take part of the width,
        // hence the <= check.
        QTRY_COMPARE(small.viewport()->size().width() <= 150, true);
        QCOMPARE(small.magnification(), 0.5);
        small.apply(PreviewZoomRequest::make(PreviewZoomAction::fit));
        // Fitting again in the 150 by 100 viewport gives min(150/200, 100/100) = 0.75.
        QCOMPARE(small.magnification(), 0.75);

        ImageDocumentCanvas degenerate{QImage()};
        // A null image is given a document size of 1 by 1 rather than 0 by 0.
        QCOMPARE(degenerate.documentSize(), QSize(1, 1));
    }

    void pdfZoomStaysWithinItsLimits()
    {
        // Opens the PDF from the bytes of a two-page document. The canvas shares it through the
        // shared pointer.
        auto pdf = std::make_shared<OpenedPdf>(pdfOfPages(2));
        QVERIFY(pdf->isReady());
        PdfDocumentCanvas canvas(pdf);
        canvas.resize(900, 580);
        canvas.show();
        // A new PDF canvas starts in fit mode. Choosing actual size leaves it at scale 1.0.
        QVERIFY(canvas.isFitting());
        canvas.apply(PreviewZoomRequest::make(PreviewZoomAction::actualSize));
        QVERIFY(!canvas.isFitting());
        QCOMPARE(canvas.scale(), 1.0);
        // Twenty zoom-in steps are more than enough to reach the maximum scale, and the canvas
        // stays there. Forty zoom-out steps do the same for the minimum.
        for (int i = 0; i < 20; ++i)
            canvas.apply(PreviewZoomRequest::make(PreviewZoomAction::zoomIn));
        QCOMPARE(canvas.scale(), documentCanvasLimits().pdfMaximumScale);
        for (int i = 0; i < 40; ++i)
            canvas.apply(PreviewZoomRequest::make(PreviewZoomAction::zoomOut));
        QCOMPARE(canvas.scale(), documentCanvasLimits().pdfMinimumScale);
        canvas.apply(PreviewZoomRequest::make(PreviewZoomAction::fit));
        QVERIFY(canvas.isFitting());
    }

    // Each row pairs an attachment name with the file name that export proposes for it.
    void exportNamesAreSafeAndTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << u"receipt.png"_s << u"receipt.png"_s;
        // Directory parts and ".." are dropped, leaving only the last path component.
        QTest::newRow("path") << u"../../.ssh/authorized_keys"_s << u"authorized_keys"_s;
        // Backslash-separated paths are cut down to the last component as well.
        QTest::newRow("windows path") << u"C:\\Users\\x\\evil.pdf"_s << u"evil.pdf"_s;
        // NUL, newline and the right-to-left override character are all removed from the name.
        QTest::newRow("control characters") << u"re\u0000ce\nipt\u202E.pdf"_s << u"receipt.pdf"_s;
        // A leading dot is removed, so the exported file is not a hidden file.
        QTest::newRow("hidden") << u".bashrc"_s << u"bashrc"_s;
        // When nothing usable remains, the fallback name "attachment" is used.
        QTest::newRow("nothing left") << u"../"_s << u"attachment"_s;
    }

    void exportNamesAreSafeAndTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        QCOMPARE(safeExportFileName(name), proposed);
    }

    void contentTypesFollowTheExtension()
    {
        QCOMPARE(exportContentType(u"receipt.png"_s), u"image/png"_s);
        QCOMPARE(exportContentType(u"statement.pdf"_s), u"application/pdf"_s);
        // A name with no extension, or one that is not recognised, gets the generic binary content
        // type.
        QCOMPARE(exportContentType(u"README"_s), u"application/octet-stream"_s);
        QCOMPARE(exportContentType(u"file.unknownext"_s), u"application/octet-stream"_s);
    }

    void exportWritesTheBytesAtomically()
    {
        QTemporaryDir dir;
        const QByteArray bytes = pngOf(picture(8, 8));
        UiTest::Stage window;
        window.showActive();
        auto *sheet = AttachmentPreview::present(attachmentOf(u"a.png"_s, bytes), &window);
        QTRY_VERIFY(sheet->isLoaded());
        const QString target = dir.filePath(u"a.png"_s);
        // A successful export changes nothing on the sheet.
        auto shown = [sheet] {
            QStringList names;
            for (QWidget *widget : sheet->findChildren<QWidget *>()) {
                if (widget->isVisibleTo(sheet))
                    names.append(UiTest::accessibleNameOf(widget));
            }
            return names;
        };
        const QStringList before = shown();
        QVERIFY(sheet->exportTo(target));
        QCOMPARE(shown(), before);
        QVERIFY(sheet->error().isEmpty());
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
        // The empty document writes an empty file.
        QVERIFY(ExportDocument{QByteArray()}.writeTo(dir.filePath(u"empty"_s)));
        QCOMPARE(QFileInfo(dir.filePath(u"empty"_s)).size(), 0);

        // A failure while a picture is shown raises the alert; "确定" clears it.
        QVERIFY(!sheet->exportTo(dir.filePath(u"missing/folder/a.png"_s)));
        QCOMPARE(sheet->error(), AttachmentPreview::exportFailedMessage);
        AppAlert *alert = nullptr;
        // The alert is a top-level window of its own, so it is found among the visible top-level
        // widgets.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<AppAlert *>(widget); found && found->isVisible())
                alert = found;
        }
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"无法导出附件"_s);
        // press() returns whether a button with that label was found and pressed.
        QVERIFY(alert->press(u"确定"_s));
        QTRY_VERIFY(sheet->error().isEmpty());
        // Dismissing the alert clears the error and leaves the picture canvas in place.
        QVERIFY(sheet->contentArea()->imageCanvas());
        sheet->close();

        // With nothing shown, the panel says it instead.
        auto *broken =
            AttachmentPreview::present(attachmentOf(u"b.bin"_s, "not a picture"), &window);
        QTRY_VERIFY(broken->isLoaded());
        QVERIFY(!broken->exportTo(dir.filePath(u"missing/folder/b.bin"_s)));
        QCOMPARE(broken->contentArea()->unavailable()->description(),
                 AttachmentPreview::exportFailedMessage);
        broken->close();
    }

    // Saved or cancelled, the export dialog leaves the keyboard on
    // "导出原文件", also when a click opened it and left the focus elsewhere.
    void theExportDialogGivesTheFocusBackToItsButton_data()
    {
        QTest::addColumn<bool>("saves");
        QTest::newRow("cancelled") << false;
        QTest::newRow("saved") << true;
    }

    void theExportDialogGivesTheFocusBackToItsButton()
    {
        QFETCH(bool, saves);
        QTemporaryDir dir;
        UiTest::Stage window;
        window.resize(1180, 820);
        window.showActive();
        auto *sheet =
            AttachmentPreview::present(attachmentOf(u"a.png"_s, pngOf(picture(8, 8))), &window);
        QTRY_VERIFY(sheet->isLoaded());
        // The sheet is its own window and must be the active one for focus and key handling to
        // apply to it.
        QApplication::setActiveWindow(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        auto *zoomOut = UiTest::findByAccessibleName<AppButton>(sheet, u"缩小"_s);
        QVERIFY(zoomOut);
        // Moves the focus to another control first, so the test proves the focus comes back to the
        // export button and not merely that it stayed there.
        zoomOut->setFocus(Qt::OtherFocusReason);
        sheet->exportButton()->click();
        // The file dialog is created as a child of the sheet, so it can be found there once the
        // click opens it.
        QPointer<QFileDialog> dialog = sheet->findChild<QFileDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        if (saves) {
            dialog->setDirectory(dir.path());
            // The file name field is found by its object name, then filled with the name to save
            // and confirmed with Return.
            auto *fileName = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            QVERIFY(fileName);
            fileName->setFocus();
            fileName->selectAll();
            QTest::keyClicks(fileName, u"saved.png"_s);
            QTest::keyClick(fileName, Qt::Key_Return);
            QTRY_VERIFY(QFileInfo::exists(dir.filePath(u"saved.png"_s)));
        } else {
            dialog->reject();
        }
        // The QPointer becomes null if the dialog is deleted, so the wait passes whether the
        // dialog was deleted or only hidden.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // The sheet's own focus: the offscreen platform does not always give
        // the sheet its activation back when the file dialog closes.
        QTRY_COMPARE(sheet->focusWidget(), static_cast<QWidget *>(sheet->exportButton()));
        sheet->close();
    }

    // Tab through the sheet stops only on named controls, each showing its
    // ring: the picture or PDF, which the arrow keys scroll, is one of them
    // and shows an accent ring while Tab holds it there, none once Tab moved
    // on or a click gave it the focus.
    void sheetStopsAreNamedAndShowTheirFocus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("role");
        QTest::newRow("picture") << u"receipt.png"_s << pngOf(picture(1600, 1600))
                                 << int(QAccessible::Graphic);
        QTest::newRow("PDF") << u"receipt.pdf"_s << pdfOfPages(3) << int(QAccessible::Document);
    }
    void sheetStopsAreNamedAndShowTheirFocus()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, role);
        // A screen reader announces the canvas by its role as Tab reaches it.
        QAccessible::setActive(true);
        UiTest::Stage window;
        window.resize(1180, 820);
        window.showActive();
        auto *sheet = AttachmentPreview::present(attachmentOf(name, bytes), &window);
        QTRY_VERIFY(sheet->isLoaded());
        QApplication::setActiveWindow(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        AttachmentContentArea *area = sheet->contentArea();
        // An image canvas is a scroll area itself. For a PDF, the scroll area is the canvas's
        // view.
        QAbstractScrollArea *canvas = area->imageCanvas();
        if (!canvas && area->pdfCanvas())
            canvas = area->pdfCanvas()->view();
        QVERIFY(canvas);
        QWidget *viewport = canvas->viewport();
        // The ring is looked for at the middle of the viewport's top edge, with a tolerance of 2
        // around the accent colour.
        const QPoint edge(viewport->width() / 2, 0);
        const auto ringShows = [&] {
            return UiTest::near(UiTest::pixelOf(viewport, edge), Palette::accent(), 2);
        };
        QVERIFY(!ringShows());

        QList<QWidget *> stops;
        // Presses Tab up to 20 times and stops when a control repeats, which means the focus chain
        // has come round once.
        for (int step = 0; step < 20; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            if (stops.contains(focus))
                break;
            stops.append(focus);
            // Every stop needs an accessible name. On failure, the unnamed widget's class is
            // reported.
            QVERIFY2(!UiTest::accessibleNameOf(focus).isEmpty(), focus->metaObject()->className());
            if (focus == canvas) {
                QVERIFY(ringShows());
                // When Tab reaches the canvas, it shows the ring and reports the role given in the
                // data row.
                QCOMPARE(int(QAccessible::queryAccessibleInterface(canvas)->role()), role);
            }
        }
        QVERIFY(stops.contains(canvas));
        QVERIFY(QApplication::focusWidget() != canvas);
        QVERIFY(!ringShows());

        // Clicking the viewport gives the canvas the focus, but without the ring, which only Tab
        // shows.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->rect().center());
        QCOMPARE(QApplication::focusWidget(), canvas);
        QVERIFY(!ringShows());
        sheet->close();
    }

    // The name's tooltip shows the name exactly as it was typed.
    void headerTooltipShowsTheNameAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ampersand") << u"Q&A notes.png"_s;
        QTest::newRow("markup") << u"<b>x</b>"_s;
        QTest::newRow("plain") << u"receipt.png"_s;
    }

    void headerTooltipShowsTheNameAsTyped()
    {
        QFETCH(QString, name);
        // A sheet built directly, without present(), is enough to inspect its header label.
        AttachmentPreview sheet(attachmentOf(name, pngOf(picture(8, 8))));
        PaletteLabel *header = nullptr;
        // The header is the label whose text equals the name. Its tooltip is what is checked.
        for (auto *label : sheet.findChildren<PaletteLabel *>()) {
            if (label->text() == name)
                header = label;
        }
        QVERIFY(header);
        QString shown = header->toolTip();
        // A rich-text tooltip is converted to plain text before comparing, so escaped markup or an
        // ampersand still has to come out exactly as typed.
        if (Qt::mightBeRichText(shown)) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        QCOMPARE(shown, name);
    }

    void inlinePreviewReloadsForAnotherAttachment()
    {
        UiTest::Stage window;
        window.resize(600, 560);
        int opened = 0;
        // The callback counts clicks on the open button, which the test expects to happen once.
        auto *inline_ = new AttachmentInlinePreview(
            attachmentOf(u"a.png"_s, pngOf(picture(30, 30))), [&opened] { ++opened; }, &window);
        inline_->setGeometry(10, 10, 560, 400);
        window.showActive();
        QTRY_VERIFY(!inline_->isLoading());
        QVERIFY(inline_->contentArea()->imageCanvas());
        inline_->openButton()->click();
        QCOMPARE(opened, 1);
        // setAttachment starts a new load. After it finishes, the content area holds a PDF canvas
        // in place of the image canvas.
        inline_->setAttachment(attachmentOf(u"b.pdf"_s, pdfOfPages(1)));
        QTRY_VERIFY(!inline_->isLoading());
        QVERIFY(inline_->contentArea()->pdfCanvas());
    }

    // The inline preview always fits its frame: no zoom step, pinch or
    // Ctrl-wheel changes it; zooming is for the preview sheet.
    void inlinePreviewAlwaysFits()
    {
        UiTest::Stage window;
        window.resize(600, 560);
        auto *inline_ = new AttachmentInlinePreview(
            attachmentOf(u"tall.png"_s, pngOf(picture(400, 1600))), [] {}, &window);
        inline_->setGeometry(10, 10, 560, 400);
        window.showActive();
        QTRY_VERIFY(!inline_->isLoading());
        ImageDocumentCanvas *image = inline_->contentArea()->imageCanvas();
        QVERIFY(image);
        QVERIFY(image->isFixedFit());
        // The 400 by 1600 picture is tall, so its height decides the fitted magnification of the
        // 560 by 400 frame.
        const qreal fitted = image->magnification();
        // The whole picture is in view: its height fits the frame.
        QVERIFY(1600 * fitted <= image->viewport()->height() + 1);
        image->magnifyBy(2);
        image->apply(PreviewZoomRequest::make(PreviewZoomAction::zoomIn));
        image->apply(PreviewZoomRequest::make(PreviewZoomAction::actualSize));
        // A Ctrl-wheel event of 240 units, two standard notches, that would zoom an ordinary
        // canvas.
        QWheelEvent wheel(QPointF(50, 50), image->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(image->viewport(), &wheel);
        QVERIFY(image->isFitting());
        QCOMPARE(image->magnification(), fitted);

        // A PDF page is shown whole, not only fitted to the width.
        inline_->setAttachment(attachmentOf(u"page.pdf"_s, pdfOfPages(2)));
        QTRY_VERIFY(!inline_->isLoading());
        PdfDocumentCanvas *pdf = inline_->contentArea()->pdfCanvas();
        QVERIFY(pdf);
        QVERIFY(pdf->isFixedFit());
        // FitInView shows the whole page. The zoom-in request that follows leaves this mode
        // unchanged.
        QCOMPARE(pdf->view()->zoomMode(), QPdfView::ZoomMode::FitInView);
        pdf->apply(PreviewZoomRequest::make(PreviewZoomAction::zoomIn));
        QCOMPARE(pdf->view()->zoomMode(), QPdfView::ZoomMode::FitInView);

        // The sheet's canvases still zoom.
        ImageDocumentCanvas sheetCanvas(picture(400, 1600));
        QVERIFY(!sheetCanvas.isFixedFit());
        sheetCanvas.magnifyBy(2);
        QVERIFY(!sheetCanvas.isFitting());
    }

    // The inline preview's one keyboard stop is its named "放大查看": the
    // fitted document, picture or PDF, has nothing to scroll and takes none.
    void inlinePreviewStopsOnlyOnItsButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("picture") << u"receipt.png"_s << pngOf(picture(400, 1600));
        QTest::newRow("PDF") << u"receipt.pdf"_s << pdfOfPages(2);
    }
    void inlinePreviewStopsOnlyOnItsButton()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        UiTest::Stage window;
        window.resize(600, 560);
        // A line edit placed before the preview gives Tab a known start; stepping stops when the
        // focus comes back to it.
        auto *before = new QLineEdit(&window);
        before->setGeometry(10, 10, 200, 24);
        auto *inline_ = new AttachmentInlinePreview(
            attachmentOf(name, bytes), [] {}, &window);
        inline_->setGeometry(10, 40, 560, 400);
        window.showActive();
        QTRY_VERIFY(!inline_->isLoading());
        QVERIFY(inline_->contentArea()->imageCanvas() || inline_->contentArea()->pdfCanvas());
        before->setFocus(Qt::TabFocusReason);
        QList<QWidget *> stops;
        // At most 8 steps are taken, bounding the loop if the focus never returns to the line
        // edit.
        for (int step = 0; step < 8; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            if (focus == before)
                break;
            stops.append(focus);
        }
        // The open button is the preview's only stop, and its accessible name is "放大查看".
        QCOMPARE(stops, QList<QWidget *>{inline_->openButton()});
        QCOMPARE(UiTest::accessibleNameOf(stops.constFirst()), u"放大查看"_s);
    }

    // The document is cut to the preview's rounded corners: a picture that
    // fills the frame shows nothing of itself past them.
    void inlinePreviewKeepsItsRoundedCorners()
    {
        UiTest::Stage window;
        window.resize(600, 460);
        auto *inline_ = new AttachmentInlinePreview(
            attachmentOf(u"full.png"_s, pngOf(picture(1120, 800))), [] {}, &window);
        inline_->setGeometry(10, 10, 560, 400);
        window.showActive();
        QTRY_VERIFY(!inline_->isLoading());
        QVERIFY(inline_->contentArea()->imageCanvas());
        // Lets pending layout finish before the window is grabbed.
        UiTest::layOut();
        const QImage shot = window.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const auto isPicture = [&](QPoint point) {
            // Points are given in preview coordinates, so (10, 10) is added for the preview's
            // position in the window. The sum is scaled by the grab's device pixel ratio.
            const QColor color(shot.pixel((QPointF(point + QPoint(10, 10)) * ratio).toPoint()));
            return color.red() > 150 && color.green() < 100 && color.blue() < 100;
        };
        QVERIFY(isPicture(QPoint(280, 200)));
        QVERIFY(isPicture(QPoint(20, 200)));
        // Points 2 pixels in from each corner lie outside the rounded corners, where none of the
        // picture may show.
        for (const QPoint corner : {QPoint(2, 2), QPoint(557, 2), QPoint(2, 397), QPoint(557, 397)})
            QVERIFY2(!isPicture(corner), qPrintable(u"%1,%2"_s.arg(corner.x()).arg(corner.y())));
    }

    void previewScreenshots()
    {
        // Screenshots are written only when a folder for them is configured.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        for (const Appearance::Scheme scheme :
             {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            // Both schemes are shot in turn. cleanup() clears the override afterwards.
            Appearance::setOverride(scheme);
            const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
            UiTest::Stage window;
            window.resize(1000, 800);
            window.showActive();
            const struct {
                QString name;
                ClaimAttachment attachment;
            } shots[] = {
                {u"pdf"_s, attachmentOf(u"receipt-taxi-2025-03.pdf"_s, pdfOfPages(3))},
                {u"image"_s, attachmentOf(u"photo.png"_s, pngOf(picture(1200, 800)))},
                {u"locked"_s, attachmentOf(u"statement.pdf"_s, lockedPdf())},
            };
            for (const auto &shot : shots) {
                auto *sheet = AttachmentPreview::present(shot.attachment, &window);
                QTRY_VERIFY(sheet->isLoaded());
                // Waits for posted work to finish, so the grab shows the fully rendered sheet.
                QVERIFY(TestSupport::waitForPostedWork());
                UiTest::layOut();
                UiTest::saveShot(UiTest::grab(sheet),
                                 u"attachment-preview-%1-%2"_s.arg(shot.name, suffix));
                sheet->close();
            }
        }
    }
};

// Creates the application object that the widget tests need and runs every private slot as a test.
QTEST_MAIN(TestAttachmentPreview)
#include "tst_AttachmentPreview.moc"
