/*
 * Declares a form class and the global pointer to it.
 */
#pragma once
#include "platform/TForm.h"

class TForm2 : public TForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget *owner = nullptr);
};

extern TForm2 *Form2;
