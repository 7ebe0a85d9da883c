/*
 * Keeps a tree of TMenuItem objects under a TPopupMenu root and builds a QMenu from it on demand.
 * Items hold their own caption, picture, enabled and visible state, and the first three can be
 * copied from a TAction that reports its changes. Each item change is pushed to its QAction
 * through ItemChanged, while a change in the tree's shape drops the mapping so the next Popup
 * rebuilds it. A chosen entry goes from its QAction through Choose and Dispatch to
 * TMenuItem::Click. A shared alive flag and a trigger count let a handler destroy the menu.
 */
#include "vcl/menus.h"

#include "vcl/dispatch.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem()
{
    // Children are unhooked, not deleted: they stay alive with parent_ null.
    for (TMenuItem* child : items_)
        child->parent_ = nullptr;
    items_.clear();
    // Leaving the parent also makes the root's menu drop its built actions, through Remove.
    if (parent_)
        parent_->Remove(this);
    if (action_)
        action_->RemoveClient(this);
}

void TMenuItem::SetCaption(const String& c)
{
    // An unchanged value returns early, so no QAction update is made.
    if (c == caption_)
        return;
    caption_ = c;
    Changed();
}

void TMenuItem::SetImageIndex(int i)
{
    if (i == imageIndex_)
        return;
    imageIndex_ = i;
    Changed();
}

void TMenuItem::SetEnabled(bool e)
{
    if (e == enabled_)
        return;
    enabled_ = e;
    Changed();
}

void TMenuItem::SetVisible(bool v)
{
    if (v == visible_)
        return;
    visible_ = v;
    Changed();
}

void TMenuItem::SetAction(TAction* a)
{
    if (a == action_)
        return;
    if (action_)
        action_->RemoveClient(this);
    action_ = a;
    if (action_) {
        action_->AddClient(this);
        // Attaching copies the action's caption, picture and enabled state; visibility stays the
        // item's own.
        caption_ = action_->Caption();
        imageIndex_ = action_->ImageIndex();
        enabled_ = action_->Enabled();
    }
    Changed();
}

void TMenuItem::ActionChanged(TAction* action, Change what)
{
    if (action != action_)
        return;
    switch (what) {
    case Change::Caption:
        caption_ = action->Caption();
        break;
    case Change::ImageIndex:
        imageIndex_ = action->ImageIndex();
        break;
    case Change::Enabled:
        enabled_ = action->Enabled();
        break;
    }
    Changed();
}

void TMenuItem::ActionDestroyed(TAction* action)
{
    // Only the pointer is cleared; no RemoveClient call is made here.
    if (action == action_)
        action_ = nullptr;
}

void TMenuItem::Add(TMenuItem* item)
{
    if (!item || item == this)
        return;
    // Walks from this item up to the root; meeting item on the way means it is an ancestor, and
    // adding it would form a cycle.
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == item)
            throw Exception("A menu item cannot hold itself");
    // An item has at most one parent, so adding moves it from its old place.
    if (item->parent_)
        item->parent_->Remove(item);
    items_.push_back(item);
    item->parent_ = this;
    // Only a subtree whose root has menu_ set reaches a TPopupMenu; a detached subtree notifies
    // nobody.
    if (TPopupMenu* m = Menu())
        m->ItemsChanged();
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
    if (TPopupMenu* m = Menu())
        m->ItemsChanged();
}

TPopupMenu* TMenuItem::Menu() const
{
    const TMenuItem* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->menu_;
}

void TMenuItem::Changed()
{
    if (TPopupMenu* m = Menu())
        m->ItemChanged(this);
}

void TMenuItem::Click()
{
    if (!enabled_)
        return;
    if (OnClick)
        OnClick(this);
    else if (action_)
        action_->Execute();
}

bool TMenuItem::UserChoose()
{
    if (IsLine())
        return false;
    // Each item on the way up, the root excluded, must be visible and enabled, so a child of a
    // disabled submenu cannot be chosen.
    for (const TMenuItem* p = this; p && p->parent_; p = p->parent_)
        if (!p->visible_ || !p->enabled_)
            return false;
    // The menu closes before the click, and the click goes through Dispatch just as one chosen
    // from a QAction does.
    if (TPopupMenu* m = Menu())
        m->CloseUp();
    tirl::vcl::Dispatch([this] { Click(); });
    return true;
}

