/*
 * Tests how member avatars are fetched through a signed-in CloudAPI against a FakeBackend on
 * loopback, with CloudAvatarFiles serving as the avatar file source. Each test starts with an
 * empty data directory, a new backend with three users and two stored files, and a client logged
 * in as alice. A test then installs the source on a widget and shows MemberAvatar widgets, or
 * paints RowPictures into a list. It checks what they show and counts GET requests to v1/files for
 * each key. Other tests cover a body that is no picture, a failed request, retrying a refused row
 * picture, and running with no client.
 */
#include "cloud/CloudAPI.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"
#include "ui/CloudAvatarFiles.h"
#include "ui/MemberAvatar.h"
#include "ui/RowPainting.h"
#include "ui/SheetDialog.h"
#include "ui/UiTestSupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
QByteArray jpegOf(const QColor &colour)
{
    // A flat 96 × 96 fill, so any sampled pixel of the scaled avatar should be the one colour.
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

const QString bobKey = QStringLiteral("avatars/bob.jpg");
const QString carolKey = QStringLiteral("avatars/carol.jpg");
} // namespace

// Avatars fetched from a real loopback backend through the signed-in client
// and its file cache.
class TestCloudAvatar : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<FakeBackend> m_backend;
    std::shared_ptr<CloudAPI> m_api;

    PayeeProfile member(const QString &username) const
    {
        // Profiles come from the client's loaded baseline, so a user added later is only found
        // after the workspace is loaded again.
        for (const PayeeProfile &profile : m_api->baseline()->members) {
            if (profile.username == username)
                return profile;
        }
        qFatal("no such member");
        return {};
    }

    int downloads(const QString &key) const
    {
        int count = 0;
        // Only requests whose key query item matches are counted, so downloads of other users'
        // avatars do not affect the count.
        for (const RecordedRequest &request :
             m_backend->requests(QStringLiteral("GET"), QStringLiteral("v1/files"))) {
            if (request.queryItem(QStringLiteral("key")) == key)
                ++count;
        }
        return count;
    }

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        // A fresh file cache for every test.
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        // Pointing XDG_DATA_HOME at the freshly emptied directory gives the file cache no stored
        // avatars at the start of each test.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_backend = std::make_unique<FakeBackend>();
        const auto alice =
            m_backend->addUser(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
        m_backend->addUser(QStringLiteral("bob"), QStringLiteral("pw-bob-1"),
                           {{QStringLiteral("avatarStorageKey"), bobKey}});
        m_backend->addUser(QStringLiteral("carol"), QStringLiteral("pw-carol-1"),
                           {{QStringLiteral("avatarStorageKey"), carolKey}});
        m_backend->putFile(bobKey, jpegOf(Qt::darkGreen));
        // Carol's key is served successfully, but the body is an HTML error page rather than a
        // picture.
        m_backend->putFile(carolKey, QByteArray("<html><body>502 Bad Gateway</body></html>"));
        m_api = CloudAPI::create(m_backend->baseURL());
        // Login needs a captcha id from the backend together with the fixed answer the fake
        // backend accepts.
        const auto challenge = TestSupport::await(m_api->captcha());
        QVERIFY(challenge);
        const auto envelope =
            TestSupport::await(m_api->login(alice.username, QStringLiteral("pw-alice-1"),
                                            challenge->id, FakeBackend::captchaAnswer()));
        QVERIFY(envelope);
    }

    void cleanup()
    {
        // The client is dropped before the backend it was created against.
        m_api.reset();
        m_backend.reset();
    }

    void fetchesOnceThenFromTheCache()
    {
        UiTest::Stage stage;
        AvatarFileSource::install(&stage, std::make_shared<CloudAvatarFiles>(m_api));
        auto *first = new MemberAvatar(member(QStringLiteral("bob")), 56, &stage);
        stage.showActive();
        QTRY_COMPARE(first->shows(), MemberAvatar::Shows::picture);
        // The centre of a 56-pixel avatar is (28, 28). The tolerance of 8 per channel allows for
        // JPEG error.
        QVERIFY(UiTest::near(UiTest::pixelOf(first, QPoint(28, 28)), QColor(Qt::darkGreen), 8));

        auto *second = new MemberAvatar(member(QStringLiteral("bob")), 36, &stage);
        second->move(80, 0);
        second->show();
        QTRY_COMPARE(second->shows(), MemberAvatar::Shows::picture);
        // The second avatar, at a different size, shows the picture without a second request to
        // the backend.
        QCOMPARE(downloads(bobKey), 1);
    }

    void avatarsOutsideTheInstallingWidgetStillFetch_data()
    {
        QTest::addColumn<bool>("inSheet");
        QTest::newRow("in a sheet over the window") << true;
        QTest::newRow("painted into a list's rows") << false;
    }

    // The workspace view installs the source on itself; a sheet over its
    // window and the pictures painted into list rows find it too.
    void avatarsOutsideTheInstallingWidgetStillFetch()
    {
        QFETCH(bool, inSheet);
        UiTest::Stage stage;
        stage.resize(600, 400);
        auto *layout = new QVBoxLayout(&stage);
        auto *workspace = new QWidget;
        auto *workspaceLayout = new QVBoxLayout(workspace);
        auto *list = new QListView;
        workspaceLayout->addWidget(list);
        layout->addWidget(workspace);
        // The source is installed on the workspace widget only, not on the stage that the sheet
        // belongs to.
        AvatarFileSource::install(workspace, std::make_shared<CloudAvatarFiles>(m_api));
        stage.showActive();
        const PayeeProfile bob = member(QStringLiteral("bob"));
        if (inSheet) {
            auto *sheet = new SheetDialog(&stage);
            sheet->setFixedSize(300, 200);
            auto *avatar = new MemberAvatar(bob, 56, sheet);
            sheet->open();
            QTRY_COMPARE(avatar->shows(), MemberAvatar::Shows::picture);
            sheet->reject();
        } else {
            const auto centre = [&] {
                return RowPictures::shared()
                    .avatar(bob, 56, 1.0, list)
                    .toImage()
                    .pixelColor(28, 28);
            };
            // QTRY_VERIFY keeps repainting the row picture until the fetched avatar appears, since
            // the first call cannot already have it.
            QTRY_VERIFY(UiTest::near(centre(), QColor(Qt::darkGreen), 8));
        }
        QCOMPARE(downloads(bobKey), 1);
    }

    void downloadThatIsNoPictureShowsThePlaceholder()
    {
        UiTest::Stage stage;
        AvatarFileSource::install(&stage, std::make_shared<CloudAvatarFiles>(m_api));
        auto *avatar = new MemberAvatar(member(QStringLiteral("carol")), 56, &stage);
        QSignalSpy finished(avatar, &MemberAvatar::fetchFinished);
        stage.showActive();
        QTRY_COMPARE(finished.size(), 1);
        // The download itself succeeded, so remote data is present, yet the avatar falls back to
        // the initial placeholder because the bytes do not decode.
        QVERIFY(avatar->remoteData());
        QCOMPARE(avatar->shows(), MemberAvatar::Shows::initial);
    }

    void failedDownloadShowsThePlaceholder()
    {
        m_backend->fail(QStringLiteral("GET"), QStringLiteral("v1/files"), FakeReply{500, "{}"});
        UiTest::Stage stage;
        AvatarFileSource::install(&stage, std::make_shared<CloudAvatarFiles>(m_api));
        auto *avatar = new MemberAvatar(member(QStringLiteral("bob")), 56, &stage);
        QSignalSpy finished(avatar, &MemberAvatar::fetchFinished);
        stage.showActive();
        QTRY_COMPARE(finished.size(), 1);
        // Unlike the undecodable case, a 500 reply leaves no remote data at all.
        QVERIFY(!avatar->remoteData());
        QCOMPARE(avatar->shows(), MemberAvatar::Shows::initial);
    }

    // A picture refused for painted rows is asked for again once the rows
    // are told to (after a refresh of the workspace), and then shows.
    void refusedRowPictureIsAskedForAgain()
    {
        UiTest::Stage stage;
        stage.resize(300, 200);
        auto *layout = new QVBoxLayout(&stage);
        auto *list = new QListView;
        layout->addWidget(list);
        AvatarFileSource::install(&stage, std::make_shared<CloudAvatarFiles>(m_api));
        stage.showActive();
        // A member and key of its own: the pictures painted rows keep are
        // kept for the application.
        const QString key = QStringLiteral("avatars/") + QUuid::createUuid().toString();
        m_backend->addUser(QStringLiteral("dave"), QStringLiteral("pw-dave-1"),
                           {{QStringLiteral("avatarStorageKey"), key}});
        m_backend->putFile(key, jpegOf(Qt::darkGreen));
        // Reloading the workspace brings dave into the baseline that member() searches.
        QVERIFY(TestSupport::await(m_api->loadWorkspace()));
        const PayeeProfile dave = member(QStringLiteral("dave"));
        const auto centre = [&] {
            return RowPictures::shared().avatar(dave, 56, 1.0, list).toImage().pixelColor(28, 28);
        };
        m_backend->fail(QStringLiteral("GET"), QStringLiteral("v1/files"), FakeReply{500, "{}"},
                        -1);
        // While the injected failure is active the first paint cannot show the picture, and it
        // triggers exactly one request.
        QVERIFY(!UiTest::near(centre(), QColor(Qt::darkGreen), 8));
        QTRY_COMPARE(downloads(key), 1);
        m_backend->clearInjections();
        // Refused, it is not asked for again by painting alone.
        QVERIFY(!UiTest::near(centre(), QColor(Qt::darkGreen), 8));
        QTRY_VERIFY([&] {
            // Asking again for refused pictures lets the next paint fetch again. Polling repeats
            // until the picture shows, after exactly one more request.
            RowPictures::shared().askAgainForRefused();
            return UiTest::near(centre(), QColor(Qt::darkGreen), 8);
        }());
        QCOMPARE(downloads(key), 2);
    }

    void noClientMeansThePlaceholder()
    {
        // Guest mode: the window installs no client.
        UiTest::Stage stage;
        auto *avatar = new MemberAvatar(member(QStringLiteral("bob")), 56, &stage);
        stage.showActive();
        // Whatever the showing scheduled has run.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(avatar->shows(), MemberAvatar::Shows::initial);
        QCOMPARE(downloads(bobKey), 0);
    }

    void droppedClientFetchesNothing()
    {
        UiTest::Stage stage;
        AvatarFileSource::install(&stage, std::make_shared<CloudAvatarFiles>(m_api));
        const PayeeProfile bob = member(QStringLiteral("bob"));
        // The test's own reference to the client is released after the source is installed, and
        // the avatar is expected to finish without any request reaching the backend.
        m_api.reset();
        auto *avatar = new MemberAvatar(bob, 56, &stage);
        QSignalSpy finished(avatar, &MemberAvatar::fetchFinished);
        stage.showActive();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(avatar->shows(), MemberAvatar::Shows::initial);
        QCOMPARE(downloads(bobKey), 0);
    }
};

QTEST_MAIN(TestCloudAvatar)
#include "tst_CloudAvatar.moc"
