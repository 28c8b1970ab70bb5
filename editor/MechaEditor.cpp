// The mecha editor binds the type list, 耐久力 and 機動力 to its controls.
#include "editor/MechaEditor.h"

#include "ui_MechaEditor.h"

#include "platform/ProgramIdentity.h"
#include "widgets/AccessibleNames.h"

MechaEditor::MechaEditor(Creation creation, QWidget *owner)
    : EditorFrame(creation, owner, SaveLayout::MechaTable(), ProgramIdentity::PlacementKey(u"UNIT3")),
      ui_(std::make_unique<Ui::MechaEditor>())
{
    ui_->setupUi(this);
    SetDesignedOuterSize(QSize(329, 500));
    setObjectName(QStringLiteral("Form3"));
    const QList<SaveLayout::Field> &fields = SaveLayout::MechaTable().fields;
    AttachControls(
        FrameControls::Of(*ui_),
        {
            {.field = &fields[0], .list = ui_->typeList},
            {.field = &fields[1], .box = ui_->durabilityBox, .onExit = [this] { DurabilityBoxLeft(); }},
            {.field = &fields[2], .box = ui_->mobilityBox, .onExit = [this] { MobilityBoxLeft(); }},
        });
    // A screen reader names each box and the type list by its label (the list
    // is no longer named by its value), and the tabs by what they hold.
    NameByLabel(ui_->typeLabel, ui_->typeList);
    NameByLabel(ui_->durabilityLabel, ui_->durabilityBox);
    NameByLabel(ui_->mobilityLabel, ui_->mobilityBox);
    ui_->slotTabs->setAccessibleName(QStringLiteral("機体"));
}

MechaEditor::~MechaEditor() = default;

void MechaEditor::DurabilityBoxLeft()
{
    CheckRange(ui_->durabilityBox);
}

void MechaEditor::MobilityBoxLeft()
{
    CheckRange(ui_->mobilityBox);
}
