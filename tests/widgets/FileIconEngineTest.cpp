// The icon read from its files at the first ask: the pictures of its files,
// as they are when a picture is first asked for.
#include "widgets/FileIconEngine.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage Filled(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage Rgb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestFileIconEngine : public QObject {
    Q_OBJECT
private slots:
    // A PNG is decoded by hand; a BMP, which the hand decoder does not read,
    // goes through Qt's reader; either way the icon has the file's picture.
    void givesEachFilesPicture_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("png, decoded by hand") << QStringLiteral("png");
        QTest::newRow("bmp, read by Qt") << QStringLiteral("bmp");
    }
    void givesEachFilesPicture()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("small.") + format);
        const QString large = dir.filePath(QStringLiteral("large.") + format);
        QVERIFY(Filled(16, qRgb(255, 0, 0)).save(small, format.toLatin1()));
        QVERIFY(Filled(32, qRgb(0, 0, 255)).save(large, format.toLatin1()));
        const QIcon icon(new FileIconEngine({large, small}));
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(32, 32)));
        QCOMPARE(Rgb(icon.pixmap(QSize(16, 16))), Filled(16, qRgb(255, 0, 0)));
        QCOMPARE(Rgb(icon.pixmap(QSize(32, 32))), Filled(32, qRgb(0, 0, 255)));
        QCOMPARE(icon.actualSize(QSize(32, 32)), QSize(32, 32));
    }

    // Nothing is read when the icon is made: a file changed before the first
    // ask gives its new picture, and one changed after it is not read again.
    void readsItsFilesAtTheFirstAskOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("icon.png"));
        QVERIFY(Filled(16, qRgb(255, 0, 0)).save(path, "png"));
        const QIcon icon(new FileIconEngine({path}));
        QVERIFY(!icon.isNull());
        QVERIFY(QFile::remove(path));
        QVERIFY(Filled(24, qRgb(0, 255, 0)).save(path, "png"));
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(24, 24)});
        QVERIFY(QFile::remove(path));
        QVERIFY(Filled(16, qRgb(0, 0, 255)).save(path, "png"));
        QCOMPARE(Rgb(icon.pixmap(QSize(24, 24))), Filled(24, qRgb(0, 255, 0)));
        // A copy given one more picture keeps what was read and leaves the
        // original as it was.
        QIcon copy = icon;
        copy.addPixmap(QPixmap::fromImage(Filled(48, qRgb(0, 0, 0))));
        QCOMPARE(copy.availableSizes(), (QList<QSize>{QSize(24, 24), QSize(48, 48)}));
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(24, 24)});
    }

    void noFilesIsANullIcon()
    {
        QVERIFY(QIcon(new FileIconEngine({})).isNull());
        QVERIFY(!QIcon(new FileIconEngine({QStringLiteral("/nonexistent/icon.png")})).isNull());
    }
};

QTEST_MAIN(TestFileIconEngine)
#include "FileIconEngineTest.moc"
