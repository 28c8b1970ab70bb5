// Earlier versions in the editor window: the status bar's menu entry, the
// list of a save's kept versions, and a picked version as unwritten edits.
#include "EditorDriver.h"
#include "HistoryContents.h"
#include "MenuAnswer.h"
#include "ModalPoller.h"

#include "editor/VersionList.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"
#include "save/VersionKeeper.h"
#include "widgets/FontSubstitutions.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// The texts the window shows, compared as whole strings. A change of wording in the program has to
// be made here as well.
const QString kOpenEarlier = QStringLiteral("以前の版を開く…");
const QString kDiscard = QStringLiteral("書き込んでいない変更があります。破棄してよろしいですか？");
const QString kWritten = QStringLiteral("データを書き換えました。");

// Answers the next version list the window opens through the list's test
// seam: records its rows, then picks the version of the given name (empty:
// cancels).
class ListAnswer {
public:
    // The pick is queued before the window asks for it, so a test creates its ListAnswer ahead of
    // the click, key or call that opens the list.
    explicit ListAnswer(const QString &pick)
    {
        VersionList::Hook::Install();
        VersionList::Hook::QueuePick(pick);
    }
    // Removes the hook with the object, so that a later test such as realListByKeyboard gets the
    // real list again.
    ~ListAnswer() { VersionList::Hook::Remove(); }
    ListAnswer(const ListAnswer &) = delete;
    ListAnswer &operator=(const ListAnswer &) = delete;

    // True once the window has offered a list, whether a version was picked or the list was
    // cancelled.
    bool Seen() const { return !VersionList::Hook::Offers().isEmpty(); }
    // value(0) gives an empty title when no list was offered, so a test fails on the comparison
    // and not on an index out of range.
    QString Title() const { return VersionList::Hook::Offers().value(0).title; }
    // time, size, differences
    QList<QStringList> Rows() const
    {
        QList<QStringList> texts;
        // Only the first offer is read. The name and the damaged mark of a row are left out, so
        // tests that need those look at the rows themselves.
        for (const VersionListRow &row : VersionList::Hook::Offers().value(0).rows)
            texts.append({row.time, row.size, row.differences});
        return texts;
    }
};

// Runs keys on the real list once it is the active modal window, from a
// timer that lives for the whole test; records what the list held then.
class ListKeys : public QObject {
public:
    // Polling starts at once, so the object is created before the list is. VersionList::Pick
    // blocks until the list closes, and the timer is what still gets to act meanwhile.
    explicit ListKeys(QList<int> keys)
        : keys_(std::move(keys)), poller_([this](QWidget *modal) { answer(modal); }, 5)
    {
        poller_.Start();
    }

    // The results are copied out while the list is open and read by the test after it has closed.
    bool seen = false;
    QString selectedFirst; // the version selected as it opened
    bool tableFocused = false;
    bool openable = false;

private:
    void answer(QWidget *modal)
    {
        auto *list = qobject_cast<VersionList *>(modal);
        // Any other modal window, or a list not yet visible, is passed over and the poller keeps
        // looking.
        if (list == nullptr || !list->isVisible())
            return;
        // Stopped first, so that the keys are sent once even if the timer would fire again while
        // they are handled.
        poller_.Stop();
        seen = true;
        // Recorded before the first key, because the arrows move the selection.
        selectedFirst = list->Chosen();
        tableFocused = list->focusWidget() == list->Table();
        openable = list->OpenButton()->isEnabled();
        // The focus widget is asked for again before each key, so a key goes where the one before
        // it has left the focus.
        for (const int key : keys_)
            QTest::keyClick(list->focusWidget(), Qt::Key(key));
        // Keys that neither opened nor closed it: it is closed here.
        if (list->isVisible())
            list->reject();
    }

    QList<int> keys_;
    // Declared last and so destroyed first: its callback uses the other members.
    ModalPoller poller_;
};

// A version kept under a name of the test's choosing.
QString KeepAs(const SaveHistory &history, const QString &name, const QByteArray &bytes)
{
    // Written straight into the history's folder, which has to exist already; the test calls
    // MakeEmptyHistory first. The name matters because the list takes a version's time from it.
    const QString path = history.Folder() + QLatin1Char('/') + name;
    WriteWholeFile(path, bytes);
    // As the program keeps them: a version others may read is not listed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return name;
}

