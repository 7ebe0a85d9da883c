/*
 * Adapts the ini file interface to a private-profile file held in a ProfileFile. Reads go straight
 * to it and fall back to the caller's default, and typed reads and writes convert through strings.
 * Writes stay in the ProfileFile until Flush. A missing host path makes every write raise, the
 * first write checks CanSave once, and a failed UpdateFile stops the destructor's flush.
 */
#include "vcl/inifiles.h"

#include "win/profile.h"
#include "win/winpath.h"

TIniFile::TIniFile(const String& fileName) : fileName_(fileName)
{
    auto host = tirl::win::HostPath(fileName);
    // The object still gets a ProfileFile, so reads need no null check; failed_ makes every write
    // raise instead.
    failed_ = !host;
    file_ = std::make_unique<tirl::win::ProfileFile>(host ? *host : std::string());
}

TIniFile::~TIniFile()
{
    // Nobody is left to tell; a caller who cares calls UpdateFile() first.
    if (saveFailed_)
        return;
    try {
        file_->Flush();
    } catch (...) {
    }
}

String TIniFile::ReadString(const String& section, const String& ident, const String& deflt)
{
    auto value = file_->Read(section, ident);
    return value ? *value : deflt;
}

int TIniFile::ReadInteger(const String& section, const String& ident, int deflt)
{
    // A missing key reads as the empty string, which StrToIntDef turns into deflt.
    return StrToIntDef(ReadString(section, ident, ""), deflt);
}

bool TIniFile::ReadBool(const String& section, const String& ident, bool deflt)
{
    // Any nonzero number reads as true, so "2" gives true; a missing key yields deflt by way of 1
    // or 0.
    return ReadInteger(section, ident, deflt ? 1 : 0) != 0;
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value)
{
    if (failed_)
        throw EIniFileException("Unable to write to " + fileName_);
    if (!writable_) {
        // As on Windows, the write that fails does not happen.
        if (!file_->CanSave())
            throw EIniFileException("Unable to write to " + fileName_);
        writable_ = true;
    }
    file_->Write(section, ident, value);
}

void TIniFile::WriteInteger(const String& section, const String& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const String& section, const String& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::UpdateFile()
{
    saveFailed_ = !file_->Flush();
    if (saveFailed_)
        throw EIniFileException("Unable to write to " + fileName_);
}
