// The history of earlier versions: names, equal versions, the bound, modes.
#include "save/SaveHistory.h"
#include "platform/FileIdentity.h"
#include "save/ContentHash.h"
#include "save/VersionKeeper.h"

#include "BytePattern.h"
#include "FixtureFiles.h"
#include "ForkedChild.h"
#include "HistoryContents.h"
#include "HistoryPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace {

QString RecordsFile(const SaveHistory &history)
{
    return history.Folder() + QStringLiteral("/records");
}

// The records of a save's versions, as the history left them; nothing where
// the records file is missing or not believed.
std::optional<QList<SaveHistory::Record>> RecordsOf(const SaveHistory &history)
{
    return SaveHistory::ParseRecords(ReadWholeFile(RecordsFile(history)));
}

// The record of the version at path, when the records hold one for it.
std::optional<SaveHistory::Record> RecordOf(const SaveHistory &history, const QString &path)
{
    for (const SaveHistory::Record &record : RecordsOf(history).value_or(QList<SaveHistory::Record>())) {
        if (record.name == QFileInfo(path).fileName())
            return record;
    }
    return std::nullopt;
}

// How a version's record stops telling the truth about its file.
enum class Record { Removed, Damaged, CutShort, OfAnotherFile, FileWrittenSince, TimePutBack };

QFileDevice::Permissions OwnerOnly(bool folder)
{
    QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder)
        bits |= QFileDevice::ExeOwner;
    return bits;
}

// Gives the file at path the access and modification times of the file at like.
bool SetTimesAs(const QString &path, const QString &like)
{
    struct stat times {};
    if (::stat(QFile::encodeName(like).constData(), &times) != 0)
        return false;
    const struct timespec both[2] = {times.st_atim, times.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), both, 0) == 0;
}

const QRegularExpression kVersionName(QStringLiteral("^\\d{8}T\\d{6}\\.\\d{3}Z(-[1-9]\\d*)?\\.fts$"));

} // namespace
Q_DECLARE_METATYPE(Record)

