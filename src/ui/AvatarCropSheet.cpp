#include "ui/AvatarCropSheet.h"

#include "ui/AppButton.h"
#include "ui/AvatarImage.h"
#include "ui/AvatarLoader.h"
#include "ui/Palette.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/TextLink.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <cmath>

namespace {
// Labels take their colour from a palette role now and again whenever the
// appearance changes.
void followColor(QLabel *label, std::function<QColor()> color)
{
    auto apply = [label, color] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color());
        label->setPalette(palette);
    };
    apply();
    QObject::connect(Appearance::instance(), &Appearance::changed, label, apply);
}

// A painted band: the header and the footer of the sheet lie on the surface.
class SurfaceBand : public QWidget {
public:
    explicit SurfaceBand(bool dividerOnTop, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_dividerOnTop(dividerOnTop)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::surface());
        const int y = m_dividerOnTop ? 0 : height() - 1;
        painter.fillRect(QRect(0, y, width(), 1), Palette::border());
    }

private:
    bool m_dividerOnTop;
};

class SymbolLabel : public QWidget {
public:
    SymbolLabel(const QString &symbol, int size, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_symbol(symbol)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbol::paint(&painter, QRectF(rect()), m_symbol,
                      isEnabled() ? Palette::secondaryText()
                                  : Palette::withOpacity(Palette::secondaryText(), 0.5));
    }

private:
    QString m_symbol;
};
} // namespace

AvatarCropViewport::AvatarCropViewport(const QImage &picture, AvatarCropGeometry *geometry,
                                       QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
    , m_geometry(geometry)
{
    const int side = int(AvatarCropGeometry::viewportSide);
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
    painter.fillRect(square, Palette::withOpacity(m.backdrop, m.backdropOpacity));
    if (!m_picture.isNull())
        painter.drawImage(m_geometry->pictureFrame(), m_picture);
    painter.setClipping(false);
    painter.setPen(Qt::NoPen);
    QPainterPath white;
    white.addRect(square);
    white.addRect(square.adjusted(m.innerBorderWidth, m.innerBorderWidth, -m.innerBorderWidth,
                                  -m.innerBorderWidth));
    painter.fillPath(white, Palette::systemWhite());
    QPainterPath line;
    line.addRect(square);
    line.addRect(square.adjusted(m.outerBorderWidth, m.outerBorderWidth, -m.outerBorderWidth,
                                 -m.outerBorderWidth));
    painter.fillPath(line, Palette::border());
}

void AvatarCropViewport::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    m_pressedAt = event->position();
}

void AvatarCropViewport::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    const QPointF translation = event->position() - m_pressedAt;
    if (!m_dragging &&
        std::hypot(translation.x(), translation.y()) < AvatarCropSheet::metrics().dragThreshold)
        return;
    if (!m_dragging)
        setCursor(Qt::ClosedHandCursor);
    m_dragging = true;
    m_geometry->dragChanged(translation);
    update();
}

void AvatarCropViewport::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    if (m_dragging)
        m_geometry->dragEnded();
    m_pressed = false;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

AvatarZoomSlider::AvatarZoomSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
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
    const qreal fraction =
        maximum() > minimum() ? qreal(value() - minimum()) / (maximum() - minimum()) : 0;
    return radius + span * fraction;
}

void AvatarZoomSlider::setValueAt(qreal x)
{
    const qreal radius = metrics().knobDiameter / 2;
    const qreal span = std::max(1.0, width() - 2 * radius);
    const qreal fraction = std::clamp((x - radius) / span, 0.0, 1.0);
    setValue(minimum() + qRound(fraction * (maximum() - minimum())));
}

void AvatarZoomSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QSlider::mousePressEvent(event);
    setSliderDown(true);
    setValueAt(event->position().x());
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
    const QRectF track(radius, midY - m.trackHeight / 2, width() - 2 * radius, m.trackHeight);
    const qreal knobX = knobCentre();
    painter.fillPath(Shapes::continuousRoundedRect(track, m.trackHeight / 2), Palette::border());
    const QRectF filled(track.left(), track.top(), knobX - track.left(), track.height());
    painter.fillPath(Shapes::continuousRoundedRect(filled, m.trackHeight / 2), Palette::accent());
    const QRectF knob(knobX - radius, midY - radius, m.knobDiameter, m.knobDiameter);
    painter.setBrush(Palette::surface());
    painter.setPen(QPen(hasFocus() ? Palette::accent() : Palette::border(), m.borderWidth));
    painter.drawEllipse(knob.adjusted(m.borderWidth / 2, m.borderWidth / 2, -m.borderWidth / 2,
                                      -m.borderWidth / 2));
}

