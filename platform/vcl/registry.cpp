/*
 * Wraps one open registry key handle, opened relative to the current key or to RootKey, and closes
 * it on reopening, on CloseKey or on destruction.
 */
#include "vcl/registry.h"

TRegistry::TRegistry(REGSAM access) : Access(access) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

bool TRegistry::OpenKey(const String& key, bool canCreate)
{
    // A leading "\" names the key from the root; otherwise it is relative to the open key.
    bool relative = key.empty() || key[0] != '\\';
    String path = relative ? key : key.substr(1);
    HKEY base = relative && current_ ? current_ : RootKey;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(base, path.c_str(), 0, Access, &opened) != ERROR_SUCCESS)
        return false;
    // The old key is closed only after the new one opened, because it may be the base of a
    // relative path; a failed open keeps it.
    CloseKey();
    current_ = opened;
    return true;
}

void TRegistry::WriteString(const String& name, const String& value)
{
    LONG rc = RegSetValueExA(current_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1));
    if (rc != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

bool TRegistry::DeleteValue(const String& name)
{
    return RegDeleteValueA(current_, name.c_str()) == ERROR_SUCCESS;
}

void TRegistry::CloseKey()
{
    if (current_)
        RegCloseKey(current_);
    current_ = nullptr;
}
