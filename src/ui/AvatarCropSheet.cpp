/*
 * Lets the user frame a picture as a square avatar and render it. AvatarCropViewport paints the
 * picture through a pointer to the sheet's AvatarCropGeometry and turns left-button drags into
 * dragChanged and dragEnded calls. AvatarZoomSlider is a QSlider whose integer value the sheet
 * divides by zoomSteps and passes to setZoom. AvatarCropSheet owns the geometry, the picture bytes
 * and the save action. Using the avatar sends cropRect() and the bytes to the avatar loader in a
 * coroutine, and the sheet stays busy until the result returns.
 */
#include "ui/AvatarCropSheet.h"

#include "ui/AvatarImage.h"
#include "ui/AvatarLoader.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Shapes.h"
#include "ui/SheetActionBar.h"
#include "ui/Symbol.h"
#include "ui/TextLink.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <cmath>

AvatarCropViewport::AvatarCropViewport(const QImage &picture, AvatarCropGeometry *geometry,
                                       QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
    , m_geometry(geometry)
{
    const int side = int(AvatarCropGeometry::viewportSide);
    // A fixed 300×300 widget makes one geometry point one widget unit, so pictureFrame() can be
    // drawn unchanged.
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("正方形头像取景框"));
    setCursor(Qt::OpenHandCursor);
}

QSize AvatarCropViewport::sizeHint() const
{
    const int side = int(AvatarCropGeometry::viewportSide);
    return {side, side};
}

void AvatarCropViewport::paintEvent(QPaintEvent *)
{
    const AvatarCropSheetMetrics &m = AvatarCropSheet::metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(rect());
    painter.setClipRect(square);
    // The faint backdrop shows through wherever no picture is drawn.
    painter.fillRect(square, Palette::withOpacity(m.backdrop, m.backdropOpacity));
    // A null image means decodePicture rejected the bytes; the geometry then frames a 300-point
    // square, and only the backdrop is painted.
    if (!m_picture.isNull())
        painter.drawImage(m_geometry->pictureFrame(), m_picture);
    // The picture was clipped to the square so its overhang stays hidden; the borders below are
    // drawn unclipped.
    painter.setClipping(false);
    painter.setPen(Qt::NoPen);
    QPainterPath white;
    // Two nested rectangles in one path fill only the ring between them under QPainterPath's
    // default odd-even rule, giving a white band 2 points wide along the inside edge.
    white.addRect(square);
    white.addRect(square.adjusted(m.innerBorderWidth, m.innerBorderWidth, -m.innerBorderWidth,
                                  -m.innerBorderWidth));
    painter.fillPath(white, Palette::systemWhite());
    QPainterPath line;
    line.addRect(square);
    line.addRect(square.adjusted(m.outerBorderWidth, m.outerBorderWidth, -m.outerBorderWidth,
                                 -m.outerBorderWidth));
    // This 1-point ring is painted after the white one, so it covers the outer point of the white
    // band.
    painter.fillPath(line, Palette::border());
}

void AvatarCropViewport::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press only arms a drag; m_dragging stays false until the pointer passes the threshold.
    m_pressed = true;
    m_dragging = false;
    m_pressedAt = event->position();
}

void AvatarCropViewport::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    const QPointF translation = event->position() - m_pressedAt;
    // The threshold applies only before a drag starts: a move of (6, 8) gives hypot 10, which
    // starts it, while (6, 7) gives about 9.2 and is ignored.
    if (!m_dragging &&
        std::hypot(translation.x(), translation.y()) < AvatarCropSheet::metrics().dragThreshold)
        return;
    if (!m_dragging)
        setCursor(Qt::ClosedHandCursor);
    m_dragging = true;
    // The translation is measured from the press, not from the last move, because dragChanged adds
    // it to the geometry's drag origin each time.
    m_geometry->dragChanged(translation);
    update();
}

void AvatarCropViewport::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with another button, or one without a press here, goes to QWidget.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Only a real drag moves the drag origin; a click that never passed the threshold leaves the
    // offset as it was.
    if (m_dragging)
        m_geometry->dragEnded();
    m_pressed = false;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

AvatarZoomSlider::AvatarZoomSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    // The fixed height matches metrics().height, which is 20.
    setFixedHeight(metrics().height);
    setCursor(Qt::PointingHandCursor);
}

const AvatarZoomSliderMetrics &AvatarZoomSlider::metrics()
{
    static const AvatarZoomSliderMetrics m;
    return m;
}

QSize AvatarZoomSlider::sizeHint() const
{
    return {200, metrics().height};
}

