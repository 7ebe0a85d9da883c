#include "win/profile.h"

#include "win/atomicfile.h"
#include "win/winpath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace tirl::win {
namespace {

// An editor's UTF-8 byte-order mark: read past it, and put it back when saving.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

enum class Encoding
{
    Bytes,
    Utf8Marked,
    Utf16Le,
    Utf16Be
};

enum class Loaded
{
    Missing,
    Bytes,
    Unreadable
};

std::atomic<int64_t> settleTime{2'000'000'000};

int64_t Now()
{
    timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The whole file, or why there is none. A FIFO or device is never opened for good (it could
// block or have effects): such a path reads empty, and a save refuses it. `stamp` is set
// when the file is known to have held these bytes while it kept that stamp: it did not
// change during the read, nor so shortly before that a change could keep its times.
Loaded ReadWholeFile(const std::string& path, std::string& bytes, std::optional<FileStamp>& stamp)
{
    bytes.clear();
    stamp.reset();
    if (path.empty())
        return Loaded::Missing;
    const int64_t start = Now();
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
    struct stat after;
    const FileStamp before = StampOf(st);
    if (read && ::fstat(fd, &after) == 0 && StampOf(after) == before &&
        std::max(before.modified, before.changed) < start - settleTime.load())
        stamp = before;
    ::close(fd);
    return read ? Loaded::Bytes : Loaded::Unreadable;
}

void PutUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 text as UTF-8. A surrogate without its partner gets the three bytes that its code
// would have, so that it goes back to the file as it came; a last odd byte is handed back
// apart, to be put after the text again.
std::string FromUtf16(std::string_view units, bool bigEndian, std::string& oddByte)
{
    std::string out;
    out.reserve(units.size() / 2);
    const size_t n = units.size() / 2;
    auto unit = [&](size_t i) -> uint32_t {
        auto hi = static_cast<unsigned char>(units[2 * i + (bigEndian ? 0 : 1)]);
        auto lo = static_cast<unsigned char>(units[2 * i + (bigEndian ? 1 : 0)]);
        return static_cast<uint32_t>(hi) << 8 | lo;
    };
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            uint32_t next = unit(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
        }
        PutUtf8(out, u);
    }
    oddByte = units.size() % 2 ? std::string(1, units.back()) : std::string();
    return out;
}

// The next character of `s` at `i`, moving `i` past it. The three-byte form of a lone
// surrogate counts as that surrogate; a byte that starts no valid sequence is U+FFFD.
uint32_t NextCodePoint(std::string_view s, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t len = 0;
    uint32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    }
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k < len; ++k) {
        unsigned char c = byte(i + k);
        if (k == 1 ? c < low || c > high : (c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | (c & 0x3F);
    }
    i += len;
    return cp;
}

void PutUtf16(std::string& out, std::string_view text, bool bigEndian)
{
    auto put = [&](uint32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodePoint(text, i);
        if (cp < 0x10000) {
            put(cp);
        } else {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s, size_t from = 0, size_t to = std::string_view::npos)
{
    if (to > s.size())
        to = s.size();
    while (from < to && IsBlank(s[from]))
        ++from;
    while (to > from && IsBlank(s[to - 1]))
        --to;
    return s.substr(from, to - from);
}

char LowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    return true;
}

uint64_t NameHash(std::string_view name)
{
    uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(LowerChar(c));
        h *= 1099511628211ull;
    }
    // Mixed, so that the low bits that pick a slot depend on every byte.
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// A line break inside a name or value would start a line of its own in the file.
std::string WithoutLineBreaks(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// Names are looked up the way the file's own names are read: blanks around them don't count.
std::string NormalName(const std::string& name)
{
    return std::string(Trim(WithoutLineBreaks(name)));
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
    std::string_view name; // section or key name, trimmed
    size_t valueFrom = 0;
};

ParsedLine ParseLine(std::string_view line)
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
        if (close != std::string_view::npos && close < eq) {
            p.kind = LineKind::Header;
            p.name = Trim(line, i + 1, close);
            return p;
        }
    }
    if (eq == std::string_view::npos)
        return p;
    p.kind = LineKind::Entry;
    p.name = Trim(line, i, eq);
    p.valueFrom = eq + 1;
    return p;
}

std::string EntryValue(std::string_view line, size_t valueFrom)
{
    std::string_view v = Trim(line, valueFrom);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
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

// Ids (of sections or lines) by their names without case, the first id of each name only;
// the names are not stored: `nameOf(id)` gives them.
constexpr uint32_t kNone = UINT32_MAX;

class NameTable
{
public:
    template <class NameOf> uint32_t Find(std::string_view name, NameOf nameOf) const
    {
        if (slots_.empty())
            return kNone;
        const uint64_t hash = NameHash(name);
        const auto tag = static_cast<uint32_t>(hash >> 32);
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.id == kNone || (slot.tag == tag && SameName(nameOf(slot.id), name)))
                return slot.id;
        }
    }

    // Adds `id` under its name unless an earlier id has that name.
    template <class NameOf> void Add(uint32_t id, NameOf nameOf) { Add(id, nameOf(id), nameOf); }
    template <class NameOf> void Add(uint32_t id, std::string_view name, NameOf nameOf)
    {
        if ((count_ + 1) * 2 > slots_.size())
            Grow(nameOf);
        if (Place(id, name, nameOf))
            ++count_;
    }

    // Room for `n` ids without growing.
    void Reserve(size_t n)
    {
        size_t size = 16;
        while (size < n * 2)
            size *= 2;
        if (size > slots_.size() && count_ == 0)
            slots_.assign(size, Slot{});
    }

private:
    // The upper half of the name's hash beside the id spares most comparisons of names.
    struct Slot
    {
        uint32_t id = kNone;
        uint32_t tag = 0;
    };

    template <class NameOf> bool Place(uint32_t id, std::string_view name, NameOf nameOf)
    {
        const uint64_t hash = NameHash(name);
        const auto tag = static_cast<uint32_t>(hash >> 32);
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.id == kNone) {
                slot = Slot{id, tag};
                return true;
            }
            if (slot.tag == tag && SameName(nameOf(slot.id), name))
                return false;
        }
    }

