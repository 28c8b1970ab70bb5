// The about box: its window, the scroller driven tick by tick, one composed
// frame read pixel by pixel, the pictures, and its placement.
#include "about/AboutBox.h"
#include "ModalPoller.h"
#include "PlacementStore.h"
#include "TestSupport.h"
#include "platform/Registry.h"
#include "ui_AboutBox.h"
#include "widgets/CreatedForm.h"
#include "widgets/FontSubstitutions.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Checks the about box from outside, through its accessors, its child widgets and the placement it
// leaves under this registry key. Most tests get their box from OpenBox, which stops the scroll
// timer, so the offset moves only when a test calls ScrollTicked and each frame can be foretold. A
// tick draws at the current offset and only then moves it, which is why tests that look at a frame
// tick once more after TickTo. Placements outlive a box, so init clears them before each test, and
// a test that needs one writes it before opening the box.
const QString kAboutKey = QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\Aboutman");

// Opens the box as the editor windows do, up to the modal show.
std::unique_ptr<AboutBox> OpenBox()
{
    auto box = std::make_unique<CreatedForm<AboutBox>>();
    box->ScrollTimer()->stop(); // ticks come from the test alone
    return box;
}

// The file is a palette image, so it is converted to RGB32: QImage equality also compares formats,
// and the scroller's surface is compared with this directly.
QImage Background()
{
    return QImage(QStringLiteral(":/aboutback.bmp")).convertToFormat(QImage::Format_RGB32);
}

// Ticks until the next tick would draw at `offset` (offsets run 0, -1, ...).
void TickTo(AboutBox &box, int offset)
{
    // The offset has to be one that a pass reaches, 0 to -418 with the memo's own text and font,
    // as nothing else ends the loop. A target above the current offset is reached by running
    // through the wrap, and a target already met costs no tick.
    while (box.ScrollOffset() != offset)
        box.ScrollTicked();
}

// The colours of the rising text and of its shadow. QImage::pixel gives full alpha for RGB32, as
// qRgb does, so the values compare directly.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(128, 128, 128);

// Reads a little-endian 16-bit number: the bytes 18 01 (hex) give 0x0118 = 280. The quint8 casts
// keep a byte of 0x80 or more from being sign-extended over the other half. The caller makes sure
// that at + 1 lies inside the array.
quint16 Word(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes[at])) | quint16(quint8(bytes[at + 1])) << 8;
}

// Joins two words, the low one first. The high word is widened before the shift, so that its top
// bit cannot land in the sign bit of an int.
quint32 DWord(const QByteArray &bytes, int at)
{
    return quint32(Word(bytes, at)) | quint32(Word(bytes, at + 2)) << 16;
}

} // namespace

// QtTest runs the private slots in the order declared here, apart from the special ones:
// initTestCase runs once at the start, init before each test function and each data row, and a
// slot ending in _data supplies the rows for the test it is named after.
class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void windowDefinition();
    void memberPlaces_data();
    void memberPlaces();
    void memoLines();
    void setUpStartsTheTimer();

    void offsetRunsAPassAndWraps();
    void pitchFollowsSurfaceFontHeight_data();
    void pitchFollowsSurfaceFontHeight();
    void emptyMemoDrawsOnlyBackground();
    void composedFrame();
    void everyOpeningStartsAtTheTop();

    void pictures_data();
    void pictures();
    void icon();
    void desktopIcons_data();
    void desktopIcons();

    void noPlacementOpensCentredAndStoresOnClose();
    void storedPlacementIsRestored_data();
    void storedPlacementIsRestored();
    void okEndsTheModalShow();
    void screenReaderGetsTheText();
};

void TestAboutBox::initTestCase()
{
    RegisterFontSubstitutions();
    AboutBox::RegisterPictures();
}

// Closing a box stores its placement, so without this a test would open its box where an earlier
// one had left it, and the centred opening could not be tested.
void TestAboutBox::init()
{
    ForgetPlacements();
}

