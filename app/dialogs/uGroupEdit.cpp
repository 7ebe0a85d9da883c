/*
 * Handlers of the group-caption dialog: focus goes to the caption edit on activation, and OK
 * closes with mrOk only when a caption is given.
 */
#include "dialogs/uGroupEdit.h"

#include "skin/skinctrls.h"
#include "skin/skinmessage.h"
#include "uMain.h"

TfrmGroupEdit* frmGroupEdit = nullptr;

TfrmGroupEdit::TfrmGroupEdit(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent(MainSkin());
}

void TfrmGroupEdit::FormActivate(TObject* Sender)
{
    edtGroupName->SetFocus();
}

void TfrmGroupEdit::SeSkinButton1Click(TObject* Sender)
{
    if (!edtGroupName->Text().empty()) {
        SetModalResult(mrOk);
        return;
    }
    if (frmTirl)
        frmTirl->ssmMsg->ShowMessage("Please input the group caption.");
    // mrNone keeps the modal loop running, so the user can enter a caption after the warning.
    SetModalResult(mrNone);
}

void TfrmGroupEdit::SeSkinButton2Click(TObject* Sender)
{
    edtGroupName->SetText(WideString());
    SetModalResult(mrCancel);
}
