// Loading and the atomic save of ini files on the host.
#include "childprocess.h"
#include "tempdir.h"
#include "win/atomicfile.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using tirl::test::AsOrdinaryUser;
using tirl::test::BecomeNobody;
using tirl::test::InChild;
using tirl::test::kNobody;
using tirl::test::TempDir;
using tirl::win::FileStamp;
using tirl::win::ProfileFile;

namespace {

// Saves in a child that a file size limit of 4 KiB kills part-way (SIGXFSZ); -1 when killed.
int FlushKilledAtTheSizeLimit(ProfileFile& f)
{
    return InChild([&] {
        // A zero core limit keeps the SIGXFSZ death from writing a core file into the working
        // folder.
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // 4096 bytes is the size at which the write is cut off; a later test finds a leftover
        // temporary of exactly this size.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Reached only when the save stays under the limit; past it the child dies before
        // returning 0.
        f.Flush();
        return 0;
    });
}

// Lists only the top level of the folder, by name; tests compare it with the exact set they
// expect, so any leftover temporary makes the check fail.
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
    // The mask 07777 keeps the permission bits together with setuid, setgid and sticky; -1 when
    // stat fails.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

ino_t InodeOf(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so this is the target's inode; 0 when stat fails. A save
    // written in place keeps the inode, while a save that replaces the file gives a new one.
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string LinkText(const std::string& path)
{
    std::error_code ec;
    // The error_code overloads never throw; any path that is not a link, or cannot be read as one,
    // gives "<not a link>".
    return fs::is_symlink(path, ec) ? fs::read_symlink(path, ec).string() : "<not a link>";
}

// The three bytes of the UTF-8 byte order mark.
const std::string kMark = "\xEF\xBB\xBF";

TEST(ProfileDisk, MissingFileReadsEmptyAndFirstFlushCreatesIt)
{
    TempDir dir;
    ProfileFile f(dir.File("a.ini"));
    EXPECT_EQ(f.Read("s", "k"), std::nullopt);
    EXPECT_EQ(f.Serialize(), "");
    // With no write made, Flush succeeds and leaves the disk as it was.
    EXPECT_TRUE(f.Flush()); // nothing written: nothing to save
    EXPECT_FALSE(dir.Exists("a.ini"));
    f.Write("s", "k", "v");
    // Write alone changes only memory; the file appears at the Flush.
    EXPECT_FALSE(dir.Exists("a.ini"));
    EXPECT_TRUE(f.Dirty());
    EXPECT_TRUE(f.Flush());
    EXPECT_FALSE(f.Dirty());
    EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nk=v\r\n");
    // Only a.ini is left, so the save leaves no temporary file behind.
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"a.ini"});
}

TEST(ProfileDisk, LoadsWhatIsOnDiskAndKeepsForeignLines)
{
    TempDir dir;
    dir.Write("a.ini", "; mine\n[s]\nk = \"v\"\njunk");
    ProfileFile f(dir.File("a.ini"));
    // Names are matched without case, and the value is read without the blanks around the equals
    // sign and without its quotes.
    EXPECT_EQ(f.Read("S", "K"), "v");
    f.Write("s", "n", "1");
    ASSERT_TRUE(f.Flush());
    // The new key n is placed after k and before the foreign line "junk", lines that cannot be
    // parsed are kept as they stand, and every line, the last included, is written with CR LF.
    EXPECT_EQ(dir.Read("a.ini"), "; mine\r\n[s]\r\nk = \"v\"\r\nn=1\r\njunk\r\n");
    ProfileFile again(dir.File("a.ini"));
    EXPECT_EQ(again.Read("s", "n"), "1");
}

TEST(ProfileDisk, EveryWriteMakesTheNextFlushSave)
{
    TempDir dir;
    // The file was only just written, so it has not stayed unchanged long enough to be trusted by
    // its stamp; writing the value it already holds still rewrites it, as the LF-to-CR LF change
    // shows.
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
    // Written after the list is built but before the loop, so "plain/a.ini" runs through a regular
    // file.
    dir.Write("plain", "x");
    for (const auto& [name, path] : paths) {
        ProfileFile f(path);
        EXPECT_EQ(f.Read("s", "k"), std::nullopt) << name;
        f.Write("s", "k", "v");
        EXPECT_FALSE(f.Flush()) << name;
        // A failed Flush leaves the object dirty, so the writes stay for a later Flush.
        EXPECT_TRUE(f.Dirty()) << name;
    }
    // None of the failed saves created a file or folder, or left a temporary.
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
    // The same unsaved write succeeds once the folder exists.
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
    // The save keeps the existing file's 0640.
    EXPECT_EQ(ModeOf(dir.File("old.ini")), 0640);

    // A new file gets 0666 less the umask: 0666 & ~027 = 0640.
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
        // Whether Flush is expected to succeed.
        bool saved;
    };
    const std::vector<Case> cases = {
        // The first two show that the child can write at all, so the refusals mean something.
        {"writable folder, new file", false, 0, 0755, true},
        {"writable folder and file", true, 0644, 0755, true},
        {"read-only file", true, 0444, 0755, false},
        // A shared install: written in place, as Windows does.
        {"read-only folder, writable file", true, 0644, 0555, true},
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
        // The folder's mode is set inside the lambda, so the refusal is made under the ordinary
        // user; 2 means that chmod failed, which the assertion below rejects.
        int rc = AsOrdinaryUser(folder, [&] {
            if (::chmod(folder.c_str(), static_cast<mode_t>(c.folderMode)) != 0)
                return 2;
            return f.Flush() ? 0 : 1;
        });
        ::chmod(folder.c_str(), 0755);
        ASSERT_TRUE(rc == 0 || rc == 1) << c.name << ": child ended with " << rc;
        EXPECT_EQ(rc == 0, c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(ProfileFile(dir.File("a.ini")).Read("s", "k"), "new") << c.name;
            if (c.fileExists) {
                // A saved file keeps the mode it had.
                EXPECT_EQ(ModeOf(dir.File("a.ini")), c.fileMode) << c.name;
            }
        } else if (c.fileExists) {
            EXPECT_EQ(dir.Read("a.ini"), old) << c.name;
        }
        // Only a.ini may be present, and only if it existed before or was saved; any other name
        // would be a temporary left behind.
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
    // 100000 bytes is far past the 4096-byte limit set in the child.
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
    // The failed save removed its temporary.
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
    int rc = FlushKilledAtTheSizeLimit(f);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(dir.Read("a.ini"), old);
}

