// The settings dialog's stored form data.
#include "dialogs/uSettings.h"
#include "forms/formdata.h"
#include "skin/skinctrls.h"
#include "skin/skinform.h"
#include "vcl/dialogs.h"

using namespace formdata;
using namespace std::placeholders;

void TfrmSettings::InitializeComponent(TSeSkinEngine* skin)
{
    Name = "frmSettings";
    SetCaption("Settings");
    Position = poDesktopCenter;

    SeSkinForm1 = SkinFrame(this, skin, biClose, "ToolWindow");
    SeSkinForm1->Name = "SeSkinForm1";
    SeSkinForm1->SetToolWindow(true);
    SeSkinForm1->SetSizeable(false);
    SeSkinForm1->SetAnimation(true);
    SeSkinForm1->SetShadow(true);
    SetClientSize(318, 309);

    SeSkinPanel1 = new TSeSkinPanel(this);
    SeSkinPanel1->Name = "SeSkinPanel1";
    SeSkinPanel1->SetBevelWidth(1);
    SeSkinPanel1->SetBorderWidth(3);
    SeSkinPanel1->SetCaption("");
    // The empty title strip stays: the group boxes start below it, at 4 + 20.
    SeSkinPanel1->SetShowCaption(true);
    Place(SeSkinPanel1, this, 0, 0, 318, 309, alClient);

    auto group = [this](const char* name, const char* caption, int top, int height, int tabOrder) {
        auto* g = new TSeSkinGroupBox(this);
        g->Name = name;
        g->SetCaption(caption);
        g->SetTabOrder(tabOrder);
        return Place(g, SeSkinPanel1, 4, top, 310, height, alTop);
    };
    auto check = [this](TSeSkinGroupBox* parent, const char* name, const char* caption, int top,
                        int tabOrder) {
        auto* c = new TSeSkinCheckBox(this);
        c->Name = name;
        c->SetCaption(caption);
        c->SetTabOrder(tabOrder);
        return Place(c, parent, 24, top, 177, 20);
    };

    SeSkinGroupBox2 = group("SeSkinGroupBox2", "Player Interface", 24, 57, 3);
    edtPlayerInterface = new TSeSkinEditButton(this);
    edtPlayerInterface->Name = "edtPlayerInterface";
    edtPlayerInterface->SkinEngine = skin;
    edtPlayerInterface->SetTabOrder(0);
    Place(edtPlayerInterface, SeSkinGroupBox2, 16, 24, 281, 23);
    edtPlayerInterface->OnButtonClick = std::bind(&TfrmSettings::edtPlayerInterfaceButtonClick, this, _1);

    SeSkinGroupBox3 = group("SeSkinGroupBox3", "Startup", 81, 80, 4);
    cbAutoRun = check(SeSkinGroupBox3, "cbAutoRun", "Run on Windows startup", 24, 0);
    cbMinimize = check(SeSkinGroupBox3, "cbMinimize", "Minisize when application startup", 48, 1);

    SeSkinGroupBox1 = group("SeSkinGroupBox1", "Other", 161, 56, 2);
    SeSkinGroupBox1->SetVisible(false);
    cbSoundtomic = check(SeSkinGroupBox1, "cbSoundtomic", "Sounds to microphone", 24, 0);

    const TOkCancel buttons = OkCancel(this, SeSkinPanel1, skin, 160, 280);
    SeSkinButton1 = buttons.ok;
    SeSkinButton1->OnClick = std::bind(&TfrmSettings::SeSkinButton1Click, this, _1);
    SeSkinButton2 = buttons.cancel;

    od = new TOpenDialog(this);
    od->Name = "od";
    od->SetFilter("TIRL Player Interface|*.tlx");
    od->SetDefaultExt("*.tlx");

    ApplySkin(this, skin);
    OnCreate = std::bind(&TfrmSettings::FormCreate, this, _1);
}
