// The main window's life: placement, key panel, options menu, close order, activation.
#include "appfixture.h"
#include "skin/skinctrls.h"
#include "skin/skinform.h"
#include "skin/skinmenu.h"
#include "skin/skintree.h"
#include "vcl/comctrls.h"
#include "vcl/formframe.h"
#include "vcl/inifiles.h"
#include "vcl/stdctrls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <filesystem>

using namespace tirl::test;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

class MainWindowTest : public AppTest
{
protected:
    // This counts the forms captioned Loading that went through the modal seam, which is how often
    // the loading dialog was shown.
    int LoadingShown() const
    {
        int n = 0;
        for (const auto& r : ModalSeam::Seen())
            if (r.kind == ModalKind::Form && r.caption == "Loading")
                ++n;
        return n;
    }
};

TEST_F(MainWindowTest, FirstStartWithoutSettings)
{
    // With no settings.ini, the window takes the default place 97,99 and a client area of 848 by
    // 561.
    StartProgram();
    EXPECT_EQ(frmTirl->Left(), 97);
    EXPECT_EQ(frmTirl->Top(), 99);
    EXPECT_EQ(frmTirl->ClientWidth(), 848);
    EXPECT_EQ(frmTirl->ClientHeight(), 561);
    EXPECT_TRUE(frmTirl->pnKey->Visible());
    EXPECT_EQ(frmTirl->sslList->Selected(), frmTirl->sslList->Items().Item(0));
    EXPECT_EQ(frmTirl->lbKeyName->Caption(), "Key 0");
    EXPECT_EQ(LoadingShown(), 1);
}

TEST_F(MainWindowTest, StoredLayoutPlacesEveryControl)
{
    CreateMain();
    struct Case
    {
        const char* name;
        TControl* control;
        TRect bounds;
    } cases[] = {
        {"SeSkinPanel1", (TControl*)frmTirl->SeSkinPanel1, Bounds(0, 0, 848, 519)},
        {"flashContainer", (TControl*)frmTirl->flashContainer, Bounds(4, 24, 490, 491)},
        {"pnKey", (TControl*)frmTirl->pnKey, Bounds(494, 24, 350, 491)},
        // The hidden tree takes no room: the splitter stands at the left edge, the list beside it.
        {"SeSkinSplitter1", (TControl*)frmTirl->SeSkinSplitter1, Bounds(0, 0, 4, 424)},
        {"sslList", (TControl*)frmTirl->sslList, Bounds(4, 0, 346, 424)},
        {"pnVol", (TControl*)frmTirl->pnVol, Bounds(0, 424, 350, 67)},
        {"trVol", (TControl*)frmTirl->trVol, Bounds(3, 36, 238, 28)},
        {"ssbBottom", (TControl*)frmTirl->ssbBottom, Bounds(0, 519, 848, 42)},
        {"ssbOptions", (TControl*)frmTirl->ssbOptions, Bounds(8, 8, 75, 25)},
        {"btnSound", (TControl*)frmTirl->btnSound, Bounds(96, 8, 25, 25)},
        {"SeSkinButton1", (TControl*)frmTirl->SeSkinButton1, Bounds(465, 8, 25, 25)},
        {"flashPlayer", (TControl*)frmTirl->flashPlayer, Bounds(0, 0, 480, 240)},
    };
    // Each rectangle is relative to the control's parent. For example, pnKey starts at 494, just
    // past the flash container's 4 plus 490.
    for (const auto& c : cases)
        EXPECT_EQ(c.control->BoundsRect(), c.bounds) << c.name;
    // The tree, tbVol and btnMic all start hidden.
    EXPECT_FALSE(frmTirl->sstMain->Visible());
    EXPECT_FALSE(frmTirl->tbVol->Visible());
    EXPECT_FALSE(frmTirl->btnMic->Visible());
    EXPECT_EQ(frmTirl->sslList->Items().Count(), 20);
    EXPECT_EQ(frmTirl->sslList->Items().Item(19)->Caption(), "Key ;");
    EXPECT_EQ(frmTirl->sslList->Items().Item(10)->ImageIndex(), 10);
}

