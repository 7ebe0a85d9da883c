/*
 * Declares the Qt tree widget behind a TTreeView and the rows it shows. Each row points at a
 * TTreeNode and answers data() for it, and Refresh() makes the view redraw that row. The widget
 * keeps its owner until Detach() sets it to null.
 */
#pragma once
// The tree view's Qt side (layer-internal): its rows and the tree widget that shows them.
#include "vcl/treeview.h"

#include <QTreeWidget>

class QMouseEvent;

namespace tirl::vcl {

class TreeViewRow : public QTreeWidgetItem
{
public:
    explicit TreeViewRow(TTreeNode* node) : node_(node)
    {
        // Rows can be selected and are enabled, but no other flag is set, so they cannot be edited
        // or checked.
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    TTreeNode* Node() const { return node_; }
    void Refresh() { emitDataChanged(); }

    QVariant data(int column, int role) const override;

private:
    TTreeNode* node_;
};

class TreeViewWidget : public QTreeWidget
{
public:
    explicit TreeViewWidget(TTreeView* owner);

    void Detach() { owner_ = nullptr; }
    TreeViewRow* RowAt(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void MouseDown(QMouseEvent* e, TShiftState extra);

    TTreeView* owner_;
};

} // namespace tirl::vcl
