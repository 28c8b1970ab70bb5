// The program's own help window with the short guide.
#include "widgets/HelpWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QPointer<HelpWindow> &current()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent, const QString &helpFile, const QString &guide) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ヘルプ"));

    auto *note = new QLabel(this);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->setText(
        helpFile.isEmpty()
            ? QStringLiteral("ヘルプファイルが設定されていません。")
            : QStringLiteral("ヘルプファイル「%1」を開けないため、簡単な説明を表示しています。")
                  .arg(helpFile));

    text_ = new QTextBrowser(this);
    text_->setPlainText(guide.isEmpty() ? QStringLiteral("説明はありません。") : guide);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);
    resize(540, 400);
}

HelpWindow *HelpWindow::ShowGuide(QWidget *parent, const QString &helpFile, const QString &guide)
{
    QPointer<HelpWindow> &window = current();
    if (window.isNull()) {
        window = new HelpWindow(parent, helpFile, guide);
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
    return current().data();
}

QString HelpWindow::GuideText() const
{
    return text_->toPlainText();
}
