// The registry accessor on its hive file in the user's configuration folder.
#include "platform/Registry.h"
#include "platform/RegistryError.h"
#include "platform/RegistryHive.h"

#include "ForkedChild.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace {

// A path below the root, without the root's name, which is how OpenKey takes it. Most tests set no
// root and still reach the HKEY_LOCAL_MACHINE hive, so they rely on that being the default.
const QString kUnit1 = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT1");

// The smallest useful hive: one key with "Top" = 0x12c = 300. Many tests compare the file with
// these bytes to prove that nothing was written.
const QByteArray kUnit1Hive = "Windows Registry Editor Version 5.00\n"
                              "\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                              "\"Top\"=dword:0000012c\n"
                              "\n";

// Asks the accessor itself, so the tests follow the file wherever it goes. The place is spelt out
// in hiveLivesInTheConfigurationFolder alone.
QString HivePath()
{
    return Registry::HiveFilePath(RootKey::HKEY_LOCAL_MACHINE);
}

QString HiveFolder()
{
    return QFileInfo(HivePath()).absolutePath();
}

// Absent from kUnit1Hive, so opening it has to create it. Its parents exist already through UNIT1.
const QString kUnit2 = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2");

// kUnit1Hive and a key of another program whose one text value fills the hive
// up to room bytes short of the largest hive there may be.
QByteArray HiveWithRoomFor(qint64 room)
{
    // The head stops inside the open quote, so the filler becomes the text of "Blob" and the tail
    // closes it.
    const QByteArray head = kUnit1Hive + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"Blob\"=\"";
    const QByteArray tail = "\"\n\n";
    // Head, filler and tail add up to kMaxFileSize - room. An x needs no escape, so each one takes
    // exactly one byte in the file.
    return head + QByteArray(RegistryHive::kMaxFileSize - room - head.size() - tail.size(), 'x') + tail;
}

// The text a failed read or write raises, or "" when it succeeded.
template <class Action>
QString FailureOf(Action &&action)
{
    // Just RegistryError is turned into text. Another exception passes through and ends the test
    // as a failure.
    try {
        action();
    } catch (const RegistryError &e) {
        return e.Message();
    }
    return {};
}

} // namespace

// The hive file is the state the tests work on: they write it directly, act through a Registry,
// and compare the bytes afterwards. init clears the folder before each test and each data row, so
// none depends on what an earlier one left. A second Registry is used where a value must be shown
// to come from the file and not from the first object's memory.
class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void hiveLivesInTheConfigurationFolder();
    void openWithoutCreatingNeedsAnExistingKey();
    void openCreatingAddsKeyAndParentsAtOnce();
    void writesAreDwordsOfTheWholeHive();
    void readInteger_data();
    void readInteger();
    void failedOpenLeavesNoKeyOpen();
    void badNamesAreRefused_data();
    void badNamesAreRefused();
    void writeKeepsWhatAnotherProgramStoredMeanwhile();
    void garbageHiveIsReplacedOnStore();
    void unwritableHiveFolderRefusesCreate_data();
    void unwritableHiveFolderRefusesCreate();
    void refusedWriteRaisesForThatValue();
    void aStoreOrRestoreParsesTheHiveOnce_data();
    void aStoreOrRestoreParsesTheHiveOnce();
    void storePastTheSizeLimitIsRefused_data();
    void storePastTheSizeLimitIsRefused();
    void stringsAreWrittenAndReadBack_data();
    void stringsAreWrittenAndReadBack();
    void readString_data();
    void readString();
    void stringWithALineBreakIsRefused();
};

// Runs once before the tests. When it fails, Qt Test skips them all, so init and its recursive
// removal are not reached.
void TestRegistry::initTestCase()
{
    // The tests remove the hive folder: never let them reach a real user's.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        QFAIL("run through ctest, which gives the test a configuration folder of its own");
}

