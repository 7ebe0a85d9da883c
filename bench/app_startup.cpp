// Start-up of the program as a user runs it, against a trivial Qt window (a QWidget with one
// QLabel, the same size as our main window), on an Xvfb display of the bench's own with the
// xcb platform.
//
// Time: from the fork that execs the program to the first drawing in its main window, seen
// from outside as X does: the bench is an X client that watches the root window for new
// top-level windows, puts a DAMAGE object on each, and takes the time of the first damage
// after the MapNotify of the window titled "TIRL" (the trivial one is titled "trivial").
// Qt's windows have no background of their own, so that damage is the program's first
// flush, not the server clearing the window. The program runs its real start: the loading
// dialog shows and ticks as always; the bench ends each process once the time is taken.
// Rounds run the two interleaved; the figures are the medians, and the median of the
// rounds' ratios.
//
// Instructions: both run once more under callgrind with first_flush_hook preloaded, which
// ends the process right after its first put of pixels on the titled window; callgrind's
// totals for that process (not the children it forks) are then everything up to that first
// flush, dynamic linking and every thread included.
//
//   bench_app_startup [ROUNDS] [--no-callgrind] [--program FILE]
// --program runs that build of the program (a kept copy, to compare two builds) instead of
// the one built beside the bench.
// SDL_AUDIODRIVER is "dummy" unless set (e.g. "pulseaudio" with PULSE_SERVER for a real one).
//
// Figures (8 cores; times on a calm machine, load under 1, three runs of 9 rounds):
//              instructions to the first flush     exec to first drawing, ours / trivial
//   before     154.7 M vs 69.9 M (2.21 x)          1.37-1.42 x
//   after      136.6 M vs 70.0 M (1.95 x)          1.26-1.36 x (113-120 ms vs 87 ms)
// After: the sound libraries load with the engine, not at exec (ld.so 29.1 M -> 16.3 M,
// the trivial window's 15.7 M), and pictures not in the first frame are drawn on first use.
// What is left is drawing that the first frame shows: twelve font set-ups (2.2 M each, 26.6 M),
// the style sheet (9.3 M), text shaping (10.3 M) and the pads.
#include "tempdir.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long long NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Xvfb
{
    pid_t pid = -1;
    std::string display;

    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // gone with the bench, however it ends
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        pollfd p{fds[0], POLLIN, 0};
        ssize_t n = poll(&p, 1, 20000) == 1 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        if (n <= 0)
            return false;
        display = ":" + std::to_string(std::atoi(buf));
        return true;
    }
    ~Xvfb()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Shown
{
    double toMapMs = -1;
    double toDrawMs = -1;
    int width = 0, height = 0;
};

// An X client of the bench's display that sees top-level windows come and draw.
class Watcher
{
public:
    bool Connect(const std::string& display)
    {
        // On a busy machine the new server may not take clients at once.
        for (int tries = 0;; ++tries) {
            c_ = xcb_connect(display.c_str(), nullptr);
            if (!xcb_connection_has_error(c_))
                break;
            xcb_disconnect(c_);
            c_ = nullptr;
            if (tries == 50)
                return false;
            usleep(100000);
        }
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
        if (!ext || !ext->present)
            return false;
        free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
        damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        return true;
    }
    ~Watcher()
    {
        if (c_)
            xcb_disconnect(c_);
    }

    // Runs argv (cwd dir) and waits up to 20 s for the window titled `title` to be drawn.
    Shown Run(const std::vector<std::string>& argv, const std::string& dir, const std::string& title)
    {
        Shown shown;
        long long start = NowNs();
        pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        xcb_window_t target = 0;
        const long long limit = start + 20000000000LL;
        while (shown.toDrawMs < 0 && NowNs() < limit) {
            xcb_generic_event_t* e = xcb_poll_for_event(c_);
            if (!e) {
                if (xcb_connection_has_error(c_))
                    break;
                pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
                poll(&p, 1, 100);
                continue;
            }
            const long long now = NowNs();
            const int type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
                Track(ev->window);
            } else if (type == XCB_MAP_NOTIFY && !target) {
                auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
                Track(ev->window);
                if (Title(ev->window) == title) {
                    target = ev->window;
                    shown.toMapMs = (now - start) / 1e6;
                    Size(target, shown);
                }
            } else if (type == damageEvent_) {
                auto* ev = reinterpret_cast<xcb_damage_notify_event_t*>(e);
                if (target && ev->drawable == target)
                    shown.toDrawMs = (now - start) / 1e6;
            }
            free(e);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // The windows went with the process, and their damage objects with them.
        damages_.clear();
        return shown;
    }

private:
    void Track(xcb_window_t w)
    {
        if (damages_.count(w))
            return;
        xcb_damage_damage_t d = xcb_generate_id(c_);
        xcb_damage_create(c_, d, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        damages_[w] = d;
        xcb_flush(c_);
    }

    std::string Title(xcb_window_t w)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::string t;
        if (r) {
            t.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
            free(r);
        }
        return t;
    }

