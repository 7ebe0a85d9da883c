/*
 * Draws the pad player's face with QPainter: the body with its header and footer, and the twenty
 * pads. Each pad's picture is cached per slot, keyed by its PadLook and the device pixel ratio. A
 * slot whose look or ratio changed first borrows an identical picture from another slot, and only
 * otherwise paints a fresh one through PaintPadFace. Only the key cap's letter is drawn on every
 * paint, so pads with different keys can share one picture. NameLines turns a name into the one or
 * two lines a PadLook carries.
 */
#include "flash/playerviewpaint.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>
#include <algorithm>

namespace tirl::flash {

namespace {

// A pad's picture reaches past its box: the shadow below, the lit LED's glow to the right.
constexpr int kPadBleed = 4;

// Top and bottom colours of the body's vertical gradient in PaintBody.
const QColor kBodyTop(0x2b, 0x2e, 0x34);
const QColor kBodyBottom(0x16, 0x18, 0x1c);

// Draws a round lamp centred at c with radius r. A lit lamp first gets a halo of three times the
// radius, fading from alpha 110 to clear, so the lamp body sits on top of it. With the pad LED at
// r.right() - 8 and r = 3, the halo reaches r.right() + 1, which is inside the 4-pixel bleed. The
// fill's focus is shifted up and left by r/3 to give a highlight, and an unlit lamp uses the
// colour darkened so it reads as off.
void Led(QPainter& p, QPointF c, qreal r, QColor colour, bool lit)
{
    if (lit) {
        QRadialGradient glow(c, r * 3);
        QColor g = colour;
        g.setAlpha(110);
        glow.setColorAt(0, g);
        g.setAlpha(0);
        glow.setColorAt(1, g);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, r * 3, r * 3);
    }
    QColor body = lit ? colour : colour.darker(380);
    QRadialGradient fill(c - QPointF(r / 3, r / 3), r * 1.4);
    fill.setColorAt(0, lit ? body.lighter(160) : body.lighter(140));
    fill.setColorAt(1, body);
    p.setPen(QPen(QColor(0, 0, 0, 160), 0.8));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
}

// Paints everything a pad shows except its key letter, with r in the cached picture's coordinates.
// Playing outranks empty for the face colour. Failed outranks playing for the edge colour.
void PaintPadFace(QPainter& p, const QRectF& r, const PadLook& look)
{
    const bool playing = look.playing;
    const bool failed = look.failed;
    const bool empty = look.empty;

    // Shadow under the pad.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    // The shadow is the pad's own shape moved 1.5 px down, so it shows only as a rim below the
    // face.
    p.drawRoundedRect(r.translated(0, 1.5), 6, 6);

    QLinearGradient face(r.topLeft(), r.bottomLeft());
    if (playing) {
        face.setColorAt(0, QColor(0xff, 0xb8, 0x52));
        face.setColorAt(0.55, QColor(0xf0, 0x84, 0x22));
        face.setColorAt(1, QColor(0xb8, 0x55, 0x12));
    } else if (empty) {
        face.setColorAt(0, QColor(0x30, 0x33, 0x39));
        face.setColorAt(1, QColor(0x25, 0x27, 0x2c));
    } else {
        face.setColorAt(0, QColor(0x48, 0x4c, 0x55));
        face.setColorAt(1, QColor(0x32, 0x35, 0x3c));
    }
    // Example: a failed pad that is also playing gets the dark red edge, not the light orange one;
    // both get the 1.2 px pen.
    QColor edge = failed ? kRed.darker(130) : (playing ? QColor(0xff, 0xd0, 0x90) : QColor(0x10, 0x11, 0x14));
    p.setPen(QPen(edge, failed || playing ? 1.2 : 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 6, 6);
    // Hover is part of PadLook, so a hovered pad gets its own cached picture with a faint white
    // wash.
    if (look.hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 20));
        p.drawRoundedRect(r, 6, 6);
    }
    // Top highlight, as on a moulded rubber pad.
    p.setPen(QPen(QColor(255, 255, 255, playing ? 90 : 30), 1));
    p.drawLine(QPointF(r.left() + 5, r.top() + 1.5), QPointF(r.right() - 5, r.top() + 1.5));

