#pragma once
// The modal show of the old framework's forms: a window owned by the opener,
// named by its application-wide reference while it is up, destroyed after.
#include <memory>

template <class Window, class Owner>
void ShowModal(Owner *owner, Window *&reference)
{
    const auto window = std::make_unique<Window>(owner);
    reference = window.get();
    window->exec();
    reference = nullptr;
}
