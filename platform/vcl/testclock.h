#pragma once
#include <cstdint>
#include <functional>

namespace tirl::vcl {

// A clock that tests advance by hand; while it is on, timers run only when it moves.
class TestClock
{
public:
    static void Enable();
    static void Disable();
    static bool Enabled();
    static std::int64_t Now();
    // Moves the clock forward, running every timer that falls due, in order.
    static void Advance(std::int64_t ms);
    // Moves the clock to the next due timer and runs it; false when none is running.
    static bool AdvanceToNext();

    // The layer's side: timers register here while the clock is on.
    static int Add(std::int64_t interval, std::function<void()> fire);
    static void Remove(int id);
};

} // namespace tirl::vcl
