#include "capture.h"
#include "fakedevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tirl::audio::test {
namespace {

// A 1000 Hz sine at 0.5 moves by at most 0.066 between neighbouring samples at 48 kHz:
// anything that cuts it off or joins two parts of it shows as a larger step.
constexpr float kSineStep = 0.0655f;
constexpr float kMargin = 0.035f;

struct EventCase
{
    const char* name;
    double seconds; // of the file
    int fileRate;   // 44100: resampled, and longer files stream
    bool loop;
    std::function<void(PumpedSession&, const std::string& other)> event;
};

const EventCase kEventCases[] = {
    {"stopping a loop", 0.1, 48000, true, [](PumpedSession& s, const std::string&) { s->Stop(0); }},
    {"stopping a streaming sound", 1.5, 44100, false,
     [](PumpedSession& s, const std::string&) { s->Stop(0); }},
    {"stopping every slot", 0.1, 48000, true, [](PumpedSession& s, const std::string&) { s->StopAll(); }},
    {"restarting a playing one-shot", 0.4, 48000, false,
     [](PumpedSession& s, const std::string&) { s->Trigger(0); }},
    {"restarting a streaming one-shot", 1.5, 44100, false,
     [](PumpedSession& s, const std::string&) { s->Trigger(0); }},
    {"triggering a loop again", 0.1, 48000, true,
     [](PumpedSession& s, const std::string&) { s->Trigger(0); }},
    {"a new file for a playing slot", 0.1, 48000, true,
     [](PumpedSession& s, const std::string& other) { s->Assign(0, other); }},
    {"clearing the slots, as a new movie does", 0.1, 48000, true,
     [](PumpedSession& s, const std::string&) {
         for (int slot = 0; slot < kSlotCount; ++slot)
             s->Assign(slot, "");
     }},
};

TEST(AudioClicks, NoEventCutsASoundOff)
{
    for (const EventCase& c : kEventCases) {
        SCOPED_TRACE(c.name);
        PumpedSession session;
        std::string file =
            MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, c.fileRate, 2, c.seconds, 1000, 0.5});
        std::string other = MakeTone(session.dir, "other.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 500, 0.5});
        session->Assign(0, file);
        ASSERT_TRUE(WaitLoaded(*session, 0));
        session->SetLoop(0, c.loop);
        session->Trigger(0);
        // Well inside the sound, where a cut lands on a steep part of the sine sooner or later:
        // past the head for a file that streams.
        session.Play(c.seconds > 1 ? 0.7 : 0.13);
        c.event(session, other);
        session.Play(0.05);
        session->StopAll();
        session.Play(0.02);
        auto out = session.Finish();
        Sounding s = FindSounding(out);
        ASSERT_TRUE(s.any);
        // One frame of silence each side: a cut at the very end is a step too.
        std::size_t first = s.first > 0 ? s.first - 1 : 0, last = std::min(s.last + 1, out.size() / 2);
        EXPECT_LE(LargestStep(out, first, last), kSineStep + kMargin);
    }
}

// The fade is short: a stop is still heard as immediate.
TEST(AudioClicks, AStopFadesWithinFiveMilliseconds)
{
    PumpedSession session;
    const double rate = session->Spec().rate;
    // Far longer than the test runs, so silence at the end of the output can only be the stop.
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 10.0, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->Trigger(0);
    session.Play(0.2);
    session->Stop(0);
    EXPECT_FALSE(session->IsPlaying(0));
    session.Play(0.1);
    auto out = session.Finish();
    Sounding s = FindSounding(out);
    ASSERT_TRUE(s.any);
    // The output went on for 0.1 s after the stop; the sound did not.
    EXPECT_LT(s.last + std::size_t(rate * 0.05), out.size() / 2) << "it stopped";
    // The last 5 ms of what sounded fall off: a fade, not a cut at full level.
    std::size_t fiveMs = std::size_t(rate * 0.005);
    EXPECT_LT(Peak(out, s.last - fiveMs / 4, s.last, 0), 0.2f);
    EXPECT_GT(Peak(out, s.last - fiveMs - fiveMs, s.last - fiveMs, 0), 0.45f);
}

} // namespace
} // namespace tirl::audio::test
