#pragma once
// The modal show of the old framework's forms: a window owned by the opener,
// shown modally, destroyed after.
#include "widgets/CreatedForm.h"

#include <memory>

// prepare gets the new window before it is shown.
template <class Window, class Owner, class Prepare>
void ShowModal(Owner *owner, Prepare &&prepare)
{
    const auto window = std::make_unique<CreatedForm<Window>>(owner);
    prepare(*window);
    window->exec();
}

template <class Window, class Owner>
void ShowModal(Owner *owner)
{
    ShowModal<Window>(owner, [](Window &) {});
}
