// Two images compared field by field: the shown fields that differ, slot by
// slot, and the count of every other byte that differs.
#include "save/SaveDifferences.h"

#include "FixtureImage.h"

#include <QTest>

using namespace SaveLayout;

namespace {

int At(const SlotTable &table, int slot, int field)
{
    return *table.RecordBase(slot) + table.fields[field].position;
}

} // namespace

class TestSaveComparison : public QObject {
    Q_OBJECT
private slots:
    void sameImagesDifferInNothing()
    {
        const SaveDifferences differences = CompareSaves(FillerImage(), FillerImage());
        QVERIFY(differences.Empty());
    }

    void aChangedFieldIsNamedWithItsSlotAndBothValues()
    {
        QByteArray after = FillerImage();
        const int level = At(CharacterTable(), 5, 0);
        after[level] = char(42);
        const int durability = At(MechaTable(), 31, 1);
        after[durability] = char(0xE7);
        after[durability + 1] = char(0x03);

        const SaveDifferences differences = CompareSaves(FillerImage(), after);
        QCOMPARE(differences.otherBytes, 0);
        QCOMPARE(differences.fields.size(), 2);
        const FieldDifference &first = differences.fields[0];
        QCOMPARE(first.table, &CharacterTable());
        QCOMPARE(first.slot, 5);
        QCOMPARE(first.field, &CharacterTable().fields[0]);
        QCOMPARE(first.before, std::optional<int>(uchar(FillerImage().at(level))));
        QCOMPARE(first.after, std::optional<int>(42));
        QCOMPARE(differences.fields[1].table, &MechaTable());
        QCOMPARE(differences.fields[1].after, std::optional<int>(999));
        QCOMPARE(differences.SlotsOf(CharacterTable()), QList<int>{5});
        QCOMPARE(differences.SlotsOf(MechaTable()), QList<int>{31});
    }

    void bytesOutsideTheFieldsAreCountedOnly()
    {
        QByteArray after = FillerImage();
        after[0] ^= 1;
        after[At(CharacterTable(), 0, 2) + 1] ^= 1; // the byte after 指揮力
        const SaveDifferences differences = CompareSaves(FillerImage(), after);
        QVERIFY(differences.fields.isEmpty());
        QCOMPARE(differences.otherBytes, 2);
    }

    void aFieldPastTheEndHasNoValue()
    {
        // Mecha slot 31's durability lies past the end of the shorter file,
        // and so do the bytes the longer file has beyond it.
        const int cut = At(MechaTable(), 31, 1);
        const SaveDifferences differences = CompareSaves(FillerImage(cut), FillerImage());
        QCOMPARE(ReadField(FillerImage(cut), MechaTable(), 31, MechaTable().fields[1]).WholeValue(),
                 std::nullopt);
        QCOMPARE(differences.SlotsOf(MechaTable()), QList<int>{31});
        QCOMPARE(differences.fields.size(), 2); // durability and mobility
        QCOMPARE(differences.fields[0].before, std::nullopt);
        QCOMPARE(differences.otherBytes, kFixtureSize - cut - 3);
    }
};

QTEST_GUILESS_MAIN(TestSaveComparison)
#include "SaveComparisonTest.moc"
