/*
 * Keeps each component in its owner's list from construction to destruction. When an owner is
 * freed, its components go newest first, and each one leaves the list itself as it is deleted.
 */
#include "vcl/classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_)
        owner_->Insert(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_)
        owner_->Remove(this);
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* c = components_.back();
        delete c; // removes itself from the list
    }
}

void TComponent::Insert(TComponent* c)
{
    components_.push_back(c);
}

void TComponent::Remove(TComponent* c)
{
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end())
        components_.erase(it);
    // The component no longer points back to its owner, so its own destructor does not try to
    // remove it a second time.
    c->owner_ = nullptr;
}
