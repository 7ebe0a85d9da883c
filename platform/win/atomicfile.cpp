#include "win/atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tirl::win {
namespace {

// A symbolic link chain longer than this is taken for a loop, as the kernel does.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "." ? name : folder == "/" ? "/" + name : folder + "/" + name;
}

// At `at` (from the start of the file by default), whatever was written before.
bool WriteAll(int fd, std::string_view bytes, off_t at = 0)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Writable(const std::string& path)
{
    // The effective ids decide, as for the open() that follows.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// "<prefix><pid>-XXXXXX" with the six characters that mkstemp fills in: the process id
// tells whether the save that made it may still be running.
bool ParseTemporary(const std::string& name, const std::string& prefix, pid_t& pid)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t i = prefix.size();
    long long value = 0;
    size_t digits = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 10; ++i, ++digits)
        value = value * 10 + (name[i] - '0');
    if (digits == 0 || i >= name.size() || name[i] != '-' || name.size() - i - 1 != 6 || value > INT_MAX)
        return false;
    for (++i; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    pid = static_cast<pid_t>(value);
    return true;
}

// A save that was killed leaves its temporary behind; nothing else would ever remove it.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = TemporaryPrefix(name);
    const pid_t self = ::getpid();
    while (dirent* entry = ::readdir(dir)) {
        pid_t pid = 0;
        if (!ParseTemporary(entry->d_name, prefix, pid))
            continue;
        // A live process of that id may be saving the same file right now.
        if (pid != self && (::kill(pid, 0) == 0 || errno != ESRCH))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Overwrites the file itself, which keeps its links, owner, mode and any attributes; a
// failure puts the old content back as far as the disk allows.
bool WriteInPlace(const std::string& target, const std::string& bytes)
{
    int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    std::string old;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAll(fd, old)) {
        ::close(fd);
        return false;
    }
    bool ok =
        WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        WriteAll(fd, old);
        ::ftruncate(fd, static_cast<off_t>(old.size()));
        ::fsync(fd);
    }
    return ::close(fd) == 0 && ok;
}

void KeepOwner(int fd, const struct stat& old)
{
    // Saved by root, a user's file must stay the user's. Others may only keep the group,
    // if even that; the save goes on either way.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// The file that a save of `path` writes: `path` with symbolic links followed. Empty when
// the links loop, lead nowhere that can be named, or when a link owned by another user
// (not root) leads to an existing file that is not that user's.
std::string SaveTarget(const std::string& path)
{
    std::string p = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (p.empty() || ::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            return {};
        link.resize(static_cast<size_t>(n));
        const std::string next = link[0] == '/' ? link : Join(FolderOf(p), link);
        // Run as root, a link that some user planted must not lead the save into a file of
        // somebody else (the way a privileged program is tricked into writing system files).
        struct stat to;
        if (st.st_uid != 0 && st.st_uid != ::geteuid() && ::stat(next.c_str(), &to) == 0 &&
            to.st_uid != st.st_uid)
            return {};
        p = next;
    }
    return {};
}

// What a save of `path` finds before it writes: the file it would write and whether that
// exists (then `st` describes it). False when the save cannot go on: no nameable target,
// an existing file that is no writable regular file, or one that cannot be examined.
bool Examine(const std::string& path, std::string& target, struct stat& st, bool& exists)
{
    target = SaveTarget(path);
    if (target.empty() || target.back() == '/')
        return false;
    exists = ::stat(target.c_str(), &st) == 0;
    if (exists)
        // rename() would replace a file that we may not write; Windows refuses that.
        return S_ISREG(st.st_mode) && Writable(target);
    return errno == ENOENT;
}

} // namespace

bool ReadAll(int fd, std::string& out)
{
    out.clear();
    // Read straight into the string, sized up front to the file (which may still grow).
    struct stat st;
    size_t size = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        size = static_cast<size_t>(st.st_size);
    out.resize(size + 1);
    for (size_t at = 0;;) {
        if (at == out.size())
            out.resize(out.size() * 2);
        ssize_t n = ::pread(fd, &out[at], out.size() - at, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0) {
            out.resize(at);
            return true;
        }
        at += static_cast<size_t>(n);
    }
}

int CurrentUmask()
{
    // umask() can only be read by setting it, which would race with other threads.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<int>(std::strtol(line.c_str() + 6, nullptr, 8));
    return 022;
}