void TestAboutBox::windowDefinition()
{
    // Set up before the box is made, so that the check at the end covers messages from its
    // construction too.
    ScopedMessageHook hook;
    auto box = OpenBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(box->size(), QSize(344, 302));
    // Shown, the dialog frame keeps the size it opened at.
    box->show();
    QCOMPARE(box->minimumSize(), QSize(344, 302));
    QCOMPARE(box->maximumSize(), QSize(344, 302));
    box->hide();
    QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(box->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(box->font().pixelSize(), 12);

    const Ui::AboutBox *ui = box->Definition();
    QCOMPARE(ui->headingLabel->text(), QStringLiteral("Ａｂｏｕｔ 情報"));
    QCOMPARE(ui->headingLabel->font().pixelSize(), 15);
    QVERIFY(ui->headingLabel->font().bold() && ui->headingLabel->font().italic());
    QCOMPARE(ui->textMemo->font().family(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(ui->textMemo->font().pixelSize(), 15);
    QVERIFY(ui->textMemo->font().italic());
    QCOMPARE(ui->okButton->text(), QStringLiteral("OK"));
    QVERIFY(!ui->okButton->autoDefault());

    // The box is hidden again by now, so isVisible would be false for all its children.
    // isVisibleTo tells whether a child would show if the box did: the memo and the background
    // only hold content, and scrollView alone presents it.
    QVERIFY(!ui->backgroundImage->isVisibleTo(box.get()));
    QVERIFY(!ui->textMemo->isVisibleTo(box.get()));
    QVERIFY(ui->scrollView->isVisibleTo(box.get()));
    QCOMPARE(ui->backgroundImage->pixmap().size(), QSize(300, 200));
    QCOMPARE(ui->logoImage->pixmap().size(), QSize(32, 32));
    QVERIFY(MessageHook::Shown().isEmpty());
}

// Places count from the parent's corner, not the window's. The scroll view and the background
// image share one rectangle in the same parent; with the panel at (12, 4) that rectangle starts at
// (20, 56) in the window.
void TestAboutBox::memberPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::newRow("framePanel") << "framePanel"
                                << "frmAboutMan" << QRect(12, 4, 317, 257);
    QTest::newRow("okButton") << "okButton"
                              << "frmAboutMan" << QRect(120, 268, 101, 25);
    QTest::newRow("backgroundImage") << "backgroundImage"
                                     << "framePanel" << QRect(8, 52, 300, 200);
    QTest::newRow("logoImage") << "logoImage"
                               << "framePanel" << QRect(12, 12, 32, 32);
    QTest::newRow("textMemo") << "textMemo"
                              << "frmAboutMan" << QRect(20, 224, 301, 29);
    QTest::newRow("scrollView") << "scrollView"
                                << "framePanel" << QRect(8, 52, 300, 200);
}

void TestAboutBox::memberPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    auto box = OpenBox();
    auto *member = box->findChild<QWidget *>(name);
    // QVERIFY leaves the test on failure, so a renamed widget fails here instead of being
    // dereferenced below.
    QVERIFY(member);
    QCOMPARE(member->parentWidget()->objectName(), parent);
    QCOMPARE(member->geometry(), place);
}

void TestAboutBox::memoLines()
{
    auto box = OpenBox();
    const QStringList lines = box->MemoLines();
    // This has to come first: it makes the indices up to 21 below valid. The count also fixes the
    // length of a scroll pass, 22 lines of 19 pixels, so a changed text means changed numbers in
    // the scrolling tests.
    QCOMPARE(lines.size(), 22);
    for (int i : {0, 5, 10, 13, 15, 17, 20, 21})
        QVERIFY2(lines[i].isEmpty(), qPrintable(QString::number(i)));
    QCOMPARE(lines[11], QStringLiteral("              KORVANE"));
    QCOMPARE(lines[12], QStringLiteral("           ～since 2047～"));
    QCOMPARE(lines[14], QStringLiteral("           改造プログラム"));
    QCOMPARE(lines[16], QStringLiteral("            Version 1.00"));
    // Together the two conditions pin the indent to exactly two spaces, and the next check does
    // the same for nine. The indent is part of the text, as it places the line on the scroller.
    QVERIFY(lines[18].startsWith(QStringLiteral("  ")) && lines[18][2] != u' ');
    QVERIFY(lines[19].startsWith(QString(9, u' ')) && lines[19][9] != u' ');
    // The rights notice names the program's licence and Qt's, which ships beside it.
    QVERIFY(lines[18].contains(u"MIT License"));
    QVERIFY(lines[18].contains(u"Qt") && lines[19].contains(u"beside"));

    // Each line stays a single line at the memo's width.
    const QPlainTextEdit *memo = box->Definition()->textMemo;
    // The text gets the memo's width less the frame and the document margin, each taken off on
    // both sides.
    const int room =
        memo->width() - 2 * memo->frameWidth() - 2 * int(memo->document()->documentMargin());
    const QFontMetrics metrics(memo->font());
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) < room, qPrintable(line));
}