struct TPopupMenu::Impl
{
    QPointer<QMenu> menu;
    QString skinObject;
    std::map<QAction*, TMenuItem*> itemOf;
    std::map<TMenuItem*, QAction*> actionOf;
    // A count rather than a flag, so nested choices each undo only their own step.
    int triggering = 0; // inside a chosen item's handler
    // Choose keeps a copy of this pointer, so it can still read the flag after this Impl is freed.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>())
{
    items_ = new TMenuItem(this);
    items_->menu_ = this;
}

TPopupMenu::~TPopupMenu()
{
    *impl_->alive = false;
    items_->menu_ = nullptr;
    delete items_;
    if (impl_->menu) {
        impl_->menu->hide();
        // A handler of this menu's own item may be what frees it.
        if (impl_->triggering)
            impl_->menu->deleteLater();
        else
            delete impl_->menu;
    }
}

void TPopupMenu::SetImages(TImageList* images)
{
    images_ = images;
}

void TPopupMenu::SetMenuSkinObject(const String& name)
{
    impl_->skinObject = QString::fromStdString(name);
    if (QMenu* m = impl_->menu) {
        m->setProperty("skinObject", impl_->skinObject);
        m->style()->unpolish(m);
        m->style()->polish(m);
    }
}

QMenu* TPopupMenu::MenuWidget() const
{
    if (!impl_->menu) {
        // Under its form's window the menu takes the form's skin.
        QWidget* parent = nullptr;
        // Walks up the owner chain to the nearest TForm; with none, the menu has no parent widget.
        for (TComponent* o = Owner(); o && !parent; o = o->Owner())
            if (auto* f = dynamic_cast<TForm*>(o))
                parent = f->Widget();
        auto* m = new QMenu(parent);
        m->setObjectName("tirlPopupMenu");
        m->setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (!impl_->skinObject.isEmpty())
            m->setProperty("skinObject", impl_->skinObject);
        impl_->menu = m;
    }
    return impl_->menu;
}

namespace {
QIcon IconFor(const TImageList* images, int index)
{
    const TBitmap* bmp = images ? images->Get(index) : nullptr;
    // No image list, no bitmap at the index, or an empty bitmap all give an empty icon.
    if (!bmp || bmp->Empty())
        return {};
    return QIcon(QPixmap::fromImage(bmp->Image()));
}
} // namespace

void TPopupMenu::Build() const
{
    QMenu* menu = MenuWidget();
    // Old actions may be the sender of the running handler: free them later.
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        if (QMenu* sub = a->menu())
            sub->deleteLater(); // takes its own action with it
        else
            a->deleteLater();
    }
    impl_->itemOf.clear();
    impl_->actionOf.clear();

    auto* self = const_cast<TPopupMenu*>(this);
    // fill recurses through the tree: an item with children becomes a submenu holding its own
    // entries, a line becomes a separator, and any other item becomes a triggerable action.
    std::function<void(QMenu*, const TMenuItem*)> fill = [&](QMenu* into, const TMenuItem* parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* item = parent->Item(i);
            QAction* a;
            if (item->IsLine()) {
                a = new QAction(into);
                a->setSeparator(true);
            } else if (item->Count() > 0) {
                auto* sub = new QMenu(QString::fromStdString(item->Caption()), into);
                if (!impl_->skinObject.isEmpty())
                    sub->setProperty("skinObject", impl_->skinObject);
                fill(sub, item);
                a = sub->menuAction();
            } else {
                a = new QAction(into);
                // Only leaf actions are connected; a submenu's action opens its menu instead.
                QObject::connect(a, &QAction::triggered, into, [self, a] { self->Choose(a); });
            }
            into->addAction(a);
            // Both maps get every entry, separators and submenus included, so ItemChanged can
            // update any of them.
            impl_->itemOf[a] = item;
            impl_->actionOf[item] = a;
            // Text, icon, enabled and visible state are set from the item straight away.
            self->ItemChanged(item);
        }
    };
    fill(menu, items_);
}

