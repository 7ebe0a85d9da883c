/*
 * Tests a registry emulation in which values written to the machine Run key become autostart
 * desktop entries under the XDG config folder, and deleting a value removes or hides them. Helpers
 * read a written entry back: Lines splits the file, ParseExec undoes the Exec escaping and
 * quoting, and StartedProgram picks the program out of the resulting arguments. The RunKey fixture
 * points XDG_CONFIG_HOME and XDG_CONFIG_DIRS at new temporary folders, so a test has no user or
 * system entries unless it writes them. Tests open the key with OpenRun, write or delete through
 * the registry calls, close the handle, and then inspect the files.
 */
#include "scopedenv.h"
#include "tempdir.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/winpath.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tirl::test::MappedDrive;
using tirl::test::ScopedEnv;
using tirl::test::TempDir;
using namespace tirl::win;

namespace {

// Only this sub-key of HKEY_LOCAL_MACHINE opens, as the RegistryKeys tests check.
const char* const kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Splits text at each newline and drops the newline, so text ending in a newline gives no empty
// last element. A last line with no newline gets a marker appended, so it can never equal an
// expected line and a missing final newline fails the checks. For example, "a\nb" gives {"a",
// "b<no line end>"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Reads an Exec value back the way a launcher does: the string escapes first, then the
// quoting rule, then "%%". Nothing when the value breaks the rules.
std::optional<std::vector<std::string>> ParseExec(const std::string& value)
{
    // First pass: each backslash must be followed by s, n, t, r or another backslash, and a lone
    // trailing backslash or any other letter rejects the value. The four backslashes that
    // DesktopExecValue writes for one host backslash become two here, and the quoting pass below
    // turns those two into one.
    std::string s;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            s += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's':
            s += ' ';
            break;
        case 'n':
            s += '\n';
            break;
        case 't':
            s += '\t';
            break;
        case 'r':
            s += '\r';
            break;
        case '\\':
            s += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    std::vector<std::string> args;
    // An unquoted argument may contain none of these characters; any one of them outside double
    // quotes rejects the value.
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    size_t i = 0;
    while (i < s.size()) {
        // Spaces separate arguments, and a run of spaces gives no empty argument.
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (s[i] == '"') {
            // Inside double quotes, only a double quote, backtick, dollar or backslash may follow
            // a backslash, and a bare backtick or dollar is rejected.
            for (++i;; ++i) {
                if (i == s.size())
                    return std::nullopt; // unterminated quote
                if (s[i] == '"')
                    break;
                if (s[i] == '\\') {
                    if (i + 1 == s.size() || std::string("\"`$\\").find(s[i + 1]) == std::string::npos)
                        return std::nullopt;
                    ++i;
                } else if (s[i] == '`' || s[i] == '$') {
                    return std::nullopt; // must be escaped inside quotes
                }
                arg += s[i];
            }
            // Skips the closing quote. A quoted argument must be followed by a space or the end,
            // so a quote joined to more text is rejected.
            ++i;
            if (i < s.size() && s[i] != ' ')
                return std::nullopt;
        } else {
            for (; i < s.size() && s[i] != ' '; ++i) {
                if (reserved.find(s[i]) != std::string::npos)
                    return std::nullopt;
                arg += s[i];
            }
        }
        // Last stage for each argument: a doubled percent sign becomes one, and any other percent
        // sign rejects the value. For example, "/100%%/x%%f" gives "/100%/x%f".
        std::string expanded;
        for (size_t k = 0; k < arg.size(); ++k) {
            if (arg[k] == '%') {
                if (k + 1 == arg.size() || arg[k + 1] != '%')
                    return std::nullopt; // a field code
                ++k;
            }
            expanded += arg[k];
        }
        args.push_back(expanded);
    }
    return args;
}

// The program that an entry's arguments start: the path itself, or the path handed to the
// shell as its $0.
std::string StartedProgram(const std::vector<std::string>& args)
{
    // A single argument is the program itself, and the four-argument shell form runs its $0, which
    // is args[3]. Any other shape returns a text that no real path equals, so the comparison fails
    // visibly.
    if (args.size() == 1)
        return args[0];
    if (args.size() == 4 && args[0] == "/bin/sh" && args[1] == "-c" && args[2] == "exec \"$0\"")
        return args[3];
    return "<not a program alone>";
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. On failure the caller gets a null handle, which the registry calls refuse as an invalid
// handle.
HKEY OpenRun(REGSAM access = KEY_WRITE)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, access, &key), ERROR_SUCCESS);
    return key;
}

