// The Run value's desktop entry with the desktops' own tools: desktop-file-validate accepts
// it, and GLib's launcher (`gio launch`, as GNOME, Xfce and others start autostart entries)
// really starts the program from folders with awkward names.
#include "scopedenv.h"
#include "tempdir.h"
#include "waituntil.h"
#include "win/registry.h"
#include "win/winpath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tirl::test::ScopedEnv;
using tirl::test::TempDir;

namespace {

// Reports whether an executable named `tool` sits in one of the PATH folders, so the test can be
// skipped rather than fail where a desktop tool is not installed.
bool OnPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    // With PATH unset, the common system folders are searched instead.
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The loop runs while start <= size so that a trailing colon still yields its empty last
    // piece; e.g. "/a::/b:" splits into "/a", "", "/b" and "", and the empty pieces are skipped.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

struct ToolResult
{
    int status = -1; // exit code; -1 when it did not end in time or was killed
    std::string output;
};

// Runs a tool without a shell, its output and errors into `outFile`, with a time limit.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& outFile, int limitSeconds = 20)
{
    ToolResult r;
    pid_t pid = ::fork();
    // In the child, stdout and stderr both go into the same file, so the parent reads one combined
    // text; if the file cannot be opened, the child keeps the streams it inherited.
    if (pid == 0) {
        FILE* out = std::fopen(outFile.c_str(), "w");
        if (out) {
            ::dup2(::fileno(out), 1);
            ::dup2(::fileno(out), 2);
        }
        // execvp wants a null-terminated array of char*. If exec fails, the child leaves with 127
        // through _exit, which skips the exit handlers and stream buffers copied from the parent.
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // Polls every 20 ms; waitpid with WNOHANG returns 0 while the child still runs. On timeout the
    // child is killed and reaped; a killed child is not WIFEXITED, so status stays -1.
    if (!tirl::test::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) != 0; },
                               std::chrono::seconds(limitSeconds), std::chrono::milliseconds(20))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    // Read only after the child has ended, so the file is complete; a missing file gives an empty
    // string.
    std::ifstream in(outFile, std::ios::binary);
    r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

// Waits, with a limit, until `path` holds a whole line.
std::string WaitForLine(const TempDir& dir, const std::string& name, int limitSeconds = 15)
{
    std::string text;
    // Text counts as whole only once it ends with '\n', so a read that catches the file half
    // written keeps waiting.
    auto whole = [&] {
        text = dir.Exists(name) ? dir.Read(name) : "";
        return !text.empty() && text.back() == '\n';
    };
    if (tirl::test::WaitUntil(whole, std::chrono::seconds(limitSeconds), std::chrono::milliseconds(20)))
        return text;
    // On timeout a note is returned instead of a partial read; it can never equal a path followed
    // by '\n', and the failure message says that nothing arrived.
    return "<nothing within " + std::to_string(limitSeconds) + " s>";
}

} // namespace

TEST(AutostartEntry, ValidatesAndStartsTheProgramFromAwkwardFolders)
{
    for (const char* tool : {"desktop-file-validate", "gio"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is missing (packages desktop-file-utils, libglib2.0-bin)";
    TempDir base;
    // Points XDG_CONFIG_HOME at the temporary folder, where the entry is then expected at
    // config/autostart/quarn.desktop.
    ScopedEnv config("XDG_CONFIG_HOME", base.File("config"));
    // Each name holds characters that a shell, the entry's quoting or its % field codes treat
    // specially; the last one is non-ASCII UTF-8.
    const std::vector<std::string> folders = {
        "plain",
        "with  blanks",
        "quote\"d 'single'",
        "dollar $HOME $(touch pwned) `x`",
        "100% %f %%u",
        "back\\slash\\\\two",
        "all \\ % $ \" ' ` ; & | * ? # ~ < > ( )",
        "\xc3\xbcmlaut",
    };
    for (size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE("folder: " + folders[i]);
        // The script prints $0, the path it was started by, into the file that TIRL_LAUNCH_MARK
        // names. Comparing that line with `program` shows the launcher ran exactly this file.
        // chmod makes it executable so it can be launched.
        const std::string program = base.File(folders[i]) + "/Tirl";
        // The stand-in program says where it was started from.
        base.Write(folders[i] + "/Tirl", "#!/bin/sh\nprintf '%s\\n' \"$0\" > \"$TIRL_LAUNCH_MARK\"\n");
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                                KEY_WRITE, &key),
                  ERROR_SUCCESS);
        // The Run value holds the program's Windows-form path, its size counting the terminating
        // NUL. The value name "quarn" is the same for every folder, so each round replaces the
        // previous entry.
        const std::string data = tirl::win::WindowsPath(program);
        ASSERT_EQ(RegSetValueExA(key, "quarn", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        const std::string entry = base.File("config/autostart/quarn.desktop");
        const std::string text = base.Read("config/autostart/quarn.desktop");

        ToolResult valid = RunTool({"desktop-file-validate", entry}, base.File("validate.txt"));
        EXPECT_EQ(valid.status, 0) << valid.output << text;
        // Empty output means no warnings either, not just a zero exit code.
        EXPECT_EQ(valid.output, "") << text;

        // A separate mark file per folder, so a line left from an earlier round cannot satisfy
        // this round's wait.
        const std::string mark = "mark" + std::to_string(i);
        // Set in this process; the launched program is expected to receive it through gio, which
        // inherits it from RunTool's child.
        ScopedEnv markEnv("TIRL_LAUNCH_MARK", base.File(mark));
        ToolResult launched = RunTool({"gio", "launch", entry}, base.File("launch.txt"));
        EXPECT_EQ(launched.status, 0) << launched.output << text;
        EXPECT_EQ(WaitForLine(base, mark), program + "\n") << text;
    }
    // Had any part of a folder name been run as a shell command, `touch pwned` would have created
    // this file in the working directory.
    EXPECT_FALSE(fs::exists("pwned"));
}
