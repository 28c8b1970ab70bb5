// The save image: load, save, the accessors and their failure texts.
#include "save/SaveImage.h"

#include "BytePattern.h"
#include "FixtureFiles.h"
#include "ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {
// These texts are compared with ErrMsg() character by character, half-width katakana included, so
// any rewording in the component has to be repeated here. Where %1 appears, the test fills in the
// path exactly as it was given to SetFileName(); the memory, read and write texts carry no path.
const QString kOpenFailed = QStringLiteral("ﾌｧｲﾙ %1 は開けません");
const QString kOutOfMemory = QStringLiteral("ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました");
const QString kReadFailed = QStringLiteral("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
const QString kCreateFailed = QStringLiteral("ﾌｧｲﾙ %1 を作成できません");
const QString kWriteFailed = QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");

// The ends of the 32-bit position range, used to build the rows where Offset plus position wraps
// or a field reaches past the top.
constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

// The image as bytes, read back through the component itself.
QByteArray ImageOf(const SaveImage &saveImage)
{
    QByteArray bytes;
    // ReadByte() adds Offset to its position, so Offset is taken off first and the sum comes back
    // to i. The subtraction is unsigned because a signed one could overflow: with Offset kMin, 0 -
    // kMin does not fit a qint32. With Offset kMax and i = 0 the position passed is kMin + 1,
    // which lands on byte 0 again.
    for (qint32 i = 0; i < saveImage.GetSize(); ++i)
        bytes.append(char(saveImage.ReadByte(qint32(quint32(i) - quint32(saveImage.Offset())))));
    return bytes;
}

// An image holding bytes, built with writers only.
void Fill(SaveImage &saveImage, const QByteArray &bytes)
{
    // Offset is set to 0 so that i is an absolute position, and put back at the end. Only the
    // given bytes are written: empty input changes nothing, and a longer image already present
    // would keep its tail.
    const qint32 offset = saveImage.Offset();
    saveImage.SetOffset(0);
    for (qint32 i = 0; i < bytes.size(); ++i)
        saveImage.WriteByte(quint8(bytes.at(i)), i);
    saveImage.SetOffset(offset);
}

// Picks the accessor by name so that data rows can carry it as a value. Widening to qint64 keeps
// signed and unsigned results apart: four ff bytes give -1 from ReadInteger but 4294967295 from
// ReadCardinal. An unknown name aborts the run instead of passing unnoticed.
qint64 ReadBy(const SaveImage &d, const QByteArray &reader, qint32 position)
{
    if (reader == "ReadInteger")
        return d.ReadInteger(position);
    if (reader == "ReadLongInt")
        return d.ReadLongInt(position);
    if (reader == "ReadSmallInt")
        return d.ReadSmallInt(position);
    if (reader == "ReadShortInt")
        return d.ReadShortInt(position);
    if (reader == "ReadCardinal")
        return d.ReadCardinal(position);
    if (reader == "ReadLongWord")
        return d.ReadLongWord(position);
    if (reader == "ReadWord")
        return d.ReadWord(position);
    if (reader == "ReadByte")
        return d.ReadByte(position);
    qFatal("no reader %s", reader.constData());
}

// value is converted to the writer's parameter type as a caller's would be.
void WriteBy(SaveImage &d, const QByteArray &writer, qint64 value, qint32 position)
{
    // The casts keep only the low bits, so one wide value serves each width: -1 reaches WriteWord
    // as 0xffff and WriteByte as 0xff. Each return leaves before the qFatal() at the end, which
    // stops the run on a misspelt name.
    if (writer == "WriteInteger")
        return d.WriteInteger(qint32(value), position);
    if (writer == "WriteLongInt")
        return d.WriteLongInt(qint32(value), position);
    if (writer == "WriteSmallInt")
        return d.WriteSmallInt(qint16(value), position);
    if (writer == "WriteShortInt")
        return d.WriteShortInt(qint8(value), position);
    if (writer == "WriteCardinal")
        return d.WriteCardinal(quint32(value), position);
    if (writer == "WriteLongWord")
        return d.WriteLongWord(quint32(value), position);
    if (writer == "WriteWord")
        return d.WriteWord(quint16(value), position);
    if (writer == "WriteByte")
        return d.WriteByte(quint8(value), position);
    qFatal("no writer %s", writer.constData());
}

// These names must match the strings tested in ReadBy() and WriteBy(), or the loops over them
// abort. An accessor added there is covered for negative positions only once it is listed here
// too.
const QByteArray kReaders[] = {"ReadInteger",  "ReadLongInt",  "ReadSmallInt", "ReadShortInt",
                               "ReadCardinal", "ReadLongWord", "ReadWord",     "ReadByte"};
const QByteArray kWriters[] = {"WriteInteger",  "WriteLongInt",  "WriteSmallInt", "WriteShortInt",
                               "WriteCardinal", "WriteLongWord", "WriteWord",     "WriteByte"};
} // namespace

