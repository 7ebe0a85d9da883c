#pragma once
#include <optional>
#include <string>

// The Windows path space on the host, the way Wine lays it out: drive Z: is the host
// root, further drives can be mapped to host folders, "\" and "/" both separate, and
// drive letters compare without case. A "\" in a host name is U+F05C (UTF-8 EF 81 9C) in
// the Windows path, so that it is not read as a separator.
namespace tirl::win {

// Maps drive `letter` to the host folder `hostFolder` (absolute). Z: is always the root
// unless it is mapped elsewhere explicitly.
void MapDrive(char letter, const std::string& hostFolder);
void UnmapDrive(char letter);

// The host path that a Windows path names, or nothing for a path that names no host
// file: an empty path, a UNC path, a path on an unmapped drive, a drive without root.
// A relative path stays relative (to the process's current folder), with "/" separators.
std::optional<std::string> HostPath(const std::string& windowsPath);

// The Windows form of a host path: the longest mapped folder that holds it gives the
// drive; anything else is under Z:. Relative paths only change their separators.
std::string WindowsPath(const std::string& hostPath);

} // namespace tirl::win
