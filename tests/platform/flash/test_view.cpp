/*
 * Tests the player's face and when its audio engine opens. The tests draw the control, save
 * pictures for a person to inspect, and check chosen pixels: a lit playing pad, a red edge on a
 * failed pad, and a red notice band when there is no device. Render polls the view first so the
 * picture reflects the player's current state. Other tests show that the engine opens after the
 * first draw, or at once on a binding or a press, and that a pad's shared picture is redrawn when
 * the pad changes. The device-less and changing-device fixtures set up the SDL driver or a fake
 * device before FlashTest::SetUp, so the control is created under those conditions.
 */
#include "fakedevice.h"
#include "flashtest.h"

#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace tirl::flash::test {
namespace {

// Where the pictures go for a person to look at; TIRL_VIEW_DIR moves them.
std::string PicturePath(const std::string& name)
{
    const char* dir = std::getenv("TIRL_VIEW_DIR");
    // An unset or empty variable falls back to /tmp.
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

QImage Render(TShockwaveFlash& control)
{
    // Lets the view take the player's latest state before it is drawn.
    ViewOf(control)->Poll();
    // grab() paints the widget into a pixmap, which is then read pixel by pixel.
    return control.Widget()->grab().toImage();
}

class PlayerFace : public FlashTest
{
protected:
    tirl::test::TempDir sounds;
};

TEST_F(PlayerFace, ShowsPadsWhatPlaysAndWhatFailed)
{
    Start();
    // Indexed by slot; an empty name leaves that slot unbound.
    const char* names[] = {"kick.wav",
                           "snare tight.wav",
                           "hi-hat closed.wav",
                           "applause long version.wav",
                           "airhorn.wav",
                           "laugh track.wav",
                           "drum roll.wav",
                           "",
                           "",
                           "cheer.wav",
                           "boo.wav",
                           "",
                           "rimshot.wav",
                           "",
                           "",
                           "sad trombone.wav",
                           "",
                           "",
                           "",
                           "bell.wav"};
    for (int i = 0; i < kSlotCount; ++i) {
        if (!*names[i])
            continue;
        // Three-second tones, so slots 3 and 15 are still playing when the picture is taken.
        ASSERT_TRUE(BindAndLoad(*control, i, Tone(sounds, names[i], 3.0)));
    }
    sounds.Write("broken.mp3", "this is not a sound file at all, only words");
    // Text that is not audio: the test expects the bind to succeed and slot 7 to end up Failed.
    ASSERT_TRUE(BindAndLoad(*control, 7, sounds.File("broken.mp3")));
    control->SetVariable(u"currentFn", u"Q:\\gone\\missing.wav");
    // A path with no host file, bound to slot 13 so its pad shows as unresolved.
    control->SetVariable(u"currentIndex", u"13");
    control->SetVariable(u"se_vol_1", u"60");
    control->SetVariable(u"se_vol_3", u"25");
    control->SetVariable(u"se_vol_12", u"80");
    control->SetVariable(u"loopFlag_3", u"true");
    control->SetVariable(u"loopFlag_15", u"true");
    control->SetVariable(u"playerSoundSwitch", u"on");
    control->SetVariable(u"preSwitch", u"on");
    control->SetVariable(u"playerSoundVol", u"80");
    control->SetVariable(u"preVol", u"80");
    control->Perform(WM_KEYDOWN, '3', 1);
    // Key '3' and key 'H' start slots 3 and 15, both looping.
    control->Perform(WM_KEYDOWN, 'H', 1);
    QPoint hover = PadCentre(*control, 11);
    // Hovering over slot 11 puts a hover state into the picture as well.
    control->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(hover.x(), hover.y()));

    const Player& p = player();
    ASSERT_TRUE(p.Engine().IsPlaying(3));
    ASSERT_TRUE(p.Engine().IsPlaying(15));
    EXPECT_EQ(p.Engine().Info(7).status, audio::SlotStatus::Failed);
    EXPECT_TRUE(p.SlotAt(13).unresolved);

    QImage img = Render(*control);
    ASSERT_EQ(img.size(), QSize(480, 240));
    ASSERT_TRUE(img.save(QString::fromStdString(PicturePath("player.png"))));

    // A playing pad is lit, an idle one is not: compare the pads' centres.
    auto brightness = [&](int slot) { return qGray(img.pixel(PadCentre(*control, slot) + QPoint(0, 12))); };
    EXPECT_GT(brightness(3), brightness(0) + 40);
    // A failed pad has a red edge.
    QRect failed = ViewOf(*control)->PadRect(7);
    // Left edge of the failed pad at mid-height.
    QColor edge = img.pixelColor(failed.left(), failed.center().y());
    EXPECT_GT(edge.red(), edge.green() + 40);
}

TEST_F(PlayerFace, BeforePlayTheMovieNameShows)
{
    movie.Write("default.tlx", "TIRL player interface");
    control->SetMovie(W(tirl::win::WindowsPath(movie.File("default.tlx"))));
    // Drawn without Play, so the face shows the movie's name instead of the pads.
    QImage named = control->Widget()->grab().toImage();
    ASSERT_TRUE(named.save(QString::fromStdString(PicturePath("player-movie.png"))));
    // A path with no host file gives a face that differs from the named one.
    control->SetMovie(u"Q:\\none.swf");
    QImage none = control->Widget()->grab().toImage();
    EXPECT_NE(named, none) << "the name of a loaded movie, or that there is none";
}

// The window shows before the sound libraries and the device are opened: the view opens the
// engine once it has been drawn; a file bound or a pad pressed before that opens it at once.
TEST_F(PlayerFace, TheEngineOpensOnceTheViewHasBeenDrawn)
{
    Start();
    control->SetVariable(u"se_vol_2", u"40");
    control->SetVariable(u"playerSoundSwitch", u"on");
    control->SetVariable(u"currentFn", u"Q:\\gone\\missing.wav");
    control->SetVariable(u"currentIndex", u"4");
    // Neither variables nor a binding to a file with no host file need the device, so the engine
    // stays closed.
    EXPECT_EQ(player().StartedEngine(), nullptr) << "nothing so far needs the device";
    // The first draw is what opens the engine; it may finish after Render returns, hence the wait.
    Render(*control);
    ASSERT_TRUE(WaitFor([&] { return player().StartedEngine() != nullptr; }));
    // The dummy driver's rate shows as "48 kHz".
    EXPECT_EQ(ViewOf(*control)->DeviceText(), QStringLiteral("48 kHz  STEREO"));
    // Values set before the engine opened are still in force after it opens.
    EXPECT_EQ(player().SlotAt(2).volume, 40);
    EXPECT_TRUE(player().SwitchOn());
}

TEST_F(PlayerFace, ABoundFileOrAPressOpensTheEngineAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(TShockwaveFlash&, const std::string&)> act;
    };
    const Case cases[] = {
        {"bind",
         [](TShockwaveFlash& c, const std::string& file) {
             c.SetVariable(u"currentFn", W(tirl::win::WindowsPath(file)));
             c.SetVariable(u"currentIndex", u"1");
         }},
        {"press", [](TShockwaveFlash& c, const std::string&) { c.Perform(WM_KEYDOWN, '1', 1); }},
    };
    const std::string file = Tone(sounds, "kick.wav", 0.2);
    for (const Case& c : cases) {
        // A new control per case, parented to the host so it can be drawn.
        control = std::make_unique<TShockwaveFlash>(nullptr);
        control->SetParent(host.get());
        Start();
        // The engine must still be closed before the action, or the check after it proves nothing.
        ASSERT_EQ(player().StartedEngine(), nullptr) << c.name;
        c.act(*control, file);
        EXPECT_NE(player().StartedEngine(), nullptr) << c.name;
        // Destroyed before the next case, so only one engine exists at a time.
        control.reset();
    }
}

