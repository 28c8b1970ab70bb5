// The frame and workflow the character and mecha editors share.
#include "editor/EditorFrame.h"

#include "about/AboutBox.h"
#include "editor/VersionList.h"
#include "platform/FontSubstitutions.h"
#include "platform/HelpLayer.h"
#include "platform/IntegerConversion.h"
#include "platform/MessageLayer.h"
#include "platform/ModalShow.h"
#include "platform/OpenDialog.h"
#include "platform/TabControl.h"
#include "platform/Trim.h"
#include "platform/WindowPlacement.h"
#include "save/BackupCopier.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

const QString kRangeCaption = QStringLiteral("入力確認");
const QString kWritten = QStringLiteral("データを書き換えました。");
const QString kQuestionCaption = QStringLiteral("KORVANE ～since 2047～");
const QString kChangedOnDisk =
    QStringLiteral("ファイル %1 は読み込んだ後に変更されています。上書きしますか？");
const QString kNoBackup = QStringLiteral("バックアップを作成できませんでした。それでも書き込みますか？");
const QString kNotLoaded = QStringLiteral(
    "ファイルの読み込みに失敗したため、書き込みはできません。もう一度ファイルを読み込んでください。");
const QString kShortFile = QStringLiteral(
    "このファイルは %1 バイトしかなく、この画面の項目をすべて収めるセーブデータ（%2 バイト以上）より短いファイルです。"
    "書き込むと、ファイルが長くなることがあります。");
const QString kEditorCaption = QStringLiteral("KORVANE ～since 2047～");
const QString kDiscardEdits = QStringLiteral("書き込んでいない変更があります。破棄してよろしいですか？");
const QString kChangedDescription = QStringLiteral("書き込んでいない変更があります");
const QString kOpenEarlier = QStringLiteral("以前の版を開く…");
const QString kVersionUnreadable = QStringLiteral("この版を読み込めませんでした。");
constexpr int kStatusBarHeight = 19;

constexpr int kStatusPanelWidth = 500;

} // namespace

EditorFrame::EditorFrame(QWidget *owner, const SaveLayout::SlotTable &table, QString placementKey)
    : FormBase(owner), table_(table), placementKey_(std::move(placementKey))
{
    backupCopier = new BackupCopier(this);
    saveImage = new SaveImage(this);
    openDialog = new OpenDialog(this);
    openDialog->SetFilter(QStringLiteral("セーブデータ（Save*.fts）|save*.fts"));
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
    SetFontPixelHeight(frame_.slotTabs, 15);
    for (QPushButton *button : {frame_.loadButton, frame_.clearButton, frame_.writeButton,
                                frame_.helpButton, frame_.aboutButton, frame_.backButton})
        SetFontPixelHeight(button, 15);

    frame_.slotTabs->SetTabs(SaveLayout::TabCaptions());

    // One panel, wider than the bar, as the window definition has it.
    statusPanel_ = new QLabel(frame_.statusBar);
    statusPanel_->setObjectName(QStringLiteral("StatusPanel0"));
    statusPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusPanel_->setGeometry(0, 2, kStatusPanelWidth, kStatusBarHeight - 2);
    statusPanel_->setIndent(2);
    // A file name is shown as it is, never read as markup.
    statusPanel_->setTextFormat(Qt::PlainText);
    if (auto *grip = frame_.statusBar->findChild<QSizeGrip *>())
        grip->raise();

    for (FieldControl &control : fields_) {
        if (control.list != nullptr) {
            control.list->addItems(SaveLayout::MechaTypeNames());
            control.list->installEventFilter(this);
        }
        if (control.box != nullptr) {
            control.box->installEventFilter(this);
            // As the old boxes, no length limit: a long paste gets the
            // conversion report like any other text.
            control.box->setMaxLength(std::numeric_limits<int>::max());
            // A dropped file goes to the window, never into the box as text.
            control.box->setAcceptDrops(false);
        }
        // Typing colours a box at once; showing a slot marks once at its end.
        if (control.box != nullptr)
            connect(control.box, &QLineEdit::textChanged, this, [this] {
                if (!showing_)
                    updateMarks();
            });
        if (control.list != nullptr)
            connect(control.list, &QComboBox::currentIndexChanged, this, [this] {
                if (!showing_)
                    updateMarks();
            });
    }
    coloured_ = QList<bool>(fields_.size(), false);
    frame_.slotTabs->SetMarkColor(ChangedColor());
    frame_.slotTabs->SetMarkDescription(kChangedDescription);

    setAcceptDrops(true);

    const auto handle = [this](QPushButton *button, void (EditorFrame::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    handle(frame_.loadButton, &EditorFrame::loadClicked);
    handle(frame_.clearButton, &EditorFrame::clearClicked);
    handle(frame_.writeButton, &EditorFrame::writeClicked);
    handle(frame_.helpButton, &EditorFrame::helpClicked);
    handle(frame_.aboutButton, &EditorFrame::aboutClicked);
    handle(frame_.backButton, &EditorFrame::backClicked);
    connect(frame_.slotTabs, &TabControl::currentChanged, this,
            [this] { Guarded([this] { tabChanged(); }); });
    frame_.statusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frame_.statusBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &where) { Guarded([this, where] { showStatusBarMenu(where); }); });
    placeStatusBar();
}

