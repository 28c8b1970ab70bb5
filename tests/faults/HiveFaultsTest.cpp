// Damaged and refusing hives: a hive full of garbage, values that no dword
// holds, extreme numbers, a hive that is a folder, a hive folder that takes
// no write. In every case each of the four windows opens and closes, nothing
// crashes, and a refused store is reported once a window with the registry
// failure of "Top". Each case runs in a forked child with its own
// application, as the unprivileged user where the folder must refuse.
#include "FaultSupport.h"

#include "TestSupport.h"
#include "about/AboutBox.h"
#include "app/SelectionWindow.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"
#include "platform/RegistryHive.h"
#include "widgets/CreatedForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <unistd.h>

namespace {
const QString kSetFailed = QStringLiteral("'Top' の設定に失敗しました.");
const QString kKeyRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\");
const QStringList kWindows{QStringLiteral("Form1"), QStringLiteral("Form2"),
                           QStringLiteral("frmAboutMan"), QStringLiteral("Form3")};
const QMap<QString, QString> kKeys{{QStringLiteral("Form1"), QStringLiteral("UNIT1")},
                                   {QStringLiteral("Form2"), QStringLiteral("UNIT2")},
                                   {QStringLiteral("Form3"), QStringLiteral("UNIT3")},
                                   {QStringLiteral("frmAboutMan"), QStringLiteral("Aboutman")}};

enum class Setting {
    Writable,       // the folder and the hive take writes
    HiveIsFolder,   // a folder stands under the hive's name
    ReadOnlyFolder, // the folder takes no write, as the unprivileged user
};

QByteArray Hive(const QByteArray &unit1Values)
{
    return "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]\n"
           + unit1Values + "\n";
}

QByteArray Placement(const QByteArray &top, const QByteArray &left, const QByteArray &width,
                     const QByteArray &height)
{
    return "\"Top\"=dword:" + top + "\n\"Left\"=dword:" + left + "\n\"Width\"=dword:" + width
           + "\n\"Height\"=dword:" + height;
}

// In the child: opens and closes each window the way the program nests them
// (editors owned by the selection window, the about box by an editor) and
// reports where each stood and whether it closed, then what was shown.
int CycleWindows()
{
    static int argc = 1;
    static char name[] = "HiveFaultsTest";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ScopedMessageHook hook;

    const auto shown = [](FormBase *window) {
        window->show();
        QCoreApplication::processEvents();
        const QRect r = window->PlacementRect();
        Report(QStringLiteral("shown %1 %2 %3 %4 %5 %6")
                   .arg(window->objectName())
                   .arg(r.left())
                   .arg(r.top())
                   .arg(r.width())
                   .arg(r.height())
                   .arg(r.topLeft() == FormBase::ScreenCentre(r.size()) ? "centred" : "placed"));
    };
    const auto closed = [](FormBase *window) {
        window->close();
        QCoreApplication::processEvents();
        Report(QStringLiteral("closed %1 %2")
                   .arg(window->objectName(), window->isVisible() ? "open" : "closed"));
    };

    // Closed, then gone as the program lets it go.
    const auto gone = [&](auto *&window) {
        closed(window);
        delete window;
        window = nullptr;
    };

    auto *selection = new CreatedForm<SelectionWindow>;
    shown(selection);
    auto *characters = new CreatedForm<CharacterEditor>(selection);
    shown(characters);
    auto *about = new CreatedForm<AboutBox>(characters);
    shown(about);
    gone(about);
    gone(characters);
    auto *mecha = new CreatedForm<MechaEditor>(selection);
    shown(mecha);
    gone(mecha);
    gone(selection);
    for (const ShownMessage &message : MessageHook::Shown())
        Report(QStringLiteral("message %1 %2").arg(int(message.kind)).arg(message.text));
    return 0;
}

struct Placed {
    QRect rect;
    bool centred = false;
};

// What a child's CycleWindows reported: where each window stood, which
// closed, and the messages shown.
struct Cycled {
    QMap<QString, Placed> placed;
    QStringList closed;
    QStringList messages;
};

Cycled ReadCycle(const QStringList &report)
{
    Cycled cycled;
    for (const QString &line : report) {
        const QStringList words = line.split(u' ');
        if (words.value(0) == QStringLiteral("shown") && words.size() == 7)
            cycled.placed.insert(words[1], {QRect(words[2].toInt(), words[3].toInt(), words[4].toInt(),
                                                  words[5].toInt()),
                                            words[6] == QStringLiteral("centred")});
        else if (words.value(0) == QStringLiteral("closed")
                 && words.value(2) == QStringLiteral("closed"))
            cycled.closed << words[1];
        else if (words.value(0) == QStringLiteral("message"))
            cycled.messages << line.section(u' ', 1);
    }
    return cycled;
}

QByteArray Dword(qint32 value)
{
    return QByteArray::number(quint32(value), 16).rightJustified(8, '0');
}

// One window's key as a store writes it.
QByteArray PlacementKey(const QString &unit, const QRect &r)
{
    return "[" + (kKeyRoot + unit).toUtf8() + "]\n"
           + Placement(Dword(r.top()), Dword(r.left()), Dword(r.width()), Dword(r.height())) + "\n\n";
}

// A hive holding the other windows' placements, optionally an empty key of
// the selection window's, and another program's key whose text value fills
// the hive up to room bytes short of the largest hive there may be.
QByteArray FullHive(const QMap<QString, QRect> &others, bool unit1Key, qint64 room)
{
    QByteArray head = "Windows Registry Editor Version 5.00\n\n";
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        head += PlacementKey(kKeys[it.key()], it.value());
    if (unit1Key)
        head += "[" + (kKeyRoot + kKeys[QStringLiteral("Form1")]).toUtf8() + "]\n\n";
    head += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"Blob\"=\"";
    const QByteArray tail = "\"\n\n";
    return head + QByteArray(RegistryHive::kMaxFileSize - room - head.size() - tail.size(), 'x') + tail;
}

// The folders of one child: a configuration folder and a runtime folder.
struct ChildFolders {
    QTemporaryDir root;
    QString config;
    QString runtime;
    QString hivePath;

