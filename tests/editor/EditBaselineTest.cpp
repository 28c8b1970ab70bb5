// The edits model without any window: what counts as an edit against the
// file as last read or written, which slots it marks, whether a write would
// change bytes, and the store of the shown slot's entries.
#include "editor/EditBaseline.h"
#include "SaveFixture.h"
#include "platform/ConversionError.h"
#include "save/SaveImage.h"

#include <QTest>

using Entry = EditBaseline::Entry;

namespace {

// The character table's entries for slot 0 of image, as the boxes show them.
QList<Entry> ShownCharacters(const QByteArray &image, int slot = 0)
{
    QList<Entry> entries;
    for (int field = 0; field < 3; ++field)
        entries.append(Entry::Typed(QString::number(uchar(image.at(CharacterBase(slot) + field)))));
    return entries;
}

// The mecha table's entries for the slot: the type list on its byte, the
// durability word and the mobility byte.
QList<Entry> ShownMecha(const QByteArray &image, int slot)
{
    const int base = MechaBase(slot);
    const int durability = uchar(image.at(base + 20)) | uchar(image.at(base + 21)) << 8;
    return {Entry::Picked(uchar(image.at(base))), Entry::Typed(QString::number(durability)),
            Entry::Typed(QString::number(uchar(image.at(base + 22))))};
}

QList<int> MarkedSlots(const QList<bool> &flags)
{
    QList<int> numbers;
    for (int slot = 0; slot < flags.size(); ++slot) {
        if (flags[slot])
            numbers.append(slot);
    }
    return numbers;
}

} // namespace

class TestEditBaseline : public QObject {
    Q_OBJECT
private slots:
    void nothingCountsBeforeALoad()
    {
        EditBaseline edits(SaveLayout::CharacterTable());
        QVERIFY(!edits.Taken());
        const QList<Entry> typed{Entry::Typed("abc"), Entry::Typed("1"), Entry::Typed("2")};
        QVERIFY(!edits.WriteWouldChange(ValidImage(), typed));
        QVERIFY(!edits.FieldChanged(SaveLayout::CharacterTable().fields[0], typed[0], ValidImage()));
        QVERIFY(MarkedSlots(edits.ChangedSlots(ValidImage(), typed)).isEmpty());

        // A failed load forgets what an earlier one read.
        edits.Take(ValidImage());
        QVERIFY(edits.WriteWouldChange(ValidImage(), typed));
        edits.Forget();
        QVERIFY(!edits.Taken());
        QVERIFY(edits.Bytes().isEmpty());
        QVERIFY(!edits.WriteWouldChange(ValidImage(), typed));
    }

