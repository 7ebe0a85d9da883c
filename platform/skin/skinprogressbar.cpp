/*
 * Draws a progress bar whose fill is the position's share of the Min..Max range. The range setters
 * keep Min no greater than Max through SetRangeBound, pull the position inside the range and
 * schedule a repaint. SetPosition instead repaints at once through Display and then runs waiting
 * events.
 */
#include "skin/skinprogressbar.h"

#include "skin/skinbackground.h"
#include "skin/skinrange.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>

using tirl::skin::PaintStyledBackground;
using tirl::skin::SetRangeBound;

namespace {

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
        // An empty range draws only the background.
        if (range <= 0)
            return;
        QRect inner = rect().adjusted(2, 2, -2, -2);
        const double part = double(owner_->Position() - owner_->Min()) / range;
        // The fill width rounds to the nearest pixel: a 104-pixel bar has a 100-pixel inner rect,
        // so position 37 of 0..100 fills 37 pixels.
        QRect fill(inner.left(), inner.top(), int(inner.width() * part + 0.5), inner.height());
        p.fillRect(fill, palette().color(QPalette::Highlight));
    }

private:
    TSeSkinProgressBar* owner_;
};

} // namespace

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
    const int shown = std::clamp(v, min_, max_);
    // An unchanged shown value returns without repainting or running events, as when 150 is set
    // while the position is already at max 100.
    if (shown == position_)
        return;
    Display(shown);
}

void TSeSkinProgressBar::Display(int v)
{
    position_ = v;
    Widget()->repaint();
    // Callers rely on waiting messages running here (the loading dialog's ticks).
    QCoreApplication::processEvents();
}
