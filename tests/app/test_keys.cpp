// The key slots: Key.ini, the key list's handlers and the slot volume track bar.
#include "appfixture.h"
#include "skin/skinctrls.h"
#include "skin/skinmenu.h"
#include "vcl/comctrls.h"
#include "vcl/stdctrls.h"

using namespace tirl::test;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

// Each test builds the main form through AppTest. These helpers read the key list's rows and
// answer the open-file dialog for the test.
class KeysTest : public AppTest
{
protected:
    // The list has twenty rows, one per key slot. The tests index them 0 to 19.
    TListItem* Row(int i) { return frmTirl->sslList->Items().Item(i); }
    // A row's first sub-item holds the slot's volume as text and its second holds the sound path,
    // so Volume and Sound read back what the handlers wrote into the list.
    std::string Volume(int i) { return Row(i)->SubItems.Strings(0); }
    std::string Sound(int i) { return Row(i)->SubItems.Strings(1); }
    // Pick queues one answer for the next modal request, so it must be pushed before the handler
    // that opens the dialog. The answer checks that an open-file dialog with the music filter was
    // asked for, hands back the given Windows-style path and returns 1, as if the choice were
    // accepted.
    void Pick(const std::string& windowsPath)
    {
        ModalSeam::Push([windowsPath](ModalRequest& r) {
            EXPECT_EQ(r.kind, ModalKind::OpenFile);
            EXPECT_EQ(r.text, "Music File|*.wav; *.mp3|Mp3 File|*.mp3|Wave File|*.wav|All File|*.*");
            r.fileName = windowsPath;
            return 1;
        });
    }
    void Close()
    {
        // Running the close through Dispatch makes its handlers run as the event loop would run
        // them, so the Key.ini checked afterwards is the one that close wrote.
        tirl::vcl::Dispatch([this] { frmTirl->Close(); });
        // The close terminates the application. Resetting that flag lets the same test create and
        // close the form again.
        Application->ResetTerminated();
    }
};

TEST_F(KeysTest, FirstCloseWithoutKeyIniWritesEveryKey)
{
    CreateMain();
    // With no Key.ini, every slot starts at volume 100 with no sound.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Volume(i), "100") << i;
        EXPECT_EQ(Sound(i), "") << i;
    }
    Close();
    // The expected file has the [key] section with every entry empty, then the [volumn] section
    // with every entry at 100, each in slot order and with CRLF line ends.
    std::string expected = "[key]\r\n";
    for (int i = 0; i < 20; ++i)
        expected += std::to_string(i) + "=\r\n";
    expected += "[volumn]\r\n";
    for (int i = 0; i < 20; ++i)
        expected += std::to_string(i) + "=100\r\n";
    EXPECT_EQ(AppFile("Key.ini"), expected);
}

TEST_F(KeysTest, StoredPathsReadBackAsTheSamePath)
{
    // The mapped drive E gives a folder apart from the program directory on D, so a picked file
    // there has no relative form.
    tirl::test::MappedDrive e('E');
    // Names with a colon, a leading or trailing blank, quotes or an embedded drive path each test
    // a form that might not survive being written and read again.
    for (const char* f : {"App/sounds/a.wav", "App/snd/12:30.wav", "App/ lead.wav", "App/trail.wav ",
                          "App/'quoted.wav'", "App/x/D:/App/y.wav"})
        Dir().Write(f, "RIFF");
    e.Dir().Write("fx/b.wav", "RIFF");
    e.Dir().Write("fx/end.wav ", "RIFF");
    // The relative form is stored only when it reads back as the same path; else the whole
    // path, in quotes where the reader would trim a blank.
    struct Case
    {
        const char* picked;
        const char* stored;
    } cases[] = {
        {"D:\\App\\sounds\\a.wav", "sounds\\a.wav"},
        {"E:\\fx\\b.wav", "E:\\fx\\b.wav"},
        {"d:\\app\\sounds\\a.wav", "d:\\app\\sounds\\a.wav"},
        {"D:\\App\\snd\\12:30.wav", "D:\\App\\snd\\12:30.wav"},
        {"D:\\App\\ lead.wav", "D:\\App\\ lead.wav"},
        {"D:\\App\\trail.wav ", "\"D:\\App\\trail.wav \""},
        {"E:\\fx\\end.wav ", "\"E:\\fx\\end.wav \""},
        {"D:\\App\\'quoted.wav'", "D:\\App\\'quoted.wav'"},
        {"D:\\App\\x\\D:\\App\\y.wav", "D:\\App\\x\\D:\\App\\y.wav"},
    };
    // For each case: build a fresh form, pick the file into slot 0, close to write Key.ini and
    // check the stored text, then build a second form to check what it reads back.
    for (const auto& c : cases) {
        CreateMain();
        Pick(c.picked);
        // Slot 0 is the selected row right after creation, so the double-click sets its sound.
        frmTirl->sslList1DblClick(frmTirl->sslList);
        Close();
        EXPECT_NE(AppFile("Key.ini").find(std::string("0=") + c.stored + "\r\n"), std::string::npos)
            << c.picked;
        DestroyMain();
        CreateMain();
        // Host folders compare with case, so the other spelling finds no file here.
        EXPECT_EQ(Sound(0), c.picked[0] == 'd' ? "" : c.picked) << "read back";
        DestroyMain();
    }
}