    // Key cap (its letter is not part of the shared picture).
    QRectF cap(r.left() + 4, r.top() + 4, 17, 15);
    QLinearGradient capFill(cap.topLeft(), cap.bottomLeft());
    capFill.setColorAt(0, QColor(0xf2, 0xf2, 0xee));
    capFill.setColorAt(1, QColor(0xb8, 0xba, 0xb6));
    p.setPen(QPen(QColor(0, 0, 0, 140), 0.8));
    p.setBrush(capFill);
    p.drawRoundedRect(cap, 3, 3);

    // Status LED.
    Led(p, QPointF(r.right() - 8, r.top() + 11), 3, QColor::fromRgba(look.led), look.ledLit);

    // The name's lines and what is wrong.
    const QColor textColour = playing ? QColor(0x2a, 0x14, 0x04) : (empty ? kDim.darker(130) : kText);
    // The name block is centred between 22 px below the top and 22 px above the bottom. Two lines
    // plus a note give 2 × 11 + 12 = 34 px, so in a 40 px area y starts 3 px below areaTop. A
    // block taller than the area starts at areaTop and runs downward.
    const qreal nameWidth = r.width() - 6;
    const qreal lineHeight = 11;
    const qreal blockHeight = look.lines.size() * lineHeight + (look.note.isEmpty() ? 0 : lineHeight + 1);
    const qreal areaTop = r.top() + 22, areaBottom = r.bottom() - 22;
    qreal y = areaTop + std::max<qreal>(0, (areaBottom - areaTop - blockHeight) / 2);
    p.setFont(UiFont(9, false, true));
    p.setPen(textColour);
    for (const QString& line : look.lines) {
        p.drawText(QRectF(r.left() + 3, y, nameWidth, 12), Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight;
    }
    // The note sits under the name lines: bold and red when the slot failed, amber otherwise.
    if (!look.note.isEmpty()) {
        p.setFont(UiFont(8, failed, true));
        p.setPen(failed ? kRed.lighter(115) : kAmber);
        p.drawText(QRectF(r.left() + 1, y + 1, r.width() - 2, 12), Qt::AlignHCenter | Qt::AlignTop,
                   look.note);
    }

    // Volume bar and loop flag along the bottom edge.
    const qreal base = r.bottom() - 9;
    // The track stops 17 px short of the right inset to leave room for the loop flag. The fill is
    // volume percent of the track: a 60 px track at volume 50 fills 30 px.
    QRectF track(r.left() + 5, base, r.width() - 22, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRoundedRect(track, 2, 2);
    QRectF fill = track;
    fill.setWidth(track.width() * look.volume / 100.0);
    p.setBrush(playing ? QColor(0x40, 0x1c, 0x04) : (empty ? kCyan.darker(230) : kCyan));
    // Widths under half a pixel are skipped, so volume 0 draws no sliver of a rounded rect.
    if (fill.width() > 0.5)
        p.drawRoundedRect(fill, 2, 2);
    p.setFont(UiFont(7, true, true));
    p.setPen(playing ? QColor(0x40, 0x1c, 0x04) : kDim.lighter(130));
    // The volume number sits just above the left end of the bar; the extension, when there is one,
    // sits above the right end.
    p.drawText(QRectF(r.left() + 4, base - 14, 24, 10), Qt::AlignLeft | Qt::AlignBottom,
               QString::number(look.volume));
    if (!look.extension.isEmpty()) {
        p.setPen(playing ? QColor(0x40, 0x1c, 0x04) : kDim);
        p.drawText(QRectF(r.right() - 28, base - 14, 24, 10), Qt::AlignRight | Qt::AlignBottom,
                   look.extension);
    }
    // Loop flag: a small circular arrow, lit when the slot loops.
    QRectF loopBox(r.right() - 15, base - 4, 11, 11);
    // A loop that is off is grey. One that is on is amber, or dark brown on a playing pad's orange
    // face.
    QColor loopColour = look.loop ? (playing ? QColor(0x30, 0x10, 0x00) : kAmber) : QColor(0x60, 0x64, 0x6c);
    p.setPen(QPen(loopColour, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QRectF ring = loopBox.adjusted(2, 2, -2, -2);
    // Angles are in sixteenths of a degree. The arc starts at 60° and sweeps 290°
    // counter-clockwise, leaving a 70° gap near the top right where the arrowhead is drawn.
    p.drawArc(ring, 60 * 16, 290 * 16);
    // The arrowhead's tip is a quarter of the ring's width right of centre, at the ring's top.
    QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() + 0.2);
    QPainterPath head;
    head.moveTo(tip + QPointF(-2.6, -1.8));
    head.lineTo(tip + QPointF(1.2, 0.2));
    head.lineTo(tip + QPointF(-2.2, 2.4));
    p.setPen(Qt::NoPen);
    p.setBrush(loopColour);
    p.drawPath(head);
}

} // namespace

// Builds a font sized in pixels, so it does not scale with point-size DPI. The SansSerif hint lets
// Qt fall back to another sans font when the named family is absent.
QFont UiFont(int pixels, bool bold, bool narrow)
{
    QFont f(narrow ? QStringLiteral("Liberation Sans Narrow") : QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// Inserts zero-width spaces after every dot, dash and underscore so the layout may break there.
// WrapAtWordBoundaryOrAnywhere still breaks inside a word that is too long. The markers are
// removed and each line is trimmed before it is returned. For example, "drum_loop.wav" can come
// out as "drum_" and "loop.wav".
QStringList NameLines(const QString& text, const QFont& font, int width)
{
    QFontMetrics fm(font);
    QString breakable = text;
    for (QChar c : {QChar('.'), QChar('-'), QChar('_')})
        breakable.replace(c, QString(c) + QChar(0x200B));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(breakable, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The second line takes all the remaining text, not just its laid-out length, and elides
        // it at the right edge. This caps the result at two lines.
        if (lines.size() == 1) {
            QString rest = breakable.mid(line.textStart()).remove(QChar(0x200B)).trimmed();
            lines << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << breakable.mid(line.textStart(), line.textLength()).remove(QChar(0x200B)).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Fills the whole rect with the body gradient, then a plate of kHeader height edged by a dark line
// and a faint light one. Header items sit at fixed offsets: the brand and movie from the left
// margin, the master meter at width - 262 and the sound switch at width - 128.
void PaintBody(QPainter& p, const QRectF& all, const HeaderLook& header)
{
    const qreal width = all.width();
    QLinearGradient body(all.topLeft(), all.bottomLeft());
    body.setColorAt(0, kBodyTop);
    body.setColorAt(1, kBodyBottom);
    p.fillRect(all, body);
    // A faint brushed band behind the header, like a machined top plate.
    QLinearGradient plate(0, 0, 0, kHeader);
    plate.setColorAt(0, QColor(0x3a, 0x3e, 0x46));
    plate.setColorAt(1, QColor(0x24, 0x27, 0x2c));
    p.fillRect(QRectF(0, 0, width, kHeader), plate);
    p.setPen(QColor(0, 0, 0, 150));
    p.drawLine(QPointF(0, kHeader - 0.5), QPointF(width, kHeader - 0.5));
    p.setPen(QColor(255, 255, 255, 18));
    p.drawLine(QPointF(0, kHeader + 0.5), QPointF(width, kHeader + 0.5));

    // Brand and movie.
    p.setFont(UiFont(13, true));
    p.setPen(kText);
    p.drawText(QRectF(kMargin + 2, 0, 60, kHeader), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TIRL"));
    p.setFont(UiFont(8, true));
    p.setPen(kAmber);
    p.drawText(QRectF(kMargin + 44, 0, 80, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("PAD PLAYER"));
    p.setFont(UiFont(9, false, true));
    p.setPen(kDim);
    p.drawText(QRectF(kMargin + 112, 0, 96, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(header.movie, Qt::ElideMiddle, 96));

    // Master volume: a ten-segment meter with its number.
    const int master = header.master;
    qreal mx = width - 262;
    p.setFont(UiFont(7, true));
    p.setPen(kDim);
    p.drawText(QRectF(mx, 0, 40, kHeader), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("MASTER"));
    // Segment i is lit when master > i × 10: master 0 lights none, 5 lights one, 65 lights seven.
    // Segments 0–6 are green, 7–8 amber and 9 red.
    for (int i = 0; i < 10; ++i) {
        QRectF seg(mx + 36 + i * 6, 10, 4, 10);
        bool lit = master > i * 10;
        QColor c = i < 7 ? kGreen : (i < 9 ? kAmber : kRed);
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? c : c.darker(500));
        p.drawRoundedRect(seg, 1, 1);
    }
    p.setFont(UiFont(10, true));
    p.setPen(kText);
    p.drawText(QRectF(mx + 98, 0, 26, kHeader), Qt::AlignVCenter | Qt::AlignRight, QString::number(master));

    // The sound switch lamp, and what the movie was told before ("pre").
    const bool on = header.on;
    qreal sx = width - 128;
    // The switch lamp is always drawn lit; its colour alone tells on from off.
    Led(p, QPointF(sx + 6, kHeader / 2.0), 4, on ? kGreen : kRed, true);
    p.setFont(UiFont(8, true));
    p.setPen(on ? kText : kRed.lighter(120));
    p.drawText(QRectF(sx + 14, 0, 56, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
               on ? QStringLiteral("SOUND ON") : QStringLiteral("SOUND OFF"));
    p.setFont(UiFont(7, false));
    p.setPen(kDim);
    // An empty pre value or volume shows as a dash, and the whole text is elided to 50 px.
    QString preText = QStringLiteral("PRE %1 %2")
                          .arg(header.pre.isEmpty() ? QStringLiteral("–") : header.pre,
                               header.preVol.isEmpty() ? QStringLiteral("–") : header.preVol);
    p.drawText(QRectF(sx + 70, 0, 50, kHeader), Qt::AlignVCenter | Qt::AlignRight,
               QFontMetrics(p.font()).elidedText(preText, Qt::ElideRight, 50));
}

// With no device, draws a rounded red band with a lamp and the device word in pale text. Otherwise
// draws the device word small and dim on the left and a fixed hint on the right.
void PaintFooter(QPainter& p, const QRectF& foot, bool noDevice, const QString& deviceWord)
{
    p.setFont(UiFont(8, true));
    if (noDevice) {
        QRectF band = foot.adjusted(kMargin, 2, -kMargin, -3);
        p.setPen(QPen(kRed.darker(160), 1));
        p.setBrush(QColor(0x4a, 0x14, 0x12));
        p.drawRoundedRect(band, 4, 4);
        Led(p, QPointF(band.left() + 9, band.center().y()), 3, kRed, true);
        p.setPen(QColor(0xff, 0xc4, 0xbc));
        p.drawText(band.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, deviceWord);
    } else {
        p.setPen(kDim);
        p.setFont(UiFont(7, false));
        p.drawText(foot.adjusted(kMargin + 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, deviceWord);
        p.drawText(foot.adjusted(0, 0, -kMargin - 2, 0), Qt::AlignVCenter | Qt::AlignRight,
                   QStringLiteral("CLICK A PAD OR PRESS ITS KEY"));
    }
}

// Pads that look alike share one picture: on the first paint the twenty empty pads are
// drawn twice or so, not twenty times. The key cap's letter goes on top, pad by pad.
void PadPictures::Paint(QPainter& p, int slot, const QRect& box, const PadLook& look, qreal ratio,
                        const QString& key)
{
    // Each slot keeps its last picture, which is rebuilt only when the look or the ratio differs.
    Picture& own = pictures_[slot];
    if (!(own.look == look) || own.ratio != ratio) {
        const Picture* same = nullptr;
        // Only a slot with the same look, ratio and a real image can lend its picture; the last
        // match found is used.
        for (const Picture& other : pictures_)
            if (other.ratio == ratio && other.look == look && !other.image.isNull())
                same = &other;
        if (same) {
            // Copying a QImage shares its pixel data, so borrowing is cheap.
            own = *same;
        } else {
            // The picture is larger than the pad by kPadBleed on each side. An 80×60 pad becomes
            // 88×68 logical pixels, or 176×136 device pixels at ratio 2.
            const QSize size(look.width + 2 * kPadBleed, look.height + 2 * kPadBleed);
            QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter q(&image);
            q.setRenderHint(QPainter::Antialiasing);
            q.setRenderHint(QPainter::TextAntialiasing);
            // The half-pixel inset puts 1 px pens on pixel centres for crisp edges.
            PaintPadFace(q,
                         QRectF(kPadBleed, kPadBleed, look.width, look.height).adjusted(0.5, 0.5, -0.5, -0.5),
                         look);
            own = Picture{look, ratio, image};
        }
    }
    // The picture is drawn kPadBleed up and left of the box so that its face lines up with the
    // box.
    p.drawImage(box.topLeft() - QPoint(kPadBleed, kPadBleed), own.image);

    // The cap's rect repeats PaintPadFace's geometry so the letter centres on the cached cap. The
    // key is kept out of PadLook, which lets pads with different keys share a picture.
    const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    QRectF cap(r.left() + 4, r.top() + 4, 17, 15);
    p.setFont(UiFont(10, true));
    p.setPen(QColor(0x22, 0x24, 0x28));
    p.drawText(cap, Qt::AlignCenter, key);
}

} // namespace tirl::flash
