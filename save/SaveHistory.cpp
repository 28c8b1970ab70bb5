// The history of earlier versions: its folders, names, records and bound.
#include "save/SaveHistory.h"

#include "platform/FileIdentity.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "platform/UserFolders.h"
#include "save/ContentHash.h"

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
// The file in a save's folder that names the save.
const QString kPathFile = QStringLiteral("save-path");
const QString kTimeFormat = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");
// Room for the hash, the mark and a file system's 255-byte name limit.
constexpr int kMaxNameBytes = 120;

// Each version's record, an extended attribute: a mark, the key and the hash
// of its content, the file it was taken for (device, inode, time of its last
// write), so that a file written or put there since is not believed, and a
// check of all that, so that a damaged record is not believed either.
const char kRecordAttribute[] = "user.korvane.version";
const QByteArray kRecordMark = QByteArrayLiteral("korvane1");
constexpr qsizetype kRecordSize = 8 + 8 + 16 + 3 * 8 + 8;

using VersionRecord = SaveHistory::Record;

QByteArray RecordCheck(const QByteArray &fields)
{
    return ContentHash::Of(fields, 0x6B6F7276616E6531ull).left(8);
}

// The record of the version file at path, when there is one; with
// unchanged, only while it is still the record of that file as it is (its
// identity, size and last write), so that it can be believed unread.
std::optional<VersionRecord> RecordOf(const QString &path, bool unchanged = true)
{
    const std::optional<QByteArray> record = ExtendedAttributeAt(path, kRecordAttribute);
    if (!record)
        return std::nullopt;
    if (!unchanged)
        return SaveHistory::ParseRecord(*record, nullptr);
    const FileIdentity file = IdentityAt(path);
    return SaveHistory::ParseRecord(*record, &file);
}

// Of the file at path, under key, read in pieces; nothing when it cannot be
// read whole.
std::optional<QByteArray> HashOfFile(const QString &path, quint64 key)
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

// Whether the version at path has a record that its content no longer
// matches (the record's own check holds, so the content changed).
bool IsDamagedAt(const QString &path)
{
    const std::optional<VersionRecord> record = RecordOf(path, false);
    return record && HashOfFile(path, record->key) != std::optional<QByteArray>(record->hash);
}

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
    // The digits of kTimeFormat taken as they stand: a parse through the
    // format takes as long as listing the folder did.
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

// Applies the bound to versions (oldest first), with a version of
// pendingSize bytes about to be kept as the newest (none for -1): the first
// and those named in kept always stay, then the newest others while both the
// count and the size allow.
void ApplyBound(const QList<SaveVersion> &versions, qint64 pendingSize, const QStringList &kept)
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

} // namespace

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

bool SaveHistory::placeIsUsable(bool forWriting) const
{
    problem_.clear();
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;
    // The data folder and all above it as ssh checks a home: a folder that
    // another user can change lets that user plant versions or take them.
    const QString data = DataFolder();
    const QString unsafe = FolderOthersCanChange(data);
    if (!unsafe.isEmpty()) {
        problem_ = UnsafeText(unsafe);
        return false;
    }
    // Below it, every folder is the user's own and private.
    const auto own = [&](const QString &path) {
        const bool exists = IdentityAt(path).kind != FileIdentity::Kind::Missing;
        if (exists ? IsOwnFolder(path) && (!forWriting || MakePrivateFolder(path))
                   : forWriting && MakePrivateFolder(path))
            return true;
        if (IdentityAt(path).kind != FileIdentity::Kind::Missing && !IsOwnFolder(path))
            problem_ = UnsafeText(path);
        return false;
    };
    if (!own(data + QStringLiteral("/korvane")) || !own(RootFolder()))
        return false;
    takeOver();
    if (!own(folder))
        return false;
    // The folder is this save's only while it records this save's path.
    const QString pathFile = folder + u'/' + kPathFile;
    const QByteArray recorded = QFile::encodeName(savePath_) + '\n';
    FileIdentity identity;
    const std::optional<QByteArray> found = ReadRegularFile(pathFile, &identity);
    if (found && OwnAndPrivate(identity))
        return *found == recorded;
    if (IdentityAt(pathFile).kind != FileIdentity::Kind::Missing || !forWriting)
        return false;
    FileWriter writer(pathFile);
    writer.SetMode(0600);
    return writer.Open() && writer.Write(recorded) && writer.Commit();
}

void SaveHistory::takeOver() const
{
    // A folder made under the old key (the path as written, links and ".."
    // not resolved) whose recorded save is this one becomes this save's, once.
    if (lexicalPath_ == savePath_)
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
    if (!placeIsUsable(false))
        return {};
    const QString folder = Folder();
    QList<SaveVersion> versions = ListVersions(folder, OwnPrivateFilesIn(folder));
    if (checkContent) {
        for (SaveVersion &version : versions)
            version.damaged = IsDamagedAt(version.path);
    }
    return versions;
}

bool SaveHistory::IsDamaged(const QString &versionName) const
{
    return Parse(versionName) && placeIsUsable(false) && IsDamagedAt(Folder() + u'/' + versionName);
}

