/*
 * Draws the program's bitmaps in code on a canvas instead of loading them: the action and menu
 * images by index, one key picture per slot, the key-panel toggle glyph, and speaker and
 * microphone glyphs with an optional red prohibition sign. Each function creates a new bitmap,
 * sets the pen and brush it needs, draws, and returns the bitmap by value. The shared prohibition
 * helper restores the pen width and brush fill afterwards, so later drawing on the same canvas is
 * unaffected.
 */
#include "forms/pictures.h"

namespace pictures {

// Indexed by slot: entry i is the character drawn on key picture i and used in row i's caption.
const char* const kKeyNames[kSlotCount] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                           "A", "S", "D", "F", "G", "H", "J", "K", "L", ";"};

namespace {
void Prohibition(TCanvas* c, int size)
{
    c->Pen.Color = RGB(220, 30, 30);
    c->Pen.Width = 2;
    c->Brush.Clear = true;
    // For size 16 the circle fills the box 7..16 in the lower-right quarter, and the diagonal from
    // (9,14) to (14,9) crosses it.
    c->Ellipse({size / 2 - 1, size / 2 - 1, size, size});
    c->MoveTo(size / 2 + 1, size - 2);
    c->LineTo(size - 2, size / 2 + 1);
    c->Brush.Clear = false;
    c->Pen.Width = 1;
}
} // namespace

TBitmap MainImage(int index)
{
    TBitmap b(16, 16);
    TCanvas* c = b.Canvas();
    c->Pen.Color = RGB(40, 60, 90);
    switch (index) {
    case 0: // play
        c->Brush.Color = RGB(60, 170, 70);
        c->Polygon({{4, 2}, {13, 8}, {4, 14}});
        break;
    case 1: // save
        c->Brush.Color = RGB(70, 110, 190);
        c->Rectangle({2, 2, 14, 14});
        c->Brush.Color = clWhite;
        c->Rectangle({5, 3, 11, 7});
        break;
    case 2: // about
        c->Brush.Color = RGB(60, 120, 210);
        c->Ellipse({1, 1, 15, 15});
        c->Font.Color = clWhite;
        c->Font.Height = 11;
        c->Font.Style = fsBold;
        c->Font.Name = "Liberation Serif";
        c->TextRect({1, 1, 15, 15}, "i");
        break;
    case 3: // exit
        c->Brush.Color = RGB(200, 60, 50);
        c->Rectangle({2, 2, 10, 14});
        c->Pen.Width = 2;
        c->MoveTo(8, 8);
        c->LineTo(14, 8);
        c->Polyline({{12, 5}, {14, 8}, {12, 11}});
        break;
    case 4: // web
        c->Brush.Color = RGB(90, 160, 220);
        c->Ellipse({1, 1, 15, 15});
        c->Brush.Clear = true;
        c->Ellipse({5, 1, 11, 15});
        c->MoveTo(1, 8);
        c->LineTo(15, 8);
        break;
    case 5: // group / settings folder
        c->Brush.Color = RGB(240, 190, 70);
        c->Polygon({{1, 4}, {6, 4}, {8, 6}, {15, 6}, {15, 14}, {1, 14}});
        break;
    // Any other index returns the bitmap with nothing drawn on it.
    default:
        break;
    }
    return b;
}

TBitmap KeyPicture(int slot)
{
    TBitmap b(24, 24);
    TCanvas* c = b.Canvas();
    // Yellow for the first key, deepening to orange for the last.
    int t = slot < 0 ? 0 : (slot > kSlotCount - 1 ? kSlotCount - 1 : slot);
    // With twenty slots t runs from 0 to 19, so the face goes from RGB(255,226,60) at slot 0 to
    // RGB(255,150,22) at slot 19; the clamp keeps out-of-range slots inside that range, and they
    // are labelled "?".
    TColor face = RGB(255, 226 - t * 4, 60 - t * 2);
    c->Pen.Color = RGB(170, 95, 10);
    c->Brush.Color = face;
    c->RoundRect({1, 1, 23, 23}, 5, 5);
    c->Font.Name = "Liberation Sans";
    c->Font.Height = 14;
    c->Font.Style = fsBold;
    c->Font.Color = RGB(90, 45, 0);
    c->TextRect({1, 1, 23, 23}, slot >= 0 && slot < kSlotCount ? kKeyNames[slot] : "?");
    return b;
}

TBitmap PianoKeys()
{
    TBitmap b(16, 16);
    TCanvas* c = b.Canvas();
    c->Brush.Color = RGB(255, 0, 255); // the transparent colour, read from the bottom left pixel
    c->FillRect({0, 0, 16, 16});
    c->Pen.Color = RGB(40, 40, 40);
    c->Brush.Color = clWhite;
    c->Rectangle({1, 2, 15, 15});
    c->Pen.Width = 1;
    // Three one-pixel lines at x 5, 9 and 12 split the white body into four keys.
    for (int x : {5, 9, 12})
        c->FillRect({x, 3, x + 1, 14}), c->MoveTo(x, 3), c->LineTo(x, 14);
    c->Brush.Color = RGB(30, 30, 30);
    // Each black key is two pixels wide, straddles a divider and covers only rows 3 to 9.
    for (int x : {4, 8, 11})
        c->FillRect({x, 3, x + 2, 10});
    // Pixel (0,15) lies outside the body rectangle, so it keeps the magenta fill that becomes the
    // transparent colour.
    b.MakeTransparentFromBottomLeft();
    return b;
}

TBitmap Speaker(bool crossed)
{
    TBitmap b(16, 16);
    TCanvas* c = b.Canvas();
    c->Pen.Color = RGB(40, 50, 70);
    c->Brush.Color = RGB(90, 110, 140);
    c->Polygon({{1, 6}, {4, 6}, {8, 2}, {8, 14}, {4, 10}, {1, 10}});
    if (crossed) {
        Prohibition(c, 16);
    } else {
        c->Brush.Clear = true;
        c->Polyline({{10, 5}, {11, 8}, {10, 11}});
        c->Polyline({{12, 3}, {14, 8}, {12, 13}});
    }
    return b;
}

TBitmap Microphone(bool crossed)
{
    TBitmap b(16, 16);
    TCanvas* c = b.Canvas();
    c->Pen.Color = RGB(40, 50, 70);
    c->Brush.Color = RGB(120, 130, 150);
    c->RoundRect({5, 1, 11, 10}, 5, 5);
    c->Brush.Clear = true;
    c->Polyline({{3, 7}, {4, 11}, {8, 12}, {12, 11}, {13, 7}});
    c->MoveTo(8, 12);
    c->LineTo(8, 15);
    c->Brush.Clear = false;
    if (crossed)
        Prohibition(c, 16);
    return b;
}

} // namespace pictures