    ChildFolders()
    {
        config = root.filePath(QStringLiteral("config"));
        runtime = root.filePath(QStringLiteral("runtime"));
        hivePath = config + QStringLiteral("/korvane/HKEY_LOCAL_MACHINE.reg");
        QDir().mkpath(config + QStringLiteral("/korvane"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};
} // namespace
Q_DECLARE_METATYPE(Setting)

class TestHiveFaults : public QObject {
    Q_OBJECT
private slots:
    void windowsOpenAndClose_data()
    {
        QTest::addColumn<Setting>("setting");
        QTest::addColumn<QByteArray>("hive"); // what the hive holds first; null: no file
        QTest::addColumn<bool>("checkForm1"); // whether the selection window's placement is foreseeable
        QTest::addColumn<QRect>("form1");     // its rectangle, with a null position when centred

        const QRect designed(0, 0, 162, 201);
        QTest::newRow("no hive") << Setting::Writable << QByteArray() << true << designed;
        QTest::newRow("empty hive") << Setting::Writable << QByteArray("") << true << designed;
        QTest::newRow("random bytes") << Setting::Writable << Pattern(64 * 1024, 31) << true << designed;
        QTest::newRow("NUL bytes") << Setting::Writable << QByteArray(4096, '\0') << true << designed;
        QTest::newRow("a header, then garbage")
            << Setting::Writable
            << Hive(
                   "\"Top\"=dword:zz\n\"Left\"=\x01\x02\n[[[\n\"Width\"=hex:0g\n\xff\xfe\xc3(\n@=\n\"\"\"=dword:1")
            << true << designed;
        QTest::newRow("one line of a MiB")
            << Setting::Writable << Hive("\"Top\"=dword:" + QByteArray(1024 * 1024, '1')) << true
            << designed;
        QTest::newRow("over the hive size limit")
            << Setting::Writable << QByteArray(RegistryHive::kMaxFileSize + 1, 'x') << true << designed;
        QTest::newRow("Top of 2^32")
            << Setting::Writable << Hive(Placement("100000000", "00000014", "0000012c", "00000190"))
            << true << designed;
        // Top, Left and Width are applied, the window is still centred.
        QTest::newRow("Height of 2^32")
            << Setting::Writable << Hive(Placement("0000000a", "00000014", "0000012c", "100000000"))
            << true << QRect(0, 0, 300, 201);
        QTest::newRow("a whole placement")
            << Setting::Writable << Hive(Placement("0000000a", "00000014", "0000012c", "00000190"))
            << true << QRect(20, 10, 300, 400);
        QTest::newRow("the largest numbers")
            << Setting::Writable << Hive(Placement("7fffffff", "7fffffff", "7fffffff", "7fffffff"))
            << false << QRect();
        QTest::newRow("the smallest numbers")
            << Setting::Writable << Hive(Placement("80000000", "80000000", "80000000", "80000000"))
            << false << QRect();
        QTest::newRow("negative sizes")
            << Setting::Writable << Hive(Placement("00000000", "00000000", "ffffffff", "fffffff0"))
            << false << QRect();
        QTest::newRow("the hive is a folder")
            << Setting::HiveIsFolder << QByteArray() << true << designed;
        QTest::newRow("a read-only folder, no hive")
            << Setting::ReadOnlyFolder << QByteArray() << true << designed;
        QTest::newRow("a read-only folder with a placement")
            << Setting::ReadOnlyFolder << Hive(Placement("0000000a", "00000014", "0000012c", "00000190"))
            << true << QRect(20, 10, 300, 400);
    }
    void windowsOpenAndClose()
    {
        QFETCH(Setting, setting);
        QFETCH(QByteArray, hive);
        QFETCH(bool, checkForm1);
        QFETCH(QRect, form1);

        QTemporaryDir root;
        QVERIFY(OpenToOthers(root.path()));
        const QString config = root.filePath(QStringLiteral("config"));
        const QString runtime = root.filePath(QStringLiteral("runtime"));
        const QString folder = config + QStringLiteral("/korvane");
        const QString hivePath = folder + QStringLiteral("/HKEY_LOCAL_MACHINE.reg");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (!hive.isNull())
            QVERIFY(WriteWholeFile(hivePath, hive));
        if (setting == Setting::HiveIsFolder)
            QVERIFY(QDir().mkpath(hivePath + QStringLiteral("/inside")));
        if (setting == Setting::ReadOnlyFolder) {
            // The folders stay root's; only the runtime folder is the user's own.
            QCOMPARE(::chown(QFile::encodeName(runtime).constData(), kNobody, kNobody), 0);
        }

        const ChildOutcome child = RunForked([&] {
            ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config).constData(), 1);
            ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
            if (setting == Setting::ReadOnlyFolder && !DropToNobody()) {
                Report(QStringLiteral("cannot become nobody"));
                return 1;
            }
            return CycleWindows();
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));

        // Every window opened and closed.
        const Cycled cycled = ReadCycle(child.report);
        const QMap<QString, Placed> &placed = cycled.placed;
        const QStringList &closed = cycled.closed;
        const QStringList &messages = cycled.messages;
        for (const QString &window : kWindows) {
            QVERIFY2(placed.contains(window), qPrintable(window + QStringLiteral(" did not open")));
            QVERIFY2(closed.contains(window), qPrintable(window + QStringLiteral(" did not close")));
        }

        if (checkForm1) {
            const Placed &selection = placed[QStringLiteral("Form1")];
            QCOMPARE(selection.rect.size(), form1.size());
            if (form1.topLeft().isNull())
                QVERIFY2(selection.centred, "the selection window is not centred");
            else
                QCOMPARE(selection.rect.topLeft(), form1.topLeft());
        }

        if (setting != Setting::Writable) {
            // One report a window, and nothing else.
            const QString report = QString::number(int(ShownMessage::ErrorReport)) + u' ' + kSetFailed;
            QCOMPARE(messages, QStringList(kWindows.size(), report));
            if (setting == Setting::HiveIsFolder)
                QVERIFY(QFileInfo(hivePath + QStringLiteral("/inside")).isDir());
            else
                QCOMPARE(ReadWholeFile(hivePath), hive);
            return;
        }

        // The hive is sound again and holds where each window closed.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        const RegistryHive stored = RegistryHive::Parse(ReadWholeFile(hivePath));
        QVERIFY(stored.Parsed());
        for (const QString &window : kWindows) {
            const QRect r = placed[window].rect;
            const QList<QPair<QString, int>> values{{QStringLiteral("Top"), r.top()},
                                                    {QStringLiteral("Left"), r.left()},
                                                    {QStringLiteral("Width"), r.width()},
                                                    {QStringLiteral("Height"), r.height()}};
            for (const auto &[name, number] : values) {
                const auto value = stored.Find(kKeyRoot + kKeys[window], name);
                QVERIFY2(value && value->kind == RegistryHive::Kind::Dword,
                         qPrintable(QStringLiteral("%1 has no dword %2").arg(kKeys[window], name)));
                QCOMPARE(qint32(value->dword), number);
            }
        }
    }

