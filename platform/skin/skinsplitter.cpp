/*
 * Lets the user drag a splitter bar to resize the left-aligned sibling just to its left.
 * SplitterWidget paints the plain colour and the skin. It turns left-button press, move and
 * release, in screen x positions, into BeginDrag, DragTo and EndDrag through tirl::vcl::Dispatch.
 * BeginDrag picks the target and records the start, and DragTo works out the width from that start
 * each time rather than adding up steps. EndDrag forgets the target.
 */
#include "skin/skinsplitter.h"
#include "skin/skinbackground.h"

#include "vcl/qtconvert.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace tirl::skin {

class SplitterWidget : public QWidget
{
public:
    explicit SplitterWidget(TSeSkinSplitter* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_StyledBackground, true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is read from the widget property "tirlColor"; without it only the skin is
        // drawn.
        QVariant c = property("tirlColor");
        if (c.isValid()) {
            TColor tc = c.toUInt();
            p.fillRect(rect(), tirl::vcl::ToQColor(tc));
        }
        // The skin's sheet, when it styles the splitter, draws over the plain face.
        tirl::skin::PaintStyledBackground(this, p);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        int x = GlobalX(e);
        tirl::vcl::Dispatch([this, x] { owner_->BeginDrag(x); });
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moves without the left button down, such as hovering, are ignored.
        if (!(e->buttons() & Qt::LeftButton))
            return;
        int x = GlobalX(e);
        tirl::vcl::Dispatch([this, x] { owner_->DragTo(x); });
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        int x = GlobalX(e);
        // The release position is applied before the drag ends, so the last movement is kept.
        tirl::vcl::Dispatch([this, x] {
            owner_->DragTo(x);
            owner_->EndDrag();
        });
    }

private:
    // The splitter moves under the mouse while dragging, so only screen positions compare.
    static int GlobalX(QMouseEvent* e) { return qRound(e->globalPosition().x()); }
    TSeSkinSplitter* owner_;
};

} // namespace tirl::skin

TSeSkinSplitter::TSeSkinSplitter(TComponent* AOwner) : TControl(AOwner, new tirl::skin::SplitterWidget(this))
{
    // Starts as a 3-by-100 bar at the origin, aligned left, with the horizontal split cursor.
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetCursor(crHSplit);
    SetColor(clBtnFace);
    SetSkinObject("Splitter");
}

TControl* TSeSkinSplitter::ResizeTarget() const
{
    TWinControl* p = Parent();
    if (!p)
        return nullptr;
    TControl* best = nullptr;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        // A candidate must be visible, aligned left and end exactly where the splitter starts; of
        // several candidates, the one furthest right wins.
        if (c == this || !c->Visible() || c->Align() != alLeft || c->Left() + c->Width() != Left())
            continue;
        if (!best || c->Left() > best->Left())
            best = c;
    }
    return best;
}

void TSeSkinSplitter::BeginDrag(int globalX)
{
    target_ = ResizeTarget();
    startX_ = globalX;
    // With no target the drag is inert, because DragTo returns at once.
    startWidth_ = target_ ? target_->Width() : 0;
}

void TSeSkinSplitter::DragTo(int globalX)
{
    if (!target_)
        return;
    // The target may have gone or been hidden since the press.
    TWinControl* p = Parent();
    bool stillThere = false;
    if (p)
        for (int i = 0; i < p->ControlCount(); ++i)
            stillThere = stillThere || p->Controls(i) == target_;
    // A missing parent also counts as gone, so p is non-null past this point.
    if (!stillThere || !target_->Visible()) {
        target_ = nullptr;
        return;
    }
    // A start width of 100 and a drag from x 500 to 450 give 50, while a drag to 300 would give
    // -100 and is held at 30. A target that started at 20 may keep 20 but not go below it.
    int minWidth = std::min(kMinSize, startWidth_);
    // The upper limit keeps the splitter inside the parent's client area: with client right 400,
    // target left 0 and splitter width 3, the target grows to at most 397.
    int maxWidth = std::max(minWidth, p->AdjustedClientRect().Right - target_->Left() - Width());
    int w = std::clamp(startWidth_ + (globalX - startX_), minWidth, maxWidth);
    // SetWidth runs only when the width really changes.
    if (w != target_->Width())
        target_->SetWidth(w);
}

void TSeSkinSplitter::EndDrag()
{
    target_ = nullptr;
}