void TestAboutBox::setUpStartsTheTimer()
{
    // Built directly, since OpenBox would stop the timer this test looks for. The timer can fire
    // only from an event loop, and none runs here, so the offset is still 0.
    CreatedForm<AboutBox> box;
    QCOMPARE(box.ScrollOffset(), 0);
    QVERIFY(box.ScrollTimer()->isActive());
    QCOMPARE(box.ScrollTimer()->interval(), 100);
    const QFont &font = box.SurfaceFont();
    QCOMPARE(font.family(), QStringLiteral("ＭＳ ゴシック"));
    // At 96 dots an inch 15 px is 11.25 pt; a whole 11 pt is 14.67 px, which rounds back up to 15.
    QCOMPARE(font.pixelSize(), 15); // 15 px -> 11 pt -> 15 px
    QVERIFY(font.italic());
    QVERIFY(!font.bold());
    QCOMPARE(box.Surface().size(), QSize(300, 200));
}

void TestAboutBox::offsetRunsAPassAndWraps()
{
    auto box = OpenBox();
    // A pass is 22 lines * (15 + 4) pixels = 418. At offset -418 the last line ends at y = 22 * 19
    // - 418 = 0, so the whole text has left through the top.
    for (int tick = 1; tick <= 418; ++tick) {
        box->ScrollTicked();
        QCOMPARE(box->ScrollOffset(), -tick);
    }
    box->ScrollTicked(); // draws at -418
    QCOMPARE(box->ScrollOffset(), 0);
    box->ScrollTicked();
    QCOMPARE(box->ScrollOffset(), -1);
}

void TestAboutBox::pitchFollowsSurfaceFontHeight_data()
{
    QTest::addColumn<int>("pixels");
    QTest::newRow("12 px") << 12;
    QTest::newRow("15 px") << 15;
    QTest::newRow("24 px") << 24;
}

// Shows that the line pitch is the font's pixel height plus 4 and is not fixed at 19. For the
// three sizes a pass reaches down to 22 * 16 = 352, 22 * 19 = 418 and 22 * 28 = 616.
void TestAboutBox::pitchFollowsSurfaceFontHeight()
{
    QFETCH(int, pixels);
    auto box = OpenBox();
    QFont font = box->SurfaceFont();
    font.setPixelSize(pixels);
    box->SetSurfaceFont(font);

    const int threshold = 22 * (pixels + 4);
    int ticks = 0;
    int lowest = 0;
    // The offset starts at the very value that ends the loop, so the test comes after the first
    // tick. The bound of 10000 ends the loop should the offset never return to 0.
    do {
        // Sampled before the tick, because the lowest offset is replaced by 0 in the same tick
        // that draws at it.
        lowest = std::min(lowest, box->ScrollOffset());
        box->ScrollTicked();
        ++ticks;
    } while (box->ScrollOffset() != 0 && ticks < 10000);
    QCOMPARE(lowest, -threshold);
    // The offsets 0 to -threshold are each drawn once, which makes one tick more than the
    // threshold: 419 at 15 px.
    QCOMPARE(ticks, threshold + 1);
}

void TestAboutBox::emptyMemoDrawsOnlyBackground()
{
    auto box = OpenBox();
    box->Definition()->textMemo->clear();
    // A cleared QPlainTextEdit still holds one empty block. It must not count as a line: one line
    // would make a pass 19 pixels long, and the offset would leave 0 on the first tick.
    QVERIFY(box->MemoLines().isEmpty());
    for (int tick = 0; tick < 3; ++tick) {
        box->ScrollTicked();
        QCOMPARE(box->ScrollOffset(), 0);
    }
    QCOMPARE(box->Surface(), Background());
}

