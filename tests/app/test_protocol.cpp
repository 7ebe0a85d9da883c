// What the movie hears from the main window: start-up, the sound button, loop flags,
// the player interface and the window procedure in front of the control.
#include "appfixture.h"
#include "skin/skinctrls.h"
#include "vcl/comctrls.h"
#include "vcl/stdctrls.h"

using namespace tirl::test;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

class ProtocolTest : public AppTest
{
protected:
    // Builds the trace that each start-up begins with: Movie, Menu and Loop are set, then the
    // given movie-loading calls follow, then five var calls for switch and volume, with preVol
    // sent twice. With the three calls of the default player, the result holds 3 + 3 + 5 = 11
    // lines.
    static std::vector<std::string> StartCalls(const std::vector<std::string>& movie)
    {
        std::vector<std::string> c = {"set\tMovie\tD:\\\\App\\\\log-ok.swf", "set\tMenu\tfalse",
                                      "set\tLoop\tfalse"};
        c.insert(c.end(), movie.begin(), movie.end());
        for (const char* v : {"playerSoundSwitch\toff", "preSwitch\toff", "playerSoundVol\t100",
                              "preVol\t100", "preVol\t100"})
            c.push_back(std::string("var\t") + v);
        return c;
    }
    // Returns the first n lines, or the whole vector when it is shorter, so a trace that stopped
    // early is compared whole and never read past its end.
    static std::vector<std::string> Prefix(const std::vector<std::string>& all, size_t n)
    {
        return std::vector<std::string>(all.begin(), all.begin() + std::min(n, all.size()));
    }
};

TEST_F(ProtocolTest, StartUpSendsTheMovieThenSwitchThenMasterVolume)
{
    CreateMain();
    // The default player loads on its first try, so the movie part is one set, one get and Play.
    auto expected = StartCalls({"set\tMovie\tD:\\\\App\\\\plug-in\\\\default.tlx",
                                "get\tMovie\tD:\\\\App\\\\plug-in\\\\default.tlx", "call\tPlay\t"});
    // Slot 0 stands at 100, not at the track bar's 3: its volume and the date follow.
    expected.push_back(Var("se_vol_0", "100"));
    expected.push_back(Var("playerSoundVol", kDate));
    EXPECT_TRUE(SameCalls(expected, calls));
}

TEST_F(ProtocolTest, StoredSwitchAndVolumeAreNotApplied)
{
    // Both keys stand in [playback], yet after start-up the record still holds switch off and
    // volume 100, and the button keeps the sound-on picture.
    WriteAppFile("settings.ini", "[playback]\r\nsoundswitch=1\r\nvolumn=40\r\n");
    CreateMain();
    EXPECT_FALSE(Settings.soundswitch);
    EXPECT_EQ(Settings.volumn, 100);
    EXPECT_EQ(frmTirl->btnSound->Glyph().Checksum(), frmTirl->soundonImage->Picture().Bitmap.Checksum());
}

TEST_F(ProtocolTest, PlayerInterfacePaths)
{
    // This file exists, so the absolute path loads on its second try; missing.tlx and the empty
    // path never load.
    Dir().Write("Other/p.tlx", "movie");
    struct Case
    {
        const char* player;
        std::vector<std::string> movie;
        bool message;
    } cases[] = {
        {"plug-in\\default.tlx",
         {"set\tMovie\tD:\\\\App\\\\plug-in\\\\default.tlx",
          "get\tMovie\tD:\\\\App\\\\plug-in\\\\default.tlx", "call\tPlay\t"},
         false},
        {"D:\\Other\\p.tlx",
         {"set\tMovie\tD:\\\\App\\\\D:\\\\Other\\\\p.tlx", "get\tMovie\tD:\\\\App\\\\D:\\\\Other\\\\p.tlx",
          "set\tMovie\tD:\\\\Other\\\\p.tlx", "get\tMovie\tD:\\\\Other\\\\p.tlx", "call\tPlay\t"},
         false},
        {"plug-in\\missing.tlx",
         {"set\tMovie\tD:\\\\App\\\\plug-in\\\\missing.tlx",
          "get\tMovie\tD:\\\\App\\\\plug-in\\\\missing.tlx", "set\tMovie\tplug-in\\\\missing.tlx",
          "get\tMovie\tplug-in\\\\missing.tlx"},
         true},
        {"",
         {"set\tMovie\tD:\\\\App\\\\", "get\tMovie\tD:\\\\App\\\\", "set\tMovie\t", "get\tMovie\t"},
         true},
    };
    // Each round rewrites settings.ini and clears the trace and the seen dialogs before
    // CreateMain, and DestroyMain ends the round, so every case checks only its own fresh main
    // window.
    for (const auto& c : cases) {
        WriteAppFile("settings.ini", std::string("[plug_in]\r\nplayer=") + c.player + "\r\n");
        calls.clear();
        ModalSeam::ClearSeen();
        // Only the failing paths get an answer for the message box; a successful load must show
        // none, as the count below checks.
        if (c.message)
            ModalSeam::Push([](ModalRequest& r) {
                EXPECT_EQ(r.kind, ModalKind::Message);
                EXPECT_EQ(r.caption, "TIRL");
                EXPECT_EQ(r.text, "Cannot load plug-in player! Please re-install TIRL and retry.");
                return mrOk;
            });
        CreateMain();
        auto expected = StartCalls(c.movie);
        // A path is tried under the program directory first and, when that fails, as written; Play
        // follows only a successful try. Only the start of the trace is compared here.
        EXPECT_TRUE(SameCalls(expected, Prefix(calls, expected.size()))) << "player=" << c.player;
        EXPECT_EQ(ModalSeam::Seen().size(), c.message ? 1u : 0u) << c.player;
        DestroyMain();
    }
}

