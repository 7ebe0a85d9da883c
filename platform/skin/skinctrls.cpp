/*
 * Implements the skinned controls on top of private Qt widget subclasses. Each control hands its
 * widget to the base constructor and names its skin object, so the form's style sheet can select
 * it. When painting, the widgets read the control's state (bevel, range, position, thumb), and
 * user input on a widget turns into calls back on its control. Track bar input sets the position
 * through the event dispatch, and the progress bar repaints and pumps waiting events on each
 * change. Buttons find their form by walking parents or owners, to set the default button and the
 * modal result.
 */
#include "skin/skinctrls.h"

#include "vcl/forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace {

// Style sheets match dynamic properties only when a widget is polished, so after such a property
// changes the style is removed and applied again, then a repaint is queued.
void Repolish(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// The style sheet's background and border for a custom-painted widget.
void PaintStyledBackground(QWidget* w, QPainter& p)
{
    QStyleOption opt;
    opt.initFrom(w);
    // Initialising the option from the widget gives drawPrimitive its rect, palette and state;
    // under a style sheet, PE_Widget draws the sheet's background and border into this custom
    // paint.
    w->style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, w);
}

// Walks the visual parent chain upward and returns the nearest ancestor that is a form, or null if
// none is.
TForm* FormOnParents(const TControl* c)
{
    for (TWinControl* p = c->Parent(); p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p))
            return f;
    return nullptr;
}

// Same search along the ownership chain, so a control owned by a form but not yet parented to it
// is still found.
TForm* FormOnOwners(const TComponent* c)
{
    for (TComponent* o = c->Owner(); o; o = o->Owner())
        if (auto* f = dynamic_cast<TForm*>(o))
            return f;
    return nullptr;
}

// ---------------------------------------------------------------------------------------

class PanelWidget : public QWidget
{
public:
    explicit PanelWidget(TSeSkinPanel* owner) : owner_(owner)
    {
        // The title strip is a child label. WA_StyledBackground lets the sheet's skinPanelTitle
        // rule paint it, and plain text format keeps a caption from being read as rich text.
        setAttribute(Qt::WA_StyledBackground, true);
        title = new QLabel(this);
        title->setObjectName("skinPanelTitle");
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title->setAttribute(Qt::WA_StyledBackground, true);
    }

    void LayoutTitle()
    {
        // Places the strip inside bevel and border at full inner width; e.g. bevel 2 and border 3
        // on a 100-wide panel give a strip at (5,5) that is 90 wide. It is hidden when ShowCaption
        // is off and lowered so the panel's child controls stay above it.
        const int inset = owner_->BevelWidth() + owner_->BorderWidth();
        title->setGeometry(inset, inset, std::max(0, width() - 2 * inset), TSeSkinPanel::kTitleHeight);
        title->setVisible(owner_->ShowCaption());
        title->lower();
    }

    QLabel* title;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // A width change moves the strip's right edge, so it is laid out again after every resize.
        QWidget::resizeEvent(e);
        LayoutTitle();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintStyledBackground(this, p);
        QRect r = rect();
        // Draws BevelWidth nested one-pixel rings, light on top and left, dark on bottom and
        // right, shrinking one pixel per side each round. The size test stops early on small
        // widgets: a 3-pixel-high panel gets at most one ring.
        for (int i = 0; i < owner_->BevelWidth() && r.width() > 1 && r.height() > 1; ++i) {
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            r.adjust(1, 1, -1, -1);
        }
    }

private:
    TSeSkinPanel* owner_;
};

// The skin's frame, with the caption set into its top edge CaptionMargin pixels from the left;
// the edge is broken behind the caption.
class GroupBoxWidget : public QGroupBox
{
public:
    // No styled background of Qt's own: it would draw the frame over the whole box.
    explicit GroupBoxWidget(TSeSkinGroupBox* owner) : owner_(owner) {}

    static constexpr int kCaptionPadding = 3;

