#include "capture.h"
#include "fakedevice.h"
#include "flash/audio/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace tirl::audio::test {
namespace {

struct LoopCase
{
    const char* name;
    int rate;
    std::uint64_t frames; // of one pass at the file's rate
    int passes;
};

// 1050 Hz is 42 frames a cycle at 44.1 kHz, so each loop holds whole cycles and played
// round and round is one steady sine. A pass lasts 160/147 of its frames at 48 kHz: never a
// whole number of frames here, so rounding a pass shows as drift.
const LoopCase kLoopCases[] = {
    {"a short loop in memory, 100 passes", 44100, 42 * 11, 100},
    {"a long loop that streams, 3 passes", 44100, 42 * 736, 3},
    {"at the device's rate, 100 passes", 48000, 48 * 10, 100},
};

TEST(AudioLoops, PassesJoinWithoutASeamAndKeepTheirLength)
{
    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(c.name);
        PumpedSession session;
        const int rate = session->Spec().rate;
        const double seconds = double(c.frames) / c.rate;
        const double hz = c.rate == 44100 ? 1050 : 1000;
        std::string file =
            MakeTone(session.dir, "loop.wav", {ToneFormat::Wav16, c.rate, 2, seconds, hz, 0.5});
        session->Assign(0, file);
        ASSERT_TRUE(WaitLoaded(*session, 0));
        session->SetLoop(0, true);
        session->Trigger(0);
        session.Play(seconds * (c.passes - 0.5));
        session->SetLoop(0, false);
        ASSERT_TRUE(session.Stopped(0));
        EXPECT_EQ(session->Counters().underrunFrames, 0u);
        auto out = session.Finish();
        Sounding s = FindSounding(out);
        ASSERT_TRUE(s.any);

        // The play starts on a zero of the sine, so its first frame is silent.
        const std::size_t start = s.first - 1;
        const double passFrames = double(c.frames) * rate / c.rate;
        const double played = double(s.last - start) / passFrames;
        const int passes = int(std::lround(played));
        EXPECT_GE(passes, c.passes);
        EXPECT_NEAR(double(s.last - start), std::ceil(passes * passFrames), 1.0) << "exact length, no drift";

        // One sine fits all passes: any seam or drift is left over in the residual.
        SineFit fit = FitSine(out, start, s.last, hz / rate);
        EXPECT_NEAR(fit.amplitude, 0.5, 0.002);
        double nearSeams = 0, between = 0;
        for (std::size_t i = 64; i + 64 < fit.residual.size(); ++i) {
            double fromSeam = std::fmod(double(i), passFrames);
            bool seam = fromSeam < 32 || passFrames - fromSeam < 32;
            double& worst = seam ? nearSeams : between;
            worst = std::max(worst, std::abs(fit.residual[i]));
        }
        // The resampler's own error is far below the -45 dB that padding each pass gave.
        EXPECT_LT(between, 1e-3);
        EXPECT_LT(nearSeams, 2 * between + 1e-4) << "seams no worse than the rest";
    }
}

// Rates, and lengths from a few cycles to many times the part decoded when the file is
// assigned, with the edges of that part in between: at 0.5 s a sound is just too long to be
// held whole, and up to the resampler's reach further on its last frames depend on the next
// pass.
const int kTableRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
const double kTableSeconds[] = {0.01, 0.1, 0.49, 0.5, 0.505, 0.52, 0.6, 1.0, 1.5, 3.2};

// Loops the sound until its key is pressed again, and looks at all it played.
void LoopsUntilPressedAgain(int fileRate, int channels, double length)
{
    // Whole cycles in one pass, so that played round and round it is one steady sine.
    const std::int64_t frames = std::llround(length * fileRate);
    const double cycles = std::max<double>(1, std::llround(1000.0 * double(frames) / fileRate));
    const double hz = cycles * fileRate / double(frames);
    const double seconds = double(frames) / fileRate;
    SCOPED_TRACE(std::to_string(fileRate) + " Hz, " + std::to_string(channels) + " channel(s), " +
                 std::to_string(frames) + " frames");
    PumpedSession engine;
    const int rate = engine.Rate();
    std::string file =
        MakeTone(engine.dir, "loop.wav", {ToneFormat::Wav16, fileRate, channels, seconds, hz, 0.5});
    engine->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*engine, 0));
    ASSERT_EQ(engine->Info(0).status, SlotStatus::Ready);
    engine->SetLoop(0, true);
    engine->Trigger(0);
    engine.Play(std::max(3.0, 2.5 * seconds));
    EXPECT_TRUE(engine->IsPlaying(0)) << "still looping";
    const std::size_t pressed = engine.out.size() / 2;
    engine->Trigger(0);
    EXPECT_TRUE(engine.PlayUntil([&] { return !engine->IsPlaying(0); }, 0.1)) << "pressed again";
    engine.Play(0.05);
    EXPECT_EQ(engine->Counters().underrunFrames, 0u);
    auto out = engine.Finish();

    // Sounding from the press on (after the limiter's delay), without a gap, and
    // silent after the second press but for the fade.
    Sounding s = FindSounding(out);
    ASSERT_TRUE(s.any);
    EXPECT_LE(s.first, std::size_t(rate / 1000 + 1));
    const std::size_t end = pressed + s.first;
    EXPECT_LE(LongestGap(out, s.first, end), 1u);
    EXPECT_LE(s.last, end + std::size_t(rate * 0.004)) << "a fade, then silence";
    // One sine fits it all: a seam, a gap or drift is left over. The start of a file
    // that streams has the resampler's edge.
    SineFit fit = FitSine(out, s.first, end, hz / rate);
    EXPECT_NEAR(fit.amplitude, 0.5, 0.002);
    double worst = 0;
    for (std::size_t i = std::size_t(rate / 50); i < fit.residual.size(); ++i)
        worst = std::max(worst, std::abs(fit.residual[i]));
    EXPECT_LT(worst, 1e-3);
}

