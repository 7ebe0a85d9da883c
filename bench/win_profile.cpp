// Cost of the ini files' load and save operations: Key.ini's 40 reads and 40 writes, a
// sel.ini of 1000 groups with 10 keys each, and Key.ini behind a huge number of sections
// (the memory that a loaded file holds is given per byte of the file).
//
// The whole program with all three files behind that many sections is measured by
// bench/win_profile_program.sh (under Xvfb). Figures on a busy machine (8 cores, load 15
// to 70, so wall times vary twofold from run to run), each file behind 1,000,000 sections
// of one key (62 MB in all); small files: load 2.9-3.5 s, close 0.3-0.6 s, CPU 0.8 s:
//            load        close       CPU of the run   peak memory
//   before   46-78 s     44-61 s     40 s             486 MB (8.2 x the files)
//   after    5.3-20 s    5.4-21 s    7.9-11.7 s       137 MB (2.3 x the files)
// Before, the loaded file held a string, a vector and two hash maps per section; now its
// lines are offsets into the text as read, and names are found through flat tables.
// bench_win_profile on the same machine, one Key.ini behind 1,000,000 sections (21 MB):
//   HugeFileLoad  before 16.3 s (8.7 s CPU), 15.2 bytes of heap per byte of the file
//                 after  0.56-1.4 s,          3.2 bytes resident per byte
//   HugeFileSave  before 19.0 s (5.1 s CPU)  after 0.97-1.6 s
// The close, measured the same way but calmer (load 2.6-5.9, other builds running), two runs
// each, every file behind 1,000,000 sections; settings.ini changes at the close, the other
// two do not:
//            small files: load, close     huge files: load, close     peak memory
//   before   2.59-2.80 s, 0.32-0.41 s     3.90-4.92 s, 2.11-2.60 s    136.5 MB (2.3 x the files)
//   after    2.24 s,      0.10-0.11 s     4.11-4.25 s, 0.18 s         100.2 MB (1.7 x the files)
//   calm     2.23-2.27 s, 0.08-0.09 s     3.38-3.44 s, 0.17-0.18 s    99.7 MB (1.7 x)  (load 0.6)
// Files changed less than 2 s before the start are read again and saved as before (close
// 1.52 s, 136.7 MB). All three files behind 100 MB of comment lines each (300 MB), once:
//   before   small: load 2.25 s, close 0.11 s   huge: load 4.86 s, close 5.45 s, 274.6 MB
//   after    small: load 2.29 s, close 0.09 s   huge: load 4.69 s, close 0.29 s, 151.6 MB
// Before, the close read and parsed each file again and wrote and synced it whole. Now a
// file that is, by its device, inode, size and times, the one that the load read is not
// read again: the load's lookups tell that a write changes nothing, or where its line
// goes; unchanged files are not written, and a changed one is saved through a temporary
// with its unchanged runs copied inside the kernel. HugeFileClose: 0.17 ms with no value
// changed, 41 ms (11 ms CPU) with one; before, as HugeFileSave (0.70 s at that time).
#include "vcl/inifiles.h"
#include "win/winpath.h"

#include "tempdir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

// Key.ini behind N sections of one key each.
std::string HugeKeyIni(int sections)
{
    std::string bytes;
    for (int i = 1; i <= sections; ++i)
        bytes += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    bytes += "[key]\r\n";
    for (int n = 0; n < 20; ++n)
        bytes += std::to_string(n) + "=\r\n";
    bytes += "[volumn]\r\n";
    for (int n = 0; n < 20; ++n)
        bytes += std::to_string(n) + "=42\r\n";
    return bytes;
}

// The memory that the process holds (resident), in bytes.
size_t Resident()
{
    size_t pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The load: open the file and read Key.ini's 40 keys.
void HugeFileLoad(benchmark::State& state)
{
    tirl::test::MappedDrive folder{'B'};
    const std::string bytes = HugeKeyIni(static_cast<int>(state.range(0)));
    std::ofstream(folder.Host("Key.ini"), std::ios::binary) << bytes;
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = Resident();
        TIniFile ini("B:\\Key.ini");
        for (int n = 0; n < 20; ++n) {
            benchmark::DoNotOptimize(ini.ReadString("key", IntToStr(n), ""));
            benchmark::DoNotOptimize(ini.ReadInteger("volumn", IntToStr(n), 100));
        }
        held = Resident() - before;
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["resident_per_byte"] = static_cast<double>(held) / static_cast<double>(bytes.size());
}
BENCHMARK(HugeFileLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The close: open the file, write Key.ini's 40 keys, save.
void HugeFileSave(benchmark::State& state)
{
    tirl::test::MappedDrive folder{'B'};
    const std::string bytes = HugeKeyIni(static_cast<int>(state.range(0)));
    std::ofstream(folder.Host("Key.ini"), std::ios::binary) << bytes;
    for (auto _ : state) {
        TIniFile ini("B:\\Key.ini");
        for (int n = 0; n < 20; ++n) {
            ini.WriteString("key", IntToStr(n), "");
            ini.WriteInteger("volumn", IntToStr(n), 42);
        }
        ini.UpdateFile();
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(HugeFileSave)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The close as the program makes it: Key.ini behind 1,000,000 sections was read by the load
// (long enough after its last change for its stamp to count), then the close writes its 40
// keys, the values as they were (arg 0) or one of them changed (arg 1).
void HugeFileClose(benchmark::State& state)
{
    tirl::test::MappedDrive folder{'B'};
    const std::string bytes = HugeKeyIni(1000000);
    const std::string path = folder.Host("Key.ini");
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(path, std::ios::binary) << bytes;
        struct stat st;
        ::stat(path.c_str(), &st);
        std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(st.st_ctim.tv_sec + 3));
        {
            TIniFile load("B:\\Key.ini");
            for (int n = 0; n < 20; ++n) {
                benchmark::DoNotOptimize(load.ReadString("key", IntToStr(n), ""));
                benchmark::DoNotOptimize(load.ReadInteger("volumn", IntToStr(n), 100));
            }
        }
        state.ResumeTiming();
        TIniFile ini("B:\\Key.ini");
        for (int n = 0; n < 20; ++n) {
            ini.WriteString("key", IntToStr(n), "");
            ini.WriteInteger("volumn", IntToStr(n), n == 7 && state.range(0) == 1 ? 43 : 42);
        }
        ini.UpdateFile();
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(HugeFileClose)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