    QRect CaptionRect() const
    {
        // Starts CaptionMargin from the left on the top edge, as wide as the text plus
        // kCaptionPadding on each side and one line tall. It is empty when there is no title,
        // which the painter takes to mean an unbroken frame.
        if (title().isEmpty())
            return QRect();
        const QFontMetrics fm(font());
        return QRect(owner_->CaptionMargin, 0, fm.horizontalAdvance(title()) + 2 * kCaptionPadding,
                     fm.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect caption = CaptionRect();
        QStyleOption opt;
        opt.initFrom(this);
        if (!caption.isEmpty()) {
            // Moving the frame's top down by half the caption height runs the top edge through the
            // caption's middle, and clipping out the caption box leaves the gap for the text.
            opt.rect.setTop(caption.height() / 2);
            p.setClipRegion(QRegion(rect()).subtracted(caption));
        }
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
        if (caption.isEmpty())
            return;
        // Clipping is turned off again so the text can be drawn into the cut-out area.
        p.setClipping(false);
        // A disabled box takes the disabled text colour. TextShowMnemonic underlines the letter
        // after an ampersand instead of showing the ampersand.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
    }

private:
    TSeSkinGroupBox* owner_;
};

class CheckBoxWidget : public QCheckBox
{
};

// The edits: a frame that holds the text field and, for the edit with a side button, the
// button at its right end. The frame takes the skin; the field fills the rest.
class EditFrame : public QWidget
{
public:
    explicit EditFrame(bool withButton)
    {
        setAttribute(Qt::WA_StyledBackground, true);
        edit = new QLineEdit(this);
        edit->setFrame(false);
        // Tab focus lands on the frame and is forwarded to the line edit. The side button never
        // takes focus, so tabbing skips it.
        setFocusProxy(edit);
        setFocusPolicy(Qt::StrongFocus);
        if (withButton) {
            button = new QToolButton(this);
            button->setObjectName("skinEditButton");
            button->setFocusPolicy(Qt::NoFocus);
            button->setIcon(QIcon(QPixmap::fromImage(DotsImage())));
        }
    }

    QLineEdit* edit;
    QToolButton* button = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The field fills the frame less the button's width, and the button sits flush right at
        // full height. E.g. a 100-wide frame with a button gives a 79-wide field and a button at x
        // 79. Sizes never go below zero on a narrow frame.
        const int bw = button ? TSeSkinEditButton::kButtonWidth : 0;
        edit->setGeometry(0, 0, std::max(0, width() - bw), height());
        if (button)
            button->setGeometry(std::max(0, width() - bw), 0, bw, height());
    }

private:
    // The side button has no caption; three dots show that it opens something.
    static QImage DotsImage()
    {
        // An 11-by-3 transparent image with three two-pixel black dots on its middle row, at
        // columns 0–1, 4–5 and 8–9.
        QImage img(11, 3, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        for (int x : {1, 5, 9}) {
            img.setPixelColor(x - 1, 1, Qt::black);
            img.setPixelColor(x, 1, Qt::black);
        }
        return img;
    }
};

class ButtonWidget : public QPushButton
{
public:
    ButtonWidget()
    {
        setAutoDefault(false); // Enter belongs to the form
        setDefault(false);
        // With both default flags off, Qt never presses this button on Enter itself. tirlButton is
        // a dynamic property that style sheet selectors can match.
        setProperty("tirlButton", true);
        setFocusPolicy(Qt::StrongFocus);
    }
};

class TrackWidget : public QWidget
{
public:
    explicit TrackWidget(TSeSkinTrackBar* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_StyledBackground, true);
        // StrongFocus lets the track take focus by Tab or by click, so it receives the navigation
        // keys handled below.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintStyledBackground(this, p);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The groove is inset by half a thumb at each end and is 4 pixels high, centred
        // vertically, so the thumb's centre travels along it.
        const int half = TSeSkinTrackBar::kThumbWidth / 2;
        QRectF groove(half, height() / 2.0 - 2, std::max(0, width() - 2 * half), 4);
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(palette().color(QPalette::Mid));
        p.drawRoundedRect(groove, 2, 2);
        TRect t = owner_->ThumbRect();
        // The half-pixel offset and the one pixel taken off the size keep the antialiased outline
        // inside the thumb rectangle. A focused track outlines its thumb in the highlight colour.
        QRectF thumb(t.Left + 0.5, t.Top + 0.5, t.Width() - 1, t.Height() - 1);
        p.setPen(hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Dark));
        p.setBrush(palette().color(QPalette::Button));
        p.drawRoundedRect(thumb, 2, 2);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        std::optional<TTrackKey> key;
        switch (e->key()) {
        case Qt::Key_Left:
            key = tkLeft;
            break;
        case Qt::Key_Right:
            key = tkRight;
            break;
        case Qt::Key_Up:
            key = tkUp;
            break;
        case Qt::Key_Down:
            key = tkDown;
            break;
        case Qt::Key_PageUp:
            key = tkPageUp;
            break;
        case Qt::Key_PageDown:
            key = tkPageDown;
            break;
        case Qt::Key_Home:
            key = tkHome;
            break;
        case Qt::Key_End:
            key = tkEnd;
            break;
        default:
            break;
        }
        // Only the eight navigation keys without Ctrl or Alt are taken. Every other key goes to
        // the base handler, which leaves it to the parent.
        if (!key || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QWidget::keyPressEvent(e);
            return;
        }
        e->accept();
        owner_->UserKey(*key);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // A left press on the thumb starts a drag and a press elsewhere pages; other buttons get
        // the default handling.
        if (e->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(e);
            return;
        }
        owner_->UserMouseDown(e->position().toPoint().x());
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moves are ignored unless a drag is running, so holding the button after a press beside
        // the thumb pages only once.
        if (owner_->Dragging())
            owner_->UserMouseMove(e->position().toPoint().x());
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release ends any drag after one last move to the release point.
        if (e->button() == Qt::LeftButton)
            owner_->UserMouseUp(e->position().toPoint().x());
    }

