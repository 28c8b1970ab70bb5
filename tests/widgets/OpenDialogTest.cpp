// The open-file dialog: its test seam, and Qt's own dialog taking a typed
// name of a file that does not exist.
#include "widgets/OpenDialog.h"
#include "ModalPoller.h"
#include "platform/Registry.h"

#include "PlacementStore.h"
#include "SkipOnWindows.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString kFilter = QStringLiteral("セーブデータ（Save*.fts）|save*.fts");

// Where a dialog starts with no folder remembered: Linux's current folder;
// on Windows none is passed and the system chooses.
QString NoneRemembered()
{
#ifdef Q_OS_WIN
    return QString();
#else
    return QDir::currentPath();
#endif
}

// Qt's dialog is Linux's; the system's dialog on Windows is driven from
// outside under Wine (tests/wine/check_open_dialog.py).
inline constexpr char kSystemDialog[] =
    "the system's dialog on Windows: tests/wine/check_open_dialog.py";

// Runs the real dialog; `answer` acts on it once it is the modal window.
bool RunDialog(OpenDialog &dialog, const std::function<void(QFileDialog *)> &answer)
{
    ModalPoller poll([&](QWidget *modal) {
        if (auto *box = qobject_cast<QFileDialog *>(modal)) {
            poll.Stop();
            answer(box);
        }
    });
    poll.Start();
    return dialog.Execute(nullptr);
}

QByteArray ReadHive()
{
    return StoredPlacements().toUtf8();
}

} // namespace

class TestOpenDialog : public QObject {
    Q_OBJECT
private slots:
    void hookAnswersWithQueuedNames()
    {
        OpenDialog::Hook::Install();
        OpenDialog dialog;
        dialog.SetFilter(kFilter);
        dialog.SetFileName(QStringLiteral("before"));
        OpenDialog::Hook::QueueName(QStringLiteral("/saves/save1.fts"));
        OpenDialog::Hook::QueueName(QString());

        QVERIFY(dialog.Execute(nullptr));
        QCOMPARE(dialog.FileName(), QStringLiteral("/saves/save1.fts"));
        // A cancel, then an empty queue: both leave the name as it was.
        QVERIFY(!dialog.Execute(nullptr));
        QVERIFY(!dialog.Execute(nullptr));
        QCOMPARE(dialog.FileName(), QStringLiteral("/saves/save1.fts"));
        QCOMPARE(OpenDialog::Hook::FiltersShown(), (QStringList{kFilter, kFilter, kFilter}));
        OpenDialog::Hook::Remove();
    }

    void typedNameOfAMissingFileComesBack()
    {
        SKIP_ON_WINDOWS(kSystemDialog);
        QTemporaryDir dir;
        OpenDialog dialog;
        dialog.SetFilter(kFilter);
        QStringList filters;
        bool ownDialog = false;
        const QString typed = dir.filePath(QStringLiteral("save9.fts"));
        const bool chosen = RunDialog(dialog, [&](QFileDialog *box) {
            filters = box->nameFilters();
            ownDialog = box->testOption(QFileDialog::DontUseNativeDialog)
                        && box->fileMode() == QFileDialog::AnyFile
                        && box->acceptMode() == QFileDialog::AcceptOpen;
            auto *edit = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit != nullptr);
            edit->setText(typed);
            static_cast<QDialog *>(box)->accept(); // as the "開く" button does
        });
        QVERIFY(chosen);
        QVERIFY(ownDialog);
        QCOMPARE(filters, QStringList{QStringLiteral("セーブデータ（Save*.fts） (save*.fts)")});
        QCOMPARE(dialog.FileName(), typed);
        QVERIFY(!QFile::exists(typed));
    }

    void cancelLeavesTheNameAsItWas()
    {
        SKIP_ON_WINDOWS(kSystemDialog);
        OpenDialog dialog;
        dialog.SetFilter(kFilter);
        dialog.SetFileName(QString());
        QVERIFY(!RunDialog(dialog, [](QFileDialog *box) { box->reject(); }));
        QCOMPARE(dialog.FileName(), QString());
    }

    // The first dialog starts in the current folder (Windows: none given);
    // once a save has been
    // opened, the dialog of that kind of window starts in its folder, while
    // that folder exists. Another key keeps its own folder.
    void startsInTheFolderOfTheSaveLastOpened()
    {
        ForgetPlacements();
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("game/セーブ")));
        const QString game = dir.filePath(QStringLiteral("game/セーブ"));
        const QString characters = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2");
        const QString mecha = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT3");

        OpenDialog dialog;
        QCOMPARE(dialog.StartFolder(), NoneRemembered()); // no key
        dialog.SetFolderKey(characters);
        QCOMPARE(dialog.StartFolder(), NoneRemembered()); // nothing kept yet
        dialog.RememberFolderOf(game + QStringLiteral("/save1.fts"));
        QCOMPARE(dialog.StartFolder(), game);
        OpenDialog other;
        other.SetFolderKey(mecha);
        QCOMPARE(other.StartFolder(), NoneRemembered());

#ifndef Q_OS_WIN
        // The real dialog shows that folder.
        QString shown;
        QVERIFY(!RunDialog(dialog, [&](QFileDialog *box) {
            shown = box->directory().absolutePath();
            box->reject();
        }));
        QCOMPARE(shown, game);
#endif
        // So does the hook's record.
        OpenDialog::Hook::Install();
        QVERIFY(!dialog.Execute(nullptr));
        QVERIFY(!other.Execute(nullptr));
        QCOMPARE(OpenDialog::Hook::FoldersShown(), (QStringList{game, NoneRemembered()}));
        OpenDialog::Hook::Remove();

        // A folder that is gone: as if none were remembered.
        QVERIFY(QDir(game).removeRecursively());
        QCOMPARE(dialog.StartFolder(), NoneRemembered());
        // A relative name keeps its absolute folder.
        dialog.RememberFolderOf(QStringLiteral("save1.fts"));
        QCOMPARE(dialog.StartFolder(), QDir::currentPath());
        QVERIFY(ReadHive().contains("\"LastFolder\"=\"" + QDir::currentPath().toUtf8() + '"'));
    }
};

QTEST_MAIN(TestOpenDialog)
#include "OpenDialogTest.moc"