// Runs before each test function and each of its rows, so they start without a hive or its folder.
void TestRegistry::init()
{
    // The path may hold a plain file in place of a folder, left by
    // unwritableHiveFolderRefusesCreate, and that needs a different removal.
    QFileInfo folder(HiveFolder());
    if (folder.isDir())
        QVERIFY(QDir(HiveFolder()).removeRecursively());
    else if (folder.exists())
        QVERIFY(QFile::remove(HiveFolder()));
}

void TestRegistry::hiveLivesInTheConfigurationFolder()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!config.isEmpty());
    // The literal fixes where users' settings live. A change of folder or file name would leave
    // hives already stored unread, and this comparison would show it.
    QCOMPARE(HivePath(), config + QStringLiteral("/korvane/HKEY_LOCAL_MACHINE.reg"));
}

void TestRegistry::openWithoutCreatingNeedsAnExistingKey()
{
    Registry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    QVERIFY(!registry.OpenKey(kUnit1, false));
    // An open that may not create must not even make the folder.
    QVERIFY(!QFileInfo::exists(HiveFolder()));

    // The same Registry failed to open this key a moment ago, when there was no file. It has to
    // notice the one that appears now.
    QDir().mkpath(HiveFolder());
    WriteWholeFile(HivePath(), kUnit1Hive);
    QVERIFY(registry.OpenKey(kUnit1, false));
    QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), 300);
    // Parents exist through their subkey; a leading backslash counts from the root.
    QVERIFY(registry.OpenKey(QStringLiteral("software\\zem"), false));
    QVERIFY(registry.OpenKey(QStringLiteral("\\SOFTWARE\\ZEM\\KORVAN_E\\unit1"), false));
    QCOMPARE(registry.ReadInteger(QStringLiteral("top")), 300);
    // A sibling exists and so do all the parents, but the key itself must be there.
    QVERIFY(!registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), false));
    // None of the opens above, whether they worked or not, touched the file.
    QCOMPARE(ReadWholeFile(HivePath()), kUnit1Hive);
}

// The key has to be on disk from the open alone, before any value is written.
void TestRegistry::openCreatingAddsKeyAndParentsAtOnce()
{
    {
        Registry registry;
        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\Aboutman"), true));
    }
    QCOMPARE(ReadWholeFile(HivePath()),
             QByteArray("Windows Registry Editor Version 5.00\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\Aboutman]\n\n"));
    Registry registry;
    QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\Aboutman"), false));
    // Opening an existing key with creation allowed writes nothing.
    WriteWholeFile(HivePath(), kUnit1Hive);
    // This object last read a hive that held Aboutman. Had it stored that copy again, the
    // comparison below would find the key back in the file.
    QVERIFY(registry.OpenKey(kUnit1, true));
    QCOMPARE(ReadWholeFile(HivePath()), kUnit1Hive);
}

void TestRegistry::writesAreDwordsOfTheWholeHive()
{
    Registry registry;
    QVERIFY(registry.OpenKey(kUnit1, true));
    // This "Top" is overwritten by the fourth write. The line keeps its first place, above "Left",
    // and only its number changes.
    registry.WriteInteger(QStringLiteral("Top"), 300);
    registry.WriteInteger(QStringLiteral("Left"), -123);
    // -2147483648 has the bit pattern 80000000, the lower end of what a signed dword can carry.
    registry.WriteInteger(QStringLiteral("Width"), std::numeric_limits<qint32>::min());
    registry.WriteInteger(QStringLiteral("Top"), 0x7fffffff);
    QCOMPARE(registry.ReadInteger(QStringLiteral("Left")), -123);
    registry.CloseKey();

    QCOMPARE(ReadWholeFile(HivePath()),
             QByteArray("Windows Registry Editor Version 5.00\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                        "\"Top\"=dword:7fffffff\n"
                        "\"Left\"=dword:ffffff85\n"
                        "\"Width\"=dword:80000000\n\n"));
    // A fresh object has nothing in memory, so the number must come from the file and regain its
    // sign on the way.
    Registry reread;
    QVERIFY(reread.OpenKey(kUnit1, false));
    QCOMPARE(reread.ReadInteger(QStringLiteral("Width")), std::numeric_limits<qint32>::min());
}

