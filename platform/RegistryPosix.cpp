// The registry accessor on Linux, on the hive file.
#include "platform/Registry.h"

#include "platform/Exception.h"
#include "platform/FileWriter.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace {

using HiveFile = Registry::HiveFile;

HiveFile readHiveFile(const QString &path)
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
    if (info.size() > RegistryHive::MaxFileSize) {
        read.state = HiveFile::State::TooLarge;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.state = HiveFile::State::Unreadable;
        return read;
    }
    read.bytes = file.readAll();
    read.state = read.bytes.size() > RegistryHive::MaxFileSize ? HiveFile::State::TooLarge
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

LoadedHive parseHive(const HiveFile &file)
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
std::optional<HiveFile> storeHive(const QString &path, const RegistryHive &hive)
{
    QByteArray bytes = hive.Serialise();
    if (bytes.size() > RegistryHive::MaxFileSize)
        return std::nullopt;
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return std::nullopt;
    if (FileWriter::Replace(path, bytes) != FileWriter::Failure::None)
        return std::nullopt;
    return HiveFile{HiveFile::State::Read, std::move(bytes)};
}

} // namespace

QString Registry::HiveFilePath(RootKey root)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/korvane/") + RootName(root) + QStringLiteral(".reg");
}

bool Registry::OpenKey(const QString &key, bool canCreate)
{
    CloseKey();
    const std::optional<QString> path = FullPath(root_, key);
    if (!path)
        return false;
    const QString hivePath = HiveFilePath(root_);
    HiveFile file = readHiveFile(hivePath);
    LoadedHive loaded = parseHive(file);
    if (!loaded.hive.HasKey(*path)) {
        // Like the registry, a created key is there at once, values or not.
        if (!canCreate || !loaded.replaceable)
            return false;
        loaded.hive.CreateKey(*path);
        std::optional<HiveFile> stored = storeHive(hivePath, loaded.hive);
        if (!stored)
            return false;
        file = std::move(*stored);
    }
    hive_ = std::make_unique<RegistryHive>(std::move(loaded.hive));
    file_ = std::move(file);
    currentKey_ = *path;
    keyOpen_ = true;
    return true;
}

qint32 Registry::ReadInteger(const QString &name) const
{
    if (!keyOpen_)
        throw ERegistryException(QStringLiteral("'%1' の取得に失敗しました").arg(name));
    const std::optional<RegistryHive::Value> value = hive_->Find(currentKey_, name);
    if (!value)
        throw ERegistryException(QStringLiteral("'%1' の取得に失敗しました").arg(name));
    if (value->kind != RegistryHive::Kind::Dword)
        throw ERegistryException(QStringLiteral("'%1' のデータ型が不正です").arg(name));
    return qint32(value->dword);
}

void Registry::WriteIntegers(const QList<QPair<QString, qint32>> &values)
{
    if (values.isEmpty())
        return;
    const QString &first = values.first().first;
    if (!keyOpen_)
        RaiseSetFailed(first);
    // A name that would break the hive's lines is refused like any failed write.
    for (const auto &[name, value] : values) {
        if (HasControlCharacter(name))
            RaiseSetFailed(name);
    }
    // Start from the hive as it is now, so that what another program stored
    // since the key was opened survives; unchanged, it need not be parsed again.
    const QString hivePath = HiveFilePath(root_);
    const HiveFile now = readHiveFile(hivePath);
    LoadedHive current;
    if (now == file_) {
        current.hive = *hive_;
        current.replaceable = now.state != HiveFile::State::Unreadable;
    } else {
        current = parseHive(now);
    }
    if (!current.replaceable)
        RaiseSetFailed(first);
    for (const auto &[name, value] : values)
        current.hive.SetDword(currentKey_, name, quint32(value));
    std::optional<HiveFile> stored = storeHive(hivePath, current.hive);
    if (!stored)
        RaiseSetFailed(first);
    *hive_ = std::move(current.hive);
    file_ = std::move(*stored);
}

void Registry::CloseKey()
{
    keyOpen_ = false;
    currentKey_.clear();
    hive_.reset();
    file_ = {};
}