    template <class NameOf> void Grow(NameOf nameOf)
    {
        std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.id != kNone)
                Place(slot.id, nameOf(slot.id), nameOf);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

std::string Lower(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        c = LowerChar(c);
    return out;
}

// Names as a lookup is filed under: without case, the section first. A name holds no line
// break, so none can run into the other.
std::string LookupName(std::string_view section, std::string_view key)
{
    return Lower(section) + "\n" + Lower(key);
}

// What a read found in one version of a file, kept so that an object on the same version
// later needs not read the file for it.
struct Lookup
{
    std::optional<std::string> value; // as the read delivered it; nothing for a missing key
    std::string line;                 // the key's line, as the file has it
    std::string name;                 // the key's name, as the file spells it
    uint64_t lineAt = 0;              // where the line starts in the text
    std::optional<uint64_t> insertAt; // where new keys of the section go; nothing: no section
};

// The lookups made in one version of a file, told by its stamp.
struct Summary
{
    std::string path;
    FileStamp stamp;
    bool verbatim = false; // the bytes are what a save of the file unchanged would write
    size_t markSize = 0;   // the bytes before the text; nothing is known of UTF-16 files' places
    std::unordered_map<std::string, Lookup> lookups;
    size_t bytes = 0; // held by the lookups, about

    const Lookup* Find(const std::string& name) const
    {
        auto found = lookups.find(name);
        return found == lookups.end() ? nullptr : &found->second;
    }
};

// Enough for a load operation of the program; a file read for more is not kept.
constexpr size_t kMaxLookups = 4096;
constexpr size_t kMaxLookupBytes = 1 << 20;

// About the memory that a lookup holds: its names and its line, which the value and the
// name repeat at most.
size_t LookupSize(std::string_view section, std::string_view key, size_t lineLength)
{
    return 2 * (section.size() + key.size() + 1) + 3 * lineLength;
}
constexpr size_t kMaxSummaries = 8;

std::mutex summariesLock;
std::vector<std::shared_ptr<const Summary>> summaries; // the latest last

std::shared_ptr<const Summary> KnownSummary(const std::string& path)
{
    std::lock_guard<std::mutex> lock(summariesLock);
    for (const auto& s : summaries)
        if (s->path == path)
            return s;
    return nullptr;
}

void ForgetSummary(const std::string& path)
{
    std::lock_guard<std::mutex> lock(summariesLock);
    std::erase_if(summaries, [&](const auto& s) { return s->path == path; });
}

// Keeps `summary`, with what an earlier one of the same version knew besides.
void KeepSummary(std::shared_ptr<Summary> summary)
{
    std::lock_guard<std::mutex> lock(summariesLock);
    for (const auto& s : summaries)
        if (s->path == summary->path && s->stamp == summary->stamp)
            for (const auto& [name, lookup] : s->lookups) {
                const size_t size = LookupSize(name, "", lookup.line.size());
                if (summary->lookups.size() < kMaxLookups && summary->bytes + size <= kMaxLookupBytes &&
                    summary->lookups.emplace(name, lookup).second)
                    summary->bytes += size;
            }
    std::erase_if(summaries, [&](const auto& s) { return s->path == summary->path; });
    summaries.push_back(std::move(summary));
    if (summaries.size() > kMaxSummaries)
        summaries.erase(summaries.begin());
}

} // namespace

