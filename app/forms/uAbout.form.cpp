// The about box's stored form data.
#include "dialogs/uAbout.h"
#include "forms/formdata.h"
#include "siteaddress.h"
#include "skin/skinctrls.h"
#include "skin/skinform.h"
#include "vcl/stdctrls.h"

using namespace formdata;
using namespace std::placeholders;

void TfrmAbout::InitializeComponent(TSeSkinEngine* skin)
{
    Name = "frmAbout";
    SetCaption("About");
    // Kept in a local so that the plain labels and both links copy the same font the window uses.
    const TFont windowFont = SansSerif();
    SetFont(windowFont);
    SetColor(clWhite);
    Position = poDesktopCenter;
    SeSkinForm1 = SkinFrame(this, skin, biClose);
    // The frame cannot be resized, so the absolute positions below stay inside the 454 by 166
    // client area.
    SeSkinForm1->SetSizeable(false);
    SetClientSize(454, 166);

    SeSkinLabel1 = new TSeSkinLabel(this);
    SeSkinLabel1->Name = "SeSkinLabel1";
    SeSkinLabel1->SkinEngine = skin;
    // With auto-size off the title keeps its stored 411 by 32 box even with the 27-pixel bold
    // italic font.
    SeSkinLabel1->SetAutoSize(false);
    SeSkinLabel1->SetTransparent(true);
    SeSkinLabel1->SetFont(NamedFont("Arial", 27, fsBold | fsItalic));
    SeSkinLabel1->SetCaption("TIRL (Quarn) v1.0");
    Place(SeSkinLabel1, this, 24, 8, 411, 32);

    Bevel1 = Place(new TBevel(this), this, 16, 48, 425, 2);
    Bevel1->Name = "Bevel1";

    // Plain labels take the window's font and the size of their text.
    auto label = [this, &windowFont](const char* name, int left, int top, const String& text) {
        auto* l = new TLabel(this);
        l->Name = name;
        l->SetTransparent(true);
        l->SetFont(windowFont);
        l->SetCaption(text);
        return PlaceAt(l, this, left, top);
    };
    // Gives a label the look of a link: the window font in blue and underlined, and the hand
    // cursor; the click handler is bound separately.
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
    // The address starts at x 64, just right of "Support:" on the same row.
    Label5 = label("Label5", 64, 96, kSupportMail);
    link(Label5);
    Label5->OnClick = std::bind(&TfrmAbout::Label5Click, this, _1);
    Label3 = label("Label3", 16, 112, kSiteAddress);
    link(Label3);
    Label3->OnClick = std::bind(&TfrmAbout::Label3Click, this, _1);

    // 376 + 75 puts the OK button's right edge at 451, inside the 454-wide client area.
    SeSkinButton1 = OkButton(this, this, skin, 376, 136);

    ApplySkin(this, skin);
}
