#include "ui/AvatarLoader.h"

#include <QCoroFuture>
#include <QtConcurrent>

AvatarLoader::AvatarLoader()
{
    // Serial: a load and a crop never run at the same time.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("AvatarLoader"));
}

AvatarLoader &AvatarLoader::shared()
{
    static AvatarLoader loader;
    return loader;
}

QCoro::Task<AvatarLoader::Result> AvatarLoader::load(QString path)
{
    co_return co_await QtConcurrent::run(&m_pool,
                                         [path] { return AvatarImage::loadPicture(path); });
}

QCoro::Task<AvatarLoader::Result> AvatarLoader::renderAvatarJPEG(QByteArray picture, QRectF crop)
{
    co_return co_await QtConcurrent::run(
        &m_pool, [picture, crop] { return AvatarImage::renderAvatarJPEG(picture, crop); });
}