struct ProfileFile::Impl
{
    // A line is where it starts in `text` (the file as read, in UTF-8 when the file is in
    // UTF-16), or, marked kAdded, where its record starts in `added`: a line written since,
    // as its Record and its bytes. The file's own lines are never copied.
    static constexpr uint64_t kAdded = uint64_t(1) << 63;
    struct Record
    {
        uint64_t nameLength; // of a key: its name at the start; of a header: after the "["
        uint64_t length;
    };
    struct Section
    {
        uint32_t header;   // its header line
        uint32_t end;      // one past its last line from the file
        uint32_t insertAt; // where new keys go: after the last entry, or after the header
    };
    // Keep the files with the most lines far from the limit of the 32-bit line numbers.
    static constexpr size_t kMaxFileLines = UINT32_MAX / 2;
    // Sections with more lines than this get their keys indexed when first looked into.
    static constexpr size_t kScanLimit = 16;

    std::string path;
    Encoding encoding = Encoding::Bytes;
    std::string oddByte; // the last byte of a UTF-16 file with an odd length
    std::string text;
    std::string added;
    std::vector<uint64_t> lines;
    uint32_t fileLines = 0;   // the lines read from the file: the first ones of `lines`
    uint32_t preambleEnd = 0; // lines before the first section
    std::vector<Section> sections;
    NameTable sectionNames;
    std::unordered_map<uint32_t, std::vector<uint32_t>> inserted; // keys written into a section
    mutable std::unordered_map<uint32_t, NameTable> keyNames;     // the keys of large sections
    bool unreadable = false; // the file exists but could not be read: saving it would lose it
    bool dirty = false;
    bool verbatim = false; // every line of `text` ends in CR LF, as a save writes them

    // The stamp of the file while it held `text`, when that is sure. Until something is
    // written, the lookups made are kept for later objects on the same version of the file.
    std::optional<FileStamp> stamp;
    bool written = false;
    mutable std::unordered_map<std::string, Lookup> lookups;
    mutable bool tooManyLookups = false;
    mutable size_t lookupBytes = 0;

    // Not read yet: what the last reader of this version of the file found answers the
    // reads, and the writes that leave it as it is wait here.
    std::shared_ptr<const Summary> known;
    struct Pending
    {
        std::string section, key, value;
    };
    std::vector<Pending> pending;
    bool pendingChanges = false; // some of them change the file, where the summary tells
    // Saved by splicing the writes into the file's runs: it is read once needed.
    bool readAgain = false;

    // The names by which the tables find sections and keys.
    auto SectionNameOf() const
    {
        return [this](uint32_t s) { return SectionName(s); };
    }
    auto KeyNameOf() const
    {
        return [this](uint32_t i) { return KeyAt(i).name; };
    }

