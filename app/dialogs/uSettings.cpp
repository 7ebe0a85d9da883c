#include "dialogs/uSettings.h"

#include "dialogs/uLoading.h"
#include "skin/skinctrls.h"
#include "skin/skinengine.h"
#include "skin/skinform.h"
#include "uCommon.h"
#include "uMain.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/dialogscope.h"

TfrmSettings* frmSettings = nullptr;

TfrmSettings::TfrmSettings(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent();
}

void TfrmSettings::FormCreate(TObject* Sender)
{
    cbAutoRun->SetChecked(Settings.autorun);
    cbMinimize->SetChecked(Settings.minimize);
    cbSoundtomic->SetChecked(Settings.mic);
    edtPlayerInterface->SetText(ToWide(Settings.player));
}

void TfrmSettings::edtPlayerInterfaceButtonClick(TObject* Sender)
{
    if (od->Execute())
        edtPlayerInterface->SetText(ToWide(od->FileName()));
}

void TfrmSettings::SeSkinButton1Click(TObject* Sender)
{
    Settings.autorun = cbAutoRun->Checked();
    Settings.minimize = cbMinimize->Checked();
    Settings.mic = cbSoundtomic->Checked();
    // Untouched text keeps the stored bytes: bytes that are no UTF-8 would not survive
    // the trip through wide text, and the path would count as changed.
    const WideString text = edtPlayerInterface->Text();
    const String path = text == ToWide(Settings.player) ? Settings.player : FromWide(text);
    Settings.player = DeleteAll(path, ProgramDir);

    // Compared with the movie loaded now, not the one of the start: switching back to the
    // start-up movie loads it again, and an OK without a change never reloads.
    if (Settings.player != frmTirl->loadedPlayer) {
        frmTirl->LoadPlayerInterface();
        {
            frmLoading = NewForm<TfrmLoading>(this);
            DialogScope scope{frmLoading};
            frmLoading->ShowModal();
        }
        // The new movie starts without loop flags; code-set check boxes tell it nothing.
        for (int i = 0; i < frmTirl->sslList->Items().Count(); ++i)
            frmTirl->sslList->Items().Item(i)->SetChecked(false);
    }

    SaveSettings();
}

void TfrmSettings::InitializeComponent()
{
    using namespace std::placeholders;
    Name = "frmSettings";
    SetCaption("Settings");
    Position = poDesktopCenter;
    TSeSkinEngine* engine = frmTirl ? frmTirl->sseMain : nullptr;

    SeSkinForm1 = new TSeSkinForm(this);
    SeSkinForm1->Name = "SeSkinForm1";
    SeSkinForm1->SkinEngine = engine;
    SeSkinForm1->SetToolWindow(true);
    SeSkinForm1->SetBorderIcons(biClose);
    SeSkinForm1->SetSizeable(false);
    SeSkinForm1->SetAnimation(true);
    SeSkinForm1->SetShadow(true);
    SeSkinForm1->SetSkinObject("ToolWindow");
    SetClientSize(318, 309);

    SeSkinPanel1 = new TSeSkinPanel(this);
    SeSkinPanel1->Name = "SeSkinPanel1";
    SeSkinPanel1->SetBevelWidth(1);
    SeSkinPanel1->SetBorderWidth(3);
    SeSkinPanel1->SetCaption("");
    // The empty title strip stays: the group boxes start below it, at 4 + 20.
    SeSkinPanel1->SetShowCaption(true);
    SeSkinPanel1->SetAlign(alClient);
    SeSkinPanel1->SetParent(this);

    auto group = [this](const char* name, const char* caption, int top, int height, int tabOrder) {
        auto* g = new TSeSkinGroupBox(this);
        g->Name = name;
        g->SetCaption(caption);
        g->SetBounds(4, top, 310, height);
        g->SetAlign(alTop);
        g->SetTabOrder(tabOrder);
        g->SetParent(SeSkinPanel1);
        return g;
    };
    auto check = [this](TSeSkinGroupBox* parent, const char* name, const char* caption, int top,
                        int tabOrder) {
        auto* c = new TSeSkinCheckBox(this);
        c->Name = name;
        c->SetCaption(caption);
        c->SetBounds(24, top, 177, 20);
        c->SetTabOrder(tabOrder);
        c->SetParent(parent);
        return c;
    };

    SeSkinGroupBox2 = group("SeSkinGroupBox2", "Player Interface", 24, 57, 3);
    edtPlayerInterface = new TSeSkinEditButton(this);
    edtPlayerInterface->Name = "edtPlayerInterface";
    edtPlayerInterface->SkinEngine = engine;
    edtPlayerInterface->SetBounds(16, 24, 281, 23);
    edtPlayerInterface->SetTabOrder(0);
    edtPlayerInterface->SetParent(SeSkinGroupBox2);
    edtPlayerInterface->OnButtonClick = std::bind(&TfrmSettings::edtPlayerInterfaceButtonClick, this, _1);

    SeSkinGroupBox3 = group("SeSkinGroupBox3", "Startup", 81, 80, 4);
    cbAutoRun = check(SeSkinGroupBox3, "cbAutoRun", "Run on Windows startup", 24, 0);
    cbMinimize = check(SeSkinGroupBox3, "cbMinimize", "Minisize when application startup", 48, 1);

    SeSkinGroupBox1 = group("SeSkinGroupBox1", "Other", 161, 56, 2);
    SeSkinGroupBox1->SetVisible(false);
    cbSoundtomic = check(SeSkinGroupBox1, "cbSoundtomic", "Sounds to microphone", 24, 0);

    auto button = [this, engine](const char* name, const char* caption, TBitBtnKind kind, TModalResult result,
                                 int left, int tabOrder) {
        auto* b = new TSeSkinButton(this);
        b->Name = name;
        b->SkinEngine = engine;
        b->SetCaption(caption);
        b->SetKind(kind);
        b->ModalResult = result;
        b->SetBounds(left, 280, 75, 25);
        b->SetTabOrder(tabOrder);
        b->SetParent(SeSkinPanel1);
        return b;
    };
    SeSkinButton1 = button("SeSkinButton1", "OK", bkOK, mrOk, 160, 0);
    SeSkinButton1->SetDefault(true);
    SeSkinButton1->OnClick = std::bind(&TfrmSettings::SeSkinButton1Click, this, _1);
    SeSkinButton2 = button("SeSkinButton2", "Cancel", bkCancel, mrCancel, 240, 1);
    SeSkinButton2->Cancel = false;

    od = new TOpenDialog(this);
    od->Name = "od";
    od->SetFilter("TIRL Player Interface|*.tlx");
    od->SetDefaultExt("*.tlx");

    if (engine)
        engine->Apply(this);
    OnCreate = std::bind(&TfrmSettings::FormCreate, this, _1);
}