// Where isInteger is false the read must raise, and expected is 0 because the test's variable
// keeps its starting value.
void TestRegistry::readInteger_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<int>("expected");

    // 0xc9 is 12 * 16 + 9 = 201.
    QTest::newRow("dword") << QByteArray("\"Height\"=dword:000000c9") << true << 201;
    QTest::newRow("negative") << QByteArray("\"Height\"=dword:ffffffff") << true << -1;
    QTest::newRow("most negative") << QByteArray("\"Height\"=dword:80000000") << true
                                   << std::numeric_limits<int>::min();
    QTest::newRow("missing") << QByteArray("\"Other\"=dword:00000001") << false << 0;
    // The text looks like a number but is not converted.
    QTest::newRow("text") << QByteArray("\"Height\"=\"201\"") << false << 0;
    // In little-endian order these bytes are 201, yet a binary value is refused as an integer.
    QTest::newRow("binary") << QByteArray("\"Height\"=hex:c9,00,00,00") << false << 0;
    QTest::newRow("larger than 4 bytes") << QByteArray("\"Height\"=dword:100000000") << false << 0;
    QTest::newRow("dword in hex(4)") << QByteArray("\"Height\"=hex(4):c9,00,00,00") << false << 0;
}

void TestRegistry::readInteger()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isInteger);
    QFETCH(int, expected);

    QDir().mkpath(HiveFolder());
    // The line goes into a second section of the same key, so the read also depends on both
    // sections counting as one key.
    WriteWholeFile(HivePath(), kUnit1Hive + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                                   + line + "\n\n");
    Registry registry;
    QVERIFY(registry.OpenKey(kUnit1, false));
    // When ReadInteger raises, the assignment does not take place and the 0 stays.
    int read = 0;
    const QString failure = FailureOf([&] { read = registry.ReadInteger(QStringLiteral("Height")); });
    QCOMPARE(failure.isEmpty(), isInteger);
    QCOMPARE(read, expected);
}

void TestRegistry::failedOpenLeavesNoKeyOpen()
{
    QDir().mkpath(HiveFolder());
    WriteWholeFile(HivePath(), kUnit1Hive);
    Registry registry;
    QVERIFY(registry.OpenKey(kUnit1, false));
    // The failed open has to close UNIT1 too. Otherwise the calls below would quietly work on the
    // earlier key.
    QVERIFY(!registry.OpenKey(QStringLiteral("SOFTWARE\\Missing"), false));

    QVERIFY(!FailureOf([&] { registry.ReadInteger(QStringLiteral("Top")); }).isEmpty());
    // Writing without an open key raises and names the value, so a caller learns that its setting
    // was not stored.
    QCOMPARE(FailureOf([&] { registry.WriteInteger(QStringLiteral("Top"), 1); }),
             QStringLiteral("'Top' の設定に失敗しました"));
    QCOMPARE(ReadWholeFile(HivePath()), kUnit1Hive);

    // Closing with no key open is allowed and leaves the reads failing as before.
    registry.CloseKey();
    QVERIFY(!FailureOf([&] { registry.ReadInteger(QStringLiteral("Top")); }).isEmpty());
}

// Each row has one bad part, either the key or the value name; the other part is good, so the
// refusal can be traced to it.
void TestRegistry::badNamesAreRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // The path holds two backslashes in a row, which makes a part of no length between them.
    QTest::newRow("empty part of key") << QStringLiteral("SOFTWARE\\\\ZEM") << QStringLiteral("Top");
    QTest::newRow("trailing backslash") << QStringLiteral("SOFTWARE\\ZEM\\") << QStringLiteral("Top");
    // Written as it is, the line break would split the section header over two lines of the file.
    QTest::newRow("line break in key") << QStringLiteral("SOFTWARE\nZEM") << QStringLiteral("Top");
    QTest::newRow("line break in value name") << kUnit1 << QStringLiteral("To\np");
    // A hive with a zero byte inside does not parse, so storing this name would cost the user the
    // whole file.
    QTest::newRow("nul in value name") << kUnit1 << QStringLiteral("To") + QChar(u'\0') + u'p';
}

