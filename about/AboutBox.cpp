// The about box: its set-up, the scrolling text and the placement.
#include "about/AboutBox.h"

#include "ui_AboutBox.h"

#include "platform/ProgramIdentity.h"
#include "widgets/AccessibleNames.h"
#include "widgets/FontSubstitutions.h"
#include "widgets/MessageLayer.h"
#include "widgets/WindowPlacement.h"

#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <cstdlib>

namespace {

// Where the box keeps its placement.
const QString kPlacementKey = ProgramIdentity::PlacementKey(u"Aboutman");

// The resolution the window definition was laid out at; font sizes in
// points are converted at it, whatever the screen says.
constexpr int kDesignDpi = 96;

constexpr int kScrollInterval = 100; // ms a frame
constexpr int kShadowColour = 128;   // clGray
constexpr int kTextLeft = 20;
constexpr int kShadowShift = 3;
constexpr int kLineGap = 4;

// A font's height in pixels, as a character height.
int PixelHeight(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return static_cast<int>(std::lround(font.pointSizeF() * kDesignDpi / 72.0));
}

// Size in points from a height in pixels, and back, each rounded.
int PointsFromPixels(int height)
{
    return static_cast<int>(std::lround(std::abs(height) * 72.0 / kDesignDpi));
}

int PixelsFromPoints(int points)
{
    return static_cast<int>(std::lround(points * static_cast<double>(kDesignDpi) / 72.0));
}

} // namespace

AboutBox::AboutBox(Creation creation, QWidget *owner)
    : FormBase(creation, owner), ui_(std::make_unique<Ui::AboutBox>())
{
    RegisterPictures();
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetFontPixelHeight(this, 12);
    SetFontPixelHeight(ui_->headingLabel, 15);
    SetFontPixelHeight(ui_->textMemo, 15);
    ui_->headingLabel->adjustSize();
    // The two images size themselves to their pictures.
    for (QLabel *image : {ui_->backgroundImage, ui_->logoImage}) {
        if (!image->pixmap().isNull())
            image->resize(image->pixmap().size());
    }
    // The rising text is a picture: a screen reader gets its lines as text.
    NameByVisibleTexts(this);
    QStringList spoken;
    for (const QString &line : MemoLines()) {
        if (!line.trimmed().isEmpty())
            spoken.append(SpokenName(line.trimmed()));
    }
    ui_->scrollView->setAccessibleName(spoken.join(u'\n'));
    // The pictures are named by what they show, their frame as the editors' is.
    ui_->logoImage->setAccessibleName(QStringLiteral("ゲームのロゴ"));
    ui_->backgroundImage->setAccessibleName(QStringLiteral("背景の紋章"));
    ui_->framePanel->setAccessibleName(QStringLiteral("絵の枠"));
    // A dialog frame: the user cannot resize it; a restored outer size is
    // applied when the controls fit in it.
    SetDesignedDialogSize(QSize(344, 302));

    // Stored disabled with the framework's default interval; set-up starts it.
    scrollTimer_ = new QTimer(this);
    scrollTimer_->setInterval(1000);
    connect(scrollTimer_, &QTimer::timeout, this, [this] { Guarded([this] { ScrollTicked(); }); });
    connect(ui_->okButton, &QPushButton::clicked, this, [this] { Guarded([this] { OkClicked(); }); });
}

AboutBox::~AboutBox() = default;

// The pictures live in a static library; registering them again is harmless.
void AboutBox::RegisterPictures()
{
    Q_INIT_RESOURCE(korvane);
}

QStringList AboutBox::MemoLines() const
{
    const QTextDocument *document = ui_->textMemo->document();
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void AboutBox::FormCreate()
{
    RestorePlacement(*this, kPlacementKey);

    scrollOffset_ = 0;
    // The surface's first use gives it a picture of its own size.
    surface_ = QImage(ui_->scrollView->size(), QImage::Format_RGB32);
    surface_.fill(Qt::white);
    ui_->scrollView->setPixmap(QPixmap::fromImage(surface_));

    // Only the memo font's name and size carry over; a fresh font has no
    // style of its own, so italic is all it gets.
    const QFont &memoFont = ui_->textMemo->font();
    QFont font;
    font.setFamily(memoFont.family());
    font.setPixelSize(PixelsFromPoints(PointsFromPixels(PixelHeight(memoFont))));
    font.setItalic(true);
    // Glyphs in the two plain colours, as the old canvas drew them.
    font.setStyleStrategy(QFont::NoAntialias);
    surfaceFont_ = font;

    scrollTimer_->setInterval(kScrollInterval);
    scrollTimer_->start();
}

void AboutBox::ScrollTicked()
{
    const QStringList lines = MemoLines();
    {
        // The whole frame is composed off screen, so none is seen half drawn.
        QPainter canvas(&surface_);
        canvas.setBackgroundMode(Qt::OpaqueMode);
        const QRect whole(0, 0, surface_.width(), surface_.height());
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(QPoint(0, 0), ui_->backgroundImage->pixmap().toImage(), whole);
        canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        canvas.setBackgroundMode(Qt::TransparentMode);
        canvas.setBrush(Qt::NoBrush);

        canvas.setFont(surfaceFont_);
        const int pitch = std::abs(PixelHeight(surfaceFont_)) + kLineGap;
        // Positions name the top of the text; the painter wants its baseline.
        const int ascent = canvas.fontMetrics().ascent();
        for (int i = 0; i < lines.size(); ++i) {
            const int top = pitch * i + scrollOffset_;
            canvas.setPen(QColor(kShadowColour, kShadowColour, kShadowColour));
            canvas.drawText(QPoint(kTextLeft + kShadowShift, top + kShadowShift + ascent), lines[i]);
            canvas.setPen(Qt::black);
            canvas.drawText(QPoint(kTextLeft, top + ascent), lines[i]);
        }

        --scrollOffset_;
        if (scrollOffset_ < -(static_cast<int>(lines.size()) * pitch))
            scrollOffset_ = 0;
    }
    ui_->scrollView->setPixmap(QPixmap::fromImage(surface_));
}

void AboutBox::OkClicked()
{
    close();
}

void AboutBox::FormClose()
{
    StorePlacement(*this, kPlacementKey);
}
