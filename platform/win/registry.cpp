#include "win/registry.h"

#include "win/atomicfile.h"
#include "win/files.h"
#include "win/utf8.h"
#include "win/winpath.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

// An open key: only the Run key exists, so the handle needs no more than its rights.
struct HKEY__
{
    REGSAM access;
};

namespace tirl::win {
namespace {

constexpr const char* kRunKey = "software\\microsoft\\windows\\currentversion\\run";

// Handles we gave out, so that a stale or foreign handle is refused instead of read.
std::mutex g_handlesLock;
std::unordered_set<HKEY> g_handles;

bool IsOpenHandle(HKEY key)
{
    std::lock_guard<std::mutex> g(g_handlesLock);
    return key && g_handles.count(key) != 0;
}

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

bool IsRunKey(const char* subKey)
{
    if (!subKey)
        return false;
    std::string s(subKey);
    if (s.size() != std::strlen(kRunKey))
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i] == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        if (c != kRunKey[i])
            return false;
    }
    return true;
}

// A value name becomes a file name in the autostart folder; it must stay a plain name there.
bool IsValidValueName(const char* name)
{
    if (!name)
        return false;
    std::string s(name);
    if (s.empty() || s == "." || s == "..")
        return false;
    for (unsigned char c : s)
        if (c == '/' || c == '\\' || (IsControl(c) && c != '\t' && c != '\n' && c != '\r'))
            return false;
    return true;
}

