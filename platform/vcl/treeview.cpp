/*
 * Keeps a tree view's nodes and mirrors them into Qt rows. Each TTreeNode owns its children
 * through unique_ptr and points at a TreeViewRow that the Qt tree owns. TTreeNodes holds the
 * top-level nodes, a total count, and a cached depth-first list that gives absolute indices. An
 * append at the very end extends that cache; any other change drops it, and the next indexed
 * lookup rebuilds it. Selection lives only in the Qt widget, so node selection calls go through
 * the view.
 */
#include "vcl/treeview.h"

#include "vcl/treeviewwidget.h"
#include "vcl/viewitems.h"

#include <algorithm>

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

// The row reads text and pictures from the node when it draws, so a refresh is all a change needs.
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
    // A linear search among the siblings. It returns -1 only if the node is missing from its
    // sibling list.
    const auto& siblings = parent_ ? parent_->children_ : owner_->top_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

int TTreeNode::AbsoluteIndex() const
{
    // While the cache is invalid, every absIndex_ may be stale, so the cache is rebuilt before
    // reading it.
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
    // Every ancestor must be the last among its siblings. With top nodes A and B, a child of B
    // stays at the end, but a child of A would fall before B, so the cache is dropped. A new
    // top-level node needs no walk.
    for (TTreeNode* p = parent; atEnd && p; p = p->parent_) {
        const auto& siblings = p->parent_ ? p->parent_->children_ : top_;
        atEnd = siblings.back().get() == p;
    }
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this, parent, text));
    TTreeNode* n = node.get();
    // The row is made with the node and handed to the Qt tree, which deletes it.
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
        // With the order [A, B] valid, a new child of B gets absolute index 2.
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
        // Counts the node and all its descendants, so total_ drops by the size of the whole
        // subtree.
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
    // Any removal drops the cache, even a removal of the last node in order.
    orderValid_ = false;
    order_.clear();
}

void TTreeNodes::BuildOrder() const
{
    order_.clear();
    order_.reserve(total_);
    std::vector<TTreeNode*> stack;
    // Nodes are pushed in reverse so the first pops first. Each node comes before its children,
    // and children come left to right.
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
    // Bounds are checked against total_ first, so a bad index never triggers a rebuild.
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
    // Signals are blocked before the rows are cleared, so clearing them sends no selection changes
    // into the view being destroyed.
    tree_->Detach();
    tree_->blockSignals(true);
    tree_->selectionModel()->blockSignals(true);
    tree_->clear();
}

TTreeNode* TTreeView::Selected() const
{
    const QList<QTreeWidgetItem*> rows = tree_->selectedItems();
    // Single selection mode leaves at most one row selected.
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
    // Points outside the control give nullptr without asking the widget.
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
