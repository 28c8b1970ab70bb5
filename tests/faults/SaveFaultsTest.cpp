// A save that fails half-way: the file size limit or a full file system stops
// the write part-way through, and afterwards the save file and its .BAK hold
// exactly what they held before (or, where the backup got through first, the
// backup holds the save file as it was).
#include "FaultSupport.h"

#include "save/BackUpCopier.h"
#include "save/SaveImage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kWriteFailed = QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
const QString kBackUpFailed = QStringLiteral("バックアップ処理でエラーが発生しました。");

// Sizes chosen so that the new image is larger than the old file, which is
// larger than the old backup: a cut-short write of any of them shows.
constexpr qint64 kOldSaveSize = 700 * 1024 + 5;
constexpr qint64 kOldBackUpSize = 300 * 1024 + 3;
constexpr qint64 kImageSize = 1024 * 1024 + 37;

// A game folder with save1.fts and save1.BAK, and the new image beside it in
// a folder of its own, so that the game folder holds only what it should.
struct Fixture {
    QTemporaryDir root;
    QString game;
    QString save;
    QString backUp;
    QString source;
    QByteArray oldSave = Pattern(kOldSaveSize, 1);
    QByteArray oldBackUp = Pattern(kOldBackUpSize, 2);
    QByteArray image = Pattern(kImageSize, 3);

    Fixture()
    {
        game = root.filePath(QStringLiteral("game"));
        save = game + QStringLiteral("/save1.fts");
        backUp = game + QStringLiteral("/save1.BAK");
        source = root.filePath(QStringLiteral("new.fts"));
        QDir().mkpath(game);
        WriteGame();
        WriteWholeFile(source, image);
    }

    void WriteGame() const
    {
        WriteWholeFile(save, oldSave);
        WriteWholeFile(backUp, oldBackUp);
    }

    QMap<QString, QByteArray> Before() const
    {
        return {{QStringLiteral("save1.fts"), oldSave}, {QStringLiteral("save1.BAK"), oldBackUp}};
    }
};

// In the child: reports every difference of the folder from what it must hold.
int ReportProblems(const QStringList &problems)
{
    for (const QString &problem : problems)
        Report(QStringLiteral("problem: ") + problem);
    return int(problems.size());
}

