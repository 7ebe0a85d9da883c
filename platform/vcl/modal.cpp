#include "vcl/modal.h"

#include <deque>
#include <map>

namespace tirl::vcl {
namespace {
struct SeamState
{
    bool installed = false;
    std::function<void(const std::string&)> onUnexpected;
    std::deque<ModalAnswer> answers;
    std::vector<ModalRequest> seen;
};
SeamState& Seam()
{
    static SeamState s;
    return s;
}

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

int ModalSeam::RealTimeLimitMs = 10000;

void ModalSeam::Install(std::function<void(const std::string&)> onUnexpected)
{
    auto& s = Seam();
    s.installed = true;
    s.onUnexpected = std::move(onUnexpected);
    s.answers.clear();
    s.seen.clear();
}

void ModalSeam::Uninstall()
{
    auto& s = Seam();
    s.installed = false;
    s.answers.clear();
    s.onUnexpected = nullptr;
}

bool ModalSeam::Installed() { return Seam().installed; }
void ModalSeam::Push(ModalAnswer answer) { Seam().answers.push_back(std::move(answer)); }
size_t ModalSeam::Pending() { return Seam().answers.size(); }
void ModalSeam::ClearPending() { Seam().answers.clear(); }
const std::vector<ModalRequest>& ModalSeam::Seen() { return Seam().seen; }
void ModalSeam::ClearSeen() { Seam().seen.clear(); }

void ModalSeam::Unexpected(const std::string& what)
{
    auto& s = Seam();
    if (s.onUnexpected)
        s.onUnexpected(what);
}

int ModalSeam::Take(ModalRequest& request)
{
    auto& s = Seam();
    s.seen.push_back(request);
    if (s.answers.empty()) {
        Unexpected("no answer for a modal interaction: " + request.caption + " / " + request.text);
        return request.kind == ModalKind::OpenFile || request.kind == ModalKind::SaveFile ? 0 : 2;
    }
    ModalAnswer a = std::move(s.answers.front());
    s.answers.pop_front();
    int r = a(request);
    s.seen.back().fileName = request.fileName;
    return r;
}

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

bool TestClock::Enabled() { return Clock().enabled; }
std::int64_t TestClock::Now() { return Clock().now; }

int TestClock::Add(std::int64_t interval, std::function<void()> fire)
{
    auto& c = Clock();
    int id = c.nextId++;
    c.timers[id] = {interval < 1 ? 1 : interval, c.now + (interval < 1 ? 1 : interval), std::move(fire)};
    return id;
}

void TestClock::Remove(int id) { Clock().timers.erase(id); }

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
    c.now = end;
}

} // namespace tirl::vcl
