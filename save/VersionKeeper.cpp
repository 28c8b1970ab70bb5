// Keeps a new version: compares it with the newest while its bytes come,
// then puts it in place and applies the bound.
#include "save/VersionKeeper.h"

#include "platform/FileIdentity.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "save/ContentHash.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

VersionKeeper::VersionKeeper(const SaveHistory &history, qint64 size, const QString &restored)
    : history_(history),
      folder_(history.Folder()),
      // The place was made and checked a moment ago: it is listed once,
      // and its records read once, without another look at the folders.
      files_(OwnPrivateFilesIn(folder_)),
      versions_(SaveHistory::ListVersions(folder_, files_)),
      restored_(restored),
      records_(SaveHistory::recordsIn(folder_)),
      hash_(std::make_unique<ContentHash>())
{
    const QString &folder = folder_;
    if (!versions_.isEmpty() && versions_.last().size == size) {
        const SaveVersion &newest = versions_.last();
        // A record stands for the newest's content only while the file is
        // the one it was kept as, untouched since; else the file is read.
        const SaveHistory::Record *record = SaveHistory::recordNamed(records_, newest.name);
        if (record && record->HoldsFor(newest.identity)) {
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
    time_ = time;
    path_ = folder + u'/' + SaveHistory::nameOf(time, number);
    // Made in the folder the history opened, whatever its path leads to now.
    writer_ = history_.place_
                  ? std::make_unique<FileWriter>(*history_.place_, QFileInfo(path_).fileName())
                  : std::make_unique<FileWriter>(path_);
    writer_->SetMode(0600);
    if (!writer_->Open())
        dropWriter();
}

VersionKeeper::~VersionKeeper()
{
    // A version kept by a write that wrote nothing still gets its record.
    if (recordsPending_)
        keepRecords(pendingRecord_, nullptr);
}

void VersionKeeper::Precedes(const QByteArray &written, const FileIdentity &source)
{
    written_ = &written;
    toWritten_.emplace();
    if (versions_.isEmpty())
        return;
    const SaveVersion &newest = versions_.last();
    const SaveHistory::Record *record = SaveHistory::recordNamed(records_, newest.name);
    // The changes the newest's record holds lead here while the save is the
    // very file the last write left; else they are taken afresh from the
    // newest's content, which its record must still hold for.
    if (!record || !record->HoldsFor(newest.identity))
        return;
    if (record->nextName == SaveHistory::kToSave && source.LooksUnchangedFrom(record->became)) {
        newestLeadsHere_ = true;
        return;
    }
    fromNewest_ = std::make_unique<FileReader>(newest.path);
    if (fromNewest_->IsOpen() && fromNewest_->Identity().LooksUnchangedFrom(newest.identity))
        fromNewestChanges_.emplace();
    else
        fromNewest_.reset();
}

void VersionKeeper::gatherChanges(const char *data, qint64 size, qint64 offset)
{
    if (toWritten_) {
        const qint64 common = std::clamp<qint64>(written_->size() - offset, 0, size);
        toWritten_->Both(data, written_->constData() + offset, common);
        toWritten_->BeforeOnly(data + common, size - common);
    }
    // The newest, read beside these bytes, is what came before them.
    for (qint64 at = 0; fromNewestChanges_ && at < size;) {
        if (!fromNewest_) {
            fromNewestChanges_->AfterOnly(data + at, size - at);
            break;
        }
        if (fromNewestPiece_.isEmpty())
            fromNewestPiece_ = QByteArray(qsizetype(FileReader::kPiece), Qt::Uninitialized);
        const qint64 wanted = std::min<qint64>(size - at, fromNewestPiece_.size());
        const qint64 got = fromNewest_->Read(fromNewestPiece_.data(), wanted);
        if (got < 0) {
            fromNewestChanges_.reset();
            break;
        }
        fromNewestChanges_->Both(fromNewestPiece_.constData(), data + at, got);
        at += got;
        if (got < wanted) {
            // Ended early: what is left of these bytes came after its end.
            char more = 0;
            if (fromNewest_->Read(&more, 1) != 0 || !fromNewest_->ReadWhole())
                fromNewestChanges_.reset();
            fromNewest_.reset();
        }
    }
}

bool VersionKeeper::Add(const char *data, qint64 size)
{
    if (failed_)
        return false;
    hash_->Add(data, size);
    gatherChanges(data, size, added_);
    added_ += size;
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
    if (toWritten_ && written_->size() > added_)
        toWritten_->AfterOnly(written_->constData() + added_, written_->size() - added_);
    // The bytes to be written are not looked at again: the write may change them.
    written_ = nullptr;
    // What is left of the newest came before nothing of these bytes.
    while (fromNewestChanges_ && fromNewest_) {
        if (fromNewestPiece_.isEmpty())
            fromNewestPiece_ = QByteArray(qsizetype(FileReader::kPiece), Qt::Uninitialized);
        const qint64 got = fromNewest_->Read(fromNewestPiece_.data(), fromNewestPiece_.size());
        if (got <= 0) {
            if (got < 0 || !fromNewest_->ReadWhole())
                fromNewestChanges_.reset();
            fromNewest_.reset();
        } else {
            fromNewestChanges_->BeforeOnly(fromNewestPiece_.constData(), got);
        }
    }
    bool equal = newestHash_ && *newestHash_ == kept_;
    if (!equal && newest_) {
        char more = 0;
        equal = newest_->Read(&more, 1) == 0 && newest_->ReadWhole();
    }
    if (equal) {
        writer_.reset();
        now_ = SaveHistory::applyBound(versions_, -1, {versions_.last().name, restored_});
        keptPath_ = versions_.last().path;
        // A newest read whole and found equal gets a record that holds.
        pendingRecord_ =
            newest_
                ? std::optional<SaveHistory::Record>(SaveHistory::RecordFor(versions_.last().name, kept_,
                                                                            IdentityAt(keptPath_)))
                : std::nullopt;
        recordsPending_ = true;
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
    QList<SaveVersion> staying =
        versions_.isEmpty() ? versions_
                            : SaveHistory::applyBound(versions_, 0, {versions_.last().name, restored_});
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
    // Named never before the newest, it is the newest now.
    staying.append(SaveVersion{name, path_, time_, identity.size, identity});
    now_ = SaveHistory::applyBound(staying, -1, {name, restored_});
    pendingRecord_ = SaveHistory::RecordFor(name, kept_, identity);
    recordsPending_ = true;
    return true;
}

void VersionKeeper::dropWriter()
{
    error_ = writer_->LastSystemError();
    writer_.reset();
}

void VersionKeeper::Conclude(const FileIdentity *became, const QByteArray *changedSince)
{
    if (!recordsPending_)
        return;
    recordsPending_ = false;
    // Bytes changed after they were compared are compared again, with the
    // version just kept as it reads back.
    if (became && changedSince) {
        toWritten_.reset();
        FileReader kept(keptPath_);
        ChangedBytes::Builder builder;
        ContentHash hash;
        qint64 at = 0;
        const bool whole = kept.IsOpen() && kept.ReadPieces([&](const char *data, qint64 size) {
            hash.Add(data, size);
            const qint64 common = std::clamp<qint64>(changedSince->size() - at, 0, size);
            builder.Both(data, changedSince->constData() + at, common);
            builder.BeforeOnly(data + common, size - common);
            at += size;
            return true;
        });
        if (whole && hash.Result() == kept_) {
            if (changedSince->size() > at)
                builder.AfterOnly(changedSince->constData() + at, changedSince->size() - at);
            toWritten_ = std::move(builder);
        }
    }
    keepRecords(pendingRecord_, became);
}

void VersionKeeper::setNext(SaveHistory::Record &record, const QString &next,
                            const std::optional<ChangedBytes> &changes) const
{
    record.nextName.clear();
    record.changes.clear();
    record.changesFileHash.clear();
    if (!changes)
        return;
    const QByteArray encoded = changes->Encoded();
    if (encoded.size() <= SaveHistory::kChangesInRecord) {
        record.changes = encoded;
        record.nextName = next;
        return;
    }
    const QString name = SaveHistory::changesFileOf(record.name);
    const std::unique_ptr<FileWriter> writer =
        history_.place_ ? std::make_unique<FileWriter>(*history_.place_, name)
                        : std::make_unique<FileWriter>(history_.Folder() + u'/' + name);
    writer->SetMode(0600);
    if (writer->Open() && writer->Write(encoded) && writer->Commit()) {
        record.changesFileHash = ContentHash::Of(encoded);
        record.nextName = next;
    }
}

namespace {

SaveHistory::Record *Named(QList<SaveHistory::Record> &records, const QString &name)
{
    for (SaveHistory::Record &record : records) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

} // namespace

void VersionKeeper::keepRecords(const std::optional<SaveHistory::Record> &added,
                                const FileIdentity *became)
{
    // The records of the versions still there stay as they were, so a
    // version changed since is still found damaged; without a record a
    // version is only slower to compare with.
    QList<SaveHistory::Record> all = records_;
    if (added) {
        if (SaveHistory::Record *old = Named(all, added->name))
            *old = *added;
        else
            all.append(*added);
    }
    // The newest before a new one now leads to it.
    if (wrote_ && !versions_.isEmpty()) {
        if (SaveHistory::Record *previous = Named(all, versions_.last().name)) {
            if (newestLeadsHere_)
                previous->nextName = added->name;
            else
                setNext(*previous, added->name,
                        fromNewestChanges_ ? fromNewestChanges_->Finish() : std::nullopt);
            previous->became = FileIdentity();
        }
    }
    // The newest leads to the save as this write left it.
    const QString newest = wrote_                ? added->name
                           : versions_.isEmpty() ? QString()
                                                 : versions_.last().name;
    if (SaveHistory::Record *record = Named(all, newest)) {
        setNext(*record, SaveHistory::kToSave,
                became && toWritten_ ? toWritten_->Finish() : std::nullopt);
        record->became = became ? *became : FileIdentity();
    }

    QStringList names;
    for (const SaveVersion &version : std::as_const(now_))
        names.append(version.name);
    QList<SaveHistory::Record> records;
    for (const QString &name : std::as_const(names)) {
        const SaveHistory::Record *record = Named(all, name);
        if (!record)
            continue;
        SaveHistory::Record kept = *record;
        // A version the bound removed is gone from the chain: what led to
        // it leads on to what came after it.
        QString next = kept.nextName;
        if (!next.isEmpty() && next != SaveHistory::kToSave && !names.contains(next)) {
            std::optional<ChangedBytes> changes = history_.ChangesOf(kept);
            while (changes && next != SaveHistory::kToSave && !names.contains(next)) {
                const SaveHistory::Record *removed = Named(all, next);
                const std::optional<ChangedBytes> more =
                    removed ? history_.ChangesOf(*removed) : std::nullopt;
                changes = more ? changes->Then(*more) : std::nullopt;
                next = removed ? removed->nextName : QString();
            }
            setNext(kept, next, changes);
        }
        records.append(kept);
    }
    const QString &folder = folder_;
    SaveHistory::writeRecords(folder, records, history_.place_.get());
    // Changes beside a version that no record names any more go; those
    // this write made are named.
    for (const FolderEntry &file : std::as_const(files_)) {
        if (!file.name.endsWith(QStringLiteral(".changes")))
            continue;
        const bool named =
            std::any_of(records.cbegin(), records.cend(), [&](const SaveHistory::Record &r) {
                return !r.changesFileHash.isEmpty() && SaveHistory::changesFileOf(r.name) == file.name;
            });
        if (!named)
            QFile::remove(folder + u'/' + file.name);
    }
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
