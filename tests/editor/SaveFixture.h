#pragma once
// A save file in a temporary folder, built from a known filler with chosen
// field values, and the hooks an editor test needs: message layer, open
// dialog and help layer, all scripted, so that no test waits on a window.
#include "TestSupport.h"
#include "platform/PathForm.h"
#include "widgets/HelpLayer.h"
#include "widgets/OpenDialog.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

inline constexpr int kFixtureSize = 28672;

// Every byte a different-looking value, so a touched byte shows at once.
inline QByteArray FillerImage(int size = kFixtureSize)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}

// A filler image whose mecha type bytes all lie in the type list, so that an
// unchanged round trip must give the file back byte for byte.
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

// Record bases and field positions as the save file lays them out.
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

// Positions that differ between two images of the same length.
inline QList<int> Differences(const QByteArray &a, const QByteArray &b)
{
    QList<int> positions;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            positions.append(i);
    }
    return positions;
}

class SaveFixture {
public:
    explicit SaveFixture(const QByteArray &bytes, const QString &name = QStringLiteral("save1.fts"))
        : original(bytes)
    {
        // In the form the program shows and Windows users give: "\" there.
        path = ShownPath(dir.filePath(name));
        WriteWholeFile(path, bytes);
    }
    QString BackUp() const
    {
        QString stem = path;
        stem.chop(path.size() - path.lastIndexOf(QLatin1Char('.')));
        return stem + QStringLiteral(".BAK");
    }
    QByteArray OnDisk() const { return ReadWholeFile(path); }

    QTemporaryDir dir;
    QString path;
    QByteArray original;
};

class ScopedEditorHooks {
public:
    ScopedEditorHooks()
    {
        MessageHook::Install(FailOnUnexpectedQuestion);
        OpenDialog::Hook::Install();
        HelpLayer::Hook::Install();
    }
    ~ScopedEditorHooks()
    {
        HelpLayer::Hook::Remove();
        OpenDialog::Hook::Remove();
        MessageHook::Remove();
    }
    ScopedEditorHooks(const ScopedEditorHooks &) = delete;
    ScopedEditorHooks &operator=(const ScopedEditorHooks &) = delete;
};
