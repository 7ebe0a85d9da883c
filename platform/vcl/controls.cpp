/*
 * Keeps each control's bounds, alignment, visibility and tab order in fields and mirrors them onto
 * a Qt widget that the control deletes with itself. A TWinControl holds its children in controls_.
 * SetParent, the destructors and the setters keep that list, the widgets' Qt parents and the
 * layout in step. Realign recomputes aligned children from the client rectangle and recurses into
 * children that are containers too, while ApplyTabOrder rebuilds the Qt focus chain from the
 * children's TabOrder.
 */
#include "vcl/controls.h"
#include "vcl/qtconvert.h"

#include <QApplication>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <algorithm>

// With no widget given, the control makes a plain QWidget; the "tirlControl" property stores a
// pointer back to this control on the widget.
TControl::TControl(TComponent* AOwner, QWidget* widget) : TComponent(AOwner), widget_(widget)
{
    if (!widget_)
        widget_ = new QWidget;
    widget_->setProperty("tirlControl", QVariant::fromValue<void*>(this));
}

TControl::~TControl()
{
    // Leaving the parent: the control drops out of the parent's list and parent_ is cleared first,
    // so the parent's Realign no longer sees it; only an aligned, visible control held room that
    // the others must take back.
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        TWinControl* p = parent_;
        parent_ = nullptr;
        if (align_ != alNone && visible_)
            p->Realign();
    }
    delete widget_;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_->Realign();
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // Qt hides a widget whose parent changes, so visibility is set again from visible_ right
        // after; then geometry, tab chain and layout follow the new parent.
        widget_->setParent(parent_->ClientWidget());
        widget_->setVisible(visible_);
        ApplyGeometry();
        parent_->ApplyTabOrder();
        parent_->Realign();
    } else {
        widget_->setParent(nullptr);
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes clamp to zero: SetBounds(5, 5, -3, 10) gives a 0 by 10 rect at (5, 5). An
    // unchanged rect returns before the widget or any layout is touched.
    TRect r = Bounds(left, top, std::max(0, width), std::max(0, height));
    if (r == bounds_)
        return;
    bounds_ = r;
    ApplyGeometry();
    RealignParent();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        w->Realign();
}

void TControl::ApplyGeometry()
{
    // A parentless widget that is a top-level window keeps its own geometry; every other widget
    // takes bounds_.
    if (parent_ || !widget_->isWindow())
        widget_->setGeometry(bounds_.Left, bounds_.Top, bounds_.Width(), bounds_.Height());
}

void TControl::RealignParent()
{
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

void TControl::SetAlign(TAlign a)
{
    if (a == align_)
        return;
    align_ = a;
    if (parent_)
        parent_->Realign();
}

void TControl::SetVisible(bool v)
{
    if (v == visible_)
        return;
    visible_ = v;
    if (parent_)
        widget_->setVisible(v);
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

void TControl::SetEnabled(bool v)
{
    enabled_ = v;
    widget_->setEnabled(v);
}

void TControl::SetTabOrder(int v)
{
    tabOrder_ = v;
    if (parent_)
        parent_->ApplyTabOrder();
}

void TControl::SetCaption(const String& c)
{
    caption_ = c;
}

void TControl::SetFont(const TFont& f)
{
    font_ = f;
    widget_->setFont(tirl::vcl::ToQFont(f));
}

void TControl::SetColor(TColor c)
{
    color_ = c;
    widget_->setProperty("tirlColor", static_cast<uint>(c));
    widget_->update();
}

void TControl::SetCursor(TCursor c)
{
    // Both split cursors map to Qt's horizontal split; crDefault and any other value unset the
    // cursor, so the widget shows its parent's.
    switch (c) {
    case crHandPoint:
        widget_->setCursor(Qt::PointingHandCursor);
        break;
    case crHSplit:
    case crSizeWE:
        widget_->setCursor(Qt::SplitHCursor);
        break;
    default:
        widget_->unsetCursor();
        break;
    }
}

void TControl::SetTransparent(bool t)
{
    widget_->setAttribute(Qt::WA_TranslucentBackground, t);
}

void TControl::SetSkinObject(const String& name)
{
    skinObject_ = name;
    widget_->setProperty("skinObject", QString::fromStdString(name));
    // Unpolishing and then polishing makes the style apply again, so style rules that select on
    // the skinObject property see the new name.
    widget_->style()->unpolish(widget_);
    widget_->style()->polish(widget_);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    QPoint g = widget_->mapToGlobal(QPoint(p.X, p.Y));
    return {g.x(), g.y()};
}

void TControl::DoMouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    if (OnMouseDown)
        tirl::vcl::Dispatch([&] { OnMouseDown(this, b, s, x, y); });
}

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget) {}

