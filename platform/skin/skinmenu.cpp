/*
 * Makes a pop-up menu drawn with the skin object "PopupMenu" that does not record where it opens.
 */
#include "skin/skinmenu.h"

TSeSkinPopupMenu::TSeSkinPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner)
{
    SetMenuSkinObject("PopupMenu");
    recordsPopupPoint_ = false;
}
