#pragma once
#include "vcl/sysutils.h"

#include <memory>

namespace tirl::win {
class ProfileFile;
}

// The class library's ini file on the private-profile engine. One object serves one load
// or save operation: writes collect in memory and reach the disk in one rewrite at
// UpdateFile() (or when the object goes). The first write of an object checks, without
// touching the file, that it can be written, so a failure is raised at that key.
class TIniFile
{
public:
    explicit TIniFile(const String& fileName); // a Windows path
    // Saves what UpdateFile() has not, dropping a failure; after a failed UpdateFile()
    // nothing more is written.
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const String& FileName() const { return fileName_; }

    String ReadString(const String& section, const String& ident, const String& deflt);
    int ReadInteger(const String& section, const String& ident, int deflt);
    bool ReadBool(const String& section, const String& ident, bool deflt);

    // Raise EIniFileException "Unable to write to <FileName>" when the file cannot be written.
    void WriteString(const String& section, const String& ident, const String& value);
    void WriteInteger(const String& section, const String& ident, int value);
    void WriteBool(const String& section, const String& ident, bool value);

    // Saves what was written; raises EIniFileException on failure.
    void UpdateFile();

private:
    String fileName_;
    std::unique_ptr<tirl::win::ProfileFile> file_;
    bool writable_ = false;   // checked by the first write
    bool failed_ = false;     // no host path: nothing can be written
    bool saveFailed_ = false; // the last UpdateFile() failed
};
