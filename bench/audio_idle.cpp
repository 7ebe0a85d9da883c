// What the whole program costs while it waits: wake-ups a second (context switches of all
// its threads, from /proc/<pid>/task/*/status) and CPU (share of one core, /proc/<pid>/stat),
// with its window shown on a virtual display and its sound on a private PulseAudio server
// with a null sink; beside a trivial Qt window (a QWidget with a QLabel) measured in the
// same run. The program is measured after its start (the sound switch off), then after a
// key press has sounded and ended with the switch on.
//   bench_audio_idle [SECONDS [PROGRAM]]   (PROGRAM: the Tirl to measure; the built one)
// Needs Xvfb, pulseaudio and xdotool; says so and ends when one is missing.
#include "testsignal.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Holds cumulative totals read at one moment; Measure reports the difference between two of them.
struct Sample
{
    double switches = 0; // voluntary and not, all threads
    double cpuSeconds = 0;
};

Sample Take(pid_t pid)
{
    Sample s;
    // Each entry under task is one thread of the process.
    std::string task = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(task.c_str())) {
        while (dirent* e = readdir(d)) {
            // Skips "." and "..".
            if (e->d_name[0] == '.')
                continue;
            std::ifstream status(task + "/" + e->d_name + "/status");
            for (std::string line; std::getline(status, line);) {
                // rfind with position 0 tests for a prefix; voluntary and involuntary switches are
                // both added.
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    s.switches += std::atof(line.substr(line.find(':') + 1).c_str());
            }
        }
        closedir(d);
    }
    // The process-wide stat file gives utime and stime summed over all its threads.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Parsing starts after the last ')' because the name may hold spaces or parentheses; counting
    // starts at 3, the state field, and stops after field 15.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14)
            utime = std::atof(field.c_str());
        if (i == 15) {
            stime = std::atof(field.c_str());
            break;
        }
    }
    s.cpuSeconds = (utime + stime) / double(sysconf(_SC_CLK_TCK));
    return s;
}

// The rates are divided by the measured wall time rather than by the requested seconds, because
// the sleep can overshoot.
void Measure(const char* what, pid_t pid, double seconds)
{
    Sample a = Take(pid);
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Sample b = Take(pid);
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%-52s %8.1f wake-ups/s  %6.2f %% of a core\n", what, (b.switches - a.switches) / wall,
                100.0 * (b.cpuSeconds - a.cpuSeconds) / wall);
}

