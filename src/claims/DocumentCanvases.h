#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class OpenedPdf;
class QPdfView;

// One zoom command for a document canvas.
enum class PreviewZoomAction { fit, actualSize, zoomIn, zoomOut };

// A zoom command with its own identity: a canvas applies each request once,
// so pressing the same button twice zooms twice, while handing a canvas the
// same request again changes nothing.
struct PreviewZoomRequest {
    QUuid id = QUuid::createUuid();
    PreviewZoomAction action = PreviewZoomAction::fit;

    [[nodiscard]] static PreviewZoomRequest make(PreviewZoomAction action)
    {
        return {QUuid::createUuid(), action};
    }
};

struct DocumentCanvasLimits {
    qreal pdfMinimumScale = 0.05;
    qreal pdfMaximumScale = 8;
    qreal pdfStep = 1.25;
    qreal imageMinimumMagnification = 0.01;
    qreal imageMaximumMagnification = 8;
    qreal imageStep = 1.25;
    // Fitting leaves the magnification alone for smaller differences.
    qreal fitTolerance = 0.001;
};

[[nodiscard]] const DocumentCanvasLimits &documentCanvasLimits();

// A PDF shown page under page, scrolling vertically; fitted to the width
// until a zoom request other than fit arrives.
class PdfDocumentCanvas : public QWidget {
    Q_OBJECT

public:
    PdfDocumentCanvas(std::shared_ptr<OpenedPdf> pdf, QWidget *parent = nullptr);

    // Applies the request unless it was the last one applied.
    void apply(const PreviewZoomRequest &request);
    // Always the whole page in view: requests other than fit are ignored.
    // For small previews, where zooming belongs to the large preview.
    void setFixedFit(bool fixed);
    [[nodiscard]] bool isFixedFit() const { return m_fixedFit; }

    [[nodiscard]] QPdfView *view() const { return m_view; }
    [[nodiscard]] bool isFitting() const;
    // The scale in effect now (also while fitting).
    [[nodiscard]] qreal scale() const;

private:
    std::shared_ptr<OpenedPdf> m_pdf;
    QPdfView *m_view;
    std::optional<QUuid> m_lastRequest;
    bool m_fixedFit = false;
};

// A picture on a scrollable, magnifiable canvas: fitted to the visible area
// (never enlarged beyond one pixel per point) until the user zooms, and
// centred while smaller than the area.
class ImageDocumentCanvas : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ImageDocumentCanvas(const QImage &image, QWidget *parent = nullptr);

    void apply(const PreviewZoomRequest &request);
    // Always fitted: zoom requests, pinches and Ctrl with the wheel are
    // ignored. For small previews, where zooming belongs to the large one.
    void setFixedFit(bool fixed);
    [[nodiscard]] bool isFixedFit() const { return m_fixedFit; }

    [[nodiscard]] qreal magnification() const { return m_magnification; }
    [[nodiscard]] bool isFitting() const { return m_fitting; }
    // The size of the image at magnification 1: its pixels, at least 1 × 1.
    [[nodiscard]] QSize documentSize() const { return m_documentSize; }
    // Where the image's top-left corner lies in the viewport now.
    [[nodiscard]] QPointF imageOrigin() const;
    // Sets the magnification, ending fitting, as a pinch would.
    void magnifyBy(qreal factor);
    // The fit magnification for a viewport of `area`.
    [[nodiscard]] qreal fitMagnification(QSizeF area) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void setMagnification(qreal magnification);
    void fit();
    void updateScrollBars();

    QImage m_image;
    QSize m_documentSize;
    qreal m_magnification = 1;
    bool m_fitting = true;
    bool m_fixedFit = false;
    bool m_focusVisible = false;
    std::optional<QUuid> m_lastRequest;
};
