// The character editor binds Level, Exp and 指揮力 to its boxes.
#include "editor/CharacterEditor.h"

#include "ui_CharacterEditor.h"

#include "platform/ProgramIdentity.h"
#include "widgets/AccessibleNames.h"

// Supplies the table, the placement key and three controls to EditorFrame, which does the loading,
// storing and marking. When the focus moves from a box to another control, the frame's leaveBox
// runs that box's handler here, which hands the box to CheckRange. setupUi comes first because
// everything after it uses the widgets it creates.
CharacterEditor::CharacterEditor(Creation creation, QWidget *owner)
    : EditorFrame(creation, owner, SaveLayout::CharacterTable(),
                  ProgramIdentity::PlacementKey(u"UNIT2")),
      ui_(std::make_unique<Ui::CharacterEditor>())
{
    ui_->setupUi(this);
    SetDesignedOuterSize(QSize(340, 502));
    setObjectName(QStringLiteral("Form2"));
    const QList<SaveLayout::Field> &fields = SaveLayout::CharacterTable().fields;
    // Keep this list in the table's field order: EditBaseline pairs entry i with field i, so
    // swapped lines would store one box's value into another field.
    AttachControls(FrameControls::Of(*ui_),
                   {
                       {.field = &fields[0], .box = ui_->levelBox, .onExit = [this] { LevelBoxLeft(); }},
                       {.field = &fields[1], .box = ui_->expBox, .onExit = [this] { ExpBoxLeft(); }},
                       {.field = &fields[2],
                        .box = ui_->commandBox,
                        .onExit = [this] { CommandBoxLeft(); }},
                   });
    // A screen reader names each box by its label, and the tabs by what they hold.
    NameByLabel(ui_->levelLabel, ui_->levelBox);
    NameByLabel(ui_->expLabel, ui_->expBox);
    NameByLabel(ui_->commandLabel, ui_->commandBox);
    ui_->slotTabs->setAccessibleName(QStringLiteral("人物"));
}

CharacterEditor::~CharacterEditor() = default;

void CharacterEditor::LevelBoxLeft()
{
    CheckRange(ui_->levelBox);
}

void CharacterEditor::ExpBoxLeft()
{
    CheckRange(ui_->expBox);
}

void CharacterEditor::CommandBoxLeft()
{
    CheckRange(ui_->commandBox);
}
