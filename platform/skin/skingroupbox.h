#pragma once
#include "vcl/controls.h"

class TSeSkinEngine;

// A frame with an optional caption drawn in its top edge. Aligned children share the whole
// client area: the program aligns children only in boxes without a caption and places
// them by their coordinates in the others.
class TSeSkinGroupBox : public TWinControl
{
public:
    explicit TSeSkinGroupBox(TComponent* AOwner);

    void SetCaption(const String& c) override;
    int CaptionMargin = 12; // where the caption starts along the top edge

    TSeSkinEngine* SkinEngine = nullptr;
};
