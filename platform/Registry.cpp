#include "platform/Registry.h"

#include "platform/Exception.h"
#include "platform/FileWriter.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

// HKEY_LOCAL_MACHINE is the one root there is.
QString rootName(RootKey)
{
    return QStringLiteral("HKEY_LOCAL_MACHINE");
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The full path of a key given relative to the root, or nothing for a name
// that no key can have.
std::optional<QString> fullPath(RootKey root, QString key)
{
    if (key.startsWith(u'\\'))
        key.remove(0, 1);
    if (key.isEmpty())
        return rootName(root);
    const QStringList parts = key.split(u'\\');
    for (const QString &part : parts) {
        if (part.isEmpty() || hasControlCharacter(part))
            return std::nullopt;
    }
    return rootName(root) + u'\\' + key;
}

struct LoadedHive {
    RegistryHive hive;
    // False when a file stands there that could not be read: storing over it
    // would lose what it holds.
    bool replaceable = true;
};

LoadedHive loadHive(const QString &path)
{
    LoadedHive loaded;
    if (path.isEmpty()) {
        loaded.replaceable = false;
        return loaded;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return loaded;
    if (!info.isFile()) {
        loaded.replaceable = false;
        return loaded;
    }
    // A file too large to be a hive counts as empty and is not read at all.
    if (info.size() > RegistryHive::MaxFileSize)
        return loaded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.replaceable = false;
        return loaded;
    }
    loaded.hive = RegistryHive::Parse(file.readAll());
    return loaded;
}

bool storeHive(const QString &path, const RegistryHive &hive)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return FileWriter::Replace(path, hive.Serialise()) == FileWriter::Failure::None;
}

[[noreturn]] void raiseSetFailed(const QString &name)
{
    throw ERegistryException(QStringLiteral("'%1' の設定に失敗しました").arg(name));
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(RootKey root)
{
    CloseKey();
    root_ = root;
}

QString TRegistry::HiveFilePath(RootKey root)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/korvane/") + rootName(root) + QStringLiteral(".reg");
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    CloseKey();
    const std::optional<QString> path = fullPath(root_, key);
    if (!path)
        return false;
    LoadedHive loaded = loadHive(HiveFilePath(root_));
    if (!loaded.hive.HasKey(*path)) {
        // Like the registry, a created key is there at once, values or not.
        if (!canCreate || !loaded.replaceable)
            return false;
        loaded.hive.CreateKey(*path);
        if (!storeHive(HiveFilePath(root_), loaded.hive))
            return false;
    }
    hive_ = std::make_unique<RegistryHive>(std::move(loaded.hive));
    currentKey_ = *path;
    keyOpen_ = true;
    return true;
}

qint32 TRegistry::ReadInteger(const QString &name) const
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

void TRegistry::WriteInteger(const QString &name, qint32 value)
{
    // A name that would break the hive's lines is refused like any failed write.
    if (!keyOpen_ || hasControlCharacter(name))
        raiseSetFailed(name);
    // Start from the hive as it is now, so that what another program stored
    // since the key was opened survives.
    LoadedHive loaded = loadHive(HiveFilePath(root_));
    if (!loaded.replaceable)
        raiseSetFailed(name);
    loaded.hive.SetDword(currentKey_, name, quint32(value));
    if (!storeHive(HiveFilePath(root_), loaded.hive))
        raiseSetFailed(name);
    *hive_ = std::move(loaded.hive);
}

void TRegistry::CloseKey()
{
    keyOpen_ = false;
    currentKey_.clear();
    hive_.reset();
}
