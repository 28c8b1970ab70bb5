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
            Ui::MechaEditor *ui = form->ui();
            form_.reset(form);
            tabs = ui->slotTabs;
            type = ui->typeList;
            boxes = {nullptr, ui->durabilityBox, ui->mobilityBox};
            exits = {{}, [form] { form->durabilityBoxLeft(); }, [form] { form->mobilityBoxLeft(); }};
            buttons = {ui->loadButton, ui->clearButton, ui->writeButton,
                       ui->helpButton, ui->aboutButton, ui->backButton};
        } else {
            auto *form = new CreatedForm<CharacterEditor>;
            Ui::CharacterEditor *ui = form->ui();
            form_.reset(form);
            tabs = ui->slotTabs;
            boxes = {ui->levelBox, ui->expBox, ui->commandBox};
            exits = {[form] { form->levelBoxLeft(); }, [form] { form->expBoxLeft(); },
                     [form] { form->commandBoxLeft(); }};
            buttons = {ui->loadButton, ui->clearButton, ui->writeButton,
                       ui->helpButton, ui->aboutButton, ui->backButton};
        }
    }

    EditorFrame &form() const { return *form_; }

    // "ファイル読み込み" with the given name typed into the dialog ("" cancels).
    void load(const QString &path)
    {
        OpenDialog::Hook::QueueName(path);
        buttons[0]->click();
    }
    // The window shown, as a user has it, before the load.
    void showAndLoad(const QString &path)
    {
        form_->show();
        load(path);
    }
    void clear() { buttons[1]->click(); }
    void write() { buttons[2]->click(); }
    // The user leaving the box of field i, run as the platform runs handlers.
    void leave(int field) { Guarded(exits[field]); }
    // The user picking a tab.
    void pick(int tab) { tabs->SelectTab(tab); }
    // Shown and active, so that focus and clicks go where a user's would;
    // false when the window system does not activate it.
    bool showActive()
    {
        form_->show();
        QApplication::setActiveWindow(form_.get());
        return QTest::qWaitForWindowActive(form_.get());
    }

    // The tabs marked as holding unwritten edits, in order.
    QList<int> markedTabs() const
    {
        QList<int> marked;
        for (int tab = 0; tab < tabs->count(); ++tab) {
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
