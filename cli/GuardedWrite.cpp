// The guarded write of korvane-cli and its report.
#include "cli/GuardedWrite.h"

#include "cli/CliSession.h"
#include "cli/CliText.h"
#include "cli/DiffText.h"
#include "save/BackUpCopier.h"
#include "save/SaveDifferences.h"
#include "save/SaveGuard.h"
#include "save/SaveImage.h"

#include <algorithm>

namespace {

// Carries a changed save to disk through the save guard and tells what happened. A Before is taken
// while the image still holds the old bytes; Write later compares it with the new bytes, and that
// comparison feeds either the dry-run table or the summary in the success line. The guard puts its
// questions through three callbacks, which answer from the options and note in local flags what
// was asked. Write turns the outcome and those flags into one exit code and, where due, a message,
// with Report wording the success.
QString Report(const CliSession &session, const SaveImage &image, const QString &changed, bool existed,
               bool backedUp, const QString &version)
{
    const QString path = session.Shown(image.FileName());
    // Tested first, because with no file before there was nothing to back up, so backedUp and
    // version say nothing here.
    if (!existed)
        return CliText::tr("%1 written anew: %2.").arg(path, changed);
    const bool kept = !version.isEmpty();
    const QString backUp = BackUpCopier().MakeBackUpFileName(path);
    if (backedUp && kept)
        return CliText::tr("%1 written: %2. The file before is kept as %3 and as version %4.")
            .arg(path, changed, backUp, version);
    if (kept)
        return CliText::tr("%1 written: %2. The .BAK could not be updated; the file before is kept "
                           "as version %3.")
            .arg(path, changed, version);
    if (backedUp)
        return CliText::tr("%1 written: %2. The file before is kept as %3; no version of it could be "
                           "kept in the history.")
            .arg(path, changed, backUp);
    return CliText::tr("%1 written: %2. Neither a .BAK nor a version of the file before could be "
                       "kept.")
        .arg(path, changed);
}

} // namespace

GuardedWrite::Before GuardedWrite::Before::FieldsOf(const QByteArray &image)
{
    Before before;
    // A copy of the first bytes alone: the image itself is not shared, so
    // the writes into it copy nothing.
    before.kept_ =
        QByteArray(image.constData(), std::min<qsizetype>(image.size(), CliSession::SaveLength()));
    // The full size, even when fewer bytes are kept. ComparedWith tells a partial copy from a
    // whole one by the gap between the two; a file no longer than SaveLength() has no gap and is
    // treated as whole.
    before.size_ = image.size();
    return before;
}

GuardedWrite::Before GuardedWrite::Before::Whole(const QByteArray &image)
{
    Before before;
    // Shares the bytes through Qt's implicit sharing; a later write into the image makes the copy.
    before.kept_ = image;
    before.size_ = image.size();
    return before;
}

SaveLayout::SaveDifferences GuardedWrite::Before::ComparedWith(const QByteArray &after) const
{
    // With everything kept, after is compared at its full length. With 100 of 500 bytes kept, only
    // the first 100 of after are, or the other 400 would have no counterpart in kept_.
    if (kept_.size() == size_)
        return SaveLayout::CompareSaves(kept_, after);
    // Past the bytes kept nothing changed, and no field lies there.
    return SaveLayout::CompareSaves(kept_,
                                    QByteArray::fromRawData(after.constData(),
                                                            std::min(after.size(), kept_.size())));
}

bool GuardedWrite::Before::SameAs(const QByteArray &after) const
{
    // The sizes are compared first because first() needs at least kept_.size() bytes, which an
    // equal size guarantees. For a partial copy the bytes past kept_ are taken to be unchanged.
    return after.size() == size_ && QByteArrayView(after).first(kept_.size()) == QByteArrayView(kept_);
}

int GuardedWrite::Write(CliSession &session, SaveImage &image, SaveGuard &guard, const Before &before,
                        bool existed, const Options &options)
{
    const SaveLayout::SaveDifferences differences = before.ComparedWith(image.Bytes());
    const QString grows =
        image.GetSize() > before.Size() && existed
            ? CliText::tr("The file grows from %1 to %2 bytes.").arg(before.Size()).arg(image.GetSize())
            : QString();
    // Leaves before the beforeWrite hook and the guard, so a dry run triggers neither.
    if (options.dryRun) {
        QString text = DiffText::Table(differences, CliText::tr("now"), CliText::tr("after"));
        if (!grows.isEmpty())
            text += grows + u'\n';
        session.Out(text + CliText::tr("Nothing was written (--dry-run).") + u'\n');
        return Commands::Exit::kDone;
    }
    if (session.Streams().beforeWrite)
        session.Streams().beforeWrite();

    BackUpCopier copier;
    bool changed = false;
    bool backUpMissing = false;
    bool versionMissing = false;
    SaveGuard::Answers answers;
    // Refuses whatever the options say: --no-backup does not let a write go over a file another
    // program changed.
    answers.overwriteChanged = [&](const QString &) {
        changed = true;
        return false;
    };
    // The flag records that the question came up, not that the write stopped, since --no-backup
    // answers yes. The flags are therefore read only after Declined.
    answers.writeWithoutBackUp = [&] {
        backUpMissing = true;
        return options.noBackUp;
    };
    answers.writeWithoutVersion = [&] {
        versionMissing = true;
        return options.noBackUp;
    };
    const SaveGuard::Outcome outcome = guard.Write(image, copier, answers);
    switch (outcome) {
    case SaveGuard::Outcome::Written:
        if (!options.quiet) {
            QString line = Report(session, image, DiffText::Summary(differences), existed,
                                  guard.BackedUp(), guard.KeptVersion());
            if (!grows.isEmpty())
                line += u' '
                        + CliText::tr("It grew from %1 to %2 bytes.")
                              .arg(before.Size())
                              .arg(image.GetSize());
            session.Message(line);
        }
        return Commands::Exit::kDone;
    case SaveGuard::Outcome::Declined:
        // changed goes first: under --no-backup the other two flags may be set although their
        // questions were answered yes, and would then name the wrong reason.
        if (changed)
            session.Message(CliText::tr("%1 was changed or removed by another program since "
                                        "korvane-cli read it: nothing was written.")
                                .arg(session.Shown(image.FileName())));
        else if (backUpMissing)
            session.Message(
                CliText::tr("Neither the .BAK nor the copy in the history could be made: nothing was "
                            "written. --no-backup writes all the same."));
        else if (versionMissing) {
            if (!guard.HistoryProblem().isEmpty())
                session.Message(session.HistoryProblem(guard.HistoryProblem()));
            session.Message(CliText::tr("The file before could not be kept as a version in the "
                                        "history: nothing was written. --no-backup writes all the "
                                        "same."));
        }
        return Commands::Exit::kFile;
    // The other outcomes return inside the switch, so the failure message below belongs to this
    // one.
    case SaveGuard::Outcome::Failed: break;
    }
    session.Message(session.WriteFailure(image));
    return Commands::Exit::kFile;
}
