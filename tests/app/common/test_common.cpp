#include "scopedenv.h"
#include "tempdir.h"
#include "uCommon.h"
#include "win/registry.h"
#include "win/winpath.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tirl::test::MappedDrive;
using tirl::test::ScopedEnv;
using tirl::test::TempDir;

namespace {

// Every field goes into one string, so one EXPECT_EQ compares whole records and a failure prints
// all values; the brackets make an empty or blank player visible.
std::string Describe(const TSettingRec& s)
{
    std::ostringstream o;
    o << "clickstyle=" << s.clickstyle << " shiftclick=" << s.shiftclick << " autorun=" << s.autorun
      << " minimize=" << s.minimize << " mic=" << s.mic << " x=" << s.x << " y=" << s.y << " w=" << s.w
      << " h=" << s.h << " volumn=" << s.volumn << " soundswitch=" << s.soundswitch << " player=[" << s.player
      << "] startplayer=[" << s.startplayer << "] keypanel=" << s.keypanel;
    return o.str();
}

// Only the fields set here differ from a value-initialized TSettingRec, which the first test pins
// as all zero, false and empty; these match kDefaultsFile.
TSettingRec Defaults()
{
    TSettingRec s;
    s.clickstyle = 1;
    s.shiftclick = true;
    s.volumn = 10;
    s.soundswitch = true;
    s.player = s.startplayer = "plug-in\\default.tlx";
    s.keypanel = true;
    return s;
}

// Reads a single-argument Exec value back by the Desktop Entry rules: string escapes,
// then the double quotes with their backslash escapes, then "%%".
std::optional<std::string> ExecArgument(const std::string& value)
{
    // Example: the host path a\b is quoted as "a\\b" and string-escaped to "a\\\\b"; this first
    // pass gives back "a\\b", and the second gives a\b.
    std::string s;
    for (size_t i = 0; i < value.size(); ++i) {
        // A trailing lone backslash has nothing to escape and is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            char c = value[++i];
            s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            s += value[i];
        }
    }
    // A value that is not one quoted word, such as the /bin/sh form used for a path with "%",
    // gives nothing, so the comparison fails.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return std::nullopt;
    std::string arg;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        // An unescaped quote inside would end the word early, so the value would hold more than
        // one argument.
        if (s[i] == '"')
            return std::nullopt;
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '%')
            ++i; // "%%"
        arg += s[i];
    }
    return arg;
}

// A fresh program folder "D:\App\" and a private autostart folder for every test.
class Common : public ::testing::Test
{
public:
    // The program path sits on the mapped drive, so that saving writes settings.ini into the
    // temporary folder; ProgramDir comes out as "D:\App\".
    void SetUp() override
    {
        fs::create_directories(drive_.Host("App"));
        ProgramPath = "D:\\App\\Tirl.exe";
        ProgramDir = ExtractFilePath(ProgramPath);
        Settings = TSettingRec();
    }
    // The globals outlive the fixture, so they are reset here for the tests that follow.
    void TearDown() override
    {
        Settings = TSettingRec();
        ProgramPath.clear();
        ProgramDir.clear();
    }

    // Public, so that the cases of a table can reach them.

    std::string Ini() const { return drive_.Dir().Read("App/settings.ini"); }
    void SetIni(const std::string& bytes) const { drive_.Dir().Write("App/settings.ini", bytes); }
    std::string Entry() const { return config_.File("autostart/quarn.desktop"); }

    // Members are built in declaration order: env_ must stay after config_, because its
    // initializer reads config_.Path().
    MappedDrive drive_{'D'};
    TempDir config_;
    ScopedEnv env_{"XDG_CONFIG_HOME", config_.Path()};
};

// The full file that a first save writes: CRLF line ends, the sections in this order, and no
// startplayer key.
const char* const kDefaultsFile =
    "[playback]\r\nclickstyle=1\r\nshiftclick=1\r\nvolumn=10\r\nsoundswitch=1\r\n"
    "[startup]\r\nautorun=0\r\nminimize=0\r\n"
    "[other]\r\nmic=0\r\n"
    "[window]\r\nx=0\r\ny=0\r\nw=0\r\nh=0\r\nkeypanel=1\r\n"
    "[plug_in]\r\nplayer=plug-in\\default.tlx\r\n";

} // namespace