TEST(ProfileDisk, SymbolicLinksAreSavedThrough)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // in app/: name -> link text
        const char* target;                                     // in dots/, nullptr: none saved
        bool targetExists;
    };
    // A placeholder that is replaced below by the temporary folder's path, since the absolute
    // target is known only once dir exists.
    const std::string abs = "<abs>";
    const std::vector<Case> cases = {
        {"relative link", {{"a.ini", "../dots/settings.ini"}}, "settings.ini", true},
        {"absolute link", {{"a.ini", abs + "/dots/settings.ini"}}, "settings.ini", true},
        {"chain of links", {{"a.ini", "b.ini"}, {"b.ini", "../dots/settings.ini"}}, "settings.ini", true},
        {"link to a file not made yet", {{"a.ini", "../dots/new.ini"}}, "new.ini", false},
        {"links in a loop", {{"a.ini", "b.ini"}, {"b.ini", "a.ini"}}, nullptr, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directory(dir.File("app"));
        fs::create_directory(dir.File("dots"));
        if (c.targetExists) {
            dir.Write("dots/" + std::string(c.target), "; mine\r\n[s]\r\nk=old\r\n");
            ::chmod(dir.File("dots/" + std::string(c.target)).c_str(), 0600);
        }
        std::set<std::string> appFiles;
        // Taken by value so that text can be rewritten before the link is made.
        for (auto [name, text] : c.links) {
            if (text.rfind(abs, 0) == 0)
                text = dir.Path() + text.substr(abs.size());
            fs::create_symlink(text, dir.File("app/" + name));
            appFiles.insert(name);
        }
        // The link's text before the save, to show the save left the link itself in place.
        const std::string first = LinkText(dir.File("app/a.ini"));
        ProfileFile f(dir.File("app/a.ini"));
        f.Write("s", "k", "new");
        // A loop of links has no target to save into, so the Flush fails and dots stays empty.
        EXPECT_EQ(f.Flush(), c.target != nullptr) << c.name;
        EXPECT_EQ(LinkText(dir.File("app/a.ini")), first) << c.name << ": the link must stay";
        EXPECT_EQ(FilesIn(dir.File("app")), appFiles) << c.name;
        if (!c.target) {
            EXPECT_TRUE(FilesIn(dir.File("dots")).empty()) << c.name;
            continue;
        }
        EXPECT_EQ(FilesIn(dir.File("dots")), std::set<std::string>{c.target})
            << c.name << ": no temporary left";
        const std::string saved = dir.Read("dots/" + std::string(c.target));
        // An existing target keeps its comment line; a new one holds only what was written.
        EXPECT_EQ(saved, c.targetExists ? "; mine\r\n[s]\r\nk=new\r\n" : "[s]\r\nk=new\r\n") << c.name;
        if (c.targetExists) {
            // The saved target keeps its 0600.
            EXPECT_EQ(ModeOf(dir.File("dots/" + std::string(c.target))), 0600) << c.name;
        }
    }
}

