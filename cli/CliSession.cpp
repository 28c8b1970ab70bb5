// The messages of korvane-cli and the checks of a save before it is used.
#include "cli/CliSession.h"

#include "cli/CliText.h"
#include "platform/FileIdentity.h"
#include "platform/PathForm.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"
#include "save/SaveLayout.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>

namespace {
// Carries the output of one run and checks saves before they are shown or written. A path goes in
// through Enter, which remembers the spelling the user typed, and every later message looks that
// spelling up through Shown. The two Load functions print their own failure message and return
// false, so the caller has only an exit code left to choose. Results go through Out and messages
// through Message, on separate streams. A failed write of a result is only remembered at first, so
// Finish has to come last to turn it into the exit code.
const QString kProgram = Commands::Program();
} // namespace

void CliSession::Out(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // After the first failure all later text is dropped, so the output ends at the gap and does
    // not go on after it. Empty text is no write at all and cannot fail.
    if (outFailed_ || bytes.isEmpty())
        return;
    // A short write counts as a failure just as -1 does. The size compared is in UTF-8 bytes: one
    // "é" is 2.
    if (streams_.out->write(bytes) != bytes.size()) {
        outFailed_ = true;
        outError_ = streams_.out->errorString();
    }
}

void CliSession::OutJson(const QJsonObject &object)
{
    Out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

int CliSession::Finish(int code)
{
    // A lost result outweighs what the command returned: 0 and diff's 1 both become 3, so a script
    // never takes cut output for a full answer.
    if (!outFailed_)
        return code;
    Message(CliText::tr("Standard output could not be written: %1").arg(outError_));
    return Commands::Exit::kFile;
}

void CliSession::Message(const QString &line)
{
    streams_.err->write((kProgram + QStringLiteral(": ") + line + u'\n').toUtf8());
}

int CliSession::UsageError(const QString &message, const QString &command)
{
    Message(message);
    // With the command "set" the pointer reads "korvane-cli help set"; without one it names the
    // top help.
    if (command.isEmpty())
        Message(CliText::tr("See '%1 --help'.").arg(kProgram));
    else
        Message(CliText::tr("See '%1 help %2'.").arg(kProgram, command));
    return Commands::Exit::kUsage;
}

// Prints all the problems and not just the first, so the user can mend them in one go. The closing
// line is printed whatever the list holds, so this may only be called before the first write.
int CliSession::Refuse(const QStringList &problems)
{
    for (const QString &problem : problems)
        Message(problem);
    Message(CliText::tr("Nothing was written."));
    return Commands::Exit::kUsage;
}

QString CliSession::Enter(const QString &given)
{
    const QString path = FullPathForm(given);
    // When two given names come to the same full path, the later spelling replaces the earlier one
    // in the reports.
    given_.insert(path, given);
    return path;
}

QString CliSession::Shown(const QString &path) const
{
    // A path that never went through Enter is shown as it is.
    return ShownPath(given_.value(path, path));
}

int CliSession::SaveLength()
{
    // The two tables may end at different places; the larger end is the one that covers both.
    return std::max(SaveLayout::CharacterTable().EndOfLastField(),
                    SaveLayout::MechaTable().EndOfLastField());
}

QString CliSession::Reason(int systemError)
{
    return qt_error_string(systemError);
}

QString CliSession::ReadFailure(const SaveImage &image, const QString &path) const
{
    // The image's own message is the Japanese one. Everything below builds the English text from
    // the failure's kind and the system error.
    if (Japanese())
        return image.ErrMsg();
    const SystemError error = image.LastSystemError();
    switch (image.LastLoadFailure()) {
    case SaveImage::LoadFailure::NotRegular:
        // For a directory the system's own reason says more than "not a regular file".
        if (error.Code() == EISDIR)
            return CliText::tr("%1 cannot be read: %2").arg(Shown(path), error.Text());
        return CliText::tr("%1 cannot be read: it is not a regular file.").arg(Shown(path));
    case SaveImage::LoadFailure::TooLarge:
        return CliText::tr("%1 cannot be read: it is larger than the 2 GiB a save can be.")
            .arg(Shown(path));
    case SaveImage::LoadFailure::Open:
        // Without a system error this leaves the switch and ends at the last return, which gives
        // the text of EIO.
        if (error.IsSet())
            return CliText::tr("%1 cannot be read: %2").arg(Shown(path), error.Text());
        break;
    case SaveImage::LoadFailure::Held:
        return CliText::tr("%1 cannot be read: it is in use by another program.").arg(Shown(path));
    case SaveImage::LoadFailure::None:
    case SaveImage::LoadFailure::Read: break;
    }
    // A read that stopped short.
    return CliText::tr("%1 cannot be read: %2").arg(Shown(path), Reason(EIO));
}

QString CliSession::WriteFailure(const SaveImage &image) const
{
    if (Japanese())
        return image.ErrMsg();
    // Begins with a space so that it can follow a finished sentence, and is empty when no copy was
    // kept.
    const QString kept =
        image.KeptCopyPath().isEmpty()
            ? QString()
            : u' ' + CliText::tr("The file before is kept as %1.").arg(ShownPath(image.KeptCopyPath()));
    // A failure while writing over the file in place is told first, because these texts say what
    // state the file is in now. Only None goes on to the system's reason below.
    switch (image.LastInPlaceFailure()) {
    case SaveImage::InPlaceFailure::CannotPromiseRoom:
        return CliText::tr("%1 cannot be written over safely on this disk: the file is as it was.")
                   .arg(Shown(image.FileName()))
               + kept;
    case SaveImage::InPlaceFailure::WrittenBack:
        return CliText::tr("%1 could not be written over to its end: its old content was written back.")
                   .arg(Shown(image.FileName()))
               + kept;
    case SaveImage::InPlaceFailure::NotWrittenBack:
        return CliText::tr("%1 could not be written over to its end, nor its old content written back.")
                   .arg(Shown(image.FileName()))
               + kept;
    case SaveImage::InPlaceFailure::HistoryNotKept:
        return CliText::tr("%1 was not written: its folder %2 takes no new files, and no earlier "
                           "version could be kept in %3 (%4). The file is as it was.")
            .arg(image.FileName(), image.RefusingFolder(), image.HistoryFolder(),
                 image.HistorySystemError().Text());
    case SaveImage::InPlaceFailure::None: break;
    }
    const SystemError error = image.LastSystemError();
    if (!error.IsSet())
        return CliText::tr("%1 could not be written.").arg(Shown(image.FileName()));
    return CliText::tr("%1 could not be written: %2").arg(Shown(image.FileName()), error.Text());
}

QString CliSession::HistoryProblem(const QString &problem) const
{
    // An empty problem means there is none, and it has to stay empty so that callers can test for
    // it.
    if (Japanese() || problem.isEmpty())
        return problem;
    // The Japanese text cannot be turned into English, so the cause is looked for again on the
    // folders themselves. The problem passed in only tells that there is one.
    const QString unsafe = FolderOthersCanChange(SaveHistory::DataFolder());
    if (!unsafe.isEmpty())
        return CliText::tr("Other users can change %1, so no earlier version is kept or read there. "
                           "Make it and every folder above it writable by you alone.")
            .arg(ShownPath(unsafe));
    return CliText::tr("The folder of earlier versions under %1 is not yours alone, so no earlier "
                       "version is kept or read there. Make every folder in it yours, mode 0700.")
        .arg(ShownPath(SaveHistory::DataFolder()));
}

bool CliSession::LoadForReading(SaveImage &image, const QString &path)
{
    image.SetFileName(path);
    if (!image.Load()) {
        Message(ReadFailure(image, path));
        return false;
    }
    // Only a warning: the load still succeeds, and a file of exactly SaveLength() bytes gets none.
    if (image.GetSize() < SaveLength())
        Message(CliText::tr("Warning: %1 is %2 bytes, shorter than a save that holds every field "
                            "(%3 bytes): a field past its end is shown as - or null.")
                    .arg(Shown(path))
                    .arg(image.GetSize())
                    .arg(SaveLength()));
    return true;
}

bool CliSession::LoadForWriting(SaveImage &image, const QString &path, bool force)
{
    image.SetFileName(path);
    const FileIdentity identity = IdentityAt(path);
    // A link counts as regular when its target is a regular file, since QFileInfo follows links.
    const bool regular = identity.kind == FileIdentity::Kind::Regular
                         || (identity.kind == FileIdentity::Kind::Link && QFileInfo(path).isFile());
    // A missing file passes this check so that Load below reports it with the real reason. This
    // test comes before the load, so a refused file is never opened by it.
    if (!regular && identity.kind != FileIdentity::Kind::Missing && !force) {
        Message(
            CliText::tr("%1 is not a regular file: nothing was written. --force writes all the same.")
                .arg(Shown(path)));
        return false;
    }
    // The write follows at once and copies the same file: its cached copy stays.
    if (!image.Load(SaveImage::CachedCopy::Keep)) {
        Message(ReadFailure(image, path));
        return false;
    }
    return true;
}

bool CliSession::HoldsFields(const QString &path, qint64 size, qint64 needed, bool force)
{
    // A file that ends exactly where the fields end is long enough: with 100 needed, 100 passes
    // and 99 is refused.
    if (force || size >= needed)
        return true;
    Message(CliText::tr("%1 is %2 bytes, too short to hold the fields this would write (%3 bytes): "
                        "it may be no save. Nothing was written; --force writes all the same.")
                .arg(Shown(path))
                .arg(size)
                .arg(needed));
    return false;
}
