#include "skin/skingroupbox.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

void Repolish(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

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
            opt.rect.setTop(caption.height() / 2);
            p.setClipRegion(QRegion(rect()).subtracted(caption));
        }
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
        if (caption.isEmpty())
            return;
        p.setClipping(false);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
    }

private:
    TSeSkinGroupBox* owner_;
};

} // namespace

TSeSkinGroupBox::TSeSkinGroupBox(TComponent* AOwner) : TWinControl(AOwner, new GroupBoxWidget(this))
{
    Widget()->setProperty("hasCaption", false);
    SetSkinObject("GroupBox");
}

void TSeSkinGroupBox::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    auto* box = static_cast<QGroupBox*>(Widget());
    box->setTitle(QString::fromStdString(c));
    box->setProperty("hasCaption", !c.empty());
    Repolish(box);
}
