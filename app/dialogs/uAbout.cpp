#include "dialogs/uAbout.h"

#include "siteaddress.h"
#include "uMain.h"
#include "win/shell.h"

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent(MainSkin());
}

// Both links leave the box open; a shell that cannot open the address shows nothing.
void TfrmAbout::Label3Click(TObject* Sender)
{
    ShellExecuteA(FrameWindow(), "open", kSiteAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

void TfrmAbout::Label5Click(TObject* Sender)
{
    String address = String("mailto:") + kSupportMail;
    ShellExecuteA(FrameWindow(), "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
