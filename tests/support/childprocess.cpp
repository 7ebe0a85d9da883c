/*
 * Runs a function in a forked child and returns its exit code, optionally after the child drops
 * root for nobody. AsOrdinaryUser first hands the folder over so nobody can write it.
 */
#include "childprocess.h"

#include <filesystem>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tirl::test {

namespace {

int Run(const std::function<int()>& action, bool asNobody)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        // Exit code 100 marks a failed drop.
        if (asNobody && !BecomeNobody())
            ::_exit(100);
        // Stays 101 when action throws.
        int rc = 101;
        try {
            rc = action();
        } catch (...) {
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // -1 when the child ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int InChild(const std::function<int()>& action)
{
    return Run(action, false);
}

int AsOrdinaryUser(const std::string& folder, const std::function<int()>& action)
{
    if (geteuid() == 0) {
        ::chown(folder.c_str(), kNobody, kNobody);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ::lchown(entry.path().c_str(), kNobody, kNobody);
    }
    return Run(action, true);
}

bool BecomeNobody()
{
    // setgroups and setgid come before setuid, because once the user id is no longer root they
    // would fail.
    return geteuid() != 0 ||
           (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

} // namespace tirl::test
