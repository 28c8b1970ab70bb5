// Implements the save image: load, the safe write and the out-of-image accesses.
#include "save/SaveImage.h"

#include "platform/Exception.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileIdentity.h"
#include "platform/FileWriter.h"
#include "platform/FolderHandle.h"
#include "platform/MemoryHints.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

namespace {
// Where a text here has a single %1 for the file, WithName fills it; kKeptAt and kStillKeptAt take
// the kept copy's path instead.
const QString kOpenFailed = QStringLiteral("ﾌｧｲﾙ %1 は開けません");
const QString kOutOfMemory = QStringLiteral("ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました");
const QString kReadFailed = QStringLiteral("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
const QString kCreateFailed = QStringLiteral("ﾌｧｲﾙ %1 を作成できません");
const QString kWriteFailed = QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
const QString kNoRoom =
    QStringLiteral("ファイル %1 を書き換える空きがディスクにありません。ファイルは元のままです。");
const QString kCannotPromise =
    QStringLiteral("ファイル %1 はこのディスクでは安全に書き換えられません。ファイルは元のままです。");
const QString kKeptAt = QStringLiteral("元の内容は %1 にも残してあります。");
const QString kWrittenBack =
    QStringLiteral("ファイル %1 の書き換えが途中で失敗したため、元の内容を書き戻しました。");
const QString kNotWrittenBack =
    QStringLiteral("ファイル %1 の書き換えが途中で失敗し、元の内容を書き戻せませんでした。");
// Takes the refusing folder, the history folder, the reason and the file, in this order, from a
// single arg call, so a "%1" inside a path is not taken for a place to fill.
const QString kFolderAndHistory =
    QStringLiteral("フォルダ %1 には新しいファイルを作れず、以前の版も %2 に残せなかった（%3）ため、"
                   "ファイル %4 は書き換えませんでした。ファイルは元のままです。");
const QString kHistoryDiskFull = QStringLiteral("ディスクに空きがありません");
const QString kStillKeptAt = QStringLiteral("元の内容は %1 に残してあります。");
const QString kTooLarge = QStringLiteral(
    "ファイル %1 は大きすぎて開けません。扱えるのは 2 GiB（2147483647 バイト）までのファイルです。");

// Positions and GetSize are qint32, so 2147483647 bytes is the most they can address; Load and
// writeOutside both refuse to go past it.
constexpr qint64 kMaxImage = std::numeric_limits<qint32>::max();

// The file name stands in exactly as set; arg() would not rescan it.
QString WithName(const QString &text, const QString &name)
{
    return text.arg(name);
}

// The program's own exceptions carry their text as a QString; what() of others is bytes in the
// local encoding and has to be decoded.
QString MessageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}

// Runs one operation so that nothing it raises escapes: a failure becomes a
// false result and its text in errMsg (fallback for one without a text).
template <class Operation>
bool CatchingFailures(QString &errMsg, const QString &fallback, Operation &&operation)
{
    // An operation that returns false has set errMsg itself, and its result passes through
    // unchanged. std::bad_alloc derives from std::exception, so its handler has to stand first or
    // the memory text would be lost.
    try {
        return operation();
    } catch (const std::bad_alloc &) {
        errMsg = kOutOfMemory;
    } catch (const std::exception &e) {
        errMsg = MessageOf(e);
    } catch (...) {
        errMsg = fallback;
    }
    return false;
}

// Refusals without a reason of their own in LoadFailure count as a plain failure to open.
SaveImage::LoadFailure LoadFailureOf(ExclusiveFile::Refusal refusal)
{
    switch (refusal) {
    case ExclusiveFile::Refusal::NotRegular: return SaveImage::LoadFailure::NotRegular;
    case ExclusiveFile::Refusal::Held: return SaveImage::LoadFailure::Held;
    default: return SaveImage::LoadFailure::Open;
    }
}

} // namespace

SaveImage::SaveImage(QObject *owner) : QObject(owner) {}

qint32 SaveImage::GetSize() const
{
    // The cast keeps the value while the image is within kMaxImage; whoever calls SetBytes has to
    // keep to that as well.
    return static_cast<qint32>(image_.size());
}