void TestRegistry::badNamesAreRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QDir().mkpath(HiveFolder());
    WriteWholeFile(HivePath(), kUnit1Hive);
    Registry registry;
    // The result is not checked, because the rows are refused at different points: a bad value
    // name comes with a key that opens well. The write below must fail in either case.
    registry.OpenKey(key, true);
    QCOMPARE(FailureOf([&] { registry.WriteInteger(value, 1); }),
             QStringLiteral("'%1' の設定に失敗しました").arg(value));
    // The hive stays readable and unchanged.
    QCOMPARE(ReadWholeFile(HivePath()), kUnit1Hive);
}

// The accessor must merge its values into the file as it stands at each write, not put back the
// copy it took when the key was opened.
void TestRegistry::writeKeepsWhatAnotherProgramStoredMeanwhile()
{
    const QByteArray foreign = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
                               "\"Path\"=\"C:\\\\Games\"\n"
                               "\"List\"=hex(7):41,00,00,00,\\\n  00,00\n\n";
    QDir().mkpath(HiveFolder());
    WriteWholeFile(HivePath(), foreign);
    Registry registry;
    // SOFTWARE exists through SOFTWARE\Other, so just ZEM, KORVAN_E and UNIT1 get sections of
    // their own.
    QVERIFY(registry.OpenKey(kUnit1, true));
    registry.WriteInteger(QStringLiteral("Top"), 1);
    // Another program adds a value while the key is open.
    WriteWholeFile(HivePath(),
                   ReadWholeFile(HivePath()) + "[HKEY_CURRENT_USER\\X]\n\"A\"=dword:00000002\n\n");
    // The file has changed since the last write. Storing from the earlier copy would lose the
    // other program's "A".
    registry.WriteInteger(QStringLiteral("Left"), 2);

    // "Left" goes into the section of UNIT1 and not to the end of the file, so the other program's
    // key still comes last.
    QCOMPARE(ReadWholeFile(HivePath()), foreign
                                            + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM]\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E]\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                                              "\"Top\"=dword:00000001\n"
                                              "\"Left\"=dword:00000002\n\n"
                                              "[HKEY_CURRENT_USER\\X]\n\"A\"=dword:00000002\n\n");
}

void TestRegistry::garbageHiveIsReplacedOnStore()
{
    QDir().mkpath(HiveFolder());
    // The length is passed because the data begins with a zero byte, at which a plain C string
    // would end.
    WriteWholeFile(HivePath(),
                   QByteArray("\x00\x01garbage [HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                              "\"Top\"=dword:0000012c\n",
                              70));
    Registry registry;
    // The key's name does occur in the bytes, but a file that is no hive has no keys.
    QVERIFY(!registry.OpenKey(kUnit1, false));
    QVERIFY(registry.OpenKey(kUnit1, true));
    registry.WriteInteger(QStringLiteral("Top"), 5);
    QVERIFY(ReadWholeFile(HivePath()).startsWith("Windows Registry Editor Version 5.00\n\n"));
    QVERIFY(registry.OpenKey(kUnit1, false));
    QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), 5);
}

// Both rows block the store by what stands at the path and not by permissions, which would not
// hold back a test run as root.
void TestRegistry::unwritableHiveFolderRefusesCreate_data()
{
    QTest::addColumn<bool>("folderIsFile");
    QTest::newRow("hive path is a folder") << false;
    QTest::newRow("korvane folder is a file") << true;
}

