// The loading dialog and the whole start-up sequence the movie hears.
#include "appfixture.h"
#include "dialogs/uLoading.h"
#include "flash/player.h"
#include "skin/skinctrls.h"
#include "vcl/comctrls.h"
#include "vcl/formframe.h"
#include "vcl/testclock.h"
#include "vcl/timer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <filesystem>

using namespace tirl::test;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

// The fixture adds only the expected opening of the start-up sequence.
class LoadingTest : public AppTest
{
protected:
    // Every start sends this opening before any slot work: it loads the log movie, sets menu and
    // loop off, sets and reads the plug-in movie, plays it, and then sends the sound switches and
    // the volumes. Backslashes are doubled in the set and get lines but single in the var lines.
    std::vector<std::string> Head() const
    {
        return {"set\tMovie\tD:\\\\App\\\\log-ok.swf",
                "set\tMenu\tfalse",
                "set\tLoop\tfalse",
                "set\tMovie\tD:\\\\App\\\\plug-in\\\\default.tlx",
                "get\tMovie\tD:\\\\App\\\\plug-in\\\\default.tlx",
                "call\tPlay\t",
                Var("playerSoundSwitch", "off"),
                Var("preSwitch", "off"),
                Var("playerSoundVol", "100"),
                Var("preVol", "100"),
                Var("preVol", "100")};
    }
};

TEST_F(LoadingTest, WholeStartUpSequence)
{
    struct Case
    {
        const char* name;
        std::string keyIni;
        std::vector<int> files;
        const char* volume0;
        // selectionSends tells whether the start's selection of slot 0 sends se_vol_0 and
        // playerSoundVol. Only the volume 3 case expects no such send.
        bool selectionSends;
    } cases[] = {
        {"no Key.ini", "", {}, "100", true},
        {"files in slots 3 and 7", "[key]\r\n3=s3.wav\r\n7=s7.wav\r\n", {3, 7}, "100", true},
        {"slot 0 at volume 3", "[volumn]\r\n0=3\r\n", {}, "3", false},
        {"slot 0 at volume 250", "[volumn]\r\n0=250\r\n", {}, "100", true},
    };
    // Each pass writes the two sound files again, replaces Key.ini or removes it, and clears
    // calls, so the whole sequence from StartProgram is compared.
    for (const auto& c : cases) {
        Dir().Write("App/s3.wav", "RIFF");
        Dir().Write("App/s7.wav", "RIFF");
        std::filesystem::remove(Dir().File("App/Key.ini"));
        if (!c.keyIni.empty())
            WriteAppFile("Key.ini", c.keyIni);
        calls.clear();
        StartProgram();
        auto expected = Head();
        if (c.selectionSends) {
            expected.push_back(Var("se_vol_0", c.volume0));
            expected.push_back(Var("playerSoundVol", kDate));
        }
        // Slots that have a file are handed over in slot order, currentFn then currentIndex,
        // before the twenty volumes.
        for (int slot : c.files) {
            expected.push_back(Var("currentFn", "D:\\App\\s" + std::to_string(slot) + ".wav"));
            expected.push_back(Var("currentIndex", std::to_string(slot)));
        }
        // Slot 0's volume is sent as it was limited, so 250 arrives as 100, while the other slots
        // send 100.
        for (int i = 0; i < 20; ++i)
            expected.push_back(Var("se_vol_" + std::to_string(i), i == 0 ? c.volume0 : "100"));
        EXPECT_TRUE(SameCalls(expected, calls)) << c.name;
        DestroyMain();
    }
}

