#include "engine.h"

#include "device.h"
#include "mixer.h"
#include "worker.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <semaphore.h>
#include <thread>
#include <utility>

namespace tirl::audio {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPreferredRate = 48000;
// How often a device that plays is checked, and how long the first retry waits when there is
// none; each failed try doubles the wait up to the longest. A sleeping device is not checked.
constexpr auto kWatchInterval = std::chrono::milliseconds(100);
constexpr auto kFirstRetry = std::chrono::milliseconds(100);
constexpr auto kLongestRetry = std::chrono::seconds(1);
// Silent periods before the device may sleep: the limiter lets out what it holds meanwhile.
constexpr int kQuietPeriods = 3;

// Wakes the device thread. Posting takes no lock and allocates nothing, so the audio
// callback may post.
class Signal
{
public:
    Signal() { sem_init(&sem_, 0, 0); }
    ~Signal() { sem_destroy(&sem_); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void Post()
    {
        if (!pending_.exchange(true, std::memory_order_acq_rel))
            sem_post(&sem_);
    }

    // Until posted or, when given, until then. What was posted before the return is seen by
    // what the caller does next.
    void Wait(std::optional<Clock::time_point> until)
    {
        int result;
        if (until) {
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until->time_since_epoch()).count();
            timespec at{time_t(ns / 1000000000), long(ns % 1000000000)};
            do
                result = sem_clockwait(&sem_, CLOCK_MONOTONIC, &at);
            while (result != 0 && errno == EINTR);
        } else {
            do
                result = sem_wait(&sem_);
            while (result != 0 && errno == EINTR);
        }
        pending_.store(false, std::memory_order_release);
    }

private:
    sem_t sem_;
    std::atomic<bool> pending_{false};
};

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kSlotCount;
}

int Percent(int value)
{
    return std::clamp(value, 0, 100);
}

} // namespace

struct Engine::State
{
    explicit State(int periodFrames);
    ~State();

    // Holds the device's callback off while what plays changes, and the device thread off
    // while the device or the slots change under it.
    class Hold
    {
    public:
        explicit Hold(State& s) : s_(s), lock_(s.stateMutex), device_(s.open.load())
        {
            if (device_)
                s_.device->Lock();
        }
        ~Hold()
        {
            if (device_)
                s_.device->Unlock();
        }

    private:
        State& s_;
        std::unique_lock<std::mutex> lock_;
        bool device_;
    };

    static bool Callback(void* self, float* stereo, int frames)
    {
        State& s = *static_cast<State*>(self);
        s.mixer.Render(stereo, frames);
        // What changed while it played (a sound ended, a file failed) goes on to the watch.
        std::uint64_t now = s.changes.load(std::memory_order_acquire);
        if (now != s.changesMixed) {
            s.changesMixed = now;
            s.signal->Post();
        }
        if (!s.mixer.Idle()) {
            s.quietPeriods = 0;
            return false;
        }
        return ++s.quietPeriods >= kQuietPeriods;
    }

    bool TryOpen();
    void Rebuild(int rate);
    void Watch();
    void TellWatch();
    // After a call that may have woken the mixer or changed what the view shows.
    void Touched();

    const int periodFrames;
    const std::shared_ptr<std::atomic<std::uint64_t>> changeCount =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::atomic<std::uint64_t>& changes = *changeCount;
    Mixer mixer{changes};
    const std::shared_ptr<Signal> signal = std::make_shared<Signal>();
    std::shared_ptr<Worker> worker;
    std::unique_ptr<AudioDevice> device;
    // The callback's own.
    std::uint64_t changesMixed = 0;
    int quietPeriods = 0;

    // The device, the rate the slots are decoded for and the slots change under it: the GUI
    // thread's calls and the device thread take it. The callback never does.
    std::mutex stateMutex;
    std::atomic<bool> open{false};
    DeviceSpec spec{};
    std::string deviceError;
    // Lets other threads read the slots.
    mutable std::mutex slotsMutex;
    std::array<std::shared_ptr<Sound>, kSlotCount> slots;