TWinControl::~TWinControl()
{
    // Children keep their own widgets; detach them so that ours goes alone.
    for (TControl* c : controls_) {
        // This runs before ~TControl deletes this widget. Unparenting each child widget keeps Qt
        // from deleting it along with ours, and clearing parent_ stops the child from touching
        // this list later.
        c->parent_ = nullptr;
        c->widget_->setParent(nullptr);
    }
    controls_.clear();
}

int TWinControl::ClientWidth() const
{
    return ClientWidthFor(Width());
}
int TWinControl::ClientHeight() const
{
    return ClientHeightFor(Height());
}

TRect TWinControl::AdjustedClientRect() const
{
    return {0, 0, ClientWidth(), ClientHeight()};
}

void TWinControl::Realign()
{
    if (aligning_)
        return;
    aligning_ = true;
    TRect r = AdjustedClientRect();
    auto take = [&](TAlign a) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->align_ == a && c->visible_)
                list.push_back(c);
        // Placing order: top controls from the topmost down, bottom ones from the lowest edge up,
        // left ones from the leftmost, right ones from the rightmost. stable_sort keeps list order
        // on ties.
        std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
            switch (a) {
            case alTop:
                return x->Top() < y->Top();
            case alBottom:
                return x->Top() + x->Height() > y->Top() + y->Height();
            case alLeft:
                return x->Left() < y->Left();
            case alRight:
                return x->Left() + x->Width() > y->Left() + y->Width();
            default:
                return false;
            }
        });
        return list;
    };
    // Sets bounds_ directly rather than through SetBounds, so the parent is not realigned again;
    // sizes clamp to zero once the remaining room has run out.
    auto place = [](TControl* c, int l, int t, int w, int h) {
        TRect nb = Bounds(l, t, std::max(0, w), std::max(0, h));
        if (nb == c->bounds_)
            return;
        c->bounds_ = nb;
        c->ApplyGeometry();
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            wc->Realign();
    };
    // Each side takes its strip from what is left of r. Example: a 200 by 100 client with an alTop
    // of height 20 and an alLeft of width 50 leaves alClient at (50, 20), 150 by 80; several
    // alClient controls all get that same rect.
    for (TControl* c : take(alTop)) {
        place(c, r.Left, r.Top, r.Width(), c->Height());
        r.Top += c->Height();
    }
    for (TControl* c : take(alBottom)) {
        place(c, r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
        r.Bottom -= c->Height();
    }
    for (TControl* c : take(alLeft)) {
        place(c, r.Left, r.Top, c->Width(), r.Height());
        r.Left += c->Width();
    }
    for (TControl* c : take(alRight)) {
        place(c, r.Right - c->Width(), r.Top, c->Width(), r.Height());
        r.Right -= c->Width();
    }
    for (TControl* c : take(alClient))
        place(c, r.Left, r.Top, r.Width(), r.Height());
    aligning_ = false;
}

void TWinControl::ApplyTabOrder()
{
    std::vector<TControl*> list(controls_.begin(), controls_.end());
    std::stable_sort(list.begin(), list.end(), [](TControl* a, TControl* b) {
        // Controls with a negative TabOrder, including the default -1, sort after all numbered
        // ones and keep their list order among themselves.
        int ta = a->TabOrder() < 0 ? 1 << 20 : a->TabOrder();
        int tb = b->TabOrder() < 0 ? 1 << 20 : b->TabOrder();
        return ta < tb;
    });
    QWidget* prev = nullptr;
    for (TControl* c : list) {
        QWidget* w = c->Widget();
        if (prev)
            QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

void TWinControl::SetFocus()
{
    QWidget* w = Widget();
    if (w->focusProxy())
        w = w->focusProxy();
    w->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == Widget() || Widget()->isAncestorOf(f));
}

namespace tirl::vcl {
void UserClick(TControl* control)
{
    Dispatch([control] { control->Click(); });
}
} // namespace tirl::vcl
