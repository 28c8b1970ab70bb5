// The pictures decoded by hand are the pictures Qt's image reader gives.
#include "widgets/PictureDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

// A file that cannot be opened gives an empty array, so the tests check isEmpty() before they
// compare anything.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reference side of each comparison. The buffer is left unopened because QImageReader opens a
// closed device itself; a failed read gives a null image.
QImage ReadByQt(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    return reader.read();
}

// Varied pixels, so that the writer picks every kind of row filter.
QImage Varied(QImage::Format format)
{
    // The alpha varies for Format_ARGB32 only. Pixel (2, 3) gets red 2*37+3*11 = 107, green 2*2+3
    // = 7, blue 3*53 = 159 and alpha 2*7+3*3 = 23, or 255 in the other format.
    QImage image(61, 37, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + y * 11) & 0xFF, (x * x + y) & 0xFF, (y * 53) & 0xFF,
                                 format == QImage::Format_ARGB32 ? (x * 7 + y * 3) & 0xFF : 255));
    }
    return image;
}

// Encodes in memory; a failed write gives an empty array instead of a partly written picture.
QByteArray WrittenByQt(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? buffer.data() : QByteArray();
}

} // namespace

class TestPictureDecoder : public QObject {
    Q_OBJECT
private slots:
    void pngReadsAsQtReadsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        QTest::newRow("the group box frame") << FileBytes(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
        QTest::newRow("RGBA") << WrittenByQt(Varied(QImage::Format_ARGB32));
        QTest::newRow("RGB") << WrittenByQt(Varied(QImage::Format_RGB32));
    }
    void pngReadsAsQtReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QImage mine = PictureDecoder::Png(bytes);
        const QImage qt = ReadByQt(bytes, "png");
        QVERIFY(!mine.isNull());
        // Format and size are compared on their own so that a failure names the values that
        // differ. The resolution needs its own line because QImage's == does not look at it.
        QCOMPARE(mine.format(), qt.format());
        QCOMPARE(mine.size(), qt.size());
        QCOMPARE(mine.dotsPerMeterX(), qt.dotsPerMeterX());
        QVERIFY(mine == qt);
    }

    void iconReadsAsQtReadsIt()
    {
        // QFINDTESTDATA gives an empty path when it finds no icon, which FileBytes turns into an
        // empty array for the next line to catch.
        const QByteArray bytes = FileBytes(QFINDTESTDATA("../../resources/mainicon.ico"));
        QVERIFY(!bytes.isEmpty());
        const QList<QImage> mine = PictureDecoder::Icon(bytes);
        QCOMPARE(mine.size(), 1);
        const QImage qt = ReadByQt(bytes, "ico");
        QVERIFY(!qt.isNull());
        // Compared premultiplied: a masked pixel's colour is nobody's to see.
        QCOMPARE(mine.first().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 qt.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // What it does not decode comes back null, never half a picture.
    void whatItCannotDecodeIsNull_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = WrittenByQt(Varied(QImage::Format_ARGB32));
        QTest::newRow("nothing") << QByteArray();
        // The first half still has a correct signature and header, so only the missing data can
        // give it away.
        QTest::newRow("cut short") << good.left(good.size() / 2);
        // "IDAT" is 4 bytes long, so +20 lands 16 bytes into the compressed data. Eight bytes
        // replace eight, which keeps the chunk's length right, and the change is made on a copy.
        QTest::newRow("a damaged stream")
            << QByteArray(good).replace(good.indexOf("IDAT") + 20, 8, "XXXXXXXX");
        QTest::newRow("no PNG") << QByteArray("GIF89a and then some");
        // This picture and the palette one are intact PNG files; it is their colour type that must
        // be turned down.
        QImage gray(8, 8, QImage::Format_Grayscale8);
        gray.fill(7);
        QTest::newRow("gray") << WrittenByQt(gray);
        QImage indexed(8, 8, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
        indexed.fill(1);
        QTest::newRow("a palette") << WrittenByQt(indexed);
    }
    void whatItCannotDecodeIsNull()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(PictureDecoder::Png(bytes).isNull());
        // None of these bytes is an icon either, so the icon reader must give an empty list for
        // the same rows.
        QVERIFY(PictureDecoder::Icon(bytes).isEmpty());
    }
};

QTEST_MAIN(TestPictureDecoder)
#include "PictureDecoderTest.moc"
