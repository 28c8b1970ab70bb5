// Keeps the history of earlier versions: its folders, names, records and bound.
#include "save/SaveHistory.h"

#include "platform/FileIdentity.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "platform/FolderHandle.h"
#include "platform/PathForm.h"
#include "platform/UserFolders.h"
#include "save/ContentHash.h"
#include "save/VersionKeeper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {

constexpr int kMaxVersions = 20;
constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;
// This file in a save's folder names the save.
const QString kPathFile = QStringLiteral("save-path");
const QString kTimeFormat = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");
// This leaves room for the hash, the mark and a file system's 255-byte name limit.
constexpr int kMaxNameBytes = 120;

// The records file of a save's folder: a first line naming its format and
// version, one line per version (its name, the hash of its content, the file
// it was kept as: device, inode, size, modification and status-change times
// in nanoseconds; then what came after it: its name or "*" for the save, the
// changes to it, "i" and their hex or "f" and the hash of the file beside
// the version holding them, and the save's file as the write left it), and
// a last line holding the hash of all before it, so that a damaged or cut
// file is not believed. "-" stands for what is not known. The first format
// ended after the times.
const QString kRecordsFile = QStringLiteral("records");
const QByteArray kRecordsHeader = QByteArrayLiteral("korvane-records %1\n");
const QByteArray kCheckWord = QByteArrayLiteral("check ");
constexpr int kFirstRecordFields = 7;
constexpr int kRecordFields = 10;
const QByteArray kUnknown = QByteArrayLiteral("-");

QByteArray HeaderOf(int format)
{
    return QByteArray(kRecordsHeader).replace("%1", QByteArray::number(format));
}

QByteArray FileText(const FileIdentity &file)
{
    if (file.kind != FileIdentity::Kind::Regular)
        return kUnknown;
    return QByteArray::number(file.device) + ',' + QByteArray::number(file.inode) + ','
           + QByteArray::number(file.size) + ',' + QByteArray::number(file.modifiedNs) + ','
           + QByteArray::number(file.changedNs);
}

// Reads texts from first on, one a number, into numbers; false when one is no number.
template <typename... Numbers>
bool ReadNumbers(const QList<QByteArray> &texts, qsizetype first, Numbers &...numbers)
{
    qsizetype at = first;
    bool all = true;
    const auto read = [&](auto &number) {
        bool ok = false;
        if constexpr (std::is_unsigned_v<std::remove_reference_t<decltype(number)>>)
            number = texts.at(at++).toULongLong(&ok);
        else
            number = texts.at(at++).toLongLong(&ok);
        all = all && ok;
    };
    (read(numbers), ...);
    return all;
}

std::optional<FileIdentity> ParseFile(const QByteArray &text)
{
    FileIdentity file;
    if (text == kUnknown)
        return file;
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 5
        || !ReadNumbers(parts, 0, file.device, file.inode, file.size, file.modifiedNs, file.changedNs))
        return std::nullopt;
    file.kind = FileIdentity::Kind::Regular;
    return file;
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

// Whether name holds ASCII digits from at, count of them.
bool Digits(QStringView name, qsizetype at, qsizetype count)
{
    for (qsizetype i = at; i < at + count; ++i) {
        if (name.at(i) < u'0' || name.at(i) > u'9')
            return false;
    }
    return true;
}

std::optional<ParsedName> Parse(const QString &name)
{
    // "YYYYMMDDTHHMMSS.mmmZ", then "-2" ... (no leading zero, at most nine
    // digits), then ".fts", and one line feed after it as a pattern's "$"
    // takes it. Matched by hand: a pattern costs more than the rest of the listing.
    constexpr qsizetype kStem = 20;
    const QStringView whole(name);
    const QStringView view = whole.endsWith(u'\n') ? whole.chopped(1) : whole;
    if (view.size() < kStem + 4 || !view.endsWith(QStringLiteral(".fts")) || !Digits(view, 0, 8)
        || view.at(8) != u'T' || !Digits(view, 9, 6) || view.at(15) != u'.' || !Digits(view, 16, 3)
        || view.at(19) != u'Z')
        return std::nullopt;
    const QStringView suffix = view.mid(kStem, view.size() - kStem - 4);
    if (!suffix.isEmpty()
        && (suffix.size() < 2 || suffix.size() > 10 || suffix.at(0) != u'-' || suffix.at(1) == u'0'
            || !Digits(suffix, 1, suffix.size() - 1)))
        return std::nullopt;
    // Takes the digits of kTimeFormat as they stand: a parse through the
    // format would take as long as listing the folder did.
    const auto number = [&](qsizetype at, qsizetype length) {
        int value = 0;
        for (qsizetype i = at; i < at + length; ++i)
            value = value * 10 + (view.at(i).unicode() - u'0');
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(9, 2), number(11, 2), number(13, 2), number(16, 3));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    ParsedName parsed;
    parsed.time = QDateTime(date, time, Qt::UTC);
    if (!suffix.isEmpty()) {
        parsed.number = number(kStem + 1, suffix.size() - 1);
        if (parsed.number < 2)
            return std::nullopt;
    }
    return parsed;
}

} // namespace

