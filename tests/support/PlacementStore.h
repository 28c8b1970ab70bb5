#pragma once
// Where the suites find the window placements the program stored: the hive
// file on Linux, the registry on Windows. Qt Core (and, on Windows, the
// registry) only.
#include <QString>

// Every stored placement gone, so that windows open centred.
void ForgetPlacements();

// The stored placements as the hive file's text has them, on either system:
// one "[HKEY_LOCAL_MACHINE\SOFTWARE\ZEM\KORVAN_E\UNIT1]" line per key with
// its "Top"=dword:… values below.
QString StoredPlacements();
