// Trigger to first mixed frame: how long after Trigger() the device callback mixes the
// sound's first frame, for a short WAV held in memory and for a ten-minute MP3 that streams.
// And trigger to the moment that frame leaves SDL's queue: the callback's buffer is SDL's
// queue (one period, handed to the device when the callback returns), the frame sits behind
// the frames before it in that buffer and the limiter's look-ahead, and then behind at most
// one more period that the device is still playing. So "out" is the mix time plus the
// limiter's delay, and "heard" adds that period: what a user hears, less the sound server.
// Runs on SDL's dummy driver (paced like a device) unless SDL_AUDIODRIVER says otherwise.
// Each sound is measured twice: triggered while the device still runs (a short random pause
// after the last sound), and triggered once the device has gone to sleep, as it does when
// nothing sounds.
#include "flash/audio/engine.h"
#include "testsignal.h"
#include "waituntil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tirl::audio;
using Clock = std::chrono::steady_clock;

namespace {

// Fine polling, so that the wait adds little to what is measured.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return tirl::test::WaitUntil(done, limit, std::chrono::microseconds(50));
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

void Measure(Engine& engine, int slot, const std::string& what, int triggers, bool asleep)
{
    const double periodMs = 1000.0 * engine.Spec().periodFrames / engine.Spec().rate;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(0, 25);
    std::vector<double> ms, outMs;
    for (int i = 0; i < triggers; ++i) {
        engine.Stop(slot);
        if (asleep) {
            engine.StopAll();
            if (!WaitFor([&] { return engine.Counters().asleep; }, std::chrono::seconds(2)))
                std::printf("%s: the device did not go to sleep\n", what.c_str());
        } else
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        std::int64_t before = engine.Counters().lastStartNs;
        auto t0 = Clock::now();
        engine.Trigger(slot);
        if (!WaitFor([&] { return engine.Counters().lastStartNs != before; }, std::chrono::seconds(1))) {
            std::printf("%s: trigger %d never reached the mix\n", what.c_str(), i);
            continue;
        }
        MixCounters counters = engine.Counters();
        ms.push_back(double(counters.lastStartNs - t0.time_since_epoch().count()) / 1e6);
        outMs.push_back(double(counters.lastStartOutNs - t0.time_since_epoch().count()) / 1e6);
    }
    std::printf("%-40s n=%zu  median %.2f ms (%.2f periods)  p99 %.2f ms (%.2f periods)  max %.2f ms  "
                "underrun frames %llu\n",
                what.c_str(), ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.5) / periodMs,
                Percentile(ms, 0.99), Percentile(ms, 0.99) / periodMs, Percentile(ms, 1.0),
                (unsigned long long)engine.Counters().underrunFrames);
    std::printf("%-40s out: median %.2f ms (%.2f periods)  p99 %.2f ms (%.2f periods); heard (+1 period): "
                "median %.2f ms  p99 %.2f ms\n",
                "", Percentile(outMs, 0.5), Percentile(outMs, 0.5) / periodMs, Percentile(outMs, 0.99),
                Percentile(outMs, 0.99) / periodMs, Percentile(outMs, 0.5) + periodMs,
                Percentile(outMs, 0.99) + periodMs);
}

} // namespace

int main(int argc, char** argv)
{
    int triggers = argc > 1 ? std::atoi(argv[1]) : 400;
    setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 1);
    std::string dir = (std::filesystem::temp_directory_path() / "tirl-bench-latency").string();
    std::filesystem::create_directories(dir);
    std::string wav = dir + "/short.wav", mp3 = dir + "/long.mp3";
    WriteTone(wav, {ToneFormat::Wav16, 44100, 2, 0.3, 440, 0.5});
    std::string longName = "10-minute MP3 (streams)";
    if (!WriteTone(mp3, {ToneFormat::Mp3, 44100, 2, 600, 440, 0.5}).empty()) {
        mp3 = dir + "/long.wav";
        longName = "10-minute WAV (streams)";
        WriteTone(mp3, {ToneFormat::Wav16, 44100, 2, 600, 440, 0.5});
    }
    {
        Engine engine;
        DeviceSpec spec = engine.Spec();
        std::printf("driver %s, %d Hz, period %d frames = %.2f ms\n", std::getenv("SDL_AUDIODRIVER"),
                    spec.rate, spec.periodFrames, 1000.0 * spec.periodFrames / spec.rate);
        engine.Assign(0, wav);
        engine.Assign(1, mp3);
        WaitFor(
            [&] {
                return engine.Info(0).status != SlotStatus::Loading &&
                       engine.Info(1).status != SlotStatus::Loading;
            },
            std::chrono::seconds(5));
        for (int slot : {0, 1})
            if (engine.Info(slot).status != SlotStatus::Ready)
                std::printf("slot %d did not load: %s\n", slot, engine.Info(slot).reason.c_str());
        for (bool asleep : {false, true}) {
            std::string when = asleep ? ", device asleep" : "";
            Measure(engine, 0, "short WAV (in memory)" + when, triggers, asleep);
            Measure(engine, 1, longName + when, triggers, asleep);
        }
    }
    std::filesystem::remove_all(dir);
}