    std::atomic<bool> stopping{false};
    std::thread watcher;
    // The device thread's: what the watch was last told.
    std::uint64_t changesTold = 0;
    std::mutex watchMutex;
    std::function<void()> watch;
};

Engine::State::State(int period) : periodFrames(std::clamp(period, 64, 8192))
{
    spec = {kPreferredRate, 2, periodFrames};
    worker = Worker::Make(changeCount, [signal = signal] { signal->Post(); });
    device = MakeDevice();
    // The first open waits, as a program's start does; later ones happen on the device thread.
    TryOpen();
    try {
        watcher = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
        // Without the thread the device is never watched: as it was opened, so it stays.
    }
}

Engine::State::~State()
{
    stopping = true;
    signal->Post();
    if (watcher.joinable())
        watcher.join();
    {
        std::lock_guard lock(stateMutex);
        device->Close();
        open = false;
    }
    worker->Stop();
    worker.reset();
    device.reset();
}

// Opens the device without holding anything the GUI thread waits for; only then does it
// take the device into use.
bool Engine::State::TryOpen()
{
    DeviceSpec got{};
    std::string error;
    bool ok = device->Open(kPreferredRate, periodFrames, &State::Callback, this, got, error);
    {
        std::lock_guard lock(stateMutex);
        if (!ok) {
            deviceError = error.empty() ? "no audio device" : error;
            return false;
        }
        if (got.rate != spec.rate)
            Rebuild(got.rate);
        spec = {got.rate, 2, got.periodFrames};
        deviceError.clear();
        mixer.SetRate(got.rate);
        open = true;
        device->Start();
    }
    changes.fetch_add(1, std::memory_order_release);
    return true;
}

// Every assigned file is decoded again for the new rate; loops that played start again on
// it once it has loaded. Runs with stateMutex held and no device running.
void Engine::State::Rebuild(int rate)
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        std::shared_ptr<Sound> old = slots[slot];
        if (!old)
            continue;
        auto next = std::make_shared<Sound>(old->engine.path, rate);
        mixer.Rebind(slot, next.get());
        {
            std::lock_guard lock(slotsMutex);
            slots[slot] = next;
        }
        old->engine.superseded.store(true, std::memory_order_relaxed);
        worker->Retire(std::move(old));
        worker->Load(std::move(next));
    }
    spec.rate = rate;
}

void Engine::State::Watch()
{
    auto retry = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstRetry);
    Clock::time_point due = Clock::now() + retry;
    while (!stopping) {
        if (!open)
            signal->Wait(due);
        else if (device->Asleep())
            signal->Wait(std::nullopt);
        else
            signal->Wait(Clock::now() + kWatchInterval);
        if (stopping)
            return;
        if (open && device->Lost()) {
            {
                std::lock_guard lock(stateMutex);
                device->Close();
                open = false;
                deviceError = "the audio device was lost";
                mixer.EndOneShots();
            }
            changes.fetch_add(1, std::memory_order_release);
            retry = kFirstRetry;
            due = Clock::now() + retry;
        } else if (!open && Clock::now() >= due) {
            if (TryOpen())
                retry = kFirstRetry;
            else
                retry = std::min<std::chrono::milliseconds>(retry * 2, kLongestRetry);
            due = Clock::now() + retry;
        }
        TellWatch();
    }
}

void Engine::State::TellWatch()
{
    std::uint64_t now = changes.load(std::memory_order_acquire);
    if (now == changesTold)
        return;
    changesTold = now;
    std::lock_guard lock(watchMutex);
    if (watch)
        watch();
}

void Engine::State::Touched()
{
    if (open)
        device->Wake();
    signal->Post();
}

Engine::Engine(int periodFrames) : state_(std::make_unique<State>(periodFrames)) {}

Engine::~Engine() = default;

bool Engine::HasDevice() const
{
    return state_->open.load();
}

std::string Engine::DeviceError() const
{
    std::lock_guard lock(state_->stateMutex);
    return state_->deviceError;
}