// Pads that look alike share a picture: a pad that changes must not keep an old one.
TEST_F(PlayerFace, APadThatChangesIsDrawnAnew)
{
    struct Step
    {
        const char* name;
        const char16_t* variable;
        const char16_t* value;
    };
    // The unnamed step completes the one before it: the index binds the missing file. The hover
    // step has no variable and moves the mouse over pad 9 instead.
    const Step steps[] = {
        {"volume", u"se_vol_3", u"40"},
        {"loop", u"loopFlag_3", u"true"},
        {"a file that is not there", u"currentFn", u"Q:\\gone\\missing.wav"},
        {"", u"currentIndex", u"6"},
        {"loop off", u"loopFlag_3", u"false"},
        {"hover", nullptr, nullptr},
        {"no volume", u"se_vol_12", u"0"},
    };
    auto apply = [](TShockwaveFlash& c, const Step& step) {
        if (step.variable) {
            c.SetVariable(step.variable, step.value);
            return;
        }
        QPoint at = PadCentre(c, 9);
        c.Perform(WM_MOUSEMOVE, 0, MAKELPARAM(at.x(), at.y()));
    };
    // The pads only: the footer tells whether the engine has opened yet.
    auto pads = [](TShockwaveFlash& c) { return Render(c).copy(0, 30, 480, 240 - 30 - 20); };
    Start();
    // A first draw, so the pads' pictures already exist before anything changes.
    Render(*control);
    for (size_t i = 0; i < std::size(steps); ++i) {
        apply(*control, steps[i]);
        QImage kept = pads(*control);

        TWinControl freshHost(nullptr);
        freshHost.Widget()->resize(480, 240);
        // A control that has never been drawn has no earlier pictures, so its face is the
        // reference.
        TShockwaveFlash fresh(nullptr);
        fresh.SetParent(&freshHost);
        fresh.SetBounds(0, 0, 480, 240);
        fresh.SetMovie(W(tirl::win::WindowsPath(movie.File("default.tlx"))));
        fresh.Play();
        // The fresh control gets every step up to and including this one.
        for (size_t j = 0; j <= i; ++j)
            apply(fresh, steps[j]);
        // Any difference means the first control drew a pad from a picture that no longer matched
        // it.
        EXPECT_EQ(kept, pads(fresh)) << "after " << steps[i].name << " (step " << i << ")";
    }
}

