// TIniFile: typed reads and writes, and how a save fails.
#include "childprocess.h"
#include "tempdir.h"
#include "vcl/inifiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tirl::test::MappedDrive;

namespace {

// This Windows path on the fixture's drive D resolves to App/settings.ini under the drive's host
// folder, where Store and Stored read and write.
const char* const kPath = "D:\\App\\settings.ini";

// Runs `action` in a child process as nobody, who then owns `folder`. The drive's folder
// is private to root; nobody must reach the folder inside it.
int AsOrdinaryUser(const std::string& folder, const std::function<int()>& action)
{
    // When running as root, open the parent folder for traversal so the child, running as nobody,
    // can reach the folder inside it.
    if (geteuid() == 0)
        ::chmod(fs::path(folder).parent_path().c_str(), 0755);
    return tirl::test::AsOrdinaryUser(folder, action);
}

class IniFileTest : public ::testing::Test
{
protected:
    // Each test starts with an empty App folder on drive D and no settings file.
    IniFileTest() { fs::create_directory(drive.Host("App")); }
    void Store(const std::string& bytes) { drive.Dir().Write("App/settings.ini", bytes); }
    std::string Stored() const { return drive.Dir().Read("App/settings.ini"); }
    bool Exists() const { return drive.Dir().Exists("App/settings.ini"); }
    ino_t Inode() const
    {
        struct stat st;
        // A missing file gives 0.
        return ::stat(drive.Host("App/settings.ini").c_str(), &st) == 0 ? st.st_ino : 0;
    }

    MappedDrive drive{'D'};
};

TEST_F(IniFileTest, ReadsIntegersAsTheClassLibraryDoes)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // The reader accepts decimal, 0x, 0X and $ hex, surrounding spaces and one pair of quotes. Hex
    // is read as 32 bits, so 0xFFFFFFFF gives -1. Decimal beyond int range, trailing text, bare
    // prefixes, inner spaces and fractions all give the default 42.
    const std::vector<Case> cases = {
        {"7", 7},
        {"-5", -5},
        {"+3", 3},
        {"  12", 12},
        {"12  ", 12},
        {"0x20", 32},
        {"0X1f", 31},
        {"$FF", 255},
        {"$ff", 255},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 42},
        {"99999999999", 42},
        {"0x100000000", 42},
        {"abc", 42},
        {"", 42},
        {"12abc", 42},
        {"1 2", 42},
        {"0x", 42},
        {"$", 42},
        {"-", 42},
        {"\"7\"", 7},
        {"'0x10'", 16},
        {"1.5", 42},
    };
    // Every case goes into one file under section s as k0, k1 and so on, so a single TIniFile
    // reads them all.
    std::string file = "[s]\r\n";
    for (size_t i = 0; i < cases.size(); ++i)
        file += "k" + std::to_string(i) + "=" + cases[i].text + "\r\n";
    Store(file);
    TIniFile ini(kPath);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ini.ReadInteger("s", "k" + std::to_string(i), 42), cases[i].expected)
            << "text \"" << cases[i].text << "\"";
    // A missing key or a missing section gives the default as well.
    EXPECT_EQ(ini.ReadInteger("s", "missing", 42), 42);
    EXPECT_EQ(ini.ReadInteger("missing", "k0", 42), 42);
}

TEST_F(IniFileTest, ReadsBooleansAsIntegers)
{
    struct Case
    {
        const char* text; // nullptr: key missing
        bool deflt;
        bool expected;
    };
    // The value is read as an integer: any nonzero value is true and 0 is false. Text that is not
    // an integer, including "true", gives the default.
    const std::vector<Case> cases = {
        {"1", false, true},     {"0", true, false},    {"2", false, true},      {"-1", false, true},
        {"0x0", true, false},   {"abc", true, true},   {"abc", false, false},   {"", true, true},
        {"true", false, false}, {nullptr, true, true}, {nullptr, false, false},
    };
    for (const auto& c : cases) {
        // A null text stores the section without the key.
        Store(c.text ? std::string("[s]\r\nb=") + c.text + "\r\n" : "[s]\r\n");
        TIniFile ini(kPath);
        EXPECT_EQ(ini.ReadBool("s", "b", c.deflt), c.expected)
            << "text " << (c.text ? c.text : "(missing)") << ", default " << c.deflt;
    }
}

