// What a drop on a window carries: one local file to be read, or nothing.
#include "widgets/FileDrop.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// Exercises FileDrop at two levels: LocalFile and Refusal on bare mime data, then Take on a drop
// or drag-move event made from such data, whose acceptance and action are checked too. Two tables
// give the cases, one of what is carried and one of the actions the source offers. The functions
// share one temporary folder, which lives as long as the test object, so a file made for one row
// is still there for the next.
class TestFileDrop : public QObject {
    Q_OBJECT
private slots:
    void oneLocalFileOnly_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        // Qt Test calls this function before the rows run, so just the path is known here; the
        // test body makes the file.
        const QString file = dir_.filePath(QStringLiteral("save1.fts"));
        const QUrl url = QUrl::fromLocalFile(file);
        QTest::newRow("one file") << QList<QUrl>{url} << QString() << true;
        QTest::newRow("one file, also as text") << QList<QUrl>{url} << url.toString() << true;
        // A missing file is still taken: whether it can be read is not decided by the drop.
        QTest::newRow("a file not there")
            << QList<QUrl>{QUrl::fromLocalFile(file + "x")} << QString() << true;
        // The number of addresses counts, even when both name the same file.
        QTest::newRow("two files") << QList<QUrl>{url, url} << QString() << false;
        QTest::newRow("a folder") << QList<QUrl>{QUrl::fromLocalFile(dir_.path())} << QString() << false;
        QTest::newRow("a remote file")
            << QList<QUrl>{QUrl("https://example.org/save1.fts")} << QString() << false;
        // The text is a valid path, but text alone does not make a file drop.
        QTest::newRow("text only") << QList<QUrl>{} << file << false;
        // The expected path is built from the address's path alone, so the host "localhost" must
        // not show up in the result.
        QUrl local = url;
        local.setHost(QStringLiteral("localhost"));
        QTest::newRow("a file of localhost") << QList<QUrl>{local} << QString() << true;
    }
    void oneLocalFileOnly()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        // Makes an empty file; the unnamed QFile closes it at the end of the statement.
        QVERIFY(QFile(dir_.filePath(QStringLiteral("save1.fts"))).open(QIODevice::WriteOnly));
        QMimeData data;
        // An empty column sets nothing, so the data carries just the kinds its row names.
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        // The file as the system names it: with "\" on Windows.
        const QString expected =
            taken ? QDir::toNativeSeparators(QUrl::fromLocalFile(urls.first().path()).toLocalFile())
                  : QString();
        QCOMPARE(FileDrop::LocalFile(&data), expected);

        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        // Starts as the opposite of what is expected, so that Take has to set the state itself in
        // both cases.
        drop.setAccepted(!taken);
        QCOMPARE(FileDrop::Take(&drop), expected);
        QCOMPARE(drop.isAccepted(), taken);
        if (taken)
            QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }

    // A file: address of another computer is taken, to be refused with the
    // command line's text; no other drop has a refusal.
    void anotherComputersFileIsRefused()
    {
        QMimeData data;
        const QUrl url(QStringLiteral("file://elsewhere.example/share/save1.fts"));
        data.setUrls({url});
        QCOMPARE(FileDrop::LocalFile(&data), QString());
        QCOMPARE(FileDrop::Refusal(&data),
                 QStringLiteral("file://elsewhere.example/share/save1.fts はこのコンピューター上の"
                                "ファイルではないため、開けません。"));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCOMPARE(FileDrop::Take(&drop), QString());
        // An accepted event with an empty path is therefore possible: a caller of Take cannot tell
        // from acceptance that there is a file to read.
        QVERIFY(drop.isAccepted());

        // setUrls replaces the earlier address, so the same data object serves for the next cases.
        data.setUrls({QUrl(QStringLiteral("https://example.org/save1.fts"))});
        QCOMPARE(FileDrop::Refusal(&data), QString());
        data.setUrls({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("save1.fts")))});
        QCOMPARE(FileDrop::Refusal(&data), QString());
    }

    void nothingWithoutData() { QCOMPARE(FileDrop::LocalFile(nullptr), QString()); }

    // Never a move, which would let the source delete the file.
    void aDropOnlyReads_data()
    {
        QTest::addColumn<Qt::DropActions>("possible");
        QTest::addColumn<Qt::DropAction>("action");
        QTest::newRow("all") << (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) << Qt::CopyAction;
        // Copy is preferred, link comes next; with move alone nothing is left to choose, and the
        // drop is ignored.
        QTest::newRow("move or link") << (Qt::MoveAction | Qt::LinkAction) << Qt::LinkAction;
        QTest::newRow("move only") << Qt::DropActions(Qt::MoveAction) << Qt::IgnoreAction;
        QTest::newRow("none") << Qt::DropActions() << Qt::IgnoreAction;
    }
    void aDropOnlyReads()
    {
        QFETCH(Qt::DropActions, possible);
        QFETCH(Qt::DropAction, action);
        QCOMPARE(FileDrop::ReadingAction(possible), action);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("save2.fts")))});
        // QDragMoveEvent derives from QDropEvent, so Take judges a drag still under way by the
        // same rules as the drop.
        QDragMoveEvent move(QPoint(5, 5), possible, &data, Qt::LeftButton, Qt::NoModifier);
        const bool taken = action != Qt::IgnoreAction;
        // The data holds a good local file in each row, so an empty path here comes from the
        // offered actions alone.
        QCOMPARE(FileDrop::Take(&move).isEmpty(), !taken);
        QCOMPARE(move.isAccepted(), taken);
        if (taken)
            QCOMPARE(move.dropAction(), action);
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestFileDrop)
#include "FileDropTest.moc"
