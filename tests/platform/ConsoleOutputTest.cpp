// The standard handles' device: a file or a pipe gets the UTF-8 bytes as
// they are, on both systems, and a refused write says why.
#include "platform/ConsoleOutput.h"
#include "SkipOnWindows.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the device wrote into a fresh file, the texts given one write each.
QByteArray WrittenThrough(const QList<QByteArray> &writes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return "not opened";
    {
        ConsoleOutput out(file.handle());
        if (!out.isOpen() || out.IsConsole())
            return "no file";
        for (const QByteArray &bytes : writes) {
            if (out.write(bytes) != bytes.size())
                return "short write";
        }
    }
    file.close();
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly))
        return "not read";
    return back.readAll();
}

} // namespace

class TestConsoleOutput : public QObject {
    Q_OBJECT
private slots:
    void aFileGetsTheBytes_data()
    {
        const QByteArray japanese =
            QStringLiteral("人物\t機体種類\n「KORVANE ～since 2047～」\n").toUtf8();
        const QByteArray emoji = QStringLiteral("𠮷\n").toUtf8(); // outside the 16-bit range
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("English") << QList<QByteArray>{"korvane-cli 1.0.0\n"}
                                 << QByteArray("korvane-cli 1.0.0\n");
        // LF stays LF on Windows as well: the same bytes as on Linux.
        QTest::newRow("Japanese, lines kept") << QList<QByteArray>{japanese} << japanese;
        QTest::newRow("a character in two writes")
            << QList<QByteArray>{japanese.left(1), japanese.mid(1, 4), japanese.mid(5)} << japanese;
        QTest::newRow("a pair of surrogates in two writes")
            << QList<QByteArray>{emoji.left(2), emoji.mid(2)} << emoji;
        QTest::newRow("nothing") << QList<QByteArray>{} << QByteArray();
    }
    void aFileGetsTheBytes()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QByteArray, expected);
        QCOMPARE(WrittenThrough(writes), expected);
    }

    void aRefusedWriteSaysWhy()
    {
        SKIP_ON_WINDOWS(
            "/dev/full is Linux's; a closed pipe on Windows is proved by the console test under Wine");
        QFile full(QStringLiteral("/dev/full"));
        QVERIFY(full.open(QIODevice::WriteOnly));
        ConsoleOutput out(full.handle());
        QVERIFY(out.isOpen());
        QCOMPARE(out.write("korvane\n"), qint64(-1));
        QCOMPARE(out.errorString(), qt_error_string(ENOSPC));
    }

    void nothingIsRead()
    {
        ConsoleOutput out(1);
        QVERIFY(out.isSequential());
        QVERIFY(!out.isReadable());
        char byte = 0;
        QCOMPARE(out.read(&byte, 1), qint64(-1));
    }
};

QTEST_GUILESS_MAIN(TestConsoleOutput)
#include "ConsoleOutputTest.moc"
