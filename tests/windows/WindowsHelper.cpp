// A second process for the Windows suites, told what to do by its arguments:
//   guard             takes the single-instance guard, prints "held" or
//                     "refused", and keeps it until its input ends
//   hold FILE MODE    opens FILE as another program would (MODE: "none"
//                     shares nothing, "read" reads and shares reading,
//                     "write" writes and shares everything), prints "open",
//                     and keeps it open until its input ends
//   rewrite FILE N    replaces FILE through the one writer again and again,
//                     each time with content N bytes long of one repeated
//                     byte, the next byte each time; killed by the suite
//   store KEY T L W H stores a placement through the registry accessor,
//                     as a window's close does
//   read KEY          prints the placement the registry accessor reads
//   send FILE         hands FILE to the running instance as a second start
//                     does, and prints "taken" or "not taken"
//   send-as SID FILE  the same, for a second start that expects the running
//                     instance to run as the user SID (the check's seam)
//   arguments WORD    prints WORD in UTF-8 as the program's arguments read
//                     from the wide command line give it
#include "platform/Exception.h"
#include "platform/FileWriter.h"
#include "platform/InstanceGuard.h"
#include "platform/PathForm.h"
#include "platform/Registry.h"
#include "widgets/InstanceHandOver.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

#include <cstdio>

namespace {

void Say(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Waits until the suite closes this process's input.
void AwaitEndOfInput()
{
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    }
}

int Hold(const QString &file, const QString &mode)
{
    DWORD access = GENERIC_READ;
    DWORD share = 0;
    if (mode == QLatin1String("read")) {
        share = FILE_SHARE_READ;
    } else if (mode == QLatin1String("write")) {
        access = GENERIC_READ | GENERIC_WRITE;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    }
    const std::wstring name = QDir::toNativeSeparators(file).toStdWString();
    const HANDLE handle = ::CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Say("failed");
        return 1;
    }
    Say("open");
    AwaitEndOfInput();
    ::CloseHandle(handle);
    return 0;
}

int Rewrite(const QString &file, qint64 size)
{
    Say("writing");
    for (unsigned round = 0;; ++round) {
        const QByteArray bytes(size, char('a' + round % 26));
        if (FileWriter::Replace(file, bytes) != FileWriter::Failure::None) {
            Say("failed");
            return 1;
        }
    }
}

int Store(const QStringList &values)
{
    Registry registry;
    registry.OpenKey(values[0], true);
    try {
        registry.WriteIntegers({{QStringLiteral("Top"), values[1].toInt()},
                                {QStringLiteral("Left"), values[2].toInt()},
                                {QStringLiteral("Width"), values[3].toInt()},
                                {QStringLiteral("Height"), values[4].toInt()}});
    } catch (const Exception &e) {
        Say(e.Message().toUtf8().constData());
        return 1;
    }
    Say("stored");
    return 0;
}

int Read(const QString &key)
{
    Registry registry;
    registry.OpenKey(key, false);
    try {
        QString text;
        for (const char *name : {"Top", "Left", "Width", "Height"})
            text += QStringLiteral("%1=%2 ")
                        .arg(QLatin1String(name))
                        .arg(registry.ReadInteger(QLatin1String(name)));
        Say(text.trimmed().toUtf8().constData());
    } catch (const Exception &e) {
        Say(e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);
    if (command == QLatin1String("guard")) {
        InstanceGuard guard;
        Say(guard.TryAcquire() ? "held" : "refused");
        AwaitEndOfInput();
        return 0;
    }
    if (command == QLatin1String("hold") && arguments.size() == 4)
        return Hold(arguments[2], arguments[3]);
    if (command == QLatin1String("rewrite") && arguments.size() == 4)
        return Rewrite(arguments[2], arguments[3].toLongLong());
    if (command == QLatin1String("store") && arguments.size() == 7)
        return Store(arguments.mid(2));
    if (command == QLatin1String("read") && arguments.size() == 3)
        return Read(arguments[2]);
    if (command == QLatin1String("arguments") && arguments.size() == 3) {
        Say(ProgramArguments(argc, argv).value(2).toUtf8().constData());
        return 0;
    }
    if (command == QLatin1String("send") && arguments.size() == 3) {
        const bool taken = InstanceHandOver::Send(arguments[2], 20000);
        Say(taken ? "taken" : "not taken");
        return taken ? 0 : 1;
    }
    if (command == QLatin1String("send-as") && arguments.size() == 4) {
        InstanceHandOver::ServerUserHook::Install(arguments[2]);
        const bool taken = InstanceHandOver::Send(arguments[3], 20000);
        Say(taken ? "taken" : "not taken");
        return taken ? 0 : 1;
    }
    Say("usage: guard | hold FILE none|read|write | rewrite FILE SIZE | store KEY T L W H | read KEY | send FILE"
        " | send-as SID FILE | arguments WORD");
    return 2;
}
