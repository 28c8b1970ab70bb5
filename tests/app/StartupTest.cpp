// Start-up: the file a start names, Qt's own texts in Japanese once the
// application is set up, and numbers that stay as they were.
#include "app/Startup.h"
#include "ModalPoller.h"

#include "SkipOnWindows.h"
#include "TestSupport.h"
#include "app/SelectionWindow.h"
#include "platform/ProgramVersion.h"
#include "widgets/OpenDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMimeDatabase>
#include <QPixmap>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

// The file a command line of these arguments after the program's name opens
// (the arguments as the system holds them: on Windows the wide command line,
// which a test cannot give the running process).
QString FileToOpenIn(const QStringList &arguments)
{
    // Read expects the program's name in front, as a system command line has it, so one is put
    // there and the arguments follow from index 1.
    return CommandLine::Read(QStringList{QStringLiteral("korvane")} + arguments).file;
}

// The texts of a context menu's entries, the shortcuts after a tab aside.
QStringList Entries(const QMenu &menu)
{
    // An entry such as "A", a tab and "Ctrl+A" gives "A"; a text without a tab is kept whole.
    // Separators are left out, so the list can be compared with the visible entries alone.
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    return texts;
}

} // namespace

// SetUpApplication changes things that belong to the whole process, such as the default locale and
// the window icon. The tests on texts, pictures and numbers look at what it left behind; those on
// the command line call CommandLine::Read and RunKorvane with arguments of their own.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first test function, so every test below sees the
    // application already set up.
    void initTestCase() { SetUpApplication(); }

    void theFirstArgumentIsTheFile_data()
    {
        // Relative names are completed from the folder the test happens to run in, so the expected
        // paths are built from it at run time. They are written with "/", and
        // theFirstArgumentIsTheFile turns them into the Windows form there.
        const QString here = QDir::currentPath();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("no argument") << QStringList() << QString();
        QTest::newRow("an absolute path") << QStringList{"/saves/save1.fts"} << "/saves/save1.fts";
        QTest::newRow("a name in the current folder") << QStringList{"save1.fts"} << here + "/save1.fts";
        // The folder is put in front and nothing is tidied: "../game/./save1.fts" keeps its ".."
        // and "." in the full name.
        QTest::newRow("a relative path, kept as given")
            << QStringList{"../game/./save1.fts"} << here + "/../game/./save1.fts";
        QTest::newRow("a Japanese name")
            << QStringList{"セーブ/save1.fts"} << here + "/セーブ/save1.fts";
        // %20 becomes a space because this is a URL. The path is what remains after the scheme and
        // the empty host.
        QTest::newRow("a file URL") << QStringList{"file:///saves/save%201.fts"} << "/saves/save 1.fts";
        QTest::newRow("a file URL with localhost")
            << QStringList{"file://localhost/saves/save1.fts"} << "/saves/save1.fts";
        QTest::newRow("further arguments are ignored")
            << QStringList{"/saves/save1.fts", "/saves/save2.fts", "-style"} << "/saves/save1.fts";
        // Just the listed requests, such as --help, are options. "-style" would mean something to
        // Qt, yet here it is completed like any relative name.
        QTest::newRow("a Qt option is a file name too") << QStringList{"-style"} << here + "/-style";
        QTest::newRow("an empty argument names no file") << QStringList{""} << QString();
        QTest::newRow("an http address is no file here")
            << QStringList{"http://example.com/save1.fts"} << QString();
        QTest::newRow("nor an sftp one") << QStringList{"sftp://host/saves/save1.fts"} << QString();
        // With two slashes the next word is the host, so this names /x/save1.fts on a computer
        // called "saves" and not the folder /saves/x.
        QTest::newRow("nor a file URL of another host")
            << QStringList{"file://saves/x/save1.fts"} << QString();
        // The name is asked for at run time, since it differs from one computer to the next. It
        // counts as local, just as "localhost" does.
        QTest::newRow("a file URL of this computer's name")
            << QStringList{"file://" + QSysInfo::machineHostName() + "/saves/save1.fts"}
            << "/saves/save1.fts";
#ifndef Q_OS_WIN // there a:b.fts is a path on drive A:
        QTest::newRow("a colon without a slash names a file")
            << QStringList{"a:b.fts"} << here + "/a:b.fts";
#endif
        // The request is taken from the first argument alone, so a file in front makes a later
        // --help one more ignored argument.
        QTest::newRow("--help after a file is ignored")
            << QStringList{"save1.fts", "--help"} << here + "/save1.fts";
    }

    void requestsAndRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("refusal");
        const auto run = int(CommandLine::Request::Run);
        const QString notHere =
            QStringLiteral("%1 はこのコンピューター上のファイルではないため、開けません。");
        QTest::newRow("nothing") << QStringList() << run << QString();
        QTest::newRow("--help") << QStringList{"--help"} << int(CommandLine::Request::Help) << QString();
        // The reverse of a file followed by --help: with -h in front the request is Help, whatever
        // comes after it.
        QTest::newRow("-h") << QStringList{"-h", "save1.fts"} << int(CommandLine::Request::Help)
                            << QString();
        QTest::newRow("--version") << QStringList{"--version"} << int(CommandLine::Request::Version)
                                   << QString();
        // Options must match in full. "--helpme" begins like --help but is a file name, so the
        // program runs and refuses nothing.
        QTest::newRow("another option is a file") << QStringList{"--helpme"} << run << QString();
        QTest::newRow("http") << QStringList{"http://example.com/save1.fts"} << run
                              << notHere.arg("http://example.com/save1.fts");
        QTest::newRow("https, upper case")
            << QStringList{"HTTPS://example.com/a"} << run << notHere.arg("HTTPS://example.com/a");
        QTest::newRow("a file URL of another host")
            << QStringList{"file://saves/x"} << run << notHere.arg("file://saves/x");
        // The bracket is never closed, so this does not parse as a URL. It must still be refused
        // as an address and not taken for a file of that name.
        QTest::newRow("a malformed URL")
            << QStringList{"http://[::1"} << run << notHere.arg("http://[::1");
    }
    void requestsAndRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, request);
        QFETCH(QString, refusal);
        const CommandLine line = CommandLine::Read(QStringList{QStringLiteral("korvane")} + arguments);
        QCOMPARE(int(line.request), request);
        QCOMPARE(line.refusal, refusal);
        // A refused address must not leave a file name behind, or the editor would try to open it
        // after the refusal was told.
        if (!refusal.isEmpty())
            QCOMPARE(line.file, QString());
    }

    // An address elsewhere is told, and the program runs without a file.
    void refusedAddressIsToldBeforeTheWindows()
    {
        ScopedMessageHook hook;
        // Filled in by hand with the refusal alone, so what is tested is how RunKorvane treats it
        // and not how the command line is read.
        CommandLine line;
        line.refusal = QStringLiteral(
            "http://example.com/save1.fts はこのコンピューター上のファイルではないため、開けません。");
        // A second start says only that.
        QCOMPARE(RunKorvane(false, line), 0);
        QCOMPARE(MessageHook::Shown().size(), 1);
        QCOMPARE(MessageHook::Shown()[0].kind, ShownMessage::Plain);
        QCOMPARE(MessageHook::Shown()[0].text, line.refusal);
        // Empties the list, so that the count of 1 further down belongs to the first start alone.
        MessageHook::Clear();
        // A first one goes on to the selection window, with no file for the editor.
        QString pending = QStringLiteral("unset");
        // The first start stays in its event loop until the window closes, so the timer has to be
        // running before RunKorvane is called.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *selection = qobject_cast<SelectionWindow *>(window);
                if (selection != nullptr && selection->isVisible()) {
                    // Read before the close, since the program destroys the window once it has
                    // closed.
                    pending = selection->PendingFile();
                    selection->close();
                }
            }
        });
        closer.start();
        QCOMPARE(RunKorvane(true, line), 0);
        QCOMPARE(MessageHook::Shown().size(), 1);
        QCOMPARE(MessageHook::Shown()[0].text, line.refusal);
        // Had the timer never met a visible window, pending would still be "unset" and fail here.
        // An empty text therefore shows both that the window came up and that it had no file.
        QCOMPARE(pending, QString());
    }

    void helpAndVersionTexts()
    {
        QVERIFY(CommandLine::HelpText().contains(QStringLiteral("--version")));
        QVERIFY(CommandLine::HelpText().contains(QStringLiteral("--help")));
        // The version macro is a string literal that the compiler joins with its neighbours, so
        // the text is the name, a space, the version and one line end.
        QCOMPARE(CommandLine::VersionText(), QStringLiteral("korvane " KORVANE_VERSION "\n"));
    }
    void theFirstArgumentIsTheFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
