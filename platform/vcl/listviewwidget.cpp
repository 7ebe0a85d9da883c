/*
 * Implements the Qt side of the list view. ListViewRow answers the tree's data queries from its
 * TListItem instead of storing values. ListViewWidget sets up a flat, single-selection,
 * non-editing tree and turns its mouse, selection and context-menu events into the owner's events.
 * The callbacks that reach the owner or the item check owner_ or item_ first, because TListView's
 * destructor detaches them. ClickPoint and SendMouse let tests click through the same handlers
 * that real input uses.
 */
#include "vcl/listviewwidget.h"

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

void ListViewRow::UpdateFlags()
{
    // Rows are flat and always selectable; the user-checkable flag follows the view's Checkboxes
    // setting and is reapplied by SetCheckboxes.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (item_ && item_->view_->Checkboxes())
        f |= Qt::ItemIsUserCheckable;
    setFlags(f);
}

QVariant ListViewRow::data(int column, int role) const
{
    if (!item_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return QString::fromStdString(item_->caption_);
        // Sub-item i shows in column i + 1, and columns past the sub-items are blank; two
        // sub-items fill columns 1 and 2 and leave column 3 empty.
        if (column - 1 < item_->SubItems.Count())
            return QString::fromStdString(item_->SubItems.Strings(column - 1));
        return {};
    case Qt::DecorationRole:
        return column == 0 ? Picture(item_->view_->SmallImages(), item_->imageIndex_) : QVariant();
    case Qt::CheckStateRole:
        // Without Checkboxes no check state is returned, so the tree draws no box.
        if (column == 0 && item_->view_->Checkboxes())
            return item_->checked_ ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

void ListViewRow::setData(int column, int role, const QVariant& value)
{
    if (role == Qt::CheckStateRole && column == 0) {
        // The user's toggle: the box changes and no bound event is raised.
        if (item_)
            item_->checked_ = value.toInt() == Qt::Checked;
        // The base setData is skipped because the state lives in the TListItem, so the view is
        // told here that the row changed.
        emitDataChanged();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

ListViewWidget::ListViewWidget(TListView* owner) : owner_(owner)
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
    // Selection changes made by the user reach SyncSelection(false); changes made by SetSelected
    // are skipped here because SetSelected reports them itself.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (owner_ && !owner_->selectingByCode_)
            owner_->SyncSelection(false);
    });
}

ListViewRow* ListViewWidget::Row(int row) const
{
    return static_cast<ListViewRow*>(topLevelItem(row));
}

QPoint ListViewWidget::ClickPoint(int row, bool onCheckBox)
{
    // Lays out the items now so that visualRect is current even before any paint.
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
    // Scrolls the row into view first so that a row further down still gets a point inside the
    // viewport.
    scrollTo(index);
    QStyleOptionViewItem opt;
    // The option is filled the way the delegate fills it for painting, so the style's check box
    // and text rectangles match what is drawn.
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
        // Aims 2 pixels into the text area; when that area is 4 pixels wide or less, the cell's
        // centre is used instead.
        p = text.width() > 4 ? QPoint(text.left() + 2, text.center().y()) : opt.rect.center();
    }
    if (!viewport()->rect().contains(p))
        throw Exception("row " + std::to_string(row) + " is not on the screen");
    return p;
}

void ListViewWidget::SendMouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    // The event's button is always LeftButton; buttons is the state after the event, so a release
    // passes NoButton.
    QMouseEvent e(type, QPointF(p), viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(viewport(), &e);
}

void ListViewWidget::mousePressEvent(QMouseEvent* e)
{
    QTreeWidget::mousePressEvent(e);
    // A press beside the rows clears the selection, as the platform's list does.
    if (owner_ && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) &&
        !indexAt(e->position().toPoint()).isValid())
        clearSelection();
}

void ListViewWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class toggles a check box on release; the click comes after it.
    QTreeWidget::mouseReleaseEvent(e);
    // Every left release reaches UserClick, whether it lands on a row, a check box or empty space.
    if (owner_ && e->button() == Qt::LeftButton)
        UserClick(owner_);
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    if (owner_ && e->button() == Qt::LeftButton) {
        // The owner pointer is copied into the lambda so the dispatched call uses the view that
        // was set at the double click.
        TListView* lv = owner_;
        Dispatch([lv] {
            if (lv->OnDblClick)
                lv->OnDblClick(lv);
        });
    }
}

void ListViewWidget::contextMenuEvent(QContextMenuEvent* e)
{
    if (!owner_ || !owner_->PopupMenu) {
        // An ignored context-menu event goes on to the parent widget.
        e->ignore();
        return;
    }
    TPopupMenu* menu = owner_->PopupMenu;
    QPoint g = e->globalPos();
    // The menu opens at the event's global position, shown through Dispatch.
    Dispatch([menu, g] { ShowPopupMenuAt(menu, g.x(), g.y()); });
}

} // namespace tirl::vcl
