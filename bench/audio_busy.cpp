// Twenty looping 44.1 kHz MP3s of 10 s each, all playing at once on a device that takes its
// frames in real time (SDL's dummy driver, 48 kHz), for 60 s or the seconds given; with
// --busy, while 3 x nproc processes spin (they end with the benchmark). Reports the frames
// the sounds had to skip for want of decoding, and the CPU of the streaming thread (which
// decodes and resamples every slot) and of the whole engine.
//   bench_audio_busy [SECONDS] [--busy]
#include "flash/audio/engine.h"
#include "testsignal.h"
#include "waituntil.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tirl::audio;
using Clock = std::chrono::steady_clock;

namespace {

// CPU seconds of this process's thread with that name; negative when there is none.
double ThreadCpuSeconds(const std::string& name)
{
    // Walks every thread of this process under /proc/self/task and matches its comm name; the "."
    // and ".." entries have no comm file, so getline fails and they are skipped.
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    // Stays -1 when no thread has the name; when several do, the last one read wins.
    double seconds = -1;
    while (dirent* entry = readdir(tasks)) {
        std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(task + "/comm");
        std::string got;
        if (!std::getline(comm, got) || got != name)
            continue;
        std::ifstream stat(task + "/stat");
        std::string line;
        std::getline(stat, line);
        // Fields after the name in parentheses: state is the 3rd, utime and stime the 14th and 15th.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        // Converts clock ticks to seconds: for example, 250 ticks at 100 ticks a second give 2.5
        // s.
        seconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    closedir(tasks);
    return seconds;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds of user and system time are summed separately, covering every
    // thread of the process.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Forks count children that spin forever; the parent only collects their pids.
std::vector<pid_t> StartSpinners(int count)
{
    std::vector<pid_t> pids;
    const pid_t parent = getpid();
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            // The child is killed when the parent dies; the getppid check covers a parent that
            // died before prctl took effect, which would leave the child reparented.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(0);
            // The empty asm with a memory clobber keeps the compiler from treating the endless
            // loop as removable.
            for (;;)
                asm volatile("" ::: "memory");
        }
        // A failed fork returns -1 and is not recorded, so fewer spinners than asked for may run.
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

void StopSpinners(const std::vector<pid_t>& pids)
{
    // Every spinner is killed first and reaped afterwards, so they die together and leave no
    // zombies.
    for (pid_t pid : pids)
        kill(pid, SIGKILL);
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Any argument other than --busy is read as the run length in seconds.
    double seconds = 60;
    bool busy = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0)
            busy = true;
        else
            seconds = std::atof(argv[i]);
    }
    std::string dir = (std::filesystem::temp_directory_path() / "tirl-bench-busy").string();
    std::filesystem::create_directories(dir);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> files;
    for (int i = 0; i < kSlotCount; ++i) {
        files.push_back(dir + "/loop" + std::to_string(i) + ".mp3");
        // Every slot gets its own file and pitch: slot 0 is at 220 Hz, slot 1 at 257 Hz, and so
        // on. The small amplitude keeps the summed mix low.
        std::string error =
            WriteTone(files.back(), {ToneFormat::Mp3, 44100, 2, 10.0, 220.0 + 37.0 * i, 0.03});
        if (!error.empty()) {
            std::fprintf(stderr, "cannot write an MP3: %s\n", error.c_str());
            return 1;
        }
    }
    // hardware_concurrency may report 0, and then no spinners start.
    const int spinners = busy ? 3 * int(std::thread::hardware_concurrency()) : 0;
    // The spinners start before the engine, so its threads compete with them from the first
    // moment.
    std::vector<pid_t> pids = StartSpinners(spinners);
    {
        Engine engine;
        // The early return skips the later StopSpinners, so the spinners are stopped here.
        if (!engine.HasDevice()) {
            StopSpinners(pids);
            std::fprintf(stderr, "no device: %s\n", engine.DeviceError().c_str());
            return 1;
        }
        for (int i = 0; i < kSlotCount; ++i)
            engine.Assign(i, files[std::size_t(i)]);
        // Each slot may wait up to 10 s for loading to finish before all slots are looped and
        // triggered.
        for (int i = 0; i < kSlotCount; ++i)
            tirl::test::WaitUntil([&] { return engine.Info(i).status != SlotStatus::Loading; },
                                  std::chrono::seconds(10));
        for (int i = 0; i < kSlotCount; ++i) {
            engine.SetLoop(i, true);
            engine.Trigger(i);
        }
        // The baseline counters and CPU times are taken after loading, so the cost of decoding the
        // files at assign time is excluded.
        const MixCounters before = engine.Counters();
        const double streamer0 = ThreadCpuSeconds("tirl-stream"), process0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        // Each second that lost frames, and how many.
        std::string losses;
        std::uint64_t lost = before.underrunFrames;
        // Sleeps target absolute deadlines at t0 plus n seconds, so drift does not accumulate. The
        // test runs before each sleep, so the run can overshoot: 2.5 s gives sleeps to 1, 2 and 3
        // s. That is why the actual wall time is measured below.
        for (int second = 1; Clock::now() - t0 < std::chrono::duration<double>(seconds); ++second) {
            std::this_thread::sleep_until(t0 + std::chrono::seconds(second));
            std::uint64_t now = engine.Counters().underrunFrames;
            // Only the seconds in which the underrun counter rose are recorded, as " Ns:frames".
            if (now != lost)
                losses += " " + std::to_string(second) + "s:" + std::to_string(now - lost);
            lost = now;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const MixCounters after = engine.Counters();
        const double streamer = ThreadCpuSeconds("tirl-stream") - streamer0;
        const double process = ProcessCpuSeconds() - process0;
        int playing = 0;
        for (int i = 0; i < kSlotCount; ++i)
            playing += engine.IsPlaying(i);
        // The spinners are stopped before printing, so the report itself does not compete with
        // them.
        StopSpinners(pids);
        std::printf("twenty looping 44.1 kHz MP3s of 10 s for %.1f s, %d spinning processes: %llu underrun "
                    "frames of %llu mixed; %d still playing\n",
                    wall, spinners, (unsigned long long)(after.underrunFrames - before.underrunFrames),
                    (unsigned long long)(after.framesMixed - before.framesMixed), playing);
        if (!losses.empty())
            std::printf("underruns by second:%s\n", losses.c_str());
        // A negative start value means no thread named tirl-stream was found. The share is CPU
        // time over wall time, so 3 s over 60 s is 5 % of one core.
        if (streamer0 >= 0)
            std::printf("streaming thread: %.1f %% of one core; whole process %.1f %%\n",
                        100 * streamer / wall, 100 * process / wall);
        else
            std::printf("streaming thread not found; whole process %.1f %% of one core\n",
                        100 * process / wall);
    }
    std::filesystem::remove_all(dir);
}
