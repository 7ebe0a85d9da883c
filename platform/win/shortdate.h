#pragma once
#include <string>

namespace tirl::win {
// Today's local date in the user's short date format (the locale's %x).
std::string ShortDateString();
// Tests fix the date; empty restores the clock.
void SetShortDateOverride(const std::string& text);
} // namespace tirl::win
