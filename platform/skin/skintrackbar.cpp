/*
 * Shows a horizontal track bar and turns keys and mouse input into position changes. TrackWidget
 * paints the groove and the thumb from ThumbRect and passes keys and left-button events to the
 * UserKey and UserMouse methods. Those methods compute a new position and hand it through UserSet
 * to tirl::vcl::Dispatch, where SetPosition clamps it, repaints and raises OnChange. ThumbRect and
 * PositionAt map between positions and pixels in opposite directions, both rounding to the nearest
 * value. The range setters keep Min no greater than Max through SetRangeBound and pull the
 * position inside without raising OnChange.
 */
#include "skin/skintrackbar.h"

#include "skin/skinbackground.h"
#include "skin/skinrange.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <optional>

using tirl::skin::PaintStyledBackground;
using tirl::skin::SetRangeBound;

namespace {

class TrackWidget : public QWidget
{
public:
    explicit TrackWidget(TSeSkinTrackBar* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_StyledBackground, true);
        // Strong focus lets both Tab and a click give the bar the keyboard.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintStyledBackground(this, p);
        p.setRenderHint(QPainter::Antialiasing, true);
        const int half = TSeSkinTrackBar::kThumbWidth / 2;
        // The groove is 4 pixels high, centred vertically and inset by half a thumb on each side,
        // so the thumb's centre runs along it from end to end.
        QRectF groove(half, height() / 2.0 - 2, std::max(0, width() - 2 * half), 4);
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(palette().color(QPalette::Mid));
        p.drawRoundedRect(groove, 2, 2);
        TRect t = owner_->ThumbRect();
        // The half-pixel offset and one pixel less in size keep the antialiased one-pixel outline
        // on whole pixels.
        QRectF thumb(t.Left + 0.5, t.Top + 0.5, t.Width() - 1, t.Height() - 1);
        // The outline takes the highlight colour while the bar has focus.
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
        // Unmapped keys, and mapped keys held with Ctrl or Alt, go to the base handler, which
        // leaves them for the parent.
        if (!key || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QWidget::keyPressEvent(e);
            return;
        }
        e->accept();
        owner_->UserKey(*key);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(e);
            return;
        }
        owner_->UserMouseDown(e->position().toPoint().x());
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moves matter only during a thumb drag started by UserMouseDown.
        if (owner_->Dragging())
            owner_->UserMouseMove(e->position().toPoint().x());
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            owner_->UserMouseUp(e->position().toPoint().x());
    }

private:
    TSeSkinTrackBar* owner_;
};

} // namespace

TSeSkinTrackBar::TSeSkinTrackBar(TComponent* AOwner) : TWinControl(AOwner, new TrackWidget(this))
{
    SetSkinObject("TrackBar");
}

void TSeSkinTrackBar::SetMin(int v)
{
    SetRangeBound(min_, max_, v, true);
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
    const int travel = std::max(0, Width() - kThumbWidth);
    const int range = max_ - min_;
    // Doubling and adding 1 before halving rounds to the nearest pixel: travel 90, range 100 and
    // position 33 give (5940 / 100 + 1) / 2 = (59 + 1) / 2 = 30, where the exact value is 29.7.
    // The long long product keeps large ranges from overflowing.
    const int left = range > 0 ? int((long long)(position_ - min_) * travel * 2 / range + 1) / 2 : 0;
    // The thumb leaves 2 pixels above and below, or half the height on a bar under 4 pixels high.
    const int top = std::min(2, Height() / 2);
    return Bounds(left, top, kThumbWidth, std::max(0, Height() - 2 * top));
}

int TSeSkinTrackBar::PositionAt(int x) const
{
    const int travel = Width() - kThumbWidth;
    const int range = max_ - min_;
    // A bar no wider than its thumb, or an empty range, maps every x to min.
    if (travel <= 0 || range <= 0)
        return min_;
    // x is taken as the thumb's centre, so the left end of travel is half a thumb in; offsets
    // outside the travel are clamped.
    const int offset = std::clamp(x - kThumbWidth / 2, 0, travel);
    // Uses the same rounding as ThumbRect: travel 90, range 100 and offset 30 give (6000 / 90 + 1)
    // / 2 = (66 + 1) / 2 = 33.
    return min_ + int(((long long)offset * range * 2 / travel + 1) / 2);
}

void TSeSkinTrackBar::UserSet(int v)
{
    // Every user change reaches SetPosition, and so OnChange, through Dispatch.
    tirl::vcl::Dispatch([this, v] { SetPosition(v); });
}

void TSeSkinTrackBar::UserKey(TTrackKey key)
{
    switch (key) {
    case tkLeft:
    case tkUp:
        // Arrows step by 1 and page keys by 2; Left and Up lower the position, Right and Down
        // raise it, and SetPosition clamps results outside the range.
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
        // Keeps the grab point's offset from the thumb's centre so the thumb does not jump under
        // the mouse when the drag starts.
        dragOffset_ = x - (t.Left + kThumbWidth / 2);
        return;
    }
    // A click beside the thumb pages by 2 toward the click.
    UserSet(x < t.Left ? position_ - 2 : position_ + 2);
}

void TSeSkinTrackBar::UserMouseMove(int x)
{
    if (dragging_)
        UserSet(PositionAt(x - dragOffset_));
}

void TSeSkinTrackBar::UserMouseUp(int x)
{
    // The release point is applied as a last move before the drag ends.
    if (dragging_)
        UserMouseMove(x);
    dragging_ = false;
}
