// The forms of a path Windows users give the program, at every place a path
// enters: the window's command line, a second start's hand-over, a drop, the
// open dialog and korvane-cli. Each form opens, writes with its .BAK and a
// version in the history, restores, and is shown with "\"; every form of
// one file shares that file's one history.
#include "EditorDriver.h"
#include "app/CommandLine.h"
#include "app/OpenRequests.h"
#include "platform/FileIdentity.h"
#include "platform/PathForm.h"
#include "save/SaveHistory.h"
#include "widgets/FileDrop.h"
#include "widgets/FontSubstitutions.h"

#include "WindowsSupport.h"

#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

const QString kWritten = QStringLiteral("データを書き換えました。");
// The character slot and field korvane-cli changes, and its byte.
constexpr int kCliSlot = 1;
constexpr int kCliLevel = 5;

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// The program as a path of its own drive ("/work/…" would name a folder of
// whatever drive the current folder is on).
QString CliProgram()
{
    static const QString program = FullPathForm(QStringLiteral(KORVANE_CLI));
    return program;
}

CliRun RunCli(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(CliProgram(), arguments);
    CliRun run;
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)
        || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList PlainTexts()
{
    QStringList texts;
    for (const ShownMessage &message : MessageHook::Shown()) {
        if (message.kind == ShownMessage::Plain)
            texts.append(message.text);
    }
    return texts;
}

} // namespace

class TestWindowsPathForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        start_ = QDir::currentPath();
        QVERIFY(QFileInfo::exists(CliProgram()));
        QVERIFY(root_.isValid());
        base_ = QDir::toNativeSeparators(QDir(root_.path()).absolutePath());
        QVERIFY2(base_.size() > 3 && base_.at(1) == u':', qPrintable(base_));
        original_ = ValidImage();
    }
    void init() { hooks_ = std::make_unique<ScopedEditorHooks>(); }
    void cleanup()
    {
        hooks_.reset();
        QDir::setCurrent(start_);
    }

    // Each row: the folder the save lies in (below the test's folder), the
    // save's name, the folder the form is given from, and the form itself.
    // "@" stands for the save's folder with "\", "~" for the test's folder.
    void eachFormOpensWritesRestoresAndShowsBackslashes_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("droppable"); // a drop carries only a whole path

        const QString longFolder = QStringLiteral("long\\") + QString(70, u'd') + u'\\'
                                   + QString(70, u'e') + u'\\' + QString(70, u'f') + u'\\'
                                   + QString(70, u'g');
        QTest::newRow("backslashes") << "plain"
                                     << "save1.fts"
                                     << "~"
                                     << "@\\save1.fts" << true;
        QTest::newRow("another letter case") << "case"
                                             << "save1.fts"
                                             << "~"
                                             << "!@\\SAVE1.FTS" << true;
        QTest::newRow(".\\") << "dot"
                             << "save1.fts"
                             << "@"
                             << ".\\save1.fts" << false;
        QTest::newRow("..\\") << "dotdot\\KORVANE"
                              << "save1.fts"
                              << "~\\dotdot\\other"
                              << "..\\KORVANE\\save1.fts" << false;
        QTest::newRow("slashes") << "slashes"
                                 << "save1.fts"
                                 << "~"
                                 << "/@/save1.fts" << true;
        QTest::newRow("mixed separators") << "mixed\\a"
                                          << "save1.fts"
                                          << "~"
                                          << "~/mixed\\a/save1.fts" << true;
        QTest::newRow("the drive's current folder") << "drive"
                                                    << "save1.fts"
                                                    << "@"
                                                    << "C:save1.fts" << false;
        QTest::newRow("over 260 characters") << longFolder << "save1.fts"
                                             << "~"
                                             << "@\\save1.fts" << true;
        QTest::newRow("over 260 characters with \\\\?\\") << longFolder + u'2' << "save1.fts"
                                                          << "~"
                                                          << "\\\\?\\@\\save1.fts" << false;
        QTest::newRow("spaces and Japanese") << "人物 の フォルダ"
                                             << "セーブ 1.fts"
                                             << "~"
                                             << "@\\セーブ 1.fts" << true;
    }
    void eachFormOpensWritesRestoresAndShowsBackslashes()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, current);
        QFETCH(QString, form);
        QFETCH(bool, droppable);

        const QString saveFolder = base_ + u'\\' + folder;
        // The file as the test itself names it, and its .BAK.
        const QString file = saveFolder + u'\\' + name;
        const QString backup =
            saveFolder + u'\\' + QFileInfo(name).completeBaseName() + QStringLiteral(".BAK");
        QVERIFY(QDir().mkpath(saveFolder));
        QVERIFY(WriteWholeFile(file, original_));
        current.replace(u'@', saveFolder).replace(u'~', base_);
        QVERIFY(QDir().mkpath(current));
        QVERIFY(QDir::setCurrent(current));
        form = Expanded(form, saveFolder);
        if (form.startsWith(u"C:") && !base_.startsWith(u"C:"))
            QSKIP("the test's folder is not on drive C:");

        // The one form: the path as the system makes it full, with "\".
        const QString full = FullPathForm(form);
        QVERIFY2(!full.contains(u'/'), qPrintable(full));
        QVERIFY2(QFileInfo(full).isAbsolute(), qPrintable(full));
        QVERIFY(IdentityAt(full).SameFileAs(IdentityAt(file)));
        // The same path as the test's own, in the letters and prefix given.
        const bool prefixed = full.startsWith(QLatin1String("\\\\?\\"));
        QCOMPARE(full.mid(prefixed ? 4 : 0).compare(file, Qt::CaseInsensitive), 0);

        // The window's command line and a second start's hand-over.
        QCOMPARE(CommandLine::Read(QStringList{QStringLiteral("korvane.exe"), form}).file, full);
        OpenRequests requests(nullptr);
        requests.Take(form);
        QCOMPARE(requests.Waiting(), QStringList{full});
        // A drop carries a file: URL, whose path has "/".
        if (droppable) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(form)});
            QCOMPARE(FileDrop::LocalFile(&data), full);
        }

        // korvane-cli: written with its .BAK and a version, shown with "\".
        const CliRun set = RunCli({QStringLiteral("set"), form, QStringLiteral("character"),
                                   QString::number(kCliSlot), QStringLiteral("level=%1").arg(kCliLevel)},
                                  current);
        QVERIFY2(set.code == 0, qPrintable(set.err));
        QVERIFY2(set.err.contains(ShownPath(form) + QStringLiteral(" written")), qPrintable(set.err));
        QVERIFY2(!set.err.contains(u'/'), qPrintable(set.err));
        QByteArray changed = original_;
        changed[CharacterBase(kCliSlot)] = char(kCliLevel);
        QCOMPARE(ReadWholeFile(file), changed);
        QCOMPARE(ReadWholeFile(backup), original_);
        const SaveHistory history(file);
        QCOMPARE(history.Versions().size(), 1);

        // Another form of the same file has the same history.
        const QString other = QDir::fromNativeSeparators(file).toUpper();
        QCOMPARE(SaveHistory(other).Folder(), history.Folder());
        QCOMPARE(SaveHistory(form).Folder(), history.Folder());
        const CliRun listed = RunCli({QStringLiteral("history"), other}, current);
        QCOMPARE(listed.code, 0);
        QVERIFY2(listed.out.contains(history.Versions().last().name), qPrintable(listed.out));

        // Restored through the form: the file before is back.
        const CliRun restored = RunCli({QStringLiteral("restore"), form}, current);
        QVERIFY2(restored.code == 0, qPrintable(restored.err));
        QVERIFY2(!restored.err.contains(u'/'), qPrintable(restored.err));
        QCOMPARE(ReadWholeFile(file), original_);

        // The open dialog: the name typed there, shown in full with "\",
        // written with no question about another program's change.
        EditorDriver editor(false);
        editor.ShowAndLoad(form);
        QCOMPARE(editor.Form().StatusPanelText(), full);
        QCOMPARE(PlainTexts(), QStringList());
        const int before = history.Versions().size();
        editor.boxes[0]->setText(QStringLiteral("77"));
        editor.Leave(0);
        editor.Write();
        QCOMPARE(PlainTexts(), QStringList{kWritten});
        QByteArray edited = original_;
        edited[CharacterBase(0)] = char(77);
        QCOMPARE(ReadWholeFile(file), edited);
        QCOMPARE(ReadWholeFile(backup), original_);
        QCOMPARE(SaveHistory(full).Versions().size(), before + 1);
        QCOMPARE(SaveHistory(other).Versions().size(), before + 1);
    }

    void theWideCommandLineIsRead()
    {
        // A name the ANSI code page of a Western system cannot hold.
        const QString name = QStringLiteral("C:\\人物\\セーブ 1.fts");
        Helper helper = StartHelper({QStringLiteral("arguments"), name});
        QCOMPARE(QString::fromUtf8(helper.firstLine), name);
        helper.finish();
    }

private:
    // "@" the save's folder, "~" the test's; a leading "!" the whole form in
    // capitals with a small drive letter, a leading "/" every "\" made "/".
    QString Expanded(QString form, const QString &saveFolder) const
    {
        const bool capitals = form.startsWith(u'!');
        const bool slashes = form.startsWith(u'/');
        if (capitals || slashes)
            form.remove(0, 1);
        form.replace(u'@', saveFolder).replace(u'~', base_);
        if (capitals) {
            form = form.toUpper();
            form[0] = form.at(0).toLower();
        }
        if (slashes)
            form.replace(u'\\', u'/');
        return form;
    }

    QString start_;
    QTemporaryDir root_;
    QString base_;
    QByteArray original_;
    std::unique_ptr<ScopedEditorHooks> hooks_;
};

QTEST_MAIN(TestWindowsPathForms)
#include "WindowsPathFormsTest.moc"
