/*
 * Holds two preview canvases, one for PDFs and one for images, that follow the same zoom protocol
 * and keyboard-focus ring. Each canvas applies a PreviewZoomRequest only when its id differs from
 * the last one it saw. In fixed-fit mode it keeps the whole document in view. The PDF canvas hands
 * its zoom to QPdfView's zoom modes and factor. The image canvas scrolls and magnifies itself: its
 * scroll bars hold the offset at the current magnification, and paintEvent() places the image from
 * them.
 */
#include "claims/DocumentCanvases.h"

#include "claims/LoadedAttachment.h"
#include "ui/Appearance.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/WidgetAccessibility.h"

#include <QFocusEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

const DocumentCanvasLimits &documentCanvasLimits()
{
    static const DocumentCanvasLimits limits;
    return limits;
}

namespace {
// The keyboard ring of a canvas, which the arrow and page keys scroll: an
// accent line along the inside of the visible area.
constexpr qreal canvasRingWidth = 2;

void paintCanvasRing(QPainter &painter, const QRect &area)
{
    // The rectangle is inset by half the pen width, because the pen is centred on its path. This
    // keeps the whole 2-pixel line inside the visible area.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::accent(), canvasRingWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal half = canvasRingWidth / 2;
    painter.drawRect(QRectF(area).adjusted(half, half, -half, -half));
}

// Whether a canvas's keyboard focus shows after `event`: focus that came by
// Tab, Backtab or a shortcut does, focus a click gave does not, and focus a
// window hands back shows as it did.
bool canvasFocusShows(bool showed, const QFocusEvent *event)
{
    // An empty result means the focus reason neither shows nor hides the ring.
    const std::optional<bool> shows = focusShowsFor(event->reason());
    if (event->gotFocus())
        return shows.value_or(showed);
    // On losing focus, a reason that decides hides the ring, and any other reason keeps the old
    // state so that focus handed back shows as it did.
    return shows ? false : showed;
}

// The platform PDF view with the canvas's keyboard ring.
class PdfCanvasView : public QPdfView {
public:
    using QPdfView::QPdfView;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPdfView::paintEvent(event);
        if (!hasFocus() || !m_focusVisible)
            return;
        // The ring is painted on the viewport after the pages, so it lies over them.
        QPainter painter(viewport());
        paintCanvasRing(painter, viewport()->rect());
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // The state is updated before the base handler, and the viewport is repainted because the
        // ring is drawn there.
        m_focusVisible = canvasFocusShows(m_focusVisible, event);
        QPdfView::focusInEvent(event);
        viewport()->update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        m_focusVisible = canvasFocusShows(m_focusVisible, event);
        QPdfView::focusOutEvent(event);
        viewport()->update();
    }

private:
    bool m_focusVisible = false;
};
} // namespace

