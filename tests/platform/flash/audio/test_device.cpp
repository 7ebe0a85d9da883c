#include "capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace tirl::audio::test {
namespace {

TEST(AudioDevice, WithoutADeviceEveryCallIsAcceptedAndNothingPlays)
{
    tirl::test::TempDir dir;
    std::string file = MakeTone(dir, "tone.wav", {});
    std::string bad = dir.File("missing.wav");
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine engine;
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_NE(engine.DeviceError(), "");
    EXPECT_GT(engine.Spec().rate, 0);
    EXPECT_EQ(engine.Spec().channels, 2);
    engine.Assign(0, file);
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
    EXPECT_FALSE(engine.IsPlaying(0));
    engine.Stop(0);
    engine.StopAll();
    engine.Assign(0, "");
    EXPECT_EQ(engine.Info(0).status, SlotStatus::Empty);
    EXPECT_EQ(engine.Counters().framesMixed, 0u);
}

TEST(AudioDevice, LeavesSignalHandlingToTheProgram)
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    Session session;
    ASSERT_TRUE(session->HasDevice()) << session->DeviceError();
    struct sigaction action
    {
    };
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

} // namespace
} // namespace tirl::audio::test
