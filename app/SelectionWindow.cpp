// The selection window: 人物 or 機体, then the editor of that kind.
#include "app/SelectionWindow.h"

#include "ui_SelectionWindow.h"

#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"
#include "platform/ProgramIdentity.h"
#include "widgets/FontSubstitutions.h"
#include "widgets/MessageLayer.h"
#include "widgets/ModalShow.h"
#include "widgets/WindowPlacement.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>

#include <utility>

namespace {

// Where the window keeps its placement.
const QString kPlacementKey = ProgramIdentity::PlacementKey(u"UNIT1");

} // namespace

SelectionWindow::SelectionWindow(Creation creation, QWidget *owner)
    : FormBase(creation, owner), ui_(std::make_unique<Ui::SelectionWindow>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetFontPixelHeight(this, 12);
    const QList<QWidget *> ownFontControls{ui_->choiceGroup, ui_->characterChoice, ui_->mechaChoice,
                                           ui_->nextButton, ui_->quitButton};
    for (QWidget *control : ownFontControls)
        SetFontPixelHeight(control, 15);
    // A group box measures its title in its font at once: given only now, in
    // the font it is shown in, the title loads one font instead of two.
    ui_->choiceGroup->setTitle(QStringLiteral("選択画面"));
    SetDesignedOuterSize(QSize(162, 201));

    radioItems_ = new QButtonGroup(this);
    radioItems_->addButton(ui_->characterChoice, 0);
    radioItems_->addButton(ui_->mechaChoice, 1);
    for (QAbstractButton *item : radioItems_->buttons())
        item->installEventFilter(this);

    connect(ui_->nextButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { NextClicked(); }); });
    connect(ui_->quitButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { QuitClicked(); }); });
}

SelectionWindow::~SelectionWindow() = default;

int SelectionWindow::ItemIndex() const
{
    return radioItems_->checkedId();
}

void SelectionWindow::SetItemIndex(int index)
{
    if (QAbstractButton *item = radioItems_->button(index))
        item->setChecked(true);
}

void SelectionWindow::FormCreate()
{
    RestorePlacement(*this, kPlacementKey);
}

void SelectionWindow::FormClose()
{
    StorePlacement(*this, kPlacementKey);
}

bool SelectionWindow::eventFilter(QObject *watched, QEvent *event)
{
    // As on the old platform, an arrow key in the group selects the item it
    // moves to, going round at either end.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int from = radioItems_->id(qobject_cast<QAbstractButton *>(watched));
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        int step = 0;
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
            step = -1;
        else if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
            step = 1;
        if (from >= 0 && step != 0 && modifiers == Qt::NoModifier) {
            const int count = int(radioItems_->buttons().size());
            QAbstractButton *to = radioItems_->button((from + step + count) % count);
            to->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            to->setChecked(true);
            return true;
        }
    }
    return FormBase::eventFilter(watched, event);
}

void SelectionWindow::NextClicked()
{
    // The file the program was started with goes to the first editor only.
    const auto handOver = [this](EditorFrame &editor) {
        if (!fileToOpen_.isEmpty())
            editor.LoadSaveWhenShown(std::exchange(fileToOpen_, QString()));
    };
    switch (ItemIndex()) {
    case 0: ShowModal<CharacterEditor>(this, handOver); break;
    case 1: ShowModal<MechaEditor>(this, handOver); break;
    default:
        ShowMessageBox(QStringLiteral("どれかを選択してください！"), ProgramIdentity::Caption(),
                       MessageFlag::IconWarning);
        break;
    }
}

void SelectionWindow::QuitClicked()
{
    if (ShowMessageBox(QStringLiteral("作業を終了しますか？"), QStringLiteral("書き換え"),
                       MessageFlag::YesNo | MessageFlag::IconQuestion)
        == MessageAnswer::Yes)
        close();
}