class PlayerWithoutDevice : public FlashTest
{
protected:
    // For the whole test: the engine opens when it is first needed, not with the control, and
    // looks for a device again while it has none.
    void SetUp() override
    {
        // Set before SetUp, so the engine is opened with a driver it cannot find.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        FlashTest::SetUp();
    }
    void TearDown() override
    {
        FlashTest::TearDown();
        // Set back after teardown, so later tests open the dummy driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(PlayerWithoutDevice, SaysItCannotSoundAndStillTakesEverything)
{
    Start();
    tirl::test::TempDir sounds;
    ASSERT_FALSE(player().Engine().HasDevice());
    ASSERT_TRUE(BindAndLoad(*control, 0, Tone(sounds, "kick.wav", 0.2)));
    control->SetVariable(u"se_vol_0", u"70");
    // Volume and switch are accepted even though nothing can sound.
    control->SetVariable(u"playerSoundSwitch", u"off");
    control->Perform(WM_KEYDOWN, '0', 1);
    // Without a device, the press plays nothing.
    EXPECT_FALSE(player().Engine().IsPlaying(0));
    EXPECT_EQ(player().SlotAt(0).volume, 70);
    QImage img = Render(*control);
    ASSERT_TRUE(img.save(QString::fromStdString(PicturePath("player-nodevice.png"))));
    // The notice band along the bottom is red.
    QColor band = img.pixelColor(240, 240 - 6);
    EXPECT_GT(band.red(), band.blue() + 20);
}

// The audio device comes and goes by itself (plugged in late, unplugged, a sound server
// restarted): the footer follows without anything else happening in the player.
class PlayerWithAChangingDevice : public FlashTest
{
protected:
    void SetUp() override
    {
        // The fake device is installed before the control exists and starts out absent.
        fake = std::make_unique<audio::test::UseFakeDevice>();
        fake->output->present = false;
        FlashTest::SetUp();
    }
    void TearDown() override
    {
        FlashTest::TearDown();
        // Released after teardown, so the control and its engine are gone before the fake device
        // is.
        fake.reset();
    }
    std::unique_ptr<audio::test::UseFakeDevice> fake;
};

TEST_F(PlayerWithAChangingDevice, ShowsThatThereIsNoneAndTheRateOnceThereIsOne)
{
    Start();
    const QString none = QString::fromUtf8("No audio device \u2014 cannot sound");
    PlayerView* view = ViewOf(*control);
    auto bandIsRed = [&] {
        // Same pixel as the band check in the device-less test: red must exceed blue by more than
        // 20.
        QColor band = Render(*control).pixelColor(240, 240 - 6);
        return band.red() > band.blue() + 20;
    };
    EXPECT_EQ(view->DeviceText(), none);
    EXPECT_TRUE(bandIsRed());

    // The rate is set before the device appears, so the footer has to show 44100 as "44.1 kHz".
    fake->output->rate = 44100;
    fake->output->present = true;
    // The engine finds the device on its own; nothing in the player is touched.
    ASSERT_TRUE(WaitFor([&] { return player().Engine().HasDevice(); }, 10000));
    EXPECT_EQ(view->DeviceText(), QStringLiteral("44.1 kHz  STEREO"));
    EXPECT_FALSE(bandIsRed());
    ASSERT_TRUE(Render(*control).save(QString::fromStdString(PicturePath("player-latedevice.png"))));

    fake->output->present = false;
    // Taking the device away while it is open must bring back the notice and the red band.
    fake->output->Unplug();
    ASSERT_TRUE(WaitFor([&] { return !player().Engine().HasDevice(); }));
    EXPECT_EQ(view->DeviceText(), none);
    EXPECT_TRUE(bandIsRed());
}

} // namespace
} // namespace tirl::flash::test
