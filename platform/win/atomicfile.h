#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace tirl::win {

// Saves `bytes` as the whole content of the host file `path`, keeping it the user's file:
// - a symbolic link is followed (also one whose target is missing) and the target saved;
// - the bytes go to a temporary file in the target's folder, written and synced, renamed
//   over the old file, then the folder synced: a reader finds the old content or the new,
//   never half of it; the new file gets the old one's mode, owner and group (as far as
//   this process may give them);
// - the file is written in place (as Windows does) when its folder takes no new file but
//   the file itself is writable, and when it has further hard links, which a rename would
//   cut off from the new content;
// - temporaries left by an earlier save of this file that was killed are removed first.
// `newMode` gives the permission bits of a file that did not exist. False when anything
// failed; the old file is then as it was (a write in place that fails half-way puts the
// old bytes back) and no temporary stays.
bool SaveFile(const std::string& path, const std::string& bytes, int newMode);

// What SaveFile(path, bytes, ...) does when the file holds `bytes` already: the same checks,
// the same temporaries of killed saves removed, and nothing written. False where SaveFile
// would fail before writing.
bool KeepFile(const std::string& path);

// Tells one version of a file from another without reading it. A rewrite in place changes
// the times; a replacement, the inode; restored times still leave a new change time.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    int64_t size = 0;
    int64_t modified = 0; // nanoseconds
    int64_t changed = 0;  // nanoseconds, which no program can set back
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const struct stat& st);
// Of the file that `path` names, symbolic links followed; nothing for a missing one.
std::optional<FileStamp> StampOf(const std::string& path);

// A part of what SaveSpliced writes: `length` bytes of the file at `from`, or (with no
// length) `bytes`.
struct Piece
{
    int64_t from = 0;
    int64_t length = 0;
    std::string_view bytes;
};
enum class SpliceSaved
{
    Yes,
    No,        // failed; the file is as it was
    NotThisWay // the file is not at `stamp` (any more), or must be written in place
};
// Saves as SaveFile does, the new content made of runs of the file as it is and new bytes,
// copied without passing through this process, as long as the file keeps `stamp`.
SpliceSaved SaveSpliced(const std::string& path, const std::vector<Piece>& pieces, const FileStamp& stamp);

// True when SaveFile(path, ...) may succeed, found out without changing anything: the
// file is a writable regular file, or it is missing and its folder takes new files.
bool CanSaveFile(const std::string& path);

// The whole content of an open regular file, read from its start; false on a read error.
bool ReadAll(int fd, std::string& out);

// The prefix that marks this program's temporaries of `fileName` (in the same folder);
// the process id and a unique part follow it.
std::string TemporaryPrefix(const std::string& fileName);

// The process's file-creation mask, read without changing it.
int CurrentUmask();

} // namespace tirl::win