// Qt Test runs each private slot as a test, with init() before it. A slot ending in _data is not a
// test itself: it supplies rows to the slot named like it without the suffix, which then runs once
// per row, so the two names must change together. Most tests fill or load an image, act on it,
// then check the bytes, ErrMsg() and, where files matter, the directory on disk.
class TestSaveImage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startsEmpty();

    void reads_data();
    void reads();
    void writes_data();
    void writes();
    void negativePositionTouchesNothing();
    void emptyFileThenGrowth();

    void loadReplacesImage();
    void loadFailures_data();
    void loadFailures();
    void loadOfLockedFile();
    void loadOfFileTooLarge();
    void loadOutOfMemory();
    void loadShortRead();
    void loadKeepsOrDropsTheCachedCopy_data();
    void loadKeepsOrDropsTheCachedCopy();
    void writerOutOfMemory();

    void saveWritesImage();
    void saveEmptyImage();
    void saveKeepsPermissions();
    void saveFailures_data();
    void saveFailures();
    void saveFailingHalfWayKeepsOldFile_data();
    void saveFailingHalfWayKeepsOldFile();
    void errMsgKeptAfterSuccess();

private:
    // Usable only once init() has run, because dir_ is null until then.
    QString pathOf(const QString &name) const { return dir_->filePath(name); }
    // Owns the directory of the current test or row; replacing it deletes the previous directory
    // with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSaveImage::init()
{
    // Runs again for every data row as well, so mkdir() and mkfifo() in the failure tests do not
    // meet leftovers of the row before, and directory listings show only what the current run
    // made.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestSaveImage::startsEmpty()
{
    QObject owner;
    // Not deleted here: owner is its parent and destroys it when the test returns.
    auto *saveImage = new SaveImage(&owner);
    QCOMPARE(saveImage->parent(), &owner);
    QCOMPARE(saveImage->GetSize(), 0);
    QCOMPARE(saveImage->FileName(), QString());
    QCOMPARE(saveImage->Offset(), 0);
    QCOMPARE(saveImage->ErrMsg(), QString());
    // Published for the owner and the framework alike.
    QVERIFY(saveImage->setProperty("FileName", QStringLiteral("a.fts")));
    // setProperty() returns true only for a declared, writable property; for an unknown name it
    // would merely add a dynamic one and return false. The check therefore covers the declaration
    // as well as the value.
    QVERIFY(saveImage->setProperty("Offset", 12));
    QCOMPARE(saveImage->FileName(), QStringLiteral("a.fts"));
    QCOMPARE(saveImage->property("Offset").toInt(), 12);
    QCOMPARE(saveImage->property("ErrMsg").toString(), QString());
}

void TestSaveImage::reads_data()
{
    // The column types must match the QFETCH types in reads() exactly. The expected value is a
    // qint64 so that one column holds both negative results and unsigned ones above 2^31.
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<qint32>("offset");
    QTest::addColumn<QByteArray>("reader");
    QTest::addColumn<qint32>("position");
    QTest::addColumn<qint64>("expected");

    // One bit pattern read two ways: c8 is 200 unsigned and 200 - 256 = -56 signed.
    const QByteArray c8 = QByteArray::fromHex("c8");
    QTest::newRow("byte unsigned") << c8 << 0 << QByteArray("ReadByte") << 0 << qint64(200);
    QTest::newRow("byte signed") << c8 << 0 << QByteArray("ReadShortInt") << 0 << qint64(-56);
    const QByteArray ffff = QByteArray::fromHex("ffff");
    QTest::newRow("word unsigned") << ffff << 0 << QByteArray("ReadWord") << 0 << qint64(65535);
    QTest::newRow("word signed") << ffff << 0 << QByteArray("ReadSmallInt") << 0 << qint64(-1);
    // The leading 00 puts the fields at position 1, an odd address. Bytes 78 56 34 f2, lowest
    // first, make 0xf2345678, whose top bit is set, so the signed readers must return a negative
    // number.
    const QByteArray le = QByteArray::fromHex("00785634f2");
    QTest::newRow("little-endian word") << le << 0 << QByteArray("ReadWord") << 1 << qint64(0x5678);
    for (const char *r : {"ReadCardinal", "ReadLongWord"})
        QTest::addRow("%s little-endian", r) << le << 0 << QByteArray(r) << 1 << qint64(0xf2345678u);
    for (const char *r : {"ReadInteger", "ReadLongInt"})
        QTest::addRow("%s negative", r) << le << 0 << QByteArray(r) << 1 << qint64(qint32(0xf2345678u));

    // With an image of 10 bytes and Offset 8.
    const QByteArray ten = QByteArray::fromHex("00010203040506070809");
    QTest::newRow("at record base") << ten << 8 << QByteArray("ReadByte") << 0 << qint64(8);
    // 8 + 1 = 9 is the last byte. The word's low byte is 09 and the missing high byte counts as 0,
    // giving 9.
    QTest::newRow("word on the last byte") << ten << 8 << QByteArray("ReadWord") << 1 << qint64(9);
    QTest::newRow("word past the end") << ten << 8 << QByteArray("ReadWord") << 2 << qint64(0);
    // Only bytes 8 and 9 exist. They become the low half, the two missing bytes are zeros, and the
    // result is 0x00000908.
    QTest::newRow("cardinal across the end")
        << ten << 8 << QByteArray("ReadCardinal") << 0 << qint64(0x0908);
    // The ff at position 1 is the low byte and the missing high byte is 0, so the value is 0x00ff
    // = 255. Sign extension from the last byte present would wrongly give -1.
    QTest::newRow("signed across the end")
        << QByteArray::fromHex("00ff") << 0 << QByteArray("ReadSmallInt") << 1 << qint64(255);
    QTest::newRow("far past the end") << ten << 0 << QByteArray("ReadInteger") << 1000000 << qint64(0);
    // A negative Offset is allowed as long as the sum is not: -2 + 5 = 3, and bytes 03 04 read as
    // 0x0403.
    QTest::newRow("negative offset") << ten << -2 << QByteArray("ReadWord") << 5 << qint64(0x0403);
    QTest::newRow("empty image") << QByteArray() << 0 << QByteArray("ReadCardinal") << 0 << qint64(0);
    // Offset + position wraps in 32 bits: past the top it turns negative,
    // and two large negatives meet again at 0.
    QTest::newRow("wrap past the top") << ten << kMax << QByteArray("ReadByte") << 1 << qint64(0);
    // kMin + kMin is -2^32, which is 0 in 32 bits, so the word comes from bytes 00 01.
    QTest::newRow("wrap to zero") << ten << kMin << QByteArray("ReadWord") << kMin << qint64(0x0100);
    // kMax + kMin is -1, and the extra 4 brings the sum to 3.
    QTest::newRow("wrap to three") << ten << kMax << QByteArray("ReadByte") << kMin + 4 << qint64(3);
}

void TestSaveImage::reads()
{
    QFETCH(QByteArray, image);
    QFETCH(qint32, offset);
    QFETCH(QByteArray, reader);
    QFETCH(qint32, position);
    QFETCH(qint64, expected);
    SaveImage saveImage;
    // Fill() restores the Offset it found, so the row's own Offset is set after it.
    Fill(saveImage, image);
    saveImage.SetOffset(offset);
    QCOMPARE(ReadBy(saveImage, reader, position), expected);
    // Reading past the end must neither grow the image nor count as a failure: size, bytes and
    // ErrMsg() all stay as they were.
    QCOMPARE(saveImage.GetSize(), image.size());
    QCOMPARE(ImageOf(saveImage), image);
    QCOMPARE(saveImage.ErrMsg(), QString());
}

void TestSaveImage::writes_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<qint32>("offset");
    QTest::addColumn<QByteArray>("writer");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint32>("position");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray ten = QByteArray::fromHex("00010203040506070809");
    // 4660 is 0x1234, stored low byte first as 34 12.
    QTest::newRow("word little-endian") << QByteArray() << 0 << QByteArray("WriteWord") << qint64(4660)
                                        << 0 << QByteArray::fromHex("3412");
    QTest::newRow("small int negative") << QByteArray() << 0 << QByteArray("WriteSmallInt") << qint64(-2)
                                        << 0 << QByteArray::fromHex("feff");
    QTest::newRow("short int negative") << QByteArray() << 0 << QByteArray("WriteShortInt")
                                        << qint64(-56) << 0 << QByteArray::fromHex("c8");
    // -2 is 0xfffffffe, so fe ff ff ff replaces positions 2 to 5 and the neighbours on both sides
    // stay.
    for (const char *w : {"WriteInteger", "WriteLongInt"})
        QTest::addRow("%s", w) << ten << 0 << QByteArray(w) << qint64(-2) << 2
                               << QByteArray::fromHex("0001feffffff06070809");
    // Positions 6 to 9 end exactly at the size of 10, the last place where four bytes fit without
    // growth.
    for (const char *w : {"WriteCardinal", "WriteLongWord"})
        QTest::addRow("%s", w) << ten << 0 << QByteArray(w) << qint64(0xdeadbeefu) << 6
                               << QByteArray::fromHex("000102030405efbeadde");
    // 300 is 0x12c; the byte keeps 0x2c and drops the rest.
    QTest::newRow("byte keeps its low bits")
        << QByteArray() << 0 << QByteArray("WriteByte") << qint64(300) << 0 << QByteArray::fromHex("2c");
    QTest::newRow("inside, no growth") << ten << 8 << QByteArray("WriteWord") << qint64(0xabcd) << 0
                                       << QByteArray::fromHex("0001020304050607cdab");
    // The field starts at 8 + 1 = 9, so it overwrites the old 09 and adds three bytes, for a size
    // of 13.
    QTest::newRow("across the end grows")
        << ten << 8 << QByteArray("WriteCardinal") << qint64(0x11223344) << 1
        << QByteArray::fromHex("000102030405060708") + QByteArray::fromHex("44332211");
    // The image holds positions 0 and 1. Writing at 5 makes the size 6, and positions 2 to 4 must
    // read as zeros, not as leftover memory.
    QTest::newRow("gap filled with zeros") << QByteArray("AB") << 0 << QByteArray("WriteByte")
                                           << qint64(7) << 5 << QByteArray::fromHex("414200000007");
    // The base is past the end of an empty image: 3 + 1 = 4, so four zeros come before the word 01
    // 02, low byte first.
    QTest::newRow("record base past the end")
        << QByteArray() << 3 << QByteArray("WriteWord") << qint64(0x0102) << 1
        << QByteArray::fromHex("000000000201");
    QTest::newRow("negative offset") << ten << -4 << QByteArray("WriteByte") << qint64(0xee) << 4
                                     << QByteArray::fromHex("ee010203040506070809");
    // Nothing happens where the field would reach past 2^31 - 1 or start below 0.
    QTest::newRow("wrap past the top")
        << ten << kMax << QByteArray("WriteByte") << qint64(1) << 1 << ten;
    // A byte at 2^31 - 1 would need a size of 2^31, one more than a qint32 size can hold. The rows
    // below refuse wider fields for the same reason although their first byte would still fit: the
    // word would end at kMax + 1 and the cardinal at kMax + 2.
    QTest::newRow("last position") << ten << 0 << QByteArray("WriteByte") << qint64(1) << kMax << ten;
    QTest::newRow("word at the top")
        << ten << kMax - 1 << QByteArray("WriteWord") << qint64(1) << 0 << ten;
    QTest::newRow("cardinal near the top")
        << ten << 0 << QByteArray("WriteCardinal") << qint64(1) << kMax - 2 << ten;
    QTest::newRow("wrap to zero") << ten << kMin << QByteArray("WriteWord") << qint64(0xbbaa) << kMin
                                  << QByteArray::fromHex("aabb0203040506070809");
}

