#include "dialogs/uSettings.h"

#include "dialogs/uLoading.h"
#include "skin/skinctrls.h"
#include "uCommon.h"
#include "uMain.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/dialogscope.h"

TfrmSettings* frmSettings = nullptr;

TfrmSettings::TfrmSettings(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent(MainSkin());
}

void TfrmSettings::FormCreate(TObject* Sender)
{
    cbAutoRun->SetChecked(Settings.autorun);
    cbMinimize->SetChecked(Settings.minimize);
    cbSoundtomic->SetChecked(Settings.mic);
    edtPlayerInterface->SetText(ToWide(Settings.player));
}

void TfrmSettings::edtPlayerInterfaceButtonClick(TObject* Sender)
{
    if (od->Execute())
        edtPlayerInterface->SetText(ToWide(od->FileName()));
}

void TfrmSettings::SeSkinButton1Click(TObject* Sender)
{
    Settings.autorun = cbAutoRun->Checked();
    Settings.minimize = cbMinimize->Checked();
    Settings.mic = cbSoundtomic->Checked();
    Settings.player = DeleteAll(FromWide(edtPlayerInterface->Text()), ProgramDir);

    // Compared with the movie loaded now, not the one of the start: switching back to the
    // start-up movie loads it again, and an OK without a change never reloads.
    if (Settings.player != frmTirl->loadedPlayer) {
        frmTirl->LoadPlayerInterface();
        {
            frmLoading = NewForm<TfrmLoading>(this);
            DialogScope scope{frmLoading};
            frmLoading->ShowModal();
        }
        // The new movie starts without loop flags.
        frmTirl->ClearLoopFlags();
    }

    SaveSettings();
}
