// TfrmAboutMan, the about box: its set-up, the scrolling text and the placement.
#include "about/AboutBox.h"

#include "ui_AboutBox.h"

#include "platform/FontSubstitutions.h"
#include "platform/MessageLayer.h"
#include "platform/WindowPlacement.h"

#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <cstdlib>

TfrmAboutMan *frmAboutMan = nullptr;

namespace {

// Where the box keeps its placement.
const QString kPlacementKey = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\Aboutman");

// The resolution the window definition was laid out at; font sizes in
// points are converted at it, whatever the screen says.
constexpr int DesignDpi = 96;

constexpr int ScrollInterval = 100; // ms a frame
constexpr int ShadowColour = 128;   // clGray
constexpr int TextLeft = 20;
constexpr int ShadowShift = 3;
constexpr int LineGap = 4;

// A font's height in pixels, as a character height.
int PixelHeight(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return static_cast<int>(std::lround(font.pointSizeF() * DesignDpi / 72.0));
}

// Size in points from a height in pixels, and back, each rounded.
int PointsFromPixels(int height)
{
    return static_cast<int>(std::lround(std::abs(height) * 72.0 / DesignDpi));
}

int PixelsFromPoints(int points)
{
    return static_cast<int>(std::lround(points * static_cast<double>(DesignDpi) / 72.0));
}

} // namespace

TfrmAboutMan::TfrmAboutMan(QWidget *owner) : TForm(owner), ui_(std::make_unique<Ui::TfrmAboutMan>())
{
    RegisterPictures();
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetFontPixelHeight(this, 12);
    SetFontPixelHeight(ui_->Label1, 15);
    SetFontPixelHeight(ui_->Memo1, 15);
    ui_->Label1->adjustSize();
    // The two images size themselves to their pictures.
    for (QLabel *image : {ui_->imgBack, ui_->Image2}) {
        if (!image->pixmap().isNull())
            image->resize(image->pixmap().size());
    }
    // A dialog frame: the user cannot resize it, so a restored outer size
    // never changes the client area either.
    setFixedSize(344, 302);

    // Stored disabled with the framework's default interval; set-up starts it.
    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    Create();
}

TfrmAboutMan::~TfrmAboutMan() = default;

// The pictures live in a static library; registering them again is harmless.
void TfrmAboutMan::RegisterPictures()
{
    Q_INIT_RESOURCE(korvane);
}

QStringList TfrmAboutMan::MemoLines() const
{
    const QTextDocument *document = ui_->Memo1->document();
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TfrmAboutMan::FormCreate()
{
    RestorePlacement(*this, kPlacementKey);

    scrollOffset_ = 0;
    // The surface's first use gives it a picture of its own size.
    surface_ = QImage(ui_->pbxView->size(), QImage::Format_RGB32);
    surface_.fill(Qt::white);
    ui_->pbxView->setPixmap(QPixmap::fromImage(surface_));

    // Only the memo font's name and size carry over; a fresh font has no
    // style of its own, so italic is all it gets.
    const QFont &memoFont = ui_->Memo1->font();
    QFont font;
    font.setFamily(memoFont.family());
    font.setPixelSize(PixelsFromPoints(PointsFromPixels(PixelHeight(memoFont))));
    font.setItalic(true);
    // Glyphs in the two plain colours, as the old canvas drew them.
    font.setStyleStrategy(QFont::NoAntialias);
    surfaceFont_ = font;

    timer1_->setInterval(ScrollInterval);
    timer1_->start();
}

void TfrmAboutMan::Timer1Timer()
{
    const QStringList lines = MemoLines();
    {
        // The whole frame is composed off screen, so none is seen half drawn.
        QPainter canvas(&surface_);
        canvas.setBackgroundMode(Qt::OpaqueMode);
        const QRect whole(0, 0, surface_.width(), surface_.height());
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(QPoint(0, 0), ui_->imgBack->pixmap().toImage(), whole);
        canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        canvas.setBackgroundMode(Qt::TransparentMode);
        canvas.setBrush(Qt::NoBrush);

        canvas.setFont(surfaceFont_);
        const int pitch = std::abs(PixelHeight(surfaceFont_)) + LineGap;
        // Positions name the top of the text; the painter wants its baseline.
        const int ascent = canvas.fontMetrics().ascent();
        for (int i = 0; i < lines.size(); ++i) {
            const int top = pitch * i + scrollOffset_;
            canvas.setPen(QColor(ShadowColour, ShadowColour, ShadowColour));
            canvas.drawText(QPoint(TextLeft + ShadowShift, top + ShadowShift + ascent), lines[i]);
            canvas.setPen(Qt::black);
            canvas.drawText(QPoint(TextLeft, top + ascent), lines[i]);
        }

        --scrollOffset_;
        if (scrollOffset_ < -(static_cast<int>(lines.size()) * pitch))
            scrollOffset_ = 0;
    }
    ui_->pbxView->setPixmap(QPixmap::fromImage(surface_));
}

void TfrmAboutMan::Button1Click()
{
    close();
}

void TfrmAboutMan::FormClose()
{
    StorePlacement(*this, kPlacementKey);
}