    void Clear()
    {
        encoding = Encoding::Bytes;
        oddByte.clear();
        text.clear();
        added.clear();
        lines.clear();
        fileLines = preambleEnd = 0;
        sections.clear();
        sectionNames = NameTable();
        inserted.clear();
        keyNames.clear();
        dirty = false;
        verbatim = false;
    }

    void ReadFile()
    {
        std::string bytes;
        std::optional<FileStamp> read;
        const Loaded loaded = ReadWholeFile(path, bytes, read);
        unreadable = loaded == Loaded::Unreadable;
        Load(std::move(bytes));
        stamp = unreadable ? std::nullopt : read;
        lookups.clear();
        tooManyLookups = false;
        lookupBytes = 0;
        written = false;
    }

    // Reads the file after all, then makes the writes that waited.
    void Materialize()
    {
        if (readAgain) {
            readAgain = false;
            ReadFile();
            written = true; // nothing to vouch for: read after our own save
            return;
        }
        known.reset();
        pendingChanges = false;
        std::vector<Pending> writes;
        writes.swap(pending);
        const bool wasDirty = dirty;
        ReadFile();
        for (const Pending& w : writes)
            Write(w.section, w.key, w.value);
        dirty = wasDirty;
    }

    // Whether the file's version is known and `section`/`key` would stay as they are when
    // given `value`.
    bool KnownToHold(const std::string& section, const std::string& key, const std::string& value) const
    {
        const Lookup* l = known->Find(LookupName(section, key));
        return l && l->value && known->verbatim && l->line == l->name + "=" + value;
    }

    // Whether the summary tells where a write of `section`/`key` goes in the file's bytes.
    bool KnownPlace(const std::string& section, const std::string& key) const
    {
        return known->verbatim && known->markSize != SIZE_MAX && known->Find(LookupName(section, key));
    }

    // The bytes that a save writes after the writes that wait, made to `bytes` (the file as
    // the summary knows it) where the summary tells their places: a value replaced where
    // its line stands, a new key after the last entry of its section, a new section at the
    // end, as the parsed file would have them.
    struct Splice
    {
        std::vector<std::string> texts;
        std::vector<Piece> pieces; // runs of the file and the texts
    };
    std::optional<Splice> Spliced() const
    {
        struct Edit
        {
            uint64_t at, length;
            std::string name, value, end; // the line that replaces [at, at + length)
        };
        std::vector<Edit> edits;
        std::unordered_map<uint64_t, size_t> replaced;   // line start → edit
        std::unordered_map<std::string, size_t> newKeys; // lookup name → edit
        std::vector<std::pair<std::string, std::vector<size_t>>> newSections;
        std::unordered_map<std::string, size_t> sectionAt; // lower name → new section
        std::vector<Edit> sectionKeys;
        std::unordered_map<std::string, size_t> sectionKeyAt;
        if (!known->verbatim || known->markSize == SIZE_MAX)
            return std::nullopt;
        for (const Pending& w : pending) {
            const std::string sectionName = NormalName(w.section), keyName = NormalName(w.key);
            const std::string value = WithoutLineBreaks(w.value);
            const std::string name = LookupName(sectionName, keyName);
            const Lookup* l = known->Find(name);
            if (!l)
                return std::nullopt;
            if (l->value) {
                auto [it, fresh] = replaced.emplace(l->lineAt, edits.size());
                if (fresh)
                    edits.push_back(Edit{l->lineAt, l->line.size(), l->name, value, ""});
                edits[it->second].value = value;
            } else if (l->insertAt) {
                auto [it, fresh] = newKeys.emplace(name, edits.size());
                if (fresh)
                    edits.push_back(Edit{*l->insertAt, 0, keyName, value, "\r\n"});
                edits[it->second].value = value;
            } else {
                auto [section, freshSection] = sectionAt.emplace(Lower(sectionName), newSections.size());
                if (freshSection)
                    newSections.push_back({sectionName, {}});
                auto [it, fresh] = sectionKeyAt.emplace(name, sectionKeys.size());
                if (fresh) {
                    sectionKeys.push_back(Edit{0, 0, keyName, value, "\r\n"});
                    newSections[section->second].second.push_back(it->second);
                }
                sectionKeys[it->second].value = value;
            }
        }
        const auto mark = static_cast<int64_t>(known->markSize);
        std::stable_sort(edits.begin(), edits.end(),
                         [](const Edit& a, const Edit& b) { return a.at < b.at; });
        Splice splice;
        splice.texts.reserve(edits.size() + 1);
        for (const Edit& e : edits)
            splice.texts.push_back(e.name + "=" + e.value + e.end);
        std::string tail;
        for (const auto& [sectionName, keys] : newSections) {
            tail.append("[").append(sectionName).append("]\r\n");
            for (size_t k : keys)
                tail.append(sectionKeys[k].name).append("=").append(sectionKeys[k].value).append("\r\n");
        }
        splice.texts.push_back(std::move(tail));
        int64_t at = 0;
        auto copy = [&](int64_t to) {
            if (to > at)
                splice.pieces.push_back(Piece{at, to - at, {}});
            at = std::max(at, to);
        };
        for (size_t i = 0; i < edits.size(); ++i) {
            const int64_t from = mark + static_cast<int64_t>(edits[i].at);
            if (from < at)
                return std::nullopt;
            copy(from);
            splice.pieces.push_back(Piece{0, 0, splice.texts[i]});
            at = from + static_cast<int64_t>(edits[i].length);
        }
        copy(known->stamp.size);
        if (at != known->stamp.size)
            return std::nullopt;
        if (!splice.texts.back().empty())
            splice.pieces.push_back(Piece{0, 0, splice.texts.back()});
        return splice;
    }

