#pragma once
// TForm2, the character editor: Level, Exp and command power of each slot.
#include "editor/EditorFrame.h"

#include <memory>

namespace Ui {
class TForm2;
} // namespace Ui

class TForm2 : public EditorFrame {
    Q_OBJECT
public:
    explicit TForm2(QWidget *owner = nullptr);
    ~TForm2() override;

    Ui::TForm2 *ui() const { return ui_.get(); }

public slots:
    void Edit1Exit();
    void Edit2Exit();
    void Edit3Exit();

private:
    std::unique_ptr<Ui::TForm2> ui_;
};

// The application-wide reference to the open character editor.
extern TForm2 *Form2;
