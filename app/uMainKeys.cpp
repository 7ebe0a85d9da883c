// The twenty key slots: Key.ini, the key list and the slot volume.
#include "skin/skinctrls.h"
#include "skin/skinmenu.h"
#include "uCommon.h"
#include "uMain.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/inifiles.h"
#include "vcl/stdctrls.h"
#include "win/files.h"
#include "win/shortdate.h"

void TfrmTirl::LoadKeys()
{
    TIniFile ini(ProgramDir + "Key.ini");
    for (int n = 0; n < 20; ++n) {
        TListItem* row = sslList->Items().Item(n);
        String path = ini.ReadString("key", IntToStr(n), "");
        if (path.find(':') == String::npos)
            path = ProgramDir + path;
        if (FileExists(path))
            row->SubItems.SetStrings(1, path);
        row->SubItems.SetStrings(0, IntToStr(ini.ReadInteger("volumn", IntToStr(n), 100)));
    }
}

void TfrmTirl::SaveKeys()
{
    TIniFile ini(ProgramDir + "Key.ini");
    for (int n = 0; n < 20; ++n) {
        TListItem* row = sslList->Items().Item(n);
        ini.WriteString("key", IntToStr(n), DeleteAll(row->SubItems.Strings(1), ProgramDir));
        ini.WriteInteger("volumn", IntToStr(n), StrToIntDef(row->SubItems.Strings(0), 0));
    }
    ini.UpdateFile();
}

void TfrmTirl::sslList1DblClick(TObject* Sender)
{
    TListItem* row = sslList->Selected();
    if (!row)
        return;
    if (!od->Execute())
        return;
    row->SubItems.SetStrings(1, od->FileName());
    SendVariable("currentFn", od->FileName());
    SendVariable("currentIndex", IntToStr(row->Index()));
}

void TfrmTirl::sslList1Click(TObject* Sender) { SendLoopFlags(); }

void TfrmTirl::CustomItem9Click(TObject* Sender)
{
    if (sslList->OnDblClick)
        sslList->OnDblClick(Sender);
}

void TfrmTirl::CustomItem10Click(TObject* Sender)
{
    TListItem* row = sslList->Selected();
    if (!row)
        return;
    row->SetChecked(true);
    if (sslList->OnClick)
        sslList->OnClick(Sender);
}

void TfrmTirl::sslListSelectItem(TObject* Sender, TListItem* Item, bool Selected)
{
    if (!Item)
        return;
    lbKeyName->SetCaption(Item->Caption());
    lbKeyFile->SetCaption(Item->SubItems.Strings(1));
    trVol->SetPosition(StrToIntDef(Item->SubItems.Strings(0), 0));
}

void TfrmTirl::trVolChange(TObject* Sender)
{
    TListItem* row = sslList->Selected();
    if (!row)
        return;
    row->SubItems.SetStrings(0, IntToStr(trVol->Position()));
    SendVariable("se_vol_" + IntToStr(row->Index()), IntToStr(trVol->Position()));
    SendVariable("playerSoundVol", tirl::win::ShortDateString());
}

void TfrmTirl::actChangeVolExecute(TObject* Sender)
{
    if (pnVol->Visible()) {
        pnVol->Hide();
        return;
    }
    TPoint p = ssList->PopupPoint();
    pnVol->SetLeft(p.X);
    pnVol->SetTop(p.Y);
    pnVol->Show();
    if (TListItem* row = sslList->Selected())
        trVol->SetPosition(StrToIntDef(row->SubItems.Strings(0), 0));
}
