#include "dialogs/uSettings.h"

TfrmSettings* frmSettings = nullptr;

TfrmSettings::TfrmSettings(TComponent* AOwner) : TForm(AOwner) { SetCaption("Settings"); }