TEST_F(MainWindowTest, StoredPlacementAppliesOnlyValuesOtherThanZero)
{
    // A stored zero counts as no value. x=0 keeps the default 97 and y=0 keeps 99, while the width
    // is 856 with the key panel and 506 without it.
    struct Case
    {
        const char* window;
        int left, top, width;
        bool keyPanel;
    } cases[] = {
        {"x=0\r\ny=250\r\n", 97, 250, 856, true},
        {"x=300\r\ny=0\r\nw=506\r\nkeypanel=0\r\n", 300, 99, 506, false},
    };
    for (const auto& c : cases) {
        WriteAppFile("settings.ini", std::string("[window]\r\n") + c.window);
        CreateMain();
        EXPECT_EQ(frmTirl->Left(), c.left) << c.window;
        EXPECT_EQ(frmTirl->Top(), c.top) << c.window;
        EXPECT_EQ(frmTirl->Width(), c.width) << c.window;
        EXPECT_EQ(frmTirl->pnKey->Visible(), c.keyPanel) << c.window;
        DestroyMain();
    }
}

TEST_F(MainWindowTest, AStoredPlacementThatCannotBeShownComesOnTheScreen)
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = a.left() + a.width();
    // A negative size falls back to the layout size and a huge size fills the available area. An x
    // far to the right moves the window back until its right edge meets the screen's. The extreme
    // int values give the available area or its top-left corner.
    struct Case
    {
        const char* window;
        TRect shown;
    } cases[] = {
        {"w=-5\r\nh=-5\r\n", Bounds(97, 99, 856, 595)}, // too small for the bottom bar
        {"w=100000\r\nh=100000\r\n", Bounds(a.left(), a.top(), a.width(), a.height())},
        {"x=40000\r\n", Bounds(right - 856, 99, 856, 595)},
        {"x=2147483647\r\ny=2147483647\r\nw=2147483647\r\nh=2147483647\r\n",
         Bounds(a.left(), a.top(), a.width(), a.height())},
        {"x=-2147483648\r\ny=-2147483648\r\n", Bounds(a.left(), a.top(), 856, 595)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        WriteAppFile("settings.ini", std::string("[window]\r\n") + c.window);
        StartProgram();
        EXPECT_EQ(frmTirl->BoundsRect(), c.shown);
        EXPECT_TRUE(frmTirl->FrameWindow()->isVisible());
        tirl::vcl::Dispatch([] { frmTirl->Close(); });
        Application->ResetTerminated();
        // What the close wrote is what was shown.
        TIniFile ini(ProgramDir + "settings.ini");
        // The close writes back the bounds the window was shown at, not the ones that were stored.
        EXPECT_EQ(Bounds(ini.ReadInteger("window", "x", -1), ini.ReadInteger("window", "y", -1),
                         ini.ReadInteger("window", "w", -1), ini.ReadInteger("window", "h", -1)),
                  c.shown);
        DestroyMain();
    }
}

