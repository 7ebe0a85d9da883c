/*
 * Checks the conversion between Windows-form paths and host paths in both directions, plus
 * FileExists and ModuleFileName, which take or give names in Windows form. Z: names the host root
 * and stays mapped. MappedDrive maps a letter to a temporary folder for the object's lifetime, and
 * MapDrive and UnmapDrive do the same by hand. HostPath gives nullopt for names with no host
 * meaning. WindowsPath falls back to the Z: form for host paths outside every mapped folder.
 */
#include "tempdir.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/winpath.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using tirl::test::MappedDrive;
using tirl::test::TempDir;
using namespace tirl::win;

namespace {

// A Windows-form input and the host path it should map to; nullopt means HostPath must report no
// host path.
struct HostCase
{
    std::string windows;
    std::optional<std::string> host; // "<D>" stands for the folder that D: is mapped to
};

// Replaces only the first "<D>", which is enough because each case holds at most one; e.g.
// "<D>/App/" with the folder "/t/d" gives "/t/d/App/".
std::string Expand(const std::string& s, const std::string& d)
{
    std::string out = s;
    if (auto at = out.find("<D>"); at != std::string::npos)
        out.replace(at, 3, d);
    return out;
}

// Turns every '/' into '\', giving the Z: form of a host path that lies outside every mapped
// folder.
std::string Backslashed(std::string s)
{
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

} // namespace

TEST(WinPath, WindowsToHost)
{
    MappedDrive d('D');
    // Drive letters match in either case, and both separators are accepted. A leading backslash
    // without a letter means the host root, and relative names stay relative. Unmapped letters,
    // two leading separators, a bare or drive-relative "D:" and a digit in place of a letter give
    // nullopt. The 15-character string is built with its length so that the embedded NUL and the
    // 'x' after it stay in.
    const HostCase cases[] = {
        {"Z:\\home\\u\\a.wav", "/home/u/a.wav"},
        {"z:/x", "/x"},
        {"Z:\\", "/"},
        {"Z:\\home/u\\mixed", "/home/u/mixed"},
        {"\\etc\\hosts", "/etc/hosts"},
        {"D:\\App\\sounds\\a.wav", "<D>/App/sounds/a.wav"},
        {"d:\\App\\", "<D>/App/"},
        {"D:\\", "<D>/"},
        {"Q:\\a.wav", std::nullopt},
        {"\\\\server\\share\\a.wav", std::nullopt},
        {"//server/share/a.wav", std::nullopt},
        {"", std::nullopt},
        {"D:", std::nullopt},
        {"D:App\\a.wav", std::nullopt},
        {"1:\\a", std::nullopt},
        {std::string("Z:\\etc\\hosts\0x", 15), std::nullopt},
        {"plug-in\\default.tlx", "plug-in/default.tlx"},
        {"a b\\c d.wav", "a b/c d.wav"},
    };
    for (const auto& c : cases) {
        std::optional<std::string> want;
        // want stays empty for the nullopt cases, so those check that no host path comes back.
        if (c.host)
            want = Expand(*c.host, d.Dir().Path());
        EXPECT_EQ(HostPath(c.windows), want) << "windows path: " << c.windows;
    }
}

TEST(WinPath, HostToWindows)
{
    MappedDrive d('D');
    MappedDrive e('E');
    // F: lies inside D:'s folder: the longer folder wins for what is in it.
    std::string inner = d.Host("inner");
    std::filesystem::create_directories(inner);
    // Mapped by hand, so it is unmapped by hand at the end of the test.
    MapDrive('F', inner);
    // A name that merely starts with a mapped folder's name is not inside it.
    std::string sibling = d.Dir().Path() + "x/y";
    struct Case
    {
        std::string host, windows;
    };
    const Case cases[] = {
        {"/home/u/a.wav", "Z:\\home\\u\\a.wav"},
        {"/", "Z:\\"},
        {d.Host("App/a.wav"), "D:\\App\\a.wav"},
        {d.Dir().Path(), "D:\\"},
        {e.Host("x"), "E:\\x"},
        {inner + "/k.ini", "F:\\k.ini"},
        {sibling, "Z:" + Backslashed(sibling)},
        {"plug-in/default.tlx", "plug-in\\default.tlx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsPath(c.host), c.windows) << "host path: " << c.host;
    // Runs even when an EXPECT above failed, since EXPECT does not end the test; without it F:
    // would stay mapped for later tests.
    UnmapDrive('F');
}

TEST(WinPath, RoundTripThroughMappedDrive)
{
    MappedDrive d('d');
    std::string host = d.Host("App/settings.ini");
    // The letter is given in lowercase here; the round trip must give back the same host string.
    EXPECT_EQ(HostPath(WindowsPath(host)), host);
}

TEST(WinPath, BackslashesInHostNamesAreNoSeparators)
{
    MappedDrive d('D');
    const std::string pua = "\xEF\x81\x9C"; // U+F05C
    struct Case
    {
        std::string host, windows;
    };
    // A backslash in a host name becomes the private-use character in Windows form, so it is not
    // read as a separator. HostPath turns it back. In the second case, the two backslashes become
    // two such characters, the '/' becomes '\', and the final backslash becomes one more.
    const Case cases[] = {
        {"/opt/a\\b/Tirl", "Z:\\opt\\a" + pua + "b\\Tirl"},
        {"/x\\\\/\\", "Z:\\x" + pua + pua + "\\" + pua},
        {d.Host("App\\1/a.wav"), "D:\\App" + pua + "1\\a.wav"},
        {"rel\\a/b", "rel" + pua + "a\\b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsPath(c.host), c.windows) << "host path: " << c.host;
        EXPECT_EQ(HostPath(c.windows), c.host) << "host path: " << c.host;
    }
}

TEST(WinPath, AProgramFolderNamedWithABackslashKeepsItsFilesInside)
{
    TempDir dir;
    const std::string folder = dir.File("a\\b");
    std::filesystem::create_directories(folder);
    // A decoy: had the backslash been taken as a separator, files would land here, and the
    // emptiness check below would fail.
    std::filesystem::create_directories(dir.File("a/b")); // what a "\" read as a separator would name
    dir.Write("a\\b/log-ok.swf", "movie");
    const std::string program = WindowsPath(folder + "/Tirl");
    // Keeps the Windows-form folder up to and including its last '\', where the program looks for
    // its own files.
    const std::string programDir = program.substr(0, program.find_last_of('\\') + 1);
    EXPECT_TRUE(FileExists(programDir + "log-ok.swf"));
    // The write must succeed and create settings.ini in the folder whose name holds the backslash,
    // with CRLF line ends.
    ASSERT_EQ(WritePrivateProfileStringA("window", "x", "1", (programDir + "settings.ini").c_str()), 1);
    EXPECT_EQ(dir.Read("a\\b/settings.ini"), "[window]\r\nx=1\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("a/b")));
    EXPECT_EQ(HostPath(program), folder + "/Tirl");
}

TEST(WinPath, UnmappedDriveNamesNothingAgain)
{
    {
        MappedDrive d('G');
        ASSERT_TRUE(HostPath("G:\\a"));
    }
    // d's scope has ended, so G: must name nothing again.
    EXPECT_EQ(HostPath("G:\\a"), std::nullopt);
    EXPECT_EQ(HostPath("Z:\\a"), "/a"); // Z: cannot be unmapped away
}

TEST(Files, FileExistsOnlyForRegularFiles)
{
    MappedDrive d('D');
    d.Dir().Write("App/a.wav", "RIFF");
    std::filesystem::create_directories(d.Host("App/folder"));
    ASSERT_EQ(::mkfifo(d.Host("App/pipe").c_str(), 0600), 0);
    ::symlink(d.Host("App/a.wav").c_str(), d.Host("App/link.wav").c_str());
    struct Case
    {
        std::string path;
        bool exists;
    };
    // Only regular files count, also through a symlink to one. Folders, a FIFO, a missing name,
    // names with no host path and the character device /dev/null give false.
    const Case cases[] = {
        {"D:\\App\\a.wav", true},
        {"d:/App/a.wav", true},
        {"D:\\App\\link.wav", true},
        {"D:\\App\\folder", false},
        {"D:\\App\\folder\\", false},
        {"D:\\App\\pipe", false},
        {"D:\\App\\missing.wav", false},
        {"", false},
        {"Q:\\App\\a.wav", false},
        {"\\\\server\\App\\a.wav", false},
        {"D:", false},
        {"Z:\\dev\\null", false},
        {WindowsPath(d.Host("App/a.wav")), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.exists) << "path: " << c.path;
}

TEST(Files, ModuleFileNameIsTheProgramInWindowsForm)
{
    std::string name = ModuleFileName();
    ASSERT_GE(name.size(), 3u);
    EXPECT_EQ(name.substr(0, 3), "Z:\\");
    // /proc/self/exe links to the running test binary; its file name must end the module name
    // after a backslash.
    std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // Guards the substr below against a name shorter than the expected ending.
    ASSERT_GE(name.size(), program.size() + 1);
    EXPECT_EQ(name.substr(name.size() - program.size() - 1), "\\" + program);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_TRUE(FileExists(name));
}

TEST(Files, ModuleFileNameOverride)
{
    std::string real = ModuleFileName();
    SetModuleFileNameOverride("D:\\App\\Tirl.exe");
    EXPECT_EQ(ModuleFileName(), "D:\\App\\Tirl.exe");
    // An empty override restores the real name.
    SetModuleFileNameOverride("");
    EXPECT_EQ(ModuleFileName(), real);
}