// The Desktop Entry escape of a string value: no line break, no lost leading blank.
std::string EscapeStringValue(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string EntryPath(const std::string& folder, const char* name)
{
    return folder + "/" + name + ".desktop";
}

// Marks a Hidden=true that a deleted value left to hide a system entry, so that setting the
// value again takes it away; a Hidden that anyone else wrote stays.
constexpr const char* kDeletedMark = "X-TIRL-Run-Value-Deleted";

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool IsTrue(const std::optional<std::string>& value)
{
    return value && (*value == "true" || *value == "1");
}

// A desktop entry edited key by key: the lines of the "Desktop Entry" group that are not
// touched, the other groups, comments and blank lines stay as they were.
class DesktopEntry
{
public:
    explicit DesktopEntry(const std::string& text)
    {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines_.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    std::optional<std::string> Get(const std::string& key) const
    {
        auto [begin, end] = Group();
        for (size_t i = begin; i < end; ++i)
            if (KeyOf(lines_[i]) == key)
                return Trim(lines_[i].substr(lines_[i].find('=') + 1));
        return std::nullopt;
    }

    // Replaces the key's first line where it stands and drops any further one; a missing
    // key goes after the group's last key.
    void Set(const std::string& key, const std::string& value)
    {
        if (Group().first == 0)
            lines_.insert(lines_.begin(), "[Desktop Entry]");
        auto [begin, end] = Group();
        bool done = false;
        size_t lastKey = begin - 1;
        for (size_t i = begin; i < end;) {
            if (KeyOf(lines_[i]) == key) {
                if (done) {
                    lines_.erase(lines_.begin() + static_cast<long>(i));
                    --end;
                    continue;
                }
                lines_[i] = key + "=" + value;
                done = true;
            }
            if (!KeyOf(lines_[i]).empty())
                lastKey = i;
            ++i;
        }
        if (!done)
            lines_.insert(lines_.begin() + static_cast<long>(lastKey + 1), key + "=" + value);
    }

    void Remove(const std::string& key)
    {
        auto [begin, end] = Group();
        for (size_t i = begin; i < end;) {
            if (KeyOf(lines_[i]) == key) {
                lines_.erase(lines_.begin() + static_cast<long>(i));
                --end;
            } else {
                ++i;
            }
        }
    }

    std::string Text() const
    {
        std::string out;
        for (const std::string& line : lines_)
            out += line + "\n";
        return out;
    }

private:
    static std::string KeyOf(const std::string& line)
    {
        std::string t = Trim(line);
        size_t eq = t.find('=');
        if (t.empty() || t[0] == '#' || t[0] == '[' || eq == std::string::npos)
            return {};
        return Trim(t.substr(0, eq));
    }

    // The lines after the group's header up to the next group; (0, 0) when there is none.
    std::pair<size_t, size_t> Group() const
    {
        for (size_t h = 0; h < lines_.size(); ++h) {
            if (Trim(lines_[h]) != "[Desktop Entry]")
                continue;
            size_t end = h + 1;
            while (end < lines_.size() && Trim(lines_[end]).rfind('[', 0) != 0)
                ++end;
            return {h + 1, end};
        }
        return {0, 0};
    }

    std::vector<std::string> lines_;
};

enum class Existing
{
    Missing,
    Read,
    Unreadable // a file that cannot be read is never overwritten
};

Existing ReadEntry(const std::string& path, std::string& text)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Existing::Missing : Existing::Unreadable;
    if (!S_ISREG(st.st_mode))
        return Existing::Unreadable;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Existing::Unreadable;
    bool ok = ReadAll(fd, text);
    ::close(fd);
    return ok ? Existing::Read : Existing::Unreadable;
}

// A same-named entry in a system folder ($XDG_CONFIG_DIRS, default /etc/xdg), which the
// user's entry overrides.
bool SystemEntryExists(const char* name)
{
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        struct stat st;
        if (!dir.empty() && dir[0] == '/' && ::stat(EntryPath(dir + "/autostart", name).c_str(), &st) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Startup lists show the entry's Name: the program's description when the value starts
// this program (or, for the override that a delete leaves, hides it), else the value's name.
std::string DisplayName(const char* valueName, const std::optional<std::string>& windowsPath)
{
    std::string description = ModuleDescription();
    if (description.empty())
        return valueName;
    if (!windowsPath)
        return description;
    auto self = HostPath(ModuleFileName());
    auto named = HostPath(*windowsPath);
    return self && named && *self == *named ? description : valueName;
}

} // namespace

std::string AutostartFolder()
{
    // The base directory rules accept absolute paths only.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/autostart";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        home = h;
    else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        home = pw->pw_dir;
    if (home.empty())
        return {};
    return home + "/.config/autostart";
}

std::string DesktopExecValue(const std::string& hostPath)
{
    if (hostPath.empty() || !IsUtf8(hostPath))
        return {};
    std::string quoted = "\"";
    for (char c : hostPath) {
        if (IsControl(static_cast<unsigned char>(c)))
            return {};
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // GLib's launcher looks for the program before it turns "%%" back into "%", and skips
    // the entry when it finds none; the shell it finds instead is given the path as $0.
    const std::string command =
        hostPath.find('%') == std::string::npos ? quoted : "/bin/sh -c \"exec \\\"\\$0\\\"\" " + quoted;
    // The string escape comes on top of the quoting; then "%" must not start a field code.
    std::string out;
    for (char c : EscapeStringValue(command)) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

} // namespace tirl::win

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (root != HKEY_LOCAL_MACHINE || !tirl::win::IsRunKey(subKey))
        return ERROR_FILE_NOT_FOUND;
    HKEY key = new HKEY__{access};
    std::lock_guard<std::mutex> g(tirl::win::g_handlesLock);
    tirl::win::g_handles.insert(key);
    *result = key;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    using namespace tirl::win;
    if (!IsOpenHandle(key))
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (type != REG_SZ || !IsValidValueName(valueName) || !IsUtf8(valueName) || (!data && size))
        return ERROR_INVALID_PARAMETER;
    // The data holds a NUL-terminated string; the size counts the NUL.
    const char* text = reinterpret_cast<const char*>(data);
    std::string windowsPath = text ? std::string(text, ::strnlen(text, size)) : std::string();
    auto host = HostPath(windowsPath);
    std::string exec = host ? DesktopExecValue(*host) : std::string();
    if (exec.empty())
        return ERROR_INVALID_PARAMETER;

    std::string folder = AutostartFolder();
    if (folder.empty())
        return ERROR_ACCESS_DENIED;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return ERROR_ACCESS_DENIED;
    // A rewrite keeps what a desktop's startup tool put into the entry (Hidden,
    // X-GNOME-Autostart-enabled, keys of its own): the program owns three keys only.
    const std::string path = EntryPath(folder, valueName);
    std::string old;
    if (ReadEntry(path, old) == Existing::Unreadable)
        return ERROR_ACCESS_DENIED;
    DesktopEntry entry(old);
    if (IsTrue(entry.Get(kDeletedMark)))
        entry.Remove("Hidden");
    entry.Remove(kDeletedMark);
    entry.Set("Type", "Application");
    entry.Set("Name", EscapeStringValue(DisplayName(valueName, windowsPath)));
    entry.Set("Exec", exec);
    // A reader never sees half an entry, and the temporary name does not end in ".desktop".
    return SaveFile(path, entry.Text(), 0644) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteValueA(HKEY key, const char* valueName)
{
    using namespace tirl::win;
    if (!IsOpenHandle(key))
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!IsValidValueName(valueName))
        return ERROR_INVALID_PARAMETER;
    std::string folder = AutostartFolder();
    if (folder.empty())
        return ERROR_SUCCESS; // no folder, no value
    const std::string path = EntryPath(folder, valueName);
    if (!SystemEntryExists(valueName)) {
        if (::unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR)
            return ERROR_SUCCESS;
        return ERROR_ACCESS_DENIED;
    }
    // Without the user's entry the system's would start the program: the user's entry
    // stays, or is made, as an override that hides it.
    std::string old;
    Existing existing = ReadEntry(path, old);
    if (existing == Existing::Unreadable)
        return ERROR_ACCESS_DENIED;
    DesktopEntry entry(old);
    if (IsTrue(entry.Get("Hidden")))
        return ERROR_SUCCESS;
    if (existing == Existing::Missing) {
        entry.Set("Type", "Application");
        entry.Set("Name", EscapeStringValue(DisplayName(valueName, std::nullopt)));
    }
    entry.Set("Hidden", "true");
    entry.Set(kDeletedMark, "true");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return SaveFile(path, entry.Text(), 0644) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key)
{
    {
        std::lock_guard<std::mutex> g(tirl::win::g_handlesLock);
        if (!key || tirl::win::g_handles.erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}
