// The skinned group box: its area for aligned children and where its caption sits.
#include "controlstest.h"
#include "skin/skinctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using tirl::test::ControlsTest;

namespace {

// The box is 350 by 491; a bottom-aligned panel keeps its 67 height and takes the full width, so
// its top is 491 - 67 = 424 and no inset is taken from the area.
TEST_F(ControlsTest, TheGroupBoxGivesAlignedChildrenItsWholeArea)
{
    TSeSkinGroupBox box(nullptr);
    box.SetBounds(494, 24, 350, 491);
    TPanel* bottom = new TPanel(&box);
    bottom->SetParent(&box);
    bottom->SetBounds(0, 0, 10, 67);
    bottom->SetAlign(alBottom);
    EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 424, 350, 67));
    box.SetCaption("Other");
    // Setting a caption also sets the widget's hasCaption property; CaptionMargin starts at 12.
    EXPECT_TRUE(box.Widget()->property("hasCaption").toBool());
    EXPECT_EQ(box.Caption(), "Other");
    EXPECT_EQ(box.CaptionMargin, 12);
}

// The group box's caption sits in its frame's top edge, CaptionMargin pixels from the left,
// and the edge is broken behind it; a box without a caption has its edge at the top.
TEST_F(ControlsTest, GroupBoxCaptionSitsInTheTopEdgeAtItsMargin)
{
    struct Case
    {
        const char* caption;
        int margin;
    } cases[] = {{"Startup", 12}, {"Player Interface", 40}, {"", 12}};
    for (const Case& c : cases) {
        TForm form(nullptr);
        // The sheet paints the frame pure red and text black on white, so pixels sort into red
        // frame and dark caption text.
        form.Widget()->setStyleSheet(
            "QWidget#skinClient { background: white; }"
            "QWidget[skinObject=\"GroupBox\"] { border: 1px solid #ff0000; color: black; }");
        auto* box = PlaceNew<TSeSkinGroupBox>(form, &form, 0, 0, 200, 60);
        box->CaptionMargin = c.margin;
        box->SetCaption(c.caption);
        const QImage img = box->Widget()->grab().toImage();
        const QFontMetrics fm(box->Widget()->font());
        // With a caption the top edge runs through the middle of the text line, at half the font
        // height, so a 16-pixel font puts it on row 8; without one it is row 0.
        const int edge = *c.caption ? fm.height() / 2 : 0;
        const int captionWidth = fm.horizontalAdvance(c.caption);
        auto red = [&](int x, int y) {
            const QColor px = img.pixelColor(x, y);
            // The loose bounds let antialiased frame pixels still count as red.
            return px.red() > 200 && px.green() < 80 && px.blue() < 80;
        };
        auto dark = [&](int x, int y) { return img.pixelColor(x, y).lightness() < 128; };

        EXPECT_TRUE(red(4, edge)) << c.caption << ": the top edge left of the caption";
        EXPECT_TRUE(red(195, edge)) << c.caption << ": the top edge right of the caption";
        for (int y = 0; y < edge; ++y)
            EXPECT_FALSE(red(4, y)) << c.caption << ": nothing of the frame above its edge, row " << y;
        if (!*c.caption)
            continue;
        int darkLeft = 0, darkInside = 0, brokenEdge = 0;
        for (int y = 0; y < fm.height(); ++y)
            for (int x = 0; x < 200; ++x) {
                if (dark(x, y))
                    (x < c.margin ? darkLeft : darkInside)++;
            }
        // Starting 4 pixels past the margin, every column up to the caption's end must lack the
        // frame; with a 50-pixel caption at margin 12 that is x 16 to 61, 46 columns, equal to
        // captionWidth - 4.
        for (int x = c.margin + 4; x < c.margin + captionWidth; ++x)
            brokenEdge += !red(x, edge);
        EXPECT_EQ(darkLeft, 0) << c.caption << ": no text before the margin";
        EXPECT_GT(darkInside, 20) << c.caption << ": the caption is drawn";
        EXPECT_EQ(brokenEdge, captionWidth - 4) << c.caption << ": the edge is broken behind the caption";
    }
}

} // namespace