// Makes the history's folder (Keep does) and leaves it without versions.
void MakeEmptyHistory(SaveHistory &history, const QByteArray &bytes)
{
    QVERIFY(KeepVersion(history, bytes));
    for (const SaveVersion &version : history.Versions())
        QVERIFY(QFile::remove(version.path));
    // Listed again through the same object, which shows that the removed files are no longer
    // offered.
    QVERIFY(history.Versions().isEmpty());
}

} // namespace

// Most tests keep versions of a fixture save, open the list through the window, and then compare
// the image, the marked tabs and the messages shown. ListAnswer stands in for the list wherever
// the window opens it; only realListByKeyboard runs the list's own modal loop.
class TestEarlierVersions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        // Local time nine hours ahead of UTC, with no time zone data needed.
        qputenv("TZ", "JST-9");
    }

    void init()
    {
        // Qt Test calls init before each row, so no row finds versions kept by the one before.
        // Replacing the pointer also deletes the previous folder.
        data_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
    }

    void differencesAreToldBySlot_data()
    {
        QTest::addColumn<QList<int>>("changed"); // positions
        QTest::addColumn<QString>("told");
        QTest::newRow("none") << QList<int>{} << "違いなし";
        // Slot 0 is told by name and the others by full-width number. Slot 0 is changed in two
        // places, the second listed after slot 3, yet it is told once and first. Position 21 of
        // mecha 5 is the second byte of the two-byte field at 20 and still counts as that field.
        QTest::newRow("characters and mecha") << QList<int>{CharacterBase(0), CharacterBase(3) + 1,
                                                            CharacterBase(0) + 2, MechaBase(5) + 21}
                                              << "人物 主人公・３ / 機体 ５";
        // Given as 31 then 10 and told in rising order, so the text follows the slots and not the
        // order of the changes.
        QTest::newRow("mecha only") << QList<int>{MechaBase(31), MechaBase(10) + 22}
                                    << "機体 １０・３１";
        // A character's fields lie at offsets 0 to 2 of its record, so offset 3 belongs to no
        // field and joins positions 0 and 5 in the count of three.
        QTest::newRow("other bytes") << QList<int>{0, 5, CharacterBase(1) + 3} << "その他 3 バイト";
        QTest::newRow("a slot and other bytes")
            << QList<int>{CharacterBase(12), 7} << "人物 １２ / その他 1 バイト";
    }
    void differencesAreToldBySlot()
    {
        QFETCH(QList<int>, changed);
        QFETCH(QString, told);
        const QByteArray before = ValidImage();
        QByteArray after = before;
        // Exclusive or with a value other than zero changes the byte whatever the fixture holds
        // there.
        for (int position : changed)
            after[position] = char(after[position] ^ 0x11);
        QCOMPARE(DescribeDifferences(SaveLayout::CompareSaves(before, after)), told);
    }

    // A version whose content no longer matches its record is marked in the
    // list and cannot be picked; the others are listed as ever.
    void aDamagedVersionIsMarked()
    {
        SaveFixture save(ValidImage());
        SaveHistory history(save.path);
        QByteArray older = save.original;
        PutByte(older, CharacterBase(0), 1);
        // The older bytes are kept first. Versions() then gives them first, while the rows of the
        // list run the other way, newest on top.
        for (const QByteArray &bytes : {older, save.original}) {
            // Kept through a keeper and not by KeepAs, so that there is a record for the changed
            // byte to contradict. Each keeper is finished and destroyed before the next one
            // starts.
            const std::unique_ptr<VersionKeeper> keeper = history.StartKeeping(bytes.size());
            QVERIFY(keeper && keeper->Add(bytes.constData(), bytes.size()) && keeper->Finish());
        }
        const QList<SaveVersion> versions = history.Versions();
        QCOMPARE(versions.size(), 2);
        {
            // One byte of the older version changed on the disk.
            QFile file(versions.first().path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(CharacterBase(0)));
            // The byte was set to 1 above, so 5 is a change for certain. The size stays the same,
            // and only the content can give the damage away.
            QCOMPARE(file.write("\x05", 1), qint64(1));
        }
        // The second argument supplies the bytes to compare with. Here they equal the newer
        // version, which is why row 0 has no differences.
        const QList<VersionListRow> rows =
            VersionListRows(HistoryListing::Of(history, [&] { return std::optional(save.original); }));
        QCOMPARE(rows.size(), 2);
        QVERIFY(!rows.at(0).damaged);
        QCOMPARE(rows.at(0).differences, QStringLiteral("違いなし"));
        QVERIFY(rows.at(1).damaged);
        QCOMPARE(rows.at(1).differences, QStringLiteral("壊れています（保存したときの内容と違います）"));
        VersionList list(nullptr, save.path, rows);
        // The damaged version is first in versions but second in the rows, hence item 1.
        QTreeWidgetItem *damaged = list.Table()->topLevelItem(1);
        QVERIFY(!(damaged->flags() & Qt::ItemIsSelectable));
        QVERIFY(!history.Read(versions.first().name));
    }

    // A version kept by another process (the real korvane-cli) and changed
    // since by one byte, its modification time put back, is greyed in this
    // process's list and is not opened.
    void aVersionDamagedAfterAnotherProcessKeptItIsGreyed()
    {
        SaveFixture save(ValidImage());
        // The child process inherits the environment, including the XDG_DATA_HOME set in init, so
        // both processes use the same history folder.
        QProcess cli;
        // Setting a level writes the save, and the file as it was before that write is what ends
        // up as the single version.
        cli.start(QStringLiteral(KORVANE_CLI),
                  {QStringLiteral("set"), save.path, QStringLiteral("character"), QStringLiteral("5"),
                   QStringLiteral("level=42"), QStringLiteral("--quiet")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        SaveHistory history(save.path);
        const QList<SaveVersion> versions = history.Versions();
        QCOMPARE(versions.size(), 1);
        const QString version = versions.first().path;
        // Read before the change, to be put back afterwards. With size and time both as they were,
        // only the content still tells that the version was altered.
        const QDateTime modified = QFileInfo(version).fileTime(QFileDevice::FileModificationTime);
        {
            QFile file(version);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(CharacterBase(0)));
            // The version holds the save as it was before the command ran, so a bit flipped in the
            // original's byte is sure to differ from it.
            const char changed = char(save.original.at(CharacterBase(0)) ^ 0x04);
            QCOMPARE(file.write(&changed, 1), qint64(1));
            // The byte has to reach the file before the time is set; a buffered write arriving
            // later would move the modification time again.
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        const QList<VersionListRow> rows =
            VersionListRows(HistoryListing::Of(history, [&] { return std::optional(save.OnDisk()); }));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().damaged);
        VersionList list(nullptr, save.path, rows);
        const QTreeWidgetItem *item = list.Table()->topLevelItem(0);
        // Both flags are checked: without the first the row is greyed, without the second the
        // arrow keys cannot land on it.
        QVERIFY(!(item->flags() & Qt::ItemIsEnabled));
        QVERIFY(!(item->flags() & Qt::ItemIsSelectable));
        QVERIFY(!history.Read(versions.first().name));
    }

    void menuEntryNeedsALoadedSaveWithVersions_data()
    {
        QTest::addColumn<int>("loads"); // 0 none, 1 success, 2 success then a failure
        QTest::addColumn<bool>("versions");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing loaded") << 0 << true << false;
        QTest::newRow("loaded, no versions") << 1 << false << false;
        QTest::newRow("loaded, versions") << 1 << true << true;
        // The first save still has its version, but the failed load leaves the entry off.
        QTest::newRow("a failed load after") << 2 << true << false;
    }
    void menuEntryNeedsALoadedSaveWithVersions()
    {
        QFETCH(int, loads);
        QFETCH(bool, versions);
        QFETCH(bool, enabled);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        SaveHistory history(save.path);
        // Both branches leave a history folder behind, so the row without versions tests an empty
        // folder and not an absent one.
        if (versions)
            QVERIFY(KeepVersion(history, FillerImage()));
        else
            MakeEmptyHistory(history, FillerImage());
        EditorDriver editor(false);
        if (loads >= 1)
            editor.Load(save.path);
        // save9.fts is a name this test never writes, so the second load has nothing to read.
        if (loads >= 2)
            editor.Load(save.dir.filePath(QStringLiteral("save9.fts")));
        QMenu *menu = editor.Form().StatusBarMenu();
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), kOpenEarlier);
        QCOMPARE(menu->actions()[0]->isEnabled(), enabled);
    }

    void rightClickOnTheFileNameOpensTheList_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("entry chosen") << true;
        QTest::newRow("menu dismissed") << false;
    }
    void rightClickOnTheFileNameOpensTheList()
    {
        QFETCH(bool, choose);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        SaveHistory history(save.path);
        QByteArray earlier = ValidImage();
        // Only slot 2 differs from the loaded save, so tab 2 is the one to be marked and the boxes
        // of slot 0 must keep their value.
        PutByte(earlier, CharacterBase(2), 61);
        QVERIFY(KeepVersion(history, earlier));
        const QString name = history.Versions().value(0).name;
        EditorDriver editor(false);
        editor.Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.Form()));
        editor.Load(save.path);

        QStringList entries;
        bool entryEnabled = false;
        // Runs while the menu is open: it records the entries first and then chooses or dismisses,
        // because either key closes the menu.
        const MenuAnswer menuAnswer([&](QMenu *menu) {
            for (QAction *action : menu->actions())
                entries.append(action->text());
            entryEnabled = menu->actions().value(0) != nullptr && menu->actions()[0]->isEnabled();
            if (choose) {
                // Return triggers the active entry, so the entry is made active first.
                menu->setActiveAction(menu->actions()[0]);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        // Set up before the click, since choosing the entry leads straight to the list.
        ListAnswer list(name);

        auto *panel = editor.Form().findChild<QLabel *>(QStringLiteral("StatusPanel0"));
        QVERIFY(panel != nullptr);
        const QPoint at(20, panel->height() / 2);
        // The event carries the same point twice, in the panel's coordinates and in those of the
        // screen.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, panel->mapToGlobal(at));
        QApplication::sendEvent(panel, &click);
        QTRY_VERIFY(!entries.isEmpty());
        QCOMPARE(entries, QStringList{kOpenEarlier});
        QVERIFY(entryEnabled);
        QCOMPARE(list.Seen(), choose);
        // A dismissed menu must leave the loaded bytes alone; a chosen entry replaces the whole
        // image with the picked version.
        QCOMPARE(editor.Form().Image().Bytes(), choose ? earlier : save.original);
        QCOMPARE(editor.boxes[0]->text(), QString::number(quint8(save.original[CharacterBase(0)])));
        QCOMPARE(editor.MarkedTabs(), choose ? QList<int>{2} : QList<int>{});
    }

    void listTellsTimeSizeAndDifferencesFromTheFileNow()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        SaveHistory history(save.path);
        // KeepAs needs the folder, and the expected rows need it free of other versions.
        MakeEmptyHistory(history, save.original);
        QByteArray older = save.original;
        PutByte(older, CharacterBase(0), 1);
        PutByte(older, CharacterBase(3) + 2, 2);
        // The field is two bytes wide. However many of them change, it is one field, and the list
        // tells only mecha 5.
        PutWord(older, MechaBase(5) + 20, 900);
        // The name holds the time in UTC and the list shows local time, nine hours ahead: 03:04:05
        // becomes 12:04:05. For the third version the shift also crosses into the new year, from
        // 2025-12-31 23:59:59 to 2026/01/01 08:59:59.
        KeepAs(history, QStringLiteral("20240102T030405.678Z.fts"), older);
        // The same time with a suffix counts as the newer of the two and is listed above the
        // other. Its four added bytes make 28,676 and are told as four other bytes.
        KeepAs(history, QStringLiteral("20240102T030405.678Z-2.fts"),
               save.original + QByteArray(4, '\0'));
        KeepAs(history, QStringLiteral("20251231T235959.000Z.fts"), save.original);

        EditorDriver editor(true);
        editor.ShowAndLoad(save.path);
        // Another program changes slot 7 after the load: the list compares
        // with the file as it is now.
        QByteArray now = save.original;
        // None of the versions has this value, so slot 7 turns up in every row, even in the one
        // equal to the save as it was loaded.
        PutByte(now, CharacterBase(7), 99);
        WriteWholeFile(save.path, now);

        // An empty name cancels the list, so the test sees the rows without opening any version.
        ListAnswer list{QString()};
        editor.Form().OpenEarlierVersion();
        QVERIFY(list.Seen());
        QCOMPARE(list.Title(), QStringLiteral("以前の版を開く"));
        const QList<QStringList> expected{
            {"2026/01/01 08:59:59", "28,672 バイト", "人物 ７"},
            {"2024/01/02 12:04:05", "28,676 バイト", "人物 ７ / その他 4 バイト"},
            {"2024/01/02 12:04:05", "28,672 バイト", "人物 主人公・３・７ / 機体 ５"},
        };
        QCOMPARE(list.Rows(), expected);
        // Cancelled: nothing changed.
        QCOMPARE(editor.Form().Image().Bytes(), save.original);
        QVERIFY(!editor.Form().HasUnwrittenEdits());
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    void pickedVersionIsAnUnwrittenEdit_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::newRow("characters") << false;
        QTest::newRow("mecha") << true;
    }
    void pickedVersionIsAnUnwrittenEdit()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        QByteArray earlier = save.original;
        const auto base = mecha ? MechaBase : CharacterBase;
        const int field = mecha ? 22 : 1; // mobility, Exp
        PutByte(earlier, base(4) + field, 17);
        PutByte(earlier, base(20) + field, 18);
        // Belongs to no slot, so it is counted under other bytes and marks no tab, but it must
        // still come over with the version and be written.
        PutByte(earlier, 3, 0x5A); // a byte outside every field
        SaveHistory history(save.path);
        QVERIFY(KeepVersion(history, earlier));
        const QString name = history.Versions().value(0).name;

        EditorDriver editor(mecha);
        editor.ShowAndLoad(save.path);
        // Picked before the version is opened, to show that opening one keeps the current tab.
        editor.Pick(4);
        // Changing the tab alone is not an edit. If it were, the window would ask about
        // discarding, and the check for no messages below would fail.
        QVERIFY(!editor.Form().HasUnwrittenEdits());
        ListAnswer list(name);
        editor.Form().OpenEarlierVersion();
        QVERIFY(list.Seen());
        QCOMPARE(list.Rows().size(), 1);
        // Column 2 of a row holds the differences, after time and size.
        QCOMPARE(list.Rows()[0][2], mecha ? QStringLiteral("機体 ４・２０ / その他 1 バイト")
                                          : QStringLiteral("人物 ４・２０ / その他 1 バイト"));

        QCOMPARE(editor.Form().Image().Bytes(), earlier);
        QCOMPARE(editor.Form().ShownTab(), 4);
        QLineEdit *box = editor.boxes[mecha ? 2 : 1];
        QCOMPARE(box->text(), QStringLiteral("17"));
        // The box is coloured because the file on the disk still has the old value: a picked
        // version is treated like typed edits until it is written.
        QCOMPARE(box->palette().color(QPalette::Base), EditorFrame::ChangedColor());
        QCOMPARE(editor.MarkedTabs(), (QList<int>{4, 20}));
        QVERIFY(editor.Form().HasUnwrittenEdits());
        QVERIFY(MessageHook::Shown().isEmpty());

        // Written through the same path as any edit: the file it replaces is kept too.
        editor.Write();
        QCOMPARE(MessageHook::Shown().value(0).text, kWritten);
        QCOMPARE(save.OnDisk(), earlier);
        // The newest version comes last in Versions(). It holds the bytes that were on the disk
        // before this write, so picking an earlier version and writing it can be undone in the
        // same way.
        QCOMPARE(history.Read(history.Versions().last().name), std::optional<QByteArray>(save.original));
        QVERIFY(editor.MarkedTabs().isEmpty());
        QVERIFY(!editor.Form().HasUnwrittenEdits());
    }

    void pickingOverEditsAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MessageAnswer::Yes);
        QTest::newRow("no") << int(MessageAnswer::No);
    }
    void pickingOverEditsAsksFirst()
    {
        QFETCH(int, answer);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        QByteArray earlier = save.original;
        PutByte(earlier, CharacterBase(0) + 2, 3);
        SaveHistory history(save.path);
        QVERIFY(KeepVersion(history, earlier));
        EditorDriver editor(false);
        editor.ShowAndLoad(save.path);
        // An edit typed into a box is enough to make the window ask; nothing has been written yet.
        editor.boxes[0]->setText(QStringLiteral("8"));
        // Queued ahead, because the question comes up inside OpenEarlierVersion, which returns
        // only after it is answered.
        MessageHook::QueueAnswer(answer);
        ListAnswer list(history.Versions().value(0).name);
        editor.Form().OpenEarlierVersion();
        // The list is seen for both answers, so a refusal does not keep it from opening; it only
        // keeps the picked version out.
        QVERIFY(list.Seen());
        QCOMPARE(MessageHook::Shown().size(), 1);
        QCOMPARE(MessageHook::Shown()[0].text, kDiscard);
        QCOMPARE(MessageHook::Shown()[0].flags, 0x124u);
        if (answer == MessageAnswer::Yes) {
            QCOMPARE(editor.Form().Image().Bytes(), earlier);
            // The typed 8 has to give way to the version's own value, while box 2 shows the 3 put
            // into the version above.
            QCOMPARE(editor.boxes[0]->text(), QString::number(quint8(earlier[CharacterBase(0)])));
            QCOMPARE(editor.boxes[2]->text(), QStringLiteral("3"));
        } else {
            // The image never held the typed 8, which lives in the box alone until a write. After
            // a refusal both stay as they were.
            QCOMPARE(editor.Form().Image().Bytes(), save.original);
            QCOMPARE(editor.boxes[0]->text(), QStringLiteral("8"));
        }
    }

    // Shift+F10 and the menu key open the window's menu wherever the focus
    // is outside the boxes; in a box they open its own edit menu.
    void keyboardOpensTheMenu_data()
    {
        QTest::addColumn<QString>("focus"); // "button", "tabs", "type list", "box"
        QTest::addColumn<bool>("menuKey");  // else Shift+F10
        QTest::addColumn<bool>("windowMenu");
        // Four places for the focus and two keys give eight rows. addRow formats the name, so that
        // a failure tells the key as well as the place.
        for (const bool menuKey : {false, true}) {
            const char *key = menuKey ? "menu key" : "Shift+F10";
            QTest::addRow("%s on a button", key) << "button" << menuKey << true;
            QTest::addRow("%s on the tabs", key) << "tabs" << menuKey << true;
            QTest::addRow("%s on the type list", key) << "type list" << menuKey << true;
            QTest::addRow("%s in a box", key) << "box" << menuKey << false;
        }
    }
    void keyboardOpensTheMenu()
    {
        QFETCH(QString, focus);
        QFETCH(bool, menuKey);
        QFETCH(bool, windowMenu);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        SaveHistory history(save.path);
        QVERIFY(KeepVersion(history, FillerImage()));
        const QString name = history.Versions().value(0).name;
        // Only the mecha editor has a type list; the other places are tested in the character
        // editor.
        const bool mecha = focus == QStringLiteral("type list");
        EditorDriver editor(mecha);
        QVERIFY(editor.ShowActive());
        editor.Load(save.path);
        // The casts give the branches one common type, which the conditional operator needs for
        // pointers to different widgets.
        QWidget *target = focus == QStringLiteral("button") ? static_cast<QWidget *>(editor.buttons[3])
                          : focus == QStringLiteral("tabs") ? static_cast<QWidget *>(editor.tabs)
                          : mecha                           ? static_cast<QWidget *>(editor.type)
                                                            : static_cast<QWidget *>(editor.boxes[1]);
        target->setFocus(Qt::TabFocusReason);
        // Focus arrives only with an active window, so it is waited for; a key sent earlier would
        // test the wrong widget.
        QTRY_VERIFY(target->hasFocus());

        QStringList entries;
        bool listOpened = false;
        const MenuAnswer menuAnswer([&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                // Separators have no text to compare and are skipped here and in the box's own
                // menu below, so the two lists line up.
                if (!action->isSeparator())
                    entries.append(action->text());
            }
            if (windowMenu) {
                menu->setActiveAction(menu->actions()[0]);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                // The box's menu is closed without choosing, since any of its entries would act on
                // the box.
                menu->close();
            }
        });
        // The list is cancelled if it opens; this test asks only whether it did.
        ListAnswer list{QString()};
        if (menuKey) {
            // What the window system sends for the menu key.
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                      target->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(target, &request);
        } else {
            QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
        }
        QTRY_VERIFY(!entries.isEmpty());
        listOpened = list.Seen();
        if (windowMenu) {
            QCOMPARE(entries, QStringList{kOpenEarlier});
            QVERIFY(listOpened);
        } else {
            // The box's own menu: cut, copy, paste …
            const std::unique_ptr<QMenu> own(editor.boxes[1]->createStandardContextMenu());
            QStringList ownEntries;
            for (QAction *action : own->actions()) {
                if (!action->isSeparator())
                    ownEntries.append(action->text());
            }
            QCOMPARE(entries, ownEntries);
            QVERIFY(!entries.contains(kOpenEarlier));
            QVERIFY(!listOpened);
        }
    }

    // The entry's shortcut, shown in the menu, opens the list from anywhere
    // in the window, a box included.
    void shortcutOpensTheList_data()
    {
        QTest::addColumn<bool>("inBox");
        QTest::newRow("on a button") << false;
        QTest::newRow("in a box") << true;
    }
    void shortcutOpensTheList()
    {
        QFETCH(bool, inBox);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        SaveHistory history(save.path);
        QByteArray earlier = ValidImage();
        // The version differs in slot 4 only. The box of slot 0 would keep its text through the
        // opening, so any change seen there must come from the key itself.
        PutByte(earlier, CharacterBase(4), 44);
        QVERIFY(KeepVersion(history, earlier));
        const QString name = history.Versions().value(0).name;
        EditorDriver editor(false);
        QVERIFY(editor.ShowActive());
        editor.Load(save.path);
        QAction *entry = editor.Form().StatusBarMenu()->actions().value(0);
        QVERIFY(entry != nullptr);
        // Checked against the key itself and then against the frame's own constant, so that
        // neither the menu nor the constant can change alone.
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QCOMPARE(entry->shortcut(), EditorFrame::EarlierVersionsShortcut());
        QWidget *target = inBox ? static_cast<QWidget *>(editor.boxes[0]) : editor.buttons[0];
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        const QString before = editor.boxes[0]->text();
        ListAnswer list(name);
        // Sent to the focused widget and not to the window, because a line edit gets the chance to
        // take a key for itself before a shortcut does.
        QTest::keyClick(target, Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(list.Seen());
        QCOMPARE(editor.Form().Image().Bytes(), earlier);
        QCOMPARE(editor.MarkedTabs(), QList<int>{4});
        // Nothing typed into the box.
        QCOMPARE(editor.boxes[0]->text(), before);
    }

    // Without a kept version the entry stays off, and its shortcut tells
    // the user there is none instead of doing nothing.
    void shortcutWithoutVersionsSaysSo_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("loaded, none kept") << true;
        QTest::newRow("nothing loaded") << false;
    }
    void shortcutWithoutVersionsSaysSo()
    {
        QFETCH(bool, loaded);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(false);
        QVERIFY(editor.ShowActive(loaded ? save.path : QString()));
        QAction *entry = editor.Form().StatusBarMenu()->actions().value(0);
        QVERIFY(entry != nullptr && !entry->isEnabled());
        ListAnswer list{QString()};
        // A disabled QAction does not fire on its shortcut, so the message has to come by another
        // way than the entry.
        QTest::keyClick(editor.buttons[0], Qt::Key_H, Qt::ControlModifier);
        QTRY_COMPARE(MessageHook::Shown().size(), 1);
        const ShownMessage told = MessageHook::Shown().at(0);
        QCOMPARE(told.kind, ShownMessage::Box);
        QCOMPARE(told.text, QStringLiteral("以前の版はまだありません。"));
        QCOMPARE(told.caption, QStringLiteral("KORVANE ～since 2047～"));
        QCOMPARE(told.flags, unsigned(MessageFlag::IconInformation));
        // The message takes the place of the list; an empty list must not be offered besides.
        QVERIFY(!list.Seen());
        // Looked up again after the key, since telling the user must not switch the entry on.
        QVERIFY(!editor.Form().StatusBarMenu()->actions().value(0)->isEnabled());
        // With nothing loaded the image is empty, and the key must not fill it.
        QCOMPARE(editor.Form().Image().Bytes(), loaded ? save.original : QByteArray());
    }

    // The real list by keyboard: it opens on the newest version that can be
    // opened, selected and focused, so Enter opens it at once; the arrows
    // move the selection and Escape closes it.
    void realListByKeyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("newestDamaged");
        QTest::addColumn<QString>("first");  // selected as it opened
        QTest::addColumn<QString>("picked"); // empty: cancelled
        QTest::newRow("Enter at once") << QList<int>{Qt::Key_Return} << false << "c.fts"
                                       << "c.fts";
        QTest::newRow("keypad Enter") << QList<int>{Qt::Key_Enter} << false << "c.fts"
                                      << "c.fts";
        QTest::newRow("Down, Enter") << QList<int>{Qt::Key_Down, Qt::Key_Return} << false << "c.fts"
                                     << "b.fts";
        // From c.fts the keys go to b, to a and back to b, so the last row is reached and left
        // again.
        QTest::newRow("Down, Down, Up, Enter")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << false << "c.fts"
            << "b.fts";
        QTest::newRow("End, Enter") << QList<int>{Qt::Key_End, Qt::Key_Return} << false << "c.fts"
                                    << "a.fts";
        QTest::newRow("Escape") << QList<int>{Qt::Key_Escape} << false << "c.fts"
                                << "";
        QTest::newRow("Down, Escape") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << false << "c.fts"
                                      << "";
        QTest::newRow("a damaged newest is passed over") << QList<int>{Qt::Key_Return} << true << "b.fts"
                                                         << "b.fts";
        // The selection opens on b.fts. Up would lead to c.fts, which is damaged and cannot be
        // selected, so Return still opens b.fts.
        QTest::newRow("Up stays off the damaged newest")
            << QList<int>{Qt::Key_Up, Qt::Key_Return} << true << "b.fts"
            << "b.fts";
    }
    void realListByKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, newestDamaged);
        QFETCH(QString, first);
        QFETCH(QString, picked);
        QList<VersionListRow> rows;
        // Newest first, as the window passes them. The times are equal in all three rows, so the
        // selection can only follow the order given.
        for (const char *name : {"c.fts", "b.fts", "a.fts"})
            rows.append({QString::fromLatin1(name), QStringLiteral("2026/12/20 22:05:01"),
                         QStringLiteral("28,672 バイト"), QStringLiteral("違いなし"), false});
        rows[0].damaged = newestDamaged;
        {
            // Built but never shown: the first choice is already made by the constructor. The
            // block destroys this list before Pick makes the one that gets the keys.
            const VersionList shown(nullptr, QStringLiteral("/games/save1.fts"), rows);
            QCOMPARE(shown.windowTitle(), QStringLiteral("以前の版を開く"));
            QCOMPARE(shown.Chosen(), first);
        }
        // No ListAnswer is created in this test, so Pick shows the real list and this object has
        // to be polling before it does.
        ListKeys answer(keys);
        const std::optional<QString> chosen =
            VersionList::Pick(nullptr, QStringLiteral("/games/save1.fts"), rows);
        QVERIFY(answer.seen);
        QCOMPARE(answer.selectedFirst, first);
        QVERIFY(answer.tableFocused);
        QVERIFY(answer.openable);
        // A cancelled list gives no value, which is turned into the empty string that stands for
        // it in the rows.
        QCOMPARE(chosen.value_or(QString()), picked);
    }

    // A screen reader finds the menu as the status bar panel's child while
    // it is shown, can open it there, and presses its entry.
    void screenReaderFindsAndUsesTheMenu()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        SaveHistory history(save.path);
        QByteArray earlier = ValidImage();
        PutByte(earlier, CharacterBase(6), 66);
        QVERIFY(KeepVersion(history, earlier));
        const QString name = history.Versions().value(0).name;
        EditorDriver editor(false);
        QVERIFY(editor.ShowActive());
        editor.Load(save.path);
        auto *panel = editor.Form().findChild<QLabel *>(QStringLiteral("StatusPanel0"));
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(panel);
        QVERIFY(bar != nullptr);
        // The menu is a child only while it is shown, so at rest the panel has none. The same is
        // checked again at the end.
        QCOMPARE(bar->childCount(), 0);
        QCOMPARE(bar->text(QAccessible::Description), save.path);
        QAccessibleActionInterface *actions = bar->actionInterface();
        QVERIFY(actions != nullptr);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));

        QString menuName;
        QStringList items;
        // Starts at -1, so that a reader that never ran is told apart from a menu that was not
        // found among the children.
        int menuChildren = -1;
        const MenuAnswer reader([&](QMenu *) {
            menuChildren = bar->childCount();
            QAccessibleInterface *menu = bar->child(0);
            if (menu == nullptr)
                return;
            menuName = menu->text(QAccessible::Name);
            QAccessibleInterface *entry = nullptr;
            // Only nodes with the role of a menu item are taken, and the last of them is the one
            // pressed; the comparison of items then proves that there was just one.
            for (int i = 0; i < menu->childCount(); ++i) {
                if (menu->child(i)->role() == QAccessible::MenuItem) {
                    items.append(menu->child(i)->text(QAccessible::Name));
                    entry = menu->child(i);
                }
            }
            // Pressed through the accessibility action and not by a key, as a screen reader does
            // it.
            if (entry != nullptr && entry->actionInterface() != nullptr)
                entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        ListAnswer list(name);
        // As a reader's call arrives: the menu comes from the event loop.
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(list.Seen());
        QCOMPARE(menuChildren, 1);
        // The menu's name ends in three full stops, while the entry's text ends in a single
        // ellipsis character. The two strings are not interchangeable.
        QCOMPARE(menuName, QStringLiteral("以前の版を開く..."));
        QCOMPARE(items, QStringList{kOpenEarlier});
        QCOMPARE(editor.Form().Image().Bytes(), earlier);
        // The menu may leave the tree only after the event loop has run, so its absence is waited
        // for.
        QTRY_COMPARE(bar->childCount(), 0);
    }

private:
    // The data folder of the current row, removed from the disk when init replaces it or the test
    // object goes.
    std::unique_ptr<QTemporaryDir> data_;
};

QTEST_MAIN(TestEarlierVersions)
#include "EarlierVersionsTest.moc"