QString EditorFrame::StatusPanelText() const
{
    return statusPanel_ != nullptr ? statusPanel_->text() : QString();
}

void EditorFrame::FormCreate()
{
    RestorePlacement(*this, placementKey_);
    frame_.slotTabs->hide();
    frame_.clearButton->setEnabled(false);
    frame_.writeButton->setEnabled(false);
    frame_.slotTabs->setCurrentIndex(0);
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
    showing_ = true;
    for (const FieldControl &control : std::as_const(fields_)) {
        const int value = SaveLayout::ReadField(*saveImage, table_, slot, *control.field).value;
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
    if (!table_.RecordBase(slot))
        return true;
    for (const FieldControl &control : std::as_const(fields_)) {
        const SaveLayout::Field &field = *control.field;
        if (control.list != nullptr) {
            // Nothing picked: the type byte keeps what the file held.
            const int index = control.list->currentIndex();
            if (index >= 0 && !holds(slot, field, index))
                SaveLayout::WriteField(*saveImage, table_, slot, field, index);
            continue;
        }
        const qint32 value = StrToInt(control.box->text());
        // Never cut a value to its low bits: the store stops at this box.
        if (value < 0 || value > field.widthMaximum()) {
            MessageBox(field.rangeMessage, kRangeCaption, MB_ICONINFORMATION);
            return false;
        }
        if (!holds(slot, field, value))
            SaveLayout::WriteField(*saveImage, table_, slot, field, value);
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

void EditorFrame::loadClicked()
{
    if (!ConfirmDiscardingEdits())
        return;
    openDialog->SetFileName(QString());
    openDialog->Execute(this);
    LoadSave(openDialog->FileName());
}

void EditorFrame::LoadSave(const QString &name)
{
    // The dialog's name stays the save's name that later writes use.
    openDialog->SetFileName(name);
    statusPanel_->setText(name);
    saveImage->SetFileName(name);
    if (!saveImage->Load()) {
        // The image may now hold another file's bytes: no write until a load succeeds.
        loaded_ = false;
        takeBaseline();
        ShowMessage(saveImage->ErrMsg());
        return;
    }
    loaded_ = true;
    guard_.Remember(*saveImage);
    takeBaseline();
    frame_.slotTabs->show();
    frame_.clearButton->setEnabled(true);
    frame_.writeButton->setEnabled(true);
    ShowSlot(frame_.slotTabs->currentIndex());
    const qint32 size = saveImage->GetSize();
    // Told only where a write of this window's fields would make the file longer.
    if (size < table_.EndOfLastField())
        ShowMessage(kShortFile.arg(size).arg(table_.EndOfLastField()));
}

void EditorFrame::tabChanged()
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
    shownTab_ = frame_.slotTabs->currentIndex();
    ShowSlot(shownTab_);
}

// The boxes still hold slot ShownTab: its tab is selected again, so a later
// store can never put them into another slot.
void EditorFrame::backToShownTab()
{
    frame_.slotTabs->setCurrentIndex(shownTab_);
}

void EditorFrame::clearClicked()
{
    ShowSlot(frame_.slotTabs->currentIndex());
}

void EditorFrame::writeClicked()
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
        return MessageBox(kChangedOnDisk.arg(path), kQuestionCaption,
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
               == IDYES;
    };
    answers.writeWithoutBackup = [] {
        return MessageBox(kNoBackup, kQuestionCaption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
               == IDYES;
    };
    const SaveGuard::Outcome outcome = guard_.Write(*saveImage, *backupCopier, answers, [this] {
        return StoreSlot(frame_.slotTabs->currentIndex());
    });
    if (outcome == SaveGuard::Outcome::Written) {
        EditsWritten();
        ShowMessage(kWritten);
    } else if (outcome == SaveGuard::Outcome::Failed)
        ShowMessage(saveImage->ErrMsg());
}

void EditorFrame::helpClicked()
{
    HelpLayer::HelpContext(1, this);
}

void EditorFrame::aboutClicked()
{
    ShowModal(this, openAboutBox);
}

void EditorFrame::backClicked()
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
    FormBase::resizeEvent(event);
    placeStatusBar();
}

void EditorFrame::placeStatusBar()
{
    if (frame_.statusBar != nullptr)
        frame_.statusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}

void EditorFrame::showEvent(QShowEvent *event)
{
    FormBase::showEvent(event);
    if (loadWhenShown_.isEmpty())
        return;
    // Once the window is up, so that what the load tells stands over it.
    QMetaObject::invokeMethod(
        this,
        [this, name = std::exchange(loadWhenShown_, QString())] {
            Guarded([this, &name] { LoadSave(name); });
        },
        Qt::QueuedConnection);
}

namespace {

// The one local file a drag carries; empty for anything else: several
// files, a folder, a remote address, text.
QString droppedFile(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString name = urls.first().toLocalFile();
    if (name.isEmpty() || QFileInfo(name).isDir())
        return QString();
    return name;
}

// A drop only reads the file: never a move, which would let the source
// delete it.
Qt::DropAction readingAction(Qt::DropActions possible)
{
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Takes the drag when it carries one local file; returns that file.
QString takeDrag(QDropEvent *event)
{
    const QString name = droppedFile(event->mimeData());
    const Qt::DropAction action = readingAction(event->possibleActions());
    if (name.isEmpty() || action == Qt::IgnoreAction) {
        event->ignore();
        return QString();
    }
    event->setDropAction(action);
    event->accept();
    return name;
}

} // namespace

void EditorFrame::dragEnterEvent(QDragEnterEvent *event)
{
    takeDrag(event);
}

void EditorFrame::dragMoveEvent(QDragMoveEvent *event)
{
    takeDrag(event);
}

void EditorFrame::dropEvent(QDropEvent *event)
{
    const QString name = takeDrag(event);
    if (name.isEmpty())
        return;
    // After the drop has finished: the source waits for its answer, and the
    // load may ask and tell the user things.
    QMetaObject::invokeMethod(
        this,
        [this, name] {
            Guarded([this, &name] {
                if (ConfirmDiscardingEdits())
                    LoadSave(name);
            });
        },
        Qt::QueuedConnection);
}

void EditorFrame::closeEvent(QCloseEvent *event)
{
    if (!ConfirmDiscardingEdits()) {
        event->ignore();
        return;
    }
    FormBase::closeEvent(event);
}

QColor EditorFrame::ChangedColor()
{
    // A pale yellow behind black text: the gothic strokes stay as readable
    // as on white, and it reads as "changed" without alarming.
    return QColor(255, 236, 140);
}

bool EditorFrame::ConfirmDiscardingEdits()
{
    if (!HasUnwrittenEdits())
        return true;
    return MessageBox(kDiscardEdits, kEditorCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
           == IDYES;
}

bool EditorFrame::HasUnwrittenEdits() const
{
    if (!loaded_)
        return false;
    for (const FieldControl &control : fields_) {
        if (controlChanged(control))
            return true;
    }
    return imageDiffersOutsideShownSlot();
}

// The value a store of the shown slot would put into the field, against the
// file's: a box that is no integer, or too large for its field, differs.
bool EditorFrame::controlChanged(const FieldControl &control) const
{
    const SaveLayout::Field &field = *control.field;
    const int before = SaveLayout::ReadField(baseline_, table_, shownTab_, field).value;
    if (control.list != nullptr) {
        const int index = control.list->currentIndex();
        const int after =
            index >= 0 ? index
                       : SaveLayout::ReadField(saveImage->Bytes(), table_, shownTab_, field).value;
        return after != before;
    }
    const std::optional<qint32> value = TryStrToInt(control.box->text());
    return !value || *value < 0 || *value > field.widthMaximum() || *value != before;
}

bool EditorFrame::holds(int slot, const SaveLayout::Field &field, int value) const
{
    const SaveLayout::FieldRead now = SaveLayout::ReadField(saveImage->Bytes(), table_, slot, field);
    return now.inFile && now.value == value;
}

// Every byte but the shown slot's fields (which the boxes decide), against
// the file. Zero bytes that stores of fields past the end of a short file
// added are no change of the user's.
bool EditorFrame::imageDiffersOutsideShownSlot() const
{
    const QByteArray &now = saveImage->Bytes();
    if (now.size() < baseline_.size()
        || now.size() > std::max<qint64>(baseline_.size(), table_.EndOfLastField()))
        return true;
    QList<std::pair<qint64, qint64>> skipped;
    if (const std::optional<qint32> base = table_.RecordBase(shownTab_)) {
        for (const FieldControl &control : fields_)
            skipped.append({*base + control.field->position,
                            *base + control.field->position + control.field->width});
    }
    std::sort(skipped.begin(), skipped.end());
    skipped.append({now.size(), now.size()});
    qint64 from = 0;
    for (const auto &[skipFrom, skipTo] : skipped) {
        const qint64 to = std::clamp<qint64>(skipFrom, from, now.size());
        const qint64 common = std::clamp<qint64>(baseline_.size(), from, to);
        const size_t length = size_t(common - from);
        if (length > 0 && std::memcmp(now.constData() + from, baseline_.constData() + from, length) != 0)
            return true;
        for (qint64 i = common; i < to; ++i) {
            if (now.at(i) != 0)
                return true;
        }
        from = std::max(from, std::min<qint64>(skipTo, now.size()));
    }
    return false;
}

void EditorFrame::EditsWritten()
{
    takeBaseline();
}

// The file as the window now knows it: what a successful load read or a
// successful write left. Nothing while no load holds.
void EditorFrame::takeBaseline()
{
    baseline_ = loaded_ ? saveImage->Bytes() : QByteArray();
    updateMarks();
}

// Colours each control whose value a write would change, and marks the tab
// of every slot that holds such a change.
void EditorFrame::updateMarks()
{
    bool shownChanged = false;
    for (int i = 0; i < fields_.size(); ++i) {
        const FieldControl &control = fields_[i];
        const bool changed = loaded_ && controlChanged(control);
        shownChanged = shownChanged || changed;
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
    const QByteArray &now = saveImage->Bytes();
    for (int slot = 0; slot < SaveLayout::SlotCount; ++slot) {
        bool marked = false;
        if (slot == shownTab_) {
            marked = shownChanged;
        } else if (loaded_) {
            for (const SaveLayout::Field &field : table_.fields) {
                if (SaveLayout::ReadField(now, table_, slot, field).value
                    != SaveLayout::ReadField(baseline_, table_, slot, field).value)
                    marked = true;
            }
        }
        frame_.slotTabs->SetTabMarked(slot, marked);
    }
}

QMenu *EditorFrame::StatusBarMenu()
{
    if (statusBarMenu_ == nullptr) {
        statusBarMenu_ = new QMenu(this);
        statusBarMenu_->setObjectName(QStringLiteral("StatusBarMenu"));
        statusBarMenu_->addAction(kOpenEarlier);
    }
    QAction *openEarlier = statusBarMenu_->actions().constFirst();
    openEarlier->setEnabled(loaded_ && !SaveHistory(saveImage->FileName()).Versions().isEmpty());
    return statusBarMenu_;
}

void EditorFrame::showStatusBarMenu(const QPoint &where)
{
    QMenu *menu = StatusBarMenu();
    // The entry runs once the menu has closed, never from inside it.
    if (menu->exec(frame_.statusBar->mapToGlobal(where)) == menu->actions().constFirst())
        OpenEarlierVersion();
}

void EditorFrame::OpenEarlierVersion()
{
    if (!loaded_)
        return;
    const QString name = saveImage->FileName();
    const SaveHistory history(name);
    const QList<SaveVersion> versions = history.Versions();
    if (versions.isEmpty())
        return;
    // The differences are told against the file as it is now; unreadable,
    // it counts as what this window last read or wrote.
    SaveImage file;
    file.SetFileName(name);
    const QByteArray now = file.Load() ? file.Bytes() : baseline_;
    const std::optional<QString> chosen =
        VersionList::Pick(this, name, VersionListRows(history, versions, now));
    if (!chosen)
        return;
    const std::optional<QByteArray> bytes = history.Read(*chosen);
    if (!bytes) {
        ShowMessage(kVersionUnreadable);
        return;
    }
    if (!ConfirmDiscardingEdits())
        return;
    saveImage->SetBytes(*bytes);
    ShowSlot(shownTab_);
}
