#pragma once
// One hive file in memory: keys in file order, each with its named values, in
// the text format of registry export files. Reading is lenient: a file that is
// no hive counts as empty, and every line this model does not understand is
// kept verbatim, so another program's keys and values survive a store.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class RegistryHive {
public:
    enum class Kind { Dword, Sz, Binary, Other };

    struct Value {
        QString name; // "" for the default value, written as @
        Kind kind = Kind::Other;
        quint32 dword = 0; // Kind::Dword
        QString text;      // Kind::Sz
        QByteArray bytes;  // Kind::Binary
    };

    // Larger files are not read at all: they count as empty.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    static const QString kHeader; // "Windows Registry Editor Version 5.00"

    // Never fails: bytes that are no hive give an empty one, with
    // Parsed() false.
    static RegistryHive Parse(const QByteArray &bytes);
    // UTF-8 without byte-order mark, lines ending in LF.
    QByteArray Serialise() const;

    bool Parsed() const { return parsed_; }

    // Key paths are full paths, root included ("HKEY_LOCAL_MACHINE\SOFTWARE");
    // key and value names compare case-insensitively. A key exists when its
    // own section or one of a subkey is present.
    bool HasKey(const QString &path) const;
    // Adds sections for the key and its missing parents below the root.
    void CreateKey(const QString &path);
    QStringList Keys() const;

    // The value as the registry would see it: of several lines for one name,
    // the last counts.
    std::optional<Value> Find(const QString &path, const QString &name) const;
    // Replaces the value in place, or adds it to the key (created if need be).
    void SetDword(const QString &path, const QString &name, quint32 value);
    // The same for a string: value. The text must hold no line break or other
    // control character, which the file's lines cannot carry.
    void SetSz(const QString &path, const QString &name, const QString &text);

    // Texts of names and strings as they stand between quotes in the file.
    static QString Escape(const QString &text);

private:
    struct Line {
        QStringList raw; // the file's lines, or empty for a value this program set
        bool isValue = false;
        Value value;
    };
    struct Section {
        QString path;
        QList<Line> lines;
    };

    int lastSectionOf(const QString &path) const;
    // The value of that name, emptied and made this program's own, for a setter to fill.
    Value &valueToSet(const QString &path, const QString &name);
    static QString render(const Value &value);

    bool parsed_ = false;
    QStringList preamble_; // lines between the header and the first key
    QList<Section> sections_;
};
