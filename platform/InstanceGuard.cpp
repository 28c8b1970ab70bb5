// The single-instance guard: what both systems share.
#include "platform/InstanceGuard.h"

InstanceGuard::~InstanceGuard()
{
    release();
}

QStringList InstanceGuard::HeldPaths() const
{
    QStringList paths;
    for (const Lock &lock : locks_)
        paths.append(lock.path);
    return paths;
}
