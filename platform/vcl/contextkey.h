#pragma once
// The keyboard's request for a context menu (layer-internal).

namespace tirl::vcl {
// From now on Shift+F10 opens the pop-up menu of the focused control, as the Menu key
// does: both are the platform's context-menu request from the keyboard.
void WatchContextKey();
} // namespace tirl::vcl
