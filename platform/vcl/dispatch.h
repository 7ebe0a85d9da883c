#pragma once
#include <functional>

namespace tirl::vcl {
// Runs an event handler the way the class library does: an error that escapes it is shown
// in the standard error box and the program goes on. Returns false when it failed.
bool Dispatch(const std::function<void()>& handler);
} // namespace tirl::vcl
