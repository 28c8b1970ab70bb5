#pragma once
// The registry accessor. On Linux its root is kept in one hive file per
// user, $XDG_CONFIG_HOME/korvane/HKEY_LOCAL_MACHINE.reg, in the text format
// of registry export files. Every store rewrites the hive in one step. The
// hive is parsed when a key opens and kept: a write parses it again only
// when another program has changed the file since. On Windows it is the real
// registry: written under HKEY_CURRENT_USER, read from there, the user's
// VirtualStore or HKEY_LOCAL_MACHINE's 32-bit view (RegistryWindows.cpp).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

enum class RootKey { HKEY_LOCAL_MACHINE };

class RegistryHive;

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    void SetRootKey(RootKey root);

    // Opens a key given relative to the root, with or without creating it and
    // its missing parents. Reports success; never raises. After a failed
    // open no key is open and every read and write fails.
    bool OpenKey(const QString &key, bool canCreate);

    // Succeeds only for an existing dword: value; otherwise raises
    // ERegistryException.
    qint32 ReadInteger(const QString &name) const;

    // Writes a dword: value and stores the hive; raises ERegistryException
    // "'%s' の設定に失敗しました" with the value's name when refused. A store
    // that would make the hive larger than it may be is refused, and the
    // file stays as it was.
    void WriteInteger(const QString &name, qint32 value);
    // Writes several dword: values in their order, raising the failure of the
    // first value not stored.
    // Linux: one store of the hive, so a refused store keeps none of them.
    // Windows: one value after the other; a refused value ends the writes
    // there, the earlier ones stay stored.
    void WriteIntegers(const QList<QPair<QString, qint32>> &values);

    // Succeeds only for an existing string: value ("Name"="text"); otherwise
    // raises ERegistryException, as ReadInteger does.
    QString ReadString(const QString &name) const;
    // Writes a string: value and stores the hive; raises the failure of
    // WriteInteger when refused, and for a text with a line break or another
    // control character, which the hive cannot hold.
    void WriteString(const QString &name, const QString &text);

    void CloseKey();

    // Where the hive of a root is kept; empty on Windows, which has none.
    static QString HiveFilePath(RootKey root);

    // What the hive file held when this accessor last read or stored it.
    struct HiveFile {
        enum class State { Missing, Read, TooLarge, Unreadable };
        State state = State::Missing;
        QByteArray bytes; // State::Read
        bool operator==(const HiveFile &) const = default;
    };

private:
    // One store of the hive with the values set has put in; names are the
    // values' names, the first one's failure raised when refused (Linux).
    void store(const QStringList &names, const std::function<void(RegistryHive &)> &set);
    // Shared by both systems' parts.
    static QString RootName(RootKey root);
    static bool HasControlCharacter(const QString &text);
    // The full path of a key given relative to the root, or nothing for a
    // name that no key can have.
    static std::optional<QString> FullPath(RootKey root, QString key);
    [[noreturn]] static void RaiseSetFailed(const QString &name);

    RootKey root_ = RootKey::HKEY_LOCAL_MACHINE;
    QString currentKey_;
    bool keyOpen_ = false;
    std::unique_ptr<RegistryHive> hive_;
    HiveFile file_;
};
