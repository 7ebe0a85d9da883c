// The text conversions between the program's 8-bit text and the wide text of the controls.
#include "vcl/sysutils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each UTF-16 unit is written as four hex digits and a space, so a failed comparison shows the
// exact units. The 8-byte buffer holds those five characters and the terminator.
std::string Hex(const WideString& w)
{
    std::string out;
    char buf[8];
    for (char16_t c : w) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

TEST(TextConversion, BytesThatAreNotUtf8TravelAsLoneSurrogatesAndComeBack)
{
    struct Case
    {
        const char* name;
        std::string text;
        WideString wide;
    };
    // Valid UTF-8 decodes as usual. Each byte of an invalid or cut-short sequence becomes the lone
    // surrogate 0xDC00 plus that byte, so 0xE9 becomes 0xDCE9, and FromWide turns it back into the
    // byte. Decoding resumes at the next byte, so a valid character after the bad ones still
    // decodes.
    const std::vector<Case> cases = {
        {"ASCII", "a.wav", u"a.wav"},
        {"UTF-8", "caf\xc3\xa9", u"caf\u00e9"},
        {"four bytes", "\xf0\x9f\x8e\xb5", u"\U0001F3B5"},
        {"Latin-1", "caf\xe9.wav", u"caf\xdce9.wav"},
        {"lone continuation", "\x80", u"\xdc80"},
        {"0xFF", "\xff", u"\xdcff"},
        {"overlong", "\xc0\xaf", u"\xdcc0\xdcaf"},
        {"encoded surrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},
        {"cut short at the end", "\xe2\x82", u"\xdce2\xdc82"},
        {"cut short before ASCII",
         "\xe2\x82"
         "A",
         u"\xdce2\xdc82"
         "A"},
        {"valid after invalid", "\xe9\xc3\xa9", u"\xdce9\u00e9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(ToWide(c.text)), Hex(c.wide)) << c.name;
        EXPECT_EQ(FromWide(ToWide(c.text)), c.text) << c.name;
    }
}

TEST(TextConversion, EveryTextOfOneOrTwoBytesComesBackUnchanged)
{
    // Every single byte and all 65536 pairs are tried. ASSERT stops at the first failure, so one
    // bad byte cannot flood the output.
    for (int a = 0; a < 256; ++a) {
        std::string one(1, static_cast<char>(a));
        ASSERT_EQ(FromWide(ToWide(one)), one) << "byte " << a;
        for (int b = 0; b < 256; ++b) {
            std::string two = one + static_cast<char>(b);
            ASSERT_EQ(FromWide(ToWide(two)), two) << "bytes " << a << " " << b;
        }
    }
}

TEST(TextConversion, OtherLoneSurrogatesBecomeTheReplacementCharacter)
{
    // These units lie outside 0xDC80 to 0xDCFF, the range the bytes map to, or they are high
    // surrogates with no low one after them. FromWide writes them as the three-byte replacement
    // character, so only the first three bytes of the output are compared.
    const std::vector<WideString> cases = {u"\xd800",
                                           u"\xdbff"
                                           "a",
                                           u"\xdc7f", u"\xdd00", u"\xdfff"};
    for (const auto& w : cases)
        EXPECT_EQ(FromWide(w).substr(0, 3), "\xef\xbf\xbd") << Hex(w);
    EXPECT_EQ(FromWide(u"\xd83c\xdfb5"), "\xf0\x9f\x8e\xb5"); // a pair is one character
}

} // namespace
