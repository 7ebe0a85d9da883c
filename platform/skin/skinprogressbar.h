#pragma once
#include "vcl/controls.h"

class TSeSkinEngine;

// A horizontal progress bar, range 0 to 100 by default. When the shown value changes,
// SetPosition repaints at once and lets the waiting messages run before it returns.
class TSeSkinProgressBar : public TControl
{
public:
    explicit TSeSkinProgressBar(TComponent* AOwner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int v); // the same range rule as the track bar
    void SetMax(int v);
    int Position() const { return position_; }
    // Limited to the range; the shown value is the limited position.
    void SetPosition(int v);

    TSeSkinEngine* SkinEngine = nullptr;

private:
    void Display(int v);
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};
