#pragma once
#include "vcl/actnlist.h"

#include <memory>
#include <vector>

class QAction;
class QMenu;
class TImageList;
class TPopupMenu;

// A menu entry. Caption "-" makes a separator. With an action, the item shows the action's
// caption, picture and enabled state and follows their changes; setting the item's own
// Enabled (or Caption, ImageIndex) changes the item alone, never the action.
class TMenuItem : public TComponent, public TActionClient
{
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    String Caption() const { return caption_; }
    void SetCaption(const String& c);
    bool IsLine() const { return caption_ == "-"; }
    int ImageIndex() const { return imageIndex_; } // -1: no picture
    void SetImageIndex(int i);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    TAction* Action() const { return action_; }
    void SetAction(TAction* a);

    TNotifyEvent OnClick;

    // Sub-items; a pop-up menu's Items() holds its entries.
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Item(int i) const { return items_.at(i); }
    TMenuItem* Parent() const { return parent_; }

    // Runs OnClick, or else executes the action; nothing for a disabled item. Called by
    // code, an error passes on to the caller.
    void Click();
    // Chooses the item as the user does: closes the open menu and runs Click() through the
    // event dispatch. False (and nothing happens) when the user could not choose it: a
    // hidden or disabled item or a separator.
    bool UserChoose();

    void ActionChanged(TAction* action, Change what) override;
    void ActionDestroyed(TAction* action) override;

private:
    friend class TPopupMenu;
    TPopupMenu* Menu() const;
    void Changed();
    String caption_;
    int imageIndex_ = -1;
    bool enabled_ = true;
    bool visible_ = true;
    TAction* action_ = nullptr;
    TMenuItem* parent_ = nullptr;
    TPopupMenu* menu_ = nullptr; // set on a menu's root item
    std::vector<TMenuItem*> items_;
};

// What an open menu shows for one entry, in order; hidden items are left out.
struct TMenuEntryView
{
    String caption;
    bool separator = false;
    bool enabled = true;
    int imageIndex = -1;
};

// A pop-up menu. Popup opens it at a screen point without taking the keyboard focus and
// without changing the application's focus record; OnPopup runs first, every time.
class TPopupMenu : public TComponent
{
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return items_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);

    TNotifyEvent OnPopup;

    // Raises OnPopup directly (an error passes on and the menu stays closed), then opens
    // the menu with its top left at (x, y) on the screen, flipped as PopupRect says.
    // Returns at once; a chosen item runs through the event dispatch.
    void Popup(int x, int y);
    // Where the menu opens for the point (x, y), in screen coordinates: top left at the
    // point; its right edge at x when it would pass the screen's right edge; its bottom
    // edge at y when it would pass the bottom; moved back onto the screen when it still
    // would not fit (a point off the screen, a menu too big to flip).
    TRect PopupRect(int x, int y) const;
    // The point of the last Popup; {-1, -1} before the first, or when the menu does not
    // record it.
    TPoint PopupPoint() const { return popupPoint_; }

    bool IsOpen() const;
    void CloseUp();
    // What the menu shows (or would show if opened now), without opening it.
    std::vector<TMenuEntryView> Shown() const;

    // The layer's Qt menu (built on demand); only the layer and its tests use it.
    QMenu* MenuWidget() const;

protected:
    // The skinned menu's look, and whether Popup records its point.
    void SetMenuSkinObject(const String& name);
    bool recordsPopupPoint_ = true;

private:
    friend class TMenuItem;
    void Build() const;
    TRect Place(int x, int y) const;
    void Choose(QAction* a);
    void ItemChanged(TMenuItem* item);
    void ItemsChanged();
    TMenuItem* items_;
    TImageList* images_ = nullptr;
    TPoint popupPoint_{-1, -1};
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace tirl::vcl {
// Opens `m` at the screen point (x, y): m->Popup(x, y). Controls with a pop-up menu use it.
void ShowPopupMenuAt(TPopupMenu* m, int x, int y);
} // namespace tirl::vcl
