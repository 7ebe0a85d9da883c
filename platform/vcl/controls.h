#pragma once
#include "vcl/classes.h"
#include "vcl/dispatch.h" // every control runs its events through it
#include "vcl/graphics.h"

class QWidget;
class TWinControl;
class TForm;

enum class TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient
};
using enum TAlign;

enum class TCursor
{
    crDefault,
    crHandPoint,
    crHSplit,
    crSizeWE
};
using enum TCursor;

// A visual control. Left, top, width and height are relative to the parent's client
// area; alignment places aligned controls the way the class library does, and a hidden
// control takes no room.
class TControl : public TComponent
{
public:
    TControl(TComponent* AOwner, QWidget* widget);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return bounds_; }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v);

    virtual String Caption() const { return caption_; }
    virtual void SetCaption(const String& c);

    const TFont& Font() const { return font_; }
    virtual void SetFont(const TFont& f);
    TColor Color() const { return color_; }
    virtual void SetColor(TColor c);
    void SetCursor(TCursor c);
    void SetTransparent(bool t);

    // The skin object whose look the skin gives this control ("Button", "Panel", …).
    String SkinObject() const { return skinObject_; }
    void SetSkinObject(const String& name);

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;

    // Runs OnClick. Called by code, an error passes on to the caller; the layer calls it
    // for the user's click through the event dispatch (see UserClick).
    virtual void Click();

    // Screen position of a client point of this control.
    TPoint ClientToScreen(TPoint p) const;

    // The layer's widget; only the layer uses it.
    QWidget* Widget() const { return widget_; }
    // Called by the layer's widgets.
    void DoMouseDown(TMouseButton b, TShiftState s, int x, int y);

protected:
    void ApplyGeometry();
    void RealignParent();
    TRect bounds_{0, 0, 0, 0};

private:
    friend class TWinControl;
    QWidget* widget_;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    int tabOrder_ = -1;
    String caption_;
    TFont font_;
    TColor color_ = clNone;
    String skinObject_;
};

namespace tirl::vcl {
// A click as the user makes it: through the event dispatch, so an error is shown.
void UserClick(TControl* control);
} // namespace tirl::vcl

// A control that holds other controls.
class TWinControl : public TControl
{
public:
    TWinControl(TComponent* AOwner, QWidget* widget = nullptr);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int i) const { return controls_[i]; }

    int ClientWidth() const;
    int ClientHeight() const;
    // The area that aligned children share, in client coordinates.
    virtual TRect AdjustedClientRect() const;
    void Realign();

    void SetFocus();
    bool Focused() const;
    bool TabStop = true;

    // Where children's widgets live.
    virtual QWidget* ClientWidget() const { return Widget(); }

protected:
    // Client size differs from the outer size only for forms.
    virtual int ClientWidthFor(int outerWidth) const { return outerWidth; }
    virtual int ClientHeightFor(int outerHeight) const { return outerHeight; }
    void ApplyTabOrder();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    bool aligning_ = false;
};
