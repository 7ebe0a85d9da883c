#pragma once

class QPainter;
class QWidget;

namespace tirl::skin {

// The style sheet's background and border for a custom-painted widget.
void PaintStyledBackground(QWidget* w, QPainter& p);

} // namespace tirl::skin