TEST_F(IniFileTest, ReadsStrings)
{
    Store("[plug_in]\r\nplayer=\r\nquoted=\"a b\"\r\nsingle=' c '\r\nlong=" + std::string(3000, 'x') +
          "\r\n");
    TIniFile ini(kPath);
    // An empty value comes back empty and is not replaced by the default.
    EXPECT_EQ(ini.ReadString("plug_in", "player", "plug-in\\default.tlx"), "");
    // Section and key names match regardless of case. Enclosing quotes are stripped, but the
    // spaces inside them are kept.
    EXPECT_EQ(ini.ReadString("PLUG_IN", "Quoted", "d"), "a b");
    EXPECT_EQ(ini.ReadString("plug_in", "single", "d"), " c ");
    // A value of 3000 characters comes back cut to 2047.
    EXPECT_EQ(ini.ReadString("plug_in", "long", "d"), std::string(2047, 'x'));
    EXPECT_EQ(ini.ReadString("plug_in", "missing", "plug-in\\default.tlx"), "plug-in\\default.tlx");
}

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    TIniFile ini(kPath);
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("s", "k", 10), 10);
    EXPECT_TRUE(ini.ReadBool("s", "k", true));
    // Reading never creates the file.
    EXPECT_FALSE(Exists());
}

TEST_F(IniFileTest, WritesWaitForTheSaveAndEachSaveRewritesOnce)
{
    // Every rewrite makes a new file, so the inode counts them.
    const std::string old = "[playback]\r\nclickstyle=4\r\n";
    Store(old);
    const ino_t before = Inode();
    {
        TIniFile ini(kPath);
        ini.WriteInteger("playback", "clickstyle", 1);
        // The first write only checks that the file can be written. Nothing reaches the file until
        // UpdateFile.
        EXPECT_EQ(Stored(), old) << "the first write only checks";
        EXPECT_EQ(Inode(), before);
        ini.WriteBool("playback", "shiftclick", true);
        EXPECT_EQ(ini.ReadString("playback", "shiftclick", ""), "1"); // its own writes are seen
        EXPECT_EQ(Stored(), old);
        ini.UpdateFile();
        EXPECT_EQ(Stored(), "[playback]\r\nclickstyle=1\r\nshiftclick=1\r\n");
        const ino_t saved = Inode();
        // The save wrote a new file, so the inode changed.
        EXPECT_NE(saved, before);
        ini.UpdateFile(); // nothing new to save
        // No rewrite happened, so the inode is the same.
        EXPECT_EQ(Inode(), saved);
        ini.WriteBool("playback", "shiftclick", false);
        ini.WriteInteger("window", "x", -5);
        // Later writes are held in memory again. The destructor saves them, with the new window
        // section added at the end.
        EXPECT_EQ(Inode(), saved);
    }
    EXPECT_EQ(Stored(), "[playback]\r\nclickstyle=1\r\nshiftclick=0\r\n[window]\r\nx=-5\r\n");
}

TEST_F(IniFileTest, TheFirstWriteCreatesNoFile)
{
    TIniFile ini(kPath);
    ini.WriteInteger("playback", "clickstyle", 1);
    // Even when there is no file, the first write creates nothing. UpdateFile creates the file.
    EXPECT_FALSE(Exists());
    ini.UpdateFile();
    EXPECT_EQ(Stored(), "[playback]\r\nclickstyle=1\r\n");
}

TEST_F(IniFileTest, AfterAFailedUpdateFileTheDestructorWritesNothing)
{
    {
        TIniFile ini(kPath);
        ini.WriteInteger("s", "a", 1);
        fs::remove_all(drive.Host("App"));
        EXPECT_THROW(ini.UpdateFile(), EIniFileException);
        fs::create_directory(drive.Host("App")); // a second try would now succeed
    }
    // The failed save dropped the pending writes, so the destructor writes nothing even though the
    // folder exists again.
    EXPECT_FALSE(Exists());
}

