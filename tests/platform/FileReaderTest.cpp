// Reading a file piece by piece: every byte once, in order; only a regular
// file, never through a link; a file that grew or shrank meanwhile is not
// taken as read whole.
#include "platform/FileReader.h"

#include "BytePattern.h"
#include "FixtureFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

// Opens files written by the test and checks what the reader hands out, in pieces the caller sizes
// through Read() or in pieces it sizes itself through ReadPieces(). Read() gives a positive count,
// 0 at the end and -1 when nothing is open, and ReadWhole() turns true only once the end was
// reached with the size unchanged. The size test changes the file between two reads of one open
// reader. A fresh temporary folder from init() keeps the rows apart.
class TestFileReader : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void readsInPieces_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("piece");
        QTest::newRow("empty") << 0 << 4096;
        QTest::newRow("one piece") << 100 << 4096;
        QTest::newRow("whole pieces") << 3 * 4096 << 4096;
        // 2097157 bytes in pieces of 1048576: two full pieces, one of 5 bytes, then the read that
        // returns 0.
        QTest::newRow("a short last piece") << 2 * 1024 * 1024 + 5 << 1024 * 1024;
    }
    void readsInPieces()
    {
        QFETCH(int, size);
        QFETCH(int, piece);
        const QString path = pathOf(QStringLiteral("save1.fts"));
        const QByteArray bytes = Pattern(size, 's');
        QVERIFY(WriteWholeFile(path, bytes));
        FileReader file(path);
        QVERIFY(file.IsOpen());
        // The identity taken from the open file has to match the one looked up by path, which ties
        // the reader to the file that stands there.
        QVERIFY(file.Identity().SameFileAs(IdentityAt(path)));
        QCOMPARE(file.Identity().size, qint64(size));
        QByteArray read;
        QByteArray buffer(piece, Qt::Uninitialized);
        qint64 got = 0;
        while ((got = file.Read(buffer.data(), buffer.size())) > 0) {
            // Fewer bytes than asked only at the end.
            QVERIFY(got == piece || read.size() + got == size);
            // Even after the last byte has arrived the file does not count as read whole; it takes
            // the further read that returns 0 to show that nothing follows.
            QVERIFY(!file.ReadWhole());
            read.append(buffer.constData(), got);
        }
        // Tells a clean end, 0, from an error, -1, since both leave the loop.
        QCOMPARE(got, qint64(0));
        QVERIFY(file.ReadWhole());
        QCOMPARE(read, bytes);
    }

    void readPiecesHandsOutBoundedPiecesOfOneBuffer_data()
    {
        QTest::addColumn<qint64>("size");
        const qint64 piece = FileReader::kSmallPiece;
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("smaller than a piece") << qint64(28 * 1024);
        QTest::newRow("one piece exactly") << piece;
        QTest::newRow("one byte more than a piece") << piece + 1;
        QTest::newRow("1 MiB") << (qint64(1) << 20);
        QTest::newRow("several pieces and a short last one") << 5 * piece + 7;
        QTest::newRow("8 MiB and a byte") << (qint64(8) << 20) + 1;
    }
    void readPiecesHandsOutBoundedPiecesOfOneBuffer()
    {
        QFETCH(qint64, size);
        const QString path = pathOf(QStringLiteral("save1.fts"));
        const QByteArray bytes = Pattern(qsizetype(size), 'p');
        QVERIFY(WriteWholeFile(path, bytes));
        FileReader file(path);
        QVERIFY(file.IsOpen());
        QByteArray read;
        const char *buffer = nullptr;
        int pieces = 0;
        QVERIFY(file.ReadPieces([&](const char *data, qint64 got) {
            // Every piece comes in the same buffer, none larger than a piece.
            if (buffer == nullptr)
                buffer = data;
            // QVERIFY returns without a value when it fails, so it cannot stand in a callback that
            // returns bool. Returning false makes ReadPieces() report failure, which the QVERIFY
            // around the call then catches.
            if (data != buffer || got <= 0 || got > FileReader::PieceFor(size))
                return false;
            read.append(data, qsizetype(got));
            ++pieces;
            return true;
        }));
        QCOMPARE(read, bytes);
        const qint64 piece = FileReader::PieceFor(size);
        // Division rounded up. For 28672 bytes the piece is 28673, and (28672 + 28672) / 28673 is
        // 1; for an empty file the piece is 1 and 0 / 1 gives 0, so the callback must not run at
        // all.
        QCOMPARE(pieces, int((size + piece - 1) / piece));
        QVERIFY(file.ReadWhole());
    }

    // The expected sizes in order: a file below kSmallPiece gets its size plus one, so 28672 gives
    // 28673 and an empty file 1. From kSmallPiece on the piece is a quarter of the file, held
    // between kSmallPiece and kPiece: 2 MiB gives 512 KiB, while 64 MiB is held at kPiece.
    void piecesFitTheFile_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("piece");
        const qint64 small = FileReader::kSmallPiece;
        QTest::newRow("empty: its end at once") << qint64(0) << qint64(1);
        QTest::newRow("28 KiB: whole and a byte") << qint64(28 * 1024) << qint64(28 * 1024 + 1);
        QTest::newRow("a byte under a small piece: whole and a byte") << small - 1 << small;
        QTest::newRow("a small piece: itself") << small << small;
        QTest::newRow("1 MiB: a small piece") << (qint64(1) << 20) << small;
        QTest::newRow("2 MiB: a quarter") << (qint64(2) << 20) << (qint64(512) << 10);
        QTest::newRow("64 MiB: the largest piece") << (qint64(64) << 20) << FileReader::kPiece;
    }
    void piecesFitTheFile()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, piece);
        QCOMPARE(FileReader::PieceFor(size), piece);
    }

    void onlyARegularFileOpens_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a link to a file") << QStringLiteral("link");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a pipe") << QStringLiteral("pipe");
        QTest::newRow("nothing") << QStringLiteral("missing");
        QTest::newRow("no name") << QString();
    }
    void onlyARegularFileOpens()
    {
        QFETCH(QString, what);
        const QString target = pathOf(QStringLiteral("target.fts"));
        // The target is a regular file that would open by its own name, so in the "link" row only
        // the link can be the reason for the refusal.
        QVERIFY(WriteWholeFile(target, "the target"));
        const QString path = what.isEmpty() ? QString() : pathOf(what);
        if (what == u"link")
            QVERIFY(QFile::link(target, path));
        else if (what == u"folder")
            QVERIFY(QDir().mkdir(path));
        else if (what == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Nobody opens the pipe for writing, so an open that waits for a writer would hang the
        // test here.
        FileReader file(path);
        QVERIFY(!file.IsOpen());
        // The identity stays Missing for a folder, a link or a pipe too, although something stands
        // at that path: nothing was opened.
        QCOMPARE(file.Identity().kind, FileIdentity::Kind::Missing);
        char byte = 0;
        QCOMPARE(file.Read(&byte, 1), qint64(-1));
        QVERIFY(!file.ReadWhole());
    }

    void aFileThatChangedSizeIsNotReadWhole_data()
    {
        QTest::addColumn<bool>("grows");
        QTest::newRow("grew") << true;
        QTest::newRow("shrank") << false;
    }
    void aFileThatChangedSizeIsNotReadWhole()
    {
        QFETCH(bool, grows);
        const QString path = pathOf(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(path, Pattern(10000, 'g')));
        FileReader file(path);
        QVERIFY(file.IsOpen());
        QByteArray buffer(4096, Qt::Uninitialized);
        // The reader now stands in the middle of the file, with 5904 of the 10000 bytes still to
        // come when the size changes.
        QCOMPARE(file.Read(buffer.data(), buffer.size()), qint64(4096));
        QFile other(path);
        // ReadWrite keeps the content; opening with WriteOnly alone would cut the file to nothing
        // and spoil both rows.
        QVERIFY(other.open(QIODevice::ReadWrite));
        if (grows) {
            // The file opens at offset 0, so without the seek the four bytes would replace the
            // start and the size would stay 10000.
            QVERIFY(other.seek(10000));
            QCOMPARE(other.write("more"), qint64(4));
        } else {
            QVERIFY(other.resize(5000));
        }
        // QFile buffers its writes; closing it puts the added bytes in the file before the reader
        // goes on.
        other.close();
        while (file.Read(buffer.data(), buffer.size()) > 0) {
        }
        // The file now has 10004 or 5000 bytes against the 10000 it had when opened, so reaching
        // its end is not enough.
        QVERIFY(!file.ReadWhole());
    }

private:
    QString pathOf(const QString &name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestFileReader)
#include "FileReaderTest.moc"
