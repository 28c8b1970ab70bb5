/*
 * Registers the korvane resources once, through a function outside the namespace, where
 * Q_INIT_RESOURCE has to stand.
 */
#include "KorvaneResources.h"

#include <QtGlobal>

static void initKorvaneQrc()
{
    Q_INIT_RESOURCE(korvane);
}

namespace KorvaneResources {
void Init()
{
    static const bool done = (initKorvaneQrc(), true);
    Q_UNUSED(done);
}
} // namespace KorvaneResources
