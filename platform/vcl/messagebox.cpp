/*
 * Builds and runs a modal message box in a plain TForm. The caller's dress runs first; then the
 * icon, the wrapped text and a row of buttons are placed by hand from the layout constants. The
 * form's own modal loop returns the result that the pressed button sets. Button order and captions
 * come from one table, and the first shown button is the default and has the focus. Esc is caught
 * by an event filter on the box's widget, which lives only for the call.
 */
#include "vcl/messagebox.h"
#include "vcl/qtconvert.h"

#include "vcl/forms.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <vector>

namespace tirl::vcl {
namespace {
// The box's layout, in pixels of its client area.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kTextMinWidth = 160;
constexpr int kTextMaxWidth = 480;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
constexpr int kButtonsAbove = 14; // between the text (or icon) and the buttons

// One row of the button table: the flag that selects it in TMsgDlgButtons, its caption, and the
// modal result it answers.
struct Button
{
    TMsgDlgBtn flag;
    const char* label;
    int result;
};
// The order here is the order on screen, left to right, whatever order the flags were given in; an
// & in a caption marks the letter Qt underlines and uses as its shortcut.
const Button kButtons[] = {
    {mbYes, "&Yes", mrYes},          {mbNo, "&No", mrNo},          {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel},  {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore},
};

// The icons are drawn here rather than taken from the desktop's theme, so that a box looks
// the same on every machine.
QPixmap IconPixmap(BoxIcon icon)
{
    QPixmap pm(kIconSize, kIconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill, edge, mark = Qt::white;
    const char* glyph = "";
    switch (icon) {
    case BoxIcon::Question:
        fill = QColor(0x3f, 0x6f, 0xb0), edge = QColor(0x1f, 0x45, 0x7c), glyph = "?";
        break;
    case BoxIcon::Information:
        fill = QColor(0x3f, 0x6f, 0xb0), edge = QColor(0x1f, 0x45, 0x7c), glyph = "i";
        break;
    case BoxIcon::Error:
        fill = QColor(0xc9, 0x46, 0x3d), edge = QColor(0x86, 0x24, 0x1e), glyph = "\u00d7";
        break;
    case BoxIcon::Warning:
        fill = QColor(0xf6, 0xc8, 0x3a), edge = QColor(0x9a, 0x70, 0x08), mark = QColor(0x2a, 0x22, 0x00),
        glyph = "!";
        break;
    // None returns a null pixmap before anything is drawn; ShowFramedBox never asks for it, since
    // it makes no picture then.
    case BoxIcon::None:
        return QPixmap();
    }
    p.setPen(QPen(edge, 1.5));
    p.setBrush(fill);
    // The warning is a triangle within the 32-pixel square; every other icon is a circle inset by
    // 1.5 pixels, so its 1.5-wide edge stays inside the pixmap.
    if (icon == BoxIcon::Warning) {
        QPainterPath triangle;
        triangle.moveTo(16, 2.5);
        triangle.lineTo(30, 29.5);
        triangle.lineTo(2, 29.5);
        triangle.closeSubpath();
        p.drawPath(triangle);
    } else {
        p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    }
    p.setFont(tirl::vcl::ToQFont(
        TFont{.Name = "Arial", .Height = icon == BoxIcon::Warning ? 18 : 22, .Style = fsBold}));
    p.setPen(mark);
    // For the triangle the glyph's box starts 5 pixels down and is 3 shorter, moving the glyph's
    // centre from 16 to 19.5, toward the wide part of the shape.
    p.drawText(
        QRect(0, icon == BoxIcon::Warning ? 5 : 0, kIconSize, kIconSize - (icon == BoxIcon::Warning ? 3 : 0)),
        Qt::AlignCenter, QString::fromUtf8(glyph));
    return pm;
}

// Esc answers as the frame's close button does, so that it can never answer Yes.
class EscAnswersCancel : public QObject
{
public:
    explicit EscAnswersCancel(TForm* box) : box_(box) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            box_->SetModalResult(mrCancel);
            // Returning true consumes the key so nothing else reacts to it; every other event
            // passes on unchanged.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TForm* box_;
};

} // namespace

int ShowFramedBox(const String& caption, BoxIcon icon, const String& text, TMsgDlgButtons buttons,
                  const std::function<void(TForm& box)>& dress)
{
    TForm box(nullptr);
    box.SetCaption(caption);
    box.Position = poScreenCenter;
    // Set before dress, so dress may replace it; all the measuring below reads the widget's font
    // afterwards.
    box.SetFont(TFont{}); // MS Sans Serif of 11 pixels
    if (dress)
        dress(box);

    QWidget* client = box.ClientWidget();
    const QFontMetrics fm(box.Widget()->font());
    const QString qtext = QString::fromStdString(text);
    // Wrapped at word boundaries to a comfortable width; a longer word (a long path) widens
    // the box, up to the screen's width, rather than being cut.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // The widest the text may grow: the screen less both margins, the icon, its gap and 16 spare
    // pixels, but never under 480; a 1024-pixel screen gives 1024 - 84 = 940.
    const int widest = std::max(kTextMaxWidth, screenWidth - 2 * kMargin - kIconSize - kMargin - 16);
    // Measured at 480 pixels with word wrap and nearly unlimited height; an unbreakable word
    // longer than 480 makes the extent wider, and the clamp below keeps the width between 160 and
    // widest.
    const QRect extent = fm.boundingRect(QRect(0, 0, kTextMaxWidth, 1 << 20), Qt::TextWordWrap, qtext);
    const int textWidth = std::clamp(extent.width(), kTextMinWidth, widest);
    const int iconHeight = icon == BoxIcon::None ? 0 : kIconSize;
    // The label is at least as tall as the icon, and its text is centred vertically in that
    // height.
    const int contentHeight = std::max(extent.height(), iconHeight);

    int textLeft = kMargin;
    if (icon != BoxIcon::None) {
        auto* pic = new QLabel(client);
        pic->setPixmap(IconPixmap(icon));
        pic->setGeometry(kMargin, kMargin, kIconSize, kIconSize);
        textLeft += kIconSize + kMargin;
    }
    auto* label = new QLabel(client);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(qtext);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(textLeft, kMargin, textWidth, contentHeight);

    // Only flags that have a table row count; a set holding none of them gets OK.
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore)) == 0)
        buttons = mbOK; // a box with no button could not be answered
    std::vector<const Button*> shown;
    for (const Button& b : kButtons)
        if (buttons & b.flag)
            shown.push_back(&b);
    // For Yes and No: 2 × 75 + 1 × 6 = 156 pixels.
    const int rowWidth = int(shown.size()) * kButtonWidth + (int(shown.size()) - 1) * kButtonGap;
    // The box is wide enough for the text or for the button row, whichever needs more: with an
    // icon and 160 pixels of text, 56 + 160 + 12 = 228, against 156 + 24 = 180 for Yes and No.
    const int clientWidth = std::max(textLeft + textWidth + kMargin, rowWidth + 2 * kMargin);
    const int buttonTop = kMargin + contentHeight + kButtonsAbove;
    // Centres the row: (228 - 156) / 2 = 36 pixels from the left in that example.
    int left = (clientWidth - rowWidth) / 2;
    for (const Button* b : shown) {
        auto* pb = new QPushButton(QString::fromUtf8(b->label), client);
        pb->setProperty("skinObject", QStringLiteral("Button"));
        pb->setAutoDefault(true); // Enter presses the focused button
        pb->setGeometry(left, buttonTop, kButtonWidth, kButtonHeight);
        const int result = b->result;
        // Setting the modal result ends ShowModal with this button's answer; box is captured by
        // reference and lives until this function returns.
        QObject::connect(pb, &QPushButton::clicked, pb, [&box, result] { box.SetModalResult(result); });
        // The first button in table order gets both the default and the focus, so pressing Enter
        // at once answers it.
        if (b == shown.front()) {
            pb->setDefault(true);
            pb->setFocus();
        }
        left += kButtonWidth + kButtonGap;
    }
    box.SetClientSize(clientWidth, buttonTop + kButtonHeight + kMargin);

    // The filter object is local, so it is in place exactly for the length of ShowModal.
    EscAnswersCancel esc(&box);
    box.Widget()->installEventFilter(&esc);
    return box.ShowModal();
}

} // namespace tirl::vcl
