// Start of the program to the main window shown, against a trivial Qt window, in one run.
#include "tempdir.h"
#include "uMain.h"
#include "vcl/modal.h"
#include "win/files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void WaitShown(QWidget* w)
{
    QElapsedTimer t;
    t.start();
    while (!w->isVisible() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TApplication app(argc, argv);
    Application->Title = "TIRL";
    tirl::test::MappedDrive drive('D');
    drive.Dir().Write("App/log-ok.swf", "start movie");
    drive.Dir().Write("App/plug-in/default.tlx", "player");
    tirl::win::SetModuleFileNameOverride("D:\\App\\Tirl.exe");
    // The loading dialog is answered at once: this measures the window, not its two seconds.
    tirl::vcl::ModalSeam::Install([](const std::string&) {});

    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    std::vector<double> trivial, program;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        auto* w = new QWidget;
        w->resize(856, 595);
        w->setWindowTitle("trivial");
        w->show();
        WaitShown(w);
        trivial.push_back(t.nsecsElapsed() / 1e6);
        delete w;

        tirl::vcl::ModalSeam::Push([](tirl::vcl::ModalRequest&) { return 2; });
        t.restart();
        Application->CreateForm(&frmTirl);
        frmTirl->Show();
        WaitShown(frmTirl->Widget());
        program.push_back(t.nsecsElapsed() / 1e6);
        Application->SetMainForm(nullptr);
        delete frmTirl;
        frmTirl = nullptr;
        tirl::vcl::ModalSeam::ClearPending();
    }
    double a = Median(trivial), b = Median(program);
    std::printf("trivial Qt window shown: median %.2f ms\n", a);
    std::printf("main window created and shown: median %.2f ms (%.2fx the trivial window; goal <= 2x)\n", b, b / a);
    return 0;
}