    // A hive close to its size limit, with the other windows' placements and
    // another program's key: the selection window's store would take it past
    // the limit. It fails with the registry's failure of "Top" once, and
    // nothing is dropped: the file stays byte for byte as it was.
    void storePastTheSizeLimit_data()
    {
        QTest::addColumn<bool>("unit1Key"); // the selection window's key is there, empty
        QTest::addColumn<qint64>("room");   // bytes left below the limit

        // The key alone takes 50 bytes, its four values 90.
        QTest::newRow("no room for the key") << false << qint64(49);
        QTest::newRow("the key there, no room for its values") << true << qint64(89);
    }
    void storePastTheSizeLimit()
    {
        QFETCH(bool, unit1Key);
        QFETCH(qint64, room);

        // Where the other windows stand and stay: each stores the same bytes again.
        const QMap<QString, QRect> others{{QStringLiteral("Form2"), QRect(20, 10, 340, 502)},
                                          {QStringLiteral("Form3"), QRect(40, 30, 329, 500)},
                                          {QStringLiteral("frmAboutMan"), QRect(60, 50, 348, 306)}};
        const QByteArray hive = FullHive(others, unit1Key, room);
        QCOMPARE(hive.size(), RegistryHive::kMaxFileSize - room);
        ChildFolders folders;
        QVERIFY(WriteWholeFile(folders.hivePath, hive));

        const ChildOutcome child = RunForked([&] {
            ::setenv("XDG_CONFIG_HOME", QFile::encodeName(folders.config).constData(), 1);
            ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(folders.runtime).constData(), 1);
            return CycleWindows();
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        const Cycled cycled = ReadCycle(child.report);
        for (const QString &window : kWindows) {
            QVERIFY2(cycled.placed.contains(window),
                     qPrintable(window + QStringLiteral(" did not open")));
            QVERIFY2(cycled.closed.contains(window),
                     qPrintable(window + QStringLiteral(" did not close")));
        }
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            QCOMPARE(cycled.placed[it.key()].rect, it.value());

        // Only the selection window's store was refused, and reported once.
        const QString report = QString::number(int(ShownMessage::ErrorReport)) + u' ' + kSetFailed;
        QCOMPARE(cycled.messages, QStringList{report});
        QCOMPARE(ReadWholeFile(folders.hivePath), hive);
        QCOMPARE(QDir(QFileInfo(folders.hivePath).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.reg")});
    }
};

QTEST_APPLESS_MAIN(TestHiveFaults)
#include "HiveFaultsTest.moc"
