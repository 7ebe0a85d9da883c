#pragma once
#include "vcl/forms.h"

// The about box.
class TfrmAbout : public TForm
{
public:
    explicit TfrmAbout(TComponent* AOwner);
};

extern TfrmAbout* frmAbout;
