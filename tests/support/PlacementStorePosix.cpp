// The stored placements on Linux: the hive file in the suite's own
// configuration folder.
#include "PlacementStore.h"

#include "FixtureFiles.h"

#include <QFile>

namespace {

QString HivePath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/korvane/HKEY_LOCAL_MACHINE.reg");
}

} // namespace

void ForgetPlacements()
{
    QFile::remove(HivePath());
}

QString StoredPlacements()
{
    return QString::fromUtf8(ReadWholeFile(HivePath()));
}
