/*
 * Tests the Symbol lookup and drawing. Every name the screens request must be known, and every
 * known name must render with a plausible share of inked pixels. Unknown names must give a null or
 * false result from each entry point, drawn ink must take the colour passed in, and an icon built
 * from a colour function must pick up the current scheme each time it is drawn. Two tests set the
 * appearance override, and cleanupTestCase clears it afterwards.
 */
#include "ui/Palette.h"
#include "ui/Symbol.h"
#include "ui/UiTestSupport.h"

#include <QPainter>
#include <QTest>

namespace {
// Every symbol name the app's screens ask for.
const QStringList namesInUse = {
    "archivebox",
    "arrow.clockwise",
    "arrow.down.doc",
    "arrow.right",
    "arrow.right.circle",
    "arrow.triangle.2.circlepath",
    "arrow.up.doc",
    "arrow.up.left.and.arrow.down.right",
    "arrow.uturn.backward",
    "at",
    "banknote",
    "bell",
    "building.2",
    "calendar",
    "calendar.checkmark",
    "calendar.clock",
    "calendar.xmark",
    "chart.pie",
    "checklist",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "checkmark.seal",
    "checkmark.shield",
    "checkmark.square.fill",
    "chevron.down",
    "chevron.left",
    "chevron.right",
    "chevron.up",
    "chevron.up.chevron.down",
    "circle",
    "clock",
    "cylinder.split.1x2",
    "doc",
    "doc.badge.ellipsis",
    "doc.checkmark",
    "doc.clock",
    "doc.on.doc",
    "doc.pencil",
    "doc.questionmark",
    "doc.text",
    "doc.text.magnifyingglass",
    "doc.warning",
    "doc.xmark",
    "doc.zipper",
    "envelope",
    "exclamationmark.circle",
    "exclamationmark.circle.fill",
    "exclamationmark.shield",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "externaldrive",
    "externaldrive.badge.exclamationmark",
    "folder",
    "info.circle",
    "keyboard",
    "line.3.horizontal.decrease.circle",
    "link",
    "link.badge.plus",
    "lock",
    "lock.open",
    "lock.shield",
    "magnifyingglass",
    "minus.magnifyingglass",
    "minus.square.fill",
    "network",
    "pause",
    "pause.circle",
    "pencil",
    "person.2",
    "person.3",
    "person.badge.plus",
    "person.crop.circle",
    "person.crop.circle.badge.arrow.trianglehead.counterclockwise",
    "person.crop.circle.badge.checkmark",
    "person.crop.circle.badge.clock",
    "person.crop.circle.badge.questionmark",
    "person.fill",
    "play",
    "plus",
    "plus.magnifyingglass",
    "shield.lefthalf.filled",
    "shippingbox",
    "slider.horizontal.3",
    "sparkle",
    "square",
    "square.and.arrow.up",
    "tablecells",
    "ticket",
    "trash",
    "tray.and.arrow.up",
    "tray.full",
    "wallet.bifold",
    "wand.and.stars",
    "waveform.path.ecg",
    "xmark",
    "xmark.circle.fill",
};

// Fraction of the pixels that are at least half opaque.
qreal coverage(const QImage &image)
{
    // Counts pixels whose alpha is at least 128 and divides by the pixel count; for example, 100
    // inked pixels in a 32×32 image give 100 / 1024 ≈ 0.098. A zero-size image would make the
    // divisor zero, which is why the caller checks isNull first.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) >= 128;
    }
    return qreal(inked) / (image.width() * image.height());
}
} // namespace

class TestSymbol : public QObject {
    Q_OBJECT

private slots:
    // Clears the scheme override that the appearance tests leave behind, so later code sees the
    // unforced appearance again.
    void cleanupTestCase() { Appearance::setOverride(std::nullopt); }

    void everyNameInUseIsKnown()
    {
        // Collects every unknown name before failing, so a single run reports all gaps at once
        // rather than only the first.
        QStringList missing;
        for (const QString &name : namesInUse) {
            if (!Symbol::isKnown(name))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void everyKnownNameDraws()
    {
        // A theme icon that went missing, or a drawing that failed to load,
        // shows up here as a blank or as a shape that fills its whole box.
        QStringList blank;
        for (const QString &name : Symbol::knownNames()) {
            // Renders each name in black at 32 px and converts to ARGB32, so qAlpha reads straight
            // alpha whatever format the pixmap was created in.
            const QImage image = Symbol::pixmap(name, Qt::black, 32)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
            // A null image counts as zero coverage and is therefore reported as blank.
            const qreal inked = image.isNull() ? 0 : coverage(image);
            // Below 3% coverage, about 31 of 1024 pixels, is treated as blank; above 90% is
            // treated as a shape filling its whole box. Each failure is listed with its coverage
            // to three decimals.
            if (inked < 0.03 || inked > 0.9)
                blank << QStringLiteral("%1 (%2)").arg(name).arg(inked, 0, 'f', 3);
        }
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(", ")));
    }

