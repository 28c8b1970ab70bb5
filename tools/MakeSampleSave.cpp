// Writes the sample save file save1.fts: every field of both slot tables with
// plausible values, a few above what a user may enter, one mecha type with no
// entry in the type list, and a fixed pseudo-random filler everywhere else,
// so that a byte the editor must not touch is easy to tell from a zero.
#include "platform/PathForm.h"
#include "save/SaveImage.h"
#include "save/SaveLayout.h"

#include <QStringList>

#include <cstdio>

namespace {

constexpr int kFileSize = 28672;

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = ProgramArguments(argc, argv);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }

    SaveImage image;
    image.SetFileName(FullPathForm(arguments.at(1)));
    quint32 seed = 2047;
    for (int position = 0; position < kFileSize; ++position) {
        seed = seed * 1103515245u + 12345u;
        image.WriteByte(quint8((seed >> 16) & 0xFF), position);
    }

    using namespace SaveLayout;
    const SlotTable &characters = CharacterTable();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const int level = slot == 3 ? 120 : 1 + (slot * 37 + 34) % 99; // slot 3 above the range
        const int exp = (slot * 53 + 62) % 100;
        const int command = 10 + (slot * 29 + 38) % 90;
        const int values[] = {level, exp, command};
        for (int i = 0; i < characters.fields.size(); ++i)
            WriteField(image, characters, slot, characters.fields[i], values[i]);
    }

    const SlotTable &mecha = MechaTable();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        int type = 1 + (slot * 11 + 11) % 28;
        if (slot == 9)
            type = 0; // "×"
        if (slot == 12)
            type = 30; // no entry in the type list
        const int durability = slot == 4 ? 1200 : 100 + (slot * 173 + 320) % 900;
        const int mobility = 5 + (slot * 41 + 40) % 95;
        const int values[] = {type, durability, mobility};
        for (int i = 0; i < mecha.fields.size(); ++i)
            WriteField(image, mecha, slot, mecha.fields[i], values[i]);
    }

    if (!image.Save()) {
        std::fprintf(stderr, "%s\n", qPrintable(image.ErrMsg()));
        return 1;
    }
    return 0;
}
