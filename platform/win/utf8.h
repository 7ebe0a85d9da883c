#pragma once
// UTF-8 as the layers check and decode it: one rule for the text conversion and the
// desktop entries.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tirl::win {

// The code point of the valid UTF-8 sequence at `i`, and its length; 0 when there is none.
inline std::size_t DecodeUtf8(const std::string& text, std::size_t i, std::uint32_t& cp)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    const std::size_t len = c < 0x80             ? 1
                            : (c & 0xE0) == 0xC0 ? 2
                            : (c & 0xF0) == 0xE0 ? 3
                            : (c & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (len == 0 || i + len > text.size())
        return 0;
    cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

inline bool IsUtf8(const std::string& text)
{
    std::uint32_t cp = 0;
    for (std::size_t i = 0, len = 0; i < text.size(); i += len)
        if ((len = DecodeUtf8(text, i, cp)) == 0)
            return false;
    return true;
}

} // namespace tirl::win
