#pragma once
// What the command-line suites share: a small save with known fields, one
// run of the commands in process, and the files a write leaves behind.
#include "BytePattern.h"
#include "FixtureFiles.h"
#include "cli/Commands.h"
#include "save/SaveHistory.h"
#include "save/SaveLayout.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

namespace CliFixture {

constexpr int kSaveSize = 28672;

// The byte of a field of a slot in the file.
inline int At(const SaveLayout::SlotTable &table, int slot, int field)
{
    return *table.RecordBase(slot) + table.fields[field].position;
}

// Filler everywhere, then known fields: character 3's Level above its entry
// range, mecha 4's durability above its range, mecha 12's type without a
// list entry, mecha 9's type "×".
inline QByteArray Save(int size = kSaveSize)
{
    QByteArray bytes = Pattern(size, 2047);
    auto put = [&](const SaveLayout::SlotTable &table, int slot, int field, int value) {
        const int at = At(table, slot, field);
        if (at < size)
            bytes[at] = char(value & 0xFF);
        if (table.fields[field].width == 2 && at + 1 < size)
            bytes[at + 1] = char(value >> 8);
    };
    const SaveLayout::SlotTable &characters = SaveLayout::CharacterTable();
    const SaveLayout::SlotTable &mecha = SaveLayout::MechaTable();
    for (int slot = 0; slot < SaveLayout::kSlotCount; ++slot) {
        put(characters, slot, 0, slot == 3 ? 120 : 1 + slot * 3);
        put(characters, slot, 1, (slot * 7) % 100);
        put(characters, slot, 2, 10 + slot);
        put(mecha, slot, 0, slot == 12 ? 30 : slot == 9 ? 0 : 1 + slot % 28);
        put(mecha, slot, 1, slot == 4 ? 1200 : 100 + slot * 20);
        put(mecha, slot, 2, 5 + slot * 2);
    }
    return bytes;
}

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// One command line in process with the other settings of streams (the
// language of the texts, a step before the write); "%save" in an argument
// stands for save.
inline Run RunCommandWith(Commands::Streams streams, QStringList arguments,
                          const QString &save = QString(), const QByteArray &input = {})
{
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%save"), save);
    QBuffer out;
    QBuffer err;
    QBuffer in;
    in.setData(input);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    in.open(QIODevice::ReadOnly);
    streams.out = &out;
    streams.err = &err;
    streams.in = &in;
    Run run;
    run.code = Commands::Run(QStringList{QStringLiteral("korvane-cli")} + arguments, streams);
    run.out = out.data();
    run.err = err.data();
    return run;
}

// One command line in process; "%save" in an argument stands for save.
inline Run RunCommand(const QStringList &arguments, const QString &save = QString(),
                      const QByteArray &input = {}, const std::function<void()> &beforeWrite = {})
{
    Commands::Streams streams;
    streams.beforeWrite = beforeWrite;
    return RunCommandWith(streams, arguments, save, input);
}

// The first version's record in the output of history --json.
inline QJsonObject FirstListedVersion(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().value("versions").toArray().at(0).toObject();
}

// A save file in a folder of its own, with a history folder of its own.
class SaveFolder {
public:
    explicit SaveFolder(const QByteArray &bytes = Save())
    {
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
        WriteWholeFile(Path(), bytes);
    }
    bool IsValid() const { return dir_.isValid(); }
    QString Path() const { return dir_.filePath(QStringLiteral("save1.fts")); }
    QString BackUp() const { return dir_.filePath(QStringLiteral("save1.BAK")); }
    QString File(const QString &name) const { return dir_.filePath(name); }
    QByteArray Bytes() const { return ReadWholeFile(Path()); }
    QList<SaveVersion> Versions() const { return SaveHistory(Path()).Versions(); }
    // The files beside the save: no temporary file may be left over.
    QStringList Entries() const
    {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private:
    QTemporaryDir dir_;
};

} // namespace CliFixture
