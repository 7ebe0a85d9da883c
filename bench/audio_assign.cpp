// Assigning a ten-minute MP3: how long Assign() holds the caller's thread, and how long until
// the slot is ready to sound. The same for a short WAV, for comparison, and for a file that
// is no sound at all.
#include "flash/audio/engine.h"
#include "testsignal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace tirl::audio;
using Clock = std::chrono::steady_clock;

namespace {

// Converts a steady-clock duration to fractional milliseconds, so 1500 µs becomes 1.5 rather than
// being truncated.
double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the vector by value, so sorting leaves the caller's samples in their order.
double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    // The index is p times the count, capped at the last element: with 100 samples, p 0.5 picks
    // index 50 and p 1.0 picks 100, capped to 99, which is the maximum.
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Each round records two times from the same start: how long Assign itself takes, and how long
// until the slot leaves Loading.
void Measure(Engine& engine, const std::string& file, const char* what, int rounds)
{
    std::vector<double> blocked, ready;
    for (int i = 0; i < rounds; ++i) {
        // Rounds cycle through the slots, so later rounds assign a file to a slot that already
        // holds one.
        int slot = i % kSlotCount;
        auto t0 = Clock::now();
        engine.Assign(slot, file);
        auto t1 = Clock::now();
        // The five-second limit ends the polling even if the slot stays Loading; the status check
        // below then reports that.
        auto limit = t1 + std::chrono::seconds(5);
        // Polling every 20 µs keeps the wait from adding much to the ready time.
        while (engine.Info(slot).status == SlotStatus::Loading && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        auto t2 = Clock::now();
        // Any status other than Ready, whether a failure or still Loading after the limit, ends
        // the measurement for this file without printing a summary.
        if (engine.Info(slot).status != SlotStatus::Ready) {
            std::printf("%s: slot %d did not get ready: %s\n", what, slot, engine.Info(slot).reason.c_str());
            return;
        }
        blocked.push_back(Ms(t1 - t0));
        ready.push_back(Ms(t2 - t0));
    }
    std::printf("%-14s n=%d  caller blocked: median %.3f ms, max %.3f ms   ready to sound: median %.2f ms, "
                "max %.2f ms\n",
                what, rounds, Percentile(blocked, 0.5), Percentile(blocked, 1.0), Percentile(ready, 0.5),
                Percentile(ready, 1.0));
}

// A file that cannot be decoded: only how long Assign() holds the caller.
void MeasureBad(Engine& engine, const std::string& file, int rounds)
{
    // Only Assign is timed, because this file never becomes ready to sound.
    std::vector<double> blocked;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        engine.Assign(i % kSlotCount, file);
        blocked.push_back(Ms(Clock::now() - t0));
    }
    std::printf("%-14s n=%d  caller blocked: median %.3f ms, max %.3f ms\n", "not audio", rounds,
                Percentile(blocked, 0.5), Percentile(blocked, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    // The round count comes from the first argument and defaults to 100.
    int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    // An existing SDL_AUDIODRIVER is kept; otherwise the dummy driver is used, so the benchmark
    // runs without a sound device.
    setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 1);
    std::string dir = (std::filesystem::temp_directory_path() / "tirl-bench-assign").string();
    std::filesystem::create_directories(dir);
    std::string wav = dir + "/short.wav", mp3 = dir + "/long.mp3";
    WriteTone(wav, {ToneFormat::Wav16, 44100, 2, 0.3, 440, 0.5});
    const char* longName = "10-minute MP3";
    // WriteTone returns a non-empty message when it fails; the fallback writes a WAV of the same
    // 600 s length, so the long case is still measured.
    if (!WriteTone(mp3, {ToneFormat::Mp3, 44100, 2, 600, 440, 0.5}).empty()) {
        std::printf("no MP3 writer: a 10-minute WAV instead\n");
        mp3 = dir + "/long.wav";
        longName = "10-minute WAV";
        WriteTone(mp3, {ToneFormat::Wav16, 44100, 2, 600, 440, 0.5});
    }
    std::printf("%s: %.1f MB\n", longName, double(std::filesystem::file_size(mp3)) / 1e6);
    {
        // The engine is scoped to this block, so it is destroyed before the directory with its
        // files is removed.
        Engine engine;
        Measure(engine, wav, "short WAV", rounds);
        Measure(engine, mp3, longName, rounds);
        // The file has a .wav name but holds plain text.
        const std::string bad = dir + "/not-audio.wav";
        std::FILE* f = std::fopen(bad.c_str(), "w");
        if (f) {
            std::fputs("this is no sound\n", f);
            std::fclose(f);
        }
        MeasureBad(engine, bad, rounds);
    }
    std::filesystem::remove_all(dir);
}