AvatarCropSheet::AvatarCropSheet(QByteArray picture, SaveAction save, QWidget *parent)
    : QDialog(parent)
    , m_data(std::move(picture))
    , m_save(std::move(save))
{
    const AvatarCropSheetMetrics &m = metrics();
    const QImage image = AvatarImage::decodePicture(m_data);
    m_geometry = AvatarCropGeometry(QSizeF(image.size()));

    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("裁剪头像"));
    setFixedWidth(m.width);
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto *header = new SurfaceBand(false, m_content);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 20, 24, 20);
    auto *title = new QLabel(QStringLiteral("裁剪头像"), header);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    followColor(title, [] { return Palette::primaryText(); });
    headerLayout->addWidget(title);
    column->addWidget(header);

    // Body.
    auto *body = new QWidget(m_content);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(m.bodyPadding, m.bodyPadding, m.bodyPadding, m.bodyPadding);
    bodyLayout->setSpacing(m.bodySpacing);
    auto *hint = new QLabel(QStringLiteral("拖动图片调整取景，使用滑块缩放。"), body);
    QFont hintFont = hint->font();
    hintFont.setPixelSize(m.hintPixelSize);
    hint->setFont(hintFont);
    followColor(hint, [] { return Palette::secondaryText(); });
    bodyLayout->addWidget(hint, 0, Qt::AlignHCenter);

    m_viewport = new AvatarCropViewport(image, &m_geometry, body);
    bodyLayout->addWidget(m_viewport, 0, Qt::AlignHCenter);

    auto *zoomRow = new QWidget(body);
    zoomRow->setFixedWidth(int(AvatarCropGeometry::viewportSide));
    auto *zoomLayout = new QHBoxLayout(zoomRow);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(m.zoomRowSpacing);
    zoomLayout->addWidget(
        new SymbolLabel(QStringLiteral("minus.magnifyingglass"), m.zoomSymbolSize, zoomRow));
    m_slider = new AvatarZoomSlider(zoomRow);
    m_slider->setRange(int(AvatarCropGeometry::minZoom * m.zoomSteps),
                       int(AvatarCropGeometry::maxZoom * m.zoomSteps));
    m_slider->setValue(int(AvatarCropGeometry::minZoom * m.zoomSteps));
    m_slider->setAccessibleName(QStringLiteral("头像缩放"));
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { setZoom(qreal(value) / metrics().zoomSteps); });
    zoomLayout->addWidget(m_slider, 1);
    zoomLayout->addWidget(
        new SymbolLabel(QStringLiteral("plus.magnifyingglass"), m.zoomSymbolSize, zoomRow));
    bodyLayout->addWidget(zoomRow, 0, Qt::AlignHCenter);

    auto *reset = new TextLink(QStringLiteral("重置"), body);
    connect(reset, &QAbstractButton::clicked, this, &AvatarCropSheet::resetFraming);
    bodyLayout->addWidget(reset, 0, Qt::AlignHCenter);
    column->addWidget(body);

    // Footer.
    auto *footer = new SurfaceBand(true, m_content);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(24, 16, 24, 16);
    footerLayout->setSpacing(12);
    m_errorLabel = new QLabel(footer);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextFormat(Qt::PlainText);
    QFont errorFont = m_errorLabel->font();
    errorFont.setPixelSize(12);
    m_errorLabel->setFont(errorFont);
    followColor(m_errorLabel, [] { return Palette::systemRed(); });
    m_errorLabel->hide();
    footerLayout->addWidget(m_errorLabel, 1);
    footerLayout->addStretch();
    auto *cancel = new AppButton(QStringLiteral("取消"), footer);
    cancel->setRole(ButtonRole::cancel);
    connect(cancel, &QAbstractButton::clicked, this, &AvatarCropSheet::reject);
    footerLayout->addWidget(cancel);
    m_confirm = new AppButton(QStringLiteral("使用头像"), {AppButtonKind::primary, false}, footer);
    connect(m_confirm, &QAbstractButton::clicked, this, &AvatarCropSheet::useAvatar);
    footerLayout->addWidget(m_confirm);
    column->addWidget(footer);
}

const AvatarCropSheetMetrics &AvatarCropSheet::metrics()
{
    static const AvatarCropSheetMetrics m;
    return m;
}

void AvatarCropSheet::setZoom(qreal zoom)
{
    m_geometry.setZoom(zoom);
    m_viewport->update();
}

void AvatarCropSheet::resetFraming()
{
    m_geometry.reset();
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(int(AvatarCropGeometry::minZoom * metrics().zoomSteps));
    m_slider->update();
    m_viewport->update();
}

void AvatarCropSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_content->setEnabled(!busy);
    m_confirm->setText(busy ? QStringLiteral("处理中…") : QStringLiteral("使用头像"));
}

void AvatarCropSheet::setError(const QString &error)
{
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
}

void AvatarCropSheet::useAvatar()
{
    if (m_busy)
        return;
    const QRectF crop = m_geometry.cropRect();
    setBusy(true);
    QPointer<AvatarCropSheet> self(this);
    [](QPointer<AvatarCropSheet> self, QByteArray data, QRectF crop) -> QCoro::Task<> {
        const AvatarLoader::Result result =
            co_await AvatarLoader::shared().renderAvatarJPEG(std::move(data), crop);
        if (!self)
            co_return;
        if (result.hasValue()) {
            // Busy stays set: the sheet goes away.
            self->m_save(result.value());
            emit self->cropFinished();
            self->accept();
            co_return;
        }
        self->setError(QStringLiteral("无法裁剪图片，请重试。"));
        self->setBusy(false);
        emit self->cropFinished();
    }(self, m_data, crop);
}

void AvatarCropSheet::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

void AvatarCropSheet::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void AvatarCropSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background());
}