private:
    TSeSkinTrackBar* owner_;
};

class ProgressWidget : public QWidget
{
public:
    explicit ProgressWidget(TSeSkinProgressBar* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_StyledBackground, true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintStyledBackground(this, p);
        const int range = owner_->Max() - owner_->Min();
        // With an empty or inverted range only the background is drawn, which also avoids dividing
        // by zero.
        if (range <= 0)
            return;
        QRect inner = rect().adjusted(2, 2, -2, -2);
        const double part = double(owner_->Position() - owner_->Min()) / range;
        // The fill covers the position's share of the inner area, which is 2 pixels in from each
        // side, rounded to the nearest pixel. E.g. Min 0, Max 10, Position 3 on a 104-wide bar:
        // 100 inner pixels, so 30 are filled.
        QRect fill(inner.left(), inner.top(), int(inner.width() * part + 0.5), inner.height());
        p.fillRect(fill, palette().color(QPalette::Highlight));
    }

private:
    TSeSkinProgressBar* owner_;
};

// Keeps the range ordered: the bound that was not set follows the one that was.
void SetRangeBound(int& bound, int& other, int v, bool isMin)
{
    // E.g. setting Min to 50 while Max is 20 raises Max to 50, and setting Max to 5 while Min is
    // 10 lowers Min to 5.
    bound = v;
    if (isMin ? other < v : other > v)
        other = v;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TSeSkinPanel

TSeSkinPanel::TSeSkinPanel(TComponent* AOwner) : TWinControl(AOwner, new PanelWidget(this))
{
    SetSkinObject("Panel");
    // Runs once at construction so the title strip is placed and shown according to the default
    // settings before first display.
    Changed();
}

void TSeSkinPanel::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    static_cast<PanelWidget*>(Widget())->title->setText(QString::fromStdString(c));
}

void TSeSkinPanel::SetShowCaption(bool v)
{
    showCaption_ = v;
    Changed();
}

