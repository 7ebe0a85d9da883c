#include "win/profile.h"

#include "win/atomicfile.h"
#include "win/winpath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace tirl::win {
namespace {

// An editor's UTF-8 byte-order mark: read past it, and put it back when saving.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class Loaded
{
    Missing,
    Bytes,
    Unreadable
};

// The whole file, or why there is none. A FIFO or device is never opened for good (it could
// block or have effects): such a path reads empty, and a save refuses it.
Loaded ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    if (path.empty())
        return Loaded::Missing;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Loaded::Missing : Loaded::Unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Loaded::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Loaded::Missing;
    }
    const bool read = ReadAll(fd, bytes);
    ::close(fd);
    return read ? Loaded::Bytes : Loaded::Unreadable;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s, size_t from = 0, size_t to = std::string::npos)
{
    if (to > s.size())
        to = s.size();
    while (from < to && IsBlank(s[from]))
        ++from;
    while (to > from && IsBlank(s[to - 1]))
        --to;
    return s.substr(from, to - from);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A line break inside a name or value would start a line of its own in the file.
std::string WithoutLineBreaks(std::string s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// Names are looked up the way the file's own names are read: blanks around them don't count.
std::string NormalName(const std::string& name)
{
    return Trim(WithoutLineBreaks(name));
}

enum class LineKind
{
    Other,
    Header,
    Entry
};

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    std::string name; // section or key name, trimmed
    size_t valueFrom = 0;
};

ParsedLine ParseLine(const std::string& line)
{
    ParsedLine p;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i == line.size() || line[i] == ';')
        return p;
    // A "]" only closes a header before any "=": then no value can turn a key line into one.
    size_t eq = line.find('=', i);
    if (line[i] == '[') {
        size_t close = line.find(']', i + 1);
        if (close != std::string::npos && close < eq) {
            p.kind = LineKind::Header;
            p.name = Trim(line, i + 1, close);
            return p;
        }
    }
    if (eq == std::string::npos)
        return p;
    p.kind = LineKind::Entry;
    p.name = Trim(line, i, eq);
    p.valueFrom = eq + 1;
    return p;
}

std::string EntryValue(const std::string& line, size_t valueFrom)
{
    std::string v = Trim(line, valueFrom);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Cuts at `limit` bytes, moving the cut back to the start of a UTF-8 sequence it would split.
std::string CutUtf8(const std::string& s, size_t limit)
{
    if (s.size() <= limit)
        return s;
    size_t k = limit;
    while (k > 0 && limit - k < 3 && IsContinuation(static_cast<unsigned char>(s[k])))
        --k;
    if (k < limit) {
        auto lead = static_cast<unsigned char>(s[k]);
        size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (lead >= 0xC0 && lead <= 0xF7 && k + len > limit)
            return s.substr(0, k);
    }
    return s.substr(0, limit);
}

} // namespace

struct ProfileFile::Impl
{
    struct Entry
    {
        size_t line;
        size_t valueFrom; // where the value starts, just after the "=" that ends the name
    };
    struct Section
    {
        std::string header;
        std::vector<std::string> lines;
        std::unordered_map<std::string, Entry> keys; // lowercase name -> first line with it
        size_t insertAt = 0;                         // after the last entry, or 0 when there is none
    };

    std::string path;
    std::vector<std::string> preamble; // lines before the first section
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> sectionIndex; // lowercase name -> first section with it
    bool byteOrderMark = false;
    bool unreadable = false; // the file exists but could not be read: saving it would lose it
    bool dirty = false;

    void Clear()
    {
        byteOrderMark = false;
        preamble.clear();
        sections.clear();
        sectionIndex.clear();
        dirty = false;
    }

    void AddLine(std::string line)
    {
        ParsedLine p = ParseLine(line);
        if (p.kind == LineKind::Header) {
            sectionIndex.emplace(Lower(p.name), sections.size());
            sections.push_back(Section{std::move(line), {}, {}, 0});
            return;
        }
        if (sections.empty()) {
            preamble.push_back(std::move(line));
            return;
        }
        Section& s = sections.back();
        if (p.kind == LineKind::Entry) {
            s.keys.emplace(Lower(p.name), Entry{s.lines.size(), p.valueFrom});
            s.insertAt = s.lines.size() + 1;
        }
        s.lines.push_back(std::move(line));
    }

    const Section* FindSection(const std::string& section) const
    {
        auto it = sectionIndex.find(Lower(NormalName(section)));
        return it == sectionIndex.end() ? nullptr : &sections[it->second];
    }
};

ProfileFile::ProfileFile(std::string hostPath) : impl_(std::make_unique<Impl>())
{
    impl_->path = std::move(hostPath);
    std::string bytes;
    Loaded loaded = ReadWholeFile(impl_->path, bytes);
    impl_->unreadable = loaded == Loaded::Unreadable;
    if (loaded == Loaded::Bytes)
        Parse(bytes);
}

