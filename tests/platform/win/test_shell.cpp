/*
 * Tests that ShellExecuteA starts the configured opener with the address as its one and only
 * argument, returns 42 at once without waiting for it, and gives 2 when the opener cannot start or
 * the address is empty. The ShellOpen fixture installs a shell script as the opener. Each run of
 * the script writes its arguments to a "rec." file in a temporary folder, and Records polls that
 * folder until enough runs have finished. Other checks cover verbs, inherited descriptors and
 * zombie children.
 */
#include "tempdir.h"
#include "waituntil.h"
#include "win/shell.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tirl::test::TempDir;
using namespace std::chrono_literals;

namespace {

// Polls `done` every 5 ms for at most `limit`, so a slow machine gets time before a check gives
// up.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    return tirl::test::WaitUntil(done, limit, 5ms);
}

// Zombie children of this process: what an opener that nobody reaped leaves behind.
int ZombieChildren()
{
    int count = 0;
    std::error_code ec;
    // Each all-digit entry of /proc is a process. The error_code overload makes an unreadable
    // /proc count zero instead of throwing.
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(e.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // The command name in parentheses may itself hold spaces or ')', so fields are read after
        // the last ')'. For example, "123 (a) b) Z 456" gives state 'Z' and parent 456.
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        // Only zombies whose parent is this test process count, so other processes on the machine
        // cannot fail the test.
        if (state == 'Z' && ppid == ::getpid())
            ++count;
    }
    return count;
}

// An opener that records its arguments, NUL-separated, one file per run. Given the first
// argument "wait-for-go" it records only once the file "go" appears (for ten seconds at most).
class ShellOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // printf '%s\0' ends every argument with a NUL, so an argument holding spaces or quotes
        // stays one entry. Writing tmp.PID first and renaming it to rec.PID means Records never
        // reads a half-written file.
        std::string script =
            "#!/bin/sh\n"
            "dir='" +
            dir_.Path() +
            "'\n"
            "if [ \"$1\" = wait-for-go ]; then\n"
            "  i=0\n"
            "  while [ ! -e \"$dir/go\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
            "fi\n"
            "printf '%s\\0' \"$@\" > \"$dir/tmp.$$\" && mv \"$dir/tmp.$$\" \"$dir/rec.$$\"\n";
        dir_.Write("opener.sh", script);
        ::chmod(dir_.File("opener.sh").c_str(), 0755);
        // From here on, ShellExecuteA runs this script. TearDown's empty string puts the default
        // back, as DefaultsToXdgOpen shows.
        tirl::win::SetShellOpenCommand(dir_.File("opener.sh"));
    }
    void TearDown() override { tirl::win::SetShellOpenCommand(""); }

    // Every run's arguments, once `runs` runs have recorded.
    std::vector<std::vector<std::string>> Records(size_t runs)
    {
        std::vector<std::vector<std::string>> records;
        bool ok = WaitFor([&] {
            // Cleared on every poll, because each poll rereads every record file and would
            // otherwise count it again.
            records.clear();
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir_.Path(), ec)) {
                // Only finished records count; tmp.PID files are still being written.
                if (e.path().filename().string().rfind("rec.", 0) != 0)
                    continue;
                std::string bytes = dir_.Read(e.path().filename().string());
                std::vector<std::string> args;
                size_t start = 0;
                // Splits on each NUL. Since every argument ends with one, nothing is left over,
                // and an empty argument becomes "".
                for (size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1)
                    args.push_back(bytes.substr(start, nul - start));
                records.push_back(args);
            }
            return records.size() >= runs;
        });
        EXPECT_TRUE(ok) << "the opener recorded " << records.size() << " of " << runs << " runs in time";
        return records;
    }

    TempDir dir_;
};

} // namespace

TEST_F(ShellOpen, AddressArrivesAsOneArgumentUnchanged)
{
    // Quotes, $(), backticks, $HOME and redirections: if any shell interpreted the address,
    // "pwned" would be created or the argument split.
    const std::string address = "https://example.org/a b/?q=\"x\" 'y';echo hi $(touch " + dir_.File("pwned") +
                                ") `id` $HOME %20 & | > <";
    // Parameters and directory are expected to be ignored: only the address is recorded.
    EXPECT_EQ(ShellExecuteA(nullptr, "open", address.c_str(), "--extra args", "/nonexistent", SW_SHOWNORMAL),
              42);
    auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], std::vector<std::string>{address});
    EXPECT_FALSE(dir_.Exists("pwned"));
}

