// The exact bytes in which two contents of a save differ: taken from the
// contents, chained, told as fields and kept in their compact form, always
// as the full comparison tells the two contents apart.
#include "save/ChangedBytes.h"
#include "save/SaveDifferences.h"
#include "save/SaveLayout.h"

#include "DifferenceLines.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

namespace {

qint64 FieldAt(const SaveLayout::SlotTable &table, int slot, int field)
{
    return *table.RecordBase(slot) + table.fields.at(field).position;
}

// A save of size bytes, each byte from seed.
QByteArray Save(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed * 29 + (i >> 7)) & 0xFF);
    return bytes;
}

// Changes one byte in a copy.
QByteArray With(QByteArray bytes, qint64 at, int value)
{
    bytes[qsizetype(at)] = char(value);
    return bytes;
}

using Saves = QList<QByteArray>;

// Changes a few random bytes, fields and others, and now and then the size.
QByteArray Changed(const QByteArray &from, QRandomGenerator &random)
{
    QByteArray bytes = from;
    const int end = SaveLayout::MechaTable().EndOfLastField() + 64;
    for (int n = int(random.bounded(6)); n > 0; --n) {
        if (bytes.isEmpty())
            break;
        const int at = random.bounded(2) == 0
                           ? int(random.bounded(std::min<qsizetype>(bytes.size(), end)))
                           : int(random.bounded(int(bytes.size())));
        bytes[at] = char(random.bounded(256));
    }
    switch (random.bounded(8)) {
    case 0: bytes.resize(bytes.size() + int(random.bounded(40)), char(random.bounded(256))); break;
    case 1: bytes.chop(std::min<qsizetype>(bytes.size(), random.bounded(40))); break;
    case 2: bytes = from; break; // an undo
    default: break;
    }
    return bytes;
}

} // namespace

class TestChangedBytes : public QObject {
    Q_OBJECT
private slots:
    // Each chain of contents: the changes from each to the next, chained
    // from the first to the last, tell what the full comparison tells.
    void chainedChangesTellWhatTheComparisonTells_data()
    {
        QTest::addColumn<Saves>("saves");
        const int size = SaveLayout::MechaTable().EndOfLastField() + 600;
        const QByteArray base = Save(size, 1);
        const qint64 level = FieldAt(SaveLayout::CharacterTable(), 3, 0);
        const qint64 type = FieldAt(SaveLayout::MechaTable(), 12, 0);
        QTest::newRow("one content") << Saves{base};
        QTest::newRow("the same twice") << Saves{base, base};
        QTest::newRow("one field") << Saves{base, With(base, level, 99)};
        QTest::newRow("one field, then undone") << Saves{base, With(base, level, 99), base};
        QTest::newRow("one field twice, overlapping")
            << Saves{base, With(base, level, 99), With(With(base, level, 98), type, 5)};
        QTest::newRow("the second byte of a field alone")
            << Saves{base, With(base, level + SaveLayout::CharacterTable().fields.at(0).width - 1, 7)};
        QTest::newRow("a byte outside the fields") << Saves{base, With(base, size - 1, 0), base};
        QTest::newRow("grown past the fields, then cut into them")
            << Saves{base.left(100), base, base.left(int(type) + 1)};
        QTest::newRow("cut short inside a field, then grown back")
            << Saves{base, base.left(int(level) + 1), With(base, level, 1)};
        QTest::newRow("empty, then whole") << Saves{QByteArray(), base, QByteArray()};
        QByteArray everything = base;
        for (int i = 0; i < size; ++i)
            everything[i] = char(everything.at(i) ^ 0x5A);
        QTest::newRow("every byte") << Saves{base, everything, base};
    }
    void chainedChangesTellWhatTheComparisonTells()
    {
        QFETCH(Saves, saves);
        std::optional<ChangedBytes> chain = ChangedBytes::Between(saves.first(), saves.first());
        QVERIFY(chain && chain->Empty());
        for (qsizetype i = 1; i < saves.size(); ++i) {
            const std::optional<ChangedBytes> step = ChangedBytes::Between(saves.at(i - 1), saves.at(i));
            QVERIFY(step);
            QCOMPARE(DifferenceLines(step->Differences()),
                     DifferenceLines(SaveLayout::CompareSaves(saves.at(i - 1), saves.at(i))));
            chain = chain->Then(*step);
            QVERIFY(chain);
            QCOMPARE(DifferenceLines(chain->Differences()),
                     DifferenceLines(SaveLayout::CompareSaves(saves.first(), saves.at(i))));
            QCOMPARE(chain->Empty(), saves.first() == saves.at(i));
            QCOMPARE(chain->SizeBefore(), saves.first().size());
            QCOMPARE(chain->SizeAfter(), saves.at(i).size());
            // Its compact form reads back as it was.
            QCOMPARE(ChangedBytes::Decoded(chain->Encoded()), chain);
        }
    }

