#include "dialogs/uItemEdit.h"

#include "skin/skinctrls.h"
#include "skin/skinengine.h"
#include "skin/skinform.h"
#include "skin/skinmessage.h"
#include "uMain.h"
#include "vcl/dialogs.h"

TfrmItemEdit* frmItemEdit = nullptr;

TfrmItemEdit::TfrmItemEdit(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent();
}

void TfrmItemEdit::FormActivate(TObject* Sender)
{
    edtSoundName->SetFocus();
}

void TfrmItemEdit::edtSoundPathButtonClick(TObject* Sender)
{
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
    edtSoundName->SetText(WideString());
    edtSoundPath->SetText(WideString());
    SetModalResult(mrCancel);
}

void TfrmItemEdit::InitializeComponent()
{
    using namespace std::placeholders;
    TSeSkinEngine* skin = frmTirl ? frmTirl->sseMain : nullptr;
    Name = "frmItemEdit";
    SetCaption("TIRL");
    Position = poMainFormCenter;
    SeSkinForm1 = new TSeSkinForm(this);
    SeSkinForm1->SkinEngine = skin;
    SeSkinForm1->SetBorderIcons(biClose | biMinimize | biTray);
    SeSkinForm1->SetAnimation(true);
    SeSkinForm1->SetShadow(true);
    SeSkinForm1->SetSkinObject("Form");
    SetClientSize(366, 175);

    SeSkinGroupBox1 = new TSeSkinGroupBox(this);
    SeSkinGroupBox1->Name = "SeSkinGroupBox1";
    SeSkinGroupBox1->SkinEngine = skin;
    SeSkinGroupBox1->SetAlign(alClient);
    SeSkinGroupBox1->SetParent(this);

    SeSkinLabel1 = new TSeSkinLabel(this);
    SeSkinLabel1->Name = "SeSkinLabel1";
    SeSkinLabel1->SkinEngine = skin;
    SeSkinLabel1->SetCaption("Sound Effect Name");
    SeSkinLabel1->SetLeft(16);
    SeSkinLabel1->SetTop(16);
    SeSkinLabel1->SetParent(SeSkinGroupBox1);

    edtSoundName = new TSeSkinEdit(this);
    edtSoundName->Name = "edtSoundName";
    edtSoundName->SkinEngine = skin;
    edtSoundName->SetBounds(16, 40, 337, 23);
    edtSoundName->SetParent(SeSkinGroupBox1);
    edtSoundName->SetTabOrder(2);

    SeSkinLabel2 = new TSeSkinLabel(this);
    SeSkinLabel2->Name = "SeSkinLabel2";
    SeSkinLabel2->SkinEngine = skin;
    SeSkinLabel2->SetCaption("Sound Path");
    SeSkinLabel2->SetLeft(16);
    SeSkinLabel2->SetTop(80);
    SeSkinLabel2->SetParent(SeSkinGroupBox1);

    edtSoundPath = new TSeSkinEditButton(this);
    edtSoundPath->Name = "edtSoundPath";
    edtSoundPath->SkinEngine = skin;
    edtSoundPath->SetBounds(16, 104, 337, 23);
    edtSoundPath->SetParent(SeSkinGroupBox1);
    edtSoundPath->SetTabOrder(3);
    edtSoundPath->OnButtonClick = std::bind(&TfrmItemEdit::edtSoundPathButtonClick, this, _1);

    SeSkinButton1 = new TSeSkinButton(this);
    SeSkinButton1->Name = "SeSkinButton1";
    SeSkinButton1->SkinEngine = skin;
    SeSkinButton1->SetBounds(204, 142, 75, 25);
    SeSkinButton1->SetParent(SeSkinGroupBox1);
    SeSkinButton1->SetCaption("OK");
    SeSkinButton1->SetKind(bkOK);
    SeSkinButton1->SetDefault(true);
    SeSkinButton1->ModalResult = mrOk;
    SeSkinButton1->SetTabOrder(0);
    SeSkinButton1->OnClick = std::bind(&TfrmItemEdit::SeSkinButton1Click, this, _1);

    SeSkinButton2 = new TSeSkinButton(this);
    SeSkinButton2->Name = "SeSkinButton2";
    SeSkinButton2->SkinEngine = skin;
    SeSkinButton2->SetBounds(284, 142, 75, 25);
    SeSkinButton2->SetParent(SeSkinGroupBox1);
    SeSkinButton2->SetCaption("Cancel");
    SeSkinButton2->SetKind(bkCancel);
    SeSkinButton2->ModalResult = mrCancel;
    SeSkinButton2->Cancel = false;
    SeSkinButton2->SetTabOrder(1);
    SeSkinButton2->OnClick = std::bind(&TfrmItemEdit::SeSkinButton2Click, this, _1);

    od = new TOpenDialog(this);

    if (skin)
        skin->Apply(this);
    OnActivate = std::bind(&TfrmItemEdit::FormActivate, this, _1);
}
