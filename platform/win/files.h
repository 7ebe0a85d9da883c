#pragma once
#include <string>

// True for an existing regular file only: not a directory, FIFO or device, not a missing
// path, not the empty path. The path is a Windows path.
bool FileExists(const std::string& windowsPath);

namespace tirl::win {
// The running program's file name in the Windows path space (Application.ExeName).
std::string ModuleFileName();
// Tests give the program another module file name, e.g. "D:\App\Tirl.exe"; empty restores.
void SetModuleFileNameOverride(const std::string& windowsPath);
// The running program's description, the name a desktop's startup list shows for it (on
// Windows its file's version information); the application object sets it from its title.
// Empty until set.
std::string ModuleDescription();
void SetModuleDescription(const std::string& text);
} // namespace tirl::win
