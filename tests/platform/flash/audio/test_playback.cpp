/*
 * Checks how slots play, loop, restart, stop and stream. Most tests use a Session driven in real
 * time; one uses a PumpedSession played by hand. Each test writes a generated tone, assigns it to
 * a slot, waits for it to load and acts on the slot. Finish then collects the output and measures
 * how long its sounding part lasts. Further checks on the longest silent gap and the largest
 * sample step show whether passes join smoothly, and the same calls are used to test ChangeCount
 * and slots outside the range.
 */
#include "capture.h"
#include "fakedevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tirl::audio::test {
namespace {

// A 1000 Hz sine at 0.5 moves at most 0.066 between samples at 48 kHz; a seam or a gap
// in the stream shows as a larger step.
constexpr float kSmoothStep = 0.1f;

// Captured output with its sounding part and that part's length in seconds.
struct Played
{
    std::vector<float> out;
    Sounding sounding;
    double seconds = 0;
};

// Of a session on the real-time driver or on one played by hand.
template <class AnySession> Played Finish(AnySession& session)
{
    Played p;
    double rate = session->Spec().rate;
    p.out = session.Finish();
    p.sounding = FindSounding(p.out);
    // Sounding frames over the device rate: 4800 frames at 48 kHz give 0.1 s.
    p.seconds = double(p.sounding.Frames()) / rate;
    return p;
}

TEST(AudioPlayback, OneShotPlaysOnceAndStops)
{
    Session session;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    EXPECT_NEAR(session->Info(0).durationSeconds, 0.1, 0.001);
    session->Trigger(0);
    ASSERT_TRUE(WaitStopped(*session, 0));
    ASSERT_TRUE(WaitOutput(*session, 0.1));
    Played p = Finish(session);
    ASSERT_TRUE(p.sounding.any);
    // The 0.1 s file must sound for 0.1 s within 0.002 s, about 96 frames at 48 kHz.
    EXPECT_NEAR(p.seconds, 0.1, 0.002);
}

TEST(AudioPlayback, LoopKeepsSoundingPastTheEndOfTheFile)
{
    Session session;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->SetLoop(0, true);
    session->Trigger(0);
    ASSERT_TRUE(WaitOutput(*session, 0.35));
    EXPECT_TRUE(session->IsPlaying(0));
    session->Stop(0);
    EXPECT_FALSE(session->IsPlaying(0));
    Played p = Finish(session);
    EXPECT_GT(p.seconds, 2 * 0.1) << "it played the 0.1 s file more than twice over";
    // A gap of at most two frames and no step above kSmoothStep mean that each pass restarts
    // without a pause or a click.
    EXPECT_LE(LongestGap(p.out, p.sounding.first, p.sounding.last), 2u);
    EXPECT_LT(LargestStep(p.out, p.sounding.first, p.sounding.last), kSmoothStep);
}

TEST(AudioPlayback, RetriggeringAOneShotRestartsIt)
{
    // Played by hand, so that the second press comes 0.1 s into the output on a busy machine too.
    PumpedSession session;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.2, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->Trigger(0);
    session.Play(0.1);
    session->Trigger(0);
    EXPECT_TRUE(session->IsPlaying(0));
    ASSERT_TRUE(session.Stopped(0));
    Played p = Finish(session);
    // The first 0.1 s or so, then the whole 0.2 s again.
    EXPECT_GT(p.seconds, 0.29);
    EXPECT_LT(p.seconds, 0.4);
}

TEST(AudioPlayback, RetriggeringALoopStopsIt)
{
    Session session;
    const double rate = session->Spec().rate;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->SetLoop(0, true);
    session->Trigger(0);
    ASSERT_TRUE(WaitOutput(*session, 0.15));
    session->Trigger(0);
    // A second Trigger on a looping slot stops it at once rather than restarting it.
    EXPECT_FALSE(session->IsPlaying(0));
    ASSERT_TRUE(WaitOutput(*session, 0.2));
    Played p = Finish(session);
    EXPECT_GT(p.seconds, 0.14);
    EXPECT_LT(p.seconds, 0.2);
    // out holds two interleaved channels, so out.size() / 2 is the frame count. More than 0.15 s
    // of output must follow the last sounding frame.
    EXPECT_GT(p.out.size() / 2 - p.sounding.last, std::size_t(rate * 0.15)) << "silent after the stop";
}

TEST(AudioPlayback, ClearingTheLoopFlagEndsTheCurrentPass)
{
    Session session;
    const double rate = session->Spec().rate;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->SetLoop(0, true);
    session->Trigger(0);
    ASSERT_TRUE(WaitOutput(*session, 0.25));
    session->SetLoop(0, false);
    ASSERT_TRUE(WaitStopped(*session, 0));
    Played p = Finish(session);
    // Counts passes of the 0.1 s file: 14400 sounding frames at 48 kHz are 3.0 passes. At least
    // 0.25 s had played before the flag was cleared, so three or more passes are expected.
    double passes = double(p.sounding.Frames()) / (rate * 0.1);
    EXPECT_GE(passes, 2.9);
    EXPECT_NEAR(passes, std::round(passes), 0.02) << "whole passes only";
}

TEST(AudioPlayback, SettingTheLoopFlagWhilePlayingOnceLoopsFromTheEndOfThePass)
{
    Session session;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->Trigger(0);
    // Set right after the trigger, while the one-shot is still in its first 0.1 s pass.
    session->SetLoop(0, true);
    ASSERT_TRUE(WaitOutput(*session, 0.3));
    EXPECT_TRUE(session->IsPlaying(0));
    session->Stop(0);
    Played p = Finish(session);
    // More than 0.25 s of sound shows the slot did not stop after the first 0.1 s pass.
    EXPECT_GT(p.seconds, 0.25);
}

struct StreamCase
{
    const char* name;
    ToneFormat format;
};

const StreamCase kStreamCases[] = {{"long.wav", ToneFormat::Wav16}, {"long.mp3", ToneFormat::Mp3}};

// Longer than the part decoded ahead, so the rest streams: the seam between the two and the
// restart of each pass must be inaudible, and a pass must last as long as the file.
TEST(AudioPlayback, LongSoundStreamsWithoutSeams)
{
    for (const StreamCase& c : kStreamCases) {
        SCOPED_TRACE(c.name);
        Session session;
        std::string file = MakeTone(session.dir, c.name, {c.format, 44100, 2, 0.7, 1000, 0.5});
        session->Assign(0, file);
        ASSERT_TRUE(WaitLoaded(*session, 0));
        session->SetLoop(0, true);
        session->Trigger(0);
        // By 1.6 s of output the third 0.7 s pass has begun, at 1.4 s. Clearing the loop then lets
        // that pass finish at 2.1 s.
        ASSERT_TRUE(WaitOutput(*session, 1.6));
        EXPECT_TRUE(session->IsPlaying(0));
        session->SetLoop(0, false);
        ASSERT_TRUE(WaitStopped(*session, 0));
        Played p = Finish(session);
        EXPECT_NEAR(p.seconds, 2.1, 0.01) << "three passes";
        EXPECT_LE(LongestGap(p.out, p.sounding.first, p.sounding.last), 2u);
        EXPECT_LT(LargestStep(p.out, p.sounding.first, p.sounding.last), kSmoothStep);
    }
}

TEST(AudioPlayback, LongSoundRestartsWhenRetriggeredWhileStreaming)
{
    Session session;
    // A mono 0.8 s file, retriggered at 0.6 s while its later part is still being streamed.
    std::string file = MakeTone(session.dir, "long.wav", {ToneFormat::Wav16, 48000, 1, 0.8, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->Trigger(0);
    ASSERT_TRUE(WaitOutput(*session, 0.6));
    session->Trigger(0);
    ASSERT_TRUE(WaitStopped(*session, 0));
    Played p = Finish(session);
    // 0.6 s of the first pass plus one whole 0.8 s pass gives about 1.4 s.
    EXPECT_GT(p.seconds, 1.35);
    EXPECT_LT(p.seconds, 1.5);
    EXPECT_LE(LongestGap(p.out, p.sounding.first, p.sounding.last), 2u);
}

TEST(AudioPlayback, StopAllStopsEverySlot)
{
    Session session;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.2});
    // Three slots spread over the range, each looping so that none would end on its own before
    // StopAll.
    for (int slot : {0, 7, 19}) {
        session->Assign(slot, file);
        ASSERT_TRUE(WaitLoaded(*session, slot));
        session->SetLoop(slot, true);
        session->Trigger(slot);
    }
    ASSERT_TRUE(WaitOutput(*session, 0.05));
    session->StopAll();
    for (int slot : {0, 7, 19})
        EXPECT_FALSE(session->IsPlaying(slot)) << slot;
}

TEST(AudioPlayback, AssigningAnotherFileStopsTheSlotAndClearingEmptiesIt)
{
    Session session;
    std::string a = MakeTone(session.dir, "a.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
    std::string b = MakeTone(session.dir, "b.wav", {ToneFormat::Wav16, 48000, 2, 0.2, 500, 0.5});
    session->Assign(0, a);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->SetLoop(0, true);
    session->Trigger(0);
    ASSERT_TRUE(WaitOutput(*session, 0.05));
    // Assigning a new file stops the looping slot before the new file has loaded.
    session->Assign(0, b);
    EXPECT_FALSE(session->IsPlaying(0));
    ASSERT_TRUE(WaitLoaded(*session, 0));
    EXPECT_NEAR(session->Info(0).durationSeconds, 0.2, 0.001);
    // An empty path clears the slot, and triggering an empty slot plays nothing.
    session->Assign(0, "");
    SlotInfo info = session->Info(0);
    EXPECT_EQ(info.status, SlotStatus::Empty);
    session->Trigger(0);
    EXPECT_FALSE(session->IsPlaying(0));
}

TEST(AudioPlayback, ChangeCountMovesWithStatusAndPlaying)
{
    Session session;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.05, 1000, 0.5});
    // ChangeCount must rise on loading and on triggering. It must rise again when the 0.05 s tone
    // ends by itself.
    std::uint64_t start = session->ChangeCount();
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    std::uint64_t loaded = session->ChangeCount();
    EXPECT_GT(loaded, start);
    session->Trigger(0);
    std::uint64_t triggered = session->ChangeCount();
    EXPECT_GT(triggered, loaded);
    ASSERT_TRUE(WaitStopped(*session, 0));
    EXPECT_GT(session->ChangeCount(), triggered) << "the end of a sound is a change too";
}

TEST(AudioPlayback, SlotsOutOfRangeAreIgnored)
{
    Session session;
    std::string file = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.05, 1000, 0.5});
    // kSlotCount itself is out of range, so valid slots run from 0 to kSlotCount - 1. Every call
    // on the other slots is ignored, and their info reads Empty.
    for (int slot : {-1, kSlotCount, 1000}) {
        session->Assign(slot, file);
        session->SetSlotVolume(slot, 50);
        session->SetLoop(slot, true);
        session->Trigger(slot);
        session->Stop(slot);
        EXPECT_FALSE(session->IsPlaying(slot));
        EXPECT_EQ(session->Info(slot).status, SlotStatus::Empty);
    }
}

} // namespace
} // namespace tirl::audio::test
