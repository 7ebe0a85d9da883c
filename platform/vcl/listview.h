#pragma once
#include "vcl/controls.h"

#include <memory>
#include <vector>

class TImageList;
class TPopupMenu;
class TListView;
class TListItem;

namespace tirl::vcl {
// The Qt side of the view (listviewwidget.h).
class ListViewRow;
class ListViewWidget;
} // namespace tirl::vcl

class TListColumn
{
public:
    String Caption() const { return caption_; }
    void SetCaption(const String& c);
    int Width() const { return width_; }
    void SetWidth(int w); // below 0 counts as 0
    int Index() const { return index_; }

private:
    friend class TListColumns;
    TListColumn(TListView* view, int index) : view_(view), index_(index) {}
    TListView* view_;
    int index_;
    String caption_;
    int width_ = 50;
};

class TListColumns
{
public:
    TListColumn* Add();
    int Count() const { return static_cast<int>(columns_.size()); }
    TListColumn* Item(int i) const; // raises Exception when out of range
    TListColumn* operator[](int i) const { return Item(i); }

private:
    friend class TListView;
    explicit TListColumns(TListView* view) : view_(view) {}
    TListView* view_;
    std::vector<std::unique_ptr<TListColumn>> columns_;
};

// A row's texts after its caption; sub-item i shows in column i + 1.
class TListSubItems
{
public:
    int Add(const String& s); // returns the new index
    int Count() const { return static_cast<int>(strings_.size()); }
    // Both raise Exception "List index out of bounds (i)" when i is out of range.
    const String& Strings(int i) const;
    void SetStrings(int i, const String& s);
    const String& operator[](int i) const { return Strings(i); }

private:
    friend class TListItem;
    explicit TListSubItems(TListItem* item) : item_(item) {}
    TListItem* item_;
    std::vector<String> strings_;
};

class TListItem
{
public:
    ~TListItem();
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    String Caption() const { return caption_; }
    void SetCaption(const String& c);
    int ImageIndex() const { return imageIndex_; } // -1 or beyond the list: no picture
    void SetImageIndex(int i);
    int Index() const { return index_; }
    TListView* ListView() const { return view_; }

    TListSubItems SubItems{this};

    // The row's check box, as the user or code left it. Setting it raises no event.
    bool Checked() const { return checked_; }
    void SetChecked(bool c);
    // Selecting by code raises OnSelectItem directly, as a user's selection does.
    bool Selected() const;
    void SetSelected(bool s);

private:
    friend class TListItems;
    friend class TListView;
    friend class TListSubItems;
    friend class tirl::vcl::ListViewRow;
    TListItem(TListView* view, int index);
    void Changed();
    TListView* view_;
    int index_;
    String caption_;
    int imageIndex_ = -1;
    bool checked_ = false;
    tirl::vcl::ListViewRow* row_ = nullptr;
};

class TListItems
{
public:
    TListItem* Add(); // a new last row
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int i) const; // raises Exception when out of range
    TListItem* operator[](int i) const { return Item(i); }

private:
    friend class TListView;
    explicit TListItems(TListView* view) : view_(view) {}
    TListView* view_;
    std::vector<std::unique_ptr<TListItem>> items_;
};

enum class TViewStyle
{
    vsIcon,
    vsSmallIcon,
    vsList,
    vsReport
};
using enum TViewStyle;

using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;

// A report-style list with at most one selected row. The rows keep the order in which
// they were added; column header clicks do nothing.
//
// Events: OnClick after every left click has been handled (row, check box or empty
// space; also the second click of a double click), so check boxes are as the click left
// them; OnDblClick on a left double click; OnSelectItem for the row that loses the
// selection (Selected false) and then for the row that gains it (true), synchronously,
// both for the user and for code. During the first of the two, Selected() is nullptr.
// A right click selects the row under it and opens PopupMenu at the mouse.
class TListView : public TWinControl
{
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    TListColumns& Columns() { return columns_; }
    TListItems& Items() { return items_; }

    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool v);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    bool MultiSelect() const { return false; }
    void SetMultiSelect(bool v); // only false: raises Exception for true
    // Captions are never edited in place; the flag is kept for the form data.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TViewStyle ViewStyle() const { return vsReport; }
    void SetViewStyle(TViewStyle v); // only vsReport: raises Exception for others
    TImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TImageList* images);

    TPopupMenu* PopupMenu = nullptr;

    // The selected row, or nullptr. Setting nullptr clears the selection.
    TListItem* Selected() const { return selected_; }
    void SetSelected(TListItem* item);

    TNotifyEvent OnDblClick;
    TLVSelectItemEvent OnSelectItem;

    // For tests: the user's left click (press and release) on a row, on its check box, or
    // with row < 0 on the empty space below the rows; and a double click on a row. They
    // go through the same paths as real mouse input. Raise Exception when the point is
    // not on the screen part of the list.
    void UserClickRow(int row, bool onCheckBox = false);
    void UserDblClickRow(int row);

private:
    friend class TListColumn;
    friend class TListColumns;
    friend class TListItem;
    friend class TListItems;
    friend class TListSubItems;
    friend class tirl::vcl::ListViewWidget;
    // Brings OnSelectItem up to what the list shows; `byCode` calls handlers directly.
    void SyncSelection(bool byCode);
    void ColumnsChanged();
    TListItem* ShownSelection() const;
    tirl::vcl::ListViewWidget* list_;
    TListColumns columns_{this};
    TListItems items_{this};
    TListItem* selected_ = nullptr;
    bool checkboxes_ = false;
    bool rowSelect_ = false;
    bool readOnly_ = false;
    bool selectingByCode_ = false;
    TImageList* smallImages_ = nullptr;
};
