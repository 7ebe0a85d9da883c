// Loading and the atomic save of ini files on the host.
#include "tempdir.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tirl::test::TempDir;
using tirl::win::ProfileFile;

namespace {

constexpr uid_t kNobody = 65534;

// Runs `action` in a child process and gives its exit code (-1 when it did not exit).
// With `asOrdinaryUser`, the child runs as nobody, who owns `folder`: root may write
// anywhere, and the tests and CI run as root.
int InChild(const std::function<int()>& action, bool asOrdinaryUser = false, const std::string& folder = "")
{
    if (asOrdinaryUser && geteuid() == 0) {
        ::chown(folder.c_str(), kNobody, kNobody);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ::lchown(entry.path().c_str(), kNobody, kNobody);
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        if (asOrdinaryUser && geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(100);
        int rc = 101;
        try {
            rc = action();
        } catch (...) {
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

int ModeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(ProfileDisk, MissingFileReadsEmptyAndFirstFlushCreatesIt)
{
    TempDir dir;
    ProfileFile f(dir.File("a.ini"));
    EXPECT_EQ(f.Read("s", "k"), std::nullopt);
    EXPECT_EQ(f.Serialize(), "");
    EXPECT_TRUE(f.Flush()); // nothing written: nothing to save
    EXPECT_FALSE(dir.Exists("a.ini"));
    f.Write("s", "k", "v");
    EXPECT_FALSE(dir.Exists("a.ini"));
    EXPECT_TRUE(f.Dirty());
    EXPECT_TRUE(f.Flush());
    EXPECT_FALSE(f.Dirty());
    EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nk=v\r\n");
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"a.ini"});
}

TEST(ProfileDisk, LoadsWhatIsOnDiskAndKeepsForeignLines)
{
    TempDir dir;
    dir.Write("a.ini", "; mine\n[s]\nk = \"v\"\njunk");
    ProfileFile f(dir.File("a.ini"));
    EXPECT_EQ(f.Read("S", "K"), "v");
    f.Write("s", "n", "1");
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(dir.Read("a.ini"), "; mine\r\n[s]\r\nk = \"v\"\r\nn=1\r\njunk\r\n");
    ProfileFile again(dir.File("a.ini"));
    EXPECT_EQ(again.Read("s", "n"), "1");
}

TEST(ProfileDisk, EveryWriteMakesTheNextFlushSave)
{
    TempDir dir;
    dir.Write("a.ini", "[s]\nk=v\n"); // LF on disk, so a rewrite shows
    ProfileFile f(dir.File("a.ini"));
    f.Write("s", "k", "v");
    EXPECT_TRUE(f.Dirty());
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nk=v\r\n");
}

TEST(ProfileDisk, PathsThatAreNoFileReadEmptyAndFailToSave)
{
    TempDir dir;
    fs::create_directory(dir.File("folder.ini"));
    const std::vector<std::pair<const char*, std::string>> paths = {
        {"missing folder", dir.File("none/a.ini")},
        {"a folder", dir.File("folder.ini")},
        {"a path through a file", dir.File("plain/a.ini")},
        {"trailing slash", dir.File("b.ini/")},
        {"empty path", ""},
    };
    dir.Write("plain", "x");
    for (const auto& [name, path] : paths) {
        ProfileFile f(path);
        EXPECT_EQ(f.Read("s", "k"), std::nullopt) << name;
        f.Write("s", "k", "v");
        EXPECT_FALSE(f.Flush()) << name;
        EXPECT_TRUE(f.Dirty()) << name;
    }
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"folder.ini", "plain"}));
    EXPECT_TRUE(fs::is_empty(dir.File("folder.ini")));
}

TEST(ProfileDisk, FailedFlushKeepsTheWritesForALaterOne)
{
    TempDir dir;
    ProfileFile f(dir.File("sub/a.ini"));
    f.Write("s", "k", "v");
    EXPECT_FALSE(f.Flush());
    fs::create_directory(dir.File("sub"));
    EXPECT_TRUE(f.Flush());
    EXPECT_EQ(dir.Read("sub/a.ini"), "[s]\r\nk=v\r\n");
}

