// Earlier versions in the editor window: the status bar's menu entry, the
// list of a save's kept versions, and a picked version as unwritten edits.
#include "EditorDriver.h"

#include "editor/VersionList.h"
#include "platform/FontSubstitutions.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

const QString kOpenEarlier = QStringLiteral("以前の版を開く…");
const QString kDiscard = QStringLiteral("書き込んでいない変更があります。破棄してよろしいですか？");
const QString kWritten = QStringLiteral("データを書き換えました。");

// Answers the next version list the window opens: records its rows, then
// picks the row of the given version name (empty: cancels).
class ListAnswer : public QObject {
public:
    explicit ListAnswer(QString pick) : pick_(std::move(pick))
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
        timer_.start();
    }

    bool seen = false;
    QList<QStringList> rows; // time, size, differences
    QString title;

private:
    void answer()
    {
        auto *list = qobject_cast<VersionList *>(QApplication::activeModalWidget());
        if (list == nullptr)
            return;
        timer_.stop();
        seen = true;
        title = list->windowTitle();
        QTreeWidget *table = list->Table();
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = table->topLevelItem(i);
            rows.append({item->text(0), item->text(1), item->text(2)});
        }
        if (pick_.isEmpty()) {
            list->reject();
            return;
        }
        const bool openableBefore = list->OpenButton()->isEnabled();
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            if (table->topLevelItem(i)->data(0, Qt::UserRole).toString() == pick_)
                table->setCurrentItem(table->topLevelItem(i));
        }
        // Nothing picked, nothing to open.
        if (openableBefore || !list->OpenButton()->isEnabled()) {
            list->reject();
            return;
        }
        list->OpenButton()->click();
    }

    QString pick_;
    QTimer timer_;
};

// A version kept under a name of the test's choosing.
QString keepAs(const SaveHistory &history, const QString &name, const QByteArray &bytes)
{
    const QString path = history.Folder() + QLatin1Char('/') + name;
    WriteWholeFile(path, bytes);
    // As the program keeps them: a version others may read is not listed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return name;
}

