/*
 * Tests the avatar image pipeline from picked file to uploaded square. Small helpers build
 * pictures in memory, encode them as JPEG, PNG or BMP, and read the results back without applying
 * any orientation tag. The loadPicture tests write those bytes into one temporary directory and
 * check the outcome: a size cap, scaling so the longer side is at most 1600 pixels, upright
 * turning, refusal of non-pictures, and decoding under a memory cap. The later tests cover
 * renderAvatarJPEG crops into 256 × 256 JPEGs, the encodeWithin quality ladder, and the same work
 * run through the shared AvatarLoader.
 */
#include "ui/AvatarImage.h"
#include "ui/AvatarLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

namespace {
QImage filled(QSize size, const QColor &colour)
{
    // RGB32 has no alpha channel, so the fill colour is stored exactly and JPEG and PNG encode the
    // same opaque picture.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A quality of -1 leaves the writer at its own default. The fifty-megapixel test passes 40 to
    // keep large encodings small.
    writer.setQuality(quality);
    // Encoding failure aborts the whole run, so a test never goes on with empty bytes.
    if (!writer.write(image))
        qFatal("could not encode a test picture");
    return bytes;
}

// A JPEG whose orientation tag says "turn a quarter clockwise to show":
// an Exif block holding that one tag, put right after the start marker.
QByteArray taggedTurnedClockwise(const QByteArray &jpeg)
{
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" // big-endian, first block at 8
                                                "0001"             // one entry
                                                "011200030000000100060000" // orientation = 6
                                                "00000000");               // no next block
    QByteArray segment = QByteArray("Exif", 4) + QByteArray(2, '\0') + tiff;
    // The JPEG segment length counts its own two length bytes but not the marker, so it is the
    // payload plus 2.
    const int length = int(segment.size()) + 2;
    // Prepending the low byte first and then the high byte leaves the length big-endian, high byte
    // first, as JPEG requires.
    segment.prepend(char(length & 0xff)).prepend(char(length >> 8));
    segment.prepend(QByteArray::fromHex("ffe1"));
    // The first two bytes are the start-of-image marker. The new segment goes straight after them
    // and before the encoder's own segments.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// What the bytes are, read the plain way.
struct Decoded {
    QByteArray format;
    QImage image;
};

Decoded decoded(const QByteArray &bytes)
{
    // QBuffer needs a non-const byte array, so it reads from a local copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Orientation tags are not applied, so the size read is the stored one. The turned-photograph
    // test relies on this to show that the input is still 400 × 200 and that any turn was done by
    // loadPicture.
    reader.setAutoTransform(false);
    Decoded result;
    // format() is read before read() and reports the format detected from the bytes, such as
    // "jpeg" or "png", whatever the file was called.
    result.format = reader.format();
    result.image = reader.read();
    return result;
}

bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    // Each channel may differ by up to the tolerance, which absorbs JPEG compression error. Alpha
    // is not compared.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Red on the left half, blue on the right.
QImage halves(QSize size)
{
    QImage image = filled(size, Qt::red);
    QPainter painter(&image);
    // The right half is as wide as the width minus the left half, so odd widths are fully covered.
    // For 301 pixels, red takes 150 and blue takes 151.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                     Qt::blue);
    return image;
}

// QCoro::waitFor wants a default-constructible result; a loader result is not.
AvatarLoader::Result awaited(QCoro::Task<AvatarLoader::Result> task)
{
    // std::optional holds the result until the coroutine has produced it, since the result type
    // has no empty state.
    std::optional<AvatarLoader::Result> out;
    // waitFor spins an event loop until the wrapper coroutine finishes, which is after the awaited
    // task has delivered its value.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        out.emplace(co_await std::move(task));
    }());
    return *std::move(out);
}

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on every run, so the encoded sizes compared in the
    // quality-ladder test are repeatable.
    QRandomGenerator generator(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = generator.generate() | 0xff000000u;
    }
    return image;
}
} // namespace

