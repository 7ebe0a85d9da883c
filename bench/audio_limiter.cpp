// The master limiter: what it costs per period, the delay it adds, and what it does to a
// quiet signal (nothing) and to five sounds at 0.9 at once (kept under full scale, crests
// still round).
#include "flash/audio/limiter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tirl::audio;
using Clock = std::chrono::steady_clock;

namespace {

// Builds interleaved stereo with the same value in both channels, always at a 48 kHz rate.
std::vector<float> Sine(int frames, double amplitude, double hz)
{
    std::vector<float> s(std::size_t(2 * frames));
    for (int i = 0; i < frames; ++i)
        s[std::size_t(2 * i)] = s[std::size_t(2 * i + 1)] =
            float(amplitude * std::sin(2 * M_PI * hz * i / 48000));
    return s;
}

// Runs the signal 20 times through one fresh limiter in period-sized blocks, copying each block
// because Process works in place. Frames past the last whole period are dropped: 48000 frames at
// 512 give 93 blocks and leave out 464. Returns the mean time per processed frame.
double NsPerFrame(const std::vector<float>& signal, int period)
{
    Limiter limiter(48000);
    std::vector<float> buffer(std::size_t(2 * period));
    const int frames = int(signal.size() / 2);
    auto t0 = Clock::now();
    long total = 0;
    for (int round = 0; round < 20; ++round)
        for (int at = 0; at + period <= frames; at += period) {
            std::copy_n(signal.data() + 2 * at, 2 * period, buffer.data());
            limiter.Process(buffer.data(), period);
            total += period;
        }
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count()) /
           double(total);
}

} // namespace

int main()
{
    const int period = 512;
    // An amplitude of 4.5 stands for five sounds at 0.9 summed.
    auto quiet = Sine(48000, 0.5, 1000), loud = Sine(48000, 4.5, 375);
    double q = NsPerFrame(quiet, period), l = NsPerFrame(loud, period);
    std::printf("delay %d frames at 48 kHz (%.2f ms)\n", Limiter(48000).DelayFrames(),
                1000.0 * Limiter(48000).DelayFrames() / 48000);
    // ns per frame times 48000 frames is ns per second, and dividing by 1e7 turns that into a
    // percentage of a core: 10 ns per frame gives 0.048 %.
    std::printf("cost: quiet %.1f ns/frame, loud %.1f ns/frame = %.3f %% of one core at 48 kHz (loud)\n", q,
                l, l * 48000 / 1e7);

    std::vector<float> out = quiet;
    Limiter limiter(48000);
    limiter.Process(out.data(), int(out.size() / 2));
    // The output lags the input by DelayFrames, so each output sample is compared with the input
    // sample 2*d positions earlier.
    int d = limiter.DelayFrames();
    float worstDiff = 0;
    for (std::size_t i = std::size_t(2 * d); i < out.size(); ++i)
        worstDiff = std::max(worstDiff, std::abs(out[i] - quiet[i - std::size_t(2 * d)]));
    std::printf("quiet sine at 0.5: largest change %.9g (0 = bit for bit)\n", worstDiff);

    out = loud;
    Limiter loudLimiter(48000);
    loudLimiter.Process(out.data(), int(out.size() / 2));
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::abs(v));
    std::size_t run = 0, longest = 0;
    // Skips the first 4800 frames (0.1 s) and finds the longest run of left-channel samples within
    // 0.2 % of the overall peak.
    for (std::size_t i = 4800; i < out.size() / 2; ++i) {
        run = std::abs(out[2 * i]) >= peak * 0.998f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    std::printf(
        "five sines at 0.9 (crest 4.5): peak %.4f (%.2f dBFS), longest crest within 0.2 %% of it: %zu "
        "frames (a clamp: ~50)\n",
        peak, 20 * std::log10(peak), longest);
}
