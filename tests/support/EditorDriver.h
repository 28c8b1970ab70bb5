#pragma once
// Drives either editor window through the same few handles, so that one
// test table can run against CharacterEditor and MechaEditor.
#include "SaveFixture.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"
#include "ui_CharacterEditor.h"
#include "ui_MechaEditor.h"
#include "widgets/CreatedForm.h"
#include "widgets/TabControl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

class EditorDriver {
public:
    explicit EditorDriver(bool mecha)
    {
        if (mecha) {
            auto *form = new CreatedForm<MechaEditor>;
            Ui::MechaEditor *ui = form->Definition();
            form_.reset(form);
            tabs = ui->slotTabs;
            type = ui->typeList;
            boxes = {nullptr, ui->durabilityBox, ui->mobilityBox};
            exits = {{}, [form] { form->DurabilityBoxLeft(); }, [form] { form->MobilityBoxLeft(); }};
            buttons = {ui->loadButton, ui->clearButton, ui->writeButton,
                       ui->helpButton, ui->aboutButton, ui->backButton};
        } else {
            auto *form = new CreatedForm<CharacterEditor>;
            Ui::CharacterEditor *ui = form->Definition();
            form_.reset(form);
            tabs = ui->slotTabs;
            boxes = {ui->levelBox, ui->expBox, ui->commandBox};
            exits = {[form] { form->LevelBoxLeft(); }, [form] { form->ExpBoxLeft(); },
                     [form] { form->CommandBoxLeft(); }};
            buttons = {ui->loadButton, ui->clearButton, ui->writeButton,
                       ui->helpButton, ui->aboutButton, ui->backButton};
        }
    }

    EditorFrame &Form() const { return *form_; }

    // Presses "ファイル読み込み" with the given name typed into the dialog ("" cancels).
    void Load(const QString &path)
    {
        OpenDialog::Hook::QueueName(path);
        buttons[0]->click();
    }
    // Shows the window, as a user has it, before the load.
    void ShowAndLoad(const QString &path)
    {
        form_->show();
        Load(path);
    }
    void Clear() { buttons[1]->click(); }
    void Write() { buttons[2]->click(); }
    // Leaves the box of field i as the user does, run as the platform runs handlers.
    void Leave(int field) { Guarded(exits[field]); }
    // Picks a tab as the user does.
    void Pick(int tab) { tabs->SelectTab(tab); }
    // Shows the window active, so that focus and clicks go where a user's
    // would, then loads the save at path unless it is empty; false when the
    // window system does not activate it.
    bool ShowActive(const QString &path = QString())
    {
        form_->show();
        QApplication::setActiveWindow(form_.get());
        if (!QTest::qWaitForWindowActive(form_.get()))
            return false;
        if (!path.isEmpty())
            Load(path);
        return true;
    }

    // Returns the tabs marked as holding unwritten edits, in order.
    QList<int> MarkedTabs() const
    {
        QList<int> marked;
        for (int tab = 0; tab < tabs->Count(); ++tab) {
            if (tabs->TabMarked(tab))
                marked.append(tab);
        }
        return marked;
    }

    TabControl *tabs = nullptr;
    QComboBox *type = nullptr; // mecha only
    QList<QLineEdit *> boxes;  // by field of the table; nullptr for the type
    QList<std::function<void()>> exits;
    QList<QPushButton *> buttons; // loadButton to backButton

private:
    std::unique_ptr<EditorFrame> form_;
};
