// Clicks: the largest step between neighbouring samples over the whole output when a sound
// is stopped or restarted, for a 1 kHz sine at 0.5 (whose own steepest step at 48 kHz is
// 0.0654), with the event at 24 different points of the sine's cycle. Played through a
// stand-in device that is pumped period by period, so the figures do not depend on timing.
// Also what a stop costs the caller (the fade is taken from the voice under the device lock).
#include "fakedevice.h"
#include "flash/audio/engine.h"
#include "testsignal.h"
#include "waituntil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace tirl::audio;
using Clock = std::chrono::steady_clock;

namespace {

float LargestStep(const std::vector<float>& stereo)
{
    float largest = 0;
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        largest = std::max(largest, std::abs(stereo[i] - stereo[i - 2]));
    return largest;
}

bool WaitFor(const std::function<bool()>& done)
{
    return tirl::test::WaitUntil(done, std::chrono::seconds(5));
}

struct Event
{
    const char* name;
    bool streams;
    bool loop;
    std::function<void(Engine&, const std::string& other)> act;
};

} // namespace

int main()
{
    std::string dir = (std::filesystem::temp_directory_path() / "tirl-bench-clicks").string();
    std::filesystem::create_directories(dir);
    std::string shortFile = dir + "/short.wav", longFile = dir + "/long.wav", other = dir + "/other.wav";
    WriteTone(shortFile, {ToneFormat::Wav16, 48000, 2, 0.4, 1000, 0.5});
    WriteTone(longFile, {ToneFormat::Wav16, 44100, 2, 1.5, 1000, 0.5});
    WriteTone(other, {ToneFormat::Wav16, 48000, 2, 0.1, 500, 0.5});
    const Event events[] = {
        {"stop a loop", false, true, [](Engine& e, const std::string&) { e.Stop(0); }},
        {"stop a streaming sound", true, false, [](Engine& e, const std::string&) { e.Stop(0); }},
        {"restart a one-shot", false, false, [](Engine& e, const std::string&) { e.Trigger(0); }},
        {"restart a streaming one-shot", true, false, [](Engine& e, const std::string&) { e.Trigger(0); }},
        {"trigger a loop again (stops)", false, true, [](Engine& e, const std::string&) { e.Trigger(0); }},
        {"new file for a playing slot", false, true, [](Engine& e, const std::string& o) { e.Assign(0, o); }},
        {"clear every slot (new movie)", false, true,
         [](Engine& e, const std::string&) {
             for (int i = 0; i < kSlotCount; ++i)
                 e.Assign(i, "");
         }},
    };
    tirl::audio::test::UseFakeDevice fake;
    auto& out = *fake.output;
    std::printf("%-32s %s\n", "event", "largest step over 24 phases (sine's own: 0.0654)");
    double stopNs = 0;
    int stops = 0;
    for (const Event& ev : events) {
        float worst = 0;
        for (int phase = 0; phase < 24; ++phase) {
            Engine engine;
            engine.Assign(0, ev.streams ? longFile : shortFile);
            WaitFor([&] { return engine.Info(0).status != SlotStatus::Loading; });
            engine.SetLoop(0, ev.loop);
            engine.Trigger(0);
            std::vector<float> all;
            auto pump = [&](int frames) {
                auto part = out.Pump(frames);
                all.insert(all.end(), part.begin(), part.end());
                // Lets the streaming thread keep up, at about four times real time.
                std::this_thread::sleep_for(std::chrono::microseconds(frames * 1000000 / 48000 / 4));
            };
            int before = (ev.streams ? 33600 : 4800) + phase * 2;
            for (int done = 0; done < before; done += 512)
                pump(std::min(512, before - done));
            auto t0 = Clock::now();
            ev.act(engine, other);
            stopNs += double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
            ++stops;
            for (int i = 0; i < 8; ++i)
                pump(512);
            worst = std::max(worst, LargestStep(all));
        }
        std::printf("%-32s %.4f\n", ev.name, worst);
    }
    std::printf("mean cost of the event's call, fade included: %.1f us\n", stopNs / stops / 1000);
    std::filesystem::remove_all(dir);
}
