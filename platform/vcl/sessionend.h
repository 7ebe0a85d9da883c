#pragma once
// The end of the desktop session as the application object hears of it (layer-internal).
#include <functional>

namespace tirl::vcl {
// From now on the session manager's request to save (a checkpoint, or the save before a
// logout, which may still be cancelled) calls `onSave`; SIGTERM, SIGHUP and SIGINT (a
// logout, a shutdown, a closed terminal) and the session manager's order to end call
// `onEnd`. Both run on the GUI thread, never inside a signal handler. A signal that the
// program was started to ignore (nohup) stays ignored.
void WatchSessionEnd(std::function<void()> onSave, std::function<void()> onEnd);
} // namespace tirl::vcl
