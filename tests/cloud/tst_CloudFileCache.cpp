/*
 * Tests the on-disk store behind CloudFileCache, which keeps one file per key in a folder under
 * XDG_DATA_HOME. Each file is named by the lowercase hex SHA-256 of the key's UTF-8 bytes. A
 * missing entry reads as an empty optional, a rewrite leaves exactly one owner-only file, and
 * writes to one key land in the order they were issued. Every test first points XDG_DATA_HOME at
 * the temporary home and deletes the cache folder, so no test sees another's entries. Single reads
 * and writes are asynchronous tasks awaited through TestSupport::await, while BatchReader and
 * readNow are called directly and compared with each other.
 */
#include "cloud/CloudFileCache.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCloudFileCache : public QObject {
    Q_OBJECT

private:
    // Temporary directory whose path is used as XDG_DATA_HOME; it lives as long as the test
    // object, so every test shares it.
    QTemporaryDir m_home;
    // Where the cache folder is expected to be, set once in initTestCase and used by the path and
    // permission checks.
    QString m_folder;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_folder = m_home.path() + u"/VestranoFiles"_s;
        // Confirms the folder follows XDG_DATA_HOME, which lets every later check build paths from
        // m_folder.
        QCOMPARE(CloudFileCache::folderPath(), m_folder);
    }

    void init()
    {
        // Restored before each test because some tests point the variable at a plain file; a later
        // test would otherwise inherit the unusable folder.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        // Each test starts with no cache folder, so the first write also has to create it.
        QDir(m_folder).removeRecursively();
    }

    void namesFilesBySHA256OfTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("backend key") << u"files/ABC/1"_s;
        QTest::newRow("local key") << u"local://6F1A/2B"_s;
        // An empty key must still map to a file and round-trip its bytes.
        QTest::newRow("empty key") << QString();
        // A non-ASCII key shows that the name comes from the key's UTF-8 bytes, since the expected
        // name below hashes exactly those.
        QTest::newRow("non-ASCII key") << u"附件/收据.pdf"_s;
    }
    void namesFilesBySHA256OfTheKey()
    {
        QFETCH(QString, key);
        // The expected name is worked out independently: the SHA-256 digest as lowercase hex, 64
        // characters, with no extension.
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
        QCOMPARE(CloudFileCache::fileName(key), expected);
        // fileURL gives an optional path; the path has to sit directly inside the cache folder and
        // carry the hashed name.
        const auto path = TestSupport::await(CloudFileCache::shared().fileURL(key));
        QVERIFY(path);
        QCOMPARE(*path, m_folder + u'/' + expected);

        // The bytes differ from row to row, so a read that returned another row's entry would
        // fail.
        const QByteArray bytes = "bytes of " + key.toUtf8();
        QVERIFY(TestSupport::await(CloudFileCache::shared().write(bytes, key)));
        QCOMPARE(TestSupport::await(CloudFileCache::shared().read(key)), std::optional(bytes));
    }

    void keysThatDifferInCaseAreTwoEntries()
    {
        auto &cache = CloudFileCache::shared();
        // The key is hashed exactly as given, so "key" and "KEY" get different digests and neither
        // write replaces the other.
        QVERIFY(TestSupport::await(cache.write("lower", u"key"_s)));
        QVERIFY(TestSupport::await(cache.write("upper", u"KEY"_s)));
        QCOMPARE(TestSupport::await(cache.read(u"key"_s)), std::optional(QByteArray("lower")));
        QCOMPARE(TestSupport::await(cache.read(u"KEY"_s)), std::optional(QByteArray("upper")));
    }

    void aMissingKeyReadsAsNothing()
    {
        // An absent entry gives an empty optional, not a failure.
        QCOMPARE(TestSupport::await(CloudFileCache::shared().read(u"never written"_s)),
                 std::optional<QByteArray>());
    }

    void aSecondWriteReplacesTheFirstAndKeepsTheFilePrivate()
    {
        auto &cache = CloudFileCache::shared();
        const QString key = u"files/1"_s;
        // A 5000-byte first write followed by a 6-byte one: reading back exactly "second" shows
        // the file was replaced rather than overwritten in place, where the old tail would remain.
        QVERIFY(TestSupport::await(cache.write(QByteArray(5000, 'a'), key)));
        QVERIFY(TestSupport::await(cache.write("second", key)));
        QCOMPARE(TestSupport::await(cache.read(key)), std::optional(QByteArray("second")));
        const QString path = m_folder + u'/' + CloudFileCache::fileName(key);
        // Only the owner may read and write; Qt reports the User flags as well when the current
        // user owns the file.
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Nothing but the entry is left behind by the atomic write.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void aNewFolderIsPrivateAndAnExistingOneKeepsItsMode()
    {
        // This first write creates the folder.
        QVERIFY(TestSupport::await(CloudFileCache::shared().write("x", u"k"_s)));
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner | QFileDevice::ReadUser |
                               QFileDevice::WriteUser | QFileDevice::ExeUser;
        // A newly created folder is owner-only, with read, write and execute.
        QCOMPARE(QFile::permissions(m_folder), ownerOnly);

        // The folder is widened to group read and execute by hand; the next write must leave that
        // mode as it is.
        const auto opened = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
        QVERIFY(QFile::setPermissions(m_folder, opened));
        QVERIFY(TestSupport::await(CloudFileCache::shared().write("y", u"k2"_s)));
        QCOMPARE(QFile::permissions(m_folder), opened);
    }

    void anUnusableDataFolderFailsWritesAndReadsAsNothing()
    {
        // The data folder's place is taken by a plain file.
        const QString blocked = m_home.path() + u"/blocked"_s;
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The cache folder would have to be created under a regular file, so that can never
        // succeed.
        qputenv("XDG_DATA_HOME", blocked.toUtf8());
        auto &cache = CloudFileCache::shared();
        const auto written = TestSupport::await(cache.write("x", u"k"_s));
        QVERIFY(!written);
        // The failure carries a message that can be shown.
        QVERIFY(!written.error().message.isEmpty());
        // Reading from the unusable folder reports absence, not an error.
        QCOMPARE(TestSupport::await(cache.read(u"k"_s)), std::optional<QByteArray>());
    }

    // The reader used to fill a whole reply answers each key as a single
    // read would, whatever state the folder is in.
    void aBatchReaderAnswersAsSingleReads_data()
    {
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("no folder yet") << QStringList() << false;
        QTest::newRow("some keys cached")
            << QStringList{u"files/1"_s, u"附件/2"_s, QString()} << false;
        QTest::newRow("unusable data folder") << QStringList() << true;
    }
    void aBatchReaderAnswersAsSingleReads()
    {
        QFETCH(QStringList, written);
        QFETCH(bool, blocked);
        for (const QString &key : written)
            QVERIFY(TestSupport::await(
                CloudFileCache::shared().write("bytes of " + key.toUtf8(), key)));
        if (blocked) {
            const QString file = m_home.path() + u"/blocked"_s;
            QFile placeholder(file);
            QVERIFY(placeholder.open(QIODevice::WriteOnly));
            placeholder.close();
            qputenv("XDG_DATA_HOME", file.toUtf8());
        }
        // Built after the writes and after any blocking of the data folder.
        const CloudFileCache::BatchReader reader;
        // In the no-folder row nothing was written, so this checks that building the reader
        // creates the folder itself.
        if (!blocked)
            QVERIFY(QFileInfo(m_folder).isDir());
        // Each written key is probed, plus one key that was never written and an upper-case form
        // of files/1, which must be absent because keys keep their case.
        for (const QString &key : written + QStringList{u"files/missing"_s, u"FILES/1"_s}) {
            // readNow is the single read that the reader's answers are compared with.
            QCOMPARE(reader.read(key), CloudFileCache::readNow(key));
            QCOMPARE(reader.read(key).has_value(), written.contains(key));
        }
        if (!written.isEmpty())
            QCOMPARE(reader.read(written.first()), std::optional(QByteArray("bytes of files/1")));
    }

    void writesRunOneAtATimeInOrder()
    {
        auto &cache = CloudFileCache::shared();
        // All 20 writes to the same key are created before any is awaited.
        std::vector<QCoro::Task<Expected<Success, FileError>>> writes;
        for (int i = 0; i < 20; ++i)
            writes.push_back(cache.write(QByteArray::number(i), u"same"_s));
        for (auto &write : writes)
            QVERIFY(TestSupport::await(std::move(write)));
        // "19" is left only if the last-issued write also lands last.
        QCOMPARE(TestSupport::await(cache.read(u"same"_s)), std::optional(QByteArray("19")));
    }
};

QTEST_GUILESS_MAIN(TestCloudFileCache)
#include "tst_CloudFileCache.moc"
