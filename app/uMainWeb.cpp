// Pages of the web site, handed to the shell. Nothing in the window calls them.
#include "siteaddress.h"
#include "uMain.h"
#include "win/shell.h"

namespace {
// The shell's answer is not looked at: a page that cannot be opened is simply not shown.
void OpenPage(TForm* owner, const char* path)
{
    ShellExecuteA(owner->FrameWindow(), "open", SitePage(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
} // namespace

void TfrmTirl::CustomItem8Click(TObject* Sender)
{
    OpenPage(this, "/tirl/sound/");
}
void TfrmTirl::CustomItem7Click(TObject* Sender)
{
    OpenPage(this, "/tirl/pi/");
}
void TfrmTirl::CustomItem3Click(TObject* Sender)
{
    OpenPage(this, "/tirl/help/");
}