void TestSaveImage::writes()
{
    QFETCH(QByteArray, image);
    QFETCH(qint32, offset);
    QFETCH(QByteArray, writer);
    QFETCH(qint64, value);
    QFETCH(qint32, position);
    QFETCH(QByteArray, expected);
    SaveImage saveImage;
    Fill(saveImage, image);
    saveImage.SetOffset(offset);
    WriteBy(saveImage, writer, value, position);
    QCOMPARE(ImageOf(saveImage), expected);
    QCOMPARE(saveImage.GetSize(), expected.size());
    QCOMPARE(saveImage.Offset(), offset);
    // A write refused for its position is silent too: the rows near the top of the range expect no
    // error text.
    QCOMPARE(saveImage.ErrMsg(), QString());
}

void TestSaveImage::negativePositionTouchesNothing()
{
    SaveImage saveImage;
    const QByteArray image = QByteArray::fromHex("0102030405060708");
    Fill(saveImage, image);
    // 5 - 6 = -1, one byte before the image. The wider fields would also overlap bytes 0 to 2, so
    // the loops show that a field starting below 0 is refused whole and not clipped to the part
    // inside.
    saveImage.SetOffset(5);
    for (const QByteArray &reader : kReaders)
        QCOMPARE(ReadBy(saveImage, reader, -6), qint64(0));
    // -1 sets every bit of every width, so any byte touched would become ff, a value the image
    // does not contain.
    for (const QByteArray &writer : kWriters)
        WriteBy(saveImage, writer, -1, -6);
    QCOMPARE(ImageOf(saveImage), image);
    QCOMPARE(saveImage.ErrMsg(), QString());
}

