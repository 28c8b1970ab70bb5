#pragma once
// Who holds the flock(2) locks on a file, as the kernel lists them in
// /proc/locks (F_GETLK does not see flock locks). Linux alone: a Windows
// share mode is no lock another program takes on its own.
#include <QtGlobal>

namespace FileLockHolders {

// The holders of flock locks on the file (device, inode), as far as they are
// known.
enum class Holders {
    ThisUser,   // a process of this user holds one
    OtherUsers, // every holder named runs as another user, or none is named
    Unknown,    // /proc/locks could not be read
};

Holders Of(quint64 device, quint64 inode);

} // namespace FileLockHolders
