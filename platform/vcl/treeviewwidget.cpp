/*
 * Holds the Qt side of TTreeView. TreeViewRow supplies text and picture from its node on demand,
 * so the node is the only store. TreeViewWidget is a one-column, headerless, single-selection,
 * non-editable QTreeWidget. It decides which presses may move the selection, then reports every
 * left, right or middle press to the owning view as a class-library mouse-down event, with a shift
 * state built from Qt modifiers and buttons.
 */
#include "vcl/treeviewwidget.h"

#include "vcl/viewitems.h"

#include <QMouseEvent>

namespace {

TShiftState ShiftOf(const QMouseEvent* e)
{
    struct Key
    {
        Qt::KeyboardModifier qt;
        TShiftState state;
    };
    struct Button
    {
        Qt::MouseButton qt;
        TShiftState state;
    };
    static constexpr Key kKeys[] = {
        {Qt::ShiftModifier, ssShift}, {Qt::AltModifier, ssAlt}, {Qt::ControlModifier, ssCtrl}};
    static constexpr Button kButtons[] = {
        {Qt::LeftButton, ssLeft}, {Qt::RightButton, ssRight}, {Qt::MiddleButton, ssMiddle}};
    TShiftState s = 0;
    for (const Key& k : kKeys)
        if (e->modifiers() & k.qt)
            s |= k.state;
    // button() is the button that caused the event, and buttons() are those held down; joining
    // them puts the pressed button in the state. A right press with Ctrl gives ssCtrl|ssRight.
    const Qt::MouseButtons pressed = e->buttons() | e->button();
    for (const Button& b : kButtons)
        if (pressed & b.qt)
            s |= b.state;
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
        // The picture follows the row's state: SelectedIndex while selected, ImageIndex otherwise.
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
    // Forces a layout, so indexAt also sees rows added since the last layout pass.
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
        // The press is kept from Qt, so focus still moves but the selection stays. Accepting the
        // event stops it from reaching the parent.
        setFocus(Qt::MouseFocusReason);
        e->accept();
    }
    // Reported after Qt has handled the press in both branches, so a handler sees the selection
    // already moved.
    MouseDown(e, 0);
}

void TreeViewWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Only left double-clicks reach Qt; other buttons are still reported, with ssDouble added.
    if (e->button() == Qt::LeftButton)
        QTreeWidget::mouseDoubleClickEvent(e);
    MouseDown(e, ssDouble);
}

void TreeViewWidget::MouseDown(QMouseEvent* e, TShiftState extra)
{
    // Without an owner, no event is reported.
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
        // Other buttons are not reported at all.
        return;
    }
    QPoint p = e->position().toPoint();
    owner_->DoMouseDown(b, ShiftOf(e) | extra, p.x(), p.y());
}

} // namespace tirl::vcl