void TestSaveImage::emptyFileThenGrowth()
{
    QVERIFY(WriteWholeFile(pathOf("empty.fts"), QByteArray()));
    SaveImage saveImage;
    saveImage.SetFileName(pathOf("empty.fts"));
    // Loading a file of no bytes is a success, and the empty image must still be able to grow from
    // there.
    QVERIFY(saveImage.Load());
    QCOMPARE(saveImage.GetSize(), 0);
    QCOMPARE(saveImage.ReadByte(0), quint8(0));
    saveImage.WriteByte(5, 3);
    QCOMPARE(ImageOf(saveImage), QByteArray::fromHex("00000005"));
}

void TestSaveImage::loadReplacesImage()
{
    QVERIFY(WriteWholeFile(pathOf("long.fts"), QByteArray::fromHex("0102030405060708")));
    QVERIFY(WriteWholeFile(pathOf("short.fts"), QByteArray::fromHex("aabb")));
    SaveImage saveImage;
    saveImage.SetFileName(pathOf("long.fts"));
    saveImage.SetOffset(2);
    // Load() leaves Offset alone, so position 0 now means byte 2 and the word below is 03 04, read
    // as 0x0403.
    QVERIFY(saveImage.Load());
    QCOMPARE(saveImage.ReadWord(0), quint16(0x0403));
    // Changes the image in memory only. The second load must discard it, and the check on long.fts
    // below shows that it never reached the disk.
    saveImage.WriteByte(0xff, 0);
    saveImage.SetFileName(pathOf("short.fts"));
    QVERIFY(saveImage.Load());
    QCOMPARE(ImageOf(saveImage), QByteArray::fromHex("aabb"));
    QCOMPARE(saveImage.Offset(), 2);
    QCOMPARE(saveImage.FileName(), pathOf("short.fts"));
    // The file on disk was only read.
    QCOMPARE(ReadWholeFile(pathOf("long.fts")), QByteArray::fromHex("0102030405060708"));
    QCOMPARE(saveImage.ErrMsg(), QString());
}

