// The hand-over's request and answers, whatever carries them.
#include "widgets/InstanceHandOver.h"

#include <QDataStream>
#include <QDir>

namespace {

// A request: the magic, then the path as a length and its UTF-8 bytes.
constexpr char kMagic[] = "KORVANE-OPEN/1\n";
constexpr qsizetype kMagicSize = sizeof(kMagic) - 1;
// Far above any path; a request longer than this is no request of ours.
constexpr quint32 kLongestPath = 64 * 1024;

enum class Parsed { Incomplete, Done, Bad };

Parsed Parse(const QByteArray &bytes, QString &path)
{
    if (bytes.size() < kMagicSize)
        return QByteArray(kMagic, bytes.size()) == bytes ? Parsed::Incomplete : Parsed::Bad;
    if (!bytes.startsWith(kMagic))
        return Parsed::Bad;
    if (bytes.size() < kMagicSize + 4)
        return Parsed::Incomplete;
    QDataStream stream(bytes.mid(kMagicSize, 4));
    quint32 length = 0;
    stream >> length;
    if (length == 0 || length > kLongestPath)
        return Parsed::Bad;
    if (bytes.size() < kMagicSize + 4 + qsizetype(length))
        return Parsed::Incomplete;
    if (bytes.size() > kMagicSize + 4 + qsizetype(length))
        return Parsed::Bad;
    const QByteArray utf8 = bytes.mid(kMagicSize + 4);
    path = QString::fromUtf8(utf8);
    // Only an absolute path that survives the round trip, with no NUL in it.
    if (path.toUtf8() != utf8 || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return Parsed::Bad;
    return Parsed::Done;
}

// The user a second start expects the running instance to run as, set by a test.
QString &HookedServerUser()
{
    static QString user;
    return user;
}

} // namespace

void InstanceHandOver::ServerUserHook::Install(const QString &user)
{
    HookedServerUser() = user;
}

void InstanceHandOver::ServerUserHook::Remove()
{
    HookedServerUser().clear();
}

QString InstanceHandOver::ServerUserHook::User()
{
    return HookedServerUser();
}

InstanceHandOver::InstanceHandOver(QObject *parent) : QObject(parent) {}

InstanceHandOver::~InstanceHandOver() = default;

QByteArray InstanceHandOver::Request(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    QByteArray bytes(kMagic, kMagicSize);
    QDataStream stream(&bytes, QIODevice::Append);
    stream << quint32(utf8.size());
    bytes.append(utf8);
    return bytes;
}

InstanceHandOver::Step InstanceHandOver::hear(Conversation &conversation, const QByteArray &bytes)
{
    // Only the second start's word that it heard the answer lets the file
    // be acted on: a start that gave up waiting has told the user itself.
    if (!conversation.answered.isEmpty()) {
        if (bytes.isEmpty())
            return Step::Wait;
        return bytes.front() == kHeard ? Step::HandOver : Step::Close;
    }
    conversation.request += bytes;
    QString path;
    switch (Parse(conversation.request, path)) {
    case Parsed::Incomplete: return Step::Wait;
    case Parsed::Bad: return Step::Drop;
    case Parsed::Done: break;
    }
    conversation.request.clear();
    conversation.answered = path;
    return Step::Answer;
}
