// Resident memory of the engine: with no sounds, with twenty slots holding ten-minute MP3s,
// with all twenty playing, and the same with ten-second MP3s to show that the length of the
// files does not matter.
#include "flash/audio/engine.h"
#include "testsignal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace tirl::audio;
namespace fs = std::filesystem;

namespace {

double ResidentMb()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Settle(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Twenty copies of one tone, MP3 where it can be written, else WAV; ext says which.
bool MakeFiles(const std::string& dir, const std::string& stem, double seconds, std::string& ext)
{
    ext = ".mp3";
    std::string first = dir + "/" + stem + "0" + ext;
    if (!WriteTone(first, {ToneFormat::Mp3, 44100, 2, seconds, 440, 0.5}).empty()) {
        ext = ".wav";
        first = dir + "/" + stem + "0" + ext;
        if (!WriteTone(first, {ToneFormat::Wav16, 44100, 2, seconds, 440, 0.5}).empty())
            return false;
    }
    for (int i = 1; i < kSlotCount; ++i)
        fs::copy_file(first, dir + "/" + stem + std::to_string(i) + ext,
                      fs::copy_options::overwrite_existing);
    return true;
}

bool WaitAllLoaded(const Engine& engine)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < kSlotCount; ++i)
        while (engine.Info(i).status == SlotStatus::Loading)
            if (std::chrono::steady_clock::now() > limit)
                return false;
            else
                Settle(1);
    return true;
}

// Measures one case: the files are stem0ext .. stem19ext.
int RunCase(const std::string& stem, const std::string& ext, const char* label)
{
    Engine engine;
    Settle(300);
    const double base = ResidentMb();
    for (int i = 0; i < kSlotCount; ++i)
        engine.Assign(i, stem + std::to_string(i) + ext);
    if (!WaitAllLoaded(engine)) {
        std::printf("slots did not load\n");
        return 1;
    }
    Settle(200);
    double assigned = ResidentMb();
    for (int i = 0; i < kSlotCount; ++i)
        engine.Trigger(i);
    Settle(1500);
    double playing = ResidentMb();
    engine.StopAll();
    Settle(300);
    double stopped = ResidentMb();
    std::printf("%s files: engine with no sounds %.2f MB; 20 slots assigned %.2f MB (%.2fx), all playing "
                "%.2f MB (%.2fx), stopped again %.2f MB (%.2fx); underrun frames %llu\n",
                label, base, assigned, assigned / base, playing, playing / base, stopped, stopped / base,
                (unsigned long long)engine.Counters().underrunFrames);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--case")
        return RunCase(argv[2], argv[3], argv[4]);
    setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 1);
    std::string dir = (fs::temp_directory_path() / "tirl-bench-memory").string();
    fs::create_directories(dir);
    std::string extLong, extShort;
    if (!MakeFiles(dir, "long", 600, extLong) || !MakeFiles(dir, "short", 10, extShort)) {
        std::printf("cannot write the files\n");
        return 1;
    }
    if (extLong != ".mp3")
        std::printf("no MP3 writer: WAV files instead\n");
    std::printf("files: 20 x %.1f MB (10 min), 20 x %.2f MB (10 s)\n",
                double(fs::file_size(dir + "/long0" + extLong)) / 1e6,
                double(fs::file_size(dir + "/short0" + extShort)) / 1e6);
    // Each case in a fresh process of its own, as a program that starts: freed memory that
    // the allocator keeps would otherwise carry over from one case to the next.
    for (const auto& [stem, ext, label] :
         {std::tuple{"short", extShort, "10-second"}, std::tuple{"long", extLong, "10-minute"}}) {
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            std::string path = dir + "/" + stem;
            execl("/proc/self/exe", "bench_audio_memory", "--case", path.c_str(), ext.c_str(), label,
                  nullptr);
            _exit(127);
        }
        waitpid(child, nullptr, 0);
    }
    fs::remove_all(dir);
}
