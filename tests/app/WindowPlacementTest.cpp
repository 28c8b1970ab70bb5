// The window placement store: restore in FormCreate, store in FormClose, on
// the hive in the test's own configuration folder. The offscreen platform
// gives windows a thin frame, so outer and client rectangles differ here too.
#include "widgets/WindowPlacement.h"
#include "app/SelectionWindow.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "widgets/CreatedForm.h"
#include "widgets/FormBase.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Runs real forms against a real hive file and checks both sides: the geometry a window takes from
// the file when it is created, and the bytes it leaves there when it is closed. The hive is the
// state the tests share, so init() clears its folder before each run, and a test that needs a hive
// lays it down before it constructs the form that reads it. HiveOf, Dword and StoredKey build
// input and expected output in the file's own text form, so comparisons take in the whole file.
// RenameCounter and HiveParses add how often that file is replaced and parsed.
const QSize kDesigned(162, 201);

// A window of one kind, restored and stored like every window of the program.
class PlacedWindow : public FormBase {
public:
    // The default key is the one the expected texts name; restore() passes another to get a window
    // that finds nothing. The designed size is set before FormCreate restores, so a width or
    // height that is not read stays at 162 or 201.
    explicit PlacedWindow(Creation creation,
                          QString key = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT1"))
        : FormBase(creation), key_(std::move(key))
    {
        SetDesignedOuterSize(kDesigned);
    }

protected:
    // Has to run after construction: called from FormBase's constructor, it would not reach this
    // override, and key_ would not exist yet.
    void FormCreate() override { RestorePlacement(*this, key_); }
    void FormClose() override { StorePlacement(*this, key_); }

private:
    // The path below HKEY_LOCAL_MACHINE, without the root's name; HiveOf puts the root in front
    // when a test writes the key by hand.
    QString key_;
};

using PlacedForm = CreatedForm<PlacedWindow>;

QString HivePath()
{
    return Registry::HiveFilePath(RootKey::HKEY_LOCAL_MACHINE);
}

// Derived from the file's path, so init() and RenameCounter work on the folder the store itself
// uses. absolutePath() only cuts the name off and does not need the folder to exist.
QString HiveFolder()
{
    return QFileInfo(HivePath()).absolutePath();
}

// Returns void because QVERIFY leaves the function with a plain return; a failure is recorded for
// the running test.
void WriteHive(const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(HiveFolder()));
    WriteWholeFile(HivePath(), bytes);
}

// The values must each end in a newline already, as Dword's do. The newline added here is the
// blank line that closes a key, so another key's text can be appended directly, as
// restoreAndStoreParseTheHiveOnce() does.
QByteArray HiveOf(const QByteArray &key, const QByteArray &values)
{
    return "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" + key + "]\n" + values + "\n";
}

// The cast to quint32 turns a negative number into its two's complement, which fills the eight
// digits by itself: -20 gives ffffffec, while 100 gives 64 and is padded to 00000064.
QByteArray Dword(const char *name, qint32 value)
{
    return '"' + QByteArray(name)
           + "\"=dword:" + QByteArray::number(quint32(value), 16).rightJustified(8, '0') + '\n';
}

// What a store into an absent hive puts above the window's key: each parent as a key line of its
// own. A hive that already holds the key gets no such lines, see selectionWindowUsesItsOwnKey().
const QByteArray kStoredHeader = "Windows Registry Editor Version 5.00\n\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM]\n\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E]\n\n";

// Top, Left, Width, Height is the order in which new values are written; the comparisons are byte
// for byte, so the order here matters. The last newline is the blank line after the key.
QByteArray StoredKey(const QByteArray &unit, const QRect &rect)
{
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\" + unit + "]\n" + Dword("Top", rect.top())
           + Dword("Left", rect.left()) + Dword("Width", rect.width()) + Dword("Height", rect.height())
           + '\n';
}

