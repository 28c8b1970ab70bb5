// The window placement store on the registry.
#include "widgets/WindowPlacement.h"

#include "platform/Registry.h"
#include "widgets/FormBase.h"

#include <exception>

void RestorePlacement(FormBase &window, const QString &key)
{
    Registry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    // When the key does not open, the first read fails and nothing is applied.
    registry.OpenKey(key, false);
    try {
        window.SetTop(registry.ReadInteger(QStringLiteral("Top")));
        window.SetLeft(registry.ReadInteger(QStringLiteral("Left")));
        window.SetWidth(registry.ReadInteger(QStringLiteral("Width")));
        window.SetHeight(registry.ReadInteger(QStringLiteral("Height")));
        window.SetPosition(WindowPosition::Designed);
    } catch (const std::exception &) {
        // A placement that cannot be read is no failure: the window keeps
        // what was applied and stays centred.
    }
    registry.CloseKey();
}

void StorePlacement(const FormBase &window, const QString &key)
{
    Registry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    // When the key does not open, writing "Top" raises the failure.
    registry.OpenKey(key, true);
    const QRect placement = window.PlacementRect();
    // One store of the hive for the four values, in this order; a refused
    // store raises the failure of "Top" and keeps none of them.
    registry.WriteIntegers({{QStringLiteral("Top"), placement.top()},
                            {QStringLiteral("Left"), placement.left()},
                            {QStringLiteral("Width"), placement.width()},
                            {QStringLiteral("Height"), placement.height()}});
    registry.CloseKey();
}
