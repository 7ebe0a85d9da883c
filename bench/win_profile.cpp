// Cost of the ini files' load and save operations: Key.ini's 40 reads and 40 writes, and a
// sel.ini of 1000 groups with 10 keys each.
#include "vcl/inifiles.h"
#include "win/winpath.h"

#include "tempdir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void KeyIniReadAndWrite(benchmark::State& state)
{
    tirl::test::MappedDrive folder{'B'}; // B: is a fresh temporary folder
    const String path = "B:\\Key.ini";
    {
        TIniFile ini(path);
        for (int n = 0; n < 20; ++n) {
            ini.WriteString("key", IntToStr(n), "sounds\\slot" + IntToStr(n) + ".wav");
            ini.WriteInteger("volumn", IntToStr(n), 100);
        }
    }
    for (auto _ : state) {
        TIniFile ini(path);
        for (int n = 0; n < 20; ++n) {
            benchmark::DoNotOptimize(ini.ReadString("key", IntToStr(n), ""));
            benchmark::DoNotOptimize(ini.ReadInteger("volumn", IntToStr(n), 100));
        }
        for (int n = 0; n < 20; ++n) {
            ini.WriteString("key", IntToStr(n), "sounds\\slot" + IntToStr(n) + ".wav");
            ini.WriteInteger("volumn", IntToStr(n), 90);
        }
        ini.UpdateFile();
    }
}
BENCHMARK(KeyIniReadAndWrite)->Unit(benchmark::kMicrosecond);

// Arg 0: each save starts without the file; 1: each save replaces the keys of the last one.
void SelIniThousandGroups(benchmark::State& state)
{
    tirl::test::MappedDrive folder{'B'}; // B: is a fresh temporary folder
    const String path = "B:\\sel.ini";
    const bool fresh = state.range(0) == 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            std::remove(folder.Host("sel.ini").c_str());
            state.ResumeTiming();
        }
        {
            TIniFile ini(path);
            for (int g = 1; g <= 1000; ++g) {
                const String section = IntToStr(g);
                ini.WriteString("group", section, "Group " + section);
                for (int j = 1; j <= 9; ++j)
                    ini.WriteString(section, IntToStr(j) + "_info",
                                    "entry " + IntToStr(j) + " of " + section);
                ini.WriteInteger(section, "count", 9);
            }
            ini.WriteInteger("group", "count", 1000);
            ini.UpdateFile();
        }
        TIniFile ini(path);
        const int groups = ini.ReadInteger("group", "count", 0);
        for (int g = 1; g <= groups; ++g) {
            const String section = IntToStr(g);
            benchmark::DoNotOptimize(ini.ReadString("group", section, "No Name!"));
            const int entries = ini.ReadInteger(section, "count", 0);
            for (int j = 1; j <= entries; ++j)
                benchmark::DoNotOptimize(ini.ReadString(section, IntToStr(j) + "_info", "No Name!"));
        }
    }
    state.counters["keys"] = 11001;
}
BENCHMARK(SelIniThousandGroups)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One save of a small settings.ini beside N other files: each save looks through its folder
// for temporaries that a killed save left.
void SaveBesideOtherFiles(benchmark::State& state)
{
    tirl::test::MappedDrive folder{'B'}; // B: is a fresh temporary folder
    for (int i = 0; i < state.range(0); ++i)
        folder.Dir().Write("sound" + std::to_string(i) + ".wav", "");
    for (auto _ : state) {
        TIniFile ini("B:\\settings.ini");
        ini.WriteInteger("window", "x", 1);
        ini.UpdateFile();
    }
}
BENCHMARK(SaveBesideOtherFiles)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
