#include "save/SaveHistory.h"

#include "platform/FileIdentity.h"
#include "platform/FileWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxVersions = 20;
constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;
// The file in a save's folder that names the save.
const QString kPathFile = QStringLiteral("save-path");
const QString kTimeFormat = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");
// Room for the hash, the mark and a file system's 255-byte name limit.
constexpr int kMaxNameBytes = 120;

QString Absolute(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The save's base name cut to whole characters within kMaxNameBytes, with
// nothing in it that would make a folder name awkward.
QString ShortBaseName(const QString &absolute)
{
    QString name = QFileInfo(absolute).fileName();
    while (name.toUtf8().size() > kMaxNameBytes)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(u'_');
    return name;
}

struct ParsedName {
    QDateTime time;
    int number = 1; // 1 for no suffix, 2 for "-2" ...
};

std::optional<ParsedName> Parse(const QString &name)
{
    static const QRegularExpression
        pattern(QStringLiteral("^(\\d{8}T\\d{6}\\.\\d{3}Z)(?:-([1-9]\\d{0,8}))?\\.fts$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    ParsedName parsed;
    parsed.time = QDateTime::fromString(match.captured(1), kTimeFormat);
    if (!parsed.time.isValid())
        return std::nullopt;
    parsed.time.setTimeSpec(Qt::UTC);
    if (match.hasCaptured(2)) {
        parsed.number = match.captured(2).toInt();
        if (parsed.number < 2)
            return std::nullopt;
    }
    return parsed;
}

// Whether the file at path holds exactly bytes; read in pieces, so a large
// save is not held twice.
bool FileHolds(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    QByteArray chunk(qsizetype(std::min<qint64>(bytes.size(), 1 << 20)) + 1, Qt::Uninitialized);
    qint64 at = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            return at == bytes.size();
        if (at + got > bytes.size()
            || std::memcmp(chunk.constData(), bytes.constData() + at, size_t(got)) != 0)
            return false;
        at += got;
    }
}

// Applies the bound to versions (oldest first), with a version of
// pendingSize bytes about to be kept as the newest (none for -1): the first
// and the newest always stay, then the newest others while both the count
// and the size allow.
void ApplyBound(const QList<SaveVersion> &versions, qint64 pendingSize)
{
    const bool pending = pendingSize >= 0;
    // The versions that stay whatever the bound: the first, and the newest
    // when no other is about to be kept.
    const int last = int(versions.size()) - (pending ? 0 : 1);
    if (last <= 1)
        return;
    qint64 total = versions.first().size + (pending ? pendingSize : versions.last().size);
    int count = 2;
    int keepFrom = last; // the others from this index on stay
    for (int i = last - 1; i >= 1; --i) {
        if (count + 1 > kMaxVersions || total + versions[i].size > kMaxBytes)
            break;
        ++count;
        total += versions[i].size;
        keepFrom = i;
    }
    for (int i = 1; i < keepFrom; ++i)
        QFile::remove(versions[i].path);
}

} // namespace

SaveHistory::SaveHistory(const QString &savePath) : savePath_(Absolute(savePath)) {}

QString SaveHistory::RootFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative setting is to be ignored, as the XDG rules say.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data) + QStringLiteral("/korvane/history");
}

QString SaveHistory::Folder() const
{
    if (savePath_.isEmpty())
        return QString();
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(savePath_), QCryptographicHash::Sha256);
    return RootFolder() + u'/' + ShortBaseName(savePath_) + u'-'
           + QString::fromLatin1(hash.toHex().left(16));
}

QList<SaveVersion> SaveHistory::Versions() const
{
    struct Entry {
        SaveVersion version;
        int number;
    };
    QList<Entry> entries;
    const QString folder = Folder();
    if (folder.isEmpty())
        return {};
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : files) {
        const std::optional<ParsedName> parsed = Parse(info.fileName());
        if (!parsed)
            continue;
        entries.append({SaveVersion{info.fileName(), info.absoluteFilePath(), parsed->time, info.size()},
                        parsed->number});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.version.time != b.version.time)
            return a.version.time < b.version.time;
        return a.number < b.number;
    });
    QList<SaveVersion> versions;
    versions.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        versions.append(entry.version);
    return versions;
}

std::optional<QByteArray> SaveHistory::Read(const QString &versionName) const
{
    if (!Parse(versionName))
        return std::nullopt;
    const QString folder = Folder();
    if (folder.isEmpty())
        return std::nullopt;
    return ReadRegularFile(folder + u'/' + versionName);
}

bool SaveHistory::Keep(const QByteArray &bytes)
{
    const QString folder = Folder();
    if (folder.isEmpty() || !MakePrivateFolder(RootFolder()) || !MakePrivateFolder(folder))
        return false;
    const QString pathFile = folder + u'/' + kPathFile;
    const QByteArray recorded = QFile::encodeName(savePath_) + '\n';
    if (!FileHolds(pathFile, recorded)) {
        FileWriter writer(pathFile);
        writer.SetMode(0600);
        if (!(writer.Open() && writer.Write(recorded) && writer.Commit()))
            return false;
    }

    QList<SaveVersion> versions = Versions();
    if (!versions.isEmpty() && versions.last().size == bytes.size()
        && FileHolds(versions.last().path, bytes)) {
        ApplyBound(versions, -1);
        return true;
    }
    // Room for one more first, so that no kill at any moment leaves more
    // than 20; what goes here would go once the new version is kept anyway.
    // Its size counts only once it is kept: a failed keep of a large file
    // must not take the others with it.
    ApplyBound(versions, 0);
    versions = Versions();

    // Named by the time now, never before the newest kept one, so that the
    // order of the names is the order of the versions.
    QDateTime time = QDateTime::currentDateTimeUtc();
    if (!versions.isEmpty() && versions.last().time > time)
        time = versions.last().time;
    const QString stem = time.toString(kTimeFormat);
    int number = 1;
    if (!versions.isEmpty() && versions.last().time == time) {
        if (const std::optional<ParsedName> newest = Parse(versions.last().name))
            number = newest->number + 1;
    }
    const auto nameFor = [&](int n) {
        return n < 2 ? stem + QStringLiteral(".fts") : stem + QStringLiteral("-%1.fts").arg(n);
    };
    while (IdentityAt(folder + u'/' + nameFor(number)).kind != FileIdentity::Kind::Missing)
        ++number;
    const QString name = nameFor(number);
    const QString path = folder + u'/' + name;
    FileWriter writer(path);
    writer.SetMode(0600);
    if (!(writer.Open() && writer.Write(bytes) && writer.Commit()))
        return false;
    if (!FileHolds(path, bytes)) {
        QFile::remove(path);
        return false;
    }

    ApplyBound(Versions(), -1);
    return true;
}