#ifdef Q_OS_WIN
        // There the system makes the path full: on the current drive, ".."
        // and "." taken away, "\" between folders.
        if (!file.isEmpty())
            file = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
#endif
        QCOMPARE(FileToOpenIn(arguments), file);
    }

    void openDialogSpeaksJapanese()
    {
        SKIP_ON_WINDOWS(
            "Qt's dialog is Linux's; Windows shows the system's (tests/wine/check_open_dialog.py)");
        // Without the hook Execute shows a real dialog instead of taking a queued name, and
        // ModalPoller can then find it on the screen.
        OpenDialog::Hook::Remove();
        QTemporaryDir dir;
        OpenDialog dialog;
        dialog.SetFilter(QStringLiteral("セーブデータ（Save*.fts）|save*.fts"));
        dialog.SetFileName(dir.filePath(QStringLiteral("save1.fts")));
        // Filled from inside the open dialog and compared after it has closed. If Qt's inner views
        // "treeView" or "sidebar" are not found, the lists stay empty and the comparisons fail.
        QStringList heads;
        QStringList places;
        ModalPoller poll([&](QWidget *modal) {
            auto *box = qobject_cast<QFileDialog *>(modal);
            if (box == nullptr)
                return;
            poll.Stop();
            if (auto *view = box->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                for (int i = 0; i < view->model()->columnCount(); ++i)
                    heads.append(view->model()->headerData(i, Qt::Horizontal).toString());
            }
            if (auto *sidebar = box->findChild<QListView *>(QStringLiteral("sidebar"))) {
                for (int i = 0; i < sidebar->model()->rowCount(); ++i)
                    places.append(sidebar->model()->index(i, 0).data().toString());
            }
            // Cancelling ends the dialog's loop, so Execute returns, with false for no file
            // chosen.
            box->reject();
        });
        poll.Start();
        QVERIFY(!dialog.Execute(nullptr));
        QCOMPARE(heads, (QStringList{QStringLiteral("名前"), QStringLiteral("サイズ"),
                                     QStringLiteral("タイプ"), QStringLiteral("更新日")}));
        const QString computer = QStringLiteral("コンピュータ");
        // Asks for one entry and leaves the others open. On failure the whole sidebar is printed,
        // so the text that came instead can be seen.
        QVERIFY2(places.contains(computer), qPrintable(places.join(", ")));
    }

    // Checks the cells under the headings: size, type and date have to follow the default locale,
    // for a file and for a folder.
    void openDialogColumnsFollowTheDefaultLocale()
    {
        SKIP_ON_WINDOWS(
            "Qt's dialog is Linux's; Windows shows the system's (tests/wine/check_open_dialog.py)");
        OpenDialog::Hook::Remove();
        QTemporaryDir dir;
        // One folder and one file of 100 bytes give the two rows the poll waits for.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("game")));
        const QString file = dir.filePath(QStringLiteral("save1.fts"));
        {
            // The block closes the file, which writes out its buffer, before the dialog reads the
            // size.
            QFile save(file);
            QVERIFY(save.open(QIODevice::WriteOnly));
            save.write(QByteArray(100, 'x'));
        }
        OpenDialog dialog;
        dialog.SetFilter(QStringLiteral("セーブデータ（Save*.fts）|save*.fts"));
        dialog.SetFileName(file);
        QMap<QString, QStringList> rows;
        // Counts the ticks on which fewer than two rows are there. The first 499 wait for another;
        // the 500th goes on with what there is, so a folder that never fills fails the comparisons
        // instead of holding the test.
        int waited = 0;
        ModalPoller poll([&](QWidget *modal) {
            auto *box = qobject_cast<QFileDialog *>(modal);
            if (box == nullptr)
                return;
            auto *view = box->findChild<QTreeView *>(QStringLiteral("treeView"));
            const QAbstractItemModel *model = view->model();
            // The folder is read in the background.
            if (model->rowCount(view->rootIndex()) < 2 && ++waited < 500)
                return;
            poll.Stop();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                QStringList texts;
                for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
                    texts.append(model->index(row, column, view->rootIndex()).data().toString());
                // Stored under the text of the first column, the name, so the order in which the
                // dialog sorts its rows does not matter.
                rows.insert(texts.value(0), texts);
            }
            box->reject();
        });
        poll.Start();
        QVERIFY(!dialog.Execute(nullptr));
        // Made by name and not taken from the default, so the cells are compared with Japanese
        // forms even if start-up had set another locale.
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        const QStringList saveRow = rows.value(QStringLiteral("save1.fts"));
        // A row that was never read comes back as an empty list. The size is checked first, so
        // that the indexes up to 3 are within it.
        QCOMPARE(saveRow.size(), 4);
        QCOMPARE(saveRow[1], japanese.formattedDataSize(100));
        QCOMPARE(saveRow[3], japanese.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
        const QStringList folderRow = rows.value(QStringLiteral("game"));
        QCOMPARE(folderRow.size(), 4);
        // A folder shows no size, where the file shows its 100 bytes.
        QCOMPARE(folderRow[1], QString());
        QCOMPARE(folderRow[2],
                 QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment());
        // Japanese texts, as the translation gives them.
        QVERIFY2(saveRow[1].contains(QStringLiteral("バイト")), qPrintable(saveRow[1]));
        // The comparison with the MIME database would also hold if both sides were in English.
        // This makes sure that they are not.
        QVERIFY2(!folderRow[2].contains(QStringLiteral("Folder")), qPrintable(folderRow[2]));
    }

    void boxContextMenuSpeaksJapanese()
    {
        QLineEdit box(QStringLiteral("12"));
        box.selectAll();
        // createStandardContextMenu hands the menu over to the caller, so the unique_ptr has to
        // delete it.
        const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QCOMPARE(Entries(*menu),
                 (QStringList{QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直す(&R)"),
                              QStringLiteral("切り取り(&T)"), QStringLiteral("コピー(&C)"),
                              QStringLiteral("貼り付け(&P)"), QStringLiteral("削除"),
                              QStringLiteral("すべてを選択")}));
    }

    void windowIconIsTheProgramIcon()
    {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        // Images of different formats compare as unequal even when they look the same, so both
        // sides are brought to ARGB32 first.
        const QImage expected =
            QImage(QStringLiteral(":/mainicon.ico")).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!expected.isNull());
        QCOMPARE(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32), expected);
        // A widget with no icon of its own takes the application's, which is how the program's
        // windows come by theirs.
        QCOMPARE(QWidget()
                     .windowIcon()
                     .pixmap(QSize(32, 32))
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32),
                 expected);
    }

    // A title bar asks for 16 px: it gets the picture drawn at that size, a
    // large "K" in the red border, not the three lines squeezed.
    void windowIconHasAPictureOf16Pixels()
    {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        // RGB32 has no transparency, so each pixel reads as fully opaque and can be compared with
        // qRgb values directly.
        const QImage small = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(small,
                 QImage(QStringLiteral(":/mainicon16.png")).convertToFormat(QImage::Format_RGB32));
        // Black pixels are counted within the border, in the inner 14 by 14 = 196 pixels. There
        // each must be black or green, and at least 20 must be black, so an empty green square
        // does not pass.
        int black = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb pixel = small.pixel(x, y);
                if (x == 0 || y == 0 || x == 15 || y == 15)
                    QCOMPARE(pixel, qRgb(255, 0, 0));
                else if (pixel == qRgb(0, 0, 0))
                    ++black;
                else
                    QCOMPARE(pixel, qRgb(0, 255, 0));
            }
        }
        QVERIFY(black >= 20);
        // The 32 px picture stays the program icon's own.
        QCOMPARE(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    }

    void groupBoxFramePictureIsTheStylesOwn()
    {
        // Read as the style reads it, after start-up has put it in the cache.
        const QString path =
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
        // A QImage reads the file itself, past the pixmap cache, and so gives the picture to
        // compare with.
        const QImage expected(path);
        QVERIFY(!expected.isNull());
        // A QPixmap made from a path looks in the pixmap cache first, so this is whatever start-up
        // put there under that name.
        const QPixmap shown(path);
        QCOMPARE(shown.size(), expected.size());
        // As a pixmap read from the file would hold it.
        QCOMPARE(shown.toImage(), QPixmap::fromImage(expected).toImage());
        // Equal keys mean that both pixmaps share the same data: the second came out of the cache
        // and was not read anew.
        QCOMPARE(QPixmap(path).cacheKey(), shown.cacheKey());
    }

    void japaneseIsTheDefaultLocaleAndNumbersStayPlain()
    {
        // A QLocale made without arguments is a copy of the default locale, so this reads what
        // start-up has set.
        QCOMPARE(QLocale().language(), QLocale::Japanese);
        QCOMPARE(QLocale().territory(), QLocale::Japan);
        // The program's numbers never take a locale's form.
        QCOMPARE(QString::number(1234567), QStringLiteral("1234567"));
        // A plain %1 ignores the default locale. %L1 would follow it and group the digits, giving
        // "27,100" here, which must not get into the program's numbers.
        QCOMPARE(QStringLiteral("%1 バイト").arg(27100), QStringLiteral("27100 バイト"));
        QCOMPARE(QStringLiteral("%1").arg(qint64(-40000)), QStringLiteral("-40000"));
        QCOMPARE(QLineEdit(QString::number(65535)).text(), QStringLiteral("65535"));
    }
};

QTEST_MAIN(TestStartup)
#include "StartupTest.moc"
