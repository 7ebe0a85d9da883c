#pragma once
#include "vcl/controls.h"

class TSeSkinEngine;

// A panel with a title strip along its top that shows the caption. Aligned children share
// the area inset by BevelWidth + BorderWidth on every side and, while the strip is shown,
// by the strip's 20 pixels at the top as well. The strip is shown while ShowCaption is on
// (the default), also when the caption is empty.
class TSeSkinPanel : public TWinControl
{
public:
    explicit TSeSkinPanel(TComponent* AOwner);

    static constexpr int kTitleHeight = 20;

    void SetCaption(const String& c) override;
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w); // below 0 counts as 0 (no bevel)
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w); // below 0 counts as 0

    TRect AdjustedClientRect() const override;

    TSeSkinEngine* SkinEngine = nullptr;

private:
    void Changed();
    bool showCaption_ = true;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};
