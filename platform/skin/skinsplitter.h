#pragma once
#include "vcl/controls.h"

class TSeSkinEngine;

namespace tirl::skin {
class SplitterWidget; // the Qt side (skinsplitter.cpp)
}

// A thin bar, aligned left by default, that the user drags to resize the nearest visible
// control on its left in the same parent: a control aligned left whose right edge touches
// the splitter's left edge. With no such control a drag does nothing. The resized control
// keeps at least kMinSize pixels (or its width, when that is smaller already) and never
// pushes the splitter past the parent's client area.
class TSeSkinSplitter : public TControl
{
public:
    explicit TSeSkinSplitter(TComponent* AOwner);

    static constexpr int kMinSize = 30;

    // The control that a drag starting now would resize, or nullptr.
    TControl* ResizeTarget() const;

    TSeSkinEngine* SkinEngine = nullptr;

private:
    friend class tirl::skin::SplitterWidget;
    void BeginDrag(int globalX);
    void DragTo(int globalX);
    void EndDrag();
    TControl* target_ = nullptr;
    int startX_ = 0;
    int startWidth_ = 0;
};
