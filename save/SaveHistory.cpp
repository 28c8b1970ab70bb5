// Keeps the history of earlier versions: its folders, names, records and bound.
#include "save/SaveHistory.h"

#include "platform/FileIdentity.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "platform/UserFolders.h"
#include "save/ContentHash.h"
#include "save/VersionKeeper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxVersions = 20;
constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;
// This file in a save's folder names the save.
const QString kPathFile = QStringLiteral("save-path");
const QString kTimeFormat = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");
// This leaves room for the hash, the mark and a file system's 255-byte name limit.
constexpr int kMaxNameBytes = 120;

// Each version's record, an extended attribute (SaveHistory::kRecordAttribute),
// holds a mark, the key and the hash of its content, the file it was taken for
// (device, inode, time of its last write), so that a file written or put there
// since is not believed, and a check of all that, so that a damaged record is
// not believed either.
const QByteArray kRecordMark = QByteArrayLiteral("korvane1");
constexpr qsizetype kRecordSize = 8 + 8 + 16 + 3 * 8 + 8;

using VersionRecord = SaveHistory::Record;

QByteArray RecordCheck(const QByteArray &fields)
{
    return ContentHash::Of(fields, 0x6B6F7276616E6531ull).left(8);
}

QString Absolute(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Cuts the save's base name to whole characters within kMaxNameBytes and
// leaves nothing in it that would make a folder name awkward.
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
    // Takes the digits of kTimeFormat as they stand: a parse through the
    // format would take as long as listing the folder did.
    const auto number = [&](int at, int length) { return QStringView(name).mid(at, length).toInt(); };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(9, 2), number(11, 2), number(13, 2), number(16, 3));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    ParsedName parsed;
    parsed.time = QDateTime(date, time, Qt::UTC);
    if (match.hasCaptured(2)) {
        parsed.number = match.captured(2).toInt();
        if (parsed.number < 2)
            return std::nullopt;
    }
    return parsed;
}

} // namespace

std::optional<SaveHistory::Record> SaveHistory::recordOf(const QString &path, bool unchanged)
{
    const std::optional<QByteArray> record = ExtendedAttributeAt(path, kRecordAttribute);
    if (!record)
        return std::nullopt;
    if (!unchanged)
        return ParseRecord(*record, nullptr);
    const FileIdentity file = IdentityAt(path);
    return ParseRecord(*record, &file);
}

std::optional<QByteArray> SaveHistory::hashOfFile(const QString &path, quint64 key)
{
    FileReader file(path);
    ContentHash hash(key);
    if (!file.ReadPieces([&](const char *data, qint64 size) {
            hash.Add(data, size);
            return true;
        }))
        return std::nullopt;
    return hash.Result();
}

bool SaveHistory::isDamagedAt(const QString &path)
{
    const std::optional<VersionRecord> record = recordOf(path, false);
    return record && hashOfFile(path, record->key) != std::optional<QByteArray>(record->hash);
}

std::optional<int> SaveHistory::numberOf(const QString &name)
{
    const std::optional<ParsedName> parsed = Parse(name);
    return parsed ? std::optional<int>(parsed->number) : std::nullopt;
}

QString SaveHistory::nameOf(const QDateTime &time, int number)
{
    const QString stem = time.toString(kTimeFormat);
    return number < 2 ? stem + QStringLiteral(".fts") : stem + QStringLiteral("-%1.fts").arg(number);
}

void SaveHistory::applyBound(const QList<SaveVersion> &versions, qint64 pendingSize,
                             const QStringList &kept)
{
    const int n = int(versions.size());
    if (n <= 1)
        return;
    QList<bool> stays(n, false);
    stays[0] = true;
    int count = 1 + (pendingSize >= 0 ? 1 : 0);
    qint64 total = versions.first().size + std::max<qint64>(pendingSize, 0);
    for (int i = 1; i < n; ++i) {
        if (kept.contains(versions[i].name)) {
            stays[i] = true;
            ++count;
            total += versions[i].size;
        }
    }
    for (int i = n - 1; i >= 1; --i) {
        if (stays[i])
            continue;
        if (count + 1 > kMaxVersions || total + versions[i].size > kMaxBytes)
            break;
        stays[i] = true;
        ++count;
        total += versions[i].size;
    }
    for (int i = 1; i < n; ++i) {
        if (!stays[i])
            QFile::remove(versions[i].path);
    }
}

