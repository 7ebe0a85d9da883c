/*
 * Answers FileExists for Windows paths, mapped to host paths and true for regular files only, and
 * keeps the override name and the description under one mutex; a set override wins over the
 * executable's /proc link.
 */
#include "win/files.h"

#include "win/winpath.h"

#include <climits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const std::string& windowsPath)
{
    auto host = tirl::win::HostPath(windowsPath);
    if (!host)
        return false;
    struct stat st;
    return ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace tirl::win {
namespace {
std::mutex g_lock;
std::string g_override;
std::string g_description;
} // namespace

std::string ModuleFileName()
{
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_override.empty())
            return g_override;
    }
    char buf[PATH_MAX];
    // readlink does not end the string, so the length it returns builds the result; a failure or
    // an empty link gives an empty name.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return WindowsPath(std::string(buf, static_cast<size_t>(n)));
}

void SetModuleFileNameOverride(const std::string& windowsPath)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_override = windowsPath;
}

std::string ModuleDescription()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_description;
}

void SetModuleDescription(const std::string& text)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_description = text;
}

} // namespace tirl::win