TEST_F(KeysTest, StoredValuesAsRead)
{
    Dir().Write("App/there.wav", "RIFF");
    // Slot 3 holds a path with no drive colon. The volumes mix text, hexadecimal in two notations,
    // a negative number and one above 100.
    WriteAppFile("Key.ini", "[key]\r\n1=there.wav\r\n2=gone.wav\r\n3=\\\\server\\share\\x.wav\r\n"
                            "[volumn]\r\n1=abc\r\n2=0x32\r\n3=-5\r\n4=250\r\n5=$10\r\n");
    CreateMain();
    EXPECT_EQ(Sound(1), "D:\\App\\there.wav");
    EXPECT_EQ(Sound(2), "") << "a missing file leaves the slot empty";
    EXPECT_EQ(Sound(3), "") << "no colon: looked for under the program directory";
    EXPECT_EQ(Volume(1), "100");
    // 0x32 reads as 50 and $10 further down reads as 16, while abc falls back to 100.
    EXPECT_EQ(Volume(2), "50");
    EXPECT_EQ(Volume(3), "-5") << "no range check until the slot is selected";
    EXPECT_EQ(Volume(4), "250");
    EXPECT_EQ(Volume(5), "16");
    // The close writes the slot whose file was missing as empty and keeps the existing file's
    // relative form. It also writes the unselected out-of-range volume unchanged.
    Close();
    std::string ini = AppFile("Key.ini");
    EXPECT_NE(ini.find("2=\r\n"), std::string::npos) << "the missing file's path is gone";
    EXPECT_NE(ini.find("1=there.wav\r\n"), std::string::npos);
    EXPECT_NE(ini.find("4=250\r\n"), std::string::npos);
}

TEST_F(KeysTest, SelectingASlotLimitsItsVolumeAndSendsIt)
{
    // Slot 3 has the same 40 as slot 0, so moving from slot 0 to slot 3 leaves the track bar where
    // it is.
    WriteAppFile("Key.ini", "[volumn]\r\n0=40\r\n1=-5\r\n2=250\r\n3=40\r\n");
    CreateMain();
    // Selecting a slot limits its volume to 0 to 100, writes that back into the list and sends
    // se_vol_N then playerSoundVol. Row 1's -5 becomes 0 and row 2's 250 becomes 100.
    struct Case
    {
        int row;
        std::vector<std::string> sent;
        const char* volume;
    } cases[] = {
        {1, {Var("se_vol_1", "0"), Var("playerSoundVol", kDate)}, "0"},
        {2, {Var("se_vol_2", "100"), Var("playerSoundVol", kDate)}, "100"},
        {0, {Var("se_vol_0", "40"), Var("playerSoundVol", kDate)}, "40"},
        {3, {}, "40"}, // the same volume as the slot before: only the labels change
    };
    // The cases run in order. The track bar keeps the previous slot's position, and that position
    // decides whether the next selection sends anything.
    for (const auto& c : cases) {
        size_t from = calls.size();
        Row(c.row)->SetSelected(true);
        EXPECT_TRUE(SameCalls(c.sent, CallsFrom(from))) << "row " << c.row;
        EXPECT_EQ(Volume(c.row), c.volume) << "row " << c.row;
        // The panel's key-name label follows the selected row's caption in every case.
        EXPECT_EQ(frmTirl->lbKeyName->Caption(), Row(c.row)->Caption());
    }
}

TEST_F(KeysTest, VolumeAbove100AtTheLimitStillSends)
{
    WriteAppFile("Key.ini", "[volumn]\r\n1=250\r\n");
    CreateMain(); // slot 0 at 100 puts the track bar at 100
    // Slot 1's 250 is limited to 100, which equals the bar's position, yet the volume is still
    // sent, unlike the equal-volume row 3 case before.
    size_t from = calls.size();
    Row(1)->SetSelected(true);
    EXPECT_TRUE(SameCalls({Var("se_vol_1", "100"), Var("playerSoundVol", kDate)}, CallsFrom(from)));
}