TEST_F(ShellOpen, TheOpenerHasOnlyTheStandardDescriptorsOpen)
{
    // Descriptors of ours without close-on-exec, as a library may leave them.
    int file = ::open("/dev/null", O_RDONLY);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_GE(file, 0);
    const std::string list = dir_.File("fds");
    dir_.Write("fds.sh", "#!/bin/sh\nls -l /proc/self/fd > '" + list + ".tmp' && mv '" + list + ".tmp' '" +
                             list + "'\n");
    ::chmod(dir_.File("fds.sh").c_str(), 0755);
    tirl::win::SetShellOpenCommand(dir_.File("fds.sh"));
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "https://example.org", nullptr, nullptr, SW_SHOWNORMAL), 42);
    ASSERT_TRUE(WaitFor([&] { return dir_.Exists("fds"); }));
    for (int fd : {file, pipe[0], pipe[1]})
        ::close(fd);

    // Each line "... N -> target"; the one ls opens to read the folder is its own.
    std::vector<std::string> open;
    std::istringstream in(dir_.Read("fds"));
    for (std::string line; std::getline(in, line);) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        std::string target = line.substr(arrow + 4);
        // Skips /proc/PID/fd, the folder that ls itself opens to list.
        if (target.rfind("/proc/", 0) == 0 && target.size() > 3 && target.substr(target.size() - 3) == "/fd")
            continue;
        // The descriptor number is the word just before " -> ".
        size_t space = line.rfind(' ', arrow - 1);
        open.push_back(line.substr(space + 1, arrow - space - 1));
    }
    EXPECT_EQ(open, (std::vector<std::string>{"0", "1", "2"})) << dir_.Read("fds");
}

TEST_F(ShellOpen, OnlyTheOpenVerbIsSupported)
{
    struct Case
    {
        const char* verb;
        HINSTANCE result;
    };
    // Verbs match case-insensitively; every other verb, including empty and null, gives 31 and
    // starts nothing.
    const Case cases[] = {
        {"open", 42}, {"OPEN", 42},  {"Open", 42},  {"edit", 31},    {"print", 31},
        {"", 31},     {nullptr, 31}, {"opens", 31}, {"explore", 31},
    };
    int started = 0;
    for (const auto& c : cases) {
        std::string file = std::string("verb-") + (c.verb ? c.verb : "(null)");
        EXPECT_EQ(ShellExecuteA(nullptr, c.verb, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL), c.result)
            << file;
        // Counts the starts, so Records waits for exactly that many runs.
        started += c.result == 42;
    }
    auto records = Records(started);
    std::vector<std::string> files;
    for (const auto& r : records)
        files.insert(files.end(), r.begin(), r.end());
    // Sorted because separate runs finish in any order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"verb-OPEN", "verb-Open", "verb-open"}));
}

TEST_F(ShellOpen, ReturnsWithoutWaitingForTheOpener)
{
    auto before = std::chrono::steady_clock::now();
    // The opener blocks until "go" exists, so returning well under five seconds shows no wait.
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "wait-for-go", nullptr, nullptr, SW_SHOWNORMAL), 42);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    // The opener is still waiting for us: nothing recorded yet.
    EXPECT_FALSE(dir_.Exists("go"));
    dir_.Write("go", "");
    auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], std::vector<std::string>{"wait-for-go"});
}

TEST_F(ShellOpen, FinishedOpenersLeaveNoZombies)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ShellExecuteA(nullptr, "open", ("run-" + std::to_string(i)).c_str(), nullptr, nullptr, 1),
                  42);
    // Waits until all five have finished before looking for unreaped children.
    Records(5);
    EXPECT_TRUE(WaitFor([] { return ZombieChildren() == 0; })) << ZombieChildren() << " zombies";
}

TEST_F(ShellOpen, OpenerThatCannotStartGivesFileNotFound)
{
    // A missing file, a name not found on PATH, and a directory that cannot be executed.
    const std::string cases[] = {dir_.File("missing-opener"), "tirl-no-such-opener-anywhere", dir_.Path()};
    for (const auto& opener : cases) {
        tirl::win::SetShellOpenCommand(opener);
        EXPECT_EQ(ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, nullptr, 1), 2) << opener;
    }
}

TEST_F(ShellOpen, EmptyAddressGivesFileNotFound)
{
    // Both an empty and a null address give 2.
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1), 2);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, 1), 2);
}

TEST(ShellOpenCommand, DefaultsToXdgOpen)
{
    // An empty setting brings back this default.
    EXPECT_EQ(tirl::win::ShellOpenCommand(), "xdg-open");
    tirl::win::SetShellOpenCommand("/bin/true");
    EXPECT_EQ(tirl::win::ShellOpenCommand(), "/bin/true");
    tirl::win::SetShellOpenCommand("");
    EXPECT_EQ(tirl::win::ShellOpenCommand(), "xdg-open");
}
