/*
 * Builds the class library's list view and tree view on QTreeWidget. Rows subclass QTreeWidgetItem
 * and read their caption, sub-items, picture and check state straight from their TListItem or
 * TTreeNode, so a setter only calls Changed to repaint. The Qt widgets keep a back pointer to
 * their owning control, which Detach clears when the control is destroyed. They turn Qt mouse
 * events into the library's events, and most handlers run through Dispatch. TTreeNodes owns its
 * nodes through vectors of unique_ptr and keeps a lazily rebuilt depth-first order for
 * AbsoluteIndex and Item. The UserClickRow helpers send synthesised mouse events to points
 * computed from the same geometry that is painted.
 */
#include "vcl/comctrls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Turns an image list entry into a Qt icon. No list, no bitmap at the index, or an empty bitmap
// gives an empty variant, so the row shows no picture.
QVariant Picture(const TImageList* images, int index)
{
    if (!images)
        return {};
    const TBitmap* bmp = images->Get(index);
    if (!bmp || bmp->Empty())
        return {};
    return QIcon(QPixmap::fromImage(bmp->Image()));
}

QSize PictureSize(const TImageList* images)
{
    // The icon size follows the list and is at least 1 by 1, so a zero or negative size cannot
    // hide the icons; without a list it is 16 by 16.
    return images ? QSize(std::max(1, images->Width), std::max(1, images->Height)) : QSize(16, 16);
}

[[noreturn]] void OutOfBounds(int i)
{
    // Index 7 gives the message "List index out of bounds (7)".
    throw Exception("List index out of bounds (" + std::to_string(i) + ")");
}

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
    // button() is or'ed in so that the button behind the event counts even where buttons() no
    // longer holds it, as after a release.
    Qt::MouseButtons b = e->buttons() | e->button();
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// Gives the tests' clicks the same check box geometry that the delegate uses.
class ItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::initStyleOption;
    using QStyledItemDelegate::QStyledItemDelegate;
};

} // namespace

namespace tirl::vcl {

// ---------------------------------------------------------------------------------------
// List view rows and widget

// A row reads its texts, picture and check box from its TListItem, so a change shows at
// once and nothing is stored twice.
class ListViewRow : public QTreeWidgetItem
{
public:
    // Flags are set at once, so the check box follows the list's Checkboxes setting from the
    // start.
    explicit ListViewRow(TListItem* item) : item_(item) { UpdateFlags(); }

    TListItem* Item() const { return item_; }
    // Called when the item is destroyed; data then returns empty values instead of reading the
    // item.
    void Detach() { item_ = nullptr; }
    // emitDataChanged makes the view ask data again, which is how every change in the item reaches
    // the screen.
    void Refresh() { emitDataChanged(); }
    void UpdateFlags()
    {
        // ItemNeverHasChildren: list rows stay flat, and no expand indicator is drawn.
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
            // Column 1 shows sub-item 0, and so on. With 2 sub-items, column 3 asks for index 2,
            // which is not below 2, so the column shows empty instead of throwing.
            if (column - 1 < item_->SubItems.Count())
                return QString::fromStdString(item_->SubItems.Strings(column - 1));
            return {};
        case Qt::DecorationRole:
            // Only the first column carries the picture, taken from the list's small images.
            return column == 0 ? Picture(item_->view_->SmallImages(), item_->imageIndex_) : QVariant();
        case Qt::CheckStateRole:
            // A check state is reported only while Checkboxes is on, so turning it off hides every
            // box.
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
            // The repaint happens even when the row is detached, so the view stays consistent.
            emitDataChanged();
            return;
        }
        // Other roles go to Qt's own storage.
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
        // The delegate's initStyleOption is made public so that ClickPoint can use it.
        setItemDelegate(new ItemDelegate(this));
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setExpandsOnDoubleClick(false);
        setUniformRowHeights(true);
        setSortingEnabled(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Headers neither sort nor move, so the columns keep their TListColumns order.
        header()->setSectionsClickable(false);
        header()->setSectionsMovable(false);
        header()->setStretchLastSection(false);
        // The list starts with one unnamed column until TListColumns adds real ones.
        setColumnCount(1);
        setHeaderLabels({QString()});
        // User changes go through SyncSelection. A change made by SetSelected is skipped here,
        // because SetSelected calls SyncSelection itself with byCode true.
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
        // doItemsLayout makes visualRect valid before the next paint.
        doItemsLayout();
        if (row < 0) {
            // Empty space lies at x 3, 3 pixels below the last row's bottom, or at y 2 in an empty
            // list. A last row ending at y 40 gives the point (3, 43).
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
        // The row is scrolled into view so that the point can lie inside the viewport.
        scrollTo(index);
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = visualRect(index);
        // This is the option that the delegate paints with, so the check indicator rect matches
        // what is drawn.
        static_cast<ItemDelegate*>(itemDelegate())->initStyleOption(&opt, index);
        QPoint p;
        if (onCheckBox) {
            if (!owner_->Checkboxes())
                throw Exception("the list has no check boxes");
            p = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this).center();
        } else {
            QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
            // The point lies 2 pixels inside the caption's left edge. A text rect 4 pixels wide or
            // less falls back to the row's centre.
            p = text.width() > 4 ? QPoint(text.left() + 2, text.center().y()) : opt.rect.center();
        }
        if (!viewport()->rect().contains(p))
            throw Exception("row " + std::to_string(row) + " is not on the screen");
        return p;
    }