TEST(ProfileDisk, AUsersLinkDoesNotLeadRootIntoAnotherOwnersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user";
    TempDir dir;
    dir.Write("system.conf", "secret\n");
    dir.Write("users.ini", "[s]\r\nk=old\r\n");
    // users.ini belongs to nobody; system.conf stays root's.
    ASSERT_EQ(::chown(dir.File("users.ini").c_str(), kNobody, kNobody), 0);
    struct Case
    {
        const char* name;
        const char* target;
        bool saved;
    };
    const Case cases[] = {
        {"into root's file", "system.conf", false},
        {"into the user's own file", "users.ini", true},
    };
    for (const auto& c : cases) {
        // The link of the previous case is removed; the first pass finds nothing to remove.
        fs::remove(dir.File("a.ini"));
        fs::create_symlink(c.target, dir.File("a.ini"));
        ASSERT_EQ(::lchown(dir.File("a.ini").c_str(), kNobody, kNobody), 0);
        ProfileFile f(dir.File("a.ini"));
        f.Write("s", "k", "new");
        // The link belongs to nobody: CanSave refuses a target of another owner, root here, and
        // allows nobody's own file; Flush agrees with it.
        EXPECT_EQ(f.CanSave(), c.saved) << c.name;
        EXPECT_EQ(f.Flush(), c.saved) << c.name;
        EXPECT_EQ(LinkText(dir.File("a.ini")), c.target) << c.name;
    }
    // root's file is unchanged, and only the user's file took the new value.
    EXPECT_EQ(dir.Read("system.conf"), "secret\n");
    EXPECT_EQ(dir.Read("users.ini"), "[s]\r\nk=new\r\n");
}

TEST(ProfileDisk, HardLinksGoOnSharingTheFile)
{
    TempDir dir;
    dir.Write("a.ini", "[s]\r\nk=old\r\n");
    ASSERT_EQ(::link(dir.File("a.ini").c_str(), dir.File("other.ini").c_str()), 0);
    const ino_t inode = InodeOf(dir.File("a.ini"));
    ProfileFile f(dir.File("a.ini"));
    f.Write("s", "k", "new");
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nk=new\r\n");
    EXPECT_EQ(dir.Read("other.ini"), "[s]\r\nk=new\r\n");
    // Written in place: the inode is kept, so other.ini, a second name for it, shows the new
    // content too.
    EXPECT_EQ(InodeOf(dir.File("a.ini")), inode);
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"a.ini", "other.ini"}));
}

TEST(ProfileDisk, AFailedWriteInPlacePutsTheOldContentBack)
{
    TempDir dir;
    const std::string old = "[s]\nk=old\n";
    dir.Write("a.ini", old);
    ASSERT_EQ(::link(dir.File("a.ini").c_str(), dir.File("other.ini").c_str()), 0);
    ProfileFile f(dir.File("a.ini"));
    f.Write("s", "k", std::string(100000, 'x'));
    int rc = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return f.Flush() ? 0 : 1;
    });
    EXPECT_EQ(rc, 1);
    // The in-place write that failed past the size limit put the old bytes back, and both names
    // still share them.
    EXPECT_EQ(dir.Read("a.ini"), old);
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"a.ini", "other.ini"}));
}

TEST(ProfileDisk, RootKeepsTheOwnerGroupAndModeOfAUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can save a file of another user";
    TempDir dir;
    dir.Write("a.ini", "[s]\r\nk=old\r\n");
    ASSERT_EQ(::chown(dir.File("a.ini").c_str(), kNobody, kNobody), 0);
    ::chmod(dir.File("a.ini").c_str(), 0640);
    const ino_t inode = InodeOf(dir.File("a.ini"));
    ProfileFile f(dir.File("a.ini"));
    f.Write("s", "k", "new");
    ASSERT_TRUE(f.Flush());
    struct stat st;
    ASSERT_EQ(::stat(dir.File("a.ini").c_str(), &st), 0);
    // A new inode shows the file was replaced, yet nobody's owner, group and 0640 carry over to
    // it.
    EXPECT_NE(st.st_ino, inode) << "replaced, not written in place";
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nk=new\r\n");
}

TEST(ProfileDisk, ASharedInstallIsWrittenInPlaceWithNoStrayFile)
{
    // The folder belongs to the administrator; the user may write the file alone.
    TempDir dir;
    fs::create_directory(dir.File("app"));
    dir.Write("app/settings.ini", "[s]\r\nk=old\r\n");
    ::chmod(dir.File("app/settings.ini").c_str(), 0666);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(dir.File("app").c_str(), 0555);
    const ino_t inode = InodeOf(dir.File("app/settings.ini"));
    const std::string path = dir.File("app/settings.ini");
    int rc = InChild([&] {
        if (!BecomeNobody())
            return 100;
        ProfileFile f(path);
        // 2 if CanSave already refuses; the file itself is writable for nobody.
        if (!f.CanSave())
            return 2;
        f.Write("s", "k", "new");
        return f.Flush() ? 0 : 1;
    });
    ::chmod(dir.File("app").c_str(), 0755);
    ASSERT_NE(rc, 100) << "could not become nobody";
    EXPECT_EQ(rc, 0) << "2: refused before the save, 1: the save failed";
    EXPECT_EQ(dir.Read("app/settings.ini"), "[s]\r\nk=new\r\n");
    // The same inode and no other file in app: the save went into the file itself.
    EXPECT_EQ(InodeOf(dir.File("app/settings.ini")), inode);
    EXPECT_EQ(FilesIn(dir.File("app")), std::set<std::string>{"settings.ini"});
}

// ASCII text after a two-byte mark, as UTF-16 in either byte order.
std::string Le(const std::string& text)
{
    // The two mark bytes are copied as they are; each later byte is followed by a zero byte, so
    // Le("\xFF\xFEab") is the mark, 'a', 0, 'b', 0.
    std::string out = text.substr(0, 2);
    for (char c : text.substr(2))
        out += std::string{c, '\0'};
    return out;
}

