/*
 * Tests how a member avatar chooses between a picture, an initial letter and a symbol, when it
 * asks an installed file source for a stored picture, and how failed or late answers are handled.
 * FakeFiles plays that source: it records each ask, sleeps for a delay set per key, and then
 * answers from its map. AvatarStage installs that source on the stage, or installs none for guest
 * mode, and places a 64-pixel avatar at (20, 20) inside a holder. The avatar's centre pixel
 * therefore reads the picture, and colour checks allow a tolerance because the pictures are JPEG.
 */
#include "ui/AvatarFileSource.h"
#include "ui/MemberAvatar.h"
#include "ui/UiTestSupport.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTimer>

using Scheme = Appearance::Scheme;
using namespace std::chrono_literals;

namespace {
// Encodes a solid colour as JPEG bytes. Because the encoding is lossy, pixel checks compare
// colours within a tolerance rather than exactly.
QByteArray jpegOf(const QColor &colour, QSize size = {120, 80})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

// The last name defaults to "Chan", so a display name has two parts unless a test passes another.
PayeeProfile person(const QString &first, const QString &last = QStringLiteral("Chan"))
{
    PayeeProfile profile;
    profile.firstName = first;
    profile.lastName = last;
    return profile;
}

// Files by storage key, each answered after its own delay; records every ask.
class FakeFiles : public AvatarFileSource {
public:
    QHash<QString, QByteArray> files;
    QHash<QString, std::chrono::milliseconds> delays;
    QStringList asked;
    // Asks answered so far.
    int answered = 0;

    // The ask is recorded before the sleep, so it is counted even if no answer is ever used. A key
    // with no delay set answers after 1 ms, and a key missing from files answers nullopt, which
    // the tests treat as a failed fetch.
    QCoro::Task<std::optional<QByteArray>> fileData(QString storageKey) override
    {
        asked.append(storageKey);
        co_await QCoro::sleepFor(delays.value(storageKey, 1ms));
        ++answered;
        if (!files.contains(storageKey))
            co_return std::nullopt;
        co_return files.value(storageKey);
    }
};

struct AvatarStage {
    UiTest::Stage stage;
    std::shared_ptr<FakeFiles> files;
    MemberAvatar *avatar = nullptr;

    // With withSource false, no source is installed; the tests use this for guest mode, where
    // nothing can be fetched.
    explicit AvatarStage(const PayeeProfile &profile, bool withSource = true)
    {
        if (withSource) {
            files = std::make_shared<FakeFiles>();
            // The test keeps its own pointer to the source, so it can fill files and delays after
            // the avatar exists. Each answer is looked up only when its sleep ends.
            AvatarFileSource::install(&stage, files);
        }
        auto *holder = new QWidget(&stage);
        avatar = new MemberAvatar(profile, 64, holder);
        avatar->move(20, 20);
        holder->resize(120, 110);
    }

    // Point (32, 32) is the centre of the 64-pixel avatar.
    QColor centre() { return UiTest::pixelOf(avatar, QPoint(32, 32)); }
};
} // namespace

class TestMemberAvatar : public QObject {
    Q_OBJECT

private slots:
    // Clears the scheme override after every test, so the light or dark choice made in shots does
    // not carry into later tests.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    void ownPictureShowsWithoutBackend()
    {
        PayeeProfile profile = person(QStringLiteral("Mei"));
        profile.avatarData = jpegOf(Qt::darkGreen);
        profile.avatarStorageKey = QStringLiteral("avatars/mei.jpg");
        // No source is installed, so the picture can only come from the profile's own bytes.
        AvatarStage s(profile, false);
        s.stage.showActive();
        QCOMPARE(s.avatar->shows(), MemberAvatar::Shows::picture);
        QVERIFY(UiTest::near(s.centre(), QColor(Qt::darkGreen), 8));
    }

