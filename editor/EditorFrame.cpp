#include "editor/EditorFrame.h"

#include "about/AboutBox.h"
#include "platform/WindowPlacement.h"
#include "save/BackupCopier.h"
#include "save/SaveImage.h"
#include "platform/TabControl.h"
#include "platform/FontSubstitutions.h"
#include "platform/HelpLayer.h"
#include "platform/IntegerConversion.h"
#include "platform/MessageLayer.h"
#include "platform/ModalShow.h"
#include "platform/OpenDialog.h"
#include "platform/Trim.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTimer>

#include <memory>

namespace {

const QString kRangeCaption = QStringLiteral("入力確認");
const QString kWritten = QStringLiteral("データを書き換えました。");
const QString kQuestionCaption = QStringLiteral("KORVANE ～since 2047～");
const QString kChangedOnDisk = QStringLiteral("ファイル %1 は読み込んだ後に変更されています。上書きしますか？");
const QString kNoBackup = QStringLiteral("バックアップを作成できませんでした。それでも書き込みますか？");
const QString kNotLoaded = QStringLiteral(
    "ファイルの読み込みに失敗したため、書き込みはできません。もう一度ファイルを読み込んでください。");
const QString kShortFile = QStringLiteral(
    "このファイルは %1 バイトしかなく、この画面の項目をすべて収めるセーブデータ（%2 バイト以上）より短いファイルです。"
    "書き込むと、ファイルが長くなります。");
constexpr int kStatusBarHeight = 19;

constexpr int kStatusPanelWidth = 500;

} // namespace

EditorFrame::EditorFrame(QWidget *owner, const SlotTables::SlotTable &table, QString placementKey)
    : TForm(owner), table_(table), placementKey_(std::move(placementKey))
{
    ZemBackUpFile1 = new TZemBackUpFile(this);
    ZemFileDump1 = new TZemFileDump(this);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetFilter(QStringLiteral("セーブデータ（Save*.fts）|save*.fts"));
}

EditorFrame::~EditorFrame() = default;

