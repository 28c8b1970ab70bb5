// A program killed at random moments while it writes a large save: after
// every kill the save file is wholly the old or wholly the new content, and
// so is its .BAK. A forked child writes two 32 MiB images in turn, backup
// first, and is killed with SIGKILL many times.
#include "FaultSupport.h"

#include "save/BackUpCopier.h"
#include "save/SaveImage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {
constexpr qint64 kImageSize = 32 * 1024 * 1024;

// Which of the images the file holds wholly: 0 or 1, or -1 for neither
// (missing, cut short, mixed). Reads in chunks, so no round allocates.
int WhichImage(const QString &path, const QByteArray (&images)[2])
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != kImageSize)
        return -1;
    static QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    bool same[2] = {true, true};
    for (qint64 at = 0; at < kImageSize;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got <= 0)
            return -1;
        for (int i = 0; i < 2; ++i)
            same[i] =
                same[i] && std::memcmp(chunk.constData(), images[i].constData() + at, size_t(got)) == 0;
        at += got;
    }
    if (!file.atEnd())
        return -1;
    return same[0] ? 0 : same[1] ? 1 : -1;
}

} // namespace

class TestKillSave : public QObject {
    Q_OBJECT
private slots:
    void killedWriteLeavesWholeOldOrNew()
    {
        QTemporaryDir root;
        // A kill tests what the file system shows after the process is gone,
        // not what reaches the disk: a private tmpfs, where the machine lets
        // the test mount one, spares the disk gigabytes of writes.
        const ScopedMount memory(root.filePath(QStringLiteral("memory")), 320 * 1024 * 1024);
        const QString game = memory.Folder() + QStringLiteral("/game");
        const QString save = game + QStringLiteral("/save1.fts");
        const QString backUp = game + QStringLiteral("/save1.BAK");
        const QString source = memory.Folder() + QStringLiteral("/source.fts");
        QVERIFY(QDir().mkpath(game));
        const QByteArray images[2] = {Pattern(kImageSize, 11), Pattern(kImageSize, 12)};
        // The two images, loaded once; every writer child shares them.
        SaveImage loaded[2];
        QVERIFY(LoadImages(loaded, images, source, save));
        QVERIFY(WriteWholeFile(save, images[1]));
        QVERIFY(WriteWholeFile(backUp, images[0]));

        // A child writes the images in turn, as "ファイル書き込み" does
        // (backup, then save). The copier is the child's own copy after the fork.
        BackUpCopier copier;
        KillRoundsOfWrites kills([] { return true; },
                                 [&](int image) {
                                     copier.SetOrgFileName(save);
                                     copier.SetBackUpFileName(QString());
                                     copier.BackUp();
                                     return loaded[image].Save();
                                 });
        QVERIFY2(kills.MeasureWrite(20000), "the writer did not write four times");
        QCOMPARE(WhichImage(save, images), 1);

        const QString failure =
            kills.Run(KillRounds(200), 40000, 20470101, 1,
                      [&](int, int, QString &why) {
                          const int now = WhichImage(save, images);
                          if (now < 0)
                              why = QStringLiteral("save1.fts holds neither image whole");
                          else if (WhichImage(backUp, images) < 0)
                              why = QStringLiteral("save1.BAK holds neither image whole");
                          return why.isEmpty() ? now : -1;
                      },
                      game, {QStringLiteral("save1.fts"), QStringLiteral("save1.BAK")});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        qInfo("%d kills, %d of them inside the first write, %d whole writes done before them, "
              "the save changed %d times, %d temporary files left by killed writes; "
              "one write took about %lld us on %s",
              kills.Rounds(), kills.KilledInFirstWrite(), kills.WritesBeforeKills(), kills.Changes(),
              kills.Leftovers(), kills.WriteMicros(), memory.Where());
        // The kills must have fallen both inside a write and after one.
        QVERIFY(kills.KilledInFirstWrite() > 0);
        QVERIFY(kills.Changes() > 0);
    }
};

QTEST_APPLESS_MAIN(TestKillSave)
#include "KillSaveTest.moc"
