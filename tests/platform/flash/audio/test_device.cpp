/*
 * Tests how the engine deals with its output device: with no usable driver every call still
 * returns and files still load while nothing plays, and with a real or dummy driver it mixes
 * stereo in 512-frame periods, installs no signal handlers and sleeps while idle. The second group
 * swaps in a FakeOutput through UseFakeDevice and drives it by hand with Pump. There the tests
 * hide the device, unplug it, change its rate or make its open hang, and check that the engine
 * finds it again and that no caller waits on it.
 */
#include "capture.h"
#include "fakedevice.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <future>

namespace tirl::audio::test {
namespace {

TEST(AudioDevice, WithoutADeviceEveryCallIsAcceptedAndNothingPlays)
{
    tirl::test::TempDir dir;
    std::string file = MakeTone(dir, "tone.wav", {});
    std::string bad = dir.File("missing.wav");
    // The unknown driver name is set before the Engine is built, so its open fails. The last
    // argument 1 overwrites any value already set, and the setting stays for the rest of the
    // process.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine engine;
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_NE(engine.DeviceError(), "");
    EXPECT_GT(engine.Spec().rate, 0);
    EXPECT_EQ(engine.Spec().channels, 2);
    engine.Assign(0, file);
    // A path that was never written still finishes loading, as Failed rather than Ready, so
    // WaitLoaded returns for both slots.
    engine.Assign(1, bad);
    ASSERT_TRUE(WaitLoaded(engine, 0));
    ASSERT_TRUE(WaitLoaded(engine, 1));
    EXPECT_EQ(engine.Info(0).status, SlotStatus::Ready);
    EXPECT_EQ(engine.Info(1).status, SlotStatus::Failed);
    engine.SetSlotVolume(0, 50);
    engine.SetLoop(0, true);
    engine.SetMasterVolume(20);
    engine.SetSwitch(false);
    engine.Trigger(0);
    // The trigger is accepted, but without a device the slot does not play.
    EXPECT_FALSE(engine.IsPlaying(0));
    engine.Stop(0);
    engine.StopAll();
    engine.Assign(0, "");
    EXPECT_EQ(engine.Info(0).status, SlotStatus::Empty);
    // No frame was mixed for any of the calls above.
    EXPECT_EQ(engine.Counters().framesMixed, 0u);
}

TEST(AudioDevice, LeavesSignalHandlingToTheProgram)
{
    // Resetting both handlers first means that finding SIG_DFL after the Session is built shows
    // its construction installed none.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    Session session;
    ASSERT_TRUE(session->HasDevice()) << session->DeviceError();
    struct sigaction action
    {
    };
    // A null new action makes sigaction only read the current handler into action.
    sigaction(SIGINT, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST(AudioDevice, MixesStereoAtTheRequestedPeriod)
{
    Session session;
    ASSERT_TRUE(session->HasDevice()) << session->DeviceError();
    DeviceSpec spec = session->Spec();
    EXPECT_EQ(spec.channels, 2);
    EXPECT_EQ(spec.periodFrames, 512);
    EXPECT_GT(spec.rate, 0);
    ASSERT_TRUE(WaitOutput(*session, 0.05));
}

// On a device paced like real hardware: once nothing sounds or fades the device sleeps (its
// callback stops), a trigger wakes it and sounds, and it sleeps again once that has ended.
TEST(AudioDevice, SleepsWhileNothingSoundsAndATriggerWakesIt)
{
    tirl::test::TempDir dir;
    std::string file = MakeTone(dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.05, 1000, 0.5});
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    ASSERT_TRUE(engine.HasDevice()) << engine.DeviceError();
    engine.Assign(0, file);
    ASSERT_TRUE(WaitLoaded(engine, 0));
    // Three rounds show that sleeping and waking repeat, not only the first time.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(WaitUntil([&] { return engine.Counters().asleep; })) << "round " << round;
        // These snapshots, taken while asleep, let the checks below see a new start time (the
        // device was started again) and more mixed frames (the tone was mixed).
        std::uint64_t mixed = engine.Counters().framesMixed;
        std::int64_t started = engine.Counters().lastStartNs;
        engine.Trigger(0);
        EXPECT_TRUE(engine.IsPlaying(0));
        ASSERT_TRUE(WaitUntil([&] { return engine.Counters().lastStartNs != started; })) << "round " << round;
        ASSERT_TRUE(WaitStopped(engine, 0));
        EXPECT_GT(engine.Counters().framesMixed, mixed);
    }
}

} // namespace
} // namespace tirl::audio::test

