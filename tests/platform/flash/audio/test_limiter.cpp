/*
 * Tests the Limiter on its own and through the device. Sines builds interleaved stereo with
 * identical channels from summed sines, and Limited feeds a copy through a fresh 48 kHz Limiter in
 * period-sized chunks, in place. The checks are that a signal under kKnee comes out only delayed,
 * that a loud one stays under kCeiling without flat tops and regains its level when quiet, and
 * that five loud slots mixed by a Session never reach full scale.
 */
#include "capture.h"
#include "flash/audio/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tirl::audio::test {
namespace {

// parts holds (amplitude, hz) pairs. Frame i of both channels is the sum of
// amplitude·sin(2π·hz·i/rate).
std::vector<float> Sines(int frames, std::vector<std::pair<double, double>> parts, int rate = 48000)
{
    std::vector<float> stereo(std::size_t(2 * frames));
    for (int i = 0; i < frames; ++i) {
        double v = 0;
        for (auto [amplitude, hz] : parts)
            v += amplitude * std::sin(2 * M_PI * hz * i / rate);
        stereo[std::size_t(2 * i)] = stereo[std::size_t(2 * i + 1)] = float(v);
    }
    return stereo;
}

// Taking stereo by value leaves the caller's signal intact for comparison. The last chunk is
// shorter: 20000 frames at 333 make 60 chunks of 333 and one of 20.
std::vector<float> Limited(std::vector<float> stereo, int period = 512)
{
    Limiter limiter(48000);
    for (std::size_t at = 0; at < stereo.size() / 2; at += std::size_t(period)) {
        int n = int(std::min<std::size_t>(std::size_t(period), stereo.size() / 2 - at));
        limiter.Process(stereo.data() + 2 * at, n);
    }
    return stereo;
}

struct QuietCase
{
    const char* name;
    std::vector<float> signal;
};

// Below the knee nothing changes but the delay: every sample comes out bit for bit.
TEST(AudioLimiter, PassesASignalBelowTheKneeBitForBit)
{
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-Limiter::kKnee, Limiter::kKnee);
    std::vector<float> noisy(2 * 20000);
    for (float& v : noisy)
        v = noise(random);
    const QuietCase cases[] = {
        {"sine at 0.5", Sines(20000, {{0.5, 1000}})},
        {"two sines just under the knee", Sines(20000, {{0.35, 375}, {0.35, 750}})},
        {"noise up to the knee", noisy},
    };
    const int delay = Limiter(48000).DelayFrames();
    EXPECT_LE(delay, 48) << "a look-ahead of at most 48 frames, 1 ms at 48 kHz";
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A period of 333 puts chunk edges where the 512 default would not.
        std::vector<float> out = Limited(c.signal, 333);
        // Output sample i must equal input sample i − 2·delay, two samples per frame, with no
        // rounding at all.
        for (std::size_t i = std::size_t(2 * delay); i < out.size(); ++i)
            ASSERT_EQ(out[i], c.signal[i - std::size_t(2 * delay)]) << "sample " << i;
    }
}

TEST(AudioLimiter, KeepsLoudMixesBelowFullScaleWithTheirShape)
{
    // Five sounds at 0.9 at once, in phase: 4.5 at the crests; a clamp would cut them flat.
    std::vector<float> in = Sines(48000, {{4.5, 375}});
    std::vector<float> out = Limited(in);
    float peak = Peak(out, 0, out.size() / 2, 0);
    EXPECT_LT(peak, Limiter::kCeiling + 1e-6f);
    EXPECT_GT(peak, 0.9f) << "still loud";
    // After the first crest, the gain has settled: a sine's crest, not a plateau.
    EXPECT_LE(LongestRunNear(out, 4800, out.size() / 2, peak, 0.002f), 4u);
    std::vector<float> clamped = in;
    for (float& v : clamped)
        v = std::clamp(v, -1.0f, 1.0f);
    // The same measure on a hard clamp finds runs over 20 frames, which shows it can catch flat
    // tops.
    EXPECT_GT(LongestRunNear(clamped, 4800, clamped.size() / 2, 1.0f, 0.002f), 20u) << "what a clamp does";
    // And it comes back up when the mix gets quiet.
    std::vector<float> then = Sines(96000, {{4.5, 375}});
    // The start index counts samples, so the last 48000 frames (1 s) are scaled to amplitude 0.45.
    for (std::size_t i = 2 * 48000; i < then.size(); ++i)
        then[i] *= 0.1f;
    std::vector<float> later = Limited(then);
    // Half a second into the quiet part, the peak is back near 0.45, so the gain has fully
    // recovered.
    EXPECT_NEAR(Peak(later, 48000 + 24000, 96000, 0), 0.45f, 0.01f);
}

TEST(AudioLimiter, FiveLoudSoundsAtOnceThroughTheDevice)
{
    Session session;
    std::string file = MakeTone(session.dir, "loud.wav", {ToneFormat::Wav16, 48000, 2, 0.3, 375, 0.9});
    for (int slot = 0; slot < 5; ++slot) {
        session->Assign(slot, file);
        ASSERT_TRUE(WaitLoaded(*session, slot));
    }
    for (int slot = 0; slot < 5; ++slot)
        session->Trigger(slot);
    for (int slot = 0; slot < 5; ++slot)
        ASSERT_TRUE(WaitStopped(*session, slot));
    auto out = session.Finish();
    Sounding s = FindSounding(out);
    ASSERT_TRUE(s.any);
    // The louder of the two channels is checked.
    float peak = std::max(Peak(out, s.first, s.last, 0), Peak(out, s.first, s.last, 1));
    EXPECT_LT(peak, 1.0f) << "no sample at full scale";
    EXPECT_GT(peak, 0.9f);
    // Skip the attack of the first crests; then no flat tops.
    std::size_t settled = s.first + 2400;
    EXPECT_LE(LongestRunNear(out, settled, s.last - 2400, peak, 0.002f), 4u);
}

} // namespace
} // namespace tirl::audio::test
