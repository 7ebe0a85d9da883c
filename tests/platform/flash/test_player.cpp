/*
 * Tests the player behind the Flash control: how named movie variables change slot volumes, loop
 * flags, the master volume and switch, and file bindings; how keys, clicks and the context menu
 * start and stop slots; and what actually gets mixed. Each variable case builds a new control,
 * starts it, sends its name/value pairs in order and checks the player, so a later pair replaces
 * an earlier one unless the player rejects it. PlayerPlaying binds a two-second tone to slot 5
 * before each test. PlayerOutput opens the engine on SDL's disk driver, destroys the control, then
 * reads the raw float file and compares its peak with the tone's 0.8 amplitude scaled by the
 * volumes.
 */
#include "flashtest.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <utility>
#include <vector>

namespace tirl::flash::test {
namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// One table row: a label for SCOPED_TRACE, the variables to send, and a check run on the player
// afterwards.
struct VariableCase
{
    const char* name;
    // Sent in order, duplicates included, so a case can first set a good value and then show that
    // a bad one leaves it in place.
    Vars vars;
    // Lambdas that capture `tone` by reference are only called inside the loop below, while it is
    // still alive.
    std::function<void(const Player&)> check;
};

class PlayerVariables : public FlashTest
{
};

TEST_F(PlayerVariables, EachVariableDoesWhatItSays)
{
    // Holds the tone file for the binding cases; it must outlive every case because players bind
    // to files in it.
    tirl::test::TempDir sounds;
    // A 0.05-second tone whose name has a space, handed over in the Windows-style form that the
    // movie itself would pass.
    const std::string tone = tirl::win::WindowsPath(Tone(sounds, "kick drum.wav", 0.05));
    const std::vector<VariableCase> cases = {
        {"slot volume", {{"se_vol_3", "50"}}, [](const Player& p) { EXPECT_EQ(p.SlotAt(3).volume, 50); }},
        {"slot volume zero and full",
         {{"se_vol_0", "0"}, {"se_vol_19", "100"}},
         [](const Player& p) {
             EXPECT_EQ(p.SlotAt(0).volume, 0);
             EXPECT_EQ(p.SlotAt(19).volume, 100);
         }},
        {"slot volume not a number",
         {{"se_vol_3", "50"}, {"se_vol_3", "abc"}},
         [](const Player& p) { EXPECT_EQ(p.SlotAt(3).volume, 50); }},
        {"slot volume out of range is limited",
         {{"se_vol_3", "50"},
          {"se_vol_3", "101"},
          {"se_vol_4", "-5"},
          {"se_vol_5", "50"},
          {"se_vol_5", "250"},
          {"se_vol_6", "-20"},
          {"se_vol_7", "99999999999999999999"},
          {"se_vol_8", "-99999999999999999999"},
          {"se_vol_9", "-0"}},
         [](const Player& p) {
             // Indexed by slot minus 3. Values past the ends are clamped to 0..100 rather than
             // dropped, even when they overflow an int: "101" and "250" give 100, "-5" and "-20"
             // give 0. Text that is not a number is ignored instead (see the next cases).
             const int want[] = {100, 0, 100, 0, 100, 0, 0};
             for (int i = 3; i <= 9; ++i)
                 EXPECT_EQ(p.SlotAt(i).volume, want[i - 3]) << i;
         }},
        {"slot volume with a sign",
         {{"se_vol_3", "+40"}, {"se_vol_4", "-0"}, {"se_vol_5", "007"}},
         [](const Player& p) {
             // A leading plus sign and leading zeros are accepted: "+40" gives 40, "007" gives 7,
             // and "-0" gives 0.
             EXPECT_EQ(p.SlotAt(3).volume, 40);
             EXPECT_EQ(p.SlotAt(4).volume, 0);
             EXPECT_EQ(p.SlotAt(5).volume, 7);
         }},
        {"slot volume that is no number",
         {{"se_vol_3", "50"},
          {"se_vol_3", " 7"},
          {"se_vol_3", ""},
          {"se_vol_3", "-"},
          {"se_vol_3", "+"},
          {"se_vol_3", "--5"},
          {"se_vol_3", "5-"},
          {"se_vol_3", "1e2"}},
         [](const Player& p) { EXPECT_EQ(p.SlotAt(3).volume, 50); }},
        {"slot volume of no slot",
         {{"se_vol_20", "10"}, {"se_vol_03", "10"}, {"se_vol_", "10"}},
         [](const Player& p) {
             // Only exact names of existing slots count: "se_vol_20" is past the last slot,
             // "se_vol_03" has a leading zero and "se_vol_" has no index, so every slot keeps its
             // default of 100.
             for (int i = 0; i < kSlotCount; ++i)
                 EXPECT_EQ(p.SlotAt(i).volume, 100) << i;
         }},
        {"master volume a date",
         {{"playerSoundVol", "16/12/2026"}},
         [](const Player& p) { EXPECT_EQ(p.MasterVolume(), 100); }},
        {"master volume a number",
         {{"playerSoundVol", "40"}, {"playerSoundVol", "16.12.2026"}},
         [](const Player& p) { EXPECT_EQ(p.MasterVolume(), 40); }},
        {"master volume below the range",
         {{"playerSoundVol", "40"}, {"playerSoundVol", "-20"}},
         [](const Player& p) { EXPECT_EQ(p.MasterVolume(), 0); }},
        {"master volume above the range",
         {{"playerSoundVol", "40"}, {"playerSoundVol", "250"}},
         [](const Player& p) { EXPECT_EQ(p.MasterVolume(), 100); }},
        {"loop flag on", {{"loopFlag_7", "true"}}, [](const Player& p) { EXPECT_TRUE(p.SlotAt(7).loop); }},
        {"loop flag off",
         {{"loopFlag_7", "true"}, {"loopFlag_7", "false"}},
         [](const Player& p) { EXPECT_FALSE(p.SlotAt(7).loop); }},
        {"loop flag other text",
         {{"loopFlag_7", "true"}, {"loopFlag_7", "TRUE"}, {"loopFlag_7", "1"}},
         [](const Player& p) { EXPECT_TRUE(p.SlotAt(7).loop); }},
        {"switch off", {{"playerSoundSwitch", "off"}}, [](const Player& p) { EXPECT_FALSE(p.SwitchOn()); }},
        {"switch off then on",
         {{"playerSoundSwitch", "off"}, {"playerSoundSwitch", "on"}},
         [](const Player& p) { EXPECT_TRUE(p.SwitchOn()); }},
        {"switch other text",
         {{"playerSoundSwitch", "off"}, {"playerSoundSwitch", "ON"}},
         [](const Player& p) { EXPECT_FALSE(p.SwitchOn()); }},
        {"kept values",
         {{"preSwitch", "off"}, {"preVol", "100"}},
         [](const Player& p) {
             // preSwitch and preVol are kept and read back as text.
             EXPECT_EQ(p.PreSwitch(), "off");
             // The cases below show PreVol clamped like the volumes ("250" reads back "100", "-20"
             // reads back "0"), its plus sign dropped, and non-numbers ignored.
             EXPECT_EQ(p.PreVol(), "100");
             // Only playerSoundSwitch turns the sound off; preSwitch changes nothing that plays.
             EXPECT_TRUE(p.SwitchOn()) << "preSwitch switches nothing";
         }},
        {"pre volume limited", {{"preVol", "250"}}, [](const Player& p) { EXPECT_EQ(p.PreVol(), "100"); }},
        {"pre volume below the range",
         {{"preVol", "-20"}},
         [](const Player& p) { EXPECT_EQ(p.PreVol(), "0"); }},
        {"pre volume with a sign", {{"preVol", "+40"}}, [](const Player& p) { EXPECT_EQ(p.PreVol(), "40"); }},
        {"pre volume that is no number",
         {{"preVol", "40"}, {"preVol", "16/12/2026"}, {"preVol", ""}},
         [](const Player& p) { EXPECT_EQ(p.PreVol(), "40"); }},
        {"file and index bind",
         {{"currentFn", tone}, {"currentIndex", "4"}},
         [&](const Player& p) {
             // currentFn names a pending file and currentIndex binds it: the slot keeps the path
             // as the movie gave it.
             EXPECT_EQ(p.SlotAt(4).path, tone);
             // The displayed name is the last component of the path, space included.
             EXPECT_EQ(p.SlotAt(4).name, "kick drum.wav");
             // Any status other than Empty shows that the engine took the file, whether or not
             // loading has finished yet.
             EXPECT_NE(p.Engine().Info(4).status, audio::SlotStatus::Empty);
         }},
        {"index without a file",
         {{"currentIndex", "4"}},
         [](const Player& p) { EXPECT_EQ(p.Engine().Info(4).status, audio::SlotStatus::Empty); }},
        {"one file binds once",
         {{"currentFn", tone}, {"currentIndex", "4"}, {"currentIndex", "5"}},
         [](const Player& p) {
             // The first currentIndex uses up the pending file, so a second index with no new
             // currentFn binds nothing.
             EXPECT_EQ(p.Engine().Info(5).status, audio::SlotStatus::Empty);
             EXPECT_EQ(p.SlotAt(5).path, "");
         }},
        {"index out of range",
         {{"currentFn", tone},
          {"currentIndex", "25"},
          {"currentFn", tone},
          {"currentIndex", "-1"},
          {"currentIndex", "2"}},
         [](const Player& p) {
             // An index out of range still uses up the pending file: the -1 consumes the second
             // currentFn, so the following index 2 has nothing left to bind.
             for (int i = 0; i < kSlotCount; ++i)
                 EXPECT_EQ(p.SlotAt(i).path, "") << i;
         }},
        {"the last file wins",
         {{"currentFn", "Q:\\first.wav"}, {"currentFn", tone}, {"currentIndex", "0"}},
         [&](const Player& p) { EXPECT_EQ(p.SlotAt(0).path, tone); }},
        {"a path that names no host file",
         {{"currentFn", "Q:\\unmapped\\a.wav"}, {"currentIndex", "9"}},
         [](const Player& p) {
             // A path with no host file is still bound in name and flagged, but never reaches the
             // engine.
             EXPECT_TRUE(p.SlotAt(9).unresolved);
             EXPECT_EQ(p.SlotAt(9).name, "a.wav");
             EXPECT_EQ(p.Engine().Info(9).status, audio::SlotStatus::Empty);
         }},
        {"unknown names",
         {{"SE_VOL_3", "10"}, {"volume", "10"}, {"", ""}},
         [](const Player& p) {
             // Names are case sensitive, and unknown or empty names are ignored without touching
             // the defaults.
             EXPECT_EQ(p.SlotAt(3).volume, 100);
             EXPECT_EQ(p.MasterVolume(), 100);
         }},
    };
    for (const VariableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the new control directly would construct it before destroying the old one, so
        // two engines would briefly exist.
        control.reset(); // one audio engine at a time
        control = std::make_unique<TShockwaveFlash>(nullptr);
        Start();
        for (const auto& [name, value] : c.vars)
            control->SetVariable(W(name), W(value));
        // Checks run only after every variable has been sent.
        c.check(player());
    }
}

// Each test starts with a ready two-second tone in slot 5, long enough to still be playing when
// the checks run.
class PlayerPlaying : public FlashTest
{
protected:
    void SetUp() override
    {
        FlashTest::SetUp();
        Start();
        // Without a device nothing could play, and every test here would fail for a reason
        // unrelated to input.
        ASSERT_TRUE(player().Engine().HasDevice()) << "the dummy driver is a device";
        ASSERT_TRUE(BindAndLoad(*control, 5, Tone(sounds, "long.wav", 2.0)));
        // Waiting for Ready makes sure loading has finished before anything is pressed.
        ASSERT_EQ(player().Engine().Info(5).status, audio::SlotStatus::Ready);
    }
    bool Playing(int slot) { return player().Engine().IsPlaying(slot); }
    tirl::test::TempDir sounds;
};

TEST_F(PlayerPlaying, ALeftClickOnAPadPlaysIt)
{
    QPoint c = PadCentre(*control, 5);
    // MAKELPARAM packs x into the low word and y into the high word, as a Win32 mouse message
    // expects.
    control->Perform(WM_LBUTTONDOWN, 1, MAKELPARAM(c.x(), c.y()));
    EXPECT_TRUE(Playing(5));
    // A click outside every pad neither plays anything nor stops the slot that is already playing.
    control->Perform(WM_LBUTTONDOWN, 1, MAKELPARAM(2, 2)); // between the pads: nothing
    EXPECT_TRUE(Playing(5));
}

TEST_F(PlayerPlaying, TheSlotsKeyPlaysItAndARepeatDoesNotRetrigger)
{
    // Looping is set so that the final press can be seen to stop the slot rather than restart it.
    control->SetVariable(u"loopFlag_5", u"true");
    control->Perform(WM_KEYDOWN, '5', 1);
    EXPECT_TRUE(Playing(5));
    // Bit 30 of lParam marks an auto-repeat; the repeat is ignored, so the looping slot is not
    // toggled off.
    control->Perform(WM_KEYDOWN, '5', 1 | (1 << 30)); // held down
    EXPECT_TRUE(Playing(5));
    control->Perform(WM_KEYUP, '5', 1);
    // After a key-up, a fresh press toggles a looping slot off.
    control->Perform(WM_KEYDOWN, '5', 1);
    EXPECT_FALSE(Playing(5)) << "a looping slot stops when pressed again";
}

TEST_F(PlayerPlaying, KeysOfTheSecondRow)
{
    ASSERT_TRUE(BindAndLoad(*control, 19, Tone(sounds, "semi.wav", 2.0)));
    ASSERT_TRUE(BindAndLoad(*control, 10, Tone(sounds, "a.wav", 2.0)));
    control->Perform(WM_KEYDOWN, 0xBA, 1);
    control->Perform(WM_KEYDOWN, 'A', 1);
    EXPECT_TRUE(Playing(19));
    EXPECT_TRUE(Playing(10));
    // Slot 5 was never pressed, so only the keys' own slots play.
    EXPECT_FALSE(Playing(5));
}

TEST_F(PlayerPlaying, TheKeyMapping)
{
    // Digits give slots 0 to 9, A to L give 10 to 18, 0xBA gives 19, and every other key gives -1.
    const std::pair<unsigned, int> keys[] = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'S', 11},  {'D', 12}, {'F', 13}, {'G', 14}, {'H', 15},
        {'J', 16}, {'K', 17}, {'L', 18}, {0xBA, 19}, {'Q', -1}, {'Z', -1}, {' ', -1}, {0, -1}};
    for (auto [vk, slot] : keys)
        EXPECT_EQ(Player::SlotForKey(vk), slot) << vk;
}

