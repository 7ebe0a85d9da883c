// Seamless loops: loops of whole sine cycles at several file rates played for 100 passes on a
// 48 kHz stand-in device (pumped faster than real time, each period once the streaming thread
// has filled it), then compared with one ideal sine: the worst error near the seams and between
// them (dB relative to the sine), and how far the end of the 100th pass lies from where it
// should. Also the streaming thread's CPU for twenty such loops at once.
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
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace tirl::audio;
using Clock = std::chrono::steady_clock;

namespace {

bool WaitFor(const std::function<bool()>& done)
{
    return tirl::test::WaitUntil(done, std::chrono::seconds(5));
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Case
{
    int rate;
    double hz;   // whole cycles of it fit the loop
    long frames; // of one pass at the file's rate
};

} // namespace

int main()
{
    std::string dir = (std::filesystem::temp_directory_path() / "tirl-bench-loops").string();
    std::filesystem::create_directories(dir);
    const Case cases[] = {
        {44100, 1050, 42 * 11}, {44100, 1050, 42 * 736}, {22050, 1050, 21 * 23},
        {32000, 1000, 32 * 17}, {96000, 1000, 96 * 7},   {48000, 1000, 48 * 10},
    };
    tirl::audio::test::UseFakeDevice fake;
    auto& out = *fake.output;
    std::printf("%-9s %-8s %-12s %-14s %-14s %s\n", "file Hz", "pass", "frames@48k", "seam error",
                "elsewhere", "end of pass 100 vs exact");
    for (const Case& c : cases) {
        std::string file = dir + "/loop.wav";
        WriteTone(file, {ToneFormat::Wav16, c.rate, 2, double(c.frames) / c.rate, c.hz, 0.5});
        Engine engine;
        engine.Assign(0, file);
        WaitFor([&] { return engine.Info(0).status != SlotStatus::Loading; });
        engine.SetLoop(0, true);
        engine.Trigger(0);
        const double pass = double(c.frames) * 48000 / c.rate;
        const long exact = long(std::ceil(100 * pass));
        std::vector<float> all;
        long played = 0;
        while (played < exact + 4800) {
            auto part = out.Pump(512);
            all.insert(all.end(), part.begin(), part.end());
            played += 512;
            if (played > long(pass * 99.5) && played < long(pass * 99.5) + 512)
                engine.SetLoop(0, false);
        }
        // Where it sounds: from the first frame of the play (a zero of the sine) on.
        long first = -1, last = 0;
        for (long i = 0; i < long(all.size() / 2); ++i)
            if (all[std::size_t(2 * i)] != 0) {
                if (first < 0)
                    first = i - 1;
                last = i + 1;
            }
        const double w = 2 * M_PI * c.hz / 48000;
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        for (long i = first; i < last; ++i) {
            double s = std::sin(w * double(i)), co = std::cos(w * double(i)), y = all[std::size_t(2 * i)];
            ss += s * s, sc += s * co, cc += co * co, ys += y * s, yc += y * co;
        }
        double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        double seam = 0, between = 0;
        // From the second pass on: the first frames of the play are the resampler's edge
        // where the sound starts from silence.
        for (long i = first + std::max(64L, long(pass)); i < last - 64; ++i) {
            double r = std::abs(all[std::size_t(2 * i)] -
                                (a * std::sin(w * double(i)) + b * std::cos(w * double(i))));
            double at = std::fmod(double(i - first), pass);
            (at < 32 || pass - at < 32 ? seam : between) =
                std::max(at < 32 || pass - at < 32 ? seam : between, r);
        }
        const long passes = std::lround(double(last - first) / pass);
        std::printf(
            "%-9d %-8ld %-12.2f %-7.1f dB     %-7.1f dB     %+ld frames after %ld passes (underruns %llu)\n",
            c.rate, c.frames, pass, 20 * std::log10(seam / 0.5), 20 * std::log10(between / 0.5),
            (last - first) - long(std::ceil(double(passes) * pass)), passes,
            (unsigned long long)engine.Counters().underrunFrames);
    }

    // Twenty short loops at 44.1 kHz, resampled as they stream, in real time.
    {
        std::string file = dir + "/loop.wav";
        WriteTone(file, {ToneFormat::Wav16, 44100, 2, 42 * 11 / 44100.0, 1050, 0.02});
        Engine engine;
        for (int i = 0; i < kSlotCount; ++i)
            engine.Assign(i, file);
        WaitFor([&] { return engine.Info(kSlotCount - 1).status != SlotStatus::Loading; });
        for (int i = 0; i < kSlotCount; ++i) {
            engine.SetLoop(i, true);
            engine.Trigger(i);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::uint64_t under0 = engine.Counters().underrunFrames;
        double cpu0 = CpuSeconds();
        auto t0 = Clock::now();
        for (int p = 0; p < 280; ++p) {
            out.Pump(512);
            std::this_thread::sleep_for(std::chrono::microseconds(512 * 1000000 / 48000));
        }
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf(
            "twenty 10 ms loops at 44.1 kHz for %.1f s: %.2f %% of one core (mixing included), underruns "
            "%llu\n",
            wall, 100 * (CpuSeconds() - cpu0) / wall,
            (unsigned long long)(engine.Counters().underrunFrames - under0));
    }
    std::filesystem::remove_all(dir);
}
