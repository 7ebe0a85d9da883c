// Arbitrary bytes as sel.ini, read as LoadGroups reads them and written back as SaveGroups
// writes the resulting tree: the read stays within its caps and the counts, shares the entry
// cap so that no count takes the entries of the other groups, and the written file reads
// back as the tree that was saved.
#include "uGroupsFile.h"
#include "win/profile.h"
#include "win/winpath.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Smaller caps than the program's keep each run short; the rules they check are the same.
constexpr int kFuzzGroups = 200;
constexpr int kFuzzEntries = 2000;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A folder for one input, in memory where the system has it, so a save costs no disk.
struct InputFolder
{
    std::string path;
    InputFolder()
    {
        path = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/tirl-groups-XXXXXX");
        if (!mkdtemp(path.data()))
            std::abort();
    }
    ~InputFolder()
    {
        std::remove((path + "/sel.ini").c_str());
        rmdir(path.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputFolder folder;
    const std::string host = folder.path + "/sel.ini";
    {
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(out.good());
    }
    const String path = tirl::win::WindowsPath(host);

    TSelGroups loaded;
    {
        TIniFile ini(path);
        loaded = ReadSelGroups(ini, kFuzzGroups, kFuzzEntries);
    }
    auto wanted = [](const TSelGroup& g) { return static_cast<size_t>(g.count > 0 ? g.count : 0); };
    size_t entries = 0;
    for (const TSelGroup& g : loaded) {
        entries += g.entries.size();
        Check(g.entries.size() <= wanted(g));
        for (const String& e : g.entries)
            Check(e.size() <= 2047 && e.find_first_of("\r\n") == String::npos);
        Check(g.name.size() <= 2047 && g.name.find_first_of("\r\n") == String::npos);
    }
    Check(loaded.size() <= static_cast<size_t>(kFuzzGroups));
    Check(entries <= static_cast<size_t>(kFuzzEntries));
    // Below the limit every count was read in full; at it, a group that was cut got no less
    // than any other group (within one), so no count takes the entries of the others.
    for (const TSelGroup& cut : loaded) {
        if (cut.entries.size() == wanted(cut))
            continue;
        Check(entries == static_cast<size_t>(kFuzzEntries));
        for (const TSelGroup& g : loaded)
            Check(g.entries.size() + 1 >= std::min(wanted(g), cut.entries.size()));
    }

    // The tree LoadGroups builds, and what SaveGroups makes of it.
    TSelGroups saved;
    for (const TSelGroup& g : loaded) {
        const String text = GroupText(g.name, g.count);
        const String name = GroupName(text);
        Check(name == g.name.substr(0, g.name.find('(')));
        saved.push_back({name, 0, g.entries});
    }
    {
        TIniFile ini(path);
        WriteSelGroups(ini, saved);
        ini.UpdateFile();
    }

    TSelGroups again;
    {
        TIniFile ini(path);
        again = ReadSelGroups(ini, kFuzzGroups, kFuzzEntries);
    }
    Check(again.size() == saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        Check(again[i].name == tirl::win::ProfileValueAsRead(saved[i].name));
        Check(again[i].count == static_cast<int>(saved[i].entries.size()));
        Check(again[i].entries.size() == saved[i].entries.size());
        for (size_t j = 0; j < saved[i].entries.size(); ++j)
            Check(again[i].entries[j] == tirl::win::ProfileValueAsRead(saved[i].entries[j]));
    }
    return 0;
}
