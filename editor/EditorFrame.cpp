// The frame runs the workflow that the character and mecha editors share.
#include "editor/EditorFrame.h"

#include "about/AboutBox.h"
#include "editor/EarlierVersionsMenu.h"
#include "editor/VersionList.h"
#include "editor/WriteQuestions.h"
#include "platform/IntegerConversion.h"
#include "platform/PathForm.h"
#include "platform/ProgramIdentity.h"
#include "save/BackUpCopier.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ClickDropper.h"
#include "widgets/FileDrop.h"
#include "widgets/FontSubstitutions.h"
#include "widgets/HelpLayer.h"
#include "widgets/MessageLayer.h"
#include "widgets/ModalShow.h"
#include "widgets/OpenDialog.h"
#include "widgets/StatusPanel.h"
#include "widgets/TabControl.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <limits>
#include <utility>

namespace {

const QString kRangeCaption = QStringLiteral("入力確認");
const QString kCaption = ProgramIdentity::Caption();
const QString kNotLoaded = QStringLiteral(
    "ファイルの読み込みに失敗したため、書き込みはできません。もう一度ファイルを読み込んでください。");
const QString kShortFile = QStringLiteral(
    "このファイルは %1 バイトしかなく、この画面の項目をすべて収めるセーブデータ（%2 バイト以上）より短いファイルです。"
    "書き込むと、ファイルが長くなることがあります。");
const QString kDiscardEdits = QStringLiteral("書き込んでいない変更があります。破棄してよろしいですか？");
const QString kChangedDescription = QStringLiteral("書き込んでいない変更があります");
const QString kNoVersions = QStringLiteral("以前の版はまだありません。");

} // namespace

EditorFrame::EditorFrame(Creation creation, QWidget *owner, const SaveLayout::SlotTable &table,
                         QString placementKey)
    : FormBase(creation, owner), table_(table), placementKey_(std::move(placementKey)), edits_(table)
{
    backUpCopier_ = new BackUpCopier(this);
    saveImage_ = new SaveImage(this);
    openDialog_ = new OpenDialog(this);
    openDialog_->SetFilter(QStringLiteral("セーブデータ（Save*.fts）|save*.fts"));
    // The dialog starts in the folder of the save last opened in a window of this kind.
    openDialog_->SetFolderKey(placementKey_);
    clickDropper_ = new ClickDropper(this);
}

EditorFrame::~EditorFrame() = default;