QByteArray SaveHistory::RecordFor(quint64 key, const QByteArray &hash, const FileIdentity &file)
{
    QByteArray record = kRecordMark;
    record.append(reinterpret_cast<const char *>(&key), 8);
    record.append(hash.left(16).leftJustified(16, '\0'));
    const quint64 identity[3] = {file.device, file.inode, quint64(file.modifiedNs)};
    record.append(reinterpret_cast<const char *>(identity), sizeof identity);
    return record + RecordCheck(record);
}

std::optional<SaveHistory::Record> SaveHistory::ParseRecord(const QByteArray &attribute,
                                                            const FileIdentity *file)
{
    if (attribute.size() != kRecordSize || !attribute.startsWith(kRecordMark)
        || RecordCheck(attribute.left(kRecordSize - 8)) != attribute.right(8))
        return std::nullopt;
    Record parsed;
    std::memcpy(&parsed.key, attribute.constData() + 8, 8);
    parsed.hash = attribute.mid(16, 16);
    qint64 size = 0;
    std::memcpy(&size, parsed.hash.constData() + 8, 8);
    quint64 identity[3] = {};
    std::memcpy(identity, attribute.constData() + 32, sizeof identity);
    parsed.device = identity[0];
    parsed.inode = identity[1];
    parsed.modifiedNs = qint64(identity[2]);
    parsed.size = size;
    if (file != nullptr
        && (file->kind != FileIdentity::Kind::Regular || file->device != parsed.device
            || file->inode != parsed.inode || file->modifiedNs != parsed.modifiedNs
            || file->size != size))
        return std::nullopt;
    return parsed;
}

SaveHistory::SaveHistory(const QString &savePath) : lexicalPath_(Absolute(savePath))
{
    // Keyed by what the save is: "a/link/../save1.fts" and the file it
    // leads to share one history, and no other save's.
    savePath_ = ResolvedPath(savePath);
    if (savePath_.isEmpty())
        savePath_ = lexicalPath_;
    takeOver();
}

QString SaveHistory::RootFolder()
{
    return DataFolder() + QStringLiteral("/korvane/history");
}

QString SaveHistory::DataFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative setting is to be ignored, as the XDG rules say.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = DefaultUserDataFolder();
    return QDir::cleanPath(data);
}

QString SaveHistory::folderFor(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256);
    return RootFolder() + u'/' + ShortBaseName(path) + u'-' + QString::fromLatin1(hash.toHex().left(16));
}

QString SaveHistory::Folder() const
{
    return folderFor(savePath_);
}

QString SaveHistory::UnsafeText(const QString &folder)
{
    return QStringLiteral("以前の版を残すフォルダ %1 は、ほかのユーザーが変更できるため使えません。"
                          "このフォルダとその上のフォルダを自分だけが書き込めるようにしてください。")
        .arg(folder);
}

namespace {

// Whether the folder at path is the user's own and private; with make, a
// missing one is made and an existing one made private. problem receives
// the text for a folder that is another user's.
bool OwnFolder(const QString &path, bool make, QString &problem)
{
    const bool exists = IdentityAt(path).kind != FileIdentity::Kind::Missing;
    if (exists ? IsOwnFolder(path) && (!make || MakePrivateFolder(path))
               : make && MakePrivateFolder(path))
        return true;
    if (IdentityAt(path).kind != FileIdentity::Kind::Missing && !IsOwnFolder(path))
        problem = SaveHistory::UnsafeText(path);
    return false;
}

// Tells what the file in a save's folder that names the save says about it.
enum class Recorded { ThisSave, AnotherSave, Nothing };

Recorded RecordedIn(const QString &pathFile, const QByteArray &recorded)
{
    FileIdentity identity;
    const std::optional<QByteArray> found = ReadRegularFile(pathFile, &identity);
    if (found && OwnAndPrivate(identity))
        return *found == recorded ? Recorded::ThisSave : Recorded::AnotherSave;
    return IdentityAt(pathFile).kind == FileIdentity::Kind::Missing ? Recorded::Nothing
                                                                    : Recorded::AnotherSave;
}

} // namespace

SaveHistory::Place SaveHistory::lookAtPlace() const
{
    Place place;
    const QString folder = Folder();
    if (folder.isEmpty())
        return place;
    // The data folder and all above it as ssh checks a home: a folder that
    // another user can change lets that user plant versions or take them.
    const QString data = DataFolder();
    const QString unsafe = FolderOthersCanChange(data);
    if (!unsafe.isEmpty()) {
        place.problem = UnsafeText(unsafe);
        return place;
    }
    // Below it, every folder is the user's own and private.
    for (const QString &path : {data + QStringLiteral("/korvane"), RootFolder(), folder}) {
        if (!OwnFolder(path, false, place.problem))
            return place;
    }
    // The folder is this save's only while it records this save's path.
    place.usable =
        RecordedIn(folder + u'/' + kPathFile, QFile::encodeName(savePath_) + '\n') == Recorded::ThisSave;
    return place;
}

