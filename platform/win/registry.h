#pragma once
#include "win/wintypes.h"

#include <string>

// The registry, as far as the program uses it: the Run key under HKEY_LOCAL_MACHINE,
// backed by the user's XDG autostart folder (value N is the desktop entry "N.desktop").
// Every other key fails to open.
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::intptr_t>(0x80000002)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::intptr_t>(0x80000001)))

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr DWORD REG_SZ = 1;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_READ = 0x20019;

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueA(HKEY key, const char* valueName);
LONG RegCloseKey(HKEY key);

namespace tirl::win {
// The folder that backs the Run key: $XDG_CONFIG_HOME/autostart, default ~/.config/autostart.
std::string AutostartFolder();
// The Exec line's value for a program at `hostPath`, quoted and escaped per the Desktop
// Entry rules, started through /bin/sh when the path holds a "%"; empty when the path
// cannot be represented (a control character, a byte sequence that is not UTF-8).
std::string DesktopExecValue(const std::string& hostPath);
} // namespace tirl::win