void TSeSkinPanel::SetBevelWidth(int w)
{
    // Negative widths are clamped to zero, here and for the border.
    bevelWidth_ = std::max(0, w);
    Changed();
}

void TSeSkinPanel::SetBorderWidth(int w)
{
    borderWidth_ = std::max(0, w);
    Changed();
}

void TSeSkinPanel::Changed()
{
    // Every setting that moves the client area lays out the title strip again, repaints the bevel
    // and realigns the children, since AdjustedClientRect depends on all three settings.
    static_cast<PanelWidget*>(Widget())->LayoutTitle();
    Widget()->update();
    Realign();
}

TRect TSeSkinPanel::AdjustedClientRect() const
{
    // Children align inside bevel and border, and also below the title strip while it is shown.
    // Right and bottom are clamped so the rectangle never inverts. E.g. inset 5 with the caption
    // hidden on a 0..100 by 0..80 base area gives 5, 5, 95, 75.
    const int inset = bevelWidth_ + borderWidth_;
    TRect r = TWinControl::AdjustedClientRect();
    r.Left += inset;
    r.Top += inset + (showCaption_ ? kTitleHeight : 0);
    r.Right = std::max(r.Left, r.Right - inset);
    r.Bottom = std::max(r.Top, r.Bottom - inset);
    return r;
}

// ---------------------------------------------------------------------------------------
// TSeSkinGroupBox, TSeSkinLabel

TSeSkinGroupBox::TSeSkinGroupBox(TComponent* AOwner) : TWinControl(AOwner, new GroupBoxWidget(this))
{
    // The property starts false so that selectors on hasCaption match a box without a caption from
    // the start.
    Widget()->setProperty("hasCaption", false);
    SetSkinObject("GroupBox");
}

void TSeSkinGroupBox::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    auto* box = static_cast<QGroupBox*>(Widget());
    box->setTitle(QString::fromStdString(c));
    // The property follows whether the caption is empty, and Repolish makes the sheet pick up the
    // change.
    box->setProperty("hasCaption", !c.empty());
    Repolish(box);
}

TSeSkinLabel::TSeSkinLabel(TComponent* AOwner) : TLabel(AOwner)
{
    SetSkinObject("Label");
    // Transparent so the parent's skinned background shows behind the text.
    SetTransparent(true);
}

// ---------------------------------------------------------------------------------------
// TSeSkinCheckBox

TSeSkinCheckBox::TSeSkinCheckBox(TComponent* AOwner) : TWinControl(AOwner, new CheckBoxWidget)
{
    SetSkinObject("CheckBox");
    // Only the user's toggle emits clicked; setChecked by code does not.
    QObject::connect(static_cast<QCheckBox*>(Widget()), &QAbstractButton::clicked, Widget(),
                     [this] { tirl::vcl::UserClick(this); });
}

bool TSeSkinCheckBox::Checked() const
{
    return static_cast<QCheckBox*>(Widget())->isChecked();
}

void TSeSkinCheckBox::SetChecked(bool v)
{
    static_cast<QCheckBox*>(Widget())->setChecked(v);
}

void TSeSkinCheckBox::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    static_cast<QCheckBox*>(Widget())->setText(QString::fromStdString(c));
}

void TSeSkinCheckBox::SetFont(const TFont& f)
{
    TControl::SetFont(f);
    QPalette pal = Widget()->palette();
    // The colour value holds red in its low byte, then green, then blue; e.g. 0x0000FF gives pure
    // red.
    pal.setColor(QPalette::WindowText, QColor(f.Color & 255, (f.Color >> 8) & 255, (f.Color >> 16) & 255));
    Widget()->setPalette(pal);
}

// ---------------------------------------------------------------------------------------
// TSeSkinEdit, TSeSkinEditButton

TSeSkinEdit::TSeSkinEdit(TComponent* AOwner)
    : TWinControl(AOwner, new EditFrame(false)), edit_(static_cast<EditFrame*>(Widget())->edit)
{
    // Base classes are built before members, so Widget() already returns the new frame when edit_
    // is taken from it.
    SetSkinObject("Edit");
}