TEST_F(IniFileTest, FirstSaveOfTheSettingsOrdersTheSections)
{
    {
        TIniFile ini(kPath);
        ini.WriteInteger("playback", "clickstyle", 1);
        ini.WriteBool("playback", "shiftclick", true);
        ini.WriteBool("startup", "autorun", false);
        ini.WriteBool("startup", "minimize", false);
        ini.WriteBool("other", "mic", false);
        ini.WriteInteger("window", "x", 97);
        ini.WriteInteger("window", "y", 99);
        ini.WriteInteger("window", "w", 856);
        ini.WriteInteger("window", "h", 600);
        ini.WriteBool("window", "keypanel", true);
        ini.WriteInteger("playback", "volumn", 100);
        ini.WriteBool("playback", "soundswitch", false);
        ini.WriteString("plug_in", "player", "plug-in\\default.tlx");
    }
    // Sections appear in the order they were first written, and keys within a section in the order
    // of their first write. So volumn and soundswitch, written last, still join the playback
    // section.
    EXPECT_EQ(Stored(), "[playback]\r\nclickstyle=1\r\nshiftclick=1\r\nvolumn=100\r\nsoundswitch=0\r\n"
                        "[startup]\r\nautorun=0\r\nminimize=0\r\n"
                        "[other]\r\nmic=0\r\n"
                        "[window]\r\nx=97\r\ny=99\r\nw=856\r\nh=600\r\nkeypanel=1\r\n"
                        "[plug_in]\r\nplayer=plug-in\\default.tlx\r\n");
}

TEST_F(IniFileTest, KeepsForeignLinesAndReplacesInPlace)
{
    Store("; written by hand\n[window]\nX = 5\nmine=yes\n\n[extra]\nkeep\n");
    {
        TIniFile ini(kPath);
        ini.WriteInteger("window", "x", 7);
        ini.WriteInteger("window", "y", 8);
        ini.WriteString("plug_in", "player", "p");
    }
    // The key is matched case-insensitively and keeps its stored spelling X, and the spaces around
    // = are dropped. The new key y follows the section's last entry, before the blank line. The
    // comment and the unknown line keep both survive, the new section goes at the end, and every
    // line ends in CRLF.
    EXPECT_EQ(Stored(), "; written by hand\r\n[window]\r\nX=7\r\nmine=yes\r\ny=8\r\n\r\n[extra]\r\nkeep\r\n"
                        "[plug_in]\r\nplayer=p\r\n");
}

TEST_F(IniFileTest, AReadOnlyFolderTakesNoNewFileButItsWritableFileIsSaved)
{
    // A shared install: the file is written in place, as Windows does.
    struct Case
    {
        const char* name;
        bool fileExists;
        bool saved;
    };
    // Without a file, the read-only folder takes no new one. An existing writable file is
    // rewritten in place, so no new entry is made in the folder.
    const Case cases[] = {{"no file yet", false, false}, {"writable file", true, true}};
    const std::string old = "[window]\nx=1\n; mine\n";
    const std::string folder = drive.Host("App");
    for (const auto& c : cases) {
        fs::remove(drive.Host("App/settings.ini"));
        if (c.fileExists)
            Store(old);
        // The child returns 0 when the save succeeded, 1 on the expected exception, and 2 on an
        // exception with the wrong message.
        int rc = AsOrdinaryUser(folder, [&] {
            ::chmod(folder.c_str(), 0555);
            TIniFile ini(kPath);
            try {
                ini.WriteInteger("window", "x", 2);
                ini.UpdateFile();
            } catch (const EIniFileException& e) {
                return e.Message() == std::string("Unable to write to ") + kPath ? 1 : 2;
            }
            return 0;
        });
        ::chmod(folder.c_str(), 0755);
        ASSERT_NE(rc, 2) << c.name << ": wrong message";
        EXPECT_EQ(rc == 0, c.saved) << c.name << ": " << rc;
        if (c.fileExists) {
            // A saved file has CRLF endings, and the comment line mine survives the save.
            EXPECT_EQ(Stored(), c.saved ? "[window]\r\nx=2\r\n; mine\r\n" : old) << c.name;
        }
        // Only the settings file, if any, may remain; no temporary file is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                  c.fileExists ? 1 : 0)
            << c.name << ": a stray file";
    }
}

