#pragma once
// Starting the Windows suites' helper process and reading its first line.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The helper started with these arguments; its first line of output (say
// "held" or "open") once it printed one, empty when it did not in time.
struct Helper {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray firstLine;

    // Ends it by closing its input and waits for it.
    void finish()
    {
        process->closeWriteChannel();
        process->waitForFinished(30000);
    }
};

inline Helper StartHelper(const QStringList &arguments)
{
    Helper helper;
    helper.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.process->start(QStringLiteral(KORVANE_WINDOWS_HELPER), arguments);
    if (!helper.process->waitForStarted(30000))
        return helper;
    while (!helper.process->canReadLine() && helper.process->waitForReadyRead(30000)) {
    }
    helper.firstLine = helper.process->readLine().trimmed();
    return helper;
}