void TPopupMenu::Choose(QAction* a)
{
    auto it = impl_->itemOf.find(a);
    if (it == impl_->itemOf.end())
        return;
    TMenuItem* item = it->second;
    // The count stays raised while Dispatch runs the click, so a destructor reached from the
    // handler defers deleting the QMenu that sent the signal.
    ++impl_->triggering;
    std::shared_ptr<bool> alive = impl_->alive;
    tirl::vcl::Dispatch([item] { item->Click(); });
    // The handler may have freed this menu.
    if (*alive)
        --impl_->triggering;
}

void TPopupMenu::ItemChanged(TMenuItem* item)
{
    auto it = impl_->actionOf.find(item);
    if (it == impl_->actionOf.end())
        return;
    QAction* a = it->second;
    // Lines keep no text or icon.
    if (!item->IsLine()) {
        a->setText(QString::fromStdString(item->Caption()));
        a->setIcon(IconFor(images_, item->ImageIndex()));
    }
    a->setSeparator(item->IsLine());
    a->setEnabled(item->Enabled());
    a->setVisible(item->Visible());
}

void TPopupMenu::ItemsChanged()
{
    // An open menu no longer matches its items; the next Popup builds it anew.
    CloseUp();
    // With the maps empty, later ItemChanged calls do nothing until Build runs again.
    impl_->itemOf.clear();
    impl_->actionOf.clear();
}

bool TPopupMenu::IsOpen() const
{
    return impl_->menu && impl_->menu->isVisible();
}

void TPopupMenu::CloseUp()
{
    if (IsOpen())
        impl_->menu->hide();
}

std::vector<TMenuEntryView> TPopupMenu::Shown() const
{
    std::vector<TMenuEntryView> out;
    // Only the top-level entries are listed, without the contents of submenus; hidden entries are
    // skipped and separators report imageIndex -1.
    for (int i = 0; i < items_->Count(); ++i) {
        const TMenuItem* item = items_->Item(i);
        if (!item->Visible())
            continue;
        TMenuEntryView v;
        v.caption = item->Caption();
        v.separator = item->IsLine();
        v.enabled = item->Enabled();
        v.imageIndex = v.separator ? -1 : item->ImageIndex();
        out.push_back(v);
    }
    return out;
}

TRect TPopupMenu::PopupRect(int x, int y) const
{
    // An open menu is measured as it stands; a closed one is built first so that sizeHint covers
    // the current items.
    if (!IsOpen())
        Build();
    return Place(x, y);
}

TRect TPopupMenu::Place(int x, int y) const
{
    QMenu* menu = MenuWidget();
    menu->ensurePolished();
    const QSize size = menu->sizeHint();
    const int w = size.width(), h = size.height();
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a fixed area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();

    int left = x, top = y;
    // A menu that would cross the right or bottom edge opens to the left of or above the point.
    // With an area 1920 wide, x = 1800 and w = 200, the sum 2000 passes 1920, so left = 1600.
    if (x + w > right)
        left = x - w;
    if (y + h > bottom)
        top = y - h;
    // Still off the screen (a point outside it, or a menu too big to flip): keep it on.
    left = std::max(area.x(), std::min(left, right - w));
    // A 900-high menu at y = 500 on a 768-high area flips to top = -400, then max(0, min(-400,
    // -132)) gives 0.
    top = std::max(area.y(), std::min(top, bottom - h));
    return Bounds(left, top, w, h);
}

void TPopupMenu::Popup(int x, int y)
{
    // When recording is on, the requested point is kept even if nothing ends up shown.
    if (recordsPopupPoint_)
        popupPoint_ = {x, y};
    CloseUp();
    // OnPopup runs before Build, so a handler may change the items and see them in this popup.
    if (OnPopup)
        OnPopup(this);
    Build();
    const TRect r = Place(x, y);
    bool any = false;
    // Only top-level actions are checked; a submenu counts through its own visible menuAction.
    for (QAction* a : impl_->menu->actions())
        any = any || (a->isVisible() && !a->isSeparator());
    if (!any)
        return; // nothing to show, as an empty menu opens no window
    // The menu opens at the placed corner, not at the raw point.
    impl_->menu->popup(QPoint(r.Left, r.Top));
}

namespace tirl::vcl {
void ShowPopupMenuAt(TPopupMenu* m, int x, int y)
{
    // A null menu shows nothing.
    if (m)
        m->Popup(x, y);
}
} // namespace tirl::vcl