bool SaveImage::Load()
{
    return Load(CachedCopy::Drop);
}

bool SaveImage::Load(CachedCopy cached)
{
    systemError_ = SystemError();
    // Read is set in advance, so an exception, a lack of memory or a short read, which set no
    // reason of their own, report it. The branches that know better overwrite it.
    loadFailure_ = LoadFailure::Read;
    const bool loaded = CatchingFailures(errMsg_, kReadFailed, [&] {
        ExclusiveFile file(fileName_);
        if (!file.OpenForReading()) {
            errMsg_ = WithName(kOpenFailed, fileName_);
            systemError_ = file.LastSystemError();
            loadFailure_ = LoadFailureOf(file.LastRefusal());
            return false;
        }
        const qint64 length = file.File().size();
        // The old image is let go before the new one is allocated, so that both need not fit in
        // memory together. A file that cannot be opened returns earlier and leaves the old image
        // in place; a failure from here on loses it.
        image_ = QByteArray();
        if (length > kMaxImage) {
            // This is a limit of the program, not of the machine's memory.
            errMsg_ = WithName(kTooLarge, fileName_);
            loadFailure_ = LoadFailure::TooLarge;
            return false;
        }
        try {
            // The bytes may start uninitialized because the read loop and, after a short read, the
            // memset below cover the whole length.
            image_ = QByteArray(qsizetype(length), Qt::Uninitialized);
            AdviseHugePages(image_.data(), image_.size());
        } catch (const std::bad_alloc &) {
            image_ = QByteArray();
            errMsg_ = kOutOfMemory;
            return false;
        }
        qint64 got = 0;
        // One read may return less than asked, so it goes on from got: of 100 bytes, 60 may come
        // first and 40 next. An error or an early end stops the loop. An empty file skips it and
        // loads as an empty image.
        while (got < length) {
            const qint64 n = file.File().read(image_.data() + got, length - got);
            if (n <= 0)
                break;
            got += n;
        }
        if (got < length) {
            // Clears what was not read: with 60 of 100 bytes, positions 60 to 99 become 0. The
            // image keeps its full length although Load fails.
            std::memset(image_.data() + got, 0, size_t(length - got));
            errMsg_ = kReadFailed;
            return false;
        }
        // Reached after a whole read, so a failed load leaves the cached copy alone.
        if (cached == CachedCopy::Drop)
            DropCachedCopy(file.File().handle(), length);
        return true;
    });
    if (loaded)
        loadFailure_ = LoadFailure::None;
    return loaded;
}

bool SaveImage::Save()
{
    // With false, a folder that takes no new file ends in the write text and the file stays as it
    // is.
    return SaveTo(fileName_, false);
}

bool SaveImage::SaveTo(const QString &destination, bool inPlaceAllowed)
{
    return SaveTo(destination, [inPlaceAllowed] { return inPlaceAllowed; });
}

bool SaveImage::SaveTo(const QString &destination, const std::function<bool()> &inPlaceAllowed)
{
    const FolderHandle folder(FolderHandle::FolderOf(destination));
    // No identity is expected here, so the file is not checked for a change. KeptCopy carries just
    // the permission: without a reader or a path, a write in place that fails midway has nothing
    // to put back and ends as NotWrittenBack.
    return saveIn(folder, FolderHandle::NameOf(destination), nullptr, {inPlaceAllowed, {}, {}, {}, {}},
                  nullptr);
}

bool SaveImage::SaveTo(const FolderHandle &folder, const QString &name, const FileIdentity &expected,
                       const KeptCopy &kept, bool *changed)
{
    return saveIn(folder, name, &expected, kept, changed);
}

