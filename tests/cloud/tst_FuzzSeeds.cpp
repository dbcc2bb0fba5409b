// The fuzzers start from the seeds in fuzz/corpus: a seed that no longer
// decodes (after a decoder grows stricter or a field is renamed) leaves its
// fuzzer stuck at the input checks. Every seed must decode with the decoder
// its name points to.

#include "cloud/CloudEnvelope.h"
#include "cloud/DeveloperStatus.h"
#include "model/Activity.h"
#include "model/CloudTeam.h"
#include "model/ReviewRecord.h"
#include "model/WorkspaceSnapshot.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Empty when `bytes` decodes as the record the seed's name starts with.
QString decodeError(const QString &name, const QByteArray &bytes)
{
    const auto text = [](const auto &decoded) {
        return decoded ? QString() : decoded.error().text();
    };
    if (name.startsWith("envelope"_L1))
        return text(CloudEnvelope::decode(bytes));
    if (name.startsWith("developer-status"_L1))
        return text(decodeJson<DeveloperStatus>(bytes, DeveloperStatus::fromJson));
    if (name.startsWith("snapshot"_L1))
        return text(decodeJson<WorkspaceSnapshot>(bytes, WorkspaceSnapshot::fromJson));
    if (name.startsWith("activity"_L1))
        return text(decodeJson<Activity>(bytes, Activity::fromJson));
    if (name.startsWith("review"_L1))
        return text(decodeJson<ReviewRecord>(bytes, ReviewRecord::fromJson));
    if (name.startsWith("team"_L1))
        return text(decodeJson<CloudTeam>(bytes, CloudTeam::fromJson));
    return u"no decoder is named by the seed's file name"_s;
}

} // namespace

class TestFuzzSeeds : public QObject {
    Q_OBJECT

private slots:
    void everySeedDecodes_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QStringLiteral(VESTRANO_FUZZ_CORPUS));
        const QStringList names = corpus.entryList({u"*.json"_s}, QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }

    void everySeedDecodes()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString name = QFileInfo(path).fileName();
        QCOMPARE(decodeError(name, file.readAll()), QString());
    }

    // Each fuzzer has seeds of its own to start from.
    void everyTargetHasASeed_data()
    {
        QTest::addColumn<QString>("prefix");
        for (const char *prefix : {"envelope", "developer-status", "snapshot", "activity"})
            QTest::newRow(prefix) << QString::fromLatin1(prefix);
    }

    void everyTargetHasASeed()
    {
        QFETCH(QString, prefix);
        const QDir corpus(QStringLiteral(VESTRANO_FUZZ_CORPUS));
        QVERIFY(!corpus.entryList({prefix + u"*.json"_s}, QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFuzzSeeds)
#include "tst_FuzzSeeds.moc"
