#include "dialogs/uGroupEdit.h"

#include "skin/skinctrls.h"
#include "skin/skinengine.h"
#include "skin/skinform.h"
#include "skin/skinmessage.h"
#include "uMain.h"

TfrmGroupEdit* frmGroupEdit = nullptr;

TfrmGroupEdit::TfrmGroupEdit(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent();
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
    SetModalResult(mrNone);
}

void TfrmGroupEdit::SeSkinButton2Click(TObject* Sender)
{
    edtGroupName->SetText(WideString());
    SetModalResult(mrCancel);
}

void TfrmGroupEdit::InitializeComponent()
{
    using namespace std::placeholders;
    TSeSkinEngine* skin = frmTirl ? frmTirl->sseMain : nullptr;
    Name = "frmGroupEdit";
    SetCaption("TIRL");
    Position = poMainFormCenter;
    SeSkinForm1 = new TSeSkinForm(this);
    SeSkinForm1->SkinEngine = skin;
    SeSkinForm1->SetBorderIcons(biClose | biMinimize | biTray);
    SeSkinForm1->SetAnimation(true);
    SeSkinForm1->SetShadow(true);
    SeSkinForm1->SetSkinObject("Form");
    SetClientSize(365, 115);

    SeSkinGroupBox1 = new TSeSkinGroupBox(this);
    SeSkinGroupBox1->Name = "SeSkinGroupBox1";
    SeSkinGroupBox1->SkinEngine = skin;
    SeSkinGroupBox1->SetAlign(alClient);
    SeSkinGroupBox1->SetParent(this);

    SeSkinLabel1 = new TSeSkinLabel(this);
    SeSkinLabel1->Name = "SeSkinLabel1";
    SeSkinLabel1->SkinEngine = skin;
    SeSkinLabel1->SetCaption("Group Caption");
    SeSkinLabel1->SetLeft(16);
    SeSkinLabel1->SetTop(16);
    SeSkinLabel1->SetParent(SeSkinGroupBox1);

    edtGroupName = new TSeSkinEdit(this);
    edtGroupName->Name = "edtGroupName";
    edtGroupName->SkinEngine = skin;
    edtGroupName->SetBounds(16, 40, 337, 23);
    edtGroupName->SetParent(SeSkinGroupBox1);
    edtGroupName->SetTabOrder(2);

    SeSkinButton1 = new TSeSkinButton(this);
    SeSkinButton1->Name = "SeSkinButton1";
    SeSkinButton1->SkinEngine = skin;
    SeSkinButton1->SetBounds(200, 80, 75, 25);
    SeSkinButton1->SetParent(SeSkinGroupBox1);
    SeSkinButton1->SetCaption("OK");
    SeSkinButton1->SetKind(bkOK);
    SeSkinButton1->SetDefault(true);
    SeSkinButton1->ModalResult = mrOk;
    SeSkinButton1->SetTabOrder(0);
    SeSkinButton1->OnClick = std::bind(&TfrmGroupEdit::SeSkinButton1Click, this, _1);

    SeSkinButton2 = new TSeSkinButton(this);
    SeSkinButton2->Name = "SeSkinButton2";
    SeSkinButton2->SkinEngine = skin;
    SeSkinButton2->SetBounds(280, 80, 75, 25);
    SeSkinButton2->SetParent(SeSkinGroupBox1);
    SeSkinButton2->SetCaption("Cancel");
    SeSkinButton2->SetKind(bkCancel);
    SeSkinButton2->ModalResult = mrCancel;
    SeSkinButton2->Cancel = false;
    SeSkinButton2->SetTabOrder(1);
    SeSkinButton2->OnClick = std::bind(&TfrmGroupEdit::SeSkinButton2Click, this, _1);

    if (skin)
        skin->Apply(this);
    OnActivate = std::bind(&TfrmGroupEdit::FormActivate, this, _1);
}
