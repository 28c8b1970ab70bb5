#pragma once
// The message layer: the application's message box with the Windows flag and
// answer values, the plain message, the default error report, and the guard
// that every event handler runs inside. One hook lets a test script answers
// and read back what would have been shown, so no test waits on a modal box
// and no question goes by unanswered.
#include "platform/Exception.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

// The Windows flag and answer values under names of their own: <windows.h>
// defines MB_OK, IDOK and MessageBox as macros, which would rewrite them.
namespace MessageFlag {
enum Value : unsigned {
    Ok = 0x00,              // MB_OK
    YesNo = 0x04,           // MB_YESNO
    IconError = 0x10,       // MB_ICONERROR
    IconQuestion = 0x20,    // MB_ICONQUESTION
    IconWarning = 0x30,     // MB_ICONWARNING
    IconInformation = 0x40, // MB_ICONINFORMATION
    // The second button (No) is the default one: MB_DEFBUTTON2.
    DefaultButton2 = 0x100,
};
} // namespace MessageFlag

namespace MessageAnswer {
enum Value : int {
    Ok = 1,  // IDOK
    Yes = 6, // IDYES
    No = 7,  // IDNO
};
} // namespace MessageAnswer

// A message box owned by the application: caption and flags of its own,
// modal to every window of the program. Returns MessageAnswer::Ok, MessageAnswer::Yes or
// MessageAnswer::No.
int ShowMessageBox(const QString &text, const QString &caption, unsigned flags);

// The plain message: the text, no icon, one "OK", captioned with the
// application title and centred on the screen.
void ShowMessage(const QString &text);

// True from the moment a box of this layer is shown until its call has
// returned: the code that asked has not yet acted on the answer, even when
// the box is already gone from the screen.
bool MessageUnderWay();

// The default error report: the failure's message with "." added (always),
// captioned with the application title, MessageFlag::IconError.
void ShowException(const QString &message);

// Runs one event handler. A failure that escapes it is shown by the default
// error report; the handler stops there and the program goes on.
template <class Handler>
void Guarded(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const Exception &e) {
        ShowException(e.Message());
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    }
}

// What one call of the layer showed (or would have shown).
struct ShownMessage {
    enum Kind { Box, Plain, ErrorReport };
    Kind kind = Box;
    QString text;
    QString caption;
    unsigned flags = MessageFlag::Ok;
};

// The test seam. While installed, nothing is shown: each call is recorded and
// answered from the queue; with the queue empty, a box with one button gives
// MessageAnswer::Ok. A Yes/No question that no answer was queued for is never answered Yes:
// it gives MessageAnswer::No and goes to unexpected, which fails the test with the
// question's text; without one, the program stops with that text.
class MessageHook {
public:
    using Unexpected = std::function<void(const ShownMessage &question)>;
    static void Install(Unexpected unexpected = {});
    static void Remove();
    static void QueueAnswer(int answer);
    static QList<ShownMessage> Shown();
    static void Clear();
};
