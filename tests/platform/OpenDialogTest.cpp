// The open-file dialog: its test seam, and Qt's own dialog taking a typed
// name of a file that does not exist.
#include "platform/OpenDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Description and pattern are separated by a bar; the real dialog has to turn this into Qt's form
// with the pattern in parentheses.
const QString kFilter = QStringLiteral("セーブデータ（Save*.fts）|save*.fts");

// Runs the real dialog; `answer` acts on it once it is the modal window.
bool runDialog(OpenDialog &dialog, const std::function<void(QFileDialog *)> &answer)
{
    QTimer poll;
    poll.setInterval(10);
    // Execute() does not return until the dialog closes, so the answer has to come from a timer
    // firing inside the dialog's own event loop. Until a file dialog is the active modal window
    // the cast gives null and the next tick tries again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // Stopped before answering, so that a tick arriving while the answer runs cannot
            // answer a second time.
            poll.stop();
            answer(box);
        }
    });
    poll.start();
    return dialog.Execute(nullptr);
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
        // An empty name in the queue stands for a cancelled dialog.
        OpenDialog::Hook::QueueName(QString());

        QVERIFY(dialog.Execute(nullptr));
        QCOMPARE(dialog.FileName(), QStringLiteral("/saves/save1.fts"));
        // A cancel, then an empty queue: both leave the name as it was.
        QVERIFY(!dialog.Execute(nullptr));
        QVERIFY(!dialog.Execute(nullptr));
        QCOMPARE(dialog.FileName(), QStringLiteral("/saves/save1.fts"));
        // Three runs, three entries: the filter is recorded on a cancel and on an empty queue as
        // well.
        QCOMPARE(OpenDialog::Hook::FiltersShown(), (QStringList{kFilter, kFilter, kFilter}));
        // Taken out again so that the tests below reach the real dialog.
        OpenDialog::Hook::Remove();
    }

    void typedNameOfAMissingFileComesBack()
    {
        QTemporaryDir dir;
        OpenDialog dialog;
        dialog.SetFilter(kFilter);
        QStringList filters;
        bool ownDialog = false;
        const QString typed = dir.filePath(QStringLiteral("save9.fts"));
        const bool chosen = runDialog(dialog, [&](QFileDialog *box) {
            // The box is examined while it is open, and the findings are copied out to be compared
            // after Execute() has returned.
            filters = box->nameFilters();
            ownDialog = box->testOption(QFileDialog::DontUseNativeDialog)
                        && box->fileMode() == QFileDialog::AnyFile
                        && box->acceptMode() == QFileDialog::AcceptOpen;
            auto *edit = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit != nullptr);
            edit->setText(typed);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // QFileDialog's own version still runs.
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
        OpenDialog dialog;
        dialog.SetFilter(kFilter);
        dialog.SetFileName(QString());
        QVERIFY(!runDialog(dialog, [](QFileDialog *box) { box->reject(); }));
        QCOMPARE(dialog.FileName(), QString());
    }
};

QTEST_MAIN(TestOpenDialog)
#include "OpenDialogTest.moc"
