// Keeps a new version: compares it with the newest while its bytes come,
// then puts it in place and applies the bound.
#include "save/VersionKeeper.h"

#include "platform/FileIdentity.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "save/ContentHash.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

VersionKeeper::VersionKeeper(const SaveHistory &history, qint64 size, const QString &restored)
    : history_(history),
      versions_(history.Versions()),
      restored_(restored),
      records_(SaveHistory::recordsIn(history.Folder())),
      hash_(std::make_unique<ContentHash>())
{
    const QString folder = history_.Folder();
    if (!versions_.isEmpty() && versions_.last().size == size) {
        const SaveVersion &newest = versions_.last();
        // A record stands for the newest's content only while the file is
        // the one it was kept as, untouched since; else the file is read.
        const SaveHistory::Record *record = SaveHistory::recordNamed(records_, newest.name);
        if (record && record->HoldsFor(IdentityAt(newest.path))) {
            newestHash_ = record->hash;
        } else {
            newest_ = std::make_unique<FileReader>(newest.path);
            if (!newest_->IsOpen())
                newest_.reset();
        }
    }

    // The version is named by the time now, never before the newest kept one,
    // so that the order of the names is the order of the versions.
    QDateTime time = QDateTime::currentDateTimeUtc();
    if (!versions_.isEmpty() && versions_.last().time > time)
        time = versions_.last().time;
    int number = 1;
    if (!versions_.isEmpty() && versions_.last().time == time)
        number = SaveHistory::numberOf(versions_.last().name).value_or(0) + 1;
    while (IdentityAt(folder + u'/' + SaveHistory::nameOf(time, number)).kind
           != FileIdentity::Kind::Missing)
        ++number;
    path_ = folder + u'/' + SaveHistory::nameOf(time, number);
    // Made in the folder the history opened, whatever its path leads to now.
    writer_ = history_.place_
                  ? std::make_unique<FileWriter>(*history_.place_, QFileInfo(path_).fileName())
                  : std::make_unique<FileWriter>(path_);
    writer_->SetMode(0600);
    if (!writer_->Open())
        dropWriter();
}

VersionKeeper::~VersionKeeper() = default;

bool VersionKeeper::Add(const char *data, qint64 size)
{
    if (failed_)
        return false;
    hash_->Add(data, size);
    if (writer_ && !writer_->Write(data, size))
        dropWriter();
    // Compares the bytes so far with the newest version's, as long as they match.
    for (qint64 at = 0; newest_ && at < size;) {
        if (newestPiece_.isEmpty())
            newestPiece_ =
                QByteArray(qsizetype(std::min<qint64>(size, FileReader::kPiece)), Qt::Uninitialized);
        const qint64 length = std::min<qint64>(size - at, newestPiece_.size());
        if (newest_->Read(newestPiece_.data(), length) != length
            || std::memcmp(newestPiece_.constData(), data + at, size_t(length)) != 0)
            newest_.reset();
        at += length;
    }
    const bool mayEqualNewest = newestHash_ || newest_;
    failed_ = !writer_ && !mayEqualNewest;
    return !failed_;
}

bool VersionKeeper::Finish()
{
    if (failed_)
        return false;
    failed_ = true; // once only
    kept_ = hash_->Result();
    bool equal = newestHash_ && *newestHash_ == kept_;
    if (!equal && newest_) {
        char more = 0;
        equal = newest_->Read(&more, 1) == 0 && newest_->ReadWhole();
    }
    if (equal) {
        writer_.reset();
        SaveHistory::applyBound(versions_, -1, {versions_.last().name, restored_});
        keptPath_ = versions_.last().path;
        // A newest read whole and found equal gets a record that holds.
        keepRecords(newest_ ? std::optional<SaveHistory::Record>(
                        SaveHistory::RecordFor(versions_.last().name, kept_, IdentityAt(keptPath_)))
                            : std::nullopt);
        return true;
    }
    if (!writer_)
        return false;
    // The bound makes room for one more first, so that no kill at any moment leaves more
    // than 20; what goes here would go once the new version is kept anyway.
    // Its size counts only once it is kept: a failed keep of a large file
    // must not take the others with it. Nor may it take the newest or the
    // one being restored: should this keep or the write after it fail, they
    // are the states the user still has.
    if (!versions_.isEmpty())
        SaveHistory::applyBound(versions_, 0, {versions_.last().name, restored_});
    const std::unique_ptr<FileWriter> writer = std::move(writer_);
    if (!writer->Commit()) {
        error_ = writer->LastSystemError();
        return false;
    }
    wrote_ = true;
    keptPath_ = path_;
    // The record takes the file as it stands after its rename, times and all.
    const QString name = QFileInfo(path_).fileName();
    const FileIdentity identity = IdentityAt(path_);
    SaveHistory::applyBound(history_.Versions(), -1, {name, restored_});
    keepRecords(SaveHistory::RecordFor(name, kept_, identity));
    return true;
}

void VersionKeeper::dropWriter()
{
    error_ = writer_->LastSystemError();
    writer_.reset();
}

void VersionKeeper::keepRecords(const std::optional<SaveHistory::Record> &added)
{
    // The records of the versions still there stay as they were, so a
    // version changed since is still found damaged; without a record a
    // version is only slower to compare with.
    QList<SaveHistory::Record> records;
    for (const SaveVersion &version : history_.Versions()) {
        if (added && version.name == added->name)
            records.append(*added);
        else if (const SaveHistory::Record *record = SaveHistory::recordNamed(records_, version.name))
            records.append(*record);
    }
    SaveHistory::writeRecords(history_.Folder(), records, history_.place_.get());
}

bool VersionKeeper::ReadBackEqual() const
{
    return !keptPath_.isEmpty()
           && SaveHistory::hashOfFile(keptPath_) == std::optional<QByteArray>(kept_);
}

std::optional<QByteArray> VersionKeeper::ReadKept() const
{
    std::optional<QByteArray> bytes = keptPath_.isEmpty() ? std::nullopt : ReadRegularFile(keptPath_);
    if (!bytes || ContentHash::Of(*bytes) != kept_)
        return std::nullopt;
    return bytes;
}