// Makes the history's folder (Keep does) and leaves it without versions.
void makeEmptyHistory(SaveHistory &history, const QByteArray &bytes)
{
    QVERIFY(history.Keep(bytes));
    for (const SaveVersion &version : history.Versions())
        QVERIFY(QFile::remove(version.path));
    QVERIFY(history.Versions().isEmpty());
}

} // namespace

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
        data_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
    }

    void differencesAreToldBySlot_data()
    {
        QTest::addColumn<QList<int>>("changed"); // positions
        QTest::addColumn<QString>("told");
        QTest::newRow("none") << QList<int>{} << "違いなし";
        QTest::newRow("characters and mecha") << QList<int>{CharacterBase(0), CharacterBase(3) + 1,
                                                            CharacterBase(0) + 2, MechaBase(5) + 21}
                                              << "人物 主人公・３ / 機体 ５";
        QTest::newRow("mecha only") << QList<int>{MechaBase(31), MechaBase(10) + 22}
                                    << "機体 １０・３１";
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
        for (int position : changed)
            after[position] = char(after[position] ^ 0x11);
        QCOMPARE(DescribeDifferences(SaveLayout::CompareSaves(before, after)), told);
    }

    void menuEntryNeedsALoadedSaveWithVersions_data()
    {
        QTest::addColumn<int>("loads"); // 0 none, 1 success, 2 success then a failure
        QTest::addColumn<bool>("versions");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing loaded") << 0 << true << false;
        QTest::newRow("loaded, no versions") << 1 << false << false;
        QTest::newRow("loaded, versions") << 1 << true << true;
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
        if (versions)
            QVERIFY(history.Keep(FillerImage()));
        else
            makeEmptyHistory(history, FillerImage());
        EditorDriver editor(false);
        if (loads >= 1)
            editor.load(save.path);
        if (loads >= 2)
            editor.load(save.dir.filePath(QStringLiteral("save9.fts")));
        QMenu *menu = editor.form().StatusBarMenu();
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
        PutByte(earlier, CharacterBase(2), 61);
        QVERIFY(history.Keep(earlier));
        const QString name = history.Versions().value(0).name;
        EditorDriver editor(false);
        editor.form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.form()));
        editor.load(save.path);

        QStringList entries;
        bool entryEnabled = false;
        QTimer menuAnswer;
        menuAnswer.setInterval(5);
        connect(&menuAnswer, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            menuAnswer.stop();
            for (QAction *action : menu->actions())
                entries.append(action->text());
            entryEnabled = menu->actions().value(0) != nullptr && menu->actions()[0]->isEnabled();
            if (choose) {
                menu->setActiveAction(menu->actions()[0]);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        menuAnswer.start();
        ListAnswer list(name);

        auto *panel = editor.form().findChild<QLabel *>(QStringLiteral("StatusPanel0"));
        QVERIFY(panel != nullptr);
        const QPoint at(20, panel->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, panel->mapToGlobal(at));
        QApplication::sendEvent(panel, &click);
        QTRY_VERIFY(!entries.isEmpty());
        QCOMPARE(entries, QStringList{kOpenEarlier});
        QVERIFY(entryEnabled);
        QCOMPARE(list.seen, choose);
        QCOMPARE(editor.form().saveImage->Bytes(), choose ? earlier : save.original);
        QCOMPARE(editor.boxes[0]->text(), QString::number(quint8(save.original[CharacterBase(0)])));
        QCOMPARE(editor.markedTabs(), choose ? QList<int>{2} : QList<int>{});
    }

    void listTellsTimeSizeAndDifferencesFromTheFileNow()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        SaveHistory history(save.path);
        makeEmptyHistory(history, save.original);
        QByteArray older = save.original;
        PutByte(older, CharacterBase(0), 1);
        PutByte(older, CharacterBase(3) + 2, 2);
        PutWord(older, MechaBase(5) + 20, 900);
        keepAs(history, QStringLiteral("20240102T030405.678Z.fts"), older);
        keepAs(history, QStringLiteral("20240102T030405.678Z-2.fts"),
               save.original + QByteArray(4, '\0'));
        keepAs(history, QStringLiteral("20251231T235959.000Z.fts"), save.original);

        EditorDriver editor(true);
        editor.showAndLoad(save.path);
        // Another program changes slot 7 after the load: the list compares
        // with the file as it is now.
        QByteArray now = save.original;
        PutByte(now, CharacterBase(7), 99);
        WriteWholeFile(save.path, now);

        ListAnswer list{QString()};
        editor.form().OpenEarlierVersion();
        QVERIFY(list.seen);
        QCOMPARE(list.title, QStringLiteral("以前の版を開く"));
        const QList<QStringList> expected{
            {"2026/01/01 08:59:59", "28,672 バイト", "人物 ７"},
            {"2024/01/02 12:04:05", "28,676 バイト", "人物 ７ / その他 4 バイト"},
            {"2024/01/02 12:04:05", "28,672 バイト", "人物 主人公・３・７ / 機体 ５"},
        };
        QCOMPARE(list.rows, expected);
        // Cancelled: nothing changed.
        QCOMPARE(editor.form().saveImage->Bytes(), save.original);
        QVERIFY(!editor.form().HasUnwrittenEdits());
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
        PutByte(earlier, 3, 0x5A); // a byte outside every field
        SaveHistory history(save.path);
        QVERIFY(history.Keep(earlier));
        const QString name = history.Versions().value(0).name;

        EditorDriver editor(mecha);
        editor.showAndLoad(save.path);
        editor.pick(4);
        QVERIFY(!editor.form().HasUnwrittenEdits());
        ListAnswer list(name);
        editor.form().OpenEarlierVersion();
        QVERIFY(list.seen);
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows[0][2], mecha ? QStringLiteral("機体 ４・２０ / その他 1 バイト")
                                        : QStringLiteral("人物 ４・２０ / その他 1 バイト"));

        QCOMPARE(editor.form().saveImage->Bytes(), earlier);
        QCOMPARE(editor.form().ShownTab(), 4);
        QLineEdit *box = editor.boxes[mecha ? 2 : 1];
        QCOMPARE(box->text(), QStringLiteral("17"));
        QCOMPARE(box->palette().color(QPalette::Base), EditorFrame::ChangedColor());
        QCOMPARE(editor.markedTabs(), (QList<int>{4, 20}));
        QVERIFY(editor.form().HasUnwrittenEdits());
        QVERIFY(MessageHook::Shown().isEmpty());

        // Written through the same path as any edit: the file it replaces is kept too.
        editor.write();
        QCOMPARE(MessageHook::Shown().value(0).text, kWritten);
        QCOMPARE(save.onDisk(), earlier);
        QCOMPARE(history.Read(history.Versions().last().name), std::optional<QByteArray>(save.original));
        QVERIFY(editor.markedTabs().isEmpty());
        QVERIFY(!editor.form().HasUnwrittenEdits());
    }

    void pickingOverEditsAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(IDYES);
        QTest::newRow("no") << int(IDNO);
    }
    void pickingOverEditsAsksFirst()
    {
        QFETCH(int, answer);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        QByteArray earlier = save.original;
        PutByte(earlier, CharacterBase(0) + 2, 3);
        SaveHistory history(save.path);
        QVERIFY(history.Keep(earlier));
        EditorDriver editor(false);
        editor.showAndLoad(save.path);
        editor.boxes[0]->setText(QStringLiteral("8"));
        MessageHook::QueueAnswer(answer);
        ListAnswer list(history.Versions().value(0).name);
        editor.form().OpenEarlierVersion();
        QVERIFY(list.seen);
        QCOMPARE(MessageHook::Shown().size(), 1);
        QCOMPARE(MessageHook::Shown()[0].text, kDiscard);
        QCOMPARE(MessageHook::Shown()[0].flags, 0x124u);
        if (answer == IDYES) {
            QCOMPARE(editor.form().saveImage->Bytes(), earlier);
            QCOMPARE(editor.boxes[0]->text(), QString::number(quint8(earlier[CharacterBase(0)])));
            QCOMPARE(editor.boxes[2]->text(), QStringLiteral("3"));
        } else {
            QCOMPARE(editor.form().saveImage->Bytes(), save.original);
            QCOMPARE(editor.boxes[0]->text(), QStringLiteral("8"));
        }
    }

private:
    std::unique_ptr<QTemporaryDir> data_;
};

QTEST_MAIN(TestEarlierVersions)
#include "EarlierVersionsTest.moc"
