// The sound-entry dialog's stored form data.
#include "dialogs/uItemEdit.h"
#include "forms/formdata.h"
#include "skin/skinctrls.h"
#include "vcl/dialogs.h"

using namespace formdata;
using namespace std::placeholders;

void TfrmItemEdit::InitializeComponent(TSeSkinEngine* skin)
{
    // The 366 by 175 client area holds two caption-and-edit pairs, at y 16/40 and 80/104, above
    // the buttons at y 142.
    const TEditDialog layout = EditDialog(this, skin, "frmItemEdit", 366, 175);
    SeSkinForm1 = layout.frame;
    SeSkinGroupBox1 = layout.box;

    SeSkinLabel1 = EditCaption(this, SeSkinGroupBox1, skin, "SeSkinLabel1", "Sound Effect Name", 16);
    edtSoundName = EditField(new TSeSkinEdit(this), SeSkinGroupBox1, skin, "edtSoundName", 40, 2);
    SeSkinLabel2 = EditCaption(this, SeSkinGroupBox1, skin, "SeSkinLabel2", "Sound Path", 80);
    // EditField's template returns the TSeSkinEditButton type unchanged, so OnButtonClick can be
    // bound on the result.
    edtSoundPath = EditField(new TSeSkinEditButton(this), SeSkinGroupBox1, skin, "edtSoundPath", 104, 3);
    edtSoundPath->OnButtonClick = std::bind(&TfrmItemEdit::edtSoundPathButtonClick, this, _1);

    const TOkCancel buttons = OkCancel(this, SeSkinGroupBox1, skin, 204, 142);
    SeSkinButton1 = buttons.ok;
    SeSkinButton1->OnClick = std::bind(&TfrmItemEdit::SeSkinButton1Click, this, _1);
    SeSkinButton2 = buttons.cancel;
    SeSkinButton2->OnClick = std::bind(&TfrmItemEdit::SeSkinButton2Click, this, _1);

    // Unlike the main window's chooser, this one is given no filter and no default extension.
    od = new TOpenDialog(this);

    ApplySkin(this, skin);
    OnActivate = std::bind(&TfrmItemEdit::FormActivate, this, _1);
}