// Mono and stereo take turns, so every rate and every length meets both.
void LoopTable(std::size_t fromLength, std::size_t toLength)
{
    for (std::size_t r = 0; r < std::size(kTableRates); ++r)
        for (std::size_t l = fromLength; l < toLength; ++l)
            LoopsUntilPressedAgain(kTableRates[r], (r + l) % 2 ? 1 : 2, kTableSeconds[l]);
}

TEST(AudioLoops, EveryRateAndShortLengthLoopsUntilPressedAgain)
{
    LoopTable(0, 7);
}

TEST(AudioLoops, EveryRateAndLongLengthLoopsUntilPressedAgain)
{
    LoopTable(7, std::size(kTableSeconds));
}

// The promise for files cut while they play holds for loops too: a file that streams stops
// where its data ends; one held whole in memory plays on.
TEST(AudioLoops, AFileCutWhileItLoops)
{
    struct CutCase
    {
        const char* name;
        double seconds;
        bool stops;
    };
    const CutCase cases[] = {{"streams: stops", 1.5, true}, {"held in memory: plays on", 0.2, false}};
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        PumpedSession session;
        const double rate = session->Spec().rate;
        std::string file =
            MakeTone(session.dir, "loop.wav", {ToneFormat::Wav16, 48000, 2, c.seconds, 1000, 0.5});
        session->Assign(0, file);
        ASSERT_TRUE(WaitLoaded(*session, 0));
        session->SetLoop(0, true);
        session->Trigger(0);
        session.Play(0.1);
        ASSERT_EQ(truncate(file.c_str(), 1000), 0);
        if (c.stops) {
            ASSERT_TRUE(session.Stopped(0, 5)) << "still looping the head";
            auto out = session.Finish();
            Sounding s = FindSounding(out);
            // Whenever the cut came, no pass after the next one found data to play.
            EXPECT_LT(double(s.Frames()) / rate, 3 * c.seconds) << "looped on after the cut";
        } else {
            session.Play(3 * c.seconds);
            EXPECT_TRUE(session->IsPlaying(0));
            EXPECT_EQ(session->Info(0).status, SlotStatus::Ready);
        }
    }
}

// One file that takes forever to open must not starve the sounds that play.
TEST(AudioLoops, AHangingOpenHoldsUpNoPlayingSound)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false, hanging = false;
    SetOpenHook([&](const std::string& path) {
        if (path.find("slow") == std::string::npos)
            return;
        std::unique_lock lock(mutex);
        hanging = true;
        released.wait(lock, [&] { return release; });
    });
    {
        PumpedSession session;
        std::string loop = MakeTone(session.dir, "loop.wav", {ToneFormat::Wav16, 44100, 2, 0.7, 1000, 0.5});
        std::string slow = MakeTone(session.dir, "slow.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
        session->Assign(0, loop);
        ASSERT_TRUE(WaitLoaded(*session, 0));
        session->SetLoop(0, true);
        session->Trigger(0);
        session->Assign(1, slow);
        ASSERT_TRUE(WaitUntil([&] {
            std::lock_guard lock(mutex);
            return hanging;
        }));
        // Past the head, and round the loop twice: each pass opens the file again.
        session.Play(1.6);
        EXPECT_EQ(session->Info(1).status, SlotStatus::Loading);
        EXPECT_TRUE(session->IsPlaying(0));
        EXPECT_EQ(session->Counters().underrunFrames, 0u);
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        ASSERT_TRUE(WaitLoaded(*session, 1));
        EXPECT_EQ(session->Info(1).status, SlotStatus::Ready);
        session->Stop(0);
        auto out = session.Finish();
        Sounding s = FindSounding(out);
        EXPECT_LE(LongestGap(out, s.first, s.last), 2u);
    }
    SetOpenHook(nullptr);
}

} // namespace
} // namespace tirl::audio::test
