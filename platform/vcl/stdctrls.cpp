/*
 * Gives TLabel, TPanel, TImage and TBevel their Qt widgets. Each widget keeps a pointer to its
 * control and reads the control's properties when painting or clicking, while the control's
 * setters store a value and then repaint, realign or resize the widget. A label sizes itself to
 * its caption when AutoSize is on. A panel draws its own bevels and shrinks its client rect by the
 * same amount, so that painting and layout agree.
 */
#include "vcl/stdctrls.h"
#include "vcl/qtconvert.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

using tirl::vcl::ToQColor;

namespace {

class LabelWidget : public QLabel
{
public:
    explicit LabelWidget(TLabel* owner) : owner_(owner)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setAttribute(Qt::WA_StyledBackground, true);
    }

protected:
    // As the class library does, a double click gives one click: the second press is the
    // double click, and its release clicks nothing.
    void mousePressEvent(QMouseEvent* e) override
    {
        // A press starts a click; Qt delivers the second press of a double click as a double-click
        // event instead, which cancels it, so press, release, press, release clicks once, on the
        // first release.
        QLabel::mousePressEvent(e);
        if (e->button() == Qt::LeftButton)
            pressed_ = true;
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QLabel::mouseDoubleClickEvent(e);
        if (e->button() == Qt::LeftButton)
            pressed_ = false;
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton || !pressed_)
            return;
        pressed_ = false;
        // A release outside the label, after a press inside it, clicks nothing.
        if (rect().contains(e->position().toPoint()))
            tirl::vcl::UserClick(owner_);
    }

private:
    TLabel* owner_;
    bool pressed_ = false;
};

class PanelWidget : public QWidget
{
public:
    explicit PanelWidget(TPanel* owner) : owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        TColor c = owner_->Color();
        // clNone paints the palette's window colour instead of a fixed one.
        p.fillRect(rect(), c == clNone ? palette().window().color() : ToQColor(c));
        QRect r = rect();
        auto bevel = [&](TPanelBevel b) {
            if (b == bvNone)
                return;
            // Raised is light on top and left and dark on bottom and right; any other bevel swaps
            // the two.
            QColor light = b == bvRaised ? QColor(255, 255, 255) : QColor(128, 128, 128);
            QColor dark = b == bvRaised ? QColor(128, 128, 128) : QColor(255, 255, 255);
            // Each pass draws one ring and moves one pixel in; drawing stops early once the rect
            // is down to one pixel wide or high.
            for (int i = 0; i < owner_->BevelWidth() && r.width() > 1 && r.height() > 1; ++i) {
                p.setPen(light);
                p.drawLine(r.left(), r.top(), r.right(), r.top());
                p.drawLine(r.left(), r.top(), r.left(), r.bottom());
                p.setPen(dark);
                p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
                p.drawLine(r.right(), r.top(), r.right(), r.bottom());
                r.adjust(1, 1, -1, -1);
            }
        };
        bevel(owner_->BevelOuter());
        // The order is the outer bevel, the border gap, the inner bevel, then the caption centred
        // in what remains.
        r.adjust(owner_->BorderWidth(), owner_->BorderWidth(), -owner_->BorderWidth(),
                 -owner_->BorderWidth());
        bevel(owner_->BevelInner());
        if (!owner_->Caption().empty()) {
            p.setPen(ToQColor(owner_->Font().Color));
            p.drawText(r, Qt::AlignCenter, QString::fromStdString(owner_->Caption()));
        }
    }

private:
    TPanel* owner_;
};

class ImageWidget : public QWidget
{
public:
    explicit ImageWidget(TImage* owner) : owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (owner_->Picture().Bitmap.Empty())
            return;
        QPainter p(this);
        // Drawn unscaled from the top left.
        p.drawImage(0, 0, owner_->Picture().Bitmap.Image());
    }

private:
    TImage* owner_;
};

class BevelWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QColor(128, 128, 128));
        // An etched line along the top: a grey row over a white row, the full width.
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(QColor(255, 255, 255));
        p.drawLine(0, 1, width() - 1, 1);
    }
};
} // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new LabelWidget(this))
{
    // Applies the default font through SetFont, so the widget gets the palette and style-sheet
    // colour at once.
    SetFont(Font());
    AdjustSize();
}