    // Whether a save would write back the very bytes that were read.
    bool Unchanged() const
    {
        if (!verbatim)
            return false;
        size_t at = 0;
        bool same = true;
        EachLine([&](std::string_view line) {
            same = same && at + line.size() + 2 <= text.size() && text.compare(at, line.size(), line) == 0 &&
                   text.compare(at + line.size(), 2, "\r\n") == 0;
            at += line.size() + 2;
        });
        return same && at == text.size();
    }

    void Remember(const std::string& section, const std::string& key, uint32_t s, uint32_t k) const
    {
        if (!stamp || written || tooManyLookups)
            return;
        if (lookups.size() >= kMaxLookups) {
            tooManyLookups = true;
            return;
        }
        lookupBytes += LookupSize(section, key, k == kNone ? 0 : Line(k).size());
        if (lookupBytes > kMaxLookupBytes) {
            tooManyLookups = true;
            return;
        }
        Lookup l;
        if (k != kNone) {
            l.value = CutUtf8(EntryValue(Line(k), KeyAt(k).valueFrom), kProfileValueLimit);
            l.line = Line(k);
            l.name = KeyAt(k).name;
            l.lineAt = lines[k];
        }
        if (s != kNone)
            l.insertAt = sections[s].insertAt < fileLines ? lines[sections[s].insertAt] : text.size();
        lookups.emplace(LookupName(section, key), std::move(l));
    }

    // For later objects on the file, while it stays as it was read.
    void Publish() const
    {
        if (known || !stamp || written || unreadable || tooManyLookups || lookups.empty())
            return;
        auto summary = std::make_shared<Summary>();
        summary->path = path;
        summary->stamp = *stamp;
        summary->verbatim = verbatim;
        summary->markSize = encoding == Encoding::Utf8Marked ? kByteOrderMark.size()
                            : encoding == Encoding::Bytes    ? 0
                                                             : SIZE_MAX;
        summary->lookups = std::move(lookups);
        summary->bytes = lookupBytes;
        KeepSummary(std::move(summary));
    }

    void Load(std::string bytes)
    {
        Clear();
        const std::string_view all = bytes;
        if (all.substr(0, 2) == kUtf16LeMark || all.substr(0, 2) == kUtf16BeMark) {
            encoding = all[0] == kUtf16LeMark[0] ? Encoding::Utf16Le : Encoding::Utf16Be;
            text = FromUtf16(all.substr(2), encoding == Encoding::Utf16Be, oddByte);
        } else {
            if (all.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
                encoding = Encoding::Utf8Marked;
                bytes.erase(0, kByteOrderMark.size());
            }
            text = std::move(bytes);
        }
        Index();
    }

