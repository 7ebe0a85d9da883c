#include "dialogs/uLoading.h"

#include "skin/skinctrls.h"
#include "uCommon.h"
#include "uMain.h"
#include "vcl/comctrls.h"
#include "win/files.h"

TfrmLoading* frmLoading = nullptr;

TfrmLoading::TfrmLoading(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent(MainSkin());
}

void TfrmLoading::FormCreate(TObject* Sender)
{
    tickCount = 0;
}

// The hand-over runs to its end: a close request (Alt+F4) before the last tick is ignored.
void TfrmLoading::FormClose(TObject* Sender, TCloseAction& Action)
{
    if (tickCount < kSlotCount)
        Action = caNone;
}

namespace {
// Holds a flag set for its own lifetime.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

// The slot's sound, when its file is there.
void SendSlotFile(int slot)
{
    const String path = frmTirl->sslList->Items().Item(slot)->SubItems.Strings(1);
    if (FileExists(path)) {
        frmTirl->SendVariable("currentFn", path);
        frmTirl->SendVariable("currentIndex", IntToStr(slot));
    }
}

void SendSlotVolumes()
{
    for (int i = 0; i < kSlotCount; ++i)
        frmTirl->SendVariable("se_vol_" + IntToStr(i),
                              frmTirl->sslList->Items().Item(i)->SubItems.Strings(0));
}
} // namespace

void TfrmLoading::Timer1Timer(TObject* Sender)
{
    // Moving the bar lets waiting messages run, which may bring the next tick in here.
    if (ticking_ || tickCount >= kSlotCount)
        return;
    const ScopedFlag ticking(ticking_);
    try {
        // Counted before the movie hears of it, so that a failing call is not repeated.
        SendSlotFile(tickCount++);
        ssp->SetPosition(tickCount * 100 / kSlotCount);
        if (tickCount == kSlotCount) {
            SendSlotVolumes();
            Close();
        }
    } catch (...) {
        // The error is shown once; the dialog ends instead of failing on every tick.
        tickCount = kSlotCount;
        Close();
        throw;
    }
}
