#pragma once
// How the player's face is drawn (layer-internal): its measures and fonts, the body with its
// header and footer, and the pads' pictures. The view says what shows; this, how it looks.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <array>

class QPainter;

namespace tirl::flash {

constexpr int kHeader = 30;
constexpr int kFooter = 20;
constexpr int kMargin = 8;
constexpr int kGap = 5;

inline const QColor kText(0xdc, 0xdf, 0xe4);
inline const QColor kDim(0x80, 0x86, 0x90);
inline const QColor kAmber(0xff, 0xa2, 0x2a);
inline const QColor kGreen(0x4c, 0xe0, 0x6a);
inline const QColor kRed(0xff, 0x4a, 0x3d);
inline const QColor kCyan(0x3c, 0xc8, 0xf0);

QFont UiFont(int pixels, bool bold = false, bool narrow = false);
// The font of a pad's name.
inline QFont NameFont()
{
    return UiFont(9, false, true);
}

// Up to two lines of the name, broken between words or after a dot, dash or underscore;
// what does not fit ends in an ellipsis.
QStringList NameLines(const QString& text, const QFont& font, int width);

// Everything a pad shows but its key: pads that look alike are drawn once.
struct PadLook
{
    int width = 0, height = 0;
    bool playing = false, failed = false, empty = false, loading = false, hover = false;
    unsigned led = 0; // QRgb
    bool ledLit = false;
    int volume = 0;
    bool loop = false;
    QStringList lines;
    QString note;
    QString extension;
    bool operator==(const PadLook&) const = default;
};

// What the header shows beside the brand.
struct HeaderLook
{
    QString movie;
    int master = 0;
    bool on = false;
    QString pre, preVol; // what the movie was told before the switch
};

void PaintBody(QPainter& p, const QRectF& all, const HeaderLook& header);
// The footer: the device's word, or a red band when there is no device.
void PaintFooter(QPainter& p, const QRectF& foot, bool noDevice, const QString& deviceWord);

// The twenty pads' pictures, kept while their look holds.
class PadPictures
{
public:
    // Draws the pad in its box: its picture, then the key cap's letter.
    void Paint(QPainter& p, int slot, const QRect& box, const PadLook& look, qreal ratio, const QString& key);

private:
    struct Picture
    {
        PadLook look;
        qreal ratio = 0;
        QImage image;
    };
    std::array<Picture, 20> pictures_;
};

} // namespace tirl::flash
