/*
 * Builds a tree view that is drawn with the skin object "ListBox".
 */
#include "skin/skintree.h"

TSeSkinSTreeView::TSeSkinSTreeView(TComponent* AOwner) : TTreeView(AOwner)
{
    SetSkinObject("ListBox");
}