// Counts the times a file of a folder is put in place by a rename, as every
// store of the hive is.
class RenameCounter {
public:
    // IN_NONBLOCK lets RenamesTo() stop at an empty queue instead of waiting. The folder must
    // exist already, or the watch fails, and only renames after this point are seen.
    explicit RenameCounter(const QString &folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            // Both halves of a rename: the kernel merges like events that follow
            // each other unread, and the temporary names tell renames apart.
            watching_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                            IN_MOVED_FROM | IN_MOVED_TO)
                        >= 0;
    }
    ~RenameCounter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // To be checked before counting: without a watch RenamesTo() returns 0, which would look like
    // a hive that was not written.
    bool Watching() const { return watching_; }
    // Empties the queue and counts the moves onto this name. The events are used up, so a second
    // call sees only later ones. Two stores queue two halves each, four events in all, and give 2.
    int RenamesTo(const QString &name)
    {
        int count = 0;
        // The records are read in place through a cast, so the buffer needs their alignment. It
        // must also hold at least one event with the longest file name, or read() fails.
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            // An empty queue makes the non-blocking read fail, which is the normal end of the
            // loop.
            if (got <= 0)
                return count;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                // Events without a name have len 0, and then there is no name to read behind the
                // record.
                if ((event->mask & IN_MOVED_TO) && event->len > 0
                    && QFile::decodeName(event->name) == name)
                    ++count;
                // Records differ in length: len counts the name with its padding, so the next
                // record starts that far behind the fixed part.
                at += ssize_t(sizeof(struct inotify_event) + event->len);
            }
        }
    }

private:
    // Owned by the counter; negative when inotify could not be started, and then there is neither
    // a watch nor a close.
    int fd_;
    bool watching_ = false;
};

} // namespace

// Qt Test runs the slots in the order declared here, with init() before each function and again
// before each of its data rows.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void restore_data();
    void restore();
    void storeCreatesTheKeyWithTheOuterRectangle();
    void storeKeepsTheRestoredOrMaximisedRectangle_data();
    void storeKeepsTheRestoredOrMaximisedRectangle();
    void storeKeepsOtherKeysAndValues();
    void refusedStoreIsReportedOnceAndTheWindowCloses_data();
    void refusedStoreIsReportedOnceAndTheWindowCloses();
    void selectionWindowUsesItsOwnKey();
    void restoreAndStoreParseTheHiveOnce_data();
    void restoreAndStoreParseTheHiveOnce();
};

// When this fails Qt Test runs no test function, so init() does not get to remove anything either.
void TestWindowPlacement::initTestCase()
{
    // The tests remove the hive folder: never let them reach a real user's.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        QFAIL("run through ctest, which gives the test a configuration folder of its own");
}

// Frees the folder's name whatever stands there: usually a folder, but a plain file after the row
// "korvane folder is a file". With neither there is nothing to do.
void TestWindowPlacement::init()
{
    const QFileInfo folder(HiveFolder());
    if (folder.isDir())
        QVERIFY(QDir(HiveFolder()).removeRecursively());
    else if (folder.exists())
        QVERIFY(QFile::remove(HiveFolder()));
}

