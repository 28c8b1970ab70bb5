#pragma once
// The character editor shows and changes Level, Exp and command power of each slot.
#include "editor/EditorFrame.h"

#include <memory>

namespace Ui {
class CharacterEditor;
} // namespace Ui

class CharacterEditor : public EditorFrame {
    Q_OBJECT
public:
    explicit CharacterEditor(Creation creation, QWidget *owner = nullptr);
    ~CharacterEditor() override;

    Ui::CharacterEditor *Definition() const { return ui_.get(); }

public slots:
    void LevelBoxLeft();
    void ExpBoxLeft();
    void CommandBoxLeft();

private:
    std::unique_ptr<Ui::CharacterEditor> ui_;
};