void SaveImage::writeBack(const FolderHandle &folder, const QString &name, const FileIdentity *expected,
                          const KeptCopy &kept)
{
    // A missing reader and a reader that returns nothing are treated alike: nothing is written and
    // the result is NotWrittenBack.
    const std::optional<QByteArray> old = kept.read ? kept.read() : std::nullopt;
    // The system error of this second write is not asked for, so systemError_ still tells why the
    // first one failed.
    const bool back =
        old
        && FileWriter::OverwriteInPlace(folder, name,
                                        expected != nullptr ? std::optional<FileIdentity>(*expected)
                                                            : std::nullopt,
                                        *old)
               == FileWriter::Failure::None;
    inPlaceFailure_ = back ? InPlaceFailure::WrittenBack : InPlaceFailure::NotWrittenBack;
    errMsg_ = WithName(back ? kWrittenBack : kNotWrittenBack, fileName_);
    if (!kept.path.isEmpty())
        errMsg_ += (back ? kKeptAt : kStillKeptAt).arg(kept.path);
}

// Tries to replace the file through a FileWriter first and turns to OverwriteInPlace just when the
// folder refuses a new file and a regular file is there to write over. Whichever ran last leaves
// its outcome in failure, which the end of the method turns into a text.
bool SaveImage::saveIn(const FolderHandle &folder, const QString &name, const FileIdentity *expected,
                       const KeptCopy &kept, bool *changed)
{
    if (changed != nullptr)
        *changed = false;
    // Results of an earlier write are cleared before anything can fail, so the accessors describe
    // this write alone. errMsg_ is left out, since a success keeps the older text.
    systemError_ = SystemError();
    inPlaceFailure_ = InPlaceFailure::None;
    keptCopyPath_.clear();
    historyError_ = SystemError();
    historyFolder_.clear();
    refusingFolder_.clear();
    return CatchingFailures(errMsg_, kWriteFailed, [&] {
        // A file this user may not write is refused, as it always was, even
        // where the folder would let it be replaced.
        const bool regular = folder.IdentityOf(name).kind == FileIdentity::Kind::Regular;
        // A name with no regular file behind it skips this check and is left to the writer.
        if (regular && !UserMayWrite(folder.Path() + u'/' + name)) {
            errMsg_ = WithName(kCreateFailed, fileName_);
            // No write has been tried that could give a reason, so the code is set by hand.
            systemError_ = SystemError(EACCES);
            return false;
        }
        // The new content replaces the file in one step, so a failed save
        // leaves the old file whole.
        FileWriter::Failure failure = FileWriter::Failure::Create;
        {
            // The writer ends with this block, before a write in place may begin, so its failure
            // and system error are copied out first.
            FileWriter writer(folder, name);
            if (expected != nullptr)
                writer.ReplaceOnlyIf(*expected);
            // Commit is reached after a complete write; its own outcome is read from LastFailure
            // like that of the other two steps.
            if (writer.Open() && writer.Write(image_))
                writer.Commit();
            failure = writer.LastFailure();
            systemError_ = writer.LastSystemError();
        }
        if (failure == FileWriter::Failure::FolderRefused && regular) {
            // An empty safe counts as a no. systemError_ still holds the writer's reason on this
            // way out.
            if (!kept.safe || !kept.safe()) {
                errMsg_ = kWriteFailed;
                // Both faults are told: the folder's alone would hide why
                // the history could not stand in for it.
                if (kept.notKept.IsSet()) {
                    inPlaceFailure_ = InPlaceFailure::HistoryNotKept;
                    historyError_ = kept.notKept;
                    historyFolder_ = kept.historyFolder;
                    refusingFolder_ = folder.Path();
                    const QString reason =
                        kept.notKept.Code() == ENOSPC ? kHistoryDiskFull : kept.notKept.Text();
                    errMsg_ = kFolderAndHistory.arg(refusingFolder_, historyFolder_, reason, fileName_);
                }
                return false;
            }
            // Set before the overwrite starts, so the path can be asked for after a success as
            // well as a failure.
            keptCopyPath_ = kept.path;
            failure =
                FileWriter::OverwriteInPlace(folder, name,
                                             expected != nullptr ? std::optional<FileIdentity>(*expected)
                                                                 : std::nullopt,
                                             image_, &systemError_);
            // Nothing has been written yet at this point, so there is no old content to put back.
            if (failure == FileWriter::Failure::CannotPromiseRoom) {
                inPlaceFailure_ = InPlaceFailure::CannotPromiseRoom;
                errMsg_ = WithName(kCannotPromise, fileName_);
                if (!kept.path.isEmpty())
                    errMsg_ += kKeptAt.arg(kept.path);
                return false;
            }
            // Past the first byte the file may hold some of each: the old
            // content goes back from the copy kept before.
            if (failure == FileWriter::Failure::Write) {
                // Sets the text and inPlaceFailure_; the save counts as failed even when the old
                // content is back, since the image did not reach the file.
                writeBack(folder, name, expected, kept);
                return false;
            }
        }
        if (failure == FileWriter::Failure::None)
            return true;
        if (failure == FileWriter::Failure::Changed) {
            // Lets the caller tell a file that changed on disk from other failures, which share
            // the same write text.
            if (changed != nullptr)
                *changed = true;
            errMsg_ = kWriteFailed;
            return false;
        }
        if (failure == FileWriter::Failure::NoRoom) {
            errMsg_ = WithName(kNoRoom, fileName_);
            return false;
        }
        // The write text needs a failed write of at least one byte. Other failures get the create
        // text, among them a refusing folder with no regular file at the name, and a failed write
        // of an empty image.
        const bool created = failure == FileWriter::Failure::Write && !image_.isEmpty();
        errMsg_ = created ? kWriteFailed : WithName(kCreateFailed, fileName_);
        return false;
    });
}