ProfileFile::~ProfileFile() = default;

void ProfileFile::Parse(const std::string& bytes)
{
    impl_->Clear();
    size_t start = 0;
    const size_t n = bytes.size();
    if (bytes.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        impl_->byteOrderMark = true;
        start = kByteOrderMark.size();
    }
    while (start < n) {
        size_t end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        impl_->AddLine(bytes.substr(start, end - start));
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

std::optional<std::string> ProfileFile::Read(const std::string& section, const std::string& key) const
{
    const Impl::Section* s = impl_->FindSection(section);
    if (!s)
        return std::nullopt;
    auto it = s->keys.find(Lower(NormalName(key)));
    if (it == s->keys.end())
        return std::nullopt;
    return CutUtf8(EntryValue(s->lines[it->second.line], it->second.valueFrom), kProfileValueLimit);
}

void ProfileFile::Write(const std::string& section, const std::string& key, const std::string& value)
{
    // Any write makes the next Flush() rewrite the file, also when the text stays the same,
    // so a save into a folder that cannot be written always reports it.
    impl_->dirty = true;
    const std::string sectionName = NormalName(section);
    const std::string keyName = NormalName(key);
    const std::string cleanValue = WithoutLineBreaks(value);
    const std::string sectionLower = Lower(sectionName);
    auto found = impl_->sectionIndex.find(sectionLower);
    if (found == impl_->sectionIndex.end()) {
        found = impl_->sectionIndex.emplace(sectionLower, impl_->sections.size()).first;
        impl_->sections.push_back(Impl::Section{"[" + sectionName + "]", {}, {}, 0});
    }
    Impl::Section& s = impl_->sections[found->second];
    const std::string keyLower = Lower(keyName);
    auto k = s.keys.find(keyLower);
    if (k != s.keys.end()) {
        // The key keeps the spelling it has in the file; only its value changes.
        std::string& line = s.lines[k->second.line];
        std::string name = Trim(line, 0, k->second.valueFrom - 1);
        k->second.valueFrom = name.size() + 1;
        line = name + "=" + cleanValue;
        return;
    }
    // Only lines after the last entry move, and none of them is indexed.
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(s.insertAt), keyName + "=" + cleanValue);
    s.keys.emplace(keyLower, Impl::Entry{s.insertAt, keyName.size() + 1});
    ++s.insertAt;
}

std::string ProfileValueAsRead(const std::string& written)
{
    return CutUtf8(EntryValue(WithoutLineBreaks(written), 0), kProfileValueLimit);
}

bool ProfileFile::Dirty() const
{
    return impl_->dirty;
}

std::string ProfileFile::Serialize() const
{
    size_t total = impl_->byteOrderMark ? kByteOrderMark.size() : 0;
    for (const auto& line : impl_->preamble)
        total += line.size() + 2;
    for (const auto& s : impl_->sections) {
        total += s.header.size() + 2;
        for (const auto& line : s.lines)
            total += line.size() + 2;
    }
    std::string out;
    out.reserve(total);
    if (impl_->byteOrderMark)
        out = kByteOrderMark;
    auto put = [&out](const std::string& line) {
        out += line;
        out += "\r\n";
    };
    for (const auto& line : impl_->preamble)
        put(line);
    for (const auto& s : impl_->sections) {
        put(s.header);
        for (const auto& line : s.lines)
            put(line);
    }
    return out;
}

bool ProfileFile::CanSave() const
{
    return !impl_->unreadable && CanSaveFile(impl_->path);
}

bool ProfileFile::Flush()
{
    if (!impl_->dirty)
        return true;
    if (impl_->unreadable || !SaveFile(impl_->path, Serialize(), 0666 & ~CurrentUmask()))
        return false;
    impl_->dirty = false;
    return true;
}

} // namespace tirl::win

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* deflt, char* buffer,
                               DWORD size, const char* fileName)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    if (!section || !key)
        return 0; // listing sections or keys is not supported
    std::optional<std::string> value;
    if (fileName) {
        if (auto host = tirl::win::HostPath(fileName))
            value = tirl::win::ProfileFile(*host).Read(section, key);
    }
    std::string text = value ? *value : std::string(deflt ? deflt : "");
    text = tirl::win::CutUtf8(text, size - 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName)
{
    // A missing key or value would delete on Windows; this program never deletes.
    if (!section || !key || !value || !fileName)
        return 0;
    auto host = tirl::win::HostPath(fileName);
    if (!host)
        return 0;
    tirl::win::ProfileFile file(*host);
    file.Write(section, key, value);
    return file.Flush() ? 1 : 0;
}