TEST(ProfileDisk, KeepsPermissionBitsAndGivesNewFilesTheUmask)
{
    TempDir dir;
    dir.Write("old.ini", "[s]\r\n");
    ::chmod(dir.File("old.ini").c_str(), 0640);
    ProfileFile old(dir.File("old.ini"));
    old.Write("s", "k", "v");
    ASSERT_TRUE(old.Flush());
    EXPECT_EQ(ModeOf(dir.File("old.ini")), 0640);

    mode_t saved = ::umask(027);
    ProfileFile fresh(dir.File("new.ini"));
    fresh.Write("s", "k", "v");
    bool flushed = fresh.Flush();
    ::umask(saved);
    ASSERT_TRUE(flushed);
    EXPECT_EQ(ModeOf(dir.File("new.ini")), 0640);
}

TEST(ProfileDisk, RefusesWhatAnOrdinaryUserMayNotWrite)
{
    const std::string old = "; keep\n[s]\nk=old\n";
    struct Case
    {
        const char* name;
        bool fileExists;
        int fileMode;
        int folderMode;
        bool saved;
    };
    const std::vector<Case> cases = {
        // The first two show that the child can write at all, so the refusals mean something.
        {"writable folder, new file", false, 0, 0755, true},
        {"writable folder and file", true, 0644, 0755, true},
        {"read-only file", true, 0444, 0755, false},
        {"read-only folder, writable file", true, 0644, 0555, false},
        {"read-only folder, new file", false, 0, 0555, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.fileExists) {
            dir.Write("a.ini", old);
            ::chmod(dir.File("a.ini").c_str(), static_cast<mode_t>(c.fileMode));
        }
        ProfileFile f(dir.File("a.ini"));
        f.Write("s", "k", "new");
        const std::string folder = dir.Path();
        int rc = InChild(
            [&] {
                if (::chmod(folder.c_str(), static_cast<mode_t>(c.folderMode)) != 0)
                    return 2;
                return f.Flush() ? 0 : 1;
            },
            true, folder);
        ::chmod(folder.c_str(), 0755);
        ASSERT_TRUE(rc == 0 || rc == 1) << c.name << ": child ended with " << rc;
        EXPECT_EQ(rc == 0, c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(ProfileFile(dir.File("a.ini")).Read("s", "k"), "new") << c.name;
            if (c.fileExists) {
                EXPECT_EQ(ModeOf(dir.File("a.ini")), c.fileMode) << c.name;
            }
        } else if (c.fileExists) {
            EXPECT_EQ(dir.Read("a.ini"), old) << c.name;
        }
        std::set<std::string> expected;
        if (c.fileExists || c.saved)
            expected.insert("a.ini");
        EXPECT_EQ(FilesIn(folder), expected) << c.name;
    }
}

TEST(ProfileDisk, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    TempDir dir;
    const std::string old = "[s]\nk=old\n";
    dir.Write("a.ini", old);
    ProfileFile f(dir.File("a.ini"));
    f.Write("s", "k", std::string(100000, 'x'));
    // A file size limit makes write() fail half-way, as a full disk would.
    int rc = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return f.Flush() ? 0 : 1;
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(dir.Read("a.ini"), old);
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"a.ini"});
}

TEST(ProfileDisk, InterruptedWriteLeavesTheOldFile)
{
    TempDir dir;
    const std::string old = "[s]\nk=old\n";
    dir.Write("a.ini", old);
    ProfileFile f(dir.File("a.ini"));
    f.Write("s", "k", std::string(100000, 'x'));
    // Without the signal ignored, passing the size limit kills the process mid-write.
    int rc = InChild([&] {
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        f.Flush();
        return 0;
    });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(dir.Read("a.ini"), old);
}

} // namespace
