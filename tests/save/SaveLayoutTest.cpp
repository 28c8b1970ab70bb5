// The save layout as data: record bases, field lists, captions, type list;
// the one decoder of a field against the save image's own readers.
#include "save/SaveLayout.h"

#include "save/SaveImage.h"

#include "FixtureImage.h"

#include <QTest>

using namespace SaveLayout;

// Checks the slot tables of the save layout against expected numbers, then runs the field decoder
// over filler images cut short at chosen places. A test function with a _data partner runs once
// per row; Qt Test pairs the two by name, so they must be renamed together. The record bases and
// field positions checked first are the ones that add up to the byte each decoding row aims at.
// Each test builds the bytes and the SaveImage it needs, so no state passes from one to another.
class TestSaveLayout : public QObject {
    Q_OBJECT
private slots:
    // Character bases step by 30 bytes and mecha bases by 36, so slot 2 gives 31 + 2 * 30 = 91 and
    // 27023 + 2 * 36 = 27095. The rows spell out each sum, so a wrong step in the tables cannot
    // slip into the expectations too.
    void recordBasesOfEverySlot_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("character");
        QTest::addColumn<int>("mecha");
        // Slot, tab caption, character record base, mecha record base.
        const struct {
            const char *caption;
            int character;
            int mecha;
        } rows[] = {
            {"主人公", 31, 27023}, {"１", 61, 27059},    {"２", 91, 27095},    {"３", 121, 27131},
            {"４", 151, 27167},    {"５", 181, 27203},   {"６", 211, 27239},   {"７", 241, 27275},
            {"８", 271, 27311},    {"９", 301, 27347},   {"１０", 331, 27383}, {"１１", 361, 27419},
            {"１２", 391, 27455},  {"１３", 421, 27491}, {"１４", 451, 27527}, {"１５", 481, 27563},
            {"１６", 511, 27599},  {"１７", 541, 27635}, {"１８", 571, 27671}, {"１９", 601, 27707},
            {"２０", 631, 27743},  {"２１", 661, 27779}, {"２２", 691, 27815}, {"２３", 721, 27851},
            {"２４", 751, 27887},  {"２５", 781, 27923}, {"２６", 811, 27959}, {"２７", 841, 27995},
            {"２８", 871, 28031},  {"２９", 901, 28067}, {"３０", 931, 28103}, {"３１", 961, 28139},
        };
        // A row's place in the array is its slot number, so inserting or moving a row changes what
        // is expected of the ones after it.
        int slot = 0;
        for (const auto &row : rows) {
            QTest::addRow("slot %d", slot)
                << slot << QString::fromUtf8(row.caption) << row.character << row.mecha;
            ++slot;
        }
    }
    void recordBasesOfEverySlot()
    {
        QFETCH(int, slot);
        QFETCH(QString, caption);
        QFETCH(int, character);
        QFETCH(int, mecha);
        QCOMPARE(CharacterTable().RecordBase(slot), std::optional<qint32>(character));
        QCOMPARE(MechaTable().RecordBase(slot), std::optional<qint32>(mecha));
        // value() gives an empty string past the end of the list, so a missing caption shows up as
        // a failed comparison, not as an index out of range.
        QCOMPARE(TabCaptions().value(slot), caption);
    }

    // -1 and 32 are the nearest numbers outside 0 to 31. The two extremes matter because 30 or 36
    // times such a slot does not fit an int: the slot has to be checked before a base is worked
    // out from it.
    void noRecordBaseOutsideTheSlots_data()
    {
        QTest::addColumn<int>("slot");
        QTest::newRow("-1") << -1;
        QTest::newRow("32") << 32;
        QTest::newRow("lowest int") << std::numeric_limits<int>::min();
        QTest::newRow("highest int") << std::numeric_limits<int>::max();
    }
    void noRecordBaseOutsideTheSlots()
    {
        QFETCH(int, slot);
        QVERIFY(!CharacterTable().RecordBase(slot).has_value());
        QVERIFY(!MechaTable().RecordBase(slot).has_value());
    }

    void fieldListsInShowAndStoreOrder()
    {
        const QString range99 = QStringLiteral("値が無効です。有効値は（0～99）です。");
        const QList<Field> &character = CharacterTable().fields;
        // A failed QCOMPARE returns from the test function, so a list of another length never
        // reaches the indexing below.
        QCOMPARE(character.size(), 3);
        const struct {
            int position, width, maximum;
            const char *label;
        } characterRows[] = {{0, 1, 99, "Ｌｅｖｅｌ"}, {1, 1, 99, "Ｅｘｐ"}, {2, 1, 99, "指揮力"}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(character[i].kind, FieldKind::Box);
            QCOMPARE(character[i].position, characterRows[i].position);
            QCOMPARE(character[i].width, characterRows[i].width);
            QCOMPARE(character[i].entryMaximum, characterRows[i].maximum);
            QCOMPARE(character[i].label, QString::fromUtf8(characterRows[i].label));
            QCOMPARE(character[i].rangeMessage, range99);
            // A single byte can hold 255 while the message allows 0 to 99, so the limit of the
            // storage and the limit of an entry are separate numbers.
            QCOMPARE(character[i].WidthMaximum(), 255);
        }

        const QList<Field> &mecha = MechaTable().fields;
        QCOMPARE(mecha.size(), 3);
        QCOMPARE(mecha[0].kind, FieldKind::TypeList);
        QCOMPARE(mecha[0].position, 0);
        QCOMPARE(mecha[0].width, 1);
        // 28 is also the last index of the 29 type names, which tabCaptionsAndTypeList checks; a
        // longer type list needs both numbers changed.
        QCOMPARE(mecha[0].entryMaximum, 28);
        QCOMPARE(mecha[0].label, QStringLiteral("機体種類"));
        QCOMPARE(mecha[1].kind, FieldKind::Box);
        // Two bytes from position 20 fill 20 and 21, so the next field starts at 22 without
        // overlapping.
        QCOMPARE(mecha[1].position, 20);
        QCOMPARE(mecha[1].width, 2);
        QCOMPARE(mecha[1].WidthMaximum(), 65535);
        QCOMPARE(mecha[1].entryMaximum, 999);
        QCOMPARE(mecha[1].label, QStringLiteral("耐久力"));
        QCOMPARE(mecha[1].rangeMessage, QStringLiteral("値が無効です。有効値は（0～999）です。"));
        QCOMPARE(mecha[2].position, 22);
        QCOMPARE(mecha[2].width, 1);
        QCOMPARE(mecha[2].entryMaximum, 99);
        QCOMPARE(mecha[2].label, QStringLiteral("機動力"));
        QCOMPARE(mecha[2].rangeMessage, range99);
    }

    void highestPositionTouchedIsMobilityOfTheLastMecha()
    {
        // The end is one past the last byte. In slot 31 the last character field sits at position
        // 2 and is one byte wide, giving 964; the last mecha field ends at 28162.
        QCOMPARE(CharacterTable().EndOfLastField(), 961 + 3);
        QCOMPARE(MechaTable().EndOfLastField(), 28139 + 22 + 1);
    }

    // A file cut at, inside and just past a field: the value is what the
    // save image's own reader gives, bytes past the end reading as 0, and only
    // a field wholly inside counts as in the file.
    void aFieldReadsAsTheSaveImageDoes_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("field");
        // A cut of 0 ends the file right before the field, 1 keeps only its first byte, and 2 is
        // just enough for a word.
        QTest::addColumn<int>("cut"); // the file's size, relative to the field's first byte
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("inFile");
        // Byte i of the file holds (i * 7 + 3) & 0xFF.
        const int durability = 28139 + 20;
        // Position 28159 holds (28159 * 7 + 3) & 0xFF = 252 and the next one 3. The low byte comes
        // first, so the word is 3 * 256 + 252 = 1020. That is above the entry maximum of 999, so a
        // read must not clamp.
        const int low = (durability * 7 + 3) & 0xFF;
        const int high = ((durability + 1) * 7 + 3) & 0xFF;
        QTest::newRow("word inside") << true << 31 << 1 << 2 << (low | high << 8) << true;
        // Half a word still yields a value, here 252, so the value alone cannot tell a cut field
        // from a whole one; inFile does.
        QTest::newRow("word, high byte past the end") << true << 31 << 1 << 1 << low << false;
        QTest::newRow("word wholly past the end") << true << 31 << 1 << 0 << 0 << false;
        const int level = 961;
        QTest::newRow("byte, the file's last")
            << false << 31 << 0 << 1 << ((level * 7 + 3) & 0xFF) << true;
        QTest::newRow("byte past the end") << false << 31 << 0 << 0 << 0 << false;
        // Field 2 of slot 0 lies at 31 + 2 = 33 and holds 234. The file runs on to 38 bytes, so
        // the bytes after the field must not leak into a one-byte read.
        QTest::newRow("byte of the first slot") << false << 0 << 2 << 5 << ((33 * 7 + 3) & 0xFF) << true;
    }
    void aFieldReadsAsTheSaveImageDoes()
    {
        QFETCH(bool, mecha);
        QFETCH(int, slot);
        QFETCH(int, field);
        QFETCH(int, cut);
        QFETCH(int, value);
        QFETCH(bool, inFile);
        const SlotTable &table = mecha ? MechaTable() : CharacterTable();
        const Field &definition = table.fields[field];
        // Dereferencing needs a slot that has a base, so every row must keep to slots 0 to 31.
        const int at = *table.RecordBase(slot) + definition.position;
        const QByteArray bytes = FillerImage(at + cut);

        const FieldRead read = ReadField(bytes, table, slot, definition);
        QCOMPARE(read.value, value);
        QCOMPARE(read.inFile, inFile);
        // WholeValue gives nothing for a field that is cut, even where value carries the byte that
        // was left.
        QCOMPARE(read.WholeValue(), inFile ? std::optional<int>(value) : std::nullopt);

        SaveImage image;
        image.SetBytes(bytes);
        // Reading through the image moves its offset to the record base, which the next line
        // checks. The direct reads below take positions relative to that offset, so they must come
        // after this call.
        const FieldRead inImage = ReadField(image, table, slot, definition);
        QCOMPARE(image.Offset(), *table.RecordBase(slot));
        QCOMPARE(inImage.value, value);
        QCOMPARE(inImage.inFile, inFile);
        const int imageReads = definition.width == 2 ? image.ReadWord(definition.position)
                                                     : image.ReadByte(definition.position);
        QCOMPARE(read.value, imageReads);
    }

    void aSlotOutsideTheTableReadsZeroAndNothingInTheFile()
    {
        // At 30000 bytes the file reaches past where slots -1 and 32 would fall, about 27007 and
        // 28195 for this field. A stray read would therefore give 0x5A5A, and a 0 can only come
        // from refusing the slot.
        const QByteArray bytes(30000, char(0x5A));
        SaveImage image;
        image.SetBytes(bytes);
        image.SetOffset(7);
        for (const int slot : {-1, 32}) {
            const FieldRead read = ReadField(bytes, MechaTable(), slot, MechaTable().fields[1]);
            QCOMPARE(read.value, 0);
            QVERIFY(!read.inFile);
            QCOMPARE(ReadField(image, MechaTable(), slot, MechaTable().fields[1]).value, 0);
            // The offset set beforehand must survive: a refused slot leaves the image as it was.
            QCOMPARE(image.Offset(), 7);
        }
    }

    void tabCaptionsAndTypeList()
    {
        QCOMPARE(TabCaptions().size(), kSlotCount);
        QCOMPARE(TabCaptions().first(), QStringLiteral("主人公"));
        QCOMPARE(TabCaptions()[10], QStringLiteral("１０"));
        QCOMPARE(TabCaptions().last(), QStringLiteral("３１"));

        const QStringList &types = MechaTypeNames();
        QCOMPARE(types.size(), 29);
        QCOMPARE(types.first(), QStringLiteral("×"));
        // From 1 on, a name is its own index in plain digits, unlike the full-width digits of the
        // tab captions.
        for (int k = 1; k <= 28; ++k)
            QCOMPARE(types[k], QString::number(k));
    }
};

// Runs the tests without creating an application object, so a test added here cannot rely on one.
QTEST_APPLESS_MAIN(TestSaveLayout)
#include "SaveLayoutTest.moc"