// A row pairs a hive with the number of leading values the window must take from it. Reading goes
// Top, Left, Width, Height and ends at the first value that is missing or of the wrong type: with
// Width as text the result is 2, and the valid Height behind it is left alone.
void TestWindowPlacement::restore_data()
{
    QTest::addColumn<QByteArray>("hive"); // empty: no hive file at all
    QTest::addColumn<int>("applied");     // how many of Top, Left, Width, Height; 5: all, off-screen
    QTest::addColumn<QRect>("stored");    // left, top, width, height as stored

    const QByteArray unit1 = "SOFTWARE\\ZEM\\KORVAN_E\\UNIT1";
    const QRect stored(50, 100, 300, 400);
    const QByteArray top = Dword("Top", 100), left = Dword("Left", 50), width = Dword("Width", 300),
                     height = Dword("Height", 400);

    QTest::newRow("no hive") << QByteArray() << 0 << stored;
    QTest::newRow("only another kind's key")
        << HiveOf("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2", top + left + width + height) << 0 << stored;
    QTest::newRow("all four") << HiveOf(unit1, top + left + width + height) << 4 << stored;
    // Neither the case of key and value names nor their order in the file matters; 00000064 is
    // 100, the stored Top.
    QTest::newRow("all four, other order and case")
        << HiveOf("software\\zem\\korvan_e\\unit1", height + width + "\"top\"=dword:00000064\n" + left)
        << 4 << stored;
    QTest::newRow("Top missing") << HiveOf(unit1, left + width + height) << 0 << stored;
    QTest::newRow("Left missing") << HiveOf(unit1, top + width + height) << 1 << stored;
    QTest::newRow("Height missing") << HiveOf(unit1, top + left + width) << 3 << stored;
    QTest::newRow("Width as text") << HiveOf(unit1, top + left + "\"Width\"=\"300\"\n" + height) << 2
                                   << stored;
    // The bytes are 400 with the low byte first, the right number in the wrong type, so Height is
    // not taken.
    QTest::newRow("Height as binary")
        << HiveOf(unit1, top + left + width + "\"Height\"=hex:90,01,00,00\n") << 3 << stored;
    // Cut to 32 bits this would be 0x190, the stored 400, so the count of 3 shows that the value
    // is refused and not shortened.
    QTest::newRow("Height beyond 32 bits")
        << HiveOf(unit1, top + left + width + "\"Height\"=dword:100000190\n") << 3 << stored;
    // From -200 a width of 300 reaches column 99, so part of the window stays on a screen that
    // starts at 0, and the rectangle is kept as stored.
    QTest::newRow("negative, the top edge still on the screen")
        << HiveOf(unit1, Dword("Top", 10) + Dword("Left", -200) + width + height) << 4
        << QRect(-200, 10, 300, 400);
    // 5: all four applied, but the window could not be reached there.
    QTest::newRow("off-screen") << HiveOf(unit1,
                                          Dword("Top", -300) + Dword("Left", 5000) + width + height)
                                << 5 << QRect(5000, -300, 300, 400);
    // The literal is split because the E would otherwise be read as a further hex digit of the
    // escape. The length is given because the bytes contain zeros, which would end a C string
    // early.
    QTest::newRow("garbage hive") << QByteArray("\x7f"
                                                "ELF\x02\x01\x01\0\0\0garbage\n[HKEY",
                                                20)
                                  << 0 << stored;
}

