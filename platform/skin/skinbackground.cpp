/*
 * Lets a widget that paints itself still show its style sheet background and border.
 */
#include "skin/skinbackground.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace tirl::skin {

void PaintStyledBackground(QWidget* w, QPainter& p)
{
    QStyleOption opt;
    opt.initFrom(w);
    w->style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, w);
}

} // namespace tirl::skin