QList<SaveHistory::Record> SaveHistory::recordsIn(const QString &folder)
{
    FileIdentity identity;
    const std::optional<QByteArray> text = ReadRegularFile(folder + u'/' + kRecordsFile, &identity);
    if (!text || !OwnAndPrivate(identity))
        return {};
    return ParseRecords(*text).value_or(QList<Record>());
}

const SaveHistory::Record *SaveHistory::recordNamed(const QList<Record> &records, const QString &name)
{
    for (const Record &record : records) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

void SaveHistory::writeRecords(const QString &folder, const QList<Record> &records,
                               const FolderHandle *held)
{
    // In the folder a write holds, where it holds one.
    const std::unique_ptr<FileWriter> writer =
        held != nullptr ? std::make_unique<FileWriter>(*held, kRecordsFile)
                        : std::make_unique<FileWriter>(folder + u'/' + kRecordsFile);
    writer->SetMode(0600);
    writer->SkipFlush();
    if (writer->Open() && writer->Write(RecordsText(records)))
        writer->Commit();
}

std::optional<QByteArray> SaveHistory::hashOfFile(const QString &path)
{
    FileReader file(path);
    ContentHash hash;
    if (!file.ReadPieces([&](const char *data, qint64 size) {
            hash.Add(data, size);
            return true;
        }))
        return std::nullopt;
    return hash.Result();
}

bool SaveHistory::isDamagedAt(const QString &path, const QList<Record> &records)
{
    const Record *record = recordNamed(records, QFileInfo(path).fileName());
    return record && hashOfFile(path) != std::optional<QByteArray>(record->hash);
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

QList<SaveVersion> SaveHistory::applyBound(const QList<SaveVersion> &versions, qint64 pendingSize,
                                           const QStringList &kept)
{
    const int n = int(versions.size());
    if (n <= 1)
        return versions;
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
    // Changes beside a removed version go with the next records (they may chain through it).
    QList<SaveVersion> staying;
    for (int i = 0; i < n; ++i) {
        // A version that could not be removed is still there.
        if (stays[i]
            || !(QFile::remove(versions[i].path)
                 || IdentityAt(versions[i].path).kind == FileIdentity::Kind::Missing))
            staying.append(versions[i]);
    }
    return staying;
}

bool SaveHistory::Record::HoldsFor(const FileIdentity &file) const
{
    return file.kind == FileIdentity::Kind::Regular && file.device == device && file.inode == inode
           && file.size == size && file.modifiedNs == modifiedNs && file.changedNs == changedNs;
}

SaveHistory::Record SaveHistory::RecordFor(const QString &name, const QByteArray &hash,
                                           const FileIdentity &file)
{
    Record record;
    record.name = name;
    record.hash = hash;
    record.device = file.device;
    record.inode = file.inode;
    record.size = file.size;
    record.modifiedNs = file.modifiedNs;
    record.changedNs = file.changedNs;
    return record;
}

const QString SaveHistory::kToSave = QStringLiteral("*");

QByteArray SaveHistory::RecordsText(const QList<Record> &records, int format)
{
    QByteArray text = HeaderOf(format);
    for (const Record &record : records) {
        text += record.name.toUtf8() + ' ' + record.hash.toHex() + ' '
                + QByteArray::number(record.device) + ' ' + QByteArray::number(record.inode) + ' '
                + QByteArray::number(record.size) + ' ' + QByteArray::number(record.modifiedNs) + ' '
                + QByteArray::number(record.changedNs);
        if (format >= kRecordsFormat) {
            const bool known = !record.nextName.isEmpty()
                               && (!record.changes.isEmpty() || !record.changesFileHash.isEmpty());
            text += ' ' + (known ? record.nextName.toUtf8() : kUnknown) + ' '
                    + (!known                             ? kUnknown
                       : record.changesFileHash.isEmpty() ? 'i' + record.changes.toHex()
                                                          : 'f' + record.changesFileHash.toHex())
                    + ' ' + FileText(record.became);
        }
        text += '\n';
    }
    return text + kCheckWord + ContentHash::Of(text).toHex() + '\n';
}

std::optional<QList<SaveHistory::Record>> SaveHistory::ParseRecords(const QByteArray &text, int *format)
{
    int found = 0;
    for (const int known : {kFirstRecordsFormat, kRecordsFormat}) {
        if (text.startsWith(HeaderOf(known)))
            found = known;
    }
    const qsizetype headerSize = HeaderOf(found).size();
    if (found == 0 || !text.endsWith('\n'))
        return std::nullopt;
    const qsizetype checkAt = text.lastIndexOf('\n', text.size() - 2) + 1;
    if (checkAt < headerSize
        || text.mid(checkAt) != kCheckWord + ContentHash::Of(text.left(checkAt)).toHex() + '\n')
        return std::nullopt;
    QList<Record> records;
    const QList<QByteArray> lines = text.mid(headerSize, checkAt - headerSize).split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.size() != (found == kFirstRecordsFormat ? kFirstRecordFields : kRecordFields))
            return std::nullopt;
        Record record;
        record.name = QString::fromUtf8(fields.at(0));
        record.hash = QByteArray::fromHex(fields.at(1));
        const bool numbers = ReadNumbers(fields, 2, record.device, record.inode, record.size,
                                         record.modifiedNs, record.changedNs);
        if (!numberOf(record.name) || record.hash.size() != 16 || fields.at(1).size() != 32 || !numbers)
            return std::nullopt;
        if (found >= kRecordsFormat) {
            const QByteArray &next = fields.at(7);
            const QByteArray &changes = fields.at(8);
            const std::optional<FileIdentity> became = ParseFile(fields.at(9));
            if (!became)
                return std::nullopt;
            record.became = *became;
            if (next != kUnknown) {
                record.nextName = QString::fromUtf8(next);
                if (changes.startsWith('i'))
                    record.changes = QByteArray::fromHex(changes.mid(1));
                else if (changes.startsWith('f') && changes.size() == 33)
                    record.changesFileHash = QByteArray::fromHex(changes.mid(1));
                if ((record.nextName != kToSave && !numberOf(record.nextName))
                    || (record.changes.isEmpty() && record.changesFileHash.size() != 16))
                    return std::nullopt;
            }
        }
        records.append(record);
    }
    // Only the one way of writing what it holds is believed.
    if (RecordsText(records, found) != text)
        return std::nullopt;
    if (format != nullptr)
        *format = found;
    return records;
}

