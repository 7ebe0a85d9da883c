#pragma once
#include "vcl/classes.h"

#include <vector>

class TAction;
class TActionList;
class TImageList;

// What shows an action (a menu item): told when one of the action's properties changes,
// so that only that property follows, as the class library's action links do.
class TActionClient
{
public:
    enum class Change
    {
        Caption,
        ImageIndex,
        Enabled
    };
    virtual void ActionChanged(TAction* action, Change what) = 0;
    virtual void ActionDestroyed(TAction* action) = 0;

protected:
    ~TActionClient() = default;
};

// A command. Executing an action without an execute handler does nothing and disables it,
// so everything bound to it shows greyed from then on; a disabled action does not execute.
class TAction : public TComponent
{
public:
    explicit TAction(TComponent* AOwner); // an owning action list also takes it in
    ~TAction() override;

    String Caption() const { return caption_; }
    void SetCaption(const String& c);
    int ImageIndex() const { return imageIndex_; } // -1: no picture
    void SetImageIndex(int i);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);

    TActionList* ActionList() const { return list_; }
    void SetActionList(TActionList* list);

    TNotifyEvent OnExecute;

    // Runs OnExecute directly, so an error passes on to the caller. True when it ran.
    bool Execute();

    // The layer's side: clients that show this action.
    void AddClient(TActionClient* c);
    void RemoveClient(TActionClient* c);

private:
    friend class TActionList;
    void Notify(TActionClient::Change what);
    String caption_;
    int imageIndex_ = -1;
    bool enabled_ = true;
    TActionList* list_ = nullptr;
    std::vector<TActionClient*> clients_;
};

// Groups actions and gives them their pictures. The list does not free its actions; their
// owner does.
class TActionList : public TComponent
{
public:
    explicit TActionList(TComponent* AOwner);
    ~TActionList() override;

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; }

    void Add(TAction* action); // the same as action->SetActionList(this)
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TAction* Actions(int i) const { return actions_.at(i); }

private:
    friend class TAction;
    TImageList* images_ = nullptr;
    std::vector<TAction*> actions_;
};