TEST_F(KeysTest, TrackBarMovesTheSelectedSlotsVolume)
{
    CreateMain();
    size_t from = calls.size();
    // Left from 100 sends 99 and the first End sends 100. The second End sends nothing. Right at
    // the end sends 100 once more.
    frmTirl->trVol->UserKey(tkLeft);
    frmTirl->trVol->UserKey(tkEnd);
    frmTirl->trVol->UserKey(tkEnd);   // End at the end asks for the same position: nothing
    frmTirl->trVol->UserKey(tkRight); // past the end still raises the change
    EXPECT_TRUE(
        SameCalls({Var("se_vol_0", "99"), Var("playerSoundVol", kDate), Var("se_vol_0", "100"),
                   Var("playerSoundVol", kDate), Var("se_vol_0", "100"), Var("playerSoundVol", kDate)},
                  CallsFrom(from)));
    // After these keys, slot 0's volume in the list stands back at 100.
    EXPECT_EQ(Volume(0), "100");
}

TEST_F(KeysTest, WithoutASelectedRowTheHandlersDoNothing)
{
    CreateMain();
    // Deselecting row 0 leaves no selected row, which every handler below needs in order to act.
    Row(0)->SetSelected(false);
    ASSERT_EQ(frmTirl->sslList->Selected(), nullptr);
    size_t from = calls.size();
    frmTirl->sslList1DblClick(frmTirl->sslList);
    // CustomItem9 chooses a sound and CustomItem10 sets looping. With no row selected, neither
    // sends anything nor ticks a box.
    frmTirl->CustomItem9->UserChoose();
    frmTirl->CustomItem10->UserChoose();
    frmTirl->trVol->UserKey(tkLeft);
    EXPECT_TRUE(CallsFrom(from).empty());
    EXPECT_FALSE(Row(0)->Checked());
    EXPECT_EQ(Volume(0), "100");
}

TEST_F(KeysTest, ChoosingASoundSendsItButLeavesThePanelLabel)
{
    Dir().Write("App/old.wav", "RIFF");
    WriteAppFile("Key.ini", "[key]\r\n0=old.wav\r\n");
    CreateMain();
    ASSERT_EQ(frmTirl->lbKeyFile->Caption(), "D:\\App\\old.wav");
    size_t from = calls.size();
    // The picked path need not exist: choosing a sound sends it without looking for the file.
    Pick("D:\\App\\typed-but-missing.wav");
    frmTirl->CustomItem9->UserChoose();
    // Choosing a sound sends currentFn, then currentIndex for the selected slot.
    EXPECT_TRUE(SameCalls({Var("currentFn", "D:\\App\\typed-but-missing.wav"), Var("currentIndex", "0")},
                          CallsFrom(from)));
    EXPECT_EQ(Sound(0), "D:\\App\\typed-but-missing.wav");
    EXPECT_EQ(frmTirl->lbKeyFile->Caption(), "D:\\App\\old.wav") << "until the selection changes";
    // Moving the selection away and back is what refreshes the file label from the row.
    Row(1)->SetSelected(true);
    Row(0)->SetSelected(true);
    EXPECT_EQ(frmTirl->lbKeyFile->Caption(), "D:\\App\\typed-but-missing.wav");

    // A cancelled dialog changes nothing.
    from = calls.size();
    // A dialog answer of 0 is a cancel, so no call reaches the movie.
    ModalSeam::Push([](ModalRequest&) { return 0; });
    frmTirl->sslList1DblClick(frmTirl->sslList);
    EXPECT_TRUE(CallsFrom(from).empty());
}

TEST_F(KeysTest, SetItLoopChecksTheRowAndSendsEveryFlag)
{
    CreateMain();
    Row(4)->SetSelected(true);
    for (int pass = 0; pass < 2; ++pass) { // a box that is on already stays on
        size_t from = calls.size();
        // Set-loop ticks the selected row and sends loopFlag for all twenty slots, true only for
        // row 4, on both passes.
        frmTirl->CustomItem10->UserChoose();
        std::vector<std::string> expected;
        for (int i = 0; i < 20; ++i)
            expected.push_back(Var("loopFlag_" + std::to_string(i), i == 4 ? "true" : "false"));
        EXPECT_TRUE(SameCalls(expected, CallsFrom(from))) << "pass " << pass;
    }
}

TEST_F(KeysTest, ClickingTheListSendsTheFlagsAsTheClickLeftThem)
{
    CreateMain();
    frmTirl->Show();
    size_t from = calls.size();
    // The flags go out after the click has changed row 7's check, so the eighth call already reads
    // true.
    frmTirl->sslList->UserClickRow(7, true);
    auto sent = CallsFrom(from);
    ASSERT_EQ(sent.size(), 20u);
    EXPECT_EQ(sent[7], Var("loopFlag_7", "true"));
    EXPECT_TRUE(Row(7)->Checked());
}

TEST_F(KeysTest, VolumePanelToggleIsBoundToNothingButWorks)
{
    CreateMain();
    EXPECT_TRUE(frmTirl->pnVol->Visible());
    // Each run of actChangeVol flips pnVol's visibility.
    frmTirl->actChangeVol->Execute();
    EXPECT_FALSE(frmTirl->pnVol->Visible());
    frmTirl->actChangeVol->Execute();
    EXPECT_TRUE(frmTirl->pnVol->Visible());
}

} // namespace
