#pragma once
// TForm3, the mecha editor: type, durability and mobility of each slot.
#include "editor/EditorFrame.h"

#include <memory>

namespace Ui {
class TForm3;
} // namespace Ui

class TForm3 : public EditorFrame {
    Q_OBJECT
public:
    explicit TForm3(QWidget *owner = nullptr);
    ~TForm3() override;

    Ui::TForm3 *ui() const { return ui_.get(); }

public slots:
    void Edit1Exit();
    void Edit2Exit();

private:
    std::unique_ptr<Ui::TForm3> ui_;
};

// The application-wide reference to the open mecha editor.
extern TForm3 *Form3;
