// The message layer: message boxes, the plain message and the error report.
#include "widgets/MessageLayer.h"

#include "platform/AppTitle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

struct HookState {
    bool installed = false;
    QList<int> answers;
    QList<ShownMessage> shown;
    MessageHook::Unexpected unexpected;
};

HookState &Hook()
{
    static HookState state;
    return state;
}

// Records one call while the hook is installed; returns its answer, or 0
// when the real box must be shown.
int AnswerFromHook(ShownMessage::Kind kind, const QString &text, const QString &caption, unsigned flags)
{
    HookState &state = Hook();
    if (!state.installed)
        return 0;
    const ShownMessage message{kind, text, caption, flags};
    state.shown.append(message);
    if (!state.answers.isEmpty())
        return state.answers.takeFirst();
    if ((flags & 0x0F) != MessageFlag::YesNo)
        return MessageAnswer::Ok;
    // A question the test did not expect: the test is wrong, and No is the
    // answer that changes nothing.
    if (const MessageHook::Unexpected unexpected = state.unexpected)
        unexpected(message);
    else
        qFatal("A question no test expected: %s", qUtf8Printable(text));
    return MessageAnswer::No;
}

QMessageBox::Icon IconFor(unsigned flags)
{
    switch (flags & 0xF0) {
    case MessageFlag::IconError: return QMessageBox::Critical;
    case MessageFlag::IconQuestion: return QMessageBox::Question;
    case MessageFlag::IconWarning: return QMessageBox::Warning;
    case MessageFlag::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The box's icon is a picture a screen reader stops on: it is named by what
// it shows.
void NameIcon(QMessageBox &box)
{
    QString name;
    switch (box.icon()) {
    case QMessageBox::Critical: name = QStringLiteral("エラー"); break;
    case QMessageBox::Question: name = QStringLiteral("問い合わせ"); break;
    case QMessageBox::Warning: name = QStringLiteral("警告"); break;
    case QMessageBox::Information: name = QStringLiteral("情報"); break;
    default: return;
    }
    if (auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(name);
}

void CentreOnPrimaryScreen(QWidget *box)
{
    box->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        box->move(area.center() - box->rect().center());
    }
}

// The layer's boxes whose exec() has not returned yet.
int boxesUnderWay = 0;

// Counts one box from before it is shown until its exec() has returned: the
// box may be gone from the screen while its loop still runs a few events.
struct BoxUnderWay {
    BoxUnderWay() { ++boxesUnderWay; }
    ~BoxUnderWay() { --boxesUnderWay; }
    BoxUnderWay(const BoxUnderWay &) = delete;
    BoxUnderWay &operator=(const BoxUnderWay &) = delete;
};

int RunBox(const QString &text, const QString &caption, unsigned flags)
{
    const BoxUnderWay underWay;
    QMessageBox box(IconFor(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    NameIcon(box);
    if ((flags & 0x0F) == MessageFlag::YesNo) {
        // Like the Windows box, the first button (Yes) is the default unless
        // the flags name the second.
        QPushButton *yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box.setDefaultButton((flags & MessageFlag::DefaultButton2) != 0 ? no : yes);
        box.exec();
        return box.buttonRole(box.clickedButton()) == QMessageBox::YesRole ? MessageAnswer::Yes
                                                                           : MessageAnswer::No;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    if (box.parentWidget() == nullptr)
        CentreOnPrimaryScreen(&box);
    box.exec();
    return MessageAnswer::Ok;
}

} // namespace

int ShowMessageBox(const QString &text, const QString &caption, unsigned flags)
{
    if (const int answer = AnswerFromHook(ShownMessage::Box, text, caption, flags))
        return answer;
    return RunBox(text, caption, flags);
}

void ShowMessage(const QString &text)
{
    if (AnswerFromHook(ShownMessage::Plain, text, ApplicationTitle(), MessageFlag::Ok))
        return;
    const BoxUnderWay underWay;
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::NoButton);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    CentreOnPrimaryScreen(&box);
    box.exec();
}

bool MessageUnderWay()
{
    return boxesUnderWay > 0;
}

void ShowException(const QString &message)
{
    const QString text = message + QLatin1Char('.');
    if (AnswerFromHook(ShownMessage::ErrorReport, text, ApplicationTitle(), MessageFlag::IconError))
        return;
    RunBox(text, ApplicationTitle(), MessageFlag::IconError);
}

void MessageHook::Install(Unexpected unexpected)
{
    Hook() = HookState{};
    Hook().installed = true;
    Hook().unexpected = std::move(unexpected);
}

void MessageHook::Remove()
{
    Hook() = HookState{};
}

void MessageHook::QueueAnswer(int answer)
{
    Hook().answers.append(answer);
}

QList<ShownMessage> MessageHook::Shown()
{
    return Hook().shown;
}

void MessageHook::Clear()
{
    Hook().shown.clear();
    Hook().answers.clear();
}
