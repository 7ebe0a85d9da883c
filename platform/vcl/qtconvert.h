#pragma once
// The layers' one place for turning the class library's colours and fonts into Qt's.
#include "vcl/graphics.h"

#include <QColor>
#include <QFont>

namespace tirl::vcl {

// A TColor holds red in its low byte, then green, then blue.
QColor ToQColor(TColor c);
// The font in this machine's metric-compatible face, its height in pixels.
QFont ToQFont(const TFont& f);
// The windows' own font: MS Sans Serif of 11 pixels.
QFont WindowFont();

} // namespace tirl::vcl