    void SendMouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
    {
        // The acting button is always the left one; `buttons` is the set held after the event,
        // NoButton for a release.
        QMouseEvent e(type, QPointF(p), viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        // sendEvent delivers the event synchronously, so the click has taken effect when
        // UserClickRow returns.
        QApplication::sendEvent(viewport(), &e);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Qt's handler runs first, so a press on a row selects it before the empty-space check.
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
            // OnDblClick runs through Dispatch; the lambda captures the list view, not the widget.
            Dispatch([lv] {
                if (lv->OnDblClick)
                    lv->OnDblClick(lv);
            });
        }
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // Without a popup menu the event is ignored, so Qt passes it on to the parent.
        if (!owner_ || !owner_->PopupMenu) {
            e->ignore();
            return;
        }
        TPopupMenu* menu = owner_->PopupMenu;
        QPoint g = e->globalPos();
        // The menu and the global point are copied into the lambda, so the menu shows where the
        // request came from.
        Dispatch([menu, g] { ShowPopupMenuAt(menu, g.x(), g.y()); });
    }

private:
    TListView* owner_;
};

// ---------------------------------------------------------------------------------------
// Tree view rows and widget

class TreeViewRow : public QTreeWidgetItem
{
public:
    explicit TreeViewRow(TTreeNode* node) : node_(node)
    {
        // Tree rows are neither checkable nor editable.
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    TTreeNode* Node() const { return node_; }
    void Refresh() { emitDataChanged(); }

    QVariant data(int column, int role) const override
    {
        // Only column 0 has content.
        if (column != 0)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(node_->text_);
        case Qt::DecorationRole:
            // The picture follows the selection: selectedIndex while the row is selected,
            // imageIndex otherwise, both taken from the view's images.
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
        // When no row lies at that height, itemFromIndex gives null, and so does the cast.
        return static_cast<TreeViewRow*>(itemFromIndex(index));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Only a left press, or a right press with RightClickSelect, on a row moves the
        // selection; a press on empty space keeps it.
        bool selects = e->button() == Qt::LeftButton ||
                       (e->button() == Qt::RightButton && owner_ && owner_->RightClickSelect());
        // Other presses skip Qt's handler, so the selection stays as it is, but they still take
        // the focus and are accepted.
        if (selects && indexAt(e->position().toPoint()).isValid()) {
            QTreeWidget::mousePressEvent(e);
        } else {
            setFocus(Qt::MouseFocusReason);
            e->accept();
        }
        // Every press, whether it selects or not, is reported as the view's mouse down.
        MouseDown(e, 0);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Only the left button reaches Qt's double-click handling; every double click is still
        // reported, with ssDouble added to the shift state.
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
            // Other buttons are not reported.
            return;
        }
        QPoint p = e->position().toPoint();
        owner_->DoMouseDown(b, ShiftOf(e) | extra, p.x(), p.y());
    }

    TTreeView* owner_;
};

} // namespace tirl::vcl

using tirl::vcl::ListViewRow;
using tirl::vcl::ListViewWidget;
using tirl::vcl::TreeViewRow;
using tirl::vcl::TreeViewWidget;