TEST_F(PlayerPlaying, AQtKeyPressReachesTheSlot)
{
    // A Qt key press sent to the widget takes the same path to the slot as WM_KEYDOWN.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QCoreApplication::sendEvent(control->Widget(), &press);
    EXPECT_TRUE(Playing(5));
}

TEST_F(PlayerPlaying, NothingPlaysBeforeTheMovieStarts)
{
    control->SetMovie(control->Movie()); // loaded again, not yet started
    // Binding a loaded sound again means only the unstarted movie can account for the silence.
    ASSERT_TRUE(BindAndLoad(*control, 5, Tone(sounds, "again.wav", 2.0)));
    control->Perform(WM_KEYDOWN, '5', 1);
    QPoint c = PadCentre(*control, 5);
    control->Perform(WM_LBUTTONDOWN, 1, MAKELPARAM(c.x(), c.y()));
    EXPECT_FALSE(Playing(5));
}

TEST_F(PlayerPlaying, StopAllFromTheContextMenu)
{
    control->Perform(WM_KEYDOWN, '5', 1);
    ASSERT_TRUE(Playing(5));
    // wParam 2 marks the right button as held.
    control->Perform(WM_RBUTTONDOWN, 2, MAKELPARAM(10, 10));
    ASSERT_TRUE(control->ContextMenuOpenForTesting());
    QMenu* menu = nullptr;
    // The context menu is looked up among the widget's children; if there are several, the last
    // one found is used.
    for (QObject* o : control->Widget()->children())
        if (auto* m = dynamic_cast<QMenu*>(o))
            menu = m;
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions()[0]->text(), "Stop all");
    // Triggering the action directly stands in for a click on the first entry.
    menu->actions()[0]->trigger();
    menu->hide();
    EXPECT_FALSE(Playing(5));
}