std::optional<QByteArray> SaveHistory::Read(const QString &versionName, bool evenDamaged) const
{
    if (!Parse(versionName) || !placeIsUsable(false))
        return std::nullopt;
    FileIdentity identity;
    const QString path = Folder() + u'/' + versionName;
    std::optional<QByteArray> bytes = ReadRegularFile(path, &identity);
    // Another user's file is never taken for a version of the user's own.
    if (!bytes || !OwnAndPrivate(identity))
        return std::nullopt;
    if (!evenDamaged) {
        const std::optional<VersionRecord> record = RecordOf(path, false);
        if (record && ContentHash::Of(*bytes, record->key) != record->hash)
            return std::nullopt;
    }
    return bytes;
}

std::unique_ptr<VersionKeeper> SaveHistory::StartKeeping(qint64 size, const QString &restored) const
{
    if (!placeIsUsable(true))
        return nullptr;
    const QString folder = Folder();

    std::unique_ptr<VersionKeeper> keeper(new VersionKeeper(*this));
    keeper->versions_ = Versions();
    keeper->restored_ = restored;
    const QList<SaveVersion> &versions = keeper->versions_;
    if (!versions.isEmpty()) {
        const SaveVersion &newest = versions.last();
        // A hash tells only a version of the same size.
        if (const std::optional<VersionRecord> record = RecordOf(newest.path)) {
            keeper->key_ = record->key;
            if (newest.size == size)
                keeper->newestHash_ = record->hash;
        } else if (newest.size == size) {
            keeper->newest_ = std::make_unique<FileReader>(newest.path);
            if (!keeper->newest_->IsOpen())
                keeper->newest_.reset();
        }
    }
    // One key for all of a save's versions, unknown to anyone without read
    // access to them.
    if (keeper->key_ == 0)
        keeper->key_ = QRandomGenerator::system()->generate64() | 1;
    keeper->hash_ = std::make_unique<ContentHash>(keeper->key_);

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
    keeper->path_ = folder + u'/' + nameFor(number);
    keeper->writer_ = std::make_unique<FileWriter>(keeper->path_);
    keeper->writer_->SetMode(0600);
    if (!keeper->writer_->Open())
        keeper->writer_.reset();
    return keeper;
}

VersionKeeper::VersionKeeper(const SaveHistory &history) : history_(history) {}

VersionKeeper::~VersionKeeper() = default;

bool VersionKeeper::Add(const char *data, qint64 size)
{
    if (failed_)
        return false;
    hash_->Add(data, size);
    if (writer_ && !writer_->Write(data, size))
        writer_.reset();
    // The bytes so far against the newest version's, as long as they match.
    for (qint64 at = 0; newest_ && at < size;) {
        if (newestPiece_.isEmpty())
            newestPiece_ =
                QByteArray(qsizetype(std::min<qint64>(size, FileReader::kPiece)), Qt::Uninitialized);
        const qint64 length = std::min<qint64>(size - at, newestPiece_.size());
        if (newest_->Read(newestPiece_.data(), length) != length
            || std::memcmp(newestPiece_.constData(), data + at, size_t(length)) != 0)
            newest_.reset();
        at += length;
    }
    const bool mayEqualNewest = newestHash_ || newest_;
    failed_ = !writer_ && !mayEqualNewest;
    return !failed_;
}

bool VersionKeeper::Finish()
{
    if (failed_)
        return false;
    failed_ = true; // once only
    kept_ = hash_->Result();
    bool equal = newestHash_ && *newestHash_ == kept_;
    if (!equal && newest_) {
        char more = 0;
        equal = newest_->Read(&more, 1) == 0 && newest_->ReadWhole();
    }
    if (equal) {
        writer_.reset();
        ApplyBound(versions_, -1, {versions_.last().name, restored_});
        keptPath_ = versions_.last().path;
        return true;
    }
    if (!writer_)
        return false;
    // Room for one more first, so that no kill at any moment leaves more
    // than 20; what goes here would go once the new version is kept anyway.
    // Its size counts only once it is kept: a failed keep of a large file
    // must not take the others with it. Nor may it take the newest or the
    // one being restored: should this keep or the write after it fail, they
    // are the states the user still has.
    if (!versions_.isEmpty())
        ApplyBound(versions_, 0, {versions_.last().name, restored_});
    // Without a record the version is only slower to compare with.
    writer_->SetExtendedAttribute(kRecordAttribute,
                                  SaveHistory::RecordFor(key_, kept_, writer_->Identity()));
    const std::unique_ptr<FileWriter> writer = std::move(writer_);
    if (!writer->Commit())
        return false;
    wrote_ = true;
    keptPath_ = path_;
    ApplyBound(history_.Versions(), -1, {QFileInfo(path_).fileName(), restored_});
    return true;
}

bool VersionKeeper::ReadBackEqual() const
{
    return !keptPath_.isEmpty() && HashOfFile(keptPath_, key_) == std::optional<QByteArray>(kept_);
}
