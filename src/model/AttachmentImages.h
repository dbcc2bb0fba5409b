#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// Image helpers shared by the attachment loader's image and PDF code.
namespace AttachmentImages {

// Caps what image readers may allocate at what a maxImagePixels image
// needs. Process-wide; safe to call any number of times from any thread.
void limitDecoding();

// The size with its longer side at most maxPixels, proportions kept and the
// shorter side rounded; never larger than the size given.
[[nodiscard]] QSize fitWithin(QSize size, int maxPixels);

// The image scaled down to fitWithin(maxPixels), or itself when it fits.
[[nodiscard]] QImage shrunkTo(const QImage &image, int maxPixels);

// A baseline JPEG of the image at the quality (0-100); transparent parts
// become white. Nothing when the encoder fails.
[[nodiscard]] std::optional<QByteArray> jpegBytes(const QImage &image, int quality);

} // namespace AttachmentImages
