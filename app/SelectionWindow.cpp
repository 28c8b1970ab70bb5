#include "app/SelectionWindow.h"

#include "ui_SelectionWindow.h"

#include "platform/WindowPlacement.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"
#include "platform/FontSubstitutions.h"
#include "platform/MessageLayer.h"
#include "platform/ModalShow.h"

#include <QButtonGroup>

TForm1 *Form1 = nullptr;

namespace {

// Where the window keeps its placement.
const QString kPlacementKey = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT1");

} // namespace

TForm1::TForm1(QWidget *owner)
    : TForm(owner), ui_(std::make_unique<Ui::TForm1>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetFontPixelHeight(this, 12);
    const QList<QWidget *> ownFontControls{ui_->RadioGroup1, ui_->RadioItem0, ui_->RadioItem1,
                                           ui_->Button1, ui_->Button2};
    for (QWidget *control : ownFontControls)
        SetFontPixelHeight(control, 15);
    SetDesignedOuterSize(QSize(162, 201));

    radioItems_ = new QButtonGroup(this);
    radioItems_->addButton(ui_->RadioItem0, 0);
    radioItems_->addButton(ui_->RadioItem1, 1);

    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(ui_->Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    Create();
}

TForm1::~TForm1() = default;

int TForm1::ItemIndex() const
{
    return radioItems_->checkedId();
}

void TForm1::SetItemIndex(int index)
{
    if (QAbstractButton *item = radioItems_->button(index))
        item->setChecked(true);
}

void TForm1::FormCreate()
{
    RestorePlacement(*this, kPlacementKey);
}

void TForm1::FormClose()
{
    StorePlacement(*this, kPlacementKey);
}

void TForm1::Button1Click()
{
    switch (ItemIndex()) {
    case 0:
        ShowModal(this, Form2);
        break;
    case 1:
        ShowModal(this, Form3);
        break;
    default:
        MessageBox(QStringLiteral("どれかを選択してください！"),
                   QStringLiteral("KORVANE ～since 2047～"), MB_ICONWARNING);
        break;
    }
}

void TForm1::Button2Click()
{
    if (MessageBox(QStringLiteral("作業を終了しますか？"), QStringLiteral("書き換え"),
                   MB_YESNO | MB_ICONQUESTION)
        == IDYES)
        close();
}