std::string Be(const std::string& text)
{
    std::string out = text.substr(0, 2);
    // As Le, but each zero byte goes before its character.
    for (char c : text.substr(2))
        out += std::string{'\0', c};
    return out;
}

TEST(ProfileDisk, AByteOrderMarkIsReadPastAndKept)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::optional<std::string> x;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"mark before the first section", kMark + "[window]\r\nx=5\r\n", "5", kMark + "[window]\r\nx=7\r\n"},
        {"mark before a comment", kMark + "; mine\n[window]\nx=5\n", "5",
         kMark + "; mine\r\n[window]\r\nx=7\r\n"},
        {"mark alone", kMark, std::nullopt, kMark + "[window]\r\nx=7\r\n"},
        {"no mark", "[window]\r\nx=5\r\n", "5", "[window]\r\nx=7\r\n"},
        {"UTF-16 LE", Le("\xFF\xFE[window]\r\nx=5\r\n"), "5", Le("\xFF\xFE[window]\r\nx=7\r\n")},
        {"UTF-16 BE", Be("\xFE\xFF[window]\r\nx=5\r\n"), "5", Be("\xFE\xFF[window]\r\nx=7\r\n")},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("settings.ini", c.file);
        ProfileFile f(dir.File("settings.ini"));
        EXPECT_EQ(f.Read("window", "x"), c.x) << c.name;
        f.Write("window", "x", "7");
        ASSERT_TRUE(f.Flush()) << c.name;
        EXPECT_EQ(dir.Read("settings.ini"), c.saved) << c.name;
    }
}

TEST(ProfileDisk, AFileThatCannotBeReadIsNeverSavedOver)
{
    // Write-only for its owner: an ordinary user cannot read it (root could).
    TempDir dir;
    const std::string old = "[s]\r\nk=old\r\nmine=1\r\n";
    dir.Write("a.ini", old);
    ::chmod(dir.File("a.ini").c_str(), 0222);
    const std::string path = dir.File("a.ini");
    int rc = AsOrdinaryUser(dir.Path(), [&] {
        ProfileFile f(path);
        // 2 if anything is read or the file is deemed savable; since the content is unknown, a
        // save would lose the lines that are in it.
        if (f.Read("s", "k") || f.CanSave())
            return 2;
        f.Write("s", "k", "new");
        // Success here, 0, is a refused Flush; 1 means the file was saved over.
        return f.Flush() ? 1 : 0;
    });
    ASSERT_NE(rc, 100) << "could not become nobody";
    EXPECT_EQ(rc, 0) << "2: read or deemed savable, 1: saved over";
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(dir.Read("a.ini"), old);
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"a.ini"});

    // A file whose read fails with an I/O error (this process's memory, unmapped at 0).
    ProfileFile broken("/proc/self/mem");
    // A file that cannot be read through is refused as well.
    EXPECT_FALSE(broken.CanSave());
    broken.Write("s", "k", "new");
    EXPECT_FALSE(broken.Flush());
}

TEST(ProfileDisk, AKilledSaveLeavesATemporaryThatTheNextSaveRemoves)
{
    TempDir dir;
    dir.Write("a.ini", "[s]\nk=old\n");
    ProfileFile f(dir.File("a.ini"));
    f.Write("s", "k", std::string(100000, 'x'));
    int rc = FlushKilledAtTheSizeLimit(f);
    ASSERT_EQ(rc, -1);
    std::set<std::string> left = FilesIn(dir.Path());
    left.erase("a.ini");
    // The killed save leaves one temporary, whose name begins with the prefix for a.ini and which
    // holds exactly the 4096 bytes that fit under the limit.
    ASSERT_EQ(left.size(), 1u);
    const std::string leftover = *left.begin();
    EXPECT_EQ(leftover.rfind(tirl::win::TemporaryPrefix("a.ini"), 0), 0u) << leftover;
    EXPECT_EQ(fs::file_size(dir.File(leftover)), 4096u);

    // Names that are not stale temporaries of this file stay.
    const std::string prefix = tirl::win::TemporaryPrefix("a.ini");
    // Each of these must survive the next save: another program's name, another file's prefix, a
    // pid that is alive (1), and a suffix shorter than six characters.
    const std::set<std::string> others = {
        ".a.ini.Ab3dEf",                                          // another program's, e.g. rsync's
        tirl::win::TemporaryPrefix("b.ini") + "999999999-Ab3dEf", // another file's
        prefix + "1-Ab3dEf",                                      // a live process may be saving
        prefix + "999999999-Ab3",                                 // not the shape
    };
    for (const auto& name : others)
        dir.Write(name, "x");
    // This process's own pid, with no save of ours going on, still marks a stale temporary.
    dir.Write(prefix + std::to_string(::getpid()) + "-Zz09aB", "x"); // none of ours is running

    ProfileFile next(dir.File("a.ini"));
    next.Write("s", "k", "new");
    ASSERT_TRUE(next.Flush());
    std::set<std::string> expected = others;
    expected.insert("a.ini");
    // Both stale temporaries are gone, and the four other names stay.
    EXPECT_EQ(FilesIn(dir.Path()), expected);
    EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nk=new\r\n");
}

