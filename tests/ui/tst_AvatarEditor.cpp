/*
 * Drives the avatar editor and its crop sheet as a user would: it picks files through the editor's
 * own picker, frames and crops them, removes avatars, and checks the error messages and
 * screenshots in both colour schemes. Test pictures are painted and encoded in memory, then
 * written into a temporary directory that every test shares. EditorStage hosts one editor and
 * keeps the last profile it emits. pickThroughPicker clicks upload, chooses a path and waits for
 * the editor's pickFinished signal, so each test can check the outcome right after. Motion is
 * reduced for the whole class, and each test ends by clearing any scheme override.
 */
#include "ui/AppButton.h"
#include "ui/AvatarCropSheet.h"
#include "ui/AvatarEditor.h"
#include "ui/AvatarImage.h"
#include "ui/MemberAvatar.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using Scheme = Appearance::Scheme;

namespace {
// The exact text the editor shows for any rejected pick; tests find the message widget by this
// accessible name, so it must match the editor's text character for character.
const QString readError = QStringLiteral("无法读取头像，请选择不超过 5 MB 的 JPG 或 PNG 图片。");

// Encodes the image into bytes in the given format, such as "jpeg" or "png", through a QBuffer;
// the result feeds both test files and AvatarCropSheet directly.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A photograph-like picture: a gradient sky, a sun and a hill.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(230, 200, 160));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 210, 60));
    painter.drawEllipse(QPointF(size.width() * 0.5, size.height() * 0.4), size.height() * 0.18,
                        size.height() * 0.18);
    painter.setBrush(QColor(60, 120, 70));
    painter.drawEllipse(QPointF(size.width() * 0.3, size.height() * 1.1), size.width() * 0.6,
                        size.height() * 0.45);
    return image;
}

// Reads only the header dimensions of JPEG bytes. The copy is needed because QBuffer takes a
// non-const QByteArray, and the argument is const.
QSize pictureSize(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

PayeeProfile someone()
{
    PayeeProfile profile;
    profile.firstName = QStringLiteral("Mei");
    profile.lastName = QStringLiteral("Wong");
    return profile;
}

// One editor in a 420 × 140 stage with 20-point margins. The profileEdited handler captures this,
// so the struct must stay where it was built; the editor is the connection's context, so the
// handler goes away with it.
struct EditorStage {
    UiTest::Stage stage;
    AvatarEditor *editor;
    // Empty until the editor emits profileEdited; tests read it to learn whether, and how, the
    // profile changed.
    std::optional<PayeeProfile> edited;

    explicit EditorStage(const PayeeProfile &profile)
    {
        stage.resize(420, 140);
        auto *layout = new QVBoxLayout(&stage);
        layout->setContentsMargins(20, 20, 20, 20);
        editor = new AvatarEditor(profile, &stage);
        layout->addWidget(editor);
        layout->addStretch();
        QObject::connect(editor, &AvatarEditor::profileEdited, editor,
                         [this](const PayeeProfile &p) { edited = p; });
    }

    AppButton *button(const QString &name)
    {
        return UiTest::findByAccessibleName<AppButton>(&stage, name);
    }
};
} // namespace

