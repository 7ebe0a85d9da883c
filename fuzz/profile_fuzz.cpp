// Parses arbitrary bytes as an ini file, reads and writes some keys, and checks that the
// written keys read back, that no text adds lines, and that the saved form is stable.
#include "win/profile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

using tirl::win::kProfileValueLimit;
using tirl::win::ProfileFile;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(std::string s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string Clean(std::string s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    return s;
}

// What a read of a written value gives before the length limit.
std::string AsRead(const std::string& value)
{
    std::string v = Trim(Clean(value));
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
    return v;
}

// A read gives the whole value, or a prefix that stops at most three bytes short of the
// limit, and only in front of a UTF-8 lead byte.
bool ReadMatches(const std::optional<std::string>& got, const std::string& whole)
{
    if (!got)
        return false;
    if (whole.size() <= kProfileValueLimit)
        return *got == whole;
    if (got->size() > kProfileValueLimit || got->size() + 3 < kProfileValueLimit ||
        whole.compare(0, got->size(), *got) != 0)
        return false;
    return got->size() == kProfileValueLimit || static_cast<unsigned char>(whole[got->size()]) >= 0xC0;
}

bool Representable(const std::string& section, const std::string& key)
{
    return section.find_first_of("]=") == std::string::npos && key.find('=') == std::string::npos &&
           !(key.size() > 0 && key[0] == ';') &&
           !(key.size() > 0 && key[0] == '[' && key.find(']') != std::string::npos);
}

// The file's mark: UTF-8, UTF-16 LE or BE, or none.
std::string Mark(const std::string& s)
{
    if (s.rfind("\xEF\xBB\xBF", 0) == 0)
        return s.substr(0, 3);
    if (s.rfind("\xFF\xFE", 0) == 0 || s.rfind("\xFE\xFF", 0) == 0)
        return s.substr(0, 2);
    return "";
}

bool IsUtf16(const std::string& s)
{
    return Mark(s).size() == 2;
}

// The text after the mark as code units: bytes, or UTF-16 units without an odd last byte.
std::u16string Units(const std::string& s)
{
    const std::string mark = Mark(s);
    std::u16string units;
    if (mark.size() == 2) {
        const bool bigEndian = mark[0] == '\xFE';
        for (size_t i = 2; i + 1 < s.size(); i += 2) {
            auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
            units += static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a);
        }
    } else {
        for (size_t i = mark.size(); i < s.size(); ++i)
            units += static_cast<char16_t>(static_cast<unsigned char>(s[i]));
    }
    return units;
}

// A byte-order mark read from the file goes back in front of the first line.
bool OnlyCrlfLineEnds(const std::string& bytes)
{
    const std::u16string s = Units(bytes);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' && (i + 1 == s.size() || s[i + 1] != u'\n'))
            return false;
        if (s[i] == u'\n' && (i == 0 || s[i - 1] != u'\r'))
            return false;
    }
    return s.empty() || (s.size() >= 2 && s.compare(s.size() - 2, 2, u"\r\n") == 0);
}

size_t Lines(const std::string& s)
{
    size_t n = 0;
    for (char16_t c : Units(s))
        n += c == u'\n';
    return n;
}

// Text that a UTF-16 file holds as it is (other bytes are written as U+FFFD there).
bool IsUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80                 ? 1
                     : c >= 0xC2 && c <= 0xDF ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
        if (len == 0 || i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        const auto second = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
        if ((c == 0xE0 && second < 0xA0) || (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
            return false;
        i += len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    std::vector<std::pair<std::string, std::string>> names;
    const int nameCount = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < nameCount; ++i) {
        std::string section = in.ConsumeRandomLengthString(24);
        names.emplace_back(section, in.ConsumeRandomLengthString(24));
    }
    struct Write
    {
        std::string section, key, value;
    };
    std::vector<Write> writes;
    const int writeCount = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < writeCount; ++i) {
        Write w;
        w.section = in.ConsumeBool() && !names.empty() ? names[i % names.size()].first
                                                       : in.ConsumeRandomLengthString(24);
        w.key = in.ConsumeBool() && !names.empty() ? names[i % names.size()].second
                                                   : in.ConsumeRandomLengthString(24);
        w.value = in.ConsumeBool() ? std::string(in.ConsumeIntegralInRange<size_t>(2040, 2060), 'v') +
                                         in.ConsumeRandomLengthString(8)
                                   : in.ConsumeRandomLengthString(64);
        writes.push_back(std::move(w));
    }
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    ProfileFile file("");
    file.Parse(bytes);
    const std::string original = file.Serialize();
    Check(OnlyCrlfLineEnds(original));
    // The mark is kept exactly when the file began with one.
    Check(Mark(original) == Mark(bytes));
    ProfileFile reparsed("");
    reparsed.Parse(original);
    Check(reparsed.Serialize() == original);
    for (const auto& [section, key] : names) {
        auto value = file.Read(section, key);
        Check(!value || value->size() <= kProfileValueLimit);
        Check(reparsed.Read(section, key) == value);
    }

    std::map<std::pair<std::string, std::string>, std::string> expected;
    bool allRepresentable = true;
    for (const auto& w : writes) {
        file.Write(w.section, w.key, w.value);
        const std::string section = Trim(Clean(w.section));
        const std::string key = Trim(Clean(w.key));
        expected[{Lower(section), Lower(key)}] = AsRead(w.value);
        allRepresentable = allRepresentable && Representable(section, key) &&
                           (!IsUtf16(bytes) || (IsUtf8(section) && IsUtf8(key) && IsUtf8(w.value)));
    }
    for (const auto& w : writes)
        Check(ReadMatches(file.Read(w.section, w.key),
                          expected[{Lower(Trim(Clean(w.section))), Lower(Trim(Clean(w.key)))}]));

    const std::string saved = file.Serialize();
    Check(OnlyCrlfLineEnds(saved));
    // Each write adds at most a header and a key line.
    Check(Lines(saved) <= Lines(original) + 2 * writes.size());
    ProfileFile again("");
    again.Parse(saved);
    Check(again.Serialize() == saved);
    if (allRepresentable) {
        for (const auto& w : writes)
            Check(ReadMatches(again.Read(w.section, w.key),
                              expected[{Lower(Trim(Clean(w.section))), Lower(Trim(Clean(w.key)))}]));
    }
    return 0;
}
