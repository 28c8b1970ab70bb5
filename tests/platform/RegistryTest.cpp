// The registry accessor on its hive file in the user's configuration folder.
#include "platform/Exception.h"
#include "platform/Registry.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Unit1 = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT1");

const QByteArray Unit1Hive = "Windows Registry Editor Version 5.00\n"
                             "\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                             "\"Top\"=dword:0000012c\n"
                             "\n";

QString hivePath()
{
    return TRegistry::HiveFilePath(RootKey::HKEY_LOCAL_MACHINE);
}

QString hiveFolder()
{
    return QFileInfo(hivePath()).absolutePath();
}

// The text a failed read or write raises, or "" when it succeeded.
template <class Action>
QString failureOf(Action &&action)
{
    try {
        action();
    } catch (const ERegistryException &e) {
        return e.Message();
    }
    return {};
}

} // namespace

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
};

void TestRegistry::initTestCase()
{
    // The tests remove the hive folder: never let them reach a real user's.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        QFAIL("run through ctest, which gives the test a configuration folder of its own");
}

void TestRegistry::init()
{
    QFileInfo folder(hiveFolder());
    if (folder.isDir())
        QVERIFY(QDir(hiveFolder()).removeRecursively());
    else if (folder.exists())
        QVERIFY(QFile::remove(hiveFolder()));
}

void TestRegistry::hiveLivesInTheConfigurationFolder()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!config.isEmpty());
    QCOMPARE(hivePath(), config + QStringLiteral("/korvane/HKEY_LOCAL_MACHINE.reg"));
}

void TestRegistry::openWithoutCreatingNeedsAnExistingKey()
{
    TRegistry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    QVERIFY(!registry.OpenKey(Unit1, false));
    QVERIFY(!QFileInfo::exists(hiveFolder()));

    QDir().mkpath(hiveFolder());
    WriteWholeFile(hivePath(), Unit1Hive);
    QVERIFY(registry.OpenKey(Unit1, false));
    QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), 300);
    // Parents exist through their subkey; a leading backslash counts from the root.
    QVERIFY(registry.OpenKey(QStringLiteral("software\\zem"), false));
    QVERIFY(registry.OpenKey(QStringLiteral("\\SOFTWARE\\ZEM\\KORVAN_E\\unit1"), false));
    QCOMPARE(registry.ReadInteger(QStringLiteral("top")), 300);
    QVERIFY(!registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2"), false));
    QCOMPARE(ReadWholeFile(hivePath()), Unit1Hive);
}

void TestRegistry::openCreatingAddsKeyAndParentsAtOnce()
{
    {
        TRegistry registry;
        QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\Aboutman"), true));
    }
    QCOMPARE(ReadWholeFile(hivePath()),
             QByteArray("Windows Registry Editor Version 5.00\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\Aboutman]\n\n"));
    TRegistry registry;
    QVERIFY(registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\Aboutman"), false));
    // Opening an existing key with creation allowed writes nothing.
    WriteWholeFile(hivePath(), Unit1Hive);
    QVERIFY(registry.OpenKey(Unit1, true));
    QCOMPARE(ReadWholeFile(hivePath()), Unit1Hive);
}

void TestRegistry::writesAreDwordsOfTheWholeHive()
{
    TRegistry registry;
    QVERIFY(registry.OpenKey(Unit1, true));
    registry.WriteInteger(QStringLiteral("Top"), 300);
    registry.WriteInteger(QStringLiteral("Left"), -123);
    registry.WriteInteger(QStringLiteral("Width"), std::numeric_limits<qint32>::min());
    registry.WriteInteger(QStringLiteral("Top"), 0x7fffffff);
    QCOMPARE(registry.ReadInteger(QStringLiteral("Left")), -123);
    registry.CloseKey();

    QCOMPARE(ReadWholeFile(hivePath()),
             QByteArray("Windows Registry Editor Version 5.00\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E]\n\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                        "\"Top\"=dword:7fffffff\n"
                        "\"Left\"=dword:ffffff85\n"
                        "\"Width\"=dword:80000000\n\n"));
    TRegistry reread;
    QVERIFY(reread.OpenKey(Unit1, false));
    QCOMPARE(reread.ReadInteger(QStringLiteral("Width")), std::numeric_limits<qint32>::min());
}

void TestRegistry::readInteger_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<int>("expected");

    QTest::newRow("dword") << QByteArray("\"Height\"=dword:000000c9") << true << 201;
    QTest::newRow("negative") << QByteArray("\"Height\"=dword:ffffffff") << true << -1;
    QTest::newRow("most negative") << QByteArray("\"Height\"=dword:80000000") << true
                                   << std::numeric_limits<int>::min();
    QTest::newRow("missing") << QByteArray("\"Other\"=dword:00000001") << false << 0;
    QTest::newRow("text") << QByteArray("\"Height\"=\"201\"") << false << 0;
    QTest::newRow("binary") << QByteArray("\"Height\"=hex:c9,00,00,00") << false << 0;
    QTest::newRow("larger than 4 bytes") << QByteArray("\"Height\"=dword:100000000") << false << 0;
    QTest::newRow("dword in hex(4)") << QByteArray("\"Height\"=hex(4):c9,00,00,00") << false << 0;
}

void TestRegistry::readInteger()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isInteger);
    QFETCH(int, expected);

    QDir().mkpath(hiveFolder());
    WriteWholeFile(hivePath(), Unit1Hive + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n" + line
                                   + "\n\n");
    TRegistry registry;
    QVERIFY(registry.OpenKey(Unit1, false));
    int read = 0;
    const QString failure = failureOf([&] { read = registry.ReadInteger(QStringLiteral("Height")); });
    QCOMPARE(failure.isEmpty(), isInteger);
    QCOMPARE(read, expected);
}

