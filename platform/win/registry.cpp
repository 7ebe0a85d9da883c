#include "win/registry.h"

#include "win/atomicfile.h"

#include "win/utf8.h"
#include "win/winpath.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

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
    std::string entry =
        "[Desktop Entry]\nType=Application\nName=" + EscapeStringValue(valueName) + "\nExec=" + exec + "\n";
    // A reader never sees half an entry, and the temporary name does not end in ".desktop".
    return SaveFile(EntryPath(folder, valueName), entry, 0644) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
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
    if (::unlink(EntryPath(folder, valueName).c_str()) == 0 || errno == ENOENT || errno == ENOTDIR)
        return ERROR_SUCCESS;
    return ERROR_ACCESS_DENIED;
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