// ---------------------------------------------------------------------------------------
// TListColumn, TListColumns

void TListColumn::SetCaption(const String& c)
{
    // Every column change rebuilds the whole header from all columns through ColumnsChanged.
    caption_ = c;
    view_->ColumnsChanged();
}

void TListColumn::SetWidth(int w)
{
    // A negative width becomes 0.
    width_ = std::max(0, w);
    view_->ColumnsChanged();
}

TListColumn* TListColumns::Add()
{
    // The column's index is the count before adding, so it equals its position.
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

// ---------------------------------------------------------------------------------------
// TListSubItems, TListItem, TListItems

int TListSubItems::Add(const String& s)
{
    strings_.push_back(s);
    item_->Changed();
    // Returns the new string's index, so the first string gives 0.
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
    // The row can outlive the item inside Qt's tree; detaching it stops it from reading this item.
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
    // A deselect acts only when this item is the recorded selection or its row shows as selected,
    // so deselecting any other item leaves the selection alone.
    if (s)
        view_->SetSelected(this);
    else if (Selected() || (row_ && row_->isSelected()))
        view_->SetSelected(nullptr);
}

TListItem* TListItems::Add()
{
    // The index is the count before adding, which matches the item's position in items_.
    auto item = std::unique_ptr<TListItem>(new TListItem(view_, Count()));
    // Qt's tree owns the row once it is added; the item keeps only a raw pointer for Changed and
    // selection.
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

// ---------------------------------------------------------------------------------------
// TListView

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner, new ListViewWidget(this))
{
    list_ = static_cast<ListViewWidget*>(Widget());
}

TListView::~TListView()
{
    // The rows go before the items they read from, and no signal reaches a half-gone list.
    list_->Detach();
    // The selection model's signals are blocked as well, so clear raises no selectionChanged.
    list_->blockSignals(true);
    list_->selectionModel()->blockSignals(true);
    // Items forget their rows before clear deletes them, so the items' destructors later detach
    // nothing that is already gone.
    for (auto& item : items_.items_)
        item->row_ = nullptr;
    list_->clear();
}

void TListView::ColumnsChanged()
{
    int n = columns_.Count();
    // Qt needs at least one column; with no columns one unnamed column remains, matching the
    // constructor.
    list_->setColumnCount(std::max(1, n));
    QStringList labels;
    for (int i = 0; i < n; ++i)
        labels << QString::fromStdString(columns_.Item(i)->Caption());
    if (n == 0)
        labels << QString();
    list_->setHeaderLabels(labels);
    // Widths are set after the labels, because setHeaderLabels may change the column count.
    for (int i = 0; i < n; ++i)
        list_->setColumnWidth(i, columns_.Item(i)->Width());
}

void TListView::SetCheckboxes(bool v)
{
    checkboxes_ = v;
    // Each row recomputes its flags and repaints, so check boxes appear or vanish at once.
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
    // Turning multiple selection on throws; turning it off is accepted, since single selection is
    // the only mode.
    if (v)
        throw Exception("TListView: multiple selection is not supported");
}

void TListView::SetViewStyle(TViewStyle v)
{
    // Any style other than vsReport throws.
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
    // With single selection the first selected row is the only one.
    return rows.isEmpty() ? nullptr : static_cast<ListViewRow*>(rows.first())->Item();
}

void TListView::SetSelected(TListItem* item)
{
    if (item && item->view_ != this)
        throw Exception("TListView: the item belongs to another list");
    // The flag keeps the selectionChanged slot from syncing a second time, so SyncSelection runs
    // once, with byCode true.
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
    // Compares what Qt shows with selected_ and reports the difference, first the old item as
    // deselected and then the new one as selected. Selections made by code run the handler
    // directly; the user's selections run it through Dispatch.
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
    // selected_ is cleared before the handler, so a handler that selects by code sees no old
    // selection, and its own SyncSelection records and reports the new one.
    selected_ = nullptr;
    if (old) {
        raise(old, false);
        // A handler that selected something itself has already reported it.
        if (selected_)
            return;
        // The selection is read again, since the deselect handler may have changed what is shown.
        now = ShownSelection();
    }
    if (!now)
        return;
    selected_ = now;
    raise(now, true);
}

void TListView::UserClickRow(int row, bool onCheckBox)
{
    // A synthesised click needs a shown widget, because its geometry comes from the layout.
    if (!list_->isVisible())
        throw Exception("the list is not shown");
    QPoint p = list_->ClickPoint(row, onCheckBox);
    // Press and then release, as a real click; the release toggles the check box and calls
    // UserClick.
    list_->SendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    list_->SendMouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
}

void TListView::UserDblClickRow(int row)
{
    if (!list_->isVisible())
        throw Exception("the list is not shown");
    QPoint p = list_->ClickPoint(row, false);
    // Press, release, double click, release: the sequence that Qt receives for a real double
    // click.
    list_->SendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    list_->SendMouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    list_->SendMouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    list_->SendMouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
}

// ---------------------------------------------------------------------------------------
// TTreeNode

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
    // Linear search among the siblings; -1 when the node is not among them.
    const auto& siblings = parent_ ? parent_->children_ : owner_->top_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

int TTreeNode::AbsoluteIndex() const
{
    // The depth-first order is rebuilt only when an insertion outside the last path, or a delete,
    // has invalidated it.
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
    // Selecting goes through the view, which throws for a node of another tree; deselecting acts
    // only when this node's row is selected.
    if (s)
        owner_->view_->SetSelected(this);
    else if (Selected())
        owner_->view_->SetSelected(nullptr);
}

void TTreeNode::Delete()
{
    owner_->Delete(this);
}

// ---------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const String& text)
{
    if (sibling && sibling->owner_ != this)
        throw Exception("TTreeNodes: the node belongs to another tree");
    // The new node becomes the last child of the sibling's parent; a null sibling adds it at the
    // top level.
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
    // Appending under the last top node, or under its last child, keeps the order valid; appending
    // under any earlier node invalidates it.
    for (TTreeNode* p = parent; atEnd && p; p = p->parent_) {
        const auto& siblings = p->parent_ ? p->parent_->children_ : top_;
        // back() is safe because p itself is in siblings.
        atEnd = siblings.back().get() == p;
    }
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this, parent, text));
    TTreeNode* n = node.get();
    n->row_ = new TreeViewRow(n);
    if (parent) {
        parent->children_.push_back(std::move(node));
        // The new row joins its parent's row, so Qt's tree mirrors the nodes.
        parent->row_->addChild(n->row_);
    } else {
        top_.push_back(std::move(node));
        view_->tree_->addTopLevelItem(n->row_);
    }
    ++total_;
    if (atEnd) {
        // The new node's depth-first index is the length of the order, so the fourth node gets 3.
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
    // Qt's rows go first, then the nodes; an empty tree has a valid empty order.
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
    // Counts the node and all its descendants with an explicit stack, so total_ drops by the whole
    // subtree.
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
    // Erasing the unique_ptr frees the node, and through the children vectors every descendant as
    // well.
    if (it != siblings.end())
        siblings.erase(it);
    total_ -= removed;
    orderValid_ = false;
    order_.clear();
}