void EditorFrame::AttachControls(const FrameControls &frame, QList<FieldControl> fields)
{
    frame_ = frame;
    fields_ = std::move(fields);

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetFontPixelHeight(this, 12);
    // The tab control's own font reaches the labels and boxes on it.
    SetFontPixelHeight(frame_.TabControl1, 15);
    for (QPushButton *button : {frame_.Button1, frame_.Button2, frame_.Button3, frame_.Button4,
                                frame_.Button5, frame_.Button6})
        SetFontPixelHeight(button, 15);

    frame_.TabControl1->SetTabs(SlotTables::TabCaptions());

    // One panel, wider than the bar, as the window definition has it.
    statusPanel_ = new QLabel(frame_.StatusBar1);
    statusPanel_->setObjectName(QStringLiteral("StatusPanel0"));
    statusPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusPanel_->setGeometry(0, 2, kStatusPanelWidth, kStatusBarHeight - 2);
    statusPanel_->setIndent(2);
    // A file name is shown as it is, never read as markup.
    statusPanel_->setTextFormat(Qt::PlainText);
    if (auto *grip = frame_.StatusBar1->findChild<QSizeGrip *>())
        grip->raise();

    for (FieldControl &control : fields_) {
        if (control.list != nullptr) {
            control.list->addItems(SlotTables::MechaTypeNames());
            control.list->installEventFilter(this);
        }
        if (control.box != nullptr)
            control.box->installEventFilter(this);
    }

    const auto handle = [this](QPushButton *button, void (EditorFrame::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    handle(frame_.Button1, &EditorFrame::Button1Click);
    handle(frame_.Button2, &EditorFrame::Button2Click);
    handle(frame_.Button3, &EditorFrame::Button3Click);
    handle(frame_.Button4, &EditorFrame::Button4Click);
    handle(frame_.Button5, &EditorFrame::Button5Click);
    handle(frame_.Button6, &EditorFrame::Button6Click);
    connect(frame_.TabControl1, &TTabControl::currentChanged, this,
            [this] { Guarded([this] { TabControl1Change(); }); });
    placeStatusBar();
}

QString EditorFrame::StatusPanelText() const
{
    return statusPanel_ != nullptr ? statusPanel_->text() : QString();
}

void EditorFrame::FormCreate()
{
    RestorePlacement(*this, placementKey_);
    frame_.TabControl1->hide();
    frame_.Button2->setEnabled(false);
    frame_.Button3->setEnabled(false);
    frame_.TabControl1->setCurrentIndex(0);
    shownTab_ = 0;
}

void EditorFrame::FormClose()
{
    StorePlacement(*this, placementKey_);
}

void EditorFrame::ShowSlot(int slot)
{
    if (!table_.RecordBase(slot))
        return;
    for (const FieldControl &control : std::as_const(fields_)) {
        const int value = SlotTables::ReadField(*ZemFileDump1, table_, slot, *control.field);
        if (control.list != nullptr)
            control.list->setCurrentIndex(value < control.list->count() ? value : -1);
        else
            control.box->setText(QString::number(value));
    }
}

bool EditorFrame::StoreSlot(int slot)
{
    if (!table_.RecordBase(slot))
        return true;
    for (const FieldControl &control : std::as_const(fields_)) {
        const SlotTables::Field &field = *control.field;
        if (control.list != nullptr) {
            // Nothing picked: the type byte keeps what the file held.
            const int index = control.list->currentIndex();
            if (index >= 0)
                SlotTables::WriteField(*ZemFileDump1, table_, slot, field, index);
            continue;
        }
        const qint32 value = StrToInt(control.box->text());
        // Never cut a value to its low bits: the store stops at this box.
        if (value < 0 || value > field.widthMaximum()) {
            MessageBox(field.rangeMessage, kRangeCaption, MB_ICONINFORMATION);
            return false;
        }
        SlotTables::WriteField(*ZemFileDump1, table_, slot, field, value);
    }
    return true;
}

void EditorFrame::CheckRange(QLineEdit *box)
{
    const FieldControl *control = fieldOf(box);
    if (control == nullptr)
        return;
    const qint32 value = StrToInt(box->text());
    if (value < 0 || value > control->field->entryMaximum) {
        exitRejected_ = true;
        MessageBox(control->field->rangeMessage, kRangeCaption, MB_ICONINFORMATION);
        box->setText(QStringLiteral("0"));
    }
}

void EditorFrame::Button1Click()
{
    OpenDialog1->SetFileName(QString());
    OpenDialog1->Execute(this);
    LoadSave(OpenDialog1->FileName());
}

void EditorFrame::LoadSave(const QString &name)
{
    // The dialog's name stays the save's name that later writes use.
    OpenDialog1->SetFileName(name);
    statusPanel_->setText(name);
    ZemFileDump1->SetFileName(name);
    if (!ZemFileDump1->Load()) {
        // The image may now hold another file's bytes: no write until a load succeeds.
        loaded_ = false;
        ShowMessage(ZemFileDump1->ErrMsg());
        return;
    }
    loaded_ = true;
    guard_.Remember(*ZemFileDump1);
    frame_.TabControl1->show();
    frame_.Button2->setEnabled(true);
    frame_.Button3->setEnabled(true);
    ShowSlot(frame_.TabControl1->currentIndex());
    const qint32 size = ZemFileDump1->GetSize();
    // Told only where a write of this window's fields would make the file longer.
    if (size < table_.EndOfLastField())
        ShowMessage(kShortFile.arg(size).arg(table_.EndOfLastField()));
}

void EditorFrame::TabControl1Change()
{
    bool stored = false;
    try {
        stored = StoreSlot(shownTab_);
    } catch (...) {
        backToShownTab();
        throw;
    }
    if (!stored) {
        backToShownTab();
        return;
    }
    shownTab_ = frame_.TabControl1->currentIndex();
    ShowSlot(shownTab_);
}

// The boxes still hold slot ShownTab: its tab is selected again, so a later
// store can never put them into another slot.
void EditorFrame::backToShownTab()
{
    frame_.TabControl1->setCurrentIndex(shownTab_);
}

void EditorFrame::Button2Click()
{
    ShowSlot(frame_.TabControl1->currentIndex());
}

void EditorFrame::Button3Click()
{
    if (!loaded_) {
        ShowMessage(kNotLoaded);
        return;
    }
    // The guard asks before another program's change is overwritten, makes
    // the .BAK (none for a name that trimmed would name another file) and
    // the history copy, then the store runs and the image is saved.
    SaveGuard::Answers answers;
    answers.overwriteChanged = [](const QString &path) {
        return MessageBox(kChangedOnDisk.arg(path), kQuestionCaption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            == IDYES;
    };
    answers.writeWithoutBackup = [] {
        return MessageBox(kNoBackup, kQuestionCaption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    };
    const SaveGuard::Outcome outcome = guard_.Write(*ZemFileDump1, *ZemBackUpFile1, answers,
                                                    [this] { return StoreSlot(frame_.TabControl1->currentIndex()); });
    if (outcome == SaveGuard::Outcome::Written)
        ShowMessage(kWritten);
    else if (outcome == SaveGuard::Outcome::Failed)
        ShowMessage(ZemFileDump1->ErrMsg());
}

void EditorFrame::Button4Click()
{
    HelpLayer::HelpContext(1, this);
}

void EditorFrame::Button5Click()
{
    ShowModal(this, frmAboutMan);
}

void EditorFrame::Button6Click()
{
    close();
}

const EditorFrame::FieldControl *EditorFrame::fieldOf(const QObject *control) const
{
    for (const FieldControl &field : fields_) {
        if (field.box == control || field.list == control)
            return &field;
    }
    return nullptr;
}

bool EditorFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        // Qt lets the wheel turn a list that has no focus; passing over the
        // type list must not change a type the user never picked.
        const FieldControl *control = fieldOf(watched);
        if (control != nullptr && control->list == watched && !control->list->hasFocus()) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Only a move of the focus to another control leaves a box; a window
        // losing activation (a message box opening, say) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const FieldControl *control = fieldOf(watched);
        if (control != nullptr && control->onExit && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            leaveBox(*control);
    } else if (dropClick_
               && (event->type() == QEvent::MouseButtonPress
                   || event->type() == QEvent::MouseButtonDblClick)) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget != nullptr && widget->window() == this) {
            stopDroppingClick();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

// Runs the box's exit handler. When it had to tell the user something, the
// click that moved the focus away is dropped: the user sees the corrected box
// before a button acts or another slot is shown.
void EditorFrame::leaveBox(const FieldControl &control)
{
    exitRejected_ = false;
    bool finished = false;
    Guarded([&] {
        control.onExit();
        finished = true;
    });
    if ((!finished || exitRejected_) && !dropClick_) {
        dropClick_ = true;
        qApp->installEventFilter(this);
        // A focus move by key brings no click: stop waiting for one.
        QTimer::singleShot(0, this, [this] { stopDroppingClick(); });
    }
}

void EditorFrame::stopDroppingClick()
{
    if (!dropClick_)
        return;
    dropClick_ = false;
    qApp->removeEventFilter(this);
}

void EditorFrame::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    placeStatusBar();
}

void EditorFrame::placeStatusBar()
{
    if (frame_.StatusBar1 != nullptr)
        frame_.StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}