    // Random histories of a save: each chain from any version to the last
    // tells what the comparison of the two contents tells.
    void randomHistoriesChainAsTheyCompare()
    {
        QRandomGenerator random(20270102);
        for (int history = 0; history < 200; ++history) {
            Saves saves{Save(SaveLayout::MechaTable().EndOfLastField() + int(random.bounded(200)) - 100,
                             history)};
            for (int n = int(random.bounded(1, 8)); n > 0; --n)
                saves << Changed(saves.last(), random);
            std::optional<ChangedBytes> toLast;
            for (qsizetype i = saves.size() - 2; i >= 0; --i) {
                const std::optional<ChangedBytes> step =
                    ChangedBytes::Between(saves.at(i), saves.at(i + 1));
                QVERIFY(step);
                toLast = toLast ? step->Then(*toLast) : step;
                QVERIFY(toLast);
                QCOMPARE(DifferenceLines(toLast->Differences()),
                         DifferenceLines(SaveLayout::CompareSaves(saves.at(i), saves.last())));
            }
        }
    }

    // Taken piece by piece as a write reads the save, the changes are those of the whole contents.
    void piecesGiveTheChangesOfTheWhole()
    {
        const QByteArray before = Save(70000, 3);
        QByteArray after = With(With(before, FieldAt(SaveLayout::MechaTable(), 31, 2), 4), 69999, 1);
        after.append("more");
        ChangedBytes::Builder builder;
        for (qsizetype at = 0; at < before.size(); at += 4093)
            builder.Both(before.constData() + at, after.constData() + at,
                         std::min<qsizetype>(4093, before.size() - at));
        builder.AfterOnly(after.constData() + before.size(), after.size() - before.size());
        QCOMPARE(builder.Finish(), ChangedBytes::Between(before, after));
    }

    // Changes that chain onto contents of another size do not chain.
    void onlyMatchingSizesChain()
    {
        const std::optional<ChangedBytes> a = ChangedBytes::Between(Save(100, 1), Save(120, 2));
        const std::optional<ChangedBytes> b = ChangedBytes::Between(Save(100, 2), Save(100, 3));
        QVERIFY(a && b);
        QVERIFY(!a->Then(*b));
        QVERIFY(b->Then(*b));
    }

    // More changes than are worth chaining are none.
    void tooManyChangesAreNone()
    {
        const int size = int(ChangedBytes::kMaxBytes) + 10;
        QByteArray other = Save(size, 1);
        for (int i = 0; i < size; ++i)
            other[i] = char(~other.at(i));
        QVERIFY(!ChangedBytes::Between(Save(size, 1), other));
        QVERIFY(!ChangedBytes::Between(QByteArray(), other));
    }

    // A compact form cut short, with bytes left over, or pointing past
    // both sizes is no changes at all.
    void aDamagedFormIsNotBelieved_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<QByteArray>("appended");
        QTest::newRow("cut by one") << 1 << QByteArray();
        QTest::newRow("cut to the sizes") << -3 << QByteArray();
        QTest::newRow("a byte left over") << 0 << QByteArray("\x01", 1);
        QTest::newRow("an endless number") << 0 << QByteArray("\xff\xff", 2);
    }
    void aDamagedFormIsNotBelieved()
    {
        QFETCH(int, cut);
        QFETCH(QByteArray, appended);
        const QByteArray before = Save(300, 1);
        const std::optional<ChangedBytes> changes = ChangedBytes::Between(before, With(before, 10, 0));
        QVERIFY(changes && !changes->Bytes().empty());
        QByteArray encoded = changes->Encoded();
        encoded = cut >= 0 ? encoded.left(encoded.size() - cut) : encoded.left(-cut);
        QVERIFY(!ChangedBytes::Decoded(encoded + appended));
        // One position past both contents' ends.
        QByteArray past;
        past += char(1);
        past += char(1);
        past += char(1);
        past += char(1);
        QVERIFY(!ChangedBytes::Decoded(past));
    }
};

QTEST_GUILESS_MAIN(TestChangedBytes)
#include "ChangedBytesTest.moc"
