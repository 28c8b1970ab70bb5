#pragma once
// Fonts: the old faces' names and pixel heights on Qt's fonts.
// Linux: "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" made other names of IPA Gothic
// or Noto Sans CJK JP.
// Windows: nothing to substitute; the faces exist and are used as named.

// The windows name the faces "ＭＳ Ｐゴシック" and "ＭＳ ゴシック", which no
// Linux font answers to. Registers substitutions so that they, and their
// English names, are drawn in a Japanese gothic face with its own metrics.
void RegisterFontSubstitutions();

class QWidget;

// Gives the widget's font a character height in pixels, as the window
// definitions state it (Qt Designer files only know point sizes). The family,
// weight and slant the definition gave stay.
void SetFontPixelHeight(QWidget *widget, int pixels);
