#pragma once

// The pictures and the icon live in a static library, whose resources Qt
// registers only when asked. Safe to call more than once.
namespace KorvaneResources {
void Init();
}
