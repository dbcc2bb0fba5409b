/*
 * Measures how long AttachmentLoader::encodeJPEG takes to bring a large generated camera photo
 * under AttachmentLoader::maxAttachmentBytes, beside a baseline of one decode and one quality-80
 * encode of the same bytes. Both benchmarks read the photo that cameraPhoto builds once, before
 * either timed loop starts, so its generation is never measured. main creates the application
 * object before the benchmark library parses its arguments and runs.
 */
#include "model/AttachmentLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A 12-megapixel camera-like JPEG of about 5 MB: gradients, sensor noise and
// soft shapes, saved at high quality as phones do.
const QByteArray &cameraPhoto()
{
    // The static local is filled on the first call only; each benchmark calls cameraPhoto before
    // its loop, so the slow pixel-by-pixel build stays outside the timing.
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator random(11);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // n lies in -18..17 and shifts all three channels by the same amount; for example,
                // at x = 2000 the red base is 60 + 150 * 2000 / 4000 = 135, and qBound keeps every
                // channel in 0..255.
                const int n = int(random.bounded(36)) - 18;
                line[x] = qRgb(qBound(0, 60 + 150 * x / 4000 + n, 255),
                               qBound(0, 80 + 120 * y / 3000 + n, 255),
                               qBound(0, 200 - 120 * (x + y) / 7000 + n, 255));
            }
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 30; ++i) {
            painter.setBrush(QColor::fromRgb(random.bounded(256), random.bounded(256),
                                             random.bounded(256), 160));
            // Radii run from 20 to 519 pixels and centres fall anywhere in the frame, so some
            // shapes are clipped at the edges.
            const int radius = 20 + int(random.bounded(500));
            painter.drawEllipse(QPoint(random.bounded(4000), random.bounded(3000)), radius, radius);
        }
        // Ending the painter releases the image before the writer encodes it.
        painter.end();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(95);
        writer.write(image);
        return buffer.data();
    }();
    return bytes;
}

// The reference: one plain decode and one JPEG encode of the same photo.
void decodeAndEncodeOnce(benchmark::State &state)
{
    const QByteArray &photo = cameraPhoto();
    for (auto _ : state) {
        // Decoding inside the loop means each iteration pays a full decode as well as the encode.
        const QImage image = QImage::fromData(photo);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(80);
        writer.write(image);
        benchmark::DoNotOptimize(buffer.data().size());
    }
    state.counters["inputBytes"] = double(photo.size());
}

// Bringing the photo under the attachment limit through the ladder.
void ladderUnderOneMegabyte(benchmark::State &state)
{
    const QByteArray &photo = cameraPhoto();
    qsizetype output = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> jpeg =
            AttachmentLoader::encodeJPEG(photo, AttachmentLoader::maxAttachmentBytes);
        // When no step of the ladder fits, the run stops with an error instead of reporting a time
        // for a failed encode.
        if (!jpeg) {
            state.SkipWithError("the ladder found no fitting step");
            break;
        }
        // Only the last iteration's size is kept for the outputBytes counter.
        output = jpeg->size();
    }
    state.counters["inputBytes"] = double(photo.size());
    state.counters["outputBytes"] = double(output);
}

} // namespace

BENCHMARK(decodeAndEncodeOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(ladderUnderOneMegabyte)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Image format plugins are found through the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line flags make main return 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
