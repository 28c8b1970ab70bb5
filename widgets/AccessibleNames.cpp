// Accessible names from the visible texts.
#include "widgets/AccessibleNames.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace {

// The text without the mnemonic marks: "&x" is x, "&&" one "&".
QString WithoutMnemonics(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The mark is stepped over and whatever follows is copied untested, so the second "&" of a
        // pair survives; an "&" at the very end has nothing to mark and stays. "A&&B&" gives
        // "A&B&".
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// Only where the spoken form differs from what Qt would say anyway.
void NameIfDifferent(QWidget *control, const QString &said)
{
    const QString spoken = said.normalized(QString::NormalizationForm_KC);
    // An accessible name set earlier is kept, so a control named by NameByLabel does not lose that
    // name here.
    if (spoken != said && control->accessibleName().isEmpty())
        control->setAccessibleName(spoken);
}

} // namespace

QString SpokenName(const QString &visibleText)
{
    return WithoutMnemonics(visibleText).normalized(QString::NormalizationForm_KC);
}

void NameByVisibleTexts(QWidget *window)
{
    QList<QWidget *> controls = window->findChildren<QWidget *>();
    // findChildren returns descendants only, so the window itself is added by hand.
    controls.prepend(window);
    for (QWidget *control : controls) {
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            NameIfDifferent(button, WithoutMnemonics(button->text()));
        } else if (auto *label = qobject_cast<QLabel *>(control);
                   label != nullptr && label->textFormat() != Qt::RichText && !label->text().isEmpty()) {
            // QLabel treats "&" as a mnemonic mark only when it has a buddy; without one the sign
            // is shown and must stay in the text.
            NameIfDifferent(label,
                            label->buddy() != nullptr ? WithoutMnemonics(label->text()) : label->text());
        }
    }
}

void NameByLabel(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    control->setAccessibleName(label->text().normalized(QString::NormalizationForm_KC));
}