QList<SaveHistory::Record> SaveHistory::Records() const
{
    return lookAtPlace().usable ? recordsIn(Folder()) : QList<Record>();
}

QList<SaveVersion> SaveHistory::VersionsAndRecords(QList<Record> &records) const
{
    records.clear();
    if (!lookAtPlace().usable)
        return {};
    const QString folder = Folder();
    records = recordsIn(folder);
    return ListVersions(folder, OwnPrivateFilesIn(folder));
}

QString SaveHistory::changesFileOf(const QString &versionName)
{
    return versionName.chopped(QStringLiteral(".fts").size()) + QStringLiteral(".changes");
}

std::optional<ChangedBytes> SaveHistory::ChangesOf(const Record &record) const
{
    if (record.nextName.isEmpty())
        return std::nullopt;
    if (record.changesFileHash.isEmpty())
        return ChangedBytes::Decoded(record.changes);
    FileIdentity identity;
    const std::optional<QByteArray> encoded =
        ReadRegularFile(Folder() + u'/' + changesFileOf(record.name), &identity);
    if (!encoded || !OwnAndPrivate(identity) || ContentHash::Of(*encoded) != record.changesFileHash)
        return std::nullopt;
    return ChangedBytes::Decoded(*encoded);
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
    // In the one form of paths: on Windows "/x" is made a path of the
    // current drive once, so every later call names the same folder.
    return QDir::cleanPath(FullPathForm(data));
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
        .arg(ShownPath(folder));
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

namespace {

// Opens folder, making what is missing of it one level at a time below the
// deepest folder that is there, which must be one no other user can change.
std::unique_ptr<FolderHandle> OpenMaking(const QString &folder)
{
    QStringList missing;
    QString there = folder;
    while (IdentityAt(there).kind == FileIdentity::Kind::Missing
           && there != FolderHandle::FolderOf(there)) {
        missing.prepend(FolderHandle::NameOf(there));
        there = FolderHandle::FolderOf(there);
    }
    if (!FolderOthersCanChange(there).isEmpty())
        return nullptr;
    auto handle = std::make_unique<FolderHandle>(there);
    for (const QString &name : std::as_const(missing)) {
        FolderHandle::Found found = FolderHandle::Found::Failed;
        handle = std::make_unique<FolderHandle>(*handle, name, &found);
        if (found != FolderHandle::Found::Own)
            return nullptr;
    }
    return handle->IsOpen() ? std::move(handle) : nullptr;
}

// Makes and opens the private folder name in parent; nothing unless it is the user's own.
std::unique_ptr<FolderHandle> OpenPrivate(const FolderHandle &parent, const QString &name)
{
    FolderHandle::Found found = FolderHandle::Found::Failed;
    auto handle = std::make_unique<FolderHandle>(parent, name, &found);
    return found == FolderHandle::Found::Own ? std::move(handle) : nullptr;
}

} // namespace

bool SaveHistory::makePlace()
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;
    // Each folder is made first and looked at after, through handles held
    // from the data folder down: never looked at, then made.
    const std::unique_ptr<FolderHandle> data = OpenMaking(DataFolder());
    if (!data)
        return false;
    const std::unique_ptr<FolderHandle> korvane = OpenPrivate(*data, QStringLiteral("korvane"));
    const std::unique_ptr<FolderHandle> root =
        korvane ? OpenPrivate(*korvane, QStringLiteral("history")) : nullptr;
    if (!root)
        return false;
    takeOver();
    std::shared_ptr<const FolderHandle> place = OpenPrivate(*root, FolderHandle::NameOf(folder));
    if (!place)
        return false;
    const QString pathFile = folder + u'/' + kPathFile;
    const QByteArray recorded = QFile::encodeName(savePath_) + '\n';
    switch (RecordedIn(pathFile, recorded)) {
    case Recorded::ThisSave: place_ = place; return true;
    case Recorded::AnotherSave: return false;
    case Recorded::Nothing: break;
    }
    FileWriter writer(*place, kPathFile);
    writer.SetMode(0600);
    if (!(writer.Open() && writer.Write(recorded) && writer.Commit()))
        return false;
    place_ = place;
    return true;
}

