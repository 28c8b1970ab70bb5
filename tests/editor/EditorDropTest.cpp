// A save dropped on an editor window, or on one of its boxes, loads as one
// picked in ファイル読み込み; a drop of anything but one local file is ignored.
#include "EditorDriver.h"

#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QSysInfo>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Sends made-up drag events to an editor that already shows one save, and checks whether a second
// save, carried by the drag, takes its place. Carrying builds what is dragged, DragAndDrop sends
// enter, move and drop and notes the answers, and DropScene supplies the loaded editor with both
// saves. The outcome is then read from the status panel, the boxes and the hooked messages. That
// reading comes after the event loop has run, because an accepted drop does not mean that the load
// is done.
enum class Carried { OneFile, TwoFiles, RemoteFile, Text, Folder, FileWithText, MoveOnly };

// The caller owns the result and must keep it until the whole drag has been sent, as drag events
// hold a bare pointer to it. MoveOnly carries the same data as OneFile; what sets it apart is the
// set of actions the caller offers.
std::unique_ptr<QMimeData> Carrying(Carried carried, const QString &file)
{
    auto data = std::make_unique<QMimeData>();
    switch (carried) {
    case Carried::OneFile:
    case Carried::MoveOnly: data->setUrls({QUrl::fromLocalFile(file)}); break;
    case Carried::FileWithText:
        // What file managers give: the address list and the same as text.
        data->setUrls({QUrl::fromLocalFile(file)});
        data->setText(QUrl::fromLocalFile(file).toString());
        break;
    case Carried::TwoFiles:
        data->setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file + QStringLiteral(".2"))});
        break;
    case Carried::RemoteFile:
        data->setUrls({QUrl(QStringLiteral("https://example.org/save1.fts"))});
        break;
    case Carried::Text: data->setText(file); break;
    // The folder that holds the save: a single local address that exists, so it differs from
    // OneFile just in not being a file.
    case Carried::Folder: data->setUrls({QUrl::fromLocalFile(QFileInfo(file).absolutePath())}); break;
    }
    return data;
}