void TestRegistry::unwritableHiveFolderRefusesCreate()
{
    QFETCH(bool, folderIsFile);
    if (folderIsFile) {
        // Only the parent is made, so that the hive folder's own name is free for a plain file.
        QDir().mkpath(QFileInfo(HiveFolder()).absolutePath());
        WriteWholeFile(HiveFolder(), "not a folder");
    } else {
        // This makes a folder under the hive file's own name.
        QVERIFY(QDir().mkpath(HivePath()));
    }
    Registry registry;
    QVERIFY(!registry.OpenKey(kUnit1, false));
    QVERIFY(!registry.OpenKey(kUnit1, true));
    // The refused open left no key open, so the write raises and is not dropped in silence.
    QCOMPARE(FailureOf([&] { registry.WriteInteger(QStringLiteral("Top"), 1); }),
             QStringLiteral("'Top' の設定に失敗しました"));
    // The obstacle is still what it was: the accessor neither removed nor replaced it.
    QCOMPARE(QFileInfo(HivePath()).isDir(), !folderIsFile);
    if (folderIsFile)
        QCOMPARE(ReadWholeFile(HiveFolder()), QByteArray("not a folder"));
}

void TestRegistry::refusedWriteRaisesForThatValue()
{
    // A file size limit in a child process makes the disk refuse the store
    // even for root; the key itself opens, as it exists.
    QDir().mkpath(HiveFolder());
    WriteWholeFile(HivePath(), kUnit1Hive);
    // The child reports through its exit code: 2 when the key did not open, 1 when the write gave
    // no error or another message, 0 for the expected one.
    const ChildOutcome child = RunForked([] {
        // 16 bytes is less than the header line takes, so no complete hive can be written. The
        // limit is set in the child, so the parent can go on writing files.
        LimitFileSize(16);
        Registry registry;
        if (!registry.OpenKey(kUnit1, true))
            return 2;
        const QString failure = FailureOf([&] { registry.WriteInteger(QStringLiteral("Left"), 1); });
        return failure == QStringLiteral("'Left' の設定に失敗しました") ? 0 : 1;
    });
    QVERIFY(child.exited);
    QCOMPARE(child.exitCode, 0);
    // The old hive stays whole, and no temporary file is left behind.
    QCOMPARE(ReadWholeFile(HivePath()), kUnit1Hive);
    // Hidden files are listed too, so a leftover with a leading dot would also show.
    QCOMPARE(QDir(HiveFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"HKEY_LOCAL_MACHINE.reg"});
}

// Picks the sequence of calls a row makes on the accessor.
enum class Access {
    Restore,          // open without creating, read the four values
    FourWrites,       // open creating, write the four values one by one
    OneWriteOfFour,   // open creating, write the four values at once
    ChangedMeanwhile, // as FourWrites, another program storing before the last
};
// Lets the enum travel through the QVariant of a test column. It has to stand before the first
// addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(Access)

void TestRegistry::aStoreOrRestoreParsesTheHiveOnce_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("parses");

    // One parse has to serve the open and all the reads after it.
    QTest::newRow("restore") << Access::Restore << kUnit1 << 1;
    QTest::newRow("four writes to a key there") << Access::FourWrites << kUnit1 << 1;
    // Opening creates the key and stores the hive. The accessor's own store must not look like a
    // foreign change and cause a second parse.
    QTest::newRow("four writes to a key created") << Access::FourWrites << kUnit2 << 1;
    QTest::newRow("one write of four to a key there") << Access::OneWriteOfFour << kUnit1 << 1;
    QTest::newRow("one write of four to a key created") << Access::OneWriteOfFour << kUnit2 << 1;
    // The hive as another program left it is read again, and what it added kept.
    QTest::newRow("another program stored meanwhile") << Access::ChangedMeanwhile << kUnit1 << 2;
}