QString SaveHistory::Problem() const
{
    return lookAtPlace().problem;
}

void SaveHistory::takeOver()
{
    // A folder made under the old key (the path as written, links and ".."
    // not resolved) whose recorded save is this one becomes this save's, once,
    // in a safe place whose folders are the user's own. Only a write of the
    // save gets here: reading commands leave the disk as it is.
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
    if (!recorded || !OwnAndPrivate(identity) || !recorded->endsWith('\n'))
        return;
    // The recorded path must name this very save now, as a file and not
    // through a link at its end: the versions made through a link were of
    // what it pointed at then, not of what it points at today.
    const FileIdentity named = IdentityAt(QFile::decodeName(recorded->chopped(1)));
    const FileIdentity save = IdentityAt(savePath_);
    if (named.kind != FileIdentity::Kind::Regular || !named.SameFileAs(save))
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
        qint64 ms; // the time, compared far faster than the QDateTime
        int number;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(files.size()));
    const QString prefix = folder + u'/';
    for (const FolderEntry &file : files) {
        std::optional<ParsedName> parsed = Parse(file.name);
        if (!parsed)
            continue;
        const qint64 ms = parsed->time.toMSecsSinceEpoch();
        entries.push_back({SaveVersion{file.name, prefix + file.name, std::move(parsed->time),
                                       file.identity.size, file.identity},
                           ms, parsed->number});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.ms != b.ms ? a.ms < b.ms : a.number < b.number;
    });
    QList<SaveVersion> versions;
    versions.reserve(qsizetype(entries.size()));
    for (Entry &entry : entries)
        versions.append(std::move(entry.version));
    return versions;
}

QList<SaveVersion> SaveHistory::Versions(bool checkContent) const
{
    if (!lookAtPlace().usable)
        return {};
    const QString folder = Folder();
    QList<SaveVersion> versions = ListVersions(folder, OwnPrivateFilesIn(folder));
    if (checkContent) {
        const QList<Record> records = recordsIn(folder);
        for (SaveVersion &version : versions)
            version.damaged = isDamagedAt(version.path, records);
    }
    return versions;
}

bool SaveHistory::IsDamaged(const QString &versionName) const
{
    return Parse(versionName) && lookAtPlace().usable
           && isDamagedAt(Folder() + u'/' + versionName, recordsIn(Folder()));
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
    // The content read is hashed whatever the record's times say: they can be set back.
    if (!evenDamaged) {
        const QList<Record> records = recordsIn(Folder());
        const Record *record = recordNamed(records, versionName);
        if (record && ContentHash::Of(*bytes) != record->hash)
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
