// The X server or Wayland compositor tried with a bare connection, as its
// own library would make one; nothing is said over it.
#include "platform/DisplayReach.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connects to a local socket; abstract names start with a zero byte.
bool AnswersAt(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0;
    if (path.isEmpty() || path.size() + offset >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    ::close(fd);
    return connected;
}

bool AnswersOverTcp(const QByteArray &host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool connected = false;
    for (addrinfo *at = found; at != nullptr && !connected; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        connected = ::connect(fd, at->ai_addr, at->ai_addrlen) == 0;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

// DISPLAY is [host]:number[.screen], or a socket's path (as macOS's
// launchd and some remote shells give it) with :number after it.
bool XServerAnswers(const QByteArray &display)
{
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return false;
    const QByteArray host = display.left(colon);
    QByteArray number = display.mid(colon + 1);
    if (const qsizetype dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot);
    bool isNumber = false;
    const int server = number.toInt(&isNumber);
    if (!isNumber || server < 0)
        return false;
    if (host.startsWith('/'))
        return AnswersAt(host, false) || AnswersAt(display, false);
    if (host.isEmpty() || host == "unix") {
        const QByteArray socket = "/tmp/.X11-unix/X" + number;
        return AnswersAt(socket, false) || AnswersAt(socket, true);
    }
    return AnswersOverTcp(host, 6000 + server);
}

// WAYLAND_DISPLAY is a socket's name in XDG_RUNTIME_DIR, or a path.
bool CompositorAnswers(const QByteArray &name)
{
    if (name.startsWith('/'))
        return AnswersAt(name, false);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    return AnswersAt(runtime + '/' + name, false);
}

} // namespace

bool DisplayReachable()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    return (!display.isEmpty() && XServerAnswers(display))
           || (!wayland.isEmpty() && CompositorAnswers(wayland));
}