// Counts the parses over one whole session, from open to close, and then checks that the saving in
// parses did not cost any content.
void TestRegistry::aStoreOrRestoreParsesTheHiveOnce()
{
    QFETCH(Access, access);
    QFETCH(QString, key);
    QFETCH(int, parses);

    // Neither piece has a header, because both are appended to a complete hive.
    const QByteArray foreign = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"Path\"=\"C:\\\\Games\"\n\n";
    const QByteArray added = "[HKEY_CURRENT_USER\\X]\n\"A\"=dword:00000002\n\n";
    QDir().mkpath(HiveFolder());
    WriteWholeFile(HivePath(), kUnit1Hive + foreign);

    // Made ahead of the Registry, so the parse that opening causes is counted too.
    HiveParses hiveParses;
    Registry registry;
    if (access == Access::Restore) {
        QVERIFY(registry.OpenKey(key, false));
        QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), 300);
        // These three are not in the hive. A read that fails must not lead to another parse
        // either.
        for (const char *name : {"Left", "Width", "Height"})
            QVERIFY(!FailureOf([&] { registry.ReadInteger(QLatin1String(name)); }).isEmpty());
    } else {
        QVERIFY(registry.OpenKey(key, true));
        if (access == Access::OneWriteOfFour) {
            registry.WriteIntegers({{QStringLiteral("Top"), 10},
                                    {QStringLiteral("Left"), 20},
                                    {QStringLiteral("Width"), 30},
                                    {QStringLiteral("Height"), 40}});
        } else {
            registry.WriteInteger(QStringLiteral("Top"), 10);
            registry.WriteInteger(QStringLiteral("Left"), 20);
            registry.WriteInteger(QStringLiteral("Width"), 30);
            // The change falls between the third and the last write, so just the last one has to
            // read the file again: one parse for the open and one here.
            if (access == Access::ChangedMeanwhile)
                WriteWholeFile(HivePath(), ReadWholeFile(HivePath()) + added);
            registry.WriteInteger(QStringLiteral("Height"), 40);
        }
    }
    registry.CloseKey();
    // Taken after the close, so a parse made on closing would count as well.
    QCOMPARE(hiveParses.Taken(), parses);

    if (access == Access::Restore) {
        QCOMPARE(ReadWholeFile(HivePath()), kUnit1Hive + foreign);
        return;
    }
    // The numbers are 10, 20, 30 and 40 in hex: 0a, 14, 1e and 28.
    const QByteArray values = "\"Top\"=dword:0000000a\n\"Left\"=dword:00000014\n"
                              "\"Width\"=dword:0000001e\n\"Height\"=dword:00000028\n\n";
    // For UNIT1 the old 300 of "Top" is replaced in place and the other three follow it, ahead of
    // the foreign key. UNIT2 is new and goes to the end, without parent sections, as UNIT1 implies
    // them.
    QByteArray expected =
        key == kUnit1
            ? "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                  + values + foreign
            : kUnit1Hive + foreign + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT2]\n" + values;
    // The other program's section stays last, since "Height" is put into the section of its own
    // key.
    if (access == Access::ChangedMeanwhile)
        expected += added;
    QCOMPARE(ReadWholeFile(HivePath()), expected);
}

// NewValue and ExactFit make the same calls; they differ in the room left and so in the outcome.
enum class Push { NewValue, ExactFit, NewKey, FourAtOnce };
Q_DECLARE_METATYPE(Push)

void TestRegistry::storePastTheSizeLimitIsRefused_data()
{
    QTest::addColumn<Push>("push");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<QString>("failure"); // "" when the store fits

    // "Left"=dword:00000001 and its line end take 22 bytes.
    QTest::newRow("a value one byte too many")
        << Push::NewValue << qint64(21) << QStringLiteral("'Left' の設定に失敗しました");
    // A hive of exactly the largest size is still allowed.
    QTest::newRow("a value that just fits") << Push::ExactFit << qint64(22) << QString();
    // The section header of UNIT2 with its line end takes 49 bytes, so even the empty key does not
    // fit into 40.
    QTest::newRow("a new key") << Push::NewKey << qint64(40)
                               << QStringLiteral("'Top' の設定に失敗しました");
    // "Top" keeps its length, and the three new lines take 22 + 23 + 24 = 69 bytes. The first two
    // would fit into 60, but the four are stored together or not at all, and the error names the
    // first.
    QTest::newRow("four values at once")
        << Push::FourAtOnce << qint64(60) << QStringLiteral("'Top' の設定に失敗しました");
}

