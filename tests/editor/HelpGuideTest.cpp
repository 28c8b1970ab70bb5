// The editors' help file: what its guide tells of the questions, the colours
// and the earlier versions; that it names every shortcut and menu entry of
// both editors; that the build tree carries it beside the program; and where
// an install keeps it.
#include "editor/HelpGuide.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"

#include "save/SaveHistory.h"
#include "widgets/CreatedForm.h"
#include "widgets/HelpFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Gives an empty array for a file that can't be opened, so a caller must check for that before
// comparing two results.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The guide of the help file the build tree carries, facts filled in.
QString ShippedGuide()
{
    // Goes through the same reading and filling as the help itself, but from the build tree's
    // file. A file that can't be read gives an empty string, which the callers have to tell apart
    // from a guide.
    const std::optional<HelpFile> file = HelpFile::Read(QStringLiteral(KORVANE_SHIPPED_HELP_FILE));
    return file ? HelpFile::Filled(file->Topic(1), HelpFacts()) : QString();
}

// What a user reaches in the window without its controls' own texts: every
// menu entry and every key, as the help would name them.
QStringList EntriesAndKeys(const QWidget &window)
{
    QStringList found;
    // Skips actions and buttons without a key; otherwise an empty string would join the list, and
    // every guide contains that.
    const auto addKey = [&found](const QKeySequence &key) {
        if (!key.isEmpty())
            found.append(key.toString(QKeySequence::NativeText));
    };
    // findChildren finds the actions owned within the window, while window.actions() adds those
    // attached to it whoever owns them. One action can be in both, hence removeDuplicates at the
    // end.
    QList<QAction *> actions = window.findChildren<QAction *>();
    actions.append(window.actions());
    for (const QAction *action : actions) {
        // The & marks a mnemonic and isn't displayed, so an entry "&Open" is looked for as "Open".
        if (!action->text().isEmpty())
            found.append(QString(action->text()).remove(QLatin1Char('&')));
        addKey(action->shortcut());
    }
    for (const QShortcut *shortcut : window.findChildren<QShortcut *>())
        addKey(shortcut->key());
    // A button's key may be set outright or come from an & in its text, where Qt makes it an Alt
    // shortcut; both are found here.
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        addKey(button->shortcut());
    found.removeDuplicates();
    return found;
}

} // namespace

