#pragma once
#include "vcl/controls.h"

// The plain class-library controls that the windows hold: labels, panels, picture holders
// and bevels.

// A line of text. With AutoSize on (the default) it takes the size of its text whenever
// the caption or the font changes. A user's click runs OnClick through the event dispatch.
class TLabel : public TControl
{
public:
    explicit TLabel(TComponent* AOwner);

    void SetCaption(const String& c) override;
    void SetFont(const TFont& f) override; // Font.Color is the text colour
    void SetColor(TColor c) override;      // the background while not transparent

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

    // The text extent in the current font, for AutoSize and tests.
    int TextWidth() const;
    int TextHeight() const;

protected:
    void AdjustSize();

private:
    bool autoSize_ = true;
    bool transparent_ = false;
};

enum class TPanelBevel
{
    bvNone,
    bvLowered,
    bvRaised
};
using enum TPanelBevel;

// A plain panel. Its bevels and border are drawn inside its bounds; aligned children share
// the client area inset by BorderWidth plus BevelWidth for each bevel shown.
class TPanel : public TWinControl
{
public:
    explicit TPanel(TComponent* AOwner);

    void SetCaption(const String& c) override;
    void SetColor(TColor c) override;

    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel b);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel b);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w); // below 1 counts as 1
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w); // below 0 counts as 0

    TRect AdjustedClientRect() const override;

private:
    void Changed();
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};

// A picture holder. The program keeps its holders hidden and uses only the bitmap;
// nothing is drawn while the holder is hidden.
class TImage : public TControl
{
public:
    explicit TImage(TComponent* AOwner);

    const TPicture& Picture() const { return picture_; }
    // A shown holder draws the new bitmap at once.
    void SetBitmap(const TBitmap& bmp);

private:
    TPicture picture_;
};

// A horizontal divider line: a dark line over a light one at the top of its bounds.
class TBevel : public TControl
{
public:
    explicit TBevel(TComponent* AOwner);
};
