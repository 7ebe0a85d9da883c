// Start of the program to its main window shown, against a trivial Qt program, in one run:
// each round starts both as fresh processes and takes the time from the start of the
// process to the moment its window has been shown and painted.
#include "tempdir.h"
#include "uMain.h"
#include "vcl/modal.h"
#include "win/files.h"
#include "win/winpath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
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

void WaitShown(QWidget* w)
{
    QElapsedTimer t;
    t.start();
    while (!w->isVisible() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    w->repaint();
    QCoreApplication::processEvents();
}

int Trivial(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(856, 595);
    w.setWindowTitle("trivial");
    w.show();
    WaitShown(&w);
    std::printf("%lld\n", NowNs());
    return 0;
}

int Program(int argc, char** argv, const std::string& dir)
{
    TApplication app(argc, argv);
    tirl::win::MapDrive('D', dir);
    tirl::win::SetModuleFileNameOverride("D:\\App\\Tirl.exe");
    // The loading dialog is answered at once: this measures the window, not its two seconds.
    tirl::vcl::ModalSeam::Install([](const std::string&) {});
    tirl::vcl::ModalSeam::Push([](tirl::vcl::ModalRequest&) { return 2; });
    Application->Title = "TIRL";
    Application->CreateForm(&frmTirl);
    frmTirl->Show();
    WaitShown(frmTirl->Widget());
    std::printf("%lld\n", NowNs());
    std::fflush(stdout);
    std::_Exit(0); // the measurement is taken; skip the teardown
}

double RunChild(const char* self, const char* mode, const std::string& dir)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    long long start = NowNs();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execl(self, self, mode, dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[64] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n <= 0)
        return -1;
    return (std::atoll(buf) - start) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc > 1 && std::strcmp(argv[1], "--trivial") == 0)
        return Trivial(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--program") == 0)
        return Program(argc, argv, argv[2]);

    tirl::test::TempDir dir;
    dir.Write("App/log-ok.swf", "start movie");
    dir.Write("App/plug-in/default.tlx", "player");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    std::vector<double> trivial, program;
    for (int i = 0; i < rounds; ++i) {
        trivial.push_back(RunChild(argv[0], "--trivial", dir.Path()));
        program.push_back(RunChild(argv[0], "--program", dir.Path()));
    }
    double a = Median(trivial), b = Median(program);
    std::printf("platform %s, %d rounds\n", getenv("QT_QPA_PLATFORM"), rounds);
    std::printf("trivial Qt program, start to window shown: median %.1f ms\n", a);
    std::printf("the program, start to main window shown:    median %.1f ms (%.2fx; goal <= 2x)\n", b, b / a);
    return 0;
}