TEST_F(MainWindowTest, AStoredSizeTooSmallForTheBottomBarGivesTheLayoutsSize)
{
    // The bar's last button, the key-panel toggle, ends 490 pixels into the client area,
    // which the frame's border of 4 on either side widens to 498; the bar is 42 high, the
    // title bar and the borders add 34.
    struct Case
    {
        const char* window;
        int width, height;
    } cases[] = {
        {"w=-5\r\nh=-5\r\n", 856, 595},
        {"w=-5\r\nh=-5\r\nkeypanel=0\r\n", 506, 595},
        {"w=1\r\n", 856, 595},
        {"w=497\r\nkeypanel=0\r\n", 506, 595},
        {"w=498\r\nkeypanel=0\r\n", 498, 595},
        {"h=75\r\n", 856, 595},
        {"w=600\r\nh=75\r\n", 856, 595},
        {"h=76\r\n", 856, 76},
        {"w=498\r\nh=76\r\n", 498, 76},
    };
    // The minimum size is 498 wide (490 plus the two borders of 4) and 76 high (42 plus 34). If
    // either stored dimension falls short, both fall back to the layout size: w=600 with h=75
    // gives 856 by 595. A dimension left unstored takes its default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        WriteAppFile("settings.ini", std::string("[window]\r\nx=30\r\ny=40\r\n") + c.window);
        StartProgram();
        EXPECT_EQ(frmTirl->BoundsRect(), Bounds(30, 40, c.width, c.height));
        const TRect toggle = frmTirl->SeSkinButton1->BoundsRect();
        // At every accepted size, the toggle button ends inside the client area and the bottom bar
        // starts at or below the top.
        EXPECT_LE(frmTirl->ssbBottom->Left() + toggle.Right, frmTirl->ClientWidth());
        EXPECT_GE(frmTirl->ssbBottom->Top(), 0);
        tirl::vcl::Dispatch([] { frmTirl->Close(); });
        Application->ResetTerminated();
        TIniFile ini(ProgramDir + "settings.ini");
        EXPECT_EQ(ini.ReadInteger("window", "w", -1), c.width);
        EXPECT_EQ(ini.ReadInteger("window", "h", -1), c.height);
        DestroyMain();
    }
}

TEST_F(MainWindowTest, KeyPanelToggleNarrowsAndWidensTheWindow)
{
    CreateMain();
    const int left = frmTirl->Left(), top = frmTirl->Top(), height = frmTirl->Height();
    // The toggle hides pnKey and narrows the window to 506, then shows it again at 856, keeping
    // the position and the height.
    tirl::vcl::UserClick(frmTirl->SeSkinButton1);
    EXPECT_FALSE(frmTirl->pnKey->Visible());
    EXPECT_EQ(frmTirl->Width(), 506);
    tirl::vcl::UserClick(frmTirl->SeSkinButton1);
    EXPECT_TRUE(frmTirl->pnKey->Visible());
    EXPECT_EQ(frmTirl->Width(), 856);
    EXPECT_EQ(frmTirl->Left(), left);
    EXPECT_EQ(frmTirl->Top(), top);
    EXPECT_EQ(frmTirl->Height(), height);
}

TEST_F(MainWindowTest, HiddenKeyPanelFromSettingsComesBackAt856)
{
    WriteAppFile("settings.ini", "[window]\r\nkeypanel=0\r\nw=506\r\n");
    CreateMain();
    EXPECT_EQ(frmTirl->Width(), 506);
    // The window widens to the full 856 rather than by the panel's width added to the stored 506.
    tirl::vcl::UserClick(frmTirl->SeSkinButton1);
    EXPECT_TRUE(frmTirl->pnKey->Visible());
    EXPECT_EQ(frmTirl->Width(), 856);
}

TEST_F(MainWindowTest, OptionsMenuOpensAtItsPointAndFlipsAtTheScreenEdges)
{
    CreateMain();
    // The window is placed at 20,10, so the menu should open 12 and 381 pixels from that corner.
    frmTirl->SetBounds(20, 10, frmTirl->Width(), frmTirl->Height());
    frmTirl->Show();
    // The focus record taken before the click must be unchanged after it, which shows the menu
    // took no focus.
    const void* record = Application->FocusRecord();
    tirl::vcl::UserClick(frmTirl->ssbOptions);
    ASSERT_TRUE(frmTirl->ssMenu->IsOpen());
    QRect shown = frmTirl->ssMenu->MenuWidget()->geometry();
    EXPECT_EQ(shown.topLeft(), QPoint(20 + 12, 10 + 381));
    EXPECT_EQ(Application->FocusRecord(), record) << "the menu takes no focus";
    frmTirl->ssMenu->CloseUp();

    QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A point 5 pixels inside the screen's bottom-right corner makes the popup open left of and
    // above the point, with its corner on it.
    const int x = screen.right() - 5, y = screen.bottom() - 5;
    TRect flipped = frmTirl->ssMenu->PopupRect(x, y);
    EXPECT_EQ(flipped.Right, x) << "right edge at X";
    EXPECT_EQ(flipped.Bottom, y) << "bottom edge at Y";
}

