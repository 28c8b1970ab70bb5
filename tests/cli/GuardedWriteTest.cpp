// What the guarded write keeps of a save before a write of fields: only the
// bytes a field can lie in, so that a large save is never held twice, and
// yet the same differences as a comparison of the two whole images.
#include "cli/GuardedWrite.h"
#include "BytePattern.h"
#include "cli/CliSession.h"
#include "save/SaveImage.h"
#include "save/SaveLayout.h"

#include <QTest>

using SaveLayout::CharacterTable;
using SaveLayout::MechaTable;

namespace {

// Flattens differences into one string, so that QCOMPARE can compare them in one go and print both
// sides when they differ. The table is told by its address: whatever is not the character table is
// written as "m". A value absent before or after becomes "-", so a character field of slot 3 that
// goes from 10 to 77 starts with "c/3/" and ends with ":10>77".
QString Described(const SaveLayout::SaveDifferences &differences)
{
    QStringList parts;
    for (const SaveLayout::FieldDifference &d : differences.fields)
        parts << QStringLiteral("%1/%2/%3:%4>%5")
                     .arg(d.table == &CharacterTable() ? QStringLiteral("c") : QStringLiteral("m"))
                     .arg(d.slot)
                     .arg(d.field->name)
                     .arg(d.before ? QString::number(*d.before) : QStringLiteral("-"))
                     .arg(d.after ? QString::number(*d.after) : QStringLiteral("-"));
    parts << QStringLiteral("other %1").arg(differences.otherBytes);
    return parts.join(u' ');
}

} // namespace

class TestGuardedWrite : public QObject {
    Q_OBJECT
private slots:
    void fieldsKeptTellWhatAWholeComparisonTells_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("value");

        // The sizes follow from the length the fields need, so the rows keep their meaning if the
        // layout changes.
        const qsizetype fields = CliSession::SaveLength();
        QTest::newRow("a save larger than its fields, one field changed") << fields + 65536 << 3 << 77;
        QTest::newRow("a save of exactly its fields") << fields << 31 << 12;
        QTest::newRow("a short file that a write grows") << fields / 2 << 31 << 5;
        QTest::newRow("an empty file") << qsizetype(0) << 0 << 1;
    }
    void fieldsKeptTellWhatAWholeComparisonTells()
    {
        QFETCH(qsizetype, size);
        QFETCH(int, slot);
        QFETCH(int, value);
        SaveImage image;
        image.SetBytes(Pattern(size, 1));
        // Built from pointer and size to force a copy of the bytes. A plain assignment would share
        // the image's buffer and leave the image attached to it.
        const QByteArray whole = QByteArray(image.Bytes().constData(), image.Bytes().size());
        const GuardedWrite::Before before = GuardedWrite::Before::FieldsOf(image.Bytes());
        QCOMPARE(before.Size(), size);
        QVERIFY(before.SameAs(image.Bytes()));

        const SaveLayout::Field &level = CharacterTable().fields.at(0);
        const SaveLayout::Field &mobility = MechaTable().fields.last();
        SaveLayout::WriteField(image, CharacterTable(), slot, level, value);
        SaveLayout::WriteField(image, MechaTable(), slot, mobility, value + 1);

        // Compared with the real equality and not with false, since the filler may already hold
        // the values written.
        QCOMPARE(before.SameAs(image.Bytes()), image.Bytes() == whole);
        QCOMPARE(Described(before.ComparedWith(image.Bytes())),
                 Described(SaveLayout::CompareSaves(whole, image.Bytes())));
    }

    void aLargeSaveIsHeldOnce()
    {
        SaveImage image;
        image.SetBytes(Pattern(CliSession::SaveLength() + (qsizetype(1) << 20), 2));
        // Remembered before anything is kept: the same address after the write proves that the
        // buffer was not copied.
        const char *data = image.Bytes().constData();
        const GuardedWrite::Before before = GuardedWrite::Before::FieldsOf(image.Bytes());
        // The image is not shared with what was kept: a write into it copies nothing.
        QVERIFY(image.Bytes().isDetached());
        SaveLayout::WriteField(image, CharacterTable(), 0, CharacterTable().fields.at(0), 99);
        QCOMPARE(image.Bytes().constData(), data);
        QVERIFY(!before.SameAs(image.Bytes()));
    }

    void aWholeKeptSaveTellsEveryByte()
    {
        const qsizetype size = CliSession::SaveLength() + 4096;
        const QByteArray old = Pattern(size, 1);
        QByteArray now = old;
        // Flipping one bit changes the byte whatever it held, so exactly one other byte must be
        // counted.
        now[size - 1] = char(now[size - 1] ^ 1); // past every field
        const GuardedWrite::Before before = GuardedWrite::Before::Whole(old);
        QVERIFY(!before.SameAs(now));
        QCOMPARE(before.ComparedWith(now).otherBytes, 1);
        QVERIFY(before.SameAs(old));
    }
};

QTEST_GUILESS_MAIN(TestGuardedWrite)
#include "GuardedWriteTest.moc"
