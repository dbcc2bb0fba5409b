/*
 * Draws the sign-in brand mark with a blurred accent-coloured shadow and builds the header and the
 * link row of the authentication screens. The illustration renders the SVG mark into a frame-sized
 * image and caches it until the accent or the pixel ratio changes. The header reserves room for
 * that image with a fixed spacer above the title and subtitle, and paints it there itself. The
 * options row shows either the back-to-login link or the register, separator and guest links, and
 * turns their clicks into signals.
 */
#include "signin/AuthenticationChrome.h"

#include "ui/BrandResources.h"
#include "ui/ImageBlur.h"
#include "ui/PaletteLabel.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The mark's silhouette in `color`, blurred by `radius`, on a canvas with
// room for the blur.
QImage glow(const QImage &mark, const QColor &color, qreal radius)
{
    // The padding is in device pixels, because the canvas size is built from mark.size(). A radius
    // of 6 gives 12 pixels on each side, so a 96×96 mark gets a 120×120 canvas.
    const int pad = int(std::ceil(radius * 2));
    QImage silhouette(mark.size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    silhouette.setDevicePixelRatio(mark.devicePixelRatio());
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        const qreal ratio = mark.devicePixelRatio();
        // The painter works in logical units on an image with a pixel ratio, so the offset is
        // divided by the ratio to land the mark exactly pad device pixels in.
        painter.drawImage(QPointF(pad / ratio, pad / ratio), mark);
        // SourceIn keeps colour only where the mark is opaque, which gives a flat silhouette with
        // the mark's own alpha.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(silhouette.rect(), color);
    }
    // blurredImage receives the radius in device pixels, matching the canvas it blurs.
    return blurredImage(silhouette, radius * silhouette.devicePixelRatio());
}
} // namespace

const AuthenticationIllustrationMetrics &AuthenticationIllustration::metrics()
{
    static const AuthenticationIllustrationMetrics m;
    return m;
}

QSize AuthenticationIllustration::size()
{
    return {metrics().frameSize, metrics().frameSize};
}

void AuthenticationIllustration::paint(QPainter &painter, const QPointF &origin, qreal ratio)
{
    const QImage image = rendered(Palette::accent(), ratio);
    if (!image.isNull())
        painter.drawImage(origin, image);
}

