// TForm2, the character editor: binds Level, Exp and 指揮力 to its boxes.
#include "editor/CharacterEditor.h"

#include "ui_CharacterEditor.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *owner)
    : EditorFrame(owner, SlotTables::CharacterTable(), QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\UNIT2")),
      ui_(std::make_unique<Ui::TForm2>())
{
    ui_->setupUi(this);
    SetDesignedOuterSize(QSize(340, 502));
    setObjectName(QStringLiteral("Form2"));
    const QList<SlotTables::Field> &fields = SlotTables::CharacterTable().fields;
    AttachControls({ui_->TabControl1, ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4,
                    ui_->Button5, ui_->Button6, ui_->StatusBar1},
                   {
                       {&fields[0], ui_->Edit1, nullptr, [this] { Edit1Exit(); }},
                       {&fields[1], ui_->Edit2, nullptr, [this] { Edit2Exit(); }},
                       {&fields[2], ui_->Edit3, nullptr, [this] { Edit3Exit(); }},
                   });
    Create();
}

TForm2::~TForm2() = default;

void TForm2::Edit1Exit()
{
    CheckRange(ui_->Edit1);
}

void TForm2::Edit2Exit()
{
    CheckRange(ui_->Edit2);
}

void TForm2::Edit3Exit()
{
    CheckRange(ui_->Edit3);
}
