/*
 * Checks the status tiles through Qt Test's data-driven slots. It covers how a symbol name splits
 * into a base glyph and a badge, and which symbol, tooltip and accessible name each claim status
 * gets with and without its over-limit flag. It also checks how the tile's geometry scales with
 * its size, and that its pixels sit on a pale accent square in both schemes. The last test draws
 * one tile twice, once by rendering the widget and once through paintTile on an outside painter,
 * and requires identical images. Tests that force a scheme rely on cleanup to drop the override.
 */
#include "ui/StatusTile.h"
#include "ui/Symbol.h"
#include "ui/UiTestSupport.h"

#include <QGridLayout>
#include <QPainter>
#include <QTest>

using Scheme = Appearance::Scheme;

class TestStatusTile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function, so a scheme forced in
    // drawsOnThePaleAccentSquare never reaches the tests that follow it.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    // Each row gives a symbol name and the base and badge it must split into. A known badge suffix
    // splits off, and "warning" maps to the triangle glyph rather than to its own name. "doc.text"
    // keeps its suffix in the base and gets no badge, and "Doc.clock" shows that the match is
    // case-sensitive.
    void symbolParts_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("badge");
        QTest::newRow("doc.checkmark") << "doc.checkmark"
                                       << "doc"
                                       << "checkmark";
        QTest::newRow("doc.warning uses the triangle") << "doc.warning"
                                                       << "doc"
                                                       << "exclamationmark.triangle";
        QTest::newRow("calendar.xmark") << "calendar.xmark"
                                        << "calendar"
                                        << "xmark";
        QTest::newRow("doc.text has no badge") << "doc.text"
                                               << "doc.text"
                                               << "";
        QTest::newRow("case matters") << "Doc.clock"
                                      << "Doc.clock"
                                      << "";
    }
    void symbolParts()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, base);
        QFETCH(QString, badge);
        QCOMPARE(statusSymbolParts(symbol), (StatusSymbolParts{base, badge}));
        // Every expected base must be a known symbol. Only the case-sensitivity row is exempt,
        // since its base "Doc.clock" is not required to exist.
        QVERIFY(Symbol::isKnown(base) || symbol == QLatin1String("Doc.clock"));
        // An empty badge means the tile has none; any other badge must name a known symbol.
        QVERIFY(badge.isEmpty() || Symbol::isKnown(badge));
    }

    // Rows map a claim status and the over-limit flag to the tile's symbol and label. Being over
    // the limit swaps in doc.warning and the warning text only for draft and submitted claims. The
    // other statuses keep their own symbol and label whatever the flag says.
    void claimTiles_data()
    {
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<bool>("overLimit");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("label");
        const QString warning = QStringLiteral("提交时超出额度");
        QTest::newRow("draft") << ClaimStatus::draft << false << "doc.text"
                               << "草稿";
        QTest::newRow("draft over limit") << ClaimStatus::draft << true << "doc.warning" << warning;
        QTest::newRow("submitted") << ClaimStatus::submitted << false << "doc.clock"
                                   << "审核中";
        QTest::newRow("submitted over limit")
            << ClaimStatus::submitted << true << "doc.warning" << warning;
        QTest::newRow("changes requested over limit")
            << ClaimStatus::changesRequested << true << "doc.pencil"
            << "待补件";
        QTest::newRow("approved over limit") << ClaimStatus::approved << true << "doc.checkmark"
                                             << "已通过";
        QTest::newRow("rejected") << ClaimStatus::rejected << false << "doc.xmark"
                                  << "未通过";
        QTest::newRow("rejected over limit") << ClaimStatus::rejected << true << "doc.xmark"
                                             << "未通过";
    }
    void claimTiles()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(bool, overLimit);
        QFETCH(QString, symbol);
        QFETCH(QString, label);
        UiTest::Stage stage;
        // Parented to the stage, which deletes the tile when it goes out of scope.
        auto *tile = new ClaimTile(status, overLimit, 40, &stage);
        // The label serves three roles: it is the accessible name the tile is found by on the
        // stage, and it is the tooltip. The tile also presents itself to assistive technology as a
        // graphic, not as a control.
        QCOMPARE(UiTest::findByAccessibleName<ClaimTile>(&stage, label), tile);
        QCOMPARE(tile->symbol(), symbol);
        QCOMPARE(tile->toolTip(), label);
        QCOMPARE(QAccessible::queryAccessibleInterface(tile)->role(), QAccessible::Graphic);
    }

    // At size 40 the base is 18 wide, and the corner radius metric is a fraction of the size: 40 ×
    // 0.25 gives the 10 checked below. The badge's bottom-right corner sits 2.8 right of and 2
    // below the base's.
    void proportionsScaleWithSize()
    {
        StatusTile tile(QStringLiteral("doc.clock"), 40);
        QCOMPARE(tile.size(), QSize(40, 40));
        QCOMPARE(tile.baseRect().width(), 18.0);
        // 9.6 for the badge symbol plus 1.4 of padding on each side.
        QCOMPARE(tile.badgeRect().width(), 12.4);
        QCOMPARE(tile.badgeRect().bottomRight(), tile.baseRect().bottomRight() + QPointF(2.8, 2));
        QCOMPARE(40 * StatusTile::metrics().cornerRadius, 10.0);
        // A symbol with no badge part gives an empty badge rectangle.
        QVERIFY(StatusTile(QStringLiteral("doc.text"), 40).badgeRect().isEmpty());
    }

    void withoutLabelTheTextsAreEmpty()
    {
        StatusTile tile(QStringLiteral("calendar.clock"), 32);
        QCOMPARE(tile.toolTip(), QString());
        QCOMPARE(UiTest::accessibleNameOf(&tile), QString());
    }

    void drawsOnThePaleAccentSquare_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }
    void drawsOnThePaleAccentSquare()
    {
        QFETCH(int, scheme);
        // Forced for this run only; cleanup removes the override afterwards.
        Appearance::setOverride(Scheme(scheme));
        UiTest::Stage stage;
        stage.resize(330, 130);
        auto *layout = new QGridLayout(&stage);
        layout->setContentsMargins(16, 16, 16, 16);
        int column = 0;
        ClaimTile *probe = nullptr;
        // One column per status: row 0 holds the tile within the limit and row 1 the one over it.
        // probe keeps the over-limit tile of the first status. Row 2 adds three 28-pixel calendar
        // tiles with an empty label.
        for (ClaimStatus status : allClaimStatuses()) {
            layout->addWidget(new ClaimTile(status, false, 40, &stage), 0, column);
            auto *over = new ClaimTile(status, true, 40, &stage);
            layout->addWidget(over, 1, column);
            if (!probe)
                probe = over;
            ++column;
        }
        layout->addWidget(new StatusTile(QStringLiteral("calendar.clock"), 28, {}, &stage), 2, 0);
        layout->addWidget(new StatusTile(QStringLiteral("calendar.checkmark"), 28, {}, &stage), 2,
                          1);
        layout->addWidget(new StatusTile(QStringLiteral("calendar.xmark"), 28, {}, &stage), 2, 2);
        stage.showActive();

        // The square's fill is the accent at 8 % over the page. Pixel (4, 20) lies on the left
        // edge, halfway down a 40-pixel tile and clear of the 10-pixel corner curves, so it shows
        // the fill alone.
        const QColor fill =
            UiTest::over(Palette::tint(PaletteRole::accent, 0.08), Palette::background());
        QVERIFY2(UiTest::near(UiTest::pixelOf(probe, QPoint(4, 20)), fill),
                 qPrintable(UiTest::describe(UiTest::pixelOf(probe, QPoint(4, 20)))));
        // Outside the rounded corner the page shows.
        QVERIFY(UiTest::near(UiTest::pixelOf(probe, QPoint(0, 0)), Palette::background(), 6));
        // The badge's circle is the surface under a faint accent.
        const QPointF badgeCentre = probe->badgeRect().center();
        // Sampled 5 pixels below the badge's centre. The check below accepts either the faint
        // accent over the surface, within 12, or a colour within 60 of the accent itself.
        const QColor badge = UiTest::pixelOf(probe, badgeCentre.toPoint() + QPoint(0, 5));
        QVERIFY2(
            UiTest::near(badge,
                         UiTest::over(Palette::tint(PaletteRole::accent, 0.08), Palette::surface()),
                         12) ||
                UiTest::near(badge, Palette::accent(), 60),
            qPrintable(UiTest::describe(badge)));
        // Saves the whole stage as status-tiles-light or status-tiles-dark.
        UiTest::saveShot(UiTest::grab(&stage),
                         QStringLiteral("status-tiles-%1")
                             .arg(Scheme(scheme) == Scheme::dark ? "dark" : "light"));
    }

    // A list delegate draws the tile on its own painter: the pixels are those
    // of the widget rendered at the same place, on whole pixels or not.
    void paintedOnAListPainterMatchesTheRenderedWidget_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("plain") << "doc" << QPointF(8, 9);
        QTest::newRow("badged, between pixels") << "doc.clock" << QPointF(8, 9.5);
    }
    // The tile is never shown. Both images start from the same white 64 × 64 canvas and place the
    // tile at the same origin; the second row uses y 9.5 to cover drawing between pixels.
    void paintedOnAListPainterMatchesTheRenderedWidget()
    {
        QFETCH(QString, symbol);
        QFETCH(QPointF, origin);
        StatusTile tile(symbol, 36);
        // Returns a fresh white canvas on each call, so it also gives the blank image that the
        // result is checked against.
        const auto canvas = [] {
            QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            return image;
        };
        QImage rendered = canvas();
        {
            QPainter painter(&rendered);
            painter.translate(origin);
            // With DrawChildren alone and no DrawWindowBackground, render skips the widget's
            // background fill and draws only what its paint events draw. That is what paintTile
            // puts onto an existing canvas.
            tile.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        QImage painted = canvas();
        {
            QPainter painter(&painted);
            tile.paintTile(painter, origin);
        }
        QCOMPARE(painted, rendered);
        // Without this check, two untouched canvases would also compare equal.
        QVERIFY(painted != canvas());
    }
};

// Creates the application and runs each private slot in turn; the moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestStatusTile)
#include "tst_StatusTile.moc"
