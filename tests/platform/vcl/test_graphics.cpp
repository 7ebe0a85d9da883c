// Pictures drawn on a bitmap's canvas: a bitmap is a value, and what its canvas drew is what
// its pixels show, whenever and through whichever copy they are read.
#include "vcl/graphics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <vector>

namespace {

using Drawing = std::function<void(TCanvas*)>;

void FirstShapes(TCanvas* c)
{
    c->Brush.Color = RGB(60, 170, 70);
    c->Polygon({{4, 2}, {13, 8}, {4, 14}});
    c->Pen.Color = RGB(200, 60, 50);
    c->MoveTo(1, 1);
    c->LineTo(14, 1);
}

// Sets all it uses: a copy's canvas starts with the pens and brush of a new one.
void MoreShapes(TCanvas* c)
{
    c->Pen.Color = RGB(40, 60, 90);
    c->Brush.Color = RGB(90, 160, 220);
    c->Ellipse({1, 1, 15, 15});
    c->Font.Height = 11;
    c->Font.Style = fsBold;
    c->Font.Color = clWhite;
    c->TextRect({1, 1, 15, 15}, "i");
    c->SetPixel(0, 15, clRed);
}

// The pixels of a fresh 16 x 16 bitmap with the drawings made on it in turn.
std::uint64_t Drawn(const std::vector<Drawing>& drawings)
{
    TBitmap b(16, 16);
    for (const Drawing& d : drawings)
        d(b.Canvas());
    return b.Checksum();
}

TEST(Bitmap, ACopyShowsWhatWasDrawnBeforeItWasTakenAndNothingAfter)
{
    const std::uint64_t first = Drawn({FirstShapes}), both = Drawn({FirstShapes, MoreShapes});
    ASSERT_NE(first, both);
    ASSERT_NE(first, Drawn({}));

    TBitmap b(16, 16);
    FirstShapes(b.Canvas());
    TBitmap copy(b);
    TBitmap assigned;
    assigned = b;
    MoreShapes(b.Canvas());
    EXPECT_EQ(copy.Checksum(), first);
    EXPECT_EQ(assigned.Checksum(), first);
    EXPECT_EQ(b.Checksum(), both);

    // A copy drawn on goes its own way too.
    MoreShapes(copy.Canvas());
    EXPECT_EQ(copy.Checksum(), both);
    EXPECT_EQ(assigned.Checksum(), first);
}

TEST(Bitmap, PixelsReadBetweenDrawingsShowTheDrawingSoFar)
{
    TBitmap b(16, 16);
    TCanvas* c = b.Canvas();
    c->Brush.Color = RGB(10, 20, 30);
    c->FillRect({0, 0, 16, 16});
    EXPECT_EQ(c->Pixel(8, 8), RGB(10, 20, 30));
    c->SetPixel(8, 8, RGB(200, 100, 50));
    EXPECT_EQ(c->Pixel(8, 8), RGB(200, 100, 50));
    EXPECT_EQ(b.Image().pixel(8, 8), qRgb(200, 100, 50));
    c->Brush.Color = clWhite;
    c->FillRect({0, 0, 16, 16});
    EXPECT_EQ(c->Pixel(8, 8), clWhite);
}

TEST(Bitmap, ANewSizeStartsAnEmptyPicture)
{
    TBitmap b(16, 16);
    FirstShapes(b.Canvas());
    b.SetSize(16, 16);
    EXPECT_EQ(b.Checksum(), Drawn({}));
    b.SetSize(0, 0);
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(b.Image().isNull());
}

TEST(Bitmap, TheBottomLeftColourBecomesTransparentOverWhatWasDrawn)
{
    TBitmap b(16, 16);
    TCanvas* c = b.Canvas();
    c->Brush.Color = RGB(255, 0, 255);
    c->FillRect({0, 0, 16, 16});
    c->Brush.Color = clWhite;
    c->FillRect({4, 4, 12, 12});
    b.MakeTransparentFromBottomLeft();
    EXPECT_EQ(qAlpha(b.Image().pixel(0, 15)), 0);
    EXPECT_EQ(b.Image().pixel(8, 8), qRgb(255, 255, 255));
}

} // namespace