// SDL's disk driver writes what was mixed to a file: stereo float at the device rate.
class PlayerOutput : public tirl::test::VclTest
{
protected:
    // Opens a control whose engine plays into the disk driver's file, with a started movie;
    // `before` talks to the player before its engine opens.
    std::unique_ptr<TShockwaveFlash> Open(const Vars& before = {})
    {
        // The driver and its file are read when the engine opens a device, so both are set before
        // StartEngine below.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", dir.File("output.raw").c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY"); // paced like a device, so decoding has real time
        auto control = std::make_unique<TShockwaveFlash>(nullptr);
        dir.Write("movie.tlx", "TIRL player interface");
        // Play starts the movie, since an unstarted movie takes no key presses.
        control->SetMovie(W(tirl::win::WindowsPath(dir.File("movie.tlx"))));
        control->Play();
        for (const auto& [name, value] : before)
            control->SetVariable(W(name), W(value));
        // The variables from `before` must arrive while no engine exists, which is the case this
        // helper serves.
        EXPECT_EQ(control->PlayerForTesting()->StartedEngine(), nullptr);
        control->PlayerForTesting()->StartEngine();
        // Set back once the device is open, so engines opened later use the dummy driver instead
        // of this file.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return control;
    }
    // What was mixed, once the control is gone.
    std::vector<float> Output(std::unique_ptr<TShockwaveFlash>& control)
    {
        // Destroying the control closes the device before its file is read.
        control.reset();
        std::ifstream in(dir.File("output.raw"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Integer division drops any trailing bytes that do not make up a whole float.
        std::vector<float> samples(bytes.size() / sizeof(float));
        // Copying the bytes avoids reading a char buffer through a float pointer, which could be
        // misaligned.
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }
    static float Peak(const std::vector<float>& samples)
    {
        // Absolute values, so negative half-waves count too; an empty output gives 0.
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        return peak;
    }
    static size_t SoundingFrames(const std::vector<float>& stereo)
    {
        size_t n = 0;
        for (size_t i = 0; i + 1 < stereo.size(); i += 2)
            n += stereo[i] != 0 || stereo[i + 1] != 0;
        return n;
    }
    tirl::test::TempDir dir;
};

struct OutputCase
{
    const char* name;
    Vars vars;
    float peak; // of a tone of amplitude 0.8
};

TEST_F(PlayerOutput, AKeyPressMixesTheBoundSoundAsTheVariablesSay)
{
    // Each expected peak is 0.8 times slot/100 times master/100: both at half gives 0.8 × 0.5 ×
    // 0.5 = 0.2. Below the range clamps to 0, and switch off silences the output.
    const OutputCase cases[] = {
        {"full", {}, 0.8f},
        {"slot at half", {{"se_vol_3", "50"}}, 0.4f},
        {"master at half", {{"playerSoundVol", "50"}}, 0.4f},
        {"both at half", {{"se_vol_3", "50"}, {"playerSoundVol", "50"}}, 0.2f},
        {"a date leaves the master", {{"playerSoundVol", "50"}, {"playerSoundVol", "16/12/2026"}}, 0.4f},
        {"slot below the range", {{"se_vol_3", "50"}, {"se_vol_3", "-20"}}, 0.0f},
        {"slot above the range", {{"se_vol_3", "50"}, {"se_vol_3", "250"}}, 0.8f},
        {"master below the range", {{"playerSoundVol", "-20"}}, 0.0f},
        {"switch off", {{"playerSoundSwitch", "off"}}, 0.0f},
        {"switch off and on", {{"playerSoundSwitch", "off"}, {"playerSoundSwitch", "on"}}, 0.8f},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control per case, so each mix contains only that case's press.
        auto control = Open();
        audio::Engine& engine = control->PlayerForTesting()->Engine();
        ASSERT_TRUE(engine.HasDevice()) << engine.DeviceError();
        for (const auto& [name, value] : c.vars)
            control->SetVariable(W(name), W(value));
        // A 0.2-second tone of amplitude 0.8, bound after the variables have been sent.
        ASSERT_TRUE(BindAndLoad(*control, 3, Tone(dir, "tone.wav", 0.2, 0.8)));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
        QCoreApplication::sendEvent(control->Widget(), &press);
        ASSERT_TRUE(engine.IsPlaying(3));
        // Waiting until the slot stops ensures the whole tone has been mixed before the file is
        // read.
        ASSERT_TRUE(WaitFor([&] { return !engine.IsPlaying(3); }));
        EXPECT_NEAR(Peak(Output(control)), c.peak, 0.02f);
    }
}

// What the movie said before the engine opened (the window shows first) is what it plays by.
TEST_F(PlayerOutput, WhatWasSetBeforeTheEngineOpenedCounts)
{
    const OutputCase cases[] = {
        {"slot and master at half", {{"se_vol_3", "50"}, {"playerSoundVol", "50"}}, 0.2f},
        {"switch off", {{"playerSoundSwitch", "off"}}, 0.0f},
        {"switch off and on", {{"playerSoundSwitch", "off"}, {"playerSoundSwitch", "on"}}, 0.8f},
        {"slot silent", {{"se_vol_3", "0"}}, 0.0f},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Here the variables go to the player before its engine exists; the expected peaks follow
        // the same rule as above.
        auto control = Open(c.vars);
        audio::Engine& engine = control->PlayerForTesting()->Engine();
        ASSERT_TRUE(engine.HasDevice()) << engine.DeviceError();
        ASSERT_TRUE(BindAndLoad(*control, 3, Tone(dir, "tone.wav", 0.2, 0.8)));
        // Key '3' plays slot 3.
        control->Perform(WM_KEYDOWN, '3', 1);
        ASSERT_TRUE(WaitFor([&] { return !engine.IsPlaying(3); }));
        EXPECT_NEAR(Peak(Output(control)), c.peak, 0.02f);
    }
}

TEST_F(PlayerOutput, ALoopingSlotBoundBeforeTheEngineOpenedLoops)
{
    auto control = Open({{"loopFlag_12", "true"}});
    audio::Engine& engine = control->PlayerForTesting()->Engine();
    // Frames per second of the device, used to turn a wait into a count of mixed frames.
    const int rate = engine.Spec().rate;
    ASSERT_TRUE(BindAndLoad(*control, 12, Tone(dir, "loop.wav", 0.1, 0.5)));
    // Key 'D' plays slot 12.
    control->Perform(WM_KEYDOWN, 'D', 1);
    const auto start = engine.Counters().framesMixed;
    // A quarter of a second of mixing is two and a half passes of the 0.1-second tone; at 48000 Hz
    // that is 12000 frames.
    ASSERT_TRUE(WaitFor([&] { return engine.Counters().framesMixed >= start + std::uint64_t(rate * 0.25); }));
    EXPECT_TRUE(engine.IsPlaying(12)) << "still looping after two passes";
    control->Perform(WM_KEYDOWN, 'D', 1);
    EXPECT_FALSE(engine.IsPlaying(12));
}

TEST_F(PlayerOutput, ALoopingSlotSoundsUntilPressedAgain)
{
    auto control = Open();
    audio::Engine& engine = control->PlayerForTesting()->Engine();
    const int rate = engine.Spec().rate;
    control->SetVariable(u"loopFlag_12", u"true");
    ASSERT_TRUE(BindAndLoad(*control, 12, Tone(dir, "loop.wav", 0.1, 0.5)));
    control->Perform(WM_KEYDOWN, 'D', 1);
    const auto start = engine.Counters().framesMixed;
    // 0.45 seconds of mixing is four and a half passes of the 0.1-second tone.
    ASSERT_TRUE(WaitFor([&] { return engine.Counters().framesMixed >= start + std::uint64_t(rate * 0.45); }));
    EXPECT_TRUE(engine.IsPlaying(12)) << "still looping after four passes";
    control->Perform(WM_KEYDOWN, 'D', 1);
    EXPECT_FALSE(engine.IsPlaying(12));
    auto out = Output(control);
    // 0.35 seconds of sounding frames is three and a half passes, where a tone played only once
    // would give about 0.1 seconds.
    EXPECT_GT(SoundingFrames(out), size_t(rate * 0.35)) << "more than three passes of 0.1 s sounded";
}

} // namespace
} // namespace tirl::flash::test
