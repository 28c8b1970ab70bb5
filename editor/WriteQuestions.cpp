// The write asks its questions and gives its report through the message layer.
#include "editor/WriteQuestions.h"

#include "platform/ProgramIdentity.h"
#include "widgets/MessageLayer.h"

namespace {

// Turns the save guard's questions into Yes/No message boxes and picks the closing report. For
// hands out callbacks that ask nothing until they are called, and each ends in Ask; WrittenReport
// reads the guard's state once the write is done.
const QString kCaption = ProgramIdentity::Caption();
const QString kChangedOnDisk =
    QStringLiteral("ファイル %1 は読み込んだ後に変更されています。上書きしますか？");
const QString kNoBackUp = QStringLiteral("バックアップを作成できませんでした。それでも書き込みますか？");
const QString kNoVersion = QStringLiteral("以前の版を残せませんでした。それでも書き込みますか？");
const QString kWritten = QStringLiteral("データを書き換えました。");
const QString kWrittenWithoutBackUp =
    QStringLiteral("データを書き換えました。（.BAK は更新できませんでした。以前の版は残しました）");

bool Ask(const QString &text)
{
    // Any answer other than Yes counts as a refusal.
    return ShowMessageBox(text, kCaption,
                          MessageFlag::YesNo | MessageFlag::IconWarning | MessageFlag::DefaultButton2)
           == MessageAnswer::Yes;
}

} // namespace

SaveGuard::Answers WriteQuestions::For(const SaveGuard &guard)
{
    SaveGuard::Answers answers;
    answers.overwriteChanged = [](const QString &path) { return Ask(kChangedOnDisk.arg(path)); };
    answers.writeWithoutBackUp = [] { return Ask(kNoBackUp); };
    // Holds guard by reference to read its problem at asking time, so guard must outlive the
    // answers.
    answers.writeWithoutVersion = [&guard] {
        // Names the folder first when the history's own place is at fault.
        if (!guard.HistoryProblem().isEmpty())
            ShowMessage(guard.HistoryProblem());
        return Ask(kNoVersion);
    };
    return answers;
}

QString WriteQuestions::WrittenReport(const SaveGuard &guard)
{
    // Needs both conditions, since that text also says the earlier version was kept.
    return !guard.BackedUp() && guard.KeptInHistory() ? kWrittenWithoutBackUp : kWritten;
}
