#pragma once
#include "vcl/sysutils.h"
#include "win/registry.h"

// The class library's registry class on the registry stand-in.
class TRegistry
{
public:
    explicit TRegistry(REGSAM access = KEY_READ | KEY_WRITE);
    ~TRegistry();
    // A copy would close the key a second time.
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey = HKEY_CURRENT_USER;
    REGSAM Access;

    // Opens an existing key; never creates one (`canCreate` must be false). False on failure.
    bool OpenKey(const String& key, bool canCreate);
    // Raise ERegistryException when the value cannot be written.
    void WriteString(const String& name, const String& value);
    // False when the value could not be deleted; a missing value counts as deleted.
    bool DeleteValue(const String& name);
    void CloseKey();

private:
    HKEY current_ = nullptr;
};

class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};
