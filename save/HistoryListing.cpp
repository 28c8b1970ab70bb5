// Chains the kept changes of a save's versions up to the file now.
#include "save/HistoryListing.h"

#include "save/ChangedBytes.h"
#include "save/ContentHash.h"

namespace {

const SaveHistory::Record *RecordNamed(const QList<SaveHistory::Record> &records, const QString &name)
{
    for (const SaveHistory::Record &record : records) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

} // namespace

QList<ListedVersion> HistoryListing::Of(const SaveHistory &history, const ReadNow &readNow)
{
    QList<SaveHistory::Record> records;
    QList<SaveVersion> versions = history.VersionsAndRecords(records);
    QList<ListedVersion> listed(versions.size());
    if (versions.isEmpty())
        return listed;

    bool nowRead = false;
    std::optional<QByteArray> now;
    const auto theFileNow = [&]() -> const std::optional<QByteArray> & {
        if (!nowRead) {
            nowRead = true;
            now = readNow();
        }
        return now;
    };

    // The changes from what came after the version at hand to the file now.
    // After the newest comes the save as the last write left it, which is
    // the file now while it is still that very file: then nothing changed.
    std::optional<ChangedBytes> afterToNow;
    QString after = SaveHistory::kToSave;
    bool afterIsNow = false;
    if (const SaveHistory::Record *newest = RecordNamed(records, versions.last().name)) {
        const FileIdentity save = IdentityAt(history.SavePath());
        afterIsNow = newest->nextName == SaveHistory::kToSave && save.kind == FileIdentity::Kind::Regular
                     && save.LooksUnchangedFrom(newest->became);
    }
    for (qsizetype i = versions.size() - 1; i >= 0; --i) {
        ListedVersion &entry = listed[i];
        entry.version = std::move(versions[i]);
        const SaveHistory::Record *record = RecordNamed(records, entry.version.name);
        const bool holds = record && record->HoldsFor(entry.version.identity);
        // The changes from the version as it was kept, whatever its file holds now.
        std::optional<ChangedBytes> toNow;
        if (record && record->nextName == after && (afterIsNow || afterToNow)) {
            if (const std::optional<ChangedBytes> changes = history.ChangesOf(*record))
                toNow = afterIsNow ? changes : changes->Then(*afterToNow);
        }
        if (holds && toNow) {
            entry.differences = toNow->Differences();
        } else {
            // The version itself, and the file now, are read and compared.
            const std::optional<QByteArray> bytes = history.Read(entry.version.name, true);
            entry.readable = bytes.has_value();
            // As a listing that hashes every version tells it: a version
            // with a record that cannot be read whole is damaged too.
            const bool matches = bytes && record && ContentHash::Of(*bytes) == record->hash;
            entry.version.damaged = record && !matches;
            if (bytes && theFileNow()) {
                entry.differences = SaveLayout::CompareSaves(*bytes, *theFileNow());
                // Only content its record tells of carries on to the versions before it.
                if (matches && !toNow)
                    toNow = ChangedBytes::Between(*bytes, *theFileNow());
            }
        }
        afterToNow = std::move(toNow);
        afterIsNow = false;
        after = entry.version.name;
    }
    return listed;
}
