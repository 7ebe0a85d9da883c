// The ini engine's reading and writing rules, on content in memory.
#include "win/profile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

using tirl::win::kProfileValueLimit;
using tirl::win::ProfileFile;
using namespace std::string_literals;

namespace {

// Content as if a file held it.
struct Parsed : ProfileFile
{
    // Builds the object from bytes in one expression, so a case can be written as
    // Parsed(File(...)).Read(...).
    explicit Parsed(const std::string& bytes) : ProfileFile("") { Parse(bytes); }
};

// The encodings a file may have: the same rules hold in each.
enum class Encoding
{
    Bytes,
    Utf16Le,
    Utf16Be
};

// Valid UTF-8 as UTF-16 code units, each as two bytes in the order given.
std::string Utf16(const std::string& utf8, bool bigEndian)
{
    std::string out;
    // Appends one 16-bit unit as two bytes, the high byte first for big-endian; e.g. 0x41 gives
    // "\x41\x00" little-endian and "\x00\x41" big-endian.
    auto put = [&](unsigned u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // Sequence length from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, else four. Nothing is checked, so the input must be valid.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits: 0xFF >> 3 = 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. Each continuation byte then adds six bits.
        unsigned cp = len == 1 ? c : c & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        // Code points past the 16-bit range become a surrogate pair. E.g. U+1F600 minus 0x10000 is
        // 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp < 0x10000) {
            put(cp);
        } else {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// Text as part of a file in that encoding.
std::string Units(Encoding e, const std::string& utf8)
{
    // A fragment carries no mark, so it can be searched for inside a serialized file or joined to
    // other pieces.
    return e == Encoding::Bytes ? utf8 : Utf16(utf8, e == Encoding::Utf16Be);
}

// A whole file in that encoding, a UTF-16 one with its byte-order mark.
std::string InFile(Encoding e, const std::string& utf8)
{
    switch (e) {
    case Encoding::Utf16Le:
        return "\xFF\xFE" + Utf16(utf8, false);
    case Encoding::Utf16Be:
        return "\xFE\xFF" + Utf16(utf8, true);
    default:
        return utf8;
    }
}

class Encoded : public testing::TestWithParam<Encoding>
{
protected:
    // File gives a whole file for the current parameter, Part a fragment of one; each TEST_P below
    // runs once per encoding.
    std::string File(const std::string& utf8) const { return InFile(GetParam(), utf8); }
    std::string Part(const std::string& utf8) const { return Units(GetParam(), utf8); }
};

// Supplies the readable suffix of the generated test names.
std::string EncodingName(const testing::TestParamInfo<Encoding>& info)
{
    switch (info.param) {
    case Encoding::Utf16Le:
        return "Utf16Le";
    case Encoding::Utf16Be:
        return "Utf16Be";
    default:
        return "Bytes";
    }
}

const auto kEncodings = testing::Values(Encoding::Bytes, Encoding::Utf16Le, Encoding::Utf16Be);

class ProfileReadIn : public Encoded
{
};
INSTANTIATE_TEST_SUITE_P(Encodings, ProfileReadIn, kEncodings, EncodingName);

class ProfileWriteIn : public Encoded
{
};
INSTANTIATE_TEST_SUITE_P(Encodings, ProfileWriteIn, kEncodings, EncodingName);

// One lookup: the file text, converted to each run's encoding, the names asked for and the value
// Read should give, nullopt meaning absent.
struct ReadCase
{
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::optional<std::string> expected;
};

TEST_P(ProfileReadIn, FollowsTheNameAndValueRules)
{
    // Names match without case only for ASCII letters, and they are trimmed of blanks and tabs
    // both in the file and in the request. A value first loses its surrounding blanks, then one
    // pair of matching quotes that encloses all of it, so blanks inside the quotes stay. Among
    // duplicate keys or sections the first wins. A line is a header only when ']' comes before any
    // '='; text after the ']' is ignored.
    const std::vector<ReadCase> cases = {
        {"plain", "[s]\nk=v\n", "s", "k", "v"},
        {"names without case", "[Sec]\nKey=v\n", "sEC", "kEY", "v"},
        {"non-ASCII names keep their case", "[\xC3\x84]\nk=v\n", "\xC3\xA4", "k", std::nullopt},
        {"blanks around names and value", " [ Sec ] \n \t Key \t= \t v w \t\n", "Sec", "Key", "v w"},
        {"requested names are trimmed too", "[s]\nk=v\n", " s\t", "\tk ", "v"},
        {"splits at the first equals sign", "[s]\nk=a=b\n", "s", "k", "a=b"},
        {"double quotes removed", "[s]\nk=\"a b\"\n", "s", "k", "a b"},
        {"single quotes removed", "[s]\nk='a b'\n", "s", "k", "a b"},
        {"quotes inside blanks", "[s]\nk=  \" a \"  \n", "s", "k", " a "},
        {"only one pair of quotes", "[s]\nk=\"\"a\"\"\n", "s", "k", "\"a\""},
        {"mismatched quotes stay", "[s]\nk=\"a'\n", "s", "k", "\"a'"},
        {"a lone quote stays", "[s]\nk=\"\n", "s", "k", "\""},
        {"quotes in the middle stay", "[s]\nk=a\"b\"\n", "s", "k", "a\"b\""},
        {"empty value is present", "[s]\nk=\n", "s", "k", ""},
        {"empty quotes give empty value", "[s]\nk=\"\"\n", "s", "k", ""},
        {"empty key name", "[s]\n=v\n", "s", "", "v"},
        {"first key wins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
        {"first section wins", "[s]\nk=1\n[S]\nk=2\n", "s", "k", "1"},
        {"later duplicate section is not read", "[s]\na=1\n[s]\nb=2\n", "s", "b", std::nullopt},
        {"lines before any section belong to none", "k=1\n[s]\n", "s", "k", std::nullopt},
        {"no section has an empty name", "k=1\n[s]\n", "", "k", std::nullopt},
        {"an empty section name", "[]\nk=1\n", "", "k", "1"},
        {"comment line", "[s]\n;k=1\n", "s", "k", std::nullopt},
        {"indented comment line", "[s]\n \t;k=1\n", "s", "k", std::nullopt},
        {"semicolon inside a value stays", "[s]\nk=a ; b\n", "s", "k", "a ; b"},
        {"line without equals sign", "[s]\nk\n", "s", "k", std::nullopt},
        {"key of another section", "[a]\nk=1\n[b]\n", "b", "k", std::nullopt},
        {"text after the header", "[s] junk\nk=1\n", "s", "k", "1"},
        {"unclosed bracket is no header", "[t]\n[s\nk=1\n", "t", "k", "1"},
        {"unclosed bracket with equals is a key", "[t]\n[s=1\n", "t", "[s", "1"},
        {"bracket closed after equals is a key", "[t]\n[a=b]\n", "t", "[a", "b]"},
        {"bracket closed before equals is a header", "[s]=x\nk=1\n", "s", "k", "1"},
        {"missing section", "[s]\nk=1\n", "x", "k", std::nullopt},
        {"missing key", "[s]\nk=1\n", "s", "x", std::nullopt},
        {"empty file", "", "s", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        // The same expectations must hold for plain bytes and for both UTF-16 byte orders.
        Parsed f(File(c.file));
        EXPECT_EQ(f.Read(c.section, c.key), c.expected) << c.name;
    }
}

TEST_P(ProfileReadIn, AcceptsEveryLineEnd)
{
    const std::vector<std::pair<const char*, std::string>> files = {
        {"LF", "[s]\na=1\nb=2\n"},
        {"CR", "[s]\ra=1\rb=2\r"},
        {"CRLF", "[s]\r\na=1\r\nb=2\r\n"},
        {"mixed", "[s]\r\na=1\rb=2\n"},
        {"no final line end", "[s]\na=1\nb=2"},
    };
    for (const auto& [name, bytes] : files) {
        Parsed f(File(bytes));
        EXPECT_EQ(f.Read("s", "a"), "1") << name;
        EXPECT_EQ(f.Read("s", "b"), "2") << name;
        // Whatever line ends the file had, Serialize writes CRLF after every line, including a
        // last line that had none.
        EXPECT_EQ(f.Serialize(), File("[s]\r\na=1\r\nb=2\r\n")) << name;
        // Parsing alone leaves the object clean, even though the saved bytes differ from the
        // input.
        EXPECT_FALSE(f.Dirty()) << name;
    }
}

TEST_P(ProfileReadIn, KeepsEmptyLinesBetweenLineEnds)
{
    // "a\r\r\nb" holds a lone CR and then a CRLF, two line ends, so one empty line sits between a
    // and b. "a\n\r" likewise ends in one empty line. An empty file stays empty rather than
    // gaining a line end.
    EXPECT_EQ(Parsed(File("a\n\nb")).Serialize(), File("a\r\n\r\nb\r\n"));
    EXPECT_EQ(Parsed(File("a\r\r\nb")).Serialize(), File("a\r\n\r\nb\r\n"));
    EXPECT_EQ(Parsed(File("a\n\r")).Serialize(), File("a\r\n\r\n"));
    EXPECT_EQ(Parsed(File("")).Serialize(), File(""));
}

TEST(ProfileRead, CutsLongValuesAtUtf8Boundaries)
{
    const std::string e2 = "\xC3\xA9";            // é
    const std::string e3 = "\xE2\x82\xAC";        // €
    const std::string e4 = "\xF0\x9F\x98\x80";    // emoji
    // The cases work out to kProfileValueLimit being 2047 bytes. E.g. 2046 'a' plus a two-byte
    // letter is 2048 bytes; a cut at 2047 would fall inside the letter, so the read stops at 2046.
    const std::string a(kProfileValueLimit, 'a'); // exactly the limit
    struct Case
    {
        const char* name;
        std::string value;
        size_t expectedLength;
    };
    // A cut backs off only over an incomplete sequence begun by a lead byte. Continuation bytes
    // with no lead byte before them are cut at the limit like ASCII, as the last case shows.
    const std::vector<Case> cases = {
        {"at the limit", a, kProfileValueLimit},
        {"over the limit", std::string(3000, 'a'), kProfileValueLimit},
        {"2-byte sequence split", std::string(2046, 'a') + e2, 2046},
        {"2-byte sequence fits", std::string(2045, 'a') + e2 + "zz", 2047},
        {"3-byte sequence split after one", std::string(2046, 'a') + e3, 2046},
        {"3-byte sequence split after two", std::string(2045, 'a') + e3, 2045},
        {"3-byte sequence fits", std::string(2044, 'a') + e3 + "zz", 2047},
        {"4-byte sequence split", std::string(2044, 'a') + e4, 2044},
        {"4-byte sequence fits", std::string(2043, 'a') + e4 + "zz", 2047},
        {"stray continuation bytes", a + "\x80\x80", kProfileValueLimit},
        {"only continuation bytes", std::string(3000, '\x80'), kProfileValueLimit},
    };
    for (const auto& c : cases) {
        Parsed f("[s]\r\nk=" + c.value + "\r\n");
        auto v = f.Read("s", "k");
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->size(), c.expectedLength) << c.name;
        EXPECT_EQ(*v, c.value.substr(0, c.expectedLength)) << c.name;
        // The cut is only in what a read delivers; the file keeps the whole value.
        f.Write("s", "other", "x");
        // After a write elsewhere, the long line must still be in the saved text in full.
        EXPECT_NE(f.Serialize().find("k=" + c.value + "\r\n"), std::string::npos) << c.name;
    }
}

struct WriteCase
{
    const char* name;
    std::string file;
    // Each write is (section, key, value), applied in order to the same object.
    std::vector<std::tuple<std::string, std::string, std::string>> writes;
    std::string expected;
};

TEST_P(ProfileWriteIn, PlacesLinesAsWindowsDoes)
{
    // A replaced line becomes key=value, with the key spelled as in the file and its blanks and
    // quotes dropped. A new key goes after the last key line of the first matching section, ahead
    // of trailing comments, blank lines and other lines. In a section without key lines, it goes
    // right after the header. A new section goes at the end. Key lines before the first header
    // belong to no section and stay untouched. Other lines keep their bytes; only their line ends
    // become CRLF.
    const std::vector<WriteCase> cases = {
        {"replace where it stands", "[s]\r\na=1\r\nb=2\r\n", {{"s", "a", "9"}}, "[s]\r\na=9\r\nb=2\r\n"},
        {"replace keeps the file's spelling, drops blanks and quotes",
         "[S]\r\n  Key = \"1\" \r\n",
         {{"s", "key", "2"}},
         "[S]\r\nKey=2\r\n"},
        {"replace only the first of duplicate keys",
         "[s]\r\na=1\r\nA=2\r\n",
         {{"s", "a", "3"}},
         "[s]\r\na=3\r\nA=2\r\n"},
        {"write into the first of duplicate sections",
         "[s]\r\na=1\r\n[s]\r\nb=2\r\n",
         {{"s", "b", "3"}},
         "[s]\r\na=1\r\nb=3\r\n[s]\r\nb=2\r\n"},
        {"new key after the last entry, before comments and blanks",
         "[s]\r\na=1\r\n; c\r\n\r\n[t]\r\n",
         {{"s", "b", "2"}},
         "[s]\r\na=1\r\nb=2\r\n; c\r\n\r\n[t]\r\n"},
        {"new key after a duplicate that is the last entry",
         "[s]\r\na=1\r\na=2\r\n;x\r\n",
         {{"s", "b", "3"}},
         "[s]\r\na=1\r\na=2\r\nb=3\r\n;x\r\n"},
        {"new key right after the header of a section without entries",
         "[s]\r\n; c\r\njunk\r\n[t]\r\n",
         {{"s", "b", "2"}},
         "[s]\r\nb=2\r\n; c\r\njunk\r\n[t]\r\n"},
        {"new keys in write order", "[s]\r\n", {{"s", "b", "2"}, {"s", "a", "1"}}, "[s]\r\nb=2\r\na=1\r\n"},
        {"new section at the end",
         "x\r\n[s]\r\na=1\r\n",
         {{"n", "k", "v"}},
         "x\r\n[s]\r\na=1\r\n[n]\r\nk=v\r\n"},
        {"new section in an empty file", "", {{"n", "k", "v"}}, "[n]\r\nk=v\r\n"},
        {"new section after a last line without line end",
         "[s]\na=1",
         {{"n", "k", "v"}},
         "[s]\r\na=1\r\n[n]\r\nk=v\r\n"},
        {"sections and keys interleaved",
         "",
         {{"group", "1", "A"},
          {"1", "count", "0"},
          {"group", "2", "B"},
          {"2", "count", "0"},
          {"group", "count", "2"}},
         "[group]\r\n1=A\r\n2=B\r\ncount=2\r\n[1]\r\ncount=0\r\n[2]\r\ncount=0\r\n"},
        {"same key written twice is one line", "", {{"s", "k", "1"}, {"S", "K", "2"}}, "[s]\r\nk=2\r\n"},
        {"names trimmed, value as given", "", {{" s ", "\tk ", " v \""}}, "[s]\r\nk= v \"\r\n"},
        {"case-insensitive match keeps the header",
         "[Sec]\r\nKey=1\r\n",
         {{"sec", "key", "2"}},
         "[Sec]\r\nKey=2\r\n"},
        {"empty value replaces, nothing deleted", "[s]\r\nk=1\r\n", {{"s", "k", ""}}, "[s]\r\nk=\r\n"},
        {"foreign lines byte for byte",
         "garbage \t line\n[s]\r\n ;comment = x \r\nno equals\r\n  \t \r\na = 1\r\n[t]junk\rz\n",
         {{"s", "a", "2"}, {"t", "n", "3"}},
         "garbage \t line\r\n[s]\r\n ;comment = x \r\nno equals\r\n  \t \r\na=2\r\n[t]junk\r\nn=3\r\nz\r\n"},
        {"key lines before any section are not touched",
         "k=1\r\n",
         {{"s", "k", "2"}},
         "k=1\r\n[s]\r\nk=2\r\n"},
        {"a value cannot make a key line a header",
         "[t]\r\n[k=1\r\n",
         {{"t", "[k", "x]"}, {"t", "n", "2"}},
         "[t]\r\n[k=x]\r\nn=2\r\n"},
    };
    for (const auto& c : cases) {
        Parsed f(File(c.file));
        for (const auto& [section, key, value] : c.writes)
            f.Write(section, key, value);
        EXPECT_EQ(f.Serialize(), File(c.expected)) << c.name;
        // Every case writes something, so every object must end dirty.
        EXPECT_TRUE(f.Dirty()) << c.name;
    }
}

TEST_P(ProfileWriteIn, ReadsBackWhatWasWritten)
{
    Parsed f(File("[s]\r\na=1\r\n"));
    f.Write("s", "a", "\"q\"");
    f.Write("s", "b", "  two  ");
    f.Write("t", "c", "three");
    // Read after Write already applies the reading rules, so the quotes around q and the blanks
    // around two are gone in memory too.
    EXPECT_EQ(f.Read("s", "a"), "q");
    EXPECT_EQ(f.Read("S", "B"), "two");
    EXPECT_EQ(f.Read("t", "c"), "three");
    // The same values must come back after a save and a fresh parse.
    Parsed again(f.Serialize());
    EXPECT_EQ(again.Read("s", "a"), "q");
    EXPECT_EQ(again.Read("s", "b"), "two");
    EXPECT_EQ(again.Read("t", "c"), "three");
}

TEST(ProfileWrite, ValueAsReadIsWhatAFreshReadDelivers)
{
    const std::string longValue(kProfileValueLimit + 5, 'x');
    // Values with blanks, quotes of each kind, a line break, an empty one and one longer than the
    // limit.
    const std::vector<std::string> values = {
        "plain", " lead",  "trail ",    "\tboth\t", "\"q\"",   "'q'",       "\"q'",    "\" padded \"", "\"\"",
        "\"",    "a\r\nb", "12:30.wav", "",         longValue, "\"\"q\"\"", "\" x\" ", "x\"y\"",       "'",
    };
    for (const std::string& v : values) {
        Parsed f("");
        f.Write("s", "k", v);
        Parsed again(f.Serialize());
        // ProfileValueAsRead must predict exactly what a fresh parse reads; an absent key shows up
        // as "<missing>" in the failure message.
        EXPECT_EQ(tirl::win::ProfileValueAsRead(v), again.Read("s", "k").value_or("<missing>")) << v;
    }
    // Quotes keep the blanks inside them, while unquoted blanks are trimmed away.
    EXPECT_EQ(tirl::win::ProfileValueAsRead("\" x \""), " x ");
    EXPECT_EQ(tirl::win::ProfileValueAsRead(" x "), "x");
}

TEST_P(ProfileWriteIn, LineBreaksCannotAddLines)
{
    struct Case
    {
        const char* name;
        std::string section, key, value;
        std::string expected;
    };
    // Each CR and each LF in a section, key or value becomes one blank, so a CRLF turns into two
    // blanks and no write can start a new line.
    const std::vector<Case> cases = {
        {"value", "s", "k", "a\r\n[evil]\r\nx=y", "[s]\r\nk=a  [evil]  x=y\r\n"},
        {"value with lone CR and LF", "s", "k", "a\rb\nc", "[s]\r\nk=a b c\r\n"},
        {"key", "s", "k\r\nx", "v", "[s]\r\nk  x=v\r\n"},
        {"section", "s\n[t]\nx", "k", "v", "[s [t] x]\r\nk=v\r\n"},
        {"section with line break only", "s\nt", "k", "v", "[s t]\r\nk=v\r\n"},
    };
    for (const auto& c : cases) {
        Parsed f(File(""));
        f.Write(c.section, c.key, c.value);
        EXPECT_EQ(f.Serialize(), File(c.expected)) << c.name;
    }
    Parsed f(File(""));
    f.Write("s", "k", "a\r\n[evil]\r\nx=y");
    Parsed again(f.Serialize());
    EXPECT_EQ(again.Read("s", "k"), "a  [evil]  x=y");
    // The text that looks like a header and a key stays inside the value.
    EXPECT_EQ(again.Read("evil", "x"), std::nullopt);
    EXPECT_EQ(again.Read("s", "x"), std::nullopt);
    // The same names find the key, in memory and after parsing.
    Parsed named(File(""));
    named.Write("s\nt", "k\rl", "v");
    EXPECT_EQ(named.Read("s\nt", "k\rl"), "v");
    EXPECT_EQ(Parsed(named.Serialize()).Read("s\nt", "k\rl"), "v");
}

// Names that the file format cannot hold are written as given; this object still finds them,
// a fresh parse reads the line as the format says.
TEST_P(ProfileWriteIn, UnrepresentableNamesDoNotCrash)
{
    struct Case
    {
        const char* name;
        std::string section, key;
        std::string line;
        std::string parsedSection, parsedKey;
        std::optional<std::string> parsedValue;
    };
    // E.g. "a]b" is written as "[a]b]", which a fresh parse reads as section "a" with "b]"
    // ignored. A key "[h]" gives "[h]=v", which has ']' before '=' and so is read as a header.
    const std::vector<Case> cases = {
        {"section with ]", "a]b", "k", "[a]b]\r\nk=v\r\n", "a", "k", "v"},
        {"section with =", "a=b", "k", "[a=b]\r\nk=v\r\n", "a=b", "k", std::nullopt},
        {"key with =", "s", "k=x", "[s]\r\nk=x=v\r\n", "s", "k", "x=v"},
        {"key starting with ;", "s", ";c", "[s]\r\n;c=v\r\n", "s", ";c", std::nullopt},
        {"key that looks like a header", "s", "[h]", "[s]\r\n[h]=v\r\n", "h", "", std::nullopt},
    };
    for (const auto& c : cases) {
        Parsed f(File(""));
        f.Write(c.section, c.key, "v");
        EXPECT_EQ(f.Read(c.section, c.key), "v") << c.name;
        // The second write must find the line the first one added and replace it.
        f.Write(c.section, c.key, "v"); // found again, not added twice
        EXPECT_EQ(f.Serialize(), File(c.line)) << c.name;
        EXPECT_EQ(Parsed(File(c.line)).Read(c.parsedSection, c.parsedKey), c.parsedValue) << c.name;
    }
}

TEST_P(ProfileWriteIn, ManySectionsReadBackInOrder)
{
    Parsed f(File(""));
    // Writes 1000 sections, each with nine info keys and a count, interleaved with 1000 keys in
    // "group", which gets its own count last.
    for (int g = 1; g <= 1000; ++g) {
        f.Write("group", std::to_string(g), "name " + std::to_string(g));
        for (int j = 1; j <= 9; ++j)
            f.Write(std::to_string(g), std::to_string(j) + "_info", std::to_string(g * 100 + j));
        f.Write(std::to_string(g), "count", "9");
    }
    f.Write("group", "count", "1000");
    const std::string bytes = f.Serialize();
    Parsed again(bytes);
    // Saving the reparsed bytes again must give the same bytes.
    EXPECT_EQ(again.Serialize(), bytes);
    EXPECT_EQ(again.Read("group", "count"), "1000");
    for (int g = 1; g <= 1000; ++g) {
        ASSERT_EQ(again.Read("group", std::to_string(g)), "name " + std::to_string(g)) << g;
        for (int j = 1; j <= 9; ++j)
            ASSERT_EQ(again.Read(std::to_string(g), std::to_string(j) + "_info"),
                      std::to_string(g * 100 + j));
        ASSERT_EQ(again.Read(std::to_string(g), "count"), "9");
    }
    // The group section holds its 1001 keys before section 1.
    EXPECT_EQ(bytes.find(File("[group]\r\n1=name 1\r\n2=name 2\r\n")), 0u);
    // Part is used because the fragment lies mid-file, where no mark is; find returns npos when
    // nothing is found, and npos is never below the size. It shows that count=1000 joined the
    // group section after its last key, ahead of section 1, although 1000 sections had been added
    // since.
    EXPECT_LT(bytes.find(Part("1000=name 1000\r\ncount=1000\r\n[1]\r\n1_info=101\r\n")), bytes.size());
}

// Large sections and files find their names through indexes: the rules stay the same.
TEST_P(ProfileReadIn, LargeSectionsKeepTheRules)
{
    // The "big" section gets 100 keys, a later duplicate K5 and a commented k200. Then comes
    // "[k]=x", which is a header because ']' comes before '=', so "big" ends there. A second [BIG]
    // and a duplicate [S7] at the end are never read.
    std::string file = "[big]\r\n";
    for (int i = 0; i < 100; ++i)
        file += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    file += "K5=dup\r\n;k200=c\r\n[k]=x\r\nno equals\r\n\r\n[BIG]\r\nk0=second\r\nk300=second\r\n";
    for (int i = 0; i < 100; ++i)
        file += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    file += "[S7]\r\nk=dup\r\n";
    Parsed f(File(file));
    EXPECT_EQ(f.Read("Big", "K5"), "5");
    EXPECT_EQ(f.Read("big", "k99"), "99");
    // k200 sits in a comment, and k300 only in the second [BIG].
    EXPECT_EQ(f.Read("big", "k200"), std::nullopt);
    EXPECT_EQ(f.Read("big", "k300"), std::nullopt);
    EXPECT_EQ(f.Read("s7", "k"), "7");
    EXPECT_EQ(f.Read("s100", "k"), std::nullopt);
    // Writes land in the first matching section: k5=5 is replaced rather than K5=dup, and "added"
    // follows K5=dup, the last key line of "big".
    f.Write("BIG", "k5", "new");
    f.Write("big", "added", "1");
    f.Write("s7", "k", "8");
    f.Write("fresh", "k", "1");
    EXPECT_EQ(f.Read("big", "ADDED"), "1");
    std::string expected = file;
    auto replace = [&expected](const std::string& from, const std::string& to) {
        expected.replace(expected.find(from), from.size(), to);
    };
    replace("\r\nk5=5\r\n", "\r\nk5=new\r\n");
    replace("K5=dup\r\n", "K5=dup\r\nadded=1\r\n");
    replace("[s7]\r\nk=7\r\n", "[s7]\r\nk=8\r\n");
    // The section that did not exist is appended at the end.
    expected += "[fresh]\r\nk=1\r\n";
    EXPECT_EQ(f.Serialize(), File(expected));
}

TEST(ProfileParse, ReplacesTheContent)
{
    ProfileFile f("");
    f.Write("s", "k", "1");
    // Parse drops what was written before and leaves the object clean.
    f.Parse("[t]\nk=2\n");
    EXPECT_FALSE(f.Dirty());
    EXPECT_EQ(f.Read("s", "k"), std::nullopt);
    EXPECT_EQ(f.Read("t", "k"), "2");
}

// What UTF-16 can hold that UTF-8 cannot, and the other way round, goes through unharmed.
TEST(ProfileUtf16, KeepsWhatHasNoUtf8Form)
{
    const std::string le = "\xFF\xFE";
    struct Case
    {
        const char* name;
        std::string file;
        std::optional<std::string> value; // of [s] k
        std::string saved;                // after writing [s] n=1
    };
    // A file holding only a mark is an empty file in that encoding, and the new entry is written
    // in it. An odd trailing byte is no whole unit; it stays last, behind the lines added before
    // it. Lone surrogates, a pair and NUL units are read into values and saved as the same units.
    const std::vector<Case> cases = {
        {"mark only", le, std::nullopt, le + Utf16("[s]\r\nn=1\r\n", false)},
        {"big-endian mark only", "\xFE\xFF", std::nullopt, "\xFE\xFF" + Utf16("[s]\r\nn=1\r\n", true)},
        {"an odd last byte stays last", le + Utf16("[s]\r\nk=v\r\n", false) + "x", "v",
         le + Utf16("[s]\r\nk=v\r\nn=1\r\n", false) + "x"},
        {"an odd byte after the mark", le + "x", std::nullopt, le + Utf16("[s]\r\nn=1\r\n", false) + "x"},
        {"a lone high surrogate in a value",
         le + Utf16("[s]\r\nk=a", false) + "\x00\xD8"s + Utf16("b\r\n", false),
         "a\xED\xA0\x80"
         "b",
         le + Utf16("[s]\r\nk=a", false) + "\x00\xD8"s + Utf16("b\r\nn=1\r\n", false)},
        {"a lone low surrogate in a name",
         le + Utf16("[s]\r\n", false) + "\x00\xDC"s + Utf16("=1\r\nk=2\r\n", false), "2",
         le + Utf16("[s]\r\n", false) + "\x00\xDC"s + Utf16("=1\r\nk=2\r\nn=1\r\n", false)},
        {"a high surrogate at the end", le + Utf16("[s]\r\nk=v", false) + "\x3D\xD8"s, "v\xED\xA0\xBD",
         le + Utf16("[s]\r\nk=v", false) + "\x3D\xD8"s + Utf16("\r\nn=1\r\n", false)},
        {"a pair is one character", le + Utf16("[s]\r\nk=\xF0\x9F\x98\x80\r\n", false), "\xF0\x9F\x98\x80",
         le + Utf16("[s]\r\nk=\xF0\x9F\x98\x80\r\nn=1\r\n", false)},
        {"NUL characters", le + Utf16("[s]\r\nk=a", false) + "\0\0"s + Utf16("b\r\n", false), "a\0b"s,
         le + Utf16("[s]\r\nk=a", false) + "\0\0"s + Utf16("b\r\nn=1\r\n", false)},
    };
    for (const auto& c : cases) {
        Parsed f(c.file);
        EXPECT_EQ(f.Read("s", "k"), c.value) << c.name;
        f.Write("s", "n", "1");
        EXPECT_EQ(f.Serialize(), c.saved) << c.name;
        // A second parse of the saved bytes must read the same value and save the same bytes.
        Parsed again(f.Serialize());
        EXPECT_EQ(again.Read("s", "k"), c.value) << c.name;
        EXPECT_EQ(again.Serialize(), c.saved) << c.name;
    }
}

TEST(ProfileUtf16, AValueReadIsWrittenBackAsItWas)
{
    // Lone surrogates read out of one key and written into another stay the same code units.
    const std::string file =
        "\xFE\xFF" + Utf16("[s]\r\nk=", true) + "\xDB\xFF\xD8\x00"s + Utf16("\r\n", true);
    // The value holds two lone surrogate units. Read gives bytes for them, and writing those bytes
    // into "copy" must reproduce the same units.
    Parsed f(file);
    f.Write("s", "copy", f.Read("s", "k").value());
    EXPECT_EQ(f.Serialize(), file + Utf16("copy=", true) + "\xDB\xFF\xD8\x00"s + Utf16("\r\n", true));
}

TEST(ProfileUtf16, BytesThatAreNoUtf8AreWrittenAsReplacementCharacters)
{
    // A file holding only a little-endian mark is UTF-16, so the write is converted. Each byte
    // that belongs to no valid sequence becomes one replacement character, three here.
    Parsed f("\xFF\xFE");
    f.Write("s", "k", "a\xE9z\xED\xA0");
    EXPECT_EQ(f.Serialize(),
              "\xFF\xFE" + Utf16("[s]\r\nk=a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\r\n", false));
}

TEST(ProfileUtf16, OnlyALeadingMarkCounts)
{
    // UTF-16 without a mark, or a mark later on, is bytes like any other.
    const std::string noMark = Utf16("[s]\r\nk=v\r\n", false);
    // Without a leading mark the bytes are read as they are, so the zero bytes between the
    // characters keep every name from matching.
    EXPECT_EQ(Parsed(noMark).Read("s", "k"), std::nullopt);
    // A mark inside a value stays part of the value.
    EXPECT_EQ(Parsed("[s]\r\nk=\xFF\xFEv\r\n").Read("s", "k"), "\xFF\xFEv");
    // Other leading bytes that are no UTF-16 mark are kept byte for byte on save.
    EXPECT_EQ(Parsed("\xEF\xBB\xBF[s]\r\nk=v\r\n").Serialize(), "\xEF\xBB\xBF[s]\r\nk=v\r\n");
}

} // namespace
