#pragma once
#include "flash/audio/device.h"
#include "flash/audio/engine.h"
#include "flash/audio/worker.h"
#include "tempdir.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An audio device that a test plugs in, unplugs and plays by hand: there is no hardware to
// do it with. The engine opens it from its device thread; the test pumps its callback.
namespace tirl::audio::test {

struct FakeOutput
{
    std::atomic<bool> present{true};
    std::atomic<int> rate{48000};
    std::atomic<int> opens{0}; // attempts
    std::atomic<bool> open{false};
    std::atomic<bool> lost{false};
    // While set, Open waits until it is cleared (a sound server that is slow to answer).
    std::atomic<bool> hangOpen{false};
    std::atomic<bool> inOpen{false};
    // Periods played before the streaming thread had filled what plays. After the first,
    // Pump waits only briefly, so that a streamer that is stuck fails a test but hangs none.
    std::atomic<int> unfilled{0};

    std::mutex callbackMutex;
    AudioDevice::Callback callback = nullptr;
    void* user = nullptr;
    bool started = false;

    // Runs the callback for that many frames, as the device would; nothing when it is not
    // running (closed, paused or lost). First the streaming thread fills what plays, so
    // the frames never run short however slow or busy the machine is.
    std::vector<float> Pump(int frames);
    void Unplug() { lost = true; }
};

class FakeDevice : public AudioDevice
{
public:
    explicit FakeDevice(std::shared_ptr<FakeOutput> output) : out_(std::move(output)) {}
    ~FakeDevice() override { Close(); }

    bool Open(int rate, int periodFrames, Callback callback, void* user, DeviceSpec& got,
              std::string& error) override;
    void Start() override;
    void Close() override;
    void Lock() override { out_->callbackMutex.lock(); }
    void Unlock() override { out_->callbackMutex.unlock(); }
    bool Lost() override { return out_->open && out_->lost; }

private:
    std::shared_ptr<FakeOutput> out_;
};

// Engines made while it lives open the fake output; SDL's again afterwards.
class UseFakeDevice
{
public:
    UseFakeDevice();
    ~UseFakeDevice();
    std::shared_ptr<FakeOutput> output = std::make_shared<FakeOutput>();
};

inline std::vector<float> FakeOutput::Pump(int frames)
{
    std::vector<float> stereo(std::size_t(2 * frames), 0.0f);
    if (!Worker::WaitFilled(unfilled ? std::chrono::milliseconds(100) : std::chrono::seconds(10)))
        ++unfilled;
    std::lock_guard lock(callbackMutex);
    if (started && open && !lost && callback)
        callback(user, stereo.data(), frames);
    return stereo;
}

inline bool FakeDevice::Open(int, int periodFrames, Callback callback, void* user, DeviceSpec& got,
                             std::string& error)
{
    ++out_->opens;
    out_->inOpen = true;
    while (out_->hangOpen)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    out_->inOpen = false;
    if (!out_->present) {
        error = "no such device (fake)";
        return false;
    }
    std::lock_guard lock(out_->callbackMutex);
    out_->callback = callback;
    out_->user = user;
    out_->started = false;
    out_->lost = false;
    out_->open = true;
    got = {out_->rate, 2, periodFrames};
    return true;
}

inline void FakeDevice::Start()
{
    std::lock_guard lock(out_->callbackMutex);
    out_->started = true;
}

inline void FakeDevice::Close()
{
    std::lock_guard lock(out_->callbackMutex);
    out_->open = false;
    out_->started = false;
    out_->callback = nullptr;
}

inline UseFakeDevice::UseFakeDevice()
{
    SetDeviceFactory([output = output] { return std::make_unique<FakeDevice>(output); });
}

inline UseFakeDevice::~UseFakeDevice()
{
    SetDeviceFactory(nullptr);
}

// A fresh folder and an engine on the stand-in device, played by hand a period at a time,
// with all it played: its figures are the same on any machine.
struct PumpedSession
{
    static constexpr int kPeriod = 512;

    tirl::test::TempDir dir;
    UseFakeDevice fake;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(kPeriod);
    std::vector<float> out; // all it played, stereo at the device's rate

    Engine& operator*() { return *engine; }
    Engine* operator->() { return engine.get(); }
    int Rate() const { return fake.output->rate; }

    void Pump()
    {
        auto part = fake.output->Pump(kPeriod);
        out.insert(out.end(), part.begin(), part.end());
    }
    // That much more output, in whole periods.
    void Play(double seconds)
    {
        for (long n = std::lround(seconds * Rate() / kPeriod); n > 0; --n)
            Pump();
    }
    // Plays until `done` holds; false when it did not within `limit` seconds of output.
    bool PlayUntil(const std::function<bool()>& done, double limit = 3)
    {
        for (long n = std::lround(limit * Rate() / kPeriod); !done(); --n) {
            if (n <= 0)
                return false;
            Pump();
        }
        return true;
    }
    // Plays until the slot has stopped.
    bool Stopped(int slot, double limit = 3)
    {
        return PlayUntil([&] { return !engine->IsPlaying(slot); }, limit);
    }
    // What it played, once the engine is gone.
    std::vector<float> Finish()
    {
        engine.reset();
        return std::move(out);
    }
    int Unfilled() const { return fake.output->unfilled; }
};

} // namespace tirl::audio::test
