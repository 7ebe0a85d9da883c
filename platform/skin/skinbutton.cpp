/*
 * Wraps a QPushButton as a skinned button whose clicks go to UserClick. It keeps the enclosing
 * form's DefaultButton in step, looking for the form first through the parents, then through the
 * owners. Its glyph is either a custom bitmap or a stock mark drawn at 16×16.
 */
#include "skin/skinbutton.h"

#include "vcl/forms.h"
#include "vcl/qtconvert.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

namespace {

TForm* FormOnParents(const TControl* c)
{
    for (TWinControl* p = c->Parent(); p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p))
            return f;
    return nullptr;
}

TForm* FormOnOwners(const TComponent* c)
{
    for (TComponent* o = c->Owner(); o; o = o->Owner())
        if (auto* f = dynamic_cast<TForm*>(o))
            return f;
    return nullptr;
}

class ButtonWidget : public QPushButton
{
public:
    ButtonWidget()
    {
        setAutoDefault(false); // Enter belongs to the form
        setDefault(false);
        setProperty("tirlButton", true);
        setFocusPolicy(Qt::StrongFocus);
    }
};

} // namespace

TSeSkinButton::TSeSkinButton(TComponent* AOwner) : TWinControl(AOwner, new ButtonWidget)
{
    SetSkinObject("Button");
    // The connection's context is the widget, so it is dropped when the widget is destroyed.
    QObject::connect(static_cast<QPushButton*>(Widget()), &QAbstractButton::clicked, Widget(),
                     [this] { tirl::vcl::UserClick(this); });
}

TSeSkinButton::~TSeSkinButton()
{
    // The form must not keep pressing a button that is gone.
    for (TForm* f : {FormOnParents(this), FormOnOwners(this)})
        if (f && f->DefaultButton == this)
            f->DefaultButton = nullptr;
}

void TSeSkinButton::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    static_cast<QPushButton*>(Widget())->setText(QString::fromStdString(c));
}

void TSeSkinButton::SetFont(const TFont& f)
{
    TControl::SetFont(f);
    QPalette pal = Widget()->palette();
    pal.setColor(QPalette::ButtonText, tirl::vcl::ToQColor(f.Color));
    Widget()->setPalette(pal);
}

void TSeSkinButton::SetGlyph(const TBitmap& glyph)
{
    glyph_ = glyph;
    ShowGlyph();
}

void TSeSkinButton::SetKind(TBitBtnKind k)
{
    kind_ = k;
    // A stock kind replaces the glyph; bkCustom keeps whatever glyph was set before.
    if (k != bkCustom)
        glyph_ = StockGlyph(k);
    ShowGlyph();
}

TBitmap TSeSkinButton::StockGlyph(TBitBtnKind k)
{
    if (k == bkCustom)
        return TBitmap();
    TBitmap bmp(16, 16);
    TCanvas* c = bmp.Canvas();
    c->Pen.Width = 2;
    // bkOK draws a green tick; every other non-custom kind draws a red cross.
    if (k == bkOK) {
        c->Pen.Color = RGB(0, 160, 0);
        c->Polyline({{3, 8}, {6, 11}, {12, 4}});
    } else {
        c->Pen.Color = RGB(210, 0, 0);
        c->MoveTo(4, 4);
        c->LineTo(11, 11);
        c->MoveTo(11, 4);
        c->LineTo(4, 11);
    }
    return bmp;
}

void TSeSkinButton::ShowGlyph()
{
    auto* b = static_cast<QPushButton*>(Widget());
    // An empty glyph removes the icon rather than showing a blank one.
    if (glyph_.Empty()) {
        b->setIcon(QIcon());
        return;
    }
    b->setIcon(QIcon(QPixmap::fromImage(glyph_.Image())));
    b->setIconSize(QSize(glyph_.Width(), glyph_.Height()));
}

void TSeSkinButton::SetDefault(bool v)
{
    default_ = v;
    TForm* f = FormOnParents(this);
    if (!f)
        f = FormOnOwners(this);
    if (!f)
        return;
    if (v)
        f->DefaultButton = this;
    else if (f->DefaultButton == this)
        f->DefaultButton = nullptr;
}

TForm* TSeSkinButton::FindForm() const
{
    return FormOnParents(this);
}

void TSeSkinButton::Click()
{
    // A modal result other than mrNone is handed to the parent form before the click handlers run.
    // FindForm looks only through the parents, unlike SetDefault.
    if (ModalResult != mrNone)
        if (TForm* f = FindForm())
            f->SetModalResult(ModalResult);
    TControl::Click();
}
