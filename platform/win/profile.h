#pragma once
#include "win/wintypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Private-profile (ini) files with the Windows rules: names compare without case, the
// first matching section and key win, a write replaces a key where it stands or adds it
// after the last entry of its section (a new section goes at the end), nothing is ever
// deleted, every other line is kept byte for byte, written lines end in CRLF.
namespace tirl::win {

// The longest value a read delivers, in bytes (never splitting a UTF-8 sequence).
constexpr size_t kProfileValueLimit = 2047;

// One ini file held in memory for one load or save operation. Reads and writes work on
// the copy; Flush() saves it with SaveFile (atomic where the folder allows, through
// symbolic links, keeping mode and owner), so many writes cost one rewrite. A UTF-8
// byte-order mark is read past and written back. A file that starts with a UTF-16 mark (LE
// or BE) is read as UTF-16 and saved so, mark first; reads and writes take UTF-8 there too.
// Its surrogates without a partner read as their three-byte form and go back unchanged;
// written bytes that are no UTF-8 become U+FFFD; an odd last byte stays the last byte.
//
// A save that would write the bytes that the file holds writes nothing. What an object
// read of a file is kept when it goes (only a little of it: the keys read), so that the
// next object on that file, while its device, inode, size and times stay the same, reads
// the file only for keys that were not read or writes that change it.
class ProfileFile
{
public:
    // `hostPath` is the host file; a missing or unreadable file reads as empty. One that
    // exists but cannot be read is never saved over.
    explicit ProfileFile(std::string hostPath);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    // The value, or nothing when the section or key is missing.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;
    // CR and LF in any of the three become blanks, so no text can add lines to the file. A
    // name that the format cannot hold (a section with "]" or "=", a key with "=", starting
    // with ";", or starting with "[" and holding "]") is written as given and found by this
    // object, but reads back differently once the file is parsed again.
    void Write(const std::string& section, const std::string& key, const std::string& value);

    // True when something was written since the last save (even the same value again).
    bool Dirty() const;
    // Whether a save may succeed, found out without touching the file.
    bool CanSave() const;
    // Saves the content when it is dirty (every write makes it so, even of the same value,
    // so a save that cannot happen is always reported, also when the bytes stay the same).
    // False when the file could not be written; the file on disk is then as it was.
    bool Flush();

    // The bytes that Flush() would write.
    std::string Serialize() const;
    // Replaces the content by parsing `bytes` (as if the file held them).
    void Parse(const std::string& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A file changed less than this before it was read may change again without a new stamp
// (file times can be as coarse as 2 s): it is read again and saved as before. For tests.
void SetProfileSettleTime(int64_t nanoseconds);

// The text that a read delivers for a value written as `written`: line breaks become
// blanks, blanks around it go, then one pair of matching quotes ('"' or "'") around the
// rest, and it is cut at the read limit.
std::string ProfileValueAsRead(const std::string& written);

} // namespace tirl::win

// The Windows entry points, one whole-file read or write per call, on Windows paths.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* deflt, char* buffer,
                               DWORD size, const char* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