TSeSkinEdit::TSeSkinEdit(TComponent* AOwner, ButtonTag)
    : TWinControl(AOwner, new EditFrame(true)), edit_(static_cast<EditFrame*>(Widget())->edit)
{
    SetSkinObject("Edit");
}

WideString TSeSkinEdit::Text() const
{
    // The text is kept only in the line edit, converted to and from UTF-16.
    return edit_->text().toStdU16String();
}

void TSeSkinEdit::SetText(const WideString& text)
{
    edit_->setText(QString::fromStdU16String(text));
}

void TSeSkinEdit::SetFont(const TFont& f)
{
    TControl::SetFont(f);
    QPalette pal = edit_->palette();
    // Only the line edit's text colour changes; the frame keeps the skin's look.
    pal.setColor(QPalette::Text, QColor(f.Color & 255, (f.Color >> 8) & 255, (f.Color >> 16) & 255));
    edit_->setPalette(pal);
}

TSeSkinEditButton::TSeSkinEditButton(TComponent* AOwner) : TSeSkinEdit(AOwner, ButtonTag{})
{
    QToolButton* button = static_cast<EditFrame*>(Widget())->button;
    // The side button's click reaches OnButtonClick through the event dispatch, not directly
    // inside Qt's signal handler.
    QObject::connect(button, &QToolButton::clicked, button,
                     [this] { tirl::vcl::Dispatch([this] { ButtonClick(); }); });
}

void TSeSkinEditButton::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

// ---------------------------------------------------------------------------------------
// TSeSkinButton

TSeSkinButton::TSeSkinButton(TComponent* AOwner) : TWinControl(AOwner, new ButtonWidget)
{
    SetSkinObject("Button");
    QObject::connect(static_cast<QPushButton*>(Widget()), &QAbstractButton::clicked, Widget(),
                     [this] { tirl::vcl::UserClick(this); });
}

// Checks the forms found both ways, since SetDefault may have registered with either; when both
// ways find the same form, the second check does nothing.
TSeSkinButton::~TSeSkinButton()
{
    // The form must not keep pressing a button that is gone.
    for (TForm* f : {FormOnParents(this), FormOnOwners(this)})
        if (f && f->DefaultButton == this)
            f->DefaultButton = nullptr;
}

void TSeSkinButton::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    static_cast<QPushButton*>(Widget())->setText(QString::fromStdString(c));
}

void TSeSkinButton::SetFont(const TFont& f)
{
    TControl::SetFont(f);
    QPalette pal = Widget()->palette();
    pal.setColor(QPalette::ButtonText, QColor(f.Color & 255, (f.Color >> 8) & 255, (f.Color >> 16) & 255));
    Widget()->setPalette(pal);
}

void TSeSkinButton::SetGlyph(const TBitmap& glyph)
{
    glyph_ = glyph;
    ShowGlyph();
}

void TSeSkinButton::SetKind(TBitBtnKind k)
{
    kind_ = k;
    // A custom kind keeps whatever glyph was set, while a stock kind replaces it.
    if (k != bkCustom)
        glyph_ = StockGlyph(k);
    ShowGlyph();
}

TBitmap TSeSkinButton::StockGlyph(TBitBtnKind k)
{
    if (k == bkCustom)
        return TBitmap();
    // A 16-pixel glyph drawn with a 2-pixel pen: either a check from (3,8) down to (6,11) and up
    // to (12,4), or a cross of two diagonals between 4 and 11.
    TBitmap bmp(16, 16);
    TCanvas* c = bmp.Canvas();
    c->Pen.Width = 2;
    if (k == bkOK) {
        c->Pen.Color = RGB(0, 160, 0);
        c->Polyline({{3, 8}, {6, 11}, {12, 4}});
    } else {
        c->Pen.Color = RGB(210, 0, 0);
        c->MoveTo(4, 4);
        c->LineTo(11, 11);
        c->MoveTo(11, 4);
        c->LineTo(4, 11);
    }
    return bmp;
}

