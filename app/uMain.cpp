#include "uMain.h"

#include "dialogs/uAbout.h"
#include "dialogs/uLoading.h"
#include "dialogs/uSettings.h"
#include "skin/skinctrls.h"
#include "skin/skinmenu.h"
#include "uCommon.h"
#include "vcl/comctrls.h"
#include "vcl/dialogscope.h"
#include "vcl/dispatch.h"
#include "vcl/stdctrls.h"

#include <algorithm>

TfrmTirl* frmTirl = nullptr;

TSeSkinEngine* MainSkin()
{
    return frmTirl ? frmTirl->sseMain : nullptr;
}

TfrmTirl::TfrmTirl(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent();
}

TfrmTirl::~TfrmTirl()
{
    if (frmTirl == this)
        frmTirl = nullptr;
}

void TfrmTirl::SendVariable(const String& name, const String& value)
{
    flashPlayer->SetVariable(ToWide(name), ToWide(value));
}

void TfrmTirl::FormCreate(TObject* Sender)
{
    HostFlashPlayer();

    ProgramPath = Application->ExeName();
    ProgramDir = ExtractFilePath(ProgramPath);

    LoadSettings();
    RestorePlacement();

    ClearGroups();
    LoadGroups();

    LoadKeys();

    LoadPlayerInterface();

    // The sound starts switched off at full master volume, whatever was stored.
    Settings.soundswitch = false;
    Settings.volumn = 100;
    btnSound->SetGlyph(soundonImage->Picture().Bitmap);
    SendVariable("playerSoundSwitch", "off");
    SendVariable("preSwitch", "off");
    btnMic->SetGlyph(Settings.mic ? micoffImage->Picture().Bitmap : miconImage->Picture().Bitmap);
    tbVol->SetPosition(Settings.volumn);
    SendVariable("preVol", IntToStr(Settings.volumn));

    sslList->Items().Item(0)->SetSelected(true);
}

void TfrmTirl::RestorePlacement()
{
    const int layoutWidth = Width();
    const int layoutHeight = Height();
    const int keyPanelWidth = pnKey->Width();
    if (Settings.x != 0)
        SetLeft(Settings.x);
    if (Settings.y != 0)
        SetTop(Settings.y);
    if (Settings.w != 0)
        SetWidth(Settings.w);
    if (Settings.h != 0)
        SetHeight(Settings.h);
    // The frame cannot be resized by dragging: a size that hides the bottom bar's buttons
    // would leave no way to use the window, so the layout's own size for the stored
    // key-panel state takes its place.
    if (!ShowsBottomBar())
        SetBounds(Left(), Top(), Settings.keypanel ? layoutWidth : layoutWidth - keyPanelWidth, layoutHeight);

    pnKey->SetVisible(Settings.keypanel);
}

void TfrmTirl::FormActivate(TObject* Sender)
{
    frmLoading = NewForm<TfrmLoading>(this);
    DialogScope scope{frmLoading};
    frmLoading->ShowModal();
}

void TfrmTirl::FormClose(TObject* Sender, TCloseAction& Action)
{
    StorePlacement();
    SaveGroups();
    SaveSettings();
    SaveKeys();
}

// The session manager asks for a save (a checkpoint, or before a logout), or the desktop
// session ends: saved as a close saves, except that a file that cannot be written keeps
// none of the others from being written. Only the session's end then ends the program.
void TfrmTirl::AppSessionEnd(TObject* Sender)
{
    StorePlacement();
    tirl::vcl::Dispatch([this] { SaveGroups(); });
    tirl::vcl::Dispatch(SaveSettings);
    tirl::vcl::Dispatch([this] { SaveKeys(); });
}

bool TfrmTirl::ShowsBottomBar() const
{
    int right = 0;
    for (TControl* c : {(TControl*)ssbOptions, (TControl*)btnSound, (TControl*)SeSkinButton1})
        right = std::max(right, c->Left() + c->Width());
    return ClientWidth() >= right && ClientHeight() >= ssbBottom->Height();
}

void TfrmTirl::StorePlacement()
{
    Settings.x = Left();
    Settings.y = Top();
    Settings.w = Width();
    Settings.h = Height();
    Settings.keypanel = pnKey->Visible();
}

void TfrmTirl::ssbOptionsClick(TObject* Sender)
{
    int x = Left() + ssbBottom->Left() + ssbOptions->Left() + 4;
    int y = Top() + ssbBottom->Top() + ssbOptions->Top() - 146;
    ssMenu->Popup(x, y);
}

void TfrmTirl::actExitExecute(TObject* Sender)
{
    Close();
}

void TfrmTirl::SeSkinButton2Click(TObject* Sender)
{
    Close();
}

void TfrmTirl::actSettingsExecute(TObject* Sender)
{
    frmSettings = NewForm<TfrmSettings>(nullptr);
    DialogScope scope{frmSettings};
    frmSettings->ShowModal();
}

void TfrmTirl::actAboutExecute(TObject* Sender)
{
    frmAbout = NewForm<TfrmAbout>(this);
    DialogScope scope{frmAbout};
    frmAbout->ShowModal();
}

void TfrmTirl::SeSkinButton1Click(TObject* Sender)
{
    pnKey->SetVisible(!pnKey->Visible());
    if (pnKey->Visible())
        SetWidth(856);
    else
        SetWidth(856 - pnKey->Width());
}
