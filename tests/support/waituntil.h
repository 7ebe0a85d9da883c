#pragma once
// A bounded wait for tests and benchmarks: a hung wait is worse than a failed one.
#include <chrono>
#include <functional>
#include <thread>

namespace tirl::test {

// Looks at `done` every `poll` until it holds; false when `limit` ran out first.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(3),
                      std::chrono::microseconds poll = std::chrono::milliseconds(1))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

} // namespace tirl::test