void TSeSkinButton::ShowGlyph()
{
    auto* b = static_cast<QPushButton*>(Widget());
    // An empty glyph clears the icon. Otherwise the icon size follows the bitmap so the glyph is
    // shown unscaled.
    if (glyph_.Empty()) {
        b->setIcon(QIcon());
        return;
    }
    b->setIcon(QIcon(QPixmap::fromImage(glyph_.Image())));
    b->setIconSize(QSize(glyph_.Width(), glyph_.Height()));
}

void TSeSkinButton::SetDefault(bool v)
{
    default_ = v;
    // The parent chain is tried first, then the owners, so a button not yet placed on a form can
    // still register. default_ is stored even when no form is found, but then no form is told.
    TForm* f = FormOnParents(this);
    if (!f)
        f = FormOnOwners(this);
    if (!f)
        return;
    if (v)
        f->DefaultButton = this;
    else if (f->DefaultButton == this)
        f->DefaultButton = nullptr;
}

TForm* TSeSkinButton::FindForm() const
{
    // Only the parent chain counts here, so a button not placed on a form passes no modal result.
    return FormOnParents(this);
}

void TSeSkinButton::Click()
{
    // The result reaches the form before OnClick runs, so the handler can still change it. mrNone
    // leaves the form's result alone.
    if (ModalResult != mrNone)
        if (TForm* f = FindForm())
            f->SetModalResult(ModalResult);
    TControl::Click();
}

// ---------------------------------------------------------------------------------------
// TSeSkinTrackBar

TSeSkinTrackBar::TSeSkinTrackBar(TComponent* AOwner) : TWinControl(AOwner, new TrackWidget(this))
{
    SetSkinObject("TrackBar");
}

void TSeSkinTrackBar::SetMin(int v)
{
    SetRangeBound(min_, max_, v, true);
    // The position is pulled back into the new range without raising OnChange.
    position_ = std::clamp(position_, min_, max_);
    Widget()->update();
}

void TSeSkinTrackBar::SetMax(int v)
{
    SetRangeBound(max_, min_, v, false);
    position_ = std::clamp(position_, min_, max_);
    Widget()->update();
}

void TSeSkinTrackBar::SetPosition(int v)
{
    if (v == position_)
        return;
    position_ = std::clamp(v, min_, max_);
    Widget()->update();
    // Raised also when the limited value equals the old one: the program relies on it.
    if (OnChange)
        OnChange(this);
}

TRect TSeSkinTrackBar::ThumbRect() const
{
    // The thumb's left edge moves over Width minus kThumbWidth in proportion to Position, rounded
    // to the nearest pixel by doubling, adding one and halving. E.g. travel 100, range 0..3,
    // position 1: (200/3 + 1)/2 = 33. The long long keeps the product from overflowing, and the
    // thumb sits 2 pixels in from top and bottom, or less on short tracks.
    const int travel = std::max(0, Width() - kThumbWidth);
    const int range = max_ - min_;
    const int left = range > 0 ? int((long long)(position_ - min_) * travel * 2 / range + 1) / 2 : 0;
    const int top = std::min(2, Height() / 2);
    return Bounds(left, top, kThumbWidth, std::max(0, Height() - 2 * top));
}

int TSeSkinTrackBar::PositionAt(int x) const
{
    // Inverse of ThumbRect: x is taken as the thumb's centre, clamped to the travel and scaled
    // back to the range with the same rounding. E.g. travel 100, range 0..3, offset 33: (198/100 +
    // 1)/2 = 1. An empty travel or range gives Min.
    const int travel = Width() - kThumbWidth;
    const int range = max_ - min_;
    if (travel <= 0 || range <= 0)
        return min_;
    const int offset = std::clamp(x - kThumbWidth / 2, 0, travel);
    return min_ + int(((long long)offset * range * 2 / travel + 1) / 2);
}

void TSeSkinTrackBar::UserSet(int v)
{
    // User input goes through the event dispatch, so SetPosition and its OnChange run inside it.
    tirl::vcl::Dispatch([this, v] { SetPosition(v); });
}

