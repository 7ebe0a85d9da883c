#pragma once
#include "win/wintypes.h"

#include <string>

// ShellExecute with the verb "open": starts the opener (xdg-open) with the address as its
// only argument, without a shell and with only descriptors 0 to 2 open, and does not wait
// for it. The answer is > 32 when the opener was started.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int showCommand);

namespace tirl::win {
// The program that "open" starts (default "xdg-open"); tests point it at a recorder.
// Empty restores the default.
void SetShellOpenCommand(const std::string& program);
std::string ShellOpenCommand();
} // namespace tirl::win