void TestRegistry::storePastTheSizeLimitIsRefused()
{
    QFETCH(Push, push);
    QFETCH(qint64, room);
    QFETCH(QString, failure);

    const QByteArray hive = HiveWithRoomFor(room);
    // Guards the helper's arithmetic, on which the margin of a single byte rests.
    QCOMPARE(hive.size(), RegistryHive::kMaxFileSize - room);
    QDir().mkpath(HiveFolder());
    WriteWholeFile(HivePath(), hive);

    Registry registry;
    QString raised;
    switch (push) {
    case Push::NewValue:
    case Push::ExactFit:
        QVERIFY(registry.OpenKey(kUnit1, true));
        raised = FailureOf([&] { registry.WriteInteger(QStringLiteral("Left"), 1); });
        break;
    case Push::NewKey:
        // The key cannot be made: the store then fails at "Top".
        QVERIFY(!registry.OpenKey(kUnit2, true));
        raised = FailureOf([&] { registry.WriteInteger(QStringLiteral("Top"), 1); });
        break;
    case Push::FourAtOnce:
        // The open succeeds without needing room, as the key is already there.
        QVERIFY(registry.OpenKey(kUnit1, true));
        raised = FailureOf([&] {
            registry.WriteIntegers({{QStringLiteral("Top"), 1},
                                    {QStringLiteral("Left"), 2},
                                    {QStringLiteral("Width"), 3},
                                    {QStringLiteral("Height"), 4}});
        });
        break;
    }
    QCOMPARE(raised, failure);
    QCOMPARE(QDir(HiveFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"HKEY_LOCAL_MACHINE.reg"});
    if (!failure.isEmpty()) {
        // Nothing dropped, nothing added: the file as it was, byte for byte,
        // and the open key still holds what the file holds.
        QCOMPARE(ReadWholeFile(HivePath()), hive);
        // In the new key row no key is open, so there is nothing to read from.
        if (push != Push::NewKey) {
            // 300 is the old number. A refused write must not stay behind in memory, or the next
            // successful store would carry it into the file.
            QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), 300);
            QVERIFY(!FailureOf([&] { registry.ReadInteger(QStringLiteral("Left")); }).isEmpty());
        }
        return;
    }
    const QByteArray stored = ReadWholeFile(HivePath());
    QCOMPARE(stored.size(), RegistryHive::kMaxFileSize);
    // One byte before the end of kUnit1Hive is the blank line that closes UNIT1, so the new line
    // lands right after "Top". The insertion works on a copy, because insert changes the array it
    // is called on.
    QCOMPARE(stored, QByteArray(hive).insert(kUnit1Hive.size() - 1, "\"Left\"=dword:00000001\n"));
    Registry reread;
    QVERIFY(reread.OpenKey(kUnit1, false));
    QCOMPARE(reread.ReadInteger(QStringLiteral("Left")), 1);
}

void TestRegistry::stringsAreWrittenAndReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line"); // as the hive holds it
    QTest::newRow("a folder") << "/home/user/game" << QByteArray("\"LastFolder\"=\"/home/user/game\"");
    // The backslash before the quote is doubled and the quote gets one of its own, so three stand
    // in a row in the file.
    QTest::newRow("quotes and backslashes")
        << "C:\\Games\\\"KORVANE\"" << QByteArray("\"LastFolder\"=\"C:\\\\Games\\\\\\\"KORVANE\\\"\"");
    // Characters outside ASCII are stored as plain UTF-8 and not escaped.
    QTest::newRow("Japanese") << "/home/ユーザー/セーブ"
                              << QByteArray("\"LastFolder\"=\"/home/ユーザー/セーブ\"");
    // An empty string is a stored value and reads back without an error, unlike a missing one.
    QTest::newRow("empty") << "" << QByteArray("\"LastFolder\"=\"\"");
}