// First, while nothing has touched the globals yet.
TEST(CommonGlobals, EmptyBeforeLoadSettings)
{
    EXPECT_EQ(Describe(Settings), Describe(TSettingRec()));
    // Pins the all-zero record, which the comparisons against Defaults() build on.
    EXPECT_EQ(Describe(TSettingRec()), "clickstyle=0 shiftclick=0 autorun=0 minimize=0 mic=0 x=0 y=0 w=0 h=0 "
                                       "volumn=0 soundswitch=0 player=[] startplayer=[] keypanel=0");
    EXPECT_EQ(ProgramPath, "");
    EXPECT_EQ(ProgramDir, "");
}

TEST(CommonPaths, ExtractFilePath)
{
    struct Case
    {
        std::string path, folder;
    };
    // The folder is everything up to and including the last backslash or the drive colon; no such
    // character gives "".
    const Case cases[] = {
        {"D:\\App\\Tirl.exe", "D:\\App\\"},
        {"Z:\\home\\u\\tirl\\build\\app\\Tirl", "Z:\\home\\u\\tirl\\build\\app\\"},
        {"D:\\App\\", "D:\\App\\"},
        {"D:Tirl.exe", "D:"},
        {"D:\\Tirl.exe", "D:\\"},
        {"Z:\\a/b/c.exe", "Z:\\"}, // "/" is no separator here
        {"a/b/c.exe", ""},
        {"Tirl.exe", ""},
        {"\\\\srv\\share\\Tirl.exe", "\\\\srv\\share\\"},
        {"D:\\My App\\Tirl Sound.exe", "D:\\My App\\"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << "path: " << c.path;
}

TEST_F(Common, DefaultsWithoutAFile)
{
    LoadSettings();
    EXPECT_EQ(Describe(Settings), Describe(Defaults()));
    // Loading without a file fills in Defaults() by itself.
    EXPECT_FALSE(drive_.Dir().Exists("App/settings.ini")); // loading creates nothing
}

TEST_F(Common, ValuesAsRead)
{
    struct Case
    {
        const char* what;
        std::string ini;
        std::function<void(TSettingRec&)> expect; // applied to the defaults
    };
    // Reading rules shown case by case: a value that is not a number leaves the default (so "no"
    // keeps soundswitch true), any non-zero number is true, "0x", "0X" and "$" start hexadecimal,
    // names ignore case, a key counts only in its own section, and player sets startplayer too.
    const Case cases[] = {
        {"volumn not a number", "[playback]\r\nvolumn=abc\r\n", [](TSettingRec&) {}},
        {"autorun 7", "[startup]\r\nautorun=7\r\n", [](TSettingRec& s) { s.autorun = true; }},
        {"x 0x20", "[window]\r\nx=0x20\r\n", [](TSettingRec& s) { s.x = 32; }},
        {"x empty", "[window]\r\nx=\r\nw=5\r\n", [](TSettingRec& s) { s.w = 5; }},
        {"player empty", "[plug_in]\r\nplayer=\r\n", [](TSettingRec& s) { s.player = s.startplayer = ""; }},
        {"hexadecimal forms", "[window]\r\ny=$10\r\nw=0X1f\r\nh=-7\r\n",
         [](TSettingRec& s) {
             s.y = 16;
             s.w = 31;
             s.h = -7;
         }},
        {"names without case", "[PlayBack]\r\nVOLUMN=55\r\nClickStyle=3\r\n[WINDOW]\r\nKeyPanel=0\r\n",
         [](TSettingRec& s) {
             s.volumn = 55;
             s.clickstyle = 3;
             s.keypanel = false;
         }},
        {"booleans",
         "[playback]\r\nshiftclick=0\r\nsoundswitch=no\r\n[other]\r\nmic=-1\r\n[startup]\r\nminimize=1\r\n",
         [](TSettingRec& s) {
             s.shiftclick = false;
             s.mic = true;
             s.minimize = true;
         }},
        {"full player path", "[plug_in]\r\nplayer=D:\\Skins\\my player.tlx\r\n",
         [](TSettingRec& s) { s.player = s.startplayer = "D:\\Skins\\my player.tlx"; }},
        {"keys in the wrong section", "[window]\r\nvolumn=50\r\n[playback]\r\nx=9\r\n", [](TSettingRec&) {}},
    };
    for (const auto& c : cases) {
        SetIni(c.ini);
        // Each case starts from an empty record, so the defaults must come from LoadSettings
        // itself.
        Settings = TSettingRec();
        LoadSettings();
        TSettingRec want = Defaults();
        c.expect(want);
        EXPECT_EQ(Describe(Settings), Describe(want)) << c.what;
        EXPECT_EQ(Ini(), c.ini) << c.what << ": loading changed the file";
    }
}

TEST_F(Common, AutorunSevenIsWrittenBackAsOne)
{
    SetIni("[startup]\r\nautorun=7\r\n");
    LoadSettings();
    SaveSettings();
    // A boolean read from any non-zero number is written back as 1, right after its section
    // header.
    EXPECT_NE(Ini().find("[startup]\r\nautorun=1\r\nminimize=0\r\n"), std::string::npos) << Ini();
}

TEST_F(Common, FirstSaveWritesTheWholeFile)
{
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(Ini(), kDefaultsFile);
}

TEST_F(Common, SaveWritesEveryFieldUnderItsKey)
{
    Settings.clickstyle = 3;
    Settings.shiftclick = false;
    Settings.autorun = false;
    Settings.minimize = true;
    Settings.mic = true;
    Settings.x = -11;
    Settings.y = 22;
    Settings.w = 333;
    Settings.h = 444;
    Settings.volumn = 55;
    Settings.soundswitch = false;
    Settings.player = "sounds\\p 1.tlx";
    Settings.startplayer = "not written";
    Settings.keypanel = false;
    SaveSettings();
    EXPECT_EQ(Ini(), "[playback]\r\nclickstyle=3\r\nshiftclick=0\r\nvolumn=55\r\nsoundswitch=0\r\n"
                     "[startup]\r\nautorun=0\r\nminimize=1\r\n"
                     "[other]\r\nmic=1\r\n"
                     "[window]\r\nx=-11\r\ny=22\r\nw=333\r\nh=444\r\nkeypanel=0\r\n"
                     "[plug_in]\r\nplayer=sounds\\p 1.tlx\r\n");
    TSettingRec saved = Settings;
    saved.startplayer = saved.player;
    Settings = TSettingRec();
    LoadSettings();
    EXPECT_EQ(Describe(Settings), Describe(saved));
}

TEST_F(Common, ForeignLinesAndSectionsAreKept)
{
    SetIni("; my notes\r\n"
           "[playback]\r\n"
           "clickstyle=9\r\n"
           "extra=keep me\r\n"
           "[Custom]\r\n"
           "a=b\r\n"
           "just a line\r\n"
           "[window]\r\n"
           "x=7\r\n");
    LoadSettings();
    EXPECT_EQ(Settings.clickstyle, 9);
    EXPECT_EQ(Settings.x, 7);
    SaveSettings();
    // Keys the file lacks go after the last line of their own section, missing sections are
    // appended in the usual order, and comments, unknown keys and unknown sections stay where they
    // were.
    EXPECT_EQ(Ini(),
              "; my notes\r\n"
              "[playback]\r\nclickstyle=9\r\nextra=keep me\r\nshiftclick=1\r\nvolumn=10\r\nsoundswitch=1\r\n"
              "[Custom]\r\na=b\r\njust a line\r\n"
              "[window]\r\nx=7\r\ny=0\r\nw=0\r\nh=0\r\nkeypanel=1\r\n"
              "[startup]\r\nautorun=0\r\nminimize=0\r\n"
              "[other]\r\nmic=0\r\n"
              "[plug_in]\r\nplayer=plug-in\\default.tlx\r\n");
}

TEST_F(Common, RunValueIsTheProgramPathWithoutQuotes)
{
    fs::create_directories(drive_.Host("My App"));
    ProgramPath = "D:\\My App\\Tirl Sound.exe";
    ProgramDir = ExtractFilePath(ProgramPath);
    LoadSettings();
    Settings.autorun = true;
    SaveSettings();
    ASSERT_TRUE(fs::exists(Entry()));
    std::string entry = config_.Read("autostart/quarn.desktop");
    size_t at = entry.find("\nExec=");
    ASSERT_NE(at, std::string::npos) << entry;
    // The six characters skipped are "\nExec="; the value runs to the end of that line.
    std::string exec = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
    // The Run value is the unquoted program path, so its host form with spaces must come back as
    // one argument.
    EXPECT_EQ(ExecArgument(exec), drive_.Host("My App/Tirl Sound.exe")) << exec;
    // The ini file follows ProgramDir into the new folder.
    EXPECT_NE(drive_.Dir().Read("My App/settings.ini").find("autorun=1\r\n"), std::string::npos);
}

TEST_F(Common, RunValueFollowsAutorunAtEverySave)
{
    // A bystander entry checks that deleting the Run value touches quarn.desktop only.
    config_.Write("autostart/other.desktop", "[Desktop Entry]\n");
    Settings.autorun = true;
    SaveSettings();
    ASSERT_TRUE(fs::exists(Entry()));
    fs::remove(Entry());
    SaveSettings(); // written again although autorun did not change
    EXPECT_TRUE(fs::exists(Entry()));
    Settings.autorun = false;
    SaveSettings();
    // With autorun false, saving deletes the entry.
    EXPECT_FALSE(fs::exists(Entry()));
    EXPECT_EQ(config_.Read("autostart/other.desktop"), "[Desktop Entry]\n");
}

TEST_F(Common, AutorunFalseWithoutRunValueChangesNothing)
{
    SaveSettings();
    // Deleting a value that does not exist creates nothing in the config folder.
    EXPECT_FALSE(fs::exists(config_.File("autostart"))); // not even the folder
    config_.Write("autostart/other.desktop", "[Desktop Entry]\n");
    SaveSettings();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(config_.File("autostart")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"other.desktop"});
}

TEST_F(Common, RunValueThatCannotBeWrittenIsSwallowed)
{
    struct Case
    {
        const char* what;
        bool needsPermissions; // root passes any permission check
        std::function<void(const TempDir&)> make;
    };
    // Each setup makes the Run value fail: a file where the folder should be, a folder where the
    // entry should be (read as unreadable, so never overwritten), and a folder that cannot be
    // written.
    const Case cases[] = {
        {"autostart is a file", false, [](const TempDir& c) { c.Write("autostart", "not a folder"); }},
        {"entry is a folder", false,
         [](const TempDir& c) { fs::create_directories(c.File("autostart/quarn.desktop")); }},
        {"read-only autostart", true,
         [](const TempDir& c) {
             fs::create_directories(c.File("autostart"));
             ::chmod(c.File("autostart").c_str(), 0500);
         }},
    };
    for (const auto& c : cases) {
        // Root would pass the permission check, so that case proves nothing under root.
        if (c.needsPermissions && ::geteuid() == 0)
            continue;
        // A fresh config folder per case, since every case leaves a broken layout behind; this
        // ScopedEnv takes the place of the fixture's.
        TempDir config;
        ScopedEnv env("XDG_CONFIG_HOME", config.Path());
        c.make(config);
        Settings = Defaults();
        Settings.autorun = true;
        EXPECT_NO_THROW(SaveSettings()) << c.what;
        // The failure of the Run value does not turn autorun off in memory or in the saved file.
        EXPECT_TRUE(Settings.autorun) << c.what;
        EXPECT_NE(Ini().find("[startup]\r\nautorun=1\r\n"), std::string::npos) << c.what;
        std::error_code ec;
        EXPECT_FALSE(fs::is_regular_file(config.File("autostart/quarn.desktop"), ec)) << c.what;
    }
}

TEST_F(Common, ProgramPathThatNamesNoHostFileIsSwallowed)
{
    // Q: is not mapped, so the path names no host file and the Run value is refused before any
    // file is touched.
    ProgramPath = "Q:\\Unmapped\\Tirl.exe"; // the Run value's data, not the folder we save to
    Settings = Defaults();
    Settings.autorun = true;
    EXPECT_NO_THROW(SaveSettings());
    EXPECT_FALSE(fs::exists(Entry()));
}

TEST_F(Common, UnwritableSettingsFileRaisesAndKeepsTheOldFile)
{
    const std::string old = "[playback]\r\nclickstyle=4\r\n[mine]\r\nk=v\r\n";
    struct Case
    {
        const char* what;
        bool needsPermissions;
        std::function<void(Common&)> make;
        std::function<void(Common&)> undo;
    };
    // Each setup makes writing settings.ini fail in a different way: no file can be made over a
    // folder, a file size limit of 8 bytes stops the write, and permissions forbid both a new file
    // and an update in place.
    const Case cases[] = {
        {"settings.ini is a folder", false,
         [](Common& t) { fs::create_directories(t.drive_.Host("App/settings.ini")); },
         [](Common& t) { fs::remove(t.drive_.Host("App/settings.ini")); }},
        {"file size limit", false,
         [&](Common& t) {
             t.SetIni(old);
             // Ignoring SIGXFSZ makes the oversized write fail with an error instead of ending the
             // test process.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{8, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         [](Common&) {
             rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
        // A writable file in a read-only folder would be written in place.
        {"read-only program folder and file", true,
         [&](Common& t) {
             t.SetIni(old);
             ::chmod(t.drive_.Host("App/settings.ini").c_str(), 0444);
             ::chmod(t.drive_.Host("App").c_str(), 0555);
         },
         [](Common& t) {
             ::chmod(t.drive_.Host("App").c_str(), 0755);
             ::chmod(t.drive_.Host("App/settings.ini").c_str(), 0644);
         }},
    };
    for (const auto& c : cases) {
        if (c.needsPermissions && ::geteuid() == 0)
            continue;
        Settings = Defaults();
        Settings.autorun = true;
        c.make(*this);
        std::string message;
        try {
            SaveSettings();
        } catch (const EIniFileException& e) {
            message = e.Message();
        }
        // The limits and permissions are undone before checking, so the reads and the cleanup
        // below can work.
        c.undo(*this);
        EXPECT_EQ(message, "Unable to write to D:\\App\\settings.ini") << c.what;
        // When a settings file is there, it still holds its old bytes, so a failed save never
        // leaves a half-written file.
        if (fs::is_regular_file(drive_.Host("App/settings.ini"))) {
            EXPECT_EQ(Ini(), old) << c.what;
        }
        EXPECT_FALSE(fs::exists(Entry())) << c.what << ": the Run value was written after the failure";
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(drive_.Host("App")))
            if (e.path().filename() != "settings.ini")
                left.push_back(e.path().filename().string());
        // The failed save leaves no temporary file in the program folder.
        EXPECT_EQ(left, std::vector<std::string>{}) << c.what << ": a temporary file was left";
        // remove_all handles both the folder case and a plain file, so the next case starts with
        // no settings file.
        fs::remove_all(drive_.Host("App/settings.ini"));
    }
}

TEST_F(Common, StartplayerKeepsItsStartValueThroughSaves)
{
    SetIni("[plug_in]\r\nplayer=plug-in\\first.tlx\r\n");
    LoadSettings();
    ASSERT_EQ(Settings.startplayer, "plug-in\\first.tlx");
    // startplayer keeps the value that loading set; player is saved as it is, even when empty
    // ("player=").
    for (const char* player : {"plug-in\\second.tlx", "D:\\elsewhere\\third.tlx", ""}) {
        Settings.player = player;
        SaveSettings();
        EXPECT_EQ(Settings.startplayer, "plug-in\\first.tlx");
        EXPECT_EQ(Settings.player, player);
        EXPECT_NE(Ini().find(std::string("player=") + player + "\r\n"), std::string::npos);
    }
}