class TestAvatarEditor : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Writes into the shared temporary directory and stops the whole run if the file cannot be
    // opened or a write comes up short, so no test runs against a partial file.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("could not write a test file");
        return path;
    }

    // Picks `path` through the file picker the upload button opens.
    void pickThroughPicker(EditorStage &s, const QString &path)
    {
        QTest::mouseClick(s.button(QStringLiteral("上传头像")), Qt::LeftButton);
        QTRY_VERIFY(s.editor->filePicker() && s.editor->filePicker()->isVisible());
        // The spy is created before the file is chosen and accepted, so a read that finishes
        // during the accept is still counted.
        QSignalSpy finished(s.editor, &AvatarEditor::pickFinished);
        s.editor->filePicker()->selectFile(path);
        // The picker learns about its folder in the background; accept once it
        // has taken the file.
        QTRY_COMPARE(s.editor->filePicker()->selectedFiles(), QStringList{path});
        static_cast<QDialog *>(s.editor->filePicker())->accept();
        // Closing the picker may already run the events that finish a quick read.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Stays on for every test in this class; appsOwnMotionChoiceBeatsTheDesktop shows the
        // app's own setting wins over the desktop's.
        Animations::setReducedMotion(true);
    }
    // Runs after each test, so the forced scheme from shots never carries into a later test.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    void framingGeometry()
    {
        // What the loader makes of a 4000 × 3000 photograph.
        AvatarCropGeometry wide(QSizeF(1600, 1200));
        // Expected numbers fit a 300-point square frame: the shorter side 1200 maps to 300, giving
        // 0.25. The scaled width is 400, leaving 100 spare, so x is clamped to ±50. The scaled
        // height is exactly 300, so y is pinned to 0.
        QCOMPARE(wide.scale(), 0.25);
        QCOMPARE(wide.clamped(QPointF(500, 500)), QPointF(50, 0));
        QCOMPARE(wide.clamped(QPointF(-500, -500)), QPointF(-50, 0));
        // A centred square as wide as the shorter side: x = (1600 − 1200) / 2 = 200.
        QCOMPARE(wide.cropRect(), QRectF(200, 0, 1200, 1200));

        AvatarCropGeometry square(QSizeF(800, 800));
        square.dragChanged(QPointF(80, -60));
        // At zoom 1 an 800-point square fills the 300 frame exactly, so a drag has no room to move
        // it.
        QCOMPARE(square.offset(), QPointF(0, 0));
        square.setZoom(2.0);
        square.dragChanged(QPointF(400, -400));
        // At zoom 2 the scaled side is 600, leaving 300 spare, so each axis is clamped to ±150.
        QCOMPARE(square.offset(), QPointF(150, -150));
        square.dragEnded();
        QCOMPARE(square.dragOrigin(), QPointF(150, -150));
        // Lowering the zoom pulls the offset back at once.
        square.setZoom(1.5);
        // At zoom 1.5 the side is 450 and the limit is ±75, so (150, −150) is clamped straight
        // away and the drag origin follows.
        QCOMPARE(square.offset(), QPointF(75, -75));
        QCOMPARE(square.dragOrigin(), QPointF(75, -75));
        square.reset();
        QCOMPARE(square.zoom(), 1.0);
        QCOMPARE(square.offset(), QPointF());

        // A picture that does not decode counts as 300 × 300.
        AvatarCropGeometry unreadable{QSizeF()};
        // With an empty picture size the scale is 1, and the crop falls back to the frame's own
        // 300 × 300.
        QCOMPARE(unreadable.scale(), 1.0);
        QCOMPARE(unreadable.cropRect(), QRectF(0, 0, 300, 300));
    }

    void pickedPhotoBecomesSmallSquareAvatar()
    {
        PayeeProfile profile = someone();
        // A stored key is set first so the test can check that a new picture replaces it, rather
        // than the two living side by side.
        profile.avatarStorageKey = QStringLiteral("avatars/old.jpg");
        EditorStage s(profile);
        s.stage.showActive();
        const QString path =
            write(QStringLiteral("photo.jpg"), encoded(photo({4000, 3000}), "jpeg"));
        pickThroughPicker(s, path);
        QCOMPARE(s.editor->errorText(), QString());
        AvatarCropSheet *sheet = s.editor->cropSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // The 4000 × 3000 file arrives at 1600 × 1200, which is the size framingGeometry works
        // with.
        QCOMPARE(sheet->cropGeometry().pictureSize(), QSizeF(1600, 1200));
        QVERIFY(UiTest::findByAccessibleName(sheet, QStringLiteral("正方形头像取景框")));
        QVERIFY(UiTest::findByAccessibleName(sheet, QStringLiteral("头像缩放")));

        QSignalSpy finished(sheet, &AvatarCropSheet::cropFinished);
        QPointer<AvatarCropSheet> alive(sheet);
        QTest::mouseClick(
            UiTest::findByAccessibleName<AppButton>(sheet, QStringLiteral("使用头像")),
            Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // The sheet deletes itself after a successful crop; the QPointer turning null proves it.
        QTRY_VERIFY(!alive);

        QVERIFY(s.edited);
        QVERIFY(s.edited->avatarData);
        QVERIFY(!s.edited->avatarStorageKey);
        // The saved avatar must be a 256 × 256 JPEG of at most 64000 bytes, and the old storage
        // key must be gone.
        QVERIFY(s.edited->avatarData->size() <= 64000);
        QCOMPARE(pictureSize(*s.edited->avatarData), QSize(256, 256));
        QCOMPARE(s.editor->profile(), *s.edited);
        QVERIFY(s.button(QStringLiteral("移除"))->isVisible());
        auto *avatar = s.stage.findChild<MemberAvatar *>();
        QCOMPARE(avatar->shows(), MemberAvatar::Shows::picture);
    }

    void badPicksShowTheMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text named .png")
            << QStringLiteral("notes.png") << QByteArray("shopping list: milk, eggs\n");
        QTest::newRow("empty file") << QStringLiteral("empty.jpg") << QByteArray();
        QByteArray tooLarge = encoded(photo({300, 200}), "jpeg");
        // A real JPEG padded with 5 MiB of zero bytes, so only its size is over the limit.
        tooLarge.append(QByteArray(5 * 1024 * 1024, '\0'));
        QTest::newRow("over 5 MB") << QStringLiteral("huge.jpg") << tooLarge;
    }
    void badPicksShowTheMessage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        EditorStage s(someone());
        s.stage.showActive();
        pickThroughPicker(s, write(name, bytes));
        QCOMPARE(s.editor->errorText(), readError);
        QWidget *message = UiTest::findByAccessibleName(&s.stage, readError);
        QVERIFY(message && message->isVisible());
        QVERIFY(!s.editor->cropSheet());
        QVERIFY(!s.edited);
        // After a failure the editor must be idle again, with the upload button showing its normal
        // label rather than a busy state.
        QVERIFY(!s.editor->isBusy());
        QCOMPARE(s.button(QStringLiteral("上传头像"))->text(), QStringLiteral("上传头像"));

        // A good pick afterwards clears the message.
        pickThroughPicker(s, write(QStringLiteral("ok.png"), encoded(photo({300, 200}), "png")));
        QCOMPARE(s.editor->errorText(), QString());
        QVERIFY(s.editor->cropSheet());
        s.editor->cropSheet()->reject();
    }

    void fiftyMegapixelPhotoStillFrames()
    {
        EditorStage s(someone());
        s.stage.showActive();
        // 8660 × 5774 is roughly fifty megapixels; the size check keeps the file under the pick
        // limit so the test covers the decoded size, not the file size.
        const QByteArray bytes = encoded(photo({8660, 5774}), "jpeg");
        QVERIFY(bytes.size() <= 5 * 1024 * 1024);
        pickThroughPicker(s, write(QStringLiteral("fifty.jpg"), bytes));
        QVERIFY(s.editor->cropSheet());
        // Scaled so the longer side is 1600: 5774 × 1600 / 8660 ≈ 1066.8, rounded to 1067.
        QCOMPARE(s.editor->cropSheet()->cropGeometry().pictureSize(), QSizeF(1600, 1067));
        s.editor->cropSheet()->reject();
    }

    void cancelledPickerChangesNothing()
    {
        EditorStage s(someone());
        s.stage.showActive();
        QTest::mouseClick(s.button(QStringLiteral("上传头像")), Qt::LeftButton);
        QTRY_VERIFY(s.editor->filePicker() && s.editor->filePicker()->isVisible());
        s.editor->filePicker()->reject();
        // The editor drops its picker after a cancel, so filePicker() returns null again.
        QTRY_VERIFY(!s.editor->filePicker());
        QVERIFY(!s.editor->isBusy());
        QCOMPARE(s.editor->errorText(), QString());
        QVERIFY(!s.edited);
    }

    // Every mix of bytes and key should end with no avatar: the remove button hidden and the
    // avatar back to initials.
    void removeClearsBytesAndKey_data()
    {
        QTest::addColumn<bool>("withBytes");
        QTest::addColumn<bool>("withKey");
        QTest::newRow("storage key only") << false << true;
        QTest::newRow("bytes only") << true << false;
        QTest::newRow("both") << true << true;
    }
    void removeClearsBytesAndKey()
    {
        QFETCH(bool, withBytes);
        QFETCH(bool, withKey);
        PayeeProfile profile = someone();
        if (withBytes)
            profile.avatarData = encoded(photo({64, 64}), "jpeg");
        if (withKey)
            profile.avatarStorageKey = QStringLiteral("avatars/mei.jpg");
        EditorStage s(profile);
        s.stage.showActive();
        AppButton *remove = s.button(QStringLiteral("移除"));
        QVERIFY(remove && remove->isVisible());
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(s.edited);
        QVERIFY(!s.edited->avatarData);
        QVERIFY(!s.edited->avatarStorageKey);
        QVERIFY(!remove->isVisible());
        QCOMPARE(s.stage.findChild<MemberAvatar *>()->shows(), MemberAvatar::Shows::initial);
    }

    void samePickTwiceFramesTwice()
    {
        EditorStage s(someone());
        s.stage.showActive();
        const QString path = write(QStringLiteral("twice.png"), encoded(photo({400, 300}), "png"));
        pickThroughPicker(s, path);
        QPointer<AvatarCropSheet> first = s.editor->cropSheet();
        QVERIFY(first);
        const QString firstID = first->objectName();
        first->reject();
        QTRY_VERIFY(!first);
        pickThroughPicker(s, path);
        QVERIFY(s.editor->cropSheet());
        // A differing objectName shows that a second pick of the same file builds a new sheet
        // instead of reusing the old one.
        QVERIFY(s.editor->cropSheet()->objectName() != firstID);
        s.editor->cropSheet()->reject();
    }

    void dragZoomAndReset()
    {
        // Sheets delete themselves when they close.
        QPointer<AvatarCropSheet> owned =
            new AvatarCropSheet(encoded(photo({1600, 1200}), "jpeg"), [](QByteArray) {});
        AvatarCropSheet &sheet = *owned;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QWidget *viewport =
            UiTest::findByAccessibleName(&sheet, QStringLiteral("正方形头像取景框"));
        QVERIFY(viewport);
        QCOMPARE(viewport->size(), QSize(300, 300));

        // Under ten points nothing moves; then the picture follows, up to its limit.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 150));
        // 6 points is under the ten-point threshold, so the offset stays at zero.
        QTest::mouseMove(viewport, QPoint(156, 150));
        QCOMPARE(sheet.cropGeometry().offset(), QPointF());
        QTest::mouseMove(viewport, QPoint(180, 170));
        // Moved by (30, 20), but this picture has no vertical slack at zoom 1, so y is clamped to
        // 0.
        QCOMPARE(sheet.cropGeometry().offset(), QPointF(30, 0));
        QTest::mouseMove(viewport, QPoint(290, 150));
        // A 140-point move is clamped to the ±50 horizontal limit from framingGeometry.
        QCOMPARE(sheet.cropGeometry().offset(), QPointF(50, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(290, 150));
        QCOMPARE(sheet.cropGeometry().dragOrigin(), QPointF(50, 0));

        auto *slider = UiTest::findByAccessibleName<QSlider>(&sheet, QStringLiteral("头像缩放"));
        QVERIFY(slider);
        slider->setValue(slider->maximum());
        // The slider's maximum gives zoom 3 and leaves the offset unchanged, since more zoom only
        // widens the limits.
        QCOMPARE(sheet.cropGeometry().zoom(), 3.0);
        QCOMPARE(sheet.cropGeometry().offset(), QPointF(50, 0));
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 150));
        QTest::mouseMove(viewport, QPoint(100, 100));
        QTest::mouseMove(viewport, QPoint(50, 50));
        // At zoom 3 the scaled picture is 1200 × 900, so the limits are ±450 and ±300; a (−100,
        // −100) drag from the origin (50, 0) lands at (−50, −100) without clamping.
        QCOMPARE(sheet.cropGeometry().offset(), QPointF(-50, -100));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(50, 50));

        QTest::mouseClick(UiTest::findByAccessibleName<TextLink>(&sheet, QStringLiteral("重置")),
                          Qt::LeftButton);
        QCOMPARE(sheet.cropGeometry().zoom(), 1.0);
        QCOMPARE(sheet.cropGeometry().offset(), QPointF());
        QCOMPARE(sheet.cropGeometry().dragOrigin(), QPointF());
        // Reset puts the slider back to its minimum as well, so the control and the geometry stay
        // in step.
        QCOMPARE(slider->value(), slider->minimum());

        // Escape cancels.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QTRY_VERIFY(!owned);
    }

    void failedCropKeepsTheSheetOpen()
    {
        bool saved = false;
        // The bytes are not an image, so cropping must fail. The callback records whether the
        // sheet ever handed anything back.
        QPointer<AvatarCropSheet> owned = new AvatarCropSheet(QByteArray("not a picture at all"),
                                                              [&](QByteArray) { saved = true; });
        AvatarCropSheet &sheet = *owned;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QSignalSpy finished(&sheet, &AvatarCropSheet::cropFinished);
        QTest::mouseClick(
            UiTest::findByAccessibleName<AppButton>(&sheet, QStringLiteral("使用头像")),
            Qt::LeftButton);
        // cropFinished fires even when the crop fails, so waiting for it tells when the failure
        // has been handled.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(sheet.errorText(), QStringLiteral("无法裁剪图片，请重试。"));
        QVERIFY(sheet.isVisible());
        QVERIFY(!sheet.isBusy());
        QVERIFY(!saved);
        QWidget *message =
            UiTest::findByAccessibleName(&sheet, QStringLiteral("无法裁剪图片，请重试。"));
        QVERIFY(message && message->isVisible());
        sheet.reject();
        QTRY_VERIFY(!owned);
    }

    void shots_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }
    void shots()
    {
        UI_TEST_SHOTS_ONLY();
        QFETCH(int, scheme);
        // The scheme goes through the data table as an int and is cast back to Scheme here.
        Appearance::setOverride(Scheme(scheme));
        const QString suffix = Scheme(scheme) == Scheme::dark ? "dark" : "light";

        PayeeProfile profile = someone();
        profile.avatarStorageKey = QStringLiteral("avatars/mei.jpg");
        EditorStage s(profile);
        s.stage.showActive();
        // Picking bytes that are not a picture puts the editor in its error state for the first
        // shot.
        pickThroughPicker(s, write(QStringLiteral("bad.png"), QByteArray("nope")));
        UiTest::saveShot(UiTest::grab(&s.stage), QStringLiteral("avatar-editor-") + suffix);

        auto *sheet = new AvatarCropSheet(encoded(photo({1600, 1200}), "jpeg"), [](QByteArray) {});
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        auto *slider = UiTest::findByAccessibleName<QSlider>(sheet, QStringLiteral("头像缩放"));
        slider->setValue(150);
        UiTest::saveShot(UiTest::grab(sheet), QStringLiteral("avatar-crop-sheet-") + suffix);
        sheet->close();
    }
};

QTEST_MAIN(TestAvatarEditor)
#include "tst_AvatarEditor.moc"
