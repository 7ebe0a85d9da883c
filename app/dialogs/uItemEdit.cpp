/*
 * Handlers of the sound-entry dialog: focus goes to the name edit on activation, the path button
 * fills the path from a file chooser, and OK needs both fields to be non-empty.
 */
#include "dialogs/uItemEdit.h"

#include "skin/skinctrls.h"
#include "skin/skinmessage.h"
#include "uMain.h"
#include "vcl/dialogs.h"

TfrmItemEdit* frmItemEdit = nullptr;

TfrmItemEdit::TfrmItemEdit(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent(MainSkin());
}

void TfrmItemEdit::FormActivate(TObject* Sender)
{
    edtSoundName->SetFocus();
}

void TfrmItemEdit::edtSoundPathButtonClick(TObject* Sender)
{
    // A cancelled chooser leaves the path as it was.
    if (od->Execute())
        edtSoundPath->SetText(ToWide(od->FileName()));
}

void TfrmItemEdit::SeSkinButton1Click(TObject* Sender)
{
    if (!edtSoundName->Text().empty() && !edtSoundPath->Text().empty()) {
        SetModalResult(mrOk);
        return;
    }
    if (frmTirl)
        frmTirl->ssmMsg->ShowMessage("Please specify the sound name and path.");
    SetModalResult(mrNone);
}

void TfrmItemEdit::SeSkinButton2Click(TObject* Sender)
{
    // Cancel clears both edits, so no half-entered text is left in them.
    edtSoundName->SetText(WideString());
    edtSoundPath->SetText(WideString());
    SetModalResult(mrCancel);
}
