/*
 * Blurs an image by drawing it through a temporary graphics scene with Qt's blur effect onto a
 * transparent image of the same pixel size and pixel ratio.
 */
#include "ui/ImageBlur.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

QImage blurredImage(const QImage &image, qreal pixels)
{
    QGraphicsScene scene;
    auto *item = new QGraphicsPixmapItem(QPixmap::fromImage(image));
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(pixels);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        // An empty target means the whole of `out`; the source is the image's own bounds, so blur
        // spreading past them is cut off.
        scene.render(&painter, QRectF(), QRectF(0, 0, image.width(), image.height()));
    }
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}