qreal AvatarZoomSlider::knobCentre() const
{
    const qreal radius = metrics().knobDiameter / 2;
    const qreal span = width() - 2 * radius;
    // An empty range gives fraction 0 instead of dividing by zero.
    const qreal fraction =
        maximum() > minimum() ? qreal(value() - minimum()) / (maximum() - minimum()) : 0;
    // At width 200 the knob centre runs from 8 to 192: value 200 in 100–300 gives 8 + 184 × 0.5 =
    // 100.
    return radius + span * fraction;
}

void AvatarZoomSlider::setValueAt(qreal x)
{
    const qreal radius = metrics().knobDiameter / 2;
    // The span is at least 1, so a slider 16 units wide or less does not divide by zero or by a
    // negative number.
    const qreal span = std::max(1.0, width() - 2 * radius);
    const qreal fraction = std::clamp((x - radius) / span, 0.0, 1.0);
    // This is the inverse of knobCentre: x = 100 at width 200 gives (100 − 8) / 184 = 0.5, and 100
    // + qRound(0.5 × 200) = 200. setValue emits valueChanged, which zooms the sheet.
    setValue(minimum() + qRound(fraction * (maximum() - minimum())));
}

void AvatarZoomSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QSlider::mousePressEvent(event);
    // Marking the slider down makes mouseMoveEvent follow the pointer while isSliderDown() holds.
    setSliderDown(true);
    setValueAt(event->position().x());
    // Accepting the press keeps QSlider from treating it as a page step toward the click.
    event->accept();
}

void AvatarZoomSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown())
        return QSlider::mouseMoveEvent(event);
    setValueAt(event->position().x());
    event->accept();
}

void AvatarZoomSlider::paintEvent(QPaintEvent *)
{
    const AvatarZoomSliderMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const qreal radius = m.knobDiameter / 2;
    const qreal midY = height() / 2.0;
    // The track is inset by the knob radius on both ends, matching the range that knobCentre and
    // setValueAt use.
    const QRectF track(radius, midY - m.trackHeight / 2, width() - 2 * radius, m.trackHeight);
    const qreal knobX = knobCentre();
    painter.fillPath(Shapes::continuousRoundedRect(track, m.trackHeight / 2), Palette::border());
    // The accent fills the track from its left end to the knob's centre.
    const QRectF filled(track.left(), track.top(), knobX - track.left(), track.height());
    painter.fillPath(Shapes::continuousRoundedRect(filled, m.trackHeight / 2), Palette::accent());
    const QRectF knob(knobX - radius, midY - radius, m.knobDiameter, m.knobDiameter);
    painter.setBrush(Palette::surface());
    painter.setPen(QPen(hasFocus() ? Palette::accent() : Palette::border(), m.borderWidth));
    // The ellipse is inset by half the pen width so the stroke stays inside the knob's 16-point
    // box.
    painter.drawEllipse(knob.adjusted(m.borderWidth / 2, m.borderWidth / 2, -m.borderWidth / 2,
                                      -m.borderWidth / 2));
}

