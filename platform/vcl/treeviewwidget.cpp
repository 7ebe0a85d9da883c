#include "vcl/treeviewwidget.h"

#include "vcl/viewitems.h"

#include <QMouseEvent>

namespace {

TShiftState ShiftOf(const QMouseEvent* e)
{
    TShiftState s = 0;
    Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    Qt::MouseButtons b = e->buttons() | e->button();
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

} // namespace

namespace tirl::vcl {

QVariant TreeViewRow::data(int column, int role) const
{
    if (column != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(node_->text_);
    case Qt::DecorationRole:
        return Picture(node_->owner_->Owner()->Images(),
                       isSelected() ? node_->selectedIndex_ : node_->imageIndex_);
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

TreeViewWidget::TreeViewWidget(TTreeView* owner) : owner_(owner)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TreeViewRow* TreeViewWidget::RowAt(int x, int y)
{
    doItemsLayout();
    QModelIndex index = indexAt(QPoint(x, y));
    if (!index.isValid())
        index = indexAt(QPoint(0, y)); // the whole row counts, also right of the column
    return static_cast<TreeViewRow*>(itemFromIndex(index));
}

void TreeViewWidget::mousePressEvent(QMouseEvent* e)
{
    // Only a left press, or a right press with RightClickSelect, on a row moves the
    // selection; a press on empty space keeps it.
    bool selects = e->button() == Qt::LeftButton ||
                   (e->button() == Qt::RightButton && owner_ && owner_->RightClickSelect());
    if (selects && indexAt(e->position().toPoint()).isValid()) {
        QTreeWidget::mousePressEvent(e);
    } else {
        setFocus(Qt::MouseFocusReason);
        e->accept();
    }
    MouseDown(e, 0);
}

void TreeViewWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        QTreeWidget::mouseDoubleClickEvent(e);
    MouseDown(e, ssDouble);
}

void TreeViewWidget::MouseDown(QMouseEvent* e, TShiftState extra)
{
    if (!owner_)
        return;
    TMouseButton b;
    switch (e->button()) {
    case Qt::LeftButton:
        b = TMouseButton::mbLeft;
        break;
    case Qt::RightButton:
        b = TMouseButton::mbRight;
        break;
    case Qt::MiddleButton:
        b = TMouseButton::mbMiddle;
        break;
    default:
        return;
    }
    QPoint p = e->position().toPoint();
    owner_->DoMouseDown(b, ShiftOf(e) | extra, p.x(), p.y());
}

} // namespace tirl::vcl
