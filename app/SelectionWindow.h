#pragma once
// The selection window: the main window of the run. It asks whether
// characters ("人物") or mecha ("機体") are to be edited and opens that editor.
#include "widgets/FormBase.h"

#include <QString>

#include <memory>

namespace Ui {
class SelectionWindow;
} // namespace Ui
class QButtonGroup;

class SelectionWindow : public FormBase {
    Q_OBJECT
public:
    explicit SelectionWindow(Creation creation, QWidget *owner = nullptr);
    ~SelectionWindow() override;

    // choiceGroup's ItemIndex: -1 nothing selected, 0 "人物", 1 "機体".
    int ItemIndex() const;
    void SetItemIndex(int index);

    Ui::SelectionWindow *Definition() const { return ui_.get(); }

    // A file the first editor opened loads as it first shows (the file the
    // program was started with); empty: none.
    void SetFileToOpen(const QString &name) { fileToOpen_ = name; }
    QString PendingFile() const { return fileToOpen_; }

public slots:
    void NextClicked();
    void QuitClicked();

protected:
    void FormCreate() override;
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::SelectionWindow> ui_;
    QButtonGroup *radioItems_ = nullptr;
    QString fileToOpen_;
};
