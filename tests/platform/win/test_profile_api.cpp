// GetPrivateProfileStringA and WritePrivateProfileStringA on Windows paths.
#include "tempdir.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using tirl::test::MappedDrive;

namespace {

// Each case gives the API only c.size bytes of a 65-byte array, so the check after the call can
// catch a write past the size it was given.
TEST(PrivateProfileApi, GetCopiesTheValueOrTheDefault)
{
    // Every case that expects "abcdef" reaches the file written through d.Dir() by a D: path, with
    // either case of drive letter and either kind of separator.
    MappedDrive d('D');
    // Key e holds an empty value, and key u holds 'a' followed by one multi-byte UTF-8 character,
    // which the buffer-cut case cuts against.
    d.Dir().Write("App/settings.ini", "[s]\r\nk=abcdef\r\ne=\r\nu=a\xC3\xA9\r\n");
    struct Case
    {
        const char* name;
        const char* file;
        const char* section;
        const char* key;
        const char* deflt;
        DWORD size;
        // The count of characters copied, not counting the terminating NUL.
        DWORD expectedCount;
        std::string expected;
    };
    const char* path = "D:\\App\\settings.ini";
    // Worked cuts: size 4 on "abcdef" leaves room for three characters and the NUL, giving 3 and
    // "abc"; size 3 on "dflt" gives 2 and "df"; size 3 on key u has room for two bytes, but the
    // second would split the character after 'a', so only "a" is copied and the count is 1. A null
    // section or key gives 0 and an empty buffer rather than the default.
    const std::vector<Case> cases = {
        {"value", path, "s", "k", "x", 64, 6, "abcdef"},
        {"names without case, other separators", "d:/App/settings.ini", "S", "K", "x", 64, 6, "abcdef"},
        {"missing key gives the default", path, "s", "none", "dflt", 64, 4, "dflt"},
        {"missing section gives the default", path, "none", "k", "dflt", 64, 4, "dflt"},
        {"no default", path, "s", "none", nullptr, 64, 0, ""},
        {"empty value is not the default", path, "s", "e", "dflt", 64, 0, ""},
        {"cut to the buffer", path, "s", "k", "x", 4, 3, "abc"},
        {"room for the NUL only", path, "s", "k", "x", 1, 0, ""},
        {"default cut to the buffer", path, "s", "none", "dflt", 3, 2, "df"},
        {"buffer cut keeps UTF-8 whole", path, "s", "u", "x", 3, 1, "a"},
        {"missing file", "D:\\App\\none.ini", "s", "k", "dflt", 64, 4, "dflt"},
        {"missing folder", "D:\\None\\settings.ini", "s", "k", "dflt", 64, 4, "dflt"},
        {"unmapped drive", "Q:\\App\\settings.ini", "s", "k", "dflt", 64, 4, "dflt"},
        {"UNC path", "\\\\host\\share\\settings.ini", "s", "k", "dflt", 64, 4, "dflt"},
        {"no file name", nullptr, "s", "k", "dflt", 64, 4, "dflt"},
        {"listing sections is not supported", path, nullptr, "k", "dflt", 64, 0, ""},
        {"listing keys is not supported", path, "s", nullptr, "dflt", 64, 0, ""},
    };
    for (const auto& c : cases) {
        char buffer[65];
        // The '#' fill makes any byte written at or past c.size visible; the 65 bytes keep
        // buffer[64] in bounds for the largest size.
        std::memset(buffer, '#', sizeof buffer);
        DWORD count = GetPrivateProfileStringA(c.section, c.key, c.deflt, buffer, c.size, c.file);
        EXPECT_EQ(count, c.expectedCount) << c.name;
        EXPECT_EQ(std::string(buffer), c.expected) << c.name;
        EXPECT_EQ(buffer[c.size], '#') << c.name << ": wrote past the buffer";
    }
}

TEST(PrivateProfileApi, GetLeavesAnEmptyBufferAlone)
{
    char buffer[4] = "abc";
    // Size 0 leaves no room even for the NUL, so the buffer keeps "abc"; a null buffer with a
    // nonzero size also gives 0.
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", buffer, 0, "Z:\\none.ini"), 0u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", nullptr, 4, "Z:\\none.ini"), 0u);
}

TEST(PrivateProfileApi, GetDeliversAtMostTheValueLimit)
{
    MappedDrive d('D');
    // The 8192-byte buffer is larger than the 5000-byte value, so the count checked below is set
    // by kProfileValueLimit and not by the buffer.
    d.Dir().Write("a.ini", "[s]\nk=" + std::string(5000, 'v') + "\n");
    std::vector<char> buffer(8192);
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buffer.data(), 8192, "D:\\a.ini"),
              tirl::win::kProfileValueLimit);
    EXPECT_EQ(std::strlen(buffer.data()), tirl::win::kProfileValueLimit);
}

TEST(PrivateProfileApi, WriteCreatesAndUpdatesTheFile)
{
    MappedDrive d('D');
    // The empty keep.txt only makes the App folder exist, since a write into a missing folder
    // fails.
    d.Dir().Write("App/keep.txt", "");
    EXPECT_EQ(WritePrivateProfileStringA("key", "0", "a.wav", "D:\\App\\Key.ini"), 1);
    EXPECT_EQ(WritePrivateProfileStringA("volumn", "0", "100", "d:/App/Key.ini"), 1);
    // "KEY" finds the section first written as "key", so the value is replaced there and the
    // header keeps its first spelling.
    EXPECT_EQ(WritePrivateProfileStringA("KEY", "0", "b.wav", "D:\\App\\Key.ini"), 1);
    EXPECT_EQ(d.Dir().Read("App/Key.ini"), "[key]\r\n0=b.wav\r\n[volumn]\r\n0=100\r\n");
    char buffer[16];
    // 5 is the length of "b.wav".
    EXPECT_EQ(GetPrivateProfileStringA("key", "0", "", buffer, sizeof buffer, "D:\\App\\Key.ini"), 5u);
    EXPECT_STREQ(buffer, "b.wav");
}

TEST(PrivateProfileApi, WriteFailsWhereNoFileCanBe)
{
    MappedDrive d('D');
    d.Dir().Write("a.ini", "[s]\r\nk=1\r\n");
    struct Case
    {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        const char* file;
    };
    // The cases with a null key or value are expected to return 0 and leave the file untouched, as
    // checked after the loop.
    const std::vector<Case> cases = {
        {"missing folder", "s", "k", "2", "D:\\None\\a.ini"},
        {"unmapped drive", "s", "k", "2", "Q:\\a.ini"},
        {"no file name", "s", "k", "2", nullptr},
        {"no section", nullptr, "k", "2", "D:\\a.ini"},
        {"no key (would delete the section)", "s", nullptr, "2", "D:\\a.ini"},
        {"no value (would delete the key)", "s", "k", nullptr, "D:\\a.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WritePrivateProfileStringA(c.section, c.key, c.value, c.file), 0) << c.name;
    EXPECT_EQ(d.Dir().Read("a.ini"), "[s]\r\nk=1\r\n");
    // The failed write into D:\None must not create that folder.
    EXPECT_FALSE(d.Dir().Exists("None"));
}

} // namespace