// Files that have stayed unchanged long enough to be trusted by their stamp: the settle
// time is shortened, and each file waits it out before it is read.
class ProfileUnchanged : public ::testing::Test
{
protected:
    // 50,000,000 ns, that is 50 ms, in place of the 2 s that TearDown sets back for later tests.
    static constexpr int64_t kSettle = 50'000'000;
    void SetUp() override { tirl::win::SetProfileSettleTime(kSettle); }
    void TearDown() override { tirl::win::SetProfileSettleTime(2'000'000'000); }

    // Waits until the file's last change is older than the settle time.
    static bool Settle(const std::string& path)
    {
        const std::optional<FileStamp> changed = tirl::win::StampOf(path);
        // Up to 500 tries 10 ms apart, about 5 s; false when the file has no stamp or the clock
        // never gets far enough.
        for (int i = 0; changed && i < 500; ++i) {
            timespec now;
            ::clock_gettime(CLOCK_REALTIME, &now);
            // The margin is twice the settle time: the wall clock in nanoseconds must pass the
            // change time by more than 100 ms.
            if (int64_t(now.tv_sec) * 1000000000 + now.tv_nsec > changed->changed + 2 * kSettle)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static void WriteSettled(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
        // Any test that uses this stops here when the file does not settle.
        ASSERT_TRUE(Settle(path)) << "the clock does not move";
    }

    // What the file would hold if the close's writes were made to `bytes`: the engine on
    // the bytes alone, which never keeps or compares anything.
    static std::string WithWrites(const std::string& bytes,
                                  const std::vector<std::array<std::string, 3>>& writes)
    {
        // Given an empty path, the model is built from Parse alone, so its Serialize is the
        // expected content of the file.
        ProfileFile model("");
        model.Parse(bytes);
        for (const auto& [section, key, value] : writes)
            model.Write(section, key, value);
        return model.Serialize();
    }
};

// Key 1 of [key] holds an empty value, and a comment line comes first.
const std::string kKeys = "; mine\r\n[key]\r\n0=a.wav\r\n1=\r\n[volumn]\r\n0=42\r\n1=100\r\n";

// The load: reads, then the object goes, as the program's load operations do.
void ReadKeys(const std::string& path)
{
    ProfileFile load(path);
    for (const char* n : {"0", "1"}) {
        // The values are dropped; the tests look at how a later object on the same file behaves
        // after this load.
        load.Read("key", n);
        load.Read("volumn", n);
    }
}

// The very values that kKeys holds, the empty one included.
const std::vector<std::array<std::string, 3>> kSameKeys = {
    {"key", "0", "a.wav"}, {"key", "1", ""}, {"volumn", "0", "42"}, {"volumn", "1", "100"}};

TEST_F(ProfileUnchanged, WritesOfTheValuesThatTheFileHoldsRewriteNothing)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool readBefore; // by an earlier object, or only by the one that writes
    };
    const std::vector<Case> cases = {
        {"read by the load", kKeys, true},
        {"read by the same object", kKeys, false},
        {"with a mark", kMark + kKeys, true},
        {"UTF-16", Le("\xFF\xFE" + kKeys), true},
        {"UTF-16, the same object", Le("\xFF\xFE" + kKeys), false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("Key.ini");
        WriteSettled(path, c.bytes);
        // A killed save's temporary: a save that writes nothing still clears it away.
        dir.Write(tirl::win::TemporaryPrefix("Key.ini") + "999999999-Ab3dEf", "x");
        if (c.readBefore)
            ReadKeys(path);
        const FileStamp before = *tirl::win::StampOf(path);
        ProfileFile close(path);
        EXPECT_EQ(close.Read("KEY", "0"), "a.wav") << c.name;
        for (const auto& [section, key, value] : kSameKeys)
            close.Write(section, key, value);
        // Writes of the same values still make the object dirty; it is the Flush that finds
        // nothing to change.
        EXPECT_TRUE(close.Dirty()) << c.name;
        EXPECT_TRUE(close.Flush()) << c.name;
        EXPECT_FALSE(close.Dirty()) << c.name;
        // An equal stamp shows the file was not rewritten.
        EXPECT_EQ(*tirl::win::StampOf(path), before) << c.name << ": the file was written";
        EXPECT_EQ(dir.Read("Key.ini"), c.bytes) << c.name;
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"Key.ini"}) << c.name;
        // The object serializes the file's own bytes, mark and encoding included.
        EXPECT_EQ(close.Serialize(), c.bytes) << c.name;
    }
}

TEST_F(ProfileUnchanged, WhatIsNotTheSameBytesIsSavedAsEver)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::array<std::string, 3>> writes;
    };
    const std::vector<Case> cases = {
        {"a new value", kKeys, {{"key", "1", ""}, {"volumn", "0", "43"}}},
        {"a new key", kKeys, {{"key", "0", "a.wav"}, {"key", "2", ""}}},
        {"a new section", kKeys, {{"key", "0", "a.wav"}, {"window", "x", "1"}}},
        {"the same value, other spelling", kKeys, {{"volumn", "0", " 42 "}}},
        {"a line end that is no CR LF", "[key]\r\n0=a.wav\n[volumn]\r\n0=42\r\n", {{"key", "0", "a.wav"}}},
        {"no line end at the end", "[key]\r\n0=a.wav", {{"key", "0", "a.wav"}}},
        {"blanks around the equals sign", "[key]\r\n0 = a.wav\r\n", {{"key", "0", "a.wav"}}},
        {"a key read as missing", kKeys, {{"key", "9", ""}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("Key.ini");
        WriteSettled(path, c.bytes);
        ReadKeys(path);
        // A read of key 9 that finds nothing, for the case that then adds that key.
        ProfileFile(path).Read("key", "9");
        const FileStamp before = *tirl::win::StampOf(path);
        ProfileFile close(path);
        for (const auto& [section, key, value] : c.writes)
            close.Write(section, key, value);
        ASSERT_TRUE(close.Flush()) << c.name;
        EXPECT_EQ(dir.Read("Key.ini"), WithWrites(c.bytes, c.writes)) << c.name;
        EXPECT_NE(dir.Read("Key.ini"), c.bytes) << c.name;
        // Replaced whole through a temporary, as every save that changes bytes is.
        EXPECT_NE(tirl::win::StampOf(path)->inode, before.inode) << c.name;
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"Key.ini"}) << c.name;
    }
}