    static bool IsBreak(char c) { return c == '\r' || c == '\n'; }

    void Index()
    {
        const size_t n = text.size();
        size_t count = 0;
        for (size_t at = 0; at < n; ++at)
            if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == n || text[at + 1] != '\n')))
                ++count;
        if (n > 0 && !IsBreak(text[n - 1]))
            ++count;
        if (count > kMaxFileLines) {
            // Too many lines to index: nothing can be read, and saving would lose them.
            text.clear();
            unreadable = true;
            return;
        }
        lines.reserve(count);
        verbatim = true;
        for (size_t at = 0; at < n;) {
            lines.push_back(at);
            size_t end = at;
            while (end < n && !IsBreak(text[end]))
                ++end;
            if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')
                ++end;
            else
                verbatim = false;
            at = end + 1;
        }
        fileLines = static_cast<uint32_t>(lines.size());
        preambleEnd = fileLines;
        // Pages of the room that no section takes are never touched.
        sections.reserve(fileLines);
        for (uint32_t i = 0; i < fileLines; ++i) {
            ParsedLine p = ParseLine(Line(i));
            if (p.kind == LineKind::Header) {
                if (sections.empty())
                    preambleEnd = i;
                else
                    sections.back().end = i;
                sections.push_back(Section{i, fileLines, i + 1});
            } else if (p.kind == LineKind::Entry && !sections.empty()) {
                sections.back().insertAt = i + 1;
            }
        }
        sectionNames.Reserve(sections.size());
        for (uint32_t s = 0; s < sections.size(); ++s)
            sectionNames.Add(s, SectionNameOf());
    }

    Record RecordAt(uint64_t ref) const
    {
        Record r;
        std::memcpy(&r, added.data() + (ref & ~kAdded), sizeof r);
        return r;
    }

    std::string_view Line(uint32_t i) const
    {
        const uint64_t ref = lines[i];
        if (ref & kAdded)
            return std::string_view(added).substr((ref & ~kAdded) + sizeof(Record), RecordAt(ref).length);
        size_t end;
        if (i + 1 < fileLines && !(lines[i + 1] & kAdded)) {
            // Just before the next line's start: its line end, one byte or CR LF.
            end = lines[i + 1] - 1;
            if (text[end] == '\n' && end > ref && text[end - 1] == '\r')
                --end;
        } else {
            end = ref;
            while (end < text.size() && !IsBreak(text[end]))
                ++end;
        }
        return std::string_view(text).substr(ref, end - ref);
    }

    uint64_t Store(const std::string& line, size_t nameLength)
    {
        const uint64_t at = added.size();
        const Record r{nameLength, line.size()};
        added.append(reinterpret_cast<const char*>(&r), sizeof r);
        added += line;
        return at | kAdded;
    }

    uint32_t Append(uint64_t ref)
    {
        lines.push_back(ref);
        return static_cast<uint32_t>(lines.size() - 1);
    }

    std::string_view SectionName(uint32_t s) const
    {
        const uint32_t h = sections[s].header;
        if (lines[h] & kAdded)
            return Line(h).substr(1, RecordAt(lines[h]).nameLength);
        return ParseLine(Line(h)).name;
    }

    // A line of a section: an entry with its key, or another line. A written line keeps the
    // name it was written with, also one that a parse would read differently.
    ParsedLine KeyAt(uint32_t i) const
    {
        if (!(lines[i] & kAdded))
            return ParseLine(Line(i));
        const size_t nameLength = RecordAt(lines[i]).nameLength;
        return ParsedLine{LineKind::Entry, Line(i).substr(0, nameLength), nameLength + 1};
    }

    uint32_t FindSection(std::string_view name) const { return sectionNames.Find(name, SectionNameOf()); }

    uint32_t FindKey(uint32_t s, std::string_view name) const
    {
        auto table = keyNames.find(s);
        if (table != keyNames.end())
            return table->second.Find(name, KeyNameOf());
        const Section& sec = sections[s];
        auto added = inserted.find(s);
        const std::vector<uint32_t> none;
        const std::vector<uint32_t>& written = added == inserted.end() ? none : added->second;
        if (sec.end - sec.header - 1 + written.size() > kScanLimit) {
            NameTable& keys = keyNames[s];
            for (uint32_t i = sec.header + 1; i < sec.end; ++i)
                if (KeyAt(i).kind == LineKind::Entry)
                    keys.Add(i, KeyNameOf());
            for (uint32_t i : written)
                keys.Add(i, KeyNameOf());
            return keys.Find(name, KeyNameOf());
        }
        for (uint32_t i = sec.header + 1; i < sec.end; ++i) {
            ParsedLine p = KeyAt(i);
            if (p.kind == LineKind::Entry && SameName(p.name, name))
                return i;
        }
        for (uint32_t i : written)
            if (SameName(KeyAt(i).name, name))
                return i;
        return kNone;
    }

    void Write(const std::string& section, const std::string& key, const std::string& value)
    {
        dirty = true;
        written = true;
        const std::string sectionName = NormalName(section);
        const std::string keyName = NormalName(key);
        const std::string cleanValue = WithoutLineBreaks(value);
        uint32_t s = FindSection(sectionName);
        if (s == kNone) {
            s = static_cast<uint32_t>(sections.size());
            const uint32_t header = Append(Store("[" + sectionName + "]", sectionName.size()));
            sections.push_back(Section{header, header + 1, header + 1});
            sectionNames.Add(s, SectionNameOf());
        }
        const uint32_t k = FindKey(s, keyName);
        if (k != kNone) {
            // The key keeps the spelling it has in the file; only its value changes.
            const std::string name(KeyAt(k).name);
            lines[k] = Store(name + "=" + cleanValue, name.size());
            return;
        }
        const uint32_t line = Append(Store(keyName + "=" + cleanValue, keyName.size()));
        inserted[s].push_back(line);
        auto keys = keyNames.find(s);
        if (keys != keyNames.end())
            keys->second.Add(line, KeyNameOf());
    }

    // Every line in the order of the file.
    template <class Put> void EachLine(Put put) const
    {
        for (uint32_t i = 0; i < preambleEnd; ++i)
            put(Line(i));
        for (uint32_t s = 0; s < sections.size(); ++s) {
            const Section& sec = sections[s];
            for (uint32_t i = sec.header; i < sec.insertAt; ++i)
                put(Line(i));
            if (!inserted.empty()) {
                auto added = inserted.find(s);
                if (added != inserted.end())
                    for (uint32_t i : added->second)
                        put(Line(i));
            }
            for (uint32_t i = sec.insertAt; i < sec.end; ++i)
                put(Line(i));
        }
    }
};

