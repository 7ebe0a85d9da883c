#include "dialogs/uLoading.h"

#include "skin/skinctrls.h"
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

// The hand-over runs to its end: a close request (Alt+F4) before the twentieth tick is ignored.
void TfrmLoading::FormClose(TObject* Sender, TCloseAction& Action)
{
    if (tickCount < 20)
        Action = caNone;
}

void TfrmLoading::Timer1Timer(TObject* Sender)
{
    // Moving the bar lets waiting messages run, which may bring the next tick in here.
    if (ticking_ || tickCount > 19)
        return;
    ticking_ = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{ticking_};

    try {
        const int slot = tickCount;
        // Counted before the movie hears of it, so that a failing call is not repeated.
        tickCount++;
        String path = frmTirl->sslList->Items().Item(slot)->SubItems.Strings(1);
        if (FileExists(path)) {
            frmTirl->SendVariable("currentFn", path);
            frmTirl->SendVariable("currentIndex", IntToStr(slot));
        }
        ssp->SetPosition(tickCount * 5);
        if (tickCount > 19) {
            for (int i = 0; i < 20; ++i)
                frmTirl->SendVariable("se_vol_" + IntToStr(i),
                                      frmTirl->sslList->Items().Item(i)->SubItems.Strings(0));
            Close();
        }
    } catch (...) {
        // The error is shown once; the dialog ends instead of failing on every tick.
        tickCount = 20;
        Close();
        throw;
    }
}