class TestSaveHistory : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(place_.Make()); }

    void rootFollowsXdgDataHome_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("root");
        QTest::newRow("set") << QByteArray("/some/where")
                             << QStringLiteral("/some/where/korvane/history");
        QTest::newRow("unset") << QByteArray()
                               << QDir::homePath() + QStringLiteral("/.local/share/korvane/history");
        QTest::newRow("relative, ignored")
            << QByteArray("rel/data")
            << QDir::homePath() + QStringLiteral("/.local/share/korvane/history");
    }
    void rootFollowsXdgDataHome()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, root);
        if (setting.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", setting);
        QCOMPARE(SaveHistory::RootFolder(), root);
    }

    void firstVersionIsKeptPrivately()
    {
        const QString save = pathOf(QStringLiteral("game/save1.fts"));
        SaveHistory history(save);
        QVERIFY(history.Versions().isEmpty());
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        const QByteArray bytes = Pattern(5000, 1);
        QVERIFY(KeepVersion(history, bytes));
        const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

        const QList<SaveVersion> versions = history.Versions();
        QCOMPARE(versions.size(), 1);
        QVERIFY2(kVersionName.match(versions[0].name).hasMatch(), qPrintable(versions[0].name));
        QVERIFY(versions[0].time >= before && versions[0].time <= after);
        QCOMPARE(versions[0].time.timeSpec(), Qt::UTC);
        QCOMPARE(versions[0].name, versions[0].time.toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"))
                                       + QStringLiteral(".fts"));
        QCOMPARE(versions[0].size, qint64(bytes.size()));
        QCOMPARE(QFileInfo(versions[0].path).absolutePath(), history.Folder());
        QCOMPARE(history.Read(versions[0].name), std::optional<QByteArray>(bytes));

        // Under the root, the save's full path recorded inside, owner only.
        QVERIFY(history.Folder().startsWith(SaveHistory::RootFolder() + u'/'));
        QCOMPARE(ReadWholeFile(history.Folder() + QStringLiteral("/save-path")),
                 QFile::encodeName(save) + '\n');
        for (const QString &folder : {SaveHistory::RootFolder(), history.Folder()})
            QCOMPARE(QFile::permissions(folder) & 0x7077, OwnerOnly(true));
        QCOMPARE(QFile::permissions(versions[0].path) & 0x7077, OwnerOnly(false));
        QCOMPARE(QFile::permissions(history.Folder() + QStringLiteral("/save-path")) & 0x7077,
                 OwnerOnly(false));
        // Nothing else stands in the folder: no temporary file stayed.
        QCOMPARE(QFile::permissions(RecordsFile(history)) & 0x7077, OwnerOnly(false));
        QCOMPARE(
            QDir(history.Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{versions[0].name, QStringLiteral("records"), QStringLiteral("save-path")}));
    }

    void aVersionEqualToTheNewestIsNotKeptAgain()
    {
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        const QByteArray a = Pattern(3000, 1);
        const QByteArray b = Pattern(3000, 2);
        QVERIFY(KeepVersion(history, a));
        QVERIFY(KeepVersion(history, a));
        QCOMPARE(ContentsOf(history), QList<QByteArray>{a});
        QVERIFY(KeepVersion(history, b));
        QVERIFY(KeepVersion(history, b));
        // Equal to an older one, not the newest: kept again.
        QVERIFY(KeepVersion(history, a));
        QCOMPARE(ContentsOf(history), (QList<QByteArray>{a, b, a}));
        // An empty file is a version too.
        QVERIFY(KeepVersion(history, QByteArray()));
        QVERIFY(KeepVersion(history, QByteArray()));
        QCOMPARE(ContentsOf(history), (QList<QByteArray>{a, b, a, QByteArray()}));
    }

    // A clock set back, or versions in one millisecond: the names go on in
    // the order the versions were kept, numbered from -2 on.
    void versionsInOneMillisecondAreNumbered()
    {
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        QVERIFY(KeepVersion(history, Pattern(100, 1)));
        const QString folder = history.Folder();
        const QString late = QStringLiteral("20991231T235959.999Z");
        QVERIFY(WriteWholeFile(folder + u'/' + late + QStringLiteral("-9.fts"), Pattern(100, 9)));
        QVERIFY(QFile::setPermissions(folder + u'/' + late + QStringLiteral("-9.fts"),
                                      QFile::ReadOwner | QFile::WriteOwner));
        for (int i = 10; i <= 11; ++i)
            QVERIFY(KeepVersion(history, Pattern(100, i)));
        QStringList names;
        for (const SaveVersion &version : history.Versions())
            names << version.name;
        QCOMPARE(names.mid(1),
                 (QStringList{late + QStringLiteral("-9.fts"), late + QStringLiteral("-10.fts"),
                              late + QStringLiteral("-11.fts")}));
        QCOMPARE(ContentsOf(history).mid(1),
                 (QList<QByteArray>{Pattern(100, 9), Pattern(100, 10), Pattern(100, 11)}));
        const QDateTime lateTime = history.Versions().last().time;
        QCOMPARE(lateTime, QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    }

    void boundKeepsTheFirstAndTheNewestTwenty()
    {
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        QList<QByteArray> kept;
        for (int i = 0; i < 30; ++i) {
            kept << Pattern(200 + i, i);
            QVERIFY(KeepVersion(history, kept.last()));
        }
        QCOMPARE(history.Versions().size(), 20);
        QCOMPARE(ContentsOf(history), QList<QByteArray>{kept.first()} + kept.mid(11));
    }

    // Files of 100 MiB: the first (small) one and the newest stay, and the
    // newest others only while all of them fit in 256 MiB.
    void boundKeepsWithin256MiB()
    {
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        const QByteArray first = Pattern(1024, 1);
        QVERIFY(KeepVersion(history, first));
        constexpr int kBig = 100 * 1024 * 1024;
        QList<qint64> sizes;
        for (int i = 2; i <= 4; ++i) {
            QByteArray big(kBig, char(i));
            QVERIFY(KeepVersion(history, big));
        }
        for (const SaveVersion &version : history.Versions())
            sizes << version.size;
        QCOMPARE(sizes, (QList<qint64>{1024, kBig, kBig}));
        QCOMPARE(history.Read(history.Versions()[0].name), std::optional<QByteArray>(first));
        QCOMPARE(history.Read(history.Versions()[1].name)->at(0), char(3));
        QCOMPARE(history.Read(history.Versions()[2].name)->at(0), char(4));
    }

    // A restore of the second-oldest of 20 keeps the current file first:
    // the room for it is never made by removing the version being put back,
    // nor the newest, whether the keep then works or fails.
    void theRestoredVersionAndTheNewestStay_data()
    {
        QTest::addColumn<bool>("keepFails");
        QTest::newRow("kept") << false;
        QTest::newRow("the keep fails") << true;
    }
    void theRestoredVersionAndTheNewestStay()
    {
        QFETCH(bool, keepFails);
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        QList<QByteArray> kept;
        for (int i = 0; i < 20; ++i) {
            kept << Pattern(1000, i);
            QVERIFY(KeepVersion(history, kept.last()));
        }
        const QString restored = history.Versions().at(1).name;
        const QByteArray current = Pattern(keepFails ? 1024 * 1024 : 1000, 77);
        const int code =
            RunForked([&] {
                if (keepFails)
                    LimitFileSize(64 * 1024);
                const std::unique_ptr<VersionKeeper> keeper =
                    history.StartKeeping(current.size(), restored);
                return keeper && keeper->Add(current.constData(), current.size()) && keeper->Finish()
                           ? 1
                           : 0;
            }).exitCode;
        QCOMPARE(code, keepFails ? 0 : 1);
        const QList<QByteArray> contents = ContentsOf(history);
        QVERIFY(contents.contains(kept.at(1)));
        QVERIFY(contents.contains(kept.last()));
        QCOMPARE(contents.first(), kept.first());
        QCOMPARE(contents.size(), 20);
        if (!keepFails)
            QCOMPARE(contents.last(), current);
        // The next write that restores nothing applies the bound as ever.
        QVERIFY(KeepVersion(history, Pattern(1000, 78)));
        QCOMPARE(history.Versions().size(), 20);
    }

    // "a/link/../save1.fts", with the link leading to another folder, is the
    // save beside that folder: its history, never that of "a/save1.fts".
    void aSaveIsKeptUnderWhatItIs()
    {
        QVERIFY(QDir().mkpath(pathOf(QStringLiteral("a"))));
        QVERIFY(QDir().mkpath(pathOf(QStringLiteral("x/y"))));
        QVERIFY(QFile::link(pathOf(QStringLiteral("x/y")), pathOf(QStringLiteral("a/lnk"))));
        const QByteArray mine = Pattern(500, 1);
        QVERIFY(KeepVersion(SaveHistory(pathOf(QStringLiteral("a/lnk/../save1.fts"))), mine));
        QCOMPARE(HistoryOf(pathOf(QStringLiteral("x/save1.fts"))), QList<QByteArray>{mine});
        QVERIFY(HistoryOf(pathOf(QStringLiteral("a/save1.fts"))).isEmpty());
        QCOMPARE(SaveHistory(pathOf(QStringLiteral("a/lnk/../save1.fts"))).Folder(),
                 SaveHistory(pathOf(QStringLiteral("x/save1.fts"))).Folder());
    }

    // A folder made when the key was the path as written, for a save now
    // reached through a link, becomes the save's once, in its next write
    // (a look leaves it where it is); one recording another save is never used.
    void anOldFolderOfTheSameSaveIsTakenOver()
    {
        QVERIFY(QDir().mkpath(pathOf(QStringLiteral("a"))));
        const QString save = pathOf(QStringLiteral("a/save1.fts"));
        QVERIFY(WriteWholeFile(save, Pattern(500, 9)));
        const QByteArray old = Pattern(500, 2);
        QVERIFY(KeepVersion(SaveHistory(save), old));
        const QString oldFolder = SaveHistory(save).Folder();
        QVERIFY(QDir().rename(pathOf(QStringLiteral("a")), pathOf(QStringLiteral("b"))));
        QVERIFY(QFile::link(pathOf(QStringLiteral("b")), pathOf(QStringLiteral("a"))));
        SaveHistory history(save);
        QVERIFY(history.Folder() != oldFolder);
        QVERIFY(history.Versions().isEmpty());
        QVERIFY(history.Problem().isEmpty());
        QVERIFY(QFileInfo::exists(oldFolder));
        QVERIFY(!QFileInfo::exists(history.Folder()));
        const QByteArray next = Pattern(500, 4);
        QVERIFY(KeepVersion(history, next));
        QCOMPARE(ContentsOf(history), (QList<QByteArray>{old, next}));
        QVERIFY(!QFileInfo::exists(oldFolder));
        QCOMPARE(ReadWholeFile(history.Folder() + QStringLiteral("/save-path")),
                 QFile::encodeName(pathOf(QStringLiteral("b/save1.fts"))) + '\n');
        // A folder whose record names another save is not this save's.
        QVERIFY(WriteWholeFile(history.Folder() + QStringLiteral("/save-path"),
                               "/elsewhere/save1.fts\n"));
        QVERIFY(QFile::setPermissions(history.Folder() + QStringLiteral("/save-path"),
                                      QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(history.Versions().isEmpty());
        QVERIFY(!KeepVersion(history, Pattern(500, 3)));
    }

    // The versions kept for a save at a path that is now a link were of that
    // save, not of what the link points at today: the link's target never
    // takes them over, and they stay where they were.
    void anOldFolderIsNotGivenToWhatALinkPointsAtToday()
    {
        const QString link = pathOf(QStringLiteral("game/save1.fts"));
        const QString target = pathOf(QStringLiteral("game/other.fts"));
        QVERIFY(WriteWholeFile(link, Pattern(500, 1)));
        QVERIFY(WriteWholeFile(target, Pattern(500, 2)));
        QVERIFY(KeepVersion(SaveHistory(link), Pattern(500, 1)));
        const QString oldFolder = SaveHistory(link).Folder();
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(target, link));
        SaveHistory history(link);
        QCOMPARE(history.Folder(), SaveHistory(target).Folder());
        QVERIFY(KeepVersion(history, Pattern(500, 2)));
        QCOMPARE(ContentsOf(history), QList<QByteArray>{Pattern(500, 2)});
        QVERIFY(QFileInfo::exists(oldFolder + QStringLiteral("/save-path")));
    }

    // A data folder others can change (here 0777, or a folder above it)
    // holds no history: nothing listed, nothing kept, the folder named.
    void aPlaceOthersCanChangeIsNotUsed_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("the data folder") << QStringLiteral("data");
        QTest::newRow("a folder above it") << QStringLiteral("");
        QTest::newRow("the history's own folder") << QStringLiteral("data/korvane");
    }
    void aPlaceOthersCanChangeIsNotUsed()
    {
        QFETCH(QString, opened);
        const QString save = pathOf(QStringLiteral("game/save1.fts"));
        QVERIFY(KeepVersion(SaveHistory(save), Pattern(300, 1)));
        const QString folder = opened.isEmpty() ? place_.Folder() : pathOf(opened);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        SaveHistory history(save);
        QVERIFY(history.Versions().isEmpty());
        QVERIFY(history.Problem().contains(QFileInfo(folder).canonicalFilePath().isEmpty()
                                               ? folder
                                               : QFileInfo(folder).canonicalFilePath()));
        QVERIFY(!KeepVersion(history, Pattern(300, 2)));
        QVERIFY(history.Problem().contains(QFileInfo(folder).canonicalFilePath()));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7700)));
        QCOMPARE(ContentsOf(SaveHistory(save)), QList<QByteArray>{Pattern(300, 1)});
    }

    // A keep that fails (here at the file size limit) leaves the versions
    // there were, and no temporary file.
    void aFailedKeepTakesNoOtherVersion()
    {
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        QList<QByteArray> kept;
        for (int i = 0; i < 5; ++i) {
            kept << Pattern(1000, i);
            QVERIFY(KeepVersion(history, kept.last()));
        }
        const int code = RunForked([&] {
                             LimitFileSize(64 * 1024);
                             return KeepVersion(history, Pattern(1024 * 1024, 9)) ? 1 : 0;
                         }).exitCode;
        QCOMPARE(code, 0);
        QCOMPARE(ContentsOf(history), kept);
        QCOMPARE(QDir(history.Folder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 7);
    }

    void savesOfOneNameInTwoFoldersNeverMix()
    {
        QVERIFY(QDir().mkpath(pathOf(QStringLiteral("other"))));
        SaveHistory one(pathOf(QStringLiteral("game/save1.fts")));
        SaveHistory two(pathOf(QStringLiteral("other/save1.fts")));
        QVERIFY(one.Folder() != two.Folder());
        QVERIFY(KeepVersion(one, Pattern(10, 1)));
        QVERIFY(KeepVersion(two, Pattern(10, 2)));
        QCOMPARE(ContentsOf(one), QList<QByteArray>{Pattern(10, 1)});
        QCOMPARE(ContentsOf(two), QList<QByteArray>{Pattern(10, 2)});
        // A relative name is the same save as its absolute path.
        QVERIFY(QDir::setCurrent(pathOf(QStringLiteral("game"))));
        QCOMPARE(SaveHistory(QStringLiteral("save1.fts")).Folder(), one.Folder());
        QCOMPARE(SaveHistory(QStringLiteral("./../game/save1.fts")).Folder(), one.Folder());
        QVERIFY(QDir::setCurrent(QDir::rootPath()));
    }

    void aSaveOf255BytesHasAHistory()
    {
        const QString name = QString(251, u'n') + QStringLiteral(".fts");
        QCOMPARE(QFile::encodeName(name).size(), 255);
        SaveHistory history(pathOf(QStringLiteral("game/") + name));
        QVERIFY(KeepVersion(history, Pattern(10, 1)));
        QCOMPARE(ContentsOf(history), QList<QByteArray>{Pattern(10, 1)});
        // Characters beyond ASCII are never cut in half.
        const QString wide = QString(84, QChar(0x30BB)) + QStringLiteral(".fts");
        SaveHistory japanese(pathOf(QStringLiteral("game/") + wide));
        QVERIFY(KeepVersion(japanese, Pattern(10, 2)));
        QVERIFY(QFileInfo(japanese.Folder()).fileName().startsWith(QString(40, QChar(0x30BB))));
    }

    void onlyVersionNamesAreRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the recorded path") << QStringLiteral("save-path");
        QTest::newRow("a way out") << QStringLiteral("../../x.fts");
        QTest::newRow("no version") << QStringLiteral("20260101T000000.000Z.txt");
        QTest::newRow("missing") << QStringLiteral("20260101T000000.000Z.fts");
    }
    void onlyVersionNamesAreRead()
    {
        QFETCH(QString, name);
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        QVERIFY(KeepVersion(history, Pattern(10, 1)));
        QVERIFY(!history.Read(name).has_value());
        // A file of another name in the folder is no version.
        QVERIFY(WriteWholeFile(history.Folder() + QStringLiteral("/notes.txt"), "x"));
        QCOMPARE(history.Versions().size(), 1);
    }

    void keepFailsWhereNoHistoryCanBeMade()
    {
        // The data folder's place is taken by a file.
        QVERIFY(WriteWholeFile(pathOf(QStringLiteral("data")), "not a folder"));
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        QVERIFY(!KeepVersion(history, Pattern(10, 1)));
        QVERIFY(history.Versions().isEmpty());
        QCOMPARE(ReadWholeFile(pathOf(QStringLiteral("data"))), QByteArray("not a folder"));
    }

    // Kept piece by piece, in pieces that cross the hash's blocks, as the
    // guard keeps the save it reads once: the same version as kept whole,
    // with its record; the same bytes again are not kept again.
    void keptPieceByPiece()
    {
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        const QByteArray bytes = Pattern(3 * 1024 * 1024 + 11, 4);
        const auto keepInPieces = [&](const QByteArray &content) {
            const std::unique_ptr<VersionKeeper> keeper = history.StartKeeping(content.size());
            if (!keeper)
                return false;
            for (qsizetype at = 0; at < content.size(); at += 700 * 1024) {
                if (!keeper->Add(content.constData() + at,
                                 std::min<qsizetype>(700 * 1024, content.size() - at)))
                    return false;
            }
            return keeper->Finish() && keeper->ReadBackEqual();
        };
        QVERIFY(keepInPieces(bytes));
        QCOMPARE(ContentsOf(history), QList<QByteArray>{bytes});
        const QString newest = history.Versions().last().path;
        const std::optional<SaveHistory::Record> record = RecordOf(history, newest);
        QVERIFY(record);
        QCOMPARE(record->hash, ContentHash::Of(bytes));
        QVERIFY(record->HoldsFor(IdentityAt(newest)));
        QVERIFY(keepInPieces(bytes));
        QVERIFY(KeepVersion(history, bytes));
        QCOMPARE(ContentsOf(history), QList<QByteArray>{bytes});
        QVERIFY(keepInPieces(Pattern(3 * 1024 * 1024 + 11, 5)));
        QCOMPARE(ContentsOf(history), (QList<QByteArray>{bytes, Pattern(3 * 1024 * 1024 + 11, 5)}));
    }

    // A keep never finished (a failed read, a kill) leaves no version and no
    // temporary file; a version changed on disk after it was kept does not
    // read back equal.
    void anUnfinishedKeepLeavesNothing()
    {
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        const QByteArray first = Pattern(5000, 1);
        QVERIFY(KeepVersion(history, first));
        {
            const std::unique_ptr<VersionKeeper> keeper = history.StartKeeping(5000);
            QVERIFY(keeper);
            QVERIFY(keeper->Add(Pattern(5000, 2).constData(), 2500));
        }
        QCOMPARE(ContentsOf(history), QList<QByteArray>{first});
        QCOMPARE(QDir(history.Folder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 3);

        const std::unique_ptr<VersionKeeper> keeper = history.StartKeeping(5000);
        QVERIFY(keeper);
        const QByteArray second = Pattern(5000, 3);
        QVERIFY(keeper->Add(second.constData(), second.size()));
        QVERIFY(keeper->Finish());
        QVERIFY(keeper->ReadBackEqual());
        QVERIFY(WriteWholeFile(history.Versions().last().path, Pattern(5000, 4)));
        QVERIFY(!keeper->ReadBackEqual());
    }

    // A record that is gone, damaged, carried over to another file, or of a
    // file written since is not believed: the newest version itself is read,
    // and what it holds decides whether the bytes are kept again.
    // A later process believes a record while the version is the file it was
    // kept as, with its size and both times as recorded, and then reads none
    // of it; the same bytes are not kept again.
    void aLaterRunBelievesTheRecord()
    {
        const QString save = pathOf(QStringLiteral("game/save1.fts"));
        const QByteArray kept = Pattern(3000, 1);
        QVERIFY(KeepVersion(SaveHistory(save), kept));
        const SaveVersion newest = SaveHistory(save).Versions().last();
        QVERIFY(RecordOf(SaveHistory(save), newest.path)->HoldsFor(IdentityAt(newest.path)));
        // A record that holds for the file but tells other bytes: they are
        // told equal to the version only if nothing of it is read.
        const QByteArray told = Pattern(3000, 2);
        QVERIFY(WriteWholeFile(RecordsFile(SaveHistory(save)),
                               SaveHistory::RecordsText({SaveHistory::RecordFor(
                                   newest.name, ContentHash::Of(told), IdentityAt(newest.path))})));
        SaveHistory later(save);
        const std::unique_ptr<VersionKeeper> keeper = later.StartKeeping(told.size());
        QVERIFY(keeper && keeper->Add(told.constData(), told.size()) && keeper->Finish());
        QCOMPARE(later.Versions().size(), 1);
        QCOMPARE(ContentsOf(later), QList<QByteArray>{kept});
    }

    void aRecordIsBelievedOnlyWhileItHolds_data()
    {
        QTest::addColumn<Record>("record");
        QTest::newRow("removed") << Record::Removed;
        QTest::newRow("damaged") << Record::Damaged;
        QTest::newRow("cut short") << Record::CutShort;
        QTest::newRow("of another file") << Record::OfAnotherFile;
        QTest::newRow("the file written since") << Record::FileWrittenSince;
        QTest::newRow("a byte changed, its time put back") << Record::TimePutBack;
    }
    void aRecordIsBelievedOnlyWhileItHolds()
    {
        QFETCH(Record, record);
        SaveHistory history(pathOf(QStringLiteral("game/save1.fts")));
        const QByteArray kept = Pattern(40000, 1);
        const QByteArray other = Pattern(40000, 2);
        QVERIFY(KeepVersion(history, Pattern(100, 9)));
        QVERIFY(KeepVersion(history, kept));
        const QString newest = history.Versions().last().path;
        const std::optional<QByteArray> original = ReadWholeFile(RecordsFile(history));
        QVERIFY(RecordOf(history, newest));

        // What the newest version holds afterwards.
        QByteArray holds = kept;
        switch (record) {
        case Record::Removed: QVERIFY(QFile::remove(RecordsFile(history))); break;
        case Record::Damaged:
            // One bit of the format's line, a record or the check.
            for (const qsizetype at : {qsizetype(3), original->size() / 2, original->size() - 3}) {
                QByteArray damaged = *original;
                damaged[at] = char(damaged.at(at) ^ 0x01);
                QVERIFY(WriteWholeFile(RecordsFile(history), damaged));
                QVERIFY(!SaveHistory::ParseRecords(damaged));
                QVERIFY(KeepVersion(history, kept));
                QCOMPARE(ContentsOf(history).mid(1), QList<QByteArray>{kept});
                // The write read the newest whole and recorded it afresh.
                QVERIFY(RecordOf(history, newest)->HoldsFor(IdentityAt(newest)));
                QVERIFY(WriteWholeFile(RecordsFile(history), damaged));
            }
            break;
        case Record::CutShort:
            QVERIFY(WriteWholeFile(RecordsFile(history), original->left(original->size() - 1)));
            break;
        case Record::OfAnotherFile: {
            // Other bytes put in its place, of the same size and times.
            const QString fresh = pathOf(QStringLiteral("fresh.fts"));
            QVERIFY(WriteWholeFile(fresh, other));
            QVERIFY(QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner));
            QVERIFY(SetTimesAs(fresh, newest));
            QVERIFY(QFile::remove(newest));
            QVERIFY(QFile::rename(fresh, newest));
            holds = other;
            break;
        }
        case Record::FileWrittenSince: {
            // Written over in place, as an edit by hand a moment later would.
            QVERIFY(WriteWholeFile(newest, other));
            QFile file(newest);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60),
                                     QFileDevice::FileModificationTime));
            holds = other;
            break;
        }
        case Record::TimePutBack: {
            // One byte changed in place, its modification time put back:
            // only the status-change time tells.
            const QString times = pathOf(QStringLiteral("times"));
            QVERIFY(WriteWholeFile(times, ""));
            QVERIFY(SetTimesAs(times, newest));
            QByteArray changed = kept;
            changed[100] = char(changed.at(100) ^ 1);
            QVERIFY(WriteWholeFile(newest, changed));
            QVERIFY(SetTimesAs(newest, times));
            holds = changed;
            break;
        }
        }
        const bool believed =
            record != Record::Removed && record != Record::Damaged && record != Record::CutShort;
        QCOMPARE(RecordOf(history, newest).has_value(), believed);
        if (believed)
            QVERIFY(!RecordOf(history, newest)->HoldsFor(IdentityAt(newest)));
        // A record whose content is no longer the file's marks the version.
        const bool damaged = believed;
        QCOMPARE(history.IsDamaged(QFileInfo(newest).fileName()), damaged);
        QCOMPARE(history.Versions(true).last().damaged, damaged);
        QCOMPARE(history.Read(QFileInfo(newest).fileName()).has_value(), !damaged);
        const int count = int(history.Versions().size());
        // What the newest holds is not kept again; what its record tells of
        // it is kept when the file holds something else.
        QVERIFY(KeepVersion(history, holds));
        QCOMPARE(int(history.Versions().size()), count);
        if (holds != kept) {
            QVERIFY(KeepVersion(history, kept));
            QCOMPARE(ContentsOf(history).mid(1), (QList<QByteArray>{holds, kept}));
        } else {
            QVERIFY(KeepVersion(history, other));
            QCOMPARE(ContentsOf(history).mid(1), (QList<QByteArray>{kept, other}));
        }
        // The version kept last has a record that holds: the same bytes again
        // are told from it.
        const QString last = history.Versions().last().path;
        QVERIFY(RecordOf(history, last)->HoldsFor(IdentityAt(last)));
        QVERIFY(KeepVersion(history, ContentsOf(history).last()));
        QCOMPARE(int(history.Versions().size()), count + 1);
    }

private:
    QString pathOf(const QString &name) const { return place_.Path(name); }
    HistoryPlace place_;
};

QTEST_GUILESS_MAIN(TestSaveHistory)
#include "SaveHistoryTest.moc"
