// CPU time that the engine takes while nothing plays: with no sounds, and with twenty slots
// assigned but silent, as a share of one core over a few seconds (getrusage). For scale, the
// same for a bare thread that only wakes once per device period, as the device's thread does.
#include "flash/audio/engine.h"
#include "testsignal.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>

using namespace tirl::audio;
using Clock = std::chrono::steady_clock;

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Share(double seconds)
{
    double cpu0 = CpuSeconds();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return 100.0 * (CpuSeconds() - cpu0) / wall;
}

void Report(const char* what, double seconds)
{
    std::printf("%-40s %.3f %% of one core\n", what, Share(seconds));
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 5;
    int period = argc > 2 ? std::atoi(argv[2]) : 512;
    setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 1);
    std::string dir = (std::filesystem::temp_directory_path() / "tirl-bench-idle").string();
    std::filesystem::create_directories(dir);
    std::string file = dir + "/tone.mp3";
    if (!WriteTone(file, {ToneFormat::Mp3, 44100, 2, 60, 440, 0.5}).empty()) {
        file = dir + "/tone.wav";
        WriteTone(file, {ToneFormat::Wav16, 44100, 2, 60, 440, 0.5});
    }
    {
        std::atomic<bool> stop{false};
        std::thread waker([&] {
            while (!stop)
                std::this_thread::sleep_for(std::chrono::microseconds(period * 1000000 / 48000));
        });
        std::string what = "reference: a thread waking every " + std::to_string(period) + "/48000 s";
        Report(what.c_str(), seconds);
        stop = true;
        waker.join();
    }
    {
        Engine engine(period);
        std::printf("driver %s, device %s, period %d frames\n", std::getenv("SDL_AUDIODRIVER"),
                    engine.HasDevice() ? "open" : "none", engine.Spec().periodFrames);
        Report("idle, no sounds:", seconds);
        for (int i = 0; i < kSlotCount; ++i)
            engine.Assign(i, file);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Report("idle, twenty slots assigned:", seconds);
        engine.Trigger(0);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        engine.Stop(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Report("idle again after playing:", seconds);
    }
    std::filesystem::remove_all(dir);
}
