/*
 * Draws the skinned panel and keeps its title strip and client area in step with the bevel, border
 * and ShowCaption settings. PanelWidget holds a QLabel as the strip and paints the styled
 * background and the bevel rings. Every setter goes through Changed, which lays out the strip
 * again, repaints and realigns the children against AdjustedClientRect.
 */
#include "skin/skinpanel.h"

#include "skin/skinbackground.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <algorithm>

using tirl::skin::PaintStyledBackground;

namespace {

class PanelWidget : public QWidget
{
public:
    explicit PanelWidget(TSeSkinPanel* owner) : owner_(owner)
    {
        setAttribute(Qt::WA_StyledBackground, true);
        title = new QLabel(this);
        title->setObjectName("skinPanelTitle");
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title->setAttribute(Qt::WA_StyledBackground, true);
    }

    void LayoutTitle()
    {
        // The strip sits inside the bevel and border: bevel 1 and border 2 on a 200-wide panel put
        // it at (3, 3), 194 wide.
        const int inset = owner_->BevelWidth() + owner_->BorderWidth();
        title->setGeometry(inset, inset, std::max(0, width() - 2 * inset), TSeSkinPanel::kTitleHeight);
        title->setVisible(owner_->ShowCaption());
        // Lowered so that child controls placed over the strip stay above it.
        title->lower();
    }

    QLabel* title;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        LayoutTitle();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintStyledBackground(this, p);
        QRect r = rect();
        // Draws one ring per bevel pixel, light on top and left and dark on bottom and right, each
        // ring one pixel further in. The loop stops early when the rect is too small to draw.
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

} // namespace

TSeSkinPanel::TSeSkinPanel(TComponent* AOwner) : TWinControl(AOwner, new PanelWidget(this))
{
    SetSkinObject("Panel");
    // Lays out the strip once for the default settings.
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
    static_cast<PanelWidget*>(Widget())->LayoutTitle();
    Widget()->update();
    // Realign lets aligned children follow the new client rect.
    Realign();
}

TRect TSeSkinPanel::AdjustedClientRect() const
{
    const int inset = bevelWidth_ + borderWidth_;
    TRect r = TWinControl::AdjustedClientRect();
    r.Left += inset;
    // With bevel 1, border 2, the strip shown and a base rect of (0, 0, 200, 100), the result is
    // (3, 23, 197, 97).
    r.Top += inset + (showCaption_ ? kTitleHeight : 0);
    // Right and Bottom never pass Left and Top, so a panel smaller than its insets yields an empty
    // rect, not a negative one.
    r.Right = std::max(r.Left, r.Right - inset);
    r.Bottom = std::max(r.Top, r.Bottom - inset);
    return r;
}
