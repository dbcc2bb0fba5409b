#pragma once

#include <QImage>

// `image` blurred over `pixels` of its own pixels, the soft blur the
// platform's drop shadows use, at the same size and pixel ratio: what it
// shows needs room around it for the blur to spread into.
[[nodiscard]] QImage blurredImage(const QImage &image, qreal pixels);
