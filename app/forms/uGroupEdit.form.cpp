// The group-caption dialog's stored form data.
#include "dialogs/uGroupEdit.h"
#include "forms/formdata.h"
#include "skin/skinctrls.h"

using namespace formdata;
using namespace std::placeholders;

void TfrmGroupEdit::InitializeComponent(TSeSkinEngine* skin)
{
    // The 365 by 115 client area holds one caption at y 16, the edit at y 40 and the buttons at y
    // 80.
    const TEditDialog layout = EditDialog(this, skin, "frmGroupEdit", 365, 115);
    SeSkinForm1 = layout.frame;
    SeSkinGroupBox1 = layout.box;

    SeSkinLabel1 = EditCaption(this, SeSkinGroupBox1, skin, "SeSkinLabel1", "Group Caption", 16);
    // Tab order 2 comes after OK (0) and Cancel (1), as OkCancel numbers them.
    edtGroupName = EditField(new TSeSkinEdit(this), SeSkinGroupBox1, skin, "edtGroupName", 40, 2);

    const TOkCancel buttons = OkCancel(this, SeSkinGroupBox1, skin, 200, 80);
    SeSkinButton1 = buttons.ok;
    SeSkinButton1->OnClick = std::bind(&TfrmGroupEdit::SeSkinButton1Click, this, _1);
    SeSkinButton2 = buttons.cancel;
    SeSkinButton2->OnClick = std::bind(&TfrmGroupEdit::SeSkinButton2Click, this, _1);

    ApplySkin(this, skin);
    // Bound after the edit exists, because FormActivate focuses it.
    OnActivate = std::bind(&TfrmGroupEdit::FormActivate, this, _1);
}
