#pragma once
#include "vcl/controls.h"

class TSeSkinEngine;

// A two-state check box. The user's toggle runs OnClick through the event dispatch;
// SetChecked by code raises no event.
class TSeSkinCheckBox : public TWinControl
{
public:
    explicit TSeSkinCheckBox(TComponent* AOwner);

    bool Checked() const;
    void SetChecked(bool v);
    void SetCaption(const String& c) override;
    void SetFont(const TFont& f) override;

    TSeSkinEngine* SkinEngine = nullptr;
};
