#pragma once

#include "claims/DocumentCanvases.h"
#include "claims/LoadedAttachment.h"
#include "model/ClaimAttachment.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class CloudAPI;
class ContentUnavailableView;
class ImageDocumentCanvas;
class PaletteLabel;
class PdfDocumentCanvas;
class QFileDialog;
class QStackedLayout;

// The content of a preview: the PDF canvas, the image canvas, the "无法预览此
// 附件" panel with the reason, or the progress indicator while loading.
class AttachmentContentArea : public QWidget {
    Q_OBJECT

public:
    explicit AttachmentContentArea(QWidget *parent = nullptr);

    // None: loading.
    void showContent(const LoadedAttachment *loaded);
    // Replaces the reason of the "无法预览此附件" panel.
    void setUnavailableDescription(const QString &text);
    void apply(const PreviewZoomRequest &request);
    // Every document shown from now on stays fitted, whatever is asked.
    void setFixedFit(bool fixed) { m_fixedFit = fixed; }

    [[nodiscard]] PdfDocumentCanvas *pdfCanvas() const { return m_pdf; }
    [[nodiscard]] ImageDocumentCanvas *imageCanvas() const { return m_image; }
    [[nodiscard]] ContentUnavailableView *unavailable() const { return m_unavailable; }
    [[nodiscard]] bool isLoading() const;

private:
    QStackedLayout *m_stack;
    QWidget *m_loading;
    PdfDocumentCanvas *m_pdf = nullptr;
    ImageDocumentCanvas *m_image = nullptr;
    ContentUnavailableView *m_unavailable = nullptr;
    bool m_fixedFit = false;
};

struct AttachmentPreviewMetrics {
    QSize sheetSize{900, 740};
    int padding = 24;
    int rowSpacing = 14;
    int itemSpacing = 10;
    int namePixelSize = 20;
    int detailPixelSize = 13;
};

// The large preview of one attachment: its name, category and page count,
// zoom controls, the document, and "导出原文件", which writes the bytes
// under the attachment's name to a place the user picks.
class AttachmentPreview : public SheetDialog {
    Q_OBJECT

public:
    // The backend client comes from the window the sheet is opened over.
    // `client` fetches an attachment that has no bytes of its own (a cloud
    // workspace's); without one such an attachment shows as unavailable.
    explicit AttachmentPreview(ClaimAttachment attachment, QWidget *parent = nullptr,
                               std::shared_ptr<CloudAPI> client = {});

    // Opens the sheet over `parent`'s window.
    static AttachmentPreview *present(const ClaimAttachment &attachment, QWidget *parent,
                                      std::shared_ptr<CloudAPI> client = {});

    [[nodiscard]] static const AttachmentPreviewMetrics &metrics();

    static inline const QString exportFailedMessage =
        QStringLiteral("无法导出附件，请检查保存位置和写入权限。");

    [[nodiscard]] const ClaimAttachment &attachment() const { return m_attachment; }
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] const LoadedAttachment &loaded() const { return m_content; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] AttachmentContentArea *contentArea() const { return m_area; }
    [[nodiscard]] PaletteLabel *pageCountLabel() const { return m_pageCount; }
    [[nodiscard]] QWidget *zoomRow() const { return m_zoomRow; }
    [[nodiscard]] AppButton *exportButton() const { return m_export; }
    [[nodiscard]] const PreviewZoomRequest &zoom() const { return m_zoom; }

    void requestZoom(PreviewZoomAction action);
    // Opens the file dialog proposing the attachment's name.
    QFileDialog *startExport();
    // Writes the loaded bytes to `path` and reports the outcome.
    bool exportTo(const QString &path);
    void exportFinished(bool success);

signals:
    // Loading ended (with a document or a reason).
    void loadFinished();

private:
    QCoro::Task<> loadContent();
    void refresh();

    ClaimAttachment m_attachment;
    std::shared_ptr<CloudAPI> m_client;
    LoadedAttachment m_content;
    bool m_loaded = false;
    QString m_error;
    PreviewZoomRequest m_zoom;
    AttachmentContentArea *m_area;
    PaletteLabel *m_pageCount;
    QWidget *m_zoomRow;
    AppButton *m_export;
};

struct AttachmentInlinePreviewMetrics {
    int minimumHeight = 360;
    int maximumHeight = 520;
    qreal cornerRadius = 10;
    int buttonInset = 10;
};

// The smaller preview inside a claim's details: always fitted, no zoom
// controls, and one button that asks the owner to open the large preview.
class AttachmentInlinePreview : public QWidget {
    Q_OBJECT

public:
    AttachmentInlinePreview(ClaimAttachment attachment, std::function<void()> open,
                            QWidget *parent = nullptr, std::shared_ptr<CloudAPI> client = {});

    [[nodiscard]] static const AttachmentInlinePreviewMetrics &metrics();

    // Loads the new attachment when its id differs.
    void setAttachment(const ClaimAttachment &attachment);
    // Loads the attachment once more (after a failed load), once shown.
    void reload();
    [[nodiscard]] bool isLoading() const { return !m_content; }
    [[nodiscard]] const std::optional<LoadedAttachment> &content() const { return m_content; }
    [[nodiscard]] AttachmentContentArea *contentArea() const { return m_area; }
    [[nodiscard]] AppButton *openButton() const { return m_open; }

    QSize sizeHint() const override;

signals:
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> loadContent(quint64 generation);
    bool m_started = false;

    ClaimAttachment m_attachment;
    std::shared_ptr<CloudAPI> m_client;
    std::function<void()> m_openAction;
    std::optional<LoadedAttachment> m_content;
    quint64 m_generation = 0;
    AttachmentContentArea *m_area;
    QWidget *m_outline;
    AppButton *m_open;
};
