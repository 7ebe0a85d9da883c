#pragma once
#include "vcl/classes.h"

#include <memory>

class QTimer;

// The class library's timer. Ticks come through the message loop on the GUI thread, or
// from the test clock while it is on. A tick whose form is already ending its modal
// showing is not delivered, as the modal loop would have ended first.
class TTimer : public TComponent
{
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    TNotifyEvent OnTimer;

private:
    void Restart();
    void Tick();
    int interval_ = 1000;
    bool enabled_ = true;
    QTimer* timer_ = nullptr;
    int clockId_ = 0;
    bool inTick_ = false;
};
