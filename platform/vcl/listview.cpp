#include "vcl/listview.h"

#include "vcl/dispatch.h"
#include "vcl/menus.h"
#include "vcl/viewitems.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Gives the tests' clicks the same check box geometry that the delegate uses.
class ItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::initStyleOption;
    using QStyledItemDelegate::QStyledItemDelegate;
};

} // namespace

namespace tirl::vcl {

// A row reads its texts, picture and check box from its TListItem, so a change shows at
// once and nothing is stored twice.
class ListViewRow : public QTreeWidgetItem
{
public:
    explicit ListViewRow(TListItem* item) : item_(item) { UpdateFlags(); }

    TListItem* Item() const { return item_; }
    void Detach() { item_ = nullptr; }
    void Refresh() { emitDataChanged(); }
    void UpdateFlags()
    {
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        if (item_ && item_->view_->Checkboxes())
            f |= Qt::ItemIsUserCheckable;
        setFlags(f);
    }

    QVariant data(int column, int role) const override
    {
        if (!item_)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            if (column == 0)
                return QString::fromStdString(item_->caption_);
            if (column - 1 < item_->SubItems.Count())
                return QString::fromStdString(item_->SubItems.Strings(column - 1));
            return {};
        case Qt::DecorationRole:
            return column == 0 ? Picture(item_->view_->SmallImages(), item_->imageIndex_) : QVariant();
        case Qt::CheckStateRole:
            if (column == 0 && item_->view_->Checkboxes())
                return item_->checked_ ? Qt::Checked : Qt::Unchecked;
            return {};
        default:
            return QTreeWidgetItem::data(column, role);
        }
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (role == Qt::CheckStateRole && column == 0) {
            // The user's toggle: the box changes and no bound event is raised.
            if (item_)
                item_->checked_ = value.toInt() == Qt::Checked;
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    TListItem* item_;
};

class ListViewWidget : public QTreeWidget
{
public:
    explicit ListViewWidget(TListView* owner) : owner_(owner)
    {
        setItemDelegate(new ItemDelegate(this));
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setExpandsOnDoubleClick(false);
        setUniformRowHeights(true);
        setSortingEnabled(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        header()->setSectionsClickable(false);
        header()->setSectionsMovable(false);
        header()->setStretchLastSection(false);
        setColumnCount(1);
        setHeaderLabels({QString()});
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (owner_ && !owner_->selectingByCode_)
                owner_->SyncSelection(false);
        });
    }

    void Detach() { owner_ = nullptr; }
    ListViewRow* Row(int row) const { return static_cast<ListViewRow*>(topLevelItem(row)); }

    // Where the user would click: the check box, the caption, or the empty space below.
    QPoint ClickPoint(int row, bool onCheckBox)
    {
        doItemsLayout();
        if (row < 0) {
            int y = 2;
            if (int n = topLevelItemCount())
                y = visualRect(indexFromItem(Row(n - 1), 0)).bottom() + 3;
            QPoint p(3, y);
            if (!viewport()->rect().contains(p))
                throw Exception("the list has no empty space to click");
            return p;
        }
        if (row >= topLevelItemCount())
            OutOfBounds(row);
        QModelIndex index = indexFromItem(Row(row), 0);
        scrollTo(index);
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = visualRect(index);
        static_cast<ItemDelegate*>(itemDelegate())->initStyleOption(&opt, index);
        QPoint p;
        if (onCheckBox) {
            if (!owner_->Checkboxes())
                throw Exception("the list has no check boxes");
            p = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this).center();
        } else {
            QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
            p = text.width() > 4 ? QPoint(text.left() + 2, text.center().y()) : opt.rect.center();
        }
        if (!viewport()->rect().contains(p))
            throw Exception("row " + std::to_string(row) + " is not on the screen");
        return p;
    }

    void SendMouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(viewport(), &e);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        QTreeWidget::mousePressEvent(e);
        // A press beside the rows clears the selection, as the platform's list does.
        if (owner_ && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) &&
            !indexAt(e->position().toPoint()).isValid())
            clearSelection();
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The base class toggles a check box on release; the click comes after it.
        QTreeWidget::mouseReleaseEvent(e);
        if (owner_ && e->button() == Qt::LeftButton)
            UserClick(owner_);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTreeWidget::mouseDoubleClickEvent(e);
        if (owner_ && e->button() == Qt::LeftButton) {
            TListView* lv = owner_;
            Dispatch([lv] {
                if (lv->OnDblClick)
                    lv->OnDblClick(lv);
            });
        }
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (!owner_ || !owner_->PopupMenu) {
            e->ignore();
            return;
        }
        TPopupMenu* menu = owner_->PopupMenu;
        QPoint g = e->globalPos();
        Dispatch([menu, g] { ShowPopupMenuAt(menu, g.x(), g.y()); });
    }

private:
    TListView* owner_;
};

} // namespace tirl::vcl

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
    width_ = std::max(0, w);
    view_->ColumnsChanged();
}

TListColumn* TListColumns::Add()
{
    columns_.push_back(std::unique_ptr<TListColumn>(new TListColumn(view_, Count())));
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
    if (s)
        view_->SetSelected(this);
    else if (Selected() || (row_ && row_->isSelected()))
        view_->SetSelected(nullptr);
}

TListItem* TListItems::Add()
{
    auto item = std::unique_ptr<TListItem>(new TListItem(view_, Count()));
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
    for (auto& item : items_.items_)
        item->row_ = nullptr;
    list_->clear();
}

void TListView::ColumnsChanged()
{
    int n = columns_.Count();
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

void TListView::SetShowColumnHeaders(bool v)
{
    showColumnHeaders_ = v;
    list_->setHeaderHidden(!v);
}

TListItem* TListView::ShownSelection() const
{
    const QList<QTreeWidgetItem*> rows = list_->selectedItems();
    return rows.isEmpty() ? nullptr : static_cast<ListViewRow*>(rows.first())->Item();
}

void TListView::SetSelected(TListItem* item)
{
    if (item && item->view_ != this)
        throw Exception("TListView: the item belongs to another list");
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
    selected_ = nullptr;
    if (old) {
        raise(old, false);
        // A handler that selected something itself has already reported it.
        if (selected_)
            return;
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
    list_->SendMouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    list_->SendMouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
}