TEST_F(IniFileTest, AFileThatCannotBeReadRaisesAtTheFirstWriteAndStays)
{
    const std::string old = "[window]\r\nx=1\r\n[mine]\r\nk=v\r\n";
    Store(old);
    ::chmod(drive.Host("App/settings.ini").c_str(), 0222);
    int rc = AsOrdinaryUser(drive.Host("App"), [&] {
        TIniFile ini(kPath);
        // An unreadable file reads as defaults without raising.
        if (ini.ReadInteger("window", "x", 7) != 7)
            return 2;
        try {
            // The first write fails because the existing file cannot be read, and the file keeps
            // its old bytes.
            ini.WriteInteger("window", "x", 2);
        } catch (const EIniFileException& e) {
            return e.Message() == std::string("Unable to write to ") + kPath ? 0 : 3;
        }
        return 1;
    });
    ::chmod(drive.Host("App/settings.ini").c_str(), 0644);
    EXPECT_EQ(rc, 0) << "1: no exception, 2: read, 3: wrong message";
    EXPECT_EQ(Stored(), old);
}

TEST_F(IniFileTest, ReadOnlyFileRaises)
{
    const std::string old = "[window]\nx=1\n";
    Store(old);
    ::chmod(drive.Host("App/settings.ini").c_str(), 0444);
    int rc = AsOrdinaryUser(drive.Host("App"), [&] {
        TIniFile ini(kPath);
        try {
            ini.WriteString("window", "x", "2");
        } catch (const EIniFileException&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Stored(), old);
}

TEST_F(IniFileTest, WritesWhereNoFileCanBeRaiseWithTheWindowsPath)
{
    // The paths are a missing folder, a drive letter with no mapping, and an empty path.
    const std::vector<std::string> paths = {"D:\\None\\settings.ini", "Q:\\App\\settings.ini", ""};
    for (const auto& path : paths) {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("window", "x", 3), 3) << path;
        try {
            ini.WriteInteger("window", "x", 1);
            ADD_FAILURE() << path << ": no exception";
        } catch (const EIniFileException& e) {
            // The message carries the path as it was given, even when that path is empty.
            EXPECT_EQ(e.Message(), "Unable to write to " + path);
        }
        // A rejected write leaves nothing pending, so UpdateFile has nothing to save and does not
        // raise.
        EXPECT_NO_THROW(ini.UpdateFile()) << path << ": nothing was written";
    }
    EXPECT_FALSE(drive.Dir().Exists("None"));
}

TEST_F(IniFileTest, AFailedFirstWriteIsForgotten)
{
    const char* path = "D:\\Later\\a.ini";
    TIniFile ini(path);
    // The folder does not exist yet, so this first write fails.
    EXPECT_THROW(ini.WriteString("s", "lost", "1"), EIniFileException);
    // The failed value is not kept, not even in memory.
    EXPECT_EQ(ini.ReadString("s", "lost", "d"), "d");
    fs::create_directory(drive.Host("Later"));
    ini.WriteString("s", "kept", "2");
    ini.UpdateFile();
    // Only the later write reaches the file.
    EXPECT_EQ(drive.Dir().Read("Later/a.ini"), "[s]\r\nkept=2\r\n");
}

TEST_F(IniFileTest, LaterSaveFailureRaisesFromUpdateFileAndNotFromTheDestructor)
{
    // The block also covers the destructor, which must not throw after the failed save.
    EXPECT_NO_THROW({
        TIniFile ini(kPath);
        ini.WriteInteger("s", "a", 1);
        fs::remove_all(drive.Host("App"));
        ini.WriteInteger("s", "b", 2); // collected in memory
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), std::string("Unable to write to ") + kPath);
        }
    });
    // The failed save left no file behind, and the destructor wrote none.
    EXPECT_FALSE(Exists());
}

TEST_F(IniFileTest, UpdateFileWithoutWritesTouchesNothing)
{
    Store("[s]\nk=1\n");
    TIniFile ini(kPath);
    ini.UpdateFile();
    // With nothing written, the LF endings stay untouched because no rewrite happened.
    EXPECT_EQ(Stored(), "[s]\nk=1\n");
}

} // namespace
