// TForm3, the mecha editor: binds the type list, 耐久力 and 機動力.
#include "editor/MechaEditor.h"

#include "ui_MechaEditor.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *owner)
    : EditorFrame(owner, SlotTables::MechaTable(), QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT3")),
      ui_(std::make_unique<Ui::TForm3>())
{
    ui_->setupUi(this);
    SetDesignedOuterSize(QSize(329, 500));
    setObjectName(QStringLiteral("Form3"));
    const QList<SlotTables::Field> &fields = SlotTables::MechaTable().fields;
    AttachControls({ui_->TabControl1, ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4,
                    ui_->Button5, ui_->Button6, ui_->StatusBar1},
                   {
                       {&fields[0], nullptr, ui_->ComboBox1, {}},
                       {&fields[1], ui_->Edit1, nullptr, [this] { Edit1Exit(); }},
                       {&fields[2], ui_->Edit2, nullptr, [this] { Edit2Exit(); }},
                   });
    Create();
}

TForm3::~TForm3() = default;

void TForm3::Edit1Exit()
{
    CheckRange(ui_->Edit1);
}

void TForm3::Edit2Exit()
{
    CheckRange(ui_->Edit2);
}
