#pragma once
// The names the program shows itself and keeps its settings under, each
// written once: the version, the caption of the windows' own messages and
// the registry key of the windows' placements.
#include "platform/ProgramVersion.h"

#include <QString>
#include <QStringView>

namespace ProgramIdentity {

// The caption of the selection window's and the editors' own messages, the
// game's name as the old program wrote it.
inline QString Caption()
{
    return QStringLiteral("KORVANE ～since 2047～");
}

// The key below the registry root that keeps one window's placement
// ("UNIT1", "Aboutman", …); the old program's key, so that its stored
// placements are found.
inline QString PlacementKey(QStringView window)
{
    return QStringLiteral("SOFTWARE\\ZEM\\KORVAN_E\\").append(window);
}

} // namespace ProgramIdentity