void TTreeNodes::BuildOrder() const
{
    // Rebuilds order_ in pre-order. Children are pushed in reverse, so the first child pops first.
    // A top node A with children B and C, followed by a top node D, gives A 0, B 1, C 2, D 3.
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
    // The bounds check uses total_, so a bad index throws without rebuilding the order.
    if (i < 0 || i >= total_)
        OutOfBounds(i);
    if (!orderValid_)
        BuildOrder();
    return order_[i];
}

// ---------------------------------------------------------------------------------------
// TTreeView

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner, new TreeViewWidget(this))
{
    tree_ = static_cast<TreeViewWidget*>(Widget());
    // Qt's indentation starts from indent_'s initial value, so Indent and the widget agree.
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
    // A node of another tree throws before Qt is touched.
    if (node && node->owner_ != &nodes_)
        throw Exception("TTreeView: the node belongs to another tree");
    if (node)
        tree_->setCurrentItem(node->row_);
    else
        tree_->selectionModel()->clear();
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const
{
    // A point outside the control gives null without asking Qt.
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
    // A negative indent becomes 0.
    indent_ = std::max(0, v);
    tree_->setIndentation(indent_);
}

void TTreeView::SetRowSelect(bool v)
{
    rowSelect_ = v;
    // setAllColumnsShowFocus draws the focus across the whole row.
    tree_->setAllColumnsShowFocus(v);
}