bool SaveHistory::makePlace()
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;
    const QString data = DataFolder();
    if (!FolderOthersCanChange(data).isEmpty())
        return false;
    QString problem;
    if (!OwnFolder(data + QStringLiteral("/korvane"), true, problem)
        || !OwnFolder(RootFolder(), true, problem))
        return false;
    takeOver();
    if (!OwnFolder(folder, true, problem))
        return false;
    const QString pathFile = folder + u'/' + kPathFile;
    const QByteArray recorded = QFile::encodeName(savePath_) + '\n';
    switch (RecordedIn(pathFile, recorded)) {
    case Recorded::ThisSave: return true;
    case Recorded::AnotherSave: return false;
    case Recorded::Nothing: break;
    }
    FileWriter writer(pathFile);
    writer.SetMode(0600);
    return writer.Open() && writer.Write(recorded) && writer.Commit();
}

QString SaveHistory::Problem() const
{
    return lookAtPlace().problem;
}

void SaveHistory::takeOver()
{
    // A folder made under the old key (the path as written, links and ".."
    // not resolved) whose recorded save is this one becomes this save's, once,
    // in a safe place whose folders are the user's own.
    if (lexicalPath_ == savePath_)
        return;
    const QString data = DataFolder();
    QString problem;
    if (!FolderOthersCanChange(data).isEmpty()
        || !OwnFolder(data + QStringLiteral("/korvane"), false, problem)
        || !OwnFolder(RootFolder(), false, problem))
        return;
    const QString old = folderFor(lexicalPath_);
    const QString folder = Folder();
    if (!IsOwnFolder(old) || IdentityAt(folder).kind != FileIdentity::Kind::Missing)
        return;
    FileIdentity identity;
    const std::optional<QByteArray> recorded = ReadRegularFile(old + u'/' + kPathFile, &identity);
    if (!recorded || !OwnAndPrivate(identity) || !recorded->endsWith('\n')
        || ResolvedPath(QFile::decodeName(recorded->chopped(1))) != savePath_)
        return;
    if (!QDir().rename(old, folder))
        return;
    FileWriter writer(folder + u'/' + kPathFile);
    writer.SetMode(0600);
    if (!(writer.Open() && writer.Write(QFile::encodeName(savePath_) + '\n') && writer.Commit()))
        QDir().rename(folder, old);
}

QList<SaveVersion> SaveHistory::ListVersions(const QString &folder, const QList<FolderEntry> &files)
{
    struct Entry {
        SaveVersion version;
        int number;
    };
    QList<Entry> entries;
    for (const FolderEntry &file : files) {
        const std::optional<ParsedName> parsed = Parse(file.name);
        if (!parsed)
            continue;
        entries.append({SaveVersion{file.name, folder + u'/' + file.name, parsed->time,
                                    file.identity.size},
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

QList<SaveVersion> SaveHistory::Versions(bool checkContent) const
{
    if (!lookAtPlace().usable)
        return {};
    const QString folder = Folder();
    QList<SaveVersion> versions = ListVersions(folder, OwnPrivateFilesIn(folder));
    if (checkContent) {
        for (SaveVersion &version : versions)
            version.damaged = isDamagedAt(version.path);
    }
    return versions;
}

bool SaveHistory::IsDamaged(const QString &versionName) const
{
    return Parse(versionName) && lookAtPlace().usable && isDamagedAt(Folder() + u'/' + versionName);
}

std::optional<QByteArray> SaveHistory::Read(const QString &versionName, bool evenDamaged) const
{
    if (!Parse(versionName) || !lookAtPlace().usable)
        return std::nullopt;
    FileIdentity identity;
    const QString path = Folder() + u'/' + versionName;
    std::optional<QByteArray> bytes = ReadRegularFile(path, &identity);
    // Another user's file is never taken for a version of the user's own.
    if (!bytes || !OwnAndPrivate(identity))
        return std::nullopt;
    if (!evenDamaged) {
        const std::optional<VersionRecord> record = recordOf(path, false);
        if (record && ContentHash::Of(*bytes, record->key) != record->hash)
            return std::nullopt;
    }
    return bytes;
}

std::unique_ptr<VersionKeeper> SaveHistory::StartKeeping(qint64 size, const QString &restored)
{
    if (!makePlace())
        return nullptr;
    return std::unique_ptr<VersionKeeper>(new VersionKeeper(*this, size, restored));
}