void TestSaveImage::loadFailures_data()
{
    // Rows hold bare names and a flag instead of full paths, because a data function runs before
    // init() creates the directory its rows will use.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    QTest::newRow("empty name") << QString() << false;
    QTest::newRow("blank name") << QStringLiteral(" ") << false;
    QTest::newRow("missing file") << QStringLiteral("missing.fts") << true;
    QTest::newRow("directory") << QStringLiteral("folder") << true;
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would wait forever. The
    // row demands that Load() returns with a failure.
    QTest::newRow("fifo") << QStringLiteral("fifo") << true;
    QTest::newRow("below a plain file") << QStringLiteral("plain/save1.fts") << true;
}

void TestSaveImage::loadFailures()
{
    QFETCH(QString, name);
    QFETCH(bool, relative);
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(mkfifo(QFile::encodeName(pathOf("fifo")).constData(), 0600), 0);
    QVERIFY(WriteWholeFile(pathOf("plain"), "x"));
    QVERIFY(WriteWholeFile(pathOf("good.fts"), QByteArray::fromHex("0102")));

    SaveImage saveImage;
    saveImage.SetFileName(pathOf("good.fts"));
    // A good image is loaded first so that its survival can be checked: when the file cannot be
    // opened, the old bytes stay, while FileName keeps the new path.
    QVERIFY(saveImage.Load());
    const QString path = relative ? pathOf(name) : name;
    saveImage.SetFileName(path);
    QVERIFY(!saveImage.Load());
    QCOMPARE(saveImage.ErrMsg(), kOpenFailed.arg(path));
    QCOMPARE(ImageOf(saveImage), QByteArray::fromHex("0102"));
    QCOMPARE(saveImage.FileName(), path);
}