// Takes every inode the file system has left.
void FillInodes(const QString &folder)
{
    for (int i = 0; i < 1000; ++i) {
        const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/inode%1").arg(i)).constData(),
                              O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            return;
        ::close(fd);
    }
}
} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT
private slots:
    // Save alone, cut short by the file size limit at several points of the
    // image; lifting the limit then lets the same image be saved whole.
    void saveCutShortLeavesFileAndBackUp_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::newRow("no byte") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("one page") << qint64(4096);
        QTest::newRow("less than the old file") << kOldSaveSize - 1;
        QTest::newRow("half the image") << kImageSize / 2;
        QTest::newRow("one byte short") << kImageSize - 1;
    }
    void saveCutShortLeavesFileAndBackUp()
    {
        QFETCH(qint64, limit);
        Fixture f;
        const ChildOutcome child = RunForked([&] {
            SaveImage image;
            image.SetFileName(f.source);
            if (!image.Load())
                return ReportProblems({QStringLiteral("the image did not load")});
            image.SetFileName(f.save);
            LimitFileSize(limit);
            QStringList problems;
            if (image.Save())
                problems << QStringLiteral("Save reported success");
            if (image.ErrMsg() != kWriteFailed)
                problems << QStringLiteral("ErrMsg is '%1'").arg(image.ErrMsg());
            if (image.GetSize() != kImageSize)
                problems << QStringLiteral("the image changed size");
            problems << FolderProblems(f.game, f.Before());
            LiftFileSizeLimit();
            if (!image.Save())
                problems << QStringLiteral("the second Save failed: %1").arg(image.ErrMsg());
            return ReportProblems(problems);
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        const QStringList problems =
            FolderProblems(f.game, {{QStringLiteral("save1.fts"), f.image},
                                    {QStringLiteral("save1.BAK"), f.oldBackUp}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The editor's write under the limit: the backup runs first and is
    // either wholly made or not at all, then the save fails without harm.
    void writeCutShort_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("backUpDone");
        QTest::newRow("no byte") << qint64(0) << false;
        QTest::newRow("one byte") << qint64(1) << false;
        QTest::newRow("half the old file") << kOldSaveSize / 2 << false;
        QTest::newRow("one byte short of the old file") << kOldSaveSize - 1 << false;
        QTest::newRow("the old file exactly") << kOldSaveSize << true;
        QTest::newRow("one byte short of the image") << kImageSize - 1 << true;
    }
    void writeCutShort()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, backUpDone);
        Fixture f;
        const ChildOutcome child = RunForked([&] {
            SaveImage image;
            BackUpCopier copier;
            image.SetFileName(f.source);
            if (!image.Load())
                return ReportProblems({QStringLiteral("the image did not load")});
            LimitFileSize(limit);
            const WriteOutcome outcome = EditorWrite(image, copier, f.save);
            QStringList problems;
            if (outcome.backedUp != backUpDone)
                problems << QStringLiteral("BackUp gave %1").arg(outcome.backedUp);
            if (!outcome.backedUp && copier.ErrMsg() != kBackUpFailed)
                problems << QStringLiteral("the copier's ErrMsg is '%1'").arg(copier.ErrMsg());
            if (outcome.saved)
                problems << QStringLiteral("Save reported success");
            if (image.ErrMsg() != kWriteFailed)
                problems << QStringLiteral("the image's ErrMsg is '%1'").arg(image.ErrMsg());
            return ReportProblems(problems);
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        const QStringList problems =
            FolderProblems(f.game,
                           {{QStringLiteral("save1.fts"), f.oldSave},
                            {QStringLiteral("save1.BAK"), backUpDone ? f.oldSave : f.oldBackUp}});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The same write into a small file system that runs full. It lives in a
    // private mount namespace of the child, so the child checks the files.
    void writeOnFullFileSystem_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("noInodes");
        QTest::addColumn<bool>("backUpDone");
        QTest::addColumn<QString>("saveError");
        const QString createFailed = QStringLiteral("ﾌｧｲﾙ %1 を作成できません");
        QTest::newRow("no byte free") << qint64(0) << false << false << kWriteFailed;
        QTest::newRow("64 KiB free") << qint64(64 * 1024) << false << false << kWriteFailed;
        QTest::newRow("room for the backup only")
            << kOldSaveSize + 16 * 1024 << false << true << kWriteFailed;
        QTest::newRow("no inode free") << qint64(1024 * 1024) << true << false << createFailed;
    }
    void writeOnFullFileSystem()
    {
        QFETCH(qint64, free);
        QFETCH(bool, noInodes);
        QFETCH(bool, backUpDone);
        QFETCH(QString, saveError);
        Fixture f;
        const ChildOutcome child = RunForked([&] {
            // Few inodes in the last row: the files, the filler's folder and
            // its file, then a handful that FillInodes takes.
            if (!MountSmallFileSystem(f.game, 4 * 1024 * 1024, noInodes ? 16 : 0)) {
                Report(QStringLiteral("skip"));
                return 0;
            }
            f.WriteGame();
            // What fills the file system stands apart, in a folder of its own.
            const QString fill = f.game + QStringLiteral("/fill");
            QDir().mkpath(fill);
            if (!FillUpTo(fill + QStringLiteral("/filler"), free))
                return ReportProblems({QStringLiteral("could not fill the file system")});
            if (noInodes)
                FillInodes(fill);
            const QStringList ignore{QStringLiteral("fill")};
            SaveImage image;
            BackUpCopier copier;
            image.SetFileName(f.source);
            if (!image.Load())
                return ReportProblems({QStringLiteral("the image did not load")});
            const WriteOutcome outcome = EditorWrite(image, copier, f.save);
            QStringList problems;
            if (outcome.backedUp != backUpDone)
                problems << QStringLiteral("BackUp gave %1").arg(outcome.backedUp);
            if (outcome.saved)
                problems << QStringLiteral("Save reported success");
            const QString expectedError =
                saveError.contains(QStringLiteral("%1")) ? saveError.arg(f.save) : saveError;
            if (image.ErrMsg() != expectedError)
                problems << QStringLiteral("the image's ErrMsg is '%1'").arg(image.ErrMsg());
            problems << FolderProblems(f.game,
                                       {{QStringLiteral("save1.fts"), f.oldSave},
                                        {QStringLiteral("save1.BAK"),
                                         backUpDone ? f.oldSave : f.oldBackUp}},
                                       ignore);
            // With room again, the same image is saved whole.
            QDir(fill).removeRecursively();
            if (!image.Save())
                problems << QStringLiteral("the Save after freeing room failed: %1").arg(image.ErrMsg());
            else if (ReadWholeFile(f.save) != f.image)
                problems << QStringLiteral("the Save after freeing room wrote other bytes");
            return ReportProblems(problems);
        });
        if (child.report.contains(QStringLiteral("skip")))
            FAULT_SKIP("this machine does not let a test mount a small file system");
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
    }
};

QTEST_APPLESS_MAIN(TestSaveFaults)
#include "SaveFaultsTest.moc"