TEST_F(ProtocolTest, SoundButtonSwitchesAndItsGlyphFollows)
{
    CreateMain();
    size_t from = calls.size();
    tirl::vcl::UserClick(frmTirl->btnSound);
    EXPECT_TRUE(Settings.soundswitch);
    EXPECT_EQ(frmTirl->btnSound->Glyph().Checksum(), frmTirl->soundoffImage->Picture().Bitmap.Checksum());
    tirl::vcl::UserClick(frmTirl->btnSound);
    EXPECT_EQ(frmTirl->btnSound->Glyph().Checksum(), frmTirl->soundonImage->Picture().Bitmap.Checksum());
    // Each click sends the switch twice, as playerSoundSwitch and then preSwitch: on for the first
    // click, off for the second.
    EXPECT_TRUE(SameCalls({Var("playerSoundSwitch", "on"), Var("preSwitch", "on"),
                           Var("playerSoundSwitch", "off"), Var("preSwitch", "off")},
                          CallsFrom(from)));
}

TEST_F(ProtocolTest, LoopFlagsGoForEveryRowInOrder)
{
    CreateMain();
    // With rows 2 and 5 checked, only loopFlag_2 and loopFlag_5 of the 20 flags for rows 0 to 19
    // read true.
    frmTirl->sslList->Items().Item(2)->SetChecked(true);
    frmTirl->sslList->Items().Item(5)->SetChecked(true);
    size_t from = calls.size();
    frmTirl->SendLoopFlags();
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(Var("loopFlag_" + std::to_string(i), i == 2 || i == 5 ? "true" : "false"));
    EXPECT_TRUE(SameCalls(expected, CallsFrom(from)));
}

TEST_F(ProtocolTest, RightButtonPressReachesTheMovieAsARelease)
{
    CreateMain();
    std::vector<TMessage> seen;
    // This lambda takes the place of the procedure that messages are passed on to. It records each
    // message and answers 7, so the test sees both what is forwarded and which result comes back.
    frmTirl->oldFlashWndProc = [&](TMessage& m) {
        seen.push_back(m);
        m.Result = 7;
    };
    // MAKELPARAM puts 10 in the low word and 20 in the high word; this value and WParam 3 must
    // arrive unchanged.
    const std::intptr_t at = MAKELPARAM(10, 20);
    struct Case
    {
        unsigned sent;
        unsigned arrives;
    } cases[] = {{WM_RBUTTONDOWN, WM_RBUTTONUP},       {WM_RBUTTONUP, WM_RBUTTONUP},
                 {WM_RBUTTONDBLCLK, WM_RBUTTONDBLCLK}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN},
                 {WM_LBUTTONUP, WM_LBUTTONUP},         {WM_KEYDOWN, WM_KEYDOWN}};
    for (const auto& c : cases) {
        seen.clear();
        std::intptr_t result = frmTirl->flashPlayer->Perform(c.sent, 3, at);
        // Every message reaches the movie exactly once; only the right press changes its kind, and
        // it arrives as a release.
        ASSERT_EQ(seen.size(), 1u) << c.sent;
        EXPECT_EQ(seen[0].Msg, c.arrives) << c.sent;
        EXPECT_EQ(seen[0].WParam, 3u);
        EXPECT_EQ(seen[0].LParam, at);
        // The press keeps the result it came with; everything else gets the movie's.
        EXPECT_EQ(result, c.sent == WM_RBUTTONDOWN ? 0 : 7) << c.sent;
    }
}

TEST_F(ProtocolTest, MicButtonOnlyChangesItsGlyph)
{
    CreateMain();
    // The button starts on the mic-on picture. One click sets Settings.mic and shows mic-off, and
    // the movie gets no call.
    EXPECT_EQ(frmTirl->btnMic->Glyph().Checksum(), frmTirl->miconImage->Picture().Bitmap.Checksum());
    size_t from = calls.size();
    tirl::vcl::UserClick(frmTirl->btnMic);
    EXPECT_TRUE(Settings.mic);
    EXPECT_EQ(frmTirl->btnMic->Glyph().Checksum(), frmTirl->micoffImage->Picture().Bitmap.Checksum());
    EXPECT_TRUE(CallsFrom(from).empty());
}

} // namespace
