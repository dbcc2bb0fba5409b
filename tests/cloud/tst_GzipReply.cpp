/*
 * Checks GzipReply: which request paths the client inflates itself, that a whole gzip stream
 * inflates back exactly while cut, extended or checksum-damaged ones are refused, and that a
 * stream inflating far past its packed size is refused. A local zlib helper produces the gzip
 * input.
 */
#include "cloud/GzipReply.h"

#include <QTest>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Packs data in one deflate call; 15 + 16 window bits asks zlib for a gzip header and trailer, and
// the deflateBound-sized buffer leaves room for the whole output. Returns empty if setup fails.
QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Trims the buffer from the bound down to what deflate wrote.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

// The workspace reply's gzip, inflated by the client on its decoding worker.
class TestGzipReply : public QObject {
    Q_OBJECT

private slots:
    void onlyTheWorkspaceIsInflatedByTheClient()
    {
        // A query may follow the path, but a longer path such as v1/workspaces is not the
        // workspace.
        QVERIFY(GzipReply::inflatedByClient(u"v1/workspace"_s));
        QVERIFY(GzipReply::inflatedByClient(u"v1/workspace?revision=3&teamID=t"_s));
        QVERIFY(!GzipReply::inflatedByClient(u"v1/workspaces"_s));
        QVERIFY(!GzipReply::inflatedByClient(u"v1/team/invite"_s));
        QVERIFY(!GzipReply::isGzip("{\"revision\":1}"));
        QVERIFY(GzipReply::isGzip(gzip("{}")));
    }

    void aWholeStreamInflatesAndADamagedOneDoesNot()
    {
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += "{\"claim\":" + QByteArray::number(i) + ",\"title\":\"出租车\"},";
        const QByteArray packed = gzip(text);
        QVERIFY(packed.size() < text.size() / 4);
        QCOMPARE(GzipReply::inflate(packed), std::optional(text));
        // Empty input still yields a present, empty result, not a failure.
        QCOMPARE(GzipReply::inflate(gzip(QByteArray())), std::optional(QByteArray()));

        // Half the stream, one byte short and one byte extra are all refused.
        QVERIFY(!GzipReply::inflate(packed.left(packed.size() / 2)));
        QVERIFY(!GzipReply::inflate(packed.left(packed.size() - 1)));
        QVERIFY(!GzipReply::inflate(packed + "x"));
        QByteArray damaged = packed;
        damaged[damaged.size() - 6] = char(damaged[damaged.size() - 6] ^ 0x5a); // its checksum
        QVERIFY(!GzipReply::inflate(damaged));
    }

    void aStreamThatInflatesImplausiblyFarIsRefused()
    {
        // 64 MiB of one byte packs into a few dozen KiB: far past 40 times.
        const QByteArray bomb = gzip(QByteArray(64 * 1024 * 1024, 'a'));
        QVERIFY(bomb.size() < 1024 * 1024);
        QVERIFY(!GzipReply::inflate(bomb));
        // Within the first 10 MiB any ratio is taken.
        const QByteArray small = QByteArray(8 * 1024 * 1024, 'a');
        QCOMPARE(GzipReply::inflate(gzip(small)), std::optional(small));
    }
};

QTEST_GUILESS_MAIN(TestGzipReply)
#include "tst_GzipReply.moc"