ProfileFile::ProfileFile(std::string hostPath) : impl_(std::make_unique<Impl>())
{
    impl_->path = std::move(hostPath);
    // A version of the file that an earlier object read needs no reading again.
    if (auto known = KnownSummary(impl_->path)) {
        if (StampOf(impl_->path) == known->stamp) {
            impl_->known = std::move(known);
            return;
        }
    }
    impl_->ReadFile();
}

ProfileFile::~ProfileFile()
{
    impl_->Publish();
}

void ProfileFile::Parse(const std::string& bytes)
{
    impl_->known.reset();
    impl_->pending.clear();
    impl_->Load(bytes);
    impl_->stamp.reset(); // not the file's bytes
}

std::optional<std::string> ProfileFile::Read(const std::string& section, const std::string& key) const
{
    Impl& d = *impl_;
    const std::string sectionName = NormalName(section), keyName = NormalName(key);
    if (d.known && !d.pendingChanges) {
        if (const Lookup* l = d.known->Find(LookupName(sectionName, keyName)))
            return l->value;
    }
    if (d.known || d.readAgain)
        d.Materialize();
    const uint32_t s = d.FindSection(sectionName);
    const uint32_t k = s == kNone ? kNone : d.FindKey(s, keyName);
    d.Remember(sectionName, keyName, s, k);
    if (k == kNone)
        return std::nullopt;
    return CutUtf8(EntryValue(d.Line(k), d.KeyAt(k).valueFrom), kProfileValueLimit);
}