TEST_F(ProfileUnchanged, WritesWhosePlacesAnEarlierReadFoundGoWhereTheParsedFileHasThem)
{
    // Two sections named a and sections B and empty give writes that fall in places where
    // searching by name alone could go wrong.
    const std::string file =
        "; mine\r\n[a]\r\nx=1\r\n; end of a\r\n\r\n[B]\r\ny = 2\r\n[empty]\r\n[a]\r\nx=second\r\n"
        "[last]\r\nz=3\r\n";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::array<std::string, 3>> writes;
    };
    const std::vector<Case> cases = {
        {"a value", file, {{"a", "x", "9"}}},
        {"a value, names in other case", file, {{" A ", "X", "9"}}},
        {"a line with blanks", file, {{"b", "Y", "2"}}},
        {"the same key twice", file, {{"a", "x", "8"}, {"A", "x", "9"}}},
        {"new keys after the last entry", file, {{"a", "n", "1"}, {"a", "m", "2"}, {"A", "N", "3"}}},
        {"a new key in an empty section", file, {{"empty", "n", "1"}}},
        {"a new key in the last section", file, {{"last", "n", "1"}}},
        {"new sections at the end",
         file,
         {{"new", "k", "1"}, {"other", "k", "2"}, {"NEW", "K", "3"}, {"New", "j", "4"}}},
        {"all of it",
         file,
         {{"new", "k", "1"},
          {"last", "z", "4"},
          {"a", "n", "1"},
          {"b", "y", "5"},
          {"a", "x", "1"},
          {"empty", "n", "2"}}},
        {"with a mark", kMark + file, {{"a", "x", "9"}, {"a", "n", "1"}, {"new", "k", "1"}}},
        {"a value with a line break", file, {{"a", "x", "1\r\n[evil]"}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("a.ini");
        WriteSettled(path, c.bytes);
        {
            ProfileFile load(path);
            for (const auto& [section, key, value] : c.writes)
                load.Read(section, key);
        }
        const FileStamp before = *tirl::win::StampOf(path);
        ProfileFile close(path);
        for (const auto& [section, key, value] : c.writes)
            close.Write(section, key, value);
        ASSERT_TRUE(close.Flush()) << c.name;
        const std::string expected = WithWrites(c.bytes, c.writes);
        EXPECT_EQ(dir.Read("a.ini"), expected) << c.name;
        EXPECT_NE(tirl::win::StampOf(path)->inode, before.inode) << c.name;
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"a.ini"}) << c.name;
        // The object goes on from what it saved.
        EXPECT_EQ(close.Serialize(), expected) << c.name;
        // After the save, reading the last write's key gives that value as a read would return it,
        // not necessarily as it was written.
        EXPECT_EQ(close.Read(c.writes.back()[0], c.writes.back()[1]),
                  tirl::win::ProfileValueAsRead(c.writes.back()[2]))
            << c.name;
        // A further save starts from what was saved, not from the bytes that the load read.
        close.Write("a", "x", "after");
        ASSERT_TRUE(close.Flush()) << c.name;
        EXPECT_EQ(dir.Read("a.ini"), WithWrites(expected, {{"a", "x", "after"}})) << c.name;
    }
}

