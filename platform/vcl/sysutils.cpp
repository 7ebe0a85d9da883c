/*
 * Converts between the program's UTF-8 text and UTF-16 wide text, and parses and formats integers.
 * ToWide decodes with DecodeUtf8, and any byte it rejects becomes an escaped low surrogate.
 * FromWide turns those escapes back into the raw byte before it replaces other lone surrogates, so
 * 8-bit text round-trips even when it is not valid UTF-8. Code points above U+FFFF travel as
 * surrogate pairs. StrToIntDef parses by hand, so malformed or out-of-range text yields the
 * caller's default instead of an exception.
 */
#include "vcl/sysutils.h"
#include "win/utf8.h"

#include <cctype>
#include <cstdint>

namespace {

// A byte that is no part of valid UTF-8 (a Latin-1 file name, say) becomes a lone low
// surrogate U+DC80..U+DCFF and turns back into the same byte, so no name is lost.
constexpr char16_t kEscapedByte = 0xDC00;

using tirl::win::DecodeUtf8;

// Writes one code point as one to four bytes. For example, U+00E9 gives 0xC0|3 = 0xC3, then
// 0x80|0x29 = 0xA9.
void AppendUtf8(String& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

WideString ToWide(const String& text)
{
    WideString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {
            // A rejected byte b becomes 0xDC00+b, so a lone 0xE9 becomes U+DCE9. Only that one
            // byte is consumed, and decoding resumes at the next byte.
            out.push_back(static_cast<char16_t>(kEscapedByte + static_cast<unsigned char>(text[i])));
            ++i;
            continue;
        }
        i += len;
        // Example split: U+1F600 minus 0x10000 is 0xF600, giving 0xD800+0x3D = 0xD83D, then
        // 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

String FromWide(const WideString& text)
{
    String out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        // A valid pair is joined first, because its low half may itself lie in U+DC80..U+DCFF and
        // must not be taken for an escaped byte.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= kEscapedByte + 0x80 && cp <= kEscapedByte + 0xFF) {
            // The byte is pushed raw, not UTF-8 encoded, which restores exactly what ToWide
            // escaped.
            out.push_back(static_cast<char>(cp - kEscapedByte));
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Lone surrogates outside the escape range, such as U+D800 or U+DC10, cannot be
            // written as UTF-8.
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

String IntToStr(int value)
{
    return std::to_string(value);
}

int StrToIntDef(const String& text, int deflt)
{
    size_t i = 0;
    const size_t n = text.size();
    // Only blanks and tabs are skipped, and only before the number. Trailing blanks fail in the
    // digit loop.
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, gives deflt.
    if (i == n)
        return deflt;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        int digit;
        char c = text[i];
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return deflt;
        value = value * base + digit;
        // The check runs after every digit, so value stays far inside 64 bits, and the same 32-bit
        // limit applies to both bases.
        if (value > 0xFFFFFFFFull)
            return deflt;
    }
    if (base == 16) {
        // Hexadecimal covers the whole 32 bits, as the class library reads it: $FFFFFFFF is -1.
        auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        // A sign applies after the 32-bit reinterpretation, so "-$10" gives -16 and "-$FFFFFFFF"
        // gives 1.
        return negative ? static_cast<int>(-static_cast<std::int64_t>(v)) : v;
    }
    std::int64_t signedValue =
        negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    // The range is checked after the sign is applied, so "-2147483648" is accepted while
    // "2147483648" gives deflt.
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return deflt;
    return static_cast<int>(signedValue);
}
