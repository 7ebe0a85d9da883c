#pragma once
#include "vcl/classes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;

// Colours as the class library writes them: 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBtnFace = 0xD8E0E4; // the skin's face colour
constexpr TColor clNone = 0x1FFFFFFF;
inline TColor RGB(int r, int g, int b)
{
    return (TColor(b & 255) << 16) | (TColor(g & 255) << 8) | TColor(r & 255);
}

enum TFontStyle : unsigned
{
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4
};

// The face of this machine that stands in for a font the windows name ("MS Sans Serif",
// "Arial", …): a metric-compatible one, so that texts fit where they were laid out.
String HostFontFamily(const String& name);

struct TFont
{
    String Name = "MS Sans Serif";
    int Height = 11; // pixels
    unsigned Style = 0;
    TColor Color = clBlack;
};

class TBitmap;

// Drawing on a bitmap; the form data paints its pictures with this.
class TCanvas
{
public:
    explicit TCanvas(TBitmap* owner) : owner_(owner) {}
    struct
    {
        TColor Color = clWhite;
        bool Clear = false;
    } Brush;
    struct
    {
        TColor Color = clBlack;
        int Width = 1;
        bool Clear = false;
    } Pen;
    TFont Font;

    void FillRect(const TRect& r);
    void Rectangle(const TRect& r);
    void RoundRect(const TRect& r, int rx, int ry);
    void Ellipse(const TRect& r);
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Draws `text` centred in `r` (or at its top left when centre is false).
    void TextRect(const TRect& r, const String& text, bool centre = true);
    void SetPixel(int x, int y, TColor c);
    TColor Pixel(int x, int y) const;

private:
    template <typename Draw> void Shape(bool fill, Draw draw);

    TBitmap* owner_;
    TPoint pen_;
};

// A 32-bit picture with transparency; starts fully transparent. What its canvas draws is
// painted when the pixels are first used, so pictures that only a menu shows cost nothing
// before the window's first drawing.
class TBitmap
{
public:
    TBitmap(int width = 0, int height = 0);
    ~TBitmap();
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);

    int Width() const;
    int Height() const;
    void SetSize(int width, int height);
    bool Empty() const { return Width() == 0 || Height() == 0; }
    TCanvas* Canvas() { return &canvas_; }
    // Makes every pixel of the colour of the bottom left pixel transparent.
    void MakeTransparentFromBottomLeft();
    // A key that tells two pictures apart (their pixels), for tests and glyph checks.
    std::uint64_t Checksum() const;

    QImage& Image();
    const QImage& Image() const;

private:
    friend class TCanvas;
    using Step = std::function<void(QImage&)>;
    void Defer(Step step) { pending_.push_back(std::move(step)); }
    void Paint() const;

    std::unique_ptr<QImage> image_;
    mutable std::vector<Step> pending_; // drawn on the canvas, not yet painted
    TCanvas canvas_{this};
};

// A list of equal-sized pictures; an index beyond the list shows nothing.
class TImageList : public TComponent
{
public:
    explicit TImageList(TComponent* AOwner) : TComponent(AOwner) {}
    int Width = 16;
    int Height = 16;
    int Count() const { return static_cast<int>(images_.size()); }
    int Add(const TBitmap& bmp);
    const TBitmap* Get(int index) const; // nullptr when out of range

private:
    std::vector<TBitmap> images_;
};

// A hidden picture holder: only its bitmap is used.
class TPicture
{
public:
    TBitmap Bitmap;
};
