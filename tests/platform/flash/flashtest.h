#pragma once
// Helpers for the movie control's tests: a control on a fixture, bounded waits, tone files.
#include "flash/player.h"
#include "flash/playerview.h"
#include "flash/shockwaveflash.h"
#include "tempdir.h"
#include "testsignal.h"
#include "vclfixture.h"
#include "win/winpath.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace tirl::flash::test {

// Runs Qt's events until `done` or the time is up; false when the time ran out.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 3000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    return true;
}

inline PlayerView* ViewOf(TShockwaveFlash& control)
{
    for (QObject* o : control.Widget()->children())
        if (auto* v = dynamic_cast<PlayerView*>(o))
            return v;
    return nullptr;
}

inline QPoint PadCentre(TShockwaveFlash& control, int slot)
{
    return ViewOf(control)->PadRect(slot).center();
}

inline std::string Tone(const tirl::test::TempDir& dir, const std::string& name, double seconds = 1.0,
                        double amplitude = 0.5)
{
    std::string path = dir.File(name);
    audio::Tone t;
    t.seconds = seconds;
    t.amplitude = amplitude;
    t.frequency = 440;
    std::string error = audio::WriteTone(path, t);
    EXPECT_EQ(error, "") << name;
    return path;
}

inline std::u16string W(const std::string& s)
{
    return ToWide(s);
}

// Binds a host file to a slot the way the program does, and waits until it has loaded.
inline bool BindAndLoad(TShockwaveFlash& control, int slot, const std::string& hostPath)
{
    control.SetVariable(u"currentFn", W(tirl::win::WindowsPath(hostPath)));
    control.SetVariable(u"currentIndex", W(std::to_string(slot)));
    audio::Engine& engine = control.PlayerForTesting()->Engine();
    return WaitFor([&] { return engine.Info(slot).status != audio::SlotStatus::Loading; });
}

class FlashTest : public tirl::test::VclTest
{
protected:
    void SetUp() override
    {
        VclTest::SetUp();
        host = std::make_unique<TWinControl>(nullptr);
        host->Widget()->resize(480, 240);
        control = std::make_unique<TShockwaveFlash>(nullptr);
        control->SetParent(host.get());
        control->SetBounds(0, 0, 480, 240);
    }
    void TearDown() override
    {
        control.reset();
        host.reset();
        TShockwaveFlash::SetCallObserver(nullptr);
        TShockwaveFlash::SetFailureForTesting(nullptr);
        VclTest::TearDown();
    }
    // Loads an existing movie and starts it, as the program's player interface.
    void Start()
    {
        movie.Write("default.tlx", "TIRL player interface\r\n");
        control->SetMovie(W(tirl::win::WindowsPath(movie.File("default.tlx"))));
        control->Play();
    }
    Player& player() { return *control->PlayerForTesting(); }

    tirl::test::TempDir movie;
    std::unique_ptr<TWinControl> host;
    std::unique_ptr<TShockwaveFlash> control;
};

} // namespace tirl::flash::test
