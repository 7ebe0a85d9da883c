/*
 * Helpers that capture what the audio engine really sent to its device and measure it. DiskOutput
 * points SDL's disk driver at a file in the test folder through environment variables, so it has
 * to be built before the engine opens its device, as Session's member order does; Samples reads
 * the file back as interleaved stereo floats once the engine is gone. The wait helpers poll engine
 * state through WaitUntil within a time limit. The measuring functions each scan a frame range
 * from first to one before last, several of them only on the left channel.
 */
#include "capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace tirl::audio::test {

DiskOutput::DiskOutput(const tirl::test::TempDir& dir) : path_(dir.File("output.raw"))
{
    // The last argument 1 overwrites a driver chosen in the environment, so the output goes to the
    // file whatever was set before.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY"); // real-time pacing, so decoding has a device's time
}

std::vector<float> DiskOutput::Samples() const
{
    std::ifstream in(path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A trailing part of a float is dropped: a file of 10 bytes gives 2 samples.
    std::vector<float> samples(bytes.size() / sizeof(float));
    // The raw bytes are copied into the float array as they are, so samples come back in the byte
    // order the driver wrote.
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    return samples;
}

bool WaitLoaded(const Engine& engine, int slot)
{
    // Only Loading is waited out; Ready and Failed both end the wait, so callers read the status
    // afterwards.
    return WaitUntil([&] { return engine.Info(slot).status != SlotStatus::Loading; });
}

bool WaitStopped(const Engine& engine, int slot, std::chrono::milliseconds limit)
{
    return WaitUntil([&] { return !engine.IsPlaying(slot); }, limit);
}

bool WaitOutput(const Engine& engine, double seconds)
{
    // Counts from the frames mixed so far: at a rate of 48000, 0.1 s sets the target 4800 frames
    // past the current count.
    std::uint64_t target = engine.Counters().framesMixed + std::uint64_t(seconds * engine.Spec().rate);
    // The limit is the asked time plus 3 s: 0.1 s gives 3100 ms.
    auto limit = std::chrono::milliseconds(int(seconds * 1000) + 3000);
    return WaitUntil([&] { return engine.Counters().framesMixed >= target; }, limit);
}

std::string MakeTone(const tirl::test::TempDir& dir, const std::string& name, const Tone& tone)
{
    std::string path = dir.File(name);
    std::string error = WriteTone(path, tone);
    // EXPECT rather than ASSERT, so the path is still returned and the test carries on after
    // recording the failure.
    EXPECT_EQ(error, "") << name;
    return path;
}

Sounding FindSounding(const std::vector<float>& stereo)
{
    Sounding s;
    std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        // A frame sounds when either channel is non-zero; first is set at the first such frame
        // only, last moves to one past each later one.
        if (stereo[2 * i] != 0 || stereo[2 * i + 1] != 0) {
            if (!s.any)
                s.first = i;
            s.any = true;
            s.last = i + 1;
        }
    }
    return s;
}

float Peak(const std::vector<float>& stereo, std::size_t first, std::size_t last, int channel)
{
    float peak = 0;
    for (std::size_t i = first; i < last; ++i)
        peak = std::max(peak, std::abs(stereo[2 * i + std::size_t(channel)]));
    return peak;
}

double Frequency(const std::vector<float>& stereo, std::size_t first, std::size_t last, int rate)
{
    std::size_t crossings = 0;
    for (std::size_t i = first + 1; i < last; ++i)
        if (stereo[2 * (i - 1)] <= 0 && stereo[2 * i] > 0)
            ++crossings;
    return double(crossings) * rate / double(last - first);
}

std::size_t LongestGap(const std::vector<float>& stereo, std::size_t first, std::size_t last)
{
    std::size_t longest = 0, run = 0;
    for (std::size_t i = first; i < last; ++i) {
        // The run counts frames silent on both channels and restarts at zero on any sounding
        // frame.
        run = (stereo[2 * i] == 0 && stereo[2 * i + 1] == 0) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

float LargestStep(const std::vector<float>& stereo, std::size_t first, std::size_t last)
{
    float largest = 0;
    for (std::size_t i = first + 1; i < last; ++i)
        largest = std::max(largest, std::abs(stereo[2 * i] - stereo[2 * (i - 1)]));
    return largest;
}

std::size_t LongestRunNear(const std::vector<float>& stereo, std::size_t first, std::size_t last, float level,
                           float share)
{
    std::size_t longest = 0, run = 0;
    for (std::size_t i = first; i < last; ++i) {
        // Example: level 0.5 and share 0.1 count left samples whose size is at least 0.45.
        run = std::abs(stereo[2 * i]) >= level * (1 - share) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

SineFit FitSine(const std::vector<float>& stereo, std::size_t first, std::size_t last, double cyclesPerFrame)
{
    // Fits y ≈ a·sin(wi) + b·cos(wi) by least squares: the sums build the 2×2 normal equations,
    // solved by Cramer's rule with det, and the amplitude is the length of (a, b).
    const double w = 2 * M_PI * cyclesPerFrame;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t i = first; i < last; ++i) {
        double s = std::sin(w * double(i)), c = std::cos(w * double(i)), y = stereo[2 * i];
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y * s;
        yc += y * c;
    }
    double det = ss * cc - sc * sc;
    double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    SineFit fit;
    fit.amplitude = std::hypot(a, b);
    for (std::size_t i = first; i < last; ++i)
        fit.residual.push_back(stereo[2 * i] - (a * std::sin(w * double(i)) + b * std::cos(w * double(i))));
    return fit;
}

} // namespace tirl::audio::test
