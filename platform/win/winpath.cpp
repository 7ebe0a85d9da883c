#include "win/winpath.h"

#include <array>
#include <cctype>
#include <mutex>
#include <string_view>

namespace tirl::win {
namespace {

struct DriveTable
{
    std::mutex lock;
    std::array<std::string, 26> folders; // empty: unmapped
    DriveTable() { folders['Z' - 'A'] = "/"; }
};

DriveTable& Drives()
{
    static DriveTable table;
    return table;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A "\" inside a host name would read as a separator; as Wine does, it stands in the
// Windows path as the private-use character U+F05C.
constexpr std::string_view kHostBackslash = "\xEF\x81\x9C";

// The host form of the part of a Windows path after its drive.
std::string HostText(const std::string& rest)
{
    std::string out;
    out.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (IsSeparator(rest[i])) {
            out += '/';
        } else if (rest.compare(i, kHostBackslash.size(), kHostBackslash) == 0) {
            out += '\\';
            i += kHostBackslash.size() - 1;
        } else {
            out += rest[i];
        }
    }
    return out;
}

std::string WithoutTrailingSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

void MapDrive(char letter, const std::string& hostFolder)
{
    if (!std::isalpha(static_cast<unsigned char>(letter)))
        return;
    auto& d = Drives();
    std::lock_guard<std::mutex> g(d.lock);
    d.folders[std::toupper(static_cast<unsigned char>(letter)) - 'A'] = WithoutTrailingSlash(hostFolder);
}

void UnmapDrive(char letter)
{
    if (!std::isalpha(static_cast<unsigned char>(letter)))
        return;
    auto& d = Drives();
    std::lock_guard<std::mutex> g(d.lock);
    int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    d.folders[i] = (i == 'Z' - 'A') ? "/" : "";
}

std::optional<std::string> HostPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt; // a NUL would cut the host path short and name another file
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return std::nullopt; // UNC: no network here
    std::string rest;
    std::string root;
    if (path.size() >= 2 && path[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(path[0])))
            return std::nullopt;
        if (path.size() == 2 || !IsSeparator(path[2]))
            return std::nullopt; // "D:" and "D:foo" are relative to a per-drive folder we don't keep
        auto& d = Drives();
        std::lock_guard<std::mutex> g(d.lock);
        root = d.folders[std::toupper(static_cast<unsigned char>(path[0])) - 'A'];
        if (root.empty())
            return std::nullopt;
        rest = path.substr(2);
    } else if (IsSeparator(path[0])) {
        // Rooted on the current drive, which is Z: for this program.
        auto& d = Drives();
        std::lock_guard<std::mutex> g(d.lock);
        root = d.folders['Z' - 'A'];
        rest = path;
    } else {
        return HostText(path);
    }
    rest = HostText(rest);
    if (root == "/")
        return rest.empty() ? std::string("/") : rest;
    return root + rest;
}

std::string WindowsPath(const std::string& hostPath)
{
    std::string out;
    if (!hostPath.empty() && hostPath[0] == '/') {
        auto& d = Drives();
        std::lock_guard<std::mutex> g(d.lock);
        size_t best = 0;
        int bestDrive = 'Z' - 'A';
        for (int i = 0; i < 26; ++i) {
            const std::string& f = d.folders[i];
            if (f.empty() || f == "/")
                continue;
            if (hostPath.compare(0, f.size(), f) == 0 &&
                (hostPath.size() == f.size() || hostPath[f.size()] == '/') && f.size() > best) {
                best = f.size();
                bestDrive = i;
            }
        }
        out = std::string(1, static_cast<char>('A' + bestDrive)) + ":";
        std::string rest = best ? hostPath.substr(best) : hostPath;
        if (rest.empty())
            rest = "/";
        out += rest;
    } else {
        out = hostPath;
    }
    std::string windows;
    windows.reserve(out.size());
    for (char c : out) {
        if (c == '\\')
            windows += kHostBackslash;
        else
            windows += c == '/' ? '\\' : c;
    }
    return windows;
}

} // namespace tirl::win
