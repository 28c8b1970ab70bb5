// The program's own help window showing a topic of the help file.
#include "widgets/HelpWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A QPointer turns null by itself when the window is deleted, so the next ShowGuide makes a new
// window instead of using a dead pointer.
QPointer<HelpWindow> &OpenWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent, const QString &note, const QString &text) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Closing deletes the window, and that is what empties the pointer in OpenWindow().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ヘルプ"));

    note_ = new QLabel(this);
    note_->setWordWrap(true);
    // The note can hold a file path; as plain text, characters such as < or & in it are not taken
    // for markup.
    note_->setTextFormat(Qt::PlainText);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());

    text_ = new QTextBrowser(this);
    // Named for a screen reader, which reads the text itself as its value.
    text_->setAccessibleName(QStringLiteral("説明"));
    text_->setPlainText(text);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then close
    // the window.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);
    resize(540, 400);
}

HelpWindow *HelpWindow::ShowGuide(QWidget *parent, const QString &note, const QString &text)
{
    QPointer<HelpWindow> &window = OpenWindow();
    // Parent, note and text count only for a new window; one already open keeps its topic and is
    // just brought to the front.
    if (window.isNull()) {
        window = new HelpWindow(parent, note, text);
        // Not modal: the guide stays open beside the window it explains.
        window->setModal(false);
        window->show();
    }
    window->raise();
    window->activateWindow();
    return window.data();
}

HelpWindow *HelpWindow::Current()
{
    return OpenWindow().data();
}

QString HelpWindow::GuideText() const
{
    return text_->toPlainText();
}

QString HelpWindow::NoteText() const
{
    return note_->text();
}
