// The listing of a save's versions against the file now: what it tells is
// what the full comparison of each version with the file tells, and it opens
// no version whose record holds, nor the save unless another program changed
// it since the last write (watched with inotify, as the system sees the opens).
#include "save/HistoryListing.h"
#include "platform/FileIdentity.h"
#include "save/BackUpCopier.h"
#include "save/SaveDifferences.h"
#include "save/SaveGuard.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"
#include "save/SaveLayout.h"

#include "DifferenceLines.h"
#include "FixtureFiles.h"
#include "HistoryPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>

namespace {

// Runs a save through a list of steps and checks both what the listing then tells and which files
// it opened to tell it. The steps write through the guard, edit the save as another program would,
// or alter a version or the records. The contents to compare with are read before the watch
// starts, and the opened names are collected before the test reads the versions itself, since its
// own reads would count as opens too. A last test does the same with separate processes of the
// command line tool, so nothing held in memory can help the listing.
constexpr int kSaveSize = 28672;

// Watches folders for files opened in them, as the system reports each open.
class OpenWatch {
public:
    // Non-blocking, so that reading an empty queue returns at once instead of waiting for an open
    // that may never come. Close-on-exec keeps the descriptor out of the tools the tests start.
    explicit OpenWatch(const QStringList &folders) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // A watch covers the files directly in a folder, not those in its subfolders, and reports
        // opens by other processes as well as by this one.
        for (const QString &folder : folders)
            inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenWatch() { ::close(fd_); }
    // The watch owns its descriptor; a copy would close it a second time.
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    // Returns the names of the files opened since the watch began.
    QSet<QString> Opened() const
    {
        // Reading takes the events off the queue, so a second call would tell only of later opens.
        // Names come without their folder and once each, however often a file was opened.
        QSet<QString> names;
        // The events are read in place through a cast, so the buffer needs the alignment of
        // inotify_event.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            // With the queue drained, read fails with EAGAIN; that is the usual way out of the
            // loop.
            if (got <= 0)
                return names;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An open of the watched folder itself has no name (len 0), and subfolders carry
                // IN_ISDIR; listing a folder must not count as opening a file.
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0)
                    names.insert(QFile::decodeName(event->name));
                // Events vary in length: len counts the name with its padding, so the next event
                // starts just past it.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
};

// One step of a save's life.
struct Step {
    enum Kind {
        Write,          // a guarded write sets byte at (a field's, say) to value
        WriteInPrepare, // the same, set after the copies, as the editors store the shown slot
        OtherProgram,   // another program changes value bytes from at
        Grow,           // another program makes the save value bytes longer (shorter when negative)
        ChangeVersion,  // a byte of version at changed on the disk
        OldRecords,     // the records file written in the first format
    } kind;
    // For ChangeVersion this is an index into Versions(), not a position in the save; Grow and
    // OldRecords do not read it.
    qint64 at = 0;
    int value = 0;
};
using Steps = QList<Step>;

// The position of the slot's first character field in the save. The slot must be one that
// RecordBase knows, as its result is dereferenced unchecked.
qint64 Level(int slot)
{
    return *SaveLayout::CharacterTable().RecordBase(slot)
           + SaveLayout::CharacterTable().fields.at(0).position;
}

qint64 Type(int slot)
{
    return *SaveLayout::MechaTable().RecordBase(slot) + SaveLayout::MechaTable().fields.at(0).position;
}

QByteArray Original()
{
    // Every byte is at most 31, and the i >> 9 term shifts the pattern from one 512-byte block to
    // the next: byte 0 is 0, byte 512 is (3584 + 1) & 31 = 1.
    QByteArray bytes(kSaveSize, Qt::Uninitialized);
    for (int i = 0; i < kSaveSize; ++i)
        bytes[i] = char((i * 7 + (i >> 9)) & 0x1F);
    return bytes;
}

// Writes the save at path with byte at set to value through the guard:
// loaded, changed, guarded; inPrepare changes it where the editors store the
// shown slot, after the copies.
bool WriteThroughGuard(const QString &path, qint64 at, int value, bool inPrepare = false)
{
    SaveImage image;
    image.SetFileName(path);
    if (!image.Load())
        return false;
    SaveGuard guard;
    guard.Remember(image);
    // Works on a copy of the bytes and hands it back to the image. It returns true because Write
    // takes it as a function returning bool when the change belongs in the prepare step.
    const auto change = [&] {
        QByteArray bytes = image.Bytes();
        bytes[qsizetype(at)] = char(value);
        image.SetBytes(bytes);
        return true;
    };
    if (!inPrepare)
        change();
    BackUpCopier copier;
    // An empty function when the change is already made. Any outcome but Written counts as
    // failure, so a row cannot go on with a write that did not happen.
    return guard.Write(image, copier, SaveGuard::Answers(), inPrepare ? change : std::function<bool()>())
           == SaveGuard::Outcome::Written;
}

} // namespace
// Lets the step lists travel through a test data column; the macro must stand at global scope,
// hence after the unnamed namespace.
Q_DECLARE_METATYPE(Steps)