std::string TemporaryPrefix(const std::string& fileName)
{
    return "." + fileName + ".tirl-save-";
}

bool CanSaveFile(const std::string& path)
{
    std::string target;
    struct stat st;
    bool exists = false;
    if (!Examine(path, target, st, exists))
        return false;
    if (exists)
        return true;
    const std::string folder = FolderOf(target);
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool KeepFile(const std::string& path)
{
    std::string target;
    struct stat st;
    bool exists = false;
    if (!Examine(path, target, st, exists) || !exists)
        return false;
    RemoveStaleTemporaries(FolderOf(target), NameOf(target));
    return true;
}

FileStamp StampOf(const struct stat& st)
{
    auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return StampOf(st);
}

namespace {

// Copies `length` bytes of `from` at `at` to the end of what `to` holds at `done`.
bool CopyRun(int from, int64_t at, int64_t length, int to, int64_t& done)
{
    off_t in = at, out = done;
    while (length > 0) {
        ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(length), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // Through our memory, a little at a time.
            char buffer[1 << 16];
            n = ::pread(from, buffer, static_cast<size_t>(std::min<int64_t>(length, sizeof buffer)), in);
            if (n > 0 && !WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)), out))
                return false;
            in += n > 0 ? n : 0;
            out += n > 0 ? n : 0;
        }
        // copy_file_range moves both offsets itself.
        if (n <= 0)
            return false; // also a file that got shorter
        length -= n;
    }
    done = out;
    return true;
}

enum class Saved
{
    Yes,
    No,
    InPlace // the file must be written in place
};

// The save through a temporary: `write` fills the temporary's descriptor.
template <class Write>
Saved SaveThroughTemporary(const std::string& path, int newMode, Write write, std::string& target)
{
    struct stat st;
    bool exists = false;
    if (!Examine(path, target, st, exists))
        return Saved::No;
    const std::string folder = FolderOf(target);
    RemoveStaleTemporaries(folder, NameOf(target));
    if (exists && st.st_nlink > 1)
        return Saved::InPlace;

    std::string temp = Join(folder, TemporaryPrefix(NameOf(target)) + std::to_string(::getpid()) + "-XXXXXX");
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        // A shared install: the folder takes no new file, yet the file may be written.
        if (exists && (errno == EACCES || errno == EPERM))
            return Saved::InPlace;
        return Saved::No;
    }
    if (exists)
        KeepOwner(fd, st);
    // After fchown, which may clear the set-id bits.
    const mode_t mode = static_cast<mode_t>(exists ? st.st_mode & 07777 : newMode);
    bool ok = write(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return Saved::No;
    }
    // The rename itself survives a crash only once the folder is on disk.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Saved::Yes;
}

} // namespace

bool SaveFile(const std::string& path, const std::string& bytes, int newMode)
{
    std::string target;
    const Saved saved = SaveThroughTemporary(
        path, newMode, [&](int fd) { return WriteAll(fd, bytes); }, target);
    return saved == Saved::InPlace ? WriteInPlace(target, bytes) : saved == Saved::Yes;
}

SpliceSaved SaveSpliced(const std::string& path, const std::vector<Piece>& pieces, const FileStamp& stamp)
{
    std::string target;
    bool changed = false;
    const Saved saved = SaveThroughTemporary(
        path, 0,
        [&](int fd) {
            int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (from < 0)
                return !(changed = true);
            struct stat st;
            int64_t done = 0;
            bool ok = ::fstat(from, &st) == 0 && StampOf(st) == stamp;
            changed = !ok;
            for (size_t i = 0; ok && i < pieces.size(); ++i) {
                const Piece& p = pieces[i];
                ok = p.length > 0 ? CopyRun(from, p.from, p.length, fd, done)
                                  : WriteAll(fd, p.bytes, static_cast<off_t>(done));
                if (p.length == 0)
                    done += static_cast<int64_t>(p.bytes.size());
            }
            // The file changed while it was copied: what we wrote may mix its versions.
            if (ok && (::fstat(from, &st) != 0 || !(StampOf(st) == stamp)))
                ok = !(changed = true);
            ::close(from);
            return ok;
        },
        target);
    return saved == Saved::Yes                  ? SpliceSaved::Yes
           : changed || saved == Saved::InPlace ? SpliceSaved::NotThisWay
                                                : SpliceSaved::No;
}

} // namespace tirl::win