void TestRegistry::stringsAreWrittenAndReadBack()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    {
        // The object lives in an inner block, so the file is examined after it is gone.
        Registry registry;
        QVERIFY(registry.OpenKey(kUnit2, true));
        registry.WriteInteger(QStringLiteral("Top"), 5);
        registry.WriteString(QStringLiteral("LastFolder"), text);
        QCOMPARE(registry.ReadString(QStringLiteral("LastFolder")), text);
        // A string is no integer, and an integer no string.
        QCOMPARE(FailureOf([&] { registry.ReadInteger(QStringLiteral("LastFolder")); }),
                 QStringLiteral("'LastFolder' のデータ型が不正です"));
        QCOMPARE(FailureOf([&] { registry.ReadString(QStringLiteral("Top")); }),
                 QStringLiteral("'Top' のデータ型が不正です"));
    }
    const QByteArray hive = ReadWholeFile(HivePath());
    // The two lines must be neighbours, in the order they were written. A failure prints the whole
    // hive.
    QVERIFY2(hive.contains("\"Top\"=dword:00000005\n" + line + "\n"), hive.constData());
    Registry reread;
    QVERIFY(reread.OpenKey(kUnit2, false));
    QCOMPARE(reread.ReadString(QStringLiteral("LastFolder")), text);
    // Written again, the one line is replaced.
    reread.WriteString(QStringLiteral("lastfolder"), QStringLiteral("/other"));
    // The count is case-sensitive, so 1 also shows that the line kept its first spelling although
    // the second write used lower case.
    QCOMPARE(ReadWholeFile(HivePath()).count("LastFolder"), 1);
    QCOMPARE(reread.ReadString(QStringLiteral("LastFolder")), QStringLiteral("/other"));
}

void TestRegistry::readString_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("failure"); // empty: read as "/saves"
    QTest::newRow("string") << QByteArray("\"LastFolder\"=\"/saves\"") << QString();
    // A missing value and one of the wrong type raise different messages, so a caller can tell
    // them apart.
    QTest::newRow("missing") << QByteArray("\"Other\"=\"/saves\"")
                             << QStringLiteral("'LastFolder' の取得に失敗しました");
    QTest::newRow("dword") << QByteArray("\"LastFolder\"=dword:00000001")
                           << QStringLiteral("'LastFolder' のデータ型が不正です");
    // The broken line still holds a value by that name, so the error is about its type and not
    // about its absence.
    QTest::newRow("unclosed quote") << QByteArray("\"LastFolder\"=\"/saves")
                                    << QStringLiteral("'LastFolder' のデータ型が不正です");
}

void TestRegistry::readString()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, failure);
    QDir().mkpath(HiveFolder());
    WriteWholeFile(HivePath(), kUnit1Hive + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                                   + line + "\n\n");
    Registry registry;
    QVERIFY(registry.OpenKey(kUnit1, false));
    QString read;
    // One comparison covers both outcomes, since FailureOf gives an empty text when the read
    // succeeds.
    QCOMPARE(FailureOf([&] { read = registry.ReadString(QStringLiteral("LastFolder")); }), failure);
    if (failure.isEmpty())
        QCOMPARE(read, QStringLiteral("/saves"));
}

void TestRegistry::stringWithALineBreakIsRefused()
{
    Registry registry;
    QVERIFY(registry.OpenKey(kUnit1, true));
    // Taken after the open, because creating the key has already written to the file.
    const QByteArray before = ReadWholeFile(HivePath());
    // Unrefused, the part after the line break would stand on a line of its own and read as a
    // section header, so a mere string could add a key to the hive.
    QCOMPARE(FailureOf([&] {
                 registry.WriteString(QStringLiteral("LastFolder"), QStringLiteral("/a\n[HKEY_X]"));
             }),
             QStringLiteral("'LastFolder' の設定に失敗しました"));
    QCOMPARE(ReadWholeFile(HivePath()), before);
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "RegistryTest.moc"
