// The group tree's trip through sel.ini: LoadGroups and SaveGroups of the main window on a
// file of 1000 groups with 10 entries each, and a start whose count asks for the most nodes.
#include "skin/skintree.h"
#include "uCommon.h"
#include "uGroupsFile.h"
#include "uMain.h"
#include "vcl/forms.h"
#include "vcl/inifiles.h"
#include "win/winpath.h"

#include "tempdir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string ThousandGroups()
{
    std::string ini = "[group]\r\ncount=1000\r\n";
    for (int g = 1; g <= 1000; ++g)
        ini += std::to_string(g) + "=Group " + std::to_string(g) + "\r\n";
    for (int g = 1; g <= 1000; ++g) {
        ini += "[" + std::to_string(g) + "]\r\ncount=10\r\n";
        for (int j = 1; j <= 10; ++j)
            ini +=
                std::to_string(j) + "_info=entry " + std::to_string(j) + " of " + std::to_string(g) + "\r\n";
    }
    return ini;
}

// The main window's components without its start-up: the tree and nothing that plays.
struct Window
{
    tirl::test::MappedDrive folder{'B'}; // B: is a fresh temporary folder
    Window()
    {
        ProgramDir = "B:\\";
        frmTirl = new TfrmTirl(Application);
    }
    ~Window()
    {
        delete frmTirl;
        frmTirl = nullptr;
    }
};

void LoadThousandGroups(benchmark::State& state)
{
    Window w;
    w.folder.Dir().Write("sel.ini", ThousandGroups());
    for (auto _ : state) {
        frmTirl->ClearGroups();
        frmTirl->LoadGroups();
    }
    state.counters["nodes"] = frmTirl->sstMain->Items().Count();
}
BENCHMARK(LoadThousandGroups)->Unit(benchmark::kMillisecond);

void SaveThousandGroups(benchmark::State& state)
{
    Window w;
    w.folder.Dir().Write("sel.ini", ThousandGroups());
    frmTirl->ClearGroups();
    frmTirl->LoadGroups();
    for (auto _ : state)
        frmTirl->SaveGroups();
}
BENCHMARK(SaveThousandGroups)->Unit(benchmark::kMillisecond);

void LoadAndSaveThousandGroups(benchmark::State& state)
{
    Window w;
    w.folder.Dir().Write("sel.ini", ThousandGroups());
    for (auto _ : state) {
        frmTirl->ClearGroups();
        frmTirl->LoadGroups();
        frmTirl->SaveGroups();
    }
}
BENCHMARK(LoadAndSaveThousandGroups)->Unit(benchmark::kMillisecond);

// A count of 2147483647 and no other keys: the reader stops at its group cap.
void LoadHugeCount(benchmark::State& state)
{
    Window w;
    w.folder.Dir().Write("sel.ini", "[group]\r\ncount=2147483647\r\n");
    for (auto _ : state) {
        frmTirl->ClearGroups();
        frmTirl->LoadGroups();
    }
    state.counters["nodes"] = frmTirl->sstMain->Items().Count();
}
BENCHMARK(LoadHugeCount)->Unit(benchmark::kMillisecond);

// A group count near the group cap, each group claiming 2147483647 entries: the start at
// its most nodes, every group with its share of the entry cap.
void LoadHugeCountsEverywhere(benchmark::State& state)
{
    Window w;
    std::string ini = "[group]\r\ncount=2147483647\r\n";
    for (int g = 1; g <= kMaxSelGroups; ++g)
        ini += "[" + std::to_string(g) + "]\r\ncount=2147483647\r\n";
    w.folder.Dir().Write("sel.ini", ini);
    for (auto _ : state) {
        frmTirl->ClearGroups();
        frmTirl->LoadGroups();
    }
    state.counters["nodes"] = frmTirl->sstMain->Items().Count();
}
BENCHMARK(LoadHugeCountsEverywhere)->Unit(benchmark::kMillisecond);

// The reading alone, without tree nodes, for the same file.
void ReadHugeCount(benchmark::State& state)
{
    tirl::test::MappedDrive folder{'B'}; // B: is a fresh temporary folder
    folder.Dir().Write("sel.ini", "[group]\r\ncount=2147483647\r\n");
    for (auto _ : state) {
        TIniFile ini("B:\\sel.ini");
        benchmark::DoNotOptimize(ReadSelGroups(ini));
    }
}
BENCHMARK(ReadHugeCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv);
    app.Title = "TIRL";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
