/*
 * Keeps actions, their lists and their clients in step. Each setter changes a field only when the
 * new value differs, and then tells every registered client which property changed. SetActionList
 * moves an action from one list's vector to another's. Destroying an action takes it out of its
 * list and tells its clients. Destroying a list only clears the actions' back pointers, because
 * the actions' owner frees them.
 */
#include "vcl/actnlist.h"

#include <algorithm>

TAction::TAction(TComponent* AOwner) : TComponent(AOwner)
{
    if (auto* list = dynamic_cast<TActionList*>(AOwner))
        SetActionList(list);
}

TAction::~TAction()
{
    SetActionList(nullptr);
    // A client may unregister while it is told, so work on a copy.
    auto clients = clients_;
    clients_.clear();
    for (TActionClient* c : clients)
        c->ActionDestroyed(this);
}

void TAction::SetCaption(const String& c)
{
    if (c == caption_)
        return;
    caption_ = c;
    Notify(TActionClient::Change::Caption);
}

void TAction::SetImageIndex(int i)
{
    if (i == imageIndex_)
        return;
    imageIndex_ = i;
    Notify(TActionClient::Change::ImageIndex);
}

void TAction::SetEnabled(bool e)
{
    if (e == enabled_)
        return;
    enabled_ = e;
    Notify(TActionClient::Change::Enabled);
}

void TAction::SetActionList(TActionList* list)
{
    if (list == list_)
        return;
    if (list_) {
        auto& v = list_->actions_;
        // Erase-remove drops every copy of this action from the old list's vector.
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    list_ = list;
    if (list_)
        list_->actions_.push_back(this);
}

bool TAction::Execute()
{
    if (!enabled_)
        return false;
    if (!OnExecute) {
        // No handler: the action turns itself off, and its items grey.
        SetEnabled(false);
        return false;
    }
    OnExecute(this);
    return true;
}

void TAction::AddClient(TActionClient* c)
{
    // A null client, or one already registered, is ignored, so each client appears once.
    if (c && std::find(clients_.begin(), clients_.end(), c) == clients_.end())
        clients_.push_back(c);
}

void TAction::RemoveClient(TActionClient* c)
{
    clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end());
}

void TAction::Notify(TActionClient::Change what)
{
    // The loop works on a copy and checks that each client is still registered before telling it.
    // A client removed by an earlier client's handler is therefore skipped, and the loop's
    // iterator stays valid.
    auto clients = clients_;
    for (TActionClient* c : clients)
        if (std::find(clients_.begin(), clients_.end(), c) != clients_.end())
            c->ActionChanged(this, what);
}

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {}

TActionList::~TActionList()
{
    // The actions' owner frees them; they only forget the list.
    for (TAction* a : actions_)
        a->list_ = nullptr;
    actions_.clear();
}

void TActionList::Add(TAction* action)
{
    if (action)
        action->SetActionList(this);
}
