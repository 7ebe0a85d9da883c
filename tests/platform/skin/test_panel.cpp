// The skinned panel and the plain one: how they inset and stack their children.
#include "controlstest.h"
#include "skin/skinctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <vector>

using tirl::test::ControlsTest;

namespace {

// Bevel 1 plus border 3 insets 4 on each side, and the title strip adds 20 at the top, giving (4,
// 24, 844, 515); the left box keeps its 490 width over the full 515 - 24 = 491 height, and the
// client box fills 494 to 844, 350 wide.
TEST_F(ControlsTest, ThePanelInsetsItsChildrenByBevelBorderAndTitleStrip)
{
    TForm form(nullptr);
    form.SetClientSize(848, 561);
    TSeSkinPanel* panel = PlaceNew<TSeSkinPanel>(form, &form, 0, 0, 848, 519);
    panel->SetCaption("Quarn");
    panel->SetBevelWidth(1);
    panel->SetBorderWidth(3);
    TSeSkinGroupBox* left = PlaceNew<TSeSkinGroupBox>(form, panel, 0, 0, 490, 10);
    left->SetAlign(alLeft);
    TSeSkinGroupBox* rest = new TSeSkinGroupBox(&form);
    rest->SetParent(panel);
    rest->SetAlign(alClient);

    EXPECT_EQ(panel->AdjustedClientRect(), (TRect{4, 24, 844, 515}));
    EXPECT_EQ(left->BoundsRect(), Bounds(4, 24, 490, 491));
    EXPECT_EQ(rest->BoundsRect(), Bounds(494, 24, 350, 491));
    EXPECT_EQ(panel->Widget()->findChild<QLabel*>("skinPanelTitle")->text().toStdString(), "Quarn");

    // The strip stays while the caption is empty; only ShowCaption takes it away.
    panel->SetCaption("");
    EXPECT_EQ(left->BoundsRect(), Bounds(4, 24, 490, 491));
    // Without the strip the top inset drops to 4, so the height grows to 515 - 4 = 511.
    panel->SetShowCaption(false);
    EXPECT_EQ(left->BoundsRect(), Bounds(4, 4, 490, 511));
    // A negative border is stored as 0, leaving only the 1-pixel bevel: height 518 - 1 = 517.
    panel->SetBorderWidth(-2);
    EXPECT_EQ(panel->BorderWidth(), 0);
    EXPECT_EQ(left->BoundsRect(), Bounds(1, 1, 490, 517));
}

// The panel fills the 318-wide client, so after the 4-pixel insets the groups are 310 wide;
// top-aligned, they keep their heights and stack from the strip's foot, 24 + 57 = 81 and 81 + 80 =
// 161.
TEST_F(ControlsTest, TheSettingsPanelStacksItsGroupsBelowTheStrip)
{
    TForm form(nullptr);
    form.SetClientSize(318, 309);
    TSeSkinPanel* panel = new TSeSkinPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(alClient);
    panel->SetBorderWidth(3);
    std::vector<TSeSkinGroupBox*> groups;
    // The stored bounds, as the form data gives them before alignment.
    for (TRect r : {Bounds(4, 24, 100, 57), Bounds(4, 81, 100, 80), Bounds(4, 161, 100, 56)}) {
        auto* g = PlaceNew<TSeSkinGroupBox>(form, panel, r.Left, r.Top, r.Width(), r.Height());
        g->SetAlign(alTop);
        groups.push_back(g);
    }
    // A caption on the first group leaves the stack unmoved.
    groups[0]->SetCaption("Player Interface");
    EXPECT_EQ(groups[0]->BoundsRect(), Bounds(4, 24, 310, 57));
    EXPECT_EQ(groups[1]->BoundsRect(), Bounds(4, 81, 310, 80));
    EXPECT_EQ(groups[2]->BoundsRect(), Bounds(4, 161, 310, 56));
}

// By default a 1-pixel outer bevel insets 1; border 2 and a lowered inner bevel make 1 + 2 + 1 =
// 4; with no bevels or border the whole area is the client.
TEST_F(ControlsTest, ThePlainPanelInsetsByBorderAndBevels)
{
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 100, 50);
    EXPECT_EQ(panel.AdjustedClientRect(), (TRect{1, 1, 99, 49}));
    panel.SetBorderWidth(2);
    panel.SetBevelInner(bvLowered);
    EXPECT_EQ(panel.AdjustedClientRect(), (TRect{4, 4, 96, 46}));
    panel.SetBevelOuter(bvNone);
    panel.SetBevelInner(bvNone);
    panel.SetBorderWidth(0);
    EXPECT_EQ(panel.AdjustedClientRect(), (TRect{0, 0, 100, 50}));
}

} // namespace