void TestWindowPlacement::restore()
{
    QFETCH(QByteArray, hive);
    QFETCH(int, applied);
    QFETCH(QRect, stored);

    // Built before the hive is written and with a key that no row holds, so this is the geometry
    // of a window into which nothing was restored.
    const QRect untouched = PlacedForm(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\None")).frameGeometry();
    if (!hive.isEmpty())
        WriteHive(hive);

    PlacedForm form;
    // Each value read is applied at once, in the order Top, Left, Width, Height.
    const int values[] = {stored.top(), stored.left(), stored.width(), stored.height()};
    const int before[] = {untouched.top(), untouched.left(), untouched.width(), untouched.height()};
    const int now[] = {form.Top(), form.Left(), form.Width(), form.Height()};
    // With applied at 5 the index stays below it for all four, so that row demands the stored
    // values just as 4 does.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(now[i], i < applied ? values[i] : before[i]);
    // Only a complete rectangle switches the position to Designed; with up to three values the
    // window is still centred when shown.
    QCOMPARE(form.Position(), applied >= 4 ? WindowPosition::Designed : WindowPosition::ScreenCentre);

    form.show();
    if (applied == 4) {
        QCOMPARE(form.frameGeometry(), stored);
    } else if (applied == 5) {
        // Off every screen: centred on the usable area, at the stored size.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint centre =
            area.topLeft()
            + QPoint((area.width() - stored.width()) / 2, (area.height() - stored.height()) / 2);
        QCOMPARE(form.frameGeometry(), QRect(centre, stored.size()));
    } else {
        // Still centred, at whatever size was read.
        const QSize size(applied >= 3 ? stored.width() : kDesigned.width(), kDesigned.height());
        // Width is the third value, so it counts from 3 on; Height would have made it 4, so in
        // this branch it is still the designed one.
        QCOMPARE(form.frameGeometry(), QRect(FormBase::ScreenCentre(size), size));
    }
    // Reading writes nothing.
    if (hive.isEmpty())
        QVERIFY(!QFileInfo::exists(HivePath()));
    else
        QCOMPARE(ReadWholeFile(HivePath()), hive);
    form.hide();
}

// Left is negative on purpose of the check: it must reach the file as ffffffec and come back as
// -20 in the reopened window.
void TestWindowPlacement::storeCreatesTheKeyWithTheOuterRectangle()
{
    QRect closedAt;
    {
        PlacedForm form;
        form.show();
        form.SetLeft(-20);
        form.SetTop(35);
        form.SetWidth(240);
        form.SetHeight(260);
        closedAt = form.frameGeometry();
        // For a window in its normal state the placement is the outer frame; later tests build on
        // this and read PlacementRect() alone.
        QCOMPARE(form.PlacementRect(), closedAt);
        QVERIFY(form.close());
    }
    QCOMPARE(closedAt, QRect(-20, 35, 240, 260));
    QCOMPARE(ReadWholeFile(HivePath()), kStoredHeader + StoredKey("UNIT1", closedAt));

    // The next window of the kind opens where the last one closed.
    PlacedForm reopened;
    reopened.show();
    QCOMPARE(reopened.Position(), WindowPosition::Designed);
    QCOMPARE(reopened.frameGeometry(), closedAt);
}

void TestWindowPlacement::storeKeepsTheRestoredOrMaximisedRectangle_data()
{
    QTest::addColumn<Qt::WindowStates>("state");
    QTest::addColumn<bool>("keepsMaximised"); // else the normal rectangle
    QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << true;
    QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << false;
    QTest::newRow("minimised from maximised") << (Qt::WindowMaximized | Qt::WindowMinimized) << true;
}

// Learns both rectangles first, the normal one from a known position and the maximised one from
// the platform, and only then brings the window to the row's state and closes it.
void TestWindowPlacement::storeKeepsTheRestoredOrMaximisedRectangle()
{
    QFETCH(Qt::WindowStates, state);
    QFETCH(bool, keepsMaximised);

    const QRect normal(10, 20, kDesigned.width(), kDesigned.height());
    QRect maximised;
    {
        PlacedForm form;
        form.show();
        form.SetLeft(normal.left());
        form.SetTop(normal.top());
        QCOMPARE(form.frameGeometry(), normal);
        form.showMaximized();
        // A state change may take effect only after the call returns, so the event loop is run
        // until the frame has changed.
        QTRY_VERIFY(form.frameGeometry() != normal);
        maximised = form.frameGeometry();
        // The plain minimised row must start from a normal window, so the maximising is undone
        // first; the other rows go on from the maximised one.
        if (!state.testFlag(Qt::WindowMaximized)) {
            form.showNormal();
            QTRY_COMPARE(form.frameGeometry(), normal);
        }
        form.setWindowState(state);
        QTRY_COMPARE(form.windowState(), state);
        QVERIFY(form.close());
    }
    const QRect stored = keepsMaximised ? maximised : normal;
    QCOMPARE(ReadWholeFile(HivePath()), kStoredHeader + StoredKey("UNIT1", stored));

    // The state itself is not kept: the next window opens normal.
    PlacedForm reopened;
    reopened.show();
    QCOMPARE(reopened.windowState(), Qt::WindowNoState);
    QCOMPARE(reopened.frameGeometry(), stored);
}

void TestWindowPlacement::storeKeepsOtherKeysAndValues()
{
    // Holds what a rewrite could lose: a comment line, escaped backslashes, a value continued on a
    // second line, another kind's key, and a foreign value inside the window's own key.
    const QByteArray foreign = "Windows Registry Editor Version 5.00\n\n"
                               "; kept by another program\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
                               "\"Path\"=\"C:\\\\Games\\\\\"\n"
                               "\"List\"=hex(7):41,00,00,00,\\\n  00,00\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT2]\n"
                               + Dword("Top", 1) + Dword("Left", 2) + Dword("Width", 3)
                               + Dword("Height", 4)
                               + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                                 "\"Note\"=\"mine\"\n"
                               + Dword("Left", 7) + "\n";
    WriteHive(foreign);
    QRect closedAt;
    {
        PlacedForm form;
        form.show();
        closedAt = form.PlacementRect();
        QVERIFY(form.close());
    }
    QByteArray expected = foreign;
    // Left is there already and is replaced where it stands, and the three new values follow it,
    // so the order differs from StoredKey's. UNIT2's Left is 2, so the search text matches in one
    // place only.
    expected.replace(Dword("Left", 7) + "\n",
                     Dword("Left", closedAt.left()) + Dword("Top", closedAt.top())
                         + Dword("Width", closedAt.width()) + Dword("Height", closedAt.height()) + "\n");
    QCOMPARE(ReadWholeFile(HivePath()), expected);
}

void TestWindowPlacement::refusedStoreIsReportedOnceAndTheWindowCloses_data()
{
    QTest::addColumn<bool>("folderIsFile");
    QTest::newRow("hive path is a folder") << false;
    QTest::newRow("korvane folder is a file") << true;
}

void TestWindowPlacement::refusedStoreIsReportedOnceAndTheWindowCloses()
{
    QFETCH(bool, folderIsFile);
    if (folderIsFile) {
        // Makes only the parent, which leaves the hive folder's own name free for the plain file.
        QVERIFY(QDir().mkpath(QFileInfo(HiveFolder()).absolutePath()));
        WriteWholeFile(HiveFolder(), "a file");
    } else {
        QVERIFY(QDir().mkpath(HivePath()));
    }
    // Stands before the form so that a message from the restore would be caught too; the check
    // below expects that an unusable hive is passed over silently there.
    ScopedMessageHook hook;
    PlacedForm form;
    QCOMPARE(form.Position(), WindowPosition::ScreenCentre);
    QVERIFY(MessageHook::Shown().isEmpty());
    form.show();
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    const QList<ShownMessage> shown = MessageHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, ShownMessage::ErrorReport);
    // Top is the first value written, so the one report names it; the other three bring no report
    // of their own.
    QCOMPARE(shown[0].text, QStringLiteral("'Top' の設定に失敗しました."));
    QCOMPARE(shown[0].flags, unsigned(MessageFlag::IconError));
}

