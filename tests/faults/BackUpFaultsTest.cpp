// A backup onto a destination that refuses the write: the old .BAK stays as
// it was, and the editor's write (backup, whose result it does not look at,
// history copy, then save) still saves the whole image over the file; in a
// folder that takes no new file, in place once the history holds the old
// content.
#include "FaultSupport.h"

#include "save/BackUpCopier.h"
#include "save/SaveImage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
const QString kBackUpFailed = QStringLiteral("バックアップ処理でエラーが発生しました。");

constexpr qint64 kOldSaveSize = 700 * 1024 + 5;
constexpr qint64 kOldBackUpSize = 300 * 1024 + 3;
constexpr qint64 kImageSize = 200 * 1024 + 11;

enum class Refusal {
    BackUpIsFolder, // the .BAK name is taken by a folder with a file in it
    NoNewFile,      // the folder takes no new file; the save file is writable
    FileOverLimit,  // the file on disk grew past the file size limit, the image did not
};
} // namespace
Q_DECLARE_METATYPE(Refusal)

class TestBackUpFaults : public QObject {
    Q_OBJECT
private slots:
    void refusedBackUpKeepsOldBackUpAndSaves_data()
    {
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("the backup name is a folder") << Refusal::BackUpIsFolder;
        QTest::newRow("the folder takes no new file") << Refusal::NoNewFile;
        QTest::newRow("the file on disk is over the size limit") << Refusal::FileOverLimit;
    }
    void refusedBackUpKeepsOldBackUpAndSaves()
    {
        QFETCH(Refusal, refusal);
        QTemporaryDir root;
        // Another user must reach the game folder.
        QVERIFY(OpenToOthers(root.path()));
        const QString game = root.filePath(QStringLiteral("game"));
        const QString save = game + QStringLiteral("/save1.fts");
        const QString backUp = game + QStringLiteral("/save1.BAK");
        const QString source = root.filePath(QStringLiteral("new.fts"));
        QVERIFY(QDir().mkpath(game));
        const QByteArray oldSave = Pattern(kOldSaveSize, 21);
        const QByteArray oldBackUp = Pattern(kOldBackUpSize, 22);
        const QByteArray image = Pattern(kImageSize, 23);
        QVERIFY(WriteWholeFile(save, oldSave));
        QVERIFY(WriteWholeFile(source, image));

        QMap<QString, QByteArray> after{{QStringLiteral("save1.fts"), image}};
        QString folderInside;
        if (refusal == Refusal::BackUpIsFolder) {
            QVERIFY(QDir().mkpath(backUp));
            folderInside = backUp + QStringLiteral("/kept.txt");
            QVERIFY(WriteWholeFile(folderInside, oldBackUp));
        } else {
            QVERIFY(WriteWholeFile(backUp, oldBackUp));
            after.insert(QStringLiteral("save1.BAK"), oldBackUp);
        }
        // The user's own history folder, where the old content is kept.
        const QString data = root.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        if (refusal == Refusal::NoNewFile) {
            // The folder stays root's; the two files become the user's.
            for (const QString &path : {save, backUp, data})
                QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
        }

        const ChildOutcome child = RunForked([&] {
            SaveImage saveImage;
            BackUpCopier copier;
            saveImage.SetFileName(source);
            if (!saveImage.Load()) {
                Report(QStringLiteral("the image did not load"));
                return 1;
            }
            if (refusal == Refusal::NoNewFile && !DropToNobody()) {
                Report(QStringLiteral("cannot become nobody"));
                return 1;
            }
            UseDataFolder(data);
            if (refusal == Refusal::FileOverLimit)
                LimitFileSize(kOldSaveSize / 2);
            const WriteOutcome outcome = EditorWrite(saveImage, copier, save);
            int problems = 0;
            if (outcome.backedUp) {
                Report(QStringLiteral("BackUp reported success"));
                ++problems;
            }
            if (copier.ErrMsg() != kBackUpFailed) {
                Report(QStringLiteral("the copier's ErrMsg is '%1'").arg(copier.ErrMsg()));
                ++problems;
            }
            if (!outcome.saved) {
                Report(QStringLiteral("Save failed: %1").arg(saveImage.ErrMsg()));
                ++problems;
            }
            return problems;
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));

        QStringList problems = FolderProblems(game, after, {QStringLiteral("save1.BAK")});
        if (refusal == Refusal::BackUpIsFolder) {
            if (!QFileInfo(backUp).isDir())
                problems << QStringLiteral("the folder save1.BAK is gone");
            problems << FolderProblems(backUp, {{QStringLiteral("kept.txt"), oldBackUp}});
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_APPLESS_MAIN(TestBackUpFaults)
#include "BackUpFaultsTest.moc"
