/*
 * Keeps the list's data in TListItem, TListColumn and TListSubItems objects owned by the view, and
 * mirrors it into a ListViewWidget. Each item gets one ListViewRow that reads from it, and every
 * setter ends by asking the row or the header to redraw. The selection is tracked in selected_ and
 * brought in line with what the widget shows by SyncSelection. Both SetSelected and the widget's
 * selection signal call SyncSelection. The destructor detaches the widget and the rows before the
 * items go.
 */
#include "vcl/listview.h"

#include "vcl/dispatch.h"
#include "vcl/listviewwidget.h"
#include "vcl/viewitems.h"

#include <QItemSelectionModel>

using tirl::vcl::ListViewRow;
using tirl::vcl::ListViewWidget;
using tirl::vcl::OutOfBounds;
using tirl::vcl::PictureSize;

void TListColumn::SetCaption(const String& c)
{
    caption_ = c;
    view_->ColumnsChanged();
}

void TListColumn::SetWidth(int w)
{
    // Negative widths are stored as 0, so -5 becomes 0.
    width_ = std::max(0, w);
    view_->ColumnsChanged();
}

TListColumn* TListColumns::Add()
{
    // The new column's index is Count() before the push, which is its position in columns_.
    columns_.push_back(std::unique_ptr<TListColumn>(new TListColumn(view_, Count())));
    // ColumnsChanged rebuilds every header label and width, not only this column's.
    view_->ColumnsChanged();
    return columns_.back().get();
}

TListColumn* TListColumns::Item(int i) const
{
    if (i < 0 || i >= Count())
        OutOfBounds(i);
    return columns_[i].get();
}

int TListSubItems::Add(const String& s)
{
    strings_.push_back(s);
    item_->Changed();
    return Count() - 1;
}

const String& TListSubItems::Strings(int i) const
{
    if (i < 0 || i >= Count())
        OutOfBounds(i);
    return strings_[i];
}

void TListSubItems::SetStrings(int i, const String& s)
{
    if (i < 0 || i >= Count())
        OutOfBounds(i);
    strings_[i] = s;
    item_->Changed();
}

TListItem::TListItem(TListView* view, int index) : view_(view), index_(index) {}

TListItem::~TListItem()
{
    if (row_)
        row_->Detach();
}

void TListItem::Changed()
{
    if (row_)
        row_->Refresh();
}

void TListItem::SetCaption(const String& c)
{
    caption_ = c;
    Changed();
}

void TListItem::SetImageIndex(int i)
{
    imageIndex_ = i;
    Changed();
}

void TListItem::SetChecked(bool c)
{
    checked_ = c;
    Changed();
}

bool TListItem::Selected() const
{
    return view_->selected_ == this;
}

void TListItem::SetSelected(bool s)
{
    // Clearing acts only when this item is the tracked selection or its row is highlighted; asking
    // a different, unselected item to deselect leaves the list alone.
    if (s)
        view_->SetSelected(this);
    else if (Selected() || (row_ && row_->isSelected()))
        view_->SetSelected(nullptr);
}

TListItem* TListItems::Add()
{
    auto item = std::unique_ptr<TListItem>(new TListItem(view_, Count()));
    // The row keeps a raw pointer back to the item; once added, the tree widget owns the row.
    item->row_ = new ListViewRow(item.get());
    view_->list_->addTopLevelItem(item->row_);
    items_.push_back(std::move(item));
    return items_.back().get();
}

TListItem* TListItems::Item(int i) const
{
    if (i < 0 || i >= Count())
        OutOfBounds(i);
    return items_[i].get();
}

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner, new ListViewWidget(this))
{
    list_ = static_cast<ListViewWidget*>(Widget());
}

TListView::~TListView()
{
    // The rows go before the items they read from, and no signal reaches a half-gone list.
    list_->Detach();
    list_->blockSignals(true);
    list_->selectionModel()->blockSignals(true);
    // clear() deletes the rows; nulling row_ first keeps each TListItem destructor, which runs
    // later as items_ is destroyed, from calling Detach on a freed row.
    for (auto& item : items_.items_)
        item->row_ = nullptr;
    list_->clear();
}