void EditorFrame::AttachControls(const FrameControls &frame, QList<FieldControl> fields)
{
    frame_ = frame;
    fields_ = std::move(fields);
    // The status bar follows the bottom edge from here on.
    NoteDesignedControls();

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetFontPixelHeight(this, 12);
    // Lets the tab control's own font reach the labels and boxes on it.
    SetFontPixelHeight(frame_.slotTabs, 15);
    for (QPushButton *button : {frame_.loadButton, frame_.clearButton, frame_.writeButton,
                                frame_.helpButton, frame_.aboutButton, frame_.backButton})
        SetFontPixelHeight(button, 15);

    frame_.slotTabs->SetTabs(SaveLayout::TabCaptions());
    // Names full-width captions ("Ｈｅｌｐ") as a screen reader should say them.
    NameByVisibleTexts(this);
    // The empty raised panel is the frame of a picture the window never had.
    if (auto *picture = findChild<QWidget *>(QStringLiteral("pictureFrame")))
        picture->setAccessibleName(QStringLiteral("絵の枠"));

    // The bar gets one panel, wider than itself, as the window definition has it.
    statusPanel_ = new StatusPanel(frame_.statusBar, 500);

    // Typing colours a box at once; showing a slot marks once at its end.
    const auto marksFollow = [this] {
        if (!showing_)
            updateMarks();
    };
    for (FieldControl &control : fields_) {
        if (control.list != nullptr) {
            control.list->addItems(SaveLayout::MechaTypeNames());
            control.list->installEventFilter(this);
            connect(control.list, &QComboBox::currentIndexChanged, this, marksFollow);
        }
        if (control.box != nullptr) {
            control.box->installEventFilter(this);
            // The boxes have no length limit, as the old ones had none: a
            // long paste gets the conversion report like any other text.
            control.box->setMaxLength(std::numeric_limits<int>::max());
            // A dropped file goes to the window, never into the box as text.
            control.box->setAcceptDrops(false);
            connect(control.box, &QLineEdit::textChanged, this, marksFollow);
        }
    }
    coloured_ = QList<bool>(fields_.size(), false);
    frame_.slotTabs->SetMarkColor(ChangedColor());
    frame_.slotTabs->SetMarkDescription(kChangedDescription);

    setAcceptDrops(true);

    const auto handle = [this](QPushButton *button, void (EditorFrame::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    handle(frame_.loadButton, &EditorFrame::LoadClicked);
    handle(frame_.clearButton, &EditorFrame::ClearClicked);
    handle(frame_.writeButton, &EditorFrame::WriteClicked);
    handle(frame_.helpButton, &EditorFrame::HelpClicked);
    handle(frame_.aboutButton, &EditorFrame::AboutClicked);
    handle(frame_.backButton, &EditorFrame::BackClicked);
    connect(frame_.slotTabs, &TabControl::CurrentChanged, this,
            [this] { Guarded([this] { TabChanged(); }); });
    pressedBy(frame_.loadButton, LoadShortcut());
    pressedBy(frame_.writeButton, WriteShortcut());
    earlierVersions_ = new EarlierVersionsMenu(
        this, statusPanel_,
        [this] { return edits_.Taken() && !SaveHistory(saveImage_->FileName()).Versions().isEmpty(); },
        [this] { OpenEarlierVersion(); });
    frame_.statusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frame_.statusBar, &QWidget::customContextMenuRequested, this, [this](const QPoint &where) {
        Guarded([this, where] { earlierVersions_->Show(frame_.statusBar->mapToGlobal(where), false); });
    });
    statusPanel_->PlaceBar();
}

QString EditorFrame::StatusPanelText() const
{
    return statusPanel_ != nullptr ? statusPanel_->FullText() : QString();
}

QString EditorFrame::PickedFileName() const
{
    return openDialog_->FileName();
}

void EditorFrame::FormCreate()
{
    RestorePlacement(*this, placementKey_);
    frame_.slotTabs->hide();
    frame_.clearButton->setEnabled(false);
    frame_.writeButton->setEnabled(false);
    frame_.slotTabs->SetCurrentIndex(0);
    edits_.SetShownSlot(0);
}

void EditorFrame::FormClose()
{
    StorePlacement(*this, placementKey_);
}

void EditorFrame::ShowSlot(int slot)
{
    if (!table_.RecordBase(slot))
        return;
    showing_ = true;
    for (const FieldControl &control : std::as_const(fields_)) {
        const int value = SaveLayout::ReadField(*saveImage_, table_, slot, *control.field).value;
        if (control.list != nullptr)
            control.list->setCurrentIndex(value < control.list->count() ? value : -1);
        else
            control.box->setText(QString::number(value));
    }
    showing_ = false;
    updateMarks();
}

bool EditorFrame::StoreSlot(int slot)
{
    const std::optional<int> refused = edits_.Store(*saveImage_, slot, shownEntries());
    if (refused)
        ShowMessageBox(table_.fields[*refused].rangeMessage, kRangeCaption,
                       MessageFlag::IconInformation);
    return !refused;
}

void EditorFrame::CheckRange(QLineEdit *box)
{
    const FieldControl *control = fieldOf(box);
    if (control == nullptr)
        return;
    const qint32 value = StrToInt(box->text());
    if (value < 0 || value > control->field->entryMaximum) {
        exitRejected_ = true;
        ShowMessageBox(control->field->rangeMessage, kRangeCaption, MessageFlag::IconInformation);
        box->setText(QStringLiteral("0"));
    }
}

void EditorFrame::LoadClicked()
{
    if (!ConfirmDiscardingEdits())
        return;
    // The dialog starts empty; a cancelled one changes nothing and tells
    // nothing: the loaded file, its edits and the status bar stay.
    const QString loaded = openDialog_->FileName();
    openDialog_->SetFileName(QString());
    if (!openDialog_->Execute(this)) {
        openDialog_->SetFileName(loaded);
        return;
    }
    LoadSave(openDialog_->FileName());
}

void EditorFrame::LoadSave(const QString &given)
{
    // The dialog's name, typed or picked, or a file handed to the window,
    // in the one form of paths: the one shown, written and kept.
    const QString name = FullPathForm(given);
    // The dialog's name stays the save's name that later writes use.
    openDialog_->SetFileName(name);
    statusPanel_->SetFullText(name);
    saveImage_->SetFileName(name);
    if (!saveImage_->Load()) {
        // The image may now hold another file's bytes: nothing is written until a load succeeds.
        takeBaseline(false);
        earlierVersions_->Update();
        ShowMessage(saveImage_->ErrMsg());
        return;
    }
    openDialog_->RememberFolderOf(name);
    guard_.Remember(*saveImage_);
    takeBaseline(true);
    earlierVersions_->Update();
    frame_.slotTabs->show();
    frame_.clearButton->setEnabled(true);
    frame_.writeButton->setEnabled(true);
    ShowSlot(frame_.slotTabs->CurrentIndex());
    const qint32 size = saveImage_->GetSize();
    // Tells only where a write of this window's fields would make the file longer.
    if (size < table_.EndOfLastField())
        ShowMessage(kShortFile.arg(size).arg(table_.EndOfLastField()));
}

void EditorFrame::OpenSave(const QString &name)
{
    if (ConfirmDiscardingEdits())
        LoadSave(name);
}

void EditorFrame::TabChanged()
{
    bool stored = false;
    try {
        stored = StoreSlot(edits_.ShownSlot());
    } catch (...) {
        backToShownTab();
        throw;
    }
    if (!stored) {
        backToShownTab();
        return;
    }
    edits_.SetShownSlot(frame_.slotTabs->CurrentIndex());
    ShowSlot(edits_.ShownSlot());
}

// Selects the tab of slot ShownTab again, whose values the boxes still hold,
// so that a later store can never put them into another slot.
void EditorFrame::backToShownTab()
{
    frame_.slotTabs->SetCurrentIndex(edits_.ShownSlot());
}

void EditorFrame::ClearClicked()
{
    ShowSlot(frame_.slotTabs->CurrentIndex());
}

void EditorFrame::WriteClicked()
{
    if (!edits_.Taken()) {
        ShowMessage(kNotLoaded);
        return;
    }
    // The guard asks before another program's change is overwritten, makes
    // the .BAK (none for a name that trimmed would name another file) and
    // the history copy, then the store runs and the image is saved.
    const SaveGuard::Answers answers = WriteQuestions::For(guard_);
    const SaveGuard::Outcome outcome = guard_.Write(*saveImage_, *backUpCopier_, answers, [this] {
        return StoreSlot(frame_.slotTabs->CurrentIndex());
    });
    if (outcome == SaveGuard::Outcome::Written) {
        takeBaseline(true);
        earlierVersions_->Update();
        ShowMessage(WriteQuestions::WrittenReport(guard_));
    } else if (outcome == SaveGuard::Outcome::Failed)
        ShowMessage(saveImage_->ErrMsg());
}

void EditorFrame::HelpClicked()
{
    HelpLayer::HelpContext(1, this);
}

void EditorFrame::AboutClicked()
{
    ShowModal<AboutBox>(this);
}

void EditorFrame::BackClicked()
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
    }
    return FormBase::eventFilter(watched, event);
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
    leaveStopped_ = !finished || exitRejected_;
    if (leaveStopped_)
        clickDropper_->DropNextClick();
}

