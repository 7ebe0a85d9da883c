/*
 * Makes a label with the skin object "Label" that is transparent, so what lies behind it shows
 * through.
 */
#include "skin/skinlabel.h"

TSeSkinLabel::TSeSkinLabel(TComponent* AOwner) : TLabel(AOwner)
{
    SetSkinObject("Label");
    SetTransparent(true);
}
