#pragma once
// The known filler a save fixture is built from, and the record positions
// the tests put field values at. Qt Core only, so the save folder's suites
// use it too.
#include <QByteArray>
#include <QList>

#include <algorithm>

inline constexpr int kFixtureSize = 28672;

// Returns the filler: byte i holds (i * 7 + 3) & 0xFF, so a test can tell
// what any byte was, and a touched byte shows at once.
inline QByteArray FillerImage(int size = kFixtureSize)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}

// Returns a filler image whose mecha type bytes all lie in the type list, so
// that an unchanged round trip must give the file back byte for byte.
inline QByteArray ValidImage(int size = kFixtureSize)
{
    QByteArray image = FillerImage(size);
    for (int slot = 0; slot < 32; ++slot) {
        const int base = 27023 + 36 * slot;
        if (base < size)
            image[base] = char(slot % 29);
    }
    return image;
}

// These give record bases and field positions as the save file lays them out.
inline int CharacterBase(int slot)
{
    return 31 + 30 * slot;
}
inline int MechaBase(int slot)
{
    return 27023 + 36 * slot;
}

inline void PutByte(QByteArray &image, int position, int value)
{
    image[position] = char(value & 0xFF);
}

inline void PutWord(QByteArray &image, int position, int value)
{
    image[position] = char(value & 0xFF);
    image[position + 1] = char((value >> 8) & 0xFF);
}

// Returns the positions at which two images of the same length differ.
inline QList<int> Differences(const QByteArray &a, const QByteArray &b)
{
    QList<int> positions;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            positions.append(i);
    }
    return positions;
}