// The key presses the button as a click does: the focus moves to it first,
// so the box being left runs its range check, and a check that had to tell
// the user something stops the press as it drops the click.
void EditorFrame::pressedBy(QPushButton *button, const QKeySequence &key)
{
    auto *shortcut = new QAction(this);
    shortcut->setShortcut(key);
    shortcut->setShortcutContext(Qt::WindowShortcut);
    addAction(shortcut);
    button->setToolTip(QStringLiteral("%1（%2）")
                           .arg(button->text(), key.toString(QKeySequence::NativeText)));
    connect(shortcut, &QAction::triggered, this, [this, button] {
        if (!button->isEnabled() || !button->isVisible())
            return;
        leaveStopped_ = false;
        button->setFocus(Qt::ShortcutFocusReason);
        if (!leaveStopped_)
            button->click();
    });
}

void EditorFrame::resizeEvent(QResizeEvent *event)
{
    FormBase::resizeEvent(event);
    if (statusPanel_ != nullptr)
        statusPanel_->PlaceBar();
}

void EditorFrame::showEvent(QShowEvent *event)
{
    FormBase::showEvent(event);
    if (loadWhenShown_.isEmpty())
        return;
    // Loads once the window is up, so that what the load tells stands over it.
    QMetaObject::invokeMethod(
        this,
        [this, name = std::exchange(loadWhenShown_, QString())] {
            Guarded([this, &name] { LoadSave(name); });
        },
        Qt::QueuedConnection);
}

void EditorFrame::dragEnterEvent(QDragEnterEvent *event)
{
    FileDrop::Take(event);
}

void EditorFrame::dragMoveEvent(QDragMoveEvent *event)
{
    FileDrop::Take(event);
}

