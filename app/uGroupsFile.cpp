#include "uGroupsFile.h"

namespace {
const String kGroupSection = "group";
const String kNoName = "No Name!";
} // namespace

TSelGroups ReadSelGroups(TIniFile& ini, int maxNodes)
{
    TSelGroups groups;
    int budget = maxNodes;
    const int n = ini.ReadInteger(kGroupSection, "count", 0);
    for (int g = 1; g <= n && budget > 0; ++g) {
        const String section = IntToStr(g);
        TSelGroup group;
        group.count = ini.ReadInteger(section, "count", 0);
        group.name = ini.ReadString(kGroupSection, section, kNoName);
        --budget;
        for (int j = 1; j <= group.count && budget > 0; ++j, --budget)
            group.entries.push_back(ini.ReadString(section, IntToStr(j) + "_info", kNoName));
        groups.push_back(std::move(group));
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
        ini.WriteInteger(section, "count", j);
    }
    ini.WriteInteger(kGroupSection, "count", g);
}

String GroupText(const String& name, int count)
{
    return name + "(" + IntToStr(count) + ")";
}

String GroupName(const String& text)
{
    const size_t open = text.find('(');
    return open == String::npos ? String() : text.substr(0, open);
}
