#pragma once
#include <array>
#include <cstdint>

namespace tirl::audio {

// A look-ahead peak limiter for the master bus. Below the knee (-3 dBFS) the signal passes
// bit for bit, only delayed by the look-ahead (about 1 ms); above it the gain comes down
// smoothly before each peak, along a soft curve that never reaches the ceiling, and recovers
// slowly, so loud mixes keep their waveform instead of being cut flat. Runs in the audio
// callback: no allocation, no locks, a few operations per frame.
class Limiter
{
public:
    static constexpr float kKnee = 0.70794578f;    // -3 dBFS
    static constexpr float kCeiling = 0.96605088f; // -0.3 dBFS

    explicit Limiter(int rate = 48000) { Reset(rate); }

    // Not while Process runs.
    void Reset(int rate);
    // Interleaved stereo, in place.
    void Process(float* stereo, int frames);
    int DelayFrames() const { return window_; }
    // The level that a peak of the given level comes out at once the gain has settled.
    static float Curve(float peak);

private:
    static constexpr int kCapacity = 512; // frames of look-ahead at most: 1 ms up to 512 kHz

    int window_ = 1;
    double release_ = 0; // share of the way back to unity gain per frame
    std::int64_t n_ = 0; // frames seen

    std::array<float, 2 * kCapacity> delay_{};
    // Smallest required gain over the window: a queue of (frame, gain) with rising gains.
    std::array<std::int64_t, kCapacity> minAt_{};
    std::array<float, kCapacity> minGain_{};
    unsigned minHead_ = 0, minSize_ = 0;
    float held_ = 1; // the minimum after the release
    // Moving average of held_ over the window; below counts entries under unity, so that a
    // quiet signal is multiplied by exactly 1.
    std::array<float, kCapacity> box_{};
    double boxSum_ = 0;
    int boxAt_ = 0; // the entry of the frame now leaving the delay line
    int below_ = 0;
};

} // namespace tirl::audio