TEST_F(ProfileUnchanged, ASplicedSaveKeepsHardLinksAndSymbolicLinks)
{
    TempDir dir;
    const std::string path = dir.File("Key.ini");
    WriteSettled(dir.File("real.ini"), kKeys);
    fs::create_symlink("real.ini", path);
    ASSERT_EQ(::link(dir.File("real.ini").c_str(), dir.File("other.ini").c_str()), 0);
    // Creating the hard link updates the inode's status-change time, so the file is settled again
    // before the load.
    ASSERT_TRUE(Settle(dir.File("real.ini")));
    ReadKeys(path);
    const ino_t inode = InodeOf(dir.File("real.ini"));
    ProfileFile close(path);
    close.Write("volumn", "0", "7");
    ASSERT_TRUE(close.Flush());
    const std::string expected = WithWrites(kKeys, {{"volumn", "0", "7"}});
    EXPECT_EQ(dir.Read("real.ini"), expected);
    EXPECT_EQ(dir.Read("other.ini"), expected);
    // The same inode: other.ini still shares the file, so the save was written in place.
    EXPECT_EQ(InodeOf(dir.File("real.ini")), inode);
    EXPECT_EQ(LinkText(path), "real.ini");

    // Without the hard link, the spliced save replaces the target of the link.
    fs::remove(dir.File("other.ini"));
    // Removing the hard link changes the inode's status-change time too, hence another settle.
    ASSERT_TRUE(Settle(dir.File("real.ini")));
    ReadKeys(path);
    ProfileFile again(path);
    again.Write("volumn", "0", "8");
    ASSERT_TRUE(again.Flush());
    EXPECT_EQ(dir.Read("real.ini"), WithWrites(kKeys, {{"volumn", "0", "8"}}));
    // With no other name left, real.ini is replaced through a temporary, and the symbolic link
    // still names it.
    EXPECT_NE(InodeOf(dir.File("real.ini")), inode);
    EXPECT_EQ(LinkText(path), "real.ini");
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"Key.ini", "real.ini"}));
}

TEST_F(ProfileUnchanged, ASharedInstallIsStillWrittenInPlace)
{
    // The folder takes no new file, so there is no temporary to splice into.
    TempDir dir;
    fs::create_directory(dir.File("app"));
    const std::string path = dir.File("app/Key.ini");
    dir.Write("app/Key.ini", kKeys);
    ::chmod(path.c_str(), 0666);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(dir.File("app").c_str(), 0555);
    const ino_t inode = InodeOf(path);
    int rc = InChild([&] {
        if (!BecomeNobody())
            return 100;
        // Settled as nobody, inside the child, before the load.
        if (!Settle(path))
            return 2;
        ReadKeys(path);
        ProfileFile close(path);
        close.Write("volumn", "0", "7");
        return close.Flush() ? 0 : 1;
    });
    ::chmod(dir.File("app").c_str(), 0755);
    ASSERT_NE(rc, 100) << "could not become nobody";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(dir.Read("app/Key.ini"), WithWrites(kKeys, {{"volumn", "0", "7"}}));
    // The folder is read-only, so the change went into the same inode and no temporary was left.
    EXPECT_EQ(InodeOf(path), inode);
    EXPECT_EQ(FilesIn(dir.File("app")), std::set<std::string>{"Key.ini"});
}

TEST_F(ProfileUnchanged, AWriteThatChangesTheFileWaitsAndReadsSeeIt)
{
    TempDir dir;
    const std::string path = dir.File("Key.ini");
    WriteSettled(path, kKeys);
    ReadKeys(path);
    ProfileFile close(path);
    close.Write("volumn", "0", "7");
    // A read after the write sees the unsaved value; other keys come from the file.
    EXPECT_EQ(close.Read("volumn", "0"), "7");
    EXPECT_EQ(close.Read("key", "0"), "a.wav");
    ASSERT_TRUE(close.Flush());
    EXPECT_EQ(dir.Read("Key.ini"), WithWrites(kKeys, {{"volumn", "0", "7"}}));
}

TEST_F(ProfileUnchanged, AFileChangedBehindOurBackIsReadAgain)
{
    const std::string edited = "; mine\r\n[key]\r\n0=b.wav\r\n1=\r\n[volumn]\r\n0=50\r\n1=100\r\n";
    // Equal sizes let the in-place edit overwrite kKeys byte for byte, leaving a file of the same
    // size.
    ASSERT_EQ(edited.size(), kKeys.size());
    auto inPlace = [&](const std::string& path) {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f << edited;
    };
    auto keepTimes = [&](const std::string& path, const std::function<void(const std::string&)>& edit) {
        struct stat st;
        ::stat(path.c_str(), &st);
        edit(path);
        // times[0] is the access time and times[1] the change time restored by utimensat; the
        // status-change time cannot be set back this way.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> edit;
        std::optional<std::string> after; // the file as the editor left it
    };
    const std::vector<Case> cases = {
        {"rewritten in place, same size", inPlace, edited},
        {"rewritten in place, its times put back", [&](auto& p) { keepTimes(p, inPlace); }, edited},
        {"replaced, its times put back",
         [&](auto& p) {
             keepTimes(p, [&](const std::string& q) {
                 // A new file renamed over the old one: new inode, yet the old times.
                 std::ofstream(q + ".new", std::ios::binary) << edited;
                 fs::rename(q + ".new", q);
             });
         },
         edited},
        {"grown", [&](auto& p) { std::ofstream(p, std::ios::app | std::ios::binary) << "[more]\r\n"; },
         kKeys + "[more]\r\n"},
        {"removed", [&](auto& p) { fs::remove(p); }, std::nullopt},
    };
    // The editor comes before the close opens the file, or while it has it open.
    for (bool whileOpen : {false, true})
        for (const auto& c : cases) {
            const std::string name = c.name + std::string(whileOpen ? ", while open" : ", before");
            TempDir dir;
            const std::string path = dir.File("Key.ini");
            WriteSettled(path, kKeys);
            ReadKeys(path);
            std::optional<ProfileFile> close;
            // whileOpen: the close object exists before the edit.
            if (whileOpen)
                close.emplace(path);
            c.edit(path);
            if (!whileOpen)
                close.emplace(path);
            // One value changes: its place was found by the load, so the bytes would be
            // spliced, were they still the ones that the load read.
            auto writes = kSameKeys;
            writes.push_back({"volumn", "1", "7"});
            for (const auto& [section, key, value] : writes)
                close->Write(section, key, value);
            ASSERT_TRUE(close->Flush()) << name;
            // Our writes win, over what the editor left: nothing of theirs else is lost.
            EXPECT_EQ(dir.Read("Key.ini"), WithWrites(c.after.value_or(""), writes)) << name;
            EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"Key.ini"}) << name;
        }
}