void EditorFrame::dropEvent(QDropEvent *event)
{
    const QString name = FileDrop::Take(event);
    if (name.isEmpty()) {
        // Told as a start with that address is told, after the drop too.
        const QString refusal = FileDrop::Refusal(event->mimeData());
        if (event->isAccepted() && !refusal.isEmpty())
            QMetaObject::invokeMethod(
                this, [refusal] { ShowMessage(refusal); }, Qt::QueuedConnection);
        return;
    }
    // Loads after the drop has finished: the source waits for its answer, and
    // the load may ask and tell the user things.
    QMetaObject::invokeMethod(
        this, [this, name] { Guarded([this, &name] { OpenSave(name); }); }, Qt::QueuedConnection);
}

void EditorFrame::closeEvent(QCloseEvent *event)
{
    if (!ConfirmDiscardingEdits()) {
        event->ignore();
        return;
    }
    FormBase::closeEvent(event);
}

QKeySequence EditorFrame::EarlierVersionsShortcut()
{
    return EarlierVersionsMenu::Shortcut();
}

QKeySequence EditorFrame::LoadShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_O);
}

QKeySequence EditorFrame::WriteShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_S);
}

QColor EditorFrame::ChangedColor()
{
    // Pale yellow behind black text keeps the gothic strokes as readable as
    // on white, and it reads as "changed" without alarming.
    return QColor(255, 236, 140);
}

bool EditorFrame::ConfirmDiscardingEdits()
{
    if (!HasUnwrittenEdits())
        return true;
    askingAboutEdits_ = true;
    const bool discard =
        ShowMessageBox(kDiscardEdits, kCaption,
                       MessageFlag::YesNo | MessageFlag::IconQuestion | MessageFlag::DefaultButton2)
        == MessageAnswer::Yes;
    askingAboutEdits_ = false;
    emit EditsQuestionAnswered(discard);
    return discard;
}

bool EditorFrame::HasUnwrittenEdits() const
{
    return edits_.WriteWouldChange(saveImage_->Bytes(), shownEntries());
}

EditBaseline::Entry EditorFrame::entryOf(const FieldControl &control) const
{
    return control.list != nullptr ? EditBaseline::Entry::Picked(control.list->currentIndex())
                                   : EditBaseline::Entry::Typed(control.box->text());
}

// Returns the entries in the table's field order, as the windows attach their controls.
QList<EditBaseline::Entry> EditorFrame::shownEntries() const
{
    QList<EditBaseline::Entry> entries;
    for (const FieldControl &control : fields_)
        entries.append(entryOf(control));
    return entries;
}

// Takes the file as the window now knows it: what a successful load read or
// a successful write left. It forgets the file while no load holds.
void EditorFrame::takeBaseline(bool loaded)
{
    if (loaded)
        edits_.Take(saveImage_->Bytes());
    else
        edits_.Forget();
    updateMarks();
}

// Colours each control whose value a write would change, and marks the tab
// of every slot that holds such a change.
void EditorFrame::updateMarks()
{
    const QByteArray &image = saveImage_->Bytes();
    for (int i = 0; i < fields_.size(); ++i) {
        const FieldControl &control = fields_[i];
        const bool changed = edits_.FieldChanged(*control.field, entryOf(control), image);
        if (changed == coloured_.value(i))
            continue;
        coloured_[i] = changed;
        QWidget *widget = control.box != nullptr ? static_cast<QWidget *>(control.box) : control.list;
        QPalette palette; // only the roles set here override the inherited ones
        if (changed) {
            palette.setColor(QPalette::Base, ChangedColor());
            palette.setColor(QPalette::Button, ChangedColor());
        }
        widget->setPalette(palette);
        widget->setAccessibleDescription(changed ? kChangedDescription : QString());
    }
    const QList<bool> marked = edits_.ChangedSlots(image, shownEntries());
    for (int slot = 0; slot < marked.size(); ++slot)
        frame_.slotTabs->SetTabMarked(slot, marked[slot]);
}

QMenu *EditorFrame::StatusBarMenu()
{
    return earlierVersions_->Menu();
}

void EditorFrame::OpenEarlierVersion()
{
    if (!edits_.Taken() || SaveHistory(saveImage_->FileName()).Versions().isEmpty()) {
        ShowMessageBox(kNoVersions, kCaption, MessageFlag::IconInformation);
        return;
    }
    QString chosen;
    const std::optional<QByteArray> bytes =
        VersionList::OpenVersion(this, saveImage_->FileName(), edits_.Bytes(), &chosen);
    if (!bytes || !ConfirmDiscardingEdits())
        return;
    saveImage_->SetBytes(*bytes);
    // The next write puts it back: it is never removed to make room.
    guard_.SetRestoredVersion(chosen);
    ShowSlot(edits_.ShownSlot());
}
