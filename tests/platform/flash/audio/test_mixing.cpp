/*
 * Drives the mixer by hand through PumpedSession and checks the captured output. Each test assigns
 * a generated tone to a slot and waits for it to load, sets volumes or the switch, and triggers
 * it. It then plays until the slot stops and measures the peak or the silent gaps of the sounding
 * part. The tests cover how slot volume, master volume and the switch scale a tone, how a change
 * made mid-sound takes effect, and how two slots add and pass through the limiter.
 */
#include "capture.h"
#include "fakedevice.h"
#include "flash/audio/limiter.h"

#include <gtest/gtest.h>

namespace tirl::audio::test {
namespace {

constexpr float kAmplitude = 0.5f;

// One row of the gain table: the two volumes, the switch and the expected share of kAmplitude at
// the output.
struct GainCase
{
    const char* name;
    int slotVolume;
    int masterVolume;
    bool switchOn;
    float ratio; // of the file's amplitude that reaches the output
};

// Volumes act as percentages that multiply and are clamped to 0..100. Slot and master at 50 give
// 0.5 * 0.5 = 0.25, an expected peak of 0.125; a slot volume of 150 acts as 100 and -20 as 0.
const GainCase kGainCases[] = {
    {"full", 100, 100, true, 1.0f},
    {"slot at half", 50, 100, true, 0.5f},
    {"slot at a quarter", 25, 100, true, 0.25f},
    {"master at half", 100, 50, true, 0.5f},
    {"both at half", 50, 50, true, 0.25f},
    {"slot above range", 150, 100, true, 1.0f},
    {"slot below range", -20, 100, true, 0.0f},
    {"slot at zero", 0, 100, true, 0.0f},
    {"master at zero", 100, 0, true, 0.0f},
    {"switch off", 100, 100, false, 0.0f},
};

TEST(AudioMixing, GainsMultiplyAndTheSwitchSilences)
{
    for (const GainCase& c : kGainCases) {
        SCOPED_TRACE(c.name);
        PumpedSession session;
        std::string file =
            MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, kAmplitude});
        session->Assign(3, file);
        ASSERT_TRUE(WaitLoaded(*session, 3));
        session->SetSlotVolume(3, c.slotVolume);
        session->SetMasterVolume(c.masterVolume);
        session->SetSwitch(c.switchOn);
        session->Trigger(3);
        EXPECT_TRUE(session->IsPlaying(3));
        ASSERT_TRUE(session.Stopped(3));
        auto out = session.Finish();
        Sounding s = FindSounding(out);
        // A zero ratio means the output must hold no sounding part at all, so there is no peak to
        // measure.
        if (c.ratio == 0) {
            EXPECT_FALSE(s.any);
            continue;
        }
        ASSERT_TRUE(s.any);
        // Both channels of the stereo tone must show the same scaled peak, within 0.01.
        EXPECT_NEAR(Peak(out, s.first, s.last, 0), kAmplitude * c.ratio, 0.01);
        EXPECT_NEAR(Peak(out, s.first, s.last, 1), kAmplitude * c.ratio, 0.01);
    }
}

TEST(AudioMixing, VolumeChangesWhilePlaying)
{
    PumpedSession session;
    const int rate = session->Spec().rate;
    std::string file =
        MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.4, 1000, kAmplitude});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->Trigger(0);
    session.Play(0.15);
    // Set 0.15 s into a 0.4 s tone, so the first tenth of a second of sound comes before the
    // change and the last tenth after it.
    session->SetSlotVolume(0, 50);
    ASSERT_TRUE(session.Stopped(0));
    auto out = session.Finish();
    Sounding s = FindSounding(out);
    ASSERT_TRUE(s.any);
    // At 48 kHz this is 4800 frames.
    std::size_t tenth = std::size_t(rate / 10);
    EXPECT_NEAR(Peak(out, s.first, s.first + tenth, 0), kAmplitude, 0.01);
    EXPECT_NEAR(Peak(out, s.last - tenth, s.last, 0), kAmplitude / 2, 0.01);
}

TEST(AudioMixing, SwitchingOffMutesAPlayingLoopThatGoesOnInSilence)
{
    PumpedSession session;
    const double rate = session->Spec().rate;
    std::string file =
        MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, kAmplitude});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->SetLoop(0, true);
    session->Trigger(0);
    session.Play(0.1);
    session->SetSwitch(false);
    session.Play(0.2);
    // The loop keeps running while the switch is off; only its output is silenced.
    EXPECT_TRUE(session->IsPlaying(0));
    session->SetSwitch(true);
    session.Play(0.1);
    session->Stop(0);
    auto out = session.Finish();
    Sounding s = FindSounding(out);
    ASSERT_TRUE(s.any);
    // Silent while off, sounding again after: one long gap inside the sounding part.
    std::size_t gap = LongestGap(out, s.first, s.last);
    // The switch was off for 0.2 s of output, so the gap must fall between 0.15 s and 0.25 s, that
    // is between 7200 and 12000 frames at 48 kHz.
    EXPECT_GT(gap, std::size_t(rate * 0.15));
    EXPECT_LT(gap, std::size_t(rate * 0.25));
}

struct SumCase
{
    const char* name;
    float amplitude; // of each of two slots
    float peak;      // of their mix
};

// 375 Hz repeats every 128 frames, so two sounds started in different periods of 512
// frames are still in phase and their peaks add.
const SumCase kSumCases[] = {
    {"sum fits", 0.3f, 0.6f},
    {"sum is limited below full scale", 0.8f, Limiter::Curve(1.6f)},
};

TEST(AudioMixing, SlotsAddAndTheLimiterKeepsTheMixBelowFullScale)
{
    for (const SumCase& c : kSumCases) {
        SCOPED_TRACE(c.name);
        PumpedSession session;
        // Guards the phase argument above. If the period were not a multiple of 128 frames, the
        // second slot could start out of phase and the mixed peak would fall short of the sum.
        ASSERT_EQ(session->Spec().periodFrames % 128, 0);
        std::string file =
            MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.2, 375, c.amplitude});
        session->Assign(1, file);
        session->Assign(2, file);
        ASSERT_TRUE(WaitLoaded(*session, 1));
        ASSERT_TRUE(WaitLoaded(*session, 2));
        session->Trigger(1);
        session->Trigger(2);
        ASSERT_TRUE(session.Stopped(1));
        ASSERT_TRUE(session.Stopped(2));
        auto out = session.Finish();
        Sounding s = FindSounding(out);
        ASSERT_TRUE(s.any);
        // Two slots at 0.3 must mix to 0.6 unchanged. Two at 0.8 would sum to 1.6, which must come
        // out as the limiter's curve of 1.6.
        EXPECT_NEAR(Peak(out, s.first, s.last, 0), c.peak, 0.01);
        EXPECT_LT(Peak(out, s.first, s.last, 0), Limiter::kCeiling);
    }
}

} // namespace
} // namespace tirl::audio::test
