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
#include "win/profile.h"
#include "win/shortdate.h"

namespace {

// A stored sound path as LoadKeys takes it: without a colon it lies under the program directory.
String KeyPath(const String& stored)
{
    return stored.find(':') == String::npos ? ProgramDir + stored : stored;
}

// What SaveKeys stores for a slot: the path relative to the program directory when that
// reads back as the same path, else the whole path, quoted when the ini reader would trim
// blanks or quotes off it. A name holding ':' or starting with a blank is found again so.
String StoredKeyPath(const String& path)
{
    if (path.empty())
        return path;
    const String relative = DeleteAll(path, ProgramDir);
    if (KeyPath(tirl::win::ProfileValueAsRead(relative)) == path)
        return relative;
    if (tirl::win::ProfileValueAsRead(path) == path)
        return path;
    return "\"" + path + "\"";
}

} // namespace

void TfrmTirl::LoadKeys()
{
    TIniFile ini(ProgramDir + "Key.ini");
    for (int n = 0; n < kSlotCount; ++n) {
        TListItem* row = sslList->Items().Item(n);
        const String path = KeyPath(ini.ReadString("key", IntToStr(n), ""));
        if (FileExists(path))
            row->SubItems.SetStrings(1, path);
        row->SubItems.SetStrings(0, IntToStr(ini.ReadInteger("volumn", IntToStr(n), 100)));
    }
}

void TfrmTirl::SaveKeys()
{
    TIniFile ini(ProgramDir + "Key.ini");
    for (int n = 0; n < kSlotCount; ++n) {
        TListItem* row = sslList->Items().Item(n);
        ini.WriteString("key", IntToStr(n), StoredKeyPath(row->SubItems.Strings(1)));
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

void TfrmTirl::sslList1Click(TObject* Sender)
{
    SendLoopFlags();
}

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
