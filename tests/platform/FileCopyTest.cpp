// Copying and deleting files: replaced, refused, limited.
#include "platform/FileCopy.h"

#include "BytePattern.h"
#include "FixtureFiles.h"
#include "ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Copies and deletes real files in a temporary folder and checks both the returned bool and what
// is left on disk. The refusal tests write an old destination or a neighbouring file first, then
// compare its bytes after the refused call. Tests with a _data partner run once per row, and
// QFETCH picks up the columns by name. The folder held in dir_ is the only state the tests share,
// and init() renews it, so no test depends on another's files.
class TestFileCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void copiesToNewFile();
    void replacesExistingFile();
    void copiesEmptyFile();
    void refusesBadSource_data();
    void refusesBadSource();
    void refusesUnwritableDestination_data();
    void refusesUnwritableDestination();
    void failedCopyKeepsOldDestination_data();
    void failedCopyKeepsOldDestination();
    void deletes();

private:
    QString pathOf(const QString &name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test calls this before each test function and again before each data row. Assigning the new
// QTemporaryDir destroys the previous one, which removes its folder with the files in it.
void TestFileCopy::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestFileCopy::copiesToNewFile()
{
    const QByteArray bytes = Pattern(200000, 7);
    QVERIFY(WriteWholeFile(pathOf("save1.fts"), bytes));
    QVERIFY(CopyFileReplacing(pathOf("save1.fts"), pathOf("save1.BAK")));
    QCOMPARE(ReadWholeFile(pathOf("save1.BAK")), bytes);
    QCOMPARE(ReadWholeFile(pathOf("save1.fts")), bytes);
}

void TestFileCopy::replacesExistingFile()
{
    QVERIFY(WriteWholeFile(pathOf("src"), "new content"));
    // The old content is 27 bytes and the new one 11, so a copy that wrote over the file without
    // shortening it would leave 16 old bytes at the end.
    QVERIFY(WriteWholeFile(pathOf("dst"), "an older and longer content"));
    QVERIFY(CopyFileReplacing(pathOf("src"), pathOf("dst")));
    QCOMPARE(ReadWholeFile(pathOf("dst")), QByteArray("new content"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 2);
}

void TestFileCopy::copiesEmptyFile()
{
    QVERIFY(WriteWholeFile(pathOf("src"), QByteArray()));
    QVERIFY(WriteWholeFile(pathOf("dst"), "old"));
    QVERIFY(CopyFileReplacing(pathOf("src"), pathOf("dst")));
    QCOMPARE(ReadWholeFile(pathOf("dst")), QByteArray());
}

void TestFileCopy::refusesBadSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("missing") << "missing.fts";
    QTest::newRow("directory") << "folder";
    QTest::newRow("empty name") << "";
}

void TestFileCopy::refusesBadSource()
{
    QFETCH(QString, source);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    QVERIFY(WriteWholeFile(pathOf("dst"), "old backup"));
    // pathOf("") would give the temporary folder itself, which the "directory" row already covers
    // in kind, so the empty row passes a null QString instead.
    const QString path = source.isEmpty() ? QString() : pathOf(source);
    QVERIFY(!CopyFileReplacing(path, pathOf("dst")));
    QCOMPARE(ReadWholeFile(pathOf("dst")), QByteArray("old backup"));
}

void TestFileCopy::refusesUnwritableDestination_data()
{
    QTest::addColumn<QString>("destination");
    QTest::newRow("parent is a file") << "plain/dst";
    QTest::newRow("destination is a directory") << "folder";
    QTest::newRow("missing parent") << "none/dst";
}

void TestFileCopy::refusesUnwritableDestination()
{
    QFETCH(QString, destination);
    QVERIFY(WriteWholeFile(pathOf("src"), "content"));
    QVERIFY(WriteWholeFile(pathOf("plain"), "a plain file"));
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    QVERIFY(!CopyFileReplacing(pathOf("src"), pathOf(destination)));
    QCOMPARE(ReadWholeFile(pathOf("plain")), QByteArray("a plain file"));
    QVERIFY(QFileInfo(pathOf("folder")).isDir());
}

void TestFileCopy::failedCopyKeepsOldDestination_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    // 262144 bytes against a limit of 65536: the copy fails while most of the content is still to
    // be written.
    QTest::newRow("large copy") << 256 * 1024 << 64 * 1024;
    // Small enough to sit in the write buffer until the final flush.
    QTest::newRow("small copy") << 100 << 10;
}

void TestFileCopy::failedCopyKeepsOldDestination()
{
    QFETCH(int, size);
    QFETCH(int, limit);
    QVERIFY(WriteWholeFile(pathOf("src"), QByteArray(size, 'N')));
    QVERIFY(WriteWholeFile(pathOf("dst"), "old backup"));
    // The limit is set inside the forked run because it holds for a whole process; set here it
    // would also hit the files later tests write. The lambda turns a refused copy into 1, the code
    // expected below.
    const int code = RunForked([&] {
                         LimitFileSize(limit);
                         return CopyFileReplacing(pathOf("src"), pathOf("dst")) ? 0 : 1;
                     }).exitCode;
    QCOMPARE(code, 1);
    QCOMPARE(ReadWholeFile(pathOf("dst")), QByteArray("old backup"));
    // The half-written temporary file is gone.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 2);
}

void TestFileCopy::deletes()
{
    QVERIFY(WriteWholeFile(pathOf("f"), "x"));
    QVERIFY(DeleteFileAt(pathOf("f")));
    QVERIFY(!QFile::exists(pathOf("f")));
    // Deleting what is already gone counts as a failure, not as success.
    QVERIFY(!DeleteFileAt(pathOf("f")));
    QVERIFY(!DeleteFileAt(QString()));
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "FileCopyTest.moc"