    void placeholderLetterOrSymbol_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<int>("shows");
        QTest::addColumn<QString>("initial");
        QTest::newRow("plain") << "Tai Man" << int(MemberAvatar::Shows::initial) << "T";
        // The initial is the first character as it stands, with no trimming. A leading space
        // therefore gives " ", and only a name that is wholly blank gives the symbol.
        QTest::newRow("leading spaces give a blank initial")
            << "  Ann" << int(MemberAvatar::Shows::initial) << " ";
        QTest::newRow("lower-case accented letter")
            << QStringLiteral("élodie") << int(MemberAvatar::Shows::initial) << QStringLiteral("É");
        // This is an e followed by a combining acute accent. The initial keeps both code points
        // and upper-cases only the base letter.
        QTest::newRow("decomposed accent stays with its letter")
            << QStringLiteral("e\u0301mile") << int(MemberAvatar::Shows::initial)
            << QStringLiteral("E\u0301");
        QTest::newRow("empty") << "" << int(MemberAvatar::Shows::symbol) << "";
        QTest::newRow("spaces and tabs") << " \t  " << int(MemberAvatar::Shows::symbol) << "";
    }
    void placeholderLetterOrSymbol()
    {
        QFETCH(QString, firstName);
        QFETCH(int, shows);
        QFETCH(QString, initial);
        PayeeProfile profile = person(firstName);
        // Bytes that are no picture count as none.
        profile.avatarData = QByteArray("definitely not an image");
        AvatarStage s(profile, false);
        s.stage.showActive();
        QCOMPARE(int(s.avatar->shows()), shows);
        QCOMPARE(s.avatar->initial(), initial);
        // The corner of the placeholder square is the selected surface.
        QVERIFY(
            UiTest::near(UiTest::pixelOf(s.avatar, QPoint(32, 6)), Palette::selectedSurface(), 6));
    }

    void accessibleNameIsTheDisplayName()
    {
        // From "mEMBER" and "one" the name is told as "Member One": each part gets a leading
        // capital and lower-case after it, followed by a fixed suffix.
        AvatarStage s(person(QStringLiteral("mEMBER"), QStringLiteral("one")), false);
        QVERIFY(UiTest::findByAccessibleName(&s.stage, QStringLiteral("Member One 的头像")));
        QCOMPARE(QAccessible::queryAccessibleInterface(s.avatar)->role(), QAccessible::Graphic);
    }

    void guestModeNeverFetches()
    {
        PayeeProfile profile = person(QStringLiteral("Kai"));
        profile.avatarStorageKey = QStringLiteral("avatars/kai.jpg");
        AvatarStage s(profile, false);
        s.stage.showActive();
        // Whatever the showing scheduled has run.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(s.avatar->shows(), MemberAvatar::Shows::initial);
        // An empty remoteData means no answer ever arrived from a fetch.
        QVERIFY(!s.avatar->remoteData());
    }

    void fetchesTheStoredPicture()
    {
        PayeeProfile profile = person(QStringLiteral("Kai"));
        profile.avatarStorageKey = QStringLiteral("avatars/kai.jpg");
        AvatarStage s(profile);
        s.files->files.insert(QStringLiteral("avatars/kai.jpg"), jpegOf(Qt::darkBlue));
        s.stage.showActive();
        // QTRY is needed because the answer arrives only after FakeFiles' 1 ms sleep.
        QTRY_COMPARE(s.avatar->shows(), MemberAvatar::Shows::picture);
        QVERIFY(UiTest::near(s.centre(), QColor(Qt::darkBlue), 8));
        QCOMPARE(s.files->asked, QStringList{QStringLiteral("avatars/kai.jpg")});

        // New bytes of its own are shown straight away and fetch nothing.
        profile.avatarData = jpegOf(Qt::darkRed);
        // The profile now has its own bytes, which replace the fetched picture at once without
        // waiting.
        s.avatar->setProfile(profile);
        QVERIFY(UiTest::near(s.centre(), QColor(Qt::darkRed), 8));
        QVERIFY(TestSupport::waitForPostedWork());
        // There is still only the first ask, so the new bytes started no fetch.
        QCOMPARE(s.files->asked.size(), 1);
    }

    void ownBytesMeanNoFetch()
    {
        PayeeProfile profile = person(QStringLiteral("Kai"));
        profile.avatarStorageKey = QStringLiteral("avatars/kai.jpg");
        profile.avatarData = jpegOf(Qt::darkRed);
        AvatarStage s(profile);
        s.stage.showActive();
        QVERIFY(TestSupport::waitForPostedWork());
        // The profile has its own bytes, so even with a source and a storage key there was no ask.
        QVERIFY(s.files->asked.isEmpty());
    }

    void badDownloadsLeaveThePlaceholder_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("bytes");
        // There are three failures: a body that is not an image, a JPEG cut to its first 40 bytes,
        // and a key that is absent, so the source answers nullopt.
        QTest::newRow("not an image") << true << QByteArray("<html>502 Bad Gateway</html>");
        QTest::newRow("cut-off JPEG") << true << jpegOf(Qt::darkBlue).left(40);
        QTest::newRow("fetch failed") << false << QByteArray();
    }
    void badDownloadsLeaveThePlaceholder()
    {
        QFETCH(bool, stored);
        QFETCH(QByteArray, bytes);
        PayeeProfile profile = person(QStringLiteral("Kai"));
        profile.avatarStorageKey = QStringLiteral("avatars/kai.jpg");
        AvatarStage s(profile);
        if (stored)
            s.files->files.insert(QStringLiteral("avatars/kai.jpg"), bytes);
        // fetchFinished comes once in each case. Waiting for it, then checking, shows that the
        // placeholder was kept after the answer arrived, not merely before it.
        QSignalSpy finished(s.avatar, &MemberAvatar::fetchFinished);
        s.stage.showActive();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(s.avatar->shows(), MemberAvatar::Shows::initial);
        QCOMPARE(s.avatar->initial(), QStringLiteral("K"));
    }

    void newKeyClearsAtOnceAndFetchesAgain()
    {
        PayeeProfile profile = person(QStringLiteral("Kai"));
        profile.avatarStorageKey = QStringLiteral("a");
        AvatarStage s(profile);
        s.files->files.insert(QStringLiteral("a"), jpegOf(Qt::darkBlue));
        s.files->files.insert(QStringLiteral("b"), jpegOf(Qt::darkYellow));
        // Key "b" answers only after 50 ms, so the check just below runs before its picture
        // arrives.
        s.files->delays.insert(QStringLiteral("b"), 50ms);
        s.stage.showActive();
        QTRY_COMPARE(s.avatar->shows(), MemberAvatar::Shows::picture);

        profile.avatarStorageKey = QStringLiteral("b");
        s.avatar->setProfile(profile);
        // The previous person's picture is gone before the new one arrives.
        QCOMPARE(s.avatar->shows(), MemberAvatar::Shows::initial);
        QTRY_COMPARE(s.avatar->shows(), MemberAvatar::Shows::picture);
        QVERIFY(UiTest::near(s.centre(), QColor(Qt::darkYellow), 10));

        // With no key at all, the avatar goes back to the initial at once.
        profile.avatarStorageKey.reset();
        s.avatar->setProfile(profile);
        QCOMPARE(s.avatar->shows(), MemberAvatar::Shows::initial);
    }

    void lateAnswerForAnEarlierKeyIsDropped()
    {
        PayeeProfile profile = person(QStringLiteral("Kai"));
        profile.avatarStorageKey = QStringLiteral("slow");
        AvatarStage s(profile);
        s.files->files.insert(QStringLiteral("slow"), jpegOf(Qt::darkBlue));
        s.files->files.insert(QStringLiteral("fast"), jpegOf(Qt::darkYellow));
        // The slow key takes 120 ms and the fast key 1 ms, so the answer for the later key lands
        // first.
        s.files->delays.insert(QStringLiteral("slow"), 120ms);
        s.stage.showActive();
        profile.avatarStorageKey = QStringLiteral("fast");
        s.avatar->setProfile(profile);
        QTRY_COMPARE(s.avatar->shows(), MemberAvatar::Shows::picture);
        // The slow answer has come too, and changed nothing.
        QTRY_COMPARE(s.files->answered, 2);
        QCOMPARE(s.avatar->remoteData(), std::optional(jpegOf(Qt::darkYellow)));
    }

    void avatarDiesWhileFetching()
    {
        PayeeProfile profile = person(QStringLiteral("Kai"));
        profile.avatarStorageKey = QStringLiteral("slow");
        AvatarStage s(profile);
        s.files->files.insert(QStringLiteral("slow"), jpegOf(Qt::darkBlue));
        s.files->delays.insert(QStringLiteral("slow"), 30ms);
        s.stage.showActive();
        // The avatar is deleted while its fetch sleeps for 30 ms.
        delete s.avatar;
        // The answer comes to no avatar.
        QTRY_COMPARE(s.files->answered, 1);
        // Still only one ask, so the deletion and the late answer started no second fetch.
        QCOMPARE(s.files->asked.size(), 1);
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
        // The scheme comes from the data row, and cleanup removes this override afterwards.
        Appearance::setOverride(Scheme(scheme));
        UiTest::Stage stage;
        stage.resize(360, 104);
        auto *row = new QHBoxLayout(&stage);
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(16);
        PayeeProfile pictured = person(QStringLiteral("Mei"));
        // A blue disc on an orange field gives the picture avatar visible content beyond a flat
        // colour.
        QImage face(200, 120, QImage::Format_RGB32);
        face.fill(QColor(210, 120, 80));
        {
            QPainter painter(&face);
            painter.setBrush(QColor(60, 90, 160));
            painter.drawEllipse(QPoint(100, 60), 40, 40);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(face);
        pictured.avatarData = bytes;
        // The row shows a picture, a lower-case name, an empty name (the symbol), and then the 56
        // and 36 pixel sizes.
        row->addWidget(new MemberAvatar(pictured, 64, &stage), 0, Qt::AlignVCenter);
        row->addWidget(new MemberAvatar(person(QStringLiteral("tai man")), 64, &stage), 0,
                       Qt::AlignVCenter);
        row->addWidget(new MemberAvatar(person(QString()), 64, &stage), 0, Qt::AlignVCenter);
        row->addWidget(new MemberAvatar(person(QStringLiteral("Ann")), 56, &stage), 0,
                       Qt::AlignVCenter);
        row->addWidget(new MemberAvatar(person(QStringLiteral("Lok")), 36, &stage), 0,
                       Qt::AlignVCenter);
        row->addStretch();
        stage.showActive();
        // One file is saved for each scheme, named by the scheme's suffix.
        UiTest::saveShot(UiTest::grab(&stage),
                         QStringLiteral("member-avatar-%1")
                             .arg(Scheme(scheme) == Scheme::dark ? "dark" : "light"));
    }

    // A list delegate draws the avatar on its own painter: the pixels are
    // those of the widget rendered at the same place, on whole pixels or not.
    void paintedOnAListPainterMatchesTheRenderedWidget_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("letter") << "Mei" << false << QPointF(10, 12);
        // The half-pixel origins check that paintAvatar places its drawing as render does when the
        // position is not on whole pixels.
        QTest::newRow("symbol, between pixels") << "" << false << QPointF(10, 12.5);
        QTest::newRow("picture, between pixels") << "Mei" << true << QPointF(10.5, 12.5);
    }
    void paintedOnAListPainterMatchesTheRenderedWidget()
    {
        QFETCH(QString, firstName);
        QFETCH(bool, picture);
        QFETCH(QPointF, origin);
        PayeeProfile profile = person(firstName);
        if (picture)
            profile.avatarData = jpegOf(Qt::darkGreen);
        // This avatar is never shown; it is only rendered and painted onto white canvases.
        MemberAvatar avatar(profile, 32);
        const auto canvas = [] {
            QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            return image;
        };
        QImage rendered = canvas();
        {
            QPainter painter(&rendered);
            painter.translate(origin);
            // The flags exclude the background, so only the avatar's own painting lands on the
            // canvas.
            avatar.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        QImage painted = canvas();
        {
            QPainter painter(&painted);
            avatar.paintAvatar(painter, origin);
        }
        // The two images must be equal pixel for pixel, not merely within a tolerance.
        QCOMPARE(painted, rendered);
        // This guards against a false pass in which both ways drew nothing.
        QVERIFY(painted != canvas());
    }
};

QTEST_MAIN(TestMemberAvatar)
#include "tst_MemberAvatar.moc"