    void Size(xcb_window_t w, Shown& shown)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        if (g) {
            shown.width = g->width;
            shown.height = g->height;
            free(g);
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    int damageEvent_ = -1;
    std::map<xcb_window_t, xcb_damage_damage_t> damages_;
};

// Callgrind's instruction count of argv up to its first flush on the window titled `title`.
double Instructions(const std::vector<std::string>& argv, const std::string& dir, const std::string& title,
                    const std::string& out)
{
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("LD_PRELOAD", TIRL_FIRST_FLUSH_HOOK, 1);
        setenv("TIRL_BENCH_FIRST_FLUSH", title.c_str(), 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // Qt forks a child that looks for the session bus; each process writes its own file.
        std::vector<std::string> full = {"valgrind", "--tool=callgrind",
                                         "--callgrind-out-file=" + out + ".%p"};
        full.insert(full.end(), argv.begin(), argv.end());
        std::vector<char*> args;
        for (const std::string& a : full)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp("valgrind", args.data());
        _exit(127);
    }
    // Nothing to wait for from outside: the hook ends the process; the limit only guards a hang.
    const long long limit = NowNs() + 300000000000LL;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (NowNs() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(50000);
    }
    std::ifstream in(out + "." + std::to_string(pid));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
            return std::atof(line.c_str() + line.find(':') + 1);
    return -1;
}

bool Copy(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in && out && chmod(to.c_str(), 0755) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 11;
    bool callgrind = true;
    std::string built = std::string(TIRL_PROGRAM_DIR) + "/Tirl";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-callgrind") == 0)
            callgrind = false;
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            built = argv[++i];
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }

    // A private copy of the program with its movies, as installed; a private configuration.
    tirl::test::TempDir dir;
    const std::string app = std::string(TIRL_PROGRAM_DIR);
    dir.Write("config/.keep", "");
    dir.Write("runtime/.keep", "");
    chmod((dir.Path() + "/runtime").c_str(), 0700);
    {
        std::ifstream movie(app + "/log-ok.swf"), plugin(app + "/plug-in/default.tlx");
        std::stringstream a, b;
        a << movie.rdbuf();
        b << plugin.rdbuf();
        dir.Write("log-ok.swf", a.str());
        dir.Write("plug-in/default.tlx", b.str());
    }
    const std::string program = dir.Path() + "/Tirl";
    const std::string engine = built.substr(0, built.find_last_of('/') + 1) + "tirl-audio.so";
    if (!Copy(built, program) || !Copy(engine, dir.Path() + "/tirl-audio.so")) {
        std::fprintf(stderr, "cannot copy %s and its sound engine %s\n", built.c_str(), engine.c_str());
        return 1;
    }

    Xvfb xvfb;
    if (!xvfb.Start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir.Path() + "/runtime").c_str(), 1);
    unsetenv("TIRL_MOVIE_TRACE");
    unsetenv("SESSION_MANAGER");

    Watcher watcher;
    if (!watcher.Connect(xvfb.display)) {
        std::fprintf(stderr, "no X connection with DAMAGE on %s\n", xvfb.display.c_str());
        return 1;
    }

    // One run of ours first: it warms the caches, and its window gives the trivial one its size.
    Shown first = watcher.Run({program}, dir.Path(), "TIRL");
    if (first.toDrawMs < 0) {
        std::fprintf(stderr, "the program's main window was not drawn\n");
        return 1;
    }
    const std::string size = std::to_string(first.width) + "x" + std::to_string(first.height);
    const std::vector<std::string> trivialArgs = {TIRL_TRIVIAL_WINDOW, size};
    watcher.Run(trivialArgs, dir.Path(), "trivial");

    std::vector<double> trivialDraw, oursDraw, trivialMap, oursMap, ratios;
    for (int i = 0; i < rounds; ++i) {
        // Which goes first alternates, so neither always inherits the other's leftovers.
        Shown t, o;
        if (i % 2) {
            o = watcher.Run({program}, dir.Path(), "TIRL");
            t = watcher.Run(trivialArgs, dir.Path(), "trivial");
        } else {
            t = watcher.Run(trivialArgs, dir.Path(), "trivial");
            o = watcher.Run({program}, dir.Path(), "TIRL");
        }
        if (t.toDrawMs < 0 || o.toDrawMs < 0) {
            std::fprintf(stderr, "round %d: a window was not drawn\n", i);
            continue;
        }
        trivialDraw.push_back(t.toDrawMs);
        oursDraw.push_back(o.toDrawMs);
        trivialMap.push_back(t.toMapMs);
        oursMap.push_back(o.toMapMs);
        ratios.push_back(o.toDrawMs / t.toDrawMs);
    }
    std::printf("xcb on Xvfb %s, window %s, SDL_AUDIODRIVER=%s, %zu rounds\n", xvfb.display.c_str(),
                size.c_str(), getenv("SDL_AUDIODRIVER"), ratios.size());
    std::printf("exec to first drawing (ms, median): trivial %.1f (mapped %.1f), ours %.1f (mapped %.1f)\n",
                Median(trivialDraw), Median(trivialMap), Median(oursDraw), Median(oursMap));
    std::printf("ours / trivial: %.2fx (median of rounds), %.2fx (of medians); goal <= 1.3x\n",
                Median(ratios), Median(oursDraw) / Median(trivialDraw));

    if (callgrind) {
        double t = Instructions(trivialArgs, dir.Path(), "trivial", dir.Path() + "/trivial.callgrind");
        double o = Instructions({program}, dir.Path(), "TIRL", dir.Path() + "/ours.callgrind");
        if (t <= 0 || o <= 0) {
            std::fprintf(stderr, "callgrind gave no count (is valgrind installed?)\n");
            return 1;
        }
        std::printf(
            "instructions to the first flush (callgrind): trivial %.1f M, ours %.1f M, %.2fx; goal <= 1.2x\n",
            t / 1e6, o / 1e6, o / t);
    }
    return 0;
}