void TLabel::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    static_cast<QLabel*>(Widget())->setText(QString::fromStdString(c));
    AdjustSize();
}

void TLabel::SetFont(const TFont& f)
{
    TControl::SetFont(f);
    QPalette pal = Widget()->palette();
    pal.setColor(QPalette::WindowText, ToQColor(f.Color));
    Widget()->setPalette(pal);
    // A sheet on an ancestor window would otherwise give the label the skin's colour.
    Widget()->setStyleSheet(QString("QLabel { color: %1; }").arg(ToQColor(f.Color).name()));
    AdjustSize();
}

void TLabel::SetColor(TColor c)
{
    TControl::SetColor(c);
    QPalette pal = Widget()->palette();
    if (c != clNone)
        pal.setColor(QPalette::Window, ToQColor(c));
    Widget()->setPalette(pal);
    // The background is filled only for an opaque label with a real colour; SetTransparent uses
    // the same rule.
    Widget()->setAutoFillBackground(!transparent_ && c != clNone);
}

void TLabel::SetAutoSize(bool v)
{
    autoSize_ = v;
    AdjustSize();
}

void TLabel::SetTransparent(bool v)
{
    transparent_ = v;
    Widget()->setAutoFillBackground(!v && Color() != clNone);
    Widget()->update();
}

int TLabel::TextWidth() const
{
    QFontMetrics fm(Widget()->font());
    int w = 0;
    // A caption may hold several lines; the widest decides.
    for (const QString& line : QString::fromStdString(Caption()).split('\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

int TLabel::TextHeight() const
{
    QFontMetrics fm(Widget()->font());
    const String text = Caption();
    // The line count is the newlines plus one: a caption with one newline has two lines, so twice
    // the font's line height.
    int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    return fm.height() * lines;
}

void TLabel::AdjustSize()
{
    // Measure with the font the skin will give it, not the one before polishing.
    Widget()->ensurePolished();
    if (autoSize_)
        SetBounds(Left(), Top(), TextWidth(), TextHeight());
}

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, new PanelWidget(this))
{
    // Panels start with clBtnFace rather than clNone, so by default they paint a solid face.
    SetColor(clBtnFace);
}

void TPanel::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    Widget()->update();
}

void TPanel::SetColor(TColor c)
{
    TControl::SetColor(c);
    Widget()->update();
}

void TPanel::SetBevelOuter(TPanelBevel b)
{
    bevelOuter_ = b;
    Changed();
}

void TPanel::SetBevelInner(TPanelBevel b)
{
    bevelInner_ = b;
    Changed();
}

void TPanel::SetBevelWidth(int w)
{
    bevelWidth_ = std::max(1, w);
    Changed();
}

void TPanel::SetBorderWidth(int w)
{
    borderWidth_ = std::max(0, w);
    Changed();
}

void TPanel::Changed()
{
    Widget()->update();
    // Realigns because bevels and border change AdjustedClientRect.
    Realign();
}

TRect TPanel::AdjustedClientRect() const
{
    // The same inset the painting uses: border 2 and a raised outer bevel of width 1 with no inner
    // bevel give 3, so a rect of 0,0,100,50 becomes 3,3,97,47.
    int inset =
        borderWidth_ + (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    TRect r = TWinControl::AdjustedClientRect();
    r.Left += inset;
    r.Top += inset;
    // Right and Bottom never pass Left and Top, so a panel smaller than its inset gets an empty
    // client rect rather than a negative one.
    r.Right = std::max(r.Left, r.Right - inset);
    r.Bottom = std::max(r.Top, r.Bottom - inset);
    return r;
}

TImage::TImage(TComponent* AOwner) : TControl(AOwner, new ImageWidget(this)) {}

void TImage::SetBitmap(const TBitmap& bmp)
{
    picture_.Bitmap = bmp;
    Widget()->update();
}

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner, new BevelWidget) {}
