// The settings dialog: its form data, what it shows, and what OK, Cancel and the frame's
// close do to the settings record, settings.ini, the Run value, the key list and the movie.
#include "appfixture.h"
#include "dialogs/uSettings.h"
#include "skin/skinctrls.h"
#include "skin/skinform.h"
#include "userinput.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/formframe.h"
#include "vcl/inifiles.h"
#include "vcl/menus.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace tirl::test;
using tirl::vcl::kRunModal;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;
using tirl::vcl::UserClick;

namespace {

// The failing-load message box must carry exactly this text.
const char* const kPlugInMessage = "Cannot load plug-in player! Please re-install TIRL and retry.";

std::string Line(const char* kind, const std::string& name, const std::string& value = "")
{
    // Expected lines are formatted by the same code as the recorded ones, so tests can write plain
    // paths.
    return TShockwaveFlash::TraceLine(kind, name, value);
}

// The calls of one LoadPlayerInterface: each try sets Movie and reads it back.
std::vector<std::string> LoadCalls(const std::vector<std::string>& tries, bool plays)
{
    // For example, tries {A, B} with plays give set A, get A, set B, get B and call Play, five
    // lines in all; without plays the Play line is left off.
    std::vector<std::string> c;
    for (const std::string& path : tries) {
        c.push_back(Line("set", "Movie", path));
        c.push_back(Line("get", "Movie", path));
    }
    if (plays)
        c.push_back(Line("call", "Play"));
    return c;
}

// The loading dialog's calls for the key slots that the fixture's Key.ini gives.
std::vector<std::string> LoadingCalls()
{
    std::vector<std::string> c = {
        Line("var", "currentFn", "D:\\App\\sounds\\a.wav"),
        Line("var", "currentIndex", "3"),
        Line("var", "currentFn", "D:\\Snd\\b.wav"),
        Line("var", "currentIndex", "7"),
    };
    for (int i = 0; i < 20; ++i)
        c.push_back(Line("var", "se_vol_" + std::to_string(i), i == 3 ? "40" : i == 7 ? "65" : "100"));
    return c;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    // a is taken by value, so appending b leaves the caller's vector untouched.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SettingsDialogTest : public AppTest
{
protected:
    void SetUp() override
    {
        // This creates the two sound files that Key.ini names, a second player inside the program
        // directory and one outside it, so both kinds of pick can load.
        AppTest::SetUp();
        Dir().Write("App/sounds/a.wav", "not really a sound");
        Dir().Write("Snd/b.wav", "not really a sound");
        Dir().Write("App/plug-in/other.tlx", "another player");
        Dir().Write("Other/away.tlx", "a player elsewhere");
        WriteAppFile("Key.ini",
                     "[key]\r\n3=sounds\\a.wav\r\n7=D:\\Snd\\b.wav\r\n[volumn]\r\n3=40\r\n7=65\r\n");
    }

    void Start()
    {
        // Clearing after StartProgram leaves the start-up's dialogs and calls out, so each check
        // sees only what the settings dialog causes.
        StartProgram();
        ModalSeam::ClearSeen();
        calls.clear();
    }

    // Opens the dialog by the Settings command; `work` operates it like the user and
    // must end it. Returns the dialog's modal result.
    TModalResult RunSettings(const std::function<void(TfrmSettings*)>& work)
    {
        // result stays -1 when the handler never runs, so a dialog that was not shown shows up as
        // -1.
        TModalResult result = -1;
        ModalSeam::Push([&](ModalRequest& r) {
            auto* dialog = dynamic_cast<TfrmSettings*>(r.form);
            EXPECT_NE(dialog, nullptr) << "the modal form is not the settings dialog: " << r.caption;
            // On a wrong form the handler answers mrCancel and never calls work.
            if (!dialog)
                return int(mrCancel);
            EXPECT_EQ(r.caption, "Settings");
            EXPECT_EQ(r.owner, "") << "the dialog has no owner";
            EXPECT_EQ(dialog->Owner(), nullptr);
            EXPECT_EQ(frmSettings, dialog);
            work(dialog);
            // The result is read after work, which must have ended the dialog with a button or the
            // frame's close; the handler returns it as the modal answer.
            result = dialog->ModalResult();
            return int(result);
        });
        frmTirl->actSettingsExecute(nullptr);
        // Once the command returns, the global frmSettings must be null again, so the dialog is
        // not left behind.
        EXPECT_EQ(frmSettings, nullptr);
        return result;
    }

    // The file dialog's answer for the next pick.
    static void PushPick(const std::string& path)
    {
        // Answering 1 accepts the pick with path as its file name; the file-dialog test below
        // answers 0 to cancel instead.
        ModalSeam::Push([path](ModalRequest& r) {
            EXPECT_EQ(r.kind, ModalKind::OpenFile);
            EXPECT_EQ(r.text, "TIRL Player Interface|*.tlx");
            r.fileName = path;
            return 1;
        });
    }

    static void PushLoading()
    {
        // kRunModal lets the loading form actually run instead of answering for it, so its movie
        // calls reach the trace.
        ModalSeam::Push([](ModalRequest& r) {
            EXPECT_EQ(r.kind, ModalKind::Form);
            EXPECT_EQ(r.caption, "Loading");
            EXPECT_EQ(r.owner, "Settings") << "the loading dialog is owned by the settings dialog";
            EXPECT_TRUE(r.form && frmSettings && r.form->Owner() == frmSettings);
            return kRunModal;
        });
    }

    static void PushPlugInMessage()
    {
        ModalSeam::Push([](ModalRequest& r) {
            EXPECT_EQ(r.kind, ModalKind::Message);
            EXPECT_EQ(r.text, kPlugInMessage);
            return 1;
        });
    }

    // What OK is expected to show: the plug-in message, then the loading dialog.
    static void PushAfterOk(bool reload, bool message)
    {
        // reload false with message true pushes only the message answer.
        if (message)
            PushPlugInMessage();
        if (reload)
            PushLoading();
    }

    // Picks `path` with the side button, then confirms with OK.
    TModalResult PickAndConfirm(const std::string& path, bool reload, bool message = false)
    {
        // The lambda captures path by reference; this is sound because it runs inside RunSettings,
        // before this method returns.
        return RunSettings([&](TfrmSettings* d) {
            PushPick(path);
            SideButton(d->edtPlayerInterface)->click();
            // Right after the pick the edit holds the full path as picked; it is shortened only
            // when OK stores it.
            EXPECT_EQ(FromWide(d->edtPlayerInterface->Text()), path);
            PushAfterOk(reload, message);
            UserClick(d->SeSkinButton1);
        });
    }

    // Types `text` into the edit, then confirms with OK.
    TModalResult TypeAndConfirm(const std::string& text, bool reload, bool message = false)
    {
        return RunSettings([&](TfrmSettings* d) {
            // SetText changes the edit without key events; TypeInto, used further down, types the
            // text instead.
            d->edtPlayerInterface->SetText(ToWide(text));
            PushAfterOk(reload, message);
            UserClick(d->SeSkinButton1);
        });
    }

    void CheckRows(std::initializer_list<int> rows)
    {
        // Checked rows stand for loop flags; a reload must clear them, and an OK without reload
        // must keep them.
        for (int row : rows)
            frmTirl->sslList->Items().Item(row)->SetChecked(true);
    }

    std::vector<int> CheckedRows() const
    {
        // The rows are scanned in index order, so the result is ascending and empty when no row is
        // checked.
        std::vector<int> rows;
        for (int i = 0; i < frmTirl->sslList->Items().Count(); ++i)
            if (frmTirl->sslList->Items().Item(i)->Checked())
                rows.push_back(i);
        return rows;
    }

    int Shown(ModalKind kind, const std::string& caption = "") const
    {
        // An empty caption matches every caption of the given kind.
        int n = 0;
        for (const ModalRequest& r : ModalSeam::Seen())
            if (r.kind == kind && (caption.empty() || r.caption == caption))
                ++n;
        return n;
    }

    static bool Sent(const std::vector<std::string>& c, const std::string& prefix)
    {
        // rfind with position 0 can only match at the start, which makes this a starts-with test.
        for (const std::string& line : c)
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    static std::string RunValueFile()
    {
        // This autostart desktop entry is what the tests treat as the Run value. XDG_CONFIG_HOME
        // must be set, since a std::string cannot be built from a null pointer.
        return std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/quarn.desktop";
    }
    static bool RunValueExists() { return std::filesystem::exists(RunValueFile()); }
    static std::string RunValueText()
    {
        // If the file is missing, the stream fails and the text is empty.
        std::ifstream in(RunValueFile());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The value of one key of settings.ini, as the program reads it.
    static String Stored(const char* section, const char* key)
    {
        TIniFile ini(ProgramDir + "settings.ini");
        // The default "<missing>" tells an absent key apart from one stored empty.
        return ini.ReadString(section, key, "<missing>");
    }
};

TEST_F(SettingsDialogTest, TheDialogIsBuiltAsItsFormDataSays)
{
    Start();
    // The dialog is built directly, with no owner and without showing it, so only the form data is
    // checked.
    std::unique_ptr<TfrmSettings> d(NewForm<TfrmSettings>(nullptr));
    EXPECT_EQ(d->Caption(), "Settings");
    EXPECT_EQ(d->ClientWidth(), 318);
    EXPECT_EQ(d->ClientHeight(), 309);
    EXPECT_EQ(d->Position, poDesktopCenter);
    EXPECT_EQ(d->SeSkinForm1->BorderIcons(), unsigned(biClose));
    EXPECT_TRUE(d->Frame().toolWindow);
    EXPECT_TRUE(d->Frame().closeButton);
    EXPECT_FALSE(d->Frame().minimizeButton);
    EXPECT_FALSE(d->Frame().trayButton);
    EXPECT_TRUE(d->Frame().shadow);
    EXPECT_EQ(d->SeSkinForm1->SkinObject(), "ToolWindow");
    EXPECT_EQ(d->SkinObject(), "ToolWindow");
    EXPECT_EQ(d->FrameWindow()->TitleBar()->findChild<QLabel*>()->text(), "Settings");

    // The frame, both buttons and the edit name the main window's skin engine; the rest none.
    EXPECT_EQ(d->SeSkinForm1->SkinEngine, frmTirl->sseMain);
    EXPECT_EQ(d->SeSkinButton1->SkinEngine, frmTirl->sseMain);
    EXPECT_EQ(d->SeSkinButton2->SkinEngine, frmTirl->sseMain);
    EXPECT_EQ(d->edtPlayerInterface->SkinEngine, frmTirl->sseMain);
    EXPECT_EQ(d->SeSkinPanel1->SkinEngine, nullptr);
    EXPECT_EQ(d->SeSkinGroupBox2->SkinEngine, nullptr);
    EXPECT_EQ(d->cbAutoRun->SkinEngine, nullptr);

    EXPECT_EQ(d->SeSkinPanel1->Align(), alClient);
    EXPECT_EQ(d->SeSkinPanel1->BoundsRect(), Bounds(0, 0, 318, 309));
    EXPECT_EQ(d->SeSkinPanel1->BevelWidth(), 1);
    EXPECT_EQ(d->SeSkinPanel1->BorderWidth(), 3);
    EXPECT_EQ(d->SeSkinPanel1->Caption(), "");

    struct Row
    {
        const char* name;
        TControl* control;
        TWinControl* parent;
        TRect bounds;
        std::string caption;
        int tabOrder;
        bool visible;
    } rows[] = {
        {"SeSkinGroupBox2", d->SeSkinGroupBox2, d->SeSkinPanel1, Bounds(4, 24, 310, 57), "Player Interface",
         3, true},
        {"edtPlayerInterface", d->edtPlayerInterface, d->SeSkinGroupBox2, Bounds(16, 24, 281, 23), "", 0,
         true},
        {"SeSkinGroupBox3", d->SeSkinGroupBox3, d->SeSkinPanel1, Bounds(4, 81, 310, 80), "Startup", 4, true},
        {"cbAutoRun", d->cbAutoRun, d->SeSkinGroupBox3, Bounds(24, 24, 177, 20), "Run on Windows startup", 0,
         true},
        {"cbMinimize", d->cbMinimize, d->SeSkinGroupBox3, Bounds(24, 48, 177, 20),
         "Minisize when application startup", 1, true},
        {"SeSkinGroupBox1", d->SeSkinGroupBox1, d->SeSkinPanel1, Bounds(4, 161, 310, 56), "Other", 2, false},
        {"cbSoundtomic", d->cbSoundtomic, d->SeSkinGroupBox1, Bounds(24, 24, 177, 20), "Sounds to microphone",
         0, true},
        {"SeSkinButton1", d->SeSkinButton1, d->SeSkinPanel1, Bounds(160, 280, 75, 25), "OK", 0, true},
        {"SeSkinButton2", d->SeSkinButton2, d->SeSkinPanel1, Bounds(240, 280, 75, 25), "Cancel", 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.control->Parent(), r.parent);
        EXPECT_EQ(r.control->BoundsRect(), r.bounds);
        EXPECT_EQ(r.control->Caption(), r.caption);
        EXPECT_EQ(r.control->TabOrder(), r.tabOrder);
        EXPECT_EQ(r.control->Visible(), r.visible);
    }
    for (TSeSkinGroupBox* g : {d->SeSkinGroupBox1, d->SeSkinGroupBox2, d->SeSkinGroupBox3})
        EXPECT_EQ(g->Align(), alTop) << g->Name;

    // The side button has no text and takes no focus, which keeps it out of the tab order tested
    // next.
    QToolButton* side = SideButton(d->edtPlayerInterface);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->text(), "");
    EXPECT_EQ(side->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(bool(d->edtPlayerInterface->OnButtonClick));

    // OK is the default button with mrOk and a click handler. Cancel gives mrCancel but has no
    // handler and is not the cancel button, and the close test expects Esc to close nothing.
    TSeSkinButton* ok = d->SeSkinButton1;
    TSeSkinButton* cancel = d->SeSkinButton2;
    EXPECT_EQ(ok->Kind(), bkOK);
    EXPECT_EQ(ok->Glyph().Checksum(), TSeSkinButton::StockGlyph(bkOK).Checksum());
    EXPECT_EQ(ok->ModalResult, mrOk);
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(d->DefaultButton, ok);
    EXPECT_TRUE(bool(ok->OnClick));
    EXPECT_EQ(cancel->Kind(), bkCancel);
    EXPECT_EQ(cancel->Glyph().Checksum(), TSeSkinButton::StockGlyph(bkCancel).Checksum());
    EXPECT_EQ(cancel->ModalResult, mrCancel);
    EXPECT_FALSE(cancel->Default());
    EXPECT_FALSE(cancel->Cancel);
    EXPECT_FALSE(bool(cancel->OnClick));

    EXPECT_EQ(d->od->Filter(), "TIRL Player Interface|*.tlx");
    EXPECT_EQ(d->od->DefaultExt(), "*.tlx");
    EXPECT_EQ(d->od->Title(), "");
    EXPECT_EQ(d->od->InitialDir(), "");
    EXPECT_EQ(d->od->FileName(), "");
}

TEST_F(SettingsDialogTest, TheFocusStartsOnOkAndTabRunsThroughTheControlsInOrder)
{
    Start();
    RunSettings([&](TfrmSettings* d) {
        // Processing events first lets the shown dialog settle its focus before the first check.
        QCoreApplication::processEvents();
        // The order runs OK, Cancel, the edit's inner widget, both start-up boxes and back to OK;
        // the hidden microphone box is never reached.
        const std::vector<std::pair<const char*, QWidget*>> expected = {
            {"OK", d->SeSkinButton1->Widget()},
            {"Cancel", d->SeSkinButton2->Widget()},
            {"edtPlayerInterface", d->edtPlayerInterface->Widget()->focusProxy()},
            {"cbAutoRun", d->cbAutoRun->Widget()},
            {"cbMinimize", d->cbMinimize->Widget()},
            {"OK again", d->SeSkinButton1->Widget()},
        };
        for (const auto& [name, widget] : expected) {
            EXPECT_EQ(QApplication::focusWidget(), widget) << "expected the focus on " << name;
            // Tab as the user presses it.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // The key goes to whatever holds the focus; if nothing does, none is sent, and the
            // next check fails on its name.
            if (QWidget* f = QApplication::focusWidget())
                QCoreApplication::sendEvent(f, &tab);
        }
        // Shown, the side button stands at the edit's right end.
        QToolButton* side = SideButton(d->edtPlayerInterface);
        EXPECT_EQ(side->width(), TSeSkinEditButton::kButtonWidth);
        EXPECT_EQ(side->x() + side->width(), d->edtPlayerInterface->Width());
        UserClick(d->SeSkinButton2);
    });
}

TEST_F(SettingsDialogTest, TheDialogShowsTheRecordAsItStands)
{
    struct Case
    {
        bool autorun, minimize, mic;
        std::string player;
        std::u16string shown;
    } cases[] = {
        {false, false, false, "plug-in\\default.tlx", u"plug-in\\default.tlx"},
        {true, false, true, "D:\\Other\\away.tlx", u"D:\\Other\\away.tlx"},
        {false, true, false, "", u""},
        {true, true, true, "D:\\Musik\\Spieler \xC3\xA4 1.tlx", u"D:\\Musik\\Spieler \u00E4 1.tlx"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        Settings.autorun = c.autorun;
        Settings.minimize = c.minimize;
        Settings.mic = c.mic;
        Settings.player = c.player;
        RunSettings([&](TfrmSettings* d) {
            EXPECT_EQ(d->cbAutoRun->Checked(), c.autorun);
            EXPECT_EQ(d->cbMinimize->Checked(), c.minimize);
            EXPECT_EQ(d->cbSoundtomic->Checked(), c.mic);
            EXPECT_EQ(d->edtPlayerInterface->Text(), c.shown);
            UserClick(d->SeSkinButton2);
        });
    }
    // Opening the dialog and cancelling it sends nothing to the movie.
    EXPECT_TRUE(calls.empty());
}

TEST_F(SettingsDialogTest, TheStartupBoxFollowsTheRecordNotTheDesktopEntry)
{
    // A desktop's startup tool may have switched the entry off, or an entry may be left
    // from elsewhere: the box shows what settings.ini holds.
    struct Case
    {
        const char* entry; // nullptr: none
        bool autorun;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nName=TIRL\nExec=x\nHidden=true\n", true},
        {"[Desktop Entry]\nType=Application\nName=TIRL\nExec=x\nX-GNOME-Autostart-enabled=false\n", true},
        {"[Desktop Entry]\nType=Application\nName=TIRL\nExec=x\n", false},
        {nullptr, true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry ? c.entry : "no entry");
        // remove_all drops the previous case's entry, so a missing entry really is missing.
        std::filesystem::remove_all(RunValueFile());
        if (c.entry) {
            std::filesystem::create_directories(std::filesystem::path(RunValueFile()).parent_path());
            std::ofstream(RunValueFile()) << c.entry;
        }
        Settings.autorun = c.autorun;
        RunSettings([&](TfrmSettings* d) {
            EXPECT_EQ(d->cbAutoRun->Checked(), c.autorun);
            UserClick(d->SeSkinButton2);
        });
    }
}

TEST_F(SettingsDialogTest, OkWithoutAPathChangeLoadsNothingAndSaves)
{
    struct Case
    {
        const char* name;
        const char* startup; // settings.ini's [startup] section
        bool runValueBefore;
        bool toggle; // the user flips both start-up boxes
        bool autorun, minimize;
    } cases[] = {
        {"autorun off deletes the Run value", "autorun=0\r\nminimize=0\r\n", true, false, false, false},
        {"autorun on writes the Run value", "autorun=1\r\nminimize=1\r\n", false, false, true, true},
        {"autorun kept on writes it again", "autorun=1\r\n", true, false, true, false},
        {"both boxes flipped on", "autorun=0\r\n", false, true, true, true},
        {"both boxes flipped off", "autorun=1\r\nminimize=1\r\n", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAppFile("settings.ini", std::string("[startup]\r\n") + c.startup);
        std::filesystem::remove(RunValueFile());
        if (c.runValueBefore) {
            std::filesystem::create_directories(std::filesystem::path(RunValueFile()).parent_path());
            std::ofstream(RunValueFile()) << "[Desktop Entry]\n";
        }
        Start();
        // Rows 2 and 5 are checked to show that an OK without reload keeps the loop flags.
        CheckRows({2, 5});
        TModalResult result = RunSettings([&](TfrmSettings* d) {
            if (c.toggle) {
                Toggle(d->cbAutoRun);
                Toggle(d->cbMinimize);
            }
            UserClick(d->SeSkinButton1);
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_TRUE(calls.empty()) << "no movie call: " << (calls.empty() ? "" : calls[0]);
        EXPECT_EQ(Shown(ModalKind::Form, "Loading"), 0);
        EXPECT_EQ(CheckedRows(), (std::vector<int>{2, 5}));
        EXPECT_EQ(Settings.autorun, c.autorun);
        EXPECT_EQ(Settings.minimize, c.minimize);
        EXPECT_EQ(Settings.player, "plug-in\\default.tlx");
        // The whole record is written, also the keys that the dialog does not show.
        EXPECT_EQ(Stored("startup", "autorun"), c.autorun ? "1" : "0");
        EXPECT_EQ(Stored("startup", "minimize"), c.minimize ? "1" : "0");
        EXPECT_EQ(Stored("plug_in", "player"), "plug-in\\default.tlx");
        EXPECT_EQ(Stored("playback", "volumn"), "100");
        EXPECT_EQ(Stored("window", "keypanel"), "1");
        // The entry exists exactly when autorun ends up on, and it names the program file.
        EXPECT_EQ(RunValueExists(), c.autorun);
        if (c.autorun) {
            EXPECT_NE(RunValueText().find("Tirl.exe"), std::string::npos) << RunValueText();
        }
        // Each case starts a new main window that reads its own settings.ini.
        DestroyMain();
    }
}

TEST_F(SettingsDialogTest, ANewPlayerPathReloadsTheMovieAndClearsTheLoopFlags)
{
    Dir().Write("App/plug-in/Default.tlx", "the same name in other letters");
    Dir().Write("App/plug-in/my player.tlx", "a name with a blank");
    // The cases show how a path is stored. The program directory is removed only where it matches
    // letter for letter, and every occurrence goes, so D:\App\plug-in\D:\App\other.tlx becomes
    // plug-in\other.tlx. A different case, as in d:\App, keeps the path whole and costs a first
    // try under the program directory.
    struct Case
    {
        const char* name;
        bool pick; // picked with the side button, else typed
        std::string text;
        std::string stored;
        std::vector<std::string> tries;
        bool plays;
    } cases[] = {
        {"a pick under the program directory",
         true,
         "D:\\App\\plug-in\\other.tlx",
         "plug-in\\other.tlx",
         {"D:\\App\\plug-in\\other.tlx"},
         true},
        {"a pick outside it",
         true,
         "D:\\Other\\away.tlx",
         "D:\\Other\\away.tlx",
         {"D:\\App\\D:\\Other\\away.tlx", "D:\\Other\\away.tlx"},
         true},
        {"the program directory in other letters",
         true,
         "d:\\App\\plug-in\\other.tlx",
         "d:\\App\\plug-in\\other.tlx",
         {"D:\\App\\d:\\App\\plug-in\\other.tlx", "d:\\App\\plug-in\\other.tlx"},
         true},
        {"the start-up path in other letters",
         false,
         "plug-in\\Default.tlx",
         "plug-in\\Default.tlx",
         {"D:\\App\\plug-in\\Default.tlx"},
         true},
        {"a typed path with a blank",
         false,
         "plug-in\\my player.tlx",
         "plug-in\\my player.tlx",
         {"D:\\App\\plug-in\\my player.tlx"},
         true},
        {"every occurrence of the program directory goes",
         false,
         "D:\\App\\plug-in\\D:\\App\\other.tlx",
         "plug-in\\other.tlx",
         {"D:\\App\\plug-in\\other.tlx"},
         true},
        {"a missing file",
         false,
         "plug-in\\missing.tlx",
         "plug-in\\missing.tlx",
         {"D:\\App\\plug-in\\missing.tlx", "plug-in\\missing.tlx"},
         false},
        {"an empty path", false, "", "", {"D:\\App\\", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing settings.ini starts every case from the default player.
        std::filesystem::remove(Dir().File("App/settings.ini"));
        Start();
        CheckRows({2, 5, 19});
        TModalResult result =
            c.pick ? PickAndConfirm(c.text, true, !c.plays) : TypeAndConfirm(c.text, true, !c.plays);
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(Settings.player, c.stored);
        // startplayer keeps the path that was loaded at start-up, whatever OK stores.
        EXPECT_EQ(Settings.startplayer, "plug-in\\default.tlx");
        // The trace is the load's tries followed by the loading dialog's calls, and no loop flags
        // are sent; the checked rows are cleared without any being sent.
        EXPECT_TRUE(SameCalls(Join(LoadCalls(c.tries, c.plays), LoadingCalls()), calls));
        EXPECT_FALSE(Sent(calls, "var\tloopFlag_"));
        EXPECT_EQ(Shown(ModalKind::Message), c.plays ? 0 : 1);
        EXPECT_EQ(Shown(ModalKind::Form, "Loading"), 1);
        EXPECT_EQ(CheckedRows(), std::vector<int>{});
        EXPECT_EQ(frmTirl->flashPlayer->Playing(), c.plays);
        EXPECT_EQ(Stored("plug_in", "player"), c.stored);
        DestroyMain();
    }
}

TEST_F(SettingsDialogTest, PickingTheStartUpFileUnderTheProgramDirectoryIsNoChange)
{
    Start();
    CheckRows({4});
    // The picked absolute path shortens to the stored relative one, so nothing changed: no load,
    // no loading dialog, and row 4 stays checked.
    EXPECT_EQ(PickAndConfirm("D:\\App\\plug-in\\default.tlx", false), mrOk);
    EXPECT_EQ(Settings.player, "plug-in\\default.tlx");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(CheckedRows(), std::vector<int>{4});
    EXPECT_EQ(Stored("plug_in", "player"), "plug-in\\default.tlx");
}

TEST_F(SettingsDialogTest, AStoredPathThatIsNoUtf8SurvivesAnUnchangedOk)
{
    const String stored = "D:\\Spiele\\sch\xF6n.tlx"; // a byte of another code page
    WriteAppFile("settings.ini", "[plug_in]\r\nplayer=" + stored + "\r\n");
    // The answer is pushed before Start, because the start-up already fails to load this path and
    // shows the message.
    PushPlugInMessage(); // no such movie: the start-up tried it all the same
    Start();
    ASSERT_EQ(Settings.player, stored);
    EXPECT_EQ(RunSettings([&](TfrmSettings* d) { UserClick(d->SeSkinButton1); }), mrOk);
    // An unchanged OK must keep the exact bytes, both in the record and in settings.ini.
    EXPECT_EQ(Settings.player, stored);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Stored("plug_in", "player"), stored);
}

TEST_F(SettingsDialogTest, TheSameNewPathConfirmedTwiceReloadsOnce)
{
    Start();
    const auto once = Join(LoadCalls({"D:\\App\\plug-in\\other.tlx"}, true), LoadingCalls());
    CheckRows({1});
    EXPECT_EQ(PickAndConfirm("D:\\App\\plug-in\\other.tlx", true), mrOk);
    CheckRows({6});
    // The edit now shows the stored relative path, the movie loaded now: nothing changed.
    EXPECT_EQ(RunSettings([&](TfrmSettings* d) {
                  EXPECT_EQ(d->edtPlayerInterface->Text(), u"plug-in\\other.tlx");
                  UserClick(d->SeSkinButton1);
              }),
              mrOk);
    EXPECT_TRUE(SameCalls(once, calls));
    EXPECT_EQ(Shown(ModalKind::Form, "Loading"), 1);
    // Row 1 went with the first reload; row 6, checked after it, survives the second OK because
    // nothing was reloaded.
    EXPECT_EQ(CheckedRows(), std::vector<int>{6});
    EXPECT_EQ(Stored("plug_in", "player"), "plug-in\\other.tlx");
}

TEST_F(SettingsDialogTest, TypingTheStartUpPathBackLoadsTheStartUpMovieAgain)
{
    Start();
    EXPECT_EQ(PickAndConfirm("D:\\Other\\away.tlx", true), mrOk);
    ASSERT_EQ(frmTirl->flashPlayer->Movie(), u"D:\\Other\\away.tlx");
    const size_t afterFirst = calls.size();
    CheckRows({8});
    EXPECT_EQ(RunSettings([&](TfrmSettings* d) {
                  // OK compares against the path now in use, not against startplayer, so typing
                  // the start-up path back counts as a change and reloads.
                  TypeInto(d->edtPlayerInterface, "plug-in\\default.tlx");
                  EXPECT_EQ(d->edtPlayerInterface->Text(), u"plug-in\\default.tlx");
                  PushLoading();
                  UserClick(d->SeSkinButton1);
              }),
              mrOk);
    EXPECT_TRUE(SameCalls(Join(LoadCalls({"D:\\App\\plug-in\\default.tlx"}, true), LoadingCalls()),
                          CallsFrom(afterFirst)));
    EXPECT_EQ(frmTirl->flashPlayer->Movie(), u"D:\\App\\plug-in\\default.tlx");
    EXPECT_TRUE(frmTirl->flashPlayer->Playing());
    EXPECT_EQ(CheckedRows(), std::vector<int>{});
    EXPECT_EQ(Settings.player, "plug-in\\default.tlx");
    EXPECT_EQ(Settings.startplayer, "plug-in\\default.tlx");
    EXPECT_EQ(Stored("plug_in", "player"), "plug-in\\default.tlx");
    // Two loading dialogs: one for each reload.
    EXPECT_EQ(Shown(ModalKind::Form, "Loading"), 2);

    // Then OK with nothing changed loads nothing.
    const size_t afterSecond = calls.size();
    CheckRows({3});
    EXPECT_EQ(RunSettings([&](TfrmSettings* d) { UserClick(d->SeSkinButton1); }), mrOk);
    EXPECT_TRUE(CallsFrom(afterSecond).empty());
    EXPECT_EQ(CheckedRows(), std::vector<int>{3});
    EXPECT_EQ(Shown(ModalKind::Form, "Loading"), 2);
}

TEST_F(SettingsDialogTest, CancelAndTheFrameCloseChangeNothing)
{
    struct Case
    {
        const char* how;
        std::function<void(TfrmSettings*)> end;
    } cases[] = {
        {"Cancel", [](TfrmSettings* d) { UserClick(d->SeSkinButton2); }},
        {"close button", [](TfrmSettings* d) { d->FrameWindow()->CloseButton()->click(); }},
        {"Esc, then Cancel",
         [](TfrmSettings* d) {
             PressKey(d, Qt::Key_Escape);
             EXPECT_EQ(d->ModalResult(), mrNone) << "Esc closes nothing";
             UserClick(d->SeSkinButton2);
         }},
    };
    // The comment line in the file lets the byte-for-byte comparison below prove that settings.ini
    // was not rewritten.
    const std::string ini =
        "[startup]\r\nautorun=0\r\n; kept as it is\r\n[plug_in]\r\nplayer=plug-in\\default.tlx\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        WriteAppFile("settings.ini", ini);
        Start();
        CheckRows({3});
        const TSettingRec before = Settings;
        TModalResult result = RunSettings([&](TfrmSettings* d) {
            Toggle(d->cbAutoRun);
            Toggle(d->cbMinimize);
            PushPick("D:\\Other\\away.tlx");
            SideButton(d->edtPlayerInterface)->click();
            c.end(d);
        });
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(Settings.autorun, before.autorun);
        EXPECT_EQ(Settings.minimize, before.minimize);
        EXPECT_EQ(Settings.mic, before.mic);
        EXPECT_EQ(Settings.player, before.player);
        EXPECT_EQ(AppFile("settings.ini"), ini);
        EXPECT_FALSE(RunValueExists());
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(CheckedRows(), std::vector<int>{3});
        DestroyMain();
    }
}

TEST_F(SettingsDialogTest, TheHiddenMicrophoneFlagComesBackUnchanged)
{
    for (bool mic : {false, true}) {
        SCOPED_TRACE(mic);
        WriteAppFile("settings.ini", std::string("[other]\r\nmic=") + (mic ? "1" : "0") + "\r\n");
        Start();
        EXPECT_EQ(RunSettings([&](TfrmSettings* d) {
                      // The group is hidden, so its check box is not visible within the frame
                      // either; OK still writes mic back as it was read.
                      EXPECT_FALSE(d->SeSkinGroupBox1->Widget()->isVisible());
                      EXPECT_FALSE(d->cbSoundtomic->Widget()->isVisibleTo(d->FrameWindow()));
                      UserClick(d->SeSkinButton1);
                  }),
                  mrOk);
        EXPECT_EQ(Settings.mic, mic);
        EXPECT_EQ(Stored("other", "mic"), mic ? "1" : "0");
        DestroyMain();
    }
}

TEST_F(SettingsDialogTest, AFailingSaveShowsTheErrorAndTheDialogStillClosesWithOk)
{
    // A directory standing at settings.ini's path makes the write fail.
    std::filesystem::create_directories(Dir().File("App/settings.ini"));
    Start();
    TModalResult result = RunSettings([&](TfrmSettings* d) {
        Toggle(d->cbAutoRun);
        ModalSeam::Push([](ModalRequest& r) {
            EXPECT_EQ(r.kind, ModalKind::ErrorBox);
            EXPECT_EQ(r.caption, "TIRL");
            EXPECT_EQ(r.text, "Unable to write to D:\\App\\settings.ini.");
            return 1;
        });
        UserClick(d->SeSkinButton1);
        // The error box appears while the dialog is still open, before OK closes it.
        EXPECT_EQ(Shown(ModalKind::ErrorBox), 1);
    });
    EXPECT_EQ(result, mrOk);
    // The record took the change; the save stopped before the Run value.
    EXPECT_TRUE(Settings.autorun);
    EXPECT_FALSE(RunValueExists());
    EXPECT_TRUE(std::filesystem::is_directory(Dir().File("App/settings.ini")));
}

TEST_F(SettingsDialogTest, TheFileDialogKeepsItsNameOnlyForOneShowing)
{
    Start();
    std::vector<std::string> offered;
    auto pick = [&](const std::string& path, int answer) {
        ModalSeam::Push([&offered, path, answer](ModalRequest& r) {
            EXPECT_EQ(r.kind, ModalKind::OpenFile);
            EXPECT_EQ(r.owner, "Settings");
            // offered records the name each showing of the file dialog starts with: empty first,
            // the previous pick on the second click in the same dialog, and empty again in a new
            // dialog.
            offered.push_back(r.fileName);
            r.fileName = path;
            return answer;
        });
    };
    RunSettings([&](TfrmSettings* d) {
        pick("D:\\Other\\away.tlx", 1);
        SideButton(d->edtPlayerInterface)->click();
        // Answering 0 cancels the file dialog.
        pick("D:\\App\\plug-in\\other.tlx", 0);
        SideButton(d->edtPlayerInterface)->click();
        // Cancelling the file dialog leaves the first pick in the edit.
        EXPECT_EQ(d->edtPlayerInterface->Text(), u"D:\\Other\\away.tlx");
        UserClick(d->SeSkinButton2);
    });
    RunSettings([&](TfrmSettings* d) {
        pick("", 0);
        SideButton(d->edtPlayerInterface)->click();
        EXPECT_EQ(d->edtPlayerInterface->Text(), u"plug-in\\default.tlx");
        UserClick(d->SeSkinButton2);
    });
    EXPECT_EQ(offered, (std::vector<std::string>{"", "D:\\Other\\away.tlx", ""}));
}

TEST_F(SettingsDialogTest, EnterInTheEditConfirmsThroughOk)
{
    Start();
    TModalResult result = RunSettings([&](TfrmSettings* d) {
        QCoreApplication::processEvents();
        d->edtPlayerInterface->SetFocus();
        // Enter in the edit acts through the default button, so the new path is stored shortened
        // and the loading dialog is shown.
        d->edtPlayerInterface->SetText(u"D:\\App\\plug-in\\other.tlx");
        PushLoading();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d->edtPlayerInterface->Widget()->focusProxy(), &enter);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Settings.player, "plug-in\\other.tlx");
    EXPECT_EQ(Stored("plug_in", "player"), "plug-in\\other.tlx");
}

TEST_F(SettingsDialogTest, TheOptionsMenuOpensTheDialog)
{
    Start();
    // This handler checks only that the form is the settings dialog and cancels it; how it was
    // opened is what this test is about.
    ModalSeam::Push([](ModalRequest& r) {
        auto* d = dynamic_cast<TfrmSettings*>(r.form);
        EXPECT_NE(d, nullptr);
        if (!d)
            return int(mrCancel);
        UserClick(d->SeSkinButton2);
        return int(d->ModalResult());
    });
    tirl::vcl::UserClick(frmTirl->ssbOptions);
    // Choosing the menu's item opens the dialog through its own command.
    EXPECT_TRUE(frmTirl->CustomItem5->UserChoose());
    EXPECT_EQ(Shown(ModalKind::Form, "Settings"), 1);
    EXPECT_EQ(frmSettings, nullptr);
    // Closing the dialog brings no loading dialog back.
    EXPECT_EQ(Shown(ModalKind::Form, "Loading"), 0);
}

// True when every pixel of `area` has the colour of its first pixel.
bool Uniform(const QImage& img, const QRect& area)
{
    // The first pixel is the reference; QRect's bottom and right are inclusive, so the loops cover
    // the whole area.
    const QRgb first = img.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) != first)
                return false;
    return true;
}

TEST_F(SettingsDialogTest, TheDialogLooksRight)
{
    Start();
    // With autorun on, one start-up box is checked and the other is not, so their indicators can
    // be compared.
    Settings.autorun = true;
    QImage shot;
    QRect client, hiddenGroup, ok, cancel, edit, startup, autoRunBox, minimizeBox;
    RunSettings([&](TfrmSettings* d) {
        QCoreApplication::processEvents();
        QWidget* frame = d->FrameWindow();
        shot = frame->grab().toImage();
        auto place = [&](TControl* c) {
            // This maps a control's top-left corner into frame coordinates and keeps its size, so
            // the rectangles index the grabbed image.
            return QRect(c->Widget()->mapTo(frame, QPoint(0, 0)), c->Widget()->size());
        };
        client = QRect(d->ClientWidget()->mapTo(frame, QPoint(0, 0)), d->ClientWidget()->size());
        ok = place(d->SeSkinButton1);
        cancel = place(d->SeSkinButton2);
        edit = place(d->edtPlayerInterface);
        startup = place(d->SeSkinGroupBox3);
        // The boxes' indicators: the first 15 pixels of each check box.
        autoRunBox = place(d->cbAutoRun).adjusted(0, 0, 15 - d->cbAutoRun->Width(), 0);
        minimizeBox = place(d->cbMinimize).adjusted(0, 0, 15 - d->cbMinimize->Width(), 0);
        // Where the hidden group would stand, between "Startup" and the buttons.
        hiddenGroup = QRect(client.left() + 8, client.top() + 165, 300, 100);
        UserClick(d->SeSkinButton2);
    });
    ASSERT_FALSE(shot.isNull());
    // Setting TIRL_SETTINGS_PNG saves the grab to that path for viewing.
    if (const char* path = std::getenv("TIRL_SETTINGS_PNG"))
        shot.save(path);
    EXPECT_EQ(client.size(), QSize(318, 309));
    EXPECT_EQ(ok, QRect(client.topLeft() + QPoint(160, 280), QSize(75, 25)));
    EXPECT_EQ(cancel, QRect(client.topLeft() + QPoint(240, 280), QSize(75, 25)));
    // The Startup group's top at 81 plus its height of 80 gives a bottom edge at 161.
    EXPECT_EQ(startup.bottom() + 1 - client.top(), 161);
    EXPECT_TRUE(Uniform(shot, hiddenGroup)) << "the hidden group draws nothing";
    EXPECT_FALSE(Uniform(shot, ok)) << "OK is drawn";
    EXPECT_FALSE(Uniform(shot, cancel)) << "Cancel is drawn";
    EXPECT_FALSE(Uniform(shot, edit)) << "the edit is drawn";
    EXPECT_FALSE(Uniform(shot, minimizeBox)) << "an unchecked box shows its indicator";
    EXPECT_NE(shot.copy(autoRunBox), shot.copy(minimizeBox)) << "a checked box looks different";
    // The tool window's slimmer title bar sits above the client area.
    EXPECT_EQ(client.top(), 4 + 22);
}

} // namespace
