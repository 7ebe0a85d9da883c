#include "capture.h"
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
        Session session;
        const int rate = session->Spec().rate;
        const double seconds = double(c.frames) / c.rate;
        const double hz = c.rate == 44100 ? 1050 : 1000;
        std::string file =
            MakeTone(session.dir, "loop.wav", {ToneFormat::Wav16, c.rate, 2, seconds, hz, 0.5});
        session->Assign(0, file);
        ASSERT_TRUE(WaitLoaded(*session, 0));
        session->SetLoop(0, true);
        session->Trigger(0);
        ASSERT_TRUE(WaitOutput(*session, seconds * (c.passes - 0.5)));
        session->SetLoop(0, false);
        ASSERT_TRUE(WaitStopped(*session, 0));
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
        Session session;
        const double rate = session->Spec().rate;
        std::string file =
            MakeTone(session.dir, "loop.wav", {ToneFormat::Wav16, 48000, 2, c.seconds, 1000, 0.5});
        session->Assign(0, file);
        ASSERT_TRUE(WaitLoaded(*session, 0));
        session->SetLoop(0, true);
        session->Trigger(0);
        ASSERT_TRUE(WaitOutput(*session, 0.1));
        ASSERT_EQ(truncate(file.c_str(), 1000), 0);
        if (c.stops) {
            ASSERT_TRUE(WaitStopped(*session, 0, std::chrono::seconds(5))) << "still looping the head";
            auto out = session.Finish();
            Sounding s = FindSounding(out);
            // Whenever the cut came, no pass after the next one found data to play.
            EXPECT_LT(double(s.Frames()) / rate, 3 * c.seconds) << "looped on after the cut";
        } else {
            ASSERT_TRUE(WaitOutput(*session, 3 * c.seconds));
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
        Session session;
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
        ASSERT_TRUE(WaitOutput(*session, 1.6));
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
