// Labels, plain and skinned: their size, the link style and their clicks.
#include "controlstest.h"
#include "skin/skinctrls.h"
#include "userinput.h"
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vcl/stdctrls.h"

#include <gtest/gtest.h>
#include <string>

using tirl::test::ControlsTest;
using tirl::test::MouseClick;

namespace {

TEST_F(ControlsTest, LabelsSizeThemselvesAndTakeTheLinkStyle)
{
    TForm form(nullptr);
    form.SetClientSize(454, 166);
    auto* link = new TLabel(&form);
    link->SetParent(&form);
    link->SetLeft(16);
    link->SetTop(112);
    TFont f = link->Font();
    f.Color = clBlue;
    f.Style = fsUnderline;
    link->SetFont(f);
    link->SetCursor(crHandPoint);
    link->SetTransparent(true);
    // While auto-size is on, a caption sizes the label to its text's width and height and Left
    // stays put.
    link->SetCaption("http://www.example.com/");
    EXPECT_EQ(link->Left(), 16);
    EXPECT_EQ(link->Width(), link->TextWidth());
    EXPECT_GT(link->Width(), 50);
    EXPECT_EQ(link->Height(), link->TextHeight());
    QWidget* w = link->Widget();
    EXPECT_TRUE(w->font().underline());
    EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->Transparent());
    // A transparent label fills no background, so the parent shows through.
    EXPECT_FALSE(w->autoFillBackground());

    const int wide = link->Width();
    link->SetCaption("Support:");
    EXPECT_LT(link->Width(), wide);
    // With auto-size off, a new caption keeps the bounds set by hand.
    link->SetAutoSize(false);
    link->SetBounds(16, 8, 411, 32);
    link->SetCaption("TIRL (Quarn) v1.0");
    EXPECT_EQ(link->BoundsRect(), Bounds(16, 8, 411, 32));

    // A user's click runs OnClick through the dispatch.
    form.Show();
    int clicks = 0;
    link->OnClick = [&](TObject*) { ++clicks; };
    MouseClick(w, QPointF(3, 3));
    EXPECT_EQ(clicks, 1);
    // An exception from OnClick does not escape the click: the dispatch shows its message through
    // the modal seam with a full stop added, "no shell" becoming "no shell.".
    link->OnClick = [](TObject*) { throw Exception("no shell"); };
    std::string shown;
    ModalSeam::Push([&](ModalRequest& r) {
        shown = r.text;
        return 1;
    });
    MouseClick(w, QPointF(3, 3));
    EXPECT_EQ(shown, "no shell.");

    // A skinned label names its skin object "Label" and starts transparent.
    TSeSkinLabel skinned(nullptr);
    EXPECT_EQ(skinned.SkinObject(), "Label");
    EXPECT_TRUE(skinned.Transparent());
}

} // namespace
