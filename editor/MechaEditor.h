#pragma once
// The mecha editor shows and changes the type, durability and mobility of each slot.
#include "editor/EditorFrame.h"

#include <memory>

namespace Ui {
class MechaEditor;
} // namespace Ui

class MechaEditor : public EditorFrame {
    Q_OBJECT
public:
    explicit MechaEditor(Creation creation, QWidget *owner = nullptr);
    ~MechaEditor() override;

    Ui::MechaEditor *Definition() const { return ui_.get(); }

public slots:
    void DurabilityBoxLeft();
    void MobilityBoxLeft();

private:
    std::unique_ptr<Ui::MechaEditor> ui_;
};