    // What a box of the shown slot holds against the file's byte (Exp of
    // slot 0) or word (durability of mecha slot 4).
    void aBoxDiffersByTheValueAStoreWouldWrite_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changed");
        const QByteArray image = ValidImage();
        const QString exp = QString::number(uchar(image.at(CharacterBase(0) + 1)));
        QTest::newRow("the file's value") << false << exp << false;
        QTest::newRow("the same value, other text") << false << (" +" + exp + " ") << false;
        QTest::newRow("as hex") << false << QString("$%1").arg(exp.toInt(), 0, 16) << false;
        QTest::newRow("another value") << false << QString::number(exp.toInt() + 1) << true;
        QTest::newRow("no integer") << false << "abc" << true;
        QTest::newRow("empty") << false << "" << true;
        QTest::newRow("too large for a byte") << false << "256" << true;
        QTest::newRow("negative") << false << "-1" << true;
        QTest::newRow("the word's value") << true << ShownMecha(image, 4)[1].text << false;
        QTest::newRow("too large for a word") << true << "65536" << true;
    }
    void aBoxDiffersByTheValueAStoreWouldWrite()
    {
        QFETCH(bool, mecha);
        QFETCH(QString, text);
        QFETCH(bool, changed);
        const SaveLayout::SlotTable &table =
            mecha ? SaveLayout::MechaTable() : SaveLayout::CharacterTable();
        const int slot = mecha ? 4 : 0;
        const int field = 1;
        const QByteArray image = ValidImage();
        EditBaseline edits(table);
        edits.Take(image);
        edits.SetShownSlot(slot);
        QList<Entry> entries = mecha ? ShownMecha(image, slot) : ShownCharacters(image, slot);
        QVERIFY(!edits.WriteWouldChange(image, entries));
        entries[field] = Entry::Typed(text);

        QCOMPARE(edits.FieldChanged(table.fields[field], entries[field], image), changed);
        QCOMPARE(edits.WriteWouldChange(image, entries), changed);
        QCOMPARE(MarkedSlots(edits.ChangedSlots(image, entries)),
                 changed ? QList<int>{slot} : QList<int>{});
    }

    // The type list with nothing picked keeps the file's byte: it differs
    // only where the image does (an earlier version taken in, say).
    void anUnpickedTypeFollowsTheImage()
    {
        const QByteArray file = ValidImage();
        EditBaseline edits(SaveLayout::MechaTable());
        edits.Take(file);
        edits.SetShownSlot(3);
        QList<Entry> entries = ShownMecha(file, 3);
        entries[0] = Entry::Picked(-1);
        const SaveLayout::Field &type = SaveLayout::MechaTable().fields[0];
        QVERIFY(!edits.FieldChanged(type, entries[0], file));
        QVERIFY(!edits.WriteWouldChange(file, entries));

        QByteArray earlier = file;
        PutByte(earlier, MechaBase(3), 200);
        QVERIFY(edits.FieldChanged(type, entries[0], earlier));
        QVERIFY(edits.WriteWouldChange(earlier, entries));
        QCOMPARE(MarkedSlots(edits.ChangedSlots(earlier, entries)), QList<int>{3});

        // Picked, the list's entry counts, whatever the image holds there.
        entries[0] = Entry::Picked(uchar(file.at(MechaBase(3))));
        QVERIFY(!edits.FieldChanged(type, entries[0], earlier));
    }

    // Slots not shown count by the image; bytes outside every field and a
    // change of the file's length count for the write alone.
    void theImageOutsideTheShownSlot_data()
    {
        QTest::addColumn<int>("position"); // a byte changed in the image; -1: none
        QTest::addColumn<int>("size");     // the image's size
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<bool>("writeChanges");
        QTest::newRow("the same image") << -1 << kFixtureSize << QList<int>{} << false;
        QTest::newRow("a field of slot 9")
            << CharacterBase(9) + 2 << kFixtureSize << QList<int>{9} << true;
        QTest::newRow("a field of the last slot")
            << CharacterBase(31) << kFixtureSize << QList<int>{31} << true;
        QTest::newRow("a byte between records")
            << CharacterBase(5) + 3 << kFixtureSize << QList<int>{} << true;
        QTest::newRow("the first byte") << 0 << kFixtureSize << QList<int>{} << true;
        QTest::newRow("the last byte") << kFixtureSize - 1 << kFixtureSize << QList<int>{} << true;
        QTest::newRow("shorter") << -1 << kFixtureSize - 1 << QList<int>{} << true;
        QTest::newRow("longer") << -1 << kFixtureSize + 1 << QList<int>{} << true;
    }
    void theImageOutsideTheShownSlot()
    {
        QFETCH(int, position);
        QFETCH(int, size);
        QFETCH(QList<int>, marked);
        QFETCH(bool, writeChanges);
        const QByteArray file = ValidImage();
        QByteArray image = file;
        image.resize(size, '\0');
        if (position >= 0)
            image[position] = char(image.at(position) ^ 0x01);
        EditBaseline edits(SaveLayout::CharacterTable());
        edits.Take(file);
        const QList<Entry> entries = ShownCharacters(file);
        QCOMPARE(MarkedSlots(edits.ChangedSlots(image, entries)), marked);
        QCOMPARE(edits.WriteWouldChange(image, entries), writeChanges);
    }

    // The shown slot's own bytes in the image are the boxes' to decide.
    void theShownSlotCountsByItsEntries()
    {
        const QByteArray file = ValidImage();
        QByteArray image = file;
        PutByte(image, CharacterBase(6) + 1, 77);
        EditBaseline edits(SaveLayout::CharacterTable());
        edits.Take(file);
        edits.SetShownSlot(6);
        QCOMPARE(edits.ShownSlot(), 6);
        const QList<Entry> entries = ShownCharacters(file, 6);
        QVERIFY(!edits.WriteWouldChange(image, entries));
        QVERIFY(MarkedSlots(edits.ChangedSlots(image, entries)).isEmpty());
        QVERIFY(edits.WriteWouldChange(image, ShownCharacters(image, 6)));
    }

    // A store past the end of a short file adds bytes; zeros added so are no
    // edit of the user's, anything else is.
    void aShortFileGrownByAStore()
    {
        const int size = MechaBase(31) + 21; // the last durability's high byte missing
        const QByteArray file = ValidImage(size);
        EditBaseline edits(SaveLayout::MechaTable());
        edits.Take(file);
        const QList<Entry> entries = ShownMecha(ValidImage(), 0);
        const SaveLayout::Field &durability = SaveLayout::MechaTable().fields[1];
        // The file's bytes read as 0 past the end, so a value there is never
        // held wholly inside: storing it changes the image.
        QVERIFY(edits.StoreChanges(file, 31, durability, uchar(file.at(MechaBase(31) + 20))));
        QVERIFY(!edits.StoreChanges(file, 30, durability,
                                    uchar(file.at(MechaBase(30) + 20))
                                        | uchar(file.at(MechaBase(30) + 21)) << 8));

        QByteArray grown = file;
        grown.resize(MechaBase(31) + 23, '\0');
        QVERIFY(!edits.WriteWouldChange(grown, entries));
        grown[MechaBase(31) + 22] = char(5);
        QVERIFY(edits.WriteWouldChange(grown, entries));
        QCOMPARE(MarkedSlots(edits.ChangedSlots(grown, entries)), QList<int>{31});
        // Longer than any field reaches: more than a store could have added.
        QByteArray longer = file;
        longer.resize(MechaBase(31) + 24, '\0');
        QVERIFY(edits.WriteWouldChange(longer, entries));
    }

    void storeWritesOnlyWhatChanges()
    {
        const QByteArray file = ValidImage(MechaBase(31) + 21);
        SaveImage image;
        image.SetBytes(file);
        EditBaseline edits(SaveLayout::MechaTable());
        edits.Take(file);

        // Unchanged values of a slot the file holds wholly: no byte moves.
        QCOMPARE(edits.Store(image, 2, ShownMecha(file, 2)), std::nullopt);
        QCOMPARE(image.Bytes(), file);

        // Nothing picked keeps the type byte; the boxes are stored.
        QCOMPARE(edits.Store(image, 2, {Entry::Picked(-1), Entry::Typed("999"), Entry::Typed(" 7")}),
                 std::nullopt);
        QByteArray expected = file;
        PutWord(expected, MechaBase(2) + 20, 999);
        PutByte(expected, MechaBase(2) + 22, 7);
        QCOMPARE(image.Bytes(), expected);
        QCOMPARE(image.Offset(), MechaBase(2));

        // The short file's last slot grows the image by the fields stored.
        QCOMPARE(edits.Store(image, 31, {Entry::Picked(1), Entry::Typed("0"), Entry::Typed("0")}),
                 std::nullopt);
        QCOMPARE(image.GetSize(), MechaBase(31) + 23);
        QCOMPARE(image.ReadByte(0), quint8(1));

        // A slot outside the table stores nothing.
        const QByteArray before = image.Bytes();
        QCOMPARE(edits.Store(image, 32, {Entry::Picked(3), Entry::Typed("1"), Entry::Typed("1")}),
                 std::nullopt);
        QCOMPARE(image.Bytes(), before);
    }

    // A value too large for its field stops the store at that field; a text
    // that is no integer raises the conversion report. The fields before it
    // are stored either way, those after it are not.
    void storeStopsAtTheFirstFieldItCannotTake_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("raises");
        QTest::newRow("too large") << "256" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("no integer") << "abc" << true;
    }
    void storeStopsAtTheFirstFieldItCannotTake()
    {
        QFETCH(QString, text);
        QFETCH(bool, raises);
        const QByteArray file = ValidImage();
        SaveImage image;
        image.SetBytes(file);
        EditBaseline edits(SaveLayout::CharacterTable());
        edits.Take(file);
        const QList<Entry> entries{Entry::Typed("11"), Entry::Typed(text), Entry::Typed("13")};
        std::optional<int> refused;
        bool raised = false;
        try {
            refused = edits.Store(image, 5, entries);
        } catch (const ConversionError &e) {
            raised = true;
            QCOMPARE(e.Message(), QStringLiteral("'%1' は整数ではありません").arg(text));
        }
        QCOMPARE(raised, raises);
        QCOMPARE(refused, raises ? std::nullopt : std::optional<int>(1));
        QByteArray expected = file;
        PutByte(expected, CharacterBase(5), 11);
        QCOMPARE(image.Bytes(), expected);
    }
};

QTEST_GUILESS_MAIN(TestEditBaseline)
#include "EditBaselineTest.moc"
