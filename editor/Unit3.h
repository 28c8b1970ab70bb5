/*
 * Declares a form class and the global pointer to it.
 */
#pragma once
#include "platform/TForm.h"

class TForm3 : public TForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget *owner = nullptr);
};

extern TForm3 *Form3;