void TestSaveImage::loadOfLockedFile()
{
    const QString path = pathOf("save1.fts");
    QVERIFY(WriteWholeFile(path, "locked"));
    SaveImage saveImage;
    saveImage.SetFileName(path);
    {
        // Another open file description holds the file locked.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        // A flock() lock belongs to the open file description, not the process, so it conflicts
        // with a second open made by this same test. Load() must fail at once: waiting would hang,
        // since the lock is released only after it returns.
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        QVERIFY(!saveImage.Load());
        ::close(fd);
    }
    QCOMPARE(saveImage.ErrMsg(), kOpenFailed.arg(path));
    QCOMPARE(saveImage.GetSize(), 0);
    // Once the lock is gone, the file loads; no lock is left behind by it.
    QVERIFY(saveImage.Load());
    QCOMPARE(ImageOf(saveImage), QByteArray("locked"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // saveImage is still alive here, so an exclusive lock granted without waiting proves that
    // Load() gave up any lock of its own when it finished, not in the destructor.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

void TestSaveImage::loadOfFileTooLarge()
{
    // 2^31 bytes, sparse: never written, never read.
    const QString path = pathOf("huge.fts");
    QVERIFY(WriteWholeFile(path, QByteArray()));
    // 2^31 is the smallest length that does not fit a qint32 size; truncate() extends the file
    // without storing data.
    QCOMPARE(::truncate(QFile::encodeName(path).constData(), off_t(1) << 31), 0);
    SaveImage saveImage;
    Fill(saveImage, "previous");
    saveImage.SetFileName(path);
    QVERIFY(!saveImage.Load());
    // A limit of the program, told as one: not the machine's memory.
    QCOMPARE(saveImage.ErrMsg(), QStringLiteral("ファイル %1 は大きすぎて開けません。扱えるのは 2 GiB"
                                                "（2147483647 バイト）までのファイルです。")
                                     .arg(path));
    // Unlike a file that cannot be opened, this failure leaves the image empty: the earlier
    // content is gone.
    QCOMPARE(saveImage.GetSize(), 0);
}

void TestSaveImage::loadOutOfMemory()
{
    if (kAddressSanitizer)
        QSKIP("the address sanitizer does not run under an address-space limit");
    const QString path = pathOf("big.fts");
    QVERIFY(WriteWholeFile(path, QByteArray()));
    // 1 GiB fits the size range, so the limit of the program does not apply and the failure has to
    // come from memory, of which the child may map only 256 MiB.
    QCOMPARE(::truncate(QFile::encodeName(path).constData(), off_t(1) << 30), 0);
    // The limit is set in a child process so that the test process keeps its own address space.
    // The checks there report by exit code, and the number tells which one failed.
    const int result = RunForked([&] {
                           SaveImage saveImage;
                           Fill(saveImage, "previous");
                           saveImage.SetFileName(path);
                           LimitAddressSpace(256u << 20);
                           if (saveImage.Load())
                               return 1;
                           if (saveImage.ErrMsg() != kOutOfMemory)
                               return 2;
                           if (saveImage.GetSize() != 0)
                               return 3;
                           return 0;
                       }).exitCode;
    QCOMPARE(result, 0);
}

void TestSaveImage::loadShortRead()
{
    // A kernel attribute file states a length of a page but yields only its
    // few bytes of text.
    const QString path = QStringLiteral("/sys/devices/system/cpu/online");
    const QByteArray text = ReadWholeFile(path);
    const qint64 length = QFileInfo(path).size();
    // The case exists only if the stated length is greater than the text that can be read;
    // otherwise the load would rightly succeed.
    if (text == "<unreadable>" || length <= text.size())
        QSKIP("no kernel attribute file with a stated length here");
    SaveImage saveImage;
    saveImage.SetFileName(path);
    QVERIFY(!saveImage.Load());
    QCOMPARE(saveImage.ErrMsg(), kReadFailed);
    // After a short read the image has the stated length, with the bytes that did arrive at the
    // front and zeros behind. With a length of 4096 and 4 bytes of text, 4092 zeros follow.
    QCOMPARE(saveImage.GetSize(), qint32(length));
    QCOMPARE(ImageOf(saveImage), text + QByteArray(length - text.size(), '\0'));
}

void TestSaveImage::loadKeepsOrDropsTheCachedCopy_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("a write follows at once: kept") << true;
    QTest::newRow("by default: dropped") << false;
}

// A large save's cached copy stays for a write that reads it again at once,
// and goes otherwise; the image holds the file either way.
void TestSaveImage::loadKeepsOrDropsTheCachedCopy()
{
    QFETCH(bool, keep);
    // 16 MiB is 4096 pages of 4 KiB, enough for a share of cached pages to mean something.
    const qint64 size = qint64(16) << 20;
    const QByteArray bytes = Pattern(size, 7);
    const QString path = pathOf("large.fts");
    QVERIFY(WriteWholeFile(path, bytes));
    // Written out, so that its cached pages are clean ones a drop may take.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::fsync(fd), 0);
    SaveImage image;
    image.SetFileName(path);
    // The second branch passes no argument on purpose, so that the default itself is tested.
    QVERIFY(keep ? image.Load(SaveImage::CachedCopy::Keep) : image.Load());
    QCOMPARE(ImageOf(image), bytes);

    // Mapping the file reads none of it, so mincore() can report which pages are in the page cache
    // without bringing any in. Touching the mapping before that call would spoil the count.
    void *mapped = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    QVERIFY(mapped != MAP_FAILED);
    const qint64 pages = (size + ::sysconf(_SC_PAGESIZE) - 1) / ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(size_t(pages), 0);
    QCOMPARE(::mincore(mapped, size_t(size), resident.data()), 0);
    ::munmap(mapped, size_t(size));
    ::close(fd);
    // Only the lowest bit of each entry says whether the page is resident; the others carry no
    // defined meaning.
    const qint64 cached =
        std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return page & 1; });
    // Keeping must leave every page cached. Dropping is only advice to the kernel, which may hold
    // on to some pages, so less than half is accepted instead of none.
    if (keep)
        QCOMPARE(cached, pages);
    else
        QVERIFY2(cached < pages / 2,
                 qPrintable(QStringLiteral("%1 of %2 pages cached").arg(cached).arg(pages)));
}

