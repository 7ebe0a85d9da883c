/*
 * Keeps one process-wide simulated clock and a table of periodic timers keyed by increasing ids.
 * Add schedules a timer one interval past the current time. AdvanceToNext jumps to the earliest
 * due timer, reschedules it and then runs its callback. Advance repeats that until no timer falls
 * due by the target time. Enable and Disable empty the table but leave the current time as it was.
 */
#include "vcl/testclock.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace tirl::vcl {
namespace {
struct ClockTimer
{
    std::int64_t interval;
    std::int64_t due;
    std::function<void()> fire;
};
struct ClockState
{
    bool enabled = false;
    std::int64_t now = 0;
    int nextId = 1;
    std::map<int, ClockTimer> timers;
};
ClockState& Clock()
{
    static ClockState c;
    return c;
}
} // namespace

void TestClock::Enable()
{
    auto& c = Clock();
    c.enabled = true;
    c.timers.clear();
}

void TestClock::Disable()
{
    auto& c = Clock();
    c.enabled = false;
    c.timers.clear();
}

bool TestClock::Enabled()
{
    return Clock().enabled;
}
std::int64_t TestClock::Now()
{
    return Clock().now;
}

int TestClock::Add(std::int64_t interval, std::function<void()> fire)
{
    auto& c = Clock();
    int id = c.nextId++;
    // Intervals below 1 count as 1, so a timer always moves forward and Advance cannot loop on it
    // forever.
    c.timers[id] = {interval < 1 ? 1 : interval, c.now + (interval < 1 ? 1 : interval), std::move(fire)};
    return id;
}

void TestClock::Remove(int id)
{
    Clock().timers.erase(id);
}

bool TestClock::AdvanceToNext()
{
    auto& c = Clock();
    if (c.timers.empty())
        return false;
    int bestId = 0;
    std::int64_t best = INT64_MAX;
    for (auto& [id, t] : c.timers)
        if (t.due < best) {
            best = t.due;
            bestId = id;
        }
    c.now = best;
    auto it = c.timers.find(bestId);
    it->second.due += it->second.interval;
    auto fire = it->second.fire; // the timer may go away while it runs
    fire();
    return true;
}

void TestClock::Advance(std::int64_t ms)
{
    auto& c = Clock();
    std::int64_t end = c.now + ms;
    for (;;) {
        std::int64_t best = INT64_MAX;
        for (auto& [id, t] : c.timers)
            best = std::min(best, t.due);
        if (best > end)
            break;
        AdvanceToNext();
    }
    // The clock ends at the requested time even when the last timer fired earlier.
    c.now = end;
}

} // namespace tirl::vcl
