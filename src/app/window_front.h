#pragma once

// Bringing the application's window to the user: a tapped notification opens a card, which the
// user only sees when the window comes out of the task bar (or from behind others) as well.

class QWindow;

namespace tavrin {

// Restores `window` when minimised (keeping it maximised or full-screen if it was), shows it,
// raises it and asks for the keyboard focus.
void bringToFront(QWindow &window);

// The same for the application's main window (its first top-level Qt Quick window); nothing
// without one.
void bringMainWindowToFront();

} // namespace tavrin
