/*
 * Builders that each window's stored form data calls to create skin frames, stock OK and Cancel
 * buttons, and the layout the edit dialogs share. Each builder creates its controls owned by the
 * given form, sets their name and skin engine, places them in a parent and returns them, so the
 * caller can keep them in fields and bind events. The edit dialogs call EditDialog first, then
 * EditCaption and PlaceEdit for each field, then OkCancel. The form files call ApplySkin last,
 * after every control exists.
 */
#include "forms/formdata.h"

#include "skin/skinctrls.h"
#include "skin/skinengine.h"
#include "skin/skinform.h"

namespace formdata {
TFont NamedFont(const char* name, int height, unsigned style)
{
    TFont f;
    f.Name = name;
    f.Height = height;
    f.Style = style;
    return f;
}

TFont SansSerif(int height, unsigned style)
{
    return NamedFont("MS Sans Serif", height, style);
}

void ApplySkin(TForm* form, TSeSkinEngine* skin)
{
    // A null engine leaves the form unskinned instead of failing.
    if (skin)
        skin->Apply(form);
}

TSeSkinForm* SkinFrame(TForm* form, TSeSkinEngine* skin, unsigned borderIcons, const char* skinObject)
{
    auto* frame = new TSeSkinForm(form);
    frame->SkinEngine = skin;
    frame->SetBorderIcons(borderIcons);
    frame->SetSkinObject(skinObject);
    return frame;
}

namespace {
TSeSkinButton* StockButton(TForm* form, TWinControl* parent, TSeSkinEngine* skin, const char* name,
                           const char* caption, TBitBtnKind kind, TModalResult result, int left, int top,
                           int tabOrder)
{
    // Every stock button is 75 by 25; OkCancel puts them 80 apart, which leaves a 5-pixel gap.
    auto* b = Place(new TSeSkinButton(form), parent, left, top, 75, 25);
    b->Name = name;
    b->SkinEngine = skin;
    b->SetCaption(caption);
    b->SetKind(kind);
    b->ModalResult = result;
    b->SetTabOrder(tabOrder);
    return b;
}
} // namespace

TSeSkinButton* OkButton(TForm* form, TWinControl* parent, TSeSkinEngine* skin, int left, int top)
{
    TSeSkinButton* ok = StockButton(form, parent, skin, "SeSkinButton1", "OK", bkOK, mrOk, left, top, 0);
    ok->SetDefault(true);
    return ok;
}

TOkCancel OkCancel(TForm* form, TWinControl* parent, TSeSkinEngine* skin, int left, int top)
{
    TSeSkinButton* ok = OkButton(form, parent, skin, left, top);
    TSeSkinButton* cancel =
        StockButton(form, parent, skin, "SeSkinButton2", "Cancel", bkCancel, mrCancel, left + 80, top, 1);
    cancel->Cancel = false;
    return {ok, cancel};
}

TEditDialog EditDialog(TForm* form, TSeSkinEngine* skin, const char* name, int clientWidth, int clientHeight)
{
    form->Name = name;
    form->SetCaption("TIRL");
    form->Position = poMainFormCenter;
    TSeSkinForm* frame = SkinFrame(form, skin, biClose | biMinimize | biTray);
    frame->SetAnimation(true);
    frame->SetShadow(true);
    form->SetClientSize(clientWidth, clientHeight);

    auto* box = new TSeSkinGroupBox(form);
    box->Name = "SeSkinGroupBox1";
    box->SkinEngine = skin;
    box->SetAlign(alClient);
    box->SetParent(form);
    return {frame, box};
}

TSeSkinLabel* EditCaption(TForm* form, TWinControl* box, TSeSkinEngine* skin, const char* name,
                          const char* caption, int top)
{
    auto* l = new TSeSkinLabel(form);
    l->Name = name;
    l->SkinEngine = skin;
    l->SetCaption(caption);
    return PlaceAt(l, box, 16, top);
}

void PlaceEdit(TSeSkinEdit* edit, TWinControl* box, TSeSkinEngine* skin, const char* name, int top,
               int tabOrder)
{
    edit->Name = name;
    edit->SkinEngine = skin;
    // Edits are 337 wide at x 16, so in the 365-wide group dialog they end at 353, 12 pixels short
    // of the group box edge.
    Place(edit, box, 16, top, 337, 23);
    edit->SetTabOrder(tabOrder);
}
} // namespace formdata
