#pragma once
// TfrmAboutMan, the about box: a heading, a small logo and a 300 x 200 area in
// which the lines of the hidden memo rise slowly over a background picture,
// each with a grey shadow. Every opening starts the text from the top.
#include "platform/FormBase.h"

#include <QFont>
#include <QImage>
#include <QStringList>

#include <memory>

namespace Ui {
class TfrmAboutMan;
} // namespace Ui
class QTimer;

class TfrmAboutMan : public TForm {
    Q_OBJECT
public:
    explicit TfrmAboutMan(QWidget *owner = nullptr);
    ~TfrmAboutMan() override;

    // Makes the bundled pictures and the program icon (":/mainicon.ico")
    // available; the box does it itself before it loads its pictures.
    static void RegisterPictures();

    Ui::TfrmAboutMan *ui() const { return ui_.get(); }
    QTimer *Timer1() const { return timer1_; }

    // Where the text's first line stands on the surface, in pixels.
    int ScrollOffset() const { return scrollOffset_; }

    // The surface's font; its pixel height sets the line pitch of each tick.
    const QFont &SurfaceFont() const { return surfaceFont_; }
    void SetSurfaceFont(const QFont &font) { surfaceFont_ = font; }

    // The off-screen picture every tick composes and pbxView then shows.
    const QImage &Surface() const { return surface_; }

    // Memo1's lines as the old edit control counted them: a final line break
    // opens no line of its own, so an empty memo has none.
    QStringList MemoLines() const;

public slots:
    void Timer1Timer();
    void Button1Click();

protected:
    void FormCreate() override;
    void FormClose() override;

private:
    std::unique_ptr<Ui::TfrmAboutMan> ui_;
    QTimer *timer1_ = nullptr;
    QImage surface_;
    QFont surfaceFont_;
    qint32 scrollOffset_ = 0;
};

// The application-wide reference to the open about box, set by its opener.
extern TfrmAboutMan *frmAboutMan;
