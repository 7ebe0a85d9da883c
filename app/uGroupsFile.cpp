/*
 * Reads and writes sel.ini's groups as TSelGroup records. Section "group" holds the number of
 * groups and each group's name, keyed by the group's number. Each numbered section holds that
 * group's entry count and entries keyed "1_info", "2_info" and so on. The reader first takes every
 * name and count, then asks EntryShares how many entries each group may read under the overall
 * cap, then reads the entries. GroupText and GroupName build and split the "name(count)" node
 * text.
 */
#include "uGroupsFile.h"

#include <algorithm>

namespace {
const String kGroupSection = "group";
const String kNoName = "No Name!";

// How many entries each group gets of `maxEntries`: all it asks for when they fit, else
// the groups that ask least are served in full and the rest share what is left evenly.
std::vector<long long> EntryShares(const TSelGroups& groups, long long maxEntries)
{
    std::vector<long long> want;
    long long total = 0;
    for (const TSelGroup& g : groups) {
        // A negative count asks for nothing.
        want.push_back(g.count > 0 ? g.count : 0);
        total += want.back();
    }
    if (total <= maxEntries)
        return want;
    std::vector<long long> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    long long left = maxEntries, level = 0;
    // Serves groups from the smallest request up while the current one, times the groups left,
    // still fits. With requests 5, 50 and 200 and a cap of 100, 5 is served, leaving 95. Then 50
    // times 2 exceeds 95, so the level is 47.
    for (size_t i = 0; i < sorted.size(); ++i) {
        const long long rest = static_cast<long long>(sorted.size() - i);
        if (sorted[i] * rest > left) {
            level = left / rest;
            break;
        }
        left -= sorted[i];
    }
    long long spare = maxEntries;
    for (long long& w : want) {
        // A served group's count never exceeds the level, so only cut groups change here. In the
        // example this gives 5, 47, 47 and leaves 1 spare.
        w = std::min(w, level);
        spare -= w;
    }
    // What the even share leaves over goes, one each, to the first groups that were cut.
    for (size_t i = 0; i < want.size() && spare > 0; ++i)
        if (groups[i].count > level) {
            ++want[i];
            --spare;
        }
    return want;
}

} // namespace

TSelGroups ReadSelGroups(TIniFile& ini, int maxGroups, int maxEntries)
{
    TSelGroups groups;
    // A missing or negative count reads no groups.
    const int n = std::min(ini.ReadInteger(kGroupSection, "count", 0), maxGroups);
    for (int g = 1; g <= n; ++g) {
        const String section = IntToStr(g);
        TSelGroup group;
        group.count = ini.ReadInteger(section, "count", 0);
        // A name comes from section "group" under the group's number, not from the group's own
        // section.
        group.name = ini.ReadString(kGroupSection, section, kNoName);
        groups.push_back(std::move(group));
    }
    // The shares are computed before any entry is read, so the cap covers all groups together.
    const std::vector<long long> shares = EntryShares(groups, maxEntries);
    for (size_t i = 0; i < groups.size(); ++i) {
        const String section = IntToStr(static_cast<int>(i + 1));
        for (long long j = 1; j <= shares[i]; ++j)
            groups[i].entries.push_back(
                ini.ReadString(section, IntToStr(static_cast<int>(j)) + "_info", kNoName));
    }
    return groups;
}

void WriteSelGroups(TIniFile& ini, const TSelGroups& groups)
{
    int g = 0;
    for (const TSelGroup& group : groups) {
        ++g;
        const String section = IntToStr(g);
        ini.WriteString(kGroupSection, section, group.name);
        int j = 0;
        for (const String& entry : group.entries)
            ini.WriteString(section, IntToStr(++j) + "_info", entry);
        // The count written is the number of entries actually written; the record's count field is
        // not used.
        ini.WriteInteger(section, "count", j);
    }
    ini.WriteInteger(kGroupSection, "count", g);
}

String GroupText(const String& name, int count)
{
    // "Drums" with 3 gives "Drums(3)".
    return name + "(" + IntToStr(count) + ")";
}

String GroupName(const String& text)
{
    // Splits at the first "(", so "A(b)(3)" gives "A".
    const size_t open = text.find('(');
    return open == String::npos ? String() : text.substr(0, open);
}
