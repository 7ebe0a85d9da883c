#pragma once
// Code run in a child process: to see how it ends, or to run it as an ordinary user, since
// root may write anywhere and the tests and CI run as root.
#include <functional>
#include <string>
#include <sys/types.h>

namespace tirl::test {

constexpr uid_t kNobody = 65534;

// Runs `action` in a child process and gives its exit code: -1 when it did not exit, 101
// when it threw.
int InChild(const std::function<int()>& action);

// The same as nobody, who first gets `folder` and everything in it; 100 when the child
// could not become nobody.
int AsOrdinaryUser(const std::string& folder, const std::function<int()>& action);

// Drops root for nobody, for good; true when that worked or the process was not root.
bool BecomeNobody();

} // namespace tirl::test
