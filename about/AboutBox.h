#pragma once
// The about box: a heading, a small logo and a 300 x 200 area in
// which the lines of the hidden memo rise slowly over a background picture,
// each with a grey shadow. Every opening starts the text from the top.
#include "widgets/FormBase.h"

#include <QFont>
#include <QImage>
#include <QStringList>

#include <memory>

namespace Ui {
class AboutBox;
} // namespace Ui
class QTimer;

class AboutBox : public FormBase {
    Q_OBJECT
public:
    explicit AboutBox(Creation creation, QWidget *owner = nullptr);
    ~AboutBox() override;

    // Makes the bundled pictures and the program icon (":/mainicon.ico")
    // available; the box does it itself before it loads its pictures.
    static void RegisterPictures();

    Ui::AboutBox *Definition() const { return ui_.get(); }
    QTimer *ScrollTimer() const { return scrollTimer_; }

    // Where the text's first line stands on the surface, in pixels.
    int ScrollOffset() const { return scrollOffset_; }

    // The surface's font; its pixel height sets the line pitch of each tick.
    const QFont &SurfaceFont() const { return surfaceFont_; }
    void SetSurfaceFont(const QFont &font) { surfaceFont_ = font; }

    // The off-screen picture every tick composes and scrollView then shows.
    const QImage &Surface() const { return surface_; }

    // textMemo's lines as the old edit control counted them: a final line break
    // opens no line of its own, so an empty memo has none.
    QStringList MemoLines() const;

public slots:
    void ScrollTicked();
    void OkClicked();

protected:
    void FormCreate() override;
    void FormClose() override;

private:
    std::unique_ptr<Ui::AboutBox> ui_;
    QTimer *scrollTimer_ = nullptr;
    QImage surface_;
    QFont surfaceFont_;
    qint32 scrollOffset_ = 0;
};