// The defaults describe a drag nobody answered, so a test that expects acceptance cannot pass on
// an untouched result.
struct DragResult {
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// A whole drag over `target` ending in a drop, as the window system sends it.
DragResult DragAndDrop(QWidget *target, const QMimeData *data, Qt::DropActions actions)
{
    // The order enter, move, drop is needed. QApplication offers the enter to the target and then
    // to its parents until a widget that accepts drops takes it, and hands the later move and drop
    // to that widget. A drag over a box can therefore end up with the window.
    DragResult result;
    const QPoint at = target->rect().center();
    // Drag events start out ignored, so isAccepted() turns true only if a handler accepts.
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(at + QPoint(1, 0), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    result.moveAccepted = move.isAccepted();
    QDropEvent drop(QPointF(at + QPoint(1, 0)), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    // Read after delivery, since the handler may replace the proposed action with its own.
    result.dropAction = drop.dropAction();
    return result;
}

// A shown editor that has loaded the first save, and the save a drop
// carries, with the hooks scripted.
struct DropScene {
    explicit DropScene(bool mecha) : editor(mecha) { editor.ShowAndLoad(first.path); }

    // Members are built in this order and destroyed in reverse. The hooks are thus in place before
    // the window exists and outlast it, and the editor goes before the save fixtures it has loaded
    // from.
    ScopedEditorHooks hooks;
    SaveFixture first{ValidImage()};
    // Another image under another name, so that both the path shown and the box values tell which
    // save is loaded.
    SaveFixture dropped{FillerImage(), QStringLiteral("save2.fts")};
    EditorDriver editor;
};

} // namespace

class TestEditorDrop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void drops_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<bool>("onBox");
        QTest::addColumn<Carried>("carried");
        QTest::addColumn<bool>("loads");
        // Two editors, two targets and seven kinds of cargo give 28 rows, named like "MechaEditor,
        // box, two files".
        for (const bool mecha : {false, true}) {
            for (const bool onBox : {false, true}) {
                const QString where =
                    QStringLiteral("%1, %2").arg(mecha ? "MechaEditor" : "CharacterEditor",
                                                 onBox ? "box" : "window");
                const auto row = [&](const char *what, Carried carried, bool loads) {
                    QTest::newRow(qPrintable(where + QStringLiteral(", ") + QLatin1String(what)))
                        << mecha << onBox << carried << loads;
                };
                row("one file", Carried::OneFile, true);
                row("one file with its text", Carried::FileWithText, true);
                row("two files", Carried::TwoFiles, false);
                row("a remote file", Carried::RemoteFile, false);
                row("text", Carried::Text, false);
                row("a folder", Carried::Folder, false);
                row("one file, move only", Carried::MoveOnly, false);
            }
        }
    }
    void drops()
    {
        QFETCH(bool, mecha);
        QFETCH(bool, onBox);
        QFETCH(Carried, carried);
        QFETCH(bool, loads);
        DropScene scene(mecha);
        EditorDriver &editor = scene.editor;
        EditorFrame &form = editor.Form();
        // The first text box: index 0 is a null pointer for the mecha editor, whose first field is
        // the type list.
        QLineEdit *box = editor.boxes[mecha ? 1 : 0];
        const QString shownBefore = box->text();
        QVERIFY(MessageHook::Shown().isEmpty());

        // Held here to the end of the test, so the data outlives the drag and the event loop turns
        // after it.
        const std::unique_ptr<QMimeData> data = Carrying(carried, scene.dropped.path);
        const Qt::DropActions actions =
            carried == Carried::MoveOnly ? Qt::MoveAction : Qt::CopyAction | Qt::MoveAction;
        const DragResult result =
            DragAndDrop(onBox ? static_cast<QWidget *>(box) : &form, data.get(), actions);
        QCOMPARE(result.enterAccepted, loads);
        QCOMPARE(result.moveAccepted, loads);
        QCOMPARE(result.dropAccepted, loads);
        // Refused rows wait as well; otherwise a load that started late would go unnoticed and the
        // checks for unchanged contents would pass too early.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        if (loads) {
            // Never a move: the source must keep its file.
            QCOMPARE(result.dropAction, Qt::CopyAction);
            QCOMPARE(form.StatusPanelText(), scene.dropped.path);
            QCOMPARE(form.PickedFileName(), scene.dropped.path);
            const QByteArray &file = scene.dropped.original;
            // The mecha value is two bytes, low byte first: 0x2C and 0x01 give 44 + 256 = 300. The
            // character value is a single byte. The quint8 casts matter where char is signed, as
            // 0xC8 would otherwise count as -56 instead of 200.
            const int expected =
                mecha ? quint8(file[MechaBase(0) + 20]) | quint8(file[MechaBase(0) + 21]) << 8
                      : quint8(file[CharacterBase(0)]);
            QCOMPARE(box->text(), QString::number(expected));
        } else {
            QCOMPARE(form.StatusPanelText(), scene.first.path);
            QCOMPARE(box->text(), shownBefore);
        }
        // Nothing was asked of the open dialog, and the box took no text.
        QVERIFY(OpenDialog::Hook::FiltersShown().size() == 1);
        // The path carried by the text rows ends in save2.fts, so a box that inserted the dropped
        // text would show it.
        QVERIFY(!box->text().contains(QStringLiteral("save2")));
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    // A file: address is taken as on the command line: one of this computer
    // loads, one of another computer is refused with the command line's text.
    void fileAddresses_data()
    {
        // The host is put into an otherwise unchanged address of the dropped save, so the rows
        // differ in nothing else. An empty host leaves the usual form with three slashes.
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loads");
        QTest::newRow("no host") << QString() << true;
        QTest::newRow("localhost") << QStringLiteral("localhost") << true;
        QTest::newRow("this computer's name") << QSysInfo::machineHostName() << true;
        QTest::newRow("another computer") << QStringLiteral("elsewhere.example") << false;
    }
    void fileAddresses()
    {
        QFETCH(QString, host);
        QFETCH(bool, loads);
        DropScene scene(false);
        EditorDriver &editor = scene.editor;
        EditorFrame &form = editor.Form();

        QUrl address = QUrl::fromLocalFile(scene.dropped.path);
        address.setHost(host);
        QMimeData data;
        data.setUrls({address});
        const DragResult result = DragAndDrop(&form, &data, Qt::CopyAction);
        // Accepted for the other computer too: unlike the https address in drops(), a file address
        // is taken first and refused afterwards with a message.
        QVERIFY(result.enterAccepted);
        QVERIFY(result.dropAccepted);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        if (loads) {
            QCOMPARE(form.StatusPanelText(), scene.dropped.path);
            QVERIFY(MessageHook::Shown().isEmpty());
        } else {
            // A refused address must leave the first save loaded.
            QCOMPARE(form.StatusPanelText(), scene.first.path);
            const QList<ShownMessage> shown = MessageHook::Shown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().kind, ShownMessage::Plain);
            // The address as dropped: file://elsewhere.example/… (…/C:/… on Windows).
            QCOMPARE(
                shown.first().text,
                address.toString()
                    + QStringLiteral(" はこのコンピューター上のファイルではないため、開けません。"));
            QVERIFY(shown.first().text.startsWith(QStringLiteral("file://elsewhere.example/")));
        }
    }

    void dropLoadsExactlyAsThePicker_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("missing");
        QTest::newRow("a short file: the notice") << 1000 << false;
        QTest::newRow("a missing file: the open text") << 0 << true;
    }
    // Runs the same load twice, first through the dialog and then through a drop, each time with a
    // new editor and folder, and compares the messages and status texts of both runs.
    void dropLoadsExactlyAsThePicker()
    {
        QFETCH(int, size);
        QFETCH(bool, missing);
        QStringList picked, droppedTexts;
        QString pickedStatus, droppedStatus;
        for (const bool drop : {false, true}) {
            ScopedEditorHooks hooks;
            // The missing row passes size 0 but still gets a fixture, made with size 1, because
            // its folder is needed for the name of the absent file.
            SaveFixture save(ValidImage(std::max(size, 1)));
            const QString name = missing ? save.dir.filePath(QStringLiteral("gone.fts")) : save.path;
            EditorDriver editor(true);
            editor.Form().show();
            if (drop) {
                const std::unique_ptr<QMimeData> data = Carrying(Carried::OneFile, name);
                QVERIFY(DragAndDrop(&editor.Form(), data.get(), Qt::CopyAction).dropAccepted);
                // The drop may return before the load has reported, so this waits for a message.
                // The dialog path below needs no wait: its click returns with the load finished.
                QTRY_VERIFY(!MessageHook::Shown().isEmpty());
            } else {
                editor.Load(name);
            }
            QStringList &texts = drop ? droppedTexts : picked;
            // Each run has its own temporary folder, so its path is replaced by DIR before
            // comparing. The message is copied first because replace() changes the string in
            // place.
            for (const ShownMessage &m : MessageHook::Shown())
                texts.append(QString(m.text).replace(ShownPath(save.dir.path()), QStringLiteral("DIR")));
            (drop ? droppedStatus : pickedStatus) =
                editor.Form().StatusPanelText().replace(ShownPath(save.dir.path()), "DIR");
            // A short file still opens the tabs, while a failed open leaves them hidden as before
            // a first load.
            QCOMPARE(editor.tabs->isVisibleTo(&editor.Form()), !missing);
        }
        // Without this, two runs that showed no message at all would compare as equal.
        QCOMPARE(droppedTexts.size(), 1);
        QCOMPARE(droppedTexts, picked);
        QCOMPARE(droppedStatus, pickedStatus);
    }

    void dropAsksAboutUnwrittenEditsFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loads");
        QTest::newRow("はい: the dropped file loads") << int(MessageAnswer::Yes) << true;
        QTest::newRow("いいえ: the edits stay") << int(MessageAnswer::No) << false;
    }
    void dropAsksAboutUnwrittenEditsFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, loads);
        DropScene scene(false);
        EditorDriver &editor = scene.editor;
        // Makes the edit that the question is about; the next line confirms that the editor counts
        // it as unwritten.
        editor.boxes[0]->setText(QStringLiteral("5"));
        QVERIFY(editor.Form().HasUnwrittenEdits());
        // Queued before the drop, as the question is asked while the event loop runs and must find
        // its answer waiting.
        MessageHook::QueueAnswer(answer);
        const std::unique_ptr<QMimeData> data = Carrying(Carried::OneFile, scene.dropped.path);
        QVERIFY(DragAndDrop(&editor.Form(), data.get(), Qt::CopyAction).dropAccepted);
        QTRY_COMPARE(MessageHook::Shown().size(), 1);
        // Compares the low four bits, so flags in higher bits do not affect the check.
        QCOMPARE(MessageHook::Shown()[0].flags & 0x0Fu, unsigned(MessageFlag::YesNo));
        QCoreApplication::processEvents();
        // After a yes the second save's path and first byte are shown; after a no the first path
        // and the typed 5 remain.
        QCOMPARE(editor.Form().StatusPanelText(), loads ? scene.dropped.path : scene.first.path);
        QCOMPARE(editor.boxes[0]->text(),
                 loads ? QString::number(quint8(scene.dropped.original[CharacterBase(0)]))
                       : QStringLiteral("5"));
    }

    // QLineEdit accepts drops by default and would insert a dropped path as text. With that
    // switched off, the drag passes up to the window, which is what the "box" rows of drops()
    // depend on.
    void boxesTakeNoDropsOfTheirOwn()
    {
        EditorDriver editor(false);
        // This loop suits the character editor, where all three entries are real boxes; the mecha
        // list begins with a null pointer.
        for (QLineEdit *box : editor.boxes)
            QVERIFY(!box->acceptDrops());
        QVERIFY(editor.Form().acceptDrops());
    }
};

QTEST_MAIN(TestEditorDrop)
#include "EditorDropTest.moc"
