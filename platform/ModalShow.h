#pragma once
// The modal show of the old framework's forms: a window owned by the opener,
// named by its application-wide reference while it is up, destroyed after.
#include <memory>

// prepare gets the new window before it is shown.
template <class Window, class Owner, class Prepare>
void ShowModal(Owner *owner, Window *&reference, Prepare &&prepare)
{
    const auto window = std::make_unique<Window>(owner);
    reference = window.get();
    prepare(*window);
    window->exec();
    reference = nullptr;
}

template <class Window, class Owner>
void ShowModal(Owner *owner, Window *&reference)
{
    ShowModal(owner, reference, [](Window &) {});
}