PdfDocumentCanvas::PdfDocumentCanvas(std::shared_ptr<OpenedPdf> pdf, QWidget *parent)
    : QWidget(parent)
    , m_pdf(std::move(pdf))
    , m_view(new PdfCanvasView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Told as the document it shows, which a screen reader announces when
    // Tab reaches it (a plain scroll area reads as an unnamed filler).
    setAccessibleRole(m_view, QAccessible::Document);
    m_view->setAccessibleName(QStringLiteral("PDF 预览"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    if (m_pdf)
        m_view->setDocument(m_pdf->document());
    // Starts at the top of the first page.
    m_view->pageNavigator()->jump(0, QPointF(), 0);
    // The pages sit on the page background of the appearance in effect.
    auto applyBackground = [this] {
        QPalette palette = m_view->palette();
        palette.setColor(QPalette::Dark, Palette::background());
        m_view->setPalette(palette);
    };
    applyBackground();
    // With the canvas as the context object, the connection ends when the canvas is destroyed.
    connect(Appearance::instance(), &Appearance::changed, this, applyBackground);
}

bool PdfDocumentCanvas::isFitting() const
{
    return m_view->zoomMode() == QPdfView::ZoomMode::FitToWidth ||
           m_view->zoomMode() == QPdfView::ZoomMode::FitInView;
}

void PdfDocumentCanvas::setFixedFit(bool fixed)
{
    m_fixedFit = fixed;
    // Turning fixed fit off always returns to fit-to-width and drops any custom zoom.
    m_view->setZoomMode(fixed ? QPdfView::ZoomMode::FitInView : QPdfView::ZoomMode::FitToWidth);
}

qreal PdfDocumentCanvas::scale() const
{
    // Outside fit-to-width the view's zoom factor is used as the scale, so only fit-to-width needs
    // computing here.
    if (m_view->zoomMode() != QPdfView::ZoomMode::FitToWidth || !m_pdf || m_pdf->pageCount() == 0)
        return m_view->zoomFactor();
    // The width the view fits the widest page into, in page points.
    const QSizeF page = m_pdf->document()->pagePointSize(0);
    // Page sizes are in points, 72 to the inch, so this converts points to screen pixels.
    const qreal resolution = m_view->logicalDpiX() / 72.0;
    const QMargins margins = m_view->documentMargins();
    const qreal room = m_view->viewport()->width() - margins.left() - margins.right();
    // Guards against a division by zero and against a view that is not laid out yet.
    if (page.width() <= 0 || room <= 0 || resolution <= 0)
        return m_view->zoomFactor();
    // Example: a 612-point page at 96 dpi gives a resolution of 1.333, and a room of 816 pixels
    // gives a scale of 1.0.
    return room / (page.width() * resolution);
}

void PdfDocumentCanvas::apply(const PreviewZoomRequest &request)
{
    if (m_lastRequest == request.id)
        return;
    // The id is recorded even when fixed fit ignores the request, so handing the same request over
    // again after unfixing changes nothing.
    m_lastRequest = request.id;
    if (m_fixedFit)
        return;
    const DocumentCanvasLimits &limits = documentCanvasLimits();
    // The scale is read before the mode changes, so zooming in from a fitted 0.8 starts there and
    // reaches 1.0.
    const qreal current = scale();
    switch (request.action) {
    case PreviewZoomAction::fit:
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        return;
    case PreviewZoomAction::actualSize:
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
        m_view->setZoomFactor(1);
        return;
    case PreviewZoomAction::zoomIn:
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
        m_view->setZoomFactor(std::min(limits.pdfMaximumScale, current * limits.pdfStep));
        return;
    case PreviewZoomAction::zoomOut:
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
        m_view->setZoomFactor(std::max(limits.pdfMinimumScale, current / limits.pdfStep));
        return;
    }
}

ImageDocumentCanvas::ImageDocumentCanvas(const QImage &image, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_image(image)
    , m_documentSize(std::max(image.width(), 1), std::max(image.height(), 1))
{
    setAccessibleRole(this, QAccessible::Graphic);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("图片预览"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent() fills the background itself.
    viewport()->setAutoFillBackground(false);
    updateScrollBars();
}

qreal ImageDocumentCanvas::fitMagnification(QSizeF area) const
{
    const DocumentCanvasLimits &limits = documentCanvasLimits();
    // An empty area keeps the current magnification.
    if (area.width() <= 0 || area.height() <= 0)
        return m_magnification;
    // Example: a 2000 × 1000 image in an 800 × 600 area fits at 0.4. A 400 × 300 image would fit
    // at 2 but is held to 1.
    qreal target =
        std::min(area.width() / m_documentSize.width(), area.height() / m_documentSize.height());
    target = std::min(target, 1.0);
    return std::max(target, limits.imageMinimumMagnification);
}

void ImageDocumentCanvas::fit()
{
    const QSize area = viewport()->size();
    if (!m_fitting || area.width() <= 0 || area.height() <= 0)
        return;
    const qreal target = fitMagnification(QSizeF(area));
    // The tolerance avoids resetting the scroll position over differences too small to see.
    if (std::abs(m_magnification - target) > documentCanvasLimits().fitTolerance)
        setMagnification(target);
}

void ImageDocumentCanvas::apply(const PreviewZoomRequest &request)
{
    if (m_lastRequest == request.id)
        return;
    m_lastRequest = request.id;
    const DocumentCanvasLimits &limits = documentCanvasLimits();
    // In fixed fit only a fit request gets through, and the id is still recorded.
    if (m_fixedFit && request.action != PreviewZoomAction::fit)
        return;
    switch (request.action) {
    case PreviewZoomAction::fit:
        m_fitting = true;
        fit();
        return;
    case PreviewZoomAction::actualSize:
        m_fitting = false;
        setMagnification(1);
        return;
    case PreviewZoomAction::zoomIn:
        m_fitting = false;
        // Each step multiplies by 1.25: 1, then 1.25, then 1.5625, up to a ceiling of 8.
        setMagnification(
            std::min(limits.imageMaximumMagnification, m_magnification * limits.imageStep));
        return;
    case PreviewZoomAction::zoomOut:
        m_fitting = false;
        setMagnification(
            std::max(limits.imageMinimumMagnification, m_magnification / limits.imageStep));
        return;
    }
}

void ImageDocumentCanvas::setFixedFit(bool fixed)
{
    m_fixedFit = fixed;
    if (fixed) {
        // Fixing forces fitting. Unfixing leaves fitting as it was.
        m_fitting = true;
        fit();
    }
}

void ImageDocumentCanvas::magnifyBy(qreal factor)
{
    if (m_fixedFit)
        return;
    const DocumentCanvasLimits &limits = documentCanvasLimits();
    m_fitting = false;
    setMagnification(std::clamp(m_magnification * factor, limits.imageMinimumMagnification,
                                limits.imageMaximumMagnification));
}

void ImageDocumentCanvas::setMagnification(qreal magnification)
{
    // Keep the point in the middle of the view where it is.
    const QSizeF area = viewport()->size();
    // The middle of the view is held in image coordinates at the old magnification. The new scroll
    // values are set after updateScrollBars(), so they fall within the new ranges. Example: scroll
    // 100 with a 400-pixel width at magnification 1 puts the middle at 300, and at magnification 2
    // the new value is 600 − 200 = 400.
    const QPointF middle((horizontalScrollBar()->value() + area.width() / 2) / m_magnification,
                         (verticalScrollBar()->value() + area.height() / 2) / m_magnification);
    m_magnification = magnification;
    updateScrollBars();
    horizontalScrollBar()->setValue(qRound(middle.x() * m_magnification - area.width() / 2));
    verticalScrollBar()->setValue(qRound(middle.y() * m_magnification - area.height() / 2));
    viewport()->update();
}

void ImageDocumentCanvas::updateScrollBars()
{
    const QSize area = viewport()->size();
    const QSizeF drawn = QSizeF(m_documentSize) * m_magnification;
    // The range is the drawn size beyond the area, and it is zero when the image fits on that
    // axis.
    horizontalScrollBar()->setRange(0, std::max(0, qCeil(drawn.width()) - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, qCeil(drawn.height()) - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

QPointF ImageDocumentCanvas::imageOrigin() const
{
    const QSizeF area = viewport()->size();
    const QSizeF drawn = QSizeF(m_documentSize) * m_magnification;
    // Centred along an axis where the image is smaller than the area.
    const qreal x = drawn.width() < area.width() ? (area.width() - drawn.width()) / 2
                                                 : -horizontalScrollBar()->value();
    const qreal y = drawn.height() < area.height() ? (area.height() - drawn.height()) / 2
                                                   : -verticalScrollBar()->value();
    return {x, y};
}

void ImageDocumentCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Palette::background());
    if (!m_image.isNull()) {
        // Smoothing stays on only below 2×, so enlarged pixels at 2× and above keep hard edges.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_magnification < 2);
        const QRectF target(imageOrigin(), QSizeF(m_documentSize) * m_magnification);
        painter.drawImage(target, m_image);
    }
    if (hasFocus() && m_focusVisible)
        paintCanvasRing(painter, viewport()->rect());
}

void ImageDocumentCanvas::focusInEvent(QFocusEvent *event)
{
    m_focusVisible = canvasFocusShows(m_focusVisible, event);
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ImageDocumentCanvas::focusOutEvent(QFocusEvent *event)
{
    m_focusVisible = canvasFocusShows(m_focusVisible, event);
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ImageDocumentCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes the scroll ranges, and fitting follows the new area.
    updateScrollBars();
    fit();
}

void ImageDocumentCanvas::scrollContentsBy(int, int)
{
    // paintEvent() places the image from the scroll bar values, so a repaint is enough and the
    // viewport is not scrolled.
    viewport()->update();
}

bool ImageDocumentCanvas::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The pinch value is a relative change, so 1 + value is the factor to apply.
            magnifyBy(1 + gesture->value());
            return true;
        }
    }
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // In Qt, 120 angle-delta units make one standard wheel notch. One notch forward
            // multiplies by 1.25 and one notch back divides by it.
            const qreal steps = wheel->angleDelta().y() / 120.0;
            if (steps != 0)
                magnifyBy(std::pow(documentCanvasLimits().imageStep, steps));
            // Ctrl with the wheel is consumed even without vertical movement, so it never scrolls.
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}