TEST_F(ProfileUnchanged, AFileReadJustAfterAChangeIsNotTrustedByItsStamp)
{
    // Changed again at once, the file may keep its times (they are coarse): the read that
    // came between must not vouch for what the file holds.
    TempDir dir;
    const std::string path = dir.File("Key.ini");
    // No settle: the load reads the file right after it was written.
    dir.Write("Key.ini", kKeys);
    ReadKeys(path);
    struct stat st;
    ::stat(path.c_str(), &st);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites only the start of the file: the new bytes are as long as the ones they
        // replace, so "0=a.wav" becomes "0=b.wav" and the size stays.
        f << "; mine\r\n[key]\r\n0=b.wav";
    }
    // The times go back to what they were, so only the bytes tell of the change.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    ProfileFile close(path);
    close.Write("key", "0", "a.wav");
    ASSERT_TRUE(close.Flush());
    // Writing a.wav back restores exactly kKeys, which the close can give only if it reads the
    // changed bytes and not what the load found.
    EXPECT_EQ(dir.Read("Key.ini"), kKeys);
}

TEST_F(ProfileUnchanged, ReadsFromWhatAnEarlierObjectFoundAreTheFilesOwn)
{
    TempDir dir;
    const std::string path = dir.File("a.ini");
    // A quoted value, a repeated key in another case, and a second section s in another case:
    // places where a read by name alone could pick the wrong line.
    const std::string bytes = "[s]\r\nk=\"quoted\"\r\nK=second\r\n[S]\r\nk=other\r\n[t]\r\nn=1\r\n";
    WriteSettled(path, bytes);
    const std::vector<std::pair<std::string, std::string>> names = {
        {"s", "k"}, {" S ", "K"}, {"s", "none"}, {"none", "k"}, {"t", "n"}};
    {
        ProfileFile load(path);
        for (const auto& [section, key] : names)
            load.Read(section, key);
    }
    ProfileFile model("");
    // The model parses the same bytes with no file, and gives the answers the file itself would
    // give.
    model.Parse(bytes);
    ProfileFile again(path);
    for (const auto& [section, key] : names)
        EXPECT_EQ(again.Read(section, key), model.Read(section, key)) << section << "/" << key;
    // One that the earlier object did not read is read from the file.
    EXPECT_EQ(again.Read("t", "N"), "1");
    // A write that changes the file after writes that did not keeps them all.
    ProfileFile close(path);
    close.Write("s", "k", "quoted");
    close.Write("t", "n", "1");
    close.Write("t", "m", "2");
    ASSERT_TRUE(close.Flush());
    // The unchanged writes of k and n are kept in the save that adding m makes.
    EXPECT_EQ(dir.Read("a.ini"), WithWrites(bytes, {{"s", "k", "quoted"}, {"t", "n", "1"}, {"t", "m", "2"}}));
}

TEST_F(ProfileUnchanged, ASaveThatCouldNotHappenFailsAlsoWhenNothingChanges)
{
    // Read-only for an ordinary user, the owner (root may write anything).
    for (bool readBefore : {true, false}) {
        TempDir dir;
        const std::string path = dir.File("Key.ini");
        dir.Write("Key.ini", kKeys);
        ::chmod(path.c_str(), 0444);
        int rc = AsOrdinaryUser(dir.Path(), [&] {
            if (!Settle(path))
                return 2;
            if (readBefore)
                ReadKeys(path);
            ProfileFile close(path);
            close.Write("key", "0", "a.wav");
            return close.Flush() ? 0 : 1;
        });
        ASSERT_NE(rc, 100) << "could not become nobody";
        // The writes change nothing, yet Flush reports failure, whether or not a load came before.
        EXPECT_EQ(rc, 1) << (readBefore ? "read before" : "read by the same object");
        EXPECT_EQ(dir.Read("Key.ini"), kKeys);
    }
}

} // namespace
