#pragma once
// What a screen reader is told a control is called. The windows' texts are
// full-width in places ("Ｌｅｖｅｌ", "Ｈｅｌｐ"), which a reader spells
// letter by letter: a control's accessible name is its visible text in NFKC
// form ("Level", "Help"), and a box is named by its label. What is shown
// stays as it is.
#include <QString>

class QLabel;
class QWidget;

// The visible text as a screen reader should say it: NFKC, without the
// mnemonic marks of a button ("&" before a letter, "&&" for an "&").
QString SpokenName(const QString &visibleText);

// Names every push button and label in window (itself included) whose
// spoken name differs from its visible text by that spoken name.
void NameByVisibleTexts(QWidget *window);

// The control is named by its label's text, and the label is its buddy, so
// a screen reader tells the two together.
void NameByLabel(QLabel *label, QWidget *control);