namespace tirl::audio::test {
namespace {

// Pumps at most period frames at a time until frames are covered and joins the interleaved
// samples. For example, 4800 frames at 512 makes nine pumps of 512 and a last one of 192.
std::vector<float> PumpFor(FakeOutput& out, int frames, int period = 512)
{
    std::vector<float> all;
    for (int done = 0; done < frames; done += period) {
        auto part = out.Pump(std::min(period, frames - done));
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(AudioDevice, ADeviceThatAppearsLaterIsUsed)
{
    UseFakeDevice fake;
    // The fake reports no device before the Engine is built, so the engine starts without one.
    fake.output->present = false;
    tirl::test::TempDir dir;
    std::string file = MakeTone(dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
    Engine engine;
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_NE(engine.DeviceError(), "");
    engine.Assign(0, file);
    ASSERT_TRUE(WaitLoaded(engine, 0));
    engine.Trigger(0);
    EXPECT_FALSE(engine.IsPlaying(0)) << "nothing plays without a device";
    // opens counts open attempts, so three or more shows the engine keeps retrying while the
    // device is absent.
    ASSERT_TRUE(WaitUntil([&] { return fake.output->opens >= 3; })) << "it keeps looking";
    std::uint64_t before = engine.ChangeCount();
    fake.output->present = true;
    ASSERT_TRUE(WaitUntil([&] { return engine.HasDevice(); }, std::chrono::seconds(10)));
    EXPECT_GT(engine.ChangeCount(), before) << "the view hears of it";
    EXPECT_EQ(engine.DeviceError(), "");
    EXPECT_EQ(engine.Spec().rate, 48000);
    engine.SetLoop(0, true);
    engine.Trigger(0);
    EXPECT_TRUE(engine.IsPlaying(0));
    auto out = PumpFor(*fake.output, 4800);
    // 4800 frames is 0.1 s at 48 kHz, and the looping 0.5 tone peaks near 0.5 on channel 0.
    EXPECT_NEAR(Peak(out, 0, 4800, 0), 0.5, 0.01);
}

TEST(AudioDevice, ALostDeviceComesBackAtItsNewRateAndLoopsGoOn)
{
    UseFakeDevice fake;
    tirl::test::TempDir dir;
    std::string loop = MakeTone(dir, "loop.wav", {ToneFormat::Wav16, 48000, 2, 0.2, 1000, 0.5});
    std::string once = MakeTone(dir, "once.wav", {ToneFormat::Wav16, 48000, 2, 1.0, 500, 0.5});
    Engine engine;
    ASSERT_TRUE(engine.HasDevice());
    engine.Assign(0, loop);
    engine.Assign(1, once);
    ASSERT_TRUE(WaitLoaded(engine, 0));
    ASSERT_TRUE(WaitLoaded(engine, 1));
    engine.SetLoop(0, true);
    engine.Trigger(0);
    engine.Trigger(1);
    // Both tones start together, so their sum in the first 2400 frames peaks above what either
    // reaches alone.
    EXPECT_GT(Peak(PumpFor(*fake.output, 2400), 0, 2400, 0), 0.5f);

    // present is cleared before the unplug, so every reopen fails until the test sets it back.
    fake.output->present = false;
    fake.output->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !engine.HasDevice(); }));
    EXPECT_NE(engine.DeviceError(), "");
    EXPECT_TRUE(engine.IsPlaying(0)) << "the loop waits for a device";
    EXPECT_FALSE(engine.IsPlaying(1)) << "a one-shot is over";
    engine.Trigger(1);
    EXPECT_FALSE(engine.IsPlaying(1));

    // The new rate is set before present, so the reopen finds 44100.
    fake.output->rate = 44100;
    fake.output->present = true;
    ASSERT_TRUE(WaitUntil([&] { return engine.HasDevice(); }, std::chrono::seconds(10)));
    EXPECT_EQ(engine.Spec().rate, 44100);
    ASSERT_TRUE(WaitUntil([&] { return engine.Info(0).status == SlotStatus::Ready; }));
    ASSERT_TRUE(WaitUntil([&] { return engine.Info(1).status == SlotStatus::Ready; }));
    // The loop sounds again, decoded for the new rate: same pitch, same length of a pass.
    auto out = PumpFor(*fake.output, 6615);
    // 6615 frames is 0.15 s at 44100. A pitch near 1000 Hz and an unchanged 0.2 s duration show
    // the loop was decoded again for the new rate.
    EXPECT_TRUE(engine.IsPlaying(0));
    EXPECT_NEAR(Peak(out, 0, 6615, 0), 0.5, 0.01);
    EXPECT_NEAR(Frequency(out, 0, 6615, 44100), 1000, 20);
    EXPECT_NEAR(engine.Info(0).durationSeconds, 0.2, 0.001);
    EXPECT_FALSE(engine.IsPlaying(1));
}

TEST(AudioDevice, ADeviceSlowToOpenHoldsUpNoCall)
{
    UseFakeDevice fake;
    tirl::test::TempDir dir;
    std::string file = MakeTone(dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.1, 1000, 0.5});
    Engine engine;
    // hangOpen makes the fake's open block, Unplug makes the engine open again, and inOpen then
    // shows its device thread is stuck in that open.
    fake.output->hangOpen = true;
    fake.output->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return fake.output->inOpen.load(); }));
    // Every call returns while the device thread waits in the open.
    auto calls = std::async(std::launch::async, [&] {
        engine.Assign(0, file);
        WaitLoaded(engine, 0);
        engine.SetLoop(0, true);
        engine.Trigger(0);
        engine.Stop(0);
        engine.StopAll();
        // True only if, while the open hangs, the file loaded, no device is reported, a positive
        // rate is still given and an error is set.
        return engine.Info(0).status == SlotStatus::Ready && !engine.HasDevice() && engine.Spec().rate > 0 &&
               !engine.DeviceError().empty();
    });
    bool returned = calls.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The open is released before the assertion: the std::async future's destructor waits for its
    // task, so a failed assertion would otherwise block forever.
    fake.output->hangOpen = false;
    ASSERT_TRUE(returned) << "a call waited for the device";
    EXPECT_TRUE(calls.get());
    ASSERT_TRUE(WaitUntil([&] { return engine.HasDevice(); }, std::chrono::seconds(10)));
}

} // namespace
} // namespace tirl::audio::test
