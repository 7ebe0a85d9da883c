#pragma once
#include "vcl/menus.h"

class TSeSkinEngine;

// The skinned pop-up menu: a pop-up menu drawn with the skin object "PopupMenu". Its items
// are plain TMenuItem objects. It does not record where it opens, so PopupPoint() stays
// {-1, -1}, and it does not refresh its actions before opening.
class TSeSkinPopupMenu : public TPopupMenu
{
public:
    explicit TSeSkinPopupMenu(TComponent* AOwner);

    TSeSkinEngine* SkinEngine = nullptr;
};
