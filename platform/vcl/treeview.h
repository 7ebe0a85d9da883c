#pragma once
#include "vcl/controls.h"

#include <memory>
#include <vector>

class TImageList;
class TTreeView;
class TTreeNode;
class TTreeNodes;

namespace tirl::vcl {
// The Qt side of the view (treeviewwidget.h).
class TreeViewRow;
class TreeViewWidget;
} // namespace tirl::vcl

class TTreeNode
{
public:
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    String Text() const { return text_; }
    void SetText(const String& t);
    int ImageIndex() const { return imageIndex_; } // -1 or beyond the list: no picture
    void SetImageIndex(int i);
    int SelectedIndex() const { return selectedIndex_; } // picture while selected
    void SetSelectedIndex(int i);

    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int i) const; // child i; raises Exception when out of range
    int Index() const;            // position among its siblings
    // Position in depth-first order over the whole tree.
    int AbsoluteIndex() const;

    bool Selected() const;
    void SetSelected(bool s);
    // Deletes the node and its children; the pointer is invalid afterwards.
    void Delete();

    TTreeNodes* Owner() const { return owner_; }

private:
    friend class TTreeNodes;
    friend class TTreeView;
    friend class tirl::vcl::TreeViewRow;
    TTreeNode(TTreeNodes* owner, TTreeNode* parent, const String& text);
    void Changed();
    TTreeNodes* owner_;
    TTreeNode* parent_;
    String text_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int absIndex_ = -1;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    tirl::vcl::TreeViewRow* row_ = nullptr;
};

class TTreeNodes
{
public:
    ~TTreeNodes();
    // A new last node at `sibling`'s level: top level when sibling is nullptr.
    TTreeNode* Add(TTreeNode* sibling, const String& text);
    // A new last child of `parent`; a top-level node when parent is nullptr.
    TTreeNode* AddChild(TTreeNode* parent, const String& text);
    void Clear();
    // Deletes the node and its children; nullptr is ignored, a node of another tree
    // raises Exception.
    void Delete(TTreeNode* node);
    int Count() const { return total_; } // every node, at every level
    // Node i in depth-first order; raises Exception when out of range.
    TTreeNode* Item(int i) const;
    TTreeNode* operator[](int i) const { return Item(i); }
    TTreeNode* GetFirstNode() const { return top_.empty() ? nullptr : top_.front().get(); }

    TTreeView* Owner() const { return view_; }

private:
    friend class TTreeView;
    friend class TTreeNode;
    explicit TTreeNodes(TTreeView* view) : view_(view) {}
    TTreeNode* Append(TTreeNode* parent, const String& text);
    void Remove(TTreeNode* node);
    void BuildOrder() const;
    TTreeView* view_;
    std::vector<std::unique_ptr<TTreeNode>> top_;
    int total_ = 0;
    // Depth-first order, rebuilt on demand after a change that is not an append at the end.
    mutable std::vector<TTreeNode*> order_;
    mutable bool orderValid_ = true;
};

// A tree of nodes in the order added, with at most one selected node. OnMouseDown gets
// the press in client coordinates after the tree has handled it (so a right press has
// already selected with RightClickSelect on). After the selected node is deleted the tree
// selects a neighbour by itself.
class TTreeView : public TWinControl
{
public:
    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;

    TTreeNodes& Items() { return nodes_; }

    // The selected node, or nullptr. Setting nullptr clears the selection.
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    // The node whose row lies under the client point, or nullptr.
    TTreeNode* GetNodeAt(int x, int y) const;

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int Indent() const { return indent_; }
    void SetIndent(int v); // below 0 counts as 0
    // Node texts are never edited in place; the flag is kept for the form data.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool v) { rightClickSelect_ = v; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    friend class tirl::vcl::TreeViewRow;
    friend class tirl::vcl::TreeViewWidget;
    tirl::vcl::TreeViewWidget* tree_;
    TTreeNodes nodes_{this};
    TImageList* images_ = nullptr;
    int indent_ = 19;
    bool readOnly_ = false;
    bool rightClickSelect_ = false;
    bool rowSelect_ = false;
};