    void unknownNameIsDetectable()
    {
        // Each entry point must signal an unknown name: isKnown returns false, pixmap and icon are
        // null, and paint returns false.
        QVERIFY(!Symbol::isKnown(QStringLiteral("no.such.symbol")));
        QVERIFY(Symbol::pixmap(QStringLiteral("no.such.symbol"), Qt::black, 16).isNull());
        QVERIFY(Symbol::icon(QStringLiteral("no.such.symbol"), [] {
                    return QColor(Qt::black);
                }).isNull());
        QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // "tray.ful" is one letter short of a known name, so this also checks that near misses are
        // not accepted.
        QVERIFY(
            !Symbol::paint(&painter, QRectF(0, 0, 16, 16), QStringLiteral("tray.ful"), Qt::black));
    }

    void symbolsTakeTheCallersColour()
    {
        // A colour that is neither black nor white, so a match cannot happen by accident.
        const QColor red(200, 30, 40);
        const QImage image = Symbol::pixmap(QStringLiteral("person.2"), red, 24)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        bool sawInk = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only fully opaque pixels are compared, because antialiased edge pixels have
                // partial alpha and their converted RGB need not equal the ink colour.
                if (c.alpha() == 255) {
                    sawInk = true;
                    QCOMPARE(c.rgb(), red.rgb());
                }
            }
        }
        // Guards against passing vacuously when nothing was drawn fully opaque.
        QVERIFY(sawInk);
    }

    void iconFollowsTheAppearanceWhenDrawn()
    {
        // The icon receives a function rather than a colour, so the accent is read when the icon
        // is drawn, not when it is created.
        const QIcon icon =
            Symbol::icon(QStringLiteral("checkmark"), [] { return Palette::accent(); });
        // Returns the RGB of the first fully opaque pixel in row-major order, or 0 if the pixmap
        // has none, which cannot equal either accent colour.
        auto inkOf = [&icon] {
            const QImage image = icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y).alpha() == 255)
                        return image.pixelColor(x, y).rgb();
                }
            }
            return QRgb(0);
        };
        Appearance::setOverride(Appearance::Scheme::light);
        QCOMPARE(inkOf(), Palette::color(PaletteRole::accent, Appearance::Scheme::light).rgb());
        // The same QIcon object is drawn again after switching schemes, so a colour fixed at
        // creation would fail this comparison.
        Appearance::setOverride(Appearance::Scheme::dark);
        QCOMPARE(inkOf(), Palette::color(PaletteRole::accent, Appearance::Scheme::dark).rgb());
    }

    void symbolSheet()
    {
        UI_TEST_SHOTS_ONLY();
        // A contact sheet of every symbol in both appearances, for looking at.
        const QStringList names = Symbol::knownNames();
        // Rows are rounded up, so a partly filled last row still gets space; for example, 10 names
        // in 4 columns give (10 + 3) / 4 = 3 rows.
        const int columns = 4, cellW = 330, cellH = 46;
        const int rows = (int(names.size()) + columns - 1) / columns;
        for (auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::setOverride(scheme);
            QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
            sheet.fill(Palette::background());
            QPainter painter(&sheet);
            painter.setRenderHint(QPainter::Antialiasing);
            QFont font = painter.font();
            font.setPixelSize(11);
            painter.setFont(font);
            for (int i = 0; i < names.size(); ++i) {
                // Cells fill left to right, then top to bottom: index 5 lands in column 1, row 1,
                // at (330, 46).
                const QRect cell((i % columns) * cellW, (i / columns) * cellH, cellW, cellH);
                // Each cell shows the symbol twice: at 32 px in primary text, and at 16 px in
                // accent. The label starts 74 px in, past both drawings.
                Symbol::paint(&painter, QRectF(cell.left() + 8, cell.top() + 7, 32, 32), names[i],
                              Palette::primaryText());
                Symbol::paint(&painter, QRectF(cell.left() + 48, cell.top() + 15, 16, 16), names[i],
                              Palette::accent());
                painter.setPen(Palette::secondaryText());
                painter.drawText(cell.adjusted(74, 0, 0, 0), Qt::AlignVCenter, names[i]);
            }
            // Painting is ended before the image is handed to saveShot, so everything drawn is in
            // the image when it is saved.
            painter.end();
            UiTest::saveShot(sheet, scheme == Appearance::Scheme::light
                                        ? QStringLiteral("symbols-light")
                                        : QStringLiteral("symbols-dark"));
        }
    }
};

QTEST_MAIN(TestSymbol)
#include "tst_Symbol.moc"
