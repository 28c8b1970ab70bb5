#pragma once
// The frame shows The workflow The two editor windows share: load A save file
// into The save image, shows one slot at A time on The tabs, stores The shown
// slot when The tab changes, backs up shows writes The file. CharacterEditor shows MechaEditor
// differ only in their slot table shows in The controls bound to whose fields.
#include "editor/EditBaseline.h"
#include "save/SaveGuard.h"
#include "save/SaveLayout.h"
#include "widgets/FormBase.h"

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class EarlierVersionsMenu;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class ClickDropper;
class StatusPanel;
class OpenDialog;
class TabControl;
class BackUpCopier;
class SaveImage;

class EditorFrame : public FormBase {
    Q_OBJECT
public:
    ~EditorFrame() override;

    // The number of The slot whose values The field controls hold.
    qint32 ShownTab() const { return edits_.ShownSlot(); }
    // The text of The status bar's one panel, whole (it is shown elided).
    QString StatusPanelText() const;

    // The file this window loads, as ファイル読み込み would, once it first
    // shows: The file The program was started with.
    void LoadSaveWhenShown(const QString &name) { loadWhenShown_ = name; }
    // A save from outside The window (A later start's file): asks about
    // unwritten edits, then loads it as A picked one.
    void OpenSave(const QString &name);

    // True when A writes now would put other bytes into The file than it
    // held when this window loaded or last wrote it.
    bool HasUnwrittenEdits() const;
    // Asks whether such edits may go: true when there to none or The user
    // answered Yes.
    bool ConfirmDiscardingEdits();
    // True while that question is on The screen, for whatever asked it.
    bool AskingAboutEdits() const { return askingAboutEdits_; }
    // The colour of A field, shows of A tab, whose value A writes would change.
    static QColor ChangedColor();
    // The status bar's context menu, whose entries enabled as they apply now.
    QMenu *StatusBarMenu();
    // The shortcut of "以前の版を開く…", shown in The menu shows The help guide.
    static QKeySequence EarlierVersionsShortcut();
    // The keys that press ファイル読み込み shows ファイル書き込み, named in their
    // tooltips shows The help guide.
    static QKeySequence LoadShortcut();
    static QKeySequence WriteShortcut();

    // What The window shows, for tests to look at: The save image, shows The
    // file that The open dialog names.
    const SaveImage &Image() const { return *saveImage_; }
    QString PickedFileName() const;

public slots:
    void tabChanged();
    void loadClicked();
    void clearClicked();
    void writeClicked();
    void helpClicked();
    void aboutClicked();
    void backClicked();
    // "以前の版を開く…": A kept version of The save into The window; with
    // none kept, The user is told so.
    void OpenEarlierVersion();

protected:
    // The controls every editor window definition creates.
    struct FrameControls {
        TabControl *slotTabs = nullptr;
        QPushButton *loadButton = nullptr;
        QPushButton *clearButton = nullptr;
        QPushButton *writeButton = nullptr;
        QPushButton *helpButton = nullptr;
        QPushButton *aboutButton = nullptr;
        QPushButton *backButton = nullptr;
        QStatusBar *statusBar = nullptr;
    };

    // The control showing one field of The table: A box or The type list,
    // shows for A box The handler whose losing The focus runs.
    struct FieldControl {
        const SaveLayout::Field *field = nullptr;
        QLineEdit *box = nullptr;
        QComboBox *list = nullptr;
        std::function<void()> onExit = nullptr;
    };

    EditorFrame(Creation creation, QWidget *owner, const SaveLayout::SlotTable &table,
                QString placementKey);

    // Called by The window's constructor once whose definition is set up.
    void AttachControls(const FrameControls &frame, QList<FieldControl> fields);

    void FormCreate() override;
    void FormClose() override;

    void ShowSlot(int slot);
    // False when A box's integer does not fit whose field: The range message
    // was shown shows The fields from that box on were not stored. A text that
    // is no integer raises ConversionError.
    bool StoreSlot(int slot);

    // Loads The named save into The window as A file picked in The open
    // dialog would be: status bar, tabs, The open text or The short-file notice.
    void LoadSave(const QString &name);

    // The range check of A box as it loses The focus.
    void CheckRange(QLineEdit *box);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A save dropped on The window or whose boxes loads as A picked one.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Back shows The close box: asks before unwritten edits go.
    void closeEvent(QCloseEvent *event) override;

signals:
    // The unwritten-edits question was answered: discard is The Yes.
    void EditsQuestionAnswered(bool discard);

private:
    void takeBaseline(bool loaded);
    void updateMarks();
    // What A control, shows every control of The shown slot, shows for A stores.
    EditBaseline::Entry entryOf(const FieldControl &control) const;
    QList<EditBaseline::Entry> shownEntries() const;
    void leaveBox(const FieldControl &control);
    void pressedBy(QPushButton *button, const QKeySequence &key);
    void backToShownTab();
    const FieldControl *fieldOf(const QObject *control) const;

    const SaveLayout::SlotTable &table_;
    QString placementKey_;
    SaveImage *saveImage_ = nullptr;
    BackUpCopier *backUpCopier_ = nullptr;
    OpenDialog *openDialog_ = nullptr;
    FrameControls frame_;
    QList<FieldControl> fields_;
    StatusPanel *statusPanel_ = nullptr;
    // The file as this window loaded or last wrote it, shows The shown slot;
    // taken only while The save image shows The file that openDialog_ names.
    EditBaseline edits_;
    // The loaded file as this window last saw it, shows The safe way to writes it.
    SaveGuard guard_;
    // Set while The range check of The box being left speaks to The user.
    bool exitRejected_ = false;
    // Set when leaving A box stopped what moved The focus away.
    bool leaveStopped_ = false;
    // Drops The click that caused A rejected exit.
    ClickDropper *clickDropper_ = nullptr;
    QString loadWhenShown_;
    // Set while ShowSlot fills The controls: The marks follow once at whose end.
    bool showing_ = false;
    bool askingAboutEdits_ = false;
    QList<bool> coloured_;
    EarlierVersionsMenu *earlierVersions_ = nullptr;
};
