#include "dialogs/uAbout.h"

#include "siteaddress.h"
#include "skin/skinctrls.h"
#include "skin/skinengine.h"
#include "skin/skinform.h"
#include "uMain.h"
#include "vcl/stdctrls.h"
#include "win/shell.h"

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner)
{
    InitializeComponent();
}

// Both links leave the box open; a shell that cannot open the address shows nothing.
void TfrmAbout::Label3Click(TObject* Sender)
{
    ShellExecuteA(FrameWindow(), "open", kSiteAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

void TfrmAbout::Label5Click(TObject* Sender)
{
    String address = String("mailto:") + kSupportMail;
    ShellExecuteA(FrameWindow(), "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TfrmAbout::InitializeComponent()
{
    using namespace std::placeholders;
    Name = "frmAbout";
    SetCaption("About");
    TFont windowFont;
    windowFont.Name = "MS Sans Serif";
    windowFont.Height = 11;
    SetFont(windowFont);
    SetColor(clWhite);
    Position = poDesktopCenter;
    TSeSkinEngine* engine = frmTirl ? frmTirl->sseMain : nullptr;
    SeSkinForm1 = new TSeSkinForm(this);
    SeSkinForm1->SkinEngine = engine;
    SeSkinForm1->SetBorderIcons(biClose);
    SeSkinForm1->SetSizeable(false);
    SeSkinForm1->SetSkinObject("Form");
    SetClientSize(454, 166);

    SeSkinLabel1 = new TSeSkinLabel(this);
    SeSkinLabel1->Name = "SeSkinLabel1";
    SeSkinLabel1->SkinEngine = engine;
    SeSkinLabel1->SetAutoSize(false);
    SeSkinLabel1->SetTransparent(true);
    TFont titleFont;
    titleFont.Name = "Arial";
    titleFont.Height = 27;
    titleFont.Style = fsBold | fsItalic;
    SeSkinLabel1->SetFont(titleFont);
    SeSkinLabel1->SetCaption("TIRL (Quarn) v1.0");
    SeSkinLabel1->SetBounds(24, 8, 411, 32);
    SeSkinLabel1->SetParent(this);

    Bevel1 = new TBevel(this);
    Bevel1->Name = "Bevel1";
    Bevel1->SetBounds(16, 48, 425, 2);
    Bevel1->SetParent(this);

    // Plain labels take the window's font and the size of their text.
    auto label = [this, &windowFont](const char* name, int left, int top, const String& text) {
        auto* l = new TLabel(this);
        l->Name = name;
        l->SetTransparent(true);
        l->SetFont(windowFont);
        l->SetCaption(text);
        l->SetLeft(left);
        l->SetTop(top);
        l->SetParent(this);
        return l;
    };
    auto link = [&windowFont](TLabel* l) {
        TFont f = windowFont;
        f.Color = clBlue;
        f.Style = fsUnderline;
        l->SetFont(f);
        l->SetCursor(crHandPoint);
    };
    Label1 = label("Label1", 16, 56, "Copyright (C) 2026 The TIRL developers. All rights reserved.");
    Label2 = label("Label2", 16, 72, "Written by the TIRL team.");
    Label4 = label("Label4", 16, 96, "Support:");
    Label5 = label("Label5", 64, 96, kSupportMail);
    link(Label5);
    Label5->OnClick = std::bind(&TfrmAbout::Label5Click, this, _1);
    Label3 = label("Label3", 16, 112, kSiteAddress);
    link(Label3);
    Label3->OnClick = std::bind(&TfrmAbout::Label3Click, this, _1);

    SeSkinButton1 = new TSeSkinButton(this);
    SeSkinButton1->Name = "SeSkinButton1";
    SeSkinButton1->SkinEngine = engine;
    SeSkinButton1->SetBounds(376, 136, 75, 25);
    SeSkinButton1->SetParent(this);
    SeSkinButton1->SetCaption("OK");
    SeSkinButton1->SetKind(bkOK);
    SeSkinButton1->ModalResult = mrOk;
    SeSkinButton1->SetDefault(true);
    SeSkinButton1->SetTabOrder(0);

    if (engine)
        engine->Apply(this);
}
