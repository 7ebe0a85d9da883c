// The hosted player interface and the movie variables it hears.
#include "skin/skinctrls.h"
#include "skin/skinmessage.h"
#include "uCommon.h"
#include "uMain.h"
#include "vcl/comctrls.h"
#include "vcl/stdctrls.h"
#include "win/files.h"

using namespace std::placeholders;

void TfrmTirl::HostFlashPlayer()
{
    // The container is both the player's owner and its parent.
    flashPlayer = new TShockwaveFlash(flashContainer);
    flashPlayer->SetParent(flashContainer);
    // The old procedure is saved before being replaced, since FlashWindowProc passes every other
    // message on to it.
    oldFlashWndProc = flashPlayer->WindowProc;
    flashPlayer->WindowProc = std::bind(&TfrmTirl::FlashWindowProc, this, _1);
    flashPlayer->SetAlign(alClient);
    // The program directory is not recorded yet; the program file's folder is the same text.
    flashPlayer->SetMovie(ToWide(ExtractFilePath(Application->ExeName()) + "log-ok.swf"));
    // No context menu, and the movie plays once.
    flashPlayer->SetMenu(false);
    flashPlayer->SetLoop(false);
    flashPlayer->SetWidth(480);
    flashPlayer->SetHeight(240);
    flashPlayer->SetAlign(alNone);
    // While it was aligned the container kept resizing it; the size given is what stays.
    flashPlayer->SetBounds(0, 0, 480, 240);
}

void TfrmTirl::FlashWindowProc(TMessage& Message)
{
    // A right click reaches the movie as two releases and no press.
    if (Message.Msg == WM_RBUTTONDOWN) {
        // Perform delivers the release to the player at once. The return keeps the press itself
        // from oldFlashWndProc.
        flashPlayer->Perform(WM_RBUTTONUP, Message.WParam, Message.LParam);
        return;
    }
    oldFlashWndProc(Message);
}

void TfrmTirl::LoadPlayerInterface()
{
    // loadedPlayer records the setting even when neither path loads.
    loadedPlayer = Settings.player;
    // The setting is tried first under the program directory, then as given; for
    // "plug-in/default.tlx", ProgramDir + "plug-in/default.tlx" is checked first.
    flashPlayer->SetMovie(ToWide(ProgramDir + Settings.player));
    if (FileExists(FromWide(flashPlayer->Movie()))) {
        flashPlayer->Play();
        return;
    }
    flashPlayer->SetMovie(ToWide(Settings.player));
    if (FileExists(FromWide(flashPlayer->Movie()))) {
        flashPlayer->Play();
        return;
    }
    // When both paths are missing, the movie stays set to the second path.
    ssmMsg->ShowMessage("Cannot load plug-in player! Please re-install TIRL and retry.");
}

void TfrmTirl::SendLoopFlags()
{
    // Sends one variable per row, loopFlag_0, loopFlag_1 and so on, as "true" or "false" from its
    // check box.
    for (int i = 0; i < sslList->Items().Count(); ++i)
        SendVariable("loopFlag_" + IntToStr(i), sslList->Items().Item(i)->Checked() ? "true" : "false");
}

void TfrmTirl::ClearLoopFlags()
{
    // Only unchecks the rows; nothing is sent.
    for (int i = 0; i < sslList->Items().Count(); ++i)
        sslList->Items().Item(i)->SetChecked(false);
}

void TfrmTirl::btnSoundClick(TObject* Sender)
{
    Settings.soundswitch = !Settings.soundswitch;
    // The sender must be the skin button itself.
    auto* button = static_cast<TSeSkinButton*>(Sender);
    // While the switch is on, the glyph shows the off picture, and the reverse when it is off.
    button->SetGlyph(Settings.soundswitch ? soundoffImage->Picture().Bitmap : soundonImage->Picture().Bitmap);
    const char* state = Settings.soundswitch ? "on" : "off";
    // The same state is sent under two names.
    SendVariable("playerSoundSwitch", state);
    SendVariable("preSwitch", state);
}

void TfrmTirl::tbVolChange(TObject* Sender)
{
    // The setting and both movie variables take the trackbar position.
    Settings.volumn = tbVol->Position();
    SendVariable("playerSoundVol", IntToStr(tbVol->Position()));
    SendVariable("preVol", IntToStr(Settings.volumn));
}

void TfrmTirl::btnMicClick(TObject* Sender)
{
    // Only the setting and the glyph change; nothing is sent to the movie.
    Settings.mic = !Settings.mic;
    auto* button = static_cast<TSeSkinButton*>(Sender);
    button->SetGlyph(Settings.mic ? micoffImage->Picture().Bitmap : miconImage->Picture().Bitmap);
}
