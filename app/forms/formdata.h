#pragma once
#include "vcl/controls.h"
#include "vcl/graphics.h"

class TForm;
class TSeSkinButton;
class TSeSkinEdit;
class TSeSkinEngine;
class TSeSkinForm;
class TSeSkinGroupBox;
class TSeSkinLabel;

// The pieces that the windows' stored form data shares.
namespace formdata {
TFont NamedFont(const char* name, int height, unsigned style = 0);
// The windows' font: MS Sans Serif, 11 pixels high.
TFont SansSerif(int height = 11, unsigned style = 0);

// A control at its stored place in its parent.
template <class T> T* Place(T* c, TWinControl* parent, int l, int t, int w, int h, TAlign align = alNone)
{
    c->SetBounds(l, t, w, h);
    c->SetAlign(align);
    c->SetParent(parent);
    return c;
}

// A control that takes the size of its content, at its stored corner.
template <class T> T* PlaceAt(T* c, TWinControl* parent, int l, int t)
{
    c->SetLeft(l);
    c->SetTop(t);
    c->SetParent(parent);
    return c;
}

void ApplySkin(TForm* form, TSeSkinEngine* skin);

TSeSkinForm* SkinFrame(TForm* form, TSeSkinEngine* skin, unsigned borderIcons,
                       const char* skinObject = "Form");

// OK: the stock glyph, modal result 1, the default button, first in tab order.
TSeSkinButton* OkButton(TForm* form, TWinControl* parent, TSeSkinEngine* skin, int left, int top);

// OK and, 80 pixels to its right, Cancel: the stock glyph, modal result 2, second in tab
// order, and no cancel flag, so Esc closes nothing.
struct TOkCancel
{
    TSeSkinButton* ok;
    TSeSkinButton* cancel;
};
TOkCancel OkCancel(TForm* form, TWinControl* parent, TSeSkinEngine* skin, int left, int top);

// The two edit dialogs: captioned "TIRL", centred over the main window, a frame with
// close, minimise and tray buttons, and a group box filling the client area that holds
// captions over edits.
struct TEditDialog
{
    TSeSkinForm* frame;
    TSeSkinGroupBox* box;
};
TEditDialog EditDialog(TForm* form, TSeSkinEngine* skin, const char* name, int clientWidth, int clientHeight);
TSeSkinLabel* EditCaption(TForm* form, TWinControl* box, TSeSkinEngine* skin, const char* name,
                          const char* caption, int top);
void PlaceEdit(TSeSkinEdit* edit, TWinControl* box, TSeSkinEngine* skin, const char* name, int top,
               int tabOrder);
template <class T>
T* EditField(T* edit, TWinControl* box, TSeSkinEngine* skin, const char* name, int top, int tabOrder)
{
    PlaceEdit(edit, box, skin, name, top, tabOrder);
    return edit;
}
} // namespace formdata
