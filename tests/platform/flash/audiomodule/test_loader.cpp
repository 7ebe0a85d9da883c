/*
 * Tests the loading of the sound engine's module. An Engine built with no module beside the test
 * program reports why on stderr and stays usable but silent. LoadModule refuses files that are not
 * a whole engine module and names the reason in its error. The module built as TIRL_AUDIO_MODULE
 * loads once and makes engines that play through a real device.
 */
#include "flash/audiomodule/loader.h"
#include "tempdir.h"
#include "testsignal.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace tirl::audio {
namespace {

// No module lies beside this test program, as when a user's copy of the program lacks it.
TEST(AudioModule, WithoutTheModuleTheEngineIsOneWithoutADevice)
{
    testing::internal::CaptureStderr();
    // 256 is the period size, read back below as Spec().periodFrames.
    Engine engine(256);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the sound engine did not load"), std::string::npos) << said;
    EXPECT_NE(said.find(kModuleFile), std::string::npos) << said;
    EXPECT_NE(said.find("cannot sound"), std::string::npos) << said;

    EXPECT_FALSE(engine.HasDevice());
    EXPECT_NE(engine.DeviceError().find(kModuleFile), std::string::npos) << engine.DeviceError();
    EXPECT_GT(engine.Spec().rate, 0);
    EXPECT_EQ(engine.Spec().channels, 2);
    EXPECT_EQ(engine.Spec().periodFrames, 256);

    const std::uint64_t before = engine.ChangeCount();
    engine.Assign(3, "/no/such/tone.wav");
    // Even without a device, assigning a missing file counts as a change. The slot is Failed with
    // a reason right away, with no Loading step to wait for.
    EXPECT_GT(engine.ChangeCount(), before);
    EXPECT_EQ(engine.Info(3).status, SlotStatus::Failed);
    EXPECT_NE(engine.Info(3).reason, "");
    // From here on the watch must never be called; any call fails the test.
    engine.SetChangeWatch([] { ADD_FAILURE() << "nothing changes on a thread of its own"; });
    engine.SetMasterVolume(20);
    engine.SetSwitch(true);
    // Whatever the player asks of a slot, in range or not, nothing plays.
    for (int slot : {3, 4, -1, kSlotCount}) {
        engine.SetLoop(slot, true);
        engine.SetSlotVolume(slot, 50);
        engine.Trigger(slot);
        EXPECT_FALSE(engine.IsPlaying(slot)) << slot;
        engine.Stop(slot);
        // Only slot 3 holds the failed file. The others read Empty, including the out-of-range
        // ones.
        EXPECT_EQ(engine.Info(slot).status, slot == 3 ? SlotStatus::Failed : SlotStatus::Empty) << slot;
    }
    engine.StopAll();
    EXPECT_EQ(engine.Counters().framesMixed, 0u);
    engine.Assign(3, "");
    EXPECT_EQ(engine.Info(3).status, SlotStatus::Empty);
    engine.SetChangeWatch(nullptr);
}

TEST(AudioModule, WhatIsNoModuleIsRefusedWithTheReason)
{
    tirl::test::TempDir dir;
    dir.Write("empty.so", "");
    dir.Write("text.so", "not a library at all\n");
    // Copies that broke off: in its headers, and in its code.
    std::ifstream built(TIRL_AUDIO_MODULE, std::ios::binary);
    const std::string module{std::istreambuf_iterator<char>(built), {}};
    // The module is larger than 20000 bytes, so both copies below really are cut short.
    ASSERT_GT(module.size(), 20000u);
    dir.Write("headers.so", module.substr(0, 3000));
    dir.Write("code.so", module.substr(0, 20000));
    struct Case
    {
        std::string path;
        std::string reason; // a part of the loader's error
    } cases[] = {
        {dir.File("missing.so"), "No such file"},
        {dir.File("empty.so"), dir.File("empty.so")},
        {dir.File("text.so"), dir.File("text.so")},
        {dir.Path(), dir.Path()},
        {dir.File("headers.so"), dir.File("headers.so") + ": the file is cut short"},
        {dir.File("code.so"), dir.File("code.so") + ": the file is cut short"},
        // A library, but not the engine's: it has no entry point.
        {"libm.so.6", kModuleEntry},
    };
    for (const Case& c : cases) {
        LoadedModule loaded = LoadModule(c.path);
        EXPECT_EQ(loaded.make, nullptr) << c.path;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << c.path << ": " << loaded.error;
    }
}

TEST(AudioModule, TheBuiltModuleMakesEnginesThatPlay)
{
    LoadedModule loaded = LoadModule(TIRL_AUDIO_MODULE);
    ASSERT_NE(loaded.make, nullptr) << loaded.error;
    // A second load returns the same make pointer, so the module is loaded only once.
    EXPECT_EQ(LoadModule(TIRL_AUDIO_MODULE).make, loaded.make) << "loaded once";

    tirl::test::TempDir dir;
    const std::string tone = dir.File("tone.wav");
    ASSERT_EQ(WriteTone(tone, {ToneFormat::Wav16, 48000, 2, 0.3, 440, 0.5}), "");
    // The engine is owned by the unique_ptr; 512 is its period size.
    std::unique_ptr<ModuleEngine> engine(loaded.make(512));
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->HasDevice()) << engine->DeviceError();
    EXPECT_EQ(engine->Spec().channels, 2);
    engine->Assign(2, tone);
    // Loading does not finish inside Assign, so the test waits up to 30 s for the slot to leave
    // Loading.
    ASSERT_TRUE(tirl::test::WaitUntil([&] { return engine->Info(2).status != SlotStatus::Loading; },
                                      std::chrono::seconds(30)));
    EXPECT_EQ(engine->Info(2).status, SlotStatus::Ready) << engine->Info(2).reason;
    EXPECT_GT(engine->Info(2).durationSeconds, 0.25);
    const std::uint64_t changes = engine->ChangeCount();
    engine->Trigger(2);
    EXPECT_TRUE(engine->IsPlaying(2));
    ASSERT_TRUE(
        tirl::test::WaitUntil([&] { return engine->Counters().framesMixed > 0; }, std::chrono::seconds(30)));
    engine->StopAll();
    ASSERT_TRUE(tirl::test::WaitUntil([&] { return !engine->IsPlaying(2); }, std::chrono::seconds(30)));
    EXPECT_GT(engine->ChangeCount(), changes);
}

} // namespace
} // namespace tirl::audio
