#pragma once
// The frame and the workflow the two editor windows share: load a save file
// into the save image, show one slot at a time on the tabs, store the shown
// slot when the tab changes, back up and write the file. CharacterEditor and MechaEditor
// differ only in their slot table and in the controls bound to its fields.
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

    // The number of the slot whose values the field controls hold.
    qint32 ShownTab() const { return edits_.ShownSlot(); }
    // The text of the status bar's one panel, whole (it is shown elided).
    QString StatusPanelText() const;

    // The file this window loads, as ファイル読み込み would, once it first
    // shows: the file the program was started with.
    void LoadSaveWhenShown(const QString &name) { loadWhenShown_ = name; }
    // A save from outside the window (a later start's file): asks about
    // unwritten edits, then loads it as a picked one.
    void OpenSave(const QString &name);

    // True when a write now would put other bytes into the file than it
    // held when this window loaded or last wrote it.
    bool HasUnwrittenEdits() const;
    // Asks whether such edits may go: true when there are none or the user
    // answered Yes.
    bool ConfirmDiscardingEdits();
    // True while that question is on the screen, for whatever asked it.
    bool AskingAboutEdits() const { return askingAboutEdits_; }
    // The colour of a field, and of a tab, whose value a write would change.
    static QColor ChangedColor();
    // The status bar's context menu, its entries enabled as they apply now.
    QMenu *StatusBarMenu();
    // The shortcut of "以前の版を開く…", shown in the menu and the help guide.
    static QKeySequence EarlierVersionsShortcut();
    // The keys that press ファイル読み込み and ファイル書き込み, named in their
    // tooltips and the help guide.
    static QKeySequence LoadShortcut();
    static QKeySequence WriteShortcut();

    // What the window holds, for tests to look at: the save image, and the
    // file that the open dialog names.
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
    // "以前の版を開く…": a kept version of the save into the window; with
    // none kept, the user is told so.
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

    // The control showing one field of the table: a box or the type list,
    // and for a box the handler its losing the focus runs.
    struct FieldControl {
        const SaveLayout::Field *field = nullptr;
        QLineEdit *box = nullptr;
        QComboBox *list = nullptr;
        std::function<void()> onExit = nullptr;
    };

    EditorFrame(Creation creation, QWidget *owner, const SaveLayout::SlotTable &table,
                QString placementKey);

    // Called by the window's constructor once its definition is set up.
    void AttachControls(const FrameControls &frame, QList<FieldControl> fields);

    void FormCreate() override;
    void FormClose() override;

    void ShowSlot(int slot);
    // False when a box's integer does not fit its field: the range message
    // was shown and the fields from that box on were not stored. A text that
    // is no integer raises ConversionError.
    bool StoreSlot(int slot);

    // Loads the named save into the window as a file picked in the open
    // dialog would be: status bar, tabs, the open text or the short-file notice.
    void LoadSave(const QString &name);

    // The range check of a box as it loses the focus.
    void CheckRange(QLineEdit *box);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A save dropped on the window or its boxes loads as a picked one.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Back and the close box: asks before unwritten edits go.
    void closeEvent(QCloseEvent *event) override;

signals:
    // The unwritten-edits question was answered: discard is the Yes.
    void EditsQuestionAnswered(bool discard);

private:
    void takeBaseline(bool loaded);
    void updateMarks();
    // What a control, and every control of the shown slot, holds for a store.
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
    // The file as this window loaded or last wrote it, and the shown slot;
    // taken only while the save image holds the file that openDialog_ names.
    EditBaseline edits_;
    // The loaded file as this window last saw it, and the safe way to write it.
    SaveGuard guard_;
    // Set while the range check of the box being left speaks to the user.
    bool exitRejected_ = false;
    // Set when leaving a box stopped what moved the focus away.
    bool leaveStopped_ = false;
    // Drops the click that caused a rejected exit.
    ClickDropper *clickDropper_ = nullptr;
    QString loadWhenShown_;
    // Set while ShowSlot fills the controls: the marks follow once at its end.
    bool showing_ = false;
    bool askingAboutEdits_ = false;
    QList<bool> coloured_;
    EarlierVersionsMenu *earlierVersions_ = nullptr;
};