void TListView::ColumnsChanged()
{
    int n = columns_.Count();
    // A tree widget needs at least one column, so with no TListColumn the header keeps one section
    // with a blank label; n = 0 gives one empty column.
    list_->setColumnCount(std::max(1, n));
    QStringList labels;
    for (int i = 0; i < n; ++i)
        labels << QString::fromStdString(columns_.Item(i)->Caption());
    if (n == 0)
        labels << QString();
    list_->setHeaderLabels(labels);
    for (int i = 0; i < n; ++i)
        list_->setColumnWidth(i, columns_.Item(i)->Width());
}

void TListView::SetCheckboxes(bool v)
{
    checkboxes_ = v;
    for (auto& item : items_.items_)
        if (item->row_) {
            item->row_->UpdateFlags();
            item->row_->Refresh();
        }
}

void TListView::SetRowSelect(bool v)
{
    rowSelect_ = v;
    list_->setSelectionBehavior(v ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    list_->setAllColumnsShowFocus(v);
}

void TListView::SetMultiSelect(bool v)
{
    if (v)
        throw Exception("TListView: multiple selection is not supported");
}

void TListView::SetViewStyle(TViewStyle v)
{
    if (v != vsReport)
        throw Exception("TListView: only the report view is supported");
}

void TListView::SetSmallImages(TImageList* images)
{
    smallImages_ = images;
    list_->setIconSize(PictureSize(images));
    list_->viewport()->update();
}

TListItem* TListView::ShownSelection() const
{
    const QList<QTreeWidgetItem*> rows = list_->selectedItems();
    // The widget allows a single selection, so the first selected row is the only one.
    return rows.isEmpty() ? nullptr : static_cast<ListViewRow*>(rows.first())->Item();
}

void TListView::SetSelected(TListItem* item)
{
    if (item && item->view_ != this)
        throw Exception("TListView: the item belongs to another list");
    // selectingByCode_ stops the widget's selectionChanged handler from running SyncSelection
    // midway; the call below reports the change once, with handlers run directly.
    selectingByCode_ = true;
    if (item)
        list_->setCurrentItem(item->row_);
    else
        list_->clearSelection();
    selectingByCode_ = false;
    SyncSelection(true);
}

void TListView::SyncSelection(bool byCode)
{
    TListItem* now = ShownSelection();
    // Nothing is reported when the shown row already matches, for example when the selected item
    // is selected again.
    if (now == selected_)
        return;
    auto raise = [&](TListItem* item, bool state) {
        if (!OnSelectItem)
            return;
        if (byCode)
            OnSelectItem(this, item, state);
        else
            tirl::vcl::Dispatch([&] { OnSelectItem(this, item, state); });
    };
    TListItem* old = selected_;
    // selected_ is null while the old row's handler runs, so Selected() reads nullptr there. A
    // handler that selects another item sets selected_ again, and the check below sees that.
    selected_ = nullptr;
    if (old) {
        raise(old, false);
        // A handler that selected something itself has already reported it.
        if (selected_)
            return;
        // Read again, because the handler may have changed what the list shows.
        now = ShownSelection();
    }
    if (!now)
        return;
    selected_ = now;
    raise(now, true);
}

void TListView::UserClickRow(int row, bool onCheckBox)
{
    if (!list_->isVisible())
        throw Exception("the list is not shown");
    // ClickPoint raises when the row is out of range or off the screen. The press carries
    // LeftButton and the release carries no buttons, as a real click reports them.
    QPoint p = list_->ClickPoint(row, onCheckBox);
    list_->SendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    list_->SendMouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
}

void TListView::UserDblClickRow(int row)
{
    if (!list_->isVisible())
        throw Exception("the list is not shown");
    QPoint p = list_->ClickPoint(row, false);
    list_->SendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    list_->SendMouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    // A double click arrives as press, release, double click, release, so the first click's
    // handling runs before the double-click handling.
    list_->SendMouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    list_->SendMouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
}