// In the child, sets the given variables, sends stdout and stderr to the log and replaces itself
// through a PATH search. Exit code 127 means exec failed. The parent gets the pid, or -1 when fork
// fails.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log)
{
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) {
            auto eq = e.find('=');
            // Each entry is split at its first '=' into a name and a value.
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        std::FILE* out = std::fopen(log.c_str(), "w");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Sends SIGTERM and polls up to 50 times at 100 ms (about 5 s), then sends SIGKILL and blocks
// until the process is reaped.
void End(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Polls every 50 ms and returns false once the deadline has passed with the condition still false.
bool WaitFor(const std::function<bool()>& done, double seconds)
{
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool Has(const char* tool)
{
    // The shell's command -v exits 0 only when the tool is found.
    return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0;
}

// Returns the command's whole standard output, or an empty string when popen fails.
std::string Run(const std::string& command)
{
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// This same executable, started with --trivial-window, shows the comparison window; the layout
// belongs to the window and takes the label as a child.
int TrivialWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A trivial window")));
    window.resize(620, 420);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // The flag is checked first, so the child copy shows its window instead of running the
    // benchmark.
    if (argc > 1 && std::string(argv[1]) == "--trivial-window")
        return TrivialWindow(argc, argv);
    double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    fs::path self = fs::canonical("/proc/self/exe");
    // By default, the program is app/Tirl in the parent of the directory holding this benchmark.
    fs::path program = argc > 2 ? fs::path(argv[2]) : self.parent_path().parent_path() / "app" / "Tirl";
    // Any missing tool ends the run with status 0 and a message.
    for (const char* tool : {"Xvfb", "pulseaudio", "pactl", "xdotool"})
        if (!Has(tool)) {
            std::printf("skipped: %s is missing\n", tool);
            return 0;
        }
    // The pid in the directory name keeps runs that happen at the same time apart.
    fs::path dir = fs::temp_directory_path() / ("tirl-bench-idle-" + std::to_string(getpid()));
    fs::create_directories(dir / "runtime");
    // The runtime directory is made accessible to its owner only, as the XDG base directory
    // specification requires.
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    fs::create_directories(dir / "home");
    fs::path app = dir / "app";
    fs::create_directories(app);
    // The program and the files beside it are copied into a fresh directory, where the tone and
    // Key.ini below are written next to them.
    fs::copy(program, app / "Tirl");
    fs::copy(program.parent_path() / "tirl-audio.so", app / "tirl-audio.so");
    fs::copy(program.parent_path() / "log-ok.swf", app / "log-ok.swf");
    fs::copy(program.parent_path() / "plug-in", app / "plug-in", fs::copy_options::recursive);
    tirl::audio::WriteTone((app / "tone.wav").string(),
                           {tirl::audio::ToneFormat::Wav16, 48000, 2, 0.3, 440, 0.5});
    {
        // Binary mode keeps the "\r\n" line ends as written. Keys 0 to 9 name tone.wav and keys 10
        // to 19 are empty; every key's value under "volumn" is 100.
        std::ofstream key(app / "Key.ini", std::ios::binary);
        key << "[key]\r\n";
        for (int i = 0; i < 20; ++i)
            key << i << "=" << (i < 10 ? "tone.wav" : "") << "\r\n";
        key << "[volumn]\r\n";
        for (int i = 0; i < 20; ++i)
            key << i << "=100\r\n";
    }
    // The display number runs from 90 to 489: pid 12345 gives :435.
    std::string display = ":" + std::to_string(90 + getpid() % 400);
    std::string sock = (dir / "pulse.sock").string();
    // The same environment goes to the sound server, the trivial window and the program, so all of
    // them use the private display, home, config and sound server. TIRL_MOVIE_TRACE names the file
    // read below.
    std::vector<std::string> env = {"DISPLAY=" + display,
                                    "QT_QPA_PLATFORM=xcb",
                                    "HOME=" + (dir / "home").string(),
                                    "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
                                    "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                    "PULSE_SERVER=unix:" + sock,
                                    "SDL_AUDIODRIVER=pulseaudio",
                                    "TIRL_MOVIE_TRACE=" + (dir / "trace").string()};
    // -noreset keeps the X server from resetting when its last client leaves, and -nolisten tcp
    // leaves it only on local connections.
    pid_t xvfb = Spawn({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, {},
                       (dir / "xvfb.log").string());
    // -n skips the default configuration, so only the Unix socket and the null sink are loaded; an
    // exit idle time of -1 keeps the server from quitting while it has no clients.
    pid_t pulse = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                         "-L", "module-native-protocol-unix socket=" + sock, "-L", "module-null-sink"},
                        env, (dir / "pulse.log").string());
    // These variables are also set in this process, so xdotool and pactl started through system
    // and popen reach the same display and server; strdup is used because putenv keeps the pointer
    // it is given.
    for (const std::string& e : env)
        putenv(strdup(e.c_str()));
    // Each check may take up to 20 s, and the sound server is checked only once the display
    // answers.
    bool up = WaitFor([&] { return std::system("xdotool getdisplaygeometry >/dev/null 2>&1") == 0; }, 20) &&
              WaitFor([&] { return !Run("pactl list short sinks 2>/dev/null").empty(); }, 20);
    // -1 makes End skip processes that were never started.
    pid_t trivial = -1, tirl = -1;
    if (!up) {
        std::printf("the display or the sound server did not start (see %s)\n", dir.c_str());
    } else {
        trivial = Spawn({self.string(), "--trivial-window"}, env, (dir / "trivial.log").string());
        tirl = Spawn({(app / "Tirl").string()}, env, (dir / "tirl.log").string());
        // Polls the trace file for up to 30 s for an entry of the se_vol_19 variable, which is
        // taken as the program having started.
        bool loaded = WaitFor(
            [&] {
                std::ifstream trace(dir / "trace");
                std::string all((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
                return all.find("var\tse_vol_19\t") != std::string::npos;
            },
            30);
        // Finds the first visible window titled exactly TIRL, keeping only the first line of the
        // output.
        std::string win = Run("xdotool search --onlyvisible --name '^TIRL$' 2>/dev/null | head -1");
        win = win.substr(0, win.find('\n'));
        std::printf("program %s, %.0f s a figure, PulseAudio null sink\n", program.c_str(), seconds);
        if (!loaded || win.empty()) {
            std::printf("the program did not start (see %s)\n", dir.c_str());
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            Measure("trivial Qt window (QWidget + QLabel)", trivial, seconds);
            Measure("program idle after its start, sound switch off", tirl, seconds);
            // The switch on (bottom bar), the player's focus, a key that sounds for 0.3 s.
            std::string geometry = Run("xdotool getwindowgeometry --shell " + win + " | grep HEIGHT");
            // The height is read from the HEIGHT=... line of the --shell output.
            int height = std::atoi(geometry.substr(geometry.find('=') + 1).c_str());
            // Clicks at x 112, 24 pixels above the bottom, then at 250,60, then presses keys 0, 1
            // and 2, which Key.ini maps to tone.wav.
            std::system(("xdotool mousemove --window " + win + " 112 " + std::to_string(height - 24) +
                         " click 1 mousemove --window " + win + " 250 60 click 1 key 0 key 1 key 2")
                            .c_str());
            std::this_thread::sleep_for(std::chrono::seconds(2));
            std::ifstream trace(dir / "trace");
            std::string all((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
            // A missing switch entry is only reported; the measurements go on.
            if (all.find("var\tplayerSoundSwitch\ton") == std::string::npos)
                std::printf("(the click did not switch the sound on)\n");
            Measure("program idle after sounds ended, sound switch on", tirl, seconds);
            // The same click turns the switch off again, and key 3 is pressed while the switch is
            // off.
            std::system(("xdotool mousemove --window " + win + " 112 " + std::to_string(height - 24) +
                         " click 1 mousemove --window " + win + " 250 60 click 1 key 3")
                            .c_str());
            std::this_thread::sleep_for(std::chrono::seconds(2));
            Measure("program idle after a press, sound switch off again", tirl, seconds);
            Measure("trivial Qt window again", trivial, seconds);
        }
    }
    // Clients are ended before the sound and display servers they use.
    End(tirl);
    End(trivial);
    End(pulse);
    End(xvfb);
    fs::remove_all(dir);
}
