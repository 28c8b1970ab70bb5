// The content hash: XXH3-128 as xxHash defines it, the same for the same
// bytes however they come and in every process, another for other bytes,
// another seed or another length.
#include "save/ContentHash.h"

#include "BytePattern.h"

#include <QTest>

#include <algorithm>

namespace {

constexpr int kMiB = 1024 * 1024;

// The last piece is cut to what is left. For empty input Add is never called, and Result has to
// work on a fresh hash.
QByteArray InPieces(const QByteArray &bytes, int piece, quint64 key)
{
    ContentHash hash(key);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        hash.Add(bytes.constData() + at, std::min<qsizetype>(piece, bytes.size() - at));
    return hash.Result();
}

} // namespace

class TestContentHash : public QObject {
    Q_OBJECT
private slots:
    void piecesOfAnySizeGiveTheSameHash_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("piece");
        for (const int size : {0, 1, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + 5}) {
            for (const int piece : {4093, kMiB, kMiB + 3}) {
                if (size == 0 && piece != kMiB)
                    continue;
                QTest::addRow("%d bytes in pieces of %d", size, piece) << size << piece;
            }
        }
    }
    void piecesOfAnySizeGiveTheSameHash()
    {
        QFETCH(int, size);
        QFETCH(int, piece);
        const QByteArray bytes = Pattern(size, 1);
        const QByteArray whole = ContentHash::Of(bytes, 42);
        QCOMPARE(InPieces(bytes, piece, 42), whole);
        QCOMPARE(whole.size(), 16);
        QCOMPARE(InPieces(bytes, piece, 0), ContentHash::Of(bytes));
        ContentHash hash(42);
        hash.Add(bytes);
        QCOMPARE(hash.Size(), qint64(size));
        // Result does not end the hash: more bytes may follow.
        QCOMPARE(hash.Result(), whole);
        hash.Add("x", 1);
        QCOMPARE(hash.Result(), ContentHash::Of(bytes + "x", 42));
    }

    void otherContentGivesAnotherHash_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("changedAt"); // -1: blocks swapped; -2: one zero byte more
        const int size = 3 * kMiB + 17;
        QTest::newRow("first byte") << size << 0;
        QTest::newRow("in the middle") << size << size / 2;
        QTest::newRow("last byte") << size << size - 1;
        QTest::newRow("two blocks swapped") << size << -1;
        QTest::newRow("a zero byte more") << size << -2;
        QTest::newRow("empty against one zero byte") << 0 << -2;
    }
    void otherContentGivesAnotherHash()
    {
        QFETCH(int, size);
        QFETCH(int, changedAt);
        const QByteArray bytes = Pattern(size, 2);
        QByteArray other = bytes;
        if (changedAt >= 0)
            other[changedAt] = char(other.at(changedAt) ^ 0x01);
        else if (changedAt == -1)
            other = bytes.mid(kMiB, kMiB) + bytes.left(kMiB) + bytes.mid(2 * kMiB);
        else
            other.append('\0');
        QVERIFY(other != bytes);
        QVERIFY(ContentHash::Of(other, 7) != ContentHash::Of(bytes, 7));
    }

    // The stored hash is xxHash's own definition of XXH3-128 without a seed,
    // so a record written by any version of the program on either system
    // reads back the same; the values are those xxh128sum prints.
    void theStoredHashIsXxh3Of128Bits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("nothing") << QByteArray() << QByteArray("99aa06d3014798d86001c324468d497f");
        QTest::newRow("a word") << QByteArray("KORVANE")
                                << QByteArray("ab11d8a0be411d62fb1187a6ca44f0ce");
    }
    void theStoredHashIsXxh3Of128Bits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, hex);
        QCOMPARE(ContentHash::Of(bytes).toHex(), hex);
        QCOMPARE(ContentHash::Of(bytes, 0).toHex(), hex);
    }

    void anotherKeyGivesAnotherHash()
    {
        const QByteArray bytes = Pattern(5000, 3);
        QVERIFY(ContentHash::Of(bytes, 1) != ContentHash::Of(bytes, 2));
        QCOMPARE(ContentHash::Of(bytes, 2), ContentHash::Of(bytes, 2));
    }
};

QTEST_GUILESS_MAIN(TestContentHash)
#include "ContentHashTest.moc"