// Checks two sources of the guide: HelpGuideText() for its phrases, and the build tree's file for
// completeness. One test ties them together by requiring the same bytes and the same filled-in
// text.
class TestHelpGuide : public QObject {
    Q_OBJECT
private slots:
    void guideTells_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::newRow("the edits question")
            << "「書き込んでいない変更があります。破棄してよろしいですか？」";
        QTest::newRow("its three ways") << "「戻る」、ウィンドウの閉じるボタン、「ファイル読み込み」";
        QTest::newRow("the answer No") << "「いいえ」なら画面はそのまま残り";
        QTest::newRow("a file changed by another program") << "上書きしてよいかを確かめます";
        QTest::newRow("the colour of a changed box") << "値の違う入力欄は薄い黄色";
        QTest::newRow("the marked tabs") << "タブも薄い黄色";
        QTest::newRow("the menu entry") << "「以前の版を開く…」";
        QTest::newRow("where it is") << "ファイル名を右クリック";
        QTest::newRow("the keys to its menu") << "入力欄の外で Shift+F10 かアプリケーションキー";
        QTest::newRow("its shortcut") << "どこでも Ctrl+H を押します";
        QTest::newRow("the load key") << "Ctrl+O で「ファイル読み込み」を";
        QTest::newRow("the write key") << "Ctrl+S で「ファイル書き込み」を";
        // Worked out at run time, as the folder depends on the user's environment and its
        // separators on the platform.
        QTest::newRow("the history folder, in the system's own form")
            << QDir::toNativeSeparators(SaveHistory::RootFolder());
        QTest::newRow("what is kept") << "合わせて 20 版・256 MiB";
        QTest::newRow("the character fields") << "人物：Ｌｅｖｅｌ（0～99）";
        // Stops at the opening bracket, so the list of types that follows can change without
        // breaking this row.
        QTest::newRow("the mecha type list") << "機体：機体種類（";
    }
    void guideTells()
    {
        QFETCH(QString, phrase);
        QVERIFY2(HelpGuideText().contains(phrase), qPrintable(phrase));
    }

    void guideNoLongerSaysEditsAreLost()
    {
        QVERIFY(!HelpGuideText().contains(QStringLiteral("失われます")));
    }

    void theBuildTreeCarriesTheHelpFileAsBuiltIn()
    {
        const QByteArray shipped = ReadAll(QStringLiteral(KORVANE_SHIPPED_HELP_FILE));
        // Comes before the comparison because two unreadable files would both give empty arrays
        // and compare equal.
        QVERIFY2(!shipped.isEmpty(), KORVANE_SHIPPED_HELP_FILE);
        QCOMPARE(shipped, ReadAll(BuiltInHelpFile()));
        QCOMPARE(ShippedGuide(), HelpGuideText());
    }

    void everyFactTheFileNamesIsFilledIn()
    {
        const QString guide = ShippedGuide();
        QVERIFY(!guide.isEmpty());
        // A placeholder is lower-case letters and hyphens in braces: "{some-fact}" would match,
        // "{}" or "{A1}" would not. The first one left over is named in the failure.
        const QRegularExpressionMatch left =
            QRegularExpression(QStringLiteral("\\{[a-z-]+\\}")).match(guide);
        QVERIFY2(!left.hasMatch(), qPrintable(left.captured()));
    }

    void theFileNamesEveryShortcutAndMenuEntry_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::newRow("character editor") << false;
        QTest::newRow("mecha editor") << true;
    }
    void theFileNamesEveryShortcutAndMenuEntry()
    {
        QFETCH(bool, mecha);
        // Held as a QWidget so that both editors go through the same search; the two forms share
        // no closer type here.
        std::unique_ptr<QWidget> window;
        if (mecha)
            window = std::make_unique<CreatedForm<MechaEditor>>();
        else
            window = std::make_unique<CreatedForm<CharacterEditor>>();
        const QStringList entries = EntriesAndKeys(*window);
        // The earlier versions' entry and key at least; a window without
        // them would prove nothing.
        QVERIFY(entries.contains(QStringLiteral("以前の版を開く…")));
        QVERIFY(entries.contains(QStringLiteral("Ctrl+H")));
        const QString guide = ShippedGuide();
        // The first entry missing from the guide ends the row and is named in the message.
        for (const QString &entry : entries)
            QVERIFY2(guide.contains(entry),
                     qPrintable(entry + QStringLiteral(" is not in korvane.HLP")));
    }

    void anInstallKeepsTheFileBesideTheProgramOrInItsShareFolder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("found");
        // Both places are filled, so this row settles the order: the file beside the program wins
        // over the one in the share folder.
        QTest::newRow("beside the program")
            << QStringList{"bin/korvane.HLP", "share/korvane/korvane.HLP"} << "bin/korvane.HLP";
        QTest::newRow("a Linux install")
            << QStringList{"share/korvane/korvane.HLP"} << "share/korvane/korvane.HLP";
        QTest::newRow("none: the name beside the program") << QStringList{} << "bin/korvane.HLP";
        QTest::newRow("a folder of that name is no file")
            << QStringList{"share/korvane/korvane.HLP/"} << "bin/korvane.HLP";
    }
    // Builds a small install tree under a temporary prefix and asks where the help file would be
    // for a program at bin/korvane. That program file is not created; its path is enough.
    void anInstallKeepsTheFileBesideTheProgramOrInItsShareFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, found);
        QTemporaryDir prefix;
        QDir root(prefix.path());
        QVERIFY(root.mkpath(QStringLiteral("bin")));
        for (const QString &file : files) {
            // A trailing slash in the row stands for a folder, made under the help file's own name
            // to show that mere existence isn't enough.
            if (file.endsWith(QLatin1Char('/'))) {
                QVERIFY(root.mkpath(file));
                continue;
            }
            // QFile::open creates the file but not the folders above it.
            QVERIFY(root.mkpath(QFileInfo(file).path()));
            QFile made(root.filePath(file));
            // An empty file will do, since the lookup is tested on paths and not on content.
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        QCOMPARE(InstalledHelpFileFor(root.filePath(QStringLiteral("bin/korvane"))),
                 root.filePath(found));
    }
};

// QTEST_MAIN rather than the guiless form, because the editors built above are widgets and need a
// QApplication.
QTEST_MAIN(TestHelpGuide)
#include "HelpGuideTest.moc"
