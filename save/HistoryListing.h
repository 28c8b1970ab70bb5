#pragma once
// Lists a save's kept versions with what each differs in from the file now,
// as history and the editors' version list show them. It reads no version
// whose record holds: the changes kept from each version to what came after
// it are chained up to the newest and on to the save as the last write left
// it. Only what the records cannot tell is read: the save when another
// program changed it since that write (then compared to the newest version
// once), and a version whose record no longer holds, which is then hashed
// and marked damaged where its content no longer matches. Changes nothing on disk.
#include "save/SaveDifferences.h"
#include "save/SaveHistory.h"
#include "save/SaveVersion.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

struct ListedVersion {
    SaveVersion version; // damaged set when its content no longer matches its record
    // Holds the differences from the version to the file now; nothing when
    // either cannot be read.
    std::optional<SaveLayout::SaveDifferences> differences;
    // Is false when the version itself could not be read.
    bool readable = true;
};

class HistoryListing {
public:
    // Returns the file now, read at most once and only when needed; nothing
    // when it cannot be read.
    using ReadNow = std::function<std::optional<QByteArray>()>;

    // Lists history's versions, oldest first.
    static QList<ListedVersion> Of(const SaveHistory &history, const ReadNow &readNow);
};