TEST_F(MainWindowTest, CloseWritesSelThenSettingsThenKeys)
{
    // A file that cannot be written stops the close there: what comes after stays unwritten.
    struct Case
    {
        const char* blocked;
        bool sel, settings, keys;
    } cases[] = {
        {"", true, true, true},
        {"sel.ini", false, false, false},
        {"settings.ini", true, false, false},
        {"Key.ini", true, true, false},
    };
    for (const auto& c : cases) {
        // Each pass starts with none of the three files. A directory with a file's name makes that
        // file's write fail.
        for (const char* f : {"sel.ini", "settings.ini", "Key.ini"})
            std::filesystem::remove_all(Dir().File(std::string("App/") + f));
        if (*c.blocked)
            std::filesystem::create_directories(Dir().File(std::string("App/") + c.blocked));
        CreateMain();
        frmTirl->Show();
        if (*c.blocked)
            ModalSeam::Push([&](ModalRequest& r) {
                EXPECT_EQ(r.kind, ModalKind::ErrorBox);
                EXPECT_EQ(r.text, std::string("Unable to write to D:\\App\\") + c.blocked + ".");
                return mrOk;
            });
        // actExit runs through Dispatch, so the close happens as in the event loop.
        tirl::vcl::Dispatch([] { frmTirl->actExit->Execute(); });
        auto isFile = [&](const char* f) {
            return std::filesystem::is_regular_file(Dir().File(std::string("App/") + f));
        };
        EXPECT_EQ(isFile("sel.ini"), c.sel) << c.blocked;
        EXPECT_EQ(isFile("settings.ini"), c.settings) << c.blocked;
        EXPECT_EQ(isFile("Key.ini"), c.keys) << c.blocked;
        // A failed close leaves the window shown and the application running.
        EXPECT_EQ(frmTirl->Visible(), *c.blocked != 0) << "a failed close keeps the window open";
        EXPECT_EQ(Application->Terminated(), *c.blocked == 0);
        Application->ResetTerminated();
        DestroyMain();
        for (const char* f : {"sel.ini", "settings.ini", "Key.ini"})
            std::filesystem::remove_all(Dir().File(std::string("App/") + f));
    }
}

TEST_F(MainWindowTest, SessionEndWritesEveryFileThatCanBeWritten)
{
    // Unlike a close, one file that cannot be written stops none of the others; the error
    // goes to standard error and the program ends all the same.
    for (const char* blocked : {"", "sel.ini", "settings.ini", "Key.ini"}) {
        for (const char* f : {"sel.ini", "settings.ini", "Key.ini"})
            std::filesystem::remove_all(Dir().File(std::string("App/") + f));
        if (*blocked)
            std::filesystem::create_directories(Dir().File(std::string("App/") + blocked));
        StartProgram();
        // Clicking the toggle hides the key panel, a change the session end must save to
        // settings.ini.
        frmTirl->SeSkinButton1->Click();
        Application->OnSessionEnd = [](TObject* Sender) { frmTirl->AppSessionEnd(Sender); };
        ::testing::internal::CaptureStderr();
        Application->EndSession();
        const std::string err = ::testing::internal::GetCapturedStderr();
        Application->OnSessionEnd = nullptr;
        for (const char* f : {"sel.ini", "settings.ini", "Key.ini"})
            EXPECT_EQ(std::filesystem::is_regular_file(Dir().File(std::string("App/") + f)),
                      std::string(f) != blocked)
                << f << " with " << blocked << " blocked";
        // The message has the TIRL prefix, names the blocked file and ends with a newline. It is
        // empty when nothing is blocked.
        EXPECT_EQ(err, *blocked ? std::string("TIRL: Unable to write to D:\\App\\") + blocked + ".\n" : "")
            << blocked;
        // When settings.ini could be written, it holds the hidden panel and the narrowed width.
        if (std::string(blocked) != "settings.ini") {
            EXPECT_NE(AppFile("settings.ini").find("keypanel=0"), std::string::npos) << "the change is saved";
            EXPECT_NE(AppFile("settings.ini").find("w=506"), std::string::npos);
        }
        EXPECT_TRUE(Application->Terminated()) << blocked;
        Application->ResetTerminated();
        DestroyMain();
    }
}