TEST_F(LoadingTest, StoredVolumesOutOfRangeReachThePlayerLimited)
{
    // Slots that are not selected keep their stored volume in the list and the loading
    // dialog sends it as it stands; the player plays it at the nearer end of 0-100.
    Dir().Write("App/s5.wav", "RIFF");
    Dir().Write("App/s6.wav", "RIFF");
    WriteAppFile("Key.ini", "[key]\r\n5=s5.wav\r\n6=s6.wav\r\n[volumn]\r\n5=-20\r\n6=250\r\n7=40\r\n");
    CreateMain();
    tirl::flash::Player* player = frmTirl->flashPlayer->PlayerForTesting();
    ASSERT_NE(player, nullptr);
    // A volume the player held before, so that a value it dropped would show.
    frmTirl->flashPlayer->SetVariable(u"se_vol_6", u"50");
    // The player now holds 50 for slot 6, so a dropped 250 would leave 50 rather than 100.
    ASSERT_EQ(player->SlotAt(6).volume, 50);
    calls.clear();
    // Showing the main form runs the loading dialog, which sends each slot's volume as listed.
    ShowMain();
    EXPECT_NE(std::find(calls.begin(), calls.end(), Var("se_vol_5", "-20")), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), Var("se_vol_6", "250")), calls.end());
    EXPECT_EQ(frmTirl->sslList->Items().Item(5)->SubItems.Strings(0), "-20");
    EXPECT_EQ(frmTirl->sslList->Items().Item(6)->SubItems.Strings(0), "250");
    // The player stores -20 as 0 and 250 as 100, and 40 passes unchanged.
    EXPECT_EQ(player->SlotAt(5).volume, 0);
    EXPECT_EQ(player->SlotAt(6).volume, 100);
    EXPECT_EQ(player->SlotAt(7).volume, 40);
    EXPECT_EQ(player->SlotAt(5).path, "D:\\App\\s5.wav");
}

TEST_F(LoadingTest, BarFillsByFiveAndTheTwentiethTickCloses)
{
    CreateMain();
    auto* dlg = NewForm<TfrmLoading>(frmTirl);
    std::vector<int> seen;
    // The ticks are driven by calling the handler directly. Each tick adds 5 to the bar, so tick 1
    // gives 5, tick 10 gives 50 and tick 20 gives 100.
    for (int tick = 1; tick <= 20; ++tick) {
        dlg->Timer1Timer(dlg->Timer1);
        seen.push_back(dlg->ssp->Position());
    }
    EXPECT_EQ(seen[0], 5);
    EXPECT_EQ(seen[9], 50);
    EXPECT_EQ(seen[19], 100);
    EXPECT_EQ(dlg->tickCount, 20);
    size_t from = calls.size();
    dlg->Timer1Timer(dlg->Timer1); // nothing beyond the twentieth row
    EXPECT_TRUE(CallsFrom(from).empty());
    delete dlg;
}

TEST_F(LoadingTest, ATickLetThroughByTheBarDoesNotOverlap)
{
    Dir().Write("App/s0.wav", "RIFF");
    WriteAppFile("Key.ini", "[key]\r\n0=s0.wav\r\n");
    CreateMain();
    auto* dlg = NewForm<TfrmLoading>(frmTirl);
    // The movie hearing of slot 0 is where a waiting tick could come in.
    TShockwaveFlash::SetCallObserver([&](const std::string& line) {
        calls.push_back(line);
        if (line.rfind("var\tcurrentIndex", 0) == 0)
            dlg->Timer1Timer(dlg->Timer1);
    });
    size_t from = calls.size();
    for (int i = 0; i < 20; ++i)
        dlg->Timer1Timer(dlg->Timer1);
    auto sent = CallsFrom(from);
    // The nested tick adds nothing of its own, so slot 0's index and the last volume each appear
    // exactly once.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Var("currentIndex", "0")), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Var("se_vol_19", "100")), 1);
    delete dlg;
}

TEST_F(LoadingTest, ASecondShowingStartsAgainFromSlotZero)
{
    Dir().Write("App/s0.wav", "RIFF");
    WriteAppFile("Key.ini", "[key]\r\n0=s0.wav\r\n");
    StartProgram();
    for (int pass = 0; pass < 2; ++pass) {
        size_t from = calls.size();
        // Each pass queues kRunModal for the loading dialog and then activates the main form
        // again.
        ModalSeam::Push([](ModalRequest&) { return tirl::vcl::kRunModal; });
        frmTirl->FormActivate(frmTirl);
        auto sent = CallsFrom(from);
        // Both passes send 22 calls: slot 0's currentFn and currentIndex, then the twenty volumes.
        ASSERT_EQ(sent.size(), 22u) << pass;
        EXPECT_EQ(sent[0], Var("currentFn", "D:\\App\\s0.wav"));
        EXPECT_EQ(sent[21], Var("se_vol_19", "100"));
    }
}