void TestRegistry::failedOpenLeavesNoKeyOpen()
{
    QDir().mkpath(hiveFolder());
    WriteWholeFile(hivePath(), Unit1Hive);
    TRegistry registry;
    QVERIFY(registry.OpenKey(Unit1, false));
    QVERIFY(!registry.OpenKey(QStringLiteral("SOFTWARE\\Missing"), false));

    QVERIFY(!failureOf([&] { registry.ReadInteger(QStringLiteral("Top")); }).isEmpty());
    QCOMPARE(failureOf([&] { registry.WriteInteger(QStringLiteral("Top"), 1); }),
             QStringLiteral("'Top' の設定に失敗しました"));
    QCOMPARE(ReadWholeFile(hivePath()), Unit1Hive);

    registry.CloseKey();
    QVERIFY(!failureOf([&] { registry.ReadInteger(QStringLiteral("Top")); }).isEmpty());
}

void TestRegistry::badNamesAreRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("empty part of key") << QStringLiteral("SOFTWARE\\\\ZEM") << QStringLiteral("Top");
    QTest::newRow("trailing backslash") << QStringLiteral("SOFTWARE\\ZEM\\") << QStringLiteral("Top");
    QTest::newRow("line break in key") << QStringLiteral("SOFTWARE\nZEM") << QStringLiteral("Top");
    QTest::newRow("line break in value name") << Unit1 << QStringLiteral("To\np");
    QTest::newRow("nul in value name") << Unit1 << QStringLiteral("To") + QChar(u'\0') + u'p';
}

void TestRegistry::badNamesAreRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QDir().mkpath(hiveFolder());
    WriteWholeFile(hivePath(), Unit1Hive);
    TRegistry registry;
    registry.OpenKey(key, true);
    QCOMPARE(failureOf([&] { registry.WriteInteger(value, 1); }),
             QStringLiteral("'%1' の設定に失敗しました").arg(value));
    // The hive stays readable and unchanged.
    QCOMPARE(ReadWholeFile(hivePath()), Unit1Hive);
}

void TestRegistry::writeKeepsWhatAnotherProgramStoredMeanwhile()
{
    const QByteArray foreign = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
                               "\"Path\"=\"C:\\\\Games\"\n"
                               "\"List\"=hex(7):41,00,00,00,\\\n  00,00\n\n";
    QDir().mkpath(hiveFolder());
    WriteWholeFile(hivePath(), foreign);
    TRegistry registry;
    QVERIFY(registry.OpenKey(Unit1, true));
    registry.WriteInteger(QStringLiteral("Top"), 1);
    // Another program adds a value while the key is open.
    WriteWholeFile(hivePath(), ReadWholeFile(hivePath()) + "[HKEY_CURRENT_USER\\X]\n\"A\"=dword:00000002\n\n");
    registry.WriteInteger(QStringLiteral("Left"), 2);

    QCOMPARE(ReadWholeFile(hivePath()),
             foreign
                 + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM]\n\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E]\n\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                   "\"Top\"=dword:00000001\n"
                   "\"Left\"=dword:00000002\n\n"
                   "[HKEY_CURRENT_USER\\X]\n\"A\"=dword:00000002\n\n");
}

void TestRegistry::garbageHiveIsReplacedOnStore()
{
    QDir().mkpath(hiveFolder());
    WriteWholeFile(hivePath(), QByteArray("\x00\x01garbage [HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
                                          "\"Top\"=dword:0000012c\n", 70));
    TRegistry registry;
    QVERIFY(!registry.OpenKey(Unit1, false));
    QVERIFY(registry.OpenKey(Unit1, true));
    registry.WriteInteger(QStringLiteral("Top"), 5);
    QVERIFY(ReadWholeFile(hivePath()).startsWith("Windows Registry Editor Version 5.00\n\n"));
    QVERIFY(registry.OpenKey(Unit1, false));
    QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), 5);
}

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
        QDir().mkpath(QFileInfo(hiveFolder()).absolutePath());
        WriteWholeFile(hiveFolder(), "not a folder");
    } else {
        QVERIFY(QDir().mkpath(hivePath()));
    }
    TRegistry registry;
    QVERIFY(!registry.OpenKey(Unit1, false));
    QVERIFY(!registry.OpenKey(Unit1, true));
    QCOMPARE(failureOf([&] { registry.WriteInteger(QStringLiteral("Top"), 1); }),
             QStringLiteral("'Top' の設定に失敗しました"));
    QCOMPARE(QFileInfo(hivePath()).isDir(), !folderIsFile);
    if (folderIsFile)
        QCOMPARE(ReadWholeFile(hiveFolder()), QByteArray("not a folder"));
}

void TestRegistry::refusedWriteRaisesForThatValue()
{
    // A file size limit in a child process makes the disk refuse the store
    // even for root; the key itself opens, as it exists.
    QDir().mkpath(hiveFolder());
    WriteWholeFile(hivePath(), Unit1Hive);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        TRegistry registry;
        if (!registry.OpenKey(Unit1, true))
            _exit(2);
        const QString failure = failureOf([&] { registry.WriteInteger(QStringLiteral("Left"), 1); });
        _exit(failure == QStringLiteral("'Left' の設定に失敗しました") ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The old hive stays whole, and no temporary file is left behind.
    QCOMPARE(ReadWholeFile(hivePath()), Unit1Hive);
    QCOMPARE(QDir(hiveFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"HKEY_LOCAL_MACHINE.reg"});
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "RegistryTest.moc"
