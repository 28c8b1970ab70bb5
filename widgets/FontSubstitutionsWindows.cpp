// Fonts on Windows: the faces the windows name exist there.
#include "widgets/FontSubstitutions.h"

void RegisterFontSubstitutions()
{
    // "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" are the system's own faces: used as named.
}
