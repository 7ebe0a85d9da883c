#pragma once
// The list view's Qt side (layer-internal): its rows and the tree widget that shows them.
#include "vcl/listview.h"

#include <QEvent>
#include <QTreeWidget>

class QContextMenuEvent;
class QMouseEvent;

namespace tirl::vcl {

class ListViewRow;

class ListViewWidget : public QTreeWidget
{
public:
    explicit ListViewWidget(TListView* owner);

    void Detach() { owner_ = nullptr; }
    ListViewRow* Row(int row) const;

    // Where the user would click: the check box, the caption, or the empty space below.
    QPoint ClickPoint(int row, bool onCheckBox);
    void SendMouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TListView* owner_;
};

// A row reads its texts, picture and check box from its TListItem, so a change shows at
// once and nothing is stored twice.
class ListViewRow : public QTreeWidgetItem
{
public:
    explicit ListViewRow(TListItem* item) : item_(item) { UpdateFlags(); }

    TListItem* Item() const { return item_; }
    void Detach() { item_ = nullptr; }
    void Refresh() { emitDataChanged(); }
    void UpdateFlags();

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    TListItem* item_;
};

} // namespace tirl::vcl
