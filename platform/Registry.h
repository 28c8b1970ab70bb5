#pragma once
// The registry accessor. Its root is kept in one hive file per user,
// $XDG_CONFIG_HOME/korvane/HKEY_LOCAL_MACHINE.reg, in the text format of
// registry export files. Every store rewrites the hive in one step.
#include <QString>
#include <QtGlobal>

#include <memory>

enum class RootKey { HKEY_LOCAL_MACHINE };

class RegistryHive;

class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    void SetRootKey(RootKey root);

    // Opens a key given relative to the root, with or without creating it and
    // its missing parents. Reports success; never raises. After a failed
    // open no key is open and every read and write fails.
    bool OpenKey(const QString &key, bool canCreate);

    // Succeeds only for an existing dword: value; otherwise raises
    // ERegistryException.
    qint32 ReadInteger(const QString &name) const;

    // Writes a dword: value and stores the hive; raises ERegistryException
    // "'%s' の設定に失敗しました" with the value's name when refused.
    void WriteInteger(const QString &name, qint32 value);

    void CloseKey();

    // Where the hive of a root is kept.
    static QString HiveFilePath(RootKey root);

private:
    RootKey root_ = RootKey::HKEY_LOCAL_MACHINE;
    QString currentKey_;
    bool keyOpen_ = false;
    std::unique_ptr<RegistryHive> hive_;
};