void TestSaveImage::writerOutOfMemory()
{
    if (kAddressSanitizer)
        QSKIP("the address sanitizer does not run under an address-space limit");
    const int result = RunForked([] {
                           SaveImage saveImage;
                           Fill(saveImage, "abc");
                           LimitAddressSpace(256u << 20);
                           // kMax - 1 is the highest position a byte may have, as the size becomes
                           // exactly kMax. The write is therefore attempted, not silently refused,
                           // and fails for want of almost 2 GiB.
                           saveImage.WriteByte(1, kMax - 1);
                           if (saveImage.ErrMsg() != kOutOfMemory)
                               return 1;
                           // A failed growth must leave the old bytes and the old size; a size
                           // raised before the allocation succeeded would show here.
                           if (ImageOf(saveImage) != "abc")
                               return 2;
                           return 0;
                       }).exitCode;
    QCOMPARE(result, 0);
}

void TestSaveImage::saveWritesImage()
{
    const QString path = pathOf("save1.fts");
    const QByteArray original = Pattern(70000, 13);
    QVERIFY(WriteWholeFile(path, original));
    SaveImage saveImage;
    saveImage.SetFileName(path);
    QVERIFY(saveImage.Load());
    // 0x100 + 20 is 0x114, so 4660 = 0x1234 lands as 34 12 at 0x114 and 0x115, and the byte 99
    // follows at 0x116.
    saveImage.SetOffset(0x100);
    saveImage.WriteWord(4660, 20);
    saveImage.WriteByte(99, 22);
    QVERIFY(saveImage.Save());
    QByteArray expected = original;
    expected[0x114] = 0x34;
    expected[0x115] = 0x12;
    expected[0x116] = 99;
    QCOMPARE(ReadWholeFile(path), expected);
    QCOMPARE(ImageOf(saveImage), expected);
    // A second save writes the same bytes again.
    QVERIFY(saveImage.Save());
    QCOMPARE(ReadWholeFile(path), expected);
    QCOMPARE(saveImage.ErrMsg(), QString());
    // The saved file must be the only one in the directory, so a temporary file used on the way
    // may not stay behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("save1.fts")});
}

void TestSaveImage::saveEmptyImage()
{
    SaveImage saveImage;
    saveImage.SetFileName(pathOf("new.fts"));
    QVERIFY(saveImage.Save());
    QVERIFY(QFileInfo(pathOf("new.fts")).isFile());
    QCOMPARE(ReadWholeFile(pathOf("new.fts")), QByteArray());
    // An existing file has to end up empty too: having no bytes to write is no reason to leave the
    // old content standing.
    QVERIFY(WriteWholeFile(pathOf("old.fts"), "old content"));
    saveImage.SetFileName(pathOf("old.fts"));
    QVERIFY(saveImage.Save());
    QCOMPARE(ReadWholeFile(pathOf("old.fts")), QByteArray());
    QCOMPARE(saveImage.ErrMsg(), QString());
}