// Tells text, shadow and background apart by colour alone, then checks each pixel by its kind.
// This also demands text without smoothed edges, since a blended pixel is neither black nor grey
// and would not equal the background.
void TestAboutBox::composedFrame()
{
    const QImage back = Background();
    // The sorting by colour below rests on this: a background pixel of pure black or grey would be
    // taken for text or shadow.
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            QVERIFY(back.pixel(x, y) != kBlack && back.pixel(x, y) != kGrey);

    auto box = OpenBox();
    // Line 11 ("KORVANE") at y = 19 * 11 - 109 = 100, line 12 at 119, ...
    TickTo(*box, -109);
    // TickTo stops before the frame at -109 is drawn; this tick draws it and leaves the offset at
    // -110.
    box->ScrollTicked();
    const QImage frame = box->Surface();
    QCOMPARE(frame.size(), back.size());
    QCOMPARE(box->Definition()->scrollView->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
             frame);

    const QStringList lines = box->MemoLines();
    auto inTextBand = [&](int y) {
        for (int i = 0; i < lines.size(); ++i)
            if (!lines[i].isEmpty() && y >= 19 * i - 109 && y < 19 * (i + 1) - 109)
                return true;
        return false;
    };
    int black = 0;
    int grey = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (pixel == kBlack) {
                ++black;
                QVERIFY(x >= 20);
                QVERIFY2(inTextBand(y), qPrintable(QString::number(y)));
                // The shadow lies 3 pixels right of and below the text. Where it meets another
                // stroke the text is on top, so black is accepted there as well as grey. Near the
                // right and bottom edges the shadow would fall outside the surface and is not
                // looked for.
                if (x + 3 < frame.width() && y + 3 < frame.height()) {
                    const QRgb below = frame.pixel(x + 3, y + 3);
                    QVERIFY(below == kBlack || below == kGrey);
                }
            } else if (pixel == kGrey) {
                ++grey;
                // Text starts at x = 20, so its shadow starts at 23. Checking this first also
                // keeps the coordinates of the next line inside the image.
                QVERIFY(x >= 23 && y >= 3);
                QCOMPARE(frame.pixel(x - 3, y - 3), kBlack);
            } else {
                QCOMPARE(pixel, back.pixel(x, y));
            }
        }
    }
    // A frame without any text would pass all the checks in the loop; the two counts rule that
    // out.
    QVERIFY(black > 100);
    QVERIFY(grey > 100);

    // The first frame of a pass shows the bare background: line 11 starts
    // below the surface.
    TickTo(*box, 0);
    box->ScrollTicked();
    QCOMPARE(box->Surface(), back);
}

void TestAboutBox::everyOpeningStartsAtTheTop()
{
    {
        // The inner scope destroys this box in the middle of its pass, before the second is made,
        // so an offset kept outside the box would show up below.
        auto first = OpenBox();
        TickTo(*first, -150);
    }
    auto second = OpenBox();
    QCOMPARE(second->ScrollOffset(), 0);
    second->ScrollTicked();
    QCOMPARE(second->ScrollOffset(), -1);
    QCOMPARE(second->Surface(), Background());
}

void TestAboutBox::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("colours");
    QTest::newRow("background") << ":/aboutback.bmp" << QSize(300, 200) << 8 << 256;
    QTest::newRow("logo") << ":/aboutlogo.bmp" << QSize(32, 32) << 4 << 16;
}

void TestAboutBox::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, bitsPerPixel);
    QFETCH(int, colours);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are read because the decoded image no longer tells the file's depth: a 4-bit
    // bitmap is loaded as Indexed8 too.
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    // The info header follows a file header of 14 bytes. Within it the depth is at 14, the
    // compression at 16 and the number of colours at 32, hence 28, 30 and 46 here.
    QCOMPARE(int(Word(bytes, 28)), bitsPerPixel);
    QCOMPARE(DWord(bytes, 30), 0u); // BI_RGB: uncompressed
    QCOMPARE(int(DWord(bytes, 46)), colours);

    const QImage image(path);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.colorCount(), colours);
    if (colours == 256) {
        // Pale throughout, so that black and grey text both stand out.
        for (QRgb colour : image.colorTable())
            QVERIFY(qRed(colour) >= 180 && qGreen(colour) >= 180 && qBlue(colour) >= 180);
    }
}

