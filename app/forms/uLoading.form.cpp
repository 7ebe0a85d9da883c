// The loading dialog's stored form data.
#include "dialogs/uLoading.h"
#include "forms/formdata.h"
#include "skin/skinctrls.h"
#include "skin/skinform.h"
#include "vcl/timer.h"

using namespace formdata;
using namespace std::placeholders;

void TfrmLoading::InitializeComponent(TSeSkinEngine* skin)
{
    Name = "frmLoading";
    SetCaption("Loading");
    Position = poMainFormCenter;
    // Border icons 0: the loading window shows no close, minimise or tray button.
    SeSkinForm1 = SkinFrame(this, skin, 0);
    SetClientSize(455, 76);

    SeSkinLabel1 = Place(new TSeSkinLabel(this), this, 16, 24, 136, 13);
    SeSkinLabel1->Name = "SeSkinLabel1";
    SeSkinLabel1->SkinEngine = skin;
    SeSkinLabel1->SetCaption("Please wait for load key list...");

    ssp = Place(new TSeSkinProgressBar(this), this, 16, 48, 425, 16);
    ssp->Name = "ssp";
    ssp->SkinEngine = skin;
    ssp->SetPosition(0);

    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    // At 100 ms a tick, the twenty slots take about two seconds.
    Timer1->SetInterval(100);
    Timer1->OnTimer = std::bind(&TfrmLoading::Timer1Timer, this, _1);
    // Enabled here, so the dialog's user needs no start call.
    Timer1->SetEnabled(true);

    ApplySkin(this, skin);
    OnCreate = std::bind(&TfrmLoading::FormCreate, this, _1);
    // FormClose refuses to close until every slot has been sent.
    OnClose = std::bind(&TfrmLoading::FormClose, this, _1, _2);
}
