#include "vcl/timer.h"

#include "vcl/dispatch.h"
#include "vcl/forms.h"
#include "vcl/testclock.h"

#include <QFileInfo>
#include <QTimer>
#include <cstdlib>

namespace {
// For end-to-end tests only: while the file that TIRL_TEST_HOLD_TIMERS names exists, no
// timer ticks, so that a script reaches a point between two ticks without racing them.
bool TicksHeld()
{
    const char* hold = std::getenv("TIRL_TEST_HOLD_TIMERS");
    return hold && *hold && QFileInfo::exists(QString::fromLocal8Bit(hold));
}
} // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    Restart();
}

TTimer::~TTimer()
{
    if (clockId_)
        tirl::vcl::TestClock::Remove(clockId_);
    delete timer_;
}

void TTimer::SetInterval(int ms)
{
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool e)
{
    enabled_ = e;
    Restart();
}

void TTimer::Restart()
{
    if (clockId_) {
        tirl::vcl::TestClock::Remove(clockId_);
        clockId_ = 0;
    }
    if (timer_)
        timer_->stop();
    if (!enabled_ || interval_ <= 0)
        return;
    if (tirl::vcl::TestClock::Enabled()) {
        clockId_ = tirl::vcl::TestClock::Add(interval_, [this] { Tick(); });
        return;
    }
    if (!timer_) {
        timer_ = new QTimer;
        QObject::connect(timer_, &QTimer::timeout, [this] { Tick(); });
    }
    timer_->start(interval_);
}

void TTimer::Tick()
{
    if (TicksHeld())
        return;
    for (TComponent* o = Owner(); o; o = o->Owner())
        if (auto* f = dynamic_cast<TForm*>(o)) {
            if (f->Modal() && f->ModalResult() != mrNone)
                return;
            break;
        }
    // A handler that lets messages run must not see its own next tick inside it.
    if (inTick_ || !OnTimer)
        return;
    inTick_ = true;
    tirl::vcl::Dispatch([this] { OnTimer(this); });
    inTick_ = false;
}