void TestAboutBox::icon()
{
    QFile file(QStringLiteral(":/mainicon.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An icon file starts with 6 bytes that end in the image count, followed by an entry for each
    // image. In the first entry the colour count is at 2 and the depth at 6, hence 8 and 12 below.
    QCOMPARE(int(Word(bytes, 4)), 1);    // one image
    QCOMPARE(int(quint8(bytes[8])), 16); // of 16 colours
    QCOMPARE(int(Word(bytes, 12)), 4);   // 4 bits a pixel

    const QImage image = QImage(QStringLiteral(":/mainicon.ico")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    int green = 0;
    int black = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The outermost ring of pixels is red; continue keeps it out of the two counts.
            if (x == 0 || y == 0 || x == 31 || y == 31) {
                QCOMPARE(pixel, qRgb(255, 0, 0));
                continue;
            }
            QVERIFY(pixel == qRgb(0, 255, 0) || pixel == kBlack);
            (pixel == kBlack ? black : green)++;
        }
    }
    // The counts add up to 30 * 30 = 900 inner pixels, so black has to lie between 51 and 449.
    QVERIFY(black > 50 && green > black);
}

void TestAboutBox::desktopIcons_data()
{
    QTest::addColumn<int>("size");
    for (int size : {32, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestAboutBox::desktopIcons()
{
    QFETCH(int, size);
    // Read from the source tree, whose path is built in, and not from the resources, so the test
    // needs that tree at run time.
    const QString path =
        QStringLiteral(KORVANE_SOURCE_DIR "/resources/icons/hicolor/%1x%1/apps/korvane.png").arg(size);
    const QImage png = QImage(path).convertToFormat(QImage::Format_RGB32);
    // A file that is missing or cannot be decoded gives a null image of size 0 x 0 and fails here,
    // before any pixel is read.
    QCOMPARE(png.size(), QSize(size, size));
    const QImage icon = QImage(QStringLiteral(":/mainicon.ico")).convertToFormat(QImage::Format_RGB32);
    // Each icon pixel becomes a square of factor * factor pixels, with no smoothing. At size 256
    // the factor is 8, so pixel (255, 9) must equal icon pixel (31, 1). The sizes have to be
    // multiples of 32 for this.
    const int factor = size / 32;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (png.pixel(x, y) != icon.pixel(x / factor, y / factor))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
}

void TestAboutBox::noPlacementOpensCentredAndStoresOnClose()
{
    ScopedMessageHook hook;
    auto box = OpenBox();
    QCOMPARE(box->Position(), WindowPosition::ScreenCentre);
    box->show();
    // Centred on the screen, give or take the frame the platform adds.
    const QPoint off =
        box->PlacementRect().center() - QGuiApplication::primaryScreen()->geometry().center();
    QVERIFY2(off.manhattanLength() <= 8, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
    // Taken while the box is still open: the click closes it, and this is what the registry must
    // then hold.
    const QRect closedAt = box->PlacementRect();
    QTest::mouseClick(box->Definition()->okButton, Qt::LeftButton);
    QVERIFY(!box->isVisible());
    QVERIFY(MessageHook::Shown().isEmpty());

    Registry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    QVERIFY(registry.OpenKey(kAboutKey, false));
    QCOMPARE(registry.ReadInteger(QStringLiteral("Top")), closedAt.top());
    QCOMPARE(registry.ReadInteger(QStringLiteral("Left")), closedAt.left());
    QCOMPARE(registry.ReadInteger(QStringLiteral("Width")), closedAt.width());
    QCOMPARE(registry.ReadInteger(QStringLiteral("Height")), closedAt.height());
    registry.CloseKey();
    // Its own key only.
    for (const char *other : {"UNIT1", "UNIT2", "UNIT3"})
        QVERIFY(!registry.OpenKey(QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\") + QLatin1String(other),
                                  false));
}

// Width and height are judged separately. A width of 300 is less than the panel's right edge, 12 +
// 317 = 329, so the designed width is used while the height of 380 in the same row is kept. A
// height of 280 is less than the button's bottom edge, 268 + 25 = 293, so there only the width is
// kept.
void TestAboutBox::storedPlacementIsRestored_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<bool>("widthKept");  // else the designed one
    QTest::addColumn<bool>("heightKept"); // else the designed one
    QTest::newRow("larger than designed") << QSize(420, 380) << true << true;
    QTest::newRow("smaller than designed, the controls still in")
        << QSize(329 + 60, 293 + 60) << true << true;
    QTest::newRow("nothing") << QSize(0, 0) << false << false;
    QTest::newRow("10 x 10") << QSize(10, 10) << false << false;
    QTest::newRow("too narrow for the panel") << QSize(300, 380) << false << true;
    QTest::newRow("too low for the button") << QSize(420, 280) << true << false;
}

void TestAboutBox::storedPlacementIsRestored()
{
    QFETCH(QSize, stored);
    QFETCH(bool, widthKept);
    QFETCH(bool, heightKept);
    ScopedMessageHook hook;
    {
        Registry registry;
        registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
        // The values have to be in place before OpenBox, because the box already reports a
        // restored position when it has been created.
        QVERIFY(registry.OpenKey(kAboutKey, true));
        registry.WriteInteger(QStringLiteral("Top"), 40);
        registry.WriteInteger(QStringLiteral("Left"), 70);
        registry.WriteInteger(QStringLiteral("Width"), stored.width());
        registry.WriteInteger(QStringLiteral("Height"), stored.height());
        registry.CloseKey();
    }
    auto box = OpenBox();
    QCOMPARE(box->Position(), WindowPosition::Designed);
    box->show();
    // The stored size includes the window frame, while size() does not. The difference is measured
    // once the box is shown, so the expected values fit whatever frame the platform adds.
    const QSize frame = box->PlacementRect().size() - box->size();
    const QSize designed = QSize(344, 302) + frame;
    QCOMPARE(box->PlacementRect(),
             QRect(QPoint(70, 40), QSize(widthKept ? stored.width() : designed.width(),
                                         heightKept ? stored.height() : designed.height())));
    // The user still cannot resize it.
    QCOMPARE(box->minimumSize(), box->size());
    QCOMPARE(box->maximumSize(), box->size());
    QCOMPARE(box->ScrollOffset(), 0);
    box->close();
    QVERIFY(MessageHook::Shown().isEmpty());
    ForgetPlacements();
}

void TestAboutBox::okEndsTheModalShow()
{
    ScopedMessageHook hook;
    auto *box = new CreatedForm<AboutBox>;
    // Lives for the whole test and clicks OK once the modal show runs.
    ModalPoller clicker([&](QWidget *modal) {
        // The poller is started before exec, which blocks in its own event loop until the box
        // closes; the click has to come from inside that loop. Stopping first makes sure the box
        // is clicked only once.
        if (modal == box) {
            clicker.Stop();
            QTest::mouseClick(box->Definition()->okButton, Qt::LeftButton);
        }
    });
    clicker.Start();
    const int result = box->exec();
    delete box;
    // OK only closes the box, so exec reports Rejected as it would for the close button; there is
    // nothing to accept.
    QCOMPARE(result, int(QDialog::Rejected));
    Registry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    // The key exists only if closing a modal box stores its placement too, as init has cleared the
    // earlier ones.
    QVERIFY(registry.OpenKey(kAboutKey, false));
    QVERIFY(MessageHook::Shown().isEmpty());
}

// The rising text is drawn as a picture; a screen reader gets its lines.
void TestAboutBox::screenReaderGetsTheText()
{
    ScopedMessageHook hook;
    CreatedForm<AboutBox> box;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(box.Definition()->scrollView);
    QVERIFY(view != nullptr);
    // The name is made of the six lines that are not blank, without their indents, and with
    // full-width characters turned into plain ones: "～since 2047～" becomes "~since 2047~".
    QCOMPARE(view->text(QAccessible::Name),
             QStringLiteral("KORVANE\n~since 2047~\n改造プログラム\nVersion 1.00\n"
                            "MIT License; the licences of Qt\nand others ship beside it."));
    QAccessibleInterface *heading =
        QAccessible::queryAccessibleInterface(box.Definition()->headingLabel);
    QCOMPARE(heading->text(QAccessible::Name), QStringLiteral("About 情報"));
    // Only the name given to the screen reader is plain; the label on the screen keeps its
    // full-width letters.
    QCOMPARE(box.Definition()->headingLabel->text(), QStringLiteral("Ａｂｏｕｔ 情報"));
}

// Supplies a main that creates the QApplication before the test object, since widgets and pixmaps
// cannot be made without one.
QTEST_MAIN(TestAboutBox)
#include "AboutBoxTest.moc"