void TSeSkinTrackBar::UserKey(TTrackKey key)
{
    // Arrows step by one and page keys by two. Left and Up lower the position, Right and Down
    // raise it, and SetPosition clamps steps past either end.
    switch (key) {
    case tkLeft:
    case tkUp:
        UserSet(position_ - 1);
        break;
    case tkRight:
    case tkDown:
        UserSet(position_ + 1);
        break;
    case tkPageUp:
        UserSet(position_ - 2);
        break;
    case tkPageDown:
        UserSet(position_ + 2);
        break;
    case tkHome:
        UserSet(min_);
        break;
    case tkEnd:
        UserSet(max_);
        break;
    }
}

void TSeSkinTrackBar::UserMouseDown(int x)
{
    const TRect t = ThumbRect();
    if (x >= t.Left && x < t.Right) {
        dragging_ = true;
        // Remembers where in the thumb the press fell, so later moves keep that point under the
        // cursor instead of snapping the thumb's centre to it.
        dragOffset_ = x - (t.Left + kThumbWidth / 2);
        return;
    }
    // A press left of the thumb pages down by two, and a press right of it pages up by two.
    UserSet(x < t.Left ? position_ - 2 : position_ + 2);
}

void TSeSkinTrackBar::UserMouseMove(int x)
{
    if (dragging_)
        UserSet(PositionAt(x - dragOffset_));
}

void TSeSkinTrackBar::UserMouseUp(int x)
{
    if (dragging_)
        UserMouseMove(x);
    dragging_ = false;
}

// ---------------------------------------------------------------------------------------
// TSeSkinProgressBar

TSeSkinProgressBar::TSeSkinProgressBar(TComponent* AOwner) : TControl(AOwner, new ProgressWidget(this))
{
    SetSkinObject("ProgressBar");
}

void TSeSkinProgressBar::SetMin(int v)
{
    SetRangeBound(min_, max_, v, true);
    position_ = std::clamp(position_, min_, max_);
    Widget()->update();
}

void TSeSkinProgressBar::SetMax(int v)
{
    SetRangeBound(max_, min_, v, false);
    position_ = std::clamp(position_, min_, max_);
    Widget()->update();
}

void TSeSkinProgressBar::SetPosition(int v)
{
    // The value is clamped before the comparison, so a request that clamps to the current position
    // does nothing.
    const int shown = std::clamp(v, min_, max_);
    if (shown == position_)
        return;
    Display(shown);
}

void TSeSkinProgressBar::Display(int v)
{
    position_ = v;
    // repaint paints at once instead of queuing, so the bar shows progress even while the caller
    // is busy.
    Widget()->repaint();
    // Callers rely on waiting messages running here (the loading dialog's ticks).
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------
// TSeSkinHint

namespace {
std::optional<QPalette>& PlainTipPalette()
{
    // Holds the tooltip palette as it was before the first activation. It is shared by every hint
    // component and is taken only once.
    static std::optional<QPalette> saved;
    return saved;
}
} // namespace

TSeSkinHint::TSeSkinHint(TComponent* AOwner) : TComponent(AOwner) {}

TSeSkinHint::~TSeSkinHint()
{
    // Deactivating on destruction restores the saved palette.
    SetActive(false);
}

void TSeSkinHint::SetActive(bool v)
{
    // Setting the value the hint already has does nothing.
    if (v == active_)
        return;
    active_ = v;
    // The skin's QToolTip rule styles the tips of skinned windows; the palette gives the
    // same look to tips shown outside them.
    auto& saved = PlainTipPalette();
    if (v) {
        // Only the first activation saves, so the modified palette is never stored as the plain
        // one.
        if (!saved)
            saved = QToolTip::palette();
        QPalette pal = *saved;
        pal.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
        pal.setColor(QPalette::ToolTipText, Qt::black);
        QToolTip::setPalette(pal);
    } else if (saved) {
        QToolTip::setPalette(*saved);
    }
}
