// Fonts: the pixel heights the window definitions give, on every system.
#include "widgets/FontSubstitutions.h"

#include <QFont>
#include <QWidget>

void SetFontPixelHeight(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}