// Writes a REG_SZ value whose size counts the terminating NUL, so the 11 characters of
// "Z:\opt\Tirl" are sent as 12 bytes.
LONG SetString(HKEY key, const char* name, const std::string& data)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1));
}

// Gives each test its own empty user config folder and system config folder.
class RunKey : public ::testing::Test
{
protected:
    TempDir config_;
    // Members are built in declaration order, so config_ must stay above env_, whose initialiser
    // reads config_.Path(); the same holds for system_ and systemEnv_.
    ScopedEnv env_{"XDG_CONFIG_HOME", config_.Path().c_str()};
    // No system entry unless a test puts one there.
    TempDir system_;
    ScopedEnv systemEnv_{"XDG_CONFIG_DIRS", system_.Path().c_str()};
    // The folder where the tests expect entries, under the user config folder.
    std::string Autostart() const { return config_.File("autostart"); }
    std::string Entry(const std::string& name) const { return Autostart() + "/" + name + ".desktop"; }
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code overload yields no names instead of throwing when the autostart folder
        // does not exist yet.
        for (const auto& e : fs::directory_iterator(Autostart(), ec))
            names.push_back(e.path().filename().string());
        return names;
    }
};

} // namespace

TEST(DesktopExec, QuotesAndEscapes)
{
    struct Case
    {
        std::string host, exec;
    };
    // A double-quoted path needs a backslash before a double quote, backslash, dollar or backtick,
    // and that backslash is then string-escaped to two. A single quote and a semicolon pass
    // through unchanged.
    const Case cases[] = {
        {"/opt/tirl/Tirl", R"("/opt/tirl/Tirl")"},
        {"/a b/T irl", R"("/a b/T irl")"},
        {R"(/a"b)", R"("/a\\"b")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        {"/a$b", R"("/a\\$b")"},
        {"/a`b", R"("/a\\`b")"},
        // GLib's launcher looks for the program before it reads "%%" as "%".
        {"/100%/x%f", R"(/bin/sh -c "exec \\"\\$0\\"" "/100%%/x%%f")"},
        {"/a'b;c", R"("/a'b;c")"},
        {"/\xc3\xbc", "\"/\xc3\xbc\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecValue(c.host), c.exec) << "host path: " << c.host;
}

TEST(DesktopExec, ControlCharactersAndBytesThatAreNotUtf8CannotBeRepresented)
{
    // An empty result means the path has no Exec form: an empty path, control characters, or bytes
    // that are not well-formed UTF-8.
    const std::string cases[] = {
        "",
        "/a\nb",
        "/a\tb",
        "/a\rb",
        "/a\x01",
        "/a\x1f",
        "/a\x7f",
        "/caf\xe9",
        "/\xc0\xaf",
        "/\xed\xa0\x80",
        "/\xf4\x90\x80\x80",
        "/\xe2\x82",
        "/\x80",
    };
    for (const auto& host : cases)
        EXPECT_EQ(DesktopExecValue(host), "") << "host path: " << host;
}

TEST_F(RunKey, AwkwardPathsComeBackFromTheEntry)
{
    // Data on drive D is expected to start the path that d.Host gives for the same relative path.
    MappedDrive d('D');
    // Each name holds characters that the quoting, shell or percent rules must guard, or leading
    // spaces.
    const std::string names[] = {
        "Tirl",       "a b.exe",     "quote\"d",     "dollar$HOME", "$(touch pwned)", "per%cent%f",
        "back`tick`", "semi;colon&", "single'quote", "star*?#~<>|", "\xc3\xbcmlaut",  "  lead",
    };
    // Every iteration writes the same value name, so each write replaces the previous entry.
    for (const auto& name : names) {
        SCOPED_TRACE("file name: " + name);
        HKEY key = OpenRun();
        ASSERT_EQ(SetString(key, "quarn", "D:\\App dir\\" + name), ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        // Exactly four newline-terminated lines: the group header, Type, Name and Exec.
        std::vector<std::string> lines = Lines(config_.Read("autostart/quarn.desktop"));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "[Desktop Entry]");
        EXPECT_EQ(lines[1], "Type=Application");
        EXPECT_EQ(lines[2], "Name=quarn");
        // The line must start with "Exec=" so that substr(5) yields only the value.
        ASSERT_EQ(lines[3].rfind("Exec=", 0), 0u);
        auto args = ParseExec(lines[3].substr(5));
        ASSERT_TRUE(args) << lines[3];
        EXPECT_EQ(StartedProgram(*args), d.Host("App dir/" + name)) << lines[3];
    }
    EXPECT_EQ(Folder(), std::vector<std::string>{"quarn.desktop"}); // no temporary left behind
}

TEST_F(RunKey, BackslashInAHostPathSurvivesTheEntry)
{
    // The Windows path carries a host "\" as U+F05C.
    const std::string host = "/opt/a\\b\\\\c";
    // Checks the Exec form on its own first, then the same path written through the registry in
    // its Windows form.
    auto args = ParseExec(DesktopExecValue(host));
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, std::vector<std::string>{host});
    HKEY key = OpenRun();
    ASSERT_EQ(SetString(key, "quarn", WindowsPath(host)), ERROR_SUCCESS);
    RegCloseKey(key);
    args = ParseExec(Lines(config_.Read("autostart/quarn.desktop")).at(3).substr(5));
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, std::vector<std::string>{host});
}

TEST_F(RunKey, ValueNameIsEscapedInTheEntry)
{
    struct Case
    {
        std::string name, line;
    };
    // The file name uses the raw value name, while the Name= line uses the escapes that ParseExec
    // undoes: a leading space as \s, a newline as \n and a tab as \t.
    const Case cases[] = {
        {"quarn", "Name=quarn"},
        {" lead", "Name=\\slead"},
        {"two\nlines", "Name=two\\nlines"},
        {"tab\there", "Name=tab\\there"},
    };
    for (const auto& c : cases) {
        HKEY key = OpenRun();
        ASSERT_EQ(SetString(key, c.name.c_str(), "Z:\\opt\\Tirl"), ERROR_SUCCESS) << c.name;
        RegCloseKey(key);
        std::vector<std::string> lines = Lines(config_.Read("autostart/" + c.name + ".desktop"));
        ASSERT_EQ(lines.size(), 4u) << c.name;
        EXPECT_EQ(lines[2], c.line);
    }
}

TEST_F(RunKey, BadDataGivesAnErrorAndNoEntry)
{
    // Each bad value must fail the write and leave no entry file.
    const std::string cases[] = {
        "",                     // names nothing
        "Q:\\unmapped\\Tirl",   // unmapped drive
        "\\\\server\\share\\T", // UNC
        "Z:\\opt\\new\nline",   // cannot be represented
        "Z:\\opt\\bell\x07",
        "Z:\\opt\\caf\xe9\\Tirl", // Latin-1: no valid entry can name it
    };
    for (const auto& data : cases) {
        HKEY key = OpenRun();
        EXPECT_NE(SetString(key, "quarn", data), ERROR_SUCCESS) << "data: " << data;
        RegCloseKey(key);
        EXPECT_FALSE(fs::exists(Entry("quarn"))) << "data: " << data;
    }
    HKEY key = OpenRun();
    // Null data with a nonzero size, a type other than a string, and a value name that is not
    // valid UTF-8 are each rejected as invalid parameters.
    EXPECT_EQ(RegSetValueExA(key, "quarn", 0, REG_SZ, nullptr, 5), ERROR_INVALID_PARAMETER);
    const BYTE dword[4] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueExA(key, "quarn", 0, 4 /* REG_DWORD */, dword, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetString(key, "caf\xe9", "Z:\\opt\\Tirl"), ERROR_INVALID_PARAMETER); // its Name= line
    RegCloseKey(key);
    EXPECT_FALSE(fs::exists(Entry("quarn")));
    EXPECT_FALSE(fs::exists(Entry("caf\xe9")));
}

TEST_F(RunKey, DataStopsAtItsNul)
{
    HKEY key = OpenRun();
    // sizeof data is 17 and includes the junk after the embedded NUL, while the second write's 11
    // bytes are exactly "Z:\opt\Tirl" with no NUL. Both writes must give the same Exec line.
    const char data[] = "Z:\\opt\\Tirl\0junk";
    ASSERT_EQ(RegSetValueExA(key, "quarn", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data),
              ERROR_SUCCESS);
    // A size that leaves the NUL out still names the same string.
    ASSERT_EQ(RegSetValueExA(key, "other", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), 11),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(Lines(config_.Read("autostart/quarn.desktop")).at(3), "Exec=\"/opt/Tirl\"");
    EXPECT_EQ(Lines(config_.Read("autostart/other.desktop")).at(3), "Exec=\"/opt/Tirl\"");
}

TEST_F(RunKey, ValueNamesCannotLeaveTheFolder)
{
    // Names that are empty, that are dot entries, that contain a slash or backslash, that hold a
    // control character, or that are null must fail both the write and the delete with
    // ERROR_INVALID_PARAMETER.
    const char* cases[] = {"", ".", "..", "../evil", "a/b", "a\\b", "/etc/x", "\\x", "bell\x07", nullptr};
    for (const char* name : cases) {
        HKEY key = OpenRun();
        std::string shown = name ? name : "(null)";
        EXPECT_EQ(SetString(key, name, "Z:\\opt\\Tirl"), ERROR_INVALID_PARAMETER) << "name: " << shown;
        EXPECT_EQ(RegDeleteValueA(key, name), ERROR_INVALID_PARAMETER) << "name: " << shown;
        RegCloseKey(key);
    }
    // None of these calls may create the autostart folder or write outside it.
    EXPECT_TRUE(Folder().empty());
    EXPECT_FALSE(fs::exists(config_.File("evil.desktop")));
}

TEST_F(RunKey, FolderIsMadeOnDemand)
{
    TempDir base;
    ScopedEnv env("XDG_CONFIG_HOME", base.File("deep/config").c_str());
    // The folder is XDG_CONFIG_HOME with autostart appended, and it is computed even though no
    // part of it exists yet.
    EXPECT_EQ(AutostartFolder(), base.File("deep/config/autostart"));
    HKEY key = OpenRun();
    EXPECT_FALSE(base.Exists("deep")); // opening makes nothing
    // The write creates every missing folder on the way to the entry.
    ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(base.Exists("deep/config/autostart/quarn.desktop"));
}

TEST_F(RunKey, DefaultFolderIsUnderHome)
{
    TempDir home;
    ScopedEnv h("HOME", home.Path().c_str());
    // A null value (shown as unset), an empty value and a relative value all fall back to
    // .config/autostart under HOME.
    const char* configs[] = {nullptr, "", "relative/config"}; // a relative base is ignored
    for (const char* config : configs) {
        ScopedEnv c("XDG_CONFIG_HOME", config);
        EXPECT_EQ(AutostartFolder(), home.File(".config/autostart")) << (config ? config : "(unset)");
    }
}

TEST_F(RunKey, UnwritableFolderGivesAnErrorCode)
{
    struct Case
    {
        const char* what;
        const char* config;    // XDG_CONFIG_HOME inside the case's folder
        bool needsPermissions; // root passes any permission check
        // Builds the obstacle inside the case's own temporary folder before the key is opened.
        void (*make)(const TempDir&);
    };
    const Case cases[] = {
        {"autostart is a file", "", false, [](const TempDir& c) { c.Write("autostart", "x"); }},
        {"config folder is a file", "/cfg", false, [](const TempDir& c) { c.Write("cfg", "x"); }},
        {"entry is a folder", "", false,
         [](const TempDir& c) { fs::create_directories(c.File("autostart/quarn.desktop")); }},
        {"read-only autostart", "", true,
         [](const TempDir& c) {
             // The folder is made first, then mode 0500 leaves the owner read and search rights
             // but no write right.
             fs::create_directories(c.File("autostart"));
             ::chmod(c.File("autostart").c_str(), 0500);
         }},
    };
    for (const auto& c : cases) {
        if (c.needsPermissions && ::geteuid() == 0)
            continue;
        TempDir folder;
        // The case's config text is appended to the temporary path, so "/cfg" makes
        // XDG_CONFIG_HOME name the file that make writes.
        std::string base = folder.Path() + c.config;
        ScopedEnv env("XDG_CONFIG_HOME", base.c_str());
        c.make(folder);
        HKEY key = OpenRun();
        EXPECT_NE(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_SUCCESS) << c.what;
        RegCloseKey(key);
        std::error_code ec;
        // The error_code overload returns false instead of throwing when a parent on the path is a
        // file.
        EXPECT_FALSE(fs::is_regular_file(base + "/autostart/quarn.desktop", ec)) << c.what;
    }
}

TEST_F(RunKey, DeleteRemovesTheEntryAndAMissingOneIsNoError)
{
    HKEY key = OpenRun();
    // Deleting a value that has no entry succeeds and creates no folder.
    EXPECT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(Autostart())); // deleting makes no folder
    ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_SUCCESS);
    // An unrelated entry and a delete of another name show that a delete touches only the file of
    // its own name.
    config_.Write("autostart/keep.desktop", "[Desktop Entry]\n");
    EXPECT_EQ(RegDeleteValueA(key, "QUARN_other"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(Entry("quarn")));
    EXPECT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(Entry("quarn")));
    EXPECT_TRUE(fs::exists(Entry("keep")));
    EXPECT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS);
    RegCloseKey(key);
    // A file where the folder should be holds no values either.
    TempDir other;
    // With a file where the autostart folder should be, a delete still reports success.
    other.Write("autostart", "x");
    ScopedEnv env("XDG_CONFIG_HOME", other.Path().c_str());
    key = OpenRun();
    EXPECT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RunKey, WritingAgainReplacesTheEntry)
{
    HKEY key = OpenRun();
    ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\old\\Tirl"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\new\\Tirl"), ERROR_SUCCESS);
    RegCloseKey(key);
    // The second write replaces the whole first entry and leaves no other file in the folder.
    EXPECT_EQ(config_.Read("autostart/quarn.desktop"),
              "[Desktop Entry]\nType=Application\nName=quarn\nExec=\"/opt/new/Tirl\"\n");
    EXPECT_EQ(Folder(), std::vector<std::string>{"quarn.desktop"});
}

TEST(RegistryKeys, OnlyTheRunKeyOpens)
{
    struct Case
    {
        HKEY root;
        const char* subKey;
        bool opens;
    };
    // Sub-key matching ignores case and accepts forward slashes. Another root, another or deeper
    // key, an empty or null sub-key, and a null root each fail with ERROR_FILE_NOT_FOUND.
    const Case cases[] = {
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", true},
        {HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\run", true},
        {HKEY_LOCAL_MACHINE, "SOFTWARE/Microsoft/Windows/CurrentVersion/Run", true},
        {HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", false},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", false},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\x", false},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarn", false},
        {HKEY_LOCAL_MACHINE, "", false},
        {HKEY_LOCAL_MACHINE, nullptr, false},
        {nullptr, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false},
    };
    for (const auto& c : cases) {
        // Starts as a non-null value so that the failing cases show the open call writing null
        // into the out-parameter.
        HKEY key = reinterpret_cast<HKEY>(1);
        LONG rc = RegOpenKeyExA(c.root, c.subKey, 0, KEY_WRITE, &key);
        std::string shown = c.subKey ? c.subKey : "(null)";
        if (c.opens) {
            EXPECT_EQ(rc, ERROR_SUCCESS) << shown;
            EXPECT_NE(key, nullptr) << shown;
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS) << shown;
        } else {
            EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND) << shown;
            EXPECT_EQ(key, nullptr) << shown;
        }
    }
    // A null out-parameter is an invalid parameter rather than a missing key.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_WRITE, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(RegistryKeys, OpenedKeyIsNotAStoredKey)
{
    // The Run key has no sub-keys, and an open key is not a root.
    HKEY run = OpenRun();
    HKEY sub = nullptr;
    // Opening the Run key path again, relative to the open Run handle, fails and leaves sub null.
    EXPECT_EQ(RegOpenKeyExA(run, kRun, 0, KEY_WRITE, &sub), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sub, nullptr);
    RegCloseKey(run);
}

TEST_F(RunKey, AccessMaskIsHonoured)
{
    HKEY key = OpenRun(KEY_QUERY_VALUE);
    // KEY_QUERY_VALUE carries no right to set values, so both the write and the delete are denied
    // and no folder appears. KEY_SET_VALUE is enough to write.
    EXPECT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "quarn"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_FALSE(fs::exists(Autostart()));
    key = OpenRun(KEY_SET_VALUE);
    EXPECT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RunKey, ClosedOrForeignHandlesAreRefused)
{
    HKEY key = OpenRun();
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle, a null handle and the predefined root itself are each refused as handles
    // for values, and closing a handle twice is an error.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValueA(key, "quarn"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(nullptr, "quarn", "Z:\\opt\\Tirl"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, "quarn", "Z:\\opt\\Tirl"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(fs::exists(Autostart()));
}

TEST_F(RunKey, ARewriteKeepsEveryKeyTheProgramDoesNotOwn)
{
    struct Case
    {
        const char* what;
        std::string before, after;
    };
    // In each case only Type, Name and Exec of the [Desktop Entry] group are set, while other
    // lines, comments, blanks and other groups stay where they are.
    const std::string exec = "Exec=\"/opt/new/Tirl\"";
    // Keys found in the group are replaced where they stand, even with spaces around the equals
    // sign. Missing keys are added at the end of the group in the order Type, Name, Exec, a
    // repeated key keeps only its first position, and a missing group is placed before the other
    // groups.
    const Case cases[] = {
        {"switched off by a startup tool",
         "[Desktop Entry]\nType=Application\nName=quarn\nExec=\"/opt/old/Tirl\"\nHidden=true\n",
         "[Desktop Entry]\nType=Application\nName=quarn\n" + exec + "\nHidden=true\n"},
        {"switched off the GNOME way, with keys of its own",
         "[Desktop Entry]\nType=Application\nName=quarn\nExec=\"/opt/old/Tirl\"\n"
         "X-GNOME-Autostart-enabled=false\nComment=Sound board\nName[de]=Klangbrett\n",
         "[Desktop Entry]\nType=Application\nName=quarn\n" + exec +
             "\nX-GNOME-Autostart-enabled=false\nComment=Sound board\nName[de]=Klangbrett\n"},
        {"comments, blanks, spaces around = and another group",
         "# made by hand\n[Desktop Entry]\nHidden = true\nExec = old\n\nName=x\n[Desktop Action "
         "a]\nExec=other\n",
         "# made by hand\n[Desktop Entry]\nHidden = true\n" + exec +
             "\n\nName=quarn\nType=Application\n[Desktop Action a]\nExec=other\n"},
        {"a key twice", "[Desktop Entry]\nExec=a\nExec=b\nType=Link\n",
         "[Desktop Entry]\n" + exec + "\nType=Application\nName=quarn\n"},
        {"no group of its own", "[Other]\nHidden=true\n",
         "[Desktop Entry]\nType=Application\nName=quarn\n" + exec + "\n[Other]\nHidden=true\n"},
        {"empty", "", "[Desktop Entry]\nType=Application\nName=quarn\n" + exec + "\n"},
        {"a hide that a deleted value left goes, the desktop's own switch stays",
         "[Desktop "
         "Entry]\nType=Application\nName=quarn\nExec=x\nX-GNOME-Autostart-enabled=false\nHidden=true\n"
         "X-TIRL-Run-Value-Deleted=true\n",
         "[Desktop Entry]\nType=Application\nName=quarn\n" + exec + "\nX-GNOME-Autostart-enabled=false\n"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same entry, so no case depends on the one before it.
        config_.Write("autostart/quarn.desktop", c.before);
        HKEY key = OpenRun();
        ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\new\\Tirl"), ERROR_SUCCESS) << c.what;
        RegCloseKey(key);
        EXPECT_EQ(config_.Read("autostart/quarn.desktop"), c.after) << c.what;
    }
    EXPECT_EQ(Folder(), std::vector<std::string>{"quarn.desktop"});
}

TEST_F(RunKey, TheEntryNamesTheProgramByItsDescription)
{
    MappedDrive d('D');
    // The running module is set to D:\App\Tirl with a description. Data naming that module,
    // whatever the case of the drive letter or the slash style, gets the description as its Name,
    // and any other path keeps the value name.
    SetModuleFileNameOverride("D:\\App\\Tirl");
    SetModuleDescription("TIRL");
    struct Case
    {
        const char* data;
        const char* name;
    };
    const Case cases[] = {
        {"D:\\App\\Tirl", "Name=TIRL"},
        {"d:/App/Tirl", "Name=TIRL"},
        {"D:\\Other\\Tirl", "Name=quarn"}, // another program is not this one
    };
    for (const auto& c : cases) {
        HKEY key = OpenRun();
        ASSERT_EQ(SetString(key, "quarn", c.data), ERROR_SUCCESS) << c.data;
        RegCloseKey(key);
        EXPECT_EQ(Lines(config_.Read("autostart/quarn.desktop")).at(2), c.name) << c.data;
    }
    SetModuleDescription("");
    SetModuleFileNameOverride("");
}

TEST_F(RunKey, DeletingOverASystemEntryLeavesAnOverrideThatHidesIt)
{
    // A same-named entry in the system folder makes a delete write a hiding override instead of
    // removing the user's file.
    system_.Write("autostart/quarn.desktop",
                  "[Desktop Entry]\nType=Application\nName=quarn\nExec=/usr/bin/tirl\n");
    const std::string mine = "[Desktop Entry]\nType=Application\nName=quarn\nExec=\"/opt/Tirl\"\n";
    struct Case
    {
        const char* what;
        std::optional<std::string> before;
        std::string after;
    };
    // With no user entry, or with the program's own entry, Hidden=true and the marker are added.
    // An existing Hidden=true without the marker belongs to the user and is left untouched.
    // Hidden=false is switched to true in place and the marker is added.
    const Case cases[] = {
        {"no entry of the user's", std::nullopt,
         "[Desktop Entry]\nType=Application\nName=quarn\nHidden=true\nX-TIRL-Run-Value-Deleted=true\n"},
        {"the program's own entry", mine, mine + "Hidden=true\nX-TIRL-Run-Value-Deleted=true\n"},
        {"the user's override stays as it is", "[Desktop Entry]\nHidden=true\n# mine\n",
         "[Desktop Entry]\nHidden=true\n# mine\n"},
        {"Hidden=false is no override", "[Desktop Entry]\nHidden=false\nExec=x\n",
         "[Desktop Entry]\nHidden=true\nExec=x\nX-TIRL-Run-Value-Deleted=true\n"},
    };
    for (const auto& c : cases) {
        // Starts each case with no user entry at all.
        fs::remove_all(Autostart());
        if (c.before)
            config_.Write("autostart/quarn.desktop", *c.before);
        HKEY key = OpenRun();
        ASSERT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(config_.Read("autostart/quarn.desktop"), c.after) << c.what;
        // Deleting again changes nothing.
        ASSERT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(config_.Read("autostart/quarn.desktop"), c.after) << c.what;
        RegCloseKey(key);
    }
}

TEST_F(RunKey, SettingAfterADeleteOverASystemEntryStartsTheProgramAgainButKeepsTheUsersSwitch)
{
    system_.Write("autostart/quarn.desktop",
                  "[Desktop Entry]\nType=Application\nName=quarn\nExec=/usr/bin/tirl\n");
    HKEY key = OpenRun();
    // The set, delete, set cycle shows that a Hidden=true and marker left by the delete are
    // removed again by the next set.
    ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_SUCCESS);
    EXPECT_EQ(config_.Read("autostart/quarn.desktop"),
              "[Desktop Entry]\nType=Application\nName=quarn\nExec=\"/opt/Tirl\"\n");
    // The user's own override is the user's switch: it survives the delete and the set.
    config_.Write("autostart/quarn.desktop", "[Desktop Entry]\nHidden=true\n");
    // Here Hidden=true has no marker, so neither call removes it, and the set adds the missing
    // keys after it.
    ASSERT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_SUCCESS);
    EXPECT_EQ(config_.Read("autostart/quarn.desktop"),
              "[Desktop Entry]\nHidden=true\nType=Application\nName=quarn\nExec=\"/opt/Tirl\"\n");
    RegCloseKey(key);
}

TEST_F(RunKey, OnlyASystemEntryOfTheSameNameCounts)
{
    // The folders of XDG_CONFIG_DIRS in turn; a relative one is ignored.
    TempDir second;
    // quarn has a system entry only in the second listed folder and solo has none, so the search
    // must go past the first folder and match by file name.
    second.Write("autostart/quarn.desktop", "[Desktop Entry]\n");
    system_.Write("autostart/other.desktop", "[Desktop Entry]\n");
    const std::string dirs = "relative:" + system_.Path() + ":" + second.Path();
    ScopedEnv env("XDG_CONFIG_DIRS", dirs.c_str());
    HKEY key = OpenRun();
    ASSERT_EQ(SetString(key, "quarn", "Z:\\opt\\Tirl"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "solo", "Z:\\opt\\Tirl"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, "quarn"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, "solo"), ERROR_SUCCESS);
    RegCloseKey(key);
    // quarn is hidden by an override, while solo, which has no system entry, is removed outright.
    EXPECT_NE(config_.Read("autostart/quarn.desktop").find("\nHidden=true\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(Entry("solo")));
}
