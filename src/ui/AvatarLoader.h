#pragma once

#include "ui/AvatarImage.h"

#include <QCoroTask>
#include <QThreadPool>

// The one worker behind the avatar editor: reading a picked picture and
// rendering the cropped avatar run here, one job at a time, so a large
// photograph never blocks the window. Callers await the result on the GUI
// thread.
class AvatarLoader {
public:
    using Result = Expected<QByteArray, AvatarImageError>;

    // Made on first use, kept for the rest of the process.
    [[nodiscard]] static AvatarLoader &shared();

    // AvatarImage::loadPicture on the worker.
    [[nodiscard]] QCoro::Task<Result> load(QString path);
    // AvatarImage::renderAvatarJPEG on the worker.
    [[nodiscard]] QCoro::Task<Result> renderAvatarJPEG(QByteArray picture, QRectF crop);

private:
    AvatarLoader();

    QThreadPool m_pool;
};
