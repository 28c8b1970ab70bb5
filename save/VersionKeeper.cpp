// Keeps a new version: compares it with the newest while its bytes come,
// then puts it in place and applies the bound.
#include "save/VersionKeeper.h"

#include "platform/FileIdentity.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "save/ContentHash.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

VersionKeeper::VersionKeeper(const SaveHistory &history, qint64 size, const QString &restored)
    : history_(history), versions_(history.Versions()), restored_(restored)
{
    const QString folder = history_.Folder();
    if (!versions_.isEmpty()) {
        const SaveVersion &newest = versions_.last();
        // A hash tells only a version of the same size.
        if (const std::optional<SaveHistory::Record> record = SaveHistory::recordOf(newest.path)) {
            key_ = record->key;
            if (newest.size == size)
                newestHash_ = record->hash;
        } else if (newest.size == size) {
            newest_ = std::make_unique<FileReader>(newest.path);
            if (!newest_->IsOpen())
                newest_.reset();
        }
    }
    // One key serves all of a save's versions, unknown to anyone without read
    // access to them.
    if (key_ == 0)
        key_ = QRandomGenerator::system()->generate64() | 1;
    hash_ = std::make_unique<ContentHash>(key_);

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
    writer_ = std::make_unique<FileWriter>(path_);
    writer_->SetMode(0600);
    if (!writer_->Open())
        writer_.reset();
}

VersionKeeper::~VersionKeeper() = default;

bool VersionKeeper::Add(const char *data, qint64 size)
{
    if (failed_)
        return false;
    hash_->Add(data, size);
    if (writer_ && !writer_->Write(data, size))
        writer_.reset();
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
    // Without a record the version is only slower to compare with.
    writer_->SetExtendedAttribute(SaveHistory::kRecordAttribute,
                                  SaveHistory::RecordFor(key_, kept_, writer_->Identity()));
    const std::unique_ptr<FileWriter> writer = std::move(writer_);
    if (!writer->Commit())
        return false;
    wrote_ = true;
    keptPath_ = path_;
    SaveHistory::applyBound(history_.Versions(), -1, {QFileInfo(path_).fileName(), restored_});
    return true;
}

bool VersionKeeper::ReadBackEqual() const
{
    return !keptPath_.isEmpty()
           && SaveHistory::hashOfFile(keptPath_, key_) == std::optional<QByteArray>(kept_);
}
