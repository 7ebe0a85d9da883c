#include "vcl/treeview.h"

#include "vcl/viewitems.h"

#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>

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

class TreeViewRow : public QTreeWidgetItem
{
public:
    explicit TreeViewRow(TTreeNode* node) : node_(node)
    {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    TTreeNode* Node() const { return node_; }
    void Refresh() { emitDataChanged(); }

    QVariant data(int column, int role) const override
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

private:
    TTreeNode* node_;
};

class TreeViewWidget : public QTreeWidget
{
public:
    explicit TreeViewWidget(TTreeView* owner) : owner_(owner)
    {
        setColumnCount(1);
        setHeaderHidden(true);
        setUniformRowHeights(true);
        setSortingEnabled(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    void Detach() { owner_ = nullptr; }
    TreeViewRow* RowAt(int x, int y)
    {
        doItemsLayout();
        QModelIndex index = indexAt(QPoint(x, y));
        if (!index.isValid())
            index = indexAt(QPoint(0, y)); // the whole row counts, also right of the column
        return static_cast<TreeViewRow*>(itemFromIndex(index));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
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

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            QTreeWidget::mouseDoubleClickEvent(e);
        MouseDown(e, ssDouble);
    }

private:
    void MouseDown(QMouseEvent* e, TShiftState extra)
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

    TTreeView* owner_;
};

} // namespace tirl::vcl

using tirl::vcl::OutOfBounds;
using tirl::vcl::PictureSize;
using tirl::vcl::TreeViewRow;
using tirl::vcl::TreeViewWidget;

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent, const String& text)
    : owner_(owner), parent_(parent), text_(text)
{
}

// The row belongs to the Qt tree, which deletes it (with its children) before the node goes.
TTreeNode::~TTreeNode() = default;

void TTreeNode::Changed()
{
    if (row_)
        row_->Refresh();
}

void TTreeNode::SetText(const String& t)
{
    text_ = t;
    Changed();
}

void TTreeNode::SetImageIndex(int i)
{
    imageIndex_ = i;
    Changed();
}

void TTreeNode::SetSelectedIndex(int i)
{
    selectedIndex_ = i;
    Changed();
}

TTreeNode* TTreeNode::Item(int i) const
{
    if (i < 0 || i >= Count())
        OutOfBounds(i);
    return children_[i].get();
}

int TTreeNode::Index() const
{
    const auto& siblings = parent_ ? parent_->children_ : owner_->top_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

int TTreeNode::AbsoluteIndex() const
{
    if (!owner_->orderValid_)
        owner_->BuildOrder();
    return absIndex_;
}

bool TTreeNode::Selected() const
{
    return row_ && row_->isSelected();
}

void TTreeNode::SetSelected(bool s)
{
    if (s)
        owner_->view_->SetSelected(this);
    else if (Selected())
        owner_->view_->SetSelected(nullptr);
}

void TTreeNode::Delete()
{
    owner_->Delete(this);
}

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const String& text)
{
    if (sibling && sibling->owner_ != this)
        throw Exception("TTreeNodes: the node belongs to another tree");
    return Append(sibling ? sibling->parent_ : nullptr, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const String& text)
{
    if (parent && parent->owner_ != this)
        throw Exception("TTreeNodes: the node belongs to another tree");
    return Append(parent, text);
}

TTreeNode* TTreeNodes::Append(TTreeNode* parent, const String& text)
{
    // A new last child of a node on the tree's last path is also last in depth-first
    // order, so the order stays valid: loading a tree costs no rebuilds.
    bool atEnd = orderValid_;
    for (TTreeNode* p = parent; atEnd && p; p = p->parent_) {
        const auto& siblings = p->parent_ ? p->parent_->children_ : top_;
        atEnd = siblings.back().get() == p;
    }
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this, parent, text));
    TTreeNode* n = node.get();
    n->row_ = new TreeViewRow(n);
    if (parent) {
        parent->children_.push_back(std::move(node));
        parent->row_->addChild(n->row_);
    } else {
        top_.push_back(std::move(node));
        view_->tree_->addTopLevelItem(n->row_);
    }
    ++total_;
    if (atEnd) {
        n->absIndex_ = static_cast<int>(order_.size());
        order_.push_back(n);
    } else {
        orderValid_ = false;
        order_.clear();
    }
    return n;
}

void TTreeNodes::Clear()
{
    view_->tree_->clear();
    top_.clear();
    total_ = 0;
    order_.clear();
    orderValid_ = true;
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node)
        return;
    if (node->owner_ != this)
        throw Exception("TTreeNodes: the node belongs to another tree");
    Remove(node);
}

void TTreeNodes::Remove(TTreeNode* node)
{
    int removed = 0;
    std::vector<TTreeNode*> stack{node};
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        ++removed;
        for (auto& c : n->children_)
            stack.push_back(c.get());
    }
    // Qt drops the row and its children from the selection (choosing a neighbour) while
    // the nodes still exist; then the nodes go.
    delete node->row_;
    auto& siblings = node->parent_ ? node->parent_->children_ : top_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [node](auto& p) { return p.get() == node; });
    if (it != siblings.end())
        siblings.erase(it);
    total_ -= removed;
    orderValid_ = false;
    order_.clear();
}

void TTreeNodes::BuildOrder() const
{
    order_.clear();
    order_.reserve(total_);
    std::vector<TTreeNode*> stack;
    for (auto it = top_.rbegin(); it != top_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        n->absIndex_ = static_cast<int>(order_.size());
        order_.push_back(n);
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    orderValid_ = true;
}

TTreeNode* TTreeNodes::Item(int i) const
{
    if (i < 0 || i >= total_)
        OutOfBounds(i);
    if (!orderValid_)
        BuildOrder();
    return order_[i];
}

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner, new TreeViewWidget(this))
{
    tree_ = static_cast<TreeViewWidget*>(Widget());
    tree_->setIndentation(indent_);
}

TTreeView::~TTreeView()
{
    tree_->Detach();
    tree_->blockSignals(true);
    tree_->selectionModel()->blockSignals(true);
    tree_->clear();
}

TTreeNode* TTreeView::Selected() const
{
    const QList<QTreeWidgetItem*> rows = tree_->selectedItems();
    return rows.isEmpty() ? nullptr : static_cast<TreeViewRow*>(rows.first())->Node();
}

void TTreeView::SetSelected(TTreeNode* node)
{
    if (node && node->owner_ != &nodes_)
        throw Exception("TTreeView: the node belongs to another tree");
    if (node)
        tree_->setCurrentItem(node->row_);
    else
        tree_->selectionModel()->clear();
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return nullptr;
    TreeViewRow* row = tree_->RowAt(x, y);
    return row ? row->Node() : nullptr;
}

void TTreeView::SetImages(TImageList* images)
{
    images_ = images;
    tree_->setIconSize(PictureSize(images));
    tree_->viewport()->update();
}

void TTreeView::SetIndent(int v)
{
    indent_ = std::max(0, v);
    tree_->setIndentation(indent_);
}

void TTreeView::SetRowSelect(bool v)
{
    rowSelect_ = v;
    tree_->setAllColumnsShowFocus(v);
}
