/*
 * Declares a form derived from TForm and one program-wide pointer to it.
 */
#pragma once
#include "platform/TForm.h"

class TfrmAboutMan : public TForm {
    Q_OBJECT
public:
    explicit TfrmAboutMan(QWidget *owner = nullptr);
};

extern TfrmAboutMan *frmAboutMan;
