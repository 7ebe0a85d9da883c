/*
 * Implements TBitmap and TCanvas on a QImage with deferred drawing. Each canvas call captures its
 * pen, brush, font and geometry into a step appended to the bitmap's pending list. The steps run
 * in order against the image the first time its pixels are requested through Image, Pixel,
 * Checksum or MakeTransparentFromBottomLeft. SetSize discards pending steps and resets the image
 * to transparent. The file also maps window font names to installed faces and keeps copies of
 * bitmaps in image lists.
 */
#include "vcl/graphics.h"
#include "vcl/qtconvert.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

using tirl::vcl::ToQColor;

namespace {
struct Painter
{
    // Shape and text steps paint antialiased; FillRect and SetPixel do not use this painter.
    explicit Painter(QImage& img) : p(&img) { p.setRenderHint(QPainter::Antialiasing, true); }
    QPainter p;
};
} // namespace

String HostFontFamily(const String& name)
{
    static const struct
    {
        const char* named;
        const char* host;
    } faces[] = {{"MS Sans Serif", "Liberation Sans"},
                 {"Microsoft Sans Serif", "Liberation Sans"},
                 {"Arial", "Liberation Sans"},
                 {"Tahoma", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"}};
    // Names are matched case-insensitively against the table; any unlisted name is returned
    // unchanged.
    for (const auto& f : faces)
        if (QString::fromStdString(name).compare(f.named, Qt::CaseInsensitive) == 0)
            return f.host;
    return name;
}

TBitmap::TBitmap(int width, int height) : image_(std::make_unique<QImage>())
{
    SetSize(width, height);
}
TBitmap::~TBitmap() = default;
// The pending steps are copied too, so both bitmaps paint the same picture; the copy's canvas_
// comes from its member initializer and draws into the copy.
TBitmap::TBitmap(const TBitmap& other)
    : image_(std::make_unique<QImage>(*other.image_)), pending_(other.pending_)
{
}
TBitmap& TBitmap::operator=(const TBitmap& other)
{
    *image_ = *other.image_;
    pending_ = other.pending_;
    return *this;
}

void TBitmap::Paint() const
{
    if (pending_.empty())
        return;
    std::vector<Step> steps;
    // pending_ is emptied before the steps run, so each step is painted exactly once.
    steps.swap(pending_);
    for (const Step& step : steps)
        step(*image_);
}

int TBitmap::Width() const
{
    // Width and Height read the image without painting, since steps never change its size.
    return image_->width();
}
int TBitmap::Height() const
{
    return image_->height();
}

void TBitmap::SetSize(int width, int height)
{
    pending_.clear();
    // A zero or negative size gives a null QImage, so Empty() becomes true.
    if (width <= 0 || height <= 0) {
        *image_ = QImage();
        return;
    }
    *image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    image_->fill(Qt::transparent);
}

void TBitmap::MakeTransparentFromBottomLeft()
{
    if (Empty())
        return;
    // Image() paints pending steps first; the comparison is done in non-premultiplied ARGB32, so
    // alpha is part of the match.
    QImage img = Image().convertToFormat(QImage::Format_ARGB32);
    QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == key)
                img.setPixel(x, y, qRgba(0, 0, 0, 0));
    *image_ = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::uint64_t TBitmap::Checksum() const
{
    // Pixels are folded in row order, each 32-bit ARGB value XORed into the hash and then
    // multiplied by a fixed constant.
    std::uint64_t h = 1469598103934665603ull;
    QImage img = Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            h ^= img.pixel(x, y);
            h *= 1099511628211ull;
        }
    return h;
}

QImage& TBitmap::Image()
{
    Paint();
    return *image_;
}
const QImage& TBitmap::Image() const
{
    Paint();
    return *image_;
}

static void SetupPainter(QPainter& p, bool fill, const decltype(TCanvas::Brush)& brush,
                         const decltype(TCanvas::Pen)& pen)
{
    // A clear pen draws no outline; otherwise a solid line of the pen's width is drawn with round
    // caps and joins.
    if (pen.Clear)
        p.setPen(Qt::NoPen);
    else
        p.setPen(QPen(ToQColor(pen.Color), pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Only filled shapes get the brush, so Polyline and LineTo never fill.
    if (fill && !brush.Clear)
        p.setBrush(ToQColor(brush.Color));
    else
        p.setBrush(Qt::NoBrush);
}

// One shape with the canvas's pen and brush as they are now.
template <typename Draw> void TCanvas::Shape(bool fill, Draw draw)
{
    // Brush and Pen are copied into the step now, so later changes on the canvas do not alter
    // shapes already drawn.
    owner_->Defer([brush = Brush, pen = Pen, fill, draw](QImage& image) {
        Painter pp(image);
        SetupPainter(pp.p, fill, brush, pen);
        draw(pp.p);
    });
}

void TCanvas::FillRect(const TRect& r)
{
    // FillRect uses only the brush colour and ignores Brush.Clear and the pen.
    owner_->Defer(
        [rect = QRect(r.Left, r.Top, r.Width(), r.Height()), colour = ToQColor(Brush.Color)](QImage& image) {
            QPainter p(&image);
            p.fillRect(rect, colour);
        });
}

void TCanvas::Rectangle(const TRect& r)
{
    // The half-pixel offset and one-pixel shrink put a 1-pixel outline on pixel centres: Left 0
    // and Width 10 stroke from 0.5 to 9.5, covering pixel columns 0 to 9.
    Shape(true, [box = QRectF(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1)](QPainter& p) {
        p.drawRect(box);
    });
}

void TCanvas::RoundRect(const TRect& r, int rx, int ry)
{
    Shape(true, [box = QRectF(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1), rx,
                 ry](QPainter& p) { p.drawRoundedRect(box, rx, ry); });
}

void TCanvas::Ellipse(const TRect& r)
{
    Shape(true, [box = QRectF(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1)](QPainter& p) {
        p.drawEllipse(box);
    });
}

static QPolygonF PolygonOf(const std::vector<TPoint>& points)
{
    QPolygonF poly;
    for (auto& pt : points)
        poly << QPointF(pt.X + 0.5, pt.Y + 0.5);
    return poly;
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    Shape(true, [poly = PolygonOf(points)](QPainter& p) { p.drawPolygon(poly); });
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    Shape(false, [poly = PolygonOf(points)](QPainter& p) { p.drawPolyline(poly); });
}

void TCanvas::MoveTo(int x, int y)
{
    // Only moves the canvas's current point, not Pen, and draws nothing.
    pen_ = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    // The start point is captured now, and pen_ then moves to the end, so successive LineTo calls
    // join.
    Shape(false, [from = QPointF(pen_.X + 0.5, pen_.Y + 0.5), to = QPointF(x + 0.5, y + 0.5)](QPainter& p) {
        p.drawLine(from, to);
    });
    pen_ = {x, y};
}

void TCanvas::TextRect(const TRect& r, const String& text, bool centre)
{
    owner_->Defer(
        [font = Font, rect = QRect(r.Left, r.Top, r.Width(), r.Height()), text, centre](QImage& image) {
            Painter pp(image);
            pp.p.setFont(tirl::vcl::ToQFont(font));
            pp.p.setPen(ToQColor(font.Color));
            pp.p.drawText(rect, centre ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop),
                          QString::fromStdString(text));
        });
}

void TCanvas::SetPixel(int x, int y, TColor c)
{
    owner_->Defer([x, y, colour = ToQColor(c)](QImage& img) {
        // The bounds are checked when the step paints, against the image's size at that time;
        // pixels outside are ignored.
        if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
            img.setPixelColor(x, y, colour);
    });
}

TColor TCanvas::Pixel(int x, int y) const
{
    // Reading paints all pending steps first; a point outside the image answers clNone.
    const QImage& img = owner_->Image();
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return clNone;
    QColor c = img.pixelColor(x, y);
    // Alpha is dropped, so the answer does not show the pixel's transparency.
    return RGB(c.red(), c.green(), c.blue());
}

int TImageList::Add(const TBitmap& bmp)
{
    // The bitmap is copied with its pending steps; the list's Width and Height are not enforced
    // here.
    images_.push_back(bmp);
    return Count() - 1;
}

const TBitmap* TImageList::Get(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return &images_[index];
}
