/*
 * Checks copying over an existing file and deleting, on real files in a temporary folder. Each run
 * gets a new folder from init(), fills it through Write() and compares contents through Read().
 * The main rule is that a copy either succeeds completely or leaves the old destination as it was,
 * with no extra file beside it. To make a copy fail midway, the test runs it in a child process
 * with a limit on file size and takes the result from the exit code.
 */
#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray Read(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one, which matters where empty content
    // is expected.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs body in a forked child whose files may not grow beyond limit bytes
// (writes past it fail with EFBIG instead of a signal); the exit code is the
// body's result.
int RunWithFileSizeLimit(rlim_t limit, bool (*body)(const QString &, const QString &),
                         const QString &a, const QString &b)
{
    // The limit and the ignored signal stay in the child. As body is a plain function pointer, a
    // lambda passed here cannot capture, so the paths travel as arguments.
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        _exit(body(a, b) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 means that the child was ended by a signal, which neither result of body can produce.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

class TestFileOps : public QObject {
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
    QString At(const QString &name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestFileOps::init()
{
    // Replacing the pointer destroys the previous folder object, which removes its folder from the
    // disk.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestFileOps::copiesToNewFile()
{
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    Write(At("save1.fts"), bytes);
    QVERIFY(CopyFileReplacing(At("save1.fts"), At("save1.BAK")));
    QCOMPARE(Read(At("save1.BAK")), bytes);
    QCOMPARE(Read(At("save1.fts")), bytes);
}

void TestFileOps::replacesExistingFile()
{
    Write(At("src"), "new content");
    // Longer than the new content, so a copy that did not shorten the file would leave a tail.
    Write(At("dst"), "an older and longer content");
    QVERIFY(CopyFileReplacing(At("src"), At("dst")));
    QCOMPARE(Read(At("dst")), QByteArray("new content"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 2);
}

void TestFileOps::copiesEmptyFile()
{
    Write(At("src"), QByteArray());
    Write(At("dst"), "old");
    QVERIFY(CopyFileReplacing(At("src"), At("dst")));
    QCOMPARE(Read(At("dst")), QByteArray());
}

void TestFileOps::refusesBadSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("missing") << "missing.fts";
    QTest::newRow("directory") << "folder";
    QTest::newRow("empty name") << "";
}

void TestFileOps::refusesBadSource()
{
    QFETCH(QString, source);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    Write(At("dst"), "old backup");
    // At() would put the folder's path in front of an empty name, so the empty path is passed
    // directly.
    const QString path = source.isEmpty() ? QString() : At(source);
    QVERIFY(!CopyFileReplacing(path, At("dst")));
    QCOMPARE(Read(At("dst")), QByteArray("old backup"));
}

void TestFileOps::refusesUnwritableDestination_data()
{
    QTest::addColumn<QString>("destination");
    QTest::newRow("parent is a file") << "plain/dst";
    QTest::newRow("destination is a directory") << "folder";
    QTest::newRow("missing parent") << "none/dst";
}

void TestFileOps::refusesUnwritableDestination()
{
    QFETCH(QString, destination);
    Write(At("src"), "content");
    Write(At("plain"), "a plain file");
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    QVERIFY(!CopyFileReplacing(At("src"), At(destination)));
    QCOMPARE(Read(At("plain")), QByteArray("a plain file"));
    QVERIFY(QFileInfo(At("folder")).isDir());
}

void TestFileOps::failedCopyKeepsOldDestination_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    // Here the limit is hit at a quarter of the content, while data is still being copied.
    QTest::newRow("large copy") << 256 * 1024 << 64 * 1024;
    // Small enough to sit in the write buffer until the final flush.
    QTest::newRow("small copy") << 100 << 10;
}

void TestFileOps::failedCopyKeepsOldDestination()
{
    QFETCH(int, size);
    QFETCH(int, limit);
    Write(At("src"), QByteArray(size, 'N'));
    Write(At("dst"), "old backup");
    const int code = RunWithFileSizeLimit(
        rlim_t(limit), [](const QString &s, const QString &d) { return CopyFileReplacing(s, d); },
        At("src"), At("dst"));
    // 1 stands for a copy that returned false; 0 would mean it claimed success.
    QCOMPARE(code, 1);
    QCOMPARE(Read(At("dst")), QByteArray("old backup"));
    // The half-written temporary file is gone.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 2);
}

void TestFileOps::deletes()
{
    Write(At("f"), "x");
    QVERIFY(DeleteFileAt(At("f")));
    QVERIFY(!QFile::exists(At("f")));
    // Deleting a file that is already gone counts as a failure, as does an empty path.
    QVERIFY(!DeleteFileAt(At("f")));
    QVERIFY(!DeleteFileAt(QString()));
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
