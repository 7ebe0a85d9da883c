#include "win/shell.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace tirl::win {
namespace {

constexpr HINSTANCE kStarted = 42;
constexpr HINSTANCE kFileNotFound = 2;   // SE_ERR_FNF
constexpr HINSTANCE kNoAssociation = 31; // SE_ERR_NOASSOC

std::mutex g_lock;
std::string g_command = "xdg-open";

// Starts `program` with `argument` as its one argument; no shell, so nothing in the
// argument is interpreted. False when the program could not be started.
bool Spawn(const std::string& program, const std::string& argument)
{
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return false;
    // The opener gets a clean signal state, not what our audio or GUI threads block.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Nor does it get our open files (the audio output, the trace, the X connection): only 0 to 2.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attr);
        return false;
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    std::string arg0 = program;
    std::string arg1 = argument;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;
    // Reap it whenever it ends, so no zombie is left behind; we never wait for it here.
    try {
        std::thread([pid] {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays a zombie until we end; it was started all the same.
    }
    return true;
}

} // namespace

void SetShellOpenCommand(const std::string& program)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_command = program.empty() ? "xdg-open" : program;
}

std::string ShellOpenCommand()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_command;
}

} // namespace tirl::win

HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int showCommand)
{
    using namespace tirl::win;
    if (!verb || ::strcasecmp(verb, "open") != 0)
        return kNoAssociation;
    if (!file || !*file)
        return kFileNotFound;
    return Spawn(ShellOpenCommand(), file) ? kStarted : kFileNotFound;
}