TEST_F(MainWindowTest, EveryWayOfClosingRunsTheClose)
{
    struct Case
    {
        const char* way;
        std::function<void()> close;
    } cases[] = {
        {"Exit", [] { frmTirl->actExit->Execute(); }},
        {"frame close button", [] { frmTirl->FrameWindow()->CloseButton()->click(); }},
        {"desktop close request", [] { frmTirl->FrameWindow()->close(); }},
        {"Alt+F4 without a window manager",
         [] {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
             QApplication::sendEvent(frmTirl->FrameWindow(), &press);
         }},
        {"tray menu Close",
         [] {
             // With a notification area reported present, the form hides to it, and the tray
             // menu's item 1 closes the program.
             TSeSkinForm::SetTrayAvailableForTesting(1);
             frmTirl->SeSkinForm1->HideToTray();
             frmTirl->SeSkinForm1->TrayMenu(1);
             TSeSkinForm::SetTrayAvailableForTesting(-1);
         }},
    };
    for (const auto& c : cases) {
        // Key.ini is removed first, so finding it afterwards shows the close ran.
        std::filesystem::remove(Dir().File("App/Key.ini"));
        StartProgram();
        tirl::vcl::Dispatch(c.close);
        EXPECT_TRUE(AppFileExists("Key.ini")) << c.way;
        EXPECT_TRUE(Application->Terminated()) << c.way;
        Application->ResetTerminated();
        DestroyMain();
    }
}

TEST_F(MainWindowTest, LoadingDialogShowsOnceAndAgainOnlyAfterTheTrayMenu)
{
    StartProgram();
    ASSERT_EQ(LoadingShown(), 1);

    // A modal dialog, minimising and a hide to the tray restored by double-click: no new showing.
    ModalSeam::Push([](ModalRequest& r) { return mrOk; });
    // The About box is answered OK at once, so it is a modal dialog that shows no loading.
    frmTirl->actAbout->Execute();
    Application->FocusEntered(frmTirl);
    frmTirl->Minimize();
    Application->FocusEntered(frmTirl);
    TSeSkinForm::SetTrayAvailableForTesting(1);
    frmTirl->SeSkinForm1->HideToTray();
    EXPECT_TRUE(frmTirl->SeSkinForm1->InTray());
    frmTirl->SeSkinForm1->TrayDoubleClick();
    Application->FocusEntered(frmTirl);
    EXPECT_EQ(LoadingShown(), 1);

    // The tray icon's menu takes the record and empties it: the next focus shows it again.
    frmTirl->SeSkinForm1->HideToTray();
    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.caption, "Loading");
        return tirl::vcl::kRunModal;
    });
    // The tray menu's item 0 brings the form back, and the focus that follows shows the loading
    // dialog a second time.
    frmTirl->SeSkinForm1->TrayMenu(0);
    Application->FocusEntered(frmTirl);
    TSeSkinForm::SetTrayAvailableForTesting(-1);
    EXPECT_EQ(LoadingShown(), 2);
}

TEST_F(MainWindowTest, WithoutANotificationAreaMinimiseToTrayMinimises)
{
    CreateMain();
    frmTirl->Show();
    // With the area reported absent, hiding to the tray only minimises, so the form never enters
    // the tray.
    TSeSkinForm::SetTrayAvailableForTesting(0);
    frmTirl->SeSkinForm1->HideToTray();
    TSeSkinForm::SetTrayAvailableForTesting(-1);
    EXPECT_FALSE(frmTirl->SeSkinForm1->InTray());
}

} // namespace