TEST_F(LoadingTest, AFailingMovieCallEndsTheDialogWithOneError)
{
    Dir().Write("App/s0.wav", "RIFF");
    Dir().Write("App/s1.wav", "RIFF");
    WriteAppFile("Key.ini", "[key]\r\n0=s0.wav\r\n1=s1.wav\r\n");
    CreateMain();
    // Every currentFn call fails, so slot 0's hand-over is the first call to fail.
    TShockwaveFlash::SetFailureForTesting(
        [](const std::string& line) { return line.rfind("var\tcurrentFn", 0) == 0; });
    // The first answer is for the loading dialog and the second for the error box it raises.
    ModalSeam::Push([](ModalRequest&) { return tirl::vcl::kRunModal; });
    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.kind, ModalKind::ErrorBox);
        return mrOk;
    });
    frmTirl->Show();
    Application->FocusEntered(frmTirl);
    int errors = 0;
    // Slot 1 also has a file, yet only one error box appears, because the dialog ends at the first
    // failure.
    for (const auto& r : ModalSeam::Seen())
        errors += r.kind == ModalKind::ErrorBox;
    EXPECT_EQ(errors, 1);
    // frmLoading is the dialog's global pointer, and it reads null once the dialog has been freed.
    EXPECT_EQ(frmLoading, nullptr) << "the dialog ended and was freed";
}

TEST_F(LoadingTest, ACloseRequestBeforeTheTwentiethTickIsIgnored)
{
    // The request comes while slot 2 is handed over; slots 7 and 19 and the twenty
    // volumes must still follow, and the dialog still ends on its own.
    for (int slot : {2, 7, 19})
        Dir().Write("App/s" + std::to_string(slot) + ".wav", "RIFF");
    WriteAppFile("Key.ini", "[key]\r\n2=s2.wav\r\n7=s7.wav\r\n19=s19.wav\r\n");
    struct Case
    {
        const char* way;
        std::function<void(QWidget*)> request;
    } cases[] = {
        {"Alt+F4",
         [](QWidget* w) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
             QApplication::sendEvent(w, &press);
         }},
        {"desktop close request", [](QWidget* w) { w->close(); }},
    };
    for (const auto& c : cases) {
        CreateMain();
        frmTirl->Show();
        // The observer makes the close request from inside the call that hands over slot 2's
        // index, in the middle of the dialog's work.
        TShockwaveFlash::SetCallObserver([&](const std::string& line) {
            calls.push_back(line);
            if (line == Var("currentIndex", "2"))
                c.request(frmLoading->FrameWindow());
        });
        size_t from = calls.size();
        ModalSeam::Push([](ModalRequest&) { return tirl::vcl::kRunModal; });
        Application->FocusEntered(frmTirl);
        std::vector<std::string> expected;
        for (int slot : {2, 7, 19}) {
            expected.push_back(Var("currentFn", "D:\\App\\s" + std::to_string(slot) + ".wav"));
            expected.push_back(Var("currentIndex", std::to_string(slot)));
        }
        for (int i = 0; i < 20; ++i)
            expected.push_back(Var("se_vol_" + std::to_string(i), "100"));
        EXPECT_TRUE(SameCalls(expected, CallsFrom(from))) << c.way;
        EXPECT_EQ(frmLoading, nullptr) << c.way;
        // The observer is set back to plain recording, so the one capturing this pass's case does
        // not outlive it.
        TShockwaveFlash::SetCallObserver([this](const std::string& line) { calls.push_back(line); });
        DestroyMain();
    }
}

TEST_F(LoadingTest, RealTimerRunsTheDialogToItsEnd)
{
    // With the test clock disabled, the dialog's own timer fires in real time, and FormActivate
    // returns once it has run to the end.
    tirl::vcl::TestClock::Disable();
    CreateMain();
    ModalSeam::Push([](ModalRequest&) { return tirl::vcl::kRunModal; });
    size_t from = calls.size();
    frmTirl->FormActivate(frmTirl);
    auto sent = CallsFrom(from);
    // With no sound files, only the twenty volumes are sent.
    ASSERT_EQ(sent.size(), 20u);
    EXPECT_EQ(sent.back(), Var("se_vol_19", "100"));
}

} // namespace