void TestWindowPlacement::selectionWindowUsesItsOwnKey()
{
    WriteHive(HiveOf("SOFTWARE\\ZEM\\KORVAN_E\\UNIT1",
                     Dword("Top", 30) + Dword("Left", 40) + Dword("Width", 170) + Dword("Height", 210)));
    QRect closedAt;
    {
        CreatedForm<SelectionWindow> form;
        QCOMPARE(form.Position(), WindowPosition::Designed);
        form.show();
        QCOMPARE(form.frameGeometry(), QRect(40, 30, 170, 210));
        form.SetLeft(45);
        closedAt = form.PlacementRect();
        QVERIFY(form.close());
    }
    QCOMPARE(closedAt, QRect(45, 30, 170, 210));
    // The key was in the file already, so no lines for its parents are added and kStoredHeader
    // does not apply.
    QCOMPARE(ReadWholeFile(HivePath()),
             "Windows Registry Editor Version 5.00\n\n" + StoredKey("UNIT1", closedAt));
}

void TestWindowPlacement::restoreAndStoreParseTheHiveOnce_data()
{
    QTest::addColumn<bool>("keyThere");
    QTest::addColumn<int>("writes");
    QTest::newRow("key there") << true << 1;
    // Like the registry, a key created is there at once: then once more.
    QTest::newRow("key created") << false << 2;
}

// Counts the work behind one window: one parse for the restore and one for the store, however many
// values are handled, and one rename, or two when the key must first be created.
void TestWindowPlacement::restoreAndStoreParseTheHiveOnce()
{
    QFETCH(bool, keyThere);
    QFETCH(int, writes);

    const QByteArray others =
        HiveOf("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2",
               Dword("Top", 1) + Dword("Left", 2) + Dword("Width", 3) + Dword("Height", 4));
    const QByteArray unit1 = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n" + Dword("Top", 30)
                             + Dword("Left", 40) + Dword("Width", 170) + Dword("Height", 210) + '\n';
    WriteHive(keyThere ? others + unit1 : others);
    // Made after WriteHive, which provides the folder to watch and whose own write must not be
    // counted.
    RenameCounter renames(HiveFolder());
    QVERIFY(renames.Watching());

    HiveParses hiveParses;
    PlacedForm form;
    QCOMPARE(hiveParses.Taken(), 1);
    QCOMPARE(form.Position(), keyThere ? WindowPosition::Designed : WindowPosition::ScreenCentre);
    form.show();
    const QRect closedAt = form.PlacementRect();
    hiveParses.Taken(); // the close alone counts
    QVERIFY(form.close());
    QCOMPARE(hiveParses.Taken(), 1);
    QCOMPARE(renames.RenamesTo(QFileInfo(HivePath()).fileName()), writes);
    // Both rows end in the same bytes: an existing key is rewritten in place, a created one is
    // appended after UNIT2, without lines for the parents.
    QCOMPARE(ReadWholeFile(HivePath()), others + StoredKey("UNIT1", closedAt));
}

QTEST_MAIN(TestWindowPlacement)
#include "WindowPlacementTest.moc"
