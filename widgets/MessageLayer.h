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

enum MessageBoxFlags : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    // The second button (No) is the default one.
    MB_DEFBUTTON2 = 0x100,
};

enum MessageBoxAnswer : int {
    IDOK = 1,
    IDYES = 6,
    IDNO = 7,
};

// A message box owned by the application: caption and flags of its own,
// modal to every window of the program. Returns IDOK, IDYES or IDNO.
int MessageBox(const QString &text, const QString &caption, unsigned flags);

// The plain message: the text, no icon, one "OK", captioned with the
// application title and centred on the screen.
void ShowMessage(const QString &text);

// True from the moment a box of this layer is shown until its call has
// returned: the code that asked has not yet acted on the answer, even when
// the box is already gone from the screen.
bool MessageUnderWay();

// The default error report: the failure's message with "." added (always),
// captioned with the application title, MB_ICONERROR.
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
    unsigned flags = MB_OK;
};

// The test seam. While installed, nothing is shown: each call is recorded and
// answered from the queue; with the queue empty, a box with one button gives
// IDOK. A Yes/No question that no answer was queued for is never answered Yes:
// it gives IDNO and goes to unexpected, which fails the test with the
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