quint32 SaveImage::Decode(const QByteArray &bytes, qint64 position, int width)
{
    // Turns a width known at run time into the compile-time one of decode. Anything but 1 or 2 is
    // read as 4 bytes, so callers have to pass 1, 2 or 4.
    switch (width) {
    case 1: return decode<1>(bytes, position);
    case 2: return decode<2>(bytes, position);
    default: return decode<4>(bytes, position);
    }
}

// Reads a field with some byte outside the bytes: those bytes read as 0, and
// a field before their start reads as 0 whole.
quint32 SaveImage::decodeOutside(const QByteArray &bytes, qint64 position, int width)
{
    // At position -1 a field of 4 bytes gives 0, although its last three bytes lie inside.
    if (position < 0)
        return 0;
    quint32 bits = 0;
    // With 10 bytes, a field of 4 at position 8 takes bytes 8 and 9 as its low 16 bits and leaves
    // the high 16 at 0. The uchar cast keeps a byte of 0x80 or more from being sign-extended.
    for (int i = 0; i < width; ++i) {
        const qint64 at = position + i;
        if (at < bytes.size())
            bits |= quint32(uchar(bytes.at(at))) << (8 * i);
    }
    return bits;
}

// Writes a field outside the image: one past the end grows the image with
// zero bytes first, and a shared image is unshared. Before the image or past
// the largest image nothing is written, and only a failure touches ErrMsg.
void SaveImage::writeOutside(qint32 p, int width, quint32 bits)
{
    // Summed in 64 bits, since p near the top would overflow 32: p 2147483646 with width 4 ends at
    // 2147483650 and is refused.
    const qint64 end = qint64(p) + width;
    if (p < 0 || end > kMaxImage)
        return;
    CatchingFailures(errMsg_, kOutOfMemory, [&] {
        if (end > image_.size()) {
            const qsizetype oldSize = image_.size();
            // resize leaves the added bytes undefined, hence the memset. With 10 bytes, a field of
            // 2 at position 14 grows the image to 16 and clears 10 to 15, so the gap before the
            // field reads as 0.
            image_.resize(end);
            std::memset(image_.data() + oldSize, 0, size_t(end - oldSize));
        }
        // Taken after the resize, which may move the bytes. The non-const data() also unshares the
        // image, so copies handed out earlier keep their content.
        auto *at = reinterpret_cast<uchar *>(image_.data()) + p;
        // The low byte goes first whatever the machine's byte order: 0x1234 with width 2 is stored
        // as 0x34, 0x12, as decodeOutside reads it.
        for (int i = 0; i < width; ++i)
            at[i] = uchar(bits >> (8 * i));
        return true;
    });
}
