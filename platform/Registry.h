#pragma once
// The registry accessor: keys below the one root HKEY_LOCAL_MACHINE, opened
// with or without creating them, typed values read and written, every
// refusal raised as RegistryError with the old program's text. A write
// of several values stores all of them or none.
// Linux: one hive file per user, $XDG_CONFIG_HOME/korvane/HKEY_LOCAL_MACHINE.reg,
// in the text format of registry export files, rewritten in one step by each
// store and parsed again only when another program has changed it since.
// Windows: the real registry, written under HKEY_CURRENT_USER and read from
// there, the user's VirtualStore or HKEY_LOCAL_MACHINE's 32-bit view.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

enum class RootKey { HKEY_LOCAL_MACHINE };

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
    // RegistryError.
    qint32 ReadInteger(const QString &name) const;

    // Writes a dword: value and stores the hive; raises RegistryError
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
    // raises RegistryError, as ReadInteger does.
    QString ReadString(const QString &name) const;
    // Writes a string: value and stores the hive; raises the failure of
    // WriteInteger when refused, and for a text with a line break or another
    // control character, which the hive cannot hold.
    void WriteString(const QString &name, const QString &text);

    void CloseKey();

    // Where the hive of a root is kept; empty on Windows, which has none.
    static QString HiveFilePath(RootKey root);

private:
    // Each system's state of the open key (the hive as last read or stored
    // on Linux; nothing on Windows), defined in RegistryPosix.cpp and
    // RegistryWindows.cpp.
    struct System;

    // Shared by both systems' parts.
    static QString rootName(RootKey root);
    static bool hasControlCharacter(const QString &text);
    // The full path of a key given relative to the root, or nothing for a
    // name that no key can have.
    static std::optional<QString> fullPath(RootKey root, QString key);
    // The three refusals, each text written here once.
    [[noreturn]] static void raiseSetFailed(const QString &name);
    [[noreturn]] static void raiseGetFailed(const QString &name);
    [[noreturn]] static void raiseWrongType(const QString &name);
    // Raises RaiseSetFailed for the first name that no value can have
    // (Linux: it would break the hive's lines), and for the first name of
    // all when no key is open.
    void refuseUnwritableNames(const QStringList &names) const;

    RootKey root_ = RootKey::HKEY_LOCAL_MACHINE;
    QString currentKey_;
    bool keyOpen_ = false;
    std::unique_ptr<System> system_;
};
