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

// The job is made before it is awaited: GCC 12 destroys a capturing lambda
// that is a temporary of a co_await expression once too often.
QCoro::Task<AvatarLoader::Result> AvatarLoader::load(QString path)
{
    QFuture<Result> job =
        QtConcurrent::run(&m_pool, [path] { return AvatarImage::loadPicture(path); });
    co_return co_await job;
}

QCoro::Task<AvatarLoader::Result> AvatarLoader::renderAvatarJPEG(QByteArray picture, QRectF crop)
{
    QFuture<Result> job = QtConcurrent::run(
        &m_pool, [picture, crop] { return AvatarImage::renderAvatarJPEG(picture, crop); });
    co_return co_await job;
}