class TestAvatarImage : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole test case. Rows that reuse a file name overwrite the earlier
    // file.
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // WriteOnly truncates, and a short write aborts the run, so every test reads exactly the
        // bytes it meant to write.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("could not write a test file");
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void importSizeLimits_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        // 5 × 1024 × 1024 is 5242880 bytes, so the cap is inclusive: this row is accepted and one
        // byte more is refused.
        QTest::newRow("exactly 5 MiB") << qint64(5242880) << true;
        QTest::newRow("one byte over 5 MiB") << qint64(5242881) << false;
        // A zero-byte file is expected to be reported as fileReadTooLarge as well, not as a
        // corrupt file.
        QTest::newRow("empty") << qint64(0) << false;
    }
    void importSizeLimits()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        // A real JPEG padded after its end marker, which decoders ignore.
        QByteArray bytes = size > 0 ? encoded(halves({300, 200}), "jpeg") : QByteArray();
        if (size > 0)
            bytes.append(QByteArray(size - bytes.size(), '\0'));
        QCOMPARE(bytes.size(), size);
        const auto result = AvatarImage::loadPicture(write(QStringLiteral("padded.jpg"), bytes));
        QCOMPARE(result.hasValue(), accepted);
        if (!accepted)
            QCOMPARE(result.error(), AvatarImageError::fileReadTooLarge);
    }

    void normalisesPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("expected");
        // 4000 × 3000 scales by 1600 / 4000 to 1600 × 1200. The longer side is capped at 1600 and
        // the aspect ratio is kept.
        QTest::newRow("4000×3000 photograph")
            << encoded(halves({4000, 3000}), "jpeg") << QSize(1600, 1200);
        QTest::newRow("300×200 PNG keeps its size")
            << encoded(halves({300, 200}), "png") << QSize(300, 200);
        // Here height is the longer side: 2500 becomes 1600, and 1000 × 1600 / 2500 gives 640.
        QTest::newRow("tall 1000×2500 PNG")
            << encoded(halves({1000, 2500}), "png") << QSize(640, 1600);
        // A side of exactly 1600 is left as it is, so the cap is inclusive.
        QTest::newRow("exactly 1600 wide")
            << encoded(halves({1600, 900}), "jpeg") << QSize(1600, 900);
    }
    void normalisesPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        const auto result = AvatarImage::loadPicture(write(QStringLiteral("picked"), bytes));
        QVERIFY(result.hasValue());
        const Decoded out = decoded(result.value());
        // Every accepted input comes back as JPEG, including the PNG rows.
        QCOMPARE(out.format, QByteArray("jpeg"));
        QCOMPARE(out.image.size(), expected);
        // Still the same picture: red on the left, blue on the right.
        QVERIFY(near(out.image.pixelColor(4, expected.height() / 2), Qt::red));
        QVERIFY(near(out.image.pixelColor(expected.width() - 5, expected.height() / 2), Qt::blue));
    }

    void turnsRotatedPhotographsUpright()
    {
        // Stored 400×200, red left and blue right, tagged to be turned a
        // quarter clockwise: upright it is 200×400 with red on top.
        const QByteArray bytes = taggedTurnedClockwise(encoded(halves({400, 200}), "jpeg"));
        // The tag changes nothing in the stored pixels, so only loadPicture turning the picture
        // can produce the 200 × 400 checked below.
        QCOMPARE(decoded(bytes).image.size(), QSize(400, 200));
        const auto result = AvatarImage::loadPicture(write(QStringLiteral("turned.jpg"), bytes));
        QVERIFY(result.hasValue());
        const QImage upright = decoded(result.value()).image;
        QCOMPARE(upright.size(), QSize(200, 400));
        // After a quarter turn clockwise the left half becomes the top, so x = 100 is sampled near
        // the top edge and near the bottom edge.
        QVERIFY(near(upright.pixelColor(100, 10), Qt::red));
        QVERIFY(near(upright.pixelColor(100, 390), Qt::blue));
    }

    void refusesWhatIsNoPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QTest::newRow("text named .png")
            << QStringLiteral("notes.png") << QByteArray("just some text, not a picture\n")
            << int(AvatarImageError::fileReadCorruptFile);
        QTest::newRow("cut-off PNG")
            << QStringLiteral("cut.png") << encoded(halves({300, 200}), "png").left(60)
            << int(AvatarImageError::fileReadCorruptFile);
        // A BMP decodes fine elsewhere, yet it is expected to be refused with the same
        // corrupt-file error as text and truncated data.
        QTest::newRow("BMP, neither JPEG nor PNG")
            << QStringLiteral("picture.bmp") << encoded(halves({30, 20}), "bmp")
            << int(AvatarImageError::fileReadCorruptFile);
    }
    void refusesWhatIsNoPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        const auto result = AvatarImage::loadPicture(write(name, bytes));
        QVERIFY(!result.hasValue());
        QCOMPARE(int(result.error()), error);
    }

    void missingFileIsAReadFailure()
    {
        // Nothing is written under this name, so the error is fileReadFailed, which is kept apart
        // from the corrupt-file and too-large cases.
        const auto result = AvatarImage::loadPicture(m_dir.filePath(QStringLiteral("gone.jpg")));
        QVERIFY(!result.hasValue());
        QCOMPARE(result.error(), AvatarImageError::fileReadFailed);
    }

    void fiftyMegapixelsDecodeInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("JPEG") << QByteArray("jpeg");
        QTest::newRow("PNG") << QByteArray("png");
    }
    void fiftyMegapixelsDecodeInBoundedMemory()
    {
        QFETCH(QByteArray, format);
        // 8660 × 5774 is 50 million pixels: 200 MB once decoded at full size.
        const QImage big = halves({8660, 5774});
        // Quality 40 keeps the large encoding under the import cap, which the next line checks
        // before anything else is tested.
        const QByteArray bytes = encoded(big, format.constData(), 40);
        QVERIFY(bytes.size() <= AvatarImage::maxImportBytes);
        // The allocation limit is global to QImageReader and is in megabytes. It is restored
        // before any check can fail, so a failure here does not leak into later tests.
        const int previousLimit = QImageReader::allocationLimit();
        // Any decode at full size would now fail.
        QImageReader::setAllocationLimit(32);
        const auto result = AvatarImage::loadPicture(write(QStringLiteral("big"), bytes));
        QImageReader::setAllocationLimit(previousLimit);
        QVERIFY(result.hasValue());
        // 5774 × 1600 / 8660 is about 1066.8, which appears as 1067, so the scaled height is
        // rounded to nearest.
        QCOMPARE(decoded(result.value()).image.size(), QSize(1600, 1067));
    }

    void rendersTheCropAsSmallSquareJPEG()
    {
        const QByteArray picture = encoded(halves({1600, 1200}), "jpeg");
        // The centred square of a 1600 × 1200 picture at zoom 1.
        const auto result = AvatarImage::renderAvatarJPEG(picture, QRectF(200, 0, 1200, 1200));
        QVERIFY(result.hasValue());
        QVERIFY(result.value().size() <= AvatarImage::maxAvatarBytes);
        const Decoded out = decoded(result.value());
        QCOMPARE(out.format, QByteArray("jpeg"));
        QCOMPARE(out.image.size(), QSize(256, 256));
        // Columns 10 and 245 sit well inside the red and blue halves after the square is scaled to
        // 256 wide.
        QVERIFY(near(out.image.pixelColor(10, 128), Qt::red));
        QVERIFY(near(out.image.pixelColor(245, 128), Qt::blue));
    }

    void widensFractionalCropsToWholePixels()
    {
        // A white picture with one black column at x = 10. The crop starts
        // half-way into that column, so widening it outward takes it in.
        QImage image = filled({100, 100}, Qt::white);
        for (int y = 0; y < 100; ++y)
            image.setPixelColor(10, y, Qt::black);
        const QByteArray picture = encoded(image, "png");
        // Moving both edges outward to whole pixels gives columns 10 to 30, 21 pixels wide. Scaled
        // to 256, the black column covers about the first 12 output columns, which includes x = 2.
        const auto widened = AvatarImage::renderAvatarJPEG(picture, QRectF(10.5, 0, 20, 100));
        QVERIFY(widened.hasValue());
        const QImage out = decoded(widened.value()).image;
        QVERIFY(out.pixelColor(2, 128).lightness() < 160);
        // The centre of the output comes from white columns only, so it must be near white.
        QVERIFY(out.pixelColor(128, 128).lightness() > 230);

        // Starting at column 11 leaves the black column out entirely, so x = 2 is white as well.
        const auto beside = AvatarImage::renderAvatarJPEG(picture, QRectF(11, 0, 20, 100));
        QVERIFY(beside.hasValue());
        QVERIFY(decoded(beside.value()).image.pixelColor(2, 128).lightness() > 230);
    }

    void refusesCropsOffThePicture_data()
    {
        QTest::addColumn<QRectF>("crop");
        QTest::newRow("right of it") << QRectF(1700, 0, 300, 300);
        // A crop from y = −400 with height 300 ends at −100 and never touches the picture.
        QTest::newRow("above it") << QRectF(0, -400, 300, 300);
        QTest::newRow("no width") << QRectF(10, 10, 0, 300);
        QTest::newRow("not a number") << QRectF(qQNaN(), 0, 300, 300);
    }
    void refusesCropsOffThePicture()
    {
        QFETCH(QRectF, crop);
        const QByteArray picture = encoded(halves({1600, 1200}), "jpeg");
        const auto result = AvatarImage::renderAvatarJPEG(picture, crop);
        QVERIFY(!result.hasValue());
        // Every unusable crop row is reported with the same corrupt-file error as unreadable
        // bytes.
        QCOMPARE(result.error(), AvatarImageError::fileReadCorruptFile);
    }

    void refusesUndecodablePictureBytes()
    {
        const auto result = AvatarImage::renderAvatarJPEG(QByteArray("<html>not found</html>"),
                                                          QRectF(0, 0, 10, 10));
        QVERIFY(!result.hasValue());
        QCOMPARE(result.error(), AvatarImageError::fileReadCorruptFile);
    }

    void stepsDownTheQualityLadderUntilItFits()
    {
        const QImage image = noise({256, 256});
        // A limit of 1 << 30 bytes cannot be reached by a 256 × 256 picture, so these two calls
        // just encode at one fixed quality each.
        const auto first = AvatarImage::encodeWithin(image, 1 << 30, {80});
        const auto second = AvatarImage::encodeWithin(image, 1 << 30, {65});
        QVERIFY(first.hasValue() && second.hasValue());
        QVERIFY(second.value().size() < first.value().size());

        // Just too small for the first step: the second step's output.
        const auto stepped =
            AvatarImage::encodeWithin(image, first.value().size() - 1, AvatarImage::qualitySteps);
        QVERIFY(stepped.hasValue());
        QCOMPARE(stepped.value(), second.value());
        // Exactly the first step's size still fits at the first step.
        const auto exact =
            AvatarImage::encodeWithin(image, first.value().size(), AvatarImage::qualitySteps);
        QCOMPARE(exact.value(), first.value());

        // Even the lowest step cannot fit noise into 1000 bytes, and running out of steps is
        // reported as fileWriteOutOfSpace.
        const auto none = AvatarImage::encodeWithin(image, 1000, AvatarImage::qualitySteps);
        QVERIFY(!none.hasValue());
        QCOMPARE(none.error(), AvatarImageError::fileWriteOutOfSpace);
    }

    void loaderRunsLoadAndRenderOnItsWorker()
    {
        const QString path =
            write(QStringLiteral("photo.jpg"), encoded(halves({4000, 3000}), "jpeg"));
        // The loader hands back the normalised bytes, so decoding them shows the same 1600 × 1200
        // that loadPicture produces.
        const auto loaded = awaited(AvatarLoader::shared().load(path));
        QVERIFY(loaded.hasValue());
        QCOMPARE(AvatarImage::decodePicture(loaded.value()).size(), QSize(1600, 1200));
        const auto avatar = awaited(
            AvatarLoader::shared().renderAvatarJPEG(loaded.value(), QRectF(200, 0, 1200, 1200)));
        QVERIFY(avatar.hasValue());
        QCOMPARE(decoded(avatar.value()).image.size(), QSize(256, 256));
        // The rendered avatar is held to 64000 bytes here, checked as a literal rather than
        // through maxAvatarBytes.
        QVERIFY(avatar.value().size() <= 64000);
    }
};

QTEST_MAIN(TestAvatarImage)
#include "tst_AvatarImage.moc"