QImage AuthenticationIllustration::rendered(const QColor &accent, qreal ratio)
{
    // The first call, or a change of accent or ratio, falls through to a fresh render; otherwise
    // the cached image is returned.
    if (!m_rendered.isNull() && accent == m_renderedAccent && ratio == m_renderedRatio)
        return m_rendered;
    const AuthenticationIllustrationMetrics &m = metrics();
    QSvgRenderer renderer(BrandResources::brandMarkPath());
    // An SVG that fails to load returns a null image, which paint skips. Nothing is cached, so the
    // render is tried again on the next paint.
    if (!renderer.isValid())
        return {};
    QSizeF size = renderer.defaultSize();
    // The mark is fitted inside a markSize square with its aspect kept. With a markSize of 80, a
    // default size of 200×100 becomes 80×40.
    size.scale(m.markSize, m.markSize, Qt::KeepAspectRatio);
    QImage mark((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    mark.setDevicePixelRatio(ratio);

    QImage out((QSizeF(m.frameSize, m.frameSize) * ratio).toSize(),
               QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The mark is centred in the frame, measured in logical units.
        const QPointF origin((m.frameSize - size.width()) / 2, (m.frameSize - size.height()) / 2);
        const QImage shadow =
            glow(mark, Palette::withOpacity(accent, m.shadowOpacity), m.shadowBlurRadius);
        // pad is how far, in logical units, the shadow canvas extends past the mark on each side.
        // Drawing at minus pad lines the silhouette up with the mark, and shadowOffsetY then
        // shifts it down. The shadow is drawn first, so the mark sits on top of it.
        const qreal pad = (shadow.width() / ratio - size.width()) / 2;
        painter.drawImage(origin + QPointF(-pad, m.shadowOffsetY - pad), shadow);
        painter.drawImage(origin, mark);
    }
    m_rendered = out;
    m_renderedAccent = accent;
    m_renderedRatio = ratio;
    return m_rendered;
}

AuthenticationHeader::AuthenticationHeader(bool registering, QWidget *parent)
    : QWidget(parent)
{
    const AuthenticationHeaderMetrics &m = metrics();
    BrandResources::ensureLoaded();
    const QSize illustration = AuthenticationIllustration::size();
    // The spacer only reserves the illustration's size in the layout; paintEvent draws the image
    // into its geometry.
    m_illustrationRoom = new QSpacerItem(illustration.width(), illustration.height(),
                                         QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_title = new PaletteLabel(QString(), roleColor(PaletteRole::primaryText),
                               uiFont(m.titlePixelSize, QFont::DemiBold), TextWrap::wrap, this);
    m_title->setTextAlignment(Qt::AlignHCenter);
    m_subtitle = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                                  uiFont(m.subtitlePixelSize), TextWrap::wrap, this);
    m_subtitle->setTextAlignment(Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    layout->addItem(m_illustrationRoom);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    setRegistering(registering);
}

const AuthenticationHeaderMetrics &AuthenticationHeader::metrics()
{
    static const AuthenticationHeaderMetrics m;
    return m;
}

QString AuthenticationHeader::title(bool registering)
{
    return registering ? QStringLiteral("注册新用户") : QStringLiteral("让每一笔报销都有条不紊。");
}

QString AuthenticationHeader::subtitle(bool registering)
{
    return registering ? QStringLiteral("让每一笔报销都有条不紊。")
                       : QStringLiteral("欢迎回来，继续处理你的报销。");
}

QRect AuthenticationHeader::illustrationRect() const
{
    const QRect room = m_illustrationRoom->geometry();
    const QSize size = AuthenticationIllustration::size();
    // The frame is centred horizontally in the spacer and aligned to its top.
    return QRect(QPoint(room.left() + (room.width() - size.width()) / 2, room.top()), size);
}

void AuthenticationHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Passing the widget's current ratio makes the cache re-render when the window moves to a
    // screen with another pixel ratio.
    m_illustration.paint(painter, illustrationRect().topLeft(), devicePixelRatioF());
}

void AuthenticationHeader::setRegistering(bool registering)
{
    m_title->setText(title(registering));
    m_subtitle->setText(subtitle(registering));
}

namespace {
class SeparatorBar : public QWidget {
public:
    explicit SeparatorBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(AuthenticationOptions::metrics().separator);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::border()); }
};
} // namespace

AuthenticationOptions::AuthenticationOptions(bool registering, QWidget *parent)
    : QWidget(parent)
{
    const AuthenticationOptionsMetrics &m = metrics();
    const QFont font = uiFont(m.linkPixelSize);
    m_login = new TextLink(QStringLiteral("已有账号？返回登录"), this);
    m_register = new TextLink(QStringLiteral("注册新用户"), this);
    m_guest = new TextLink(QStringLiteral("访客进入"), this);
    for (TextLink *link : {m_login, m_register, m_guest})
        link->setFont(font);
    m_separator = new SeparatorBar(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, m.topMargin, 0, 0);
    row->setSpacing(m.spacing);
    row->addWidget(m_login, 0, Qt::AlignVCenter);
    row->addWidget(m_register, 0, Qt::AlignVCenter);
    row->addWidget(m_separator, 0, Qt::AlignVCenter);
    row->addWidget(m_guest, 0, Qt::AlignVCenter);

    connect(m_login, &QAbstractButton::clicked, this, &AuthenticationOptions::loginRequested);
    connect(m_register, &QAbstractButton::clicked, this, &AuthenticationOptions::registerRequested);
    connect(m_guest, &QAbstractButton::clicked, this, &AuthenticationOptions::guestRequested);
    setRegistering(registering);
}

const AuthenticationOptionsMetrics &AuthenticationOptions::metrics()
{
    static const AuthenticationOptionsMetrics m;
    return m;
}

void AuthenticationOptions::setRegistering(bool registering)
{
    // While registering, only the back-to-login link shows; otherwise the register link, the
    // separator and the guest link show, and the login link is hidden.
    m_login->setVisible(registering);
    m_register->setVisible(!registering);
    m_separator->setVisible(!registering);
    m_guest->setVisible(!registering);
}
