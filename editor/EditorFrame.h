#pragma once
// The frame holds the workflow the two editor windows share: it loads a save
// file into the save image, shows one slot at a time on the tabs, stores the
// shown slot when the tab changes, backs up and writes the file.
// CharacterEditor and MechaEditor differ only in their slot table and in the
// controls bound to its fields.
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

    // Returns the number of the slot whose values the field controls hold.
    qint32 ShownTab() const { return edits_.ShownSlot(); }
    // Returns the whole text of the status bar's one panel (the bar shows it elided).
    QString StatusPanelText() const;

    // Names the file this window loads, as ファイル読み込み would, once it
    // first shows: the file the program was started with.
    void LoadSaveWhenShown(const QString &name) { loadWhenShown_ = name; }
    // Opens a save from outside the window (a later start's file): asks about
    // unwritten edits, then loads it as a picked one.
    void OpenSave(const QString &name);

    // Returns true when a write now would put other bytes into the file than
    // it held when this window loaded or last wrote it.
    bool HasUnwrittenEdits() const;
    // Asks whether such edits may go. Returns true when there are none or the
    // user answered Yes.
    bool ConfirmDiscardingEdits();
    // Returns true while that question is on the screen, whatever asked it.
    bool AskingAboutEdits() const { return askingAboutEdits_; }
    // Returns the colour of a field, and of a tab, whose value a write would change.
    static QColor ChangedColor();
    // Returns the status bar's context menu, its entries enabled as they apply now.
    QMenu *StatusBarMenu();
    // Returns the shortcut of "以前の版を開く…", which the menu and the help guide show.
    static QKeySequence EarlierVersionsShortcut();
    // Return the keys that press ファイル読み込み and ファイル書き込み, which
    // their tooltips and the help guide name.
    static QKeySequence LoadShortcut();
    static QKeySequence WriteShortcut();

    // Lets tests look at what the window holds: the save image, and the file
    // that the open dialog names.
    const SaveImage &Image() const { return *saveImage_; }
    QString PickedFileName() const;

public slots:
    void TabChanged();
    void LoadClicked();
    void ClearClicked();
    void WriteClicked();
    void HelpClicked();
    void AboutClicked();
    void BackClicked();
    // Loads a kept version of the save into the window ("以前の版を開く…"),
    // or tells the user that none is kept.
    void OpenEarlierVersion();

protected:
    // Holds the controls every editor window definition creates.
    struct FrameControls {
        TabControl *slotTabs = nullptr;
        QPushButton *loadButton = nullptr;
        QPushButton *clearButton = nullptr;
        QPushButton *writeButton = nullptr;
        QPushButton *helpButton = nullptr;
        QPushButton *aboutButton = nullptr;
        QPushButton *backButton = nullptr;
        QStatusBar *statusBar = nullptr;

        // Takes them from a window definition: both editors' forms give them
        // the same names.
        template <class Definition>
        static FrameControls Of(const Definition &ui)
        {
            return {.slotTabs = ui.slotTabs,
                    .loadButton = ui.loadButton,
                    .clearButton = ui.clearButton,
                    .writeButton = ui.writeButton,
                    .helpButton = ui.helpButton,
                    .aboutButton = ui.aboutButton,
                    .backButton = ui.backButton,
                    .statusBar = ui.statusBar};
        }
    };

    // Holds the control that shows one field of the table: a box or the type
    // list, and for a box the handler that runs when it loses the focus.
    struct FieldControl {
        const SaveLayout::Field *field = nullptr;
        QLineEdit *box = nullptr;
        QComboBox *list = nullptr;
        std::function<void()> onExit = nullptr;
    };

    EditorFrame(Creation creation, QWidget *owner, const SaveLayout::SlotTable &table,
                QString placementKey);

    // Binds the window's controls to the frame; the window's constructor
    // calls it once its definition is set up.
    void AttachControls(const FrameControls &frame, QList<FieldControl> fields);

    void FormCreate() override;
    void FormClose() override;

    void ShowSlot(int slot);
    // Returns false when a box's integer does not fit its field: the range
    // message was shown and the fields from that box on were not stored. A
    // text that is no integer raises ConversionError.
    bool StoreSlot(int slot);

    // Loads the named save into the window as a file picked in the open
    // dialog would be: status bar, tabs, the open text or the short-file notice.
    void LoadSave(const QString &name);

    // Checks the range of a box as it loses the focus.
    void CheckRange(QLineEdit *box);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Loads a save dropped on the window or its boxes as a picked one.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Asks before unwritten edits go, for Back and the close box alike.
    void closeEvent(QCloseEvent *event) override;

signals:
    // Tells that the unwritten-edits question was answered; discard is true
    // for Yes.
    void EditsQuestionAnswered(bool discard);

private:
    void takeBaseline(bool loaded);
    void updateMarks();
    // Returns what one control holds for a store, and what every control of
    // the shown slot holds.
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
    // Keeps the file as this window loaded or last wrote it, and the shown
    // slot. It is taken only while the save image holds the file that
    // openDialog_ names.
    EditBaseline edits_;
    // Remembers the loaded file as this window last saw it, and writes it safely.
    SaveGuard guard_;
    // Is set while the range check of the box being left speaks to the user.
    bool exitRejected_ = false;
    // Is set when leaving a box stopped what moved the focus away.
    bool leaveStopped_ = false;
    // Drops the click that caused a rejected exit.
    ClickDropper *clickDropper_ = nullptr;
    QString loadWhenShown_;
    // Is set while ShowSlot fills the controls; the marks follow once at its end.
    bool showing_ = false;
    bool askingAboutEdits_ = false;
    QList<bool> coloured_;
    EarlierVersionsMenu *earlierVersions_ = nullptr;
};