DeviceSpec Engine::Spec() const
{
    std::lock_guard lock(state_->stateMutex);
    return state_->spec;
}

void Engine::Assign(int slot, const std::string& hostPath)
{
    if (!ValidSlot(slot))
        return;
    State& s = *state_;
    // The device thread stays off throughout; the callback only while the voice stops.
    std::lock_guard state(s.stateMutex);
    auto next = hostPath.empty() ? nullptr : std::make_shared<Sound>(hostPath, s.spec.rate);
    const bool open = s.open.load();
    if (open)
        s.device->Lock();
    s.mixer.Release(slot);
    if (open)
        s.device->Unlock();
    std::shared_ptr<Sound> old;
    {
        std::lock_guard lock(s.slotsMutex);
        old = std::exchange(s.slots[slot], next);
    }
    if (old) {
        old->engine.superseded.store(true, std::memory_order_relaxed);
        s.worker->Retire(std::move(old));
    }
    if (next)
        s.worker->Load(std::move(next));
    s.changes.fetch_add(1, std::memory_order_release);
    s.signal->Post();
}

void Engine::SetSlotVolume(int slot, int percent)
{
    if (ValidSlot(slot))
        state_->mixer.SetVolume(slot, Percent(percent));
}

void Engine::SetLoop(int slot, bool loop)
{
    if (!ValidSlot(slot))
        return;
    bool streams;
    {
        State::Hold hold(*state_);
        streams = state_->mixer.SetLoop(slot, loop);
    }
    if (streams)
        state_->worker->Wake();
}

void Engine::SetMasterVolume(int percent)
{
    state_->mixer.SetMaster(Percent(percent));
}

void Engine::SetSwitch(bool on)
{
    state_->mixer.SetSwitch(on);
}

void Engine::Trigger(int slot)
{
    State& s = *state_;
    if (!ValidSlot(slot))
        return;
    bool streams;
    {
        State::Hold hold(s);
        Sound* sound = s.slots[slot].get();
        if (!s.open || !sound || sound->status.load(std::memory_order_acquire) != SlotStatus::Ready ||
            sound->engine.rate != s.spec.rate)
            return;
        streams = s.mixer.Trigger(slot, sound);
    }
    s.Touched();
    if (streams)
        s.worker->Wake();
}

void Engine::Stop(int slot)
{
    if (!ValidSlot(slot))
        return;
    {
        State::Hold hold(*state_);
        state_->mixer.Release(slot);
    }
    state_->signal->Post();
}

void Engine::StopAll()
{
    {
        State::Hold hold(*state_);
        for (int slot = 0; slot < kSlotCount; ++slot)
            state_->mixer.Release(slot);
    }
    state_->signal->Post();
}

SlotInfo Engine::Info(int slot) const
{
    SlotInfo info;
    if (!ValidSlot(slot))
        return info;
    std::shared_ptr<Sound> sound;
    {
        std::lock_guard lock(state_->slotsMutex);
        sound = state_->slots[slot];
    }
    info.playing = state_->mixer.IsPlaying(slot);
    if (!sound)
        return info;
    info.status = sound->status.load(std::memory_order_acquire);
    if (info.status == SlotStatus::Failed)
        info.reason = sound->reason;
    if (info.status != SlotStatus::Loading)
        info.durationSeconds = sound->loader.durationSeconds;
    return info;
}

bool Engine::IsPlaying(int slot) const
{
    return ValidSlot(slot) && state_->mixer.IsPlaying(slot);
}

std::uint64_t Engine::ChangeCount() const
{
    return state_->changes.load(std::memory_order_acquire);
}

void Engine::SetChangeWatch(std::function<void()> watch)
{
    std::lock_guard lock(state_->watchMutex);
    state_->watch = std::move(watch);
}

MixCounters Engine::Counters() const
{
    MixCounters counters = state_->mixer.Counters();
    counters.asleep = state_->open && state_->device->Asleep();
    return counters;
}

} // namespace tirl::audio