class TestHistoryListing : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each data row as well, so every row starts from the Original
    // contents.
    void init()
    {
        QVERIFY(place_.Make());
        save_ = place_.Path(QStringLiteral("game/save1.fts"));
        QVERIFY(WriteWholeFile(save_, Original()));
    }

    // reads: the versions (by their place, oldest 0) the listing opens, and
    // whether it opens the save.
    void theListingTellsWhatTheComparisonTells_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QList<int>>("reads");
        QTest::addColumn<bool>("readsSave");
        QTest::addColumn<QList<int>>("damaged");
        QTest::newRow("one version")
            << Steps{{Step::Write, Level(1), 5}} << QList<int>{} << false << QList<int>{};
        // One byte is set to 5, then 6, then 9: against the oldest version the listing must tell
        // only the final value, not the ones between.
        QTest::newRow("several versions, overlapping changes") << Steps{{Step::Write, Level(1), 5},
                                                                        {Step::Write, Level(1), 6},
                                                                        {Step::Write, Type(2), 7},
                                                                        {Step::Write, Level(1), 9}}
                                                               << QList<int>{} << false << QList<int>{};
        QTest::newRow("changes made after the copies, as the editors store a slot")
            << Steps{{Step::WriteInPrepare, Level(1), 5},
                     {Step::Write, Level(2), 6},
                     {Step::WriteInPrepare, Level(1), 7}}
            << QList<int>{} << false << QList<int>{};
        // The byte goes to 5, back to its first value and to 5 again. Merely gathering the changed
        // positions would tell a difference even where both contents hold 5.
        QTest::newRow("changes undone") << Steps{{Step::Write, Level(1), 5},
                                                 {Step::Write, Level(1), Original().at(Level(1))},
                                                 {Step::Write, Level(1), 5}}
                                        << QList<int>{} << false << QList<int>{};
        QTest::newRow("a version changed by hand") << Steps{{Step::Write, Level(1), 5},
                                                            {Step::Write, Level(2), 6},
                                                            {Step::Write, Level(3), 7},
                                                            {Step::ChangeVersion, 1, 0}}
                                                   << QList<int>{1} << true << QList<int>{1};
        // Only the newer version and the save are opened; the older version's differences must
        // come out right without opening it.
        QTest::newRow("a save changed by another program") << Steps{{Step::Write, Level(1), 5},
                                                                    {Step::Write, Level(2), 6},
                                                                    {Step::OtherProgram, Type(3), 1}}
                                                           << QList<int>{1} << true << QList<int>{};
        // Here 3 is a count: three bytes from Type(3) on are flipped. The guarded write that
        // follows has to take them into the records, since nothing may be opened afterwards.
        QTest::newRow("a save changed by another program, then written")
            << Steps{{Step::Write, Level(1), 5},
                     {Step::OtherProgram, Type(3), 3},
                     {Step::Write, Level(2), 6}}
            << QList<int>{} << false << QList<int>{};
        QTest::newRow("a save another program made longer, then written")
            << Steps{{Step::Write, Level(1), 5},
                     {Step::Grow, 0, 300},
                     {Step::Write, Level(2), 6},
                     {Step::Write, Level(4), 1}}
            << QList<int>{} << false << QList<int>{};
        QTest::newRow("a save another program cut short, then written")
            << Steps{{Step::Write, Level(1), 5}, {Step::Grow, 0, -700}, {Step::Write, Level(2), 6}}
            << QList<int>{} << false << QList<int>{};
        QTest::newRow("an old records file")
            << Steps{{Step::Write, Level(1), 5}, {Step::Write, Level(2), 6}, {Step::OldRecords}}
            << QList<int>{0, 1} << true << QList<int>{};
        // The write after the old format leaves only the oldest of the three versions to be
        // opened.
        QTest::newRow("an old records file, then written") << Steps{{Step::Write, Level(1), 5},
                                                                    {Step::Write, Level(2), 6},
                                                                    {Step::OldRecords},
                                                                    {Step::Write, Level(3), 7}}
                                                           << QList<int>{0} << true << QList<int>{};
        // Flips bytes 20000 to 21999, which still lie inside the 28672 bytes of the save.
        QTest::newRow("changes that outgrow the record") << Steps{{Step::Write, Level(1), 5},
                                                                  {Step::OtherProgram, 20000, 2000},
                                                                  {Step::Write, Level(2), 6},
                                                                  {Step::Write, Level(3), 6}}
                                                         << QList<int>{} << false << QList<int>{};
        Steps many;
        // Values run from 1 to 24, with every third write going to a mecha field: i = 0 sets
        // Type(0) to 1, i = 1 sets Level(1) to 2.
        for (int i = 0; i < 24; ++i)
            many.append({Step::Write, i % 3 == 0 ? Type(i % 32) : Level(i % 32), i + 1});
        // Lands after the first five writes, so 1500 foreign changes sit in the middle of the
        // history.
        many.insert(5, {Step::OtherProgram, 20000, 1500});
        QTest::newRow("the bound removes versions between others")
            << many << QList<int>{} << false << QList<int>{};
    }
    void theListingTellsWhatTheComparisonTells()
    {
        QFETCH(Steps, steps);
        QFETCH(QList<int>, reads);
        QFETCH(bool, readsSave);
        QFETCH(QList<int>, damaged);
        const SaveHistory history(save_);
        for (const Step &step : std::as_const(steps)) {
            switch (step.kind) {
            case Step::Write: QVERIFY(WriteThroughGuard(save_, step.at, step.value)); break;
            case Step::WriteInPrepare:
                QVERIFY(WriteThroughGuard(save_, step.at, step.value, true));
                break;
            case Step::OtherProgram: {
                QByteArray bytes = ReadWholeFile(save_);
                // Flipping a bit changes every byte whatever it held, so exactly value bytes
                // differ.
                for (int i = 0; i < step.value; ++i)
                    bytes[qsizetype(step.at + i)] = char(bytes.at(qsizetype(step.at + i)) ^ 0x40);
                QVERIFY(WriteWholeFile(save_, bytes));
                break;
            }
            case Step::Grow: {
                const QByteArray bytes = ReadWholeFile(save_);
                QVERIFY(WriteWholeFile(save_, step.value > 0 ? bytes + QByteArray(step.value, 'g')
                                                             : bytes.chopped(-step.value)));
                break;
            }
            case Step::ChangeVersion: {
                QFile file(history.Versions().at(step.at).path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                // Overwrites one byte in place, so the version keeps its size and the size alone
                // cannot give the change away.
                QVERIFY(file.seek(Level(1)));
                QCOMPARE(file.write("\x11", 1), qint64(1));
                break;
            }
            case Step::OldRecords: {
                const QString records = history.Folder() + QStringLiteral("/records");
                QVERIFY(WriteWholeFile(records,
                                       SaveHistory::RecordsText(history.Records(),
                                                                SaveHistory::kFirstRecordsFormat)));
                // Proves that the file really is in the first format; otherwise the row would pass
                // or fail on the current one.
                int format = 0;
                QVERIFY(SaveHistory::ParseRecords(ReadWholeFile(records), &format));
                QCOMPARE(format, SaveHistory::kFirstRecordsFormat);
                break;
            }
            }
        }
        // Taken before the watch begins, as is the save's content below, so that these reads are
        // not counted.
        const QList<SaveVersion> versions = history.Versions();
        QVERIFY(!versions.isEmpty());
        const QByteArray now = ReadWholeFile(save_);

        const OpenWatch watch({history.Folder(), QFileInfo(save_).absolutePath()});
        // The save is read only if the listing calls this function, which is what readsSave
        // checks.
        const QList<ListedVersion> listed =
            HistoryListing::Of(history, [&] { return std::optional<QByteArray>(ReadWholeFile(save_)); });
        // Must come before the loop below, which reads every version for the full comparison.
        const QSet<QString> opened = watch.Opened();

        QCOMPARE(listed.size(), versions.size());
        QList<int> read;
        QList<int> marked;
        for (int i = 0; i < int(listed.size()); ++i) {
            const ListedVersion &entry = listed.at(i);
            QCOMPARE(entry.version.name, versions.at(i).name);
            QVERIFY(entry.readable);
            QVERIFY(entry.differences);
            QCOMPARE(DifferenceLines(*entry.differences),
                     DifferenceLines(SaveLayout::CompareSaves(ReadWholeFile(versions.at(i).path), now)));
            if (opened.contains(entry.version.name))
                read << i;
            if (entry.version.damaged)
                marked << i;
        }
        // Exact lists: an open too many fails just as a missing one does.
        QCOMPARE(read, reads);
        QCOMPARE(opened.contains(QFileInfo(save_).fileName()), readsSave);
        QCOMPARE(marked, damaged);
    }

    // A write by one process leaves records that a new process trusts: the
    // real korvane-cli lists the versions without opening one of them, and
    // tells exactly what it tells after comparing them in full.
    void aRecordWrittenByOneProcessIsTrustedByAnother()
    {
        // The number serves as both slot and level: slot 7 gets level 7, and so on, each set by a
        // process of its own.
        for (const QString &level : {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")}) {
            QProcess cli;
            cli.start(QStringLiteral(KORVANE_CLI),
                      {QStringLiteral("set"), save_, QStringLiteral("character"), level,
                       QStringLiteral("level=") + level, QStringLiteral("--quiet")});
            QVERIFY(cli.waitForFinished(60000));
            QCOMPARE(cli.exitCode(), 0);
        }
        const SaveHistory history(save_);
        QCOMPARE(history.Versions().size(), 3);
        // Waits for the tool to end, so all its opens are queued by the time the watch is read.
        const auto list = [&] {
            QProcess cli;
            cli.start(QStringLiteral(KORVANE_CLI),
                      {QStringLiteral("history"), save_, QStringLiteral("--json")});
            cli.waitForFinished(60000);
            return QJsonDocument::fromJson(cli.readAllStandardOutput());
        };
        QSet<QString> opened;
        QJsonDocument listedFromRecords;
        {
            const OpenWatch watch({history.Folder(), QFileInfo(save_).absolutePath()});
            listedFromRecords = list();
            opened = watch.Opened();
        }
        // The whole set of files opened in both folders: neither a version nor the save is among
        // them.
        QCOMPARE(opened, (QSet<QString>{QStringLiteral("records"), QStringLiteral("save-path")}));
        // Without the records every version is read and compared in full.
        QVERIFY(QFile::remove(history.Folder() + QStringLiteral("/records")));
        const QJsonDocument compared = list();
        // Without this, two empty documents from a failing tool would compare as equal.
        QVERIFY(compared.object().value(QStringLiteral("versions")).toArray().size() == 3);
        QCOMPARE(listedFromRecords, compared);
    }

private:
    HistoryPlace place_;
    QString save_;
};

// Needs no display: the macro sets up a QCoreApplication.
QTEST_GUILESS_MAIN(TestHistoryListing)
#include "HistoryListingTest.moc"