AvatarCropSheet::AvatarCropSheet(QByteArray picture, SaveAction save, QWidget *parent)
    : SheetDialog(parent)
    , m_data(std::move(picture))
    , m_save(std::move(save))
{
    const AvatarCropSheetMetrics &m = metrics();
    // The picture is decoded once: the image goes to the viewport, and the raw bytes stay in
    // m_data for rendering. A null image has an empty size, which the geometry replaces with the
    // viewport square.
    const QImage image = AvatarImage::decodePicture(m_data);
    m_geometry = AvatarCropGeometry(QSizeF(image.size()));

    setWindowTitle(QStringLiteral("裁剪头像"));
    setFixedWidth(m.width);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // SetFixedSize makes the sheet exactly as large as its content.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_content = new QWidget(this);
    m_content->setFixedWidth(m.width);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    EditorHeaderArguments header;
    header.title = QStringLiteral("裁剪头像");
    column->addWidget(new EditorHeader(header, m_content));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(m.bodyPadding, m.bodyPadding, m.bodyPadding, m.bodyPadding);
    body->setSpacing(m.bodySpacing);
    auto *hint = new PaletteLabel(QStringLiteral("拖动图片调整取景，使用滑块缩放。"),
                                  roleColor(PaletteRole::secondaryText), uiFont(textStyles().body),
                                  TextWrap::wrap, m_content);
    hint->setTextAlignment(Qt::AlignHCenter);
    body->addWidget(hint);

    m_viewport = new AvatarCropViewport(image, &m_geometry, m_content);
    body->addWidget(m_viewport, 0, Qt::AlignHCenter);

    auto *zoomRow = new QWidget(m_content);
    zoomRow->setFixedWidth(int(AvatarCropGeometry::viewportSide));
    auto *zoomLayout = new QHBoxLayout(zoomRow);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(m.zoomRowSpacing);
    zoomLayout->addWidget(new SymbolView(QStringLiteral("minus.magnifyingglass"),
                                         roleColor(PaletteRole::secondaryText), m.zoomSymbolSize,
                                         zoomRow));
    m_slider = new AvatarZoomSlider(zoomRow);
    // At 100 steps per unit, the range 100–300 covers zoom 1 to 3.
    m_slider->setRange(int(AvatarCropGeometry::minZoom * m.zoomSteps),
                       int(AvatarCropGeometry::maxZoom * m.zoomSteps));
    // The start value is set before the connection below, so it does not call setZoom.
    m_slider->setValue(int(AvatarCropGeometry::minZoom * m.zoomSteps));
    m_slider->setAccessibleName(QStringLiteral("头像缩放"));
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { setZoom(qreal(value) / metrics().zoomSteps); });
    zoomLayout->addWidget(m_slider, 1);
    zoomLayout->addWidget(new SymbolView(QStringLiteral("plus.magnifyingglass"),
                                         roleColor(PaletteRole::secondaryText), m.zoomSymbolSize,
                                         zoomRow));
    body->addWidget(zoomRow, 0, Qt::AlignHCenter);

    auto *reset = new TextLink(QStringLiteral("重置"), m_content);
    connect(reset, &QAbstractButton::clicked, this, &AvatarCropSheet::resetFraming);
    body->addWidget(reset, 0, Qt::AlignHCenter);
    column->addLayout(body);

    EditorFooterArguments footer;
    footer.buttonTitle = QStringLiteral("使用头像");
    footer.primaryKind = AppButtonKind::primary;
    footer.cancel = [this] {
        // Cancel only rejects; m_save is never called.
        reject();
    };
    footer.save = [this] {
        useAvatar();
    };
    m_footer = new EditorFooter(std::move(footer), m_content);
    column->addWidget(m_footer);
}

const AvatarCropSheetMetrics &AvatarCropSheet::metrics()
{
    static const AvatarCropSheetMetrics m;
    return m;
}

void AvatarCropSheet::setZoom(qreal zoom)
{
    m_geometry.setZoom(zoom);
    // Only the viewport repaints, because the slider itself is where the new zoom came from.
    m_viewport->update();
}

void AvatarCropSheet::resetFraming()
{
    m_geometry.reset();
    // The blocker stops valueChanged from calling setZoom, because the geometry is already reset.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(int(AvatarCropGeometry::minZoom * metrics().zoomSteps));
    m_slider->update();
    m_viewport->update();
}

void AvatarCropSheet::setBusy(bool busy)
{
    m_busy = busy;
    // While busy the sheet cannot be dismissed, and its content is disabled.
    setDismissible(!busy);
    m_footer->setBusy(busy);
    DisabledFocus::setPartEnabled(m_content, !busy);
}

void AvatarCropSheet::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(error);
}

void AvatarCropSheet::useAvatar()
{
    // Presses while a render is running are ignored.
    if (m_busy)
        return;
    // The crop is taken before the await, so the render uses the framing as it was at the press.
    const QRectF crop = m_geometry.cropRect();
    setBusy(true);
    // The QPointer becomes null if the sheet is deleted while the render runs, and the coroutine
    // then stops without touching it.
    QPointer<AvatarCropSheet> self(this);
    // The coroutine lambda takes its values as parameters so they live in its own frame; captures
    // would belong to the lambda temporary, which is gone after the first suspension.
    [](QPointer<AvatarCropSheet> self, QByteArray data, QRectF crop) -> QCoro::Task<> {
        const AvatarLoader::Result result =
            co_await AvatarLoader::shared().renderAvatarJPEG(std::move(data), crop);
        if (!self)
            co_return;
        if (result.hasValue()) {
            // Busy stays set: the sheet goes away.
            self->m_save(result.value());
            // cropFinished is emitted before accept() closes the sheet, so listeners still receive
            // it from a live sender.
            emit self->cropFinished();
            self->accept();
            co_return;
        }
        // On failure the message is shown and busy is cleared, so the user can try again.
        self->setError(QStringLiteral("无法裁剪图片，请重试。"));
        self->setBusy(false);
        emit self->cropFinished();
    }(self, m_data, crop);
}