void ProfileFile::Write(const std::string& section, const std::string& key, const std::string& value)
{
    Impl& d = *impl_;
    // Any write makes the next Flush() save, also when the text stays the same, so a save
    // into a folder that cannot be written always reports it.
    d.dirty = true;
    if (d.known) {
        const std::string sectionName = NormalName(section), keyName = NormalName(key);
        const bool same = d.KnownToHold(sectionName, keyName, WithoutLineBreaks(value));
        if (same || d.KnownPlace(sectionName, keyName)) {
            d.pending.push_back(Impl::Pending{section, key, value});
            d.pendingChanges = d.pendingChanges || !same;
            return;
        }
    }
    if (d.known || d.readAgain)
        d.Materialize();
    d.Write(section, key, value);
}

void SetProfileSettleTime(int64_t nanoseconds)
{
    settleTime = nanoseconds;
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
    if (impl_->known || impl_->readAgain)
        impl_->Materialize();
    const Impl& d = *impl_;
    std::string out;
    if (d.encoding == Encoding::Utf16Le || d.encoding == Encoding::Utf16Be) {
        const bool bigEndian = d.encoding == Encoding::Utf16Be;
        size_t total = 2 + d.oddByte.size();
        d.EachLine([&total](std::string_view line) { total += 2 * (line.size() + 2); });
        out.reserve(total);
        out = bigEndian ? kUtf16BeMark : kUtf16LeMark;
        d.EachLine([&out, bigEndian](std::string_view line) {
            PutUtf16(out, line, bigEndian);
            PutUtf16(out, "\r\n", bigEndian);
        });
        out += d.oddByte;
        return out;
    }
    const bool marked = d.encoding == Encoding::Utf8Marked;
    size_t total = marked ? kByteOrderMark.size() : 0;
    d.EachLine([&total](std::string_view line) { total += line.size() + 2; });
    out.reserve(total);
    if (marked)
        out = kByteOrderMark;
    d.EachLine([&out](std::string_view line) {
        out += line;
        out += "\r\n";
    });
    return out;
}

bool ProfileFile::CanSave() const
{
    return !impl_->unreadable && CanSaveFile(impl_->path);
}

bool ProfileFile::Flush()
{
    Impl& d = *impl_;
    if (!d.dirty)
        return true;
    // Writes that leave the bytes as they are cost no rewrite while the file is still the
    // version that was read; a save that could not happen still fails.
    if (d.known && StampOf(d.path) == d.known->stamp) {
        if (!d.pendingChanges && KeepFile(d.path)) {
            d.dirty = false;
            return true;
        }
        // The file is neither read nor parsed: the summary tells where the writes go, and
        // the rest is copied as it stands.
        const std::optional<Impl::Splice> splice = d.Spliced();
        const SpliceSaved saved =
            splice ? SaveSpliced(d.path, splice->pieces, d.known->stamp) : SpliceSaved::NotThisWay;
        if (saved != SpliceSaved::NotThisWay) {
            ForgetSummary(d.path);
            if (saved == SpliceSaved::No)
                return false;
            d.known.reset();
            d.pending.clear();
            d.pendingChanges = false;
            d.readAgain = true;
            d.dirty = false;
            return true;
        }
    }
    if (d.known)
        d.Materialize();
    if (d.unreadable)
        return false;
    if (d.stamp && d.Unchanged() && StampOf(d.path) == d.stamp && KeepFile(d.path)) {
        d.dirty = false;
        return true;
    }
    const bool saved = SaveFile(d.path, Serialize(), 0666 & ~CurrentUmask());
    ForgetSummary(d.path);
    if (!saved)
        return false;
    d.stamp.reset(); // the file holds our bytes, under a stamp that we did not see
    d.dirty = false;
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
