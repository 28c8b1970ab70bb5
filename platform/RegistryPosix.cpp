// The registry accessor on Linux, on the hive file.
#include "platform/Registry.h"

#include "platform/FileWriter.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>
#include <optional>

namespace {

// What the hive file held when it was last read or stored.
struct HiveFile {
    enum class State { Missing, Read, TooLarge, Unreadable };
    State state = State::Missing;
    QByteArray bytes; // State::Read
    bool operator==(const HiveFile &) const = default;
};

HiveFile ReadHiveFile(const QString &path)
{
    HiveFile read;
    // No configuration folder: nothing there can be kept or replaced.
    if (path.isEmpty()) {
        read.state = HiveFile::State::Unreadable;
        return read;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return read;
    if (!info.isFile()) {
        read.state = HiveFile::State::Unreadable;
        return read;
    }
    // A file too large to be a hive counts as empty and is not read at all.
    if (info.size() > RegistryHive::kMaxFileSize) {
        read.state = HiveFile::State::TooLarge;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.state = HiveFile::State::Unreadable;
        return read;
    }
    read.bytes = file.readAll();
    read.state = read.bytes.size() > RegistryHive::kMaxFileSize ? HiveFile::State::TooLarge
                                                                : HiveFile::State::Read;
    if (read.state == HiveFile::State::TooLarge)
        read.bytes.clear();
    return read;
}

struct LoadedHive {
    RegistryHive hive;
    // False when a file stands there that could not be read: storing over it
    // would lose what it holds.
    bool replaceable = true;
};

LoadedHive ParseHive(const HiveFile &file)
{
    LoadedHive loaded;
    if (file.state == HiveFile::State::Unreadable)
        loaded.replaceable = false;
    else if (file.state == HiveFile::State::Read)
        loaded.hive = RegistryHive::Parse(file.bytes);
    return loaded;
}

// Stores the whole hive in one step and gives what the file then holds, or
// nothing when refused. A hive larger than any that is read back is refused
// too: the next read would count it as empty and the next store lose it.
std::optional<HiveFile> StoreHive(const QString &path, const RegistryHive &hive)
{
    QByteArray bytes = hive.Serialise();
    if (bytes.size() > RegistryHive::kMaxFileSize)
        return std::nullopt;
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return std::nullopt;
    if (FileWriter::Replace(path, bytes) != FileWriter::Failure::None)
        return std::nullopt;
    return HiveFile{HiveFile::State::Read, std::move(bytes)};
}

} // namespace

// The open key's hive: as this accessor last read or stored it, with what
// the file held then.
struct Registry::System {
    RegistryHive hive;
    HiveFile file;

    // One store of the hive with the values set puts in, starting from the
    // hive as it is now, so that what another program stored since the key
    // was opened survives; unchanged, it need not be parsed again. False,
    // with nothing changed, when refused.
    bool Store(const QString &hivePath, const std::function<void(RegistryHive &)> &set)
    {
        const HiveFile now = ReadHiveFile(hivePath);
        LoadedHive current;
        if (now == file) {
            current.hive = hive;
            current.replaceable = now.state != HiveFile::State::Unreadable;
        } else {
            current = ParseHive(now);
        }
        if (!current.replaceable)
            return false;
        set(current.hive);
        std::optional<HiveFile> stored = StoreHive(hivePath, current.hive);
        if (!stored)
            return false;
        hive = std::move(current.hive);
        file = std::move(*stored);
        return true;
    }
};

Registry::Registry() = default;

Registry::~Registry() = default;

QString Registry::HiveFilePath(RootKey root)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/korvane/") + rootName(root) + QStringLiteral(".reg");
}

bool Registry::OpenKey(const QString &key, bool canCreate)
{
    CloseKey();
    const std::optional<QString> path = fullPath(root_, key);
    if (!path)
        return false;
    const QString hivePath = HiveFilePath(root_);
    HiveFile file = ReadHiveFile(hivePath);
    LoadedHive loaded = ParseHive(file);
    if (!loaded.hive.HasKey(*path)) {
        // Like the registry, a created key is there at once, values or not.
        if (!canCreate || !loaded.replaceable)
            return false;
        loaded.hive.CreateKey(*path);
        std::optional<HiveFile> stored = StoreHive(hivePath, loaded.hive);
        if (!stored)
            return false;
        file = std::move(*stored);
    }
    system_ = std::make_unique<System>(System{std::move(loaded.hive), std::move(file)});
    currentKey_ = *path;
    keyOpen_ = true;
    return true;
}

qint32 Registry::ReadInteger(const QString &name) const
{
    if (!keyOpen_)
        raiseGetFailed(name);
    const std::optional<RegistryHive::Value> value = system_->hive.Find(currentKey_, name);
    if (!value)
        raiseGetFailed(name);
    if (value->kind != RegistryHive::Kind::Dword)
        raiseWrongType(name);
    return qint32(value->dword);
}

void Registry::WriteIntegers(const QList<QPair<QString, qint32>> &values)
{
    if (values.isEmpty())
        return;
    QStringList names;
    for (const auto &[name, value] : values)
        names.append(name);
    // A name that would break the hive's lines is refused like any failed write.
    refuseUnwritableNames(names);
    if (!system_->Store(HiveFilePath(root_), [this, &values](RegistryHive &hive) {
            for (const auto &[name, value] : values)
                hive.SetDword(currentKey_, name, quint32(value));
        }))
        raiseSetFailed(names.first());
}

QString Registry::ReadString(const QString &name) const
{
    if (!keyOpen_)
        raiseGetFailed(name);
    const std::optional<RegistryHive::Value> value = system_->hive.Find(currentKey_, name);
    if (!value)
        raiseGetFailed(name);
    if (value->kind != RegistryHive::Kind::Sz)
        raiseWrongType(name);
    return value->text;
}

void Registry::WriteString(const QString &name, const QString &text)
{
    // The hive's lines cannot carry a line break or another control character.
    if (hasControlCharacter(text))
        raiseSetFailed(name);
    refuseUnwritableNames({name});
    if (!system_->Store(HiveFilePath(root_), [this, &name, &text](RegistryHive &hive) {
            hive.SetSz(currentKey_, name, text);
        }))
        raiseSetFailed(name);
}

void Registry::CloseKey()
{
    keyOpen_ = false;
    currentKey_.clear();
    system_.reset();
}
