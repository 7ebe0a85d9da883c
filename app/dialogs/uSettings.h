#pragma once
#include "vcl/forms.h"

// The settings dialog.
class TfrmSettings : public TForm
{
public:
    explicit TfrmSettings(TComponent* AOwner);
};

extern TfrmSettings* frmSettings;
