/*
 * Converts the class library's colours and fonts into Qt's.
 */
#include "vcl/qtconvert.h"

namespace tirl::vcl {

QColor ToQColor(TColor c)
{
    // 0x00FF8000 gives red 0, green 128, blue 255; bits above the third byte are dropped.
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

QFont ToQFont(const TFont& f)
{
    QFont qf(QString::fromStdString(HostFontFamily(f.Name)));
    qf.setPixelSize(f.Height);
    qf.setBold(f.Style & fsBold);
    qf.setItalic(f.Style & fsItalic);
    qf.setUnderline(f.Style & fsUnderline);
    return qf;
}

QFont WindowFont()
{
    return ToQFont(TFont{});
}

} // namespace tirl::vcl
