#include "platform/WindowPlacement.h"

#include "platform/Registry.h"
#include "platform/FormBase.h"

#include <exception>

void RestorePlacement(TForm &window, const QString &key)
{
    TRegistry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    // When the key does not open, the first read fails and nothing is applied.
    registry.OpenKey(key, false);
    try {
        window.SetTop(registry.ReadInteger(QStringLiteral("Top")));
        window.SetLeft(registry.ReadInteger(QStringLiteral("Left")));
        window.SetWidth(registry.ReadInteger(QStringLiteral("Width")));
        window.SetHeight(registry.ReadInteger(QStringLiteral("Height")));
        window.SetPosition(TPosition::poDesigned);
    } catch (const std::exception &) {
        // A placement that cannot be read is no failure: the window keeps
        // what was applied and stays centred.
    }
    registry.CloseKey();
}

void StorePlacement(const TForm &window, const QString &key)
{
    TRegistry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    // When the key does not open, writing "Top" raises the failure.
    registry.OpenKey(key, true);
    const QRect placement = window.PlacementRect();
    registry.WriteInteger(QStringLiteral("Top"), placement.top());
    registry.WriteInteger(QStringLiteral("Left"), placement.left());
    registry.WriteInteger(QStringLiteral("Width"), placement.width());
    registry.WriteInteger(QStringLiteral("Height"), placement.height());
    registry.CloseKey();
}