void TestSaveImage::saveKeepsPermissions()
{
    const QString path = pathOf("save1.fts");
    QVERIFY(WriteWholeFile(path, "old"));
    // A mode unlike the usual default, so that a save which creates a new file in place of the old
    // one and forgets to copy the mode is noticed.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    SaveImage saveImage;
    saveImage.SetFileName(path);
    Fill(saveImage, "new");
    QVERIFY(saveImage.Save());
    QCOMPARE(ReadWholeFile(path), QByteArray("new"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask removes the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void TestSaveImage::saveFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QByteArray>("image");
    QTest::newRow("empty name") << QString() << false << QByteArray("data");
    // With no bytes to write, the name alone must still make the save fail.
    QTest::newRow("empty name, empty image") << QString() << false << QByteArray();
    QTest::newRow("below a plain file")
        << QStringLiteral("plain/save1.fts") << true << QByteArray("data");
    QTest::newRow("missing folder") << QStringLiteral("none/save1.fts") << true << QByteArray("data");
    QTest::newRow("a directory") << QStringLiteral("folder") << true << QByteArray("data");
}

void TestSaveImage::saveFailures()
{
    QFETCH(QString, name);
    QFETCH(bool, relative);
    QFETCH(QByteArray, image);
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
    QVERIFY(WriteWholeFile(pathOf("plain"), "plain file"));
    const QString path = relative ? pathOf(name) : name;
    SaveImage saveImage;
    Fill(saveImage, image);
    saveImage.SetFileName(path);
    // Offset has to come through a failed save unchanged, hence a value other than the default 0.
    saveImage.SetOffset(3);
    QVERIFY(!saveImage.Save());
    QCOMPARE(saveImage.ErrMsg(), kCreateFailed.arg(path));
    QCOMPARE(ImageOf(saveImage), image);
    QCOMPARE(saveImage.FileName(), path);
    QCOMPARE(saveImage.Offset(), 3);
    QCOMPARE(ReadWholeFile(pathOf("plain")), QByteArray("plain file"));
    // The directory standing at the target path must be neither replaced nor filled, and no
    // temporary file may remain beside it.
    QVERIFY(QFileInfo(pathOf("folder")).isDir());
    QVERIFY(QDir(pathOf("folder")).isEmpty());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
}

void TestSaveImage::saveFailingHalfWayKeepsOldFile_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<int>("limit");
    // An image four times the limit runs into it while the bytes are being written. The 100 bytes
    // of the next row are few enough to wait in a buffer, so the error may appear only at the
    // final flush, which Save() must check as well.
    QTest::newRow("write refused") << 256 * 1024 << 64 * 1024;
    QTest::newRow("final flush refused") << 100 << 10;
}

void TestSaveImage::saveFailingHalfWayKeepsOldFile()
{
    QFETCH(int, imageSize);
    QFETCH(int, limit);
    const QString path = pathOf("save1.fts");
    QVERIFY(WriteWholeFile(path, "old content"));
    const int result =
        RunForked([&] {
            SaveImage saveImage;
            saveImage.SetFileName(path);
            Fill(saveImage, QByteArray(imageSize, 'N'));
            // Set in the child and after the image is built, so that it restricts only the files
            // this child writes.
            LimitFileSize(limit);
            if (saveImage.Save())
                return 1;
            if (saveImage.ErrMsg() != kWriteFailed)
                return 2;
            if (saveImage.GetSize() != imageSize || saveImage.ReadByte(imageSize - 1) != 'N')
                return 3;
            return 0;
        }).exitCode;
    QCOMPARE(result, 0);
    // The old content is complete, so a failed save must not have begun by truncating or
    // overwriting the target.
    QCOMPARE(ReadWholeFile(path), QByteArray("old content"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("save1.fts")});
}

// ErrMsg() holds the last failure and is not cleared by later successes, so callers must judge by
// the return value of Load() or Save() and read the text only after a false.
void TestSaveImage::errMsgKeptAfterSuccess()
{
    QVERIFY(WriteWholeFile(pathOf("good.fts"), "good"));
    SaveImage saveImage;
    saveImage.SetFileName(QString());
    QVERIFY(!saveImage.Load());
    // Nothing stands between the two blanks.
    QCOMPARE(saveImage.ErrMsg(), QStringLiteral("ﾌｧｲﾙ  は開けません"));
    saveImage.SetFileName(pathOf("good.fts"));
    QVERIFY(saveImage.Load());
    QVERIFY(saveImage.Save());
    // The accessors leave the text alone as well, just like the successful load and save before
    // them.
    saveImage.WriteByte(1, 0);
    (void)saveImage.ReadCardinal(0);
    QCOMPARE(saveImage.ErrMsg(), QStringLiteral("ﾌｧｲﾙ  は開けません"));
    // A later failure replaces the text.
    saveImage.SetFileName(QString());
    QVERIFY(!saveImage.Save());
    QCOMPARE(saveImage.ErrMsg(), QStringLiteral("ﾌｧｲﾙ  を作成できません"));
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSaveImage)
#include "SaveImageTest.moc"
