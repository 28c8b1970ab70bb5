// The registry accessor: key names, the root and the failures, on every system.
#include "platform/Registry.h"

#include "platform/RegistryError.h"

#include <algorithm>

// HKEY_LOCAL_MACHINE is the one root there is.
QString Registry::rootName(RootKey)
{
    return QStringLiteral("HKEY_LOCAL_MACHINE");
}

bool Registry::hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

std::optional<QString> Registry::fullPath(RootKey root, QString key)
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

void Registry::raiseSetFailed(const QString &name)
{
    throw RegistryError(QStringLiteral("'%1' の設定に失敗しました").arg(name));
}

void Registry::raiseGetFailed(const QString &name)
{
    throw RegistryError(QStringLiteral("'%1' の取得に失敗しました").arg(name));
}

void Registry::raiseWrongType(const QString &name)
{
    throw RegistryError(QStringLiteral("'%1' のデータ型が不正です").arg(name));
}

void Registry::refuseUnwritableNames(const QStringList &names) const
{
    if (!keyOpen_)
        raiseSetFailed(names.value(0));
    for (const QString &name : names) {
        if (hasControlCharacter(name))
            raiseSetFailed(name);
    }
}

// The constructor and the destructor live in each system's part, where its
// state is complete.

void Registry::SetRootKey(RootKey root)
{
    // Closed before the root changes, so no key opened under the old root stays in use with the
    // new one.
    CloseKey();
    root_ = root;
}

void Registry::WriteInteger(const QString &name, qint32 value)
{
    // One value goes as a list of one, so single and grouped writes share the same path.
    WriteIntegers({{name, value}});
}
